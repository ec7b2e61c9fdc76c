// The game's menu actions on any parameters: the input picks a registered action and gives its
// user data (its own keys and others, of every value kind, naming elements that exist or not, a
// page or none, texts of the table or none), a list of any count and current item and a field of
// any text; the action runs on a page of a small package under a menu host, twice (the second time
// with the host's auto-repeat as the first left it). No read outside a list, no write past a
// field, no crash; no action stops the event but a profile or password action refusing. Every row
// of the action table with a factory takes part; a later action joins by installing its factory
// here, its keys in kKeys and seeds for them.
//
// Input: byte 0 the action (among the rows with a factory), byte 1 the list's item count, byte 2 its current item (signed),
// byte 3 flags (1 wrap-around, 2 the pointer over the arrow, 4 a current profile follows, 8 a
// calendar day from bytes 1 and 2 for the day page, then a click on "day0"), byte 4
// the field's length and then its characters (also every "Common" text the calendar pages read);
// with flag 4 a count N and N changes of four bytes
// (offset of 24 bits big-endian, new byte) to a new profile's image, which becomes the current
// profile when it still reads (else the new one does); then parameters of four bytes each: key,
// kind, value (16 bits, big-endian).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/actiondirections.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/bodyscanactions.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/playerdataactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/passwordactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/workoutbuttonactions.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/calendarpages.h"
#include "progress/resultpages.h"
#include "progress/charts.h"
#include "progress/creditactions.h"
#include "progress/statisticspages.h"
#include "progress/evolutionpages.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"
#include "workout/profile_image.h"

namespace {

using menuwriter::UserItem;

std::vector<const char*> WithFactories() {
    std::vector<const char*> names;
    for (int i = 0; i < SorvoCorvane::ActionRegister::NB_ACTIONS; ++i)
        if (SorvoCorvane::ActionRegister::poGetRow(i)->pfCreate)
            names.push_back(SorvoCorvane::ActionRegister::poGetRow(i)->szName);
    return names;
}

// The profile and password actions: a refusal (no save data, a short password, a locked
// profile...) stops the event by design.
std::vector<std::string>& Refusing() {
    static std::vector<std::string> names;
    return names;
}

// The rows of the game's action table that have a factory, in table order.
const std::vector<const char*>& Registered() {
    static std::vector<const char*> names;
    if (names.empty()) {
        SorvoCorvane::InstallDirectionActions();
        SorvoCorvane::InstallPlayerDataActions();
        SorvoCorvane::InstallElementActions();
        SorvoCorvane::InstallCalendarActions();
        SorvoCorvane::InstallResultsActions();
        SorvoCorvane::InstallChartActions();
        SorvoCorvane::InstallWorkoutButtonActions();
        SorvoCorvane::InstallBodyPartActions();
        SorvoCorvane::InstallStatisticsActions();
        SorvoCorvane::InstallCreditActions();
        SorvoCorvane::InstallBodyScanActions();
        SorvoCorvane::InstallEvolutionActions();
        const std::vector<const char*> others = WithFactories();
        SorvoCorvane::InstallProfileActions();
        SorvoCorvane::InstallPasswordActions();
        names = WithFactories();
        for (const char* name : names)
            if (std::find(others.begin(), others.end(), name) == others.end()) Refusing().push_back(name);
    }
    return names;
}

// The body-scan sequences take their page's tick: their Execute never runs on it.
bool TakesTick(const char* name) {
    return std::string(name) == "VScreenPresentation" || std::string(name) == "MorphScan" ||
           std::string(name) == "MeshSSPresentation";
}

bool MayStop(const char* name) {
    return std::find(Refusing().begin(), Refusing().end(), std::string(name)) != Refusing().end();
}

unsigned ActionIndex(const char* name) {
    for (unsigned i = 0; i < Registered().size(); ++i)
        if (std::string(Registered()[i]) == name) return i;
    return 0;
}
const char* const kKeys[] = {"Target",     "StringID",   "Append",         "MaxChars",      "OnMaxChars",
                             "Integer",    "Text_Field", "RemoveItems",    "MinValue",      "MaxValue",
                             "PostfixID",  "RepeatInterval", "Source",     "DissableOnFirstItem",
                             "DissableOnLastItem", "Button", "show",       "hide",          "enable",
                             "disable",    "byCode",     "Code_Type",      "Text_field",    "PackageLoad",
                             "PageToPush", "Page",       "DayPage",        "GenerateProgram",
                             "activate_pushpage", "info_mouseUp", "info_Close", "DurationElement",
                             "FocusElement", "Month_Txt", "Save",       "Bikini_Icon",   "NewYear_Icon",
                             "Mom_Icon",   "Mind_Icon",  "YearsBefore", "YearsAfter",   "FromCm",
                             "ToCm",       "Weight_goal", "FromKg",     "ToKg",          "MetricalSystem",
                             "Gender",     "Height",     "BirthdayYear", "BirthdayMonth", "BirthdayDay",
                             "Length_Listbox", "Weight_list", "Weight_type", "Calendar_Page", "Info_Button",
                             "Kilos_txt",  "NewClient_package", "Profile_package", "Calendar", "MusicTarget",
                             "VoiceTarget", "EffectsTarget", "New",    "Delete",        "Slot",
                             "Slot0",      "Slot3",      "OnZeroLength", "OnDuplicateName", "Confirm",
                             "OnMismatch", "OnErrorLenght", "Create_Password", "Skip_Password", "Button_Create",
                             "Button_Change", "Button_Delete", "NewPass_Info", "ChangePass_Info",
                             "Check_password_page", "PasswordCheck_LoadButton", "PasswordCheck_DeleteButton",
                             "Delete_confirm", "NextButton", "NextButton_password", "Delete_key", "source",
                             "Sedentary_button", "Moderate_Button", "Active_Button", "Next_Button",
                             "HeartMonitor_button", "StabilityBall_Button", "HandWeights_Button", "Step_Button",
                             "BWorkout",   "BPhysical",  "BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout",
                             "New_Profile", "Calendar_Kelvrin", "New_Workout", "Enable",
                             "Angle",      "Negative",   "Button0",        "Button1",       "Button2",
                             "Next_button", "txt_title_SS", "txt_over",    "Initial_Text_element",
                             "Total_WO_completed", "Total_calories_burned", "Average_Calories",
                             "Preferred_Category", "PreferCat_Average", "Global_Avg_Performance",
                             "CreditType_Listbox", "CreditLength_Listbox", "Special_Challenge",
                             "Skip_button", "Back_button", "Element_level_0", "Element_point_2", "Element_txt_4",
                             "Element_txt_Day1", "Element_txt_Month3", "Element_txt_Year0", "Element_txt",
                             "Element_txt_Day", "Element_txt_Month", "Element_txt_Year", "Type", "Other"};
const char* const kElements[] = {"Source", "Title", "L", "Arrow", "Picture", "Nowhere", "day0", "Check"};
const char* const kPages[] = {"P_UTIL", "P_FULL", "P_NONE"};
const char* const kTexts[] = {"ONE", "ABC", "KG", "FUZZ", "NOTEXT"};
constexpr int kArrowX = 500, kArrowY = 400;
constexpr int kDayX = 20, kDayY = 20;

template <class T, size_t N>
constexpr unsigned Count(T (&)[N]) {
    return N;
}

enum Kind { ELEMENT, PAGE, INTEGER, BOOL, STRING, TEXT, FLOAT, KINDS };

// The package with the action and the parameters on the page's executer.
std::vector<uint8_t> Package(uint8_t actionByte, const std::string& commonText, const uint8_t* data, size_t size) {
    menuwriter::PackageWriter w("fuzz");
    const uint32_t self = w.Id("fuzz");
    w.AddArea("ITEM", "Area").box[1] = 100;
    menuwriter::Area& look = w.AddArea("B_KEY", "Button");
    look.box[1] = 100, look.box[3] = 40;
    menuwriter::Area& page = w.AddArea("P_UTIL", "Page");
    page.box[1] = 640, page.box[3] = 480;
    w.AddElement(page, "Source", "EditBox").textLimit = 16;
    w.AddElement(page, "Title", "Text").text = "Title";
    w.AddElement(page, "L", "ListBox").item = {true, "NoTimingStrategy", self, true, w.Id("ITEM"), false};
    menuwriter::Element& arrow = w.AddElement(page, "Arrow", "ButtonInstance");
    arrow.link = {true, "NoTimingStrategy", self, true, w.Id("B_KEY"), false};
    arrow.keyframes[0].state.position[0] = kArrowX, arrow.keyframes[0].state.position[1] = kArrowY;
    w.AddElement(page, "Picture", "RectShape");
    menuwriter::Area& checkLook = w.AddArea("C_KEY", "CheckBox");
    checkLook.box[1] = 40, checkLook.box[3] = 40;
    w.AddElement(page, "Check", "CheckBoxInstance").link = {true, "NoTimingStrategy", self, true, w.Id("C_KEY"), false};
    // The calendar's day buttons, "day0" under the pointer at (kDayX, kDayY).
    for (int i = 0; i < 42; ++i) {
        menuwriter::Element& day = w.AddElement(page, "day" + std::to_string(i), "ButtonInstance");
        day.link = {true, "NoTimingStrategy", self, true, w.Id("B_KEY"), false};
        day.keyframes[0].state.position[0] = static_cast<int16_t>(kDayX + (i % 7) * 8);
        day.keyframes[0].state.position[1] = static_cast<int16_t>(kDayY + (i / 7) * 300);
    }
    w.AddArea("P_FULL", "Page").box[1] = 640;
    page.caller.hasExecuter = true;
    menuwriter::Action& action = w.AddAction(page.caller.executer, "action", Registered()[actionByte % Registered().size()]);
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const std::string key = kKeys[data[at] % Count(kKeys)];
        const unsigned value = static_cast<unsigned>(data[at + 2]) << 8 | data[at + 3];
        switch (data[at + 1] % KINDS) {
            case ELEMENT:
                w.AddItem(action.data, key, UserItem::AREA_LINK).link = {
                    {self, w.Id("P_UTIL"), w.Id(kElements[value % Count(kElements)])}, "Element"};
                break;
            case PAGE:
                w.AddItem(action.data, key, UserItem::FULL_LINK).link = {{self, w.Id(kPages[value % Count(kPages)])},
                                                                          "Area"};
                break;
            case INTEGER: w.AddItem(action.data, key, UserItem::INT).i = static_cast<int16_t>(value); break;
            case BOOL: w.AddItem(action.data, key, UserItem::BOOL).i = static_cast<int32_t>(value & 1); break;
            case STRING: w.AddItem(action.data, key, UserItem::STRING).text = kPages[value % Count(kPages)]; break;
            case TEXT: {
                UserItem& item = w.AddItem(action.data, key, UserItem::STRING_ID);
                item.table = value & 0x8000 ? 0 : w.Id("Common");
                item.resource = w.Id(kTexts[value % Count(kTexts)]);
                break;
            }
            default: w.AddItem(action.data, key, UserItem::FLOAT).f = static_cast<float>(value); break;
        }
    }
    w.SetStringTable("Common");
    for (const auto& text : std::vector<std::pair<const char*, const char*>>{
             {"ONE", "1"}, {"ABC", "abc"}, {"KG", " kg"}, {"FUZZ", "fuzz.mgb"}})
        w.AddString(text.first, text.second);
    // The field's text is also each text the calendar pages read: the day's format among them.
    for (const char* name : {"DAY_NUMBER_STR", "M_DECEMBER", "M_JANUARY", "M_JAN", "M_DEC", "F_CARDIO", "F_CORE"})
        w.AddString(name, commonText);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!w.Write(bytes, error)) bytes.clear();
    return bytes;
}

std::vector<uint8_t> Seed(unsigned action, unsigned count, int current, unsigned flags, const std::string& field,
                          const std::vector<std::vector<unsigned>>& parameters,
                          const std::vector<uint8_t>& profile = {}) {
    std::vector<uint8_t> bytes;
    bytes.reserve(5 + field.size() + profile.size() + 4 * parameters.size());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(action), static_cast<uint8_t>(count), static_cast<uint8_t>(current),
                               static_cast<uint8_t>(flags), static_cast<uint8_t>(field.size())});
    bytes.insert(bytes.end(), field.begin(), field.end());
    bytes.insert(bytes.end(), profile.begin(), profile.end());
    for (const std::vector<unsigned>& p : parameters)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]),
                                   static_cast<uint8_t>(p[2] >> 8), static_cast<uint8_t>(p[2])});
    return bytes;
}

// The current profile from the changes (four bytes each) to a new profile's image; a changed image
// that does not read leaves the new profile.
void SetProfile(const uint8_t* changes, size_t count) {
    static std::vector<unsigned char> s_fresh;
    if (s_fresh.empty()) {
        std::unique_ptr<CProfile> fresh(new CProfile);
        s_fresh.resize(PROFILE_IMAGE_SIZE);
        WriteProfileImage(*fresh, s_fresh.data());
    }
    CProfile* current = SorvoCorvane::KelvrinActionHelper::GetCurrentProfile();
    std::vector<unsigned char> image = s_fresh;
    for (size_t i = 0; i < count; ++i, changes += 4)
        image[(static_cast<size_t>(changes[0]) << 16 | changes[1] << 8 | changes[2]) % image.size()] = changes[3];
    if (!bReadProfileImage(image.data(), image.size(), current, nullptr) &&
        !bReadProfileImage(s_fresh.data(), s_fresh.size(), current, nullptr))
        std::abort();  // a new profile always reads
}

std::vector<uint8_t> ProfileChanges(const std::vector<std::vector<unsigned>>& changes) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(changes.size())};
    for (const std::vector<unsigned>& c : changes)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(c[0] >> 16), static_cast<uint8_t>(c[0] >> 8),
                                   static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1])});
    return bytes;
}

unsigned Key(const char* name) {
    for (unsigned i = 0; i < Count(kKeys); ++i)
        if (std::string(kKeys[i]) == name) return i;
    return Count(kKeys) - 1;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    // Each action with its own keys: elements 0 Source, 2 L, 3 Arrow; texts 0 ONE, 3 FUZZ.
    const unsigned kTarget = Key("Target");
    seeds.Add("settext.bin", Seed(ActionIndex("SetStringText"), 0, -1, 0, "123", {{kTarget, ELEMENT, 0}, {Key("StringID"), TEXT, 0},
                                                       {Key("Append"), BOOL, 1}, {Key("MaxChars"), INTEGER, 4},
                                                       {Key("OnMaxChars"), PAGE, 1}}));
    seeds.Add("setint.bin", Seed(ActionIndex("SetIntText"), 0, -1, 0, "999", {{kTarget, ELEMENT, 0}, {Key("Integer"), INTEGER, 0x8000},
                                                     {Key("Append"), BOOL, 1}, {Key("MaxChars"), INTEGER, 4}}));
    seeds.Add("delete.bin", Seed(ActionIndex("KeyboardDelete"), 0, -1, 0, "", {{kTarget, ELEMENT, 0}}));
    seeds.Add("erase.bin", Seed(ActionIndex("EraseField"), 0, -1, 0, "abcdefghijklmnop", {{Key("Text_Field"), ELEMENT, 0}}));
    seeds.Add("additem.bin", Seed(ActionIndex("AddListboxItem"), 3, 1, 0, "", {{kTarget, ELEMENT, 2}, {Key("StringID"), TEXT, 4},
                                                   {Key("RemoveItems"), BOOL, 1}}));
    seeds.Add("range.bin", Seed(ActionIndex("AddListboxItemIntRange"), 2, 0, 0, "", {{kTarget, ELEMENT, 2}, {Key("MinValue"), INTEGER, 0xFFF6},
                                                 {Key("MaxValue"), INTEGER, 40}, {Key("PostfixID"), TEXT, 2}}));
    seeds.Add("next.bin", Seed(ActionIndex("ListboxNextItem"), 100, 99, 3, "", {{kTarget, ELEMENT, 2}, {Key("RepeatInterval"), INTEGER, 400}}));
    seeds.Add("prev.bin", Seed(ActionIndex("ListboxPrevItem"), 0, -1, 3, "", {{kTarget, ELEMENT, 2}, {Key("RepeatInterval"), INTEGER, 0xFFFF}}));
    seeds.Add("liststate.bin", Seed(ActionIndex("ButtonStateListbox"), 0, -1, 0, "", {{kTarget, ELEMENT, 3}, {Key("Source"), ELEMENT, 2},
                                                      {Key("DissableOnLastItem"), BOOL, 1}}));
    seeds.Add("buttons.bin", Seed(ActionIndex("SetButtonStates"), 0, -1, 0, "  x", {{Key("Button"), ELEMENT, 3}, {Key("byCode"), BOOL, 1},
                                                       {Key("Code_Type"), INTEGER, 0}, {Key("Text_field"), ELEMENT, 0},
                                                       {Key("hide"), BOOL, 1}}));
    seeds.Add("package.bin", Seed(ActionIndex("PackageControl"), 0, -1, 0, "", {{Key("PackageLoad"), TEXT, 3}, {Key("PageToPush"), STRING, 1}}));
    seeds.Add("wrongkinds.bin", Seed(ActionIndex("SetStringText"), 5, 7, 1, "x", {{kTarget, PAGE, 0}, {Key("StringID"), FLOAT, 1},
                                                       {kTarget, INTEGER, 3}, {Key("Append"), TEXT, 1}}));
    // The calendar pages: the day's format and the other texts from the field; elements 1 Title,
    // 2 L, 6 day0; pages 0 P_UTIL, 1 P_FULL.
    seeds.Add("calendarmonth.bin", Seed(ActionIndex("UpdateCalendar"), 0, 0, 8, "%d%n", {{Key("Page"), PAGE, 0}, {Key("DayPage"), PAGE, 1},
                                                    {Key("GenerateProgram"), BOOL, 1}}));
    seeds.Add("calendaredit.bin", Seed(ActionIndex("EditCalendar"), 9, 0xFF, 8, "%s%s", {{Key("DurationElement"), ELEMENT, 2},
                                                   {Key("FocusElement"), ELEMENT, 1}, {Key("Month_Txt"), ELEMENT, 1},
                                                   {Key("Save"), BOOL, 1}}));
    seeds.Add("calendartick.bin", Seed(ActionIndex("CalendarTick"), 9, 4, 8, "", {{Key("DurationElement"), ELEMENT, 2},
                                                   {Key("FocusElement"), ELEMENT, 6}}));
    seeds.Add("calendaricons.bin", Seed(ActionIndex("ReadCalendarSpecialWorkout"), 12, 31, 8, "", {{Key("Bikini_Icon"), ELEMENT, 1},
                                                    {Key("Mind_Icon"), ELEMENT, 6}}));
    seeds.Add("calendarinfo.bin", Seed(ActionIndex("CalendarPushInfoPage"), 0, 0, 0, "", {{Key("activate_pushpage"), BOOL, 1},
                                                   {Key("info_mouseUp"), BOOL, 1}, {Key("info_Close"), BOOL, 0}}));
    // A calendar whose count and write index the save file gives out of range.
    seeds.Add("calendarcount.bin", Seed(ActionIndex("UpdateCalendar"), 1, 1, 12, "%99d", {{Key("Page"), PAGE, 0}, {Key("DayPage"), PAGE, 1}},
                                        ProfileChanges({{20652, 0x7F}, {20656, 0x7F}, {172, 0x00}, {176, 0x40}})));
    // A current profile that still reads, changed in its name, in its middle and in its last field.
    seeds.Add("profile.bin", Seed(ActionIndex("AddListboxItemIntRange"), 1, 0, 4, "7",
                                  {{kTarget, ELEMENT, 2}, {Key("MinValue"), INTEGER, 1}, {Key("MaxValue"), INTEGER, 13}},
                                  ProfileChanges({{0, 'Z'}, {1, 0xFF}, {PROFILE_IMAGE_SIZE / 2, 0x80},
                                                  {PROFILE_IMAGE_SIZE - 1, 2}})));
    // Player data, weight and sound: ranges past any list, every field from one list of numbers.
    seeds.Add("years.bin", Seed(ActionIndex("AddListboxYear"), 0, -1, 0, "", {{kTarget, ELEMENT, 2},
                                                {Key("YearsBefore"), INTEGER, 0x7FFF}, {Key("YearsAfter"), INTEGER, 0x7FFF}}));
    seeds.Add("heights.bin", Seed(ActionIndex("AddListboxHeight"), 0, -1, 0, "", {{kTarget, ELEMENT, 2},
                                                  {Key("FromCm"), INTEGER, 0x8000}, {Key("ToCm"), INTEGER, 0x7FFF}}));
    seeds.Add("sizes.bin", Seed(ActionIndex("AddListboxSize"), 0, -1, 4, "", {{kTarget, ELEMENT, 2},
                                                {Key("FromCm"), INTEGER, 0x7F00}, {Key("ToCm"), INTEGER, 0x7FFF}},
                                ProfileChanges({{219960 + 3, 1}})));
    seeds.Add("writeprofile.bin", Seed(ActionIndex("WritePlayerDataProfile"), 13, 12, 0, "",
                                       {{Key("MetricalSystem"), ELEMENT, 2}, {Key("Gender"), ELEMENT, 2},
                                        {Key("Height"), ELEMENT, 2}, {Key("BirthdayYear"), ELEMENT, 2},
                                        {Key("BirthdayMonth"), ELEMENT, 2}, {Key("BirthdayDay"), ELEMENT, 2}}));
    seeds.Add("readprofile.bin", Seed(ActionIndex("ReadPlayerDataProfile"), 40, -1, 0, "",
                                      {{Key("Height"), ELEMENT, 2}, {Key("BirthdayMonth"), ELEMENT, 2}}));
    seeds.Add("weight.bin", Seed(ActionIndex("WeightData"), 3, 2, 0, "", {{Key("Weight_list"), ELEMENT, 2},
                                                 {Key("Save"), BOOL, 1}, {Key("Weight_type"), INTEGER, 1}}));
    seeds.Add("weightinfo.bin", Seed(ActionIndex("WeightDataInfo"), 0, -1, 0, "", {{Key("Kilos_txt"), ELEMENT, 1}}));
    seeds.Add("links.bin", Seed(ActionIndex("WeightLinks"), 0, -1, 0, "", {{Key("Calendar"), BOOL, 1}}));
    seeds.Add("length.bin", Seed(ActionIndex("WritePlayerDataWorkout"), 4, 3, 0, "", {{Key("Length_Listbox"), ELEMENT, 2}}));
    seeds.Add("sound.bin", Seed(ActionIndex("SaveSoundOptionsToProfile"), 30, 29, 0, "",
                                {{Key("MusicTarget"), ELEMENT, 2}, {Key("EffectsTarget"), ELEMENT, 2}}));
    // Profiles and passwords: names and passwords from the field, past their bounds; no save data.
    seeds.Add("listprofiles.bin", Seed(ActionIndex("ListProfiles"), 0, -1, 0, "", {{Key("New"), ELEMENT, 3},
                                                      {Key("Delete"), ELEMENT, 0}, {Key("Slot0"), ELEMENT, 1},
                                                      {Key("Slot3"), ELEMENT, 5}}));
    seeds.Add("loadslot.bin", Seed(ActionIndex("LoadProfiles"), 0, -1, 0, "", {{Key("Slot"), ELEMENT, 1}}));
    seeds.Add("loadconfirm.bin", Seed(ActionIndex("LoadConfirm"), 0, -1, 0, "", {}));
    seeds.Add("deleteconfirm.bin", Seed(ActionIndex("DeleteConfirm"), 0, -1, 0, "", {}));
    seeds.Add("saveprofile.bin", Seed(ActionIndex("SaveProfile"), 0, -1, 0, "", {}));
    seeds.Add("name.bin", Seed(ActionIndex("PlayerNameToProfile"), 0, -1, 0, std::string(200, 'n'),
                               {{Key("Source"), ELEMENT, 0}, {Key("OnZeroLength"), PAGE, 1},
                                {Key("OnDuplicateName"), PAGE, 1}}));
    seeds.Add("namefrom.bin", Seed(ActionIndex("PlayerNameFromProfile"), 0, -1, 4, "", {{kTarget, ELEMENT, 1}},
                                   ProfileChanges({{0, 'A'}, {63, 'B'}})));
    seeds.Add("password.bin", Seed(ActionIndex("PasswordToProfile"), 0, -1, 0, "123456789",
                                   {{Key("Source"), ELEMENT, 0}, {Key("OnErrorLenght"), PAGE, 1},
                                    {Key("Confirm"), BOOL, 1}, {Key("OnMismatch"), PAGE, 0}}));
    seeds.Add("passwordcheck.bin", Seed(ActionIndex("PasswordCheck"), 0, -1, 0, "3520",
                                        {{Key("Source"), ELEMENT, 0}, {Key("OnMismatch"), PAGE, 1}}));
    seeds.Add("passwordchange.bin", Seed(ActionIndex("PasswordChange"), 0, -1, 0, "12", {{Key("Source"), ELEMENT, 0}}));
    seeds.Add("passworddelete.bin", Seed(ActionIndex("PasswordDelete"), 0, -1, 0, "", {}));
    seeds.Add("passwordoptions.bin", Seed(ActionIndex("PasswordOptions"), 0, -1, 0, "",
                                          {{Key("Button_Create"), ELEMENT, 3}, {Key("Button_Change"), ELEMENT, 3},
                                           {Key("Button_Delete"), ELEMENT, 3}, {Key("NewPass_Info"), ELEMENT, 1}}));
    seeds.Add("passwordneeded.bin", Seed(ActionIndex("IsPasswordNeeded"), 0, -1, 0, "",
                                         {{Key("Check_password_page"), BOOL, 1},
                                          {Key("PasswordCheck_LoadButton"), ELEMENT, 3}, {Key("Delete_confirm"), BOOL, 1},
                                          {Key("NextButton"), ELEMENT, 3}}));
    seeds.Add("createorskip.bin", Seed(ActionIndex("CreateOrSkipPassword"), 0, -1, 0, "",
                                       {{Key("Create_Password"), BOOL, 1}, {Key("Skip_Password"), BOOL, 1}}));
    seeds.Add("deletekey.bin", Seed(ActionIndex("DeleteKey"), 0, -1, 0, "7",
                                    {{Key("Delete_key"), ELEMENT, 3}, {Key("source"), ELEMENT, 0}}));
    // The activity, equipment and workout-menu buttons: levels on a button and a field (neither
    // checkable), the step toggled, a named profile (a challenge due) with the menu's buttons.
    seeds.Add("activity.bin", Seed(ActionIndex("SetActivityLevelButton"), 0, -1, 0, "",
                                   {{Key("Sedentary_button"), ELEMENT, 3}, {Key("Moderate_Button"), ELEMENT, 0},
                                    {Key("Active_Button"), ELEMENT, 5}, {Key("Next_Button"), ELEMENT, 3}}));
    seeds.Add("equipment.bin", Seed(ActionIndex("SetEquipmentButton"), 0, -1, 0, "",
                                    {{Key("Step_Button"), BOOL, 1}, {Key("HeartMonitor_button"), INTEGER, 1}}));
    seeds.Add("workoutmenu.bin", Seed(ActionIndex("SetWorkoutButton"), 0, -1, 4, "",
                                      {{Key("BWorkout"), ELEMENT, 3}, {Key("BPhysical"), ELEMENT, 6},
                                       {Key("BOutdoorActivities"), ELEMENT, 0}, {Key("BSpecialChallenge"), ELEMENT, 1},
                                       {Key("BExtraWorkout"), ELEMENT, 3}},
                                      ProfileChanges({{0, 'A'}})));
    // The body-part page: every part and none chosen, a check box among its buttons; the modes and turns
    // with keys of other kinds; element 7 Check, 4 Picture.
    const std::vector<std::vector<unsigned>> drawKeys = {
        {Key("Button0"), ELEMENT, 7}, {Key("Button1"), ELEMENT, 3}, {Key("Button2"), ELEMENT, 7},
        {Key("Next_button"), ELEMENT, 3}, {Key("txt_title_SS"), ELEMENT, 1}, {Key("txt_over"), ELEMENT, 1},
        {Key("Initial_Text_element"), ELEMENT, 1}, {kTarget, ELEMENT, 4}, {Key("Calendar_Page"), BOOL, 1}};
    seeds.Add("bodypartdraw.bin", Seed(ActionIndex("ShapeSelectorDraw"), 3, 5, 0, "", drawKeys));
    seeds.Add("bodypartnone.bin", Seed(ActionIndex("ShapeSelectorDraw"), 9, 8, 0, "", drawKeys));
    seeds.Add("bodypartmode.bin", Seed(ActionIndex("ShapeSelectorFunctionality"), 0, -1, 4, "",
                                       {{Key("New_Profile"), INTEGER, 1}, {Key("Calendar_Kelvrin"), BOOL, 1},
                                        {Key("New_Workout"), BOOL, 1}}, ProfileChanges({{220056 + 3, 0x7F}})));
    seeds.Add("bodypartenable.bin", Seed(ActionIndex("ShapeSelectorConfigure"), 0, -1, 0, "", {{Key("Enable"), BOOL, 1}}));
    seeds.Add("bodypartturn.bin", Seed(ActionIndex("ShapeSelectorRotate"), 0, -1, 2, "",
                                       {{Key("Angle"), FLOAT, 0xFFFF}, {Key("Negative"), TEXT, 1}}));
    seeds.Add("bodypartsave.bin", Seed(ActionIndex("ShapeSelectorSaveToProfile"), 0, -1, 0, "", {}));
    seeds.Add("bodyparthide.bin", Seed(ActionIndex("ShapeSelectorHide"), 0, -1, 0, "", {}));
    seeds.Add("bodypartpresentation.bin", Seed(ActionIndex("MeshSSPresentation"), 0, -1, 0, "", {}));
    // The body-scan pages: the buttons as elements, pages or missing; the scan for a profile that
    // has taken a physical challenge (the count at byte 218820, nine workouts at 146812) and one
    // that has not.
    seeds.Add("vscreen.bin", Seed(ActionIndex("VScreenPresentation"), 0, -1, 0, "", {}));
    seeds.Add("scanposition.bin", Seed(ActionIndex("MorphScanPresentation"), 0, -1, 0, "", {{Key("Skip_button"), ELEMENT, 3}}));
    seeds.Add("scanpositionpage.bin", Seed(ActionIndex("MorphScanPresentation"), 0, -1, 0, "", {{Key("Skip_button"), PAGE, 1}}));
    seeds.Add("scanback.bin", Seed(ActionIndex("MorphScanSetBackButton"), 0, -1, 0, "", {{Key("Back_button"), ELEMENT, 1}}));
    seeds.Add("scanbackmissing.bin", Seed(ActionIndex("MorphScanSetBackButton"), 0, -1, 0, "", {{Key("Back_button"), ELEMENT, 5}}));
    seeds.Add("morphscan.bin", Seed(ActionIndex("MorphScan"), 0, -1, 0, "", {}));
    seeds.Add("morphscantaken.bin", Seed(ActionIndex("MorphScan"), 0, -1, 4, "", {}, ProfileChanges({{146815, 9}, {218823, 1}})));
    // The challenge pages over a profile of five counted challenges, the first dated in December
    // and graded; the short month names from the field. Elements 0 Source, 1 Title, 2 L, 5 Nowhere.
    const std::vector<uint8_t> challenges = ProfileChanges({{218816 + 3, 5}, {146816 + 2 + 1, 12}, {146816 + 8 + 1, 31},
                                                            {146816 + 76, 0x3F}, {146816 + 77, 0x70}});
    seeds.Add("evolutionvalue.bin", Seed(ActionIndex("EvolutionPageValue"), 0, -1, 4, "",
                                         {{Key("Element_txt_4"), ELEMENT, 1}, {Key("Element_txt_Day1"), ELEMENT, 0}},
                                         challenges));
    seeds.Add("evolutionmonth.bin", Seed(ActionIndex("EvolutionPageMonth"), 0, -1, 4, "Dec",
                                         {{Key("Element_txt_Month3"), ELEMENT, 1}, {Key("Element_level_0"), ELEMENT, 5}},
                                         challenges));
    seeds.Add("evolutioncircles.bin", Seed(ActionIndex("EvolutionPageCircles"), 0, -1, 0, "",
                                           {{Key("Element_level_0"), ELEMENT, 3}, {Key("Element_point_2"), ELEMENT, 2}}));
    seeds.Add("challengepage.bin", Seed(ActionIndex("PhChEvolutionPage"), 0, -1, 4, "%s",
                                        {{Key("Element_txt"), ELEMENT, 1}, {Key("Element_txt_Day"), ELEMENT, 0},
                                         {Key("Element_txt_Month"), ELEMENT, 1}, {Key("Element_txt_Year"), PAGE, 0}},
                                        challenges));
    seeds.Add("addchallenge.bin", Seed(ActionIndex("AddPhysicalChallenge"), 0, -1, 4, "", {}, challenges));
    // A changed image that no longer reads (gender 7 at byte 100): the new profile plays.
    seeds.Add("profilebad.bin", Seed(ActionIndex("SetIntText"), 0, -1, 4, "", {{kTarget, ELEMENT, 0}, {Key("Integer"), INTEGER, 42}},
                                     ProfileChanges({{100, 7}})));
    // The statistics over a history whose count the save file gives out of range, and over kinds
    // without a body area; credits from lists past their kinds and lengths, saved.
    seeds.Add("deepstats.bin", Seed(ActionIndex("SetHistoricDeepStats"), 0, -1, 4, "",
                                    {{Key("Total_WO_completed"), ELEMENT, 1}, {Key("Average_Calories"), ELEMENT, 0},
                                     {Key("Preferred_Category"), ELEMENT, 1}, {Key("PreferCat_Average"), ELEMENT, 5},
                                     {Key("Global_Avg_Performance"), PAGE, 0}},
                                    ProfileChanges({{146808, 0x7F}, {146811, 0x05}, {220020 + 27, 9}})));
    seeds.Add("credit.bin", Seed(ActionIndex("WorkoutCredit"), 9, 7, 0, "",
                                 {{Key("CreditType_Listbox"), ELEMENT, 2}, {Key("CreditLength_Listbox"), ELEMENT, 2},
                                  {Key("Save"), BOOL, 1}}));
    seeds.Add("creditnone.bin", Seed(ActionIndex("WorkoutCredit"), 0, -1, 0, "",
                                     {{Key("CreditType_Listbox"), ELEMENT, 0}, {Key("CreditLength_Listbox"), ELEMENT, 2},
                                      {Key("Save"), BOOL, 1}}));
    seeds.Add("specialchallenge.bin", Seed(ActionIndex("SpecialChallenge"), 0, -1, 0, "",
                                           {{Key("Special_Challenge"), INTEGER, 0xFFFF}}));
}

FUZZ_TARGET(data, size) {
    if (size < 5 || size < 5u + data[4]) return;
    const size_t fieldLength = data[4];
    size_t at = 5 + fieldLength;
    const uint8_t* changes = nullptr;
    size_t changeCount = 0;
    if (data[3] & 4) {
        if (at >= size || size - at - 1 < 4u * data[at]) return;
        changeCount = data[at];
        changes = data + at + 1;
        at += 1 + 4 * changeCount;
    }
    const std::vector<uint8_t> package =
        Package(data[0], std::string(reinterpret_cast<const char*>(data + 5), fieldLength), data + at, size - at);
    if (package.empty()) return;
    FuzzHostFile("fuzz.mgb", package.data(), package.size());
    ToolMenuEngine engine;
    std::string error;
    if (!engine.Start(FuzzHostFolder(), error)) return;
    Registered();
    SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
    SorvoCorvane::SorvoManager* host = new SorvoCorvane::SorvoManager;
    host->m_poEngine = engine.Engine();
    host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(engine.Engine(), "");
    SorvoCorvane::SorvoManager::CreateSingleton(host);
    const sorvo::Package* loaded = host->m_poPackageLoader->LoadPackage("", "fuzz.mgb");
    sorvo::Page* page = loaded ? sorvo::cast<sorvo::Page>(loaded->FindArea(sorvo::Id::Hash("P_UTIL"))) : nullptr;
    sorvo::Action* action = page && page->GetActionExecuter() ? page->GetActionExecuter()->GetAction(0) : nullptr;
    if (action) {
        SetProfile(changes, changeCount);
        host->PushPage(page, false, 0);
        sorvo::Element* field = page->FindElement(sorvo::Id::Hash("Source"));
        sorvo::BasicString<unsigned short> text;
        for (size_t i = 0; i < fieldLength; ++i) text.push_back(data[5 + i]);
        SorvoCorvane::KelvrinActionHelper::SetElementText(field, text);
        sorvo::ListBox* list = SorvoCorvane::KelvrinActionHelper::GetListBox(page->FindElement(sorvo::Id::Hash("L")));
        if (list) {
            for (int i = 0; i < data[1]; ++i)
                list->AddItem(sorvo::StringUtil::ToUnicode(std::to_string(i).c_str()), nullptr);
            list->SetCurrentItem(static_cast<int8_t>(data[2]), true, true);
            list->SetWrapAround((data[3] & 1) != 0);
        }
        if (data[3] & 2) {
            sorvo::PageStack& stack = engine.Engine()->GetPageStack();
            stack.EnableControllerPointer(0, true);
            stack.MouseMove(sorvo::MouseInput(0, 0, sorvo::Vector2D<short>(kArrowX + 10, kArrowY + 10)));
        }
        // The body-part picker's chosen part and the part under the pointer: -1 to 8.
        CShapeSelectorMat& picker = host->GetShapeSelector();
        picker.m_iSelected = data[1] % 10 - 1;
        std::snprintf(picker.m_szOverName, sizeof picker.m_szOverName, "%s",
                      data[2] % 9 < 8 ? picker.m_aszPartNames[data[2] % 9] : "");
        if (data[3] & 8) {
            // The day page's date: any month and day of a year near today.
            TDatetime* date = SorvoCorvane::CalendarDate();
            date->m_usYear = static_cast<unsigned short>(2000 + data[1] % 64);
            date->m_usMonth = static_cast<unsigned short>(data[2] % 14);
            date->m_usDay = static_cast<unsigned short>(data[2] % 33);
            sorvo::Variant pointer;
            pointer.SetPointer(date);
            SorvoCorvane::KelvrinActionHelper::SetUserData("CalendarDate", pointer);
        }
        for (int run = 0; run < 2; ++run) {
            bool output = false;
            const sorvo::MouseInput none;
            // The page hooks: none may stop the event, but the ticks of the presentations, which keep
            // their Execute from ticks.
            const char* name = Registered()[data[0] % Registered().size()];
            if (action->OnEnter() || (action->OnTick(16) && !TakesTick(name)) || action->OnMouseUp(none) ||
                action->OnPostDraw())
                std::abort();
            // Every one lets the event go on but a refusal.
            if (action->Execute(nullptr, output) && !MayStop(Registered()[data[0] % Registered().size()])) std::abort();
        }
        if (data[3] & 8) {
            // A click on the first day button runs its handler, when the action made one.
            sorvo::PageStack& stack = engine.Engine()->GetPageStack();
            stack.EnableControllerPointer(0, true);
            const sorvo::MouseInput at(0, 1, sorvo::Vector2D<short>(kDayX + 4, kDayY + 4));
            stack.MouseMove(at);
            stack.MouseDown(at);
            stack.MouseUp(at);
        }
        if (list && (list->GetCurrentItem() < -1 || list->GetCurrentItem() >= list->GetItemCount())) std::abort();
    }
    delete host->m_poPackageLoader;
    host->m_poPackageLoader = nullptr;
    host->m_poEngine = nullptr;  // the engine goes with its owner
    SorvoCorvane::SorvoManager::DestroySingleton();
}
