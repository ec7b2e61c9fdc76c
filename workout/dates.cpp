/*
 * Reads the console's calendar clock and converts between calendar dates and Julian day numbers in
 * integer arithmetic. Today's day number and the day of the week both go through
 * iGetJulianDayOfDate.
 */
#include "workout/dates.h"

#include "sdk/os/os.h"

void GetDateAndTime(TDatetime* poOut) {
    OSCalendarTime td;
    OSTicksToCalendarTime(OSGetTime(), &td);
    poOut->m_usYear = static_cast<unsigned short>(td.year);
    poOut->m_usMonth = static_cast<unsigned short>(td.mon + 1);
    poOut->m_usHour = static_cast<unsigned short>(td.hour);
    poOut->m_usDayOfWeek = static_cast<unsigned short>(td.wday);
    poOut->m_usDay = static_cast<unsigned short>(td.mday);
    poOut->m_usMinute = static_cast<unsigned short>(td.min);
    poOut->m_usSecond = static_cast<unsigned short>(td.sec);
}

// Both conversions work in 64 bits: a day or a year read from a damaged save must not overflow
// the arithmetic (the results of such inputs mean nothing but stay defined).
int iGetJulianDayOfDate(int iYear, int iMonth, int iDay) {
    const long long y = iYear, m = iMonth;
    // Truncation makes this -1 for January and February and 0 from March on, so those two months
    // count at the end of the previous year, after any leap day. 1 January 2000 gives 2451545.
    const long long a = (m - 14) / 12;
    return static_cast<int>((1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
                            (3 * ((y + 4900 + a) / 100)) / 4 + iDay - 32075);
}

void GetDateOfJulianDay(int iJulianDay, int* piYear, int* piMonth, int* piDay) {
    long long l = static_cast<long long>(iJulianDay) + 68569;
    const long long n = (4 * l) / 146097;
    l = l - (146097 * n + 3) / 4;
    const long long i = (4000 * (l + 1)) / 1461001;
    l = l - (1461 * i) / 4 + 31;
    const long long j = (80 * l) / 2447;
    *piDay = static_cast<int>(l - (2447 * j) / 80);
    // 1 when j is 11 or more, meaning January or February of the next year: j = 11 gives month 1,
    // j = 10 gives month 12.
    l = j / 11;
    *piMonth = static_cast<int>(j + 2 - 12 * l);
    *piYear = static_cast<int>(100 * (n - 49) + i + l);
}

int iGetDayOfWeek(TDatetime* poDate) {
    // For 2451545 this is 2451546 % 7 = 6, a Saturday.
    return (iGetJulianDayOfDate(poDate->m_usYear, poDate->m_usMonth, poDate->m_usDay) + 1) % 7;
}

int iGetJulianDay() {
    TDatetime oNow;
    GetDateAndTime(&oNow);
    return iGetJulianDayOfDate(oNow.m_usYear, oNow.m_usMonth, oNow.m_usDay);
}

// Subtract 1 from a TDatetime month before passing it.
int iGetDaysPerMonth(int iMonth, bool bLeapYear) {
    switch (iMonth) {
        case 0:
        case 2:
        case 4:
        case 6:
        case 7:
        case 9:
        case 11:
            return 31;
        case 1:
            return bLeapYear ? 29 : 28;
        default:
            return 30;
    }
}
