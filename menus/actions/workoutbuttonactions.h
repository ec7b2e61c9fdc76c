// The pages made of buttons: the activity level (three exclusive buttons and "Next_Button",
// disabled until a level is chosen), the equipment the player owns (four toggles) and the workout
// menu (the workout, or the physical challenge that has fallen due, and the other activities).
//
// Each action works on the current profile and on the page on top of the host's stack; a missing
// element is skipped. OnEnter sets the page up (the engine runs Execute at once after it); Execute
// reacts to a choice. Entering the equipment page clears the four equipment flags: the choice is
// made anew each time, and leaving the page backwards loses it; with "From_Profile" (bool) set,
// both pages open on the profile's answers instead, for a player who changes them. Every hook
// returns false.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

#define SORVO_BUTTON_ACTION_(Class)                                          \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool OnEnter() override;                                             \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "Sedentary_button", "Moderate_Button", "Active_Button" (check or radio buttons), "Next_Button".
// On entering "Next_Button" disabled, the three unchecked and unselected (with "From_Profile", the
// profile's level then checked, which Execute takes as chosen). Execute: the level of
// each checked one (0, 1, 2, the last checked wins) stored and "Next_Button" enabled; none checked,
// nothing changes.
SORVO_BUTTON_ACTION_(ActionSetActivityLevelButton)
// "HeartMonitor_button", "StabilityBall_Button", "HandWeights_Button", "Step_Button" (bools, the
// one set names the button). On entering the four flags cleared; with "From_Profile" they are kept
// instead and each key given as an element (a check box) is checked by its flag. Execute toggles
// the flag of the first key set.
SORVO_BUTTON_ACTION_(ActionSetEquipmentButton)
// "BWorkout", "BPhysical", "BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout" (elements).
// On entering the workout, challenge and extra buttons hidden, the outdoor and special ones shown.
// Execute: with a physical challenge due "BPhysical" shown and the three other activities
// disabled, else "BWorkout" shown and them enabled; "BExtraWorkout" shown either way.
SORVO_BUTTON_ACTION_(ActionSetWorkoutButton)
#undef SORVO_BUTTON_ACTION_

// Gives the three rows of the game's action table their factories (at start-up).
void InstallWorkoutButtonActions();

}  // namespace SorvoCorvane
