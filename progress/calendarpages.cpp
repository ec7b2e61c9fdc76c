/*
 * Draws a month of the calendar as buttons and carries the clicked day over to the page that edits
 * it. ActionUpdateCalendar finds its elements once in Initialize, plans and draws on entering, and
 * steps months on a click. A day button's handler fills the shared date record, stores its address
 * under "CalendarDate" and swaps the pages; the day page's actions then borrow that date through
 * WithCalendarDate. Days are compared as Julian day numbers, and the profile's calendar and
 * history decide what is shown. Length and focus being edited wait in KelvrinActionHelper until
 * ActionEditCalendar saves.
 */
#include "progress/calendarpages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/material.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "workout/calendar.h"
#include "workout/profile.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionUpdateCalendar, sorvo::Action);
SORVO_DEFINE_TYPE(ActionCalendarPushInfoPage, sorvo::Action);
SORVO_DEFINE_TYPE(ActionLinkInfoCalendar, sorvo::Action);
SORVO_DEFINE_TYPE(ActionEditCalendar, sorvo::Action);
SORVO_DEFINE_TYPE(ActionDateWarning, sorvo::Action);
SORVO_DEFINE_TYPE(ActionCalendarTick, sorvo::Action);

// Initialize looks the names up by position and UpdateCalendar indexes the result by
// ECalendarMaterial, so a name moved here without its enumerator gives days the wrong look.
const char* const kCalendarMaterials[CAL_MATERIAL_COUNT] = {
    "cal", "cal_Current", "cal_Current_ok", "cal_Current_done", "cal_fail", "cal_ok", "cal_done"};

namespace {

using H = KelvrinActionHelper;
using Text = sorvo::BasicString<unsigned short>;

constexpr const char* kCalendarDateKey = "CalendarDate";
constexpr unsigned int COMMON_TABLE = 0xE2407567u;  // "Common"
constexpr unsigned int DAY_NUMBER_STR = 0xC1FBA0DBu;
constexpr int FIRST_CONTROLLER = 0;

// One running number per day lets dates in different months and years be compared and subtracted
// as plain integers.
int DayNumber(const TDatetime& roDate) { return iGetJulianDayOfDate(roDate.m_usYear, roDate.m_usMonth, roDate.m_usDay); }
// Stands for the whole month in comparisons: two dates of the same month give the same number
// whatever their day.
int MonthStart(const TDatetime& roDate) { return iGetJulianDayOfDate(roDate.m_usYear, roDate.m_usMonth, 1); }
int TodayNumber() {
    TDatetime oToday;
    GetDateAndTime(&oToday);
    return DayNumber(oToday);
}

Text Widen(const std::string& roText) {
    Text oText;
    // The step through unsigned char keeps a byte above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char c : roText) oText += static_cast<unsigned short>(static_cast<unsigned char>(c));
    return oText;
}

std::string Narrow(const Text& roText) {
    std::string oText;
    // Only the low byte survives, so text comes through unchanged just for characters up to 0xFF,
    // such as the digits on the day buttons.
    for (size_t i = 0; i < roText.size(); ++i) oText += static_cast<char>(roText[i] & 0xFF);
    return oText;
}

void SetProperty(sorvo::Element* poElement, sorvo::genericproperty::Type eProperty, const sorvo::AnonymousType& roValue,
                 sorvo::StateOverride::Type eKind) {
    // A null element is skipped, which lets callers pass on the result of a lookup that found
    // nothing.
    if (poElement) poElement->OverrideProperty(sorvo::DetailedProperty(eProperty), roValue, eKind);
}

void SetText(sorvo::Element* poElement, const Text& roText) {
    SetProperty(poElement, sorvo::genericproperty::STRING, sorvo::SpecificType<Text>(roText),
                sorvo::StateOverride::NO_INTERPOLATION);
}

// The month's "CalendarDate", taken out of the host's store; null when the store has none.
TDatetime* TakeCalendarDate(sorvo::Variant& rValue) {
    if (!H::GetUserData(kCalendarDateKey, rValue, true)) return nullptr;
    // An entry of another type counts as no date, so the cast below is made on pointers alone.
    if (rValue.GetType() != sorvo::Variant::TYPE_POINTER) return nullptr;
    return static_cast<TDatetime*>(rValue.GetPointer());
}

void PutCalendarDate(TDatetime* poDate) {
    sorvo::Variant oValue;
    oValue.SetPointer(poDate);
    H::SetUserData(kCalendarDateKey, oValue);
}

// Runs the body with the page's date and stores the date back; nothing without one.
template <class F>
void WithCalendarDate(F body) {
    sorvo::Variant oValue;
    TDatetime* poDate = TakeCalendarDate(oValue);
    if (!poDate) return;
    // A return inside a body leaves only the body, so the date still goes back into the store
    // below. The bodies rely on this when they stop early; without the put, the next action would
    // find no date.
    body(*poDate, DayNumber(*poDate));
    PutCalendarDate(poDate);
}

CCalendar& Calendar() { return H::GetCurrentProfile()->m_oCalendar; }

sorvo::Focusable* FocusableOf(sorvo::Element* poElement) {
    return poElement ? sorvo::cast<sorvo::Focusable>(poElement) : nullptr;
}

void Show(sorvo::Element* poElement, bool bVisible) {
    if (poElement) poElement->SetVisible(bVisible);
}

// The focus texts of the day page, by focus 2 to 5.
Text FocusText(int eFocus) {
    static const unsigned int kaIds[4] = {0x625DCE1Eu, 0x1846CF2Eu, 0xAEDCA72Fu, 0x78836B91u};
    // Keeps the index within the four ids: focus 2 reads entry 0 and focus 5 entry 3. Other
    // values, and an id with no string, give an empty text.
    if (eFocus < 2 || eFocus > 5) return {};
    const Text* poText = H::FindText(sorvo::StringResourceExternalId(sorvo::Id(COMMON_TABLE), sorvo::Id(kaIds[eFocus - 2])));
    return poText ? *poText : Text();
}

bool IsFormatFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

}  // namespace

ECalendarMaterial CalendarDayMaterial(int iDay, int iToday, bool bEntry, bool bDone) {
    // Today is settled first, as it has its own three looks. With today at 100, a planned day 99
    // without history is CAL_FAIL, the same on day 101 is CAL_OK, and on day 100 it is
    // CAL_CURRENT_OK. History counts only together with an entry: a day without one gets CAL or,
    // today, CAL_CURRENT.
    if (iDay == iToday) return !bEntry ? CAL_CURRENT : (bDone ? CAL_CURRENT_DONE : CAL_CURRENT_OK);
    if (!bEntry) return CAL;
    if (bDone) return CAL_DONE;
    return iDay < iToday ? CAL_FAIL : CAL_OK;
}

bool bCalendarNextMonthEnabled(int iShownStart, int iTodayStart, int iLatestStart) {
    // Say today's month starts on day 60, the next on 91 and the latest entry's on 121. The button
    // works at 60 and at 91 but not at 121. It also works at 60 when nothing later is planned,
    // which is how a new month gets reached and planned.
    return iShownStart <= iTodayStart || iShownStart < iLatestStart;
}

void StepCalendarMonth(TDatetime& roDate, bool bForward) {
    // Worked out as int so that month 0 or 13 can be seen before it is stored: December forward
    // gives 13, then month 1 of the next year. The day is left alone and may not exist in the new
    // month, so users of the result take the month's first day or set a day of their own.
    int iMonth = roDate.m_usMonth + (bForward ? 1 : -1);
    int iYear = roDate.m_usYear;
    if (iMonth > 12) iMonth = 1, ++iYear;
    if (iMonth < 1) iMonth = 12, --iYear;
    roDate.m_usMonth = static_cast<unsigned short>(iMonth);
    roDate.m_usYear = static_cast<unsigned short>(iYear);
}

std::string FormatCalendarDay(const char* szFormat, int iDay) {
    char acBuffer[256];
    // The plain number is made first, as it is the answer for each format turned down below.
    std::snprintf(acBuffer, sizeof acBuffer, "%d", iDay);
    const std::string oPlain = acBuffer;
    if (!szFormat) return oPlain;
    int iConversions = 0;
    for (const char* p = szFormat; *p; ++p) {
        if (*p != '%') continue;
        // A "%" at the very end moves p onto the terminator, which fails the conversion test below
        // and returns before the loop could step past the end.
        ++p;
        if (*p == '%') continue;
        while (IsFormatFlag(*p)) ++p;
        // In "%02d" the 0 is taken as a flag and the 2 as a width of one digit, so day 5 comes out
        // as "05". A precision, a length modifier or "*" stops at the conversion test and gives
        // the plain number.
        int iWidthDigits = 0;
        while (*p >= '0' && *p <= '9') ++p, ++iWidthDigits;
        // A width of more than three digits asks for more than any day text needs.
        if ((*p != 'd' && *p != 'i') || iWidthDigits > 3) return oPlain;
        ++iConversions;
    }
    // With no conversion the day would be missing from the text; with two, snprintf would read an
    // argument that is not passed.
    if (iConversions != 1) return oPlain;
    // A width can be as large as 999, more than the buffer holds; snprintf then cuts the text at
    // 255 characters.
    const int iWritten = std::snprintf(acBuffer, sizeof acBuffer, szFormat, iDay);
    return iWritten < 0 ? oPlain : std::string(acBuffer);
}

TDatetime* CalendarDate() {
    static TDatetime s_oDate = {};
    return &s_oDate;
}

// ---- The month page ----

void ActionUpdateCalendar::Initialize() {
    sorvo::Area* poPage = H::GetParamArea(*this, "Page");
    sorvo::Area* poDayPage = H::GetParamPage(*this, "DayPage");
    // Both pages are needed, since the button handlers use the day page without testing it.
    // Otherwise the element pointers stay null and drawing passes over them.
    if (!poPage || !poDayPage) return;
    TDatetime oToday;
    GetDateAndTime(&oToday);
    char acName[16];
    for (int i = 0; i < CALENDAR_DAY_BUTTONS; ++i) {
        std::snprintf(acName, sizeof acName, "day%d", i);
        m_apoDays[i] = poPage->FindElement(acName, false);
        // Each handler gets the address of m_oShownDate, not a copy, so a click after a month step
        // sees the month now on screen. This action must therefore outlive the handlers.
        if (sorvo::Focusable* poButton = FocusableOf(m_apoDays[i]))
            poButton->PushEventHandler(
                sorvo::RefPtr<sorvo::EventHandler>(new ActionCalendarButtonHandler(poDayPage, &m_oShownDate, oToday)));
    }
    m_poNextMonth = poPage->FindElement("Next_Month", false);
    m_poPreviousMonth = poPage->FindElement("Previous_Month", false);
    m_poMonthText = poPage->FindElement("Txt_Month", false);
    // The materials come last because a missing package ends the method here; the buttons and the
    // month text are already bound by then.
    SorvoManager* poHost = SorvoManager::GetSingleton();
    SorvoPackageLoader* poLoader = poHost ? poHost->poGetPackageLoader() : nullptr;
    const sorvo::Package* poCommon = poLoader ? poLoader->GetPackage("Common.mgb") : nullptr;
    if (!poCommon) return;
    for (int i = 0; i < CAL_MATERIAL_COUNT; ++i) m_apoMaterials[i] = poCommon->FindMaterial(kCalendarMaterials[i]);
}

bool ActionUpdateCalendar::OnEnter() {
    // Each entry starts again at today's month, whichever month was shown before.
    GetDateAndTime(&m_oShownDate);
    CProfile* poProfile = H::GetCurrentProfile();
    const bool bGenerate = H::GetParamBool(*this, "GenerateProgram");
    // Taken before any planning below, so the condition judges the profile as it was on entering.
    m_bGenerated = poProfile->m_bWorkoutDaysGenerated;
    const int iFirst = MonthStart(m_oShownDate);
    // Plans in two cases: the page asks for a program and none was made yet, or one was made and
    // today's month starts after the planned one. If m_iPlanDay is the first of March, entering in
    // April plans April, and a second entry in April finds the numbers equal and plans nothing.
    if ((bGenerate && m_bGenerated == 0) || (m_bGenerated == 1 && iFirst > poProfile->m_iPlanDay)) {
        poProfile->GenerateWorkoutDays(H::GetMaxDays(m_oShownDate.m_usMonth, m_oShownDate.m_usYear), -1);
        poProfile->m_bWorkoutDaysGenerated = 1;
        poProfile->m_iPlanDay = iFirst;
    }
    UpdateCalendar();
    return false;
}

bool ActionUpdateCalendar::OnMouseUp(const sorvo::MouseInput&) {
    if (H::m_bShowingInfoCalendarPage) return false;
    SorvoManager* poHost = SorvoManager::GetSingleton();
    const sorvo::PageStack* poStack = poHost ? poHost->poGetPageStack() : nullptr;
    const sorvo::Page* poTop = poStack ? poStack->Peek(false, 0) : nullptr;
    // The click is matched to whatever the first controller hovers on the top page, not to a
    // position in the event.
    sorvo::Focusable* poHovered = poTop ? poTop->GetHoverElement(FIRST_CONTROLLER) : nullptr;
    // OnTick disables "Next_Month" at the last month allowed, and this test is what makes that
    // limit hold for clicks.
    if (!poHovered || !poHovered->IsEnabled()) return false;
    if (poHovered == m_poNextMonth) {
        StepCalendarMonth(m_oShownDate, true);
        CProfile* poProfile = H::GetCurrentProfile();
        const int iFirst = MonthStart(m_oShownDate);
        // Going forward through months already planned just redraws them, so their entries are not
        // made a second time. Stepping back has no such branch and never plans.
        if (iFirst > poProfile->m_iPlanDay) {
            poProfile->GenerateWorkoutDays(H::GetMaxDays(m_oShownDate.m_usMonth, m_oShownDate.m_usYear), iFirst);
            poProfile->m_bWorkoutDaysGenerated = 1;
            poProfile->m_iPlanDay = iFirst;
        }
        UpdateCalendar();
    } else if (poHovered == m_poPreviousMonth) {
        StepCalendarMonth(m_oShownDate, false);
        UpdateCalendar();
    }
    return false;
}

bool ActionUpdateCalendar::OnTick(unsigned int) {
    if (H::m_bShowingInfoCalendarPage) return false;
    TDatetime oToday;
    // Today and the latest entry are read again on each tick, so the button follows both newly
    // planned workouts and a change of date while the page is open.
    GetDateAndTime(&oToday);
    int iYear = 0, iMonth = 0, iDay = 0;
    GetDateOfJulianDay(Calendar().iGetLatestDate(), &iYear, &iMonth, &iDay);
    // The latest entry is reduced to its month's first day, as the rule compares whole months.
    const int iLatestStart = iGetJulianDayOfDate(iYear, iMonth, 1);
    const bool bNext = bCalendarNextMonthEnabled(MonthStart(m_oShownDate), MonthStart(oToday), iLatestStart);
    if (sorvo::Focusable* poNext = FocusableOf(m_poNextMonth)) poNext->Enable(bNext);
    if (sorvo::Focusable* poPrevious = FocusableOf(m_poPreviousMonth)) poPrevious->Enable(true);
    return false;
}

void ActionUpdateCalendar::UpdateCalendar() {
    CProfile* poProfile = H::GetCurrentProfile();
    CCalendar& roCalendar = poProfile->m_oCalendar;
    const int iToday = TodayNumber();
    const int iMonth = m_oShownDate.m_usMonth, iYear = m_oShownDate.m_usYear;
    const int iFirstButton = H::GetFirstDayOfMonth(iMonth, iYear);
    // A month of 30 days whose first falls on a Tuesday starts at button 2 and ends at 31, so
    // button 2 reads 1 and button 31 reads 30. At most the last day lands on button 36, well
    // inside the 42.
    const int iLastButton = iFirstButton + H::GetMaxDays(static_cast<unsigned int>(iMonth), static_cast<unsigned int>(iYear)) - 1;
    const int iOldest = roCalendar.iGetOldestDate();
    for (int i = 0; i < CALENDAR_DAY_BUTTONS; ++i) {
        // These defaults serve buttons outside the month: they are emptied and given the plain
        // material as well as hidden, so nothing of the month shown before remains on them.
        Text oText;
        ECalendarMaterial eMaterial = CAL;
        bool bVisible = false;
        if (i >= iFirstButton && i <= iLastButton) {
            const int iMonthDay = i - iFirstButton + 1;
            const int iDay = iGetJulianDayOfDate(iYear, iMonth, iMonthDay);
            oText = Widen(std::to_string(iMonthDay));
            // Past days can be opened back to the oldest entry; today and later days can always be
            // opened. With today at 100 and the oldest entry at 90, day 89 is disabled and day 95
            // enabled. The second test matters when the oldest entry lies in the future.
            if (sorvo::Focusable* poButton = FocusableOf(m_apoDays[i])) poButton->Enable(iDay >= iOldest || iDay >= iToday);
            // A length of 0 counts as no entry.
            eMaterial = CalendarDayMaterial(iDay, iToday, roCalendar.GetWorkoutDuration(iDay) != 0,
                                            poProfile->GetWorkoutHistory(iDay) != nullptr);
            bVisible = true;
        }
        sorvo::Element* poButton = m_apoDays[i];
        if (!poButton) continue;
        SetText(poButton, oText);
        SetProperty(poButton, sorvo::genericproperty::MATERIAL_OBJECT,
                    sorvo::SpecificType<sorvo::EngineObject*>(static_cast<sorvo::EngineObject*>(m_apoMaterials[eMaterial])),
                    sorvo::StateOverride::NO_INTERPOLATION);
        SetProperty(poButton, sorvo::genericproperty::UNIFORM_COLOR, sorvo::SpecificType<sorvo::ScreenColor>(sorvo::ScreenColor(0xFFFFFFFFu)),
                    sorvo::StateOverride::OVERRIDDEN);
        poButton->SetVisible(bVisible);
    }
    if (m_poMonthText) SetText(m_poMonthText, H::GetMonthName(iMonth));
}

ActionCalendarButtonHandler::ActionCalendarButtonHandler(sorvo::Area* poDayPage, const TDatetime* poShownDate,
                                                         const TDatetime& roToday)
    : EventHandler(true), m_poDayPage(poDayPage), m_poShownDate(poShownDate), m_oDate(roToday) {}

bool ActionCalendarButtonHandler::OnMouseUp(sorvo::Focusable& roButton, const sorvo::MouseInput&) {
    // The day is read back from the button's own text, so UpdateCalendar has to keep writing bare
    // digits there. Month and year come from the shown date.
    const std::string oDay = Narrow(H::GetElementText(&roButton));
    m_oDate = *m_poShownDate;
    m_oDate.m_usDay = static_cast<unsigned short>(std::atoi(oDay.c_str()));
    const int iDay = DayNumber(m_oDate);
    CProfile* poProfile = H::GetCurrentProfile();
    // A day that is past or already has a workout in the history can be looked at but not changed,
    // so its "up" and "down" elements are hidden.
    const bool bFixed = poProfile->GetWorkoutHistory(iDay) != nullptr || iDay < TodayNumber();
    Show(m_poDayPage->FindElement("up", false), !bFixed);
    Show(m_poDayPage->FindElement("down", false), !bFixed);
    if (sorvo::Element* poDayText = m_poDayPage->FindElement("Day", false)) {
        // A missing string leaves the format empty; with no conversion in it, FormatCalendarDay
        // answers with the plain number.
        const Text* poFormat = H::FindText(sorvo::StringResourceExternalId(sorvo::Id(COMMON_TABLE), sorvo::Id(DAY_NUMBER_STR)));
        const std::string oFormat = poFormat ? Narrow(*poFormat) : std::string();
        SetText(poDayText, Widen(FormatCalendarDay(oFormat.c_str(), m_oDate.m_usDay)));
    }
    // The list's item index is the length itself, so the duration selects the item without
    // conversion.
    if (sorvo::ListBox* poList = H::GetListBox(m_poDayPage->FindElement("time_ListBox", false)))
        poList->SetCurrentItem(poProfile->m_oCalendar.GetWorkoutDuration(iDay), true, true);
    *CalendarDate() = m_oDate;
    PutCalendarDate(CalendarDate());
    if (SorvoManager* poHost = SorvoManager::GetSingleton()) {
        // The day page takes the month page's place: on top level when the month page was, so
        // that no page below shows through it.
        const sorvo::PageStack* poStack = poHost->poGetPageStack();
        // Read before the pop, while the month page is still on top; afterwards this index would
        // no longer refer to it.
        const int iTop = poStack ? poStack->GetNbPages() - 1 : -1;
        const bool bTopLevel = iTop >= 0 && poStack->GetManagedPage(iTop).bTopLevel;
        poHost->PopPage(false, 0, false);
        if (sorvo::Page* poPage = sorvo::cast<sorvo::Page>(m_poDayPage)) poHost->PushPage(poPage, bTopLevel, 0);
    }
    return false;
}

// ---- Information pages ----

bool ActionCalendarPushInfoPage::Execute(sorvo::ActionIOState*, bool&) {
    const bool bArm = H::GetParamBool(*this, "activate_pushpage");
    const bool bMouseUp = H::GetParamBool(*this, "info_mouseUp");
    const bool bClose = H::GetParamBool(*this, "info_Close");
    // Arming and pushing take separate executions: one that arms does not push, even if the page
    // was armed before.
    if (bArm) {
        H::m_bPushInfoCalendarPage = true;
    } else if (H::m_bPushInfoCalendarPage) {
        // Disarmed before the lookup, so a page that cannot be found is not tried again on the
        // next execution.
        H::m_bPushInfoCalendarPage = false;
        if (sorvo::Area* poPage = H::FindPage("P_INFO_CALENDAR_NEWCLIENT")) {
            H::PushPage(poPage);
            H::m_bShowingInfoCalendarPage = true;
        }
    }
    // While the flag is up, the month page ignores clicks and leaves its month buttons as they
    // are. Closing is handled last and wins when both parameters are set.
    if (bMouseUp) H::m_bShowingInfoCalendarPage = true;
    if (bClose) H::m_bShowingInfoCalendarPage = false;
    return false;
}

bool ActionLinkInfoCalendar::Execute(sorvo::ActionIOState*, bool&) {
    // The flag for a showing information page is not touched here; ActionCalendarPushInfoPage sets
    // and clears it.
    if (sorvo::Area* poPage = H::FindPage("P_INFO_CALENDAR_1")) H::PushPage(poPage);
    return false;
}

// ---- The day page ----

bool ActionEditCalendar::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::Element* poFocus = H::GetParamElement(*this, "FocusElement");
    sorvo::Element* poMonth = H::GetParamElement(*this, "Month_Txt");
    sorvo::ListBox* poList = H::GetParamListBox(*this, "DurationElement");
    const bool bSave = H::GetParamBool(*this, "Save");
    WithCalendarDate([&](const TDatetime& roDate, int iDay) {
        if (poMonth) SetText(poMonth, H::GetMonthName(roDate.m_usMonth));
        CCalendar& roCalendar = Calendar();
        // Saving with no current length item leaves the day as it was, its focus included.
        if (bSave && poList && poList->GetCurrentItem() < 0) return;
        if (poList && bSave) {
            const int iLength = poList->GetCurrentItem();
            // Item 0 means no workout, so the entry is removed instead of stored with length 0.
            // The calendar is sorted again only when something was really removed.
            if (iLength == 0) {
                if (roCalendar.RemoveWorkout(iDay)) roCalendar.SortByDate();
            } else {
                // AddWorkout is told whether the day already has an entry, so this has to be
                // looked up before the call. Item 3 stores a length of 3, three quarters of an
                // hour.
                const bool bFound = roCalendar.GetWorkout(iDay) != nullptr;
                if (roCalendar.AddWorkout(iDay, static_cast<unsigned int>(iLength), bFound) == 1) roCalendar.SortByDate();
            }
        } else if (poList) {
            poList->SetCurrentItem(roCalendar.GetWorkoutDuration(iDay), true, true);
        }
        // The focus comes after the length, so that on a day planned just now the entry exists
        // before its focus is set.
        if (!poFocus) return;
        // The focus saved is the one held in m_eTodayFocus, not read back from the text on screen;
        // the text is written only when showing.
        if (bSave) roCalendar.SetWorkoutWhim(iDay, static_cast<eWhim>(H::m_eTodayFocus));
        else SetText(poFocus, FocusText(roCalendar.GetWorkoutWhim(iDay)));
    });
    return false;
}

bool ActionCalendarTick::OnEnter() {
    WithCalendarDate([](const TDatetime&, int iDay) {
        CCalendar& roCalendar = Calendar();
        H::m_iTodayDuration = roCalendar.GetWorkoutDuration(iDay);
        // A day without a workout starts from focus 2, the first that FocusText has a text for, so
        // giving it a length shows a valid focus at once.
        H::m_eTodayFocus = H::m_iTodayDuration != 0 ? static_cast<int>(roCalendar.GetWorkoutWhim(iDay)) : 2;
    });
    return false;
}

bool ActionCalendarTick::Execute(sorvo::ActionIOState*, bool&) {
    sorvo::ListBox* poList = H::GetParamListBox(*this, "DurationElement");
    sorvo::Element* poFocus = H::GetParamElement(*this, "FocusElement");
    WithCalendarDate([&](const TDatetime&, int) {
        // The length is refreshed before the text that depends on it: at length 0 the focus is
        // blanked, and a longer choice brings it back. This changes only the held values; the
        // calendar is written by ActionEditCalendar.
        if (poList) H::m_iTodayDuration = poList->GetCurrentItem();
        if (poFocus) SetText(poFocus, H::m_iTodayDuration != 0 ? FocusText(H::m_eTodayFocus) : Text());
    });
    return false;
}

bool ActionCalendarSpecialWorkoutPage::Execute(sorvo::ActionIOState*, bool&) {
    // Each icon carries its own kind number because the kinds do not follow the order of the rows.
    static const struct {
        const char* szIcon;
        int iKind;
    } kaIcons[] = {{"Bikini_Icon", 1}, {"NewYear_Icon", 4}, {"Mom_Icon", 2}, {"Mind_Icon", 3}};
    sorvo::Element* apoIcons[4];
    for (int i = 0; i < 4; ++i) apoIcons[i] = H::GetParamElement(*this, kaIcons[i].szIcon);
    WithCalendarDate([&](const TDatetime&, int iDay) {
        // The writing form stops here; the date it took is still put back by WithCalendarDate.
        if (!m_bRead) return;
        for (int i = 0; i < 4; ++i)
            Show(apoIcons[i], Calendar().GetSpecialWO(iDay, kaIcons[i].iKind) != 0);
    });
    return false;
}

bool ActionDateWarning::Execute(sorvo::ActionIOState*, bool&) { return false; }

sorvo::Action* ActionUpdateCalendar::CreateObject() { return new ActionUpdateCalendar; }
sorvo::Action* ActionCalendarPushInfoPage::CreateObject() { return new ActionCalendarPushInfoPage; }
sorvo::Action* ActionLinkInfoCalendar::CreateObject() { return new ActionLinkInfoCalendar; }
sorvo::Action* ActionEditCalendar::CreateObject() { return new ActionEditCalendar; }
sorvo::Action* ActionDateWarning::CreateObject() { return new ActionDateWarning; }
sorvo::Action* ActionCalendarTick::CreateObject() { return new ActionCalendarTick; }
sorvo::Action* ActionCalendarSpecialWorkoutPage::CreateRead() {
    ActionCalendarSpecialWorkoutPage* poAction = new ActionCalendarSpecialWorkoutPage;
    // Reading and writing share one class, and this flag is what Execute tells them apart by. The
    // writing factory leaves it as constructed.
    poAction->m_bRead = 1;
    return poAction;
}
sorvo::Action* ActionCalendarSpecialWorkoutPage::CreateWrite() { return new ActionCalendarSpecialWorkoutPage; }

// The two special-workout names lead to the same class through different factories, so swapping
// them would stop the icons from following the day.
void InstallCalendarActions() {
    ActionRegister::SetFactory("UpdateCalendar", ActionUpdateCalendar::CreateObject);
    ActionRegister::SetFactory("CalendarPushInfoPage", ActionCalendarPushInfoPage::CreateObject);
    ActionRegister::SetFactory("LinkInfoCalendar", ActionLinkInfoCalendar::CreateObject);
    ActionRegister::SetFactory("EditCalendar", ActionEditCalendar::CreateObject);
    ActionRegister::SetFactory("CalendarTick", ActionCalendarTick::CreateObject);
    ActionRegister::SetFactory("ReadCalendarSpecialWorkout", ActionCalendarSpecialWorkoutPage::CreateRead);
    ActionRegister::SetFactory("WriteCalendarSpecialWorkout", ActionCalendarSpecialWorkoutPage::CreateWrite);
    ActionRegister::SetFactory("DateWarning", ActionDateWarning::CreateObject);
}

}  // namespace SorvoCorvane
