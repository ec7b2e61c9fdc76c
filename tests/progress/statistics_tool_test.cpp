// fctool menu play --game on the demo disc's statistics page: a profile image with a history,
// written by fctool profile --workout, shows its sums and averages on "P_STATISTICS", reached from
// the progress page; wrong workouts are refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace statistics_tool_test {

namespace {

// In the order of the page's rows from top to bottom, and the order in which the script asks for
// them.
const char* const kFields[6] = {"Total_WO_completed", "Total_calories_burned", "Average_Calories",
                                "Preferred_Category", "PreferCat_Average", "Global_Avg_Performance"};

// Gives one "text NAME" line for each field, ready to be put into a play script.
std::string TextLines() {
    std::string lines;
    for (const char* field : kFields) lines += std::string("text ") + field + "\n";
    return lines;
}

TEST(StatisticsPlay, TheHistoryOfAProfileImageIsSummedUpOnTheStatisticsPage) {
    TempDir dir;
    std::string workouts;
    // Two upper-body workouts, a cardio one without samples and an activity credited from outside.
    for (const char* w : {"3,30,150.9,0.5,-1,0.456,-1,-1,-1@2026-12-01", "3,45,200.2,0.75,-1,0.5,-1,-1,-1@2026-12-03",
                          "2,20,100,-1@2026-12-05", "10,60,999,0.1@2026-12-06"})
        workouts += std::string(" --workout ") + w;
    // The four workouts go in through the tool itself, so its writing of the image is tested along
    // with the page's reading of it.
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "ann.bin" + " --name Ann" + workouts).status,
              0);
    // Goes through the progress page's button instead of pushing the statistics page directly, so
    // the link between them is covered too. The bake must come last, while the statistics page is
    // still shown.
    dir.Write("s.txt", "push P_PROGRESS\nwait 2\nclick BStatistics\nwait 2\n" + TextLines() + "bake " +
                           dir / "statistics.png" + "\n");
    const CommandResult result = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --profile-file " +
                                                           dir / "ann.bin" + " --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    // All four workouts count as done, but the calories leave out the outside one: 150 + 200 + 100
    // = 450, over 3 is 150. The cardio workout has no samples, so the performance is (0.5 + 0.75)
    // / 2, cut to 62. Kind 3 leads with two workouts to one, and its area averages (0.456 + 0.5) /
    // 2, cut to 47.
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_PROGRESS", "push P_STATISTICS", "text Total_WO_completed: 4",
                                   "text Total_calories_burned: 450", "text Average_Calories: 150",
                                   "text Preferred_Category: Upper body", "text PreferCat_Average: 47 %",
                                   "text Global_Avg_Performance: 62 %"}))
        << result.out;
    // The values are drawn in white at the right of their rows.
    const menutool::PngImage shot = menutool::Read(dir / "statistics.png");
    // The coordinates below hold only for a picture of this width.
    ASSERT_EQ(shot.width, 640);
    // Each row is 44 pixels high, the first from 72 to 115 and the last from 292 to 335. The -1
    // keeps neighbouring rows from sharing a line, so each must hold white pixels of its own.
    for (int row = 0; row < 6; ++row) EXPECT_GT(shot.CountWhite(380, 600, 72 + 44 * row, 116 + 44 * row - 1), 10) << row;
}

// Nothing counted yet: no favourite and no average, said plainly.
TEST(StatisticsPlay, ANewProfileShowsNoFavouriteAndNoAverage) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "new.bin").status, 0);
    // The No_Data element is asked for as well, because a profile without workouts has to show it.
    dir.Write("s.txt", "push P_STATISTICS\nwait 2\n" + TextLines() + "print-element No_Data\n");
    const CommandResult result = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --profile-file " +
                                                           dir / "new.bin" + " --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    // Counts and calories are plain zeros, while the favourite and the percentages are "-", since
    // there is nothing to choose or divide by.
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"text Total_WO_completed: 0", "text Total_calories_burned: 0",
                                   "text Average_Calories: 0", "text Preferred_Category: -",
                                   "text PreferCat_Average: -", "text Global_Avg_Performance: -",
                                   "element No_Data class Element state -", "  visible 1"}))
        << result.out;
}

TEST(StatisticsPlay, WrongWorkoutsAreRefusedWithAMessage) {
    TempDir dir;
    // Each string breaks one rule. In turn: no date, a kind that is not accepted, no performance,
    // a performance above 1, two area values where the accepted strings above have none or five, a
    // negative number, a fractional kind, not a number, month 13, a kind far out of range and an
    // area that is no number.
    for (const char* workout : {"3,30,150,0.5", "7,30,150,0.5@2026-12-01", "3,30,150@2026-12-01",
                                "3,30,150,1.5@2026-12-01", "3,30,150,0.5,1,1@2026-12-01", "3,-5,150,0.5@2026-12-01",
                                "3.5,30,150,0.5@2026-12-01", "3,30,nan,0.5@2026-12-01", "3,30,150,0.5@2026-13-01",
                                "1e30,30,150,0.5@2026-12-01", "3,30,150,0.5,x@2026-12-01"}) {
        const CommandResult result =
            RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "a.bin" + " --workout " + workout);
        // The exit status alone would not tell which argument was refused, so the message is
        // checked as well.
        EXPECT_EQ(result.status, 2) << workout;
        EXPECT_NE(result.err.find("--workout takes KIND"), std::string::npos) << workout << result.err;
    }
}

}  // namespace

}  // namespace statistics_tool_test
