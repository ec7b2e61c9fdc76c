// The program on the demo disc started at the menus, English on a 16:9 screen: the welcome movie
// named in the trace before the start page is pushed, and a later frame with the coach in the
// menu scene and the start page's panel in front of her.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(MenuPhaseProgram, TheWelcomeMovieThenTheStartPageAndTheCoachBehindItsPanel) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    const std::string shot = work / "menus.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --date 2026-05-20"
                                       " --trace --frames 600 --screenshot 590:" + shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t movie = r.err.find("Welcome movie: ");
    const size_t page = r.err.find("Menu page: push STARTPAGE");
    ASSERT_NE(movie, std::string::npos);
    ASSERT_NE(page, std::string::npos);
    EXPECT_LT(movie, page);
    EXPECT_NE(r.err.find("Welcome movie: en/data/intro/welcome_"), std::string::npos);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    ASSERT_EQ(w, 640);
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The coach's purple outfit in the middle of the picture.
    int coach = 0;
    for (int y = 150; y < 360; ++y)
        for (int x = 260; x < 380; ++x) coach += at(x, y)[0] > 90 && at(x, y)[2] > 90 && at(x, y)[1] < 80;
    EXPECT_GT(coach, 300);
    // The panel at rest spans columns 80 to 560 and every row: the page's 640 x 480 space lands
    // at column 80 + 0.75 x and row y. Only what the page draws shows on it: its blue "Start"
    // button (220 to 420 across, 240 to 288 down) in front of her, and under it the player
    // buttons, the new and choosing ones blue and the deleting one grey (no profile is saved).
    auto column = [](int x) { return 80 + x * 3 / 4; };
    auto blue = [&](int x, int y) { return at(x, y)[2] > 150 && at(x, y)[0] < 100; };
    auto grey = [&](int x, int y) {
        const uint8_t* p = at(x, y);
        return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 12 && p[0] > 80 && p[0] < 160;
    };
    for (const int y : {304, 324, 344, 360, 380, 400}) EXPECT_TRUE(blue(column(230), y)) << y;
    for (const int y : {416, 436, 456}) EXPECT_TRUE(grey(column(230), y)) << y;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < 296; ++y)
        for (int x = 0; x < w; ++x)
            if (blue(x, y))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_NEAR(left, column(220), 2);
    EXPECT_NEAR(right, column(420), 2);
    EXPECT_NEAR(top, 240, 2);
    EXPECT_NEAR(bottom, 288, 2);
    // The page's texts in its font: "Start" light on the button, the title "fitcoach" light
    // above her (its box 120 to 520 across, 80 to 160 down), nothing as light beside it.
    auto light = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y)[0] > 235 && at(x, y)[1] > 235 && at(x, y)[2] > 235;
        return n;
    };
    const int label = light(column(220), column(420), 240, 288), title = light(column(120), column(520), 80, 160);
    EXPECT_GT(label, 20);
    EXPECT_GT(title, 30);
    EXPECT_EQ(light(0, column(120) - 4, 80, 160), 0);
    EXPECT_EQ(light(column(520) + 4, w, 80, 160), 0);
    std::printf("light pixels: label %d, title %d\n", label, title);
    std::printf("coach pixels %d, button columns %d-%d, rows %d-%d\n", coach, left, right, top, bottom);
}

TEST(MenuPhaseProgram, ADamagedMenuArchiveIsRefusedAndTheSceneShowsWithoutPages) {
    TempDir disc, work;
    ASSERT_TRUE(CopyDemoDisc(disc.Path()));
    disc.Write("en/data/menus/menus.pak", "not an archive");
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + disc.Path() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --date 2026-05-20"
                                       " --trace --frames 700");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    EXPECT_NE(r.err.find("menus.pak refused"), std::string::npos) << r.err.substr(0, 3000);
    EXPECT_NE(r.err.find("Welcome movie: "), std::string::npos);
    // No package, so no start page: looked up once, nothing pushed.
    EXPECT_EQ(r.err.find("Menu page: push"), std::string::npos);
    const size_t missing = r.err.find("STARTPAGE: no such menu page");
    ASSERT_NE(missing, std::string::npos);
    EXPECT_EQ(r.err.find("STARTPAGE: no such menu page", missing + 1), std::string::npos);
}

TEST(MenuPhaseProgram, AScriptedClickOnTheStartButtonHandsTheMenusToAWorkout) {
    const struct {
        const char* script;
        bool handsOver;
        const char* message;  // on stderr, or ""
        const char* frames;
    } cases[] = {
        {"on page STARTPAGE click BStart\n", true, "", "700"},
        {"on page STARTPAGE click BNope\n", false, "s.txt:1: page STARTPAGE has no element BNope", "700"},
        {"on page MAINMENU click BStart after 0\n", false, "", "700"},  // never shown: the line waits
        // A page reached through a link, known by its id alone.
        {"on page STARTPAGE click BNewPlayer\non page P_NAME click Back\non page STARTPAGE click BStart\n", true, "",
         "1300"},
    };
    for (const auto& c : cases) {
        TempDir work;
        work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
        work.Write("s.txt", c.script);
        const CommandResult r = RunCommand("cd " + work.Path() + " && " + FC_FITCOACH + " --disc " + DemoDiscPath() +
                                           " --nand nand --settings tv.ini --start APP_STATE_MENULOADSCR_INIT0"
                                           " --headless --seed 1 --date 2026-05-20 --trace --frames " + c.frames +
                                           " --input-script s.txt");
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
        const size_t page = r.err.find("Menu page: push STARTPAGE");
        const size_t end = r.err.find("App state: APP_STATE_MENULOOP -> APP_STATE_MENUFINISH");
        ASSERT_NE(page, std::string::npos) << c.script;
        EXPECT_EQ(end != std::string::npos, c.handsOver) << c.script;
        if (c.handsOver) {
            EXPECT_LT(page, end);
            EXPECT_NE(r.err.find("App state: APP_STATE_GAMELOADSCR_INIT -> APP_STATE_GAMEINIT", end), std::string::npos);
        }
        if (*c.message) { EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 3000); }
    }
}

}  // namespace
