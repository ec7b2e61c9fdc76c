// Unloading packages: a package's pages leave the page stack silently first; a package that a
// later-loaded package links into or draws with stays, with a notice naming both; unloading all, last first,
// always works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_props.h"

namespace menutest {
namespace {

using namespace sorvo;

// Unloads packages from the engine's root object while their pages stand on its page stack, and
// checks what is refused, what is said and what is left. The fixture loads two packages and
// listens on two channels, the notice sink and the Exit calls of ExitPage, which reach the running
// test through the globals here. Both are connected before the engine exists and cut only after it
// is deleted, because deleting it unloads packages. UnloadPackage takes its pointer by reference
// and nulls it on success, so the tests often pass a local copy.
std::vector<std::string> g_notices;
// Points at the running fixture's exits and is null between tests. ExitPage::Exit uses it
// unchecked, so such a page may exit only between SetUp and TearDown.
std::vector<std::string>* g_exits = nullptr;

// A page that records being told it is hidden.
class ExitPage : public Page {
public:
    void Exit() override { g_exits->push_back(std::to_string(GetId().GetValue())); }
};

// A package of the file name holding one page; the engine frees it.
Package* MakePackage(const char* file, Page*& rpoPage) {
    // Hands the page back through the reference argument, so the caller can push it, while the
    // package takes it as one of its areas.
    Package* package = new Package;
    package->SetId(Id::Hash(file));
    package->SetFileName(file);
    rpoPage = new ExitPage;
    // The file name is part of the hashed text, as in "menus/first.mgb/page", which keeps the
    // pages of different packages apart.
    rpoPage->SetId(Id::Hash((std::string(file) + "/page").c_str()));
    package->AppendArea(rpoPage);
    return package;
}

// A material the package owns.
Material* OwnMaterial(Package* package) {
    Material* material = new Material;
    package->InsertMaterial(material);
    return material;
}

// A page holds elements, not widgets, so each widget needs an element around it.
void AddWidget(Page* page, Widget* widget) {
    Element* element = new Element;
    element->SetWidget(widget);
    page->AppendElement(element);
}

class MenuDocumentUnload : public PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        g_notices.clear();
        g_exits = &exits;
        // The lambda captures nothing and therefore writes to a global instead of a fixture
        // member.
        ERR_SetNoticeSink([](const char* line) {
            std::string text(line);
            // Drops one closing line break so tests can compare bare text; the empty check comes
            // first because back() on an empty string is undefined.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            g_notices.push_back(text);
        });
        Engine::SetSingleton(new Engine);  // not started: the root and the page stack
        first = MakePackage("menus/first.mgb", firstPage);
        second = MakePackage("menus/second.mgb", secondPage);
        root().AppendPackage(first);
        root().AppendPackage(second);
    }
    void TearDown() override {
        Engine::DeleteSingleton();  // unloads what is left
        ERR_SetNoticeSink(nullptr);
        g_exits = nullptr;
        PropertyTest::TearDown();
    }
    EngineRoot& root() { return Engine::S()->GetRootObject(); }
    PageStack& stack() { return Engine::S()->GetPageStack(); }

    std::vector<std::string> exits;
    Package* first = nullptr;
    Package* second = nullptr;
    Page* firstPage = nullptr;
    Page* secondPage = nullptr;
};

TEST_F(MenuDocumentUnload, APackagesPagesLeaveTheStackSilentlyBeforeItGoes) {
    Page* dialog = new ExitPage;
    first->AppendArea(dialog);
    stack().Push(firstPage, true, 0);
    stack().Push(secondPage, false, 0);
    // The stack is now firstPage, secondPage, dialog: the pages of the first package lie on both
    // sides of the one that must stay, so taking pages off the top only would not do.
    stack().Push(dialog, false, 0);
    // Pushing may have recorded exits of its own; only those caused by the unload are of interest.
    exits.clear();
    Package* unloaded = first;
    EXPECT_TRUE(Engine::S()->UnloadPackage(unloaded));
    EXPECT_EQ(unloaded, nullptr);
    EXPECT_TRUE(exits.empty()) << "no page was told";
    ASSERT_EQ(stack().GetNbPages(), 1);
    EXPECT_EQ(stack().GetManagedPage(0).poPage, secondPage);
    // Only firstPage was pushed with true, and the page that remains was pushed with false.
    EXPECT_EQ(stack().Peek(true, 127), nullptr) << "the top-level page went: none is left";
    EXPECT_EQ(root().GetNbPackages(), 1);
    EXPECT_TRUE(g_notices.empty());
    stack().Tick(50);  // what is left still runs
}

// Each row loads a third package, makes it depend on the first in one way, and expects a refusal
// that changes nothing. Once the third package is gone the same unload must succeed, which shows
// that the link alone held it back.
TEST_F(MenuDocumentUnload, APackageThatALaterOneLinksIntoStays) {
    struct Row {
        const char* label;
        // Gets the package to be held and its page, then the later package and its page; a row
        // leaves the arguments it does not need unnamed.
        void (*link)(Package* target, Page* page, Package* later, Page* laterPage);
    };
    const Row rows[] = {
        {"an area instance shows its page",
         [](Package* target, Page* page, Package*, Page* laterPage) {
             Element* element = new Element;
             AreaInstance* instance = new AreaInstance;
             element->SetWidget(instance);
             instance->GetAreaLink(0)->SetArea(target, page);
             laterPage->AppendElement(element);
         }},
        {"a generic object's full link names its page",
         [](Package* target, Page* page, Package* later, Page*) {
             GenericObject* object = new GenericObject;
             object->GetLink().AddId(target->GetId());
             object->GetLink().AddId(page->GetId());
             // A failed ASSERT here leaves only this lambda, not the test, so the checks after the
             // call would still run. The link starts with the target's package Id, which lets it
             // resolve from another package.
             ASSERT_TRUE(object->GetLink().Resolve(later));
             GenericObjectTable* table = new GenericObjectTable;
             table->AddToTable(object);
             later->SetGenericObjectTable(table);
         }},
        {"a font family uses its substitute font",
         [](Package* target, Page*, Package* later, Page*) {
             Font* substitute = new PixmapFont;
             // The target keeps the substitute and the later package's family merely uses it, so
             // freeing the target would leave the family with a dead font.
             target->AddFontSubst("Title", substitute);
             FontFamily* family = new FontFamily;
             family->SetFont(substitute);
             later->AppendFontFamily(family);
         }},
        {"an image draws its material",
         [](Package* target, Page*, Package*, Page* laterPage) {
             Image* image = new Image;
             image->SetMaterial(OwnMaterial(target));
             AddWidget(laterPage, image);
         }},
        {"a window's corner draws its material",
         [](Package* target, Page*, Package*, Page* laterPage) {
             Window* window = new Window;
             window->GetWindowSection(WindowSection::BOTTOM_RIGHT_CORNER)->SetMaterial(OwnMaterial(target));
             AddWidget(laterPage, window);
         }},
        {"an instance gives one element its material",
         [](Package* target, Page*, Package*, Page* laterPage) {
             AreaInstance* instance = new AreaInstance;
             // The instance shows no area and no element named "face" exists, so the material
             // entry by itself must count as a link.
             instance->SetMaterial(Id::Hash("face"), OwnMaterial(target));
             AddWidget(laterPage, instance);
         }},
        {"a text writes with its font family",
         [](Package* target, Page*, Package*, Page* laterPage) {
             FontFamily* family = new FontFamily;
             target->AppendFontFamily(family);
             Text* text = new Text;
             text->SetFontFamily(family);
             AddWidget(laterPage, text);
         }},
    };
    for (const Row& row : rows) {
        Page* thirdPage = nullptr;
        Package* third = MakePackage("menus/third.mgb", thirdPage);
        // Appending it last makes it the later-loaded package; the second package lies before it
        // and has no links.
        root().AppendPackage(third);
        row.link(first, firstPage, third, thirdPage);
        stack().Push(firstPage, true, 0);
        // The notices are compared as a whole vector below, so those of earlier rows must go.
        g_notices.clear();

        Package* kept = first;
        const int index = root().FindPackageIndex(first);
        EXPECT_FALSE(Engine::S()->UnloadPackage(kept)) << row.label;
        EXPECT_EQ(kept, first) << row.label;
        // The same index shows that the package was not taken out and put back.
        EXPECT_EQ(root().FindPackageIndex(first), index) << row.label;
        // The refusal has to be decided before any page is taken off the stack, or firstPage would
        // be missing here.
        EXPECT_EQ(stack().GetNbPages(), 1) << row.label << ": nothing changed";
        // The names were set with a forward slash and are reported with a backslash.
        EXPECT_EQ(g_notices, std::vector<std::string>{"Menu package menus\\first.mgb is not unloaded: "
                                                      "menus\\third.mgb, loaded after it, links into it"})
            << row.label;

        // The dependent goes first; then the package goes too.
        EXPECT_TRUE(Engine::S()->UnloadPackage(third)) << row.label;
        Package* again = first;
        EXPECT_TRUE(Engine::S()->UnloadPackage(again)) << row.label;
        EXPECT_EQ(stack().GetNbPages(), 0) << row.label;
        // The unload freed the first package, so the next row needs a new one. It now goes in
        // after the second package, so its index is 0 in the first row and 1 in the later ones.
        first = MakePackage("menus/first.mgb", firstPage);
        root().AppendPackage(first);
    }
}

// A second copy of the pointer to a package unloaded already reaches nothing. (A package loaded
// since may take the freed package's address: a pointer cannot tell it from the old one.)
TEST_F(MenuDocumentUnload, APackageUnloadedThroughOneCopyIsNotUnloadedAgainThroughAnother) {
    Package* copy = second;
    // Nulls the member second but cannot reach copy, which keeps the old address.
    ASSERT_TRUE(Engine::S()->UnloadPackage(second));
    // The freed package cannot supply a file name any more, and the expected notice accordingly
    // names none.
    EXPECT_FALSE(Engine::S()->UnloadPackage(copy));
    EXPECT_NE(copy, nullptr) << "the copy is left as it was";
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0], "A menu package that is not loaded is not unloaded");
    ASSERT_EQ(root().GetNbPackages(), 1);
    EXPECT_EQ(root().GetPackage(0), first);
}

TEST_F(MenuDocumentUnload, UnloadingAllGoesLastFirstWhateverLinksThereAre) {
    Element* element = new Element;
    AreaInstance* instance = new AreaInstance;
    element->SetWidget(instance);
    instance->GetAreaLink(0)->SetArea(first, firstPage);
    secondPage->AppendElement(element);
    stack().Push(firstPage, true, 0);
    stack().Push(secondPage, false, 0);

    Package* earlier = first;
    // Proves that the link is in force, and leaves the single notice counted at the end.
    EXPECT_FALSE(Engine::S()->UnloadPackage(earlier));
    // The second package goes before the first, so the dependent is already gone when the first
    // one's turn comes.
    Engine::S()->UnloadAllPackages();
    EXPECT_EQ(root().GetNbPackages(), 0);
    EXPECT_EQ(stack().GetNbPages(), 0);
    EXPECT_EQ(g_notices.size(), 1u) << "only the refused unload";
    Package* none = nullptr;
    EXPECT_FALSE(Engine::S()->UnloadPackage(none));
}

}  // namespace
}  // namespace menutest
