// fctool menu check and fctool menu font text: packages loaded in order as the menu host loads
// them, one line each with the engine's code; a demo font's text drawn headless through the
// console renderer, white inside the box the measure gives, with bold and underline showing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sdk/host/png.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/mft_writer.h"

namespace {

// The arguments are joined as they stand, so a caller has to quote text that contains spaces.
std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu " + arguments; }

// Copies by range, so zero bytes inside a package are kept.
std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Five packages go through one run: a good one, one with an unregistered action, one that was
// never written, one with a damaged header and one with the extension for XML. Failures do not
// stop the run, since each later package still gets its line.
TEST(MenuCheckTool, LoadsInOrderAndPrintsEachCode) {
    TempDir disc;
    std::vector<uint8_t> minimal;
    std::string names, error;
    ASSERT_TRUE(menuwriter::BuildDemoPackage("minimal", minimal, names, error)) << error;
    disc.Write("data/menus/minimal.mgb", Bytes(minimal));
    std::string damaged = Bytes(minimal);
    damaged[4] = 'A';  // "SORVA"
    disc.Write("data/menus/damaged.mgb", damaged);
    // The bytes are those of the package that loads, so the code 7 comes from the file's name and
    // not from its content.
    disc.Write("data/menus/text.mgm", Bytes(minimal));
    menuwriter::PackageWriter writer("acts");
    menuwriter::Area& area = writer.AddArea("scene", "Area");
    area.caller.hasExecuter = true;
    // Two actions, but only the Jump class draws a warning below; Stop is known to the engine. The
    // warning does not change the package's own code, which stays Success.
    writer.AddAction(area.caller.executer, "jump", "Jump");
    writer.AddAction(area.caller.executer, "halt", "Stop");
    std::vector<uint8_t> acts;
    ASSERT_TRUE(writer.Write(acts, error)) << error;
    disc.Write("data/menus/acts.mgb", Bytes(acts));
    const CommandResult result =
        RunCommand(Tool("check --disc " + disc.Path() +
                        " data/menus/minimal.mgb data/menus/acts.mgb data/menus/none.mgb data/menus/damaged.mgb"
                        " data/menus/text.mgm"));
    // One failed package is enough for status 1, even though the first two loaded.
    EXPECT_EQ(result.status, 1) << result.err;
    char jump[16];
    // The warning names the class by its Id in eight hex digits, so the expected text is built
    // from the writer's Id of the same name.
    std::snprintf(jump, sizeof jump, "0x%08X", writer.Id("Jump"));
    EXPECT_EQ(result.out,
              "data/menus/minimal.mgb: Success (0), unresolved 0, invalid 0\n"
              "data/menus/acts.mgb: Success (0), unresolved 0, invalid 0\n"
              "data/menus/acts.mgb: warning: action class " + std::string(jump) + " is not registered\n"
              "data/menus/none.mgb: Open file failed (2), unresolved 0, invalid 0\n"
              "data/menus/damaged.mgb: Invalid header (4), unresolved 0, invalid 0\n"
              "data/menus/text.mgm: XML support disabled (7), unresolved 0, invalid 0\n");
}

struct Ink {
    // The limits start inside out, at 1048576 and -1, so the first lit pixel sets all four. A
    // picture without ink keeps left greater than right.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int lit = 0;
    bool notWhite = false;
    std::vector<int> litPerRow;
};

Ink InkOf(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    Ink ink;
    EXPECT_TRUE(HostReadPng(path, rgba, w, h, error)) << error;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    ink.litPerRow.assign(static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Four bytes per pixel, rows from the top: in a 640 wide picture the pixel (100, 200)
            // starts at byte 512400. A red value under 128 counts as background, which also drops
            // the faint edges of the glyphs.
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            if (p[0] < 128) continue;
            // Equal channels pass, so the grey of a smoothed edge counts as white and only tinted
            // ink sets the flag.
            ink.notWhite |= p[0] != p[1] || p[1] != p[2];
            ++ink.lit, ++ink.litPerRow[static_cast<size_t>(y)];
            ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST(MenuFontTextTool, DrawsWhiteTextInsideItsBoxWithBoldAndUnderline) {
    TempDir disc;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    std::string error;
    ASSERT_TRUE(mftwriter::BuildDemoMenuFonts("data/menus/fonts", files, error, "sans16")) << error;
    for (const auto& file : files) disc.Write(file.first, Bytes(file.second));
    const std::string font = disc / "data/menus/fonts/sans16.mft";
    // The escapes are the two UTF-8 bytes of an accented e, so the text also goes through decoding
    // beyond ASCII. The single quotes keep its space within one argument.
    const std::string args = " 'Menu \xC3\xA9t\xC3\xA9' --x 100 --y 200 --height 32";

    CommandResult result = RunCommand(Tool("font text " + font + args + " " + (disc / "plain.png")));
    ASSERT_EQ(result.status, 0) << result.err;
    int x = 0, y = 0, w = 0, h = 0;
    // All four numbers must be read, because every check below is measured against this box.
    ASSERT_EQ(std::sscanf(result.out.c_str(), "box %d %d %d %d", &x, &y, &w, &h), 4) << result.out;
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(h, 32);
    const Ink plain = InkOf(disc / "plain.png");
    EXPECT_FALSE(plain.notWhite);
    EXPECT_GT(plain.lit, 200);
    // With y 200 and a height of 32 the ink may use rows 200 to 231.
    EXPECT_GE(plain.left, x);
    EXPECT_LE(plain.right, x + w);
    EXPECT_GE(plain.top, y);
    EXPECT_LT(plain.bottom, y + h);
    EXPECT_GE(plain.right, x + w - 4) << "the ink reaches the box's right side";

    // Bold and underlined, the disc given and the font named from it.
    result = RunCommand(Tool("font text --disc " + disc.Path() + " data/menus/fonts/sans16.mft" + args + " " +
                             (disc / "bold.png") + " --bold --underline"));
    ASSERT_EQ(result.status, 0) << result.err;
    const Ink bold = InkOf(disc / "bold.png");
    // Integer arithmetic: 400 lit pixels in the plain picture would call for more than 500 here.
    EXPECT_GT(bold.lit, plain.lit * 5 / 4) << "bold strokes are wider";
    EXPECT_GE(bold.left, x - 1);
    EXPECT_LE(bold.right, x + w + 2) << "bold's second quad reaches past the advance by its offset";
    EXPECT_LT(bold.bottom, y + h);
    // Looks only at the rows of the box. Letters leave gaps between them, so a row lit over nine
    // tenths of the width can only be the underline.
    const int widest = *std::max_element(bold.litPerRow.begin() + y, bold.litPerRow.begin() + y + h);
    EXPECT_GE(widest, w * 9 / 10) << "the underline spans the line";

    result = RunCommand(Tool("font text " + (disc / "data/menus/fonts/none.mft") + " x " + (disc / "none.png")));
    // A font that cannot be opened gives status 2 and a message on the error stream.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no menu font"), std::string::npos) << result.err;
}

}  // namespace

namespace {

TEST(MenuDumpTool, PrintsThePackageAsLoadedWithNamesFromItsNameFile) {
    TempDir disc;
    menuwriter::PackageWriter writer("scenes");
    menuwriter::Area& page = writer.AddArea("title", "Page");
    page.frameRate = 30;
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    writer.AddAction(page.caller.executer, "halt", "Stop");
    // One event whose list holds action 0, the halt added above; the dump prints it as "event 0:
    // 0".
    page.caller.executer.events = {{0}};
    menuwriter::Element& logo = writer.AddElement(page, "logo", "Placeholder");
    logo.hidden = true;
    // The element already has one keyframe when it is added, so the new one is index 1 and the
    // dump counts two.
    logo.keyframes.emplace_back();
    logo.keyframes[1].frame = 5;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    disc.Write("scenes.mgb", Bytes(bytes));
    // The command names just the package; the tool picks up the names from this neighbour with the
    // added extension.
    disc.Write("scenes.mgb.names", writer.NameFile());
    const CommandResult result = RunCommand(Tool("dump --disc " + disc.Path() + " scenes.mgb"));
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole output is compared, so a change to the wording, order or indent of the dump has to
    // be made here too.
    EXPECT_EQ(result.out,
              "package \"scenes\", display 640 x 480 at 0 0, 1 areas, 0 materials, 0 fonts, 0 font families, no strings, "
              "unresolved 0, invalid 0\n"
              "area Page \"title\", rate 30, box 0 0 0 0\n"
              "  action 0 \"halt\", 0 parameters\n"
              "  event 0: 0\n"
              "  element Element Placeholder \"logo\", hidden, 2 keyframes, RectState\n");
}

}  // namespace
