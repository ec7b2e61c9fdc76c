// The demo coach moving in the game's picture: two frames four apart during the first exercise
// differ in the middle in one figure-wide region over 3/8 of the picture tall, which holds
// the outfit's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(DemoCoachProgram, TheCoachMovesInTheMiddleDuringTheFirstExercise) {
    TempDir nand, files;
    // 16:9, English of the Americas: 2000-01-01 gives "Nerya_Purple".
    files.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    files.Write("player.script", "answer feel 1 after 1\n");
    const std::string a = files / "a.png", b = files / "b.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --settings " + (files / "tv.ini") + " --tracker-script " +
                                       (files / "player.script") +
                                       " --headless --fixed-step --seed 1 --date 2000-01-01 --trace --frames 1205"
                                       " --screenshot 1200:" + a + " --screenshot 1204:" + b);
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
