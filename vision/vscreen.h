// The virtual screen: the panel behind the coach that shows the player's camera picture.
// Stand-in until the virtual screen is built: it keeps whether it is shown, counts its burn-in
// sweeps and keeps the message state the error feedback gives it; nothing is drawn.
#pragma once

class CGVirtualScreen {
public:
    static void Init();
    static void Finish() {}
    static void Update(bool, float) {}
    static void Show() { m_bShown = true; }
    static void Hide() { m_bShown = false; }
    static void MoveAway() {}
    static void TriggerBurnInSweep() { ++m_iBurnInSweeps; }

    static bool m_bShown;
    static int m_iBurnInSweeps;
    static int m_iMsgState;  // 0 no message, 1 error glow, 2 correction glow
};
