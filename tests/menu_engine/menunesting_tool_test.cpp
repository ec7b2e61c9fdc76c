// fctool menu play through the nesting package that fctool menu write makes: the down key enters
// the page instance on its default focus for down, moves inside it and leaves it at the bottom;
// the instance without an enabled inner element looks disabled and is skipped; the pointer over
// an inner button reaches it through the instance; the picture shows the inner page inside the
// outer one; a click on an inner button selects the path to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

using namespace menutool;

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0) kept.push_back(line);
    return kept;
}

CommandResult Play(TempDir& disc, const std::string& script, const std::string& options) {
    EXPECT_EQ(RunCommand(Tool("write all " + disc.Path())).status, 0);
    disc.Write("nesting.script", script);
    return RunCommand(Tool("play --disc " + disc.Path() + " --load nesting.mgb --push P_OUTER " + options +
                           " --script " + (disc / "nesting.script")));
}

TEST(MenuNestingTool, TheDownKeyGoesIntoThroughAndOutOfTheInnerPage) {
    TempDir disc;
    const CommandResult played = Play(disc,
                                      "print-selection\n"
                                      "key 40\nprint-selection\n"
                                      "key 40\nprint-selection\n"
                                      "key 40\nprint-selection\n"
                                      "key 40\nprint-selection\n"
                                      "key 38\nprint-selection\n"
                                      "print-element PI_EMPTY\n",
                                      "");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    EXPECT_EQ(Starting(lines, "selection"),
              (std::vector<std::string>{"selection 0: TOP", "selection 0: PI > IN_B", "selection 0: PI > IN_C",
                                        "selection 0: BOTTOM", "selection 0: BOTTOM", "selection 0: PI > IN_A"}))
        << "the empty instance is skipped; coming up, the inner default element";
    EXPECT_EQ(Starting(lines, "element"), (std::vector<std::string>{"element PI_EMPTY class PageFocusable state 2"}));
}

TEST(MenuNestingTool, ThePointerReachesAnInnerButtonAndThePictureShowsTheInnerPage) {
    TempDir disc;
    const CommandResult played = Play(disc,
                                      "key 40\nkey 40\n"
                                      "move 300 170\n"
                                      // the instance shows its own copy of P_INNER (Id 522629775)
                                      "print-element 522629775_copy/IN_B\n"
                                      "png " + (disc / "nesting.png") + "\n"
                                      "move 300 130\ndown\nup\nprint-selection\n",
                                      "--events");
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    std::vector<std::string> entered;
    for (const std::string& line : Starting(lines, "event IN_"))
        if (line.size() > 2 && line.compare(line.size() - 2, 2, " 9") == 0) entered.push_back(line);
    EXPECT_EQ(entered, (std::vector<std::string>{"event IN_B 9", "event IN_A 9"})) << "the move, then the click";
    EXPECT_EQ(Starting(lines, "element"), (std::vector<std::string>{"element IN_B class Focusable state 4"}))
        << "hovered, not selected";
    EXPECT_EQ(Starting(lines, "selection"), (std::vector<std::string>{"selection 0: PI > IN_A"})) << "a click selects the path";

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(disc / "nesting.png", rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    struct Spot {
        const char* what;
        int x, y;
        std::vector<int> rgb;  // within 24 of each channel
    };
    const std::vector<Spot> spots = {
        {"the inner page's backdrop inside the outer page", 205, 105, {0x20, 0x40, 0x80}},
        {"IN_A enabled (white)", 300, 130, {0xF0, 0xF0, 0xF0}},
        {"IN_B hovered (green)", 300, 175, {0x20, 0xC0, 0x20}},
        {"IN_C selected (yellow)", 300, 220, {0xE0, 0xE0, 0x20}},
        {"TOP enabled", 300, 60, {0xF0, 0xF0, 0xF0}},
        {"nothing beside the instance", 150, 175, {0, 0, 0}},
    };
    for (const Spot& spot : spots) {
        const std::vector<int> got = pixel(spot.x, spot.y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], spot.rgb[c], 24) << spot.what << " channel " << c;
    }
}

}  // namespace
