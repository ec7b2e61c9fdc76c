// The program's RESET, POWER and HOME: input scripts on a headless run of the demo disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "sdk/os/os.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

class ResetProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " demo-disc " + s_disc->Path());
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() {
        delete s_disc;
        s_disc = nullptr;
    }
    // Runs the game headless with the script for at most 500 retraces.
    CommandResult Run(const std::string& script, const std::string& extra = "") {
        m_work.Write("script.txt", script);
        return RunCommand(std::string(FC_FITCOACH) + " --disc " + s_disc->Path() + " --nand " + (m_work / "nand") +
                          " --headless --frames r500 --input-script " + (m_work / "script.txt") + extra);
    }
    static TempDir* s_disc;
    TempDir m_work;
};
TempDir* ResetProgram::s_disc = nullptr;

TEST_F(ResetProgram, ConsoleButtonsEndTheRun) {
    const struct {
        const char* script;
        int code;
    } cases[] = {
        {"at 300 console reset\n", OS_EXIT_RESTART},
        {"at 300 console power\n", OS_EXIT_SHUTDOWN},
        // The home menu's choices: reset, and the system menu.
        {"at 300 remote 0 press home\nat 320 remote 0 pointer 0.447 0.123\nat 340 remote 0 press a\n", OS_EXIT_RESTART},
        {"at 300 remote 0 press home\nat 320 remote 0 pointer -0.447 0.123\nat 340 remote 0 press a\n",
         OS_EXIT_RETURN_TO_MENU},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run(c.script);
        EXPECT_EQ(r.status, c.code) << c.script << r.err;
    }
}

// HOME during the workout: the menu over the game (the pointer in the middle).
TEST_F(ResetProgram, HomeMenuDuringTheWorkout) {
    const std::string shot = m_work / "home.png";
    const CommandResult r = Run("at 400 remote 0 press home\n", " --trace --screenshot r460:" + shot);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("GS_WORKOUT_"), std::string::npos) << r.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, std::string(FC_SOURCE_DIR) + "/tests/platform/golden/home_menu.png",
                                   std::string(FC_BINARY_DIR) + "/home_menu_program.png"));
}

}  // namespace
