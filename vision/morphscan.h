// CMorphScan: the body scan's sequence on the body model (its base part is the whole model). The
// menu phase holds one, whose body-part picker and virtual screen reach it through
// CVisionHooks::ms_pfnBodyScan. Here: its record of the scan (failures, the last scan axis seen,
// done, the appear phase, the coach's cue) and its reset.
#pragma once

#include "vision/bodymodel.h"

class CMorphScan : public cMeshShapeSelector {
public:
    static constexpr unsigned int FAILURE_LIMIT = 3;

    // A new scan's record: no failure, the appear phase not begun, the cue to come.
    void Reset() {
        m_uiFailures = 0;
        m_uiAppearPhase = 0;
        m_bScanDone = false;
        m_bSpeechPending = true;
    }

    unsigned int m_uiFailures = 0;  // scan-axis changes in this scan
    float m_fLastScanAxis = 0.0f;   // the scanner's scan axis when last seen
    bool m_bScanDone = false;
    unsigned int m_uiAppearPhase = 0;  // 0 not begun, 1 the ribbon video playing, 2 the video over
    bool m_bSpeechPending = true;
};
