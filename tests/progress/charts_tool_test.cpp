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

// The tool draws no raster text (it loads no raster font), so a chart fills its whole frame.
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
    // The frame (80, 560, 60, 320), pounds of an imperial profile with 180 at the top: point i at
    // x = 80 + 120 i, y = 60 + 260 (1 - v / 180).
    const int values[5] = {180, 176, 171, 168, 172};
    for (int i = 0; i < 5; ++i) {
        const int x = 80 + 120 * i, y = 60 + 260 * (180 - values[i]) / 180;
        const int x0 = i == 0 ? x : x - 2, x1 = i == 4 ? x + 1 : x + 3;
        EXPECT_GT(CountIn(shot, x0, y - 2, x1, y + 3, [](const uint8_t* p) { return Near(p, 255, 64, 138); }), 0)
            << "point " << i << " at " << x << " " << y;
    }
    // Half way between points 1 and 2 the band; well under it the background, above it nothing.
    const int midY = 60 + 260 * (360 - 176 - 171) / 360;
    EXPECT_GT(CountIn(shot, 258, midY - 2, 262, midY + 3, [](const uint8_t* p) { return Near(p, 107, 82, 166); }), 0);
    EXPECT_TRUE(Near(shot.At(260, 200), 171, 125, 201)) << int(shot.At(260, 200)[0]);
    EXPECT_FALSE(Near(shot.At(260, 40), 171, 125, 201));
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
    // The frame (80, 560, 190, 450): eleven points 48 apart, 118 at the top.
    const int values[11] = {0, 12, 25, 37, 50, 61, 70, 82, 95, 104, 118};
    for (int i : {1, 5, 9}) {
        const int x = 80 + 48 * i, y = 190 + 260 * (118 - values[i]) / 118;
        EXPECT_GT(CountIn(shot, x - 2, y - 2, x + 3, y + 3, [](const uint8_t* p) { return Near(p, 255, 0, 0); }), 0)
            << "point " << i;
    }
    EXPECT_TRUE(Near(shot.At(300, 220), 181, 156, 196)) << int(shot.At(300, 220)[0]);  // the fill
    // The vertical line of point 1.
    EXPECT_GT(CountIn(shot, 126, 220, 131, 221, [](const uint8_t* p) { return Near(p, 207, 181, 222); }), 0);

    // Without readings the frame shows as the package draws it.
    const CommandResult none = RunCommand(
        menutool::Tool("play --game --ingame --disc " + DemoDiscPath() + " --script " + dir / "s.txt"));
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_FALSE(Near(ReadScreenshot(dir / "results.png").At(300, 220), 181, 156, 196));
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
    for (const char* weight : {"180", "180@2026-13-01", "x@2026-01-01", "-1@2026-01-01"})
        EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "a.bin" + " --weight " + weight).status, 0)
            << weight;
}

}  // namespace
