// The workout phase.
// Stand-in until the workout phase is built: it ends at once.
#pragma once

struct TInitParams {
    int m_iReserved;
    int m_iGameParam;  // handed on to the workout logic's initialisation
};

class CLoop {
public:
    static bool bInit(TInitParams& roParams);
    static bool bLoop(float fDeltaT);
    static void Finish();
};
