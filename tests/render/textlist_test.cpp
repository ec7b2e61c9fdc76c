// The on-screen text list: the 32 entries, word wrap at 280 pixels of the current font at the
// text's scale (line feeds, the widest line, texts too long and words too wide) and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/text/rasterfont.h"
#include "render/textmgr.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"

using namespace rendertest;

namespace {

// Gives texts to CTextMgr under a font of known widths and checks the stored lines and the
// vertices drawn from them. The fixture writes the font to the test disc, makes it current and
// empties the list; a test then adds texts and either reads m_aoTexts or records Render in a
// VertexLog. Wrapping is done when a text is added, so the font must be current before that. The
// list, the font and the scale are global, so each test starts from a reset state.
const E3D_Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// A 256 x 256 font: cells of 16; a space 4 pixels wide, every other character 16.
class TextList : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        Picture p;
        p.Resize(256, 256);
        std::fill(p.rgba.begin(), p.rgba.end(), 255);
        DmctOptions o;
        o.format = 18;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildDmct(p, o, bytes, error)) << error;
        Write("font.dmct", bytes);
        const std::string widths = "[Char Widths]\n32 = 4\n";
        Write("font.ini", std::vector<uint8_t>(widths.begin(), widths.end()));
        // Init reads the texture and the widths from the disc, so both files have to be written
        // first.
        m_oFont.Init("font");
        ASSERT_NE(m_oFont.m_poTexture, nullptr) << trace;
        RASTER_SetFont(&m_oFont);
        RASTER_SetScaling(1.0f);
        CTextMgr::Clear();
    }
    void TearDown() override {
        CTextMgr::Clear();
        // The font is a member of the fixture, so the global pointers let go of it before it is
        // destroyed.
        RASTER_SetFont(nullptr);
        gpoRasterFont = nullptr;
        TextureDiscTest::TearDown();
    }
    CRasterFont m_oFont;
};

TEST_F(TextList, The33rdTextIsRefusedAndTheListStaysAsItWas) {
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(CTextMgr::bAddText(std::to_string(i).c_str(), 1.0f * i, 0.0f, kWhite, 1.0f));
    EXPECT_FALSE(CTextMgr::bAddText("more", 0.0f, 0.0f, kWhite, 1.0f));
    EXPECT_EQ(CTextMgr::m_iNumTexts, 32);
    EXPECT_STREQ(CTextMgr::m_aoTexts[31].text, "31");
    CTextMgr::Clear();
    EXPECT_EQ(CTextMgr::m_iNumTexts, 0);
}

TEST_F(TextList, TextsWrapAtSpacesAndLineFeedsWithinTheWidthAtTheirScale) {
    const std::string ten(10, 'a'), twenty(20, 'a');
    // At scale 1 a line holds 17 letters, since 17 * 16 = 272 fits in 280 and 288 does not. The
    // width is that of the widest line, and a final line feed opens an empty line that counts.
    const struct {
        std::string text;
        float scale;
        std::string wrapped;
        int lines, width;
    } cases[] = {
        {"aa\nbb", 1.0f, "aa\nbb", 2, 32},
        {"a\n", 1.0f, "a\n", 2, 16},
        {ten + " " + ten, 1.0f, ten + "\n" + ten, 2, 160},                 // 324 pixels
        {ten + " " + ten, 0.5f, ten + " " + ten, 1, 162},                  // 162 at half size
        {"aaaaaaaaaaaaaaaaa", 1.0f, "aaaaaaaaaaaaaaaaa", 1, 272},           // 17 fit
        {"aa " + twenty, 1.0f, "aa\n" + std::string(17, 'a') + "\naaa", 3, 272},  // a 320-pixel word
        {twenty, 1.0f, std::string(17, 'a') + "\naaa", 2, 272},
        {"", 1.0f, "", 1, 0},
    };
    for (const auto& c : cases) {
        CTextMgr::Clear();
        ASSERT_TRUE(CTextMgr::bAddText(c.text.c_str(), 5.0f, 6.0f, kWhite, c.scale));
        const TText& t = CTextMgr::m_aoTexts[0];
        EXPECT_EQ(std::string(t.text), c.wrapped) << c.text;
        EXPECT_EQ(t.lines, c.lines) << c.text;
        EXPECT_EQ(t.width, c.width) << c.text;
        EXPECT_EQ(t.scale, c.scale);
        EXPECT_EQ(t.x, 5.0f);
        // The text is measured at its own scale, and the global scale must be back at 1
        // afterwards.
        EXPECT_EQ(gfScaling, 1.0f);
    }
}

TEST_F(TextList, ATextLongerThan255CharactersIsCut) {
    std::string text;
    while (text.size() < 400) text += "ab cd ";
    ASSERT_TRUE(CTextMgr::bAddText(text.c_str(), 0.0f, 0.0f, kWhite, 0.5f));
    const TText& t = CTextMgr::m_aoTexts[0];
    ASSERT_EQ(std::strlen(t.text), 255u);
    // A line feed takes the place of a space and nothing is inserted, so each index still matches
    // the source text.
    for (size_t i = 0; i < 255; ++i) EXPECT_EQ(t.text[i] == '\n' ? ' ' : t.text[i], text[i]) << i;
}

TEST_F(TextList, TextsAreDrawnInOrderEachAtItsScale) {
    CTextMgr::bAddText("ab", 10.0f, 20.0f, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    CTextMgr::bAddText("c", 30.0f, 40.0f, kWhite, 2.0f);
    VertexLog log;
    CTextMgr::Render();
    const std::vector<GXHostVertex> v = log.Vertices();
    // Three characters, each drawn as two triangles of three vertices; "c" therefore starts at
    // vertex 12.
    ASSERT_EQ(v.size(), 3u * 6u);
    EXPECT_EQ(v[0].clr0[1], 0);     // the red text first
    EXPECT_EQ(v[12].clr0[1], 255);  // then the white one
    // "c" at twice the size: a 32-pixel cell from (30, 40).
    EXPECT_NEAR((v[12].pos[0] + 1.0f) * 320.0f - 0.5f, 30.0f, 1e-3f);
    // Positions run from -1 to 1 over 640 pixels, with a half-pixel shift. Vertex 14 lies on the
    // right edge of the cell: 30 + 2 * 16 = 62.
    EXPECT_NEAR((v[14].pos[0] + 1.0f) * 320.0f - 0.5f, 62.0f, 1e-3f);
    EXPECT_EQ(gfScaling, 1.0f);

    CTextMgr::Clear();
    VertexLog none;
    CTextMgr::Render();
    EXPECT_TRUE(none.primitives.empty());
}

}  // namespace
