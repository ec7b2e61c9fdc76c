// Packages: what a new one states, the shortest frame of its areas, font lookup through
// substitutions and the font list, what it owns and frees, and the engine root's lookups.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/readers.h"
#include "tests/support/menu_objects.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = genericproperty;

// Returns the pointer it was given, so objects can be named where they are created. The type can
// be stated by hand, as in Named<Font>, to get a base pointer from a derived object.
template <class T>
T* Named(T* object, const char* name) {
    object->SetId(Id::Hash(name));
    return object;
}

using MenuDocumentPackages = ObjectTest;

// Checks the defaults first and then that the SIZE and ORIGIN properties are views of the
// display's size and offset.
TEST_F(MenuDocumentPackages, ANewPackageIsAnEmpty640By480Display) {
    Package package;
    EXPECT_EQ(package.GetDisplayWidth(), 640);
    EXPECT_EQ(package.GetDisplayHeight(), 480);
    EXPECT_EQ(package.GetDisplayOffsetX(), 0);
    EXPECT_EQ(package.GetDisplayOffsetY(), 0);
    EXPECT_EQ(package.GetNbArea(), 0);
    // Minus one stands for no areas, since there is no frame time to compare.
    EXPECT_EQ(package.GetMinTimePerFrame(), -1);
    EXPECT_EQ(package.GetFileName(), nullptr) << "made in memory";
    EXPECT_EQ(package.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::SIZE)), Vector2D<short>(640, 480));
    package.SetDirectProperty(DetailedProperty(gp::ORIGIN), Vector2D<short>(100, -50));
    // Offsets are signed, so a negative origin passes through unchanged.
    EXPECT_EQ(package.GetDisplayOffsetX(), 100);
    EXPECT_EQ(package.GetDisplayOffsetY(), -50);
    EXPECT_EQ(package.GetParent(), nullptr);
}

// The shortest frame time belongs to the fastest area, so it has to be worked out again when that
// area leaves.
TEST_F(MenuDocumentPackages, TheShortestFrameFollowsTheAreasAddedAndRemoved) {
    Package package;
    std::vector<Area*> areas;
    // Frames per second, which become 100, 40 and 33 whole milliseconds per frame; 1000 / 30 is
    // cut to 33.
    for (int rate : {10, 25, 30}) {
        areas.push_back(new Area);
        areas.back()->SetFrameRate(rate);
        package.AppendArea(areas.back());
    }
    struct Step {
        Area* removed;
        int minimum;
    };
    // Removing the fastest area raises the minimum from 33 to 40. Removing the slowest, at 100,
    // changes nothing, and removing the last one brings back -1.
    const Step steps[] = {{nullptr, 33}, {areas[2], 40}, {areas[0], 40}, {areas[1], -1}};
    for (const Step& step : steps) {
        if (step.removed) {
            // RemoveArea hands the area back to the caller. Deleting it is correct only after
            // that, as the package would otherwise free it a second time.
            EXPECT_EQ(package.RemoveArea(step.removed), step.removed);
            delete step.removed;
        }
        EXPECT_EQ(package.GetMinTimePerFrame(), step.minimum) << package.GetNbArea() << " areas";
    }
}

// The font lookup asks the substitutions first and then the font list, while GetFontSubst asks the
// substitutions alone.
TEST_F(MenuDocumentPackages, ASubstitutionWinsByExactNameAndTheFontListMatchesById) {
    Package package;
    // The listed fonts are counted and shared with the test, unlike the substitute below, which is
    // handed over as a bare pointer.
    const RefPtr<Font> listed(Named<Font>(new PixmapFont, "Title"));
    const RefPtr<Font> other(Named<Font>(new PixmapFont, "Body"));
    package.AppendFont(listed);
    package.AppendFont(other);
    Font* substitute = new PixmapFont;  // the package's
    package.AddFontSubst("Title", substitute);
    struct Row {
        const char* name;
        const Font* font;
        const Font* substitution;
    };
    // "Title" is both listed and substituted, and the substitute wins. "Body" is only listed, so
    // GetFont finds it while GetFontSubst gives null.
    const Row rows[] = {
        {"Title", substitute, substitute},
        {"title", nullptr, nullptr},  // no substitution of that case, no font of its Id
        {"Body", other.GetPtr(), nullptr},
        {"Serif", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(package.GetFont(row.name), row.font) << row.name;
        EXPECT_EQ(package.GetFontSubst(row.name), row.substitution) << row.name;
    }
    EXPECT_EQ(package.GetNbFont(), 2);
    EXPECT_EQ(package.GetFont(0).GetPtr(), listed.GetPtr());
    EXPECT_EQ(listed->GetParent(), &package);
    EXPECT_EQ(package.GetNbFontSubst(), 1);
    EXPECT_EQ(package.GetFontSubst(0)->m_oName, "Title");
    // An index past the last substitution gives null, so a caller may probe for the end.
    EXPECT_EQ(package.GetFontSubst(1), nullptr);
    // The substitute is a PixmapFont as well but is not in the census; counting it would give
    // three.
    EXPECT_EQ(package.GetCensus().GetCount(PixmapFont::Type), 2u) << "the listed fonts";
}

// Removing an area reverses what appending did: the parent, the census entry and the ownership all
// go.
TEST_F(MenuDocumentPackages, ARemovedAreaLivesOnWithoutParent) {
    // A Page kept as an Area pointer, so the census check below shows that it counts by the
    // object's real type.
    Area* kept = Named(new Page, "KEPT");
    Area* stranger = new Area;
    {
        // The inner block destroys the package while the test still holds the removed area. The
        // area "A" stays in the package and is freed with it.
        Package package;
        package.AppendArea(Named(new Area, "A"));
        package.AppendArea(kept);
        EXPECT_EQ(kept->GetParent(), &package);
        EXPECT_EQ(package.GetCensus().GetCount(Page::Type), 1u);
        EXPECT_EQ(package.FindArea(BasicString<char>("KEPT")), kept);
        // The return value tells whether the area was there: null for a stranger, the area itself
        // otherwise. The stranger stays the test's to delete.
        EXPECT_EQ(package.RemoveArea(stranger), nullptr) << "not in the package";
        EXPECT_EQ(package.RemoveArea(kept), kept);
        EXPECT_EQ(kept->GetParent(), nullptr);
        EXPECT_EQ(package.GetCensus().GetCount(Page::Type), 0u);
        EXPECT_EQ(package.GetNbArea(), 1);
    }
    EXPECT_TRUE(heap.IsLive(kept)) << "the package did not free it";
    delete kept;
    delete stranger;
}

// A material that records the calls of its default-material hook.
class HookMaterial : public Material {
public:
    explicit HookMaterial(std::vector<std::string>* calls) : calls(calls) {}
    // Writes one line for each call, as own Id, new default and previous default. For example, "1:
    // 2 after null" means material 1 was told that 2 is now the default and that there was none
    // before.
    void ApplyDefaultMaterial(Material* poDefault, Material* poPrevious) override {
        auto name = [](const Material* m) { return m ? std::to_string(m->GetId().GetValue()) : std::string("null"); };
        calls->push_back(std::to_string(GetId().GetValue()) + ": " + name(poDefault) + " after " + name(poPrevious));
    }
    std::vector<std::string>* calls;
};

TEST_F(MenuDocumentPackages, SettingTheDefaultMaterialTellsEveryMaterial) {
    // Declared before the package so that it outlives the materials, which hold a pointer to it.
    std::vector<std::string> calls;
    Package package;
    Material* first = new HookMaterial(&calls);
    Material* second = new HookMaterial(&calls);
    // Small fixed Ids instead of hashed names keep the recorded lines readable.
    first->SetId(Id(1));
    second->SetId(Id(2));
    package.InsertMaterial(first);
    package.InsertMaterial(second);
    EXPECT_EQ(second->GetParent(), &package);
    package.SetDefaultMaterial(second);
    EXPECT_EQ(package.GetDefaultMaterial(), second);
    package.SetDirectProperty(DetailedProperty(gp::DEFAULT_MATERIAL), static_cast<EngineObject*>(first));
    EXPECT_EQ(package.GetDefaultMaterial(), first);
    // The materials are told in the order they were inserted, and the new default is told about
    // itself too. The second pair comes from setting the property, which runs the same hook and
    // passes the old default as the previous one.
    EXPECT_EQ(calls, (std::vector<std::string>{"1: 2 after null", "2: 2 after null", "1: 1 after 2", "2: 1 after 2"}));
    EXPECT_EQ(package.FindMaterial(Id(2)), second);
}

// Fills each kind of slot a package has, deletes the package and checks what died and what merely
// lost a use. The material is both listed and the default, so it must be freed once and not twice.
TEST_F(MenuDocumentPackages, APackageFreesWhatItOwnsAndLetsGoOfSharedFonts) {
    const RefPtr<Font> shared(new PixmapFont);
    Package* package = new Package;
    Area* area = new Area;
    Material* material = new Material;
    FontFamily* family = Named(new FontFamily, "Serif");
    Font* substitute = new PixmapFont;
    StringTable* table = new StringTable;
    // Gives the table a resource of its own, so deleting the package also runs through a table
    // that is not empty.
    table->AppendStringResource(new StringResource);
    GenericObjectTable* generic = new GenericObjectTable;
    package->AppendArea(area);
    package->InsertMaterial(material);
    package->SetDefaultMaterial(material);
    package->AppendFontFamily(family);
    package->AppendFont(shared);
    package->AddFontSubst("Title", substitute);
    package->SetStringTable(table);
    package->SetGenericObjectTable(generic);
    package->SetFileName("menus/main.mgb");
    EXPECT_EQ(table->GetParent(), package);
    EXPECT_EQ(generic->GetParent(), nullptr) << "the generic-object table gets no parent";
    EXPECT_EQ(package->FindFontFamily(BasicString<char>("Serif")), family);
    EXPECT_EQ(package->GetNbFontFamilies(), 1);
    EXPECT_STREQ(package->GetFileName()->GetIdentifier().c_str(), "menus\\main.mgb");
    delete package;
    // The pointers are dangling by now. They are only looked up as addresses in the heap's record
    // and must not be dereferenced.
    for (const void* p : std::vector<const void*>{area, material, family, substitute, table, generic})
        EXPECT_FALSE(heap.IsLive(p));
    // The one use left is the test's own, so the package gave back exactly the one it took.
    EXPECT_EQ(shared->GetRefCount(), 1) << "the font list let go";
    EXPECT_EQ(shared->GetParent(), nullptr) << "no parent left behind";
}

// The packages live on the stack, so this test depends on the root listing them without owning
// them. They are declared before the root and therefore outlive it.
TEST_F(MenuDocumentPackages, TheRootFindsPackagesByIdNameAndFileName) {
    Package menu, help, unnamed;
    menu.SetId(Id::Hash("MENU"));
    menu.SetFileName("menus/main.mgb");
    help.SetId(Id::Hash("HELP"));
    help.SetFileName("menus/help.mgb");
    EngineRoot root;
    // The unnamed package goes first and has no file name, so each search by file has to step over
    // a null name to reach the others. The order also gives menu the index 1 checked at the end.
    for (Package* p : {&unnamed, &menu, &help}) root.AppendPackage(p);
    EXPECT_EQ(root.GetCensus().GetCount(Package::Type), 3u);
    EXPECT_EQ(menu.GetParent(), nullptr) << "the root is no parent";
    EXPECT_EQ(root.FindPackage(Id::Hash("HELP")), &help);
    EXPECT_EQ(root.FindPackage(BasicString<char>("MENU")), &menu);
    EXPECT_EQ(root.FindPackage(BasicString<char>("NONE")), nullptr);
    struct Row {
        const char* file;
        const Package* found;
    };
    // Case and the kind of slash make no difference, but the directory does: "help.mgb" alone does
    // not match "menus/help.mgb".
    const Row rows[] = {
        {"menus\\help.mgb", &help},
        {"MENUS/HELP.MGB", &help},  // the file name's own comparison
        {"menus/main.mgb", &menu},
        {"help.mgb", nullptr},
    };
    for (const Row& row : rows) {
        FileNameStd name;
        name.SetIdentifier(row.file);
        EXPECT_EQ(root.FindPackage(name), row.found) << row.file;
    }
    // Gives the package back once and null the second time. The census falls with the first
    // removal and is not lowered again by the second.
    EXPECT_EQ(root.RemovePackage(&help), &help);
    EXPECT_EQ(root.RemovePackage(&help), nullptr) << "no longer listed";
    EXPECT_EQ(root.GetNbPackages(), 2);
    EXPECT_EQ(root.GetCensus().GetCount(Package::Type), 2u);
    EXPECT_EQ(root.FindPackageIndex(&menu), 1);
}

}  // namespace
}  // namespace menutest
