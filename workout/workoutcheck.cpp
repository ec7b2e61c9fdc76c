// Stand-in until the exercise check and the workout statistics are built.
#include "workout/workoutcheck.h"

#include "vision/tracker.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/workoutmgr.h"

bool CWorkoutCheck::m_bCoolDownMode = false;
bool CWorkoutCheck::m_bAllowLaunchingRandomAudios = false;
bool CWorkoutCheck::m_bAllowLaunchingEncouragementAudios = false;
int CWorkoutCheck::m_iStreakLevel = 0;
CWorkoutStats CWorkoutCheck::m_oStats;

void CWorkoutStats::Init() { *this = CWorkoutStats(); }

void CWorkoutStats::Update(float) {
    const bool bCounted = CTracker::m_eState != 1;
    const float fPerformance = CTracker::m_fExercisePerformance;
    if (bCounted) {
        ++m_iFramesCounted;
        m_fPerformanceSum += fPerformance;
    }
    const CExercise* e = CWorkoutMgr::poGetCurExercise();
    if (!e) return;
    const int iArea = eFocusToArea(e->m_eFocus);
    if (bCounted && iArea >= 0 && iArea < NUM_AREAS) {
        if (m_afAreaSums[iArea] == -1.0f) m_afAreaSums[iArea] = 0.0f;
        ++m_aiAreaFrames[iArea];
        m_afAreaSums[iArea] += fPerformance;
    }
    m_iCurrentArea = iArea;
}

float CWorkoutStats::fGetMeanPerformance() const {
    return m_iFramesCounted > 0 ? m_fPerformanceSum / static_cast<float>(m_iFramesCounted) : -1.0f;
}

float CWorkoutStats::fGetCurrentAreaPerformance() const {
    if (m_iCurrentArea < 0 || m_iCurrentArea >= NUM_AREAS || m_aiAreaFrames[m_iCurrentArea] <= 0) return -1.0f;
    return m_afAreaSums[m_iCurrentArea] / static_cast<float>(m_aiAreaFrames[m_iCurrentArea]);
}

void CWorkoutCheck::Init() {
    m_bCoolDownMode = false;
    m_bAllowLaunchingRandomAudios = false;
    m_bAllowLaunchingEncouragementAudios = false;
    m_iStreakLevel = 0;
    m_oStats.Init();
}

void CWorkoutCheck::StartExercise() {
    m_bAllowLaunchingRandomAudios = false;
    m_bAllowLaunchingEncouragementAudios = false;
    CGame::m_oTimeline.TutorialButtonActive(false, false);
}

void CWorkoutCheck::Update(float fDeltaTime) {
    if (!m_bCoolDownMode) m_oStats.Update(fDeltaTime);
    m_bAllowLaunchingRandomAudios = true;
    m_bAllowLaunchingEncouragementAudios = true;
}

void CWorkoutCheck::ResetTutorialButton(bool bImmediate) { CGame::m_oTimeline.TutorialButtonActive(false, bImmediate); }
