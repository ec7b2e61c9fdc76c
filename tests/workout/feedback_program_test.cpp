// The error feedback on screen: the game on the demo disc, headless on a 16:9 television, with a
// player who makes an arms fault during the first exercise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

// The red of the demo disc's fault signs, to within a few units.
bool IsSignRed(const uint8_t* p) {
    return std::abs(p[0] - 200) <= 8 && std::abs(p[1] - 32) <= 8 && std::abs(p[2] - 32) <= 8;
}
int Brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

TEST(FeedbackProgram, AnArmsFaultShowsItsSignWithASplashAroundTheAnchor) {
    TempDir nand, files;
    files.Write("tv.ini", "aspect = 16:9\n");
    // The first exercise runs from about 12 s; the fault comes at 20 s (frame 1261 or so, after
    // the loading screen's second of fade and the camera's opening).
    files.Write("player.script", "answer feel 1 after 1\nat 20 tracker error=bodypart part=arms\n");
    const std::string before = files / "before.png", splash = files / "splash.png", shown = files / "shown.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (nand / "nand") + " --settings " + (files / "tv.ini") +
                                       " --tracker-script " + (files / "player.script") +
                                       " --headless --seed 1 --date 2026-03-02 --frames 1297 --screenshot 1251:" +
                                       before + " --screenshot 1266:" + splash + " --screenshot 1296:" + shown);
    ASSERT_EQ(r.status, 0) << r.err;
    const Screenshot b = ReadScreenshot(before), s = ReadScreenshot(splash), f = ReadScreenshot(shown);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);

    // Half a second into the fault (later a ring of the particles passes over a corner): the sign,
    // 2/3 of its 256 x 96 picture, centred on (467, 125); its red fill inside, the background
    // outside (below it, left of the virtual screen, whose camera picture moves).
    const int inside[][2] = {{400, 102}, {540, 102}, {400, 148}, {540, 148}};
    for (const auto& p : inside) {
        EXPECT_TRUE(IsSignRed(f.At(p[0], p[1]))) << p[0] << "," << p[1];
        EXPECT_FALSE(IsSignRed(b.At(p[0], p[1]))) << p[0] << "," << p[1];
    }
    const int outside[][2] = {{375, 125}, {560, 125}, {467, 85}, {420, 162}};
    for (const auto& p : outside) {
        const uint8_t* x = f.At(p[0], p[1]);
        const uint8_t* y = b.At(p[0], p[1]);
        EXPECT_EQ(Brightness(x), Brightness(y)) << p[0] << "," << p[1];
    }
    // Just after the fault began: the splash lights the band around the sign (below it left of the
    // virtual screen, whose light picture stands under the sign's middle).
    const int band[][2] = {{378, 125}, {556, 125}, {467, 89}, {400, 160}};
    for (const auto& p : band) {
        EXPECT_GT(Brightness(s.At(p[0], p[1])), Brightness(b.At(p[0], p[1])) + 150) << p[0] << "," << p[1];
    }
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
}

}  // namespace
