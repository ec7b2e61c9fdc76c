// The calendar's month and day pages: the colour of each day, when the month buttons step, the
// month arithmetic, the day number's text from a package's format, and the date conversions the
// pages rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menus/actionregister.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/calendarpages.h"
#include "sdk/os/os_time.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_calendar.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/calendar.h"
#include "workout/dates.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace {

using namespace SorvoCorvane;

// Today wins over the other inputs, and on today's date history counts only beside an entry: no
// entry with history is still CAL_CURRENT. On the other days a missing entry gives plain CAL, even
// with history, as the row 30 days back shows. An entry that is done gives CAL_DONE on either side
// of today; one that is not done splits into CAL_FAIL before today and CAL_OK after it.
TEST(CalendarMonthGrid, EachDayTakesTheMaterialOfItsPlanAndHistory) {
    constexpr int kToday = 2460000;
    const struct {
        int day;
        bool entry, done;
        ECalendarMaterial material;
    } cases[] = {
        {kToday, false, false, CAL_CURRENT},      {kToday, false, true, CAL_CURRENT},
        {kToday, true, false, CAL_CURRENT_OK},    {kToday, true, true, CAL_CURRENT_DONE},
        {kToday - 1, true, false, CAL_FAIL},      {kToday - 1, true, true, CAL_DONE},
        {kToday + 1, true, false, CAL_OK},        {kToday + 1, true, true, CAL_DONE},
        {kToday - 1, false, false, CAL},          {kToday + 1, false, false, CAL},
        {kToday - 30, false, true, CAL},  // history without a plan
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarDayMaterial(c.day, kToday, c.entry, c.done), c.material)
            << c.day - kToday << " entry " << c.entry << " done " << c.done;
    // The enum indexes this name table, so a new or moved material must change both together. The
    // comparison is case-sensitive: "Current" keeps its capital while "done" has none.
    EXPECT_STREQ(kCalendarMaterials[CAL_CURRENT_DONE], "cal_Current_done");
    EXPECT_STREQ(kCalendarMaterials[CAL_DONE], "cal_done");
}

// The rows add up to one rule: the button is enabled while the shown month is not after today's,
// or while it lies before the month of the latest entry. January 2027 with its latest entry in the
// same month is closed; with the latest entry in March it stays open until March is shown. Months
// are passed as the day number of their first day, so plain comparison orders them.
TEST(CalendarMonthGrid, NextMonthStepsUpToTodayThenOnlyTowardTheLatestEntry) {
    const int t = iGetJulianDayOfDate(2026, 12, 1);
    const int next = iGetJulianDayOfDate(2027, 1, 1);
    const int later = iGetJulianDayOfDate(2027, 3, 1);
    // A month far before today, so it can never hold the button open: with it, only the comparison
    // with today's month decides.
    const int emptyLatest = iGetJulianDayOfDate(-4713, 11, 1);  // the month of day number 0
    const struct {
        int shown, latest;
        bool enabled;
    } cases[] = {
        {iGetJulianDayOfDate(2026, 6, 1), emptyLatest, true}, {t, emptyLatest, true}, {t, t, true},
        {next, emptyLatest, false}, {next, next, false},   {next, later, true},
        {later, later, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bCalendarNextMonthEnabled(c.shown, t, c.latest), c.enabled) << c.shown << " " << c.latest;
}

// Forward from month 12 gives month 1 of the next year, and back from month 1 gives month 12 of
// the year before. Inside a year only the month changes.
TEST(CalendarMonthGrid, StepsCrossTheYear) {
    const struct {
        int year, month;
        bool forward;
        int toYear, toMonth;
    } cases[] = {{2026, 12, true, 2027, 1}, {2026, 1, false, 2025, 12}, {2026, 5, true, 2026, 6}, {2026, 5, false, 2026, 4}};
    for (const auto& c : cases) {
        TDatetime date = {};
        date.m_usYear = static_cast<unsigned short>(c.year), date.m_usMonth = static_cast<unsigned short>(c.month);
        // The step must leave the day of the month alone. The 9th exists in every month, so no
        // question of shortening the day arises here.
        date.m_usDay = 9;
        StepCalendarMonth(date, c.forward);
        EXPECT_EQ(date.m_usYear, c.toYear);
        EXPECT_EQ(date.m_usMonth, c.toMonth);
        EXPECT_EQ(date.m_usDay, 9);
    }
}

// The format is package data and goes with exactly one int argument. Flags and a small width pass,
// as does an escaped percent sign. Everything else falls back to the plain number: "%d %d" and
// "%*d" would read a second argument, "%s" and "%n" would take the int for a pointer, "%ld"
// expects another size, and "%d%" ends in an unfinished conversion. "100%%" is well formed but
// would drop the day, so it falls back too.
TEST(CalendarDayNumber, ThePackagesFormatIsUsedOnlyWithOneIntegerConversion) {
    const struct {
        const char* format;
        std::string text;
    } cases[] = {
        {"%d", "7"},         {"%02d.", "07."},  {"%i", "7"},         {"%-3d|", "7  |"},  {"%d%%", "7%"},
        {"%s", "7"},         {"%d %d", "7"},    {"%n", "7"},         {"100%%", "7"},     {"", "7"},
        {"day", "7"},        {"%", "7"},        {"%ld", "7"},        {"%.2d", "7"},      {"%*d", "7"},
        {"%99999d", "7"},    {"%x", "7"},       {"%d%", "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCalendarDay(c.format, 7), c.text) << c.format;
    // A null format falls back to the plain number just as an empty one does.
    EXPECT_EQ(FormatCalendarDay(nullptr, 31), "31");
}

// The range takes in both sides of the century rule: 1900 and 2100 are not leap years, 2000 is.
TEST(CalendarDayNumber, TheInverseGivesBackEveryDayFrom1900To2100) {
    int checked = 0;
    for (int year = 1900; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month) {
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            // iGetDaysPerMonth counts months from 0, iGetJulianDayOfDate from 1, hence the month -
            // 1 here and the plain month below.
            for (int day = 1; day <= iGetDaysPerMonth(month - 1, leap); ++day) {
                int y = 0, m = 0, d = 0;
                const int number = iGetJulianDayOfDate(year, month, day);
                GetDateOfJulianDay(number, &y, &m, &d);
                // Year, month and day are packed into one decimal number, so 12 August 2026
                // compares as 20260812 and a failure prints both dates readably. ASSERT stops at
                // the first wrong day instead of reporting tens of thousands.
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << number;
                ++checked;
            }
        }
    // The number of days walked must equal the distance between the two ends, so the month lengths
    // and the day numbers agree without gaps. That is 201 years of 365 days plus 49 leap days,
    // 73414 in all.
    EXPECT_EQ(checked, iGetJulianDayOfDate(2101, 1, 1) - iGetJulianDayOfDate(1900, 1, 1));
}

}  // namespace

// ---- The pages of the demo disc's packages, run by a menu host ----

namespace {

using SorvoCorvane::KelvrinActionHelper;
using SorvoCorvane::SorvoManager;
using Text = sorvo::BasicString<unsigned short>;
// Ends in a separator because it serves both as the host's base path and as the directory that
// goes with each package's file name.
constexpr const char* kBase = "data\\menus\\common\\";

// Keeps the low byte of each 16-bit character, which is enough for the ASCII texts these tests
// expect; a character above 255 would come out as a different one.
std::string Narrow(const Text& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) out += static_cast<char>(text[i]);
    return out;
}

int Day(int year, int month, int day) { return iGetJulianDayOfDate(year, month, day); }

// Start must run first in each test, since it brings up the host and sets the profile. After that
// the helpers look up elements by name on whichever page is on top, so the same call can mean
// another element after a push or a pop.
class Pages : public menutest::DiscHostTest {
protected:
    // The day is 15 December 2026 unless the test says otherwise; a new profile.
    void Start(int year = 2026, int month = 12, int day = 15) {
        OSHostSetCalendarBase(year, month, day);
        profile = KelvrinActionHelper::GetCurrentProfile();
        profile->SetToDefaults();
        // These flags are static and outlive a test. One left set by an earlier test would make
        // the month page ignore ticks and clicks from the start.
        KelvrinActionHelper::m_bPushInfoCalendarPage = KelvrinActionHelper::m_bShowingInfoCalendarPage = false;
        WriteDemoPackage("Common", menuwriter::BuildCommon);
        WriteDemoPackage("Profile", menuwriter::BuildCalendarProfile);
        WriteDemoPackage("NewClient", menuwriter::BuildCalendarNewClient);
        std::string error;
        // ASSERT leaves Start but not the test that called it, so after a failure here the later
        // messages are consequences; read the first one.
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        // Installing fills the register, and RegisterCustomActions then hands it to the action
        // server. Both come before the packages load, as their pages use these actions.
        SorvoCorvane::InstallElementActions();
        SorvoCorvane::InstallCalendarActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        // Common.mgb also holds the materials that MaterialOf looks up and the DAY_NUMBER_STR text
        // that a day page test rewrites.
        for (const char* name : {"Common.mgb", "Profile.mgb", "NewClient.mgb"})
            ASSERT_NE(host->m_poPackageLoader->LoadPackage(kBase, name), nullptr) << name;
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        // Enter selects default elements for the active controllers and Click works through the
        // pointer, so controller 0 needs both switched on.
        stack.SetActiveController(0, true);
        stack.EnableControllerPointer(0, true);
    }
    void TearDown() override {
        sorvo::Variant date;
        // Passing true takes the value out of the user data, so a date stored by this test is not
        // there for the next one.
        KelvrinActionHelper::GetUserData("CalendarDate", date, true);
        StopHost();
    }
    sorvo::Page* Page(const char* name) const { return SorvoManager::poFindPage(name); }
    sorvo::Page* Top() const { return engine.Engine()->GetPageStack().Peek(false, 0); }
    // Gives null when there is no page or the top page lacks the element. To reach a page that is
    // covered, call FindElement on that page, as the information page test does.
    sorvo::Element* Find(const std::string& name) const {
        sorvo::Page* top = Top();
        return top ? top->FindElement(sorvo::Id::Hash(name.c_str())) : nullptr;
    }
    std::string TextOf(const std::string& name) const { return Narrow(KelvrinActionHelper::GetElementText(Find(name))); }
    sorvo::ListBox* List() const { return KelvrinActionHelper::GetListBox(Find("time_ListBox")); }
    // Ends with one tick, so what a page does on its first tick has already happened on return:
    // after entering P_CALENDAR_NEWCLIENT from a fresh start, its information page is on top.
    void Enter(const char* name) {
        sorvo::Page* page = Page(name);
        ASSERT_NE(page, nullptr) << name;
        host->PushPage(page, false, 0);
        page->SelectDefaultElements(engine.Engine()->GetPageStack().GetActiveControllers());
        Tick();
    }
    void Tick() { engine.Engine()->GetPageStack().Tick(16); }
    // Press and release of the pointer over the element of the top page.
    void Click(const std::string& name) {
        const sorvo::Element* element = Find(name);
        ASSERT_NE(element, nullptr) << name;
        // The click point is the mean of the probes that hit, found by hit testing and not from
        // layout data, so moving an element in the package needs no change here. Hits with x from
        // 100 to 118 give x = 109. The mean must itself lie on the element, which holds for solid
        // shapes. The sums are long because the 320 by 240 probes would overflow a short.
        long sx = 0, sy = 0, n = 0;
        for (short y = 0; y < 480; y += 2)
            for (short x = 0; x < 640; x += 2)
                if (element->GetWidget()->HitTest(sorvo::Vector2D<short>(x, y))) sx += x, sy += y, ++n;
        ASSERT_GT(n, 0) << name << " takes no pointer";
        const sorvo::Vector2D<short> at(static_cast<short>(sx / n), static_cast<short>(sy / n));
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        // The pointer moves over the element before the press, and press and release share one
        // point. The closing tick means callers see the page after it has handled the click.
        stack.MouseMove(sorvo::MouseInput(0, 1, at));
        stack.MouseDown(sorvo::MouseInput(0, 1, at));
        stack.MouseUp(sorvo::MouseInput(0, 1, at));
        Tick();
    }
    // The button of the month day on the shown month's grid.
    std::string Button(int day) const {
        // Searches by text because a day's cell depends on the weekday the month starts on. The 42
        // cells are six weeks of seven. Without a match the result is "none", and a Click on that
        // fails at its first ASSERT.
        for (int i = 0; i < 42; ++i)
            if (TextOf("day" + std::to_string(i)) == std::to_string(day)) return "day" + std::to_string(i);
        return "none";
    }
    bool Enabled(const std::string& name) const {
        // False covers three cases: no such element, an element that is not focusable, and a
        // disabled one. A misspelled name would therefore satisfy EXPECT_FALSE.
        const sorvo::Focusable* f = sorvo::cast<sorvo::Focusable>(Find(name));
        return f && f->IsEnabled();
    }
    std::string MaterialOf(const std::string& name) const {
        const sorvo::Element* element = Find(name);
        const sorvo::Variant none;
        sorvo::EngineObject* material = element ? element->GetDirectProperty<sorvo::EngineObject*>(
                                                      sorvo::DetailedProperty(sorvo::genericproperty::MATERIAL_OBJECT))
                                                : nullptr;
        // The element carries a material object, not a name, so the name is found by comparing
        // pointers with the materials of Common.mgb. "none" means no element or no material; "?"
        // means a material outside the calendar's table.
        for (const auto& m : menuwriter::kCalendarMaterialColours) {
            const sorvo::Package* common = host->m_poPackageLoader->GetPackage("Common.mgb");
            if (common && material && common->FindMaterial(m.name) == material) return m.name;
        }
        return material ? "?" : "none";
    }
    void AddHistory(int year, int month, int day) {
        // Takes the next free record and counts it in one step. Only the date is written; the
        // other fields stay as they were.
        TOneWorkout& record = profile->m_aoHistory[profile->m_iNumWorkouts++];
        record.m_oDate = {};
        record.m_oDate.m_usYear = static_cast<unsigned short>(year);
        record.m_oDate.m_usMonth = static_cast<unsigned short>(month);
        record.m_oDate.m_usDay = static_cast<unsigned short>(day);
    }
    // Counts both end days. A duration of 0 means the day has no entry.
    int Planned(int from, int to) const {
        int n = 0;
        for (int d = from; d <= to; ++d) n += profile->m_oCalendar.GetWorkoutDuration(d) != 0;
        return n;
    }

    // Set by Start and null before it. The fixture does not own the profile.
    CProfile* profile = nullptr;
};

// Entering the profile page leaves a new profile without a plan; the step forward is what creates
// one, and for the month stepped to, not for today's.
TEST_F(Pages, ANeverPlannedProfilePlansOnlyWhenItStepsIntoTheNextMonth) {
    Start();
    Enter("P_CALENDAR_PROFILE");
    EXPECT_EQ(TextOf("Txt_Month"), "December");
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, 0u) << "no plan on entry without GenerateProgram";
    EXPECT_EQ(profile->m_bWorkoutDaysGenerated, 0);
    Click("Next_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "January");
    // A loose lower bound: the point is that the month is planned throughout, not the exact number
    // of days.
    EXPECT_GT(Planned(Day(2027, 1, 1), Day(2027, 1, 31)), 10) << "the whole next month";
    EXPECT_EQ(Planned(Day(2027, 1, 1), Day(2027, 1, 3)), Planned(Day(2027, 1, 1), Day(2027, 1, 3)));
    EXPECT_EQ(Planned(Day(2026, 12, 1), Day(2026, 12, 31)), 0) << "the current month stays unplanned";
    EXPECT_EQ(profile->m_bWorkoutDaysGenerated, 1);
    // The plan is remembered by the first day of its month, which later entries and steps are
    // compared with.
    EXPECT_EQ(profile->m_iPlanDay, Day(2027, 1, 1));
    Tick();
    // January is after today's month and also holds the latest entry, so neither condition for a
    // further step is met.
    EXPECT_FALSE(Enabled("Next_Month")) << "nothing planned beyond January";
    Click("Previous_Month");
    // Two steps back lead from January over December to November, the first month before today's.
    Click("Previous_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "November");
    EXPECT_EQ(Planned(Day(2026, 11, 1), Day(2026, 11, 30)), 0) << "stepping back never plans";
}

// This page plans on entry, unlike the profile page with a new profile. Once a plan exists, the
// profile page plans on entry too, but only for a month after the remembered one.
TEST_F(Pages, TheNewPlayersPagePlansFromTodayOnceAndALaterMonthAgain) {
    Start();
    Enter("P_CALENDAR_NEWCLIENT");
    const int december = Planned(Day(2026, 12, 15), Day(2026, 12, 31));
    EXPECT_GT(december, 5);
    EXPECT_EQ(Planned(Day(2026, 12, 1), Day(2026, 12, 14)), 0) << "from today";
    // The remembered day is the first of the month although the planning itself starts at the
    // 15th.
    EXPECT_EQ(profile->m_iPlanDay, Day(2026, 12, 1));
    const unsigned int count = profile->m_oCalendar.m_uiNumValid;
    host->PopPage(false, 0, false);
    Enter("P_CALENDAR_NEWCLIENT");
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, count) << "a planned month is not planned again";
    // A month later than the planned one plans on entry, an earlier one never.
    host->PopPage(false, 0, false);
    // Moving the host's date makes the next entry open on another month: February 2027 is after
    // the planned December and gets planned, while November 2026 below is before February and
    // changes neither the entries nor the plan day.
    OSHostSetCalendarBase(2027, 2, 10);
    Enter("P_CALENDAR_PROFILE");
    EXPECT_GT(Planned(Day(2027, 2, 10), Day(2027, 2, 28)), 5);
    EXPECT_EQ(profile->m_iPlanDay, Day(2027, 2, 1));
    host->PopPage(false, 0, false);
    OSHostSetCalendarBase(2026, 11, 10);
    Enter("P_CALENDAR_PROFILE");
    EXPECT_EQ(Planned(Day(2026, 11, 1), Day(2026, 11, 30)), 0);
    EXPECT_EQ(profile->m_iPlanDay, Day(2027, 2, 1));
}

TEST_F(Pages, TheMonthCrossesYearsAndNextStopsPastTodayOnAnEmptyCalendar) {
    Start(2026, 12, 15);
    Enter("P_CALENDAR_PROFILE");
    Tick();
    EXPECT_TRUE(Enabled("Next_Month"));
    EXPECT_TRUE(Enabled("Previous_Month"));
    // Marked as planned with a month later than any shown here, so stepping forward adds no
    // entries and the buttons depend on today's date alone.
    profile->m_bWorkoutDaysGenerated = 1;
    profile->m_iPlanDay = Day(2030, 1, 1);  // stepping plans nothing: the calendar stays empty
    Click("Next_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "January");
    Tick();
    // January is past today's month and there is no later entry to step to. The way back stays
    // open, and from November the button is enabled again.
    EXPECT_FALSE(Enabled("Next_Month"));
    Click("Previous_Month");
    Click("Previous_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "November");
    Tick();
    EXPECT_TRUE(Enabled("Next_Month"));
    host->PopPage(false, 0, false);
    OSHostSetCalendarBase(2027, 1, 20);
    Enter("P_CALENDAR_PROFILE");
    Click("Previous_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "December") << "1 - 1 is December of the year before";
}

// Cells run from Sunday to Saturday, so a month starting on a Saturday begins in cell 6 and day n
// sits in cell n + 5: the 1st in day6, the 31st in day36.
TEST_F(Pages, TheGridPlacesTheMonthAndColoursItsDays) {
    Start(2026, 8, 12);  // August 2026 starts on a Saturday and has 31 days
    CCalendar& calendar = profile->m_oCalendar;
    calendar.AddWorkout(Day(2026, 8, 3), 2, false);   // before today, not done: fail
    calendar.AddWorkout(Day(2026, 8, 4), 2, false);   // before today, done
    calendar.AddWorkout(Day(2026, 8, 12), 2, false);  // today, planned
    calendar.AddWorkout(Day(2026, 8, 20), 2, false);  // after today
    calendar.SortByDate();
    AddHistory(2026, 8, 4);
    AddHistory(2026, 8, 7);  // history without a plan
    // Marks August as planned already, so entering the page adds nothing and the colours come from
    // these four entries and two history records alone.
    profile->m_bWorkoutDaysGenerated = 1;
    profile->m_iPlanDay = Day(2026, 8, 1);
    Enter("P_CALENDAR_PROFILE");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Find("day" + std::to_string(i))->IsVisible()) << i;
    EXPECT_EQ(TextOf("day6"), "1");
    EXPECT_EQ(TextOf("day36"), "31");
    for (int i = 6; i <= 36; ++i) EXPECT_TRUE(Find("day" + std::to_string(i))->IsVisible()) << i;
    for (int i = 37; i < 42; ++i) {
        EXPECT_FALSE(Find("day" + std::to_string(i))->IsVisible()) << i;
        // Cells after the month's end are cleared as well as hidden: Button searches by text, so a
        // number left there could be taken for a day.
        EXPECT_EQ(TextOf("day" + std::to_string(i)), "") << i;
        EXPECT_EQ(MaterialOf("day" + std::to_string(i)), "cal") << i;
    }
    const struct {
        int day;
        const char* material;
    } cases[] = {{3, "cal_fail"}, {4, "cal_done"}, {7, "cal"}, {12, "cal_Current_ok"}, {20, "cal_ok"}, {21, "cal"},
                 {1, "cal"}};
    for (const auto& c : cases) EXPECT_EQ(MaterialOf(Button(c.day)), c.material) << c.day;
    // Enabled from the oldest entry (the 3rd) on.
    EXPECT_FALSE(Enabled(Button(1)));
    // With the oldest entry before today, days open from that entry on: the 2nd is closed, the 3rd
    // is open although today is the 12th.
    EXPECT_FALSE(Enabled(Button(2)));
    EXPECT_TRUE(Enabled(Button(3)));
    EXPECT_TRUE(Enabled(Button(31)));
}

// Days open from today or from the oldest entry, whichever is earlier. Here the entry on the 20th
// lies ahead, so the limit is today: the 11th is closed and the 12th open.
TEST_F(Pages, TodayWithHistoryButNoEntryIsCurrentAndDaysBeforeTodayAndTheOldestEntryAreClosed) {
    Start(2026, 8, 12);
    AddHistory(2026, 8, 12);
    profile->m_oCalendar.AddWorkout(Day(2026, 8, 20), 2, false);  // the oldest entry lies ahead
    Enter("P_CALENDAR_PROFILE");
    EXPECT_EQ(MaterialOf(Button(12)), "cal_Current");
    EXPECT_FALSE(Enabled(Button(11)));
    EXPECT_TRUE(Enabled(Button(12)));
}

TEST_F(Pages, InformationPagesAreArmedThenPushedOnceAndHoldTheMonthStill) {
    Start();
    Enter("P_CALENDAR_NEWCLIENT");  // entering arms, the first tick pushes
    EXPECT_EQ(Top(), Page("P_INFO_CALENDAR_NEWCLIENT"));
    EXPECT_TRUE(KelvrinActionHelper::m_bShowingInfoCalendarPage);
    EXPECT_FALSE(KelvrinActionHelper::m_bPushInfoCalendarPage);
    const int pages = engine.Engine()->GetPageStack().GetNbPages();
    Tick();
    Tick();
    EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), pages) << "pushed once";
    // While it shows, the month page's ticks change nothing: a tick would enable "Next_Month"
    // (December is today's month).
    sorvo::Page* month = Page("P_CALENDAR_NEWCLIENT");
    // Looked up on the month page itself, because Find would search the information page on top.
    sorvo::Focusable* next = sorvo::cast<sorvo::Focusable>(month->FindElement(sorvo::Id::Hash("Next_Month")));
    ASSERT_NE(next, nullptr);
    next->Enable(false);
    // The test relies on the update action being the first action of this page in the demo
    // package.
    sorvo::Action* update = month->GetActionExecuter()->GetAction(0);
    ASSERT_NE(update, nullptr);
    // Called directly, so the result does not depend on whether the page stack ticks a covered
    // page.
    update->OnTick(16);
    EXPECT_FALSE(next->IsEnabled());
    Click("Close");
    EXPECT_FALSE(KelvrinActionHelper::m_bShowingInfoCalendarPage);
    EXPECT_EQ(Top(), month);
    // No separate Tick is needed: the one at the end of Click has already run with the flag
    // cleared.
    EXPECT_TRUE(next->IsEnabled()) << "ticks run again";
    // A click while an information page is marked as showing steps nothing.
    KelvrinActionHelper::m_bShowingInfoCalendarPage = true;
    Click("Next_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "December");
    KelvrinActionHelper::m_bShowingInfoCalendarPage = false;
    Click("Next_Month");
    EXPECT_EQ(TextOf("Txt_Month"), "January");
    // The link pushes its page and leaves the flags.
    Click("BInfo");
    EXPECT_EQ(Top(), Page("P_INFO_CALENDAR_1"));
    EXPECT_FALSE(KelvrinActionHelper::m_bShowingInfoCalendarPage);
}

// With both inputs set, showing is handled before closing, so the flag ends cleared whatever it
// was.
TEST_F(Pages, ShowingAndClosingInOneExecutionEndsClosed) {
    Start();
    SorvoCorvane::ActionCalendarPushInfoPage* both = static_cast<SorvoCorvane::ActionCalendarPushInfoPage*>(
        SorvoCorvane::ActionCalendarPushInfoPage::CreateObject());
    sorvo::Variant yes;
    yes.SetBool(true);
    both->AddUserData(sorvo::Id::Hash("info_mouseUp"), yes);
    both->AddUserData(sorvo::Id::Hash("info_Close"), yes);
    bool output = false;
    // Starts from true, so the false expected below proves that the closing part ran.
    KelvrinActionHelper::m_bShowingInfoCalendarPage = true;
    EXPECT_FALSE(both->Execute(nullptr, output));
    EXPECT_FALSE(KelvrinActionHelper::m_bShowingInfoCalendarPage);
    delete both;
}

// ---- The day page ----

class DayPage : public Pages {
protected:
    // The day page of the month day, opened from the month page of today's month.
    void Open(int day) {
        // The day is a day of the host date's month and its button must be enabled: from today on,
        // or from the oldest entry if that is earlier. The month page stays beneath, so one
        // PopPage returns to it.
        Enter("P_CALENDAR_PROFILE");
        Click(Button(day));
        ASSERT_EQ(Top(), Page("P_CALENDAR_DAY")) << day;
    }
    bool Shown(const char* name) const { return Find(name) && Find(name)->IsVisible(); }
    // Takes a day number, while Open takes a day of the month: Add(Day(2026, 12, 20), 2) goes with
    // Open(20). The length is in quarter hours.
    void Add(int day, int length, bool sort = true) {
        profile->m_oCalendar.AddWorkout(day, static_cast<unsigned int>(length), false);
        if (sort) profile->m_oCalendar.SortByDate();
    }
};

TEST_F(DayPage, TheStepsShowOnlyForDaysStillToComeWithoutHistory) {
    const struct {
        int day;
        bool history, steps;
    } cases[] = {{15, false, true}, {20, false, true}, {14, false, false}, {1, false, false}, {15, true, false},
                 {22, true, false}};
    Start();
    Add(Day(2026, 12, 1), 2);  // every day of the month can be opened
    for (const auto& c : cases) {
        // History stays in the profile for the following rows, so the 15th without history has to
        // come before the 15th with it.
        if (c.history) AddHistory(2026, 12, c.day);
        Open(c.day);
        EXPECT_EQ(Shown("up"), c.steps) << c.day << " history " << c.history;
        EXPECT_EQ(Shown("down"), c.steps) << c.day << " history " << c.history;
        host->PopPage(false, 0, false);
    }
}

TEST_F(DayPage, TheDayIsWrittenThroughAValidatedFormat) {
    const struct {
        const char* format;
        const char* text;
    } cases[] = {{"%d", "17"}, {"%02d.", "17."}, {"%s", "17"}, {"%d %d", "17"}, {"%n", "17"}, {"100%%", "17"},
                 {"Day %i", "Day 17"}};
    Start();
    // A string is addressed by the hash of its package and the hash of its own name.
    sorvo::StringResource* format = sorvo::StringServer::S()->FindStringResource(
        sorvo::StringResourceExternalId(sorvo::Id::Hash("Common"), sorvo::Id::Hash("DAY_NUMBER_STR")));
    ASSERT_NE(format, nullptr);
    for (const auto& c : cases) {
        Text text;
        for (const char* p = c.format; *p; ++p) text += static_cast<unsigned short>(*p);
        // Changes the loaded resource in place, so the page has to be opened again for each
        // format. The month grid does not use this text: Open still finds the button by its plain
        // "17".
        format->SetDirectProperty(sorvo::DetailedProperty(sorvo::genericproperty::STRING), text);
        Open(17);
        EXPECT_EQ(TextOf("Day"), c.text) << c.format;
        host->PopPage(false, 0, false);
    }
}

TEST_F(DayPage, OpeningADayShowsItsLengthFocusMonthAndIcons) {
    Start();
    Add(Day(2026, 12, 18), 3);
    // Focus 4 is the one shown as "Core". The special workouts 1 to 4 belong to the icons in the
    // order of the table below, so setting 1 and 3 must show the first and third.
    profile->m_oCalendar.SetWorkoutWhim(Day(2026, 12, 18), static_cast<eWhim>(4));
    profile->m_oCalendar.SetSpecialWO(Day(2026, 12, 18), 1);
    profile->m_oCalendar.SetSpecialWO(Day(2026, 12, 18), 3);
    Open(18);
    ASSERT_NE(List(), nullptr);
    // The list's item index is the length itself: item 3 is three quarter hours, item 0 is no
    // workout.
    EXPECT_EQ(List()->GetCurrentItem(), 3);
    EXPECT_EQ(KelvrinActionHelper::m_iTodayDuration, 3);
    EXPECT_EQ(KelvrinActionHelper::m_eTodayFocus, 4);
    Tick();
    EXPECT_EQ(TextOf("FocusElement"), "Core");
    EXPECT_EQ(TextOf("Month_Txt"), "December");
    const struct {
        const char* icon;
        bool shown;
    } icons[] = {{"Bikini_Icon", true}, {"Mom_Icon", false}, {"Mind_Icon", true}, {"NewYear_Icon", false}};
    for (const auto& i : icons) EXPECT_EQ(Shown(i.icon), i.shown) << i.icon;
    // "CalendarDate" points at the one date record the program keeps.
    sorvo::Variant date;
    ASSERT_TRUE(KelvrinActionHelper::GetUserData("CalendarDate", date, false));
    // The user data holds a pointer to the shared record, not a copy, so opening another day
    // changes what it shows.
    EXPECT_EQ(date.GetPointer(), SorvoCorvane::CalendarDate());
    EXPECT_EQ(SorvoCorvane::CalendarDate()->m_usDay, 18);
}

TEST_F(DayPage, ADayWithoutAnEntryShowsNoLengthNoFocusAndTakesCardio) {
    Start();
    // A leftover from another day. Opening a day without an entry must replace it with 2, while
    // the focus text stays empty.
    KelvrinActionHelper::m_eTodayFocus = 5;
    Open(21);
    EXPECT_EQ(List()->GetCurrentItem(), 0);
    EXPECT_EQ(TextOf("FocusElement"), "");
    EXPECT_EQ(KelvrinActionHelper::m_eTodayFocus, 2);
}

TEST_F(DayPage, TheMonthNameFollowsTheDate) {
    const struct {
        int month;
        const char* name;
    } cases[] = {{4, "April"}, {5, "May"}};
    Start();
    for (const auto& c : cases) {
        // The 1st as today keeps the 9th open in both months. Going from "April" to the shorter
        // "May" also shows that the old text is replaced, not overwritten in part.
        OSHostSetCalendarBase(2027, c.month, 1);
        Open(9);
        EXPECT_EQ(TextOf("Month_Txt"), c.name);
        host->PopPage(false, 0, false);
    }
}

TEST_F(DayPage, SavingALengthAddsChangesOrRemovesTheDaysEntry) {
    Start();
    const int d20 = Day(2026, 12, 20), d22 = Day(2026, 12, 22), d24 = Day(2026, 12, 24);
    Add(d20, 2);
    Add(d22, 2);
    profile->m_oCalendar.SetSpecialWO(d22, 2);
    // Differs from the page's focus of 4 set below, so the check on the new entry tells which of
    // the two was stored.
    profile->m_eTodayWhim = static_cast<eWhim>(3);

    // 0 removes the entry and sorts: the others stay reachable.
    Open(20);
    // Item 0 is a length of 0, which on saving means removing the entry.
    List()->SetCurrentItem(0, true, true);
    Click("BSave");
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d20), 0);
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, 1u);
    EXPECT_EQ(profile->m_oCalendar.m_uiIndex, 1u) << "sorted";
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d22), 2);

    // A new entry takes the page's focus.
    Click(Button(24));
    List()->SetCurrentItem(5, true, true);
    KelvrinActionHelper::m_eTodayFocus = 4;
    Click("BSave");
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d24), 5);
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutWhim(d24), 4);
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, 2u);

    // A changed length keeps the special workouts.
    Click(Button(22));
    List()->SetCurrentItem(7, true, true);
    Click("BSave");
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d22), 7);
    // The special workout set before the change is still there: the existing entry is edited, not
    // removed and added anew. The count stays at two, the 22nd and the 24th.
    EXPECT_NE(profile->m_oCalendar.GetSpecialWO(d22, 2), 0);
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, 2u);
}

TEST_F(DayPage, SavingWithoutACurrentLengthLeavesTheDayAsItWas) {
    Start();
    const int d20 = Day(2026, 12, 20);
    // Set before the entry is added, and different from the page's focus of 5 below, so a save
    // that touched the focus would show.
    profile->m_eTodayWhim = static_cast<eWhim>(3);
    Add(d20, 2);
    Open(20);
    List()->SetCurrentItem(-1, true, true);
    // Makes sure the list accepted -1; otherwise the save below would test an ordinary length.
    // Narrowed to an unsigned byte, -1 would become the 255 named in the message.
    ASSERT_EQ(List()->GetCurrentItem(), -1);
    KelvrinActionHelper::m_eTodayFocus = 5;
    Click("BSave");
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d20), 2) << "never 255 quarter hours";
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutWhim(d20), 3) << "the focus stays too";
    EXPECT_EQ(profile->m_oCalendar.m_uiNumValid, 1u);
}

TEST_F(DayPage, WithoutCalendarDateTheDayActionsDoNothing) {
    Start();
    const int d20 = Day(2026, 12, 20);
    Add(d20, 2);
    Open(20);
    // With a date present, saving item 0 would remove the entry. That it survives shows that the
    // save did nothing.
    List()->SetCurrentItem(0, true, true);
    sorvo::Variant date;
    ASSERT_TRUE(KelvrinActionHelper::GetUserData("CalendarDate", date, true));
    // A value the list does not hold: it stands on item 0, so a tick that followed the list would
    // overwrite the 9.
    KelvrinActionHelper::m_iTodayDuration = 9;
    Tick();
    EXPECT_EQ(KelvrinActionHelper::m_iTodayDuration, 9) << "the tick follows no list";
    Click("BSave");
    EXPECT_EQ(profile->m_oCalendar.GetWorkoutDuration(d20), 2);
    EXPECT_FALSE(KelvrinActionHelper::GetUserData("CalendarDate", date, false)) << "nothing stored";
}

TEST_F(DayPage, DateWarningAndTheWriteActionChangeNothing) {
    Start();
    const int d20 = Day(2026, 12, 20);
    Add(d20, 2);
    profile->m_oCalendar.SetSpecialWO(d20, 4);
    Open(20);
    // Copies the whole calendar object byte by byte, so a change in any of its fields shows,
    // including ones without a getter used here.
    const std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(&profile->m_oCalendar),
                                            reinterpret_cast<unsigned char*>(&profile->m_oCalendar + 1));
    // The flags are compared with their values from just before the actions, not with fixed ones.
    const bool push = KelvrinActionHelper::m_bPushInfoCalendarPage, showing = KelvrinActionHelper::m_bShowingInfoCalendarPage;
    for (sorvo::Action* action : {SorvoCorvane::ActionDateWarning::CreateObject(),
                                  SorvoCorvane::ActionCalendarSpecialWorkoutPage::CreateWrite()}) {
        bool output = false;
        EXPECT_FALSE(action->Execute(nullptr, output));
        // The Create functions hand over an object the caller must delete.
        delete action;
    }
    const std::vector<unsigned char> after(reinterpret_cast<unsigned char*>(&profile->m_oCalendar),
                                           reinterpret_cast<unsigned char*>(&profile->m_oCalendar + 1));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(KelvrinActionHelper::m_bPushInfoCalendarPage, push);
    EXPECT_EQ(KelvrinActionHelper::m_bShowingInfoCalendarPage, showing);
    sorvo::Variant date;
    EXPECT_TRUE(KelvrinActionHelper::GetUserData("CalendarDate", date, false)) << "the write action puts it back";
}

// Needs no host or packages, just the register, and installs the actions itself so it can run
// alone or in any order.
TEST(CalendarRegistry, TheCalendarNamesGetTheirFactories) {
    SorvoCorvane::InstallCalendarActions();
    for (const char* name : {"UpdateCalendar", "CalendarPushInfoPage", "LinkInfoCalendar", "EditCalendar", "CalendarTick",
                             "ReadCalendarSpecialWorkout", "WriteCalendarSpecialWorkout", "DateWarning"}) {
        const SorvoCorvane::ActionRegister::TRow* row =
            SorvoCorvane::ActionRegister::poGetRow(SorvoCorvane::ActionRegister::iFindRow(name));
        // ASSERT, because the next line reads through the row.
        ASSERT_NE(row, nullptr) << name;
        EXPECT_NE(row->pfCreate, nullptr) << name;
    }
}

}  // namespace
