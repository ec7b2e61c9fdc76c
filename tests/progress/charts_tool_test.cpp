// fctool menu play --game on the demo disc's charts: the calendar chart page of a profile holding
// five weights, and the results page with published calorie readings, baked and looked at; wrong
// readings and weights refused with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// Within a few steps of the colour in every channel.
bool Near(const uint8_t* p, int red, int green, int blue) {
    return std::abs(p[0] - red) + std::abs(p[1] - green) + std::abs(p[2] - blue) <= 30;
}

// Near-white: the labels' raster text.
bool White(const uint8_t* p) { return Near(p, 255, 255, 255); }

// The tool draws the labels in the game's global font as the game does: "0000" is 56 wide and the
// font 32 high, so a chart stands that far inside its frame.
TEST(ChartsPlay, TheWeightChartBakesItsBandThroughTheFivePointsAtTheirHeights) {
    TempDir dir;
    std::string weights;
    for (const char* w : {"180@2026-08-01", "176@2026-09-01", "171@2026-10-01", "168@2026-11-01", "172@2026-12-01"})
        weights += std::string(" --weight ") + w;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "ann.bin" + " --name Ann" + weights).status, 0);
    dir.Write("s.txt", "push P_CALENDAR_PROFILE\nwait 2\nclick BChart\nwait 2\nbake " + dir / "chart.png" + "\n");
    const CommandResult result =
        RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --profile-file " + dir / "ann.bin" +
                                  " --date 2026-12-15 --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out), {"push P_CALENDAR_PROFILE", "push P_CALENDAR_CHART"}))
        << result.out;
    const Screenshot shot = ReadScreenshot(dir / "chart.png");
    ASSERT_EQ(shot.width, 640);
    // The frame (80, 560, 60, 320), the chart (136, 504, 92, 288); pounds of an imperial profile with
    // 180 at the top: point i at x = 136 + 92 i, y = 92 + 196 (1 - v / 180).
    const int left = 136, right = 504, top = 92, bottom = 288, step = 92;
    const int values[5] = {180, 176, 171, 168, 172};
    for (int i = 0; i < 5; ++i) {
        const int x = left + step * i, y = top + (bottom - top) * (180 - values[i]) / 180;
        const int x0 = i == 0 ? x : x - 2, x1 = i == 4 ? x + 1 : x + 3;
        EXPECT_GT(CountIn(shot, x0, y - 2, x1, y + 3, [](const uint8_t* p) { return Near(p, 255, 64, 138); }), 0)
            << "point " << i << " at " << x << " " << y;
    }
    // Half way between points 1 and 2 the band; well under it the background, above it nothing.
    const int midX = left + step * 3 / 2, midY = top + (bottom - top) * (360 - 176 - 171) / 360;
    EXPECT_GT(CountIn(shot, midX - 2, midY - 2, midX + 2, midY + 3, [](const uint8_t* p) { return Near(p, 107, 82, 166); }),
              0);
    EXPECT_TRUE(Near(shot.At(midX, 200), 171, 125, 201)) << int(shot.At(midX, 200)[0]);
    EXPECT_FALSE(Near(shot.At(midX, 40), 171, 125, 201));
    // The labels: "180" left of the top edge, the last date under the last point.
    EXPECT_GT(CountIn(shot, 80, top - 12, left, top + 12, White), 0);
    EXPECT_GT(CountIn(shot, right - 20, bottom, right + 20, 320, White), 0);
}

TEST(ChartsPlay, TheResultsPageBakesThePublishedCaloriesOverItsFrame) {
    TempDir dir;
    dir.Write("s.txt", "push RESULTS_PERFORMANCE\nwait 2\nbake " + dir / "results.png" + "\n");
    const CommandResult result = RunCommand(menutool::Tool("play --game --ingame --disc " + DemoDiscPath() +
                                                           " --calories 0,12,25,37,50,61,70,82,95,104,118 --script " +
                                                           dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    const Screenshot shot = ReadScreenshot(dir / "results.png");
    ASSERT_EQ(shot.width, 640);
    // The frame (80, 560, 230, 400), the chart (136, 504, 262, 368): eleven points 36 apart, 118 at
    // the top.
    const int left = 136, top = 262, bottom = 368, step = 36;
    const int values[11] = {0, 12, 25, 37, 50, 61, 70, 82, 95, 104, 118};
    for (int i : {1, 5, 9}) {
        const int x = left + step * i, y = top + (bottom - top) * (118 - values[i]) / 118;
        EXPECT_GT(CountIn(shot, x - 2, y - 2, x + 3, y + 3, [](const uint8_t* p) { return Near(p, 255, 0, 0); }), 0)
            << "point " << i;
    }
    // The fill between the vertical lines of points 2 and 3, above the band.
    const int fillX = left + step * 2 + step / 2, fillY = top + (bottom - top) / 4;
    EXPECT_TRUE(Near(shot.At(fillX, fillY), 181, 156, 196)) << int(shot.At(fillX, fillY)[0]);
    // The vertical line of point 1.
    EXPECT_GT(CountIn(shot, left + step - 2, fillY, left + step + 3, fillY + 1,
                      [](const uint8_t* p) { return Near(p, 207, 181, 222); }),
              0);
    // The labels: "118" in the frame's corner, "15" under point 3.
    EXPECT_GT(CountIn(shot, 84, 234, 130, 262, White), 0);
    EXPECT_GT(CountIn(shot, left + 3 * step - 16, bottom, left + 3 * step + 16, 400, White), 0);

    // Without readings the frame shows as the package draws it.
    const CommandResult none = RunCommand(
        menutool::Tool("play --game --ingame --disc " + DemoDiscPath() + " --script " + dir / "s.txt"));
    ASSERT_EQ(none.status, 0) << none.err;
    const Screenshot empty = ReadScreenshot(dir / "results.png");
    EXPECT_FALSE(Near(empty.At(fillX, fillY), 181, 156, 196));
    EXPECT_EQ(CountIn(empty, 84, 234, 130, 262, White), 0);
}

TEST(ChartsPlay, WrongReadingsAndWeightsAreRefusedWithAMessage) {
    TempDir dir;
    dir.Write("s.txt", "push RESULTS_PERFORMANCE\n");
    for (const char* list : {"1,x", "1,,2", "-3", "5000000"}) {
        const CommandResult result = RunCommand(menutool::Tool("play --game --ingame --disc " + DemoDiscPath() +
                                                               " --calories " + list + " --script " + dir / "s.txt"));
        EXPECT_NE(result.status, 0) << list;
        EXPECT_NE(result.err.find("--calories takes whole kilocalories"), std::string::npos) << list << result.err;
    }
    // Refused before the disc is mounted: a folder that is no disc goes unread.
    const CommandResult early = RunCommand(menutool::Tool("play --game --ingame --disc " + dir.Path() +
                                                          " --calories 1,x --script " + dir / "s.txt"));
    EXPECT_EQ(early.status, 2);
    EXPECT_NE(early.err.find("--calories takes whole kilocalories"), std::string::npos) << early.err;
    for (const char* weight : {"180", "180@2026-13-01", "x@2026-01-01", "-1@2026-01-01"})
        EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "a.bin" + " --weight " + weight).status, 0)
            << weight;
}

}  // namespace
