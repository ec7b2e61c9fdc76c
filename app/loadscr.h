// The loading screen.
// Stand-in until the loading screen is built: it lets the phase start at once.
#pragma once

class CLoadScr {
public:
    static void Init();
    static void Advance();
    static bool bLoop(float fDeltaT);
    static void Finish();
};
