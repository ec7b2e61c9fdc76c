/*
 * Guides the body scan and the scene that then reveals the scanned model. StartMorphScan puts the
 * scanner into its pose state; Update watches the scan axis for movement and ends the scan on
 * success or after too many failures. It returns -1 on every path, so the end shows in m_bScanDone
 * and m_bMorphsSet. UpdateForAppearModel then steps through opening the video, playing it and
 * waiting for the model to arrive, while m_fVideoTime also times the speech and the drawing.
 */
#include "vision/morphscan.h"

#include <cmath>

#include "foundation/error.h"
#include "render/movie/movie.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/camera.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"

// Sounds in these methods go through this pointer, so another player can be put in place of
// PlaySoundEvent.
void (*CMorphScan::ms_pfnPlaySound)(const char*, int) = &CMorphScan::PlaySoundEvent;

void CMorphScan::PlaySoundEvent(const char* szName, int iLine) {
    CQVZSndMgr::PlayEvent(CSndSys::GetEventID(szName), iLine);
}

void CMorphScan::Init() {
    cMeshShapeSelector::Init();
    Reset();
    CMovie::Create();
}

void CMorphScan::StartMorphScan(bool) {
    m_uiFailures = 0;
    m_bScanDone = false;
    m_bSpeechPending = true;
    cMeshShapeSelector::Reset();
    // Takes the present axis as the reference, so a difference left from an earlier scan does not
    // count as a failure in the first Update.
    m_fLastScanAxis = CScanner::m_fScanAxis;
    CScanner::SetState(CScanner::STATE_POSE);
}

int CMorphScan::Update(float fDeltaT) {
    if (!CMVirtualScreen::m_bFrontSilhouette) return -1;
    if (CScanner::m_eState == CScanner::STATE_WAITING) CScanner::SetState(CScanner::STATE_POSE);
    cMeshShapeSelector::Update(fDeltaT);

    const unsigned int uiBefore = m_uiFailures;
    // The reference moves only when a failure is counted, so slow drift adds up over the frames
    // until it passes the tolerance.
    if (std::fabs(m_fLastScanAxis - CScanner::m_fScanAxis) > AXIS_TOLERANCE) {
        ++m_uiFailures;
        m_fLastScanAxis = CScanner::m_fScanAxis;
        ms_pfnPlaySound("BS_failed", SOUND_LINE);
        CMVirtualScreen::m_bDecreasingSil = false;
        CMVirtualScreen::m_fAlphaSilhouette = 0.0f;
    }
    // m_bScanDone lets this block run once per scan. That matters because Pause is a toggle: a
    // second pass would switch capturing back on. The return also skips the moving-figure sound
    // after the last failure.
    if ((m_uiFailures >= FAILURE_LIMIT || CScanner::m_eState == CScanner::STATE_DONE) && !m_bScanDone) {
        m_bScanDone = true;
        CScanner::SetState(CScanner::STATE_DONE);
        if (m_uiFailures >= FAILURE_LIMIT) SetDefaultMorph();
        m_bMorphsSet = true;  // no scan result over it
        C2DCamMgr::Pause();
        return -1;
    }
    if (m_uiFailures != uiBefore) ms_pfnPlaySound("BS_figure_moving", SOUND_LINE);
    return -1;
}

bool CMorphScan::UpdateForAppearModel(float fDeltaT) {
    if (!m_bAppearRectReady) return false;
    // Runs in every phase to keep the selector moving, but its result counts only in phase 2.
    const bool bArrived = cMeshShapeSelector::Update(fDeltaT);
    switch (m_uiAppearPhase) {
        case 0:
            m_uiAppearPhase = 1;
            m_fVideoTime = 0.0f;
            if (CMovie::bInit(VIDEO, false, true, -1.0f)) {
                CMovie::Play();
            } else {
                // Without the video the model is revealed and sent on in the next step (the
                // screen's appear step in this one still starts its effect).
                ERR_Notice("Body scan: couldn't open the video %s", VIDEO);
                m_fVideoTime = 1.0f;
                StartFrameAnimation();
            }
            ms_pfnPlaySound("BS_End_Sequence", SOUND_LINE);
            return false;
        case 1:
            if (!CMovie::m_bPlaying) {
                // The effect is over with the video, however short it was.
                CMVirtualScreen::m_fFXCounter = 1.0f;
                m_uiAppearPhase = 2;
                CMovie::Stop();
                CMovie::Finish();
                ms_pfnPlaySound("Stop_BS_End_Sequence", SOUND_LINE);
                return false;
            }
            CMovie::Update(fDeltaT);
            m_fVideoTime = CMovie::m_fTime;
            // The effect follows the video's time and stops at 1: a time of 0.4 gives 0.4, and 2.5
            // gives 1.
            CMVirtualScreen::m_fFXCounter = m_fVideoTime >= 1.0f ? 1.0f : m_fVideoTime;
            if (m_fVideoTime > VIDEO_PLATFORM) StartFrameAnimation();
            return false;
        case 2:
            return bArrived;
        default:
            return false;
    }
}

bool CMorphScan::bLaunchSpeech() {
    // Gives true once after each StartMorphScan, at the first call with the video past its speech
    // mark.
    if (m_fVideoTime <= VIDEO_SPEECH || !m_bSpeechPending) return false;
    m_bSpeechPending = false;
    return true;
}

void CMorphScan::Render() {
    cMeshShapeSelector::Render();
    if (m_uiAppearPhase == 1 && m_fVideoTime > VIDEO_MODEL_DRAWN) Render3D();
}

void CMorphScan::Finish() {
    Reset();
    cMeshShapeSelector::Finish();
}
