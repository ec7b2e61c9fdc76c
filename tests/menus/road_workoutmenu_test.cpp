// The workout menu's "BBack" under fctool menu play --game leads to the choice of player whatever
// lies below the menu: the new player's road, a saved player chosen, or the menu alone as a
// workout leaves it. The start page then lists the profiles and a player can be chosen again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/wpad/wpad_host.h"
#include "tests/support/menu_tool.h"
#include "tests/support/road_script.h"
#include "tests/support/test_support.h"

namespace {

// The road's clicks from the start page up to the body scan, which is stepped over to the workout
// menu (the new player saved on the way).
std::string NewPlayerToTheWorkoutMenu() {
    std::string script = "push STARTPAGE\n";
    for (const WPADScriptEvent& line : road::PageLines()) {
        if (line.page == "P_VSCREEN_PRESENTATION") return script + "push WORKOUT_MENU\n";
        script += "click " + line.element + "\n";
    }
    ADD_FAILURE() << "road.input never reaches the body scan";
    return script;
}

TEST(RoadWorkoutMenu, BackLeadsToTheChoiceOfPlayerWhateverLiesBelow) {
    TempDir dir;
    dir.Write("flash/.keep", "");
    const struct {
        const char* label;
        std::string toTheMenu;
        const char* options;  // more options of fctool menu play
    } cases[] = {
        // The first case saves the player the others choose.
        {"a new player", NewPlayerToTheWorkoutMenu(), ""},
        {"a saved player chosen", "push STARTPAGE\nclick BChoosePlayer\nclick Slot0Button\nclick OK\n", ""},
        {"after a workout", "push WORKOUT_MENU\n", " --profile ANN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dir.Write("s.txt", c.toTheMenu + "print-stack\nclick BBack\nprint-stack\n" +
                               "click BChoosePlayer\nclick Slot0Button\nclick OK\nprint-stack\n");
        const CommandResult play = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                             dir / "flash" + c.options + " --script " + dir / "s.txt"));
        ASSERT_EQ(play.status, 0) << play.err;
        std::vector<std::string> stacks;
        for (const std::string& line : menutool::LinesOf(play.out))
            if (line.rfind("stack: ", 0) == 0) stacks.push_back(line);
        ASSERT_EQ(stacks.size(), 3u) << play.out;
        EXPECT_EQ(stacks[0].rfind("stack: WORKOUT_MENU", 0), 0u) << play.out;
        EXPECT_EQ(stacks[1], "stack: STARTPAGE") << play.out;
        EXPECT_EQ(stacks[2], "stack: WORKOUT_MENU P_LOAD_CONFIRM P_PROFILE_LIST STARTPAGE") << play.out;
    }
}

}  // namespace

namespace {

// The game itself, a saved player ANN chosen, its remote pressing Back on the workout menu: the
// start page comes back alone and its choice of player works. (Back after creating a player is
// played on the way of the new player's run in menuprofile_program_test.cpp, which shares the
// body scan's long road.)
TEST(RoadWorkoutMenuProgram, BackAfterChoosingAPlayerShowsTheStartPageAlone) {
    TempDir work;
    road::SaveProfileImage(work, "ANN", road::NewProfileImage(work, "ANN"));
    const CommandResult r = road::PlayMenus(work,
                                            std::string(road::kChooseFirstPlayer) +
                                                "on page WORKOUT_MENU click BBack after 2\n"
                                                "on page STARTPAGE click BChoosePlayer\n"
                                                "on page P_PROFILE_LIST click Back\n",
                                            2400);
    ASSERT_EQ(r.status, 0) << road::Tail(r.err);
    EXPECT_EQ(r.err.find("fitcoach: frame limit reached while"), std::string::npos) << road::Tail(r.err);
    const size_t menu = r.err.rfind("Menu page: push WORKOUT_MENU\n");
    ASSERT_NE(menu, std::string::npos) << road::Tail(r.err);
    std::vector<std::string> shown = road::ShownPages(r.err, menu);
    ASSERT_FALSE(shown.empty()) << road::Tail(r.err);
    EXPECT_EQ(shown.front().substr(shown.front().rfind(' ') + 1), "WORKOUT_MENU") << road::Tail(r.err);
    shown.erase(shown.begin());
    EXPECT_EQ(shown, (std::vector<std::string>{"STARTPAGE", "P_PROFILE_LIST", "STARTPAGE"})) << road::Tail(r.err);
}

}  // namespace
