// `fctool bodypick` on the demo disc: the pointer on the middle of the drawn body finds a part,
// which the picture shows in its over colour; a click selects it; a quarter turn's ticks; a bad
// pointer is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace {

TEST(BodyPickTool, ThePointerOnTheBodyLightsAPartAndAClickSelectsIt) {
    TempDir dir;
    const std::string tool = std::string(FC_FCTOOL) + " bodypick --disc " + DemoDiscPath();
    const CommandResult r =
        RunCommand(tool + " --pointer 330,215 --pointer 10,10 --pointer 330,215 --png " + dir.Path() + "/over.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Couldn't"), std::string::npos) << r.err;
    EXPECT_EQ(r.out,
              "tick 1 over breasts selected - sounds BS_rollover\n"
              "tick 2 over - selected - sounds -\n"
              "tick 3 over breasts selected - sounds -\n");

    // The picture after the last tick shows the breasts' over colour (magenta) on the chest.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(dir.Path() + "/over.png", rgba, width, height, error)) << error;
    int magenta = 0;
    for (int y = 190; y < 240; ++y)
        for (int x = 290; x < 350; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            magenta += p[0] > 150 && p[1] < 120 && p[2] > 150;
        }
    EXPECT_GT(magenta, 100);

    // A click selects; a quarter turn backwards ticks until it ends at 270.
    const CommandResult c = RunCommand(tool + " --pointer 330,215:click --pointer 330,215:click --pointer 312,300 --rotate -");
    ASSERT_EQ(c.status, 0) << c.err;
    const std::string clicks =
        "tick 1 over breasts selected breasts sounds BS_click\n"
        "tick 2 over breasts selected breasts sounds -\n"
        "tick 3 over legs selected breasts sounds BS_rollover\n";
    EXPECT_EQ(c.out.substr(0, clicks.size()), clicks) << c.out;
    std::vector<int> angles;
    for (size_t at = c.out.find("angle "); at != std::string::npos; at = c.out.find("angle ", at + 1))
        angles.push_back(std::stoi(c.out.substr(at + 6)));
    EXPECT_EQ(angles, (std::vector<int>{345, 330, 315, 300, 283, 275, 271, 270}));
    EXPECT_NE(c.out.find("tick 11 "), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("tick 12 "), std::string::npos) << c.out;

    EXPECT_EQ(RunCommand(tool + " --pointer 3,4:tap").status, 2);
}

}  // namespace
