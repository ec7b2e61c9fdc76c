// fctool menu play --game on the demo disc's "Credits" pages: an activity chosen on "P_OUTDOOR" and
// saved is credited to the profile (one more workout done, nothing added to the sums) and the menu
// comes back; the special challenges start a workout from their page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The profile starts with one workout of 120 calories. After the credit the statistics must show 2
// workouts and still 120 calories.
TEST(CreditsPlay, ASavedOutsideActivityCountsAsAWorkoutButNotInTheSums) {
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    ASSERT_EQ(RunCommand(tool + " profile --new " + dir / "ann.bin" + " --name Ann --workout 2,30,120,0.5@2026-12-01")
                  .status,
              0);
    // The profile goes into the flash folder under the name the game is started with, so that the
    // saved credit can be read back from the same folder after the run.
    ASSERT_EQ(RunCommand(tool + " nand save --disc " + DemoDiscPath() + " " + dir / "flash" + " Ann " + dir / "ann.bin")
                  .status,
              0);
    // Two and three clicks on Next move from the first items to items 2 and 3, Cycling and four
    // quarter hours. The picture has to be baked before BSave, which takes the page away.
    dir.Write("s.txt",
              "push P_OUTDOOR\nwait 2\nclick CreditType_Listbox_Next 2\nclick CreditLength_Listbox_Next 3\n"
              "items CreditType_Listbox\nitems CreditLength_Listbox\nbake " + dir / "outdoor.png" +
                  "\nclick BSave\nwait 2\npush P_STATISTICS\nwait 2\ntext Total_WO_completed\ntext Total_calories_burned\n");
    const CommandResult result = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                           dir / "flash" + " --profile Ann --date 2026-12-15 --script " +
                                                           dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    // The number after an "items" name is the index of the chosen item, counted from 0, and the
    // labels follow it.
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_OUTDOOR", "items CreditType_Listbox: 2 | Walking | Running | Cycling | Swimming",
                                   "items CreditLength_Listbox: 3 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8", "pop P_OUTDOOR",
                                   "push WORKOUT_MENU", "push P_STATISTICS", "text Total_WO_completed: 2",
                                   "text Total_calories_burned: 120"}))
        << result.out;
    // The saved profile holds the activity: kind 10 of 60 minutes, dated the day played.
    ASSERT_EQ(RunCommand(tool + " nand read --disc " + DemoDiscPath() + " " + dir / "flash" + " Ann " + dir / "saved.bin").status, 0);
    const CommandResult saved = RunCommand(tool + " profile " + dir / "saved.bin");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("history: 2 records in use, 2 ever"), std::string::npos) << saved.out;
    // Records are numbered from 0, so [1] is the one added behind the workout of 2026-12-01.
    EXPECT_NE(saved.out.find("  [1] 2026-12-15"), std::string::npos) << saved.out;
    // Item 2 is kind 8 + 2 = 10, and 4 quarters are 60 minutes. The space after the 10 keeps a
    // longer number from matching.
    EXPECT_NE(saved.out.find("length 60 min outside activity type 10 "), std::string::npos) << saved.out;
    const menutool::PngImage shot = menutool::Read(dir / "outdoor.png");
    ASSERT_EQ(shot.width, 640);
    // The two areas hold the chosen texts. The length is the single digit "4", so it has to reach
    // fewer white pixels than the word "Cycling".
    EXPECT_GT(shot.CountWhite(240, 480, 120, 163), 20) << "the activity";
    EXPECT_GT(shot.CountWhite(240, 480, 200, 243), 5) << "the length";
}

// Choosing a challenge must close the page and open the workout menu.
TEST(CreditsPlay, EachSpecialChallengeIsOnItsPage) {
    TempDir dir;
    dir.Write("s.txt", "push P_SPECIAL_CHALLENGE\nwait 2\nbake " + dir / "challenge.png" + "\nclick BChallenge3\nclick Back\n");
    const CommandResult result =
        RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_SPECIAL_CHALLENGE", "pop P_SPECIAL_CHALLENGE", "push WORKOUT_MENU"}))
        << result.out;
    const menutool::PngImage shot = menutool::Read(dir / "challenge.png");
    // The five labels stand 60 rows apart: label 2 is looked for from row 184 to 231.
    for (int i = 0; i < 5; ++i) EXPECT_GT(shot.CountWhite(220, 420, 64 + 60 * i, 111 + 60 * i), 20) << i;
}

}  // namespace
