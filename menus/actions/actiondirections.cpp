/*
 * Builds three action classes in two directions each and puts the six resulting factories into the
 * action table. Each CreateObject picks a class and a direction at compile time through the Make
 * template, so the direction is fixed by the registered name and not by page data.
 */
#include "menus/actions/actiondirections.h"

#include "menus/actionregister.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionPlayerDataProfile, sorvo::Action);
SORVO_DEFINE_TYPE(ActionPlayerDataWorkout, sorvo::Action);
SORVO_DEFINE_TYPE(ActionCalendarSpecialWorkout, sorvo::Action);

namespace {

template <class Base, unsigned char ucRead>
sorvo::Action* Make() {
    Base* po = new Base;
    // Set after construction, replacing the member's default of 0. ActionReadPlayerDataProfile,
    // for example, yields an ActionPlayerDataProfile with m_bRead 1.
    if (po) po->m_bRead = ucRead;
    return po;
}

}  // namespace

sorvo::Action* ActionReadPlayerDataProfile::CreateObject() { return Make<ActionPlayerDataProfile, 1>(); }
sorvo::Action* ActionWritePlayerDataProfile::CreateObject() { return Make<ActionPlayerDataProfile, 0>(); }
sorvo::Action* ActionReadPlayerDataWorkout::CreateObject() { return Make<ActionPlayerDataWorkout, 1>(); }
sorvo::Action* ActionWritePlayerDataWorkout::CreateObject() { return Make<ActionPlayerDataWorkout, 0>(); }
sorvo::Action* ActionReadCalendarSpecialWorkout::CreateObject() { return Make<ActionCalendarSpecialWorkout, 1>(); }
sorvo::Action* ActionWriteCalendarSpecialWorkout::CreateObject() { return Make<ActionCalendarSpecialWorkout, 0>(); }

// Has to run before RegisterCustomActions copies the table to a server. The strings must match the
// table's spelling exactly, because SetFactory finds rows by strcmp and its result is not used
// here.
void InstallDirectionActions() {
    ActionRegister::SetFactory("ReadPlayerDataProfile", ActionReadPlayerDataProfile::CreateObject);
    ActionRegister::SetFactory("WritePlayerDataProfile", ActionWritePlayerDataProfile::CreateObject);
    ActionRegister::SetFactory("ReadPlayerDataWorkout", ActionReadPlayerDataWorkout::CreateObject);
    ActionRegister::SetFactory("WritePlayerDataWorkout", ActionWritePlayerDataWorkout::CreateObject);
    ActionRegister::SetFactory("ReadCalendarSpecialWorkout", ActionReadCalendarSpecialWorkout::CreateObject);
    ActionRegister::SetFactory("WriteCalendarSpecialWorkout", ActionWriteCalendarSpecialWorkout::CreateObject);
}

}  // namespace SorvoCorvane
