// A sample string drawn with a DejaVu menu font from the writer, painted from the recorded quads
// and their page, equals FreeType's own rendering of the string glyph for glyph: the quads' corners,
// texture coordinates and vertical measures agree with the page and the font. The picture is left
// in the build folder as menu_font_look.png.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menu_engine/core/pixmapfont.h"
#include "sdk/host/png.h"
#include "tests/support/menu_fonts.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/mft_writer.h"

namespace menufont_look_test {

namespace {

using namespace sorvo;

constexpr int kWidth = 480, kHeight = 64;

// The alpha of a 32-bit top-left TGA page at (x, y).
struct Page {
    const std::vector<uint8_t>* tga;
    int side;
    uint8_t Alpha(int x, int y) const { return (*tga)[18 + (static_cast<size_t>(y) * side + x) * 4 + 3]; }
};

// Paints the upright textured quads (corners 0 and 2 opposite) by sampling the page at pixel centres,
// which lie on whole coordinates as the corners' half-pixel offsets assume.
void Paint(const std::vector<menufonts::Quad>& quads, const Page& page, std::vector<uint8_t>& alpha) {
    for (const menufonts::Quad& q : quads) {
        const float x0 = q.x[0], y0 = q.y[0], x1 = q.x[2], y1 = q.y[2];
        if (x1 <= x0 || y1 <= y0) continue;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px) {
                const float cx = static_cast<float>(px), cy = static_cast<float>(py);
                if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
                const float u = q.u[0] + (cx - x0) / (x1 - x0) * (q.u[2] - q.u[0]);
                const float v = q.v[0] + (cy - y0) / (y1 - y0) * (q.v[2] - q.v[0]);
                alpha[static_cast<size_t>(py) * kWidth + px] = page.Alpha(static_cast<int>(std::floor(u * page.side)),
                                                                          static_cast<int>(std::floor(v * page.side)));
            }
    }
}

TEST(MenuFontLook, ADrawnStringMatchesFreeTypesRenderingOfIt) {
    mftwriter::Options options;
    options.px = 24;
    options.name = "Sans24";
    mftwriter::Font made;
    std::string error;
    ASSERT_TRUE(mftwriter::BuildMenuFont(options, "sans24", made, error)) << error;
    ASSERT_EQ(made.pages.size(), 1u);
    const std::vector<uint8_t>& tga = made.pages[0].second;
    ASSERT_EQ(tga[2], 2);
    ASSERT_EQ(tga[16], 32);
    ASSERT_TRUE(tga[17] & 0x20) << "top-left origin";

    menufonts::FontWorld world;
    world.AddFile("sans24.mft", mftwriter::Write(made.file));
    PixmapFont* font = world.LoadPixmap("sans24.mft", "Sans24");
    ASSERT_NE(font, nullptr);
    const char* sample = "Menu fonts: \xC0 la carte, 12,50 \xE2\x82\xAC!";
    BasicString<unsigned short> text;
    std::vector<unsigned> codes;
    for (const char* c = sample; *c; ++c) {
        unsigned code = static_cast<unsigned char>(*c);
        if (code == 0xE2) code = 0x20AC, c += 2;  // the euro sign's three bytes
        codes.push_back(code);
        text.push_back(static_cast<unsigned short>(code));
    }
    // The line box's bottom 16 pixels above the picture's bottom (y counts up from the display's).
    DisplayStack::S()->SetDisplaySize(kWidth, kHeight);
    const int x = 8, y = 16, lineBottom = kHeight - y;
    font->DrawString(text.c_str(), x, y, Font::Style(1.0f, ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f),
                     BLENDING_NORMAL, false, 0.0f, static_cast<int>(text.size()));
    std::vector<uint8_t> drawn(kWidth * kHeight, 0), expected(kWidth * kHeight, 0);
    Paint(world.recorder->quads, Page{&tga, options.page}, drawn);

    FreeTypeFace face;
    ASSERT_TRUE(face.Open(options.ttf, options.px, error)) << error;
    const int base = static_cast<int>(std::lround(24.0 * face.Descender() / (face.Ascender() + face.Descender())));
    int pen = x;
    GlyphImage glyph;
    for (unsigned code : codes) {
        ASSERT_TRUE(face.Render(code, 0, glyph));
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col) {
                const int px = pen + glyph.left + col, py = lineBottom - base - glyph.top + row;
                if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                    expected[static_cast<size_t>(py) * kWidth + px] = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
            }
        pen += glyph.advance;
    }
    int differing = 0, ink = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        differing += drawn[i] != expected[i];
        ink += expected[i] > 128;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 300);

    std::vector<uint8_t> rgba(kWidth * kHeight * 4);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const uint8_t a = drawn[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(30 + a * 225 / 255);
        rgba[i * 4 + 1] = static_cast<uint8_t>(40 + a * 215 / 255);
        rgba[i * 4 + 2] = static_cast<uint8_t>(70 + a * 185 / 255);
        rgba[i * 4 + 3] = 255;
    }
    EXPECT_TRUE(HostWritePng("menu_font_look.png", rgba.data(), kWidth, kHeight, error)) << error;
}

}  // namespace

}  // namespace menufont_look_test
