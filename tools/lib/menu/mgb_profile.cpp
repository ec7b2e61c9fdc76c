#include "tools/lib/menu/mgb_profile.h"

#include <string>

#include "tools/lib/menu/mgb_activity.h"
#include "tools/lib/menu/mgb_bodypart.h"
#include "tools/lib/menu/mgb_bodyscan.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_evolution.h"
#include "tools/lib/menu/mgb_playerdata.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_profile {
namespace {

constexpr const char* kCommonFile = "Common.mgb";
constexpr int16_t kButtonWidth = 200, kButtonHeight = 48;  // Common's "B_START"
constexpr int16_t kKeyWidth = 56, kKeyHeight = 40, kKeyGap = 8;  // Common's "B_KEY"
constexpr int32_t kPasswordLimit = 7;
constexpr int32_t kNameLimit = 63;

// The package being written: its writer and its own name, for links into it.
struct Pkg {
    PackageWriter& w;
    std::string name;
    int actions = 0;
    uint32_t Id(const std::string& text) { return w.Id(text); }
};

// A page on an opaque backdrop, so that a page it is pushed over does not show through.
Area& AddPage(Pkg& p, const std::string& name) {
    Area& page = p.w.AddArea(name, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    Element& backdrop = p.w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;  // 0xAABBGGRR
    return page;
}

void AddTitle(Pkg& p, Area& page, const std::string& text) {
    AddCommonTitleText(p.w, page, "Title", text, 40, 600, 8, 52);
}

// An action of the class on the event of the executer, after those already there.
Action& AddOn(Pkg& p, Executer& executer, uint32_t event, const std::string& className) {
    return AddEventAction(p.w, executer, {event}, p.name + "." + className + std::to_string(p.actions++), className);
}

Action& OnEnter(Pkg& p, Area& page, const std::string& className) {
    return AddOn(p, PageExecuter(page), EVENT_ENTER, className);
}

// A button of Common's look LOOK at (x, y) with its label above it.
Element& AddButton(Pkg& p, Area& page, const std::string& name, const std::string& label, int16_t x, int16_t y,
                   bool key = false) {
    Element& button = p.w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", p.Id("Common"), true, p.Id(key ? "B_KEY" : "B_START"), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    FocusableExecuter(button);
    const int16_t width = key ? kKeyWidth : kButtonWidth, height = key ? kKeyHeight : kButtonHeight;
    AddCommonTitleText(p.w, page, name + " label", label, x, static_cast<int16_t>(x + width), y,
                       static_cast<int16_t>(y + height));
    return button;
}

Action& OnClick(Pkg& p, Element& button, const std::string& className) {
    return AddOn(p, button.caller.executer, EVENT_ACTIVATE, className);
}

// An element of this package's page.
void Own(Pkg& p, Action& action, const std::string& key, const std::string& page, const std::string& element) {
    ElementParam(p.w, action, key, p.name, page, element);
}

void PageItem(Pkg& p, Action& action, const std::string& key, const std::string& package, const std::string& page) {
    p.w.AddItem(action.data, key, UserItem::FULL_LINK).link = {{p.Id(package), p.Id(page)}, "Area"};
}

void Flag(Pkg& p, Action& action, const std::string& key) { p.w.AddItem(action.data, key, UserItem::BOOL).i = 1; }

// The engine's page push (its parameters by position: page, top level, priority, select).
void Push(Pkg& p, Executer& executer, uint32_t event, const std::string& package, const std::string& page) {
    // Top level: the pages below take no pointer.
    PushParams(p.w, AddOn(p, executer, event, "PushPage"), PUSH_KEYS_PAGE, package, page, true);
}

void PushOnClick(Pkg& p, Element& button, const std::string& page, const std::string& package = "") {
    Push(p, button.caller.executer, EVENT_ACTIVATE, package.empty() ? p.name : package, page);
}

// A page of "NewClient", loaded after this package: opened by its name when clicked.
// A page of another package, named in Common's table by its key ("PKG_NEWCLIENT", "PKG_CREDITS"),
// on top level: the page below is hidden under it.
void OpenPackagePage(Pkg& p, Element& button, const char* packageKey, const std::string& page) {
    Action& open = OnClick(p, button, "PackageControl");
    UserItem& package = p.w.AddItem(open.data, "PackageLoad", UserItem::STRING_ID);
    package.table = p.Id("Common"), package.resource = p.Id(packageKey);
    p.w.AddItem(open.data, "PageToPush", UserItem::STRING).text = page;
    Flag(p, open, "Top_Level");
}

void OpenNewClientPage(Pkg& p, Element& button, const std::string& page) {
    OpenPackagePage(p, button, "PKG_NEWCLIENT", page);
}

void PopOnClick(Pkg& p, Element& button, int times = 1) {
    for (int i = 0; i < times; ++i) p.w.AddItem(OnClick(p, button, "PopPage").data, "Priority", UserItem::INT).i = 0;
}

// A notice: its message and "OK", which closes it.
void AddNotice(Pkg& p, const std::string& name, const std::string& message) {
    Area& page = AddPage(p, name);
    page.defaultElements = {{255, p.Id("OK")}};
    AddCommonTitleText(p.w, page, "Message", message, 40, 600, 160, 220);
    PopOnClick(p, AddButton(p, page, "OK", "OK", 220, 300));
}

// The entry field "Source" of Common's field look, showing "*" per character.
void AddSecretField(Pkg& p, Area& page) {
    Element& field = p.w.AddElement(page, "Source", "EditBox");
    field.textLimit = kPasswordLimit;
    field.hasPassword = true;
    field.password = '*';
    field.field = {true, "NoTimingStrategy", p.Id("Common"), true, p.Id("F_SOURCE"), false};
    field.keyframes[0].state.position[0] = 120, field.keyframes[0].state.position[1] = 60;
}

// The delete key's state from the field.
void AddDeleteKeyState(Pkg& p, Executer& executer, uint32_t event, const std::string& page) {
    Action& state = AddOn(p, executer, event, "DeleteKey");
    Own(p, state, "Delete_key", page, "Delete");
    Own(p, state, "source", page, "Source");
}

// A keypad page: the secret field, "Key0" to "Key9" (seven digits; the eighth opens Common's
// "P_KEYPAD_FULL"), "Delete" and "Back"; emptied on entering. The caller adds its own buttons.
Area& AddKeypadPage(Pkg& p, const std::string& name, const std::string& title) {
    Area& page = AddPage(p, name);
    AddTitle(p, page, title);
    AddSecretField(p, page);
    for (int digit = 0; digit < 10; ++digit) {
        const int cell = digit == 0 ? 10 : digit - 1;  // 1 to 9 in rows, 0 under the middle
        const int16_t x = static_cast<int16_t>(232 + (cell % 3) * (kKeyWidth + kKeyGap));
        const int16_t y = static_cast<int16_t>(140 + (cell / 3) * (kKeyHeight + kKeyGap));
        Element& key = AddButton(p, page, "Key" + std::to_string(digit), std::to_string(digit), x, y, true);
        Action& type = OnClick(p, key, "SetIntText");
        Own(p, type, "Target", name, "Source");
        p.w.AddItem(type.data, "Integer", UserItem::INT).i = digit;
        Flag(p, type, "Append");
        p.w.AddItem(type.data, "MaxChars", UserItem::INT).i = kPasswordLimit + 1;
        PageItem(p, type, "OnMaxChars", "Common", "P_KEYPAD_FULL");
        AddDeleteKeyState(p, key.caller.executer, EVENT_ACTIVATE, name);
    }
    Element& erase = AddButton(p, page, "Delete", "Del", 168, 340, true);
    Own(p, OnClick(p, erase, "KeyboardDelete"), "Target", name, "Source");
    AddDeleteKeyState(p, erase.caller.executer, EVENT_ACTIVATE, name);
    PopOnClick(p, AddButton(p, page, "Back", "Back", 168, 400, true));
    Own(p, OnEnter(p, page, "EraseField"), "Text_Field", name, "Source");
    AddDeleteKeyState(p, PageExecuter(page), EVENT_ENTER, name);
    page.defaultElements = {{255, p.Id("Key1")}};
    return page;
}

// The entry checked against the password; a wrong one opens "P_PASSWORD_MISMATCH" and stops.
void Check(Pkg& p, Element& button, const std::string& page) {
    Action& check = OnClick(p, button, "PasswordCheck");
    Own(p, check, "Source", page, "Source");
    PageItem(p, check, "OnMismatch", p.name, "P_PASSWORD_MISMATCH");
}

// The remembered name deleted, the current profile back to a guest, the pages down to the start
// page.
void DeleteAndLeave(Pkg& p, Element& button, int pops) {
    OnClick(p, button, "DeleteConfirm");
    OnClick(p, button, "ListProfiles");
    PopOnClick(p, button, pops);
}

// LOAD_WITH_PASSWORD: "BLoad" (the workout menu) or "BDelete" (the profile deleted), by the
// start page's choice.
void AddCheckPage(Pkg& p) {
    const std::string name = "LOAD_WITH_PASSWORD";
    Area& page = AddKeypadPage(p, name, "Password");
    Element& load = AddButton(p, page, "BLoad", "OK", 400, 340, true);
    Check(p, load, name);
    PushOnClick(p, load, "WORKOUT_MENU");
    Element& erase = AddButton(p, page, "BDelete", "OK", 400, 340, true);
    Check(p, erase, name);
    DeleteAndLeave(p, erase, 4);
    Action& choose = OnEnter(p, page, "IsPasswordNeeded");
    Flag(p, choose, "Check_password_page");
    Own(p, choose, "PasswordCheck_LoadButton", name, "BLoad");
    Own(p, choose, "PasswordCheck_DeleteButton", name, "BDelete");
}

// A list page: "Slot0" to "Slot3" are the names (texts, emptied, then filled and shown by the
// list) over the buttons "Slot0Button" to "Slot3Button", enabled while their name is there. A
// button remembers its name for loading (or deleting), then the confirmation opens.
void AddListPage(Pkg& p, const std::string& name, bool deleting) {
    Area& page = AddPage(p, name);
    AddTitle(p, page, deleting ? "Delete which player?" : "Who is playing?");
    for (int i = 0; i < 4; ++i) {
        const std::string slot = "Slot" + std::to_string(i);
        Own(p, OnEnter(p, page, "EraseField"), "Text_Field", name, slot);
    }
    Action& list = OnEnter(p, page, "ListProfiles");
    for (int i = 0; i < 4; ++i) {
        const std::string slot = "Slot" + std::to_string(i);
        const int16_t y = static_cast<int16_t>(70 + i * 64);
        Own(p, list, slot, name, slot);
        Element& button = AddButton(p, page, slot + "Button", "", 220, y);
        AddCommonTitleText(p.w, page, slot, "", 220, 220 + kButtonWidth, y, static_cast<int16_t>(y + kButtonHeight));
        Action& state = OnEnter(p, page, "SetButtonStates");
        Own(p, state, "Button", name, slot + "Button");
        Own(p, state, "Text_field", name, slot);
        Flag(p, state, "byCode");
        p.w.AddItem(state.data, "Code_Type", UserItem::INT).i = 2;  // enabled while not empty
        Own(p, OnClick(p, button, deleting ? "DeleteProfiles" : "LoadProfiles"), "Slot", name, slot);
        // The confirmation reads the profile to know whether it has a password.
        if (deleting) Own(p, OnClick(p, button, "LoadProfiles"), "Slot", name, slot);
        PushOnClick(p, button, deleting ? "P_DELETE_CONFIRM" : "P_LOAD_CONFIRM");
    }
    PopOnClick(p, AddButton(p, page, "Back", "Back", 220, 352));
    page.defaultElements = {{255, p.Id("Slot0Button")}};
}

void AddConfirmPages(Pkg& p) {
    Area& load = AddPage(p, "P_LOAD_CONFIRM");
    AddCommonTitleText(p.w, load, "Message", "Play as this player?", 40, 600, 120, 180);
    Element& ok = AddButton(p, load, "OK", "OK", 220, 240);
    OnClick(p, ok, "LoadConfirm");
    // The workout menu or the password check hides the confirmation under it.
    Flag(p, OnClick(p, ok, "IsPasswordNeeded"), "Top_Level");
    PopOnClick(p, AddButton(p, load, "Back", "Back", 220, 304));
    load.defaultElements = {{255, p.Id("OK")}};

    Area& erase = AddPage(p, "P_DELETE_CONFIRM");
    AddCommonTitleText(p.w, erase, "Message", "Delete this player?", 40, 600, 120, 180);
    DeleteAndLeave(p, AddButton(p, erase, "OK", "OK", 220, 240), 2);
    PushOnClick(p, AddButton(p, erase, "OKPassword", "OK", 220, 240), "LOAD_WITH_PASSWORD");
    PopOnClick(p, AddButton(p, erase, "Back", "Back", 220, 304));
    // The profile chosen is read to know whether it has a password. A damaged one cannot be read:
    // its read stops the entry's actions, and the buttons chosen first (for the guest's defaults
    // the read leaves) stay, so that the slot can still be deleted without a password.
    for (bool read : {false, true}) {
        if (read) OnEnter(p, erase, "LoadConfirm");
        Action& choose = OnEnter(p, erase, "IsPasswordNeeded");
        Flag(p, choose, "Delete_confirm");
        Own(p, choose, "NextButton", "P_DELETE_CONFIRM", "OK");
        Own(p, choose, "NextButton_password", "P_DELETE_CONFIRM", "OKPassword");
    }
    erase.defaultElements = {{255, p.Id("Back")}};
}

// The two entries of a new password, FIRST and SECOND: a short or long first entry opens
// "P_PASSWORD_SHORT", a confirmation that differs "P_PASSWORD_MISMATCH"; a match is saved. A new
// player then gives the player data; from the options the two pages close, back to the options.
void AddNewPasswordPair(Pkg& p, const std::string& first, const std::string& second, bool newPlayer) {
    Area& entry = AddKeypadPage(p, first, "Choose a password");
    Element& next = AddButton(p, entry, "OK", "OK", 400, 340, true);
    Action& store = OnClick(p, next, "PasswordToProfile");
    Own(p, store, "Source", first, "Source");
    PageItem(p, store, "OnErrorLenght", p.name, "P_PASSWORD_SHORT");
    PushOnClick(p, next, second);

    Area& again = AddKeypadPage(p, second, "Type it again");
    Element& done = AddButton(p, again, "OK", "OK", 400, 340, true);
    Action& confirm = OnClick(p, done, "PasswordToProfile");
    Own(p, confirm, "Source", second, "Source");
    Flag(p, confirm, "Confirm");
    PageItem(p, confirm, "OnMismatch", p.name, "P_PASSWORD_MISMATCH");
    OnClick(p, done, "SaveProfile");
    if (newPlayer)
        OpenNewClientPage(p, done, "P_PLAYER_DATA");
    else
        PopOnClick(p, done, 2);
}

void AddNewPasswordPages(Pkg& p) {
    AddNewPasswordPair(p, "P_PASSWORD_NEW", "P_PASSWORD_CONFIRM", true);
    AddNewPasswordPair(p, "P_OPTIONS_PASSWORD_NEW", "P_OPTIONS_PASSWORD_CONFIRM", false);

    Area& change = AddKeypadPage(p, "P_PASSWORD_CHANGE", "New password");
    Element& changed = AddButton(p, change, "OK", "OK", 400, 340, true);
    Own(p, OnClick(p, changed, "PasswordChange"), "Source", "P_PASSWORD_CHANGE", "Source");
    OnClick(p, changed, "SaveProfile");
    PopOnClick(p, changed, 2);

    AddNotice(p, "P_PASSWORD_SHORT", "Four to seven digits");
    AddNotice(p, "P_PASSWORD_MISMATCH", "The passwords differ");
}

// The password options' action on the buttons, and a second on their labels (texts of their own,
// shown and hidden with them).
void AddOptions(Pkg& p, Executer& executer, uint32_t event) {
    for (const char* suffix : {"", " label"}) {
        Action& action = AddOn(p, executer, event, "PasswordOptions");
        for (const char* element : {"Button_Create", "Button_Change", "Button_Delete"})
            Own(p, action, element, "P_PASSWORD_OPTIONS", element + std::string(suffix));
        for (const char* element : {"NewPass_Info", "ChangePass_Info"}) Own(p, action, element, "P_PASSWORD_OPTIONS", element);
    }
}

void AddOptionsPage(Pkg& p) {
    Area& page = AddPage(p, "P_PASSWORD_OPTIONS");
    AddTitle(p, page, "Password");
    AddCommonTitleText(p.w, page, "NewPass_Info", "No password yet", 40, 600, 60, 100);
    AddCommonTitleText(p.w, page, "ChangePass_Info", "This player has a password", 40, 600, 60, 100);
    // The password is set once it is confirmed: going back from its pages leaves none.
    PushOnClick(p, AddButton(p, page, "Button_Create", "Create", 220, 140), "P_OPTIONS_PASSWORD_NEW");
    PushOnClick(p, AddButton(p, page, "Button_Change", "Change", 220, 140), "P_PASSWORD_CHANGE");
    Element& erase = AddButton(p, page, "Button_Delete", "Delete", 220, 204);
    OnClick(p, erase, "PasswordDelete");
    OnClick(p, erase, "SaveProfile");
    AddOptions(p, erase.caller.executer, EVENT_ACTIVATE);
    PopOnClick(p, AddButton(p, page, "Back", "Back", 220, 300));
    AddOptions(p, PageExecuter(page), EVENT_ENTER);
    page.defaultElements = {{255, p.Id("Back")}};
}

// The main-menu option each button of the workout menu sets before it leads on: 1 starts the
// workout or the physical challenge (the evolution pages then take the challenge's new record
// and its result page counts it), the others never do.
// More than any road from the start page to the workout menu leaves on the stack.
constexpr int kPagesBelowTheMenu = 16;
constexpr int32_t kOptionBack = 0, kOptionWorkout = 1, kOptionExtraWorkout = 2, kOptionProgress = 3, kOptionOptions = 4,
                  kOptionOutdoor = 5, kOptionSpecialChallenge = 6;

Element& AddMenuButton(Pkg& p, Area& page, const std::string& name, const std::string& label, int16_t y,
                       int32_t option) {
    Element& button = AddButton(p, page, name, label, 220, y);
    p.w.AddItem(OnClick(p, button, "SetMainMenuID").data, "MainMenuID", UserItem::INT).i = option;
    return button;
}

// WORKOUT_MENU: the player's name; "BWorkout" (to the workout's length) or, while a physical
// challenge is due, "BPhysical" (the challenge at once), with "BExtraWorkout" (to the length too)
// enabled only when none is; "BProgress" leaving it for the progress and calendar pages;
// "BOptions"; "BBack" to the start page.
void AddWorkoutMenu(Pkg& p) {
    const std::string name = "WORKOUT_MENU";
    Area& page = AddPage(p, name);
    AddCommonTitleText(p.w, page, "PlayerName", "", 40, 600, 30, 90);
    Own(p, OnEnter(p, page, "PlayerNameFromProfile"), "Target", name, "PlayerName");
    Action& buttons = OnEnter(p, page, "SetWorkoutButton");
    // The buttons' labels are texts of their own: a second set shows and hides them with their buttons.
    Action& labels = OnEnter(p, page, "SetWorkoutButton");
    for (const char* element : {"BWorkout", "BPhysical", "BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout"}) {
        Own(p, buttons, element, name, element);
        Own(p, labels, element, name, std::string(element) + " label");
    }
    OpenNewClientPage(p, AddMenuButton(p, page, "BWorkout", "Workout", 100, kOptionWorkout), "P_WORKOUT_LENGTH");
    Element& challenge = AddMenuButton(p, page, "BPhysical", "Challenge", 100, kOptionWorkout);
    p.w.AddItem(OnClick(p, challenge, "GameState").data, "StateIndex", UserItem::INT).i = 0;
    OpenNewClientPage(p, AddMenuButton(p, page, "BExtraWorkout", "Extra workout", 154, kOptionExtraWorkout),
                      "P_WORKOUT_LENGTH");
    // The credits' pages lead back to the workout menu, which they replace.
    Element& outdoor = AddMenuButton(p, page, "BOutdoorActivities", "Outdoor activity", 208, kOptionOutdoor);
    PopOnClick(p, outdoor);
    OpenPackagePage(p, outdoor, "PKG_CREDITS", "P_OUTDOOR");
    Element& special = AddMenuButton(p, page, "BSpecialChallenge", "Special challenge", 262, kOptionSpecialChallenge);
    PopOnClick(p, special);
    OpenPackagePage(p, special, "PKG_CREDITS", "P_SPECIAL_CHALLENGE");
    Element& progress = AddMenuButton(p, page, "BProgress", "Progress", 316, kOptionProgress);
    PopOnClick(p, progress);
    PushOnClick(p, progress, "P_PROGRESS");
    OpenNewClientPage(p, AddMenuButton(p, page, "BOptions", "Options", 370, kOptionOptions), "P_OPTIONS");
    // Back to the choice of player, whatever led here: every page goes (more pops than any road
    // to the menu leaves pages; a pop on an empty stack does nothing), then the start page.
    Element& back = AddMenuButton(p, page, "BBack", "Back", 424, kOptionBack);
    PopOnClick(p, back, kPagesBelowTheMenu);
    PushOnClick(p, back, "STARTPAGE", "Common");
    page.defaultElements = {{255, p.Id("BWorkout")}};
}

// P_NAME: "KeyA" to "KeyZ" and "Space" type Common's texts into "Source" (sixty-three characters
// at most); "OK" names the profile and asks about a password. Entering it starts a new profile
// from the defaults with an empty field.
void AddNamePage(Pkg& p) {
    const std::string name = "P_NAME";
    Area& page = AddPage(p, name);
    AddTitle(p, page, "Your name");
    Element& field = p.w.AddElement(page, "Source", "EditBox");
    field.textLimit = kNameLimit;
    field.field = {true, "NoTimingStrategy", p.Id("Common"), true, p.Id("F_SOURCE"), false};
    field.keyframes[0].state.position[0] = 120, field.keyframes[0].state.position[1] = 60;
    for (int letter = 0; letter <= 26; ++letter) {
        const bool space = letter == 26;
        const std::string key = space ? "Space" : std::string("Key") + static_cast<char>('A' + letter);
        // The space key has a row of its own, wide enough for its word.
        const int16_t x = space ? 220 : static_cast<int16_t>(32 + (letter % 9) * (kKeyWidth + kKeyGap));
        const int16_t y = static_cast<int16_t>(140 + (space ? 3 : letter / 9) * (kKeyHeight + kKeyGap));
        Action& type = OnClick(p, AddButton(p, page, key, space ? "Space" : key.substr(3), x, y, !space), "SetStringText");
        Own(p, type, "Target", name, "Source");
        UserItem& text = p.w.AddItem(type.data, "StringID", UserItem::STRING_ID);
        text.table = p.Id("Common"), text.resource = p.Id(key);
        Flag(p, type, "Append");
        p.w.AddItem(type.data, "MaxChars", UserItem::INT).i = kNameLimit;
    }
    Own(p, OnClick(p, AddButton(p, page, "Delete", "Del", 200, 340, true), "KeyboardDelete"), "Target", name, "Source");
    Element& ok = AddButton(p, page, "OK", "OK", 384, 340, true);
    Action& take = OnClick(p, ok, "PlayerNameToProfile");
    Own(p, take, "Source", name, "Source");
    PageItem(p, take, "OnZeroLength", p.name, "P_NAME_EMPTY");
    PageItem(p, take, "OnDuplicateName", p.name, "P_NAME_TAKEN");
    PushOnClick(p, ok, "P_PASSWORD_CHOICE");
    PopOnClick(p, AddButton(p, page, "Back", "Back", 292, 400, true));
    OnEnter(p, page, "ListProfiles");
    Own(p, OnEnter(p, page, "EraseField"), "Text_Field", name, "Source");
    page.defaultElements = {{255, p.Id("KeyA")}};
}

void AddPasswordChoice(Pkg& p) {
    Area& page = AddPage(p, "P_PASSWORD_CHOICE");
    AddTitle(p, page, "Keep this player private?");
    Element& create = AddButton(p, page, "BCreatePassword", "Password", 220, 160);
    Flag(p, OnClick(p, create, "CreateOrSkipPassword"), "Create_Password");
    PushOnClick(p, create, "P_PASSWORD_NEW", "Profile");
    Element& skip = AddButton(p, page, "BSkipPassword", "No password", 220, 224);
    Flag(p, OnClick(p, skip, "CreateOrSkipPassword"), "Skip_Password");
    PushOnClick(p, skip, "P_PLAYER_DATA");
    page.defaultElements = {{255, p.Id("BSkipPassword")}};
}

void AddGenericObjects(Pkg& p, std::initializer_list<const char*> pages) {
    p.w.SetGenericTable(p.name);
    for (const char* page : pages) p.w.AddGenericObject(page, {{p.Id(p.name), p.Id(page)}, "Page"});
}

}  // namespace
}  // namespace mgb_profile

void BuildProfile(PackageWriter& w) {
    using namespace mgb_profile;
    Pkg p{w, "Profile"};
    AddListPage(p, "P_PROFILE_LIST", false);
    AddListPage(p, "P_PROFILE_LIST_DELETE", true);
    AddConfirmPages(p);
    AddCheckPage(p);
    AddNewPasswordPages(p);
    AddOptionsPage(p);
    AddWorkoutMenu(p);
    AddGenericObjects(p, {"P_PROFILE_LIST", "P_PROFILE_LIST_DELETE", "P_LOAD_CONFIRM", "P_DELETE_CONFIRM",
                          "LOAD_WITH_PASSWORD", "P_PASSWORD_NEW", "P_PASSWORD_CONFIRM", "P_OPTIONS_PASSWORD_NEW",
                          "P_OPTIONS_PASSWORD_CONFIRM", "P_PASSWORD_CHANGE",
                          "P_PASSWORD_SHORT", "P_PASSWORD_MISMATCH", "P_PASSWORD_OPTIONS", "WORKOUT_MENU"});
    BuildCalendarProfile(w);
    BuildBodyPartProfile(w);
}

void BuildNewClient(PackageWriter& w) {
    using namespace mgb_profile;
    Pkg p{w, "NewClient"};
    AddNamePage(p);
    AddNotice(p, "P_NAME_EMPTY", "Type a name first");
    AddNotice(p, "P_NAME_TAKEN", "That name is taken");
    AddPasswordChoice(p);
    AddGenericObjects(p, {"P_NAME", "P_NAME_EMPTY", "P_NAME_TAKEN", "P_PASSWORD_CHOICE"});
    BuildPlayerData(w);
    BuildActivity(w);
    BuildBodyScan(w);
    BuildCalendarNewClient(w);
    BuildBodyPartNewClient(w);
    AddNewClientChallengePage(w);
}

}  // namespace menuwriter
