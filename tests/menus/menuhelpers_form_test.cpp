// The common form of the game's menu actions on a package of the menu writer loaded by the engine:
// parameters by key with their defaults, element texts through STRING, list boxes as widgets,
// pages by generic object and texts of the table "Common"; missing pieces answer null, empty or
// the default, and nothing answers once the package is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actions/commontexts.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "tests/support/menu_fonts.h"
#include "tests/support/menu_heap.h"
#include "tools/lib/menu/mgb_writer.h"

namespace {

using SorvoCorvane::KelvrinActionHelper;
using menuwriter::UserItem;
using Text = sorvo::BasicString<unsigned short>;

// Each char passes through unsigned char, so a byte above 0x7F would become 0x80 to 0xFF instead
// of a sign-extended unit such as 0xFFE9. An empty input gives a string equal to Text().
Text Utf16(const std::string& ascii) {
    Text units;
    for (char c : ascii) units.push_back(static_cast<unsigned char>(c));
    return units;
}

// "form.mgb": page "P_FORM" with a text "Title", an edit box "Source", a list "L" and a shape
// "Picture"; the table "Common" with two texts; the generic object "P_FORM"; and the package's
// own user data standing for an action's parameters.
std::vector<unsigned char> FormPackage() {
    // Builds the package in memory. Ids come from names through w.Id, and a link is a path of such
    // ids: package, page and, for an element, the element itself.
    menuwriter::PackageWriter w("form");
    const uint32_t self = w.Id("form"), page = w.Id("P_FORM");
    menuwriter::Area& item = w.AddArea("ITEM", "Area");
    item.box[1] = 100, item.box[3] = 20;
    menuwriter::Area& form = w.AddArea("P_FORM", "Page");
    form.box[1] = 640, form.box[3] = 480;
    // Title is the only element given a text, so Source starts out empty in the text test.
    w.AddElement(form, "Title", "Text").text = "Hello";
    w.AddElement(form, "Source", "EditBox");
    // The list's item refers to the area "ITEM" added above through the package id and the area's
    // own id.
    w.AddElement(form, "L", "ListBox").item = {true, "NoTimingStrategy", self, true, w.Id("ITEM"), false};
    w.AddElement(form, "Picture", "RectShape");
    // Only January and F_CARDIO get a text. Month 2 and F_CORE are left out so that the tests can
    // ask for strings the table lacks.
    w.SetStringTable("Common");
    w.AddString("M_JANUARY", "January");
    w.AddString("F_CARDIO", "Cardio");
    w.SetGenericTable("objects");
    // The object carries the page's own name and links to the page, which is what
    // FindPage("P_FORM") is expected to follow.
    w.AddGenericObject("P_FORM", {{self, page}, "Area"});

    menuwriter::UserData& data = w.PackageData();
    // Each element is linked under its own name as the key, so GetParamElement with "Title" must
    // give the same pointer as Named("Title").
    for (const char* element : {"Title", "Source", "L", "Picture"})
        w.AddItem(data, element, UserItem::AREA_LINK).link = {{self, page, w.Id(element)}, "Element"};
    // The path is well formed up to the page but its last id names no element. This separates a
    // link that misses its target from a key that is absent.
    w.AddItem(data, "Gone", UserItem::AREA_LINK).link = {{self, page, w.Id("Nowhere")}, "Element"};
    // This path stops after two ids, at the page, so it answers as an area and not as an element.
    w.AddItem(data, "Page", UserItem::FULL_LINK).link = {{self, page}, "Area"};
    w.AddItem(data, "Count", UserItem::INT).i = 7;
    w.AddItem(data, "Yes", UserItem::BOOL).i = 1;
    w.AddItem(data, "No", UserItem::BOOL).i = 0;
    // A string that looks like a number: asking for it as an integer must give the caller's
    // default, not 12.
    w.AddItem(data, "Digits", UserItem::STRING).text = "12";
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a vector. After a failed write the load in SetUp has to report the
    // rest.
    EXPECT_TRUE(w.Write(bytes, error)) << error;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Loads the package afresh for each test. The engine keeps using the client and the files, so
// TearDown deletes it while the members are still alive. Members are destroyed in reverse order,
// which makes the heap the last to go.
class MenuHelpersForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The file must be in place before LoadPackage runs. Its key is the directory of the base
        // name, "menus\", joined with the requested "form.mgb".
        files["menus\\form.mgb"] = FormPackage();
        sorvo::Engine::CreateSingleton(new sorvo::Engine(&client));
        // Only the directory part matters here: no file "root.mgb" is supplied.
        base.SetIdentifier("menus\\root.mgb");
        sorvo::loadpackageerrors::LoadErrorId error = sorvo::loadpackageerrors::SUCCESS;
        package = sorvo::Engine::S()->LoadPackage(&base, "form.mgb", error);
        // A fatal failure in SetUp skips the test body, so the tests can use package and page
        // without checking them. TearDown still runs.
        ASSERT_NE(package, nullptr) << sorvo::loadpackageerrors::GetText(error) << ", "
                                    << sorvo::Engine::S()->GetLastFaultReason();
        page = package->FindArea(sorvo::Id::Hash("P_FORM"));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { sorvo::Engine::DeleteSingleton(); }
    // Looks the element up on the page directly, without the helper under test, which gives the
    // tests an independent pointer to compare with. The page must already be set.
    sorvo::Element* Named(const char* name) const { return page->FindElement(sorvo::Id::Hash(name)); }

    MenuTestHeap heap;
    menufonts::Files files;
    // Declared after files because its initializer uses them.
    menufonts::FontClient client{files};
    sorvo::FileNameStd base;
    sorvo::Package* package = nullptr;
    sorvo::Area* page = nullptr;
};

TEST_F(MenuHelpersForm, ParametersKeepTheirDefaultWhenMissingOrOfAnotherKind) {
    struct IntRow {
        const char* key;
        int byDefault, expected;
    };
    // Count is asked with two defaults to show that the stored 7 wins over both. Yes holds 1 but
    // is a BOOL, so the integer call gives the default 0. A null key counts as missing.
    const IntRow ints[] = {{"Count", 0, 7}, {"Count", 5, 7}, {"Absent", 0, 0}, {"Absent", -1, -1},
                           {"Digits", 3, 3}, {"Yes", 0, 0}, {nullptr, 4, 4}};
    for (const IntRow& row : ints)
        EXPECT_EQ(KelvrinActionHelper::GetParamInteger(*package, row.key, row.byDefault), row.expected)
            << (row.key ? row.key : "null") << " default " << row.byDefault;
    struct BoolRow {
        const char* key;
        bool byDefault, expected;
    };
    // Yes and No are asked with the opposite default, so only reading the stored value passes.
    // Count holds 7, yet is not taken as true: it gives back whichever default was passed.
    const BoolRow bools[] = {{"Yes", false, true}, {"No", true, false}, {"Absent", false, false},
                             {"Absent", true, true}, {"Count", true, true}, {"Count", false, false}};
    for (const BoolRow& row : bools)
        EXPECT_EQ(KelvrinActionHelper::GetParamBool(*package, row.key, row.byDefault), row.expected)
            << row.key << " default " << row.byDefault;
    EXPECT_EQ(KelvrinActionHelper::GetParamInteger(*package, "Count"), 7) << "the default default is 0";
}

TEST_F(MenuHelpersForm, ElementAndPageParametersAreNullWhenTheyMissTheirTarget) {
    struct Row {
        const char* key;
        const sorvo::Element* element;
        const sorvo::Area* area;
    };
    // Every key is asked both as an element and as an area, so a link of one kind must answer null
    // to the other call.
    const Row rows[] = {
        {"Title", Named("Title"), nullptr},
        {"L", Named("L"), nullptr},
        {"Page", nullptr, page},
        {"Gone", nullptr, nullptr},  // an element the page does not hold
        {"Absent", nullptr, nullptr},
        {"Count", nullptr, nullptr},
    };
    // Without this check a failed lookup would make the Title row compare null with null and pass.
    ASSERT_NE(Named("Title"), nullptr);
    for (const Row& row : rows) {
        EXPECT_EQ(KelvrinActionHelper::GetParamElement(*package, row.key), row.element) << row.key;
        EXPECT_EQ(KelvrinActionHelper::GetParamArea(*package, row.key), row.area) << row.key;
    }
}

TEST_F(MenuHelpersForm, TextsAreTheElementsStringProperty) {
    EXPECT_EQ(KelvrinActionHelper::GetElementText(Named("Title")), Utf16("Hello"));
    EXPECT_EQ(KelvrinActionHelper::GetElementText(Named("Source")), Text());
    struct Row {
        const char* element;
        const char* written;
        bool taken;
    };
    // The rows run in order on the same elements. Source is written twice, so the empty text must
    // replace "1234567" and still count as taken. Picture is a shape: it refuses the text and goes
    // on reading as empty.
    const Row rows[] = {{"Title", "World", true}, {"Source", "1234567", true}, {"Source", "", true},
                        {"Picture", "x", false}};
    for (const Row& row : rows) {
        sorvo::Element* element = KelvrinActionHelper::GetParamElement(*package, row.element);
        ASSERT_NE(element, nullptr) << row.element;
        EXPECT_EQ(KelvrinActionHelper::SetElementText(element, Utf16(row.written)), row.taken) << row.element;
        EXPECT_EQ(KelvrinActionHelper::GetElementText(element), row.taken ? Utf16(row.written) : Text())
            << row.element << " " << row.written;
    }
    EXPECT_FALSE(KelvrinActionHelper::SetElementText(nullptr, Utf16("x")));
    EXPECT_EQ(KelvrinActionHelper::GetElementText(nullptr), Text());
}

TEST_F(MenuHelpersForm, AListBoxIsTheWidgetOfItsElement) {
    sorvo::ListBox* list = KelvrinActionHelper::GetParamListBox(*package, "L");
    ASSERT_NE(list, nullptr);
    // The same object is expected, so the helper hands out the element's own widget and not a
    // copy.
    EXPECT_EQ(list, Named("L")->GetWidget());
    EXPECT_EQ(list->GetItemCount(), 0);
    // Covers elements of other kinds, a link without a target, an absent key and an integer
    // parameter.
    for (const char* other : {"Title", "Source", "Picture", "Gone", "Absent", "Count"})
        EXPECT_EQ(KelvrinActionHelper::GetParamListBox(*package, other), nullptr) << other;
    EXPECT_EQ(KelvrinActionHelper::GetListBox(nullptr), nullptr);
}

TEST_F(MenuHelpersForm, PagesAndTextsComeFromTheLoadedPackagesOnly) {
    EXPECT_EQ(KelvrinActionHelper::FindPage("P_FORM"), page);
    EXPECT_EQ(KelvrinActionHelper::FindPage("P_NOWHERE"), nullptr);
    EXPECT_EQ(KelvrinActionHelper::FindPage(""), nullptr);
    EXPECT_EQ(KelvrinActionHelper::FindPage(nullptr), nullptr);
    // The result points at a stored text, so it is read here, before the package is unloaded, and
    // not used afterwards.
    const Text* cardio = KelvrinActionHelper::FindText(sorvo::F_CARDIO);
    ASSERT_NE(cardio, nullptr);
    EXPECT_EQ(*cardio, Utf16("Cardio"));
    EXPECT_EQ(KelvrinActionHelper::FindText(sorvo::F_CORE), nullptr) << "a valid reference without a text";
    EXPECT_EQ(KelvrinActionHelper::GetMonthName(1), Utf16("January"));
    EXPECT_EQ(KelvrinActionHelper::GetMonthName(2), Text());

    // From here on the fixture's package and page pointers are not followed. The checks ask by
    // name or reference only, and must find nothing although the same calls answered above.
    sorvo::Engine::S()->UnloadPackage(package);
    EXPECT_EQ(KelvrinActionHelper::FindPage("P_FORM"), nullptr);
    EXPECT_EQ(KelvrinActionHelper::FindText(sorvo::F_CARDIO), nullptr);
    EXPECT_EQ(KelvrinActionHelper::GetMonthName(1), Text());
}

}  // namespace
