// The workout logic's entry and exit actions: what each change of state sets up, the equipment
// props, the timeline's extension and the coach statements queued on the way.
#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/animdb.h"
#include "animation/animmgr.h"
#include "foundation/error.h"
#include "menus/menuingame.h"
#include "platform/console.h"
#include "render/scene/scenenode.h"
#include "sdk/os/os.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sounddata.h"
#include "vision/camera.h"
#include "vision/tracker.h"
#include "vision/vscreen.h"
#include "workout/coach.h"
#include "workout/errormgr.h"
#include "workout/exercisedb.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/pose_anims.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

using game_detail::eCurrentPose;
using game_detail::eWorkoutWhim;
using game_detail::iExerciseIndex;
using game_detail::iRandom;
using game_detail::SayVariant;
using game_detail::szAnimFile;
using game_detail::szBreathIdle;
using game_detail::VARIANT_SOUND;
using game_detail::VARIANT_SPEECH;

namespace {

// Sets of shown equipment.
enum { SET_STEP = 1, SET_WEIGHTS = 2, SET_BALL = 4 };

// One spoken line of an equipment change. With a count, szName is a stem that EnterEquipment
// completes with a random number; an empty name means that nothing is said.
struct TEquipmentSpeech {
    char szName[64];
    int iCount;  // -1: the name as it is; n: a suffix "_%02d" of 1 to n
};

// The values of aeEquipmentSpeech are indices into this list, so its order must not change without
// that table. Entry 1, with a count of 3, stands for S_ConvEquipB_01 to S_ConvEquipB_03; entry 4
// is said exactly as written.
const TEquipmentSpeech aeEquipmentSpeechList[23] = {
    {"", -1},
    {"S_ConvEquipB", 3},
    {"S_ConvEquipA", 3},
    {"S_ConvEquipC", 3},
    {"S_ConvEquipE_03", -1},
    {"", -1},
    {"S_ConvEquipE_04", -1},
    {"S_ConvEquipE", 2},
    {"S_ConvEquipE", 2},
    {"S_ConvEquipE", 2},
    {"S_ConvEquipE", 2},
    {"", -1},
    {"S_ConvEquipE", 2},
    {"S_ConvEquipF_06", -1},
    {"S_ConvEquipF_02", -1},
    {"S_ConvEquipF_03", -1},
    {"S_ConvEquipF_04", -1},
    {"S_ConvEquipF_05", -1},
    {"S_ConvEquipF_10", -1},
    {"S_ConvEquipF_07", -1},
    {"S_ConvEquipF_08", -1},
    {"S_ConvEquipF_09", -1},
    {"S_ConvEquipF_11", -1},
};

// What the coach says when the shown equipment goes from one set (row) to another (column).
const int aeEquipmentSpeech[8 * 8] = {
    -1, 3,  2,  6,  1,  -1, 4,  -1,  // none
    9,  -1, 13, 2,  14, -1, 15, -1,  // step
    8,  16, -1, 3,  17, -1, 1,  -1,  // weights
    12, 8,  9,  -1, 18, -1, 14, -1,  // step and weights
    7,  19, 20, 21, -1, -1, 2,  -1,  // ball
    -1, -1, -1, -1, -1, -1, -1, -1,  //
    10, 22, 7,  19, 8,  -1, -1, -1,  // ball and weights
    -1, -1, -1, -1, -1, -1, -1, -1,  //
};

// No kind of equipment passes both the step and the ball test. The set EnterEquipment arrives at
// is therefore never 5 or 7, and the speech table holds -1 in those columns.
bool bNeedsStep(int iEquipment) { return iEquipment == EXEQUIP_STEP || iEquipment == EXEQUIP_STEP_AND_WEIGHTS; }
bool bNeedsBall(int iEquipment) { return iEquipment == EXEQUIP_BALL || iEquipment == EXEQUIP_BALL_AND_WEIGHTS; }
// Weights come alone or with either the step or the ball, so this test can be true together with
// one of the two above.
bool bNeedsWeights(int iEquipment) {
    return iEquipment == EXEQUIP_WEIGHTS || iEquipment == EXEQUIP_STEP_AND_WEIGHTS ||
           iEquipment == EXEQUIP_BALL_AND_WEIGHTS;
}

// A name the exercise builds (CExercise::szGetName), copied out of the shared buffer; empty when
// the exercise has none of that kind.
struct TName {
    // Each TName owns its copy, so several names of one exercise can be held together, as oStart,
    // oRep and oEnd are in EnterExercise. Pointers into the shared buffer would all show the last
    // name built.
    char sz[128] = "";
    TName(CExercise* e, int iKind) {
        const char* szName = e ? e->szGetName(iKind) : nullptr;
        // A name that doesn't fit is cut at 127 characters and still terminated.
        if (szName) std::snprintf(sz, sizeof sz, "%s", szName);
    }
    bool bEmpty() const { return sz[0] == '\0'; }
};

// Playback speed that fits a clip made for fTempo to music of fBPM: 120 over 100 gives 1.2. A
// tempo of zero or less plays at normal speed, which also keeps the division from zero.
float fSpeed(float fBPM, float fTempo) { return fTempo > 0.0f ? fBPM / fTempo : 1.0f; }

}  // namespace

eExPose game_detail::eCurrentPose() { return static_cast<eExPose>(CGame::m_eCurrentPose); }

// Null when the database has no entry for the id, so that a caller can leave the statement out, as
// EnterRest does for its transitions.
const char* game_detail::szAnimFile(int iAnim) {
    const CAnimDB* poEntry = CAnimDB::poGetAnimData(iAnim);
    return poEntry ? poEntry->m_szFilename : nullptr;
}

// The profile held by the workout manager comes first; as long as there is none, the game's own
// current profile decides.
eWhim game_detail::eWorkoutWhim() {
    return CWorkoutMgr::m_poProfile ? CWorkoutMgr::m_poProfile->m_eTodayWhim : CGame::m_oCurrentProfile.m_eTodayWhim;
}

// A pose without a breathing clip for today's whim falls back to the standing one for the same
// whim.
const char* game_detail::szBreathIdle(eExPose ePose) {
    const char* szFile = CPoseAnims::pcGetBreathAnimFilename(ePose, eWorkoutWhim());
    return szFile ? szFile : CPoseAnims::pcGetBreathAnimFilename(EXPOSE_STANDING, eWorkoutWhim());
}

// The position of an exercise in the database array, by pointer difference, so the pointer should
// come from that array. Null, an unloaded database or a position outside the range gives -1, which
// the callers test before they index m_abUsedHelp.
int game_detail::iExerciseIndex(const CExercise* e) {
    if (!e || !CExerciseDB::m_poExercises) return -1;
    const long l = e - CExerciseDB::m_poExercises;
    // The limit of MAX_EXERCISES holds even when the database has more entries; those beyond it
    // get -1 too.
    return l >= 0 && l < CExerciseDB::m_iNumExercises && l < CGame::MAX_EXERCISES ? static_cast<int>(l) : -1;
}

// Queues a random line of a group. szFormat is a script command with one %s for the line picked;
// eKind chooses whether the speech or the sound table is searched, and bInsert goes on to the
// script unchanged.
void game_detail::SayVariant(const char* szFormat, const char* szGroup, eVariant eKind, bool bInsert) {
    const char* szLine = eKind == VARIANT_SPEECH ? CQVZSoundData::pcGetRndSpeechName(szGroup)
                                                 : CQVZSoundData::pcGetRndSoundName(szGroup);
    if (!szLine) {
        // The player is told once a group (a damaged or older speech table); silence in its place.
        static char s_aszTold[32][64];
        // Both statics last for the whole run, so a group already reported stays quiet. After 32
        // different groups no more notices are raised, while the console message below still
        // appears at each failure.
        static int s_iTold = 0;
        bool bTold = false;
        for (int i = 0; i < s_iTold && !bTold; ++i) bTold = std::strcmp(s_aszTold[i], szGroup) == 0;
        if (!bTold && s_iTold < 32) {
            std::snprintf(s_aszTold[s_iTold++], sizeof s_aszTold[0], "%s", szGroup);
            ERR_Notice("data/gamedata/SpeechHeader.txt has no line %s: the coach says nothing there", szGroup);
        }
        scr_printf("No line of the speech group %s: the coach says nothing.\n", szGroup);
        return;
    }
    // The file and line handed over are those of this call, not those of the state action that
    // wanted the line.
    CScript::bScriptCmd(bInsert, ERR_FILE, __LINE__, szFormat, szLine);
}

// ---- Dispatch -------------------------------------------------------------------------------------

void CGame::OnEnterState(int iState) {
    // Stamped before the entry action runs, so the time that action takes counts towards the
    // state.
    _State_Time = OSGetTick();
    switch (iState) {
        case GS_WORKOUT_INTRO: EnterIntro(); break;
        case GS_WORKOUT_QUESTION: EnterQuestion(); break;
        case GS_WORKOUT_SYNCHRO: EnterSynchro(); break;
        case GS_WORKOUT_EXERCISE_EQUIPMENT: EnterEquipment(); break;
        case GS_WORKOUT_EXERCISE: EnterExercise(); break;
        case GS_WORKOUT_REST: EnterRest(); break;
        case GS_WORKOUT_PAUSE: EnterPause(); break;
        case GS_TUTORIAL: EnterTutorial(); break;
        case GS_WORKOUT_END: EnterEnd(); break;
        case GS_WORKOUT_YOGA_INTRO: EnterYogaIntro(); break;
        case GS_WORKOUT_COOLDOWN: EnterCoolDown(); break;
        case GS_SCRIPT_ONLY: CScript::Load("data/script/test_output.mvs", true); break;
        default: break;
    }
}

void CGame::OnExitState(int iState) {
    switch (iState) {
        case GS_WORKOUT_INTRO:
            // With the type back at 0, the next EnterQuestion takes its opening branch, unless the
            // type is set again before then.
            m_iFeelQuestionType = 0;
            break;
        case GS_WORKOUT_QUESTION:
        case GS_TUTORIAL:
            // The question and the tutorial switch the checker to 12 on entry; leaving them brings
            // back the 11 that the equipment and exercise states use.
            CTRCChecker::SetupForState(11);
            break;
        case GS_WORKOUT_SYNCHRO:
            // Counterpart of the Hide in EnterPause: the display returns once the synchronisation
            // is over.
            m_oHud3D.Show();
            break;
        case GS_WORKOUT_EXERCISE:
            ExitExercise();
            break;
        case GS_WORKOUT_REST:
            // The cues counted for the exercise before the rest must not carry over, even when the
            // next one is another set of the same exercise.
            m_uiFormsPlayed = m_uiRepsPlayed = 0;
            break;
        case GS_WORKOUT_PAUSE:
            ExitPause();
            break;
        default:
            break;
    }
}

// ---- Equipment ------------------------------------------------------------------------------------

void CGame::PutEquipmentAway() {
    // Only the active flags are cleared here. The "was active" flags keep the set last arranged by
    // EnterEquipment, which lets that method bring it back without an announcement and lets
    // EnterTutorial show it again.
    if (g_bStepActive) {
        CActorMgr::FadeOutActor(g_iStepHandler, 0.5f);
        g_bStepActive = 0;
    }
    // In any pose but standing the ball stays visible and its flag stays set. EnterRest depends on
    // this when it has just faded the ball in for the next exercise.
    if (g_bBallActive && m_eCurrentPose == EXPOSE_STANDING) {
        CActorMgr::FadeOutActor(g_iBallHandler, 0.5f);
        g_bBallActive = 0;
    }
    if (g_bWeightsActive) {
        CActorMgr::FadeOutActor(g_iWeightHandler1, 0.5f);
        CActorMgr::FadeOutActor(g_iWeightHandler2, 0.5f);
        g_bWeightsActive = 0;
    }
}

// The step lies across the coach for a step direction of 0 (left) or 1 (right), along it
// otherwise.
void CGame::PrepareStep() {
    const CExercise* poExercise = CWorkoutMgr::poGetCurExercise();
    SceneNode* poStep = CActorMgr::poGetActorSceneNode(g_iStepHandler);
    // Without a current exercise or a scene node the step keeps the orientation it has.
    if (!poExercise || !poStep) return;
    const float fDegrees = poExercise->m_iEquipFixSide == 0 ? 90.0f : poExercise->m_iEquipFixSide == 1 ? -90.0f : 0.0f;
    MTH_CPoint3 oAxis(0.0f, 0.0f, 1.0f);
    MTH_CMat4x4 oTurn;
    oTurn.Rotate(oAxis, fDegrees);
    // The four components receive the rotation as a quaternion, in the order x, y, z, w.
    MTH_CPoint4 oRotation;
    oRotation.FromMatrix(oTurn);
    poStep->SetOrientation(MTH_Quaternion(oRotation.x, oRotation.y, oRotation.z, oRotation.w));
}

// Extends the timeline by one slot, iOffset places ahead of the current one. EnterIntro fills
// slots 0 and 1, so an offset of 2 keeps it two ahead: at slot 3 it adds slot 5.
void CGame::AddExerciseToHud(int iOffset, bool bForce) {
    const int iCurrent = CWorkoutMgr::iGetCurExerciseIdx();
    // Each slot extends the timeline once, although a rest slot can reach this from both
    // EnterExercise and EnterRest and an exercise can be entered again after a pause. bForce gets
    // past the check.
    if (iCurrent <= m_iLastHudUpdated && !bForce) return;
    m_iLastHudUpdated = iCurrent;
    const int i = iCurrent + iOffset;
    if (i >= CWorkoutMgr::iGetNumExercises()) return;
    const bool bWaterBreak = CWorkoutMgr::bIsForcedRestWaterBreak(i);
    if (CExercise* e = CWorkoutMgr::poGetExercise(i)) {
        m_oTimeline.bAddExercise(e);
        // The last slot gets no rest behind it. A forced water break replaces the exercise's own
        // rest value with 2.
        if (i != CWorkoutMgr::iGetNumExercises() - 1) m_oTimeline.bAddRest(bWaterBreak ? 2 : e->m_iRest);
    } else {
        // A slot without an exercise is a rest in its own right.
        m_oTimeline.bAddRest(bWaterBreak ? 2 : 1);
    }
}

// ---- Entry and exit actions -----------------------------------------------------------------------

void CGame::EnterIntro() {
    const TGameConfig& c = m_stGameConfig;
    // The host's workout comes first, then the generated one, then the custom file. One of them
    // must be in place before the timeline below is filled from the workout manager.
    if (bLoadHostWorkout()) {
        // played as the host handed it over
    } else if (!c.m_bCustomWorkout) {
        CWorkoutMgr::BeginWorkout(&m_oCurrentProfile);
    } else {
        // LoadWorkout takes no profile, so it is set separately here, whereas BeginWorkout
        // receives it as an argument.
        CWorkoutMgr::SetProfile(&m_oCurrentProfile);
        CWorkoutMgr::LoadWorkout(c.m_szCustomWorkoutFile, c.m_bSkipRest);
    }

    // Only the first two slots go in now; AddExerciseToHud adds the others as the workout moves
    // on. A workout of one slot ends the loop early.
    for (int i = 0; i < 2 && i < CWorkoutMgr::iGetNumExercises(); ++i) {
        CExercise* e = CWorkoutMgr::poGetExercise(i);
        if (!e) continue;
        m_oTimeline.bAddExercise(e);
        if (e->m_iRest > 0) m_oTimeline.bAddRest(1);
    }

    // Outside a challenge, one unit of workout length is 15 minutes, in seconds: a length of 2
    // gives 1800.
    const float fLength =
        bIsPhysicalChallenge(-1) ? CHALLENGE_LENGTH : 60.0f * 15.0f * static_cast<float>(m_oCurrentProfile.m_iWorkoutLength);
    m_oHud3D.SetWorkoutLength(fLength);
    // Kept because ExitPause gives this value to the display again.
    m_fRemainingTimeOnExerciseChange = fLength;
    LoadFirstExercise();

    if (bIsYogaWorkout()) {
        GAME_STATEMENT("start animation 'ExerIdles/IdleStandBreath_Rep' loops=forever");
    } else {
        // Started before the idle is looked up, so that this loop simply runs on when no idle is
        // found.
        GAME_STATEMENT("start animation 'ExerIdles/IdleStandCount_Rep' loops=forever");
        const char* szIdle = szAnimFile(CPoseAnims::iGetRndIdleAnim(eCurrentPose(), -1.0f, -1.0f, -1));
        if (szIdle) GAME_STATEMENT("start animation 'ExerIdles/%s'", szIdle);
        GAME_STATEMENT("append animation 'ExerIdles/IdleStandCount_Rep' loops=forever");
    }
    m_uiFormsPlayed = m_uiRepsPlayed = 0;
}

void CGame::EnterQuestion() {
    CWorkoutCheck::ResetStreak();
    CErrorMgr::ClearError();
    CTRCChecker::SetupForState(12);
    PutEquipmentAway();
    if (m_iFeelQuestionType == 0) {
        // Only somebody with earlier workouts hears the line about their history; a first workout
        // goes straight to the question.
        if (m_oCurrentProfile.m_iTotalWorkouts > 0) {
            SayVariant("start speech '%s'", "ConvHistEHigh", VARIANT_SOUND);
            GAME_STATEMENT("wait speech");
            GAME_STATEMENT("wait 0.5");
        }
        GAME_STATEMENT("start speech 'ConvFeelQ1_01'");
        GAME_STATEMENT("wait speech");
    } else {
        SayVariant("start speech '%s'", "S_ConvFeelIntro", VARIANT_SPEECH);
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 3.0f");
        // Only the later question restarts the idle timer and sets the time for the focus change;
        // the opening one leaves both alone.
        g_fFQIdleTimer = 0.0f;
        m_fFocusChangeQuestionTime = 0.5f;
    }
    CScript::bUpdate(0.0f);
    m_oTimeline.m_iFadeState = 1;
}

void CGame::EnterSynchro() {
    // Takes back the 1 set by EnterQuestion, EnterPause and EnterEnd.
    m_oTimeline.m_iFadeState = 0;
    const float fDuration = CWorkoutMgr::fGetCurExerciseDuration();
    // The test for a positive duration guards the division. An exercise of 60 seconds counts as
    // mostly done after about 50.2.
    const bool bMostlyDone = fDuration > 0.0f && CWorkoutMgr::m_fCurTime / fDuration > 0.837f;
    // A rest is not resumed but skipped, and so is an exercise that is nearly over. The last
    // exercise has nothing after it, so it starts again however far it had got.
    if (CWorkoutMgr::m_bResting || (bMostlyDone && CWorkoutMgr::poGetNextExercise())) {
        const CExercise* poSkipped = CWorkoutMgr::poGetCurExercise();
        CWorkoutMgr::SkipCurrent();
        // Another exercise starts: the cues said were the skipped one's.
        const CExercise* poNext = CWorkoutMgr::poGetCurExercise();
        if (poSkipped && poNext && poNext != poSkipped) m_uiFormsPlayed = m_uiRepsPlayed = 0;
        m_oTimeline.ReinitExercise(true, true);
        // What was preloaded belonged to the slot now skipped past, so the preload has to run
        // again.
        m_bPreloadDone = false;
    } else {
        CWorkoutMgr::ReinitCurrent();
        m_oTimeline.ReinitExercise(false, true);
    }
}

void CGame::EnterEquipment() {
    CTRCChecker::SetupForState(11);
    CErrorMgr::ClearError();
    CExercise* e = CWorkoutMgr::poGetCurExercise();
    const int iEquipment = e ? e->m_iEquipment : EXEQUIP_NONE;
    // Taken before the fades below alter the active flags. It is true, for instance, when a rest
    // or a pause has put away what the previous exercise used.
    const bool bChanged = (g_bStepActive != 0) != g_bStepWasActive || (g_bBallActive != 0) != g_bBallWasActive ||
                          (g_bWeightsActive != 0) != g_bWeightsWereActive;
    bool bAnnounce = false;

    const bool bStep = bNeedsStep(iEquipment);
    if (!g_bStepActive && bStep) {
        CActorMgr::FadeInActor(g_iStepHandler, 0.5f);
        g_bStepActive = 1;
        // Equipment that was merely put away in between returns without a word: its "was active"
        // flag is still set.
        if (!g_bStepWasActive) bAnnounce = true;
        PrepareStep();
    } else if (g_bStepActive && !bStep) {
        CActorMgr::FadeOutActor(g_iStepHandler, 0.5f);
        g_bStepActive = 0;
        bAnnounce = true;
    } else if (g_bStepActive && bStep) {
        // The step is needed again while it is still shown. It fades out, but g_bStepActive stays
        // 1, so the set counts as unchanged; the flag is what gives this case its waiting time
        // below.
        CActorMgr::FadeOutActor(g_iStepHandler, 0.5f);
        m_bFadeInStepAfterFadeOutStep = true;
        bAnnounce = true;
    }

    const bool bBall = bNeedsBall(iEquipment);
    // Unlike the step, a ball that is already shown and still needed is left as it is; the same
    // goes for the weights.
    if (!g_bBallActive && bBall) {
        CActorMgr::FadeInActor(g_iBallHandler, 0.5f);
        g_bBallActive = 1;
        if (!g_bBallWasActive) bAnnounce = true;
    } else if (g_bBallActive && !bBall) {
        CActorMgr::FadeOutActor(g_iBallHandler, 0.5f);
        g_bBallActive = 0;
        bAnnounce = true;
    }

    const bool bWeights = bNeedsWeights(iEquipment);
    if (!g_bWeightsActive && bWeights) {
        CActorMgr::FadeInActor(g_iWeightHandler1, 0.5f);
        CActorMgr::FadeInActor(g_iWeightHandler2, 0.5f);
        g_bWeightsActive = 1;
        if (!g_bWeightsWereActive) bAnnounce = true;
    } else if (g_bWeightsActive && !bWeights) {
        CActorMgr::FadeOutActor(g_iWeightHandler1, 0.5f);
        CActorMgr::FadeOutActor(g_iWeightHandler2, 0.5f);
        g_bWeightsActive = 0;
        bAnnounce = true;
    }

    if (m_stGameConfig.m_bSkipFocusChanges) bAnnounce = false;

    if (bAnnounce || bChanged || m_bFadeInStepAfterFadeOutStep) {
        // The bits add up to a number from 0 to 7: step and weights make 3. The "before" side
        // comes from the last call of this method, not from what a rest has put away since.
        const int iBefore = (g_bStepWasActive ? SET_STEP : 0) | (g_bWeightsWereActive ? SET_WEIGHTS : 0) |
                            (g_bBallWasActive ? SET_BALL : 0);
        const int iAfter = (g_bStepActive ? SET_STEP : 0) | (g_bWeightsActive ? SET_WEIGHTS : 0) |
                           (g_bBallActive ? SET_BALL : 0);
        // From nothing to step and weights is row 0, column 3: entry 6, S_ConvEquipE_04. From step
        // to nothing is element 8: entry 9, S_ConvEquipE_01 or _02. An unchanged set lies on the
        // diagonal, which holds -1.
        const int i = aeEquipmentSpeech[iBefore * 8 + iAfter];
        scr_printf("Equipment: set %d -> %d\n", iBefore, iAfter);  // the trace tells what the line is about
        // The test for -1 must come first, since it keeps the list from being indexed with it.
        if (i != -1 && aeEquipmentSpeechList[i].szName[0]) {
            const TEquipmentSpeech& s = aeEquipmentSpeechList[i];
            if (s.iCount == -1)
                GAME_STATEMENT("start speech '%s'", s.szName);
            else
                GAME_STATEMENT("start speech '%s_%02d'", s.szName, iRandom(1, s.iCount));
            GAME_STATEMENT("wait speech");
        }
        // Same set and no step to turn means no wait. A step put away for the rest and shown again
        // goes from set 1 to set 1, so the exercise can follow at once.
        m_fEquipmentWaitTimer = iBefore == iAfter && !m_bFadeInStepAfterFadeOutStep ? 0.0f : EQUIPMENT_WAIT;
    } else {
        m_fEquipmentWaitTimer = 0.0f;
    }
    // Updated last, because iBefore and the announcements above still need the previous values.
    g_bStepWasActive = g_bStepActive != 0;
    g_bBallWasActive = g_bBallActive != 0;
    g_bWeightsWereActive = g_bWeightsActive != 0;
}

void CGame::EnterExercise() {
    CTRCChecker::SetupForState(11);
    m_fBeepTime = -1.0f;
    CExercise* e = CWorkoutMgr::poGetCurExercise();
    const int iCurrent = CWorkoutMgr::iGetCurExerciseIdx();
    // The same exercise counts as another set when it was the previous one, or when it fills the
    // slot just before this one and has a rest. It then gets a short encouragement instead of its
    // cue.
    const bool bAnotherSet =
        e && (CWorkoutMgr::poGetPrevExercise() == e ||
              (iCurrent > 0 && CWorkoutMgr::poGetExercise(iCurrent - 1) == e && e->m_iRest > 0));

    if (e) UseExerciseArchive();
    // Stands before the return for an empty slot, so that rest slots extend the timeline too.
    AddExerciseToHud(2, false);
    if (!e) return;  // a rest slot: the rest begins at the next advance
    m_eCurrentPose = e->m_ePose;
    ArmPreload();

    CScript::ClearPending(SCH_SPEECH);
    const bool bStrength = bIsStrengthExercise(e);
    bool bLongCueSaid = false;
    if (bAnotherSet) {
        static const char* const kLines[3] = {"LetsGo", "LetsContinue", "LetsDoAnotherSet"};
        // Other kinds of exercise start their further sets without a line.
        if (bStrength || e->m_eFocus == EXFOCUS_CARDIO) GAME_STATEMENT("append speech '%s'", kLines[iRandom(0, 2)]);
    } else {
        bLongCueSaid = e->m_bSayLongCue;
        const TName oCue(e, bLongCueSaid ? 5 : 6);
        if (!oCue.bEmpty()) GAME_STATEMENT("start speech '%s'", oCue.sz);
    }
    // Lines exist here for 8, 10 and 12 repetitions only: 10 gives Conv10Reps_01. After a long cue
    // the number is left out.
    if (!bLongCueSaid && bStrength && (e->m_iReps == 8 || e->m_iReps == 10 || e->m_iReps == 12))
        GAME_STATEMENT("append speech 'Conv%dReps_01'", e->m_iReps);

    m_iBeatsToTalkAgain = iRandom(16, 21);
    // A wait still running would hold up the new clips, so it is broken off before the queue is
    // emptied.
    CScript::AbortWaitCmd(SCH_ANIMATION);
    CScript::ClearPending(SCH_ANIMATION);

    const float B = CQVZMusicMgr::fGetBPMs();
    const int iAppar = e->m_iEquipment;
    const int iMirror = e->m_bMirror ? 1 : 0;
    const bool bTurn = e->m_iAnimFixSide != EXSIDE_NONE;
    bool bStarted = false;
    // The clips are queued in playing order: turn in, start, repetitions, end, turn back,
    // breathing. bStarted records whether the turn has already replaced the old animation, in
    // which case the start clip must be appended or it would cut the turn off.
    if (bTurn) {
        const TName oTurnIn(e, 10);
        // Both turns run at normal speed and unmirrored, independent of the music and of the
        // exercise's mirror setting.
        GAME_STATEMENT("start animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                       oTurnIn.sz, 1.0, iAppar, 0);
        bStarted = true;
    }
    const TName oStart(e, 2), oRep(e, 3), oEnd(e, 4);
    if (e->m_iStartBeats > 0 && !oStart.bEmpty()) {
        if (bStarted)
            GAME_STATEMENT("append animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                           oStart.sz, fSpeed(B, e->m_fStartTempo), iAppar, iMirror);
        else
            GAME_STATEMENT("start animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                           oStart.sz, fSpeed(B, e->m_fStartTempo), iAppar, iMirror);
    }
    // One clip is looped m_iReps times, at a speed that fits its tempo to the current music.
    if (!oRep.bEmpty())
        GAME_STATEMENT(
            "append animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 loops=%d speed=%f appar=%d mirror=%d",
            oRep.sz, e->m_iReps, fSpeed(B, e->m_fRepTempo), iAppar, iMirror);
    if (e->m_iEndBeats > 0 && !oEnd.bEmpty())
        GAME_STATEMENT("append animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                       oEnd.sz, fSpeed(B, e->m_fEndTempo), iAppar, iMirror);
    if (bTurn) {
        const TName oTurnBack(e, 11);
        GAME_STATEMENT("append animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                       oTurnBack.sz, 1.0, iAppar, 0);
    }
    CScript::bUpdate(0.0f);
    // Released only after the update has taken up the exercise's clips; the breathing loop queued
    // next belongs to no exercise block.
    CAnimMgr::m_iMotionMemBlock = -1;
    // ExitExercise compares this with the current slot to tell an interruption from a real end.
    m_iLastPlayedExer = iCurrent;

    // An endless loop closes the queue, so the coach keeps moving if the exercise's clips run out
    // before the state changes.
    GAME_STATEMENT("append animation 'ExerIdles/%s' blend_in_time=0.3 blend_out_time=0.3 loops=forever appar=%d",
                   szBreathIdle(eCurrentPose()), iAppar);
    CScript::bUpdate(0.0f);

    CWorkoutCheck::StartExercise();
    CTracker::SetNewExercise(e);
}

void CGame::ExitExercise() {
    // The exercise being left is looked up as the previous one, which holds when the workout
    // manager has already moved on.
    CExercise* p = CWorkoutMgr::poGetPrevExercise();
    if (!p) return;
    const int i = iExerciseIndex(p);
    // The help status is lowered only for an exercise whose tutorial was not opened; EnterTutorial
    // sets the mark.
    if (i >= 0 && !m_abUsedHelp[i]) m_oCurrentProfile.ChangeExerciseHelpStatus(p, false);
    // Left for the pause or its tutorial, the exercise goes on: its cues stay said.
    const bool bGoesOn = !CWorkoutMgr::m_bResting && CWorkoutMgr::iGetCurExerciseIdx() == m_iLastPlayedExer;
    CExercise* poCurrent = CWorkoutMgr::poGetCurExercise();
    if (poCurrent && poCurrent != p && !bGoesOn) m_uiFormsPlayed = m_uiRepsPlayed = 0;
}

void CGame::EnterRest() {
    CErrorMgr::ClearError();
    CWorkoutCheck::ResetTutorialButton(false);
    CScript::ClearPending(SCH_ANIMATION);
    // From here on d is the rest time still to be filled; transitions and idles are deducted from
    // it as they are queued.
    float d = CWorkoutMgr::fGetCurRestDuration();
    const int iCurrent = CWorkoutMgr::iGetCurExerciseIdx();

    if (CWorkoutMgr::bIsForcedRestWaterBreak(iCurrent))
        GAME_STATEMENT("append speech 'ConvBreakWater_%02d'", iRandom(1, 4));
    else if (!bIsYogaWorkout())
        GAME_STATEMENT("append speech 'ConvBreakIntro_%02d'", iRandom(1, 4));

    CExercise* x = CWorkoutMgr::poGetExercise(iCurrent);
    // In a rest slot there is no exercise, so the one before it tells which equipment was in use.
    if (!x) x = CWorkoutMgr::poGetExercise(iCurrent - 1);
    CExercise* n = CWorkoutMgr::poGetExercise(iCurrent + 1);
    if (n && n->m_ePose != m_eCurrentPose) {
        int a = -1, b = -1;
        CPoseAnims::GetTransitionAnimIDs(eCurrentPose(), n->m_ePose, &a, &b);
        // A change of pose takes up to two clips; their joint length comes off the rest.
        const float t = CAnimDB::fGetAnimDuration(a) + CAnimDB::fGetAnimDuration(b);
        const char* szA = szAnimFile(a);
        const char* szB = szAnimFile(b);
        // The ball of the exercise just done fades slowly while the coach gets up from it or moves
        // on. The clips carry the old exercise's equipment, whereas the next branch uses the new
        // one's.
        if (x && bNeedsBall(x->m_iEquipment) && g_bBallActive) {
            CActorMgr::FadeOutActor(g_iBallHandler, 3.0f);
            g_bBallActive = 0;
            if (szA) GAME_STATEMENT("start animation 'ExerTransitions/%s' appar=%d", szA, x->m_iEquipment);
            if (szB) GAME_STATEMENT("append animation 'ExerTransitions/%s' appar=%d", szB, x->m_iEquipment);
        } else if (bNeedsBall(n->m_iEquipment) && n->m_ePose != EXPOSE_STANDING) {
            CActorMgr::FadeInActor(g_iBallHandler, 0.5f);
            g_bBallActive = 1;
            if (szA) GAME_STATEMENT("start animation 'ExerTransitions/%s' appar=%d", szA, n->m_iEquipment);
            if (szB) GAME_STATEMENT("append animation 'ExerTransitions/%s' appar=%d", szB, n->m_iEquipment);
        } else {
            if (szA) GAME_STATEMENT("start animation 'ExerTransitions/%s'", szA);
            if (szB) GAME_STATEMENT("append animation 'ExerTransitions/%s'", szB);
        }
        d -= t;
        // Set before the idles are chosen, which must suit the new pose, and before
        // PutEquipmentAway, which reads it to decide about the ball.
        m_eCurrentPose = n->m_ePose;
    }

    if (!bIsYogaWorkout()) {
        int i = CPoseAnims::iGetRndIdleAnim(eCurrentPose(), 1.0f, d, -1);
        // Idles are added until a second or less remains or none is found. With 10 seconds and
        // clips of 5 and 4.5, half a second is left and the breathing loop takes over.
        while (d > 1.0f && i >= 0) {
            GAME_STATEMENT("append animation 'ExerIdles/%s'", szAnimFile(i));
            d -= CAnimDB::fGetAnimDuration(i);
            i = CPoseAnims::iGetRndIdleAnim(eCurrentPose(), 1.0f, d, i);
        }
    }
    GAME_STATEMENT("append animation 'ExerIdles/%s' loops=forever", szBreathIdle(eCurrentPose()));

    PutEquipmentAway();
    // Only rest slots extend the timeline here; a rest after an exercise leaves that to the next
    // EnterExercise.
    if (!CWorkoutMgr::poGetExercise(iCurrent)) AddExerciseToHud(2, false);
    CScript::bUpdate(0.0f);
}

void CGame::EnterPause() {
    CErrorMgr::ClearError();
    CTRCChecker::SetupForState(12);
    PutEquipmentAway();
    m_oTimeline.m_iFadeState = 1;
    m_oHud3D.Hide();
    GAME_STATEMENT("stop speech");
    // No blending in, so the exercise stops at once when the pause begins.
    GAME_STATEMENT("start animation 'ExerIdles/%s' loops=forever blend_in_time=0", szBreathIdle(eCurrentPose()));
    CScript::bUpdate(0.0f);
    g_fFQIdleTimer = 0.0f;
    CMenuInGame::ShowPage(CMenuInGame::STARTPAGEINGAME_OPTIONS);
}

void CGame::ExitPause() {
    CTRCChecker::SetupForState(11);
    // Music changed during the pause is announced once; the flag is cleared so that the next pause
    // stays silent about it.
    if (g_bSongHasChanged) {
        m_oTimeline.ShowMusicTrack(CQVZMusicMgr::szGetCurrentSongName(), 7.0f);
        GAME_STATEMENT("start speech 'ConvMiscFuncChgMus_%02d'", iRandom(1, 3));
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 0.5");
        CScript::bUpdate(0.0f);
        g_bSongHasChanged = false;
    }
    m_oHud3D.SetWorkoutLength(m_fRemainingTimeOnExerciseChange);
}

void CGame::EnterTutorial() {
    CTRCChecker::SetupForState(12);
    CErrorMgr::ClearError();
    CExercise* e = CWorkoutMgr::poGetCurExercise();
    // The pause before has faded the equipment out, and the "was active" flags still tell which
    // pieces belong to the exercise.
    if (m_bTutorialFromMenuInGame) {
        if (g_bStepWasActive) CActorMgr::FadeInActor(g_iStepHandler, 0.5f);
        if (g_bBallWasActive) CActorMgr::FadeInActor(g_iBallHandler, 0.5f);
        if (g_bWeightsWereActive) {
            CActorMgr::FadeInActor(g_iWeightHandler1, 0.5f);
            CActorMgr::FadeInActor(g_iWeightHandler2, 0.5f);
        }
    }
    if (!e) return;  // paused in a rest: there is no exercise to show
    // Selects the memory block of the current exercise for the clips queued below, until the reset
    // at the end.
    CAnimMgr::m_iMotionMemBlock = EXERCISE_MEM_BLOCK + g_iCurExerMemBlock;
    const int i = iExerciseIndex(e);
    // Keeps ExitExercise from lowering the help status of this exercise.
    if (i >= 0) m_abUsedHelp[i] = true;

    const int iAppar = e->m_iEquipment;
    const int iMirror = e->m_bMirror ? 1 : 0;
    GAME_STATEMENT("stop speech");
    GAME_STATEMENT("start animation 'ExerIdles/%s' blend_in_time=0.0 blend_out_time=0.3 loops=forever appar=%d",
                   szBreathIdle(eCurrentPose()), iAppar);
    GAME_STATEMENT("wait 0.5");
    const TName oCue(e, 5);
    if (!oCue.bEmpty()) GAME_STATEMENT("start speech '%s'", oCue.sz);

    // The slowdown is applied to the music's tempo, so fSpeed slows the start and repetition clips
    // by the same factor.
    const float fSlow = TUTORIAL_SLOW_DOWN * CQVZMusicMgr::fGetBPMs();
    const TName oStart(e, 2), oRep(e, 3);
    // Without a start clip the repetition has to begin the sequence itself; otherwise it is
    // appended. It loops forever, as the tutorial has no number of repetitions to reach.
    if (e->m_iStartBeats < 1 || oStart.bEmpty()) {
        if (!oRep.bEmpty())
            GAME_STATEMENT(
                "start animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 loops=forever speed=%f appar=%d mirror=%d",
                oRep.sz, fSpeed(fSlow, e->m_fRepTempo), iAppar, iMirror);
    } else {
        GAME_STATEMENT("start animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 speed=%f appar=%d mirror=%d",
                       oStart.sz, fSpeed(fSlow, e->m_fStartTempo), iAppar, iMirror);
        if (!oRep.bEmpty())
            GAME_STATEMENT(
                "append animation \"%s\" blend_in_time=0.3 blend_out_time=0.3 loops=forever speed=%f appar=%d mirror=%d",
                oRep.sz, fSpeed(fSlow, e->m_fRepTempo), iAppar, iMirror);
    }
    CScript::bUpdate(0.0f);
    // Reset after the update, so that the clips above are taken up while the exercise's block is
    // still selected.
    CAnimMgr::m_iMotionMemBlock = -1;
}

void CGame::EnterYogaIntro() {
    // The same restart as in EnterSynchro, but without its check for a rest or a nearly finished
    // exercise.
    CWorkoutMgr::ReinitCurrent();
    m_oTimeline.ReinitExercise(false, true);
    m_oTimeline.m_iFadeState = 0;
}

void CGame::EnterCoolDown() {
    if (bIsYogaWorkout()) {
        SayVariant("start speech '%s'", "ConvYogaIntro", VARIANT_SPEECH);
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 1.0");
    } else {
        // Appended, so that it follows whatever the coach is still saying; the yoga line above
        // starts at once.
        SayVariant("append speech '%s'", "S_ConvCoolDownIntro", VARIANT_SPEECH);
    }
    m_fCooldownFadeFactor = 0.0f;
    CQVZMusicMgr::SetStyle(2);
    // The display and the timeline stay through the cool-down: the time left returns and stays,
    // the timeline names the stretches to come.
    m_oHud3D.EnterCoolDownMode();
    CErrorMgr::EnterCoolDown();
    CWorkoutCheck::ResetStreak();
    CErrorMgr::ClearError();
}

void CGame::EnterEnd() {
    CWorkoutCheck::ResetStreak();
    CErrorMgr::ClearError();
    CTRCChecker::SetupForState(12);
    const bool bChallenge = bIsPhysicalChallenge(-1);
    UpdateAndSaveProfile();

    m_oTimeline.m_iFadeState = 1;
    m_oHud3D.Hide();
    CGVirtualScreen::MoveAway();
    // After a challenge the coach stays visible.
    if (!bChallenge) CCoachMgr::Hide();
    CGVirtualScreen::Hide();
    C2DCamMgr::Finish();
    CAM2D::Enable();

    if (bChallenge) {
        if (!m_bPhysicalChallengeEndedEarly) {
            GAME_STATEMENT("start speech 'ConvPCResA_%02d'", iRandom(2, 4));
            GAME_STATEMENT("wait speech");
            GAME_STATEMENT("wait 3.0f");
        }
        // A challenge ends here: no score is spoken and no result page is opened by this method.
        m_iSubState = 1;
        return;
    }
    const bool bYoga = bIsYogaWorkout();
    // Half the planned time is enough to count as completed: for a length of 2 that is 900 of 1800
    // seconds.
    const bool bCompleted =
        CWorkoutMgr::m_fTime >= 0.5f * 60.0f * 15.0f * static_cast<float>(m_oCurrentProfile.m_iWorkoutLength);
    if (bCompleted) {
        if (bYoga) {
            GAME_STATEMENT("start speech 'ConvYogaWrap_%02d'", iRandom(4, 6));
            GAME_STATEMENT("append speech 'ConvYogaSpaceWrap_%02d'", iRandom(1, 2));
        } else {
            GAME_STATEMENT("start speech 'ConvCooldownWrap_%02d'", iRandom(1, 4));
        }
    }
    // Yoga has a closing page of its own and skips the score, whether or not the workout was
    // completed.
    if (bYoga) {
        GAME_STATEMENT("wait 3.0");
        CMenuInGame::ShowPage(CMenuInGame::FNISH_WO_YOGA);
        return;
    }
    // The limits are exclusive: 0.85 picks S_ConvScore80, and exactly 0.9 does too. The line is
    // spoken even after a workout that ended early.
    const float a = CWorkoutCheck::m_oStats.fGetMeanPerformance();
    GAME_STATEMENT("append speech 'S_ConvIntroScore_02'");
    GAME_STATEMENT("wait 3.0");
    SayVariant("append speech '%s'",
               a > 0.9f   ? "S_ConvScore90"
               : a > 0.8f ? "S_ConvScore80"
               : a > 0.7f ? "S_ConvScore70"
               : a > 0.5f ? "S_ConvScore50"
                          : "S_ConvScore0",
               VARIANT_SPEECH);
    CMenuInGame::SetNewExerciseWOResults("XXX");
    // Too short a workout gets the early-end page, however it was left. A completed one shows
    // congratulations when left through the menu and the performance otherwise.
    if (!bCompleted)
        CMenuInGame::ShowPage(CMenuInGame::FNISH_WO_ENDEARLY);
    else if (m_bExitFromMenuInGame)
        CMenuInGame::ShowPage(CMenuInGame::FNISH_WO_CONGRATULATIONS);
    else
        CMenuInGame::ShowPage(CMenuInGame::RESULTS_PERFORMANCE);
}
