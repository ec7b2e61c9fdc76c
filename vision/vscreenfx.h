// The virtual screen's reward effects: decorations that grow with the streak level and react to
// the player's faults.
// Stand-in until the reward effects are built: they keep the streak levels and the fault flag
// they are given; nothing is drawn.
#pragma once

class CVirtualScreenFX {
public:
    // The previous current level becomes the last level; the argument (0 to 3) the current one.
    static void SetCurrentStreakLevel(float fLevel);
    static void SetError(bool bError) { m_bError = bError; }

    static float m_fCurrentStreakLevel;
    static float m_fLastStreakLevel;
    static bool m_bError;
};
