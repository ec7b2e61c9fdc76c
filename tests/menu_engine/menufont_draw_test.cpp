// Drawing and measuring with the tiny hand-made font, recorded quad by quad: corners half a pixel
// off, italic shear, the bold second quad, the underline at least a pixel high, the extra width
// at spaces, CR and LF neither drawn nor moving, and glyphs past the glyph or page count.
#include <gtest/gtest.h>

#include <string>

#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/textutil.h"
#include "tests/support/menu_fonts.h"

namespace {

using namespace sorvo;
using menufonts::FontWorld;
using menufonts::Quad;
using menufonts::Units;

// Each test gets its own world and font, and reads what was drawn from the quads the world's
// recorder collects. Two glyphs are spoilt on purpose, so a single short text can mix good glyphs
// with unusable ones.
class MenuFontDraw : public ::testing::Test {
protected:
    MenuFontDraw() {
        // The changes are made to the file description before it is turned into bytes. 'B' is
        // glyph 2 and keeps its metrics, losing only its page, while 'C' has no glyph to point to.
        mftwriter::File file = menufonts::TinyFontFile();
        file.glyphs[2].page = 5;            // 'B' on a page the font lacks
        file.blocks[0]['C'] = 99;           // 'C' past the glyph count
        world.AddFile("tiny.mft", mftwriter::Write(file));
        font = world.LoadPixmap("tiny.mft");
    }
    // The result refers to the recorder's own list, which the next call clears, so a test must
    // finish with one drawing before it asks for another.
    const std::vector<Quad>& Draw(const char* text, float scale = 1.0f, bool bold = false, bool italic = false,
                                  bool underline = false, float spaceExtra = 0.0f, float tracking = 0.0f) {
        world.recorder->quads.clear();
        const BasicString<unsigned short> units = Units(text);
        font->DrawString(units.c_str(), 100, 400, Font::Style(scale, ScreenColor(0x80FF0000u), bold, italic, underline, tracking),
                         BLENDING_NORMAL, false, spaceExtra, static_cast<int>(units.size()));
        EXPECT_EQ(world.recorder->transforms, 0);
        return world.recorder->quads;
    }

    FontWorld world;
    PixmapFont* font = nullptr;
};

TEST_F(MenuFontDraw, AGlyphsCornersAreHalfAPixelOffWithTheStyleColour) {
    ASSERT_NE(font, nullptr);
    const std::vector<Quad>& quads = Draw("A");
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    // H = 480 - 400; 'A': left 1, top 10, 8 x 10.
    const float x[4] = {100.5f, 108.5f, 108.5f, 100.5f}, y[4] = {69.5f, 69.5f, 79.5f, 79.5f};
    const float u[4] = {0.125f, 0.25f, 0.25f, 0.125f}, v[4] = {0, 0, 0.25f, 0.25f};
    // The corners run top left, top right, bottom right, bottom left. For the first, x = 100 + 1 -
    // 0.5 = 100.5 and y = 80 - 10 - 0.5 = 69.5; the third adds the glyph's 8 by 10 size, giving
    // 108.5 and 79.5.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.x[i], x[i]) << i;
        EXPECT_FLOAT_EQ(q.y[i], y[i]) << i;
        EXPECT_FLOAT_EQ(q.u[i], u[i]) << i;
        EXPECT_FLOAT_EQ(q.v[i], v[i]) << i;
        EXPECT_FLOAT_EQ(q.z[i], DisplayStack::S()->GetZ());
        EXPECT_EQ(q.color[i], 0x80FF0000u) << "white display colour times the style's";
    }
    EXPECT_EQ(q.type, Text::Type);
    EXPECT_EQ(q.material, font->GetTexturePage(0)->m_poMaterial);
}

TEST_F(MenuFontDraw, ItalicShearsTheTopByAQuarterOfTheScaledSpaceAdvance) {
    const std::vector<Quad>& quads = Draw("A", 2.0f, false, true);
    ASSERT_EQ(quads.size(), 1u);
    // A space advances 5 and the scale is 2, so the shear is 2.5. Only the top corners move: 102
    // becomes 104.5 and then 104 after the half pixel, while the bottom left stays at 101.5.
    const float shear = 0.25f * 5 * 2;
    // s = 2: L = 102, R = 118, T = 80 - 20, B = 80.
    EXPECT_FLOAT_EQ(quads[0].x[0], 102 + shear - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].x[1], 118 + shear - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].x[2], 118 - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].x[3], 102 - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].y[0], 59.5f);
    EXPECT_FLOAT_EQ(quads[0].y[3], 79.5f);
}

TEST_F(MenuFontDraw, BoldAddsASecondQuadWiderByOneAndAHalf) {
    const std::vector<Quad>& quads = Draw("A", 1.0f, true);
    ASSERT_EQ(quads.size(), 2u);
    const Quad& b = quads[1];
    EXPECT_EQ(b.material, quads[0].material);
    // The plain glyph spans 1 to 9 from the pen and the bold one 1.5 to 10.5, so the second quad
    // is 9 wide instead of 8. It also reaches half a pixel further up and down, from 69 to 80,
    // with the same right texture edge, so the image is stretched rather than cut.
    EXPECT_FLOAT_EQ(b.x[0], 100 + 1.5f - 0.5f);
    EXPECT_FLOAT_EQ(b.x[1], 100 + 10.5f - 0.5f);
    EXPECT_FLOAT_EQ(b.y[0], 80 - 10.5f - 0.5f);
    EXPECT_FLOAT_EQ(b.y[2], 80 - (10 - 10 - 0.5f) - 0.5f);
    EXPECT_FLOAT_EQ(b.u[1], quads[0].u[1]);
}

TEST_F(MenuFontDraw, AnUnderlineThinnerThanAPixelIsDrawnOnePixelHigh) {
    const std::vector<Quad>& quads = Draw("AA", 1.0f, false, false, true, 0.0f, 3.0f);
    // The two glyphs come first and the underline last, as a single plain rectangle without
    // material that covers the whole text.
    ASSERT_EQ(quads.size(), 3u);
    const Quad& line = quads[2];
    EXPECT_EQ(line.type, RectShape::Type);
    EXPECT_EQ(line.material, nullptr);
    EXPECT_FLOAT_EQ(line.x[0], 100 + 1 - 0.5f) << "from the first glyph's left";
    // Each glyph moves the pen by 10 + 3, which brings it to 126. Taking off the tracking after
    // the last glyph gives 123, and the half pixel 122.5.
    EXPECT_FLOAT_EQ(line.x[1], 100 + 2 * (10 + 3) - 3 - 0.5f) << "to the pen less one tracking";
    const float top = 80 - (2 - 0.25f) - 0.5f;
    EXPECT_FLOAT_EQ(line.y[0], top);
    EXPECT_FLOAT_EQ(line.y[2] - line.y[0], 1.0f);
    EXPECT_EQ(line.color[3], 0x80FF0000u);
}

TEST_F(MenuFontDraw, PenMovesAtSpacesAndGlyphsButNotAtLineEndsOrMissingGlyphs) {
    struct Row {
        const char* text;
        float spaceExtra;
        size_t quads;
        float lastLeft;  // corner 3's x of the last quad
        const char* why;
    } rows[] = {
        {"A A", 0.0f, 3, 100 + 15 + 0.5f, "a space advances 5"},
        {"A A", 4.0f, 3, 100 + 19 + 0.5f, "spaceExtra 4 at the space"},
        {"A\r\nA", 4.0f, 2, 100 + 10 + 0.5f, "CR and LF draw nothing and do not move"},
        {"ACA", 0.0f, 2, 100 + 10 + 0.5f, "a glyph past the count draws and adds nothing"},
        {"ABA", 0.0f, 2, 100 + 20 + 0.5f, "a glyph past the page count is not drawn but moves the pen"},
    };
    // The + 0.5 in the expected values is the left bearing of 1 less the half pixel, and the rest
    // is the pen. In "ABA" the pen passes A and the undrawn B, 10 each, so the last A starts at
    // 120. The space in "A A" counts as a quad of its own, hence three.
    for (const Row& row : rows) {
        const std::vector<Quad>& quads = Draw(row.text, 1.0f, false, false, false, row.spaceExtra);
        ASSERT_EQ(quads.size(), row.quads) << row.why;
        EXPECT_FLOAT_EQ(quads.back().x[3], row.lastLeft) << row.why;
    }
}

TEST_F(MenuFontDraw, MeasuresSkipGlyphsPastTheCountAndStopBelow32) {
    struct Row {
        // 'B' still counts 10 although its page is missing, since measuring does not need the
        // texture. "AB\nA" stops at the line feed with 20. The literal "\x01" "A" is split because
        // a hex escape would otherwise take the A as another digit.
        const char* text;
        int length;
    } rows[] = {{"AB", 20}, {"AB\nA", 20}, {"ACB", 20}, {"A.-", 17}, {"", 0}, {"\x01" "A", 0}};
    for (const Row& row : rows) EXPECT_EQ(font->GetStringLength(Units(row.text)), row.length) << row.text;
    const BasicString<unsigned short> text = Units("ACB");
    EXPECT_EQ(font->GetCharLength(text, 0), 10);
    EXPECT_EQ(font->GetCharLength(text, 1), 0) << "past the glyph count";
    EXPECT_EQ(font->GetCharLength(text, 3), 0) << "past the text";
    EXPECT_EQ(font->GetCharLength(text, -1), 0);
}

TEST_F(MenuFontDraw, ALineDrawsItsShadowFirstOffsetDownRight) {
    TextStyle style;
    style.SetShadowOffsetX(2);
    style.SetShadowOffsetY(3);
    const BasicString<unsigned short> text = Units("AAA");
    const Font::Style main(1.0f, ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f);
    const Font::Style shadow(1.0f, ScreenColor(0xFF000000u), false, false, false, 0.0f);
    world.recorder->quads.clear();
    // Four quads for "AAA" mean that two glyphs are drawn, first both in the shadow style and then
    // both in the main one. The first main glyph sits at the given x of 100, so the skipped
    // leading character does not move the pen.
    TextUtil::DrawLine(text, font, style, main, shadow, BLENDING_NORMAL, false, 100, 400, 0, 1, 3);
    const std::vector<Quad>& quads = world.recorder->quads;
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].color[0], 0xFF000000u);
    // The shadow's pen is at 100 + 2 and 400 - 3. In screen rows that is 480 - 397 = 83, below the
    // main text's 80.
    EXPECT_FLOAT_EQ(quads[0].x[3], 102 + 1 - 0.5f);
    EXPECT_FLOAT_EQ(quads[0].y[3], 83 - 0.5f) << "y - 3 upward is 3 pixels lower";
    EXPECT_FLOAT_EQ(quads[2].y[3], 80 - 0.5f);
    EXPECT_EQ(quads[2].color[0], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(quads[2].x[3], 100 + 1 - 0.5f);
}

}  // namespace
