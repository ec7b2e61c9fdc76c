// fctool menu play through the road and timeline packages that fctool menu write makes: hovering,
// pressing and releasing NEXT raises its events and its activation pushes P_SECOND; clicking BACK
// pops it; arrow keys move the selection, the activate key activates and the back key escapes;
// the pictures show each button in the look of its state; a check box click checks and selects
// it (state 11); the timeline page plays from its first keyframe to its last, jumping from frame
// 10 to 15 on its way.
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

TEST(MenuButtonsTool, PressingNextPushesTheSecondPageAndBackPopsIt) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write all " + disc.Path())).status, 0);
    disc.Write("road.script",
               "move 300 140\n"
               "down\n"
               "print-element P_MAIN/NEXT\n"
               "up\n"
               "print-stack\n"
               "print-element P_SECOND/CHECK\n"
               "move 236 196\n"
               "down\n"
               "up\n"
               "print-element P_SECOND/CHECK\n"
               "move 300 110\n"
               "down\n"
               "up\n"
               "print-stack\n");
    const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load road.mgb --push P_MAIN --events --script " +
                                                 (disc / "road.script")));
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    EXPECT_TRUE(InOrder(lines, {"event NEXT 9", "event NEXT 5", "element NEXT class Focusable state 1", "  time 1000",
                                "event NEXT 6", "event NEXT 13", "event P_MAIN 13", "event P_SECOND 11",
                                "stack: P_SECOND P_MAIN"}))
        << played.out;
    EXPECT_TRUE(InOrder(lines, {"element CHECK class Checkable state 0", "  checked 0", "event CHECK 13",
                                "element CHECK class Checkable state 11", "  checked 1", "event BACK 13",
                                "event P_SECOND 12", "stack: P_MAIN"}))
        << played.out;
}

TEST(MenuButtonsTool, KeysMoveTheSelectionActivateAndEscape) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write road " + (disc / "road.mgb"))).status, 0);
    disc.Write("keys.script",
               "key 40\nprint-selection\nkey 38\nprint-selection\n"
               "key 1536\nprint-stack\nkey 1537\nprint-stack\nkey 1536\nprint-stack\n");
    const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load road.mgb --push P_MAIN --events --script " +
                                                 (disc / "keys.script")));
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(InOrder(LinesOf(played.out),
                        {"selection 0: OTHER", "selection 0: NEXT", "event NEXT 13", "stack: P_SECOND P_MAIN", "event BACK 14",
                         "stack: P_SECOND P_MAIN", "event BACK 13", "stack: P_MAIN"}))
        << played.out;
}

TEST(MenuButtonsTool, TheButtonsShowTheLookOfTheirState) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write road " + (disc / "road.mgb"))).status, 0);
    struct Row {
        const char* what;
        std::string script;
        const char* next;   // NEXT's channels
        const char* other;  // OTHER's
    };
    const Row rows[] = {
        {"nothing hovered: NEXT selected (yellow), OTHER normal (light grey)", "", "110", "111"},
        {"NEXT hovered: over and selected (blue)", "move 300 140\n", "001", "111"},
        {"OTHER hovered: over (green)", "move 300 220\n", "110", "010"},
        {"NEXT pressed (red)", "move 300 140\ndown\n", "100", "111"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        disc.Write("look.script", row.script + "print-element NEXT\n");
        const std::string png = disc / "look.png";
        const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load road.mgb --push P_MAIN --script " +
                                                     (disc / "look.script") + " --png " + png));
        ASSERT_EQ(played.status, 0) << played.err;
        const PngImage picture = Read(png);
        ASSERT_EQ(picture.width, 640);
        EXPECT_EQ(Channels(picture.rgba, picture.width, 250, 130), row.next);
        EXPECT_EQ(Channels(picture.rgba, picture.width, 250, 210), row.other);
    }
}

TEST(MenuButtonsTool, TheTimelinePagePlaysToItsLastKeyframe) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write timeline " + (disc / "timeline.mgb"))).status, 0);
    disc.Write("timeline.script", "png " + (disc / "start.png") + "\ntick 950\ntick 100\npng " + (disc / "jumped.png") +
                                      "\ntick 5000\n");
    const std::string png = disc / "end.png";
    const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load timeline.mgb --push P_TIMELINE --events --script " +
                                                 (disc / "timeline.script") + " --png " + png));
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(InOrder(LinesOf(played.out), {"event P_TIMELINE 11", "event P_TIMELINE 15"})) << played.out;
    // K0's box (red, x 60..140) at the start; K20's (blue, x 460..540) at the end.
    const PngImage start = Read(disc / "start.png");
    const PngImage end = Read(png);
    EXPECT_EQ(Channels(start.rgba, start.width, 100, 240), "100");
    EXPECT_EQ(Channels(start.rgba, start.width, 500, 240), "000");
    // Frame 10 jumps to 15: at 1050 ms the box is where 1500 ms puts it (left edge 287, CircleDecel
    // at one half), not where 1050 does (260).
    const PngImage jumped = Read(disc / "jumped.png");
    EXPECT_EQ(Channels(jumped.rgba, jumped.width, 275, 240), "000");
    EXPECT_EQ(Channels(jumped.rgba, jumped.width, 355, 240), "010");
    EXPECT_EQ(Channels(end.rgba, end.width, 100, 240), "000");
    EXPECT_EQ(Channels(end.rgba, end.width, 500, 240), "001");
}

}  // namespace
