// Console-layer services that start-up and the main loop call: reset and power
// (rvl_reset.h), the home-button menu (rvl_home.h), disc errors and the idle-time checks
// (rvl_dvderror.h), the screen and the system messages (rvl_screen.h).
//
// Stand-in: the compliance checker keeps only its per-frame disc-error and reset checks until
// it is built in this folder.
#pragma once
#include "platform/rvl_dvderror.h"
#include "platform/rvl_home.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"

class CTRCChecker {
public:
    static void SetupForState(int iState);
    // The disc-error screen when the idle function saw an error, then the reset check.
    static bool bLoop(float fDeltaT);
};
