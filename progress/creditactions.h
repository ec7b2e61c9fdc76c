// Choices the player records into the current profile before a workout: an activity done outside
// the game, credited as a workout of the history, and the special challenge of the coming workout.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

// "CreditType_Listbox": items 0 to 3 choose the kinds 8 to 11 (no item or another keeps the
// kind); "CreditLength_Listbox": item i is i + 1 quarter hours (no item 0); "Save" (false when
// missing) appends the activity to the history, dated today, unless its length is 0.
class ActionWorkoutCredit : public sorvo::Action {
    SORVO_OBJECT(ActionWorkoutCredit, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// "Special_Challenge" (0, none, when missing): the special challenge of the coming workout.
class ActionSpecialChallenge : public sorvo::Action {
    SORVO_OBJECT(ActionSpecialChallenge, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
};

// Gives the two rows of the game's action table their factories (at start-up).
void InstallCreditActions();

}  // namespace SorvoCorvane
