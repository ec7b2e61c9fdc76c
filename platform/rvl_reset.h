// The console's RESET and POWER buttons and the orderly end of the program: a reset acts when
// RESET is released, POWER switches the console off, and both wait while the save-data flows
// write.
#pragma once

typedef void (*TResetCallback)();

class RVL_Reset {
public:
    // Installs DefaultPowerCallback as the power callback.
    static void Init();
    // bFull 0 (the idle function) only records a RESET press; 1 also acts: power off, a reset
    // on the release of RESET (both unless resets are deferred), the home menu on HOME of the
    // first remote and the disconnection of another remote whose HOME was pressed.
    static void CheckAboutResetButton(int bFull);
    // Orderly end, once only: mode 0 restart (the system menu instead when the disc is not
    // there), 1 the system menu (target 2: the data manager), 2 shutdown.
    static void ResetSystem(int iMode, int iTarget);
    static bool bHasBeenPressedReset() { return ms_iPressedReset != 0; }
    static bool bIsInShutdown() { return ms_iShutdown != 0; }
    static bool bIsResetting() { return ms_iResetting != 0; }
    static void RegisterResetCallback(TResetCallback pfCallback) { ms_pvResetCallback = pfCallback; }
    // The deferral the save-data flows set while they write.
    static void AvoidReset(int iAvoid) { ms_iAvoidReset = iAvoid; }
    static bool bIsAvoidingReset() { return ms_iAvoidReset == 1; }
    static void DefaultPowerCallback() { ms_iShutdown = 1; }
    // Forgets every state (tests only).
    static void HostReset();

    static int ms_iResetting;
    static volatile int ms_iShutdown;
    static int ms_iResetButtonPressed;
    static int ms_iPressedReset;
    static int ms_iAvoidReset;
    static TResetCallback ms_pvResetCallback;
};
