// The tracker's scoring: delta buffers of the player and the coach, their moving groups, and the
// performance, energy, state and faults drawn from their agreement.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "render/texture/manager/tex.h"
#include "vision/camera.h"
#include "vision/tracker.h"

// Scores the player's motion against the coach's. StartExercise reads the exercise's fields and
// opens an immune period; UpdateScoring then runs once per step, refreshing the delta buffers on a
// new camera frame, finding the moving groups in them and passing those to the performance, energy
// and fault methods. Performance comes first, because the other two read the value it has just
// set. State 1 is the immune period, 2 looks for faults and 3 holds one, and ClearScoring leads
// back to 1. All of it lives in static members, so a single scoring exists at a time.
void (*CTracker::m_pfExerciseFields)(const CExercise* poExercise, TTrackerExercise& roFields) = nullptr;
TTrackerExercise CTracker::m_oExercise;
float CTracker::m_fExerciseEnergy = 0.0f;
float CTracker::m_fEnergySpeed = 0.0f;
// The minimum starts at 1 and the maximum at 0, so the first ratio sampled replaces both. Until
// then the maximum lies below the minimum, and the energy method skips its division by their
// difference.
float CTracker::m_fMinPlayerAreaRatio = 1.0f;
float CTracker::m_fMaxPlayerAreaRatio = 0.0f;
float CTracker::m_fCameraFPS = 0.0f;
MTH_CAverager CTracker::m_oCameraFPSAverager;
bool CTracker::m_bDeltaTextureEnabled = false;
unsigned char CTracker::m_apucDelta[2][OPERATION_CELLS];
unsigned int CTracker::m_uiDeltaWidth = OPERATION_WIDTH;
unsigned int CTracker::m_uiDeltaHeight = OPERATION_HEIGHT;
int CTracker::m_iFirstOperationCopy = 0;
int CTracker::m_iMotionValue = 1;
CMovingGroup CTracker::m_aaoMovingGroups[2][MAX_MOVING_GROUPS];
int CTracker::m_aiNumMovingGroups[2] = {0, 0};
CMovingGroup CTracker::m_aoPlayAreaMovingGroup[2];
// These pointers own nothing: they are null or point into m_aaoMovingGroups or
// m_aoPlayAreaMovingGroup. UpdateScoring rewrites both the arrays and the pointers, so none may be
// kept beyond a step.
CMovingGroup* CTracker::m_apoValidMovingGroup[2] = {nullptr, nullptr};
CMovingGroup* CTracker::m_apoEnergyMovingGroup[2] = {nullptr, nullptr};
MTH_CPoint2 CTracker::m_aoMovingGroupCenter[2];
float CTracker::m_afMovingGroupSpeed[2] = {0.0f, 0.0f};
MTH_CAverager CTracker::m_aoMovingGroupSpeedAverager[2];
bool CTracker::m_bDifferentMGSpeeds = false;
float CTracker::m_fMisses = 0.0f;
MTH_CAverager CTracker::m_oHitsAverager;
MTH_CAverager CTracker::m_oEnergySpeedAverager;
float CTracker::m_afMissesPerZone[2] = {0.0f, 0.0f};
float CTracker::m_afFailPointsPerZone[2] = {0.0f, 0.0f};
float CTracker::m_afGoodPointsPerZone[2] = {0.0f, 0.0f};
// 0 is the top zone, 1 the bottom one and -1 neither. The value survives from step to step, and
// must be checked for -1 before it indexes the per-zone arrays.
int CTracker::m_iFailingZone = -1;
// Slot 0 sums the time at full performance; slots 1, 3 and 4 sum time spent under the fault of the
// same number.
float CTracker::m_fAccumErrorTime[MAX_ERRORS] = {};
float CTracker::m_fImmuneTime = 0.0f;
float CTracker::m_fExerciseTime = 0.0f;
float CTracker::m_fExercisePeriodTime = 1.0f;
float CTracker::m_fInvalidMovingGroupTimer = 0.0f;
float CTracker::m_fBPM = CTracker::BPM;

namespace {

constexpr int kPlayer = 0;
constexpr int kCoach = 1;

// Ignores case and whatever follows the prefix, so "Squats wide" matches "squats".
bool bStartsWith(const char* szName, const char* szPrefix) {
    return strncasecmp(szName, szPrefix, std::strlen(szPrefix)) == 0;
}
bool bWideFocus(int iFocus) { return iFocus == 0 || iFocus == 15; }
bool bSlowFocus(int iFocus) { return iFocus == 14 || iFocus == 16 || iFocus == 17 || iFocus == 18; }

float fWidth(const CMovingGroup& ro) { return ro.m_oMax.x - ro.m_oMin.x; }
float fHeight(const CMovingGroup& ro) { return ro.m_oMax.y - ro.m_oMin.y; }

// |aspect(player) - aspect(coach)|, both inverted when the player's is above 1; -1 when a box
// without width or height leaves no aspect (every condition on it false).
float fAspectDifference(const CMovingGroup& roPlayer, const CMovingGroup& roCoach) {
    float fP = fWidth(roPlayer), fPH = fHeight(roPlayer), fC = fWidth(roCoach), fCH = fHeight(roCoach);
    if (!(fP > 0.0f && fPH > 0.0f && fC > 0.0f && fCH > 0.0f)) return -1.0f;
    float fAP = fP / fPH, fAC = fC / fCH;
    // For example, a player box of 0.5 by 0.25 has aspect 2 and a coach box of 0.25 by 0.5 has
    // 0.5. Inverted they become 0.5 and 2, a difference of 1.5. The coach's is inverted on the
    // player's account alone, so it may end above 1.
    if (fAP > 1.0f) {
        fAP = 1.0f / fAP;
        fAC = 1.0f / fAC;
    }
    return std::fabs(fAP - fAC);
}

// Steps toward an accumulated-time limit; true when reached with no fault active.
bool bAccumulate(float& rfTime, float fDeltaT, float fLimit) {
    // The time is added even while a fault is active, so a slot must be stepped at most once per
    // update.
    rfTime += fDeltaT;
    return rfTime >= fLimit && CTracker::m_eError == 0;
}

void ResetAccumulated() { std::fill(CTracker::m_fAccumErrorTime, CTracker::m_fAccumErrorTime + CTracker::MAX_ERRORS, 0.0f); }

void EmptyPlayArea(CMovingGroup& ro) {
    // Minimum above maximum marks the box as empty, which bEmpty tests. A zeroed box would pass
    // for a real one at the origin and be merged into the union.
    ro.m_oMin = MTH_CPoint2(1.0f, 1.0f);
    ro.m_oMax = MTH_CPoint2(0.0f, 0.0f);
}

bool bEmpty(const CMovingGroup& ro) { return ro.m_oMin.x > ro.m_oMax.x || ro.m_oMin.y > ro.m_oMax.y; }

// Any value but 0 gives the bottom part, so callers rule out -1 first.
int iZonePart(int iZone) { return iZone == 0 ? CTracker::m_oExercise.iZoneTop : CTracker::m_oExercise.iZoneBottom; }

}  // namespace

void CTracker::StartExercise(CExercise* poExercise) {
    m_poExercise = poExercise;
    m_oExercise = TTrackerExercise();
    // Without an exercise or a reader function the fields keep the defaults of TTrackerExercise.
    if (poExercise && m_pfExerciseFields) m_pfExerciseFields(poExercise, m_oExercise);
    TTrackerExercise& e = m_oExercise;
    // The reader may have filled the whole array; the name comparisons need a terminator.
    e.szName[TTrackerExercise::NAME_SIZE - 1] = '\0';
    // Odd values take the defaults: nothing below divides by zero.
    if (e.iBadMisses <= 0) e.iBadMisses = TTrackerExercise().iBadMisses;
    if (!std::isfinite(e.fZoneSeparation)) e.fZoneSeparation = TTrackerExercise().fZoneSeparation;
    if (!std::isfinite(e.fDuration)) e.fDuration = 0.0f;
    if (!std::isfinite(e.fAnimFixStart)) e.fAnimFixStart = 0.0f;
    if (!std::isfinite(e.fAnimFixEnd)) e.fAnimFixEnd = 0.0f;

    // Seconds per repetition: a tempo of 4 beats at 120 BPM gives 60 * 4 / 120 = 2 s. The fallback
    // of 1 keeps it above zero, as the energy method divides by it.
    m_fExercisePeriodTime = poExercise && e.iTempo > 0 ? 60.0f * static_cast<float>(e.iTempo) / m_fBPM : 1.0f;
    // With 8 start beats at 120 BPM, no animation fix and a period of 2 s, this is 4 + 0 + min(3,
    // 4) = 7 s. It is never under 2 s with an exercise.
    const float fImmunity =
        poExercise ? std::max(2.0f, 60.0f * static_cast<float>(e.iStartBeats) / m_fBPM + e.fAnimFixStart +
                                        std::min(3.0f, 2.0f * m_fExercisePeriodTime))
                   : 1.0f;
    ClearScoring(fImmunity);
    m_fMinPlayerAreaRatio = 1.0f;
    m_fMaxPlayerAreaRatio = 0.0f;
    m_fExerciseTime = 0.0f;
    // ClearScoring leaves the coach's buffer alone, and the player's too after a fixed error, so
    // both are wiped here for the new exercise.
    std::memset(m_apucDelta, 0, sizeof m_apucDelta);
    for (CMovingGroup& ro : m_aoPlayAreaMovingGroup) EmptyPlayArea(ro);
    m_iFirstOperationCopy = 2;
    // The camera adjusts itself for 2 s at each exercise start (nothing to adjust without one).
    if (CAM2D::m_poCam2DDevice) {
        C2DCamMgr::SetAutoMode(true, 0);
        C2DCamMgr::SetAutoMode(false, 2000);
    }
}

void CTracker::ClearScoring(float fImmunity) {
    // After a fixed error the player's motion, misses and group are kept, so tracking carries on
    // without a gap. The flag has to be tested before it is cleared further down.
    if (!m_bPlayerHasFixedError) {
        std::memset(m_apucDelta[kPlayer], 0, OPERATION_CELLS);
        m_fMisses = 0.0f;
        m_apoValidMovingGroup[kPlayer] = nullptr;
    }
    m_eState = 1;
    // Kept as the game has it: a negative time with a second or more left ends the immunity.
    m_fImmuneTime = fImmunity < 0.0f && m_fImmuneTime < 1.0f ? 1.0f : fImmunity;
    m_eError = 0;
    ResetAccumulated();
    m_bPlayerHasFixedError = false;
    m_bReadyToFixError = false;
    m_bDifferentMGSpeeds = false;
}

void CTracker::SetError(int eError) {
    const TTrackerExercise& e = m_oExercise;
    // Fault 4 blames one body part, which needs a picture split in two. Orientation 0, or a
    // separation at 0 or 1, leaves a single zone, so the fault becomes 3. Orientation 3 swaps the
    // part the caller chose: top becomes bottom, and anything else becomes top. Callers must
    // therefore set m_eBadPerformanceBodyPart before the call.
    if (eError == 4) {
        if (e.iZoneOrientation == 0 || std::fabs(e.fZoneSeparation) < 0.001f ||
            std::fabs(e.fZoneSeparation - 1.0f) < 0.001f)
            eError = 3;
        else if (e.iZoneOrientation == 3)
            m_eBadPerformanceBodyPart = m_eBadPerformanceBodyPart == e.iZoneTop ? e.iZoneBottom : e.iZoneTop;
    }
    m_eError = eError;
    m_bPlayerHasFixedError = false;
    m_bReadyToFixError = false;
}

void CTracker::UpdateDeltaBuffers(float fDeltaT, int iMotionValue) {
    // The value is stored in byte cells, so it is held to 1..255.
    const unsigned char ucV = static_cast<unsigned char>(std::clamp(iMotionValue, 1, 255));
    if (m_poCamTexture && C2DCamMgr::m_frame_buffer && m_apoOperation[kPlayer]) {
        CopyToOperationImage2(m_poCamTexture, m_apoOperation[kPlayer], false, false, C2DCamMgr::m_frame_buffer);
        ComputeDeltaBufferSobel(ucV, 0, m_apoOperation[kPlayer], m_apoPrevOperation[kPlayer], m_apucDelta[kPlayer],
                                false);
        ClearNoise(m_apucDelta[kPlayer], 2, 5);
        if (m_bDeltaTextureEnabled) ComputeDeltaImage(0, ucV, m_apucDelta[kPlayer], m_apoDeltaRender[kPlayer]);
    }
    // m_fCameraDeltaT is the time since the last camera frame, summed over steps: two steps of
    // 1/60 s give 30 frames per second. UpdateScoring resets it only after this has been read.
    if (m_fCameraDeltaT > 0.0f) m_fCameraFPS = m_oCameraFPSAverager.fAverager(fDeltaT, 1.0f / m_fCameraDeltaT, 0.1f);

    if (m_poCoachCamTexture && m_apoOperation[kCoach]) {
        // A picture drawn since the last read is in the hardware's layout; one not drawn again
        // was read already.
        if (m_bCoachPictureBaked) m_poCoachCamTexture->UnSwizzle();
        m_bCoachPictureBaked = false;
        CopyToOperationImage(m_poCoachCamTexture, m_apoOperation[kCoach], false, false, nullptr);
        // For the first two coach pictures of an exercise the previous buffer receives the same
        // picture, so they are not compared with one left from the exercise before. Two are needed
        // because the buffers trade places after each frame.
        if (m_iFirstOperationCopy > 0) {
            --m_iFirstOperationCopy;
            CopyToPreviousOperation(m_apoOperation[kCoach], m_apoPrevOperation[kCoach]);
        }
        ComputeDeltaBuffer(ucV, 0, m_apoOperation[kCoach], m_apoPrevOperation[kCoach], m_apucDelta[kCoach], false);
    }
    const char* szName = m_poExercise ? m_oExercise.szName : "";
    static const char* const s_aszKeepNoise[] = {"Lunge step", "Overhead Ext 2", "Plie Squat", "Rev Lunge", "squats"};
    // For these exercises the coach's buffer skips noise clearing altogether. Others pass 3, 5 or
    // 7 to ClearNoise, the name "5 point" taking precedence over the tracking method.
    const bool bKeep = m_poExercise && std::any_of(std::begin(s_aszKeepNoise), std::end(s_aszKeepNoise),
                                                   [&](const char* sz) { return bStartsWith(szName, sz); });
    if (!bKeep) {
        const int iMin = m_poExercise && bStartsWith(szName, "5 point")          ? 3
                         : m_poExercise && m_oExercise.iTrackingMethod == 0 ? 5
                                                                             : 7;
        ClearNoise(m_apucDelta[kCoach], 2, iMin);
    }
    if (m_bDeltaTextureEnabled) ComputeDeltaImage(0, ucV, m_apucDelta[kCoach], m_apoDeltaRender[kCoach]);
    // Swapping the pointers makes this frame the next one's previous image without a copy. It must
    // come last, since the delta computations above read both.
    for (int i = 0; i < 2; ++i) std::swap(m_apoOperation[i], m_apoPrevOperation[i]);
}

void CTracker::UpdateScoring(bool bNewFrame, float fDeltaT) {
    // Without an exercise nothing changes; a step without time samples nothing.
    if (!m_poExercise || !(fDeltaT > 0.0f)) return;
    const TTrackerExercise& e = m_oExercise;
    m_fCameraDeltaT += fDeltaT;
    m_fExerciseTime += fDeltaT;
    // Scoring stops before the end: with a duration of 60 s, 8 end beats at 120 BPM and an end fix
    // of 1 s, that is at 55 s. The huge immunity then holds state 1 for the rest of the exercise,
    // and the state test keeps this from running again at each step.
    if (m_eState != 1 &&
        m_fExerciseTime >= e.fDuration - (60.0f * static_cast<float>(e.iEndBeats) / m_fBPM + e.fAnimFixEnd))
        ClearScoring(999999.875f);
    m_iMotionValue = static_cast<int>(std::clamp(m_fCameraFPS, 1.0f, 255.0f));
    if (bNewFrame) UpdateDeltaBuffers(fDeltaT, m_iMotionValue);
    // Taken again because UpdateDeltaBuffers may have changed the frame rate; the methods below
    // use the new value.
    m_iMotionValue = static_cast<int>(std::clamp(m_fCameraFPS, 1.0f, 255.0f));

    const bool bWholeBody = bStartsWith(e.szName, "Supermans") || bStartsWith(e.szName, "Swim");
    const float fStartStretch = e.fAnimFixStart + std::min(m_fExercisePeriodTime, 3.0f) +
                                60.0f * static_cast<float>(e.iStartBeats) / m_fBPM;
    for (int i = 0; i < 2; ++i) {
        const float fMerge = bWholeBody         ? 1.0f
                             : i == kPlayer     ? (bWideFocus(e.iFocus) ? 0.05f : e.iFocus == 14 ? 0.33f : 0.175f)
                             : e.iFocus == 14   ? 1.0f
                                                : 0.25f;
        m_aiNumMovingGroups[i] =
            iGetMovingGroups(fMerge, m_aaoMovingGroups[i], MAX_MOVING_GROUPS, m_apucDelta[i], nullptr, 0.0f);
        // Two thresholds are used: a group needs 0.125 to count as valid for comparing shapes, but
        // only 0.02 to count for energy. A small movement can thus have an energy group and no
        // valid one.
        CMovingGroup* poBiggest = poGetBiggestMovingGroup(m_aiNumMovingGroups[i], m_aaoMovingGroups[i], 0.125f, 0.125f);
        CMovingGroup& roArea = m_aoPlayAreaMovingGroup[i];
        if (poBiggest) {
            // During the opening stretch, and while a fault is held, the area follows the current
            // group. Otherwise it only grows: x from 0.2 to 0.5 joined with 0.4 to 0.7 gives 0.2
            // to 0.7.
            if (m_eState == 3 || m_fExerciseTime < fStartStretch || bEmpty(roArea)) {
                roArea = *poBiggest;
            } else {
                roArea.m_oMin = MTH_CPoint2(std::min(roArea.m_oMin.x, poBiggest->m_oMin.x),
                                            std::min(roArea.m_oMin.y, poBiggest->m_oMin.y));
                roArea.m_oMax = MTH_CPoint2(std::max(roArea.m_oMax.x, poBiggest->m_oMax.x),
                                            std::max(roArea.m_oMax.y, poBiggest->m_oMax.y));
            }
        }
        // With a fixed box the whole area covered so far is compared instead of the current group,
        // but a step without a big enough group still gives null.
        m_apoValidMovingGroup[i] = !poBiggest ? nullptr : e.bFixedBox ? &roArea : poBiggest;
        m_apoEnergyMovingGroup[i] = poGetBiggestMovingGroup(m_aiNumMovingGroups[i], m_aaoMovingGroups[i], 0.02f, 0.02f);
        if (const CMovingGroup* po = m_apoValidMovingGroup[i]) {
            const MTH_CPoint2 oCentre((po->m_oMin.x + po->m_oMax.x) * 0.5f, (po->m_oMin.y + po->m_oMax.y) * 0.5f);
            // Only the horizontal movement of the centre counts, smoothed by the averager. The
            // division relies on the test for a positive fDeltaT at the top.
            m_afMovingGroupSpeed[i] = m_aoMovingGroupSpeedAverager[i].fAverager(
                fDeltaT, std::fabs(oCentre.x - m_aoMovingGroupCenter[i].x) / fDeltaT, 0.5f);
            m_aoMovingGroupCenter[i] = oCentre;
        } else {
            m_afMovingGroupSpeed[i] = 0.0f;
        }
    }
    m_bDifferentMGSpeeds = false;
    if (bWideFocus(e.iFocus)) {
        const float fP = m_afMovingGroupSpeed[kPlayer], fC = m_afMovingGroupSpeed[kCoach];
        // True when one of the two moves sideways and the other hardly does: coach 0.01 and player
        // 0.12 differ by 0.11, over the limit of 0.1. Speed is also 0 without a valid group, so
        // the slow side must have an energy group to prove that it is there.
        m_bDifferentMGSpeeds = (m_apoEnergyMovingGroup[kCoach] && fC <= 0.02f && fP - fC > 0.1f) ||
                               (m_apoEnergyMovingGroup[kPlayer] && fP <= 0.15f && fC >= 0.25f);
    }
    if (bNewFrame) m_fCameraDeltaT = 0.0f;

    const bool bContour = e.iTrackingMethod == 0;
    switch (m_eState) {
    case 1:
        // Performance and energy already move during the immune period; only the search for faults
        // waits.
        UpdatePerformanceContourMethod(fDeltaT);
        UpdateEnergyContourMethod(fDeltaT, bContour);
        m_fImmuneTime -= fDeltaT;
        if (m_fImmuneTime <= 0.0f) {
            m_eState = 2;
            // Zone points start from nothing, so no fault is built on time gathered earlier.
            m_iFailingZone = -1;
            for (int z = 0; z < 2; ++z) m_afFailPointsPerZone[z] = m_afGoodPointsPerZone[z] = 0.0f;
        }
        break;
    case 2:
    case 3:
        UpdatePerformanceContourMethod(fDeltaT);
        UpdateEnergyContourMethod(fDeltaT, bContour);
        UpdateErrorContourMethod(fDeltaT);
        // State 3 lasts until ClearScoring; a fault alone does not stop performance and energy
        // from being updated.
        if (m_eState == 2 && m_eError != 0) m_eState = 3;
        break;
    default:
        break;
    }
}

void CTracker::UpdatePerformanceContourMethod(float fDeltaT) {
    const TTrackerExercise& e = m_oExercise;
    m_fMisses = 0.0f;
    m_afMissesPerZone[0] = m_afMissesPerZone[1] = 0.0f;
    CMovingGroup* poPlayer = m_apoValidMovingGroup[kPlayer];
    CMovingGroup* poCoach = m_apoValidMovingGroup[kCoach];
    float& rfP = m_fExercisePerformance;
    if (poPlayer && poCoach) {
        m_fInvalidMovingGroupTimer = 0.0f;
        const float fDiff = fAspectDifference(*poPlayer, *poCoach);
        float fLimit = 0.0f;
        if (e.iTrackingMethod == 0)
            fLimit = e.bFixedBox ? (bWideFocus(e.iFocus) ? 0.275f : 0.5f) : 0.6f;
        else if (e.iTrackingMethod == 1)
            fLimit = e.bFixedBox ? 0.5f : 0.6f;
        // A coach box of 0.25 or less both ways is too small to judge by shape. Testing for 0 or
        // more drops the -1 of a box without an aspect. Tracking methods other than 0 and 1 keep a
        // limit of 0, so any difference counts.
        const bool bMismatch =
            (fWidth(*poCoach) > 0.25f || fHeight(*poCoach) > 0.25f) && fDiff >= 0.0f && fDiff > fLimit;
        if (bMismatch || m_bDifferentMGSpeeds) {
            rfP -= 2.0f * fDeltaT;
            // OUTLINE_MISMATCH is a marker, not a count: the fault method recognises it to tell a
            // wrong outline from too many misses.
            m_fMisses = OUTLINE_MISMATCH;
        } else {
            // Also fills m_afMissesPerZone, which stays at zero on the other paths and later tells
            // the fault method which zone fails.
            const float fRaw = poPlayer->fCompare(poCoach, static_cast<unsigned char>(m_iMotionValue), 16, 16,
                                                  m_afMissesPerZone, e.fZoneSeparation, e.iZoneOrientation <= 1,
                                                  0.25f, 0.25f, nullptr);
            m_fMisses = m_oHitsAverager.fAverager(fDeltaT, fRaw, 0.15f);
            const float fBad = static_cast<float>(e.iBadMisses);
            // Both directions run at 2 per second, so performance crosses its whole range in half
            // a second.
            if (m_fMisses > fBad)
                rfP -= std::min(2.0f, 2.0f * m_fMisses / fBad) * fDeltaT;
            else
                rfP += 2.0f * fDeltaT;
        }
    } else if (!poPlayer && !poCoach) {
        m_fInvalidMovingGroupTimer = 0.0f;
    } else {
        // Only one of the two is moving. Performance starts to fall after 1 s if it is the coach,
        // 1.5 s if it is the player, or 2 s for a slow focus, and not during the immune period.
        m_fInvalidMovingGroupTimer += fDeltaT;
        const float fLimit = bSlowFocus(e.iFocus) ? 2.0f : poPlayer ? 1.5f : 1.0f;
        if (m_fInvalidMovingGroupTimer > fLimit && m_eState != 1) rfP -= 2.0f * fDeltaT;
    }
    rfP = std::clamp(rfP, 0.0f, 1.0f);
}

void CTracker::UpdateEnergyContourMethod(float fDeltaT, bool bContourMethod) {
    const int iV = m_iMotionValue;
    const float fP = m_fExercisePerformance;
    float& rfEnergy = m_fExerciseEnergy;
    float s;
    if (bContourMethod) {
        const CMovingGroup* po = m_apoEnergyMovingGroup[kPlayer];
        // Truncated to a whole number: a motion value of 30 gives 24.9999 and so 24.
        const unsigned char ucLow = static_cast<unsigned char>(static_cast<float>(iV) * (1.0f - 0.16667f));
        m_fPlayerAreaRatio = po ? std::min(0.25f, po->fGetRangeAreaRatio(ucLow, static_cast<unsigned char>(iV))) : 0.0f;
        const float fRatio = m_fPlayerAreaRatio;
        if (fP >= 0.8f) {
            // The range is learned only from good performance, so a badly done exercise does not
            // set the scale it is measured by.
            m_fMinPlayerAreaRatio = std::min(m_fMinPlayerAreaRatio, fRatio);
            m_fMaxPlayerAreaRatio = std::max(m_fMaxPlayerAreaRatio, fRatio);
        }
        // The starting loss per second. Above 0.75 energy it grows, reaching -0.5 at full energy,
        // so the top is harder to hold.
        s = m_fEnergySpeed < 0.0f && fP >= 0.8f ? -0.1f : -0.25f;
        if (rfEnergy >= 0.75f) s = -0.25f - (rfEnergy - 0.75f);
        const float fMin = m_fMinPlayerAreaRatio, fMax = m_fMaxPlayerAreaRatio;
        // The gain depends on where the ratio lies in the learned range: at the maximum with
        // performance 1, -0.25 + 0.6 = 0.35 per second. Requiring maximum above minimum avoids a
        // division by zero. Below 0.8 performance, movement only softens the loss: a ratio of 0.25
        // cuts -0.25 to -0.0375.
        if (fP >= 0.8f && fMax > 0.01f && fMax > fMin && fRatio > fMin)
            s += fP * 0.6f * (fRatio - fMin) / (fMax - fMin);
        else if (fP < 0.8f && s < 0.0f)
            s *= 1.0f - 0.85f * fRatio / 0.25f;
        s = std::clamp(s, -0.5f, 0.35f);
    } else {
        const unsigned char ucV = static_cast<unsigned char>(iV), ucLow = static_cast<unsigned char>(iV - 1);
        const CMovingGroup* poP = m_apoValidMovingGroup[kPlayer];
        const CMovingGroup* poC = m_apoValidMovingGroup[kCoach];
        m_fPlayerAreaRatio = poP ? std::min(0.25f, poP->fGetRangeAreaRatio(ucLow, ucV)) : 0.0f;
        const float fCoach = poC ? std::min(0.25f, poC->fGetRangeAreaRatio(ucLow, ucV)) : 0.0f;
        // Here holding still earns energy: at performance 1 it rises by 0.25 per second, while
        // movement costs at least 0.025. A missing group has ratio 0 and so counts as still.
        const bool bStill = m_fPlayerAreaRatio == 0.0f && fCoach <= 0.02f;
        if (fP > 0.5f)
            s = bStill ? 0.25f * (fP - 0.5f) / 0.5f
                       : rfEnergy > 0.75f ? -0.025f - 0.05f * (rfEnergy - 0.75f) / 0.25f : -0.025f;
        else
            s = bStill ? 0.0f : -0.2f;
    }
    m_fEnergySpeed = m_oEnergySpeedAverager.fAverager(fDeltaT, s, 0.08f);
    rfEnergy = std::clamp(rfEnergy + m_fEnergySpeed * fDeltaT, 0.0f, 1.0f);
    // Both ends drift inward, at a rate of half their value per period, so an old extreme fades
    // and the range adapts to the player's present movement.
    m_fMaxPlayerAreaRatio -= 0.5f * m_fMaxPlayerAreaRatio * fDeltaT / m_fExercisePeriodTime;
    m_fMinPlayerAreaRatio += 0.5f * m_fMinPlayerAreaRatio * fDeltaT / m_fExercisePeriodTime;
}

void CTracker::UpdateErrorContourMethod(float fDeltaT) {
    const TTrackerExercise& e = m_oExercise;
    float* t = m_fAccumErrorTime;
    // The exact comparison works because the performance method clamps to 0 and 1. Faults are thus
    // sought only once performance has run out.
    if (m_fExercisePerformance == 0.0f) {
        const CMovingGroup* poPE = m_apoEnergyMovingGroup[kPlayer];
        const CMovingGroup* poCE = m_apoEnergyMovingGroup[kCoach];
        const CMovingGroup* poPV = m_apoValidMovingGroup[kPlayer];
        const CMovingGroup* poCV = m_apoValidMovingGroup[kCoach];
        const unsigned char ucV = static_cast<unsigned char>(m_iMotionValue);
        const unsigned char ucLow = static_cast<unsigned char>(m_iMotionValue - 1);
        // A missing player group counts as density and size 0; a zero coach share or area makes
        // the condition on it false.
        const float fPShare = poPE ? poPE->fGetRangeAreaRatio(ucLow, ucV) : 0.0f;
        const float fCShare = poCE ? poCE->fGetRangeAreaRatio(ucLow, ucV) : 0.0f;
        const float fPArea = poPE ? fWidth(*poPE) * fHeight(*poPE) : 0.0f;
        const float fCArea = poCE ? fWidth(*poCE) * fHeight(*poCE) : 0.0f;
        const float fDensityLimit = e.iTrackingMethod == 1 ? 0.1f : 0.4f;
        // With a player share of 0.05 and a coach share of 0.2 the quotient is 0.25: low under the
        // limit of 0.4, but not under the 0.1 of tracking method 1.
        const bool bLowDensity = fCShare > 0.0f && fPShare / fCShare < fDensityLimit;
        auto bSmaller = [&](float fLimit) { return fCArea > 0.0f && fPArea / fCArea < fLimit; };
        const bool bNotMoving =
            (poCE && ((bLowDensity && bSmaller(1.0f)) || (bWideFocus(e.iFocus) && bSmaller(0.33f)))) ||
            (poCV && !poPV);
        bool bArms = false;
        float fArmsDiff = -1.0f;
        // The player's box ends above 0.7 while the coach's reaches past 0.85, so the lower part
        // may be missing. The player is then compared with a band of the coach's box: for y from
        // 0.1 to 0.9 it runs from 0.228 to 0.58.
        if (!bNotMoving && !bSlowFocus(e.iFocus) && poPV && poCV && poPV->m_oMax.y < 0.7f && poCV->m_oMax.y > 0.85f) {
            bArms = true;
            CMovingGroup oBand = *poCV;
            const float fH = fHeight(*poCV);
            oBand.m_oMin.y = poCV->m_oMin.y + 0.16f * fH;
            oBand.m_oMax.y = poCV->m_oMin.y + 0.6f * fH;
            fArmsDiff = fAspectDifference(*poPV, oBand);
        }
        // The order of these branches is the priority of the faults: each step takes the first
        // that applies, and missing movement comes before a wrong shape.
        if (bNotMoving) {
            t[0] = 0.0f;
            if (bAccumulate(t[1], fDeltaT, bWideFocus(e.iFocus) ? 0.4f : 1.5f)) SetError(1);
        } else if (bArms) {
            // A shape close to the band means the upper part is being done, so the bottom zone is
            // blamed; otherwise the whole exercise counts as wrong.
            if (fArmsDiff >= 0.0f && fArmsDiff <= 0.4f) {
                m_afFailPointsPerZone[1] += fDeltaT;
                t[4] += fDeltaT;
                if (m_afFailPointsPerZone[1] >= 0.25f && m_eError == 0) {
                    m_eBadPerformanceBodyPart = e.iZoneBottom;
                    SetError(4);
                    m_afFailPointsPerZone[0] = m_afFailPointsPerZone[1] = 0.0f;
                }
                // The fault was in the top part, and the upper movement now matches, so it is
                // fixed, provided m_bReadyToFixError is set.
                if (m_eError == 4 && m_eBadPerformanceBodyPart == e.iZoneTop && m_bReadyToFixError) {
                    m_afFailPointsPerZone[0] = m_afFailPointsPerZone[1] = 0.0f;
                    ResetAccumulated();
                    m_bPlayerHasFixedError = true;
                }
            } else if (bAccumulate(t[3], fDeltaT, 0.5f)) {
                SetError(3);
            }
        } else if (m_bDifferentMGSpeeds) {
            if (bAccumulate(t[3], fDeltaT, 0.5f)) SetError(3);
        } else if (std::fabs(m_fMisses - OUTLINE_MISMATCH) < 0.1f) {
            if (bWideFocus(e.iFocus) && poPV && poCV && fHeight(*poPV) > 0.0f && fHeight(*poCV) > 0.0f &&
                fWidth(*poPV) / fHeight(*poPV) > fWidth(*poCV) / fHeight(*poCV)) {
                float a = 0, b = 0, c = 0, d = 0;
                poPV->GetExtremesOccupationPerZone(e.fZoneSeparation, &a, &b, &c, &d);
                // A zone is chosen only if it holds more than 0.1 while the other is nearly empty.
                // When the player's box is not the relatively wider one, this is skipped and the
                // zone from an earlier step stands.
                m_iFailingZone = c + d < 0.01f && a + b > 0.1f ? 0 : a + b < 0.01f && c + d > 0.1f ? 1 : -1;
            }
            const int z = m_iFailingZone;
            if (z >= 0) {
                m_afGoodPointsPerZone[z] = 0.0f;
                m_afFailPointsPerZone[z] += fDeltaT;
                if (m_afFailPointsPerZone[z] >= 0.5f && m_eError == 0) {
                    m_eBadPerformanceBodyPart = iZonePart(z);
                    SetError(4);
                    m_afFailPointsPerZone[0] = m_afFailPointsPerZone[1] = 0.0f;
                }
            } else if (bAccumulate(t[3], fDeltaT, 0.5f)) {
                SetError(3);
            }
        } else if (poPV && !poCV) {
            t[1] = 0.0f;
            if (bAccumulate(t[3], fDeltaT, 1.0f)) SetError(3);
        } else if (m_afMissesPerZone[0] + m_afMissesPerZone[1] > static_cast<float>(e.iBadMisses)) {
            t[1] = 0.0f;
            const float m0 = m_afMissesPerZone[0], m1 = m_afMissesPerZone[1];
            const float fBad = static_cast<float>(e.iBadMisses);
            // One zone must clearly dominate. With 10 allowed misses, 9 and 4 blame zone 0, since
            // 9 >= 6 and 4 < 7.5; 9 and 8 blame neither, and the time goes toward fault 3.
            m_iFailingZone = bSlowFocus(e.iFocus)                       ? -1
                             : m0 >= 1.5f * m1 && m1 < 0.75f * fBad ? 0
                             : m1 >= 1.5f * m0 && m0 < 0.75f * fBad ? 1
                                                                     : -1;
            const int z = m_iFailingZone;
            if (z >= 0) {
                m_afFailPointsPerZone[z] += fDeltaT;
                t[4] += fDeltaT;
                m_afGoodPointsPerZone[z] = 0.0f;
                if (m_afFailPointsPerZone[z] >= 0.25f && m_eError == 0) {
                    // Fail times of 0.25 and 0.02 differ by 0.23 and blame the part; 0.25 and 0.1
                    // differ by 0.15, so both zones are failing and the fault is 3.
                    if (std::fabs(m_afFailPointsPerZone[0] - m_afFailPointsPerZone[1]) > 0.1875f) {
                        m_eBadPerformanceBodyPart = iZonePart(z);
                        SetError(4);
                    } else {
                        SetError(3);
                    }
                    m_afFailPointsPerZone[0] = m_afFailPointsPerZone[1] = 0.0f;
                }
                // The blamed zone is the other one, which is not failing now. More than a second
                // of that counts as fixed, even though overall performance is still 0.
                if (m_eError == 4 && m_eBadPerformanceBodyPart == iZonePart(1 - z)) {
                    m_afGoodPointsPerZone[1 - z] += fDeltaT;
                    if (m_afGoodPointsPerZone[1 - z] > 1.0f) {
                        ResetAccumulated();
                        m_afGoodPointsPerZone[0] = m_afGoodPointsPerZone[1] = 0.0f;
                        m_bPlayerHasFixedError = true;
                    }
                }
            } else if (bAccumulate(t[3], fDeltaT, 0.5f)) {
                SetError(3);
            }
        }
    }
    if (m_fExercisePerformance == 1.0f) {
        // The time is not cleared when performance merely drops below 1, so the second may add up
        // from separate spells. Lack of movement does clear it.
        t[0] += fDeltaT;
        if (t[0] >= 1.0f) {
            m_afFailPointsPerZone[0] = m_afFailPointsPerZone[1] = 0.0f;
            ResetAccumulated();
            if (m_eError != 0 && m_bReadyToFixError) m_bPlayerHasFixedError = true;
        }
    }
}
