// fctool menu play on the "road" package that fctool menu write makes: the pointer over the
// buttons raises their enter and leave events in order, the default element is selected, pushes
// and pops move the stack, the picture shows the page; bad script lines and unknown names exit 2
// and say where and which.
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

TEST(MenuPlayTool, ThePointerOverTheRoadButtonsRaisesTheirEventsInOrder) {
    TempDir disc;
    // The play command below loads road.mgb from this directory, so the packages must be written
    // first, and a failure here ends the test.
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    ASSERT_EQ(written.status, 0) << written.err;
    disc.Write("over.script",
               "# over NEXT, over OTHER, then off the page\n"
               "move 300 140\n"
               "move 300 220\n"
               "move 10 10\n"
               "print-selection\n"
               "print-element NEXT\n"
               "push P_SECOND\n"
               "print-stack\n"
               "print-selection\n"
               "pop\n"
               "print-stack\n");
    const std::string png = disc / "road.png";
    const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load road.mgb --push P_MAIN --events --script " +
                                                 (disc / "over.script") + " --png " + png));
    ASSERT_EQ(played.status, 0) << played.err;
    const std::vector<std::string> lines = LinesOf(played.out);
    // The pointer has left both buttons by the time the first selection is printed, so NEXT there
    // is the default selection and does not depend on the pointer. Leaving NEXT (10) must come
    // before entering OTHER (9).
    EXPECT_TRUE(InOrder(lines, {"event NEXT 9", "event NEXT 10", "event OTHER 9", "event OTHER 10", "selection 0: NEXT"}))
        << played.out;
    // The stack is printed with its top first: after the push P_SECOND stands before P_MAIN, and
    // after the pop P_MAIN is alone. Pushing also selects the new page's own default, BACK.
    EXPECT_TRUE(InOrder(lines, {"element NEXT class Focusable state 3", "  widget ButtonInstance", "stack: P_SECOND P_MAIN",
                                "selection 0: BACK", "stack: P_MAIN"}))
        << played.out;

    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(png, rgba, width, height, error)) << error;
    // The probes below index the pixel buffer by this size, so a picture of another size must stop
    // the test here.
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // Each channel bright (1) or dark (0): NEXT, selected, in its selected look (yellow), OTHER
    // in its normal look (light grey).
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // The two button probes are the very points the script moved the pointer to, so this also
    // checks that the picture and the pointer share one coordinate system. The script popped
    // P_SECOND, so P_MAIN is the page shown.
    for (const Probe& probe : {Probe{"NEXT", 300, 140, 1, 1, 0}, Probe{"OTHER", 300, 220, 1, 1, 1},
                               Probe{"between them", 300, 180, 0, 0, 0}, Probe{"off the page", 10, 10, 0, 0, 0}}) {
        // There are four bytes per pixel, stored row by row. For NEXT at (300, 140) the offset is
        // (140 * 640 + 300) * 4 = 359600.
        const uint8_t* p = &rgba[(static_cast<size_t>(probe.y) * width + probe.x) * 4];
        EXPECT_EQ(p[0] > 0x80, probe.r == 1) << probe.what;
        EXPECT_EQ(p[1] > 0x80, probe.g == 1) << probe.what;
        EXPECT_EQ(p[2] > 0x80, probe.b == 1) << probe.what;
    }
}

TEST(MenuPlayTool, BadLinesAndUnknownNamesSayWhereAndWhich) {
    TempDir disc;
    ASSERT_EQ(RunCommand(Tool("write road " + (disc / "road.mgb"))).status, 0);
    struct Row {
        const char* what;
        std::string script;
        std::string push;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"a move without Y", "# a comment\n\nmove 10\n", "P_MAIN", ":3: move needs X and Y"},
        {"an unknown command", "jump\n", "P_MAIN", ":1: unknown command \"jump\""},
        {"a key code that is no number", "key x\n", "P_MAIN", ":1: key needs CODE [CHAR]"},
        {"an unknown page to push", "push P_NONE\n", "P_MAIN", ":1: no page \"P_NONE\" in the loaded packages"},
        {"an unknown element", "print-element P_MAIN/NOPE\n", "P_MAIN", ":1: no element \"NOPE\" on that page"},
        {"an unknown page on the command line", "", "P_NONE", "no page \"P_NONE\" in the loaded packages"},
    };
    for (const Row& row : rows) {
        // The script is written anew under the same name for each row, so a row cannot run the
        // lines of the one before.
        disc.Write("bad.script", row.script);
        const CommandResult played = RunCommand(Tool("play --disc " + disc.Path() + " --load road.mgb --push " + row.push +
                                                     " --script " + (disc / "bad.script")));
        EXPECT_EQ(played.status, 2) << row.what;
        // The message is looked for anywhere in the error output, which leaves the text in front
        // of the line number free.
        EXPECT_NE(played.err.find(row.message), std::string::npos) << row.what << ": " << played.err;
    }
}

}  // namespace
