/*
 * Builds the "Common" package and picks the builder for a package by its name. BuildCommon first
 * adds the font family and the button looks, then the start page, the number and letter entry
 * pages, and last the string table and the generic objects. The parts refer to each other by ids
 * made from names, so a look, page, element or string and its users must spell the name alike.
 * Buttons carry their behaviour as an executer: a list of actions, and for each event the indices
 * of the actions to run.
 */
#include "tools/lib/menu/mgb_common.h"

#include <iterator>
#include <vector>

#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_credits.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_profile.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_common {
namespace {

// The size serves both the "B_START" look and the label boxes laid over its buttons, so changing
// it here keeps the two together. The button spans 220 to 420, the middle of a page 640 wide.
constexpr int16_t kButtonLeft = 220, kButtonTop = 240, kButtonWidth = 200, kButtonHeight = 48;
// The second number of each pair is the length of the executer's event table, so the event must
// stay below it: 13 fits in 15 entries (0 to 14), and 11 in 16.
constexpr uint32_t kEventActivate = 13, kFocusableEvents = 15;  // a focusable's executer
constexpr uint32_t kEventEnter = 11, kPageEvents = 16;          // a page's executer
// 0xAABBGGRR: enabled, pressed, disabled, selected, over, over and selected.
// Every face keeps white text at 4.5:1 or more; a selected element looks as an enabled one, so that
// only the element under the pointer stands out.
constexpr uint32_t kButtonColours[6] = {0xFFB06A2Cu, 0xFF6A3A14u, 0xFF707070u, 0xFFB06A2Cu, 0xFF90501Cu, 0xFF90501Cu};

void AddButtonLook(PackageWriter& w) {
    AddStateLook(w, "B_START", "B_START face", "Button", kButtonWidth, kButtonHeight,
                 {std::begin(kButtonColours), std::end(kButtonColours)}, 0xFFFFFFFFu, 2);
}

// The shared texts of the game's actions, English in every language folder.
const char* const kCommonTexts[][2] = {
    {"M_JANUARY", "January"}, {"M_FEBRUARY", "February"}, {"M_MARCH", "March"}, {"M_APRIL", "April"},
    {"M_MAY", "May"}, {"M_JUNE", "June"}, {"M_JULY", "July"}, {"M_AUGUST", "August"},
    {"M_SEPTEMBER", "September"}, {"M_OCTOBER", "October"}, {"M_NOVEMBER", "November"},
    {"M_DECEMBER", "December"}, {"M_JAN", "Jan"}, {"M_FEB", "Feb"}, {"M_MAR", "Mar"}, {"M_APR", "Apr"},
    {"M_MAY_SH", "May"}, {"M_JUN", "Jun"}, {"M_JUL", "Jul"}, {"M_AUG", "Aug"}, {"M_SEP", "Sep"},
    {"M_OCT", "Oct"}, {"M_NOV", "Nov"}, {"M_DEC", "Dec"}, {"DAY_NUMBER_STR", "%d"}, {"F_CARDIO", "Cardio"},
    {"F_CORE", "Core"}, {"F_LOWER", "Lower body"}, {"F_UPPER", "Upper body"}, {"SSP_BURN", "Burn"},
    {"SSP_STRENGTH", "Strength"}, {"SSP_TONE", "Tone"}, {"SSP_WEIGHT", "Weight loss"}, {"SS_ARMS", "Arms"},
    {"SS_BACK", "Back"}, {"SS_BREAST", "Chest"}, {"SS_GLUTES", "Glutes"}, {"SS_LEGS", "Legs"},
    {"SS_SHOULDER", "Shoulders"}, {"SS_STOMACH", "Stomach"}, {"SS_BELT", "Waist"},
    {"BS_ANALAZING", "Analysing..."}, {"BS_BODYSCAN", "Body scan"}, {"BS_INPROGRESS", "Scan in progress"},
    {"BS_SILHOUETTE", "Silhouette"}, {"VSP_ADJUST", "Adjust"},
};

// Keys and letters of the entry pages: a look, a grid of buttons with labels.
constexpr int16_t kKeyWidth = 56, kKeyHeight = 40, kKeyGap = 8;

void AddKeyLook(PackageWriter& w) {
    AddStateLook(w, "B_KEY", "B_KEY face", "Button", kKeyWidth, kKeyHeight,
                 {std::begin(SMALL_BUTTON_COLOURS), std::end(SMALL_BUTTON_COLOURS)}, 0xFFFFFFFFu, 1);
}

// A key button at (x, y) with its label; activating it runs one action of the class.
Action& AddKey(PackageWriter& w, Area& page, const std::string& name, const std::string& label, int16_t x, int16_t y,
               const std::string& className) {
    // This reference is used again after the label has been added to the same page, so the writer
    // must keep existing elements in place while an area grows. The label is a separate text with
    // the key's own rectangle, since the look is shared by every key and holds no caption.
    Element& key = w.AddElement(page, name, "ButtonInstance");
    key.link = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id("B_KEY"), false};
    key.keyframes[0].state.position[0] = x, key.keyframes[0].state.position[1] = y;
    AddTitleText(w, page, name + " label", label, "", x, static_cast<int16_t>(x + kKeyWidth), y,
                 static_cast<int16_t>(y + kKeyHeight));
    key.caller.hasExecuter = true;
    key.caller.executer.kind = "ActionExecuterFocusable";
    key.caller.executer.events.assign(kFocusableEvents, {});
    // The 0 is an index into this executer's own action list, and it is the action added on the
    // next line. An action added ahead of that one would take its place on activation.
    key.caller.executer.events[kEventActivate] = {0};
    return w.AddAction(key.caller.executer, name, className);
}

void LinkTo(PackageWriter& w, Action& action, const std::string& key, const std::string& page,
            const std::string& element) {
    // The link's ids run from package to page to element. The package is fixed to "Common", so
    // this helper serves only targets inside this package.
    w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id("Common"), w.Id(page), w.Id(element)}, "Element"};
}

// The entry field's look: a dark box with the text in it.
constexpr int16_t kFieldWidth = 400, kFieldHeight = 50;

void AddFieldLook(PackageWriter& w) {
    Area& field = w.AddArea("F_SOURCE", "Button");
    field.box[1] = kFieldWidth, field.box[3] = kFieldHeight;
    // All six states use frame 0, so the field looks the same whatever its state, and one keyframe
    // is enough.
    for (int i = 0; i < 6; ++i) field.stateFrames[static_cast<size_t>(i)] = 0;
    Element& face = w.AddElement(field, "F_SOURCE face", "RectShape");
    State& box = face.keyframes[0].state;
    box.rect[1] = kFieldWidth, box.rect[3] = kFieldHeight;
    for (uint32_t& corner : box.corners) corner = 0xFF402010u;
    box.outlineColour = 0xFFFFFFFFu;
    box.outlineWeight = 2;
    // The text box is inset by 8 at the sides and 4 above and below, 8 to 392 by 4 to 46, which
    // keeps the text clear of the outline.
    AddTitleText(w, field, "F_SOURCE text", "", "", 8, kFieldWidth - 8, 4, kFieldHeight - 4);
}

Area& AddEntryPage(PackageWriter& w, const std::string& name, int32_t limit) {
    Area& page = w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    Element& field = w.AddElement(page, "Source", "EditBox");
    // The field's own limit. The keys carry a "MaxChars" of their own, set apart from this one, so
    // a new limit has to be made in both places.
    field.textLimit = limit;
    field.field = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id("F_SOURCE"), false};
    // With a width of 400, a left edge of 120 centres the field on the 640 wide page; it ends at
    // 110, above the first row of keys at 140.
    field.keyframes[0].state.position[0] = 120, field.keyframes[0].state.position[1] = 60;
    return page;
}

// "Delete" and "OK" under the keys: the last character goes; the page goes.
void AddEntryControls(PackageWriter& w, Area& page, const std::string& name, int16_t y) {
    // The field is found by the page's name, so NAME must be the name PAGE was created with;
    // otherwise the key would link to another page's "Source".
    LinkTo(w, AddKey(w, page, "Delete", "Del", 200, y, "KeyboardDelete"), "Target", name, "Source");
    w.AddItem(AddKey(w, page, "OK", "OK", 384, y, "PopPage").data, "priority", UserItem::INT).i = 0;
}

// P_KEYPAD: "Key0" to "Key9" type digits into "Source" (seven at most: the eighth opens
// P_KEYPAD_FULL, whose "Back" returns).
void AddKeypad(PackageWriter& w) {
    Area& page = AddEntryPage(w, "P_KEYPAD", 7);
    for (int digit = 0; digit < 10; ++digit) {
        // The cell gives the column by its remainder and the row by its quotient. Digit 5 is cell
        // 4, column 1 of row 1, at (296, 188); digit 0 is cell 10, column 1 of row 3, at (296,
        // 284). Cell 9 stays empty.
        const int cell = digit == 0 ? 10 : digit - 1;  // 1 to 9 in rows, 0 under the middle
        const int16_t x = static_cast<int16_t>(232 + (cell % 3) * (kKeyWidth + kKeyGap));
        const int16_t y = static_cast<int16_t>(140 + (cell / 3) * (kKeyHeight + kKeyGap));
        Action& type = AddKey(w, page, "Key" + std::to_string(digit), std::to_string(digit), x, y, "SetIntText");
        LinkTo(w, type, "Target", "P_KEYPAD", "Source");
        w.AddItem(type.data, "Integer", UserItem::INT).i = digit;
        w.AddItem(type.data, "Append", UserItem::BOOL).i = 1;
        // One more than the field's limit of 7, so that a full number of seven digits does not yet
        // count as too long. The 7 given to AddEntryPage, this 8 and the message on P_KEYPAD_FULL
        // belong together.
        w.AddItem(type.data, "MaxChars", UserItem::INT).i = 8;
        w.AddItem(type.data, "OnMaxChars", UserItem::FULL_LINK).link = {{w.Id("Common"), w.Id("P_KEYPAD_FULL")},
                                                                         "Area"};
    }
    AddEntryControls(w, page, "P_KEYPAD", 340);

    Area& full = w.AddArea("P_KEYPAD_FULL", "Page");
    full.box[0] = 0, full.box[1] = 640, full.box[2] = 0, full.box[3] = 480;
    AddTitleText(w, full, "Message", "Seven digits at most", "", 80, 560, 400, 440);
    w.AddItem(AddKey(w, full, "Back", "OK", 292, 440, "PopPage").data, "priority", UserItem::INT).i = 0;
}

// P_KEYBOARD: "KeyA" to "KeyZ" and "Space" type their texts of the table (of the same names) into
// "Source" (twenty characters at most).
void AddKeyboard(PackageWriter& w) {
    Area& page = AddEntryPage(w, "P_KEYBOARD", 20);
    // Index 26, one past 'Z', is the space key, which fills the last cell of the third row. N is
    // 13, column 4 of row 1, at (288, 188); the space is column 8 of row 2, at (544, 236), and
    // ends at 600.
    for (int letter = 0; letter <= 26; ++letter) {
        const bool space = letter == 26;
        const std::string name = space ? "Space" : std::string("Key") + static_cast<char>('A' + letter);
        const int16_t x = static_cast<int16_t>(32 + (letter % 9) * (kKeyWidth + kKeyGap));
        const int16_t y = static_cast<int16_t>(140 + (letter / 9) * (kKeyHeight + kKeyGap));
        // Dropping the first three characters turns "KeyA" into the label "A". The space key shows
        // "_" because a blank label would not be seen.
        Action& type = AddKey(w, page, name, space ? "_" : name.substr(3), x, y, "SetStringText");
        LinkTo(w, type, "Target", "P_KEYBOARD", "Source");
        // The key holds a reference to a string, not the character itself. BuildCommon must add a
        // string under the same name, "KeyA" to "KeyZ" and "Space", or the key has no text to
        // type.
        UserItem& text = w.AddItem(type.data, "StringID", UserItem::STRING_ID);
        text.table = w.Id("Common"), text.resource = w.Id(name);
        w.AddItem(type.data, "Append", UserItem::BOOL).i = 1;
        w.AddItem(type.data, "MaxChars", UserItem::INT).i = 20;
    }
    AddEntryControls(w, page, "P_KEYBOARD", 340);
}

// Under "BStart": "BNewPlayer" (welcome option 1, the name page of "NewClient"), "BChoosePlayer"
// (2, the list of "Profile") and "BDeletePlayer" (5, the deleting list); entering the page lists
// the saved profiles, "BNewPlayer" disabled at four and "BDeletePlayer" at none.
void AddPlayerButtons(PackageWriter& w, Area& page) {
    const uint32_t self = w.Id("Common");
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(kPageEvents, {});
    // Index 0 is the ListProfiles action added next, the first of this page's executer. It runs on
    // each entry, so the two buttons' state follows the profiles saved or deleted since the last
    // visit.
    page.caller.executer.events[kEventEnter] = {0};
    Action& list = w.AddAction(page.caller.executer, "STARTPAGE.ListProfiles", "ListProfiles");
    LinkTo(w, list, "New", "STARTPAGE", "BNewPlayer");
    LinkTo(w, list, "Delete", "STARTPAGE", "BDeletePlayer");
    const struct {
        const char* name;
        const char* label;
        int32_t option;
        const char* package;
        const char* page;
    } buttons[] = {{"BNewPlayer", "New player", 1, "PKG_NEWCLIENT", "P_NAME"},
                   {"BChoosePlayer", "Choose player", 2, "PKG_PROFILE", "P_PROFILE_LIST"},
                   {"BDeletePlayer", "Delete player", 5, "PKG_PROFILE", "P_PROFILE_LIST_DELETE"}};
    // The first of these buttons starts at 300, 12 below "BStart"; the step of 56 puts the others
    // at 356 and 412. The last ends at 460, so a fourth would not fit the page's height of 480.
    int16_t y = kButtonTop + kButtonHeight + 12;
    for (const auto& b : buttons) {
        Element& button = w.AddElement(page, b.name, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", self, true, w.Id("B_START"), false};
        button.keyframes[0].state.position[0] = kButtonLeft, button.keyframes[0].state.position[1] = y;
        button.caller.hasExecuter = true;
        button.caller.executer.kind = "ActionExecuterFocusable";
        button.caller.executer.events.assign(kFocusableEvents, {});
        // Indices of the two actions added below, in that order: 0 sets the welcome option and 1
        // opens the package. Swapping the AddAction calls would swap what the indices mean.
        button.caller.executer.events[kEventActivate] = {0, 1};
        const std::string name = b.name;
        w.AddItem(w.AddAction(button.caller.executer, name + ".SetWelcomeMenuID", "SetWelcomeMenuID").data,
                  "WelcomeMenuID", UserItem::INT)
            .i = b.option;
        Action& open = w.AddAction(button.caller.executer, name + ".PackageControl", "PackageControl");
        // The package is named through a string of the "Common" table, so b.package is a key such
        // as "PKG_PROFILE", which BuildCommon maps to "Profile". The page to push is given as
        // plain text instead.
        UserItem& package = w.AddItem(open.data, "PackageLoad", UserItem::STRING_ID);
        package.table = self, package.resource = w.Id(b.package);
        w.AddItem(open.data, "PageToPush", UserItem::STRING).text = b.page;
        w.AddItem(open.data, "Top_Level", UserItem::BOOL).i = 1;  // the start page hidden under it
        AddTitleText(w, page, name + " label", b.label, "", kButtonLeft, kButtonLeft + kButtonWidth, y,
                     static_cast<int16_t>(y + kButtonHeight));
        y = static_cast<int16_t>(y + kButtonHeight + 8);
    }
}

}  // namespace
}  // namespace mgb_common

// The box is given as left, right, top, bottom, the order of State::rect, and not as two corners.
// The start page's title passes 120, 520, 80, 160 for a box 400 wide and 80 high.
Element& AddTitleText(PackageWriter& w, Area& area, const std::string& name, const std::string& text,
                      const std::string& file, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    using namespace mgb_common;
    Element& element = w.AddElement(area, name, "Text");
    element.text = text;
    element.family = {true, w.Id("title"), file};
    element.alignX = 1, element.alignY = 1;
    State& state = element.keyframes[0].state;
    state.rect[0] = left, state.rect[1] = right, state.rect[2] = top, state.rect[3] = bottom;
    return element;
}

void BuildCommon(PackageWriter& w) {
    using namespace mgb_common;
    const uint32_t self = w.Id("Common");
    // One font: each font page takes a megabyte of the menu block as it loads.
    w.AddFontRequest("SansBold32", "../fonts/sansbold32.mft");
    // AddTitleText refers to the family by the id of "title", so renaming it here alone would
    // leave those texts without their font.
    w.AddFontFamily("title").font = "SansBold32";
    AddButtonLook(w);
    AddCalendarMaterials(w);

    Area& page = w.AddArea("STARTPAGE", "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    page.defaultElements = {{255, w.Id("BStart")}};
    // A dark band behind the title: the set behind it is a light grey.
    State& band = w.AddElement(page, "Title band", "RectShape").keyframes[0].state;
    band.rect[0] = 200, band.rect[1] = 440, band.rect[2] = 96, band.rect[3] = 144;
    for (uint32_t& corner : band.corners) corner = 0xE0401C0Cu;  // 0xAABBGGRR, a dark blue
    AddTitleText(w, page, "Title", "fitcoach", "", 120, 520, 80, 160);
    Element& button = w.AddElement(page, "BStart", "ButtonInstance");
    button.link = {true, "NoTimingStrategy", self, true, w.Id("B_START"), false};
    button.keyframes[0].state.position[0] = kButtonLeft, button.keyframes[0].state.position[1] = kButtonTop;
    button.caller.hasExecuter = true;
    button.caller.executer.kind = "ActionExecuterFocusable";
    button.caller.executer.events.assign(kFocusableEvents, {});
    // The call returns the index of the click's action. The GameState action must be the very next
    // one added to this executer, because the event list below reaches it as click + 1.
    const uint32_t click = AddButtonClick(w, button.caller.executer, "BStart.click", "Common");
    w.AddItem(w.AddAction(button.caller.executer, "BStart", "GameState").data, "StateIndex", UserItem::INT).i = 0;
    button.caller.executer.events[kEventActivate] = {click, click + 1};
    AddTitleText(w, page, "BStart label", "Start", "", kButtonLeft, kButtonLeft + kButtonWidth, kButtonTop,
                 kButtonTop + kButtonHeight);
    AddPlayerButtons(w, page);

    AddKeyLook(w);
    AddFieldLook(w);
    AddKeypad(w);
    AddKeyboard(w);

    // The table must bear the name "Common": the letter keys' "StringID" items and the player
    // buttons' "PackageLoad" items look their strings up under that id.
    w.SetStringTable("Common");
    for (const auto& text : kCommonTexts) w.AddString(text[0], text[1]);
    // These names must match the ones AddKeyboard builds. The character added is the one typed
    // into the field, which for "Space" is a blank and not the "_" on its button.
    for (char letter = 'A'; letter <= 'Z'; ++letter) w.AddString(std::string("Key") + letter, std::string(1, letter));
    w.AddString("Space", " ");
    w.AddString(BUTTON_CLICK_STRING, BUTTON_CLICK_EVENT);
    w.AddString("PKG_PROFILE", "Profile");
    w.AddString("PKG_NEWCLIENT", "NewClient");
    w.AddString("PKG_CREDITS", "Credits");
    w.SetGenericTable("Common");
    // P_KEYPAD_FULL is not listed; the digit keys reach it by the direct link in their
    // "OnMaxChars" item.
    for (const char* name : {"STARTPAGE", "P_KEYPAD", "P_KEYBOARD"})
        w.AddGenericObject(name, {{self, w.Id(name)}, "Page"});
}

// Fills WRITER with the package called NAME and returns true. The comparison is exact, case
// included; for an unknown name it returns false and leaves the writer untouched, so the caller
// must check the result before using it.
bool BuildGamePackage(const std::string& name, PackageWriter& writer) {
    using namespace mgb_common;
    const struct {
        const char* name;
        void (*build)(PackageWriter&);
    } packages[] = {{"Common", BuildCommon},
                    {"Profile", BuildProfile},
                    {"NewClient", BuildNewClient},
                    {"Credits", BuildCredits},
                    {"InGame", BuildInGame}};
    for (const auto& package : packages)
        if (name == package.name) {
            package.build(writer);
            // The front end's buttons click as the workout's do, with the click of "Common",
            // which the front end always has loaded.
            if (name != "InGame") writer.ClickOnActivate("Common");
            return true;
        }
    return false;
}

}  // namespace menuwriter
