// Disc errors and the idle-time checks: the idle function watches RESET at all times and the
// drive once a second; the disc-error screen stays up, with the message for the drive's state,
// until the drive is idle again, and RESET leaves it for the system menu.
#pragma once
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

typedef void (*TDvdErrorCallback)();

class RVL_AsynchronousTRC {
public:
    static void Init();
    static void StartIdleUpdate();
    static void StopIdleUpdate();
    static void StopPeriodicUpdate();
    // One round of the idle function (the host runs it from its waits): records RESET presses,
    // and once a second polls the drive until it is idle, noting an error for the next frame.
    static void IdleUpdate(void* pvParam);

    static char ms_acIdleStack[4096];
    static int ms_iIdleUpdateActivated;
    static OSAlarm ms_oPeriodicAlarm;
    static int ms_iPeriodicUpdateActivated;
};

class RVL_DvdError {
public:
    // The screen for a drive status until the drive is idle; statuses 0, 1 and 2 return at once.
    static void DvdError(int iStatus);
    static void CheckDvdError();
    static void InfoAboutDvdError();
    // False when the path is not on the disc (the drive untouched) or cannot be opened; else
    // reads its first 32 bytes, waiting out any disc error, and returns true.
    static bool bTryFile(const char* szPath);
    static void RegisterDvdErrorPreCallback(TDvdErrorCallback pfCallback) { ms_pvPreCallback = pfCallback; }
    static void RegisterDvdErrorPostCallback(TDvdErrorCallback pfCallback) { ms_pvPostCallback = pfCallback; }
    static void DvdResultCallback(s32 iResult, DVDFileInfo* poInfo);
    // Polls the drive until it is idle after a read: the screen for a status above 2, and the
    // reset check each turn when asked. A turn that finds it busy waits for a retrace (the
    // host's drive moves on with them).
    static void WaitForDrive(bool bCheckReset);
    // Forgets every state (tests only).
    static void HostReset();

    static volatile int ms_iDvdError;
    static volatile int ms_iDisplayingDvdError;
    static TDvdErrorCallback ms_pvPreCallback;
    static TDvdErrorCallback ms_pvPostCallback;
    static int ms_iBytesRead;
};
