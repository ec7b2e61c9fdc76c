// The game-flow actions: "GameState" moves the menu phase on (0 to the hand-over to a workout,
// 7 to the start page) through the state setter the menu phase hands down; "GameScript" appends
// coach-script statements. The others hand a page's answer on: the feel question's answer and the chosen
// in-workout option to the in-workout menu, the welcome and main-menu options to the action
// helpers, the music track step of the current profile, and the tutorial button enabled only
// after an exercise or the tutorial. "SceneControl" reads its key and does nothing else.
//
// Each reads its key from its own user data at every call and returns false, so the event's
// later actions run. The integer keys have no default: a missing key changes nothing.
#pragma once
#include "menu_engine/document/action.h"

namespace SorvoCorvane {

#define SORVO_FLOW_ACTION_(Class)                                            \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "StateIndex": 0 sets the menu phase's state to MENU_STATE_WORKOUT, 7 to MENU_STATE_START_PAGE
// (through ms_pfnSetMenuState; nothing without it); others change nothing.
class ActionGameState : public sorvo::Action {
    SORVO_OBJECT(ActionGameState, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    // Set by the menu phase: the previous state takes the current one, then the current and the
    // next state take the argument.
    static void (*ms_pfnSetMenuState)(int eState);
};
constexpr int MENU_STATE_WORKOUT = 9;
constexpr int MENU_STATE_START_PAGE = 5;

// "Delay_Before" (0), "ScriptLine" (empty), "Wait_Speech" (false), "Delay_After" (0): appends
// "wait DELAY_BEFORE", the line as it stands (a '%' in it is no format), "wait speech" on request
// and "wait DELAY_AFTER". A line containing "PROFCAL" runs once per action object, and never
// when the current profile has taken a physical challenge.
class ActionGameScript : public sorvo::Action {
    SORVO_OBJECT(ActionGameScript, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    bool m_bHasRun = false;
};

// "NewCameraState" (empty), "Wait_Script" (false), "Cut" (false): the first of "a", "A", "b",
// "B", "c", "C", "d", "D" found anywhere in the text picks position A to D (0 to 3; so "Back"
// picks A), requested through ms_pfnRequestCamera; no letter, no request.
class ActionCamera : public sorvo::Action {
    SORVO_OBJECT(ActionCamera, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    // The position of the text, -1 for none.
    static int iPositionOf(const char* szState);
    // Set by the menu phase: the front-end camera's request.
    static void (*ms_pfnRequestCamera)(int iPosition, bool bWaitScript, bool bCut);
};

// "FeelQuestionID": CMenuInGame::SetFeelQuestionResult.
SORVO_FLOW_ACTION_(ActionFeelQuestion)
// "InGameMenuOptionsID": CMenuInGame::SetSelectedOption.
SORVO_FLOW_ACTION_(ActionSetInGameMenuOptionsID)
// "WelcomeMenuID": KelvrinActionHelper::m_iWelcomeMenuOption.
SORVO_FLOW_ACTION_(ActionSetWelcomeMenuID)
// "MainMenuID": KelvrinActionHelper::m_iMainMenuOption.
SORVO_FLOW_ACTION_(ActionSetMainMenuID)
// "CoachCameraID", read and unused.
SORVO_FLOW_ACTION_(ActionSceneControl)
// "MusicTrackInc": 0 one track down (0 wraps to 63), 1 one up (63 wraps to 0); others nothing.
SORVO_FLOW_ACTION_(ActionChangeMusicTrack)
// "tutorial_button" (button): enabled when the workout's previous state was an exercise (14) or
// the tutorial (20), disabled otherwise.
SORVO_FLOW_ACTION_(ActionTutorialButton)
#undef SORVO_FLOW_ACTION_

constexpr int MUSIC_TRACK_LAST = 63;

// The factories of these actions in the action registry's rows.
void InstallGameFlowActions();

}  // namespace SorvoCorvane
