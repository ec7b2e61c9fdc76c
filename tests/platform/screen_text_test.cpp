// Text of the screen layer: block layout, boxes, backgrounds, justification, the queue, cut
// texts, the ROM font's glyphs and measures, and the system-message screens' golden pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/demo/demo.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "tests/support/golden.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"

namespace {

// A message drawn in red gets a red box behind its glyphs, so the tests find where a text was
// placed by looking for red pixels in the frame.
constexpr GXColor kRed = {255, 0, 0, 255};
// Opaque white is the one colour here that is drawn without a box, so a search for red finds
// nothing and only the glyphs show.
constexpr GXColor kWhite = {255, 255, 255, 255};

class ScreenText : public ::testing::Test {
protected:
    // Font size, ROM font size and the frame are global and the tests below change them, so each
    // test starts from size 0, size 24 and a black frame. The clear comes last, after the screen
    // layer is set up.
    void SetUp() override {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the test's own allocations use the C library
        GXHostSetThreads(1);
        RVL_Screen::Init();
        RVL_Screen::SetFontSize(0);
        DEMOSetROMFontSize(24);
        RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    }
    void TearDown() override { GXHostSetThreads(0); }
    int W() const { return RVL_RenderMode::s_pgxRMode->fbWidth; }
    int H() const { return RVL_RenderMode::s_pgxRMode->efbHeight; }
    // Reads the whole frame back as four bytes per pixel, row after row, so pixel (x, y) starts at
    // (y * W() + x) * 4. Each call is a fresh copy; drawing after it is not seen.
    std::vector<u8> Frame() {
        std::vector<u8> rgba(static_cast<size_t>(W()) * H() * 4);
        GXHostReadEfb(0, 0, W(), H(), rgba.data(), nullptr);
        return rgba;
    }
    // The limits leave room for rounding in the drawing: 255, 0, 0 passes, while white fails on
    // its green and blue and black on its red.
    static bool Red(const u8* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    // One channel above 40 is enough, so a red box counts as ink too. Tests that want only glyphs
    // need a black box or none.
    static bool Ink(const u8* p) { return p[0] > 40 || p[1] > 40 || p[2] > 40; }
    // First rows of the runs of rows holding background (red) pixels.
    std::vector<int> BackgroundRuns() {
        // One frame is read for all rows, and each row stops at its first red pixel. Two boxes
        // count as two runs only if at least one row without red lies between them, which holds
        // for boxes 24 high set 32 apart.
        const std::vector<u8> f = Frame();
        std::vector<int> starts;
        bool inRun = false;
        for (int y = 0; y < H(); ++y) {
            bool red = false;
            for (int x = 0; x < W() && !red; ++x) red = Red(&f[(static_cast<size_t>(y) * W() + x) * 4]);
            // Only the change from a row without red to one with red is noted: red rows 208 to 231
            // give the single entry 208.
            if (red && !inRun) starts.push_back(y);
            inRun = red;
        }
        return starts;
    }
    // The bounds of the pixels matching a test; false when none does.
    template <typename Test>
    bool Bounds(Test test, int& x0, int& y0, int& x1, int& y1) {
        const std::vector<u8> f = Frame();
        // The start values lie outside any frame, so the first match replaces all four. Without a
        // match x1 stays -1, which is what the return value tests. The bounds are inclusive, hence
        // the + 1 wherever a width or height is taken from them.
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (test(&f[(static_cast<size_t>(y) * W() + x) * 4])) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return x1 >= 0;
    }
};

// A block of n lines starts at (H() - 32 * n) / 2; with 480 rows three lines start at 192, 224 and
// 256. The seven-line text shows that lines after the fifth are dropped and the block is centred
// as five. A trailing line feed adds no line, and an empty text draws no box.
TEST_F(ScreenText, BlocksOfLinesAreCentred32PixelsApart) {
    const struct {
        const char* text;
        std::vector<int> runs;
    } cases[] = {
        {"one\ntwo\nthree", {(H() - 96) / 2, (H() - 96) / 2 + 32, (H() - 96) / 2 + 64}},
        {"1\n2\n3\n4\n5\n6\n7", {(H() - 160) / 2, (H() - 160) / 2 + 32, (H() - 160) / 2 + 64,
                                 (H() - 160) / 2 + 96, (H() - 160) / 2 + 128}},
        {"no line feed", {(H() - 32) / 2}},
        {"trailing line feed\n", {(H() - 32) / 2}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Without this clear the boxes of the case before would still be in the frame and would be
        // counted as runs.
        RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
        RVL_Screen::DrawMessage(kRed, "%s", c.text);
        EXPECT_EQ(BackgroundRuns(), c.runs) << c.text;
    }
    // Each line is centred on its own box.
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    RVL_Screen::DrawMessage(kRed, "%s", "centre");
    int x0, y0, x1, y1;
    ASSERT_TRUE(Bounds(Red, x0, y0, x1, y1));
    // The box must be exactly as large as the ROM font's measures say, and an odd remainder is
    // dropped when it is centred: a width of 101 in 640 columns would start at 269, not 270.
    const int w = DEMOGetRFTextWidth("centre");
    EXPECT_EQ(x0, (W() - w) / 2);
    EXPECT_EQ(x1 - x0 + 1, w);
    EXPECT_EQ(y1 - y0 + 1, DEMOGetRFTextHeight("centre"));
}

TEST_F(ScreenText, NullLinesAreSkipped) {
    // A null neither takes up a row nor ends the list: "b" is drawn although a null stands before
    // it. Two texts out of five pointers give a block of 64 rows, starting at 208 in a frame of
    // 480.
    RVL_Screen::DrawMessage("a", nullptr, "b", nullptr, nullptr, kRed);
    EXPECT_EQ(BackgroundRuns(), (std::vector<int>{(H() - 64) / 2, (H() - 64) / 2 + 32}));
}

TEST_F(ScreenText, JustificationPlacesTheBoxAgainstX) {
    // The width is odd on purpose for the centring case below, and the trailing space is part of
    // it. It is asserted first because the expected left edges are worked out from 101.
    const std::string text = std::string(19, 'l') + " ";
    ASSERT_EQ(DEMOGetRFTextWidth(text.c_str()), 101);
    // With x 320 and width 101, justification 2 centres the box on x (320 - 50.5, cut to 269), 1
    // ends it at x (320 - 101 = 219) and 0 starts it there. An unknown value such as 7 acts like
    // 0.
    const struct {
        int justification, left;
    } cases[] = {{2, 269}, {1, 219}, {0, 320}, {7, 320}};
    for (const auto& c : cases) {
        RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
        EXPECT_EQ(RVL_Screen::DrawMessageJustified(320, 100, kRed, text.c_str(), 1, c.justification), 101);
        int x0, y0, x1, y1;
        ASSERT_TRUE(Bounds(Red, x0, y0, x1, y1));
        EXPECT_EQ(x0, c.left) << c.justification;
        EXPECT_EQ(y0, 100);
    }
}

TEST_F(ScreenText, QueuedWhiteTextHasNoBackground) {
    // The test fills the queue's arrays directly, so the count must match the entries written
    // below: indices 0 and 1.
    RVL_Screen::ms_iNbTextLines = 2;
    const GXColor colours[2] = {kWhite, kRed};
    for (int i = 0; i < 2; ++i) {
        RVL_Screen::ms_aiTextX[i] = 50;
        // The rows 40 and 240 are far enough apart that the two texts cannot be mistaken for each
        // other in the checks.
        RVL_Screen::ms_aiTextY[i] = 40 + 200 * i;
        RVL_Screen::ms_axTextColor[i] = colours[i];
        RVL_Screen::ms_aiTextSize[i] = 0;
        std::snprintf(RVL_Screen::ms_aszTextLines[i], 256, "queued %d", i);
    }
    // Drawing the queue also empties it, so a second call would not draw the same lines again.
    RVL_Screen::ShowAllText();
    EXPECT_EQ(RVL_Screen::ms_iNbTextLines, 0);
    EXPECT_EQ(BackgroundRuns(), std::vector<int>{240});
    int x0, y0, x1, y1;
    // The red box is ink as well, so the bounds span both texts. Only the top edge tells about the
    // white one: it must fall within the 24 rows from 40, where nothing but its glyphs can be.
    ASSERT_TRUE(Bounds(Ink, x0, y0, x1, y1));
    EXPECT_GE(y0, 40);  // the white text drew its glyphs
    EXPECT_LT(y0, 64);
}

TEST_F(ScreenText, TheInkLiesInsideTheMeasuredBox) {
    // The last check below needs letters that reach under the baseline, here g, j, p, q and y.
    const char* text = "\xC0\xC9\xD1 gjpqy|\x92\xC5";
    for (int size : {24, 48}) {
        DEMOSetROMFontSize(static_cast<s16>(size));
        RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
        // A black box on a black frame leaves the glyphs as the only ink, so the bounds are those
        // of the letters and not of the box.
        const int w = RVL_Screen::DrawMessage(30, 50, GXColor{0, 0, 0, 255}, text, 0);
        EXPECT_EQ(w, DEMOGetRFTextWidth(text));
        const int h = DEMOGetRFTextHeight(text);
        EXPECT_EQ(h, size);  // one line: line spacing and descent
        int x0, y0, x1, y1;
        ASSERT_TRUE(Bounds(Ink, x0, y0, x1, y1));
        EXPECT_GE(x0, 30) << size;
        EXPECT_GE(y0, 50) << size;
        // x1 is the last inked column and 30 + w the first one outside the box, so the comparison
        // is strict.
        EXPECT_LT(x1, 30 + w) << size;
        EXPECT_LT(y1, 50 + h) << size;
        // The ink must enter the lowest quarter of the box: below row 68 at size 24 and below row
        // 86 at size 48.
        EXPECT_GT(y1, 50 + h * 3 / 4) << size;  // the descenders reach down
    }
    // The baseline offset comes from the ROM font's header: line spacing 20 at native size 24.
    const u8* header = RVL_Screen::s_FontData;
    // The header's numbers are stored high byte first, so they are put together byte by byte and
    // do not depend on the byte order of the host.
    EXPECT_EQ((header[14] << 8) | header[15], 20);
    EXPECT_EQ((header[16] << 8) | header[17], 24);
}

TEST_F(ScreenText, SmallFontBoxesAndTheirOffset) {
    const char* text = "small text";
    // Measured before the font size changes, because the expected small box is derived from the
    // full-size one.
    const int w = DEMOGetRFTextWidth(text), h = DEMOGetRFTextHeight(text);
    RVL_Screen::SetFontSize(1);
    // The small box is the measured one divided by 1.5 in width and by 2.5 in height, fractions
    // dropped: a height of 24 becomes 9. It also starts 26 rows below the y passed in, at 126
    // instead of 100.
    EXPECT_EQ(RVL_Screen::DrawMessage(100, 100, kRed, text, 1), static_cast<int>(w / 1.5));
    int x0, y0, x1, y1;
    ASSERT_TRUE(Bounds(Red, x0, y0, x1, y1));
    EXPECT_EQ(y0, 126);
    EXPECT_EQ(y1 - y0 + 1, static_cast<int>(h / 2.5));
    EXPECT_EQ(RVL_Screen::iGetFontSize(), 1);
    // The formatting form: the ROM font's box, then the font size is 0 again.
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    // The 26 rows are added here as well, but the width is the full w.
    EXPECT_EQ(RVL_Screen::DrawMessage(100, 100, kRed, 1, "%s", text), w);
    ASSERT_TRUE(Bounds(Red, x0, y0, x1, y1));
    EXPECT_EQ(x1 - x0 + 1, w);
    EXPECT_EQ(y0, 126);
    EXPECT_EQ(RVL_Screen::iGetFontSize(), 0);
    // Opaque white has no background.
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    RVL_Screen::DrawMessage(100, 100, kWhite, 0, "%s", text);
    EXPECT_FALSE(Bounds(Red, x0, y0, x1, y1));
}

TEST_F(ScreenText, LongTextsAreCutAndNoByteCrashes) {
    const std::string long300(300, 'm');
    // The formatted text is cut after 255 characters, so the returned width is that of the first
    // 255 of the 300.
    EXPECT_EQ(RVL_Screen::DrawMessage(0, 0, kRed, 0, "%s", long300.c_str()),
              DEMOGetRFTextWidth(long300.substr(0, 255).c_str()));
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    // The line feed comes after 300 characters, beyond the cut, so one line is left and it is
    // centred alone.
    RVL_Screen::DrawMessage(kRed, "%s\n%s", long300.c_str(), long300.c_str());
    EXPECT_EQ(BackgroundRuns(), std::vector<int>{(H() - 32) / 2});  // the second line is cut away
    std::string every;
    // Starts at 1 because a zero byte would end the C string. The text includes the line feed, the
    // percent sign and the codes without a glyph; the two drawings after it only have to return.
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    RVL_Screen::DrawMessage(kRed, "%s", every.c_str());
    RVL_Screen::DrawMessage(10, 10, kRed, every.c_str(), 1);
    EXPECT_GT(DEMOGetRFTextWidth(every.c_str()), 0);
    // A text is drawn as it is, never read as a format.
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    // The width equals that of the six characters as written. Read as a format, the text would
    // take arguments that were never passed, and %n would write through one of them.
    EXPECT_EQ(RVL_Screen::DrawMessage(5, 5, kRed, "%s%n%d", 0), DEMOGetRFTextWidth("%s%n%d"));
}

TEST_F(ScreenText, NothingIsDrawnWithoutTheFont) {
    // The font pointer is shared static state. The checks up to the line that puts it back are
    // EXPECTs, which carry on after a failure; an ASSERT would leave the test with the pointer
    // still null.
    const u8* font = RVL_Screen::s_FontData;
    RVL_Screen::s_FontData = nullptr;
    EXPECT_EQ(RVL_Screen::DrawMessage(10, 10, kRed, "text", 1), 0);
    EXPECT_EQ(RVL_Screen::DrawMessage(10, 10, kRed, 0, "%s", "text"), 0);
    EXPECT_EQ(RVL_Screen::DrawMessageJustified(10, 10, kRed, "text", 1, 2), 0);
    RVL_Screen::DrawMessage(kRed, "%s", "text");
    RVL_Screen::s_FontData = font;
    int x0, y0, x1, y1;
    EXPECT_FALSE(Bounds(Ink, x0, y0, x1, y1));
}

TEST(ScreenFont, EveryByteOfEveryMessageHasAGlyph) {
    const char* const* tables[] = {
        RVL_Messages::ms_szDvdNoDisc, RVL_Messages::ms_szDvdWrongDisc, RVL_Messages::ms_szDvdRetry,
        RVL_Messages::ms_szDvdFatal, RVL_Messages::ms_szDvdReadingDisc,
        RVL_Messages::ms_szControllerCommunicationInterrupted, RVL_Messages::ms_szControllerUnsupportedExternal,
        RVL_Messages::ms_szUSBCameraNotConnected, RVL_Messages::ms_szUSBCameraFatalError};
    for (const char* const* table : tables)
        for (int l = 0; l < 9; ++l)
            for (const char* p = table[l]; *p; ++p) {
                // A line feed only breaks the line and has no glyph, as the last check of this
                // test confirms.
                if (*p == '\n') continue;
                // The cast keeps bytes above 0x7F from turning negative where char is signed, and
                // & 255 makes the message show the code as a number instead of a character.
                EXPECT_TRUE(DEMOHostHasGlyph(static_cast<u8>(*p))) << table[l] << " 0x" << std::hex << (*p & 255);
            }
    // Every character of the page; the codes without one show the box.
    for (int c = 0x20; c < 0x100; ++c) {
        // These six codes are the only gaps from 0x20 to 0xFF, so the comparison fails both for a
        // missing glyph and for one too many.
        const bool undefined = c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        EXPECT_EQ(DEMOHostHasGlyph(static_cast<u8>(c)), !undefined) << std::hex << c;
    }
    EXPECT_FALSE(DEMOHostHasGlyph('\n'));
}

TEST(ScreenFont, MeasuresCountLinesAndScale) {
    // These tests have no fixture, so the font is set up here. The size is global, which is why
    // the test sets 24 first and again at the end.
    DEMOInitROMFont();
    DEMOSetROMFontSize(24);
    EXPECT_EQ(DEMOGetRFTextHeight(""), 0);
    EXPECT_EQ(DEMOGetRFTextWidth(""), 0);
    EXPECT_EQ(DEMOGetRFTextHeight("a"), 24);
    EXPECT_EQ(DEMOGetRFTextHeight("a\n"), 24);
    // The first line counts with its full 24 and each further line adds the line spacing of 20: 24
    // + 20 = 44. A trailing line feed adds nothing.
    EXPECT_EQ(DEMOGetRFTextHeight("a\nb"), 44);
    EXPECT_EQ(DEMOGetRFTextWidth("ab\nabc"), DEMOGetRFTextWidth("abc"));
    // Widths simply add up without kerning, and a text of several lines is as wide as its widest
    // line.
    EXPECT_EQ(DEMOGetRFTextWidth("abc"), DEMOGetRFTextWidth("ab") + DEMOGetRFTextWidth("c"));
    const int w = DEMOGetRFTextWidth("Wide text");
    DEMOSetROMFontSize(48);
    EXPECT_EQ(DEMOGetROMFontSize(), 48);
    EXPECT_EQ(DEMOGetRFTextWidth("Wide text"), 2 * w);
    EXPECT_EQ(DEMOGetRFTextHeight("a"), 48);
    DEMOSetROMFontSize(24);
}

// The system-message screens as fctool draws them (NTSC, 640 x 480).
TEST(ScreenGolden, SystemMessageScreens) {
    TempDir out;
    const struct {
        const char* table;
        int language;
    } cases[] = {{"nodisc", 1}, {"nodisc", 7}, {"extension", 2}, {"fatal", 4}};
    for (const auto& c : cases) {
        // Table and language form the name, for example sysmsg_nodisc_1, which is used for the
        // tool's output and the golden picture alike.
        const std::string name = std::string("sysmsg_") + c.table + "_" + std::to_string(c.language);
        const std::string path = out / (name + ".png");
        CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sysmsg " + c.table + " " +
                                     std::to_string(c.language) + " " + path);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(HostReadPng(path, rgba, w, h, error)) << error;
        EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, std::string(FC_SOURCE_DIR) + "/tests/platform/golden/" + name + ".png",
                                       std::string(FC_BINARY_DIR) + "/" + name + ".png"));
    }
}

TEST(ScreenTool, WritesAllScreensAndRefusesBadArguments) {
    TempDir out;
    CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sysmsg all " + out.Path());
    ASSERT_EQ(r.status, 0) << r.err;
    // 81 is nine messages in nine languages, the same count as the tables walked in the glyph
    // test.
    EXPECT_EQ(r.out, out.Path() + ": 81 screens\n");
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    EXPECT_TRUE(HostReadPng(out / "camerafatal_8.png", rgba, w, h, error)) << error;
    // Each line has one mistake: a language past 8, an unknown table, no output path, a language
    // that is not a number. Status 2 stands for bad arguments.
    for (const char* args : {"nodisc 9 x.png", "other 1 x.png", "nodisc 1", "nodisc x x.png"})
        EXPECT_EQ(RunCommand(std::string(FC_FCTOOL) + " sysmsg " + args).status, 2) << args;
    // A PAL console: 528 lines.
    out.Write("pal.ini", "tv_format = pal\n");
    r = RunCommand(std::string(FC_FCTOOL) + " sysmsg reading 4 " + (out / "pal.png") + " --settings " +
                   (out / "pal.ini"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(HostReadPng(out / "pal.png", rgba, w, h, error)) << error;
    EXPECT_EQ(h, 528);
}

}  // namespace
