// The coach of the day in the game's picture: the outfit's path in the debug text and the coach
// standing in the middle of the picture during the first exercise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(CoachProgram, TheOutfitOfTheDayStandsInTheMiddleDuringTheFirstExercise) {
    TempDir nand, files;
    // 16:9, English of the Americas (language 7): 2000-01-01 gives "Nerya_Purple".
    files.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    files.Write("player.script", "answer feel 1 after 1\n");
    const std::string shot = files / "exercise.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --settings " + (files / "tv.ini") + " --tracker-script " +
                                       (files / "player.script") +
                                       " --headless --seed 1 --date 2000-01-01 --trace --frames 1201 --screenshot 1200:" +
                                       shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    EXPECT_NE(r.err.find("CCoachMgr: outfit 1, data/actors/models/Nerya_Purple/Nerya.xac"), std::string::npos);
    const size_t exercise = r.err.find("-> GS_WORKOUT_EXERCISE\n");
    const size_t written = r.err.find("frame 1200 written");
    ASSERT_NE(exercise, std::string::npos);
    ASSERT_NE(written, std::string::npos);
    EXPECT_LT(exercise, written);
    EXPECT_EQ(r.err.find("the coach cannot be loaded"), std::string::npos);

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // The purple outfit: in the middle region, not left of it where the HUD and the set stand
    // (right of it the virtual screen and its rewards have purples of their own, and so has the
    // timeline below).
    auto purple = [&](int x, int y) {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
        return p[2] > p[1] + 50 && p[0] > p[1] + 25;
    };
    int middle = 0, elsewhere = 0;
    for (int y = 120; y < 360; ++y)
        for (int x = 0; x < 400; ++x) {
            if (!purple(x, y)) continue;
            (x >= 240 ? middle : elsewhere) += 1;
        }
    EXPECT_GT(middle, 1500);
    EXPECT_LT(elsewhere, middle / 10);
}

}  // namespace
