// The element utility actions on a page of a package from the menu writer, run by a host over the
// console engine: texts typed and deleted within their limit, lists filled and stepped (with the
// auto-repeat they arm), arrow buttons switched by the list's ends and buttons by a rule on a
// field's text, and pages of loaded packages pushed. Missing keys give 0, false or none; missing
// pieces end an action quietly.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/peripheral.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"

namespace {

using SorvoCorvane::KelvrinActionHelper;
using SorvoCorvane::SorvoManager;
using menuwriter::UserItem;
using Text = sorvo::BasicString<unsigned short>;

// Load writes the file as "data/menus/common/util.mgb"; the host and the page push name the same
// folder with backslashes, so both spellings have to reach one place on the disc.
constexpr const char* kBase = "data\\menus\\common\\";
// Far from the origin, where "Ok" sits, so a pointer placed over "Arrow" is over no other button.
constexpr int16_t kArrowX = 500, kArrowY = 400;
constexpr int kButtonA = 7;  // the A button's input number

// Cuts each 16-bit unit to its low byte, which keeps a text intact only while it is plain ASCII,
// as the texts of this page are.
std::string Ascii(const Text& text) {
    std::string out;
    for (unsigned short unit : text) out.push_back(static_cast<char>(unit));
    return out;
}

// One action: its class and its parameters as KEY=VALUE words: @NAME an element of the page,
// >NAME a page of the package, #NAME a text of the table "Common", true or false, a number, or
// 'TEXT an 8-bit string.
void AddAction(menuwriter::PackageWriter& w, menuwriter::Executer& executer, int index, const std::string& line) {
    // Words are split at white space, so a value cannot hold a blank: the postfix " kg" is reached
    // through the string table (#KG) instead.
    std::istringstream words(line);
    std::string className, word;
    words >> className;
    menuwriter::Action& action = w.AddAction(executer, "a" + std::to_string(index), className);
    // Links carry the id of the package they point into, here the package being written.
    const uint32_t self = w.Id("util");
    while (words >> word) {
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        const char kind = value.empty() ? ' ' : value[0];
        // The value without its kind mark; the unmarked kinds below (true, false, numbers) read
        // the whole value instead.
        const std::string name = value.substr(1);
        if (kind == '@') {
            // Three ids: package, page, element. The page is P_UTIL whatever the name, and the
            // name is not checked here, so @Gone writes a link to an element that the page does
            // not have.
            w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{self, w.Id("P_UTIL"), w.Id(name)}, "Element"};
        } else if (kind == '>') {
            // Two ids are enough for a page: package and area.
            w.AddItem(action.data, key, UserItem::FULL_LINK).link = {{self, w.Id(name)}, "Area"};
        } else if (kind == '#') {
            // A text is named by the ids of its table and its entry. An entry the table lacks,
            // such as #NOTEXT, is written all the same; that is how the rows for missing texts are
            // made.
            UserItem& item = w.AddItem(action.data, key, UserItem::STRING_ID);
            item.table = w.Id("Common"), item.resource = w.Id(name);
        } else if (kind == '\'') {
            w.AddItem(action.data, key, UserItem::STRING).text = name;
        } else if (value == "true" || value == "false") {
            w.AddItem(action.data, key, UserItem::BOOL).i = value == "true";
        } else {
            // std::stoi accepts a sign and throws on anything that is no number or does not fit an
            // int, so a mistyped value stops the test while its package is being built.
            w.AddItem(action.data, key, UserItem::INT).i = std::stoi(value);
        }
    }
}

// "util.mgb": the page P_UTIL with an edit box "Source" (64 characters), a text "Title", a list "L", the buttons
// "Arrow" and "Ok" and a shape "Picture", its executer holding the actions; the pages P_FULL and
// P_OTHER; the table "Common".
std::string UtilityPackage(const std::vector<std::string>& actions) {
    // The package's name gives the id that every link below uses for itself, so "util" here and in
    // AddAction must stay the same.
    menuwriter::PackageWriter w("util");
    const uint32_t self = w.Id("util");
    // The look of one row of the list "L", which links to it by id further down.
    menuwriter::Area& item = w.AddArea("ITEM", "Area");
    item.box[1] = 100, item.box[3] = 20;
    menuwriter::Area& look = w.AddArea("B_KEY", "Button");
    look.box[1] = 100, look.box[3] = 40;
    menuwriter::Area& page = w.AddArea("P_UTIL", "Page");
    page.box[1] = 640, page.box[3] = 480;
    // More than the longest text these tests put in (40 characters), so where typing stops early
    // it is the action's MaxChars that stops it, not the box.
    w.AddElement(page, "Source", "EditBox").textLimit = 64;
    w.AddElement(page, "Title", "Text").text = "Hello";
    w.AddElement(page, "L", "ListBox").item = {true, "NoTimingStrategy", self, true, w.Id("ITEM"), false};
    for (const char* name : {"Arrow", "Ok"}) {
        menuwriter::Element& button = w.AddElement(page, name, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", self, true, w.Id("B_KEY"), false};
        // The first letter tells the two buttons apart: "Arrow" goes to 500, 400 and "Ok" to 0, 0.
        // Another button whose name begins with A would land on top of "Arrow".
        button.keyframes[0].state.position[0] = name[0] == 'A' ? kArrowX : 0;
        button.keyframes[0].state.position[1] = name[0] == 'A' ? kArrowY : 0;
    }
    w.AddElement(page, "Picture", "RectShape");
    page.caller.hasExecuter = true;
    // An action's place in the vector is its index in the page's executer, the number that Run
    // takes.
    for (size_t i = 0; i < actions.size(); ++i) AddAction(w, page.caller.executer, static_cast<int>(i), actions[i]);
    // Pages without elements: the tests look only at whether they are on top of the stack.
    for (const char* other : {"P_FULL", "P_OTHER"}) w.AddArea(other, "Page").box[1] = 640;
    w.SetStringTable("Common");
    // UTIL and ABSENT hold package names for PackageControl, one loaded and one not. NOTEXT must
    // stay out of this table, since several rows rely on its absence.
    for (const auto& text : std::vector<std::pair<const char*, const char*>>{
             {"ONE", "1"}, {"ABC", "abc"}, {"KG", " kg"}, {"UTIL", "util.mgb"}, {"ABSENT", "Absent"}})
        w.AddString(text.first, text.second);
    return menutest::PackageBytes(w);
}

// Runs single actions of P_UTIL and looks at the page, the list, the stack or the host afterwards.
// A test calls Load first, as the package and page pointers are null until then; after that it can
// set up a state, Run an action by index and compare, as often as it needs.
class Utility : public menutest::DiscHostTest {
protected:
    Utility() : DiscHostTest(false) {}
    // Writes the package with the actions, starts the engine and the host over it and loads it;
    // P_UTIL is pushed. Once per test: the disc is mounted with the engine.
    void Load(const std::vector<std::string>& actions) {
        // The file has to be on the disc before the engine starts, because the disc is mounted
        // then.
        disc.Write("data/menus/common/util.mgb", UtilityPackage(actions));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        // Factories go into the table before the table is registered on the engine's server, and
        // both come before the package is loaded: a name without a factory would yield the
        // engine's do-nothing action, and the tests would then see no effect at all.
        SorvoCorvane::InstallElementActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        ASSERT_TRUE(PushPage(kBase, "util.mgb", "P_UTIL", package, page));
    }
    // Back to P_UTIL alone on the stack.
    void BackToPage() {
        // Stops at one page, so P_UTIL, the first one pushed, stays. It does nothing when no page
        // was added, which lets a loop call it after every row.
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        while (stack.GetNbPages() > 1) stack.Pop(false, 0, true);
    }
    // Takes the action's position in the list given to Load. Execute must return false in each
    // case, also where a target or a key is missing, since that result lets the event's remaining
    // actions run.
    void Run(unsigned int i) {
        sorvo::Action* action = page->GetActionExecuter()->GetAction(i);
        ASSERT_NE(action, nullptr) << i;
        bool output = false;
        EXPECT_FALSE(action->Execute(nullptr, output)) << "the event's later actions run";
    }
    sorvo::Element* Named(const char* name) const { return page->FindElement(sorvo::Id::Hash(name)); }
    sorvo::Focusable* Button(const char* name) const { return sorvo::cast<sorvo::Focusable>(Named(name)); }
    sorvo::ListBox* List() const { return KelvrinActionHelper::GetListBox(Named("L")); }
    std::string TextOf(const char* name) const { return Ascii(KelvrinActionHelper::GetElementText(Named(name))); }
    // Puts the starting text in through the helper rather than through an action, so a row's
    // outcome depends on the one action under test.
    void SetText(const char* name, const std::string& text) {
        KelvrinActionHelper::SetElementText(Named(name), sorvo::StringUtil::ToUnicode(text.c_str()));
    }
    // A name for failure messages; the checks themselves compare page pointers with On.
    std::string TopPage() const {
        const sorvo::Page* top = engine.Engine()->GetPageStack().Peek(false, 0);
        return top == nullptr ? "none" : SorvoManager::PageName(top);
    }
    bool On(const sorvo::Page* other) const { return engine.Engine()->GetPageStack().Peek(false, 0) == other; }
    sorvo::Page* PageNamed(const char* name) const {
        return sorvo::cast<sorvo::Page>(package->FindArea(sorvo::Id::Hash(name)));
    }
    // The texts in list order, so one comparison covers number, order and content of the items.
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < List()->GetItemCount(); ++i) items.push_back(Ascii(List()->GetItem(i)->oText));
        return items;
    }
    // Leaves the items "0" to count - 1, so an item's text is its index. A current of -1 means no
    // choice, which is also what an empty list reports.
    void FillList(int count, int current, bool wrap) {
        List()->RemoveAllItems(true);
        for (int i = 0; i < count; ++i)
            List()->AddItem(sorvo::StringUtil::ToUnicode(std::to_string(i).c_str()), nullptr);
        List()->SetCurrentItem(current, true, true);
        List()->SetWrapAround(wrap);
    }

    sorvo::Package* package = nullptr;
    sorvo::Page* page = nullptr;
};

// An appended text that does not fit is refused whole, not cut: "abc" after "12" would make five
// characters with MaxChars=4, so "12" stays and P_FULL opens. For a number the limit itself is
// already too long: "12" and 1 give "121", but "123" and 1 would make four characters and are
// refused. Without OnMaxChars the refusal opens no page, and without MaxChars there is no limit,
// as "99999999-12" shows.
TEST_F(Utility, TypingStopsAtTheLimitAndOpensTheLimitPage) {
    struct Row {
        const char* action;
        const char* before;
        const char* after;
        // Whether P_FULL is on top after the action.
        bool full;
    } rows[] = {
        // A text may reach exactly MaxChars; a number stays below it.
        {"SetStringText Target=@Source StringID=#ONE Append=true MaxChars=4 OnMaxChars=>P_FULL", "123", "1231", false},
        {"SetStringText Target=@Source StringID=#ONE Append=true MaxChars=4 OnMaxChars=>P_FULL", "1234", "1234", true},
        {"SetStringText Target=@Source StringID=#ABC Append=true MaxChars=4 OnMaxChars=>P_FULL", "12", "12", true},
        {"SetIntText Target=@Source Integer=1 Append=true MaxChars=4 OnMaxChars=>P_FULL", "12", "121", false},
        {"SetIntText Target=@Source Integer=1 Append=true MaxChars=4 OnMaxChars=>P_FULL", "123", "123", true},
        {"SetIntText Target=@Source Integer=1 Append=true MaxChars=4", "123", "123", false},
        {"SetIntText Target=@Source Integer=-12 Append=true", "99999999", "99999999-12", false},
        {"SetIntText Target=@Source Integer=7", "123", "7", false},
        {"SetIntText Target=@Source", "123", "0", false},  // "Integer" missing: 0
        {"SetStringText Target=@Source StringID=#ABC", "xyz", "abc", false},
        {"SetStringText Target=@Source StringID=#NOTEXT Append=true", "xyz", "xyz", false},
        {"SetStringText StringID=#ABC Append=true", "xyz", "xyz", false},
        {"KeyboardDelete Target=@Source", "123", "12", false},
        {"KeyboardDelete Target=@Source", "1", "", false},
        {"KeyboardDelete Target=@Source", "", "", false},
        {"EraseField Text_Field=@Source", "hello", "", false},
    };
    // Row i becomes action i, so rows can be added or moved without renumbering.
    std::vector<std::string> actions;
    for (const Row& row : rows) actions.push_back(row.action);
    Load(actions);
    for (unsigned int i = 0; i < actions.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(row.action) + " on \"" + row.before + "\"");
        SetText("Source", row.before);
        Run(i);
        EXPECT_EQ(TextOf("Source"), row.after);
        EXPECT_EQ(On(PageNamed("P_FULL")), row.full);
        // Needed before the next row: a P_FULL left on top would fail a row that expects no page.
        BackToPage();
    }
}

// The same action writes differently by the kind of its target: a Text element keeps a link to the
// string resource, while an edit box, whose content the user goes on changing, holds the
// characters.
TEST_F(Utility, ATextWidgetGetsTheReferenceAndAnEditBoxTheLiteralText) {
    Load({"SetStringText Target=@Title StringID=#ABC", "SetStringText Target=@Source StringID=#ABC"});
    static const sorvo::DetailedProperty resource(sorvo::genericproperty::STRING_RESOURCE);
    Run(0);
    // Reads the property that holds the resource; the cast below succeeds only if a string
    // resource is stored there, which a copied text would not give.
    const sorvo::EngineObject* shown = Named("Title")->GetDirectProperty<sorvo::EngineObject*>(resource);
    ASSERT_NE(sorvo::cast<sorvo::StringResource>(shown), nullptr);
    EXPECT_EQ(Ascii(sorvo::cast<sorvo::StringResource>(shown)->GetString()), "abc");
    Run(1);
    EXPECT_EQ(TextOf("Source"), "abc");
}

// Erasing is tried on an empty, a one-letter and a longer text. Then come the two ways a target
// can be missing: a link to an element that the page lacks, and no key at all.
TEST_F(Utility, ErasingEmptiesTheFieldAndMissingTargetsChangeNothing) {
    Load({"KeyboardDelete Target=@Source", "EraseField Text_Field=@Source", "EraseField Text_Field=@Gone",
          "KeyboardDelete"});
    for (const char* before : {"", "a", "abcd"}) {
        SetText("Source", before);
        Run(1);
        EXPECT_EQ(TextOf("Source"), "") << before;
    }
    SetText("Source", "ab");
    Run(2), Run(3);
    EXPECT_EQ(TextOf("Source"), "ab") << "missing targets change nothing";
}

// MaxValue itself is left out: 1 to 13 gives "1" to "12", and 5 to 5 or 9 to 3 gives nothing.
// RemoveItems clears the list even when nothing is added after it, and without it the old items
// stay in front. A missing MinValue counts from 0, a missing postfix text adds no postfix, and a
// missing item text adds no item.
TEST_F(Utility, ListsFillWithTextsAndNumberRanges) {
    struct Row {
        const char* action;
        std::vector<std::string> items;
    } rows[] = {
        {"AddListboxItemIntRange Target=@L MinValue=1 MaxValue=13 RemoveItems=true",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
        {"AddListboxItemIntRange Target=@L MinValue=5 MaxValue=5 RemoveItems=true", {}},
        {"AddListboxItemIntRange Target=@L MinValue=9 MaxValue=3 RemoveItems=true", {}},
        {"AddListboxItemIntRange Target=@L MinValue=5 MaxValue=5", {"x", "y"}},
        {"AddListboxItemIntRange Target=@L MaxValue=2 PostfixID=#KG RemoveItems=true", {"0 kg", "1 kg"}},
        {"AddListboxItemIntRange Target=@L MinValue=-1 MaxValue=1 PostfixID=#NOTEXT", {"x", "y", "-1", "0"}},
        {"AddListboxItemIntRange Target=@Title MinValue=1 MaxValue=3 RemoveItems=true", {"x", "y"}},
        {"AddListboxItem Target=@L StringID=#ABC", {"x", "y", "abc"}},
        {"AddListboxItem Target=@L StringID=#NOTEXT RemoveItems=true", {}},
        {"AddListboxItem Target=@L StringID=#NOTEXT", {"x", "y"}},
    };
    std::vector<std::string> actions;
    for (const Row& row : rows) actions.push_back(row.action);
    Load(actions);
    for (unsigned int i = 0; i < actions.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.action);
        // Each row starts from "x" and "y", so both kept and removed items show in the result.
        List()->RemoveAllItems(true);
        List()->AddItem(sorvo::StringUtil::ToUnicode("x"), nullptr);
        List()->AddItem(sorvo::StringUtil::ToUnicode("y"), nullptr);
        // With "y" chosen, a cleared list has a current item to lose, which the check for -1 below
        // depends on.
        List()->SetCurrentItem(1, true, true);
        Run(i);
        EXPECT_EQ(Items(), row.items);
        if (row.items.empty()) {
            EXPECT_EQ(List()->GetCurrentItem(), -1) << "cleared with its current item";
        }
    }
}

// Starting at -5, a thousand items end at -5 + 999 = 994. The second range spans 4000000000
// values, more than a signed 32-bit int can hold, so the limit must hold even where the plain
// difference of the two bounds would overflow.
TEST_F(Utility, ANumberRangeStopsAtAThousandItems) {
    Load({"AddListboxItemIntRange Target=@L MinValue=-5 MaxValue=2000000000",
          "AddListboxItemIntRange Target=@L MinValue=-2000000000 MaxValue=2000000000 RemoveItems=true"});
    Run(0);
    ASSERT_EQ(List()->GetItemCount(), SorvoCorvane::LIST_RANGE_MAX_ITEMS);
    EXPECT_EQ(Items().front(), "-5");
    EXPECT_EQ(Items().back(), "994");
    // The list is full from the first action; the count stays at the limit because RemoveItems
    // empties it before the new items go in.
    Run(1);
    ASSERT_EQ(List()->GetItemCount(), SorvoCorvane::LIST_RANGE_MAX_ITEMS);
    EXPECT_EQ(Items().front(), "-2000000000");
}

// At the last of three items "next" goes to 0 on a wrapping list and stays at 2 on another. From
// no choice (-1) "next" picks item 0 either way, while "previous" picks the last item, 2, when
// wrapping and otherwise stays at -1. A single item wraps to itself, and an empty list keeps -1.
TEST_F(Utility, StepsWrapOnlyOnWrappingListsAndAnEmptyListStaysEmpty) {
    Load({"ListboxNextItem Target=@L", "ListboxPrevItem Target=@L"});
    struct Row {
        int action, count, current;
        bool wrap;
        int expected;
    } rows[] = {
        {0, 3, 2, true, 0}, {0, 3, 2, false, 2}, {0, 3, 0, false, 1}, {0, 3, -1, true, 0}, {0, 3, -1, false, 0},
        {1, 3, 0, true, 2}, {1, 3, 0, false, 0}, {1, 3, 2, false, 1}, {1, 3, -1, true, 2}, {1, 3, -1, false, -1},
        {0, 1, 0, true, 0}, {0, 0, -1, true, -1}, {1, 0, -1, true, -1}, {0, 0, -1, false, -1},
    };
    for (const Row& row : rows) {
        FillList(row.count, row.current, row.wrap);
        Run(static_cast<unsigned int>(row.action));
        EXPECT_EQ(List()->GetCurrentItem(), row.expected)
            << (row.action ? "prev" : "next") << " on " << row.count << " at " << row.current << " wrap " << row.wrap;
        EXPECT_FALSE(host->bIsRepeatArmed()) << "nothing hovered: no repeat";
    }
}

// The repeat is armed for the button under the pointer, with a shorter minimum interval for a
// longer list: 40 for 10 items, 16 for 100 and still 16 for 1000. Two items arm nothing.
TEST_F(Utility, TheHoveredArrowRepeatsFasterOnLongerLists) {
    Load({"ListboxNextItem Target=@L RepeatInterval=400", "ListboxPrevItem Target=@L RepeatInterval=400"});
    sorvo::PageStack& stack = engine.Engine()->GetPageStack();
    // The hover below is read for controller 0, so its pointer is switched on first.
    stack.EnableControllerPointer(0, true);
    const auto hoverArrow = [&] {
        // The point 510, 410 lies inside the button's 100 by 40 box, which begins at 500, 400.
        stack.MouseMove(sorvo::MouseInput(0, 0, sorvo::Vector2D<short>(kArrowX + 10, kArrowY + 10)));
        ASSERT_EQ(page->GetHoverElement(0), Button("Arrow"));
    };
    struct Row {
        int action, count;
        bool armed;
        // The interval settles one step of 8 below the minimum: from 400, 48 steps lead to 16 and
        // one more to 8; for 10 items, 45 steps lead to 40 and one more to 32.
        unsigned int minimum, settled;
    } rows[] = {{0, 100, true, 16, 8}, {1, 10, true, 40, 32}, {0, 2, false, 0, 0}, {1, 1000, true, 16, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + " items");
        // Drops the repeat armed by the row before. An armed repeat is left as it is, so without
        // this the row would see the old target and intervals.
        host->m_bRepeat = false;
        host->m_poRepeatTarget = nullptr;
        hoverArrow();
        FillList(row.count, 0, true);
        Run(static_cast<unsigned int>(row.action));
        ASSERT_EQ(host->bIsRepeatArmed(), row.armed);
        if (!row.armed) continue;
        EXPECT_EQ(host->m_poRepeatTarget, Button("Arrow"));
        EXPECT_EQ(host->m_uiRepeatInterval, 400u);
        EXPECT_EQ(host->m_uiRepeatMinInterval, row.minimum);
        EXPECT_EQ(host->m_uiRepeatStep, 8u);
        EXPECT_EQ(host->m_uiRepeatElapsed, 0u);
        // The A button held for 100 frames: the host shrinks the interval down to where it settles.
        std::memset(&gaInput[0], 0, sizeof gaInput[0]);
        // The held button is set twice, in the raw input of controller 0 and in the host's own
        // state, as UpdateInput runs here without a real press before it.
        gaInput[0].m_aucDown[kButtonA] = 1;
        host->m_bButtonDown = true;
        // The longest way down takes 49 steps, so 100 frames also show that the interval stays
        // where it settled.
        for (int frame = 0; frame < 100; ++frame) host->UpdateInput(16);
        EXPECT_EQ(host->uiGetRepeatInterval(), row.settled);
        // gaInput is global: the button is let go so that neither the next row nor a later test
        // finds it held.
        std::memset(&gaInput[0], 0, sizeof gaInput[0]);
        host->m_bButtonDown = false;
    }
    // An armed repeat is left as it is.
    ASSERT_TRUE(host->bIsRepeatArmed());
    hoverArrow();
    // A value that arming would not produce: if the action armed the repeat again, its
    // RepeatInterval of 400 would replace it.
    host->m_uiRepeatInterval = 123;
    FillList(5, 0, true);
    Run(0);
    EXPECT_EQ(host->m_uiRepeatInterval, 123u);
}

// With a single item the first is also the last, so the button goes off. On an empty list the
// current item is -1, which equals count - 1 but not 0: the last-item rule switches the button off
// and the first-item rule leaves it on.
TEST_F(Utility, ArrowButtonsFollowTheListsEnds) {
    Load({"ButtonStateListbox Target=@Arrow Source=@L DissableOnFirstItem=true DissableOnLastItem=true",
          "ButtonStateListbox Target=@Arrow Source=@L DissableOnLastItem=true",
          "ButtonStateListbox Target=@Arrow Source=@L DissableOnFirstItem=true",
          "ButtonStateListbox Target=@Arrow Source=@Title DissableOnLastItem=true"});
    struct Row {
        int action, count, current;
        bool enabled;
    } rows[] = {
        {0, 1, 0, false}, {0, 3, 1, true}, {0, 3, 2, false}, {1, 0, -1, false}, {2, 0, -1, true},
        {2, 3, 0, false}, {2, 3, 2, true}, {1, 3, 0, true}, {3, 1, 0, true},  // the source is no list
    };
    for (const Row& row : rows) {
        // Every row begins with the button on, so an off state afterwards comes from this row's
        // action.
        Button("Arrow")->Enable(true);
        FillList(row.count, row.current, false);
        Run(static_cast<unsigned int>(row.action));
        EXPECT_EQ(Button("Arrow")->IsEnabled(), row.enabled)
            << "action " << row.action << " on " << row.count << " at " << row.current;
    }
    // A disabled button comes back; the states it loses are controller 0's.
    FillList(3, 1, false);
    Button("Arrow")->Enable(false);
    Run(0);
    EXPECT_TRUE(Button("Arrow")->IsEnabled());
    // Pressed and hovered by controller 0 before the list moves to its last item: switching the
    // button off has to clear both states as well.
    Button("Arrow")->SetPressed(0, true);
    Button("Arrow")->SetOver(0, true);
    List()->SetCurrentItem(2, true, true);
    Run(0);
    EXPECT_FALSE(Button("Arrow")->IsEnabled());
    EXPECT_FALSE(Button("Arrow")->IsPressed(0));
    EXPECT_FALSE(Button("Arrow")->IsOver(0));
}

// Code 0 wants at least one character other than a blank, code 1 exactly four characters, and code
// 2 any text, a single blank included. Other codes leave the button alone, as does a missing field
// or a missing byCode.
TEST_F(Utility, ButtonsSwitchByFlagsAndByTheFieldsText) {
    // Ends at the equals sign, so that each action below adds its own code number.
    const std::string byCode = "SetButtonStates Button=@Ok byCode=true Text_field=@Source Code_Type=";
    Load({byCode + "0", byCode + "1", byCode + "2", byCode + "3", "SetButtonStates Button=@Ok byCode=true",
          "SetButtonStates Button=@Ok hide=true disable=true", "SetButtonStates Button=@Ok show=true enable=true",
          "SetButtonStates Button=@Ok show=true hide=true enable=true disable=true",
          "SetButtonStates Button=@Ok Text_field=@Source"});
    // 39 blanks; the rows add one more character to make 40. With "a" as the last one, the rule
    // has to look through the whole text to find it.
    const std::string forty(39, ' ');
    struct Row {
        int action;
        std::string text;
        bool enabled;
    } rows[] = {
        {0, "   ", false}, {0, " a", true}, {0, "", false}, {0, forty + "a", true}, {0, forty + " ", false},
        {1, "123", false}, {1, "1234", true}, {1, "12345", false}, {2, "", false}, {2, " ", true},
        {3, "", true}, {4, "", true},  // another code, or no field: unchanged
        {8, "", true},                 // "Code_Type" missing and "byCode" false: nothing
    };
    for (const Row& row : rows) {
        Button("Ok")->Enable(true);
        SetText("Source", row.text);
        Run(static_cast<unsigned int>(row.action));
        EXPECT_EQ(Button("Ok")->IsEnabled(), row.enabled) << "code " << row.action << " on \"" << row.text << "\"";
    }
    // The order matters: action 5 hides and disables, 6 brings the button back, and only from that
    // shown and enabled state does action 7, with all four flags set, reveal which of each pair is
    // applied last.
    Run(5);
    EXPECT_FALSE(Named("Ok")->IsVisible());
    EXPECT_FALSE(Button("Ok")->IsEnabled());
    Run(6);
    EXPECT_TRUE(Named("Ok")->IsVisible());
    EXPECT_TRUE(Button("Ok")->IsEnabled());
    Run(7);
    EXPECT_FALSE(Named("Ok")->IsVisible()) << "the later of a pair wins";
    EXPECT_FALSE(Button("Ok")->IsEnabled());
}

// Actions 1 to 5 each lack one thing: a loaded package, the text naming it, the page in the
// package, the page key, the package key. They run first because none may change the stack; action
// 0, which does push, comes last.
TEST_F(Utility, PackageControlPushesPagesOfLoadedPackagesOnly) {
    Load({"PackageControl PackageLoad=#UTIL PageToPush='P_OTHER",
          "PackageControl PackageLoad=#ABSENT PageToPush='P_OTHER",
          "PackageControl PackageLoad=#NOTEXT PageToPush='P_OTHER",
          "PackageControl PackageLoad=#UTIL PageToPush='P_NONE",
          "PackageControl PackageLoad=#UTIL", "PackageControl PageToPush='P_OTHER"});
    for (unsigned int i = 1; i < 6; ++i) {
        Run(i);
        EXPECT_TRUE(On(page)) << "action " << i << " pushes nothing, top " << TopPage();
    }
    // Asking for a package that is not loaded must not load it either.
    EXPECT_EQ(host->m_poPackageLoader->GetPackage("Absent"), nullptr) << "nothing is loaded";
    Run(0);
    EXPECT_TRUE(On(PageNamed("P_OTHER")));
}

// The third argument of GetUserData decides whether the value is removed as it is read: the first
// read leaves 43 in place, the second takes it out and the third finds nothing. A null name finds
// nothing too. No actions are needed, only the host that keeps the values.
TEST_F(Utility, ValuesPassBetweenActionsThroughTheHostsUserData) {
    Load({});
    sorvo::Variant value, read;
    value.SetInt32(42);
    KelvrinActionHelper::SetUserData("Left", value);
    value.SetInt32(43);
    KelvrinActionHelper::SetUserData("Left", value);  // replaces
    ASSERT_TRUE(KelvrinActionHelper::GetUserData("Left", read, false));
    EXPECT_EQ(read.GetInt32(), 43);
    ASSERT_TRUE(KelvrinActionHelper::GetUserData("Left", read, true));
    EXPECT_FALSE(KelvrinActionHelper::GetUserData("Left", read, false)) << "removed on request";
    EXPECT_FALSE(KelvrinActionHelper::GetUserData(nullptr, read, false));
}

// A plain test without the fixture, so no host is made. The first line checks that no earlier test
// left one behind, since the values would then be kept.
TEST(UtilityUserData, NothingIsKeptWithoutAHost) {
    ASSERT_EQ(SorvoManager::GetSingleton(), nullptr);
    sorvo::Variant value, read;
    value.SetInt32(1);
    KelvrinActionHelper::SetUserData("Left", value);
    EXPECT_FALSE(KelvrinActionHelper::GetUserData("Left", read, false));
}

TEST(UtilityRegistry, TheElevenActionsAreMadeByTheirRows) {
    // Installed here because no fixture does it, and another test of the same process may have
    // emptied the rows.
    SorvoCorvane::InstallElementActions();
    for (const char* name : {"SetStringText", "SetIntText", "KeyboardDelete", "EraseField", "AddListboxItem",
                             "AddListboxItemIntRange", "ListboxNextItem", "ListboxPrevItem", "ButtonStateListbox",
                             "SetButtonStates", "PackageControl"}) {
        const int row = SorvoCorvane::ActionRegister::iFindRow(name);
        // iFindRow gives -1 for a name that the table lacks, which must not go on to the row
        // access below.
        ASSERT_GE(row, 0) << name;
        EXPECT_NE(SorvoCorvane::ActionRegister::poGetRow(row)->pfCreate, nullptr) << name;
    }
}

}  // namespace
