/*
 * Does the calendar and unit arithmetic for the menu actions and holds the values that pages
 * share. The calendar functions test the month with bIsMonth before they index a table, which
 * starts at January as 0. Both weight conversions pass through iTruncated, so a float outside the
 * int range never reaches the cast.
 */
#include "menus/actions/kelvrinactionhelper.h"

#include <climits>
#include <cmath>

#include "menus/actions/commontexts.h"
#include "workout/game.h"

namespace SorvoCorvane {

// Starts at 0, so the password check page offers loading until a page stores 5.
int KelvrinActionHelper::m_iWelcomeMenuOption = 0;
int KelvrinActionHelper::m_iMainMenuOption = 1;
bool KelvrinActionHelper::m_bIsLongTermGoal = true;
bool KelvrinActionHelper::m_bIsKelvrinCalendar = false;
int KelvrinActionHelper::m_eShapeSelectorWhim = 0;
int KelvrinActionHelper::m_eShapeSelectorLongTerm = 0;
int KelvrinActionHelper::m_iShapeSelectorLongTermGoalPart = 0;
int KelvrinActionHelper::m_iShapeSelectorLongTermGoalProgram = 0;
bool KelvrinActionHelper::m_bPushInfoCalendarPage = false;
bool KelvrinActionHelper::m_bShowingInfoCalendarPage = false;
int KelvrinActionHelper::m_eTodayFocus = 2;
int KelvrinActionHelper::m_iTodayDuration = 0;

namespace {

constexpr int DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The weekday shift of each month's first day against January's, in a common year.
constexpr int MONTH_OFFSET[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
constexpr sorvo::StringResourceExternalId MONTH_NAME[12] = {
    sorvo::M_JANUARY, sorvo::M_FEBRUARY, sorvo::M_MARCH,     sorvo::M_APRIL,   sorvo::M_MAY,      sorvo::M_JUNE,
    sorvo::M_JULY,    sorvo::M_AUGUST,   sorvo::M_SEPTEMBER, sorvo::M_OCTOBER, sorvo::M_NOVEMBER, sorvo::M_DECEMBER};

// Takes long long so that a signed and an unsigned month are both tested at their own value.
bool bIsMonth(long long llMonth) { return llMonth >= 1 && llMonth <= 12; }

// Division rounding toward minus infinity: the calendar's rule for years before 1 as well.
long long llFloorDiv(long long llValue, long long llDivisor) {
    // Only for divisors above 0: -1 / 4 gives 0 with remainder -1, hence -1.
    return llValue / llDivisor - (llValue % llDivisor < 0 ? 1 : 0);
}

bool bIsLeapYear(unsigned int uiYear) { return (uiYear % 4 == 0 && uiYear % 100 != 0) || uiYear % 400 == 0; }

// Truncates toward zero into the int range; 0 for NaN.
int iTruncated(float fValue) {
    // NaN goes first: it fails both comparisons below and would reach the cast, which is undefined
    // for it.
    if (std::isnan(fValue)) return 0;
    if (fValue >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (fValue <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(fValue);
}

}  // namespace

CProfile* KelvrinActionHelper::GetCurrentProfile() { return &CGame::m_oCurrentProfile; }

int KelvrinActionHelper::GetMaxDays(unsigned int uiMonth, unsigned int uiYear) {
    if (!bIsMonth(uiMonth)) return 31;
    return DAYS_IN_MONTH[uiMonth - 1] + (uiMonth == 2 && bIsLeapYear(uiYear) ? 1 : 0);
}

int KelvrinActionHelper::GetFirstDayOfMonth(int iMonth, int iYear) {
    if (!bIsMonth(iMonth)) return 0;
    // Wide enough for any int year; years before 1 follow the same calendar backwards.
    const long long y = static_cast<long long>(iYear) - (iMonth < 3 ? 1 : 0);
    // January and February count with the year before, as the leap day comes after them. March
    // 2024 gives 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    const long long llDay =
        (y + llFloorDiv(y, 4) - llFloorDiv(y, 100) + llFloorDiv(y, 400) + MONTH_OFFSET[iMonth - 1] + 1) % 7;
    return static_cast<int>(llDay < 0 ? llDay + 7 : llDay);
}

sorvo::BasicString<unsigned short> KelvrinActionHelper::GetMonthName(int iMonth) {
    if (!bIsMonth(iMonth)) return {};
    const sorvo::BasicString<unsigned short>* poText = FindText(MONTH_NAME[iMonth - 1]);
    return poText ? *poText : sorvo::BasicString<unsigned short>();
}

int KelvrinActionHelper::iKilogramsFromPounds(float fPounds) {
    // The half rounds weights of 0 or more: 155 pounds give 70.8, so 70. Back through
    // iPoundsFromKilograms, 70 becomes 154, not 155.
    return iTruncated(fPounds * KILOGRAMS_PER_POUND + 0.5f);
}

int KelvrinActionHelper::iPoundsFromKilograms(float fKilograms) { return iTruncated(fKilograms * POUNDS_PER_KILOGRAM); }

}  // namespace SorvoCorvane
