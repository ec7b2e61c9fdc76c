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
