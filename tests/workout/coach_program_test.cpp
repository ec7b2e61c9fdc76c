// The coach of the day in the game's picture during the first exercise, from one shared run: the
// outfit's path in the debug text, the coach standing in the middle of the picture, and moving
// there: two frames four apart differ in the middle in one figure-wide region over 3/8 of the
// picture tall, which holds the outfit's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

// 16:9, English of the Americas (language 7): 2000-01-01 gives "Nerya_Purple". Frames 1200 and
// 1204 fall in the first exercise.
SharedRun FirstExerciseRun() {
    return RunShared("first-exercise",
                     {{"tv.ini", "aspect = 16:9\nlanguage = english\n"}, {"player.script", "answer feel 1 after 1\n"}},
                     [](const std::string& dir) {
                         return std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " + dir +
                                "/nand --settings " + dir + "/tv.ini --tracker-script " + dir +
                                "/player.script --headless --fixed-step --seed 1 --date 2000-01-01 --trace --frames 1205"
                                " --screenshot 1200:" + dir + "/a.png --screenshot 1204:" + dir + "/b.png";
                     });
}

TEST(CoachProgram, TheOutfitOfTheDayStandsInTheMiddleDuringTheFirstExercise) {
    const SharedRun run = FirstExerciseRun();
    const CommandResult& r = run.result;
    const std::string shot = run / "a.png";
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

TEST(CoachProgram, TheCoachMovesInTheMiddleDuringTheFirstExercise) {
    const SharedRun run = FirstExerciseRun();
    const CommandResult& r = run.result;
    const std::string a = run / "a.png", b = run / "b.png";
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t exercise = r.err.find("-> GS_WORKOUT_EXERCISE\n");
    ASSERT_NE(exercise, std::string::npos);
    EXPECT_LT(exercise, r.err.find("frame 1200 written"));

    std::vector<uint8_t> pa, pb;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(a, pa, width, height, error)) << error;
    ASSERT_TRUE(HostReadPng(b, pb, width, height, error)) << error;
    ASSERT_EQ(pa.size(), pb.size());
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return p.data() + (static_cast<size_t>(y) * width + x) * 4; };
    auto changed = [&](int x, int y) {
        const uint8_t *p = at(pa, x, y), *q = at(pb, x, y);
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
    };
    // The middle region: the middle quarter of the width, above the exercise's name panel. The HUD
    // boards on the left bob and the virtual screen's rings on the right turn, so the picture
    // changes there too; the middle changes only with the coach.
    const int left = width * 3 / 8, right = width * 5 / 8, low = height * 3 / 4;
    int inside = 0, top = height, bottom = -1, purple = 0, leftColumn = width, rightColumn = -1;
    for (int y = 0; y < low; ++y)
        for (int x = left; x < right; ++x) {
            if (!changed(x, y)) continue;
            ++inside;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            leftColumn = std::min(leftColumn, x);
            rightColumn = std::max(rightColumn, x);
        }
    for (int y = std::max(0, top); y <= bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = at(pa, x, y);
            purple += p[2] > p[1] + 50 && p[0] > p[1] + 25;
        }
    EXPECT_GT(inside, 300);
    EXPECT_GT(bottom - top, height * 3 / 8) << top << ".." << bottom;
    EXPECT_LT(rightColumn - leftColumn, width / 5) << leftColumn << ".." << rightColumn;  // one figure
    EXPECT_GT(purple, 500);
}

}  // namespace
