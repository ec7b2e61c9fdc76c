// fctool menu play --game --ingame on the demo disc's results pages: the workout's statistics and
// an imperial profile give the congratulation page's texts, then the milestone pages in order and
// the performances.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// Big-endian writes into a profile image.
void PutWord(std::string& image, size_t at, uint32_t value) {
    // The shifts run 24, 16, 8, 0, so the highest byte goes first whatever the machine's own byte
    // order; the value 1 becomes 00 00 00 01.
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (24 - 8 * i));
}
void PutFloat(std::string& image, size_t at, float value) {
    uint32_t word = 0;
    // Copies the float's bits, not its number, so that PutWord can order them: 1.0f goes out as 3F
    // 80 00 00.
    std::memcpy(&word, &value, 4);
    PutWord(image, at, word);
}

TEST(ResultsPlay, AnImperialProfilesResultsThenItsMilestonesInOrder) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "ann.bin" + " --name Ann").status, 0);
    std::string image = ReadFileText(dir / "ann.bin");
    // The highest write below covers bytes 220052 to 220055, and PutWord checks no bounds, so a
    // shorter image must stop the test here.
    ASSERT_GT(image.size(), 220056u);
    PutWord(image, 219960, 1);           // imperial
    PutFloat(image, 220052, 1750.0f);    // distance milestone
    PutFloat(image, 220048, 40.0f);      // weight milestone
    constexpr size_t kRecord = 20808;    // history record 0: 9 December 2026
    // Two bytes to a field, high byte first: 0x07EA is 2026. The cast is needed because 0xEA may
    // not fit a signed char, and a braced list refuses narrowing.
    const char date[] = {0x07, static_cast<char>(0xEA), 0, 12, 0, 9, 0, 2, 0, 9};
    // Replaces ten bytes by ten, so every later offset stays valid.
    image.replace(kRecord, sizeof date, date, sizeof date);
    PutFloat(image, kRecord + 112, 3600.0f);
    PutFloat(image, kRecord + 116, 50.0f);
    PutWord(image, 146808, 1);  // records in use
    // This counter supplies the "WorkoutNumber: 7" expected below, although only one record is in
    // use.
    PutWord(image, 146812, 7);  // workouts done
    dir.Write("imperial.bin", image);
    // Each page is left through its own button, and the text is read only after a wait that
    // follows the push or click. Next_Button leads on to the milestones, and Close_Button on the
    // last one to the performances.
    dir.Write("s.txt",
              "push FNISH_WO_CONGRATULATIONS\nwait 2\ntext Calories\ntext WorkoutNumber\ntext Distance\ntext Weight\n"
              "text Target\nclick Next_Button\nwait 2\ntext Txt\nclick Next_Button\nwait 2\ntext Txt\n"
              "click Close_Button\nwait 2\ntext Perf_WarmUp\ntext Perf_Cardio\ntext Perf_Lower\ntext Perf_Whole\n");
    // The areas are given as sum/frames. No warm-up is passed, so its text must be "-", and
    // lower=45.6/100 is cut to 45%.
    const CommandResult result = RunCommand(menutool::Tool(
        "play --game --ingame --disc " + DemoDiscPath() + " --profile-file " + dir / "imperial.bin" +
        " --stats calories=12.99,metres=2414.016,kg=10,whole=7.5/10,cardio=30/60,lower=45.6/100 --new-exercise Lunge"
        " --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    // The distance milestone comes before the weight one. "110.2 lbs" is 50 kg converted (110.23)
    // and cut, above the 40 kg stored in the profile.
    EXPECT_TRUE(menutool::InOrder(
        menutool::LinesOf(result.out),
        {"push FNISH_WO_CONGRATULATIONS", "text Calories: 12", "text WorkoutNumber: 7", "text Distance: 1.5 mi",
         "text Weight: 22.0 lbs", "text Target: Lunge", "pop FNISH_WO_CONGRATULATIONS", "push CONGRAT_MIL_HISTDIST_1",
         "text Txt: 2.1 mi", "pop CONGRAT_MIL_HISTDIST_1", "push CONGRAT_MIL_1STWEIGHT_1", "text Txt: 110.2 lbs",
         "pop CONGRAT_MIL_1STWEIGHT_1", "push RESULTS_PERFORMANCE", "text Perf_WarmUp: -", "text Perf_Cardio: 50%",
         "text Perf_Lower: 45%", "text Perf_Whole: 75%"}))
        << result.out;
}

TEST(ResultsPlay, BadStatisticsAreRefusedBeforeAnyPage) {
    TempDir dir;
    dir.Write("s.txt", "push RESULTS_PERFORMANCE\n");
    // In turn: not a number, no frame count, a negative frame count, an unknown area, an empty
    // value and a number too large to be finite.
    for (const char* stats : {"calories=x", "lower=45", "lower=1/-2", "knees=1/2", "metres=", "kg=1e999"}) {
        const CommandResult result = RunCommand(menutool::Tool("play --game --ingame --disc " + DemoDiscPath() +
                                                               " --stats " + stats + " --script " + dir / "s.txt"));
        EXPECT_EQ(result.status, 2) << stats;
        EXPECT_NE(result.err.find("--stats: bad item"), std::string::npos) << stats << ": " << result.err;
        // No "push" in the output shows that the script never began.
        EXPECT_EQ(result.out.find("push"), std::string::npos) << stats;
    }
    // Refused before the disc is mounted: a folder that is no disc goes unread.
    const CommandResult early = RunCommand(menutool::Tool("play --game --ingame --disc " + dir.Path() +
                                                          " --stats lower=45 --script " + dir / "s.txt"));
    EXPECT_EQ(early.status, 2);
    EXPECT_NE(early.err.find("--stats: bad item"), std::string::npos) << early.err;
}

}  // namespace
