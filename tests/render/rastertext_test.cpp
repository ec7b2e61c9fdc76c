// Raster text: the fonts and their widths files, the glyph quads sent to the graphics library
// (corners, texture coordinates, colours and escapes, line feeds, cells, scales), measuring, what
// a missing font does; fctool font and the text board.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/text/rasterfont.h"
#include "sdk/host/png.h"
#include "tests/render/render_support.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/texture_writer.h"

using namespace rendertest;

namespace {

// A glyph's corners as pixels of the virtual screen and its texture rectangle.
struct Glyph {
    // Right and bottom are the far edges, so a glyph 10 wide at 100 has left 100 and right 110.
    float left, top, right, bottom;
    float uL, vT, uR, vB;
    // Taken from the left-top vertex alone.
    uint8_t rgba[4];
};

// Corners are whole pixels: read back from device coordinates within a thousandth of one.
constexpr float kPixel = 1e-3f;
// Undoes the mapping from pixels to device coordinates, where a pixel is placed at its centre.
// Pixel 100 is sent as 100.5 / 320 - 1 = -0.6859375, and (-0.6859375 + 1) * 320 - 0.5 gives 100
// again.
float PixelX(float x) { return (x + 1.0f) * 320.0f - 0.5f; }
// Device y points up and pixel y points down, hence the subtraction from 1.
float PixelY(float y) { return (1.0f - y) * 240.0f - 0.5f; }

// The current font, the default font and the scale are globals, so the fixture resets them before
// and after each test. The helpers put fonts on the test disc, draw with the vertices logged, and
// turn those vertices back into glyphs that a test can compare in pixels.
class RasterText : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        m_poDC->ResetContext();
        RASTER_SetScaling(1.0f);
        gpoRasterFont = nullptr;
        goRasterFont = CRasterFont();
    }
    // The globals are cleared before the base class takes down its part, so no font is left
    // pointing at a texture of this test.
    void TearDown() override {
        RASTER_SetScaling(1.0f);
        gpoRasterFont = nullptr;
        goRasterFont = CRasterFont();
        TextureDiscTest::TearDown();
    }

    // A font texture of size x size texels, all covered, as BASE.dmct; the widths file BASE.ini
    // when given.
    void WriteFont(const std::string& base, int size, const std::string& widths = "") {
        // The glyph shapes do not matter to these tests. With every texel at 255 a glyph shows as
        // a solid rectangle, which lets a test read the text colour from any pixel inside it.
        Picture p;
        p.Resize(size, size);
        std::fill(p.rgba.begin(), p.rgba.end(), 255);
        DmctOptions o;
        o.format = 18;
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed ASSERT returns from this helper only, not from the test that called it; the
        // caller's own check of the texture then stops the test.
        ASSERT_TRUE(BuildDmct(p, o, bytes, error)) << error;
        Write(base + ".dmct", bytes);
        // With no widths there is no .ini file at all, which is the case of a font with fixed
        // pitch.
        if (!widths.empty()) Write(base + ".ini", std::vector<uint8_t>(widths.begin(), widths.end()));
    }

    // The default font from a disc holding it: 256 x 256 with the given widths.
    void InitDefault(const std::string& widths) {
        // This is the name RASTER_Init looks for, so the font must be written before that call.
        WriteFont("data/others/debug/rastfnt", 256, widths);
        RASTER_Init(m_poDC);
        ASSERT_NE(goRasterFont.m_poTexture, nullptr) << trace;
    }

    // The glyphs of the vertices sent: two triangles each (left-top, right-top, right-bottom,
    // left-top, right-bottom, left-bottom).
    static std::vector<Glyph> Glyphs(const VertexLog& log) {
        // Each glyph is six vertices, so a remainder means that a quad was cut short or something
        // else was drawn.
        const std::vector<GXHostVertex> v = log.Vertices();
        EXPECT_EQ(v.size() % 6, 0u);
        std::vector<Glyph> glyphs;
        // Written as i + 5 < size so that an empty log or an incomplete last group is never
        // indexed past its end.
        for (size_t i = 0; i + 5 < v.size(); i += 6) {
            // Vertices 0 and 2 are opposite corners and give the whole rectangle; the other four
            // are only checked against them.
            const GXHostVertex &lt = v[i], &rb = v[i + 2];
            Glyph g{PixelX(lt.pos[0]), PixelY(lt.pos[1]), PixelX(rb.pos[0]), PixelY(rb.pos[1]),
                    lt.tex0[0], lt.tex0[1], rb.tex0[0], rb.tex0[1], {lt.clr0[0], lt.clr0[1], lt.clr0[2], lt.clr0[3]}};
            // The six vertices repeat the corners in the order given.
            EXPECT_EQ(v[i + 3].pos[0], lt.pos[0]);
            EXPECT_EQ(v[i + 4].pos[1], rb.pos[1]);
            EXPECT_FLOAT_EQ(PixelX(v[i + 1].pos[0]), g.right);
            EXPECT_FLOAT_EQ(PixelY(v[i + 1].pos[1]), g.top);
            EXPECT_FLOAT_EQ(PixelX(v[i + 5].pos[0]), g.left);
            EXPECT_FLOAT_EQ(PixelY(v[i + 5].pos[1]), g.bottom);
            EXPECT_FLOAT_EQ(v[i + 1].tex0[0], g.uR);
            EXPECT_FLOAT_EQ(v[i + 5].tex0[1], g.vB);
            // Under a GX perspective projection w is -z, so a depth of exactly -1 gives w = 1 and
            // the x and y sent are already the device coordinates.
            for (int k = 0; k < 6; ++k) EXPECT_EQ(v[i + k].pos[2], -1.0f);
            glyphs.push_back(g);
        }
        return glyphs;
    }

    // Draws one text on its own, set-up and end included, with whatever font and scale are
    // current, and returns its glyphs. The log has to exist before the call to catch the vertices.
    static std::vector<Glyph> Draw(float x, float y, const char* text, bool inPixels = true,
                                   E3D_Color colour = E3D_Color(1.0f, 1.0f, 1.0f, 1.0f)) {
        VertexLog log;
        RASTER_TextXY(x, y, text, colour, true, inPixels);
        return Glyphs(log);
    }

    // As a vector the colour can be compared and printed by EXPECT_EQ, which a plain array cannot.
    static std::vector<uint8_t> Rgba(const Glyph& g) { return std::vector<uint8_t>(g.rgba, g.rgba + 4); }
};

const std::vector<uint8_t> kRed = {255, 0, 0, 255};
const std::vector<uint8_t> kGreen = {0, 255, 0, 255};
const std::vector<uint8_t> kWhite = {255, 255, 255, 255};

// a 10, b 5, c 7, d 6, backslash 3, digits 4, line feed 2; the others the cell width.
const char* const kWidths =
    "[Char Widths]\n97 = 10\n98 = 5\n99 = 7\n100 = 6\n92 = 3\n10 = 2\n"
    "48 = 4\n49 = 4\n50 = 4\n51 = 4\n52 = 4\n53 = 4\n54 = 4\n55 = 4\n56 = 4\n57 = 4\n";

// ---- Fonts ---------------------------------------------------------------------------------------------

TEST_F(RasterText, NewFontIsEmpty) {
    CRasterFont font;
    EXPECT_EQ(font.m_poTexture, nullptr);
    EXPECT_EQ(font.m_iCellWidth, 0);
    EXPECT_EQ(font.m_iCellHeight, 0);
    // ASSERT rather than EXPECT, so that a wrong table stops at the first entry instead of
    // reporting each of them.
    for (int w : font.m_aiWidths) ASSERT_EQ(w, 0);
}

// The texture is a grid of 16 x 16 cells, so 256 texels give cells of 16, and without a widths
// file each code is as wide as its cell.
TEST_F(RasterText, FontWithoutWidthsFileHasFixedPitch) {
    WriteFont("fonts/fixed", 256);
    CRasterFont font;
    font.Init("fonts/fixed");
    ASSERT_NE(font.m_poTexture, nullptr) << trace;
    EXPECT_EQ(font.m_iCellWidth, 16);
    EXPECT_EQ(font.m_iCellHeight, 16);
    for (int w : font.m_aiWidths) ASSERT_EQ(w, 16);
    RASTER_SetFont(&font);
    const std::vector<Glyph> g = Draw(0.0f, 0.0f, "ab c");
    ASSERT_EQ(g.size(), 4u);
    // The space gets a quad like the letters, so the four glyphs stand at 0, 16, 32 and 48.
    for (size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(g[i].left, 16.0f * i, kPixel);
    EXPECT_EQ(RASTER_iGetCurFontHeight(), 16);
    RASTER_SetScaling(1.5f);
    EXPECT_EQ(RASTER_iGetCurFontHeight(), 24);
    // Three cells of 16 at scale 1.5: 3 * 24 = 72.
    EXPECT_EQ(RASTER_iGetTextLen("abc", -1), 72);
    // The font is a local and dies at the end of the test body, before TearDown runs, so the
    // global pointer must be dropped here.
    RASTER_SetFont(nullptr);
}

TEST_F(RasterText, WidthsFileBesideTheNameWithoutItsExtension) {
    // A texture of 512 has cells of 32. The values cover a decimal number, a hexadecimal one (0x1C
    // is 28), one above the cell (40 becomes 32) and one below zero (-3 becomes 0).
    WriteFont("fonts/big", 512, "[Char Widths]\n65 = 20\n66 = 0x1C\n67 = 40\n68 = -3\n");
    CRasterFont font;
    font.Init("fonts/big.tga");  // TGA pictures are not tried first: the ".dmct" is taken
    ASSERT_NE(font.m_poTexture, nullptr) << trace;
    EXPECT_EQ(font.m_iCellWidth, 32);
    EXPECT_EQ(font.m_iCellHeight, 32);
    EXPECT_EQ(font.m_aiWidths['A'], 20);
    EXPECT_EQ(font.m_aiWidths['B'], 28);
    EXPECT_EQ(font.m_aiWidths['Z'], 32) << "a missing key gives the cell width";
    // A damaged file's widths outside the cell are brought back to it.
    EXPECT_EQ(font.m_aiWidths['C'], 32);
    EXPECT_EQ(font.m_aiWidths['D'], 0);
}

// Both ways of drawing are tried with a font that has no texture: a text on its own, and one
// between RASTER_Begin and RASTER_End. Neither may send vertices or touch the blend mode or the
// projection.
TEST_F(RasterText, MissingFontWarnsAndDrawsNothing) {
    CRasterFont font;
    font.Init("fonts/none");
    EXPECT_EQ(font.m_poTexture, nullptr);
    EXPECT_NE(trace.find("fonts/none font not found"), std::string::npos) << trace;
    RASTER_SetFont(&font);
    MTH_CMat4x4 before, after;
    m_poDC->GetMatrix(E3D_MM_PROJECTION, before);
    VertexLog log;
    RASTER_TextXY(10.0f, 10.0f, "abc", true, true);
    RASTER_Begin();
    RASTER_TextXY(10.0f, 10.0f, "abc", false, true);
    RASTER_End();
    EXPECT_TRUE(log.primitives.empty());
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_NONE) << "not even the set-up";
    m_poDC->GetMatrix(E3D_MM_PROJECTION, after);
    // Compared byte by byte, since the matrix must be untouched and not merely close.
    EXPECT_EQ(std::memcmp(before.m, after.m, sizeof before.m), 0);
    RASTER_SetFont(nullptr);
}

TEST_F(RasterText, MissingDefaultFontIsReportedAndTriedAgain) {
    // No font was written to the disc, so both tries at loading fail; the default font still
    // becomes the current one, with no texture.
    RASTER_Init(m_poDC);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goRasterFont);
    EXPECT_EQ(goRasterFont.m_poTexture, nullptr);
    size_t count = 0;
    for (size_t at = trace.find("data/others/debug/rastfnt.tga font not found"); at != std::string::npos;
         at = trace.find("data/others/debug/rastfnt.tga font not found", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << trace;  // the font's own warning, the start's, the second try's
    VertexLog log;
    RASTER_TextXY(0.0f, 0.0f, "abc", true, true);
    EXPECT_TRUE(log.primitives.empty());
}

TEST_F(RasterText, InitMakesTheDefaultFontCurrentAndSetFontNullGoesBack) {
    InitDefault(kWidths);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goRasterFont);
    EXPECT_EQ(goRasterFont.m_aiWidths['a'], 10);
    // Its cells are 32 high against 16 for the default font, so the height tells which of the two
    // is in use.
    WriteFont("fonts/other", 512);
    CRasterFont other;
    other.Init("fonts/other");
    RASTER_SetFont(&other);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &other);
    EXPECT_EQ(RASTER_iGetCurFontHeight(), 32);
    RASTER_SetFont(nullptr);
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goRasterFont);
    EXPECT_EQ(RASTER_iGetCurFontHeight(), 16);
    // Set to another value first, so that the check proves RASTER_Init puts the row spacing back
    // to 1.
    gfRowSpaceScale = 3.0f;
    RASTER_Init(m_poDC);
    EXPECT_EQ(gfRowSpaceScale, 1.0f);
}

// The index is the digit after the backslash: \3 selects entry 3, green. Exact comparison works
// because 0, 0.5 and 1 have exact float values.
TEST_F(RasterText, EscapeColourTable) {
    const float table[10][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 1}};
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(fColors[d].r, table[d][0]) << d;
        EXPECT_EQ(fColors[d].g, table[d][1]) << d;
        EXPECT_EQ(fColors[d].b, table[d][2]) << d;
        EXPECT_EQ(fColors[d].a, table[d][3]) << d;
    }
    EXPECT_EQ(fColors[2].uiRGBA(), fColors[4].uiRGBA()) << "digits 2 and 4 are both blue";
}

// ---- Glyphs ---------------------------------------------------------------------------------------------

TEST_F(RasterText, GlyphCornersAndTextureRectangle) {
    // Only code 65 has a width of its own, 10 in a cell of 16, so that the centring inside the
    // cell shows in the texture coordinates.
    InitDefault("[Char Widths]\n65 = 10\n");
    const std::vector<Glyph> g = Draw(100.7f, 50.2f, "A");
    ASSERT_EQ(g.size(), 1u);
    // Corners truncated, each pixel taken at its centre.
    EXPECT_NEAR(g[0].left, 100.0f, kPixel);
    EXPECT_NEAR(g[0].right, 110.0f, kPixel);
    EXPECT_NEAR(g[0].top, 50.0f, kPixel);
    EXPECT_NEAR(g[0].bottom, 66.0f, kPixel);
    // Code 65: column 1, row 4; 10 of 16 texels centred, half-texel offsets.
    const float uL = 1 * 0.0625f + 0.5f / 256 + 0.5f * (16 - 10) / 256.0f, vT = 4 * 0.0625f + 0.5f / 256;
    // In texels: the column starts at 16, the half texel adds 0.5 and the centring (16 - 10) / 2 =
    // 3, so the left edge is 19.5 / 256 and the right edge 29.5 / 256. Vertically no centring
    // applies: row 4 runs from 64.5 to 80.5.
    EXPECT_FLOAT_EQ(g[0].uL, uL);
    EXPECT_FLOAT_EQ(g[0].vT, vT);
    EXPECT_FLOAT_EQ(g[0].uR, uL + 10 / 256.0f);
    EXPECT_FLOAT_EQ(g[0].vB, vT + 16 / 256.0f);
}

// Drawing and measuring differ here on purpose. The drawn text is 10 + 5 + 7 + 6 = 28 wide, while
// the measured width also counts the backslash (3) and the digit (4) and comes to 35. Code that
// places text by its measured width gets the larger number.
TEST_F(RasterText, EscapeChangesTheColourAndMeasuringCountsIt) {
    InitDefault(kWidths);
    const std::vector<Glyph> g = Draw(0.0f, 0.0f, "ab\\3cd", true, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(Rgba(g[0]), kRed);
    EXPECT_EQ(Rgba(g[1]), kRed);
    EXPECT_EQ(Rgba(g[2]), kGreen);
    EXPECT_EQ(Rgba(g[3]), kGreen);
    // The escape takes no room when drawn: c follows b.
    EXPECT_NEAR(g[2].left, 15.0f, kPixel);
    EXPECT_EQ(RASTER_iGetTextLen("ab\\3cd", -1), 10 + 5 + 3 + 4 + 7 + 6);
}

TEST_F(RasterText, DigitsTwoAndFourAreBothBlue) {
    InitDefault(kWidths);
    // An escape may open the text, and each new one replaces the colour before it.
    const std::vector<Glyph> g = Draw(0.0f, 0.0f, "\\2a\\4b\\1c");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(Rgba(g[0]), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(Rgba(g[1]), Rgba(g[0]));
    EXPECT_EQ(Rgba(g[2]), kWhite);
}

// An escape is a backslash and the byte after it, so a backslash at the very end is the dangerous
// case: skipping two bytes there would step over the terminator.
TEST_F(RasterText, StrayBackslashesNeverReadPastTheText) {
    InitDefault(kWidths);
    // A backslash before a letter: both skipped, the colour kept.
    std::vector<Glyph> g = Draw(0.0f, 0.0f, "a\\qb", true, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(Rgba(g[1]), kRed);
    EXPECT_NEAR(g[1].left, 10.0f, kPixel);
    // A backslash as the last byte ends the text; what lies beyond the terminator is not read
    // (the text is exactly as long as its bytes, so a read past it is caught).
    const char bytes[] = {'a', '\\', '\0', 'b', '\\'};
    std::vector<char> text(bytes, bytes + sizeof bytes);
    // Had the terminator been stepped over, the b behind it would show up as a second glyph.
    g = Draw(0.0f, 0.0f, text.data());
    ASSERT_EQ(g.size(), 1u);
    std::vector<char> exact = {'c', '\\', '\0'};
    EXPECT_EQ(Draw(0.0f, 0.0f, exact.data()).size(), 1u);
    // The length of 10 is more than the text holds, so measuring has to stop at the terminator: c
    // is 7 and the backslash 3.
    EXPECT_EQ(RASTER_iGetTextLen(exact.data(), 10), 7 + 3);
}

// The next line starts at the x of the first one, and its distance is the cell height times
// gfRowSpaceScale. The text scale does not enter: at 0.5 the second line still begins at 40 + 16 =
// 56, though its glyph is only 8 high.
TEST_F(RasterText, LineFeedReturnsToTheStartOneUnscaledCellLower) {
    InitDefault(kWidths);
    for (float scale : {1.0f, 0.5f}) {
        RASTER_SetScaling(scale);
        const std::vector<Glyph> g = Draw(100.0f, 40.0f, "a\nb");
        ASSERT_EQ(g.size(), 2u) << scale;
        EXPECT_NEAR(g[1].left, 100.0f, kPixel) << scale;
        EXPECT_NEAR(g[1].top, 56.0f, kPixel) << scale;
        EXPECT_NEAR(g[1].bottom, 56.0f + 16.0f * scale, kPixel) << scale;
    }
    RASTER_SetScaling(1.0f);
    // The row step becomes 16 * 1.5 = 24, which puts the second line at 64. The fixture does not
    // reset this global; RASTER_Init does.
    gfRowSpaceScale = 1.5f;
    const std::vector<Glyph> g = Draw(100.0f, 40.0f, "a\nb");
    EXPECT_NEAR(g[1].top, 64.0f, kPixel);
    // Measuring does not treat the line feed as a new line; it adds the width of code 10, here 2,
    // and goes on summing.
    EXPECT_EQ(RASTER_iGetTextLen("a\nb", -1), 10 + 2 + 5);
}

// With the last argument false the position counts cells instead of pixels. At scale 2 the start
// is still 2 * 16 = 32 and 1 * 16 = 16, while the glyph is 32 high and a advances by 20, so b
// starts at 52.
TEST_F(RasterText, PositionsInCharacterCells) {
    InitDefault(kWidths);
    RASTER_SetScaling(2.0f);
    const std::vector<Glyph> g = Draw(2.0f, 1.0f, "ab", false);
    ASSERT_EQ(g.size(), 2u);
    // Cells of the font unscaled: two cell widths right, one cell height down.
    EXPECT_NEAR(g[0].left, 32.0f, kPixel);
    EXPECT_NEAR(g[0].top, 16.0f, kPixel);
    EXPECT_NEAR(g[0].bottom, 48.0f, kPixel);
    EXPECT_NEAR(g[1].left, 52.0f, kPixel);
}

TEST_F(RasterText, ScaleSizesGlyphsAndAdvancesAndMeasures) {
    InitDefault(kWidths);
    const struct {
        float scale;
        const char* text;
        int width;
    } cases[] = {{2.0f, "a", 20}, {1.5f, "b", 7}, {0.5f, "ab", 7}, {1.0f, "abcd", 28}, {3.0f, "", 0}};
    for (const auto& c : cases) {
        RASTER_SetScaling(c.scale);
        EXPECT_EQ(RASTER_iGetTextLen(c.text, -1), c.width) << c.scale << " " << c.text;
        EXPECT_EQ(RASTER_iGetCurFontHeight(), static_cast<int>(16 * c.scale));
    }
    // At 1.5 the advance is kept exact and only the corners are cut: b, b at 0, 7.5 -> 0, 7.
    RASTER_SetScaling(1.5f);
    const std::vector<Glyph> g = Draw(0.0f, 0.0f, "bbb");
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0].right, 7.0f, kPixel);
    EXPECT_NEAR(g[1].left, 7.0f, kPixel);
    EXPECT_NEAR(g[1].right, 15.0f, kPixel);
    // Two exact advances of 7.5 make 15. If the cut value were carried on, the third glyph would
    // start at 14.
    EXPECT_NEAR(g[2].left, 15.0f, kPixel);
    EXPECT_NEAR(g[2].bottom, 24.0f, kPixel);
    RASTER_SetScaling(2.0f);
    const std::vector<Glyph> a = Draw(0.0f, 0.0f, "aa");
    EXPECT_NEAR(a[1].left, 20.0f, kPixel);
}

// Any negative length means up to the terminator, so -7 acts like -1. Zero measures nothing, and a
// length beyond the text stops at the terminator.
TEST_F(RasterText, MeasuringStopsAtTheLengthOrTheTerminator) {
    InitDefault(kWidths);
    const struct {
        int length;
        int width;
    } cases[] = {{-1, 15}, {-7, 15}, {0, 0}, {1, 10}, {2, 15}, {3, 15}, {100, 15}};
    // The vector holds no byte after the terminator, so a memory checker can catch a read beyond
    // it.
    std::vector<char> text = {'a', 'b', '\0'};  // exactly its bytes
    for (const auto& c : cases) EXPECT_EQ(RASTER_iGetTextLen(text.data(), c.length), c.width) << c.length;
}

// ---- Set-up ---------------------------------------------------------------------------------------------

TEST_F(RasterText, TextIsDrawnUnderIdentityMatricesAndTheCallersComeBack) {
    InitDefault(kWidths);
    // Both matrices are moved away from identity first; otherwise a draw that forgot to restore
    // them would look the same as one that did.
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->Translate(1.0f, 2.0f, 3.0f);
    float before[7], after[7];
    GXGetProjectionv(before);
    MTH_CMat4x4 modelView, modelViewAfter;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, modelView);
    VertexLog log;
    RASTER_TextXY(0.0f, 0.0f, "ab", true, true);
    ASSERT_EQ(log.primitives.size(), 1u);
    EXPECT_EQ(log.primitives[0].type, GX_TRIANGLES);
    // The projection in force while the glyphs were sent, as GX reports it: the type, then six
    // coefficients, here scales of 1 and offsets of 0.
    const float identity[7] = {GX_PERSPECTIVE, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(log.primitives[0].projection[i], identity[i]) << i;
    GXGetProjectionv(after);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, modelViewAfter);
    EXPECT_EQ(std::memcmp(modelView.m, modelViewAfter.m, sizeof modelView.m), 0);
    // The render state as the set-up left it.
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_ALPHA);
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_TEXTURE));
}

TEST_F(RasterText, EmptyTextStillSetsUpAndEnds) {
    InitDefault(kWidths);
    // Switched on beforehand, so that finding it off afterwards proves the set-up ran even though
    // there was no glyph to draw.
    m_poDC->Enable(E3D_S_DEPTH_TEST);
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->Translate(1.0f, 2.0f, 3.0f);
    MTH_CMat4x4 before[2], after[2];
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, before[0]);
    m_poDC->GetMatrix(E3D_MM_PROJECTION, before[1]);
    VertexLog log;
    RASTER_TextXY(5.0f, 5.0f, "", true, true);
    EXPECT_TRUE(log.Vertices().empty());
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_ALPHA);
    // The end popped what the set-up pushed.
    m_poDC->GetMatrix(E3D_MM_MODELVIEW, after[0]);
    m_poDC->GetMatrix(E3D_MM_PROJECTION, after[1]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(before[i].m, after[i].m, sizeof before[i].m), 0) << i;
    // The pushes and pops must balance without a message about the matrix stack in the trace.
    EXPECT_EQ(trace.find("stack"), std::string::npos) << trace;
}

// Passing false for the fifth argument leaves set-up and end to RASTER_Begin and RASTER_End, so
// texts at different places and in different colours share one primitive.
TEST_F(RasterText, BatchSendsManyTextsAsOneTriangleList) {
    InitDefault(kWidths);
    VertexLog log;
    RASTER_Begin();
    RASTER_TextXY(0.0f, 0.0f, "ab", false, true);
    RASTER_TextXY(0.0f, 20.0f, "\\3c", false, true);
    RASTER_End();
    // Two primitives here would mean that one of the texts had started its own list.
    ASSERT_EQ(log.primitives.size(), 1u);
    const std::vector<Glyph> g = Glyphs(log);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[2].top, 20.0f, kPixel);
    EXPECT_EQ(Rgba(g[2]), kGreen);
}

TEST_F(RasterText, GlyphsShowInTheTextColourWithTheCoverageAsAlpha) {
    InitDefault(kWidths);
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->Scissor(0, 0, 640, 480);
    // Black and opaque, so the blended result depends on the text colour and its alpha alone.
    ClearEfb(GXColor{0, 0, 0, 255});
    // The first a covers x 100 to 109 and the second 110 to 119. The escape replaces the whole
    // colour, alpha included, so the second glyph is solid yellow and not half-transparent like
    // the first.
    RASTER_TextXY(100.0f, 100.0f, "a\\5a", E3D_Color(1.0f, 0.0f, 1.0f, 0.5f), true, true);
    EXPECT_TRUE(Near(Pixel(104, 108), 127, 0, 127, 2));  // half-transparent magenta over black
    EXPECT_TRUE(Near(Pixel(114, 108), 255, 255, 0, 2));
    // Just right of the second glyph: nothing may be drawn there.
    EXPECT_TRUE(Near(Pixel(124, 108), 0, 0, 0, 0));
}

// ---- Tools ----------------------------------------------------------------------------------------------

std::string Fctool(const std::string& args) { return std::string(FC_FCTOOL) + " " + args; }

// The widths of a demo disc font's widths file.
std::vector<int> Widths(const std::string& ini) {
    // A code without an entry stays at -1, which tells it apart from a width of 0.
    std::vector<int> w(256, -1);
    size_t at = ini.find("[Char Widths]");
    // Each search starts at the entry found before, so the keys are expected in rising order. The
    // first missing key sets the position to npos and ends the loop, leaving all later codes at
    // -1.
    for (int c = 0; c < 256 && at != std::string::npos; ++c) {
        // The leading line feed ties the number to the start of a line, so that key 1 is not found
        // inside 21.
        const std::string key = "\n" + std::to_string(c) + " = ";
        at = ini.find(key, at);
        if (at != std::string::npos) w[c] = std::stoi(ini.substr(at + key.size()));
    }
    return w;
}

TEST(RasterTextTool, FontMakeWritesTheTextureAndTheWidths) {
    TempDir dir;
    // The folder f does not exist yet, so the command has to create it.
    const CommandResult r = RunCommand(Fctool("font make " + (dir / "f/font")));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int> w = Widths(ReadFileText(dir / "f/font.ini"));
    // The file must list all 256 codes, those of width 0 included.
    for (int c = 0; c < 256; ++c) ASSERT_GE(w[c], 0) << c;
    // Control codes and the five codes that Windows-1252 leaves undefined have no glyph and so no
    // width.
    for (int c : {0, 9, 10, 31, 127, 0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(w[c], 0) << c;
    EXPECT_GT(w[' '], 0);
    EXPECT_GT(w['W'], w['i']);
    EXPECT_GT(w[0x80], 0) << "the euro sign of the page";
    for (int c = 32; c < 256; ++c) EXPECT_LE(w[c], 16) << c;
    // The glyph texture through the game's reader: 256 x 256, the coverage centred in the cell.
    const CommandResult png = RunCommand(Fctool("texture png " + (dir / "f/font.dmct") + " " + (dir / "f.png")));
    ASSERT_EQ(png.status, 0) << png.out << png.err;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(dir / "f.png", rgba, width, height, error)) << error;
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    // A wide letter, a narrow one, a digit and a code above 127, to try the centring on different
    // shapes and parts of the grid.
    for (int c : {int{'M'}, int{'i'}, int{'0'}, 0xC9}) {
        // The starting values lie outside the cell on the opposite sides, so the first covered
        // texel sets both bounds.
        int lo = 16, hi = -1, covered = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (rgba[((c / 16 * 16 + y) * 256 + c % 16 * 16 + x) * 4 + 3] > 32) {
                    // The cell of code c is at row c / 16 and column c % 16: M is 77, so its cell
                    // starts at x 208, y 64. Alpha of 32 or less counts as empty, which leaves out
                    // faint edges.
                    lo = std::min(lo, x), hi = std::max(hi, x), ++covered;
                }
        ASSERT_GT(covered, 0) << c;
        // The + 1 makes hi a far edge: texels 4 to 11 have their centre at (4 + 11 + 1) / 2 = 8,
        // the middle of the cell.
        const float centre = (lo + hi + 1) / 2.0f;
        EXPECT_NEAR(centre, 8.0f, 1.5f) << c << " covers " << lo << ".." << hi;
        EXPECT_LE(hi - lo + 1, w[c] + 1) << c;
    }
}

TEST(RasterTextTool, FontMakeFormatsAndRefusals) {
    TempDir dir;
    CommandResult r = RunCommand(Fctool("font make " + (dir / "big") + " --size 512 --px 24 --format tga"));
    ASSERT_EQ(r.status, 0) << r.err;
    const CommandResult info = RunCommand(Fctool("texture info " + (dir / "big.tga")));
    // Type 3 in the TGA format is an uncompressed greyscale picture, here carrying the coverage.
    EXPECT_NE(info.out.find("TGA type 3, 512 x 512"), std::string::npos) << info.out;
    // At size 512 the cell is 32 wide, and no glyph may be wider than its cell.
    EXPECT_LE(Widths(ReadFileText(dir / "big.ini"))['W'], 32);
    // A size other than 256 or 512 is refused with status 1, while a missing font file and an
    // unknown format give status 2.
    r = RunCommand(Fctool("font make " + (dir / "bad") + " --size 300"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("256 or 512"), std::string::npos) << r.err;
    r = RunCommand(Fctool("font make " + (dir / "bad") + " --ttf " + (dir / "none.ttf")));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("none.ttf does not exist"), std::string::npos) << r.err;
    EXPECT_EQ(RunCommand(Fctool("font make " + (dir / "bad") + " --format png")).status, 2);
}

// For the tests that run the tool on the demo disc instead of on a disc made by the test.
class RasterTextDisc : public ::testing::Test {
protected:
    const std::string& m_disc = DemoDiscPath();
};

TEST_F(RasterTextDisc, DemoDiscCarriesTheFontsInBothFormats) {
    const CommandResult r = RunCommand(Fctool("pak list " + (m_disc + "/data/pak0.pak")));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* base : {"data/others/debug/rastfnt", "data/others/fonts/zeltgame_20pt", "data/others/fonts/rhomdex20"})
        for (const char* ext : {".dmct", ".tga", ".ini"})
            EXPECT_NE(r.out.find(std::string(base) + ext), std::string::npos) << base << ext;
    // An empty name stands for the default font: the option is then left out of the command. The
    // names carry capitals while the list above is in lower case, so finding them must not depend
    // on case.
    for (const auto& f : {std::pair<const char*, int>{"", 16}, {"data/others/fonts/ZeltGame_20pt", 32},
                          {"data/others/fonts/Rhomdex20", 32}}) {
        const std::string font = *f.first ? std::string(" --font ") + f.first : "";
        const CommandResult m = RunCommand(Fctool("font measure x --disc " + m_disc + font));
        ASSERT_EQ(m.status, 0) << m.err;
        // Without --scale the height is the plain cell height, 16 for the default font and 32 for
        // the two others.
        EXPECT_NE(m.out.find("height " + std::to_string(f.second)), std::string::npos) << f.first << m.out;
    }
}

TEST_F(RasterTextDisc, MeasureCountsEveryByteAtTheScale) {
    // The expected sum comes from the widths file on the disc itself, so the test holds for
    // whatever widths the font was made with.
    const std::vector<int> w = Widths(
        RunCommand(Fctool("pak cat " + (m_disc + "/data/pak0.pak") + " data/others/debug/rastfnt.ini")).out);
    const std::string text = "Hello \\5world";
    int sum = 0;
    // Read as unsigned char so that a code above 127 could not become a negative index. The
    // backslash and the 5 are summed too, as measuring counts them.
    for (unsigned char c : text) sum += w[c];
    const CommandResult r =
        RunCommand(Fctool("font measure 'Hello \\5world' --disc " + m_disc + " --scale 2"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Width and height both double: the cell of 16 gives 32.
    EXPECT_EQ(r.out, "width " + std::to_string(2 * sum) + " height 32\n");
}

TEST_F(RasterTextDisc, TextShowsHelloInWhiteAndWorldInYellow) {
    const std::vector<int> w = Widths(
        RunCommand(Fctool("pak cat " + (m_disc + "/data/pak0.pak") + " data/others/debug/rastfnt.ini")).out);
    TempDir out;
    const CommandResult r = RunCommand(Fctool("font text 'Hello \\5world' " + (out / "f.png") + " --disc " +
                                              m_disc + " --x 40 --y 100 --scale 2"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(out / "f.png", rgba, width, height, error)) << error;
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    int hello = 0;
    // Where the yellow part must begin, counted from x = 40: the widths of Hello and its space at
    // scale 2. The escape is not in the sum because it takes no room when drawn.
    for (unsigned char c : std::string("Hello ")) hello += 2 * w[c];
    int white = 0, yellow = 0, misplaced = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &rgba[(y * 640 + x) * 4];
            // White and yellow are both strong in red, so this one test skips the background and
            // the dark edges of the glyphs.
            if (p[0] < 200) continue;
            // One line of text at scale 2 is 32 rows high, 100 to 131.
            const bool inLine = y >= 100 && y < 132 && x >= 40;
            // Blue tells the two colours apart. Pixels with a value in between match neither and
            // are not counted inside the line.
            const bool isWhite = p[2] > 200, isYellow = p[1] > 200 && p[2] < 60;
            // The order matters: anything bright outside the line is wrong whatever its colour,
            // then each colour is accepted on its own side, and what is left in either colour
            // stands on the wrong side.
            if (!inLine) ++misplaced;
            else if (isWhite && x < 40 + hello) ++white;
            else if (isYellow && x >= 40 + hello) ++yellow;
            else if (isWhite || isYellow) ++misplaced;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(yellow, 40);
    EXPECT_EQ(misplaced, 0);
}

TEST_F(RasterTextDisc, MissingFontIsReported) {
    TempDir out;
    const CommandResult r = RunCommand(Fctool("font text abc " + (out / "f.png") + " --disc " + m_disc +
                                              " --font data/others/fonts/Nothing"));
    // A font that the disc lacks gives status 1 and is named in the message; a command without
    // --disc gives status 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no font data/others/fonts/Nothing"), std::string::npos) << r.err;
    EXPECT_EQ(RunCommand(Fctool("font text abc " + (out / "f.png"))).status, 2) << "no disc";
}

TEST(RasterTextBoard, MatchesGoldenPicture) {
    EXPECT_TRUE(BoardMatchesGolden("text", std::string(FC_SOURCE_DIR) + "/tests/render/golden/text.png"));
}

}  // namespace
