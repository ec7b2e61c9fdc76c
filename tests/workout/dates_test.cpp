// Dates: Julian day numbers, days of the week, month lengths and the console's calendar.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "sdk/os/os.h"
#include "tests/support/test_support.h"
#include "workout/dates.h"

namespace {

class Dates : public ::testing::Test {
protected:
    void SetUp() override { OSHostSetFixedStep(true); }
    void TearDown() override { OSHostSetFixedStep(false); }
};

TEST_F(Dates, FirstOfJanuary2000) {
    EXPECT_EQ(iGetJulianDayOfDate(2000, 1, 1), 2451545);
    OSHostSetCalendarBase(2000, 1, 1);
    EXPECT_EQ(iGetJulianDay(), 2451545);
    TDatetime oToday;
    GetDateAndTime(&oToday);
    EXPECT_EQ(iGetDayOfWeek(&oToday), 6);  // Saturday
    EXPECT_EQ(oToday.m_usDayOfWeek, 6);
}

// The console's calendar counts months from 0; the record from 1.
TEST_F(Dates, MonthOfTheRecordRunsFromOneToTwelve) {
    const struct {
        int year, month, day;
    } cases[] = {{2024, 1, 15}, {2024, 12, 31}, {2023, 2, 28}, {2008, 7, 4}};
    for (const auto& c : cases) {
        OSHostSetCalendarBase(c.year, c.month, c.day);
        TDatetime oToday;
        GetDateAndTime(&oToday);
        EXPECT_EQ(oToday.m_usYear, c.year);
        EXPECT_EQ(oToday.m_usMonth, c.month);
        EXPECT_EQ(oToday.m_usDay, c.day);
        EXPECT_EQ(oToday.m_usHour, 12);  // the host's calendar base starts at noon
        EXPECT_EQ(oToday.m_usMinute, 0);
    }
}

TEST_F(Dates, DaysPerMonthFromZero) {
    const int kCommon[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(iGetDaysPerMonth(m, false), kCommon[m]) << m;
        EXPECT_EQ(iGetDaysPerMonth(m, true), m == 1 ? 29 : kCommon[m]) << m;
    }
    EXPECT_EQ(iGetDaysPerMonth(1, true), 29);
    EXPECT_EQ(iGetDaysPerMonth(12, false), 30);
    EXPECT_EQ(iGetDaysPerMonth(40, true), 30);
}

// Every day from 1900 to 2100 against the C library's calendar: the Julian day of "today", the
// day of the week, and the inverse conversion.
TEST_F(Dates, AgreeWithTheCLibraryFrom1900To2100) {
    constexpr long kUnixEpochJulianDay = 2440588;  // 1970-01-01
    std::tm start{};
    start.tm_year = 0;
    start.tm_mday = 1;
    const time_t tStart = timegm(&start);
    int iDays = 0, iFailures = 0;
    for (time_t t = tStart;; t += 86400, ++iDays) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        if (tm.tm_year > 200) break;
        const int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
        const int iExpected = static_cast<int>(kUnixEpochJulianDay + t / 86400);
        OSHostSetCalendarBase(y, m, d);
        TDatetime oToday;
        GetDateAndTime(&oToday);
        int iYear = 0, iMonth = 0, iDay = 0;
        GetDateOfJulianDay(iExpected, &iYear, &iMonth, &iDay);
        const bool bOk = iGetJulianDay() == iExpected && iGetDayOfWeek(&oToday) == tm.tm_wday &&
                         iGetJulianDayOfDate(y, m, d) == iExpected && iYear == y && iMonth == m && iDay == d;
        if (!bOk && ++iFailures <= 5) ADD_FAILURE() << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(iDays, 73414);  // 1900-01-01 to 2100-12-31
    EXPECT_EQ(iFailures, 0);
}

// A day or a year from a damaged save (any int) converts without overflowing the arithmetic (the
// sanitizers fail the test on an overflow); 2000-01-01 still gives its day.
TEST_F(Dates, AnyDayNumberOrYearConvertsWithoutOverflow) {
    for (int iJulianDay : {INT_MAX, INT_MIN, 1895893977 - 68569, -68569, 0}) {
        int iYear = 0, iMonth = 0, iDay = 0;
        GetDateOfJulianDay(iJulianDay, &iYear, &iMonth, &iDay);
        (void)iGetJulianDayOfDate(iYear, iMonth, 1);
    }
    for (int iYear : {INT_MAX, INT_MIN, 6000000})
        for (int iMonth : {INT_MAX, INT_MIN, 1}) (void)iGetJulianDayOfDate(iYear, iMonth, 1);
    EXPECT_EQ(iGetJulianDayOfDate(2000, 1, 1), 2451545);
}

TEST(FctoolDate, PrintsTheJulianDayAndTheDayOfTheWeek) {
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " date 2000-01-01");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2000-01-01: Julian day 2451545, day of the week 6 (Saturday)\n");
    r = RunCommand(std::string(FC_FCTOOL) + " date 2024-02-29");
    EXPECT_EQ(r.out, "2024-02-29: Julian day 2460370, day of the week 4 (Thursday)\n");
    for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-1x", "yesterday"}) {
        r = RunCommand(std::string(FC_FCTOOL) + " date " + bad);
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
}

}  // namespace
