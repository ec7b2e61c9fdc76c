// What the coach says while an exercise or a rest runs: the countdown beep, the closing lines of
// a strength set and of the warm-up, the exercise's cues, the tutorial reminder, motivation and
// the end of a rest. Talk is paced by the music's beats; every line is said next (inserted at
// the script's execution point).
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "sound/game/sounddata.h"
#include "vision/tracker.h"
#include "workout/errormgr.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

using game_detail::iExerciseIndex;
using game_detail::iRandom;
using game_detail::SayVariant;
using game_detail::VARIANT_SPEECH;

namespace {

constexpr int kFeedbackLine = 3;  // the sound line of feedback cues
constexpr int kRepCueKind = 4;    // kinds 0 to 3 are form cues, 4 to 7 repetition cues

float fExerciseTimeLeft() { return CWorkoutMgr::fGetCurExerciseDuration() - CWorkoutMgr::m_fCurTime; }

bool bIsCardio(const CExercise* e) { return e->m_eFocus == EXFOCUS_CARDIO; }

}  // namespace

void CGame::ResetTimeToTalkAgain() { m_iBeatsToTalkAgain = iRandom(16, 21); }

void CGame::PlayMotivation(CExercise* e) {
    if (!CWorkoutCheck::m_bAllowLaunchingEncouragementAudios) return;
    const int t = iRandom(1, 4);
    if (t == 1) {
        GAME_STATEMENT_NOW("start speech 'ConvMiscMotiv_%02d'", iRandom(1, 10));
        ResetTimeToTalkAgain();
    } else if (e && bIsCardio(e)) {
        const CProfile& p = m_oCurrentProfile;
        if (iRandom(1, 30) == 1 && !p.bIsVisitor() && p.m_bHeartMonitor)
            GAME_STATEMENT_NOW("start speech 'ConvMotivHRM_01'");
        else
            GAME_STATEMENT_NOW("start speech 'ConvMiscMotivCardio_%02d'", iRandom(1, 10));
        ResetTimeToTalkAgain();
    } else if (e && bIsStrengthExercise(e)) {
        GAME_STATEMENT_NOW("start speech 'ConvMiscMotivStrength_%02d'", iRandom(1, 13));
        ResetTimeToTalkAgain();
    }
    if (CTracker::m_fExercisePerformance > 0.99f) CErrorMgr::ShowPositiveMessage();
}

// One beep a second between 3 and 2 seconds before the end.
void CGame::UpdateCountdownBeep(float dt) {
    const float r = fExerciseTimeLeft();
    if (!(r > 2.0f && r <= 3.0f)) return;
    m_fBeepTime -= dt;
    if (m_fBeepTime >= 0.0f) return;
    CSndSys::PlayEvent(CSndSys::GetEventID("FB_Countdown"), kFeedbackLine, -1);
    m_fBeepTime = 1.0f;
}

void CGame::UpdateExerciseTalk(float) {
    if (CQVZSndMgr::bIsVoicePlaying() || m_bSpeechSaid) return;
    CExercise* e = CWorkoutMgr::poGetCurExercise();
    if (!e) return;
    const CExercise* n = CWorkoutMgr::poGetNextExercise();
    const float r = fExerciseTimeLeft();
    const bool bStrength = bIsStrengthExercise(e);

    if (bStrength && r >= 1.5f && r <= 2.0f) {
        static const char* const kLines[2] = {"ConvAndDone_01", "ConvAndRelax_01"};
        GAME_STATEMENT_NOW("start speech '%s'", kLines[iRandom(0, 1)]);
        m_bSpeechSaid = true;
        ResetTimeToTalkAgain();
        return;
    }
    if (e->m_eFocus == EXFOCUS_WARMUP && n && n->m_eFocus != EXFOCUS_WARMUP && r >= 4.0f && r <= 4.5f) {
        GAME_STATEMENT_NOW("start speech 'ConvWarmupWrap_0%d'", iRandom(1, 8));
        m_bSpeechSaid = true;
        ResetTimeToTalkAgain();
        return;
    }
    if (m_iBeatsToTalkAgain >= 1) {
        if (CQVZMusicMgr::bBeatSignal()) --m_iBeatsToTalkAgain;
        return;
    }

    // The cues not said yet, by kind.
    int aiKinds[2 * CExercise::NUM_CUES];
    int iCount = 0;
    bool bMotivated = false;
    if (!CQVZSndMgr::bIsVoicePlaying() && !CErrorMgr::m_bInError && r > 3.0f) {
        const bool bCueSaid = (m_uiRepsPlayed | m_uiFormsPlayed) != 0;
        if ((bCueSaid && bIsCardio(e)) || (bStrength && iRandom(1, 3) == 1)) {
            if (!bIsYogaWorkout()) PlayMotivation(e);
            bMotivated = m_iBeatsToTalkAgain >= 1;  // a line was said: its beat pause began
        } else if (r > 7.5f) {
            for (int k = 0; k < CExercise::NUM_CUES; ++k)
                if (e->m_aiRepCues[k] >= 0 && !(m_uiRepsPlayed & (1u << k))) aiKinds[iCount++] = kRepCueKind + k;
            for (int k = 0; k < CExercise::NUM_CUES; ++k)
                if (e->m_aiFormCues[k] >= 0 && !(m_uiFormsPlayed & (1u << k))) aiKinds[iCount++] = k;
        }
    }

    if (iCount == 0) {
        // After a motivation another line in the frame would replace it at once: one is said.
        if (!(r > 3.0f) || bMotivated) return;
        const int i = iExerciseIndex(e);
        if (r > 6.0f && m_oCurrentProfile.iGetExerciseHelpCount(e) >= 1 && i >= 0 && !m_abUsedHelp[i]) {
            GAME_STATEMENT_NOW("start speech 'ConvTutPost_%02d'", iRandom(1, 2));
            m_oCurrentProfile.ChangeExerciseHelpStatus(e, false);
            ResetTimeToTalkAgain();
        } else if (bStrength || bIsCardio(e)) {
            PlayMotivation(e);
        }
        return;
    }

    if (!CWorkoutCheck::m_bAllowLaunchingRandomAudios) return;
    const int k = iRandom(0, 3);
    if (k > 0 && CWorkoutCheck::m_iStreakLevel == 3) {
        SayVariant("start speech '%s'", "S_ConvError", VARIANT_SPEECH, true);
    } else {
        const int iKind = aiKinds[iRandom(0, iCount - 1)];
        int iCue;
        if (iKind < kRepCueKind) {
            m_uiFormsPlayed |= 1u << iKind;
            iCue = e->m_aiFormCues[iKind];
        } else {
            m_uiRepsPlayed |= 1u << (iKind - kRepCueKind);
            iCue = e->m_aiRepCues[iKind - kRepCueKind];
        }
        GAME_STATEMENT_NOW("start speech '%s'", CQVZSoundData::m_aoSounds[iCue].m_szName);
    }
    if (CTracker::m_fExercisePerformance > 0.99f) CErrorMgr::ShowPositiveMessage();
    ResetTimeToTalkAgain();
}

void CGame::UpdateRestTalk() {
    const float r = CWorkoutMgr::fGetCurRestDuration() - CWorkoutMgr::m_fCurTime;
    if (bIsYogaWorkout() || bCheckIfFocusChange(true) || CQVZSndMgr::bIsVoicePlaying()) return;
    if (r < 3.5f || r >= 3.6f || m_bSpeechSaid) return;
    GAME_STATEMENT_NOW("start speech 'ConvBreakWrap_%02d'", iRandom(1, 4));
    m_bSpeechSaid = true;
}
