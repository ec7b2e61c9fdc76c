// The material manager: one texture per image file, counted by the materials and the counted
// references that use it and destroyed with its last use; reloads, unloaded textures, names whose
// Ids collide, and what it does with textures it does not hold. Also the box around turned corners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/factory.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/core/trait.h"
#include "menu_engine/document/package.h"
#include "tests/support/menu_heap.h"

namespace menufactory_textures_test {

namespace {

using namespace sorvo;

// What happened to the test textures: their loads (identifier, mode) and their destructions.
struct TextureJournal {
    // One entry for each load, made of the identifier, a space and the mode in decimal, as in
    // "title.tga 1".
    std::vector<std::string> loads;
    int destroyed = 0;
};
// Points to the journal of the running fixture. The destructor and Load of TestTexture write
// through it without a check, so such a texture may only live while a fixture does.
TextureJournal* g_journal = nullptr;

class TestTexture : public Texture {
public:
    ~TestTexture() override { ++g_journal->destroyed; }
    // Marks the texture as loaded in any mode, 0 included, so IsValid tells whether Load was
    // called at all.
    void Load(const FileName* name, unsigned int mode) override {
        g_journal->loads.push_back(std::string(name->GetIdentifier().c_str()) + " " + std::to_string(mode));
        loaded = true;
    }
    short GetWidth() const override { return 64; }
    short GetHeight() const override { return 32; }
    bool IsValid() const override { return loaded; }
    bool loaded = false;
};

class TextureFactory : public Factory {
public:
    Texture* MakeTexture() override { return refuse ? nullptr : new TestTexture; }
    FileReader* MakeFileReaderImplementation(FileCategory) override { return nullptr; }
    // While set, MakeTexture returns null, as a factory does that cannot make a texture.
    bool refuse = false;
};

class MenuTextures : public ::testing::Test {
protected:
    MenuTextures() {
        // Set before anything else, so that the journal is ready for the first texture.
        g_journal = &journal;
        objecttypemanager::Initialize();
        factory = new TextureFactory;
        Factory::CreateSingleton(factory);
        MaterialManager::CreateSingleton(new MaterialManager);
        base.SetIdentifier("menus/main.mgb");
        // Taken after the singletons and the base name are in place, so Left() does not count
        // their memory.
        baseline = heap.LiveBlocks();
    }
    ~MenuTextures() override {
        // Taken down in the reverse order of the setup, with the journal pointer cleared last. One
        // test deletes the manager itself, so this call must also work when there is none.
        MaterialManager::DeleteSingleton();
        Factory::DeleteSingleton();
        objecttypemanager::UnInitialize();
        g_journal = nullptr;
    }
    MaterialManager& manager() { return *MaterialManager::S(); }
    // Asks the manager directly, with no material involved. The texture returned has a usage of 0
    // until a material or a counted reference takes it.
    Texture* Retrieve(const char* identifier, unsigned int flags) {
        FileNameStd name;
        name.SetIdentifier(identifier);
        return manager().RetrieveTexture(&name, flags);
    }

    // Blocks a test leaves besides the fixture's (the registry's map, the singletons).
    size_t Left() const { return heap.LiveBlocks() - baseline; }

    // The first member, so it outlives the singletons that the destructor's body deletes.
    MenuTestHeap heap;
    size_t baseline = 0;
    TextureJournal journal;
    // Owned by the singleton and deleted with it. The pointer is kept so that a test can switch
    // refuse on and off.
    TextureFactory* factory = nullptr;
    FileNameStd base;
};

TEST_F(MenuTextures, TwoMaterialsOfOneImageShareOneTextureDestroyedWithTheLastOfThem) {
    std::unique_ptr<Material> first(new Material), second(new Material);
    // The image name is resolved against the folder of the package: "menus/main.mgb" and
    // "title.tga" give "menus\title.tga". SetTexture is what adds the use, so two materials bring
    // the count to 2.
    first->SetTexture(Material::LoadTexture(&base, "title.tga", 1));
    second->SetTexture(Material::LoadTexture(&base, "title.tga", 1));
    ASSERT_NE(first->GetTexture(), nullptr);
    EXPECT_EQ(first->GetTexture(), second->GetTexture());
    EXPECT_EQ(manager().GetNbTextureSlots(), 1);
    EXPECT_EQ(manager().GetTextureUsage(first->GetTexture()), 2);
    EXPECT_EQ(journal.loads, std::vector<std::string>{"menus\\title.tga 1"}) << "loaded once, named from the package";

    // Kept because the material it came from is about to go. After the last use has ended, it
    // serves only as an address to look up on the heap.
    Texture* shared = first->GetTexture();
    first.reset();
    EXPECT_EQ(journal.destroyed, 0);
    EXPECT_EQ(manager().GetTextureUsage(shared), 1);
    second.reset();
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_EQ(manager().GetNbTextureSlots(), 0);
    EXPECT_FALSE(heap.IsLive(shared));
    EXPECT_LE(Left(), 1u) << "at most the slot list's room";
}

TEST_F(MenuTextures, SettingTheTextureMovesOneUseAndCopyingAMaterialAddsOne) {
    Texture* a = Retrieve("a.tga", 1);
    Texture* b = Retrieve("b.tga", 1);
    {
        Material material;
        material.SetTexture(a);
        // Releasing the old texture before counting the new one would take the usage from 1 to 0
        // here and destroy the very texture being set.
        material.SetTexture(a);
        EXPECT_EQ(manager().GetTextureUsage(a), 1) << "the same texture again changes nothing";
        // The use moves over: b goes from 0 to 1 and a from 1 to 0, which destroys a and removes
        // its slot, leaving one of two.
        material.SetTexture(b);
        EXPECT_EQ(manager().GetNbTextureSlots(), 1) << "a lost its last use";
        EXPECT_EQ(journal.destroyed, 1);
        Material copy;
        copy.SetRegion(Region(0, 0, 1, 1));
        material.SetRegion(Region(0.5f, 0, 0.5f, 1));
        // Copies the region along with the texture and counts a use of its own, so b now has 2.
        copy.CopyFrom(&material);
        EXPECT_EQ(copy.GetTexture(), b);
        EXPECT_EQ(copy.GetRegion(), Region(0.5f, 0, 0.5f, 1));
        EXPECT_EQ(manager().GetTextureUsage(b), 2);
    }
    // Both materials ended with the block and b went from 2 uses to 0, so it joins a among the
    // destroyed.
    EXPECT_EQ(journal.destroyed, 2);
    EXPECT_FALSE(heap.IsLive(a));
    EXPECT_FALSE(heap.IsLive(b));
}

TEST_F(MenuTextures, TheLoadFlagsDecideWhatIsLoaded) {
    struct Row {
        const char* file;
        unsigned int flags;
        // Whether the call must return the same texture as the row before it, so the order of the
        // rows matters.
        bool sameAsBefore;
        const char* load;  // the load it adds, "" for none
    };
    // The mode is the flags masked with 0xF: 0x2F gives 15, and 0x10003 gives 3 along with the
    // reload bit 0x10000. A new file is loaded when its mode is not 0 or the reload bit is set, a
    // cached one only with the reload bit.
    const Row rows[] = {
        {"plain.tga", 0, false, ""},             // made, not loaded, cached
        {"plain.tga", 0, true, ""},              // the cached one
        {"plain.tga", 3, true, ""},              // cached: no load without the reload bit
        {"plain.tga", 0x10003, true, "plain.tga 3"},
        {"plain.tga", 0x10000, true, "plain.tga 0"},  // a reload loads even in mode 0
        {"modes.tga", 0x2F, false, "modes.tga 15"},   // only the low four bits are the mode
        {"fresh.tga", 0x10002, false, "fresh.tga 2"}, // the reload bit on a new file: one load
    };
    Texture* unloaded = Retrieve("unloaded.tga", 0);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_FALSE(unloaded->IsValid()) << "made but not loaded";
    // Starts as null, so the first row counts as a different texture.
    Texture* previous = nullptr;
    for (const Row& row : rows) {
        const size_t loadsBefore = journal.loads.size();
        Texture* t = Retrieve(row.file, row.flags);
        const std::string label = std::string(row.file) + " flags " + std::to_string(row.flags);
        ASSERT_NE(t, nullptr) << label;
        EXPECT_EQ(t == previous, row.sameAsBefore) << label;
        const std::string added = journal.loads.size() > loadsBefore ? journal.loads.back() : "";
        EXPECT_EQ(added, row.load) << label;
        // The comparison above sees only the latest entry. This line makes sure that no call loads
        // twice.
        EXPECT_LE(journal.loads.size(), loadsBefore + 1) << label;
        previous = t;
    }
    // One slot each for unloaded.tga, plain.tga, modes.tga and fresh.tga.
    EXPECT_EQ(manager().GetNbTextureSlots(), 4) << "a reload adds no slot";
}

TEST_F(MenuTextures, ARetrievedButUnusedTextureKeepsItsSlotUntilTheManagerGoes) {
    Texture* t = Retrieve("idle.tga", 1);
    ASSERT_EQ(manager().GetNbTextureSlots(), 1);
    EXPECT_EQ(manager().GetTextureUsage(t), 0);
    EXPECT_EQ(manager().GetTextureSlot(0)->m_oId, Id::Hash("idle.tga"));
    EXPECT_EQ(manager().GetTextureSlot(0)->m_oName, "idle.tga");
    MaterialManager::DeleteSingleton();
    EXPECT_EQ(journal.destroyed, 0) << "slots are dropped, their textures are not destroyed";
    // With its slot gone, nothing else owns the texture, so the test deletes it.
    delete t;
}

TEST_F(MenuTextures, TwoNamesOfOneIdAreToldApartByTheName) {
    // The rest of the test means something only if the hashes are equal, so it stops here when
    // they are not.
    ASSERT_EQ(Id::Hash("tex29685295.tga"), Id::Hash("tex32060020.tga")) << "the two names collide";
    Texture* a = Retrieve("tex29685295.tga", 1);
    Texture* b = Retrieve("tex32060020.tga", 1);
    EXPECT_NE(a, b);
    // Asked for again in the opposite order, so a lookup that took the first or the last slot with
    // a matching Id would fail one of the two.
    EXPECT_EQ(Retrieve("tex32060020.tga", 1), b);
    EXPECT_EQ(Retrieve("tex29685295.tga", 1), a);
    EXPECT_EQ(manager().GetNbTextureSlots(), 2);
}

TEST_F(MenuTextures, WhatTheManagerDoesNotHoldIsNeitherCachedNorCounted) {
    factory->refuse = true;
    EXPECT_EQ(Retrieve("none.tga", 1), nullptr);
    EXPECT_EQ(manager().RetrieveTexture(nullptr, 1), nullptr);
    EXPECT_EQ(manager().GetNbTextureSlots(), 0) << "nothing cached for a texture the factory did not make";
    factory->refuse = false;
    EXPECT_NE(Retrieve("none.tga", 1), nullptr) << "a later request makes it";

    // A texture no slot holds: raising or releasing it does nothing.
    TestTexture stranger;
    // The texture lives on the stack, so the manager must not delete it when the count is lowered.
    // A usage of -1 means that no slot holds it, as opposed to 0 for a held texture without a use.
    manager().IncreaseTextureUsage(&stranger);
    manager().DecreaseTextureUsage(&stranger);
    manager().DecreaseTextureUsage(nullptr);
    EXPECT_EQ(manager().GetTextureUsage(&stranger), -1);
    EXPECT_EQ(journal.destroyed, 0);

    // Without memory for the slot the new texture is given back and nothing is cached.
    static_assert(sizeof(MaterialManager::TextureSlot) > sizeof(TestTexture), "the slot is the larger block");
    // Blocks up to the size of the texture are still granted. The texture can thus be made, but
    // the larger slot cannot, which brings the call to the step where it must give the texture
    // back.
    heap.RefuseAbove(sizeof(TestTexture));
    EXPECT_EQ(Retrieve("tight.tga", 1), nullptr);
    // Lifts the limit again.
    heap.RefuseAbove(0);
    EXPECT_EQ(journal.destroyed, 1);
    // The one slot is that of none.tga, made above once the factory stopped refusing.
    EXPECT_EQ(manager().GetNbTextureSlots(), 1);
}

TEST_F(MenuTextures, ACountedReferenceHoldsOneUseOfItsTexture) {
    Texture* t = Retrieve("ref.tga", 1);
    {
        // The usage runs 0, 1 for this reference, 2 with the copy, 1 after the copy ends and 2
        // with the material. At the end of the block the material goes first and this reference
        // last, which destroys the texture.
        DataPtr<EngineObject> value(t);
        EXPECT_EQ(manager().GetTextureUsage(t), 1);
        {
            DataPtr<EngineObject> copy(value);
            EXPECT_EQ(manager().GetTextureUsage(t), 2);
        }
        Material material;
        material.SetTexture(t);
        EXPECT_EQ(manager().GetTextureUsage(t), 2);
    }
    EXPECT_EQ(journal.destroyed, 1) << "the last reference destroyed it";
    EXPECT_EQ(manager().GetNbTextureSlots(), 0);
    // A reference to an object that is no texture counts nothing.
    Material plain;
    { DataPtr<EngineObject> other(&plain); }
    EXPECT_EQ(heap.BadFrees(), 0);
}

TEST(MenuBoundingBox, GetRectIsTheAxisAlignedRectangleAroundTheCorners) {
    struct Row {
        const char* label;
        BoundingBox box;
        Rect2D<short> rect;  // left, right, top, bottom
    };
    // In the first row the half diagonal is 50 times the root of 2, about 71, so the edges lie at
    // 50 - 71 = -21 and 50 + 71 = 121. The last row spans the whole range of short, where a width
    // of 65535 would not fit.
    const Row rows[] = {
        // A 100 x 100 square about (50, 50) turned by 45 degrees: corners at 50 +- 71.
        {"turned 45", {{{50, -21}, {121, 50}, {50, 121}, {-21, 50}}}, {-21, 121, -21, 121}},
        {"axis aligned, corners in any order", {{{30, 40}, {10, 40}, {30, 5}, {10, 5}}}, {10, 30, 5, 40}},
        {"one point", {{{-7, 9}, {-7, 9}, {-7, 9}, {-7, 9}}}, {-7, -7, 9, 9}},
        {"far edges", {{{-32768, 0}, {32767, 0}, {0, -32768}, {0, 32767}}}, {-32768, 32767, -32768, 32767}},
    };
    for (const Row& row : rows) {
        // Filled with values that no row expects, so an edge that GetRect failed to write would
        // show up.
        Rect2D<short> rect(1, 2, 3, 4);
        row.box.GetRect(rect);
        EXPECT_EQ(rect, row.rect) << row.label;
    }
}

}  // namespace

}  // namespace menufactory_textures_test
