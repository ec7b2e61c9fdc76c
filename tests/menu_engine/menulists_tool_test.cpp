// fctool menu play through the lists package that fctool menu write makes: ten items added and
// seven down keys leave item 7 current in the centred window 5..8 and the list's slider at 5 of
// 0..6, the picture shows the scrolled window with item 7 selected; clearing the items resets the
// list and its slider's range; add-item on another widget is a bad line.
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

std::string Fill(int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += "add-item LIST Item_" + std::to_string(i) + "\n";
    return script;
}

TEST(MenuListsTool, SevenDownKeysScrollTheListAndItsSlider) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write all " + disc.Path())).status, 0);
    std::string script = Fill(10);
    for (int i = 0; i < 7; ++i) script += "key 40\n";
    script += "print-element LIST\nprint-element LIST_SL\npng " + (disc / "lists.png") + "\n";
    disc.Write("lists.script", script);
    const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() +
                                                 " --load lists.mgb --push P_LISTS --script " + (disc / "lists.script")));
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    EXPECT_TRUE(Has(lines, "  item 7 first 5 visible 4 count 10")) << played.out;
    EXPECT_TRUE(Has(lines, "  value 5 range 0 6")) << played.out;

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(disc / "lists.png", rgba, width, height, error)) << error;
    // Places of 30 spaced 4 below a 16-high header at (40, 40): item 7 in the third place is the
    // selected (orange) one, item 5 in the first is plain (dark blue).
    EXPECT_EQ(Channels(rgba, width, 230, 140), "110");
    EXPECT_EQ(Channels(rgba, width, 230, 72), "000");
}

TEST(MenuListsTool, ClearingTheItemsResetsTheListAndBadLinesAreNamed) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write lists " + (disc / "lists.mgb"))).status, 0);
    disc.Write("clear.script", Fill(3) + "key 40\nclear-items P_LISTS/LIST\nprint-element LIST\nprint-element LIST_SL\n");
    const CommandResult cleared = RunCommand(Tool("play --disc " + disc.Path() +
                                                  " --load lists.mgb --push P_LISTS --script " + (disc / "clear.script")));
    ASSERT_EQ(cleared.status, 0) << cleared.err;
    const std::vector<std::string> lines = LinesOf(cleared.out);
    EXPECT_TRUE(Has(lines, "  item -1 first 0 visible 0 count 0")) << cleared.out;
    EXPECT_TRUE(Has(lines, "  value 0 range 0 0")) << cleared.out;

    disc.Write("bad.script", "add-item SL text\n");
    const CommandResult bad = RunCommand(Tool("play --disc " + disc.Path() +
                                              " --load lists.mgb --push P_LISTS --script " + (disc / "bad.script")));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("is no list box"), std::string::npos) << bad.err;
}

}  // namespace
