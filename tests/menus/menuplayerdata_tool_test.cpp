// fctool menu play --game on the demo disc's player-data pages: with an imperial profile, 5'9" and
// 14 March 1990 chosen with the arrows and written by "OK" are selected again when the page is
// entered again; every list is printed with its items; the sound steps chosen and saved come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The profile image saved as "Ann" in a flash folder, so that the pages' saves write its slot (the
// save banner from the built demo disc: without --disc the tool writes a disc of its own).
CommandResult Play(const std::string& script, const std::string& profile) {
    TempDir dir;
    dir.Write("s.txt", script);
    const CommandResult saved = RunCommand(std::string(FC_FCTOOL) + " nand save --disc " + DemoDiscPath() + " " +
                                           dir / "flash" + " Ann " + profile);
    if (saved.status != 0) return saved;
    return RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --date 2009-06-15 --nand " +
                                     dir / "flash" + " --profile Ann --script " + dir / "s.txt"));
}

// The lines `items LIST: CURRENT | ITEM | ...` of the list, each as its current item's text ("-" for none).
std::vector<std::string> Chosen(const std::vector<std::string>& lines, const std::string& list) {
    std::vector<std::string> chosen;
    const std::string head = "items " + list + ": ";
    for (const std::string& line : lines) {
        if (line.compare(0, head.size(), head) != 0) continue;
        std::vector<std::string> parts;
        for (size_t at = head.size(), bar; at != std::string::npos; at = bar == std::string::npos ? bar : bar + 3) {
            bar = line.find(" | ", at);
            parts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        }
        const int current = std::stoi(parts[0]);
        chosen.push_back(current >= 0 && current + 1 < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(current) + 1]
                                                                                    : "-");
    }
    return chosen;
}

std::string ImperialProfile(const TempDir& dir) {
    const std::string path = dir / "ann.bin";
    const CommandResult made = RunCommand(std::string(FC_FCTOOL) + " profile --new " + path + " --name Ann");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(RunCommand(std::string(FC_FCTOOL) + " profile " + path).out.find("unit system: 1 (imperial)"),
              std::string::npos);
    return path;
}

TEST(PlayerDataPlay, AHeightAndBirthDateChosenAndWrittenAreSelectedAgain) {
    TempDir dir;
    const std::string lists[] = {"MetricalSystem", "Gender", "Height", "BirthdayYear", "BirthdayMonth", "BirthdayDay"};
    std::string script = "push P_PLAYER_DATA\n";
    for (const std::string& list : lists) script += "items " + list + "\n";
    // From the defaults 5'3", 1978, January (month 0 matches no item) and day 1.
    script += "click HeightNext 6\nclick BirthdayYearNext 12\nclick BirthdayMonthNext 2\nclick BirthdayDayNext 13\n";
    script += "click OK\npop\npush P_PLAYER_DATA\n";
    for (const std::string& list : lists) script += "items " + list + "\n";
    const CommandResult result = Play(script, ImperialProfile(dir));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    EXPECT_TRUE(menutool::InOrder(lines, {"push P_PLAYER_DATA", "items MetricalSystem: 1 | Metric | Imperial",
                                          "items Gender: 0 | Female | Male", "pop P_PLAYER_DATA", "push P_BODY_WEIGHT",
                                          "pop P_BODY_WEIGHT", "push P_PLAYER_DATA"}))
        << result.out;
    EXPECT_EQ(Chosen(lines, "Height"), (std::vector<std::string>{"5'3\"", "5'9\""}));
    EXPECT_EQ(Chosen(lines, "BirthdayYear"), (std::vector<std::string>{"1978", "1990"}));
    EXPECT_EQ(Chosen(lines, "BirthdayMonth"), (std::vector<std::string>{"January", "March"}));
    EXPECT_EQ(Chosen(lines, "BirthdayDay"), (std::vector<std::string>{"1", "14"}));
    EXPECT_EQ(Chosen(lines, "MetricalSystem"), (std::vector<std::string>{"Imperial", "Imperial"}));
    // The year list runs 90 years back to this year; the day list has March's 31 days.
    EXPECT_NE(result.out.find("items BirthdayYear: 71 | 1919 | 1920 |"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("| 2008 | 2009\n"), std::string::npos);
    EXPECT_NE(result.out.find("items BirthdayDay: 13 | 1 | 2 |"), std::string::npos);
    EXPECT_NE(result.out.find("| 30 | 31\n"), std::string::npos);
}

TEST(PlayerDataPlay, TheBodyWeightAndTheSoundStepsComeBackFromTheProfile) {
    TempDir dir;
    const CommandResult result =
        Play("push P_BODY_WEIGHT\nitems Weight_list\nclick Weight_listPrev 3\nclick OK\npop\npush P_BODY_WEIGHT\n"
             "items Weight_list\npush P_SOUND_OPTIONS\nclick MusicTargetPrev 10\nclick VoiceTargetPrev 4\nclick BSave\n"
             "push P_SOUND_OPTIONS\nitems MusicTarget\nitems VoiceTarget\nitems EffectsTarget\n",
             ImperialProfile(dir));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    EXPECT_EQ(Chosen(lines, "Weight_list"), (std::vector<std::string>{"150 lbs", "147 lbs"})) << result.out;
    EXPECT_TRUE(menutool::InOrder(lines, {"pop P_BODY_WEIGHT", "push P_ACTIVITY"})) << result.out;
    EXPECT_EQ(Chosen(lines, "MusicTarget"), std::vector<std::string>{"0"});
    EXPECT_EQ(Chosen(lines, "VoiceTarget"), std::vector<std::string>{"6"});
    EXPECT_EQ(Chosen(lines, "EffectsTarget"), std::vector<std::string>{"10"});
}

// Every row of the page shows its label and its list's current item in the font of "Common".
TEST(PlayerDataPlay, TheBakedPageShowsEachRowsLabelAndItem) {
    TempDir dir;
    const CommandResult result = Play("push P_PLAYER_DATA\nbake " + dir / "c.png\n", ImperialProfile(dir));
    ASSERT_EQ(result.status, 0) << result.err;
    const menutool::PngImage picture = menutool::Read(dir / "c.png");
    ASSERT_EQ(picture.width, 640);
    for (int row = 0; row < 6; ++row) {
        const int top = 24 + 58 * row;
        EXPECT_GT(picture.CountWhite(20, 184, top + 4, top + 36), 20) << "label of row " << row;
        EXPECT_GT(picture.CountWhite(250, 478, top + 4, top + 36), 20) << "item of row " << row;
    }
}

// A player of 140 lbs choosing a goal for the first time: the page says what it asks, its list
// starts at the body weight, and no saved goal of "0 lbs" stands beside it (none can be saved yet);
// a later visit shows the saved goal under its own label.
TEST(PlayerDataPlay, TheWeightGoalPageHasATitleAndNoGoalBeforeOneIsSaved) {
    TempDir dir;
    const std::string path = dir / "ann.bin";
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + path + " --name Ann --weight 140@2009-06-01").status,
              0);
    const CommandResult result = Play("push P_WEIGHT_GOAL_1ST_TIME\nitems Weight_list\nbake " + dir / "first.png\n" +
                                          "click Weight_listPrev 10\nclick OK\npush P_WEIGHT_GOAL_PROFILE\n" +
                                          "items Weight_list\ntext Kilos_txt\nbake " + dir / "later.png\n",
                                      path);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = menutool::LinesOf(result.out);
    EXPECT_EQ(Chosen(lines, "Weight_list"), (std::vector<std::string>{"140 lbs", "130 lbs"})) << result.out;
    EXPECT_TRUE(menutool::InOrder(lines, {"text Kilos_txt: 130 lbs"})) << result.out;
    const menutool::PngImage first = menutool::Read(dir / "first.png"), later = menutool::Read(dir / "later.png");
    // The title above the rows, the goal's row 1; the saved goal's row 3.
    EXPECT_GT(first.CountWhite(120, 520, 8, 52), 100) << "title";
    EXPECT_GT(first.CountWhite(250, 478, 86, 118), 20) << "the goal list";
    EXPECT_EQ(first.CountWhite(20, 478, 202, 234), 0) << "a saved goal the first time";
    EXPECT_GT(later.CountWhite(20, 184, 202, 234), 20) << "the saved goal's label";
    EXPECT_GT(later.CountWhite(250, 478, 202, 234), 20) << "the saved goal";
}

}  // namespace
