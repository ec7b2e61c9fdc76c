// fctool date: the Julian day number and the day of the week of a date, through the game's own
// date functions with the console's calendar set to that day.
#include <cstdio>

#include "sdk/os/os.h"
#include "tools/fctool/command.h"
#include "workout/dates.h"

namespace cmd_date {

namespace {

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int Usage() {
    std::fprintf(stderr, "usage: fctool date YYYY-MM-DD\n");
    return 2;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int RunDate(int argc, char** argv) {
    if (argc != 2) return Usage();
    int year = 0, month = 0, day = 0, used = 0;
    if (std::sscanf(argv[1], "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || argv[1][used] != '\0')
        return Usage();
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > iGetDaysPerMonth(month - 1, IsLeapYear(year))) {
        std::fprintf(stderr, "fctool date: %s is not a date\n", argv[1]);
        return 1;
    }
    OSHostSetFixedStep(true);
    OSHostSetCalendarBase(year, month, day);
    const int julianDay = iGetJulianDay();
    TDatetime today;
    GetDateAndTime(&today);
    const int weekday = iGetDayOfWeek(&today);
    std::printf("%04d-%02d-%02d: Julian day %d, day of the week %d (%s)\n", today.m_usYear, today.m_usMonth,
                today.m_usDay, julianDay, weekday, kWeekdays[weekday]);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(date, "date", "YYYY-MM-DD     print the Julian day number and the day of the week of a date", RunDate);

}  // namespace cmd_date
