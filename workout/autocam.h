// The scene's automatic camera: an animated camera with twenty numbered path slots. Without
// cutting it plays the slot it is given and whatever the coach script plays on it; with cutting
// it keeps the coach in view, holds each finished path for 8 to 10 seconds and then cuts, on an
// even music bar, to a slot it chooses away from the last three.
#pragma once

#include "workout/campath.h"

struct HAnim;

using auto_camera_mode = int;  // a slot number

class CAutoAnimCamera : public CAnimCamera {
public:
    static constexpr int NUM_SLOTS = 20;
    static constexpr int NUM_RECENT = 3;
    static constexpr int MAX_CANDIDATES = 50;
    static const char* const aszCamfilenames[NUM_SLOTS];

    CAutoAnimCamera() = default;
    ~CAutoAnimCamera() override { ReleaseSequences(); }

    // Slot 0, no recent slots, look offset (0, -35, 0), coach focus 0, shift (0, 70, 0),
    // countdown 0, the animated camera's offsets 0. The points are already the camera's.
    bool Initialize(MTH_CPoint3& roPosition, MTH_CPoint3& roTarget, HAnim* poAnim);
    // Cutting on when iCutting is not 0; loads the paths of slots 1 to 19 (those loaded by an
    // earlier call are released first).
    void LoadSequences(int iCutting);
    // Plays the slot's path once (slot 0 has none) and makes the slot current.
    void SetAutoCameraMode(auto_camera_mode eMode);
    // Cuts to a slot drawn with rand() from 1 to 11, not one of the last three nor 8 or 11 (after
    // 50 refused draws the last one stays, 8 and 11 becoming 3 or 1). Unless forced, nothing
    // happens on an odd bar. iSlot -1: the current slot joins the recent ones.
    void ChooseNonduplicateAutoCamera(int iSlot, bool bForce);
    // Whether the current path has played to its end; unless forced, a finished path with no
    // countdown running draws one of 8 + 2u seconds from the shared generator.
    bool MoveAutoCamera(bool bForce);
    // Sets the offsets that keep the coach in view and counts down to the next cut (cutting on);
    // then the animated camera's update.
    void Update(float fDeltaT) override;
    void SetAsCurrent() override { CAnimCamera::SetAsCurrent(); }
    // Deletes the slots' paths (the camera stops playing one of them).
    void ReleaseSequences();

    CCamSequence* poGetSlot(int iSlot) const { return iSlot >= 0 && iSlot < NUM_SLOTS ? m_apoSlots[iSlot] : nullptr; }

    auto_camera_mode m_eMode = 0;
    int m_aiRecent[NUM_RECENT] = {0, 0, 0};
    int m_iRecentIndex = 0;
    int m_iCutting = 0;
    MTH_CPoint3 m_oLookOffset{0.0f, -35.0f, 0.0f};
    MTH_CPoint3 m_oCoachFocus{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oShift{0.0f, 70.0f, 0.0f};
    float m_fCountdown = 0.0f;

private:
    // Where the coach focus heads: the coach's root on the floor, times 0.6.
    static MTH_CPoint3 oCoachGoal();
    bool bRefused(int iCandidate) const;

    CCamSequence* m_apoSlots[NUM_SLOTS] = {};  // owned
};
