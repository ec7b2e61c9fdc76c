/*
 * Follows a workout frame by frame: it gathers performance and calorie statistics, runs a streak
 * that grows with time free of errors, and decides when to offer the tutorial button.
 * CWorkoutCheck::Update drives these from the state of CTracker and CErrorMgr, and its own error
 * flag chooses which of the two streak methods runs. The state is static, so Init has to clear it
 * before a workout, while StartExercise resets just the tutorial offer and the audio permissions.
 * Statistics and streak therefore run on across exercises, until StoreToWorkout or StoreToPhysChal
 * turns the sums into results.
 */
#include "workout/workoutcheck.h"

#include <cstdio>

#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/tracker.h"
#include "vision/vscreenfx.h"
#include "workout/errormgr.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/profile_record.h"
#include "workout/workoutmgr.h"

using game_detail::SayVariant;
using game_detail::VARIANT_SPEECH;

// Seconds needed for the next level, counted afresh after a level is gained: the third level takes
// at least 5 + 7 + 10 = 22 seconds.
int CWorkoutCheck::m_aiStreakTimes[NUM_STREAK_LEVELS] = {5, 7, 10};
int CWorkoutCheck::m_iStreakLevel = 0;
// The level as a continuous value, the whole level plus the share of the way to the next; while a
// level is being lost it runs down gradually although m_iStreakLevel is already 0.
float CWorkoutCheck::m_fStreakLevel = 0.0f;
float CWorkoutCheck::m_fStreakTime = 0.0f;
bool CWorkoutCheck::m_bInError = false;
float CWorkoutCheck::m_fStreakLoseTime = 0.0f;
bool CWorkoutCheck::m_bAlreadyLostStreakLevel = false;
bool CWorkoutCheck::m_bLosingLevel = false;
float CWorkoutCheck::m_fStreakLoseFactor = 1.0f;
float CWorkoutCheck::m_fTimeBelowPerformance = 0.0f;
bool CWorkoutCheck::m_bTryToShowTutorialButton = false;
bool CWorkoutCheck::m_bShowingTutorialButton = false;
bool CWorkoutCheck::m_bAllowLaunchingRandomAudios = false;
bool CWorkoutCheck::m_bAllowLaunchingEncouragementAudios = false;
bool CWorkoutCheck::m_bCoolDownMode = false;
CWorkoutStats CWorkoutCheck::m_oStats;

namespace {

constexpr int kFeedbackLine = 3;  // the sound line of feedback cues
constexpr int kTrackerClearState = 1;

// Calories a minute of an exercise: (3 + 2.5 (D - 1)) x 2.2 x W / 120 x F, D its difficulty,
// W the body weight in pounds, F 1.4 for cardio.
float fCaloriesPerMinute(const CExercise* e, float fWeight) {
    // At difficulty 1 and 120 pounds this gives 3 x 2.2 = 6.6 calories a minute; cardio at
    // difficulty 3 gives 8 x 2.2 x 1.4 = 24.64.
    const float F = e->m_eFocus == EXFOCUS_CARDIO ? 1.4f : 1.0f;
    return (3.0f + 2.5f * static_cast<float>(e->m_iDifficulty - 1)) * 2.2f * fWeight / 120.0f * F;
}

bool bCountsAsCardio(eExFocus e) { return e == EXFOCUS_CARDIO || e == EXFOCUS_WARMUP; }
// The range test relies on the strength focuses standing together in the enumeration, from
// compound to calves.
bool bCountsAsStrength(eExFocus e) { return e >= EXFOCUS_COMPOUND && e <= EXFOCUS_CALVES; }

}  // namespace

// ---- Statistics --------------------------------------------------------------------------------

void CWorkoutStats::Init() {
    m_fPerformanceSum = m_fUnused = m_fCardioTotal = m_fStrengthTotal = 0.0f;
    m_fCalories = m_fCaloriesPerHour = 0.0f;
    m_iFramesCounted = 0;
    m_iCurrentArea = -1;
    for (int i = 0; i < NUM_AREAS; ++i) {
        // -1 marks an area not trained yet, as distinct from one trained with performance 0.
        m_afAreaSums[i] = -1.0f;
        m_aiAreaFrames[i] = 0;
    }
    for (int& i : m_aiReadings) i = 0;
    m_uiReadingCount = 0;
    m_fTimeToNextReading = 0.0f;
    m_oChartData = {0, 0, m_aiReadings};
    m_poChartData = &m_oChartData;
}

void CWorkoutStats::Update(float dt) {
    const float fPerf = CTracker::m_fExercisePerformance;
    // Frames in the clear state stay out of the means, while the totals and calories below still
    // grow.
    const bool bCounted = CTracker::m_eState != kTrackerClearState;
    if (bCounted) {
        ++m_iFramesCounted;
        m_fPerformanceSum += fPerf;
    }
    const CExercise* e = CWorkoutMgr::poGetCurExercise();
    if (e) {
        // The performance of this frame as a share of a 60 Hz frame.
        const float fShare = fPerf * dt * 60.0f;
        // A performance of 0.5 at 30 frames a second adds 1.0, as much as two frames at 60 Hz, so
        // the totals do not depend on the frame rate.
        if (bCountsAsCardio(e->m_eFocus)) m_fCardioTotal += fShare;
        if (bCountsAsStrength(e->m_eFocus)) m_fStrengthTotal += fShare;

        const float fWeight = static_cast<float>(CGame::m_oCurrentProfile.poGetMostRecentFitnessEval()->m_iWeight);
        const float fPerMinute = fCaloriesPerMinute(e, fWeight);
        // Performance below 0.35 is raised to that floor: at 6.6 calories a minute, a performance
        // of 0.2 still counts as 2.31 a minute, or 138.6 an hour.
        const float P = fPerf > 0.35f ? fPerf : 0.35f;
        if (CTracker::m_fPlayerAreaRatio > 0.0f) m_fCalories += fPerMinute * dt * P / 60.0f;
        m_fCaloriesPerHour = fPerMinute * 60.0f * P;

        const int iArea = eFocusToArea(e->m_eFocus);
        if (bCounted && iArea >= 0 && iArea < NUM_AREAS) {
            // The marker has to go before the first sum, or the total would be 1 too low.
            if (m_afAreaSums[iArea] == -1.0f) m_afAreaSums[iArea] = 0.0f;
            ++m_aiAreaFrames[iArea];
            m_afAreaSums[iArea] += fPerf;
        }
        m_iCurrentArea = iArea;
    }
    m_fTimeToNextReading -= dt;
    // The timer starts at 0, so the first update with time passing takes a reading. Once the array
    // is full, readings stop.
    if (m_fTimeToNextReading < 0.0f && m_uiReadingCount < MAX_READINGS) TakeReading();
}

void CWorkoutStats::TakeReading() {
    m_aiReadings[m_uiReadingCount++] = static_cast<int>(m_fCalories);
    m_fTimeToNextReading = READING_INTERVAL;
}

float CWorkoutStats::fGetMeanPerformance() const {
    return m_iFramesCounted > 0 ? m_fPerformanceSum / static_cast<float>(m_iFramesCounted) : -1.0f;
}

float CWorkoutStats::fGetAreaPerformance(int iArea) const {
    if (iArea < 0 || iArea >= NUM_AREAS || m_aiAreaFrames[iArea] <= 0) return -1.0f;
    return m_afAreaSums[iArea] / static_cast<float>(m_aiAreaFrames[iArea]);
}

float CWorkoutStats::fGetCurrentAreaPerformance() const { return fGetAreaPerformance(m_iCurrentArea); }

void CWorkoutStats::StoreToWorkout(TOneWorkout* w) {
    w->m_fPerformance = fGetMeanPerformance();
    w->m_fCalories = m_fCalories;
    w->m_fMetersRun = fGetMetersRun();
    w->m_fWeightLifted = fGetWeightLifted();
    for (int a = 0; a < NUM_AREAS; ++a) w->m_afAreaPerformance[a] = fGetAreaPerformance(a);

    // One more reading closes the chart with the final total, if there is room.
    if (m_uiReadingCount < MAX_READINGS) TakeReading();
    int iMax = 0;
    for (unsigned int i = 0; i < m_uiReadingCount; ++i)
        if (i == 0 || m_aiReadings[i] > iMax) iMax = m_aiReadings[i];
    *m_poChartData = {iMax, m_uiReadingCount, m_aiReadings};
    // The host is handed an address, so the chart record and the readings behind it must stay in
    // place while it uses them; Init clears both.
    sorvo::Variant oValue;
    oValue.SetPointer(m_poChartData);
    if (SorvoCorvane::SorvoManager* poHost = SorvoCorvane::SorvoManager::GetSingleton())
        poHost->SetUserData("CaloriesChartData", oValue);
}

void CWorkoutStats::StoreToPhysChal(TOnePhysChal* p) {
    p->m_fResult = fGetMeanPerformance();
    p->m_iUpperBodyResult = static_cast<int>(40.0f * fGetAreaPerformance(1));
    p->m_iLowerBodyResult = static_cast<int>(50.0f * fGetAreaPerformance(3));
    p->m_iCoreResult = static_cast<int>(60.0f * fGetAreaPerformance(2));
    const float fCardio = fGetAreaPerformance(0);
    p->m_iFirstReading = 100;
    // The limits are strict: a cardio performance of exactly 0.6 gives 180, and exactly 0.3 gives
    // 140.
    p->m_iSecondReading = fCardio > 0.6f ? 200 : (fCardio > 0.3f ? 180 : 140);
}

// ---- Exercise check ----------------------------------------------------------------------------

void CWorkoutCheck::Init() {
    m_iStreakLevel = 0;
    m_fStreakLevel = 0.0f;
    m_fStreakTime = m_fStreakLoseTime = m_fTimeBelowPerformance = 0.0f;
    m_bInError = m_bAlreadyLostStreakLevel = m_bLosingLevel = false;
    m_fStreakLoseFactor = 1.0f;
    m_bTryToShowTutorialButton = m_bShowingTutorialButton = false;
    m_bAllowLaunchingRandomAudios = m_bAllowLaunchingEncouragementAudios = false;
    m_oStats.Init();
    m_bCoolDownMode = false;
}

void CWorkoutCheck::StartExercise() {
    m_fTimeBelowPerformance = 0.0f;
    m_bAllowLaunchingRandomAudios = m_bAllowLaunchingEncouragementAudios = false;
    m_bTryToShowTutorialButton = m_bShowingTutorialButton = false;
    CGame::m_oTimeline.TutorialButtonActive(false, false);
}

void CWorkoutCheck::ResetStreak() {
    m_iStreakLevel = 0;
    m_fStreakLevel = 0.0f;
    m_bLosingLevel = m_bAlreadyLostStreakLevel = false;
    m_fStreakTime = m_fStreakLoseTime = 0.0f;
    CVirtualScreenFX::SetCurrentStreakLevel(0.0f);
    CVirtualScreenFX::SetError(false);
}

void CWorkoutCheck::ResetTutorialButton(bool bImmediate) {
    m_bTryToShowTutorialButton = m_bShowingTutorialButton = false;
    CGame::m_oTimeline.TutorialButtonActive(false, bImmediate);
}

void CWorkoutCheck::Update(float dt) {
    if (!m_bCoolDownMode) m_oStats.Update(dt);
    // StartExercise turned these off, so random and encouraging audio waits for the first update
    // of the exercise.
    m_bAllowLaunchingRandomAudios = m_bAllowLaunchingEncouragementAudios = true;
    if (!m_bInError)
        UpdateStreak(dt);
    else
        UpdateStreakInError(dt);
    UpdateTutorialOffer(dt);
}

void CWorkoutCheck::UpdateStreak(float dt) {
    // The streak time stops here but is cleared when the error ends, so even a short error costs
    // the progress towards the next level, though not the level itself.
    if (CErrorMgr::m_bInError) {
        m_bInError = true;
        m_fStreakLoseTime = 0.0f;
    } else if (CTracker::m_eState != kTrackerClearState) {
        m_fStreakTime += dt;
        // Testing the level first keeps the index inside the table once the top level is reached.
        if (m_iStreakLevel < NUM_STREAK_LEVELS && m_fStreakTime >= static_cast<float>(m_aiStreakTimes[m_iStreakLevel])) {
            m_fStreakTime = 0.0f;
            ++m_iStreakLevel;
            SayVariant("append speech '%s'", "S_ConvError", VARIANT_SPEECH);
            CGame::ResetTimeToTalkAgain();
            char szEvent[16];
            // The level has already been raised, so the events run from FB_streak_01 to
            // FB_streak_03, which fit the 16 characters.
            std::snprintf(szEvent, sizeof szEvent, "FB_streak_0%d", m_iStreakLevel);
            CSndSys::PlayEvent(CSndSys::GetEventID(szEvent), kFeedbackLine, -1);
            CErrorMgr::ShowPositiveMessage();
        }
    }
    // Level 1 with 3.5 of its 7 seconds gives 1.5; at the top level the value stays at 3.
    m_fStreakLevel = m_iStreakLevel < NUM_STREAK_LEVELS
                         ? static_cast<float>(m_iStreakLevel) +
                               m_fStreakTime / static_cast<float>(m_aiStreakTimes[m_iStreakLevel])
                         : static_cast<float>(NUM_STREAK_LEVELS);
}

void CWorkoutCheck::UpdateStreakInError(float dt) {
    // A loss under way is tested first, so it runs to its end even if the error is over by then.
    if (m_bLosingLevel) {
        m_fStreakLevel -= dt * m_fStreakLoseFactor;
        if (m_fStreakLevel < static_cast<float>(m_iStreakLevel) || m_fStreakLevel < 0.0f) {
            m_bLosingLevel = false;
            m_fStreakLevel = static_cast<float>(m_iStreakLevel);
        }
    } else if (CErrorMgr::m_bInError) {
        m_fStreakLoseTime += dt;
        if (m_fStreakLoseTime > STREAK_LOSE_DELAY && !m_bAlreadyLostStreakLevel) {
            // The speed is taken before the level is cleared. From 2.5 at level 2 the value falls
            // by 3 a second and reaches 0 in about 0.83 seconds; as it starts below level + 1, the
            // fall takes less than a second.
            m_fStreakLoseFactor = static_cast<float>(m_iStreakLevel + 1);
            m_iStreakLevel = 0;
            // Holds until the error ends, so one long error costs the streak once.
            m_bAlreadyLostStreakLevel = true;
            m_bLosingLevel = true;
        }
    } else {
        m_bInError = false;
        m_bAlreadyLostStreakLevel = false;
        m_fStreakTime = 0.0f;
    }
}

void CWorkoutCheck::UpdateTutorialOffer(float dt) {
    if (m_bTryToShowTutorialButton) {
        // An error delays the offer without cancelling it. Once shown, the button stays until
        // StartExercise or ResetTutorialButton clears the flags.
        if (m_bShowingTutorialButton || CErrorMgr::m_bInError) return;
        // If a voice is already speaking, the button appears without its spoken line.
        if (!CQVZSndMgr::bIsVoicePlaying()) {
            SayVariant("append speech '%s'", "S_ConvTutButton", VARIANT_SPEECH);
            CGame::ResetTimeToTalkAgain();
        }
        m_bShowingTutorialButton = true;
        CGame::m_oTimeline.TutorialButtonActive(true, false);
        return;
    }
    if (CTracker::m_fExercisePerformance < LOW_PERFORMANCE) {
        // The low time must be unbroken, as one frame at or above LOW_PERFORMANCE sets it back to
        // 0. The flag is read at the top of this method, so the button comes with the next update
        // at the earliest.
        m_fTimeBelowPerformance += dt;
        if (m_fTimeBelowPerformance > TUTORIAL_OFFER_DELAY) m_bTryToShowTutorialButton = true;
    } else {
        m_fTimeBelowPerformance = 0.0f;
    }
}
