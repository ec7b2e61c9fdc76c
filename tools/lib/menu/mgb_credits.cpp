/*
 * Fills one package with an item look, two pages, a generic table and a string table, all recorded
 * through a PackageWriter; the actions attached here run only when the menus do. Both page
 * builders take backdrop and title from AddPage and their buttons from AddButton, whose looks are
 * linked by id from the package "Common". The outdoor page fills its two lists on entry and hands
 * both to one crediting action, while each challenge button carries its own number. Saving and
 * both "Back" buttons leave through BackToWorkoutMenu; a challenge leaves through "GameState".
 */
#include "tools/lib/menu/mgb_credits.h"

#include <iterator>
#include <string>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_credits {
namespace {

// Must be the name of the package being written: the links to the lists, the item look and the
// pages carry its id, and the generic table and the string table are named by it as well.
constexpr const char* kSelf = "Credits";
// These sizes are copies. AddButton computes the label boxes from them and AddSteppedList the
// place of "<", so a change to the looks in "Common" has to be repeated here or the labels drift
// off their buttons.
constexpr int16_t kWideWidth = 200, kWideHeight = 48;  // Common's "B_START"
constexpr int16_t kKeyWidth = 56, kKeyHeight = 40;     // Common's "B_KEY"
constexpr int16_t kItemWidth = 240, kItemHeight = 44;  // the lists' items
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
constexpr uint32_t kItemColours[6] = {0xFF5A3A20u, 0xFF3A2410u, 0xFF505050u, 0xFF7A5230u, 0xFF8A6038u, 0xFF9A6C40u};

// A row is a string id and its text. The outdoor page refers to the id and BuildCredits stores the
// text under it, so one table feeds both; the row order is the order in which the items are added.
const char* const kKinds[4][2] = {
    {"CR_WALKING", "Walking"}, {"CR_RUNNING", "Running"}, {"CR_CYCLING", "Cycling"}, {"CR_SWIMMING", "Swimming"}};
// The position decides the number a button stores: "Summer shape" at index 0 stores 1, "Full body"
// at index 4 stores 5. Reordering the texts therefore changes which challenge is started.
const char* const kChallenges[5] = {"Summer shape", "New year", "New mom", "Mind and body", "Full body"};

void Own(PackageWriter& w, Action& action, const std::string& key, const std::string& page, const std::string& element) {
    ElementParam(w, action, key, kSelf, page, element);
}

// A page on an opaque backdrop with its title.
Area& AddPage(PackageWriter& w, const std::string& name, const std::string& title) {
    Area& page = w.AddArea(name, "Page");
    // The order is left, right, top, bottom, as in a State's rect.
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    Element& backdrop = w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;
    AddCommonTitleText(w, page, "Title", title, 40, 600, 8, 52);
    return page;
}

// A button of Common's look (B_START wide, B_KEY small) at (x, y) with its label.
Element& AddButton(PackageWriter& w, Area& page, const std::string& name, const std::string& label, int16_t x,
                   int16_t y, bool key = false) {
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id(key ? "B_KEY" : "B_START"), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    const int16_t width = key ? kKeyWidth : kWideWidth, height = key ? kKeyHeight : kWideHeight;
    // The label is an element of the page, not of the button, and takes the same rectangle: "Save"
    // at (100, 360) gets 100 to 300 by 360 to 408. Adding it must leave the reference to the
    // button valid, since that is returned afterwards.
    AddCommonTitleText(w, page, name + " label", label, x, static_cast<int16_t>(x + width), y,
                       static_cast<int16_t>(y + height));
    return button;
}

// Leaving for the workout menu of "Profile": this page goes, the menu comes back.
void BackToWorkoutMenu(PackageWriter& w, Element& button, const std::string& name) {
    ReplaceOnActivate(w, button, name, "Profile", "WORKOUT_MENU");
}

// The lists' item look: a face by state and the item's text.
void AddItemLook(PackageWriter& w) {
    Area& look = AddStateLook(w, "B_CREDIT_ITEM", "B_CREDIT_ITEM face", "Button", kItemWidth, kItemHeight,
                              {std::begin(kItemColours), std::end(kItemColours)}, 0xFFFFFFFFu, 2);
    // The label is written without text and covers the whole face, so that an item's text is
    // centred on it.
    AddCommonTitleText(w, look, "B_CREDIT_ITEM label", "", 0, kItemWidth, 0, kItemHeight);
}

// A list of one shown item at (x, y) with its caption at the left and "<" and ">" steps around it.
void AddSteppedList(PackageWriter& w, Area& page, const std::string& pageName, const std::string& name,
                    const std::string& caption, int16_t y) {
    constexpr int16_t x = 240;
    AddCommonTitleText(w, page, name + " caption", caption, 20, 160, y, static_cast<int16_t>(y + kItemHeight));
    Element& list = w.AddElement(page, name, "ListBox");
    list.shown = 1;
    list.item = {true, "NoTimingStrategy", w.Id(kSelf), true, w.Id("B_CREDIT_ITEM"), false};
    list.keyframes[0].state.position[0] = x, list.keyframes[0].state.position[1] = y;
    for (const auto& step : {std::make_pair("<", "ListboxPrevItem"), std::make_pair(">", "ListboxNextItem")}) {
        const bool next = step.first[0] == '>';
        const std::string button = name + (next ? "_Next" : "_Prev");
        // With x = 240, "<" stands at 240 - 56 - 12 = 172 and ">" at 240 + 240 + 12 = 492. That
        // leaves 12 pixels on either side of the item, and 12 between "<" and the caption, which
        // ends at 160.
        const int16_t bx = next ? static_cast<int16_t>(x + kItemWidth + 12) : static_cast<int16_t>(x - kKeyWidth - 12);
        Action& move = OnActivate(w, AddButton(w, page, button, step.first, bx, y, true), button + ".step", step.second);
        // The step finds its list by page and element name, so pageName has to be the name the
        // page was added under.
        Own(w, move, "Target", pageName, name);
    }
}

void AddOutdoorPage(PackageWriter& w) {
    const std::string name = "P_OUTDOOR";
    Area& page = AddPage(w, name, "Outside activity");
    AddSteppedList(w, page, name, "CreditType_Listbox", "Activity", 120);
    AddSteppedList(w, page, name, "CreditLength_Listbox", "Length", 200);
    AddCommonTitleText(w, page, "Length unit", "x 15 min", 240, 480, 250, 290);
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        Action& add = OnPage(w, page, {EVENT_ENTER}, name + ".kind" + std::to_string(i), "AddListboxItem");
        Own(w, add, "Target", name, "CreditType_Listbox");
        UserItem& text = w.AddItem(add.data, "StringID", UserItem::STRING_ID);
        text.table = w.Id(kSelf), text.resource = w.Id(kKinds[i][0]);
        // Only the first of the four actions sets "RemoveItems"; set on a later one, it would take
        // away the kinds added before it. Without it, entering the page again would add the four
        // kinds a second time.
        w.AddItem(add.data, "RemoveItems", UserItem::BOOL).i = i == 0 ? 1 : 0;
    }
    Action& lengths = OnPage(w, page, {EVENT_ENTER}, name + ".lengths", "AddListboxItemIntRange");
    Own(w, lengths, "Target", name, "CreditLength_Listbox");
    w.AddItem(lengths.data, "RemoveItems", UserItem::BOOL).i = 1;
    w.AddItem(lengths.data, "MinValue", UserItem::INT).i = 1;
    w.AddItem(lengths.data, "MaxValue", UserItem::INT).i = 9;

    Element& save = AddButton(w, page, "BSave", "Save", 100, 360);
    // The order matters: credit, save, leave. Saving first would store the profile without the new
    // credit. The parameter keys are the same as the names of the two lists.
    Action& credit = OnActivate(w, save, "BSave.credit", "WorkoutCredit");
    Own(w, credit, "CreditType_Listbox", name, "CreditType_Listbox");
    Own(w, credit, "CreditLength_Listbox", name, "CreditLength_Listbox");
    w.AddItem(credit.data, "Save", UserItem::BOOL).i = 1;
    OnActivate(w, save, "BSave.save", "SaveProfile");
    BackToWorkoutMenu(w, save, "BSave");
    BackToWorkoutMenu(w, AddButton(w, page, "Back", "Back", 340, 360), "Back");
    page.defaultElements = {{255, w.Id("BSave")}};
}

void AddSpecialChallengePage(PackageWriter& w) {
    Area& page = AddPage(w, "P_SPECIAL_CHALLENGE", "Special challenge");
    for (int i = 0; i < 5; ++i) {
        const std::string name = "BChallenge" + std::to_string(i + 1);
        // The tops run 64, 124, 184, 244, 304: 48 pixels of button and 12 of gap. The last ends at
        // 352, clear of "Back" at 380.
        Element& button = AddButton(w, page, name, kChallenges[i], 220, static_cast<int16_t>(64 + 60 * i));
        w.AddItem(OnActivate(w, button, name + ".choose", "SpecialChallenge").data, "Special_Challenge", UserItem::INT)
            .i = i + 1;
        // Comes after the action that stores the number, so the choice is already made when the
        // game state changes.
        w.AddItem(OnActivate(w, button, name + ".start", "GameState").data, "StateIndex", UserItem::INT).i = 0;
    }
    BackToWorkoutMenu(w, AddButton(w, page, "Back", "Back", 220, 380), "Back");
    page.defaultElements = {{255, w.Id("BChallenge1")}};
}

}  // namespace
}  // namespace mgb_credits

void BuildCredits(PackageWriter& w) {
    using namespace mgb_credits;
    AddItemLook(w);
    AddOutdoorPage(w);
    AddSpecialChallengePage(w);
    w.SetGenericTable(kSelf);
    // Each page is entered under its own name, so the generic object and the area must be renamed
    // together.
    for (const char* page : {"P_OUTDOOR", "P_SPECIAL_CHALLENGE"})
        w.AddGenericObject(page, {{w.Id(kSelf), w.Id(page)}, "Page"});
    w.SetStringTable(kSelf);
    for (const auto& kind : kKinds) w.AddString(kind[0], kind[1]);
}

}  // namespace menuwriter
