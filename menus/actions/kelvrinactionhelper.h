// What every game menu action shares: the current profile, calendar arithmetic, localised month
// names, the units of body measures, and the values that one page leaves for a later one. A
// static class: no instance; its values live for the whole program and are never saved.
//
// Body measures are kept in pounds and inches in the profile; the profile's unit flag decides only
// how they are shown and entered (0 kilograms and centimetres, anything else pounds, feet and
// inches). Conversions run in single precision.
//
// The form every action follows: parameters are read from the action's own user data by key at
// each call (a missing key, or one of another kind, gives the action's default: null, false or 0
// unless it says otherwise); an element's text is its STRING property; a list box is the widget
// of an element (an element without one counts as missing); a page is an area parameter or the
// last area of a generic object of the loaded packages.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/core/variant.h"

class CProfile;

namespace sorvo {
class Area;
class Element;
class ListBox;
class UserData;
}  // namespace sorvo

namespace SorvoCorvane {

class KelvrinActionHelper {
public:
    KelvrinActionHelper() = delete;

    static constexpr float INCHES_PER_CENTIMETRE = 0.39370078f;
    static constexpr float CENTIMETRES_PER_INCH = 2.54f;
    static constexpr float KILOGRAMS_PER_POUND = 0.45359236f;
    static constexpr float POUNDS_PER_KILOGRAM = 2.2046227f;

    // ---- Values pages leave for later pages ----
    static int m_iWelcomeMenuOption;  // 5: the password check page offers deleting
    static int m_iMainMenuOption;
    static bool m_bIsLongTermGoal;
    static bool m_bIsKelvrinCalendar;
    static int m_eShapeSelectorWhim;
    static int m_eShapeSelectorLongTerm;
    static int m_iShapeSelectorLongTermGoalPart;
    static int m_iShapeSelectorLongTermGoalProgram;
    static bool m_bPushInfoCalendarPage;
    static bool m_bShowingInfoCalendarPage;
    static int m_eTodayFocus;
    static int m_iTodayDuration;

    // The profile the menus edit and the workout uses; never null.
    static CProfile* GetCurrentProfile();

    // Days of the month (1 to 12) of the Gregorian year; 31 for a month outside 1 to 12.
    static int GetMaxDays(unsigned int uiMonth, unsigned int uiYear);
    // Weekday of the first day of the month (1 to 12), 0 Sunday to 6 Saturday; 0 for a month
    // outside 1 to 12.
    static int GetFirstDayOfMonth(int iMonth, int iYear);
    // The localised full name of the month (1 to 12) from the registered string tables; empty for
    // a month outside 1 to 12, without a string server or when no table holds the name.
    static sorvo::BasicString<unsigned short> GetMonthName(int iMonth);

    // Kilograms shown for a weight in pounds, to the nearest whole kilogram.
    static int iKilogramsFromPounds(float fPounds);
    // Pounds kept for a weight entered in kilograms, truncated.
    static int iPoundsFromKilograms(float fKilograms);

    // ---- The common form of the actions ----
    static int GetParamInteger(const sorvo::UserData& roData, const char* szKey, int iDefault = 0);
    static bool GetParamBool(const sorvo::UserData& roData, const char* szKey, bool bDefault = false);
    static sorvo::Element* GetParamElement(const sorvo::UserData& roData, const char* szKey);
    static sorvo::Area* GetParamArea(const sorvo::UserData& roData, const char* szKey);
    // A page to show given as an area link: as GetParamArea, and a link to a page no loaded
    // package holds is reported once ("Menu page ... is not loaded: the page on top stays").
    static sorvo::Area* GetParamPage(const sorvo::UserData& roData, const char* szKey);
    // A text reference; both ids 0 when missing.
    static sorvo::StringResourceExternalId GetParamReference(const sorvo::UserData& roData, const char* szKey);
    // An 8-bit string; empty when missing.
    static sorvo::BasicString<char> GetParamString(const sorvo::UserData& roData, const char* szKey);
    // The list box of the element the key names; null when either is missing.
    static sorvo::ListBox* GetParamListBox(const sorvo::UserData& roData, const char* szKey);

    // The element's STRING; empty for a null element or one without text.
    static sorvo::BasicString<unsigned short> GetElementText(const sorvo::Element* poElement);
    // Writes the element's STRING; false for a null element or one that does not take it.
    static bool SetElementText(sorvo::Element* poElement, const sorvo::BasicString<unsigned short>& roText);
    // The element's list-box widget; null for a null element or another widget.
    static sorvo::ListBox* GetListBox(const sorvo::Element* poElement);
    // Shows or hides the element; nothing for a null element.
    static void SetElementVisible(sorvo::Element* poElement, bool bVisible);

    // The text of a reference among the registered string tables; null without a string server
    // or when no table holds it.
    static const sorvo::BasicString<unsigned short>* FindText(const sorvo::StringResourceExternalId& roReference);
    // The page a generic object of the loaded packages names (the last area of its link); null
    // without a generic-object server, an object of the name or an area in its link.
    static sorvo::Area* FindPage(const char* szGenericObject);
    // Pushes the area as a page of the host (PushPage(page, bTopLevel, 0)); nothing without a
    // host or for an area that is not a page. A top-level page hides the pages below it.
    static void PushPage(sorvo::Area* poArea, bool bTopLevel = false);

    // The host's user data, the values one action leaves for a later one: a write replaces the
    // key's value; a read gives false (value untouched) for an absent key or without a host and
    // removes the entry on request. Nothing is kept without a host.
    static void SetUserData(const char* szKey, const sorvo::Variant& roValue);
    static bool GetUserData(const char* szKey, sorvo::Variant& rValue, bool bRemove);
};

}  // namespace SorvoCorvane
