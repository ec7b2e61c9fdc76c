// The heads-up display as the player sees it: the program on the demo disc, started in the
// workout on a wide screen, its first exercise under way. The display's panel lets the room show
// through a coloured backing, the time stands clear of the panel's edge, and the panel keeps below
// the rows where the timeline's song panel slides in; every text of the workout stands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tests/support/text_contrast.h"

namespace {

// The room's wall: grey, neither black nor coloured.
bool IsWall(const uint8_t* p) {
    return std::abs(p[0] - p[2]) < 20 && std::abs(p[0] - p[1]) < 12 && p[0] + p[1] + p[2] >= 45;
}
bool IsBlack(const uint8_t* p) { return p[0] + p[1] + p[2] < 45; }
bool IsWhite(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
// The panel over the wall: black, or bluish.
bool IsPanel(const uint8_t* p) { return IsBlack(p) || p[2] - p[0] >= 25; }

TEST(HudProgram, ThePanelIsTranslucentItsTimeClearOfTheEdgeAndBelowTheSongPanel) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    const std::string shot = work / "hud.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --headless --seed 1 --date 2026-05-20 --start APP_STATE_GAMELOADSCR_INIT"
                                       " --trace --frames 1710 --screenshot 1700:" + shot);
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    ASSERT_NE(r.err.find("Change State: GS_WORKOUT_EXERCISE_EQUIPMENT -> GS_WORKOUT_EXERCISE"), std::string::npos);
    const Screenshot f = ReadScreenshot(shot);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);

    // The panel stands left of the coach, about x 35 to 225 and rows 166 to 344.
    EXPECT_LT(CountIn(f, 50, 175, 210, 330, IsBlack), 50) << "an opaque black slab";
    EXPECT_GT(CountIn(f, 50, 175, 210, 330, IsWhite), 300) << "the time and the percent";

    // Each row of the time (above the step's rows): from the panel's left edge to the text's
    // first white pixel, at least 20 pixels of panel.
    int rows = 0;
    for (int y = 60; y < 250; ++y) {
        int edge = 0;
        while (edge < 240 && !IsPanel(f.At(edge, y))) ++edge;
        int x = edge;
        while (x < 240 && !IsWhite(f.At(x, y))) ++x;
        if (edge == 240 || x == 240) continue;
        ++rows;
        EXPECT_GE(x - edge, 20) << "row " << y << ": text at x " << x << ", panel edge at " << edge;
    }
    EXPECT_GT(rows, 20);

    // The timeline's song panel slides in over rows 90 to 154: only the wall there.
    EXPECT_EQ(CountIn(f, 30, 86, 240, 158, [](const uint8_t* p) { return !IsWall(p); }), 0);
}

// The workout's texts as the player reads them, each at 4.5:1 or more against what lies behind
// it: the feeling question's page, the first exercise under way (its name on the timeline, the
// song's on its panel, the time and the percent on the display) and the pause page.
TEST(HudProgram, EveryTextOfTheWorkoutStandsOutFromWhatLiesBehindIt) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    work.Write("input.txt", "on page FQ_INIT_WO click BFeel1 after 0.2\nat 1050 remote 0 press plus\n");
    const std::string shots = work / "shots";
    std::filesystem::create_directories(shots);
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --headless --seed 1 --date 2026-05-20 --start APP_STATE_GAMELOADSCR_INIT" +
                                       " --trace --frames 1140 --input-script " + (work / "input.txt") +
                                       " --page-shots " + shots + " --screenshot 1000:" + shots +
                                       "/exercise.png --screenshot 1130:" + shots + "/paused.png");
    ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    ExpectEveryTextReadable(shots);
    const std::string question = ReadFileText(shots + "/001.txt"), exercise = ReadFileText(shots + "/exercise.txt"),
                      paused = ReadFileText(shots + "/paused.txt");
    EXPECT_NE(question.find(" Fine\n"), std::string::npos) << question;
    EXPECT_NE(exercise.find(" Step Touch\n"), std::string::npos) << exercise;
    EXPECT_NE(exercise.find(" Iron Bridge\n"), std::string::npos) << exercise;
    EXPECT_NE(paused.find(" Resume\n"), std::string::npos) << paused;
    // The display's texts are drawn on its panel's picture, not on the frame's: the time and the
    // percent where the panel shows them.
    const Screenshot f = ReadScreenshot(shots + "/exercise.png");
    EXPECT_GE(TextContrast(f, 68, 180, 186, 222), 4.5) << "the time";
    EXPECT_GE(TextContrast(f, 116, 280, 146, 318), 4.5) << "the percent";
}

}  // namespace
