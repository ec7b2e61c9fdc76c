// The engine's strings on the engine's allocator, their conversions between the two widths,
// file-name helpers, line counts, formatting into the shared buffer, and the packed colour.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/core/stringutil.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::BasicString;
using sorvo::StringUtil;
// Runs the engine's strings and StringUtil mostly through tables of inputs and expected results.
// Tests that create engine strings construct a MenuTestHeap first, so it outlives the strings and
// can count their blocks. The Latin-1 conversions are also compared with iconv as an independent
// reference. Formatting and colours need no such heap: one writes to a shared buffer, the other
// packs four bytes into an integer.
typedef BasicString<unsigned short> WString;

// The length comes from the list and not from a terminating 0, and units outside ASCII can be
// written as plain numbers.
WString Units(std::initializer_list<unsigned short> units) { return WString(units.begin(), units.end()); }

TEST(MenuStrings, LiveOnTheEngineHeap) {
    MenuTestHeap heap;
    {
        BasicString<char> name("a name long enough to need a block of its own");
        WString text(40, 'x');
        // Each string is too long for its own room and holds one block. The appending and
        // reassigning that follow must give back whatever blocks they replace, or the count would
        // not return to 0.
        EXPECT_EQ(heap.LiveBlocks(), 2u);
        name += " and more";
        text = WString(3, 'y') + text;
        EXPECT_EQ(name.substr(0, 6), "a name");
        EXPECT_EQ(text.size(), 43u);
    }
    EXPECT_EQ(heap.LiveBlocks(), 0u);
    EXPECT_EQ(heap.BadFrees(), 0);
}

TEST(MenuStrings, AStringWithoutMemoryStopsTheProgram) {
    // The statement runs in a child process, so ending the program does not end the test run. The
    // size in the message is 100 units plus a terminator, at 2 bytes each: 202.
    EXPECT_EXIT(
        {
            MenuTestHeap heap;
            heap.RefuseFrom(1);
            WString text(100, 'x');
        },
        ::testing::ExitedWithCode(3), "Menu engine: out of memory \\(202 bytes\\)");
}

TEST(MenuStrings, UnitsNarrowAsLatin1AndAboveItTo127) {
    MenuTestHeap heap;
    struct Row {
        unsigned short unit;
        unsigned char byte;
    };
    // 0xFF is the last unit that keeps its value and 0x100 the first that becomes 127.
    const Row rows[] = {{0x41, 0x41}, {0xE9, 0xE9}, {0xFF, 0xFF}, {0x100, 127}, {0x20AC, 127}, {0xFFFF, 127}};
    for (const Row& row : rows) {
        // The letters on both sides show that one unit gives exactly one byte and that its
        // neighbours are untouched.
        const WString text = Units({0x61, row.unit, 0x62});
        const BasicString<char> narrow = StringUtil::ToAnsi(text);
        ASSERT_EQ(narrow.size(), 3u) << row.unit;
        EXPECT_EQ(static_cast<unsigned char>(narrow[1]), row.byte) << row.unit;
        EXPECT_EQ(StringUtil::ToAnsi(text.c_str()), narrow) << "the zero-terminated form agrees";
    }
    const unsigned short cut[] = {0x61, 0, 0x62};
    EXPECT_EQ(StringUtil::ToAnsi(cut), "a") << "a buffer counts up to its first 0";
    EXPECT_EQ(StringUtil::ToAnsi(static_cast<const unsigned short*>(nullptr)), "");
}

// Each byte 1 to 255 against the system's own ISO-8859-1 to UTF-16 converter, both ways.
TEST(MenuStrings, ConversionsAgreeWithTheSystemsLatin1Converter) {
    MenuTestHeap heap;
    // Naming the byte order keeps iconv from writing a byte order mark, so the first two output
    // bytes are the character itself, low byte first. For 0xE9 they are E9 00, which combine to
    // 0x00E9.
    iconv_t widen = iconv_open("UTF-16LE", "ISO-8859-1");
    iconv_t narrow = iconv_open("ISO-8859-1", "UTF-16LE");
    ASSERT_NE(widen, reinterpret_cast<iconv_t>(-1));
    ASSERT_NE(narrow, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        unsigned char out[4] = {};
        // iconv moves these pointers and lowers the counts as it works, so they are set afresh
        // before each call.
        char* pin = in;
        char* pout = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(widen, &pin, &inLeft, &pout, &outLeft), static_cast<size_t>(-1)) << b;
        const unsigned short expected = static_cast<unsigned short>(out[0] | out[1] << 8);
        EXPECT_EQ(StringUtil::ToUnicode(static_cast<char>(b)), expected) << b;

        unsigned char wide[2] = {static_cast<unsigned char>(expected), static_cast<unsigned char>(expected >> 8)};
        char back[2] = {};
        pin = reinterpret_cast<char*>(wide);
        pout = back;
        inLeft = 2;
        outLeft = sizeof back;
        ASSERT_NE(iconv(narrow, &pin, &inLeft, &pout, &outLeft), static_cast<size_t>(-1)) << b;
        EXPECT_EQ(StringUtil::ToAnsi(expected), back[0]) << b;
        // A 0 byte would end the text at once, so byte 0 goes only through the single-character
        // conversions.
        if (b) {
            const char text[2] = {static_cast<char>(b), 0};
            EXPECT_EQ(StringUtil::ToUnicode(text), WString(1, expected)) << b;
            EXPECT_EQ(StringUtil::ToUnicode(BasicString<char>(text)), WString(1, expected)) << b;
        }
    }
    iconv_close(widen);
    iconv_close(narrow);
    const unsigned short copy[] = {0x20AC, 0x41, 0};
    EXPECT_EQ(StringUtil::ToUnicode(copy), Units({0x20AC, 0x41})) << "16-bit text is copied unit for unit";
}

TEST(MenuStrings, FileNameExtensionsAndSlashes) {
    MenuTestHeap heap;
    struct Row {
        const char* name;
        const char* extension;
        const char* stripped;
        size_t lastSlash;
    };
    const size_t none = BasicString<char>::npos;
    // FindExtension returns what follows the last dot anywhere in the name, while StripExtension
    // cuts only at a dot after the last slash. In "data.v2/readme" the dot is at 4 and the slash
    // at 7, so the extension reads "v2/readme" but nothing is stripped. Both kinds of slash count,
    // and the later one wins.
    const Row rows[] = {
        {"menus/InGame.mgb", "mgb", "menus/InGame", 5},
        {"noextension", "", "noextension", none},
        {"data.v2/readme", "v2/readme", "data.v2/readme", 7},  // a dot only in the folder
        {"data.v2\\readme", "v2\\readme", "data.v2\\readme", 7},
        {"a\\b/c.d.tga", "tga", "a\\b/c.d", 3},
        {"a/b\\c.tga", "tga", "a/b\\c", 3},
        {"trailing.", "", "trailing", none},
        {"", "", "", none},
    };
    for (const Row& row : rows) {
        const BasicString<char> name(row.name);
        EXPECT_STREQ(StringUtil::FindExtension(name), row.extension) << row.name;
        // The old content shows that the output is replaced, even when there is nothing to strip.
        BasicString<char> out("previous");
        StringUtil::StripExtension(name, out);
        EXPECT_EQ(out, row.stripped) << row.name;
        EXPECT_EQ(StringUtil::FindLastSlash(name), row.lastSlash) << row.name;
    }
}

TEST(MenuStrings, LineCountsTakeTheAskedLineOnly) {
    MenuTestHeap heap;
    // "ab\ncde\r\n\n fg" with a soft break (1) before the last word
    const WString text = Units({'a', 'b', 10, 'c', 'd', 'e', 13, 10, 10, ' ', 'f', 1, 'g'});
    struct Row {
        int line;
        int count;
    };
    const Row rows[] = {{-1, 0}, {0, 2}, {1, 3}, {2, 0}, {3, 0}, {4, 2}, {5, 1}, {6, 0}};
    for (const Row& row : rows) EXPECT_EQ(StringUtil::GetNbCharInLine(text.c_str(), row.line), row.count) << row.line;
    EXPECT_EQ(StringUtil::GetNbCharInLine(nullptr, 0), 0);
    EXPECT_EQ(StringUtil::StringLength(text.c_str()), text.size());
    EXPECT_EQ(StringUtil::StringLength(nullptr), 0u);
}

TEST(MenuStrings, FormattingIsCutAtItsBuffer) {
    const std::string longText(10000, 'z');
    // The buffer holds 8191 characters and the terminator, so the tail of the text and the "!" are
    // lost.
    const char* out = StringUtil::FormatString("%s!", longText.c_str());
    EXPECT_EQ(std::string(out).size(), 8191u);
    EXPECT_EQ(std::string(out), longText.substr(0, 8191));
    // This call overwrites the text that out points to. A caller who needs a result for longer
    // must copy it before formatting again.
    EXPECT_EQ(out, StringUtil::FormatString("%d-%s", 42, "x")) << "one shared buffer";
    EXPECT_STREQ(out, "42-x");
}

TEST(MenuColors, PackAlphaBlueGreenRedHighToLow) {
    struct Row {
        unsigned int value;
        unsigned char alpha, blue, green, red;
    };
    // The last row has four different bytes, so any two channels read in the wrong order would
    // show.
    const Row rows[] = {{0x80FF0000u, 128, 255, 0, 0}, {0x000000FFu, 0, 0, 0, 255}, {0x12345678u, 0x12, 0x34, 0x56, 0x78}};
    for (const Row& row : rows) {
        const sorvo::ScreenColor color(row.value);
        EXPECT_EQ(color.GetAlpha(), row.alpha) << std::hex << row.value;
        EXPECT_EQ(color.GetBlue(), row.blue) << std::hex << row.value;
        EXPECT_EQ(color.GetGreen(), row.green) << std::hex << row.value;
        EXPECT_EQ(color.GetRed(), row.red) << std::hex << row.value;
        EXPECT_EQ(color.GetValue(), row.value);
    }
    sorvo::ScreenColor color(0x80FF0000u);
    // Red replaces the lowest byte and green the one above it, while 80FF, the alpha and blue,
    // must stay as it was.
    color.SetRed(0x11);
    color.SetGreen(0x22);
    EXPECT_EQ(color.GetValue(), 0x80FF2211u);
}

}  // namespace
