// The workout phase: the application phase in which a workout runs.
//
// bInit (under the workout loading screen) makes the phase's memory blocks and sets up every
// workout manager in a fixed order; bLoop runs once per frame: it draws the state of the last
// update, then updates every manager, the workout logic among them; Finish tears the phase down
// and ends its blocks. The phase fades the picture and the sound in at its start, and out once
// the workout logic is back in its menus state; then it ends.
#pragma once

struct TInitParams {
    int m_iReserved;
    int m_iGameParam;  // handed on to the workout logic's initialisation
};

class CLoop {
public:
    // The phase's own states.
    enum : int { STATE_INIT = 1, STATE_RUNNING = 4, STATE_FADING_OUT = 5, STATE_DONE = 6 };

    // Always true.
    static bool bInit(TInitParams& roParams);
    // One frame; false once the phase is done. The first frame only updates.
    static bool bLoop(float fDeltaT);
    static void Finish();

    // The two halves of a frame.
    static bool bUpdate(float fDeltaT);
    static void Render();

    static int m_eState;
    static unsigned int m_uiFrame;  // frames since bInit
    static bool m_bThisIsTheFirstViewport;
    static bool m_bThisIsTheLastViewport;
};

// The viewport and scissor of a phase's frame: the letterbox band (0.75 of the height from 0.125)
// on a 4:3 television, the whole frame otherwise.
void LOOP_SetScreenViewport();

// (gfRealDeltaT, foundation/deltatime.h: the frame time bLoop was given, 0 on the phase's first
// frame, before clamping.)
// Scales the phase's frame time.
extern const float gfSpeedFactor;
