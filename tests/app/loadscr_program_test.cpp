// The program on the demo disc: the workout's loading screen while its
// archives load at a quarter of a megabyte a second, and the pointer in the workout where an
// input script points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

struct Shot {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

Shot Read(const std::string& path) {
    Shot s;
    std::string error;
    EXPECT_TRUE(HostReadPng(path, s.rgba, s.w, s.h, error)) << error;
    return s;
}

// The bounding box of the pixels that differ: x0, y0, x1, y1 (empty when none).
std::vector<int> Differing(const Shot& a, const Shot& b) {
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.h, b.h);
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    for (int y = 0; y < a.h && y < b.h; ++y)
        for (int x = 0; x < a.w && x < b.w; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.w + x) * 4;
            if (a.rgba[i] == b.rgba[i] && a.rgba[i + 1] == b.rgba[i + 1] && a.rgba[i + 2] == b.rgba[i + 2]) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {};
    return {x0, y0, x1, y1};
}


// The game on the demo disc, started at the workout's loading screen.
std::string Game() { return std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --start APP_STATE_GAMELOADSCR_INIT"; }

// Shown 4:3, the 640 x 480 screen space lies in the band from 60 to 420.
int BandY(float y) { return static_cast<int>(60.0f + 0.75f * y); }

TEST(LoadScrProgram, TheWorkoutsLoadingScreenAtAFirstStartShowsOnlyTheSpriteWhileItsArchivesLoad) {
    // The menus now wait for a page to start the workout, so the disc starts at the workout's
    // loading screen: at a first start no background is chosen (mode 0).
    TempDir work;
    const CommandResult r =
        RunCommand(Game() + " --nand " + (work / "nand") +
                   " --headless --fixed-step --seed 1 --disc-speed 0.25 --frames r700 --screenshot r650:" +
                   (work / "a.png") + " --screenshot r656:" + (work / "b.png"));
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const Shot a = Read(work / "a.png"), b = Read(work / "b.png");
    ASSERT_EQ(a.w, 640);
    // No background: nothing light in the middle, the band's corner dark.
    int light = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 160; x < 480; ++x) light += a.rgba[(static_cast<size_t>(y) * a.w + x) * 4] > 200;
    EXPECT_EQ(light, 0);
    const size_t corner = (static_cast<size_t>(70) * a.w + 10) * 4;
    EXPECT_LT(a.rgba[corner], 40);
    // Only the sprite moves: centred on (570, 420) of the screen space, 64 x 64.
    const std::vector<int> box = Differing(a, b);
    ASSERT_EQ(box.size(), 4u) << "the sprite did not move";
    EXPECT_GE(box[0], 538);
    EXPECT_LE(box[2], 602);
    EXPECT_GE(box[1], BandY(388.0f) - 1);
    EXPECT_LE(box[3], BandY(452.0f) + 1);
}

TEST(LoadScrProgram, ThePointerIsDrawnWhereTheInputScriptPoints) {
    TempDir work;
    const struct {
        float x, y;  // the script's pointer (y downwards)
    } points[] = {{-0.5f, -0.25f}, {0.25f, 0.5f}};
    std::vector<Shot> shots;
    for (const auto& p : points) {
        const std::string name = "run" + std::to_string(shots.size());
        work.Write(name + ".txt", "at 250 remote 0 pointer " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n");
        const CommandResult r =
            RunCommand(Game() + " --nand " + (work / "nand") +
                       " --headless --fixed-step --seed 1 --frames r310 --input-script " + (work / (name + ".txt")) +
                       " --screenshot r300:" + (work / (name + ".png")));
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
        shots.push_back(Read(work / (name + ".png")));
    }
    const std::vector<int> box = Differing(shots[0], shots[1]);
    ASSERT_EQ(box.size(), 4u) << "the pointer is not drawn";
    // Both arrows' tips at (320 (1 + x), 240 (1 + y)), each 32 x 32 below and right of it.
    const float x0 = 320.0f * (1.0f + points[0].x), y0 = 240.0f * (1.0f + points[0].y);
    const float x1 = 320.0f * (1.0f + points[1].x), y1 = 240.0f * (1.0f + points[1].y);
    EXPECT_GE(box[0], static_cast<int>(x0) - 1);
    EXPECT_LE(box[2], static_cast<int>(x1) + 33);
    EXPECT_GE(box[1], BandY(y0) - 1);
    EXPECT_LE(box[3], BandY(y1 + 32.0f) + 1);
    // Something is drawn near each tip.
    for (int i = 0; i < 2; ++i) {
        const float x = i ? x1 : x0, y = i ? y1 : y0;
        const Shot& other = shots[1 - i];
        bool bDiffers = false;
        for (int dy = 0; dy < 16 && !bDiffers; ++dy)
            for (int dx = 0; dx < 8 && !bDiffers; ++dx) {
                const size_t k = (static_cast<size_t>(BandY(y + dy)) * 640 + static_cast<size_t>(x) + dx) * 4;
                bDiffers = shots[i].rgba[k] != other.rgba[k];
            }
        EXPECT_TRUE(bDiffers) << "no pointer at " << x << "," << y;
    }
}

}  // namespace
