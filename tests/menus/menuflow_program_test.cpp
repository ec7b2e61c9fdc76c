// The whole game headless from the menus: an input script clicks the start page's Start button,
// the workout runs on its pages answered on their buttons by the tracker script's player (the
// feel question by default, a pause at 20 s ended there, the end-early results page continued),
// and the game goes back to the menus. A frame during the feel question shows its page on the
// panel over the scene, the pointer on the answer about to be clicked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(MenuFlowProgram, MenusThenAWorkoutOnItsPagesThenTheMenusAgain) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    work.Write("input.txt", "on page STARTPAGE click BStart\n");
    work.Write("tracker.txt", "at 20 press ToggleMenuInGame\nanswer option 5\nanswer option 0\n");
    const CommandResult r = RunCommand("cd " + work.Path() + " && " + FC_FITCOACH + " --disc " + DemoDiscPath() +
                                       " --nand nand --settings tv.ini --start APP_STATE_MENULOADSCR_INIT0 --headless"
                                       " --seed 1 --date 2026-05-20 --trace --frames 3000 --input-script input.txt"
                                       " --tracker-script tracker.txt --screenshot 1150:feel.png");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    // In this order; the menus again are their loop after the workout's end.
    const char* const steps[] = {
        "Menu page: push STARTPAGE",
        "App state: APP_STATE_MENULOOP -> APP_STATE_MENUFINISH",
        "Menu page: push FQ_INIT_WO",
        "Menu page: pop FQ_INIT_WO",
        "Change State: GS_WORKOUT_EXERCISE -> GS_WORKOUT_PAUSE",
        "Menu page: push STARTPAGEINGAME_OPTIONS",
        "Change State: GS_WORKOUT_PAUSE -> GS_WORKOUT_END",
        "Menu page: push FNISH_WO_ENDEARLY",
        "Menu page: pop FNISH_WO_ENDEARLY",
        "Change State: GS_WORKOUT_END -> GS_MENUS",
        "App state: APP_STATE_GAMEFINISH -> APP_STATE_MENULOADSCR_INIT1",
        "App state: APP_STATE_MENULOADSCR_FINISH -> APP_STATE_MENULOOP",
    };
    size_t from = 0;
    for (const char* step : steps) {
        const size_t found = r.err.find(step, from);
        ASSERT_NE(found, std::string::npos) << step << "\n" << r.err.substr(from, 3000);
        from = found + 1;
    }
    // Every answer went through its button.
    EXPECT_EQ(r.err.find("has no button giving"), std::string::npos);
    EXPECT_EQ(r.err.find("did not take the click"), std::string::npos);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(work / "feel.png", rgba, w, h, error)) << error;
    ASSERT_EQ(w, 640);
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The page's 640 x 480 space on the panel at column 80 + 0.75 x and row y: its three blue
    // buttons (220 to 420 across, rows 120 + 60 i, 44 high) in front of the coach.
    auto column = [](int x) { return 80 + x * 3 / 4; };
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y)[2] > 150 && at(x, y)[0] < 100)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_NEAR(left, column(220), 2);
    EXPECT_NEAR(right, column(420), 2);
    EXPECT_NEAR(top, 120, 2);
    EXPECT_NEAR(bottom, 120 + 2 * 60 + 44, 2);
    // The pointer rests on the middle one, the default answer 1, shaded darker as hovered (the
    // labels keep their contrast); the others not.
    const int x = column(240);
    EXPECT_LT(at(x, 190)[1], 90);
    EXPECT_GT(at(x, 130)[1], 95);
    EXPECT_GT(at(x, 250)[1], 95);
}

}  // namespace
