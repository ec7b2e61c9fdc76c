// The calendar's month and day pages.
//
// The month page shows one month as 42 day buttons ("day0" to "day41", six weeks, Sunday first),
// each coloured by what the calendar plans and the history holds for that day, with "Next_Month"
// and "Previous_Month" to step months and "Txt_Month" for the month's name. Entering the page, and
// stepping into a month later than the last planned one, plans the month in the calendar. A day
// button opens the day page with the clicked date in the host's "CalendarDate".
//
// The day page shows and edits that day: its length in quarter hours (a list box, item 0 no
// workout), its focus and the special workouts done on it.
//
// "CalendarDate" is a pointer to one date record that lives as long as the program (CalendarDate()
// below): the day handlers write it, so the stored pointer never outlives what it points at, even
// when the month page's package unloads.
#pragma once
#include <string>

#include "menu_engine/document/action.h"
#include "menu_engine/document/handler.h"
#include "menus/actions/actiondirections.h"
#include "workout/dates.h"

namespace sorvo {
class Area;
class Element;
class Material;
}  // namespace sorvo

namespace SorvoCorvane {

// The day buttons' materials of "Common.mgb", in the order of kCalendarMaterials.
enum ECalendarMaterial {
    CAL = 0, CAL_CURRENT, CAL_CURRENT_OK, CAL_CURRENT_DONE, CAL_FAIL, CAL_OK, CAL_DONE, CAL_MATERIAL_COUNT
};
extern const char* const kCalendarMaterials[CAL_MATERIAL_COUNT];
constexpr int CALENDAR_DAY_BUTTONS = 42;

// The material of day iDay seen on day iToday: bEntry when the calendar plans a workout that day,
// bDone when the history holds one.
ECalendarMaterial CalendarDayMaterial(int iDay, int iToday, bool bEntry, bool bDone);
// Whether "Next_Month" steps on: always up to today's month (S <= T, first days of the shown and of
// today's month), beyond it only while the shown month is before the one of the latest entry (L).
bool bCalendarNextMonthEnabled(int iShownStart, int iTodayStart, int iLatestStart);
// Moves the date's month by one forward or back, crossing years.
void StepCalendarMonth(TDatetime& roDate, bool bForward);
// The day number as the day page writes it: szFormat is used only when it holds exactly one "%d"
// or "%i" conversion (flags "-+ #0" and a width allowed) besides any "%%"; any other text gives the
// plain number.
std::string FormatCalendarDay(const char* szFormat, int iDay);

// The one date record "CalendarDate" points at.
TDatetime* CalendarDate();

class ActionUpdateCalendar : public sorvo::Action {
    SORVO_OBJECT(ActionUpdateCalendar, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    void Initialize() override;
    bool OnEnter() override;
    bool OnTick(unsigned int uiElapsed) override;
    bool OnMouseUp(const sorvo::MouseInput& roMouse) override;
    // Redraws the 42 day buttons and the month's name.
    void UpdateCalendar();

    sorvo::Element* m_apoDays[CALENDAR_DAY_BUTTONS] = {};
    sorvo::Element* m_poNextMonth = nullptr;
    sorvo::Element* m_poPreviousMonth = nullptr;
    sorvo::Element* m_poMonthText = nullptr;
    TDatetime m_oShownDate = {};
    unsigned char m_bGenerated = 0;
    sorvo::Material* m_apoMaterials[CAL_MATERIAL_COUNT] = {};
};

// Opens the day page of the clicked day button in the month page's place (on top level when
// the month page was).
class ActionCalendarButtonHandler : public sorvo::EventHandler {
public:
    ActionCalendarButtonHandler(sorvo::Area* poDayPage, const TDatetime* poShownDate, const TDatetime& roToday);
    bool OnMouseUp(sorvo::Focusable& roButton, const sorvo::MouseInput& roMouse) override;

    sorvo::Area* m_poDayPage;
    const TDatetime* m_poShownDate;
    TDatetime m_oDate;
};

#define SORVO_CALENDAR_ACTION_(Class)                                            \
    class Class : public sorvo::Action {                                         \
        SORVO_OBJECT(Class, sorvo::Action)                                       \
    public:                                                                      \
        static sorvo::Action* CreateObject();                                    \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;  \
    };

// "activate_pushpage" arms the information page "P_INFO_CALENDAR_NEWCLIENT"; the next execution
// pushes it. "info_mouseUp" marks an information page as showing, "info_Close" as gone.
SORVO_CALENDAR_ACTION_(ActionCalendarPushInfoPage)
// Pushes "P_INFO_CALENDAR_1".
SORVO_CALENDAR_ACTION_(ActionLinkInfoCalendar)
// "DurationElement" (list), "FocusElement", "Month_Txt", "Save": shows the day, or with "Save"
// writes its length and focus.
SORVO_CALENDAR_ACTION_(ActionEditCalendar)
// Does nothing: the page's warning is all in its package.
SORVO_CALENDAR_ACTION_(ActionDateWarning)
#undef SORVO_CALENDAR_ACTION_

// "DurationElement" and "FocusElement": on entering takes the day's length and focus; then the
// length follows the list and the focus text follows it.
class ActionCalendarTick : public sorvo::Action {
    SORVO_OBJECT(ActionCalendarTick, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool OnEnter() override;
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// "Bikini_Icon", "NewYear_Icon", "Mom_Icon", "Mind_Icon": reading shows each icon when the day's
// special workout of its kind was done; writing changes nothing (the workout writes the flags).
// The read and write names' factories make this page form of the direction action.
class ActionCalendarSpecialWorkoutPage : public ActionCalendarSpecialWorkout {
public:
    static sorvo::Action* CreateRead();
    static sorvo::Action* CreateWrite();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// Gives the calendar pages' rows of the game's action table their factories (at start-up).
void InstallCalendarActions();

}  // namespace SorvoCorvane
