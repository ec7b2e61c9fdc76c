// Dates: the current date and time, days of the week, Julian day numbers and month lengths.
// Profiles, the history and the calendar identify days by Julian day number.
#pragma once

// Date and time record (seven u16 fields, 14 bytes, as stored in the profile).
struct TDatetime {
    unsigned short m_usYear;
    unsigned short m_usMonth;  // 1-12
    unsigned short m_usHour;
    unsigned short m_usDayOfWeek;  // 0 Sunday to 6 Saturday
    unsigned short m_usDay;        // day of the month
    unsigned short m_usMinute;
    unsigned short m_usSecond;
};
static_assert(sizeof(TDatetime) == 14, "TDatetime is a 14-byte record");

// The console's current calendar time; the month runs from 1 to 12.
void GetDateAndTime(TDatetime* poOut);
// (JDN of the record's year, month and day + 1) modulo 7: 0 is Sunday.
int iGetDayOfWeek(TDatetime* poDate);
// The Julian day number of today.
int iGetJulianDay();
// Days of a month counted from 0 (January); months above 11 have 30 days.
int iGetDaysPerMonth(int iMonth, bool bLeapYear);

// Julian day number of a date (month 1-12), integer arithmetic truncating toward zero.
int iGetJulianDayOfDate(int iYear, int iMonth, int iDay);
// The date of a Julian day number (month 1-12): the inverse of iGetJulianDayOfDate.
void GetDateOfJulianDay(int iJulianDay, int* piYear, int* piMonth, int* piDay);
