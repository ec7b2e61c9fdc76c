// Host implementation of the console operating system: leaving the game (process exits, restart, reset, power).
#pragma once
#include "sdk/os/types.h"

// ---- Process exits -------------------------------------------------------------------------
// Distinct exit codes of the host process for the console's ways of leaving the game.
enum OSHostExitCode {
    OS_EXIT_OK = 0,
    OS_EXIT_HOST_ERROR = 2,  // bad host option or unusable host folder
    OS_EXIT_PANIC = 3,
    OS_EXIT_RESTART = 10,
    OS_EXIT_RETURN_TO_MENU = 11,
    OS_EXIT_SHUTDOWN = 12,
    OS_EXIT_RETURN_TO_DATA_MANAGER = 13,
    OS_EXIT_RESET = 14,
};
[[noreturn]] void OSHostExit(int code, const char* message);

void OSRestart(u32 resetCode);
// Leaves for the system menu: OS_EXIT_RETURN_TO_MENU, or a normal end (OS_EXIT_OK) once the
// player chose to quit (OSHostSetPlayerQuit).
void OSReturnToMenu();
void OSReturnToDataManager();
void OSShutdownSystem();
void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);
u32 OSGetResetCode();
BOOL OSGetResetButtonState();
void OSHostSetResetButton(bool held);
// The player chose the way out of the game (the home menu's system-menu choice): the return to
// the system menu that follows is the program's normal end.
void OSHostSetPlayerQuit(bool quit);
// The reset code OSGetResetCode reports (0 unless set; the console's restart passes its own).
void OSHostSetResetCode(u32 code);

typedef void (*OSPowerCallback)();
OSPowerCallback OSSetPowerCallback(OSPowerCallback callback);
// Presses the power button: calls the registered callback.
void OSHostPressPower();
