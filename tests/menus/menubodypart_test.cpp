// The body-part page: each part's programmes on the three buttons, the choice recorded as the
// long-term goal or today's focus, the suggestion from today's calendar entry or the saved
// long-term part, the hover text, the quarter turns with their repeat, the model's frame scaled
// from the menu to the screen, the save into the profile and the mode set before the page opens.
//
// The page "P_BP" comes from the menu writer with the elements the actions name; the host's
// picker has no model here, so a test sets its selected part and the part under the pointer
// directly, as a click and a pointer would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "render/display/displaycontext.h"
#include "sdk/os/os_time.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "vision/visionhooks.h"
#include "workout/dates.h"
#include "workout/profile.h"

namespace menubodypart_test {

namespace {

using H = SorvoCorvane::KelvrinActionHelper;
using menuwriter::UserItem;

// The same folder in two spellings: Load writes the package with forward slashes under
// data/menus/common/, then opens it through this backslash prefix, so the two must change
// together.
constexpr const char* kBase = "data\\menus\\common\\";
// The turn button's position on the page. The repeat test aims the pointer 10 units inside it, so
// the button and that test share these two numbers.
constexpr int kTurnX = 500, kTurnY = 400;
// The index of a name here is the programme number: button 1 checked means programme 1. Shown and
// Checked report the same indices as digits.
constexpr const char* kButtons[] = {"Button0", "Button1", "Button2"};

// The texts the page names, each with its own words.
const std::pair<const char*, const char*> kTexts[] = {
    {"SSP_BURN", "Burn"},    {"SSP_STRENGTH", "Strength"}, {"SSP_TONE", "Tone"},     {"SSP_WEIGHT", "Weight loss"},
    {"SS_ARMS", "Arms"},     {"SS_BACK", "Back"},         {"SS_BREAST", "Chest"},   {"SS_GLUTES", "Glutes"},
    {"SS_LEGS", "Legs"},     {"SS_SHOULDER", "Shoulders"}, {"SS_STOMACH", "Stomach"}, {"SS_BELT", "Waist"}};

// The page's actions, in executer order.
const char* const kActions[] = {
    "ShapeSelectorDraw Button0=@Button0 Button1=@Button1 Button2=@Button2 Next_button=@Next_button "
    "txt_title_SS=@txt_title_SS txt_over=@txt_over Initial_Text_element=@Initial_Text_element Target=@Target",
    "ShapeSelectorFunctionality New_Profile=true",
    "ShapeSelectorFunctionality Calendar_Kelvrin=true",
    "ShapeSelectorFunctionality New_Workout=true",
    "ShapeSelectorFunctionality",
    "ShapeSelectorConfigure Enable=true",
    "ShapeSelectorConfigure Enable=false",
    "ShapeSelectorConfigure",
    "ShapeSelectorRotate Angle=45.0",
    "ShapeSelectorRotate Angle=10.0",
    "ShapeSelectorRotate Angle=0.0",
    "ShapeSelectorRotate Angle=45.0 Negative=true",
    "ShapeSelectorRotate",
    "ShapeSelectorRotate Angle=-30.0 Negative=true",
    "ShapeSelectorHide",
    "ShapeSelectorSaveToProfile",
    "MeshSSPresentation",
    "ShapeSelectorFunctionality New_Profile=1 New_Workout=1",
    "ShapeSelectorDraw",
};
// Names for the positions in kActions. Action(i) fetches by index alone, so an entry inserted in
// one list and not at the same place in the other makes the tests run the wrong action.
enum : unsigned int {
    kDraw, kNewProfile, kCalendar, kNewWorkout, kNoMode, kEnable, kDisable, kNoEnable, kTurn45, kTurn10, kTurn0,
    kTurnNegative, kTurnNoKeys, kTurnDoubleNegative, kHide, kSave, kPresentation, kIntegerKeys, kBareDraw
};

// One action: its class and KEY=VALUE words: @NAME an element of the page, true or false, a
// number with a point (a float) or a whole number.
void AddAction(menuwriter::PackageWriter& w, menuwriter::Executer& executer, int index, const std::string& line) {
    // The first word is the class name and the rest are read until the line runs out, so a line
    // with a class alone gives an action with no items at all. kNoMode, kNoEnable, kTurnNoKeys and
    // kBareDraw rely on that.
    std::istringstream words(line);
    std::string className, word;
    words >> className;
    menuwriter::Action& action = w.AddAction(executer, "a" + std::to_string(index), className);
    while (words >> word) {
        // The word is split at its first equals sign, and the form of the value picks the item's
        // type. "45.0" has a point and becomes a FLOAT, "true" a BOOL, and "1" an INT, which is
        // how kIntegerKeys gets keys of the wrong type. An empty value would reach std::stoi,
        // which throws.
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
        if (value[0] == '@')
            w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{w.Id("bp"), w.Id("P_BP"), w.Id(value.substr(1))},
                                                                      "Element"};
        else if (value == "true" || value == "false")
            w.AddItem(action.data, key, UserItem::BOOL).i = value == "true";
        else if (value.find('.') != std::string::npos)
            w.AddItem(action.data, key, UserItem::FLOAT).f = std::stof(value);
        else
            w.AddItem(action.data, key, UserItem::INT).i = std::stoi(value);
    }
}

// The page, its texts but those left out.
std::string Package(const std::vector<std::string>& missingTexts) {
    // The package name has to stay "bp", because the element links made in AddAction and the
    // instance links below both refer to it by that id.
    menuwriter::PackageWriter w("bp");
    const uint32_t self = w.Id("bp");
    menuwriter::Area& look = w.AddArea("B_STD", "Button");
    // Index 1 is the right edge and index 3 the bottom one, so this look is 100 wide and 40 high.
    // The left and top edges stay as the writer set them.
    look.box[1] = 100, look.box[3] = 40;
    menuwriter::Area& check = w.AddArea("C_STD", "CheckBox");
    check.box[1] = 40, check.box[3] = 40;
    menuwriter::Area& page = w.AddArea("P_BP", "Page");
    page.box[1] = 640, page.box[3] = 480;
    for (int i = 0; i < 3; ++i) {
        menuwriter::Element& button = w.AddElement(page, kButtons[i], "CheckBoxInstance");
        button.link = {true, "NoTimingStrategy", self, true, w.Id("C_STD"), false};
        // The buttons start at x 20, 80 and 140. The check box look is 40 wide, so a gap of 20 is
        // left between neighbours.
        button.keyframes[0].state.position[0] = static_cast<int16_t>(20 + 60 * i);
    }
    // Next_button and BTurnRight share the B_STD look and differ in name and position alone.
    // Position index 0 is x and index 1 is y.
    const auto instance = [&](const char* name, int16_t x, int16_t y) {
        menuwriter::Element& button = w.AddElement(page, name, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", self, true, w.Id("B_STD"), false};
        button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    };
    instance("Next_button", 20, 400);
    instance("BTurnRight", kTurnX, kTurnY);
    // Every text starts as "-", so a test can tell a text the action has not touched from one it
    // has set to empty.
    for (const char* text : {"txt_title_SS", "txt_over", "Initial_Text_element"}) w.AddElement(page, text, "Text").text = "-";
    menuwriter::State& frame = w.AddElement(page, "Target", "RectShape").keyframes[0].state;
    // The order is left, right, top, bottom: the frame runs from x 101 to 421 and from y 61 to
    // 301. The viewport test lists its numbers as left, top, right, bottom, so the middle two
    // change places there.
    frame.rect[0] = 101, frame.rect[1] = 421, frame.rect[2] = 61, frame.rect[3] = 301;
    page.caller.hasExecuter = true;
    // The actions are added in list order, which gives each one the index the enum names.
    for (size_t i = 0; i < std::size(kActions); ++i) AddAction(w, page.caller.executer, static_cast<int>(i), kActions[i]);
    w.SetStringTable("Common");
    for (const auto& text : kTexts)
        if (std::find(missingTexts.begin(), missingTexts.end(), text.first) == missingTexts.end())
            w.AddString(text.first, text.second);
    return menutest::PackageBytes(w);
}

// A file-level variable, because the hook is a plain function pointer and a lambda that captured a
// fixture member could not be converted to one.
bool g_coachInCentre = false;

// The fixture does not open the page by itself: each test calls Load first, with the texts it
// wants left out, and until then page and draw are null. Tests then drive the draw action directly
// through Initialize, OnEnter, OnTick and OnPostDraw, and the other actions through Run.
class BodyPart : public menutest::DiscHostTest {
protected:
    BodyPart() : DiscHostTest(false) {}
    void SetUp() override {
        // Fixes the host's calendar, so that "today" in PlanToday and in the suggestions does not
        // depend on the day the tests are run.
        OSHostSetCalendarBase(2009, 6, 15);
        Profile().SetToDefaults();
        // The mode flags and the recorded choice are static members and outlive a test, so each
        // test has to start by clearing them or it would inherit the choice of the one before.
        H::m_bIsLongTermGoal = false;
        H::m_bIsKelvrinCalendar = false;
        H::m_eShapeSelectorWhim = H::m_eShapeSelectorLongTerm = 0;
        H::m_iShapeSelectorLongTermGoalPart = H::m_iShapeSelectorLongTermGoalProgram = 0;
        g_coachInCentre = false;
        CVisionHooks::ms_pfnSetCoachInCenter = [](bool centre) { g_coachInCentre = centre; };
    }
    void TearDown() override {
        // The hook is static too. It is cleared here so that later tests in the same program do
        // not call this file's lambda.
        CVisionHooks::ms_pfnSetCoachInCenter = nullptr;
        Profile().SetToDefaults();
        StopHost();
    }
    // A reference to the live profile, not a copy, so what a test writes here is what the actions
    // read, and what an action saves is seen here at once.
    static CProfile& Profile() { return *H::GetCurrentProfile(); }

    // The package is written and the action classes are registered before the page is pushed,
    // since the cast of action 0 succeeds only if the engine made the class from these
    // registrations. An ASSERT that fails in here leaves Load alone and not the calling test,
    // which would then go on with null pointers.
    void Load(const std::vector<std::string>& missingTexts = {}) {
        disc.Write("data/menus/common/bp.mgb", Package(missingTexts));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        SorvoCorvane::InstallBodyPartActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        ASSERT_TRUE(PushPage(kBase, "bp.mgb", "P_BP", package, page));
        draw = sorvo::cast<SorvoCorvane::ActionShapeSelectorDraw>(Action(kDraw));
        ASSERT_NE(draw, nullptr);
    }
    sorvo::Action* Action(unsigned int i) const { return page->GetActionExecuter()->GetAction(i); }
    void Run(unsigned int i) {
        bool output = false;
        EXPECT_FALSE(Action(i)->Execute(nullptr, output)) << "the event's later actions run";
    }
    CShapeSelectorMat& Picker() { return host->GetShapeSelector(); }
    sorvo::Element* Named(const char* name) const { return page->FindElement(sorvo::Id::Hash(name)); }
    sorvo::Checkable* Button(int i) const { return sorvo::cast<sorvo::Checkable>(Named(kButtons[i])); }
    sorvo::Focusable* Next() const { return sorvo::cast<sorvo::Focusable>(Named("Next_button")); }
    // Each 16-bit unit is cut down to one char. That is enough for the plain ASCII words in
    // kTexts, but an accented text would not compare properly.
    std::string TextOf(const char* name) const {
        std::string out;
        for (unsigned short unit : H::GetElementText(Named(name))) out.push_back(static_cast<char>(unit));
        return out;
    }
    // The page shows the part the player clicked and the pointer is over `over` (-1 none).
    void Tick(int clicked, int over = -1) {
        Picker().m_iSelected = clicked;
        // The name under the pointer comes from the picker's own table, so it matches what the
        // action looks up. snprintf returns the length it wanted to write, not the length that
        // fitted, which is how the check below notices a name cut short.
        const int iLength = std::snprintf(Picker().m_szOverName, sizeof Picker().m_szOverName, "%s",
                                          over >= 0 ? Picker().m_aszPartNames[over] : "");
        ASSERT_LT(iLength, static_cast<int>(sizeof Picker().m_szOverName)) << "the part's whole name";
        EXPECT_FALSE(draw->OnTick(16));
    }
    // A button outside 0 to 2 matches none of them, so CheckOnly(-1) clears all three. The action
    // sees the change at its next tick.
    void CheckOnly(int button) {
        for (int i = 0; i < 3; ++i) Button(i)->SetChecked(i == button);
    }
    // Which buttons show, as "012" digits.
    std::string Shown() const {
        // Buttons 0 and 1 visible give "01", and none visible gives an empty string.
        std::string out;
        for (int i = 0; i < 3; ++i)
            if (Named(kButtons[i])->IsVisible()) out += static_cast<char>('0' + i);
        return out;
    }
    std::string Checked() const {
        std::string out;
        for (int i = 0; i < 3; ++i)
            if (Button(i)->IsChecked()) out += static_cast<char>('0' + i);
        return out;
    }
    // A workout of the focus today in the profile's calendar.
    void PlanToday(int focus) {
        // AddWorkout is not handed a focus: the entry takes it from the profile's m_eTodayWhim.
        // The wanted focus is therefore put there for the call and the old one restored after it,
        // so planning a workout does not look like a choice made by the player.
        const eWhim saved = Profile().m_eTodayWhim;
        Profile().m_eTodayWhim = static_cast<eWhim>(focus);
        Profile().m_oCalendar.AddWorkout(iGetJulianDay(), 4, false);
        Profile().m_eTodayWhim = saved;
    }

    sorvo::Package* package = nullptr;
    sorvo::Page* page = nullptr;
    SorvoCorvane::ActionShapeSelectorDraw* draw = nullptr;
};

// Part 8 stands for no part chosen. Goals and focuses are indexed by button. For the shoulders,
// button 0 (Strength) records goal 2 or focus 3 and button 1 (Tone) goal 5 or focus 6. The focus
// is one more than the goal in each row but the waist, whose goal 0 goes with focus 2.
TEST_F(BodyPart, EachPartOffersItsProgrammesWithTheirGoalAndFocus) {
    Load();
    EXPECT_EQ(draw->m_iShownPart, 8) << "after Initialize";
    const struct {
        int part;
        const char* name;
        std::vector<const char*> captions;
        std::vector<int> goals, focuses;
    } rows[] = {
        {0, "Legs", {"Burn", "Strength", "Tone"}, {1, 4, 5}, {2, 5, 6}},
        {1, "Glutes", {"Burn", "Strength", "Tone"}, {1, 4, 5}, {2, 5, 6}},
        {2, "Stomach", {"Burn", "Strength"}, {1, 3}, {2, 4}},
        {3, "Chest", {"Burn", "Strength"}, {1, 2}, {2, 3}},
        {4, "Shoulders", {"Strength", "Tone"}, {2, 5}, {3, 6}},
        {5, "Arms", {"Burn", "Strength"}, {1, 2}, {2, 3}},
        {6, "Waist", {"Weight loss"}, {0}, {2}},
        {7, "Back", {"Strength", "Tone"}, {3, 5}, {4, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Tick(row.part);
        // The number of captions is the number of buttons shown: two captions cut "012" down to
        // "01".
        EXPECT_EQ(Shown(), std::string("012").substr(0, row.captions.size()));
        for (size_t i = 0; i < row.captions.size(); ++i) EXPECT_EQ(TextOf(kButtons[i]), row.captions[i]);
        EXPECT_EQ(TextOf("txt_title_SS"), row.name);
        EXPECT_TRUE(Named("txt_title_SS")->IsVisible());
        EXPECT_FALSE(Named("Initial_Text_element")->IsVisible());
        // The row before left its last button checked, so this also shows that a change of part
        // drops the old check.
        EXPECT_FALSE(Next()->IsEnabled()) << "no programme checked yet";
        for (int i = 0; i < static_cast<int>(row.captions.size()); ++i) {
            // A check is recorded by the tick that follows it, not by SetChecked. The same button
            // is ticked once under each mode, because the flag decides whether the goal or the
            // focus is written.
            CheckOnly(i);
            H::m_bIsLongTermGoal = true;
            Tick(row.part);
            EXPECT_EQ(H::m_eShapeSelectorLongTerm, row.goals[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(H::m_iShapeSelectorLongTermGoalProgram, i);
            EXPECT_EQ(H::m_iShapeSelectorLongTermGoalPart, row.part);
            H::m_bIsLongTermGoal = false;
            Tick(row.part);
            EXPECT_EQ(H::m_eShapeSelectorWhim, row.focuses[static_cast<size_t>(i)]) << i;
            EXPECT_TRUE(Next()->IsEnabled());
        }
    }
    // A hidden button checked counts for nothing: the waist's only programme is the first.
    Tick(6);
    CheckOnly(2);
    Tick(6);
    EXPECT_FALSE(Next()->IsEnabled());
}

TEST_F(BodyPart, AnotherPartStartsTheChoiceOverAndNoPartShowsTheInvitation) {
    Load();
    Tick(2);
    CheckOnly(1);
    Tick(2);
    ASSERT_TRUE(Next()->IsEnabled());
    // The stomach's second programme is Strength, whose focus is 4.
    EXPECT_EQ(H::m_eShapeSelectorWhim, 4);
    Tick(0);
    EXPECT_EQ(Checked(), "");
    EXPECT_FALSE(Next()->IsEnabled());
    EXPECT_EQ(draw->m_iShownPart, 0);

    H::m_bIsLongTermGoal = true;
    // Set to 2 so that the 0 expected after the tick must have been written by the action.
    H::m_iShapeSelectorLongTermGoalProgram = 2;
    Tick(8);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(Named("txt_title_SS")->IsVisible());
    EXPECT_TRUE(Named("Initial_Text_element")->IsVisible());
    EXPECT_EQ(H::m_iShapeSelectorLongTermGoalProgram, 0);
    EXPECT_EQ(H::m_iShapeSelectorLongTermGoalPart, 8);
    EXPECT_EQ(draw->m_iShownPart, 8);
    // -1 is none as well, but leaves the programme alone.
    H::m_iShapeSelectorLongTermGoalProgram = 2;
    Tick(-1);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(Named("Initial_Text_element")->IsVisible());
    EXPECT_EQ(H::m_iShapeSelectorLongTermGoalProgram, 2);
    EXPECT_EQ(draw->m_iShownPart, -1);
    EXPECT_EQ(host->m_iScanDisplay, 2) << "the model is drawn this frame";
}

TEST_F(BodyPart, ThePartsNameFollowsThePointerOverOtherParts) {
    Load();
    // The rows build on one another and cannot be reordered. Hovering the clicked part hides the
    // text but still sets it to "Legs", and the next row, with nothing hovered, hides it and
    // leaves "Legs" in place. The first row still has the page's own "-".
    const struct {
        int clicked, over;
        bool shown;
        const char* text;
    } rows[] = {{8, -1, false, "-"}, {8, 5, true, "Arms"}, {0, 3, true, "Chest"}, {0, 0, false, "Legs"},
                {3, -1, false, "Legs"}, {-1, 7, true, "Back"}};
    for (const auto& row : rows) {
        Tick(row.clicked, row.over);
        EXPECT_EQ(Named("txt_over")->IsVisible(), row.shown) << row.clicked << " " << row.over;
        EXPECT_EQ(TextOf("txt_over"), row.text) << row.clicked << " " << row.over;
    }
}

TEST_F(BodyPart, AMissingTextLeavesItsCaptionOrNameEmpty) {
    Load({"SSP_TONE", "SS_LEGS"});
    Tick(0, 1);
    // The missing caption does not hide its button: the legs keep all three, the last with no
    // words on it.
    EXPECT_EQ(Shown(), "012");
    EXPECT_EQ(TextOf("Button0"), "Burn");
    EXPECT_EQ(TextOf("Button2"), "");
    EXPECT_EQ(TextOf("txt_title_SS"), "");
    EXPECT_TRUE(Named("txt_title_SS")->IsVisible());
    EXPECT_EQ(TextOf("txt_over"), "Glutes");
    Tick(1, 0);
    EXPECT_EQ(TextOf("txt_title_SS"), "Glutes");
    // This text held "Glutes" after the first tick, so a missing text empties the element and does
    // not leave the old name standing.
    EXPECT_EQ(TextOf("txt_over"), "");
}

TEST_F(BodyPart, TodaysCalendarFocusSuggestsAPartAndProgramme) {
    Load();
    // Focuses 2 to 5 lead to a part and programme that would record the same focus: 4 gives the
    // stomach's second button, which is focus 4 in the first test's table. Focuses 6 and 1 both
    // fall back to the chest's first programme, which records focus 2.
    const struct {
        int focus, part, programme;
    } rows[] = {{2, 3, 0}, {3, 3, 1}, {4, 2, 1}, {5, 0, 1}, {6, 3, 0}, {1, 3, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.focus);
        // A new calendar for each row, so that today's entry is this row's and not one left by an
        // earlier row.
        Profile().m_oCalendar = CCalendar();
        PlanToday(row.focus);
        // Button 2 is checked and Next enabled beforehand. No row suggests programme 2, so a check
        // left behind would show up in Checked.
        CheckOnly(2);
        Next()->Enable(true);
        draw->Initialize();
        EXPECT_FALSE(draw->OnEnter());
        EXPECT_EQ(draw->m_iShownPart, row.part);
        EXPECT_EQ(Checked(), std::string(1, static_cast<char>('0' + row.programme)));
        EXPECT_TRUE(Button(row.programme)->IsSelected(0));
        EXPECT_EQ(Shown(), "") << "the next tick shows them";
        EXPECT_FALSE(Next()->IsEnabled());
        // No row expects -2, so both values must have been written by the call.
        int part = -2, programme = -2;
        SorvoCorvane::SuggestionFromFocus(row.focus, part, programme);
        EXPECT_EQ(part, row.part);
        EXPECT_EQ(programme, row.programme);
    }
    // The suggestion's programme counts once the part shows.
    Tick(3);
    // The last row suggested part 3, the part now clicked. It is therefore no change of part, the
    // suggested check on button 0 survives the tick, and the chest's Burn is recorded as focus 2.
    EXPECT_TRUE(Next()->IsEnabled());
    EXPECT_EQ(H::m_eShapeSelectorWhim, 2);
}

TEST_F(BodyPart, OnlyTodaysEntryOrThePlanningsSavedPartIsSuggested) {
    Load();
    Profile().m_iLongTermGoalPart = 5;
    Profile().m_iLongTermGoalProgram = 1;
    // The saved part 5 needs both flags; a long-term choice outside the calendar suggests nothing,
    // even with a workout planned today. Without the long-term flag, today's focus 3 gives part 3
    // and programme 1, and the calendar flag alone gives nothing.
    const struct {
        bool longTerm, calendar, plannedToday;
        int shown;
        const char* checked;
    } rows[] = {
        {false, false, false, 8, ""}, {false, true, false, 8, ""}, {true, false, true, 8, ""},
        {true, true, false, 5, "1"},  {true, true, true, 5, "1"},  {false, false, true, 3, "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.longTerm) + std::to_string(row.calendar) + std::to_string(row.plannedToday));
        Profile().m_oCalendar = CCalendar();
        // When nothing is planned today an entry for tomorrow is added instead, so those rows also
        // show that another day's workout is not taken for today's.
        if (row.plannedToday) PlanToday(3);
        else Profile().m_oCalendar.AddWorkout(iGetJulianDay() + 1, 4, false);
        H::m_bIsLongTermGoal = row.longTerm;
        H::m_bIsKelvrinCalendar = row.calendar;
        CheckOnly(-1);
        draw->Initialize();
        draw->OnEnter();
        EXPECT_EQ(draw->m_iShownPart, row.shown);
        EXPECT_EQ(Checked(), row.checked);
    }
    // A saved programme outside the buttons suggests the part alone.
    Profile().m_iLongTermGoalProgram = 7;
    // Button 1 is still checked from the last row and Initialize is not called again, so the empty
    // result below shows that OnEnter itself clears the old check.
    H::m_bIsLongTermGoal = H::m_bIsKelvrinCalendar = true;
    draw->OnEnter();
    EXPECT_EQ(draw->m_iShownPart, 5);
    EXPECT_EQ(Checked(), "");
}

TEST_F(BodyPart, TheModeIsSetBeforeThePageOpens) {
    Load();
    // A new workout turns the long-term choice off unless a challenge is due, and it clears the
    // calendar flag either way. An action without keys leaves the mode as the one before set it,
    // and so does one whose keys are integers instead of booleans.
    const struct {
        std::vector<unsigned int> actions;
        bool challengeDue, longTerm, calendar;
    } rows[] = {
        {{kNewProfile}, false, true, false},
        {{kCalendar}, false, true, true},
        {{kNewProfile, kNewWorkout}, false, false, false},
        {{kCalendar, kNewWorkout}, true, true, false},
        {{kNewProfile, kNoMode}, false, true, false},
        {{kNewWorkout, kNoMode}, false, false, false},
        {{kNewProfile, kIntegerKeys}, false, true, false},
    };
    Profile().m_bVisitor = 0;  // a guest never takes a challenge
    for (const auto& row : rows) {
        // Starts from the opposite of the expected value, so a row cannot pass with an action that
        // does nothing.
        H::m_bIsLongTermGoal = !row.longTerm;
        H::m_bIsKelvrinCalendar = true;
        // A count of 0 physical challenges makes one due, and a count of 1 does not.
        Profile().m_iTotalPhysChal = row.challengeDue ? 0 : 1;
        for (unsigned int action : row.actions) Run(action);
        EXPECT_EQ(H::m_bIsLongTermGoal, row.longTerm) << row.actions.back();
        EXPECT_EQ(H::m_bIsKelvrinCalendar, row.calendar) << row.actions.back();
    }
}

TEST_F(BodyPart, TheChoiceIsSavedAsTheLongTermGoalOrTodaysFocus) {
    Load();
    // Goal 4, part 1 and programme 1 belong together: the glutes' Strength. The focus 6 set beside
    // them must stay out of the profile while the long-term flag is on.
    H::m_eShapeSelectorLongTerm = 4, H::m_iShapeSelectorLongTermGoalPart = 1, H::m_iShapeSelectorLongTermGoalProgram = 1;
    H::m_eShapeSelectorWhim = 6;
    Profile().m_eTodayWhim = WHIM_YOGA;
    H::m_bIsLongTermGoal = true;
    Run(kSave);
    EXPECT_EQ(Profile().m_iLongTermGoal, 4);
    EXPECT_EQ(Profile().m_iLongTermGoalPart, 1);
    EXPECT_EQ(Profile().m_iLongTermGoalProgram, 1);
    EXPECT_EQ(Profile().m_eTodayWhim, WHIM_YOGA);

    Profile().SetToDefaults();
    // A copy taken before the save, so the long-term fields are compared with whatever the
    // defaults are and no default value is written into the test.
    const CProfile before = Profile();
    H::m_bIsLongTermGoal = false;
    Run(kSave);
    EXPECT_EQ(static_cast<int>(Profile().m_eTodayWhim), 6);
    EXPECT_EQ(Profile().m_iLongTermGoal, before.m_iLongTermGoal);
    EXPECT_EQ(Profile().m_iLongTermGoalPart, before.m_iLongTermGoalPart);
    EXPECT_EQ(Profile().m_iLongTermGoalProgram, before.m_iLongTermGoalProgram);
}

TEST_F(BodyPart, ATurnIsAQuarterTurnByTheSignAlone) {
    Load();
    // Only a positive angle turns upwards; 0 or no angle turns down, and Negative flips the sign,
    // so -30 with Negative turns up. The size is ignored. The current angle is shifted by 360
    // where the path would cross the end: from 300 the target 390 becomes 30 and the current angle
    // -60, still 90 apart. Going down from 0, the target is 270 and the current angle 360.
    const struct {
        unsigned int action;
        int from, target, current;
        bool increasing;
    } rows[] = {
        {kTurn45, 0, 90, 0, true},        {kTurn10, 0, 90, 0, true},       {kTurn0, 180, 90, 180, false},
        {kTurnNoKeys, 180, 90, 180, false}, {kTurnNegative, 90, 0, 90, false}, {kTurnDoubleNegative, 0, 90, 0, true},
        {kTurn45, 300, 30, -60, true},    {kTurn45, 270, 360, 270, true},  {kTurn0, 0, 270, 360, false},
        {kTurn10, 360, 90, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.action) + " from " + std::to_string(row.from));
        // Makes the picker ready again after the previous row's turn, which would otherwise block
        // this one. The angle is set after it, because enabling starts from the front.
        Picker().Enable(true);
        Picker().m_iAngle = row.from;
        Run(row.action);
        EXPECT_FALSE(Picker().m_bReady);
        EXPECT_TRUE(Picker().m_bRotating);
        EXPECT_EQ(Picker().m_bPositive, row.increasing);
        EXPECT_EQ(Picker().m_iTargetAngle, row.target);
        EXPECT_EQ(Picker().m_iAngle, row.current);
        // A turn asked for while one is in progress is ignored.
        Run(kTurnNegative);
        // In the first row a second turn that was obeyed would head down from 0 to 270, so an
        // unchanged target of 90 shows that it was dropped.
        EXPECT_EQ(Picker().m_iTargetAngle, row.target);
        EXPECT_EQ(Picker().m_bPositive, row.increasing);
    }
    EXPECT_FALSE(host->bIsRepeatArmed()) << "nothing hovered: no repeat";
}

TEST_F(BodyPart, AHeldTurnButtonRepeatsAboutOnceASecond) {
    Load();
    sorvo::PageStack& stack = engine.Engine()->GetPageStack();
    stack.EnableControllerPointer(0, true);
    // The point (510, 410) lies inside the button, which covers 100 by 40 from (500, 400). The
    // pointer has to be enabled first and the hover in place before the turn runs, because the
    // repeat is armed for the hovered element.
    stack.MouseMove(sorvo::MouseInput(0, 0, sorvo::Vector2D<short>(kTurnX + 10, kTurnY + 10)));
    ASSERT_EQ(page->GetHoverElement(0), sorvo::cast<sorvo::Focusable>(Named("BTurnRight")));
    Run(kTurn45);
    ASSERT_TRUE(host->bIsRepeatArmed());
    EXPECT_EQ(host->m_poRepeatTarget, sorvo::cast<sorvo::Focusable>(Named("BTurnRight")));
    EXPECT_EQ(host->m_uiRepeatInterval, 1000u);
    EXPECT_EQ(host->m_uiRepeatMinInterval, 1000u);
    EXPECT_EQ(host->m_uiRepeatStep, 1u);
    EXPECT_EQ(host->m_uiRepeatElapsed, 0u);
    // An armed repeat is left as it is.
    host->m_uiRepeatInterval = 123;
    // Without this the second turn would be ignored as one in progress, and the unchanged interval
    // would say nothing about the repeat.
    Picker().Enable(true);
    Run(kTurn10);
    EXPECT_EQ(host->m_uiRepeatInterval, 123u);
}

TEST_F(BodyPart, TheModelsFrameIsScaledFromTheMenuToTheScreen) {
    Load();
    const int savedWidth = SCR_WIDTH, savedHeight = SCR_HEIGHT;
    // x is scaled by width / 640 and y by height / 480, and the fraction is cut off, not rounded:
    // 101 * 854 / 640 is 134.8 and gives 134, and 301 * 528 / 480 is 331.1 and gives 331.
    const struct {
        int width, height, left, top, right, bottom;
    } rows[] = {{640, 480, 101, 61, 421, 301}, {854, 480, 134, 61, 561, 301}, {854, 528, 134, 67, 561, 331}};
    for (const auto& row : rows) {
        SCR_WIDTH = row.width, SCR_HEIGHT = row.height;
        EXPECT_FALSE(draw->OnPostDraw());
        const E3D_CRect& viewport = Picker().m_oViewport;
        EXPECT_EQ(viewport.left, row.left) << row.width;
        EXPECT_EQ(viewport.top, row.top) << row.width;
        EXPECT_EQ(viewport.right, row.right) << row.width;
        EXPECT_EQ(viewport.bottom, row.bottom) << row.width;
    }
    // The screen size is global, so the old values go back for the tests that follow.
    SCR_WIDTH = savedWidth, SCR_HEIGHT = savedHeight;
    // Without a frame the picker keeps its viewport.
    Picker().m_oViewport.Set(1, 2, 3, 4);
    EXPECT_FALSE(sorvo::cast<SorvoCorvane::ActionShapeSelectorDraw>(Action(kBareDraw))->OnPostDraw());
    EXPECT_EQ(Picker().m_oViewport.left, 1);
    // Set takes a width and height after the corner, so the bottom edge is 2 + 4 = 6.
    EXPECT_EQ(Picker().m_oViewport.bottom, 6);
}

TEST_F(BodyPart, EnablingStartsFromTheFrontAndDisablingForgetsTheHit) {
    Load();
    // An action without the Enable key behaves as one with Enable=false.
    const struct {
        unsigned int action;
        bool enabled;
    } rows[] = {{kEnable, true}, {kDisable, false}, {kNoEnable, false}};
    for (const auto& row : rows) {
        // The picker starts in the opposite state, with a turn under way, a part selected and a
        // part name in the last hit, so each expected value below shows either a reset or
        // something deliberately kept.
        Picker().m_bEnabled = !row.enabled;
        Picker().m_iAngle = 90, Picker().m_bReady = false, Picker().m_bRotating = true, Picker().m_bPositive = false;
        Picker().m_iSelected = 3;
        std::snprintf(Picker().m_oNearest.szName, sizeof Picker().m_oNearest.szName, "arms");
        g_coachInCentre = true;
        Run(row.action);
        EXPECT_EQ(Picker().m_bEnabled, row.enabled) << row.action;
        EXPECT_EQ(Picker().GetSelectedClickedItem(), 8);
        EXPECT_FALSE(g_coachInCentre);
        // Disabling leaves the angle at 90 and the picker not ready; the selection is dropped and
        // the coach moved out of the centre in both cases.
        EXPECT_EQ(Picker().m_iAngle, row.enabled ? 0 : 90);
        EXPECT_EQ(Picker().m_bReady, row.enabled);
        EXPECT_EQ(std::string(Picker().m_oNearest.szName), row.enabled ? "arms" : "");
    }
    Run(kHide);
    // The loop left the flag false, so the hide action must have called the hook with true.
    EXPECT_TRUE(g_coachInCentre);
    EXPECT_TRUE(Action(kPresentation)->OnTick(16)) << "its Execute does not run on ticks";
}

}  // namespace

}  // namespace menubodypart_test
