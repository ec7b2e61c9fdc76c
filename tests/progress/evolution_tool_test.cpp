// fctool profile --challenge and fctool menu play --game on the demo disc's challenge pages: a
// saved player of twelve challenges, the last just written, sees the evolution columns, counts
// and saves the challenge, then sees it as the latest result; wrong challenges are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// Stores the value high byte first, so 99 becomes the bytes 00 00 00 63. The string's index
// operator does not check its range, so the caller has to make sure that at + 3 lies inside the
// image.
void PutWord(std::string& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

TEST(EvolutionPlay, TwelveChallengesShowAsColumnsThenTheLatestIsCountedAndShown) {
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    // Eleven taken, a month apart; the twelfth written by the challenge's end, not yet counted.
    const char* const results[12] = {"0.2", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.3", "0.55", "0.8", "0.9", "1"};
    std::string challenges;
    // Builds one option per result, with month i + 1 and day i % 9 + 1, so the days start again at
    // 1 after the ninth. Index 8 gives 0.55@2025-09-09, index 9 gives 0.8@2025-10-01 and index 11
    // gives 1@2025-12-03. The day and month texts expected from the pages below follow from this.
    for (int i = 0; i < 12; ++i) {
        const int month = i % 12 + 1;
        challenges += std::string(" --challenge ") + results[i] + "@2025-" + (month < 10 ? "0" : "") +
                      std::to_string(month) + "-0" + std::to_string(i % 9 + 1) + (i < 11 ? " --taken" : "");
    }
    ASSERT_EQ(RunCommand(tool + " profile --new " + dir / "ann.bin" + " --name Ann" + challenges).status, 0);
    std::string image = ReadFileText(dir / "ann.bin");
    // Stops the test before the write below could run past the end of the string: the word fills
    // bytes 146812 to 146815.
    ASSERT_GT(image.size(), 146816u);
    PutWord(image, 146812, 99);  // workouts done: a challenge due after eleven
    dir.Write("ann.bin", image);
    const CommandResult shown = RunCommand(tool + " profile " + dir / "ann.bin");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Twelve challenges were written but only the eleven marked --taken count, so the game still
    // has one to count when it starts.
    EXPECT_NE(shown.out.find("physical challenges: 11 entries in use, 11 ever"), std::string::npos) << shown.out;
    ASSERT_EQ(RunCommand(tool + " nand save --disc " + DemoDiscPath() + " " + dir / "flash" + " Ann " + dir / "ann.bin")
                  .status,
              0);

    std::string script = "push PROFILE_PHCH_RESULTS\nwait 2\n";
    // Asks for twenty texts, all five columns of one stem before the next stem. The expected list
    // must keep that order, but may leave lines out, as it does with Year1 to Year3.
    for (const char* stem : {"Element_txt_", "Element_txt_Day", "Element_txt_Month", "Element_txt_Year"})
        for (int p = 0; p < 5; ++p) script += std::string("text ") + stem + std::to_string(p) + "\n";
    // The first click leaves the columns for the latest result, whose elements have the same names
    // without a column number. The second leaves that page for the workout menu.
    script += "click BContinue\nwait 2\ntext Element_txt\ntext Element_txt_Day\ntext Element_txt_Month\n"
              "text Element_txt_Year\nclick BContinue\nwait 2\n";
    dir.Write("s.txt", script);
    const CommandResult result = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                           dir / "flash" + " --profile Ann --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    // Columns 1 to 4 are the challenges at index 8 to 11, so 0.55, 0.8, 0.9 and 1 read B, B+, A
    // and A+. Column 0 stays with the very first, 0.2, which reads C.
    EXPECT_TRUE(menutool::InOrder(
        menutool::LinesOf(result.out),
        {"push PROFILE_PHCH_RESULTS",
         // The first challenge and the latest four, the one just written last.
         "text Element_txt_0: C", "text Element_txt_1: B", "text Element_txt_2: B+", "text Element_txt_3: A",
         "text Element_txt_4: A+", "text Element_txt_Day0: 1", "text Element_txt_Day1: 9", "text Element_txt_Day2: 1",
         "text Element_txt_Day3: 2", "text Element_txt_Day4: 3", "text Element_txt_Month0: Jan",
         "text Element_txt_Month1: Sep", "text Element_txt_Month2: Oct", "text Element_txt_Month3: Nov",
         "text Element_txt_Month4: Dec", "text Element_txt_Year0: 2025", "text Element_txt_Year4: 2025",
         "pop PROFILE_PHCH_RESULTS", "push PROFILE_PHCH_LATEST", "text Element_txt: A+", "text Element_txt_Day: 3",
         "text Element_txt_Month: Dec", "text Element_txt_Year: 2025", "pop PROFILE_PHCH_LATEST",
         "push WORKOUT_MENU"}))
        << result.out;

    // The challenge was counted and saved: played again, the evolution page shows it.
    dir.Write("again.txt", "push P_PROGRESS\nwait 2\nclick BEvolution\nwait 2\ntext Element_txt_0\n");
    // A second run on the same flash directory, so it knows only what the first run saved there.
    const CommandResult again = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                          dir / "flash" + " --profile Ann --script " + dir / "again.txt"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(again.out),
                                  {"push P_PROGRESS", "pop P_PROGRESS", "push P_EVOLUTION", "text Element_txt_0: C"}))
        << again.out;
}

TEST(EvolutionPlay, WrongChallengesAreRefused) {
    TempDir dir;
    const std::string make = std::string(FC_FCTOOL) + " profile --new " + dir / "a.bin";
    // In order: no date, a result above 1, a result that is no number, a negative result, month
    // 13, --taken with nothing before it, --taken after a weight, and --taken given twice for one
    // challenge.
    for (const char* options : {" --challenge 0.5", " --challenge 1.01@2026-01-01", " --challenge x@2026-01-01",
                                " --challenge -0.5@2026-01-01", " --challenge 0.5@2026-13-01", " --taken",
                                " --weight 180@2026-01-01 --taken", " --challenge 0.5@2026-01-01 --taken --taken"})
        EXPECT_EQ(RunCommand(make + options).status, 2) << options;
    // Only the last challenge may lack --taken. Here the first one lacks it and a second follows,
    // so the command is refused even though each option is well formed.
    const CommandResult untaken =
        RunCommand(make + " --challenge 0.5@2026-01-01 --challenge 0.6@2026-02-01 --taken");
    EXPECT_EQ(untaken.status, 2);
    EXPECT_NE(untaken.err.find("a challenge not taken must be the last record"), std::string::npos) << untaken.err;
    // -1 is accepted although -0.5 is refused above, so the lower limit is not simply zero. This
    // run also writes the a.bin that is read next.
    EXPECT_EQ(RunCommand(make + " --weight 180@2026-01-01 --challenge -1@2026-02-01 --taken").status, 0);
    const CommandResult shown = RunCommand(std::string(FC_FCTOOL) + " profile " + dir / "a.bin");
    // The weight and the challenge share one list of records, so the challenge, given second, is
    // entry 1.
    EXPECT_NE(shown.out.find("[1] 2026-02-01 12:00:00 readings 78 120 weight 180 lb"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("performance -1"), std::string::npos) << shown.out;
}

}  // namespace
