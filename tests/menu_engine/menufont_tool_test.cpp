// fctool menu font: a font made beside its pages, dumped and measured as the engine reads it, and
// a damaged file refused with exit status 2 and its reason.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"
#include "tools/lib/mft_writer.h"

namespace {

// The arguments are joined as one command line, so a caller has to quote a text that contains
// spaces.
std::string Tool(const std::string& arguments) { return std::string(FC_FCTOOL) + " menu font " + arguments; }

TEST(MenuFontTool, MakeDumpAndMeasure) {
    TempDir dir;
    CommandResult result = RunCommand(Tool("make " + (dir / "big.mft") + " --px 24 --page 256 --name Big"));
    ASSERT_EQ(result.status, 0) << result.err;
    // An 18-byte TGA header and four bytes for each pixel, uncompressed: 18 + 262,144 = 262,162
    // bytes.
    EXPECT_EQ(ReadFileText(dir / "big_0.tga").size(), 18u + 256 * 256 * 4);
    EXPECT_FALSE(ReadFileText(dir / "big_1.tga").empty()) << "24-pixel glyphs take two 256-pixel pages";

    result = RunCommand(Tool("dump " + (dir / "big.mft")));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("size 24 "), std::string::npos) << result.out;
    // The line end is part of the search, so a longer number or a further block in the list would
    // not match. U+20AC is what brings in block 0x20.
    EXPECT_NE(result.out.find("glyphs 192\n"), std::string::npos);
    EXPECT_NE(result.out.find("U+20AC"), std::string::npos);
    EXPECT_NE(result.out.find("blocks 0x00 0x20\n"), std::string::npos);
    EXPECT_NE(result.out.find("big_1.tga"), std::string::npos);

    // "AV AV AV" at 24 pixels: A 16, V 16, space 8 (DejaVu Sans's hinted advances).
    result = RunCommand(Tool("measure " + (dir / "big.mft") + " 'AV AV AV' --width 40 --wrap"));
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole text is 3 x 32 + 2 x 8 = 112. With 40 units of room "AV " just fits and the next A
    // does not, so each break falls on a space, which is left out of the line's width and text.
    EXPECT_EQ(result.out, "width 112\nline 1 width 32 \"AV\"\nline 2 width 32 \"AV\"\nline 3 width 32 \"AV\"\n");
    // The bytes are UTF-8 for an accented e, a t and the same e; the output must give them back in
    // the same encoding.
    result = RunCommand(Tool("measure " + (dir / "big.mft") + " '\xC3\xA9t\xC3\xA9' --height 48 --tracking 100"));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "width 39");
    EXPECT_NE(result.out.find("\"\xC3\xA9t\xC3\xA9\""), std::string::npos) << result.out;
}

TEST(MenuFontTool, ADamagedFileExits2WithTheReason) {
    TempDir dir;
    mftwriter::File file;
    file.name = "Broken";
    // The length claims far more than the file holds, so the reader has to check it against the
    // bytes that remain before using it.
    file.secondTextLength = 0xFFFFFFFFu;
    const std::vector<uint8_t> bytes = mftwriter::Write(file);
    dir.Write("broken.mft", std::string(bytes.begin(), bytes.end()));
    const CommandResult result = RunCommand(Tool("measure " + (dir / "broken.mft") + " x"));
    EXPECT_EQ(result.status, 2);
    // The message is searched for and not compared whole, since the path in front of the file name
    // differs from run to run.
    EXPECT_NE(result.err.find("broken.mft: its second text passes the end of the file"), std::string::npos) << result.err;
}

}  // namespace
