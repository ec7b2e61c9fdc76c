/*
 * Builds a chain of profile pages as data: each page holds spinners, labels and buttons, and lists
 * of actions that run when the page is entered or a button is activated. On entry the lists are
 * filled first and the saved values read afterwards; on leaving, values are written before the
 * page is popped and the next one pushed. The Pages helper makes the elements and remembers their
 * names, which the actions need to refer to them. Page names are also collected there, so that
 * each page gets a generic object at the end.
 */
#include "tools/lib/menu/mgb_playerdata.h"

#include <iterator>
#include <map>
#include <vector>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_playerdata {
namespace {

// Serves as package name, as link target for the looks and pages, and as generic table name, so
// these change together.
constexpr const char* kPackage = "NewClient";
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
// Every face keeps white text at 4.5:1 or more; a selected element looks as an enabled one, so that
// only the element under the pointer stands out.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFB06A2Cu, 0xFF90501Cu, 0xFF90501Cu};
// Only the disabled stretch differs, so an item looks the same whether it is selected, pressed or
// under the pointer.
constexpr uint32_t kItemColours[6] = {0xFF402010u, 0xFF402010u, 0xFF404040u, 0xFF402010u, 0xFF402010u, 0xFF402010u};

// Spinner rows: a label, "<", the list's one item, ">".
constexpr int16_t kRowTop = 24, kRowStep = 58, kArrow = 40, kItemWidth = 240, kItemHeight = 40;
// The columns leave gaps of 8: the left arrow covers 196 to 236, the list 244 to 484 and the right
// arrow 492 to 532.
constexpr int16_t kLabelLeft = 16, kPrevLeft = 196, kListLeft = 244, kNextLeft = 492;
constexpr int16_t kButtonWidth = 200, kButtonHeight = 48, kButtonLeft = 220;

// One entry of the package's string table: the name that list actions refer to and the text shown
// for it.
struct TText {
    const char* name;
    const char* text;
};
// A name passed to FillWith with this package's table must have an entry here, as these are the
// strings written to it.
const TText kTexts[] = {{"PD_METRIC", "Metric"}, {"PD_IMPERIAL", "Imperial"}, {"PD_FEMALE", "Female"},
                        {"PD_MALE", "Male"},     {"PD_15", "15 min"},         {"PD_30", "30 min"},
                        {"PD_45", "45 min"},     {"PD_60", "60 min"}};
// Names in the "Common" string table, not in this package's. Items are added in this order, so it
// is also the order of the months in the list.
const char* const kMonths[] = {"M_JANUARY", "M_FEBRUARY", "M_MARCH",     "M_APRIL",   "M_MAY",      "M_JUNE",
                               "M_JULY",    "M_AUGUST",   "M_SEPTEMBER", "M_OCTOBER", "M_NOVEMBER", "M_DECEMBER"};

// Wraps the writer with what the pages have in common. Actions refer to elements by package, page
// and element name, so pages and buttons must be made through this class for their names to be
// found later.
class Pages {
public:
    // The package id is worked out once, for the links to looks in this same package.
    explicit Pages(PackageWriter& w) : m_w(w), m_self(w.Id(kPackage)) {}

    Area& Page(const std::string& name) {
        Area& page = m_w.AddArea(name, "Page");
        page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
        page.singleGlobalSelection = true;
        // A backdrop over the whole page hides the page beneath.
        Element& backdrop = m_w.AddElement(page, name + " backdrop", "RectShape");
        // Only right and bottom are set; the rectangle relies on left and top starting at zero.
        State& box = backdrop.keyframes[0].state;
        box.rect[1] = 640, box.rect[3] = 480;
        for (uint32_t& corner : box.corners) corner = 0xFF301808u;
        // The first list decides which pages get a generic object; the map lets OnEnter and
        // Element_ find the page's name from its reference.
        m_pages.push_back(name);
        m_names[&page] = name;
        return page;
    }

    // Takes a position and a size but stores edges: left 16 and width 172 give a right edge of
    // 188. The casts are needed because the sum of two int16_t values is an int.
    Element& Text(Area& page, const std::string& name, const std::string& text, int16_t left, int16_t top,
                  int16_t width, int16_t height) {
        Element& element = m_w.AddElement(page, name, "Text");
        element.text = text;
        element.family = {true, m_w.Id("title"), "Common.mgb"};
        element.alignX = 1, element.alignY = 1;
        State& state = element.keyframes[0].state;
        state.rect[0] = left, state.rect[1] = static_cast<int16_t>(left + width);
        state.rect[2] = top, state.rect[3] = static_cast<int16_t>(top + height);
        return element;
    }

    // A button of the look at (x, y) with its label; its activation runs the actions added to it.
    Element& Button(Area& page, const std::string& name, const std::string& label, int16_t x, int16_t y,
                    const char* look = "B_PD", int16_t width = kButtonWidth, int16_t height = kButtonHeight) {
        Element& button = m_w.AddElement(page, name, "ButtonInstance");
        m_names[&button] = name;
        button.link = {true, "NoTimingStrategy", m_self, true, m_w.Id(look), false};
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
        // The label is a separate element of the page, so hiding or moving the button does not
        // take it along; Instance() is for looks that carry their own label.
        Text(page, name + " label", label, x, y, width, height);
        // Called for its effect on the button, since the result is not used. The button reference
        // is used again after another element was added, so the page must keep its elements in
        // place.
        FocusableExecuter(button);
        return button;
    }

    // A button of the look, whose label is part of the look.
    Element& Instance(Area& page, const std::string& name, const char* look, int16_t x, int16_t y) {
        // Adds no text element, so whatever is done to this button applies to its label as well.
        Element& button = m_w.AddElement(page, name, "ButtonInstance");
        m_names[&button] = name;
        button.link = {true, "NoTimingStrategy", m_self, true, m_w.Id(look), false};
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
        return button;
    }

    // Actions are numbered by how many the button already has: the first on "OK" is named "OK 0",
    // the next "OK 1". The button must come from Button() or Instance(); for another one the map
    // would insert an empty name.
    Action& OnActivate(Element& button, const std::string& className) {
        const std::string name = m_names[&button] + " " + std::to_string(FocusableExecuter(button).actions.size());
        // The qualification is needed, because the member of the same name hides the free
        // function.
        return menuwriter::OnActivate(m_w, button, name, className);
    }

    // Appends to the page's entry actions, so the order of the calls is the order in which filling
    // and reading are listed.
    Action& OnEnter(Area& page, const std::string& className) {
        const std::string name = m_names[&page] + " enter " + std::to_string(PageExecuter(page).actions.size());
        return OnPage(m_w, page, {EVENT_ENTER}, name, className);
    }

    // A list of the page as a parameter.
    void Element_(Action& action, const std::string& key, Area& page, const std::string& element) {
        ElementParam(m_w, action, key, kPackage, m_names[&page], element);
    }
    // Uses each name twice, as parameter key and as element name, so it fits only lists named like
    // the parameter they serve.
    void Lists(Action& action, Area& page, const std::vector<const char*>& names) {
        for (const char* name : names) Element_(action, name, page, name);
    }
    void Int(Action& action, const std::string& key, int32_t value) { IntParam(m_w, action, key, value); }
    void Bool(Action& action, const std::string& key, bool value) { BoolParam(m_w, action, key, value); }
    // Stores the ids of table and string rather than the text itself, so the string has to be
    // present in that table.
    void TextOf(Action& action, const std::string& key, const std::string& table, const std::string& name) {
        UserItem& item = m_w.AddItem(action.data, key, UserItem::STRING_ID);
        item.table = m_w.Id(table), item.resource = m_w.Id(name);
    }

    // The page of this package, or of the package named.
    // A top-level page hides the pages below.
    void Push(Element& button, const std::string& page, const std::string& package = "", bool topLevel = false) {
        // An empty package name stands for this package. The push is appended after the button's
        // earlier actions.
        PushParams(m_w, OnActivate(button, "PushPage"), PUSH_KEYS_WORDS, package.empty() ? kPackage : package, page,
                   topLevel);
    }
    // Each call adds one more pop, so calling it twice on a button closes two pages.
    void Pop(Element& button) { Int(OnActivate(button, "PopPage"), "priority", 0); }

    // The row's label, arrows and one-item list; the two arrows.
    std::vector<Element*> Spinner(Area& page, const char* list, const std::string& label, int row) {
        // Rows count from 0: row 2 gives 24 + 2 * 58 = 140.
        const int16_t y = static_cast<int16_t>(kRowTop + row * kRowStep);
        Text(page, std::string(list) + " title", label, kLabelLeft, y, kPrevLeft - kLabelLeft - 8, kItemHeight);
        std::vector<Element*> arrows;
        // The result is ordered previous, then next. Each arrow's first action moves the list, so
        // actions a caller adds later come after the move and deal with the new item.
        for (bool next : {false, true}) {
            Element& arrow = Button(page, std::string(list) + (next ? "Next" : "Prev"), next ? ">" : "<",
                                    next ? kNextLeft : kPrevLeft, y, "B_PD_ARROW", kArrow, kArrow);
            // The list is named here before it is added below; that works because the parameter
            // holds names, not a reference.
            Element_(OnActivate(arrow, next ? "ListboxNextItem" : "ListboxPrevItem"), "Target", page, list);
            arrows.push_back(&arrow);
        }
        Element& element = m_w.AddElement(page, list, "ListBox");
        element.item = {true, "NoTimingStrategy", m_self, true, m_w.Id("L_PD_ITEM"), false};
        // Showing a single place is what turns the list box into a spinner; the arrows change
        // which item fills it.
        element.shown = 1;
        element.keyframes[0].state.position[0] = kListLeft, element.keyframes[0].state.position[1] = y;
        return arrows;
    }

    // Items of the table's texts, the list emptied first.
    void FillWith(Area& page, const char* list, const std::string& table, const std::vector<const char*>& texts) {
        // One action is added per text, and only the first clears the list, so entering the page
        // again does not double the items. With no texts nothing is added, and the list is not
        // cleared either.
        for (size_t i = 0; i < texts.size(); ++i) {
            Action& add = OnEnter(page, "AddListboxItem");
            Element_(add, "Target", page, list);
            TextOf(add, "StringID", table, texts[i]);
            Bool(add, "RemoveItems", i == 0);
        }
    }

    // The top is 24 + 6 * 58 + 40 = 412, below six spinner rows, and the button ends at 460 on the
    // 480 high page.
    Element& Ok(Area& page, const char* name = "OK", const char* label = "OK") {
        return Button(page, name, label, kButtonLeft, static_cast<int16_t>(kRowTop + 6 * kRowStep + 40));
    }

    // In the order the pages were made; a page is in it as soon as Page() returns.
    const std::vector<std::string>& Names() const { return m_pages; }
    PackageWriter& W() { return m_w; }

private:
    PackageWriter& m_w;
    uint32_t m_self;
    std::vector<std::string> m_pages;
    // The keys are addresses, so pages and buttons must not move in memory while more are added.
    std::map<const void*, std::string> m_names;  // pages and buttons
};

// Makes the four looks the pages link to by name: the large button, the arrow, the list item and
// the information button.
void AddLooks(PackageWriter& w) {
    const std::vector<uint32_t> colours(std::begin(kButtonColours), std::end(kButtonColours));
    AddStateLook(w, "B_PD", "B_PD face", "Button", kButtonWidth, kButtonHeight, colours, 0xFFFFFFFFu, 2);
    AddStateLook(w, "B_PD_ARROW", "B_PD_ARROW face", "Button", kArrow, kArrow,
                 {std::begin(SMALL_BUTTON_COLOURS), std::end(SMALL_BUTTON_COLOURS)}, 0xFFFFFFFFu, 1);
    // The reference is used again after another area has been added, so the writer must keep its
    // areas in place.
    Area& item = AddStateLook(w, "L_PD_ITEM", "L_PD_ITEM face", "Button", kItemWidth, kItemHeight,
                              {std::begin(kItemColours), std::end(kItemColours)}, 0xFFFFFFFFu, 1);
    // The information button carries its label, so that it goes with the button.
    Area& info = AddStateLook(w, "B_PD_INFO", "B_PD_INFO face", "Button", kButtonWidth, kButtonHeight, colours,
                              0xFFFFFFFFu, 2);
    Element& infoLabel = w.AddElement(info, "B_PD_INFO label", "Text");
    infoLabel.text = "Info";
    infoLabel.family = {true, w.Id("title"), "Common.mgb"};
    infoLabel.alignX = 1, infoLabel.alignY = 1;
    State& infoState = infoLabel.keyframes[0].state;
    infoState.rect[1] = kButtonWidth, infoState.rect[3] = kButtonHeight;
    // The item's text shows the item's own text.
    Element& label = w.AddElement(item, "L_PD_ITEM label", "Text");
    label.family = {true, w.Id("title"), "Common.mgb"};
    label.alignX = 1, label.alignY = 1;
    State& state = label.keyframes[0].state;
    // Leaves 4 at each side, so that long texts do not touch the item's edge.
    state.rect[0] = 4, state.rect[1] = kItemWidth - 4, state.rect[2] = 0, state.rect[3] = kItemHeight;
}

// The order matches the row labels in AddPlayerData, and the same names are the keys for reading
// and writing the profile. Changing one means changing the others.
const std::vector<const char*> kProfileLists = {"MetricalSystem", "Gender",        "Height",
                                                "BirthdayYear",   "BirthdayMonth", "BirthdayDay"};

// The height list of the page in the profile's units (140 to 210 cm).
void FillHeights(Pages& p, Area& page, Action& heights) {
    // The caller supplies the action, so page entry and the unit arrows fill the list over the
    // same range.
    p.Element_(heights, "Target", page, "Height");
    p.Int(heights, "FromCm", 140), p.Int(heights, "ToCm", 210);
}

// FROM_PROFILE: a player changing saved answers; the gender written seeds no default weight.
void AddPlayerData(Pages& p, const std::string& name, const std::string& next, bool fromProfile) {
    // Both copies use the same element names, so what sets them apart is the page name, the page
    // that follows and the extra flag on writing.
    Area& page = p.Page(name);
    const char* const labels[] = {"Units", "Gender", "Height", "Year", "Month", "Day"};
    for (int row = 0; row < 6; ++row) {
        const std::vector<Element*> arrows = p.Spinner(page, kProfileLists[static_cast<size_t>(row)], labels[row], row);
        // Only the units row goes on from here, as no other list has to be filled anew when its
        // value changes.
        if (row != 0) continue;
        // Another unit system shows the height chosen in it at once: the height is kept in the
        // units it was chosen in, then the list filled anew selects it in the new ones.
        for (Element* arrow : arrows) {
            // With the move from Spinner() each arrow ends up with five actions. Writing height
            // and units in one action would give up the fixed order between them, and the last
            // read is needed because the refill replaces the items.
            p.Lists(p.OnActivate(*arrow, "WritePlayerDataProfile"), page, {"Height"});
            p.Lists(p.OnActivate(*arrow, "WritePlayerDataProfile"), page, {"MetricalSystem"});
            FillHeights(p, page, p.OnActivate(*arrow, "AddListboxHeight"));
            p.Lists(p.OnActivate(*arrow, "ReadPlayerDataProfile"), page, {"Height"});
        }
    }
    p.FillWith(page, "MetricalSystem", kPlayerDataTable, {"PD_METRIC", "PD_IMPERIAL"});
    p.FillWith(page, "Gender", kPlayerDataTable, {"PD_FEMALE", "PD_MALE"});
    FillHeights(p, page, p.OnEnter(page, "AddListboxHeight"));
    Action& years = p.OnEnter(page, "AddListboxYear");
    p.Element_(years, "Target", page, "BirthdayYear");
    p.Int(years, "YearsBefore", 90), p.Int(years, "YearsAfter", 0);
    p.FillWith(page, "BirthdayMonth", "Common", {std::begin(kMonths), std::end(kMonths)});
    p.Element_(p.OnEnter(page, "AddListboxDay"), "Target", page, "BirthdayDay");
    // Comes after all the fills, because a saved value can only be selected in a list that already
    // has its items.
    p.Lists(p.OnEnter(page, "ReadPlayerDataProfile"), page, kProfileLists);

    Element& ok = p.Ok(page);
    page.defaultElements = {{255, p.W().Id("OK")}};
    // The lists are written while their page is still open; only then does it close and the next
    // one open, so the stack does not grow along the chain.
    Action& write = p.OnActivate(ok, "WritePlayerDataProfile");
    p.Lists(write, page, kProfileLists);
    // The key is left out altogether for a new player instead of being written as false.
    if (fromProfile) p.Bool(write, "From_Profile", true);
    p.Pop(ok);
    p.Push(ok, next, "", true);
}

// Uses one action class both ways: "WeightData" reads on entry and, given "Save", writes on "OK".
// "Weight_type" is 1 here and 0 on the goal pages, and it has to be the same in both actions of a
// page.
void AddBodyWeight(Pages& p, const std::string& name, const std::string& next) {
    Area& page = p.Page(name);
    p.Spinner(page, "Weight_list", "Weight", 2);
    Action& weights = p.OnEnter(page, "AddListboxWeight");
    p.Element_(weights, "Target", page, "Weight_list");
    p.Int(weights, "FromKg", 40), p.Int(weights, "ToKg", 150);
    // Listed after the fill, so the weight read finds its item in the list.
    Action& read = p.OnEnter(page, "WeightData");
    p.Element_(read, "Weight_list", page, "Weight_list");
    p.Int(read, "Weight_type", 1);

    Element& ok = p.Ok(page);
    page.defaultElements = {{255, p.W().Id("OK")}};
    Action& write = p.OnActivate(ok, "WeightData");
    p.Element_(write, "Weight_list", page, "Weight_list");
    p.Bool(write, "Save", true), p.Int(write, "Weight_type", 1);
    p.Pop(ok);
    p.Push(ok, next, "", true);
}

// Unlike the other data pages this one has no successor: "OK" saves and pops, which returns to
// whatever page lies beneath.
void AddWeightGoal(Pages& p, const std::string& name, bool calendar) {
    Area& page = p.Page(name);
    p.Spinner(page, "Weight_list", "Goal", 1);
    // Starts empty because the "WeightDataInfo" actions below are handed this element as their
    // target.
    p.Text(page, "Kilos_txt", "", kListLeft, kRowTop + 3 * kRowStep, kItemWidth, kItemHeight);
    p.Instance(page, "Info_Button", "B_PD_INFO", kButtonLeft, kRowTop + 4 * kRowStep);
    Action& goals = p.OnEnter(page, "AddListboxWeight");
    p.Element_(goals, "Target", page, "Weight_list");
    // Marks the fill as one for the goal; the body weight page uses the same class and range
    // without this key.
    p.Bool(goals, "Weight_goal", true);
    p.Int(goals, "FromKg", 40), p.Int(goals, "ToKg", 150);
    Action& read = p.OnEnter(page, "WeightData");
    p.Element_(read, "Weight_list", page, "Weight_list");
    p.Int(read, "Weight_type", 0);
    // Listed after the goal has been read, so the text can follow the value just selected.
    p.Element_(p.OnEnter(page, "WeightDataInfo"), "Kilos_txt", page, "Kilos_txt");
    // The information button exists on every copy of the page, but only the calendar's hands it to
    // an action on entry.
    if (calendar) {
        Action& info = p.OnEnter(page, "WeightDataInfo");
        p.Bool(info, "Calendar_Page", true);
        p.Element_(info, "Info_Button", page, "Info_Button");
    }

    Element& ok = p.Ok(page);
    page.defaultElements = {{255, p.W().Id("OK")}};
    Action& write = p.OnActivate(ok, "WeightData");
    p.Element_(write, "Weight_list", page, "Weight_list");
    p.Bool(write, "Save", true), p.Int(write, "Weight_type", 0);
    // The goal is stored first, then the text is brought up to date, the profile saved, and the
    // page closed last.
    p.Element_(p.OnActivate(ok, "WeightDataInfo"), "Kilos_txt", page, "Kilos_txt");
    p.OnActivate(ok, "SaveProfile");
    p.Pop(ok);
}

// One row of a menu. The page pointer must not be null, since it is turned into a string; only the
// package may be.
struct MenuButton {
    const char* name;
    const char* label;
    const char* page;  // "-" closes the menu
    const char* package;  // null: this one
};

// The title, then buttons one under the other, each leading to a page (top-level: it shows alone)
// or closing its own.
void AddMenu(Pages& p, const std::string& name, const std::string& title, const std::vector<MenuButton>& buttons) {
    // Needs at least one button, because the first one becomes the default element without a
    // check.
    Area& page = p.Page(name);
    p.Text(page, name + " title", title, kButtonLeft - 100, 8, kButtonWidth + 200, 44);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Buttons start at 80 and are 70 apart, so four of them stand at 80, 150, 220 and 290. A
        // sixth would start at 430 and end at 478, the last that fits on the page.
        Element& button = p.Button(page, buttons[i].name, buttons[i].label, kButtonLeft,
                                   static_cast<int16_t>(80 + 70 * static_cast<int>(i)));
        // Compared as a string, because comparing the pointers would not compare the characters.
        if (std::string(buttons[i].page) == "-") p.Pop(button);
        else p.Push(button, buttons[i].page, buttons[i].package ? buttons[i].package : "", true);
    }
    page.defaultElements = {{255, p.W().Id(buttons[0].name)}};
}

void AddWorkoutLength(Pages& p) {
    Area& page = p.Page("P_WORKOUT_LENGTH");
    p.Spinner(page, "Length_Listbox", "Length", 2);
    p.FillWith(page, "Length_Listbox", kPlayerDataTable, {"PD_15", "PD_30", "PD_45", "PD_60"});
    // Follows the four fill actions, so the saved length can be selected among the items.
    p.Element_(p.OnEnter(page, "ReadPlayerDataWorkout"), "Length_Listbox", page, "Length_Listbox");
    Element& ok = p.Ok(page);
    page.defaultElements = {{255, p.W().Id("OK")}};
    // The length is written before the pops below, while the page with the list is still there.
    p.Element_(p.OnActivate(ok, "WritePlayerDataWorkout"), "Length_Listbox", page, "Length_Listbox");
    // Today's focus next, in place of the workout menu and top-level: its frame shows the scene,
    // none of the pages below. Its page hands over to the workout.
    p.Pop(ok);
    // The first pop closes this page and the second the menu under it, so this relies on the page
    // being opened directly on top of that menu.
    p.Pop(ok);
    p.Push(ok, "P_TODAY_FOCUS", "", true);
}

// The three arrays run in parallel: entry i gives the list, its label and the action that sets its
// starting item.
void AddSoundOptions(Pages& p) {
    Area& page = p.Page("P_SOUND_OPTIONS");
    p.Text(page, "P_SOUND_OPTIONS title", "Sound", kButtonLeft - 100, 8, kButtonWidth + 200, 44);
    const char* const lists[] = {"MusicTarget", "VoiceTarget", "EffectsTarget"};
    const char* const labels[] = {"Music", "Voice", "Effects"};
    const char* const focus[] = {"SetFocusListboxMusic", "SetFocusListboxVoice", "SetFocusListboxEffects"};
    for (int i = 0; i < 3; ++i) {
        // Rows 1 to 3 are used because the title, which ends at 52, takes the place of row 0; row
        // 1 starts at 82.
        p.Spinner(page, lists[i], labels[i], 1 + i);
        Action& steps = p.OnEnter(page, "AddListboxItemIntRange");
        p.Element_(steps, "Target", page, lists[i]);
        // Clears the list first, so entering the page again does not add the steps a second time.
        p.Bool(steps, "RemoveItems", true);
        p.Int(steps, "MinValue", 0), p.Int(steps, "MaxValue", 11);
        // Placed after the range has been added, as an item can only be chosen once it exists.
        p.Element_(p.OnEnter(page, focus[i]), lists[i], page, lists[i]);
    }
    // The button is renamed from the default "OK", so the default element below has to use the
    // same name.
    Element& save = p.Ok(page, "BSave", "Save");
    page.defaultElements = {{255, p.W().Id("BSave")}};
    p.Lists(p.OnActivate(save, "SaveSoundOptionsToProfile"), page, {lists[0], lists[1], lists[2]});
    // The sound options go into the profile in the action before; this one then saves the profile,
    // and the pop comes last.
    p.OnActivate(save, "SaveProfile");
    p.Pop(save);
}

}  // namespace
}  // namespace mgb_playerdata

// Makes the looks, then the pages, then the tables. The generic objects must come last, since they
// are made from the names collected while the pages were built.
void BuildPlayerData(PackageWriter& w) {
    using namespace mgb_playerdata;
    AddLooks(w);
    Pages p(w);
    AddPlayerData(p, "P_PLAYER_DATA", "P_BODY_WEIGHT", false);
    AddBodyWeight(p, "P_BODY_WEIGHT", "P_ACTIVITY");
    // The same from the options, each showing the saved answers, back to the options at the end.
    AddPlayerData(p, "P_OPTIONS_PLAYER_DATA", "P_OPTIONS_BODY_WEIGHT", true);
    AddBodyWeight(p, "P_OPTIONS_BODY_WEIGHT", "P_OPTIONS_ACTIVITY");
    AddWeightGoal(p, "P_WEIGHT_GOAL_1ST_TIME", false);
    AddWeightGoal(p, "P_WEIGHT_GOAL_PROFILE", false);
    AddWeightGoal(p, "P_WEIGHT_GOAL_CALENDAR", true);
    AddWorkoutLength(p);
    AddMenu(p, "P_OPTIONS", "Options",
            {{"BSound", "Sound", "P_SOUND_OPTIONS", nullptr},
             {"BPlayerData", "Player data", "P_OPTIONS_PLAYER_DATA", nullptr},
             {"BPassword", "Password", "P_PASSWORD_OPTIONS", "Profile"},
             {"Back", "Back", "-", nullptr}});
    AddSoundOptions(p);

    // Selects the table that the strings added next go into, so it has to come before them.
    w.SetStringTable(kPlayerDataTable);
    for (const TText& text : kTexts) w.AddString(text.name, text.text);
    w.SetGenericTable(kPackage);
    // Goes through the collected names, so a page made through Pages gets its object without being
    // listed here.
    for (const std::string& name : p.Names()) w.AddGenericObject(name, {{w.Id(kPackage), w.Id(name)}, "Page"});
}

}  // namespace menuwriter
