// fctool menu bake on the demo disc: the start page baked as the host bakes it, its title and
// button over the background in the colour picture and opaque in the alpha picture, the
// background clear in the alpha; a page or package that is not there is named and refused.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

const std::string kCommon = "data/menus/common/Common.mgb";

// The colour of a pixel as 0xRRGGBB.
unsigned int Rgb(const menutool::PngImage& p, int x, int y) {
    const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return (static_cast<unsigned int>(c[0]) << 16) | (static_cast<unsigned int>(c[1]) << 8) | c[2];
}

TEST(HostBake, TheStartPageShowsItsTitleAndButtonOverTheBackground) {
    TempDir out;
    const CommandResult result = RunCommand(menutool::Tool("bake --disc " + DemoDiscPath() + " " + kCommon +
                                                           " STARTPAGE " + out / "c.png " + out / "a.png"));
    ASSERT_EQ(result.status, 0) << result.err;
    const menutool::PngImage colour = menutool::Read(out / "c.png");
    const menutool::PngImage alpha = menutool::Read(out / "a.png");
    ASSERT_EQ(colour.width, 640);
    ASSERT_EQ(colour.height, 480);
    ASSERT_EQ(alpha.width, 640);
    // The title's white letters between rows 100 and 140, none above.
    EXPECT_GT(colour.CountWhite(260, 380, 100, 140), 100);
    EXPECT_EQ(colour.CountWhite(0, 639, 0, 60), 0);
    EXPECT_GT(alpha.CountWhite(260, 380, 100, 140), 100);
    // The button's face (enabled: 0x2C6AB0) left of its label, opaque in the alpha.
    EXPECT_EQ(Rgb(colour, 228, 250), 0x2C6AB0u);
    EXPECT_EQ(Rgb(alpha, 228, 250), 0xFFFFFFu);
    // The background where the page has nothing: blue, darker outside the page's columns, and
    // transparent.
    const unsigned int outside = Rgb(colour, 20, 400), inside = Rgb(colour, 120, 400);
    EXPECT_GT(outside & 0xFF, (outside >> 16) & 0xFF);
    EXPECT_GT(inside & 0xFF, outside & 0xFF);
    EXPECT_EQ(Rgb(alpha, 20, 400), 0u);
    EXPECT_EQ(Rgb(alpha, 120, 400), 0u);
}

TEST(HostBake, AMissingPageOrPackageIsNamed) {
    TempDir out;
    const struct {
        std::string args, message;
    } cases[] = {
        {kCommon + " NOPAGE " + out / "c.png", "no page \"NOPAGE\""},
        {"data/menus/common/Absent.mgb STARTPAGE " + out / "c.png", "data/menus/common/Absent.mgb does not load"},
        {kCommon + " STARTPAGE", "usage:"},
    };
    for (const auto& c : cases) {
        const CommandResult result = RunCommand(menutool::Tool("bake --disc " + DemoDiscPath() + " " + c.args));
        EXPECT_EQ(result.status, 2) << c.args;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

}  // namespace
