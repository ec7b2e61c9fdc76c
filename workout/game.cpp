// The workout logic's set-up, configuration, shutdown and state change.
#include "workout/game.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/knmmgr.h"
#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/random.h"
#include "foundation/steplog.h"
#include "menus/rendertotex.h"
#include "render/display/displaycontext.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "sdk/os/os.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "workout/campath.h"
#include "workout/coach.h"
#include "workout/dates.h"
#include "workout/errormgr.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/scene.h"
#include "workout/script.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

int CGame::m_iState = -1;
int CGame::m_iLastState = -1;
int CGame::m_iSubState = 0;
bool CGame::m_bSpeechSaid = false;
float CGame::m_fTime = 0.0f;
bool CGame::m_bInCoolDown = false;
int CGame::m_iFeelQuestionType = 0;
float CGame::m_fFocusChangeQuestionTime = 0.0f;
float CGame::m_fEquipmentWaitTimer = 0.0f;
bool CGame::m_bExitFromMenuInGame = false;
bool CGame::m_bTutorialFromMenuInGame = false;
float CGame::m_fRemainingTimeOnExerciseChange = 0.0f;
float CGame::m_fCooldownFadeFactor = 0.0f;
unsigned int CGame::_State_Time = 0;
int CGame::m_iGMode = 0;

int CGame::m_eCurrentPose = EXPOSE_STANDING;
bool CGame::m_abUsedHelp[CGame::MAX_EXERCISES];
int CGame::m_iLastPlayedExer = -1;
float CGame::m_fBeepTime = -1.0f;
int CGame::m_iBeatsToTalkAgain = 0;
unsigned int CGame::m_uiFormsPlayed = 0;
unsigned int CGame::m_uiRepsPlayed = 0;
int CGame::m_iLastHudUpdated = -1;
bool CGame::m_bFadeInStepAfterFadeOutStep = false;
bool CGame::m_bPreloadDone = false;
bool CGame::m_bLoadPending = false;
float CGame::m_fLoadPendingTime = 0.0f;
bool CGame::m_bPhysicalChallengeEndedEarly = false;
bool CGame::m_bItIsAFakePhysicalChallenge = false;
bool CGame::m_bPhysicalChallengeMeasured = false;
bool CGame::m_bHostWorkoutRefused = false;

CTimeline CGame::m_oTimeline;
CHud3D CGame::m_oHud3D;
CVFeedbacks CGame::m_oVisualFB;
namespace {
// Until the menus choose a profile, the workouts are played by a guest with the default settings:
// never saved, and with no physical challenge due.
CProfile oGuestProfile() {
    CProfile oProfile;
    oProfile.m_bVisitor = 1;
    return oProfile;
}
}  // namespace
CProfile CGame::m_oCurrentProfile = oGuestProfile();
TGameConfig CGame::m_stGameConfig;
CTrackingParams CGame::m_oDefaultParams;

CCamSequence* CGame::m_apoCamSequences[CGame::NUM_CAM_SEQUENCES] = {};
CAnimCamera* CGame::m_poGraphicCamera = nullptr;
int CGame::m_iCoachHandler = -1;
SceneNode* CGame::m_poCoachSceneNode = nullptr;
SceneGraphManager* CGame::m_poGraphManager = nullptr;

int g_iStepHandler = -1;
int g_iWeightHandler1 = -1;
int g_iWeightHandler2 = -1;
int g_bStepActive = 0;
int g_bBallActive = 0;
int g_bWeightsActive = 0;
bool g_bStepWasActive = false;
bool g_bBallWasActive = false;
bool g_bWeightsWereActive = false;
float g_fFQIdleTimer = 0.0f;
bool g_bSongHasChanged = false;
int g_iCurExerMemBlock = 0;
char gsszExerciseFilename[256] = "";

namespace {

const char kGameIni[] = "data/gamedata/game.ini";
const char kTrackingIni[] = "data/gamedata/TrackingParams.ini";
const char kPhysicalChallengeFile[] = "data/gamedata/PhysicalChallenge.ini";
const char* const kCameraPaths[] = {"data\\common\\cameras\\workout.cam", "data\\common\\cameras\\failed.cam",
                                    "data\\common\\cameras\\failed_rev.cam"};
// Seconds from 1970-01-01 to 2000-01-01, where the console's time base starts.
constexpr unsigned int kSecondsTo2000 = 946684800u;

// The saved fields a special challenge overrides for its workout, and their values before it.
struct TSpecialBackup {
    bool bSaved = false;
    int iLongTermGoal = 0;
    unsigned char ucBall = 0, ucStep = 0, ucWeights = 0;
};
TSpecialBackup s_oSpecialBackup;

// Gives the profile back the saved fields a special challenge changed.
void RestoreSpecialChallengeFields() {
    if (!s_oSpecialBackup.bSaved) return;
    CProfile& p = CGame::m_oCurrentProfile;
    p.m_iLongTermGoal = s_oSpecialBackup.iLongTermGoal;
    p.m_bStabilityBall = s_oSpecialBackup.ucBall;
    p.m_bStep = s_oSpecialBackup.ucStep;
    p.m_bHandWeights = s_oSpecialBackup.ucWeights;
    s_oSpecialBackup.bSaved = false;
}

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------

namespace {
struct THostWorkout {
    const char* szText = nullptr;
    unsigned int uiSize = 0;
    const char* szName = nullptr;
} s_oHostWorkout;
}  // namespace

void CGame::HostSetWorkout(const char* szText, unsigned int uiSize, const char* szName) {
    s_oHostWorkout = {szText, uiSize, szName};
}

bool CGame::bLoadHostWorkout() {
    if (!s_oHostWorkout.szText) return false;
    CWorkoutMgr::SetProfile(&m_oCurrentProfile);
    m_bHostWorkoutRefused = !CWorkoutMgr::LoadWorkoutText(s_oHostWorkout.szText, s_oHostWorkout.uiSize,
                                                          s_oHostWorkout.szName, m_stGameConfig.m_bSkipRest);
    return true;
}

// A file that cannot be read, or a start state it does not name, leaves the workout phase with
// nothing to play: the player is told which file is at fault.
void CGame::LoadIniFile() {
    CINIFile oIni(kGameIni);
    if (!oIni.bIsInitialized()) {
        if (m_stGameConfig.m_iInitialState == GS_MENUS)
            ERR_Notice("%s cannot be read: no workout is played, the workout phase returns to the menus", kGameIni);
        else
            ERR_Notice("%s cannot be read: the workout configuration read before stays", kGameIni);
        return;
    }
    TGameConfig& c = m_stGameConfig;
    const char* szState = oIni.szGetString("General", "InitialGameState", nullptr);
    if (!szState)
        ERR_Notice("%s names no InitialGameState: no workout is played, the workout phase returns to the menus",
                   kGameIni);
    else if (strcasecmp(szState, "WORKOUT") != 0 && strcasecmp(szState, "MENUS") != 0)
        ERR_Notice("%s: InitialGameState '%s' is neither WORKOUT nor MENUS: no workout is played, the workout "
                   "phase returns to the menus",
                   kGameIni, szState);
    if (!szState) szState = "MENUS";
    c.m_iInitialState = strcasecmp(szState, "WORKOUT") == 0 ? GS_WORKOUT_INTRO : GS_MENUS;
    c.m_bCustomWorkout = oIni.bGetBool("General", "CustomWorkout", false);
    c.m_bSkipFocusChanges = oIni.bGetBool("General", "SkipFocusChanges", false);
    std::snprintf(c.m_szCustomWorkoutFile, sizeof c.m_szCustomWorkoutFile, "%s",
                  oIni.szGetString("General", "CustomWorkoutFile", "workout.ini"));
    c.m_bSkipRest = oIni.bGetBool("General", "SkipRest", false);
}

// A missing file is reported and the workout goes on with the values every exercise already
// holds, rather than stopping the program.
bool CGame::bLoadParams() {
    CINIFile oIni(kTrackingIni);
    if (!oIni.bIsInitialized()) {
        scr_printf("Couldn't open %s file for reading.\n", kTrackingIni);
        return false;
    }
    const CTrackingParams oBuiltIn;
    m_oDefaultParams.Load(&oIni, "Default", &oBuiltIn);
    for (int i = 0; i < CExerciseDB::m_iNumExercises; ++i) {
        CExercise* e = CExerciseDB::poGetExercise(i);
        if (!e) continue;
        CTrackingParams oParams;
        oParams.Load(&oIni, e->m_szName, &m_oDefaultParams);
        oParams.CopyTo(e);
    }
    return true;
}

bool CGame::bIsPhysicalChallenge(int iPlayer) {
    if (iPlayer != -1) {
        check_expanded(false, ERR_FILE, __LINE__, "In QVZ2 we don't have friends :_(");
        return false;
    }
    const CProfile& p = m_oCurrentProfile;
    if (p.bIsVisitor()) return false;
    return p.m_iTotalWorkouts / 9 >= p.m_iTotalPhysChal;
}

// The special challenges set the kind and length of today's workout. The owned equipment and the
// long-term goal they override are saved fields: their own values are kept aside and given back
// when the workout ends, so that one challenge does not change the player's profile for good.
void CGame::ApplySpecialChallenge() {
    CProfile& p = m_oCurrentProfile;
    const int iChallenge = p.m_iSpecialChallenge;
    if (iChallenge < 1 || iChallenge > 5) return;
    static const struct {
        int iGoal, iWhim, iLength;
    } kChallenges[5] = {{0, 4, 1}, {1, 4, 1}, {1, 1, 2}, {0, 5, 1}, {1, 2, 1}};
    if (!s_oSpecialBackup.bSaved) {
        s_oSpecialBackup.bSaved = true;
        s_oSpecialBackup.iLongTermGoal = p.m_iLongTermGoal;
        s_oSpecialBackup.ucBall = p.m_bStabilityBall;
        s_oSpecialBackup.ucStep = p.m_bStep;
        s_oSpecialBackup.ucWeights = p.m_bHandWeights;
    }
    p.m_bStabilityBall = p.m_bStep = p.m_bHandWeights = 0;
    p.m_iWorkoutLength = 1;
    p.m_iLongTermGoal = kChallenges[iChallenge - 1].iGoal;
    p.m_eTodayWhim = static_cast<eWhim>(kChallenges[iChallenge - 1].iWhim);
    p.m_iWorkoutLength = kChallenges[iChallenge - 1].iLength;
}

void CGame::SetUpPhysicalChallenge() {
    m_bPhysicalChallengeEndedEarly = false;
    m_bItIsAFakePhysicalChallenge = false;
    m_bPhysicalChallengeMeasured = false;
    if (!bIsPhysicalChallenge(-1) || m_stGameConfig.m_bCustomWorkout) return;
    TGameConfig& c = m_stGameConfig;
    c.m_bCustomWorkout = true;
    std::snprintf(c.m_szCustomWorkoutFile, sizeof c.m_szCustomWorkoutFile, "%s", kPhysicalChallengeFile);
    c.m_bSkipFocusChanges = true;
    c.m_bSkipRest = true;
}

// ---- Set-up and shutdown ------------------------------------------------------------------------

// The animation library allocates from its buffer block (the phase's main block) while the
// equipment, the exercises and the cameras load, and from its auxiliary block afterwards.
void CGame::Init(int iMode) {
    m_fTime = 0.0f;
    m_iGMode = iMode;
    m_iState = m_iLastState = -1;
    m_iSubState = 0;
    CGVirtualScreen::m_pfiWorkoutState = [] { return m_iState; };
    CTracker::m_pfiExercisePose = [](const CExercise* poExercise) { return static_cast<int>(poExercise->m_ePose); };
    CTracker::m_pfExerciseFields = TrackerExerciseFields;

    FC_STEP(m_oVisualFB.Init());
    FC_STEP(CKNMMgr::m_bUseOsMemory = false);
    // Before any phase kept a main block the library's current block stays.
    if (CKNMMgr::m_uiMemBlockBuffer != CKNMMgr::NO_BLOCK) CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockBuffer;
    FC_STEP(CExerciseDB::Init());
    FC_STEP(CScript::Clear(true));
    m_poGraphManager = CSceneMgr::m_poSceneGraph;
    // The shared generator starts from the console's calendar time in seconds since 1970.
    FC_STEP(FM_giXn_1 = static_cast<unsigned int>(OSTicksToSeconds(OSGetTime())) + kSecondsTo2000);

    SceneNode* poRoot = m_poGraphManager ? m_poGraphManager->GetRootSceneNode() : nullptr;
    FC_STEP(g_iStepHandler = CActorMgr::iLoadActor("data/gamedata/models/step/step.xac", poRoot, false));
    FC_STEP(g_iBallHandler = CActorMgr::iLoadActor("data/gamedata/models/ball/ball.xac", poRoot, false));
    FC_STEP(g_iWeightHandler1 = CActorMgr::iLoadActor("data/gamedata/models/weight/weight.xac", poRoot, false));
    FC_STEP(g_iWeightHandler2 = CActorMgr::iLoadActor("data/gamedata/models/weight/weight.xac", poRoot, false));
    // Each prop shows only once it is faded in.
    for (int iHandle : {g_iStepHandler, g_iBallHandler, g_iWeightHandler1, g_iWeightHandler2})
        if (SceneNode* poNode = CActorMgr::poGetActorSceneNode(iHandle)) poNode->Hide();

    g_bStepActive = g_bBallActive = g_bWeightsActive = 0;
    g_bStepWasActive = g_bBallWasActive = g_bWeightsWereActive = false;
    m_bFadeInStepAfterFadeOutStep = false;
    m_fBeepTime = -1.0f;
    m_bInCoolDown = false;
    m_bExitFromMenuInGame = false;
    m_bHostWorkoutRefused = false;
    m_bTutorialFromMenuInGame = false;
    m_bSpeechSaid = false;
    g_bSongHasChanged = false;
    m_bPreloadDone = false;
    // A load still pending from an earlier workout is not for this one.
    m_bLoadPending = false;
    m_fLoadPendingTime = 0.0f;
    m_iLastPlayedExer = -1;

    FC_STEP(CQVZSndMgr::CreateVoice());
    FC_STEP(CSndSys::m_poSwitchCB = SoundSwitchCallback);

    m_iFeelQuestionType = 0;
    m_eCurrentPose = EXPOSE_STANDING;
    m_iBeatsToTalkAgain = 0;
    m_iLastHudUpdated = -1;
    for (bool& b : m_abUsedHelp) b = false;

    FC_STEP(m_oTimeline.Init(&m_oCurrentProfile));
    FC_STEP(m_oHud3D.Init(poRoot));
    FC_STEP(m_oHud3D.Hide());
    FC_STEP(CRenderToTexMgr::AddRenderToTexFunc(CHud3D::RenderToTexture));
    FC_STEP(CErrorMgr::Init(&m_oVisualFB));
    FC_STEP(CWorkoutCheck::Init());
    FC_STEP(gDebug.Init(gDC));

    FC_STEP(bLoadParams());

    m_iCoachHandler = CCoachMgr::m_iActorHandler;
    m_poCoachSceneNode = CCoachMgr::m_poSceneNode;
    FC_STEP(CCoachMgr::SetCameraPtr(CSceneMgr::m_poAutoCamera ? &CSceneMgr::m_poAutoCamera->roGetCamera() : nullptr));

    for (CCamSequence*& poSequence : m_apoCamSequences) poSequence = new CCamSequence;
    m_poGraphicCamera = new CAnimCamera;
    FC_STEP(m_poGraphicCamera->Init());
    FC_STEP(m_poGraphicCamera->roGetCamera().SetAspect(1.6f));
    for (int i = 0; i < 3; ++i) FC_STEP(CAnimCamera::bImportSequence(kCameraPaths[i], m_apoCamSequences[i], 1.0f));
    FC_STEP(m_poGraphicCamera->PlaySequence(m_apoCamSequences[0], false));

    FC_STEP(ApplySpecialChallenge());
    FC_STEP(SetUpPhysicalChallenge());

    FC_STEP(CKNMMgr::m_bUseOsMemory = true);
    CKNMMgr::m_uiMemBlockBuffer = CKNMMgr::m_uiMemBlock;
    CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockAux;

    FC_STEP(ChangeToState(iMode == 1 ? GS_SCRIPT_ONLY : m_stGameConfig.m_iInitialState));
}

void CGame::Finish() {
    FC_STEP(m_oHud3D.Finish());
    FC_STEP(CCoachMgr::Finish());
    FC_STEP(CTracker::Finish());
    FC_STEP(CScript::ClearPending(SCH_ALL));
    FC_STEP(CScript::Clear(true));
    FC_STEP(delete m_poGraphicCamera);
    m_poGraphicCamera = nullptr;
    for (CCamSequence*& poSequence : m_apoCamSequences) {
        if (!poSequence) continue;
        FC_STEP(poSequence->Clear());
        FC_STEP(delete poSequence);
        poSequence = nullptr;
    }
    RestoreSpecialChallengeFields();
    m_poGraphManager = nullptr;
}

void CGame::Render() {
    FC_STEP(m_oVisualFB.Render());
    FC_STEP(CErrorMgr::Render());
}

void CGame::PostRender() { FC_STEP(m_oTimeline.Render()); }

int CGame::SoundSwitchCallback(int iSwitch) {
    if (iSwitch != 1) return 0;
    const int iGroup = m_oCurrentProfile.iGetBMIGroup();
    char szSuffix[16];
    std::snprintf(szSuffix, sizeof szSuffix, "_%02d", iGroup + 1);
    CScript::SetMorphNameSuffix(szSuffix);
    return iGroup;
}

// ---- State change -------------------------------------------------------------------------------

const char* CGame::szStateName(int iState) {
    switch (iState) {
        case GS_MENUS: return "GS_MENUS";
        case GS_WORKOUT_INTRO: return "GS_WORKOUT_INTRO";
        case GS_WORKOUT_QUESTION: return "GS_WORKOUT_QUESTION";
        case GS_WORKOUT_SYNCHRO: return "GS_WORKOUT_SYNCHRO";
        case GS_WORKOUT_EXERCISE_EQUIPMENT: return "GS_WORKOUT_EXERCISE_EQUIPMENT";
        case GS_WORKOUT_EXERCISE: return "GS_WORKOUT_EXERCISE";
        case GS_WORKOUT_REST: return "GS_WORKOUT_REST";
        case GS_WORKOUT_PAUSE: return "GS_WORKOUT_PAUSE";
        case GS_WORKOUT_END: return "GS_WORKOUT_END";
        case GS_WORKOUT_YOGA_INTRO: return "GS_WORKOUT_YOGA_INTRO";
        case GS_WORKOUT_COOLDOWN: return "GS_WORKOUT_COOLDOWN";
        case GS_TUTORIAL: return "GS_TUTORIAL";
        default: return "Unknown";
    }
}

void CGame::ChangeToState(int iNewState) {
    scr_printf("#############################\n");
    scr_printf("Change State: %s -> %s\n", szStateName(m_iState), szStateName(iNewState));
    scr_printf("#############################\n");
    m_iSubState = 0;
    m_bSpeechSaid = false;
    m_iLastState = m_iState;
    OnExitState(m_iState);
    OnEnterState(iNewState);
    m_iState = iNewState;
}

// ---- End of the workout -------------------------------------------------------------------------

namespace {

// Adds today's workout to the calendar when the day has none yet; true when it was added.
bool bAddTodayToCalendar(CProfile& p, int iToday) {
    return p.m_oCalendar.GetWorkoutDuration(iToday) == 0 &&
           p.m_oCalendar.AddWorkout(iToday, static_cast<unsigned int>(p.m_iWorkoutLength), false);
}

// The running workout record: its length in whole minutes and the statistics.
void FillWorkoutRecord() {
    TOneWorkout& w = CWorkoutMgr::m_oProfileWorkoutData;
    w.m_iLength = static_cast<int>(CWorkoutMgr::m_fTime / 60.0f);
    CWorkoutCheck::m_oStats.StoreToWorkout(&w);
}

// Writes the profile; a failed save is reported, and the profile stays as it is in memory for
// the next save.
void WriteProfile(CProfile& p) {
    if (!p.bWriteProfile()) scr_printf("The profile %s could not be saved\n", p.m_szName);
}

}  // namespace

// The saved fields a special challenge overrode come back before anything is written, so that
// the player's own goal and equipment are what the slot keeps.
void CGame::UpdateAndSaveProfile() {
    CProfile& p = m_oCurrentProfile;
    const int iToday = iGetJulianDay();
    const bool bChallenge = bIsPhysicalChallenge(-1);
    RestoreSpecialChallengeFields();

    if (bChallenge) {
        // The menus' challenge action completes and saves the entry.
        if (m_bExitFromMenuInGame) {
            m_bPhysicalChallengeEndedEarly = true;
        } else {
            CWorkoutCheck::m_oStats.StoreToPhysChal(&p.m_aoPhysChal[p.iGetFirstEmptyPhysChal()]);
            m_bPhysicalChallengeMeasured = true;
        }
        return;
    }

    const int iChallenge = p.m_iSpecialChallenge;
    if (iChallenge == 0) {
        FillWorkoutRecord();
        if (p.m_eTodayWhim >= 0 && p.m_eTodayWhim < WHIM_COUNT) ++p.m_aiWorkoutsPerFocus[p.m_eTodayWhim];
        for (int i = 0; i < MAX_EXERCISES && i < CExerciseDB::m_iNumExercises; ++i)
            if (m_abUsedHelp[i]) p.ChangeExerciseHelpStatus(CExerciseDB::poGetExercise(i), true);
        const float fPlannedMinutes = 15.0f * static_cast<float>(p.m_iWorkoutLength);
        if (!p.bIsVisitor() && CWorkoutMgr::m_fTime / 60.0f >= 0.25f * fPlannedMinutes) {
            if (bAddTodayToCalendar(p, iToday)) p.m_oCalendar.SortByDate();
            p.m_oCalendar.SetWorkoutDuration(iToday, p.m_iWorkoutLength);
            p.m_oCalendar.SetWorkoutWhim(iToday, p.m_eTodayWhim);
            p.AddHistoryToProfile(&CWorkoutMgr::m_oProfileWorkoutData);
            WriteProfile(p);
        }
        if (bIsPhysicalChallenge(-1)) m_bItIsAFakePhysicalChallenge = true;
        return;
    }

    if (iChallenge >= 1 && iChallenge <= 5 && !m_bExitFromMenuInGame) {
        if (bAddTodayToCalendar(p, iToday)) {
            p.m_oCalendar.SetWorkoutWhim(iToday, p.m_eTodayWhim == WHIM_YOGA ? WHIM_CARDIO : p.m_eTodayWhim);
            p.m_oCalendar.SortByDate();
        }
        FillWorkoutRecord();
        p.AddHistoryToProfile(&CWorkoutMgr::m_oProfileWorkoutData);
        if (bIsPhysicalChallenge(-1)) m_bItIsAFakePhysicalChallenge = true;
        if (iChallenge <= 4) p.m_oCalendar.SetSpecialWO(iToday, iChallenge);
        if (!p.bIsVisitor()) WriteProfile(p);
    }
    p.m_iSpecialChallenge = 0;
}
