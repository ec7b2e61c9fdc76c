// fctool menu play --game on the demo disc's calendar: the new player's page plans the month, the
// month page bakes its days in the colours of the table, and the day page's longer length is kept
// in the saved slot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The centre of day button I of the demo month page, nudged off its label.
void DayPoint(int i, int& x, int& y) {
    x = 80 + (i % 7) * 70 + 32 - 20;
    y = 96 + (i / 7) * 50 + 22 + 12;
}

TEST(CalendarPlay, TheMonthBakesItsDaysByTheTableAndTheDayPageKeepsALongerLength) {
    TempDir dir;
    const std::string tool = FC_FCTOOL;
    ASSERT_EQ(RunCommand(tool + " profile --new " + dir / "ann.bin" + " --name Ann").status, 0);
    // The save banner from the built demo disc: without --disc the tool writes a disc of its own.
    ASSERT_EQ(RunCommand(tool + " nand save --disc " + DemoDiscPath() + " " + dir / "flash" + " Ann " + dir / "ann.bin").status,
              0);
    // 15 December 2026 is a Tuesday: day D of the month is button D + 1.
    dir.Write("s.txt", "push P_CALENDAR_NEWCLIENT\nwait 2\nclick Close\npop\npush P_CALENDAR_PROFILE\nwait 2\nbake " +
                           dir / "month.png" +
                           "\nclick day20\nitems time_ListBox\nclick up 2\nclick BSave\nclick day20\nitems time_ListBox\n");
    const CommandResult result =
        RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " + dir / "flash" +
                                  " --profile Ann --date 2026-12-15 --script " + dir / "s.txt"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(result.out),
                                  {"push P_CALENDAR_NEWCLIENT", "push P_INFO_CALENDAR_NEWCLIENT",
                                   "pop P_INFO_CALENDAR_NEWCLIENT", "push P_CALENDAR_PROFILE",
                                   "items time_ListBox: 0 | 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8",
                                   "items time_ListBox: 2 | 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8"}))
        << result.out;
    // The day page's save wrote the slot: day 19, empty before, now holds two quarter hours.
    const CommandResult saved = RunCommand(tool + " profile " + dir / "flash/slot_0_0.sav");
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_NE(saved.out.find("(2026-12-19) length 2 "), std::string::npos) << saved.out;

    const Screenshot shot = ReadScreenshot(dir / "month.png");
    ASSERT_EQ(shot.width, 640);
    const struct {
        int day;
        int red, green, blue;
        const char* material;
    } cases[] = {{15, 60, 200, 220, "cal_Current_ok"}, {17, 80, 180, 90, "cal_ok"}, {19, 200, 200, 200, "cal"},
                 {10, 200, 200, 200, "cal"}};
    for (const auto& c : cases) {
        int x = 0, y = 0;
        DayPoint(c.day + 1, x, y);
        const uint8_t* p = shot.At(x, y);
        EXPECT_LE(std::abs(p[0] - c.red) + std::abs(p[1] - c.green) + std::abs(p[2] - c.blue), 24)
            << c.day << " " << c.material << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
    // The grid starts on Tuesday: Sunday's and Monday's first buttons are hidden, the background shows.
    int x = 0, y = 0;
    DayPoint(0, x, y);
    EXPECT_LT(shot.At(x, y)[0], 150);
}

// A slot whose calendar counts more entries than it holds never reaches the pages.
TEST(CalendarPlay, ACalendarCountingPastItsEntriesIsRefusedBeforeAnyPage) {
    TempDir dir;
    ASSERT_EQ(RunCommand(std::string(FC_FCTOOL) + " profile --new " + dir / "ann.bin" + " --name Ann").status, 0);
    std::string image = ReadFileText(dir / "ann.bin");
    ASSERT_GT(image.size(), 20660u);
    image[20656] = 0, image[20657] = 0, image[20658] = 5, image[20659] = 0;  // 1280, big-endian
    dir.Write("bad.bin", image);
    dir.Write("s.txt", "push P_CALENDAR_PROFILE\n");
    const CommandResult result = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --profile-file " +
                                                           dir / "bad.bin" + " --script " + dir / "s.txt"));
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("the calendar count is 1280"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("push P_CALENDAR_PROFILE"), std::string::npos) << result.out;
}

}  // namespace
