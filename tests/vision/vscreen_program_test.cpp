// The virtual screen on screen: the game on the demo disc, headless on a 16:9 television, with a
// player doing jumping jacks before the synthetic camera who makes an arms fault in the first
// exercise and then ends the workout from the pause menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace vscreen_program_test {

namespace {

// The frame without a glow.
bool IsDark(const uint8_t* p) { return p[0] + p[1] + p[2] < 15; }
// The fault's glow (brighter than the fault sign's red).
bool IsGlowRed(const uint8_t* p) { return p[0] > 215 && p[0] - p[1] > 120 && p[0] - p[2] > 80; }
// The reward vines' green.
bool IsVine(const uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 60; }

// The screen's box on a 16:9 television, and its lower part; the camera's picture on it.
constexpr int kLeft = 400, kRight = 580, kTop = 110, kBottom = 300, kLowerTop = 235;
constexpr int kPictureLeft = 440, kPictureRight = 528, kPictureTop = 120, kPictureBottom = 216;
constexpr int kPictureArea = (kPictureRight - kPictureLeft) * (kPictureBottom - kPictureTop);

// Pixels of the rectangle that differ between two pictures by more than `by` (summed channels).
int CountChanged(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1, int by) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > by;
        }
    return n;
}

TEST(VirtualScreenProgram, ShowsRightOfTheCoachGlowsRedOnAFaultAndGoesWithTheWorkout) {
    TempDir nand, files;
    files.Write("tv.ini", "aspect = 16:9\n");
    // The fault at 20 s of the workout is frame 1257 of this run (the first exercise runs from
    // about 12 s; each camera open waits 16 ms of the time base); the workout ends from the pause
    // menu at 22 s.
    files.Write("player.script",
                "answer feel 1 after 1\n"
                "at 20 tracker error=bodypart part=arms\n"
                "at 22 press ToggleMenuInGame\n"
                "answer option 5 after 1\n"
                "answer option 0 after 3\n");
    const std::string exercise = files / "exercise.png", moved = files / "moved.png", before = files / "before.png",
                      fault = files / "fault.png", ended = files / "ended.png";
    const CommandResult r = RunCommand(
        std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + (nand / "nand") + " --settings " +
        (files / "tv.ini") + " --tracker-script " + (files / "player.script") +
        " --camera synth:jacks --headless --seed 1 --date 2026-03-02 --trace --frames 1501 --screenshot 1200:" +
        exercise + " --screenshot 1215:" + moved + " --screenshot 1256:" + before + " --screenshot 1286:" + fault +
        " --screenshot 1500:" + ended);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    // The first four pictures during the exercise, the last one after the workout's end.
    const size_t started = r.err.find("-> GS_WORKOUT_EXERCISE\n");
    const size_t paused = r.err.find("GS_WORKOUT_EXERCISE -> ");
    const size_t end = r.err.find("-> GS_WORKOUT_END\n");
    ASSERT_NE(started, std::string::npos);
    ASSERT_NE(paused, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(started, r.err.find("frame 1200 written"));
    EXPECT_GT(paused, r.err.find("frame 1286 written"));
    EXPECT_LT(end, r.err.find("frame 1500 written"));
    EXPECT_EQ(r.err.find("GS_WORKOUT_END -> "), std::string::npos);

    const Screenshot e = ReadScreenshot(exercise), m = ReadScreenshot(moved), b = ReadScreenshot(before),
                     f = ReadScreenshot(fault), x = ReadScreenshot(ended);
    ASSERT_EQ(e.width, 640);
    ASSERT_EQ(e.height, 480);

    // During the exercise: the camera picture right of the coach, the player moving in it a
    // quarter second later, with the unlit frame below it, which does not move.
    EXPECT_GT(CountChanged(e, m, kPictureLeft, kPictureTop, kPictureRight, kPictureBottom, 60), 400);
    EXPECT_EQ(CountChanged(e, m, kLeft, kLowerTop, kRight, kBottom, 0), 0);
    const int lower = CountIn(e, kLeft, kLowerTop, kRight, kBottom, IsDark);
    EXPECT_GT(lower, 5000);
    EXPECT_EQ(CountIn(e, 320, 0, 640, 480, IsGlowRed), 0);
    // Seven seconds into the first exercise the streak has not passed level 1: no vine has grown
    // (the camera's room has a plant).
    EXPECT_EQ(CountIn(e, kLeft, kTop, kRight, kBottom, IsVine),
              CountIn(e, kPictureLeft, kPictureTop, kPictureRight, kPictureBottom, IsVine));
    EXPECT_EQ(CountIn(b, kLeft, kLowerTop, kRight, kBottom, IsDark), lower);

    // Under half a second into the fault the lower part glows red; the picture stays (below the
    // fault's sign, which stands over its upper half).
    EXPECT_GT(CountIn(f, kLeft, kLowerTop, kRight, kBottom, IsGlowRed), lower * 95 / 100);
    EXPECT_EQ(CountIn(f, kLeft, kLowerTop, kRight, kBottom, IsDark), 0);
    const int below = (kPictureRight - kPictureLeft) * (kPictureBottom - 170);
    EXPECT_GT(below - CountChanged(e, f, kPictureLeft, 170, kPictureRight, kPictureBottom, 30), below * 6 / 10);

    // Once the workout has ended nothing of the screen is left.
    EXPECT_LT(kPictureArea - CountChanged(e, x, kPictureLeft, kPictureTop, kPictureRight, kPictureBottom, 30),
              kPictureArea / 10);
    EXPECT_EQ(CountIn(x, kLeft, kTop, kRight, kBottom, IsDark), 0);
    EXPECT_EQ(CountIn(x, kLeft, kTop, kRight, kBottom, IsGlowRed), 0);
    EXPECT_EQ(CountIn(x, kLeft, kTop, kRight, kBottom, IsVine), 0);
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
}

}  // namespace

}  // namespace vscreen_program_test
