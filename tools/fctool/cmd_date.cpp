// fctool date: the Julian day number and the day of the week of a date, through the game's own
// date functions with the console's calendar set to that day.
#include <cstdio>

#include "sdk/os/os.h"
#include "tools/fctool/command.h"
#include "workout/dates.h"

namespace {

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int Usage() {
    std::fprintf(stderr, "usage: fctool date YYYY-MM-DD\n");
    return 2;
}

bool bIsLeapYear(int iYear) { return (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0; }

int RunDate(int argc, char** argv) {
    if (argc != 2) return Usage();
    int iYear = 0, iMonth = 0, iDay = 0, iUsed = 0;
    if (std::sscanf(argv[1], "%4d-%2d-%2d%n", &iYear, &iMonth, &iDay, &iUsed) != 3 || argv[1][iUsed] != '\0')
        return Usage();
    if (iYear < 1 || iMonth < 1 || iMonth > 12 || iDay < 1 || iDay > iGetDaysPerMonth(iMonth - 1, bIsLeapYear(iYear))) {
        std::fprintf(stderr, "fctool date: %s is not a date\n", argv[1]);
        return 1;
    }
    OSHostSetFixedStep(true);
    OSHostSetCalendarBase(iYear, iMonth, iDay);
    const int iJulianDay = iGetJulianDay();
    TDatetime oToday;
    GetDateAndTime(&oToday);
    const int iWeekday = iGetDayOfWeek(&oToday);
    std::printf("%04d-%02d-%02d: Julian day %d, day of the week %d (%s)\n", oToday.m_usYear, oToday.m_usMonth,
                oToday.m_usDay, iJulianDay, iWeekday, kWeekdays[iWeekday]);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(date, "date", "YYYY-MM-DD     print the Julian day number and the day of the week of a date", RunDate);
