// The game scoring the camera's player without a tracker script: a synthetic player standing still
// gets the not-moving fault in the first exercise, traced and signed on screen; one who copies the
// coach gets none, even where the coach only marches, and the run ends cleanly in the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(TrackerProgram, AStillPlayerGetsTheNotMovingFaultInTheFirstExercise) {
    TempDir dir;
    const std::string shot = dir / "sign.png";
    // The first exercise starts near frame 1150; the fault comes 0.4 s after its immunity.
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (dir / "nand") +
                                       " --headless --seed 1 --date 2026-03-02 --camera synth:still --trace"
                                       " --frames 1480 --screenshot 1479:" + shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t exercise = r.err.find("-> GS_WORKOUT_EXERCISE\n");
    ASSERT_NE(exercise, std::string::npos);
    const size_t fault = r.err.find("Tracker: fault ", exercise);
    ASSERT_NE(fault, std::string::npos);
    EXPECT_EQ(r.err.compare(fault, 27, "Tracker: fault 1 part 0 at "), 0) << r.err.substr(fault, 60);
    EXPECT_EQ(r.err.find("Tracker: fault"), fault);
    EXPECT_EQ(r.err.find("GS_WORKOUT_EXERCISE -> ", exercise), std::string::npos);

    // The fault's sign: a red board right of the coach.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    int red = 0;
    for (int y = 110; y < 190; ++y)
        for (int x = 370; x < 570; ++x) {
            const uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * width + x)];
            red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
    EXPECT_GT(red, 3000);
}

// Step Touch: the coach marches, her legs a cell or two wide in the tracker's picture. The run goes
// on into the menus and ends there, the phase that made the tracker's camera long gone.
TEST(TrackerProgram, APlayerWhoCopiesTheCoachGetsNoFaultInAMarch) {
    TempDir dir;
    dir.Write("march.ini", "[Workout]\nNumExercises = 1\nIndexOffset = 0\n\n"
                           "[Exercise1]\nName = Step Touch\nDuration = 9\nRest = 0\n");
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (dir / "nand") + " --workout " + (dir / "march.ini") +
                                       " --headless --fixed-step --seed 1 --camera synth:follow --trace --frames 1900");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t exercise = r.err.find("-> GS_WORKOUT_EXERCISE\n");
    ASSERT_NE(exercise, std::string::npos);
    EXPECT_NE(r.err.find("GS_WORKOUT_EXERCISE -> GS_WORKOUT_END", exercise), std::string::npos) << "the exercise ran out";
    const size_t fault = r.err.find("Tracker: fault");
    EXPECT_EQ(fault, std::string::npos) << r.err.substr(fault == std::string::npos ? 0 : fault, 300);
    EXPECT_NE(r.err.find("-> APP_STATE_MENULOOP", exercise), std::string::npos) << "back in the menus";
}

}  // namespace
