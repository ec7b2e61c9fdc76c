// Console-layer services that start-up and the main loop call.
//
// Stand-ins: each class here keeps only what start-up calls, with no effect, until the console
// layer's own parts (system messages and screen, reset and home menu, remotes, disc errors,
// idle-time checks, compliance checker) are built in this folder. The remotes are
// rvl_control.h.
#pragma once
#include "sdk/gx/gx_types.h"
#include "sdk/os/os.h"

class RVL_Messages {
public:
    static int eGetLanguage();
    static void RegisterGameName(const char* szName);
};

class RVL_Screen {
public:
    static void Init();
    static void FullScreen(bool bBlend, GXColor oColor, bool bSwap);
    // Ends the frame: waits for the drawing, copies the frame buffer into the current external
    // frame buffer (clearing it with bClear), shows it and swaps the external buffers; waits for
    // a retrace when bDirectRetrace is 1.
    static void SwapBuffers(u8 bWait, u8 bClear, u8 bDirectRetrace);
    // Draws the queued debug texts (none are queued yet).
    static void ShowAllText();
    static void SetFontSize(int iSize);
    static int iGetFontSize();
    // Formats a text and draws it at (x, y) in the font size; the width of its box.
    static int DrawMessage(int x, int y, GXColor oColor, int iSize, const char* szFormat, ...)
        __attribute__((format(printf, 5, 6)));
    static int ms_gxPixelFmt;
    static u8 ms_u8AspectRatio;  // non-zero for a 16:9 picture
};

typedef void (*TConsoleCallback)();
typedef void (*TDvdErrorCallback)();

class RVL_Reset {
public:
    static void Init();
    static void SetResetCallback(TConsoleCallback pfCallback);
    static void CheckAboutResetButton(int iAllowReset);
    // The deferral flag the save-data flows set while they write (a flag only, for now).
    static void AvoidReset(int iAvoid) { ms_iAvoidReset = iAvoid; }
    static bool bIsAvoidingReset() { return ms_iAvoidReset == 1; }
    // Orderly end: mode 0 restart, 1 the system menu (target 2: the data manager), 2 shutdown.
    static void ResetSystem(int iMode, int iTarget);
    static int ms_iAvoidReset;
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
};

class CTRCChecker {
public:
    static void SetupForState(int iState);
    static bool bLoop(float fDeltaT);
};
