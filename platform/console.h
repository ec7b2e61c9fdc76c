// Console-layer services that start-up and the main loop call.
//
// Stand-ins: each class here keeps only what start-up, the screen and the save messages call,
// with no effect beyond what is said below, until the console layer's own parts (reset and home
// menu, disc errors, idle-time checks, compliance checker) are built in this folder. The remotes are rvl_control.h, the screen and the system
// messages rvl_screen.h.
#pragma once
#include "platform/rvl_screen.h"
#include "sdk/gx/gx_types.h"
#include "sdk/os/os.h"

typedef void (*TConsoleCallback)();
typedef void (*TDvdErrorCallback)();

class RVL_Reset {
public:
    // Installs the power callback.
    static void Init();
    static void SetResetCallback(TConsoleCallback pfCallback);
    // A release of RESET restarts and POWER shuts down, with iAllowReset and resets not deferred;
    // otherwise a release stays pending until such a check (no other check of the console's
    // rules yet).
    static void CheckAboutResetButton(int iAllowReset);
    // The deferral flag the save-data flows set while they write (a flag only, for now).
    static void AvoidReset(int iAvoid) { ms_iAvoidReset = iAvoid; }
    static bool bIsAvoidingReset() { return ms_iAvoidReset == 1; }
    // Orderly end: mode 0 restart, 1 the system menu (target 2: the data manager), 2 shutdown.
    static void ResetSystem(int iMode, int iTarget);
    static int ms_iAvoidReset;
    static volatile int ms_iShutdown;   // POWER was pressed
    static int ms_iResetButtonPressed;  // RESET is or was held
    static int ms_iPressedReset;        // a reset is pending
};

class RVL_AsynchronousTRC {
public:
    static void Init();
    static void StartIdleUpdate();
};

class RVL_DvdError {
public:
    static void SetPreCallback(TDvdErrorCallback pfCallback);
    static void SetPostCallback(TDvdErrorCallback pfCallback);
    static void DvdError(int iStatus);
    static void CheckDvdError();
};

class RVL_Home {
public:
    static void SetHomeRoot(const char* szRoot);
    static int iGetHomeMenuSoundMemSize();
    static int iGetHomeMenuMemSize();
    static void InitHomeMenu(void* pvSoundMem, void* pvMem, void* pvPalette);
    static void SetPreCallback(TConsoleCallback pfCallback);
    static void SetPostCallback(TConsoleCallback pfCallback);
    static bool bIsInHome();
    static void HomeMenu(int iMode);
    // The prohibition of the menu (a flag only, for now).
    static void SetProhibited(int iProhibited) { ms_iHomeProhibited = iProhibited; }
    static int ms_iHomeProhibited;
    // The prohibited icon, drawn by the screen's swap.
    static void EnableShowProhibitedIcon(bool bEnable) { ms_iEnableShowProhibitedIcon = bEnable ? 1 : 0; }
    static bool bIsEnabledShowProhibitedIcon();
    static void ShowProhibited();
    static int ms_iHomeProhibitedState;
    static unsigned char ms_iEnableShowProhibitedIcon;
};

class CTRCChecker {
public:
    static void SetupForState(int iState);
    static bool bLoop(float fDeltaT);
};
