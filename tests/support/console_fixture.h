// The console layer driven as the game drives it, for the reset, home-menu and disc-error
// tests: memory and screen set up, a disc (with the home menu's files unless asked otherwise),
// remotes from an input script, reset and the idle function started, the home menu set up, and
// the program's exits caught as exceptions. A watchdog ends a run that would hang (exit code 0
// at retrace 5000).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/os/types.h"
#include "tests/support/game_disc.h"

// How the program ended, thrown by the exit hook.
struct ConsoleExit {
    int code;
};

class ConsoleFixture : public ::testing::Test {
public:
    // Everything back to the start (retrace 0), the script playing; the home menu's files
    // written first unless bHomeFiles is false.
    void Start(const std::string& script = "", bool bHomeFiles = true);
    // One pass of the main loop: the remotes, the end of the frame, the compliance checks, a
    // retrace.
    static void Frame();
    // The exit code the call ended the program with, -1 when it returned.
    static int ExitCode(const std::function<void()>& fn);
    // Passes until the retrace count is reached; the exit code, -1 when the program went on.
    static int RunTo(u32 uiRetrace);
    // The picture on the screen now (RGBA, 640 x 480 or the mode's lines).
    static std::vector<uint8_t> Shown();

protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TestDisc> m_disc;
};
