// The calendar's month and day pages: the colour of each day, when the month buttons step, the
// month arithmetic, the day number's text from a package's format, and the date conversions the
// pages rely on.
#include <gtest/gtest.h>

#include <string>

#include "progress/calendarpages.h"
#include "workout/dates.h"

namespace {

using namespace SorvoCorvane;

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
    EXPECT_STREQ(kCalendarMaterials[CAL_CURRENT_DONE], "cal_Current_done");
    EXPECT_STREQ(kCalendarMaterials[CAL_DONE], "cal_done");
}

TEST(CalendarMonthGrid, NextMonthStepsUpToTodayThenOnlyTowardTheLatestEntry) {
    const int t = iGetJulianDayOfDate(2026, 12, 1);
    const int next = iGetJulianDayOfDate(2027, 1, 1);
    const int later = iGetJulianDayOfDate(2027, 3, 1);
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

TEST(CalendarMonthGrid, StepsCrossTheYear) {
    const struct {
        int year, month;
        bool forward;
        int toYear, toMonth;
    } cases[] = {{2026, 12, true, 2027, 1}, {2026, 1, false, 2025, 12}, {2026, 5, true, 2026, 6}, {2026, 5, false, 2026, 4}};
    for (const auto& c : cases) {
        TDatetime date = {};
        date.m_usYear = static_cast<unsigned short>(c.year), date.m_usMonth = static_cast<unsigned short>(c.month);
        date.m_usDay = 9;
        StepCalendarMonth(date, c.forward);
        EXPECT_EQ(date.m_usYear, c.toYear);
        EXPECT_EQ(date.m_usMonth, c.toMonth);
        EXPECT_EQ(date.m_usDay, 9);
    }
}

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
    EXPECT_EQ(FormatCalendarDay(nullptr, 31), "31");
}

TEST(CalendarDayNumber, TheInverseGivesBackEveryDayFrom1900To2100) {
    int checked = 0;
    for (int year = 1900; year <= 2100; ++year)
        for (int month = 1; month <= 12; ++month) {
            const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            for (int day = 1; day <= iGetDaysPerMonth(month - 1, leap); ++day) {
                int y = 0, m = 0, d = 0;
                const int number = iGetJulianDayOfDate(year, month, day);
                GetDateOfJulianDay(number, &y, &m, &d);
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << number;
                ++checked;
            }
        }
    EXPECT_EQ(checked, iGetJulianDayOfDate(2101, 1, 1) - iGetJulianDayOfDate(1900, 1, 1));
}

}  // namespace
