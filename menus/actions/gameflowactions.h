// The game-flow actions: "GameState" moves the menu phase on (0 to the hand-over to a workout,
// 7 to the start page) through the state setter the menu phase hands down; "GameScript" appends
// coach-script statements. The others hand a page's answer on: the feel question's answer and the chosen
// in-workout option to the in-workout menu, the welcome and main-menu options to the action
// helpers, the music track step of the current profile, and the tutorial button enabled only
// after an exercise or the tutorial. "SceneControl" reads its key and does nothing else. "Movie"
// plays a movie on its page and pops the page after it; "TutorialExerciseName" writes the current
// exercise's name and shows the virtual screen; "AddZorvEvent" plays a sound event named by a text.
//
// Each reads its key from its own user data at every call and returns false, so the event's
// later actions run. The integer keys have no default: a missing key changes nothing.
#pragma once
#include "menu_engine/document/action.h"

class CExercise;

namespace SorvoCorvane {

#define SORVO_FLOW_ACTION_(Class)                                            \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "StateIndex": 0 sets the menu phase's state to MENU_STATE_WORKOUT, 7 to MENU_STATE_START_PAGE
// (through ms_pfnSetMenuState; nothing without it); others change nothing. 0 is refused (true)
// while the current profile waits for its password.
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

// "Movie_File_Name" (empty), "Page_To_Push" and "Page_To_Push_Package" (read, unused). Runs every
// frame from its page: the first run starts the movie (the nine line volumes of the master mix
// saved, faded to silence for the camera tutorial), later runs wait until it ends or A is newly
// pressed on remote 0, then stop it, restore the saved volumes, pop the page and count 3 runs
// down doing nothing. The host takes no pointer input while it runs. An empty name plays
// nothing; a name of NAME_LIMIT characters or more is refused with a notice and plays nothing.
class ActionMovie : public sorvo::Action {
    SORVO_OBJECT(ActionMovie, sorvo::Action)
public:
    static constexpr size_t NAME_LIMIT = 256;
    static constexpr float FADE_TIME = 0.75f;
    static constexpr const char* CAMERA_TUTORIAL = "$lang$/data/intro/camera_tutorial";
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    bool m_bMovieStarted = false;
    int m_iEndCountdown = -1;
    float m_afSavedLineVolumes[9] = {};
    bool m_bVolumesSaved = false;  // saved for the movie this action started
};

// "Tutorial_txt" (element): the current exercise's name into its text, then the virtual screen
// shown, with or without an exercise or an element.
class ActionTutorialExerciseName : public sorvo::Action {
    SORVO_OBJECT(ActionTutorialExerciseName, sorvo::Action)
public:
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    // The exercise dictionary's sentence at the record's index in the exercise database, else
    // the record's own name.
    static const char* szExerciseName(CExercise* poExercise);
};

// "ZorvId" (text reference): the text names a sound event; a name containing "Conv" plays as the
// coach's voice, any other on the effects line. No text, no sound.
class ActionAddZorvEvent : public sorvo::Action {
    SORVO_OBJECT(ActionAddZorvEvent, sorvo::Action)
public:
    static constexpr int VOICE = -1;
    static constexpr int EFFECTS_LINE = 3;
    static sorvo::Action* CreateObject();
    bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override;
    // VOICE or EFFECTS_LINE for the event's name.
    static int iLineOf(const char* szName);
};

constexpr int MUSIC_TRACK_LAST = 63;

// The factories of these actions in the action registry's rows.
void InstallGameFlowActions();

}  // namespace SorvoCorvane
