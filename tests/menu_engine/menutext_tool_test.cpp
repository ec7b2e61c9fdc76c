// fctool menu write text and render: the text package's page drawn in the DejaVu menu font, each
// text where the package puts it (alignments, justified, wrapped, clipped, cut, shadowed, spaced,
// from the string table, auto-sized, scrolled), told by where its lit pixels are and are not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"

namespace menutext_tool_test {

namespace {

// The "menu" command is already in front, so callers pass only the subcommand and its arguments.
std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu " + arguments; }

// One expectation about a rectangle of the rendered page: which kind of pixel to count, and
// whether there must be some or none.
struct Region {
    const char* what;
    int x0, y0, x1, y1;  // x1 and y1 excluded
    bool dark;           // count shadow pixels (all channels below 0x20) instead of lit ones
    bool any;            // some pixels expected, or none
};

// Lit: every channel at least 0xA0 (the white glyphs; the panels are darker).
int Count(const std::vector<uint8_t>& rgba, int width, const Region& r) {
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            // Four bytes a pixel, row after row: pixel (20, 20) of a page 640 wide starts at byte
            // (20 x 640 + 20) x 4 = 51280. Nothing checks the bounds, so a region has to lie
            // inside the image.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Values from 0x20 up to 0x9F are neither lit nor dark, so a panel or a blended glyph
            // edge in that range counts for neither side.
            const bool lit = p[0] >= 0xA0 && p[1] >= 0xA0 && p[2] >= 0xA0;
            const bool dark = p[0] < 0x20 && p[1] < 0x20 && p[2] < 0x20;
            if (r.dark ? dark : lit) ++n;
        }
    return n;
}

TEST(MenuTextTool, ThePageShowsEveryTextWhereThePackagePutsIt) {
    TempDir disc;
    // The whole set is written into the temporary directory, which then serves as the disc the
    // page is rendered from.
    const CommandResult written = RunCommand(Tool("write all " + disc.Path()));
    ASSERT_EQ(written.status, 0) << written.err;
    const std::string png = disc / "text.png";
    const CommandResult drawn = RunCommand(Tool("render --disc " + disc.Path() + " --load text.mgb --area P_TEXT --png " + png));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(png, rgba, width, height, error)) << error;
    // The size is asserted and not just expected, because the regions below are absolute
    // coordinates that reach x = 640, and Count would read past a smaller image.
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    // Most texts have a region that must show pixels and another that must stay empty. The empty
    // one proves placement only together with its partner, since a text that was not drawn at all
    // would pass it too. For the leading, the first line starts at 352 and the second at 352 + 32
    // = 384, with the rows from 374 to 382 empty between them.
    const Region regions[] = {
        {"LEFT: at the box's left", 20, 20, 60, 44, false, true},
        {"LEFT: not at its right", 200, 20, 300, 44, false, false},
        {"CENTER: in the middle", 140, 52, 180, 76, false, true},
        {"CENTER: not at the left", 20, 52, 80, 76, false, false},
        {"CENTER: not at the right", 240, 52, 300, 76, false, false},
        {"RIGHT: at the box's right", 260, 84, 300, 108, false, true},
        {"RIGHT: not at its left", 20, 84, 160, 108, false, false},
        {"JUSTIFY: the first wrapped line at both edges (left)", 20, 116, 30, 136, false, true},
        {"JUSTIFY: the first wrapped line at both edges (right)", 286, 116, 300, 136, false, true},
        {"JUSTIFY: the second wrapped line at the right edge", 286, 136, 300, 156, false, true},
        {"JUSTIFY: the last line not stretched", 260, 156, 300, 176, false, false},
        {"centred both ways", 100, 222, 220, 242, false, true},
        {"centred both ways: nothing above", 20, 208, 300, 219, false, false},
        {"centred both ways: nothing below", 20, 245, 300, 256, false, false},
        {"BOTTOM: at the box's bottom right", 200, 292, 300, 312, false, true},
        {"BOTTOM: nothing at its top", 20, 264, 300, 288, false, false},
        {"the shadow, black, down and right", 20, 322, 160, 344, true, true},
        {"the shadowed text over it", 20, 320, 160, 344, false, true},
        {"tracking: the first line", 20, 352, 170, 372, false, true},
        {"leading: the second line 32 below", 20, 384, 110, 404, false, true},
        {"leading: nothing between the lines", 20, 374, 300, 383, false, false},
        {"wrapped: a third line", 340, 60, 420, 80, false, true},
        {"wrapped: nothing past the box", 621, 20, 640, 100, false, false},
        {"clipped: the second line", 340, 128, 400, 148, false, true},
        {"clipped: no third line", 340, 150, 620, 157, false, false},
        {"ellipsis: the dots at the box's end", 520, 158, 560, 182, false, true},
        {"ellipsis: nothing past the box", 561, 158, 620, 182, false, false},
        {"\"Back\" from the string table", 340, 190, 380, 214, false, true},
        {"\"Zo\xC3\xAB\" from the string table", 340, 222, 375, 246, false, true},
        {"the emoji: a unit the font lacks shows nothing", 376, 222, 620, 246, false, false},
        {"the auto-sized title, drawn only in a fitted box (it clips)", 460, 262, 500, 282, false, true},
        {"the auto-sized own string, fitted as the package loads", 460, 372, 500, 392, false, true},
        {"scrolled: line 2 at the box's top", 340, 300, 460, 320, false, true},
        {"scrolled: line 1 not above the box", 340, 284, 620, 299, false, false},
        {"scrolled: line 4 not below the box", 340, 341, 620, 360, false, false},
    };
    // A failing region does not end the loop, so one run names every text that is out of place.
    for (const Region& region : regions) {
        const int n = Count(rgba, width, region);
        if (region.any)
            EXPECT_GT(n, 0) << region.what;
        else
            EXPECT_EQ(n, 0) << region.what;
    }
}

TEST(MenuTextTool, WritingTheTextPackageAlonePutsItsFontBesideIt) {
    TempDir disc;
    // With a single package the argument is the file to write, not a directory as with "write
    // all". The names file and the fonts directory are then looked for beside that file.
    const CommandResult written = RunCommand(Tool("write text " + (disc / "text.mgb")));
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_FALSE(ReadFileText(disc / "text.mgb.names").empty());
    EXPECT_FALSE(ReadFileText(disc / "fonts/sans16.mft").empty());
    // The check runs on a disc that holds only what the command above wrote. The count of 0
    // unresolved references therefore shows that the package finds all it refers to there.
    const CommandResult checked = RunCommand(Tool("check --disc " + disc.Path() + " text.mgb"));
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, "text.mgb: Success (0), unresolved 0, invalid 0\n");
}

}  // namespace

}  // namespace menutext_tool_test
