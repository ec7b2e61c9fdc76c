// The new player's road through fctool menu play --game on an empty flash folder: from the start
// page through the name, no password, the player data and body weight as they are, the activity
// (its next button refusing until a level is chosen) and the equipment, to the workout menu, which
// offers the new player's physical challenge; the saved slot holds the moderate activity and the
// step alone. Coming back to the equipment page shows its boxes empty, as the flags are.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The lines of each printed element, one string an element.
std::vector<std::string> Blocks(const std::vector<std::string>& lines) {
    std::vector<std::string> blocks;
    for (const std::string& line : lines) {
        if (line.rfind("element ", 0) == 0) blocks.push_back(line);
        else if (!blocks.empty() && line.rfind("  ", 0) == 0) blocks.back() += "\n" + line;
    }
    return blocks;
}

TEST(GameButtonsPlay, ANewPlayerChoosesActivityAndEquipmentAndIsSavedWithThem) {
    TempDir dir;
    dir.Write("flash/.keep", "");
    dir.Write("s.txt",
              "push STARTPAGE\nclick BNewPlayer\nclick KeyA\nclick KeyN\nclick KeyN\nclick OK\n"
              "click BSkipPassword\nclick OK\nclick OK\n"
              // Next refuses until a level is chosen; the last level clicked is the one kept.
              "print-element Next_Button\nclick Next_Button\nclick Active_Button\nclick Moderate_Button\n"
              "print-element Active_Button\nprint-element Moderate_Button\n"
              "print-element Next_Button\nclick Next_Button\n"
              // The step twice and the hand weights toggled back: the step alone stays.
              "click BStep\nclick BHandWeights\nclick BHandWeights\nprint-element BStep\n"
              "click Next_Button\n"
              // The body scan and the body-part page (which needs a pick on the model) stepped over.
              "push WORKOUT_MENU\ntext PlayerName\n"
              "print-element BPhysical\nprint-element BExtraWorkout\n"
              // Back on the equipment page, its boxes are as empty as the flags.
              "push P_EQUIPMENT\nprint-element BStep\n");
    const CommandResult play = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                         dir / "flash" + " --script " + dir / "s.txt"));
    ASSERT_EQ(play.status, 0) << play.err;
    const std::vector<std::string> lines = menutool::LinesOf(play.out);
    EXPECT_TRUE(menutool::InOrder(lines, {"push P_NAME", "push P_PASSWORD_CHOICE", "push P_PLAYER_DATA",
                                          "pop P_PLAYER_DATA", "push P_BODY_WEIGHT", "pop P_BODY_WEIGHT",
                                          "push P_ACTIVITY", "pop P_ACTIVITY", "push P_EQUIPMENT", "pop P_EQUIPMENT",
                                          "push P_VSCREEN_PRESENTATION", "push WORKOUT_MENU", "text PlayerName: ANN", "push P_EQUIPMENT"}))
        << play.out;
    // The first click on Next went nowhere: the page came once on the road, once pushed.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "push P_EQUIPMENT"), 2) << play.out;
    // Each printed element with the line it has, in the script's order.
    const struct {
        const char* element;
        const char* line;
    } printed[] = {{"Next_Button", "enabled 0"},   {"Active_Button", "checked 0"}, {"Moderate_Button", "checked 1"},
                   {"Next_Button", "enabled 1"},   {"BStep", "checked 1"},         {"BPhysical", "enabled 1"},
                   {"BExtraWorkout", "enabled 0"}, {"BStep", "checked 0"}};
    const std::vector<std::string> blocks = Blocks(lines);
    ASSERT_EQ(blocks.size(), std::size(printed)) << play.out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].rfind(std::string("element ") + printed[i].element + " ", 0), 0u) << blocks[i];
        EXPECT_NE(blocks[i].find(printed[i].line), std::string::npos) << blocks[i];
    }

    const CommandResult profile = RunCommand(std::string(FC_FCTOOL) + " profile " + dir / "flash/slot_0_0.sav");
    ASSERT_EQ(profile.status, 0) << profile.err;
    EXPECT_NE(profile.out.find("name: \"ANN\"\n"), std::string::npos) << profile.out;
    EXPECT_NE(profile.out.find("activity level: 1\n"), std::string::npos) << profile.out;
    EXPECT_NE(profile.out.find("equipment: heart monitor no, stability ball no, step yes, hand weights no\n"),
              std::string::npos)
        << profile.out;
}

}  // namespace
