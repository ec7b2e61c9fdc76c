// Materials: counted textures shared between the materials of a package, the material's size and
// its invalid SIZE without a valid texture, textures named against the package's file, region
// equality within the epsilon and the properties reaching the texture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/loading/readers.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = genericproperty;

// The textures are made by the factory, which has no access to the fixture, so the list is reached
// through this pointer. It is set only between SetUp and TearDown; a Load outside that time would
// write through null.
std::vector<std::string>* g_loads = nullptr;

// 256 x 128 pixels; a file whose name holds "missing" does not load.
class SizedTexture : public Texture {
public:
    // Records the name before judging it, so failed loads are counted too.
    void Load(const FileName* name, unsigned int) override {
        const std::string identifier = name->GetIdentifier().c_str();
        g_loads->push_back(identifier);
        valid = identifier.find("missing") == std::string::npos;
    }
    // The size is the same whether or not the load worked. That lets the tests tell
    // GetMaterialSize, which ignores validity, from the SIZE property, which does not.
    short GetWidth() const override { return 256; }
    short GetHeight() const override { return 128; }
    bool IsValid() const override { return valid; }
    bool valid = false;
};

// Makes the textures that Material::LoadTexture asks for. They are not kept here; the material
// manager releases each with its last use.
class SizedTextureFactory : public Factory {
public:
    Texture* MakeTexture() override { return new SizedTexture; }
    FileReader* MakeFileReaderImplementation(FileCategory) override { return nullptr; }
};

class MenuDocumentMaterials : public ObjectTest {
protected:
    // The list is hooked up before the factory exists, so no texture can load without a place to
    // record it.
    void SetUp() override {
        ObjectTest::SetUp();
        g_loads = &loads;
        Factory::CreateSingleton(new SizedTextureFactory);
        MaterialManager::CreateSingleton(new MaterialManager);
        // Texture names are taken relative to this file's directory, so "title.tga" becomes
        // "menus\title.tga".
        base.SetIdentifier("menus/main.mgb");
    }
    // Undoes the set-up in reverse, with the list let go only after the manager and the factory
    // are gone. One test deletes the factory itself, so the second delete here has to be harmless.
    void TearDown() override {
        MaterialManager::DeleteSingleton();
        Factory::DeleteSingleton();
        g_loads = nullptr;
        ObjectTest::TearDown();
    }
    MaterialManager& manager() { return *MaterialManager::S(); }
    // A material of the package showing the texture of the name.
    Material* Insert(Package& package, const char* texture) {
        Material* material = new Material;
        // Loading by itself leaves no counted use behind. The material takes the use when the
        // texture is set, so a material with a new texture gives a usage of one.
        material->SetTexture(Material::LoadTexture(&base, texture, 1));
        package.InsertMaterial(material);
        // The package owns the material from here on, so callers must not delete it.
        return material;
    }

    std::vector<std::string> loads;
    FileNameStd base;
};

TEST_F(MenuDocumentMaterials, MaterialsOfOneImageShareOneCountedTexture) {
    // On the heap so that the test can delete it halfway and watch the uses drop.
    Package* package = new Package;
    Material* first = Insert(*package, "title.tga");
    Material* second = Insert(*package, "title.tga");
    Texture* texture = first->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(second->GetTexture(), texture);
    EXPECT_EQ(loads, std::vector<std::string>{"menus\\title.tga"}) << "loaded once";
    // One use for each material, although the image was loaded a single time.
    EXPECT_EQ(manager().GetTextureUsage(texture), 2);
    second->SetTexture(texture);
    EXPECT_EQ(manager().GetTextureUsage(texture), 2) << "the same texture again";

    // A material outside the package raises the usage to three. Deleting the package then drops
    // two, which leaves exactly the one checked below.
    Material* loose = new Material;
    loose->SetTexture(texture);
    delete package;
    EXPECT_TRUE(heap.IsLive(texture)) << "a material still uses it";
    EXPECT_EQ(manager().GetTextureUsage(texture), 1);
    delete loose;
    EXPECT_FALSE(heap.IsLive(texture)) << "the last use released it";
    // The slot goes with the texture, so the manager does not keep growing as images come and go.
    EXPECT_EQ(manager().GetNbTextureSlots(), 0);
}

// Compares the size worked out from the texture and the tiling with the SIZE property, which gives
// the lowest short in both directions when there is no valid texture.
TEST_F(MenuDocumentMaterials, TheSizeIsTheTexturesTimesTheTilingAndInvalidWithoutAValidTexture) {
    Package package;
    const Vector2D<short> invalid(-32768, -32768);
    struct Row {
        const char* label;
        const char* texture;  // null: none
        Region region;
        Vector2D<short> size;      // GetMaterialSize
        Vector2D<short> property;  // SIZE
    };
    // Only the last two numbers of a region affect the size. 256 x 0.5 and 128 x 0.25 give 128 x
    // 32 whatever the offset. In the last row 255.744 becomes 255 and -127.872 becomes -127, so
    // the fraction is cut and not rounded down.
    const Row rows[] = {
        {"whole texture", "whole.tga", Region(0, 0, 1, 1), {256, 128}, {256, 128}},
        {"part of it", "part.tga", Region(0.25f, 0.5f, 0.5f, 0.25f), {128, 32}, {128, 32}},
        {"failed texture", "missing.tga", Region(0, 0, 0.5f, 0.25f), {128, 32}, invalid},
        {"no texture", nullptr, Region(0, 0, 1, 1), {0, 0}, invalid},
        {"truncated towards zero", "odd.tga", Region(0, 0, 0.999f, -0.999f), {255, -127}, {255, -127}},
    };
    for (const Row& row : rows) {
        // A material without a texture is made by hand, because LoadTexture with a null name would
        // load the base file and not return null.
        Material* material = row.texture ? Insert(package, row.texture) : new Material;
        if (!row.texture) package.InsertMaterial(material);
        material->SetRegion(row.region);
        EXPECT_EQ(material->GetMaterialSize(), row.size) << row.label;
        EXPECT_EQ(material->GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), row.property) << row.label;
        EXPECT_EQ(material->GetDirectProperty<bool>(DetailedProperty(gp::IS_VALID)),
                  row.texture && std::string(row.texture) != "missing.tga")
            << row.label << ": asked of the texture";
    }
}

TEST_F(MenuDocumentMaterials, TexturesAreNamedAgainstTheBaseFile) {
    struct Row {
        const char* name;
        const char* identifier;
    };
    // An empty or null name stands for the base file itself. Forward slashes come out as
    // backslashes, in the directory of the base file and in the name alike.
    const Row rows[] = {
        {"", "menus\\main.mgb"},
        {nullptr, "menus\\main.mgb"},
        {"pics/title.tga", "menus\\pics\\title.tga"},
    };
    for (const Row& row : rows) {
        loads.clear();
        // Local to the loop on purpose. The first two rows name the same file, and the second is
        // loaded again only because the first row's material has already released its texture.
        Material material;
        material.SetTexture(Material::LoadTexture(&base, row.name, 1));
        EXPECT_EQ(loads, std::vector<std::string>{row.identifier}) << (row.name ? row.name : "null");
    }
    Factory::DeleteSingleton();
    EXPECT_EQ(Material::LoadTexture(&base, "title.tga", 1), nullptr) << "no factory, no texture";
}

TEST_F(MenuDocumentMaterials, RegionsAreEqualWithinTheEpsilon) {
    const Region region(0.1f, 0.2f, 1.0f, 1.0f);
    struct Row {
        Region other;
        bool equal;
    };
    // The first two rows differ by a single float step, about 7e-9 and 1.5e-8, well inside the
    // epsilon. The third differs by exactly the epsilon and is unequal, so the comparison is
    // strict. NAN must come out unequal, which a test for a difference that is too large would
    // miss.
    const Row rows[] = {
        {Region(0.1f + 1e-8f, 0.2f, 1.0f, 1.0f), true},
        {Region(0.1f, 0.2f + 1e-8f, 1.0f, 1.0f), true},
        {Region(0.1f, 0.2f, 1.0f, 1.0f + 1.1920929e-07f), false},  // a whole epsilon apart
        {Region(0.1f, 0.2001f, 1.0f, 1.0f), false},
        {Region(0.1f, 0.2f, NAN, 1.0f), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(region == row.other, row.equal) << row.other.fTilingX << " " << row.other.fTilingY;
        // The same comparison has to hold when the regions are wrapped as property values.
        EXPECT_EQ(*MakeValue(region) == *MakeValue(row.other), row.equal) << "as values";
    }
}

TEST_F(MenuDocumentMaterials, TheRegionAndTexturePropertiesReadAndWrite) {
    Material material;
    Texture* texture = Material::LoadTexture(&base, "title.tga", 1);
    material.SetDirectProperty(DetailedProperty(gp::TEXTURE_REGION), Region(0.5f, 0, 0.5f, 1));
    // GetRegion writes through its arguments, so they start at zero to show what the property set.
    float x = 0, y = 0, tx = 0, ty = 0;
    material.GetRegion(x, y, tx, ty);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(tx, 0.5f);
    EXPECT_EQ(ty, 1.0f);
    EXPECT_EQ(material.GetPropertyFlags(DetailedProperty(gp::TEXTURE_REGION)), 1u + 2u + 8u + 16u);

    // Setting the texture as a property takes a use just as SetTexture does; the temporary pointer
    // passed in has left none of its own by the time the usage is read.
    EXPECT_EQ(material.SetDirectProperty(DetailedProperty(gp::TEXTURE_OBJECT), DataPtr<EngineObject>(texture)), 1u);
    EXPECT_EQ(material.GetTexture(), texture);
    EXPECT_EQ(manager().GetTextureUsage(texture), 1);
    {
        // The block bounds the value's life. The usage goes from one to two here, back to one when
        // the material lets go, and to zero at the closing brace, where the texture is freed.
        const RefPtr<AnonymousType> value = material.GetProperty(DetailedProperty(gp::TEXTURE_OBJECT));
        EXPECT_EQ(manager().GetTextureUsage(texture), 2) << "the value read out holds a use";
        material.SetTexture(nullptr);
        EXPECT_TRUE(heap.IsLive(texture)) << "so the texture outlives the material's use";
    }
    EXPECT_FALSE(heap.IsLive(texture));
}

}  // namespace
}  // namespace menutest
