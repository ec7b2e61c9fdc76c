// Stand-in until the timeline is built.
#include "workout/timeline.h"

void CTimeline::Init(CProfile*) {
    m_iFadeState = 2;
    m_iTutorialState = 2;
    m_iSegmentsAdded = 0;
}

bool CTimeline::bAddExercise(CExercise* poExercise) {
    if (!poExercise) return false;
    ++m_iSegmentsAdded;
    return true;
}

bool CTimeline::bAddRest(int iUnits) {
    if (iUnits <= 0) return false;
    ++m_iSegmentsAdded;
    return true;
}

void CTimeline::ReinitExercise(bool, bool bShow) {
    if (bShow) m_iFadeState = 0;
}

void CTimeline::TutorialButtonActive(bool bActive, bool bImmediate) {
    m_iTutorialState = bActive ? 0 : (bImmediate ? 2 : 1);
}
