// The workout logic: a static class that runs one workout from its introduction to the results.
//
// Its state machine decides, frame by frame, when the coach introduces the workout, asks how the
// player feels, waits for the music to reach a synchronisation point, has the player pick up
// equipment, runs each exercise and rest, enters the cool-down, pauses, shows the tutorial of the
// current exercise and ends the workout. Every change of state goes through ChangeToState, which
// runs the exit actions of the old state and the entry actions of the new one. The coach is
// driven only through statements of the coach script.
//
// The configuration ("data/gamedata/game.ini"), the tracking parameters and the current profile
// live for the whole run; Init and Finish bracket one workout phase.
#pragma once

#include "animation/animmgr.h"  // g_iBallHandler
#include "workout/hud3d.h"
#include "workout/profile.h"
#include "workout/timeline.h"
#include "workout/trackingparams.h"
#include "workout/vfeedbacks.h"

class CAnimCamera;
class CCamSequence;
class CExercise;
class SceneGraphManager;
class SceneNode;

// States of the workout logic (CGame::m_iState).
enum eGameState : int {
    GS_MENUS = 0,
    GS_WORKOUT_INTRO = 10,
    GS_WORKOUT_QUESTION = 11,
    GS_WORKOUT_SYNCHRO = 12,
    GS_WORKOUT_EXERCISE_EQUIPMENT = 13,
    GS_WORKOUT_EXERCISE = 14,
    GS_WORKOUT_REST = 15,
    GS_WORKOUT_PAUSE = 16,
    GS_WORKOUT_END = 17,
    GS_WORKOUT_YOGA_INTRO = 18,
    GS_WORKOUT_COOLDOWN = 19,
    GS_TUTORIAL = 20,
    GS_SCRIPT_ONLY = 100,  // a test coach script runs and nothing else
};

// The configuration of "data/gamedata/game.ini".
struct TGameConfig {
    static constexpr int FILE_SIZE = 256;

    int m_iInitialState = GS_MENUS;  // entered by Init in mode 0
    bool m_bCustomWorkout = false;   // the workout comes from a workout file
    char m_szCustomWorkoutFile[FILE_SIZE] = "";
    bool m_bSkipFocusChanges = false;  // no focus-change questions, quiet equipment changes
    bool m_bSkipRest = false;          // handed to the workout-file loader
    bool m_bCoolDown = true;           // no key sets it; false: no cool-down is ever entered
};

class CGame {
public:
    static constexpr int NUM_CAM_SEQUENCES = 8;
    static constexpr int MAX_EXERCISES = 550;
    static constexpr float INTRO_MIN_TIME = 4.0f;
    static constexpr float EQUIPMENT_WAIT = 10.0f;
    static constexpr float REMOTE_WATCH_MS = 30000.0f;
    static constexpr float TUTORIAL_SLOW_DOWN = 0.6237f;
    static constexpr float CHALLENGE_LENGTH = 250.0f;  // planned seconds of a physical challenge
    static constexpr int EXERCISE_MEM_BLOCK = 22;       // the first of the two exercise blocks
    static constexpr float PRELOAD_DELAY = 1.0f;        // seconds into an exercise before the next loads
    static constexpr float PRELOAD_LAST_SECONDS = 2.0f;  // from then on the next loads even under speech

    // ---- Set-up and shutdown ----
    // iMode 0: a workout, starting in the configured state; 1: the test coach script only.
    static void Init(int iMode);
    static void Finish();
    static void Render();
    static void PostRender();
    // The sound system's switch callback: switch 1 is the profile's body-mass-index group.
    static int SoundSwitchCallback(int iSwitch);

    // ---- Configuration ----
    // Reads "data/gamedata/game.ini" into m_stGameConfig; a missing file changes nothing.
    static void LoadIniFile();
    // A workout file's text from the host (kept by the caller, null for none): every workout
    // then plays it in place of a generated one or the disc's workout file.
    static void HostSetWorkout(const char* szText, unsigned int uiSize, const char* szName);
    // Reads "data/gamedata/TrackingParams.ini" into the defaults and every exercise; false when
    // the file cannot be read (reported; the exercises keep their values).
    static bool bLoadParams();
    // Whether the coming workout of the player (only -1, the current one) is a physical challenge.
    static bool bIsPhysicalChallenge(int iPlayer);

    // ---- State machine ----
    // The one way to change state.
    static void ChangeToState(int iNewState);
    // One frame of the workout logic; a frame time below 0 counts as 0.
    static void Update(float fDeltaTime);
    // The name of a state as the log prints it.
    static const char* szStateName(int iState);

    static void OnEnterState(int iState);
    static void OnExitState(int iState);
    // Extends the timeline iOffset entries ahead of the current one, once per entry.
    static void AddExerciseToHud(int iOffset, bool bForce);
    // Turns the step for the current exercise.
    static void PrepareStep();

    static bool bCheckIfFocusChange(bool bNext);
    static bool bCheckIfEnteringCooldown();
    // The workout manager's workout is a yoga workout.
    static bool bIsYogaWorkout();

    // ---- Coach talk ----
    static void PlayMotivation(CExercise* poExercise);
    // A pause of 16 to 21 beats before the coach talks again.
    static void ResetTimeToTalkAgain();

    // ---- End of the workout ----
    // Stores the workout that ended into the current profile and saves it: a physical challenge
    // as a challenge result (not saved here), a normal workout or a special challenge into the
    // history and the calendar. Nothing is stored for a challenge ended from the pause menu,
    // nor into the history and calendar for a visitor or a workout shorter than a quarter of
    // its planned time. A failed save is reported; the profile stays in memory.
    static void UpdateAndSaveProfile();

    // ---- State ----
    static int m_iState;      // -1 until Init makes the first change
    static int m_iLastState;  // state before the last change
    static int m_iSubState;   // step within END, QUESTION and TUTORIAL
    static bool m_bSpeechSaid;
    static float m_fTime;  // seconds since Init
    static bool m_bInCoolDown;
    static int m_iFeelQuestionType;  // 0 at the start of the workout, 1 at a change of focus
    static float m_fFocusChangeQuestionTime;
    static float m_fEquipmentWaitTimer;
    static bool m_bExitFromMenuInGame;
    static bool m_bTutorialFromMenuInGame;
    static float m_fRemainingTimeOnExerciseChange;
    static float m_fCooldownFadeFactor;
    static unsigned int _State_Time;  // time-base tick of the last state entry; the remote watch
    static int m_iGMode;

    static int m_eCurrentPose;
    static bool m_abUsedHelp[MAX_EXERCISES];
    static int m_iLastPlayedExer;
    static float m_fBeepTime;
    static int m_iBeatsToTalkAgain;
    static unsigned int m_uiFormsPlayed;
    static unsigned int m_uiRepsPlayed;
    static int m_iLastHudUpdated;
    static bool m_bFadeInStepAfterFadeOutStep;
    static bool m_bPreloadDone;  // the next exercise's animations were asked for
    static bool m_bLoadPending;  // the next exercise's archive is to be loaded
    static float m_fLoadPendingTime;  // seconds before it may start
    static bool m_bPhysicalChallengeEndedEarly;
    static bool m_bItIsAFakePhysicalChallenge;
    // A physical challenge's result was measured and stored in the current profile's entry since
    // Init: only then may the menus count it.
    static bool m_bPhysicalChallengeMeasured;

    // ---- Objects of the whole run ----
    static CTimeline m_oTimeline;
    static CHud3D m_oHud3D;
    static CVFeedbacks m_oVisualFB;
    static CProfile m_oCurrentProfile;
    static TGameConfig m_stGameConfig;
    static CTrackingParams m_oDefaultParams;

    // ---- Objects of a workout phase ----
    static CCamSequence* m_apoCamSequences[NUM_CAM_SEQUENCES];
    static CAnimCamera* m_poGraphicCamera;
    static int m_iCoachHandler;
    static SceneNode* m_poCoachSceneNode;
    static SceneGraphManager* m_poGraphManager;  // the scene graph, from Init to Finish

private:
    // Loads the host's workout file, when there is one (true); a file the loader refuses sets
    // m_bHostWorkoutRefused.
    static bool bLoadHostWorkout();
    // The host's workout file was refused: the workout ends at once, as one the player ended.
    static bool m_bHostWorkoutRefused;
    // Frame logic of each state.
    static void UpdateIntro(float fDeltaTime);
    static void UpdateYogaIntro(float fDeltaTime);
    static void UpdateCoolDown(float fDeltaTime);
    static void UpdateQuestion(float fDeltaTime);
    static void UpdateSynchro(float fDeltaTime);
    static void UpdateEquipment(float fDeltaTime);
    static void UpdateExercise(float fDeltaTime);
    static void UpdateRest(float fDeltaTime);
    static void UpdatePause(float fDeltaTime);
    static void UpdateTutorial(float fDeltaTime);
    static void UpdateEnd(float fDeltaTime);
    static void UpdateToggles();
    static void UpdateSceneTint(float fDeltaTime);
    // Coach talk during exercises and rests.
    static void UpdateCountdownBeep(float fDeltaTime);
    static void UpdateExerciseTalk(float fDeltaTime);
    static void UpdateRestTalk();
    // Exercise archives.
    static void ClearExerciseBlock(int iMemBlock);
    // The archive path of the exercise into gsszExerciseFilename; false (reported, empty path)
    // when it does not fit.
    static bool bSetExerciseFilename(CExercise* poExercise);
    static void LoadFirstExercise();
    static void UpdatePreload(float fDeltaTime);
    static void ArmPreload();
    // Waits while the current exercise's archive is being loaded and points the motions of the
    // exercise's statements at its block.
    static void UseExerciseArchive();

    static unsigned int uiAdvanceWorkout(float fDeltaTime);
    static void ResumeSequence();
    static void ChooseNextExercise();
    static void RemoteWatch();
    static void RefillIdle(float fDeltaTime);
    // The option chosen in the in-workout menu, taken (the menu's is set back to -1).
    static int iTakeSelectedOption();
    // Whether the coach script is idle after a step of fDeltaTime.
    static bool bScriptIdle(float fDeltaTime);
    static float fMusicSecondsToSynchro();

    // Entry actions.
    static void EnterIntro();
    static void EnterQuestion();
    static void EnterSynchro();
    static void EnterEquipment();
    static void EnterExercise();
    static void EnterRest();
    static void EnterPause();
    static void EnterTutorial();
    static void EnterEnd();
    static void EnterYogaIntro();
    static void EnterCoolDown();
    static void ExitExercise();
    static void ExitPause();
    static void PutEquipmentAway();

    // Set-up steps.
    static void ApplySpecialChallenge();
    static void SetUpPhysicalChallenge();
};

// Equipment props: actor handles (-1 until loaded; the ball's is g_iBallHandler), shown flags and
// the flags as they were at the end of the last equipment entry.
extern int g_iStepHandler;
extern int g_iWeightHandler1;
extern int g_iWeightHandler2;
extern int g_bStepActive;
extern int g_bBallActive;
extern int g_bWeightsActive;
extern bool g_bStepWasActive;
extern bool g_bBallWasActive;
extern bool g_bWeightsWereActive;
// Seconds left of the idle chosen while waiting in the pause or a focus-change question.
extern float g_fFQIdleTimer;
// The song was changed in the in-workout menu; leaving the pause announces it.
extern bool g_bSongHasChanged;
// The exercise block (0 or 1) of the exercise now played.
extern int g_iCurExerMemBlock;
// The last exercise archive path built.
extern char gsszExerciseFilename[256];
