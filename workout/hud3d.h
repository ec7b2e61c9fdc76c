// The heads-up display: the remaining workout time and the calories on panels beside the coach.
// Stand-in until the heads-up display is built: it keeps the remaining time and whether it is
// shown; nothing is drawn.
#pragma once

class CHud3D {
public:
    // Stand-in for the set-up under the scene's root: hidden, 900 s remaining.
    static void Init();
    static void Finish() {}
    static void Show() { m_bHidden = false; }
    static void Hide() { m_bHidden = true; }
    static void EnterCoolDownMode() { m_bCoolDownMode = true; }
    static void SetWorkoutLength(float fSeconds) { m_fRemainingTime = fSeconds; }
    // Counts the elapsed time off the remaining time, not below 0.
    static void AdvanceWorkout(float fDeltaTime);
    static float fGetRemainingWorkoutTime() { return m_fRemainingTime; }
    static void Update(float) {}
    static void RenderToTexture() {}

    static bool m_bHidden;
    static bool m_bCoolDownMode;
    static float m_fRemainingTime;
};
