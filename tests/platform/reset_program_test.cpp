// The program's RESET, POWER and HOME: input scripts on a headless run of the demo disc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "sdk/host/png.h"
#include "sdk/os/os.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/wav_reader.h"

namespace {

class ResetProgram : public ::testing::Test {
protected:
    // Runs the game headless on the demo disc with the script for at most 500 retraces.
    CommandResult Run(const std::string& script, const std::string& extra = "") {
        m_work.Write("script.txt", script);
        return RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (m_work / "nand") +
                          " --headless --frames r500 --input-script " + (m_work / "script.txt") + extra);
    }
    TempDir m_work;
};

TEST_F(ResetProgram, ConsoleButtonsEndTheRun) {
    const struct {
        const char* script;
        int code;
        const char* end;  // the end's line with --trace
    } cases[] = {
        {"at 300 console reset\n", OS_EXIT_RESTART, "restart"},
        {"at 300 console power\n", OS_EXIT_SHUTDOWN, "power off"},
        // The home menu's choices: reset, and the system menu, which is how a player quits.
        {"at 300 remote 0 press home\nat 320 remote 0 pointer 0.447 0.123\nat 340 remote 0 press a\n", OS_EXIT_RESTART,
         "restart"},
        {"at 300 remote 0 press home\nat 320 remote 0 pointer -0.447 0.123\nat 340 remote 0 press a\n", OS_EXIT_OK,
         "quit from the home menu"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Run(c.script, " --trace");
        EXPECT_EQ(r.status, c.code) << c.script << r.err;
        const std::string end = std::string("fitcoach: end: ") + c.end + " (exit code " + std::to_string(c.code) + ")\n";
        EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), end.size())), end) << c.script;
    }
}

// HOME during the workout: the menu over the game (the pointer on the feel question's default
// answer, where the headless player points to answer it), its open sound right after the press.
TEST_F(ResetProgram, HomeMenuDuringTheWorkout) {
    const std::string shot = m_work / "home.png", wav = m_work / "home.wav";
    const CommandResult r = Run("at 400 remote 0 press home\n", " --trace --screenshot r460:" + shot + " --audio-wav " + wav);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("GS_WORKOUT_"), std::string::npos) << r.err;
    WavSound sound;
    std::string why;
    ASSERT_TRUE(ReadWavFile(wav, sound, why)) << why;
    // The open effect starts at 660 Hz (gliding up) when the menu opens, within a quarter second
    // of the press; the game's lines are held: silence once it has faded, while the menu is up.
    int opened = -1;
    for (int retrace = 400; retrace < 415 && opened < 0; ++retrace)
        if (sound_measure::StereoToneDb(sound.samples, 0, retrace / 60.0, (retrace + 1) / 60.0, 660.0, sound.rate) > -20.0) opened = retrace;
    EXPECT_GE(opened, 400);
    ASSERT_GE(sound.Frames(), 500u * sound.rate / 60);
    for (size_t i = 440u * sound.rate / 60 * 2; i < 500u * sound.rate / 60 * 2; ++i) ASSERT_EQ(sound.samples[i], 0) << i;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, std::string(FC_SOURCE_DIR) + "/tests/platform/golden/home_menu_workout.png",
                                   std::string(FC_BINARY_DIR) + "/home_menu_program.png"));
}

}  // namespace
