/*
 * Plays numbered camera paths and, with cutting on, steers the view towards the coach and changes
 * path by itself. LoadSequences fills the slots and SetAutoCameraMode hands one to the base
 * camera, which only borrows it. Each update sets the aiming offsets, lets a finished path run
 * down its countdown and then asks for a new slot. The recent-slot ring, the current mode and the
 * countdown link these steps from one update to the next.
 */
#include "workout/autocam.h"

#include <cstdlib>
#include <cstring>

#include "foundation/error.h"
#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "workout/coach.h"

namespace {
constexpr const char* kWorkoutPath = "data/common/Cameras/workout.cam";
constexpr int kForcingSlot = 11;
constexpr float kFocusStep = 0.1f;
constexpr float kCoachScale = 0.6f;
}  // namespace

// The entry for slot 0 only keeps the indices aligned, since loading starts at slot 1.
const char* const CAutoAnimCamera::aszCamfilenames[NUM_SLOTS] = {
    kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath,
    kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath,
    kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, kWorkoutPath, "data/common/Cameras/camera_16_9_C_to_VS.cam",
};

bool CAutoAnimCamera::Initialize(MTH_CPoint3&, MTH_CPoint3&, HAnim*) {
    m_eMode = 0;
    // Slot 0 is outside the drawn range of 1 to 11, so a cleared history refuses no candidate.
    for (int& iSlot : m_aiRecent) iSlot = 0;
    m_iRecentIndex = 0;
    m_oLookOffset = MTH_CPoint3(0.0f, -35.0f, 0.0f);
    m_oCoachFocus = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_oShift = MTH_CPoint3(0.0f, 70.0f, 0.0f);
    m_fCountdown = 0.0f;
    m_oWorldTargetOffset = m_oCameraTargetOffset = m_oCameraShift = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    return true;
}

void CAutoAnimCamera::ReleaseSequences() {
    for (CCamSequence*& poSlot : m_apoSlots) {
        // The base camera may still be playing this path, so its pointer is dropped before the
        // path is deleted. A sequence from elsewhere is left playing.
        if (poSlot && poSlot == m_poSequence) m_poSequence = nullptr;
        delete poSlot;
        poSlot = nullptr;
    }
}

void CAutoAnimCamera::LoadSequences(int iCutting) {
    m_iCutting = iCutting;
    ReleaseSequences();
    // Slots share paths: a path that cannot be opened is tried and reported once, its other slots
    // left empty.
    const char* szMissing = nullptr;
    for (int i = 1; i < NUM_SLOTS; ++i) {
        m_apoSlots[i] = new CCamSequence;
        if (!m_apoSlots[i] || (szMissing && !std::strcmp(szMissing, aszCamfilenames[i]))) continue;
        m_apoSlots[i]->Load(aszCamfilenames[i], 1.0f);
        // The name is set once a file opens, so an empty one means it could not be opened.
        // Remembering one path is enough because equal paths sit next to each other in the table.
        if (!m_apoSlots[i]->m_szName[0]) szMissing = aszCamfilenames[i];
    }
}

void CAutoAnimCamera::SetAutoCameraMode(auto_camera_mode eMode) {
    if (eMode < 0 || eMode >= NUM_SLOTS) return;
    PlaySequence(m_apoSlots[eMode], false);
    m_eMode = eMode;
    MoveAutoCamera(true);
}

bool CAutoAnimCamera::MoveAutoCamera(bool bForce) {
    // The base update holds the time of a path that does not loop at its duration, so this stays
    // true until another path starts.
    const bool bFinished = m_poSequence && m_fTime >= m_poSequence->m_fDuration;
    if (bFinished && m_fCountdown <= 0.0f && !bForce) m_fCountdown = 8.0f + 2.0f * FM_fRandomUnit();
    return bFinished;
}

bool CAutoAnimCamera::bRefused(int iCandidate) const {
    for (int iRecent : m_aiRecent)
        if (iCandidate == iRecent) return true;
    return iCandidate == 8 || iCandidate == kForcingSlot;
}

void CAutoAnimCamera::ChooseNonduplicateAutoCamera(int iSlot, bool bForce) {
    if (!bForce && (CQVZMusicMgr::m_iBarCount & 1)) return;
    // The slot being left joins the ring in place of the oldest of the three.
    m_aiRecent[m_iRecentIndex] = iSlot == -1 ? m_eMode : iSlot;
    m_iRecentIndex = (m_iRecentIndex + 1) % NUM_RECENT;
    int iCandidate = std::rand() % 11 + 1;
    // At least six of the eleven slots are allowed at any time, so 50 refusals in a row are very
    // unlikely. The limit still guarantees an end, and the slot then taken may be a recent one.
    for (int iExamined = 1; bRefused(iCandidate); ++iExamined) {
        if (iExamined == MAX_CANDIDATES) {
            scr_printf("Giving up on nondup CAutoAnimCamera...choosing CAutoAnimCamera %d!\n", iCandidate);
            if (iCandidate == 8 || iCandidate == kForcingSlot) iCandidate = (std::rand() & 1) ? 3 : 1;
            break;
        }
        iCandidate = std::rand() % 11 + 1;
    }
    SetAutoCameraMode(iCandidate);
}

MTH_CPoint3 CAutoAnimCamera::oCoachGoal() {
    MTH_CPoint3 oRoot(0.0f, 0.0f, 0.0f), oRotation;
    CCoachMgr::GetRootTransform(&oRoot, &oRotation, false);
    return MTH_CPoint3(oRoot.x * kCoachScale, oRoot.y * kCoachScale, 0.0f);
}

void CAutoAnimCamera::Update(float fDeltaT) {
    m_oShift = MTH_CPoint3(0.0f, 80.0f, 0.0f);
    if (!m_iCutting) {
        CAnimCamera::Update(fDeltaT);
        return;
    }
    const MTH_CPoint3 oGoal = oCoachGoal();
    // Covers a tenth of the remaining gap per update: with a goal of 60, the focus goes from 0 to
    // 6, then to 11.4.
    m_oCoachFocus = MTH_CPoint3(m_oCoachFocus.x + (oGoal.x - m_oCoachFocus.x) * kFocusStep,
                                m_oCoachFocus.y + (oGoal.y - m_oCoachFocus.y) * kFocusStep,
                                m_oCoachFocus.z + (oGoal.z - m_oCoachFocus.z) * kFocusStep);
    // The offsets must be in place before the base update, which adds them to the pose it
    // evaluates.
    m_oWorldTargetOffset = m_oCoachFocus;
    m_oCameraTargetOffset = m_oLookOffset;
    m_oCameraShift = m_oShift;
    if (m_eMode != 0 && MoveAutoCamera(false)) {
        m_fCountdown -= fDeltaT;
        if (m_fCountdown <= 0.0f) {
            // Leaving slot 11 is forced, so that cut does not depend on the music bar.
            ChooseNonduplicateAutoCamera(-1, m_eMode == kForcingSlot);
            m_oCoachFocus = oCoachGoal();
        }
    }
    CAnimCamera::Update(fDeltaT);
}
