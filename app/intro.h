// The intro sequence.
// Stand-in until the intro is built: it ends at once.
#pragma once

class CIntroMgr {
public:
    static void Init();
    static bool bLoop(float fDeltaT);
    static void Finish();
};
