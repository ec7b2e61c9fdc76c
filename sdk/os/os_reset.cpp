/*
 * Turns the ways of leaving the game into exit codes for OSHostExit, and holds the reset and power
 * state that the host sets and the game reads. The reset code arguments of the exits are not kept:
 * OSGetResetCode returns what OSHostSetResetCode last stored, or 0.
 */
#include "sdk/os/os_reset.h"

#include <atomic>

#include "sdk/os/os.h"

// ---- Restart, reset and power ------------------------------------------------------------------

namespace {
OSPowerCallback s_powerCallback = nullptr;
std::atomic<bool> s_resetHeld{false};
std::atomic<bool> s_playerQuit{false};
}  // namespace

void OSRestart(u32) { OSHostExit(OS_EXIT_RESTART, "restart"); }
void OSReturnToMenu() {
    // The exchange clears the mark as it reads it, so one quit choice covers one return to the
    // menu: exit code 0 with the mark, 11 without it.
    if (s_playerQuit.exchange(false)) OSHostExit(OS_EXIT_OK, "quit from the home menu");
    OSHostExit(OS_EXIT_RETURN_TO_MENU, "return to the system menu");
}
void OSHostSetPlayerQuit(bool quit) { s_playerQuit = quit; }
void OSReturnToDataManager() { OSHostExit(OS_EXIT_RETURN_TO_DATA_MANAGER, "return to the data manager"); }
void OSShutdownSystem() { OSHostExit(OS_EXIT_SHUTDOWN, "power off"); }
void OSResetSystem(int, u32, BOOL) { OSHostExit(OS_EXIT_RESET, "reset"); }
namespace {
std::atomic<u32> s_resetCode{0};
}  // namespace
u32 OSGetResetCode() { return s_resetCode.load(); }
void OSHostSetResetCode(u32 code) { s_resetCode = code; }
BOOL OSGetResetButtonState() { return s_resetHeld.load() ? TRUE : FALSE; }
void OSHostSetResetButton(bool held) { s_resetHeld = held; }

OSPowerCallback OSSetPowerCallback(OSPowerCallback callback) {
    OSPowerCallback old = s_powerCallback;
    s_powerCallback = callback;
    return old;
}

void OSHostPressPower() {
    if (s_powerCallback) s_powerCallback();
}
