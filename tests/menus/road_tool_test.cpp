// The player's road that the demo disc carries beside its files: road.input and road.tracker
// are taken by the game's own readers; the road's clicks played by fctool menu play --game (the
// body scan stepped over) take a new player from the start page to the workout menu with the
// choices saved, and from there the progress pages open; a run stopped while a page line waits
// for a page that never shows names the line and the page on top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/wpad/wpad_host.h"
#include "tests/support/menu_tool.h"
#include "tests/support/road_script.h"
#include "tests/support/test_support.h"
#include "vision/tracker_script.h"
#include "workout/game.h"

namespace {

// The index of the first page line clicking ELEMENT on PAGE; the line count when none does.
size_t IndexOf(const std::vector<WPADScriptEvent>& lines, const std::string& page, const std::string& element) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].page == page && lines[i].element == element) return i;
    return lines.size();
}

TEST(RoadScripts, TheGamesReadersTakeTheRoadInItsOrder) {
    const std::vector<WPADScriptEvent> events = road::Events();
    // A pressed through the intro's screens, before the menus come.
    int presses = 0;
    for (const WPADScriptEvent& e : events) {
        if (e.kind != WPADScriptEvent::HOLD || e.chan != 0 || e.buttons != WPAD_BUTTON_A) continue;
        ++presses;
        EXPECT_LT(e.retrace, 600u);
    }
    EXPECT_GE(presses, 1);
    // The clicks: the new player first, the challenge, its result counted, then the workout.
    const std::vector<WPADScriptEvent> lines = road::PageLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().page + " " + lines.front().element, "STARTPAGE BNewPlayer");
    const size_t order[] = {IndexOf(lines, "P_ACTIVITY", "Moderate_Button"), IndexOf(lines, "P_EQUIPMENT", "BStep"),
                            IndexOf(lines, "WORKOUT_MENU", "BPhysical"),
                            IndexOf(lines, "NEWCLIENT_PHCH_RESULTS", "BContinue"),
                            IndexOf(lines, "WORKOUT_MENU", "BWorkout"), IndexOf(lines, "P_WORKOUT_LENGTH", "OK"),
                            IndexOf(lines, "P_TODAY_FOCUS", "Next_button")};
    for (size_t i = 0; i < std::size(order); ++i) {
        ASSERT_LT(order[i], lines.size()) << "step " << i;
        if (i > 0) { EXPECT_LT(order[i - 1], order[i]) << "step " << i; }
    }
    EXPECT_EQ(order[6], lines.size() - 1) << "the focus's Next_button starts the second workout last";

    TTrackerScript tracker;
    std::string error;
    const std::string path = DemoDiscPath() + "/road.tracker";
    ASSERT_TRUE(bParseTrackerScript(ReadFileText(path), path, tracker, error)) << error;
    ASSERT_FALSE(tracker.keys.empty());
    EXPECT_GE(tracker.keys.front().fPerformance, 0.9f) << "a player who does well";
    EXPECT_FALSE(tracker.feel.empty());
    // The options page opened past the challenge's length, so only in the second workout, and past
    // a quarter of its fifteen minutes; "end the workout" (5) chosen there.
    ASSERT_EQ(tracker.presses.size(), 1u);
    EXPECT_EQ(tracker.presses[0].command, "ToggleMenuInGame");
    EXPECT_GT(tracker.presses[0].fTime, CGame::CHALLENGE_LENGTH);
    EXPECT_GT(tracker.presses[0].fTime, 15.0f * 60.0f / 4.0f);
    ASSERT_EQ(tracker.options.size(), 1u);
    EXPECT_EQ(tracker.options[0].iValue, 5);
}

// The road's clicks as an fctool menu play script: from the start page up to the body scan, which
// is stepped over to the workout menu. Without the save, the equipment page's last click (which
// saves and opens the scan, whose coach lines the tool has not) is left out.
std::string PlayScriptToTheWorkoutMenu(bool save = true) {
    std::string script = "push STARTPAGE\n";
    const std::vector<WPADScriptEvent> lines = road::PageLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 < lines.size() && lines[i + 1].page == "P_VSCREEN_PRESENTATION";
        if (lines[i].page == "P_VSCREEN_PRESENTATION") return script + "push WORKOUT_MENU\n";
        if (!last || save) script += "click " + lines[i].element + "\n";
    }
    ADD_FAILURE() << "road.input never reaches the body scan";
    return script;
}

CommandResult Play(const TempDir& dir, const std::string& script) {
    dir.Write("flash/.keep", "");
    dir.Write("s.txt", script);
    return RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " + dir / "flash" +
                                     " --script " + dir / "s.txt"));
}

TEST(RoadPlay, TheRoadsClicksSaveANewPlayerAndReachTheWorkoutMenu) {
    TempDir dir;
    const CommandResult play = Play(dir, PlayScriptToTheWorkoutMenu() + "text PlayerName\nprint-element BPhysical\n");
    ASSERT_EQ(play.status, 0) << play.err;
    const std::vector<std::string> lines = menutool::LinesOf(play.out);
    EXPECT_TRUE(menutool::InOrder(lines, {"push STARTPAGE", "push P_NAME", "push P_PASSWORD_CHOICE", "push P_PLAYER_DATA",
                                          "push P_BODY_WEIGHT", "push P_ACTIVITY", "push P_EQUIPMENT",
                                          "push P_VSCREEN_PRESENTATION", "push WORKOUT_MENU", "text PlayerName: ANN"}))
        << play.out;
    // The new player's challenge is what the menu offers.
    const size_t physical = play.out.find("element BPhysical ");
    ASSERT_NE(physical, std::string::npos) << play.out;
    EXPECT_NE(play.out.find("enabled 1", physical), std::string::npos) << play.out;
    const CommandResult profile = RunCommand(std::string(FC_FCTOOL) + " profile " + dir / "flash/slot_0_0.sav");
    ASSERT_EQ(profile.status, 0) << profile.err;
    for (const char* wanted : {"name: \"ANN\"\n", "activity level: 1\n",
                               "equipment: heart monitor no, stability ball no, step yes, hand weights no\n"})
        EXPECT_NE(profile.out.find(wanted), std::string::npos) << wanted << profile.out;
}

TEST(RoadPlay, TheWorkoutMenuLeadsToTheProgressPagesAndBack) {
    TempDir dir;
    const CommandResult play =
        Play(dir, PlayScriptToTheWorkoutMenu(false) +
                      "wait 1\nprint-stack\nclick BProgress\nwait 1\nclick BCalendar\nwait 1\nclick Back\nwait 1\n"
                      "click BEvolution\nwait 1\nclick Back\nwait 1\nclick BStatistics\nwait 1\nclick Back\nwait 1\n"
                      "click BCalendar\nwait 1\nclick Back\nwait 1\nclick BBack\nwait 1\nprint-stack\n");
    ASSERT_EQ(play.status, 0) << play.err;
    const std::vector<std::string> lines = menutool::LinesOf(play.out);
    EXPECT_TRUE(menutool::InOrder(lines, {"push WORKOUT_MENU", "push P_PROGRESS", "push P_CALENDAR_PROFILE",
                                          "push P_PROGRESS", "push P_EVOLUTION", "push P_PROGRESS", "push P_STATISTICS",
                                          "push P_PROGRESS", "push P_CALENDAR_PROFILE", "push P_PROGRESS", "push WORKOUT_MENU"}))
        << play.out;
    // The progress page's Back leaves it for the workout menu: the pages are those the workout
    // menu had.
    std::vector<std::string> stacks;
    for (const std::string& line : lines)
        if (line.rfind("stack:", 0) == 0) stacks.push_back(line);
    ASSERT_EQ(stacks.size(), 2u) << play.out;
    EXPECT_EQ(stacks[1], stacks[0]) << play.out;
}

// A page line whose page never shows waits; the frame limit ends the run with the line and the
// page on top named, the lines before it played.
TEST(RoadProgram, AtTheFrameLimitTheWaitingLineAndThePageShownAreNamed) {
    TempDir work;
    work.Write("tv.ini", "aspect = 16:9\nlanguage = english\n");
    work.Write("input.txt",
               "on page STARTPAGE click BNewPlayer\n"
               "on page P_NOWHERE click OK\n"
               "on page P_NAME click KeyA\n");
    const CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --disc " + DemoDiscPath() + " --nand " +
                                       (work / "nand") + " --settings " + (work / "tv.ini") +
                                       " --start APP_STATE_MENULOADSCR_INIT0 --headless --seed 1 --input-script " +
                                       (work / "input.txt") + " --frames 900");
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    EXPECT_NE(r.err.find("fitcoach: frame limit reached while " + (work / "input.txt") +
                         ":2 waits for page P_NOWHERE to click OK (2 page lines left); the page on top is P_NAME\n"),
              std::string::npos)
        << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
}

}  // namespace
