// The workout logic's frame: the frame logic of each state, the pause and tutorial toggles, the
// remote watch and the choice of what follows an exercise.
#include <cmath>

#include "animation/actormgr.h"
#include "animation/animdb.h"
#include "foundation/cmdbinder.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "platform/console.h"
#include "platform/console_events.h"
#include "sdk/os/os.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "vision/vscreen.h"
#include "workout/campath.h"
#include "workout/coach.h"
#include "workout/errormgr.h"
#include "workout/exercisedb.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/pose_anims.h"
#include "workout/scene.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

using game_detail::eCurrentPose;
using game_detail::eWorkoutWhim;
using game_detail::SayVariant;
using game_detail::szAnimFile;
using game_detail::szBreathIdle;
using game_detail::VARIANT_SOUND;

namespace {

// The shortest wait of the idle refill: the refill chooses again once the time to the music's
// next synchronisation point has passed, and at least this long after its last choice.
constexpr float kMinIdleRefill = 1.0f;

}  // namespace

// ---- One frame ------------------------------------------------------------------------------------

void CGame::Update(float fDeltaTime) {
    const float dt = fDeltaTime > 0.0f ? fDeltaTime : 0.0f;  // below 0, or not a number: 0
    m_fTime += dt;

    m_oCurrentProfile.UpdateSoundLevels();
    m_oVisualFB.Update(dt);
    m_oHud3D.Update(dt);
    // The preload sees the exercise's time as the previous frame left it, because the workout
    // itself advances inside the state logic below.
    UpdatePreload(dt);

    // The state is looked up once a frame, so a state entered from inside one of these handlers
    // gets its own frame logic from the next frame on.
    switch (m_iState) {
        case GS_WORKOUT_INTRO: UpdateIntro(dt); break;
        case GS_WORKOUT_YOGA_INTRO: UpdateYogaIntro(dt); break;
        case GS_WORKOUT_COOLDOWN: UpdateCoolDown(dt); break;
        case GS_WORKOUT_QUESTION: UpdateQuestion(dt); break;
        case GS_WORKOUT_SYNCHRO: UpdateSynchro(dt); break;
        case GS_WORKOUT_EXERCISE_EQUIPMENT: UpdateEquipment(dt); break;
        case GS_WORKOUT_EXERCISE: UpdateExercise(dt); break;
        case GS_WORKOUT_REST: UpdateRest(dt); break;
        case GS_WORKOUT_PAUSE: UpdatePause(dt); break;
        case GS_TUTORIAL: UpdateTutorial(dt); break;
        case GS_WORKOUT_END: UpdateEnd(dt); break;
        case GS_SCRIPT_ONLY: CScript::bUpdate(dt); break;
        default: break;  // the menus, and no state yet
    }

    UpdateSceneTint(dt);
    m_oTimeline.Update(dt);
    CCoachMgr::Update(dt);
    if (m_poGraphicCamera) m_poGraphicCamera->Update(dt);
    // The face is read after the coach's update, so the voice follows the head as posed in this
    // frame. The sound side takes the position at a hundredth of the bone's scale.
    const MTH_CPoint3 oFace = CCoachMgr::oGetBonePos("Facial Root");
    CQVZSndMgr::m_oVoicePos = MTH_CPoint3(oFace.x * 0.01f, oFace.y * 0.01f, oFace.z * 0.01f);
    // The buttons come after the state logic and so act on the state it left behind: a pause
    // pressed in the frame where an exercise gives way to a rest pauses the rest.
    UpdateToggles();
    if (CQVZMusicMgr::m_bSongHasChanged) m_oTimeline.ShowMusicTrack(CQVZMusicMgr::szGetCurrentSongName(), 7.0f);
}

// Outside the cool-down the tint's fourth component swings slowly between 0 and 0.75, starting at
// 0.375, one full swing taking about 94 seconds (2 pi times 15). In the cool-down the colour is
// black and that component climbs from 0 to 0.75 in three seconds. The fade factor is zeroed in
// each frame before the cool-down, so the climb starts from nothing; the swing's clock stands
// still meanwhile.
void CGame::UpdateSceneTint(float dt) {
    static float fAccumDeltaT = 0.0f;
    MTH_CPoint4 oColor;
    if (!m_bInCoolDown) {
        fAccumDeltaT += dt;
        m_fCooldownFadeFactor = 0.0f;
        oColor = MTH_CPoint4(0.322f, 0.163f, 0.388f, 0.75f * (1.0f + std::sin(fAccumDeltaT / 15.0f)) * 0.5f);
    } else {
        m_fCooldownFadeFactor += dt / 3.0f;
        if (m_fCooldownFadeFactor > 1.0f) m_fCooldownFadeFactor = 1.0f;
        oColor = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.75f * m_fCooldownFadeFactor);
    }
    CSceneMgr::m_oScene.SetAllObjectsShaderParameter(2, oColor);
}

// Only while the menu host accepts input (a page entering or leaving holds the toggles back).
void CGame::UpdateToggles() {
    // Without a menu host the toggles still work; only a host that refuses input blocks them.
    const SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton();
    if (poHost && !poHost->bIsInputEnabled()) return;
    if (m_iState == GS_WORKOUT_EXERCISE && goCmdBinder.bJustPressed("ToggleTutorial")) {
        m_oHud3D.Hide();
        m_oTimeline.m_iFadeState = 1;
        m_oTimeline.TutorialButtonActive(false, false);
        CMenuInGame::ShowPage(CMenuInGame::TUTORIAL);
        ChangeToState(GS_TUTORIAL);
        // Leaving here keeps the same press from reaching the next test, which would close the
        // tutorial in the frame that opened it.
        return;
    }
    if (m_iState == GS_TUTORIAL && goCmdBinder.bJustPressed("ToggleTutorial")) {
        // Left by the button, the tutorial no longer returns to the in-workout menu.
        m_bTutorialFromMenuInGame = false;
        ResumeSequence();
        ChangeToState(GS_WORKOUT_SYNCHRO);
        return;
    }
    if (CSceneMgr::m_bFreeCam || !goCmdBinder.bJustPressed("ToggleMenuInGame")) return;
    switch (m_iState) {
        // These four states can be paused; in the introductions, the question, the cool-down talk,
        // the tutorial and the end the button does nothing. Resuming leads to the synchronisation,
        // whichever of the four was interrupted, so the exercise starts again in step with the
        // music.
        case GS_WORKOUT_SYNCHRO:
        case GS_WORKOUT_EXERCISE_EQUIPMENT:
        case GS_WORKOUT_EXERCISE:
        case GS_WORKOUT_REST:
            ChangeToState(GS_WORKOUT_PAUSE);
            break;
        case GS_WORKOUT_PAUSE:
            ResumeSequence();
            ChangeToState(GS_WORKOUT_SYNCHRO);
            break;
        default:
            break;
    }
}

// ---- Shared steps ---------------------------------------------------------------------------------

bool CGame::bScriptIdle(float dt) { return !CScript::bUpdate(dt); }

// Reading the option also clears it, so one choice is acted on once. The result is -1 when nothing
// was chosen.
int CGame::iTakeSelectedOption() {
    const int iOption = CMenuInGame::m_iSelectedOption;
    CMenuInGame::m_iSelectedOption = -1;
    return iOption;
}

// Counts four beats to a bar. With 2 bars to go, beat 1 and 120 beats a minute, (8 - 1) * 60 / 120
// gives 3.5 seconds. With no bars left the result is zero or negative, as with beat 2 at the same
// tempo: -1 second. Callers must cope with that.
float CGame::fMusicSecondsToSynchro() {
    return static_cast<float>(4 * CQVZMusicMgr::m_iBarsToSynchro - CQVZMusicMgr::m_iCurBeat) * 60.0f /
           CQVZMusicMgr::m_fMusicBPMs;
}

// Cuts the coach to an almost still idle of the current pose, without blending. The script is run
// at once with no time passing, so that the idle is handed over before the page is hidden and the
// caller changes state. A pose without an idle keeps its present animation.
void CGame::ResumeSequence() {
    const char* szIdle = szAnimFile(CPoseAnims::iGetRndIdleAnim(eCurrentPose(), -1.0f, -1.0f, -1));
    if (szIdle) GAME_STATEMENT("start animation 'ExerIdles/%s' blend_in_time = 0 blend_out_time = 0 speed=0.01", szIdle);
    CScript::bUpdate(0.0f);
    CWorkoutCheck::ResetTutorialButton(true);
    CMenuInGame::HidePage();
}

// A zero time means that no wait is running: the first frame without the remote shows the message
// at once, and it returns after each REMOTE_WATCH_MS until the remote answers. A caller that sets
// the time to now beforehand delays that first message by the same interval.
void CGame::RemoteWatch() {
    if (GetControllerState(0) >= 0) {
        _State_Time = 0;
        return;
    }
    const unsigned int uiNow = OSGetTick();
    if (_State_Time == 0 || static_cast<float>(OSTicksToMilliseconds(uiNow - _State_Time)) > REMOTE_WATCH_MS) {
        ShowCommunicationInterruptedMessage(0);
        _State_Time = OSGetTick();
    }
}

// While waiting, the coach plays an idle that ends before the music's next synchronisation point,
// then breathes; with no such idle it breathes until then. The choice comes again once it is
// over (and never sooner than kMinIdleRefill, so that the coach is not restarted every frame
// while the music stands at the point).
void CGame::RefillIdle(float dt) {
    if (g_fFQIdleTimer <= 0.0f) {
        const float s = fMusicSecondsToSynchro();
        const eExPose ePose = eCurrentPose();
        const char* szBreath = szBreathIdle(ePose);
        // The time to the synchronisation point is the upper limit of the idle's length; at or
        // past the point it leaves no room, and the coach breathes instead.
        const int iIdle = CPoseAnims::iGetRndIdleAnim(ePose, 1.0f, s, -1);
        if (iIdle < 0) {
            GAME_STATEMENT("start animation 'ExerIdles/%s' loops=forever", szBreath);
            g_fFQIdleTimer = s;
        } else {
            GAME_STATEMENT("start animation 'ExerIdles/%s'", szAnimFile(iIdle));
            // The breathing is queued behind the idle so that the coach keeps moving if the next
            // choice comes later than the idle's end.
            GAME_STATEMENT("append animation 'ExerIdles/%s' loops=forever", szBreath);
            g_fFQIdleTimer = CAnimDB::fGetAnimDuration(iIdle);
        }
        // With 5 seconds to go and an idle of 3.2, the next choice comes after 3.2 seconds, with
        // about 1.8 left. With 0.4 to go and no idle, the wait is raised from 0.4 to 1 second.
        if (g_fFQIdleTimer < kMinIdleRefill) g_fFQIdleTimer = kMinIdleRefill;
    }
    g_fFQIdleTimer -= dt;
}

bool CGame::bIsYogaWorkout() { return eWorkoutWhim() == WHIM_YOGA; }

// ---- What follows an exercise ---------------------------------------------------------------------

// The workout manager, the timeline and the heads-up display advance together. A workout that ran
// out while it was paused (its last rest skipped) reports its end here.
unsigned int CGame::uiAdvanceWorkout(float dt) {
    const unsigned int r = CWorkoutMgr::uiAdvanceWorkout(dt);
    m_oTimeline.AdvanceHud(dt);
    m_oHud3D.AdvanceWorkout(dt);
    if (r == CWorkoutMgr::ADVANCE_NONE && CWorkoutMgr::m_bFinished) return CWorkoutMgr::ADVANCE_FINISHED;
    return r;
}

// Called once the workout manager stands on the new exercise, which is why the checks look at the
// current one. The cool-down is tested first and is entered once, since m_bInCoolDown then blocks
// it; a change of focus asks its question; otherwise the equipment is prepared directly.
void CGame::ChooseNextExercise() {
    m_fRemainingTimeOnExerciseChange = m_oHud3D.fGetRemainingWorkoutTime();
    if (bCheckIfEnteringCooldown() && !m_bInCoolDown) {
        m_bInCoolDown = true;
        ChangeToState(GS_WORKOUT_COOLDOWN);
        CWorkoutCheck::m_bCoolDownMode = true;
    } else if (bCheckIfFocusChange(false)) {
        m_iFeelQuestionType = 1;
        ChangeToState(GS_WORKOUT_QUESTION);
    } else {
        ChangeToState(GS_WORKOUT_EXERCISE_EQUIPMENT);
    }
}

// Looks at the current exercise, or with bNext at the one after it, which lets the rest's talk
// know in advance that a question is coming.
bool CGame::bCheckIfFocusChange(bool bNext) {
    if (m_stGameConfig.m_bSkipFocusChanges || bIsYogaWorkout() || m_oCurrentProfile.bIsVisitor()) return false;
    const int iIndex = CWorkoutMgr::iGetCurExerciseIdx() + (bNext ? 1 : 0);
    if (iIndex >= CWorkoutMgr::iGetNumExercises()) return false;
    const CExercise* e = CWorkoutMgr::poGetExercise(iIndex);
    if (!e) return false;
    const eExAICategory eLast = CWorkoutMgr::m_eLastCategoryWorked;
    // Goals are compared, not categories, so moving between two categories that serve the same
    // goal asks nothing. Neither does coming from the warm-up or the cool-down.
    return eFocusToGoal(e->m_eFocus) != eAICategoryToGoal(eLast) && eLast != EXCAT_WARMUP && eLast != EXCAT_COOLDOWN;
}

bool CGame::bCheckIfEnteringCooldown() {
    // When focus changes are skipped, the cool-down remains for a physical challenge played by
    // someone other than a visitor.
    if (m_stGameConfig.m_bSkipFocusChanges && (m_oCurrentProfile.bIsVisitor() || !bIsPhysicalChallenge(-1)))
        return false;
    if (!m_stGameConfig.m_bCoolDown || bIsYogaWorkout()) return false;
    const int iIndex = CWorkoutMgr::iGetCurExerciseIdx();
    if (iIndex >= CWorkoutMgr::iGetNumExercises()) return false;
    const CExercise* e = CWorkoutMgr::poGetExercise(iIndex);
    return e && eFocusToAICategory(e->m_eFocus) == EXCAT_COOLDOWN;
}

// ---- Frame logic of each state --------------------------------------------------------------------

void CGame::UpdateIntro(float dt) {
    // Nothing to play: the workout ends as one the player ended, and nothing of it is recorded.
    if (m_bHostWorkoutRefused) {
        m_bExitFromMenuInGame = true;
        ChangeToState(GS_WORKOUT_END);
        return;
    }
    // The script must be asked first, because asking is what advances it: with the time tested
    // first, the script would stand still until the minimum time was over.
    if (!bScriptIdle(dt) || !(m_fTime > INTRO_MIN_TIME)) return;
    m_oTimeline.m_iFadeState = 0;
    if (bIsYogaWorkout())
        ChangeToState(GS_WORKOUT_YOGA_INTRO);
    else if (bIsPhysicalChallenge(-1))
        ChangeToState(GS_WORKOUT_SYNCHRO);
    else
        ChangeToState(GS_WORKOUT_QUESTION);
}

void CGame::UpdateYogaIntro(float dt) {
    if (!bScriptIdle(dt)) return;
    // A yoga workout counts as cooling down from its start, which darkens the scene, silences the
    // countdown beep and keeps ChooseNextExercise from entering the cool-down again.
    m_bInCoolDown = true;
    ChangeToState(GS_WORKOUT_COOLDOWN);
}

void CGame::UpdateCoolDown(float dt) {
    // The script can be through while the coach's last line is still sounding, so the voice is
    // waited for as well.
    if (bScriptIdle(dt) && !CQVZSndMgr::bIsVoicePlaying()) ChangeToState(GS_WORKOUT_EXERCISE_EQUIPMENT);
}

void CGame::UpdateQuestion(float dt) {
    // The script runs before the voice test, so it goes on while the coach speaks; everything
    // below waits for silence. Step 0 looks for an answer and queues the reply, step 1 waits until
    // the reply's script is through.
    const bool bBusy = CScript::bUpdate(dt);
    if (CQVZSndMgr::bIsVoicePlaying()) return;
    if (m_iSubState == 1) {
        if (!bBusy) ChangeToState(GS_WORKOUT_SYNCHRO);
        return;
    }

    int iAnswer = -1;
    if (m_iFeelQuestionType == 0) {
        if (CMenuInGame::m_eQState != 1) {
            // Starting the watch from now keeps a missing remote from raising its message in the
            // very frame that opens the page.
            _State_Time = OSGetTick();
            CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
        }
        RemoteWatch();
        if (CMenuInGame::m_iFeelQuestionResult >= 0) iAnswer = CMenuInGame::m_iFeelQuestionResult;
    } else {
        RefillIdle(dt);
        if (bScriptIdle(dt)) {
            // The wait runs down only in frames where the script is idle and no voice plays.
            m_fFocusChangeQuestionTime -= dt;
            if (m_fFocusChangeQuestionTime < 0.0f) {
                const float fAverage = CWorkoutCheck::m_oStats.fGetCurrentAreaPerformance();
                // The player is not asked here: the performance answers. An average of 0.95 gives
                // 0, 0.9 exactly gives 1, and 0.5 or less gives 2.
                iAnswer = fAverage > 0.9f ? 0 : (fAverage > 0.5f ? 1 : 2);
            }
        }
    }
    if (iAnswer < 0) return;

    if (m_iFeelQuestionType == 0) {
        // The replies run from C to A here, but from A to C for the other question, so answer 0
        // picks ConvFeelQ1ResC here and ConvFeelQ2ResA there. Answers above 2 share the last
        // reply.
        static const char* const kReplies[3] = {"ConvFeelQ1ResC", "ConvFeelQ1ResB", "ConvFeelQ1ResA"};
        m_oCurrentProfile.m_iStartFeelAnswer = iAnswer;
        SayVariant("start speech '%s'", kReplies[iAnswer > 2 ? 2 : iAnswer], VARIANT_SOUND);
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 1.5");
        if (!bIsYogaWorkout()) {
            const CProfile& p = m_oCurrentProfile;
            if (p.m_bHeartMonitor || p.m_bStabilityBall || p.m_bStep || p.m_bHandWeights) {
                SayVariant("start speech '%s'", "ConvRmndWO", VARIANT_SOUND);
                GAME_STATEMENT("wait speech");
                GAME_STATEMENT("wait 1.0");
            }
            if (p.m_bHeartMonitor) {
                SayVariant("start speech '%s'", "ConvHRM", VARIANT_SOUND);
                GAME_STATEMENT("wait speech");
                GAME_STATEMENT("wait 1.0");
            }
            SayVariant("start speech '%s'", "ConvWarmupIntro", VARIANT_SOUND);
            GAME_STATEMENT("wait speech");
            GAME_STATEMENT("wait 1.0");
        }
    } else {
        static const char* const kReplies[3] = {"ConvFeelQ2ResA", "ConvFeelQ2ResB", "ConvFeelQ2ResC"};
        CWorkoutMgr::AnswerFeelQuestion(iAnswer);
        SayVariant("start speech '%s'", kReplies[iAnswer > 2 ? 2 : iAnswer], VARIANT_SOUND);
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 1.0");
        SayVariant("start speech '%s'", "ConvTrans", VARIANT_SOUND);
        GAME_STATEMENT("wait speech");
        GAME_STATEMENT("wait 1.0");
    }
    CScript::bUpdate(0.0f);
    CMenuInGame::HidePage();
    // Without this step the same answer would be taken again and its reply queued once more in the
    // following frames.
    m_iSubState = 1;
}

void CGame::UpdateSynchro(float dt) {
    m_oTimeline.m_iFadeState = 0;
    if (!bScriptIdle(dt)) return;
    if (bIsYogaWorkout()) {
        ChangeToState(GS_WORKOUT_EXERCISE_EQUIPMENT);
        return;
    }
    const int iBars = CQVZMusicMgr::m_iBarsToSynchro;
    // The idle and the spoken line need room, so they start with at least three bars left, and
    // once. With one or two bars left the state just waits; at zero it moves on. A yoga workout
    // has already left above without waiting for the music.
    if (iBars >= 3 && !m_bSpeechSaid) {
        const eExPose ePose = eCurrentPose();
        const int iIdle = CPoseAnims::iGetRndIdleAnim(ePose, 1.0f, fMusicSecondsToSynchro(), -1);
        if (iIdle >= 0) {
            GAME_STATEMENT("start animation 'ExerIdles/%s'", szAnimFile(iIdle));
            // Standing has its own idle for the count; the other poses go back to breathing.
            if (ePose == EXPOSE_STANDING)
                GAME_STATEMENT("append animation 'ExerIdles/IdleStandCount_Rep' loops=forever");
            else
                GAME_STATEMENT("append animation 'ExerIdles/%s' loops=forever",
                               szBreathIdle(ePose));
        }
        SayVariant("start speech '%s'", "ConvFindBeat", VARIANT_SOUND);
        CScript::bUpdate(0.0f);
        m_bSpeechSaid = true;
    } else if (iBars == 0) {
        ChangeToState(GS_WORKOUT_EXERCISE_EQUIPMENT);
    }
}

void CGame::UpdateEquipment(float dt) {
    // Measured from a full wait, the step comes back once a second has passed. Clearing the flag
    // makes this happen once.
    if (m_bFadeInStepAfterFadeOutStep && m_fEquipmentWaitTimer < EQUIPMENT_WAIT - 1.0f) {
        CActorMgr::FadeInActor(g_iStepHandler, 0.5f);
        PrepareStep();
        m_bFadeInStepAfterFadeOutStep = false;
    }
    // The timer runs beside the script rather than after it, so the exercise starts when the
    // longer of the two is over.
    m_fEquipmentWaitTimer -= dt;
    if (bScriptIdle(dt) && m_fEquipmentWaitTimer < 0.0f) ChangeToState(GS_WORKOUT_EXERCISE);
}

void CGame::UpdateExercise(float dt) {
    if (!m_bInCoolDown) UpdateCountdownBeep(dt);
    CErrorMgr::Update(dt);
    CWorkoutCheck::Update(dt);
    CScript::bUpdate(dt);
    // The beep, the error messages, the checks and the script have worked with the time before
    // this advance; the talk and the ball below use the time after it.
    const unsigned int r = uiAdvanceWorkout(dt);
    // The result is a set of flags and the order of the tests ranks them: a new entry goes before
    // a rest, and a rest before the end.
    if (r & CWorkoutMgr::ADVANCE_NEW_ENTRY) {
        // Cleared before the state changes, since ArmPreload does nothing while the flag is set.
        m_bPreloadDone = false;
        ChooseNextExercise();
        CGVirtualScreen::TriggerBurnInSweep();
    } else if (r & CWorkoutMgr::ADVANCE_REST) {
        m_bPreloadDone = false;
        ChangeToState(GS_WORKOUT_REST);
        CGVirtualScreen::TriggerBurnInSweep();
    } else if (r & CWorkoutMgr::ADVANCE_FINISHED) {
        ChangeToState(GS_WORKOUT_END);
    } else {
        UpdateExerciseTalk(dt);
        const CExercise* e = CWorkoutMgr::poGetCurExercise();
        const bool bBall = e && (e->m_iEquipment == EXEQUIP_BALL || e->m_iEquipment == EXEQUIP_BALL_AND_WEIGHTS);
        // In the last second of a standing ball exercise the ball takes half a second to fade, so
        // it is gone before the exercise ends. Clearing g_bBallActive keeps the fade from starting
        // again each frame.
        if (bBall && e->m_ePose == EXPOSE_STANDING && g_bBallActive &&
            CWorkoutMgr::fGetCurExerciseDuration() - CWorkoutMgr::m_fCurTime <= 1.0f) {
            CActorMgr::FadeOutActor(g_iBallHandler, 0.5f);
            g_bBallActive = 0;
        }
    }
}

// The workout ends here too when the rest was its last entry.
void CGame::UpdateRest(float dt) {
    CScript::bUpdate(dt);
    const unsigned int r = uiAdvanceWorkout(dt);
    if (r & CWorkoutMgr::ADVANCE_NEW_ENTRY) {
        ChooseNextExercise();
        CGVirtualScreen::TriggerBurnInSweep();
    } else if (r & CWorkoutMgr::ADVANCE_FINISHED) {
        ChangeToState(GS_WORKOUT_END);
    } else {
        UpdateRestTalk();
    }
}

void CGame::UpdatePause(float dt) {
    RefillIdle(dt);
    RemoteWatch();
    // An option chosen while the script is busy is not lost: it stays in the menu until the script
    // is idle and is taken then.
    if (!bScriptIdle(dt) || m_iSubState != 0) return;
    switch (iTakeSelectedOption()) {
        case CMenuInGame::OPTION_NEXT_SONG:
            CQVZMusicMgr::AdvanceOneTrack(false);
            g_bSongHasChanged = true;
            break;
        case CMenuInGame::OPTION_PREVIOUS_SONG:
            CQVZMusicMgr::AdvanceOneTrack(true);
            g_bSongHasChanged = true;
            break;
        case CMenuInGame::OPTION_END_WORKOUT:
            // The options page goes before the end pushes its own page.
            CMenuInGame::HidePage();
            m_bExitFromMenuInGame = true;
            ChangeToState(GS_WORKOUT_END);
            break;
        case CMenuInGame::OPTION_RESUME:
            ResumeSequence();
            ChangeToState(GS_WORKOUT_SYNCHRO);
            break;
        case CMenuInGame::OPTION_TUTORIAL:
            // Makes the tutorial come back to the pause instead of to the synchronisation.
            m_bTutorialFromMenuInGame = true;
            ChangeToState(GS_TUTORIAL);
            break;
        default:
            break;
    }
}

void CGame::UpdateTutorial(float dt) {
    if (!bScriptIdle(dt)) return;
    // Step 0 waits for a choice, whichever it is, and step 1 lets one more second pass before
    // leaving. The page is hidden at the choice only when the tutorial was opened from the
    // exercise.
    if (m_iSubState == 0) {
        if (iTakeSelectedOption() < 0) return;
        if (!m_bTutorialFromMenuInGame) CMenuInGame::HidePage();
        m_iSubState = 1;
        GAME_STATEMENT("wait 1.0");
        return;
    }
    if (!m_bTutorialFromMenuInGame) {
        CTRCChecker::SetupForState(11);
        const char* szIdle = szAnimFile(CPoseAnims::iGetRndIdleAnim(eCurrentPose(), -1.0f, -1.0f, -1));
        if (szIdle)
            GAME_STATEMENT("start animation 'ExerIdles/%s' blend_in_time = 0 blend_out_time = 0.3 speed=0.01", szIdle);
        // The speech is stopped and the script run at once, so that no tutorial line carries over
        // into the synchronisation.
        GAME_STATEMENT("stop speech");
        CScript::bUpdate(0.0f);
        ChangeToState(GS_WORKOUT_SYNCHRO);
        return;
    }
    if (g_bStepWasActive) CActorMgr::FadeOutActor(g_iStepHandler, 0.5f);
    if (g_bBallWasActive) CActorMgr::FadeOutActor(g_iBallHandler, 0.5f);
    if (g_bWeightsWereActive) {
        CActorMgr::FadeOutActor(g_iWeightHandler1, 0.5f);
        CActorMgr::FadeOutActor(g_iWeightHandler2, 0.5f);
    }
    // Cleared on the way out, otherwise a later tutorial opened from an exercise would end in the
    // pause.
    m_bTutorialFromMenuInGame = false;
    ChangeToState(GS_WORKOUT_PAUSE);
}

void CGame::UpdateEnd(float dt) {
    // The remote is watched even while the script is busy, because the end can only be left by
    // choosing an option.
    RemoteWatch();
    if (!bScriptIdle(dt)) return;
    if (m_iSubState == 0) {
        if (iTakeSelectedOption() < 0) return;
        CMenuInGame::HidePage();
        m_iSubState = 1;
        GAME_STATEMENT("wait 1.0");
        return;
    }
    CMenuInGame::HidePage();
    ChangeToState(GS_MENUS);
}
