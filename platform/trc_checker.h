// The compliance checker: the console's rules applied per phase of the program (the pointer of
// the first remote, disconnection warnings, the cursor, error messages, the home menu and its
// icon, dimming, the save screens' mute) and the per-frame checks after every pass of the main
// loop. While a phase that shows the pointer runs, its own home-menu handlers go in front of the
// game's and silence the sound while the menu is open.
//
// What the rows and handlers reach above the console layer goes through TTRCServices, which
// start-up sets; a null service is skipped.
#pragma once

// 0 default (and any value outside 1 to 13), 1 start-up, 2 unused, 3 to 6 the intro, 7 to 9 the
// menu phase (start, running, end), 10 to 13 the workout phase (start, exercising, pointer in
// use, end).
typedef int ETRCState;

struct TTRCServices {
    void (*pfCursor)(bool bEnable);
    // The save system's flash-storage screens silence the sound (1) or leave it alone (0);
    // skipped by the service while there is no save system.
    void (*pfSaveSystemMute)(int iMute);
    // The sound around the home menu: every line down at once and the sound events paused
    // (true), then the events resumed and the lines back at once (false).
    void (*pfHomeSound)(bool bSilence);
    // Shows the camera's message when it is no longer connected.
    void (*pfCheckCamera)();
    // Camera capture resumed (true) or paused (false).
    void (*pfCameraCapture)(bool bOn);
};

class CTRCChecker {
public:
    static void SetupForState(ETRCState eState);
    // The unsupported-extension screen, the camera check from state 5 on, the disc-error screen
    // the idle function asked for, the reset check; always true.
    static bool bLoop(float fDeltaT);
    // Raised while remote 0 carries the classic pad or an extension the game does not
    // support; with error messages on, a black screen asks for it to be taken off and holds the
    // program until it is.
    static void CheckUnsupportedExtController();
    static int PreHomeCallback();
    static void PostHomeCallback(int iReassigned);
    static void SetServices(const TTRCServices& oServices) { ms_oServices = oServices; }
    // Everything back to the start, the services removed (tests only).
    static void HostReset();

    static ETRCState m_eState;
    static bool m_bEnableErrorMsgs;
    static bool m_bBurnInEnabled;
    // Set while the screen's condition holds (an unsupported extension on remote 0).
    static bool m_bSupportedController;
    // The handlers the checker's own were put in front of.
    static int (*m_pfOldPreCallback)();
    static void (*m_pfOldPostCallback)(int);
    // Whether the checker's own handlers are installed.
    static bool m_bOwnHandlers;
    static TTRCServices ms_oServices;
};
