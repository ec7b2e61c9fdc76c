// The program on the demo disc started at the menus, a new player walked to the body scan by a
// scripted remote, the camera unplugged for a second while the scan page is up: the
// camera-required screen holds the game until the camera is back, then the scan page's back button
// leads out to the presentation of the virtual screen, and the run ends normally. The scan page
// stands in the whole room, its back wall from edge to edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "menu_engine/core/id.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"

namespace {

// Where the trace shows the page pushed (by its id or name) from `from` on; npos when it does not.
size_t PushOf(const std::string& trace, const char* page, size_t from = 0) {
    char line[64];
    std::snprintf(line, sizeof line, "Menu page: push 0x%08X\n", sorvo::Id::Hash(page).GetValue());
    const size_t byId = trace.find(line, from);
    const size_t byName = trace.find(std::string("Menu page: push ") + page + "\n", from);
    return byId < byName ? byId : byName;
}

bool IsLit(const uint8_t* p) { return p[0] + p[1] + p[2] > 60; }

TEST(BodyScanProgram, ACameraLostMidScanShowsItsScreenAndTheBackButtonLeadsOut) {
    TempDir work;
    work.Write("tv.ini", "language = english\n");
    work.Write("input.txt",
               "on page STARTPAGE click BNewPlayer\n"
               "on page P_NAME click KeyA\n"
               "on page P_NAME click KeyN after 0.5\n"
               "on page P_NAME click KeyN after 0.5\n"
               "on page P_NAME click OK after 0.5\n"
               "on page P_PASSWORD_CHOICE click BSkipPassword\n"
               "on page P_PLAYER_DATA click OK\n"
               "on page P_BODY_WEIGHT click OK\n"
               "on page P_ACTIVITY click Moderate_Button\n"
               "on page P_ACTIVITY click Next_Button after 0.5\n"
               "on page P_EQUIPMENT click BStep\n"
               "on page P_EQUIPMENT click Next_Button after 0.5\n"
               "on page P_VSCREEN_PRESENTATION click Next\n"
               "on page P_SCAN_POSITION click Skip_button\n"
               "on page P_MORPHSCAN click Back_button after 12\n");
    // The scan page comes up near frame 1100 and its scan runs past frame 4000: the camera goes
    // at frame 1600 for 60 frames, the screen shows from the 21st failed check.
    const std::string before = work / "before.png", lost = work / "lost.png";
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --date 2026-05-20"
                                       " --trace --input-script " + (work / "input.txt") +
                                       " --camera-fault unplug@1600+60 --screenshot 1590:" + before +
                                       " --screenshot 1640:" + lost + " --frames r2100");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    const size_t scan = PushOf(r.err, "P_MORPHSCAN");
    const size_t gone = r.err.find("Closed camera device!\n", scan);
    const size_t back = r.err.find("CAMProbe handle 2 OK!!!\n", scan);
    const size_t out = PushOf(r.err, "P_VSCREEN_PRESENTATION", scan);
    for (size_t at : {scan, gone, back, out}) ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_LT(scan, gone) << "the camera lost on the scan page";
    EXPECT_LT(gone, back) << "then back, opened anew";
    EXPECT_LT(back, out) << "then the back button pressed";
    EXPECT_EQ(r.err.find("Menu page: pop", out), std::string::npos) << "the presentation stays up";
    EXPECT_EQ(PushOf(r.err, "SSPRESENTATION"), std::string::npos) << "no scanned body";

    // Just before: the scan page in the menu scene. Then: the camera-required screen, black with
    // its lines in a block in the middle.
    const Screenshot page = ReadScreenshot(before), screen = ReadScreenshot(lost);
    ASSERT_EQ(page.width, 640);
    ASSERT_EQ(screen.width, 640);
    const int lit = CountIn(screen, 0, 0, 640, 480, IsLit);
    EXPECT_GT(lit, 2000);
    EXPECT_EQ(CountIn(screen, 100, 170, 540, 310, IsLit), lit);
    EXPECT_GT(CountIn(page, 0, 0, 640, 480, IsLit), 640 * 480 / 2) << "the menu scene";
    // The room's back wall reaches the picture's right edge above the floor.
    EXPECT_EQ(CountIn(page, 620, 64, 640, 250, IsLit), 20 * 186) << "the back wall";
}

}  // namespace
