// The demo disc's front-end texts are readable: each page drawn by fctool menu render over what lies
// behind it in the game (the menu set's light grey behind the start page, the panel's dark blue
// behind the others), a text's brightest or darkest pixel stands at 4.5:1 or more against its
// box's median (its background).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/menu_tool.h"
#include "tests/support/test_support.h"

namespace {

// The text of the box (its brightest or its darkest pixel, whichever stands out more) against the
// box's median, as a contrast ratio.
double Contrast(const menutool::PngImage& picture, int x0, int y0, int x1, int y1) {
    std::vector<double> values;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) values.push_back(RelativeLuminance(&picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4]));
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2] + 0.05;
    return std::max((values.back() + 0.05) / median, median / (values.front() + 0.05));
}

TEST(MenuContrastTool, EveryTextStandsOutFromWhatLiesBehindIt) {
    TempDir dir;
    const CommandResult extracted = RunCommand(std::string(FC_FCTOOL) + " pak extract " + DemoDiscPath() +
                                               "/en/data/menus/menus.pak " + dir / "files");
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    const struct {
        const char* page;
        std::vector<std::string> packages;  // loaded in order
        const char* background;
        const char* text;
        int x0, y0, x1, y1;
    } cases[] = {
        {"STARTPAGE", {"common"}, "A6A6A6", "the title", 260, 100, 380, 140},
        {"STARTPAGE", {"common"}, "A6A6A6", "a button's label", 240, 250, 400, 278},
        {"P_PROFILE_LIST", {"common", "profile"}, "1A2A44", "the title", 100, 10, 540, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ": " + c.text);
        std::string loads;
        for (const std::string& package : c.packages) loads += " --load common/" + package + ".mgb";
        const std::string png = dir / (std::string(c.page) + ".png");
        const CommandResult drawn = RunCommand(menutool::Tool("render --disc " + dir / "files/data/menus" + loads +
                                                              " --area " + c.page + " --at 2000 --background " +
                                                              c.background + " --png " + png));
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        EXPECT_GE(Contrast(menutool::Read(png), c.x0, c.y0, c.x1, c.y1), 4.5);
    }
}

}  // namespace
