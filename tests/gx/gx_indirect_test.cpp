// Indirect texturing: the offsets, wraps and matrices that move a stage's coordinate, read back
// through a texture whose texels name their own coordinates; the bump alpha; and the ripple
// board against its golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"
#include "tests/gx/gx_textures.h"

using namespace gxtest;

namespace {

using GxIndirect = GxFixture;

// 64 x 64 RGBA8: texel (x, y) is (4x, 4y, 0, 255).
const std::vector<uint8_t>& CoordTexture() {
    static const std::vector<uint8_t> tex = [] {
        std::vector<uint8_t> rgba(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &rgba[(y * 64 + x) * 4];
                p[0] = static_cast<uint8_t>(4 * x), p[1] = static_cast<uint8_t>(4 * y), p[2] = 0, p[3] = 255;
            }
        return TileRgba8(rgba, 64, 64);
    }();
    return tex;
}

// An indirect texture of 4 x 4 texels carrying the values s (alpha, plus sStep per column), t
// (blue) and u (green).
std::vector<uint8_t> IndTexture(int s, int t, int u, int sStep = 0) {
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        uint8_t* p = &rgba[i * 4];
        p[0] = 0, p[1] = static_cast<uint8_t>(u), p[2] = static_cast<uint8_t>(t);
        p[3] = static_cast<uint8_t>(s + sStep * (i % 4));
    }
    return TileRgba8(rgba, 4, 4);
}

void LoadMatrix(GXIndTexMtxID id, f32 m00, f32 m01, f32 m02, f32 m10, f32 m11, f32 m12, s8 exp) {
    const f32 m[2][3] = {{m00, m01, m02}, {m10, m11, m12}};
    GXSetIndTexMtx(id, m, exp);
}

// Draws the 64 x 64 coordinate texture one texel a pixel at the top left, through stage 0 with
// indirect stage 0 reading `ind` on coordinate 1 (the same coordinates), and gives the texel
// the pixel (px, py) shows.
struct Texel {
    int x, y;
    bool operator==(const Texel& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Texel& t) { return os << "(" << t.x << ", " << t.y << ")"; }

Texel DrawThroughIndirect(const std::vector<uint8_t>& ind, const std::function<void()>& setUp, int px = 20, int py = 30) {
    BaseState();
    Clear(GXColor{0, 0, 0, 255});
    GXTexObj target, indObj;
    LoadTexture(target, const_cast<uint8_t*>(CoordTexture().data()), 64, 64, GX_TF_RGBA8, GX_TEXMAP0, GX_REPEAT,
                GX_REPEAT, GX_NEAR);
    LoadTexture(indObj, const_cast<uint8_t*>(ind.data()), 4, 4, GX_TF_RGBA8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT, GX_NEAR);
    OneTextureStage(GX_REPLACE);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    setUp();
    TexRect(0, 0, 64, 64, 0, 0, 1, 1, GXColor{255, 255, 255, 255}, 2);
    const Rgba c = PixelRgba(px, py);
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
    return Texel{c.r / 4, c.g / 4};
}

void Indirect(GXIndTexFormat fmt, GXIndTexBiasSel bias, GXIndTexMtxID mtx, GXIndTexWrap wrapS = GX_ITW_OFF,
              GXIndTexWrap wrapT = GX_ITW_OFF) {
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, fmt, bias, mtx, wrapS, wrapT, GX_FALSE, GX_FALSE, GX_ITBA_OFF);
}

TEST_F(GxIndirect, OffsetsMoveTheCoordinateByTheHandComputedTexels) {
    // Pixel (20, 30) samples texel (20, 30) (coordinate 20.5, 30.5 in texels) until moved.
    struct Case {
        const char* name;
        std::vector<uint8_t> ind;
        std::function<void()> setUp;
        Texel want;
        int px = 20;  // the probe is (px, 30)
    };
    const Case cases[] = {
        {"direct", IndTexture(200, 200, 200), [] {}, {20, 30}},
        {"8-bit values biased by -128 through a static matrix", IndTexture(138, 108, 77), [] {
             LoadMatrix(GX_ITM_0, 0.5f, 0, 0, 0, 0.25f, 0, 0);
             Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
         }, {25, 25}},  // (+10 x 0.5, -20 x 0.25)
        {"the shader's matrix 0.04 / 0.05, -0.05 at exponent 1", IndTexture(178, 168, 200), [] {
             LoadMatrix(GX_ITM_0, 0.04f, 0, 0, 0, 0.05f, -0.05f, 1);
             Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
         }, {24, 14}},  // (50 x 0.08, (40 - 200) x 0.1)
        {"5-bit values biased by +1", IndTexture(0xE7, 0x23, 0), [] {
             LoadMatrix(GX_ITM_1, 0.5f, 0, 0, 0, 0.5f, 0, 1);
             Indirect(GX_ITF_5, GX_ITB_ST, GX_ITM_1);
         }, {28, 34}},  // (7 + 1, 3 + 1)
        {"3-bit values without bias", IndTexture(0xFD, 0x0A, 0), [] {
             LoadMatrix(GX_ITM_2, 0.5f, 0, 0, 0, 0.5f, 0, 1);
             Indirect(GX_ITF_3, GX_ITB_NONE, GX_ITM_2);
         }, {25, 32}},
        {"matrix S0: the coordinate times s / 256", IndTexture(128, 0, 0), [] {
             LoadMatrix(GX_ITM_0, 0, 0, 0, 0, 0, 0, 0);
             Indirect(GX_ITF_8, GX_ITB_NONE, GX_ITM_S0);
         }, {30, 45}},  // 20.5 x 1.5, 30.5 x 1.5
        {"matrix T1 with exponent 1: the coordinate times t / 256 x 2", IndTexture(0, 64, 0), [] {
             LoadMatrix(GX_ITM_1, 0, 0, 0, 0, 0, 0, 1);
             Indirect(GX_ITF_8, GX_ITB_NONE, GX_ITM_T1);
         }, {30, 45}},
        {"wrap to 16 texels", IndTexture(255, 255, 255), [] {
             Indirect(GX_ITF_8, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_16, GX_ITW_16);
         }, {4, 14}},
        {"wrap 0: the offset replaces the coordinate", IndTexture(12, 7, 0), [] {
             LoadMatrix(GX_ITM_0, 0.5f, 0, 0, 0, 0.5f, 0, 1);
             Indirect(GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0);
         }, {12, 7}},
        {"warp with signed offsets", IndTexture(138, 108, 77), [] {
             LoadMatrix(GX_ITM_0, 0.5f, 0, 0, 0, 0.25f, 0, 0);
             GXSetTevIndWarp(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_TRUE, GX_FALSE, GX_ITM_0);
         }, {25, 25}},
        {"tiles of 16 texels at a spacing of 16", IndTexture(2, 1, 0), [] {
             GXSetTevIndTile(GX_TEVSTAGE0, GX_INDTEXSTAGE0, 16, 16, 16, 16, GX_ITF_8, GX_ITM_0, GX_ITB_NONE, GX_ITBA_OFF);
         }, {36, 30}},  // (20 mod 16 + 2 x 16, 30 mod 16 + 16)
        {"an indirect stage beyond the count reads zeros", IndTexture(138, 108, 77), [] {
             GXSetNumIndStages(0);
             LoadMatrix(GX_ITM_0, 0.5f, 0, 0, 0, 0.25f, 0, 0);
             Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
         }, {20, 62}},  // (-128 x 0.5, -128 x 0.25), repeated
        {"coordinate scale 1: column 2 of the indirect texture", IndTexture(128, 128, 0, 4), [] {
             LoadMatrix(GX_ITM_0, 0.25f, 0, 0, 0, 0, 0, 0);
             Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
         }, {42, 30}, 40},  // column 2 gives s = 8
        {"coordinate scale 2: column 1 of the indirect texture", IndTexture(128, 128, 0, 4), [] {
             GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_2, GX_ITS_1);
             LoadMatrix(GX_ITM_0, 0.25f, 0, 0, 0, 0, 0, 0);
             Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
         }, {41, 30}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawThroughIndirect(c.ind, c.setUp, c.px, 30), c.want);
    }
}

TEST_F(GxIndirect, RepeatTakesThePreviousStagesCoordinate) {
    // Stage 0 moves its coordinate by (+5, -5) and shows nothing of its own; stage 1 has no
    // coordinate and samples at stage 0's coordinate when repeating, at (0, 0) when direct.
    const std::vector<uint8_t> ind = IndTexture(138, 108, 77);
    auto setUp = [](bool repeat) {
        return [repeat] {
            LoadMatrix(GX_ITM_0, 0.5f, 0, 0, 0, 0.25f, 0, 0);
            Indirect(GX_ITF_8, GX_ITB_ST, GX_ITM_0);
            GXSetNumTevStages(2);
            GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP0, GX_COLOR_NULL);
            GXSetTevOp(GX_TEVSTAGE1, GX_REPLACE);
            if (repeat) GXSetTevIndRepeat(GX_TEVSTAGE1);
            else GXSetTevDirect(GX_TEVSTAGE1);
        };
    };
    EXPECT_EQ(DrawThroughIndirect(ind, setUp(true)), (Texel{25, 25}));
    EXPECT_EQ(DrawThroughIndirect(ind, setUp(false)), (Texel{0, 0}));
}

TEST_F(GxIndirect, BumpAlphaIsTheRasterAlphaOfLaterStages) {
    // 5-bit format: the top three bits of s (0xE7) are the bump alpha 0xE0; normalised 0xE7.
    // Stage 0 selects it; stage 1 (direct) shows the raster alpha as grey.
    const std::vector<uint8_t> ind = IndTexture(0xE7, 0x23, 0);
    struct Case {
        GXChannelID chan;
        GXIndTexAlphaSel sel;
        int want;
    };
    const Case cases[] = {{GX_ALPHA_BUMP, GX_ITBA_S, 0xE0}, {GX_ALPHA_BUMPN, GX_ITBA_S, 0xE7},
                          {GX_ALPHA_BUMP, GX_ITBA_T, 0x20}, {GX_ALPHA_BUMP, GX_ITBA_OFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        BaseState();
        Clear(GXColor{0, 0, 0, 255});
        GXTexObj indObj;
        LoadTexture(indObj, const_cast<uint8_t*>(ind.data()), 4, 4, GX_TF_RGBA8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT,
                    GX_NEAR);
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_5, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF,
                         GX_FALSE, GX_FALSE, c.sel);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetNumTevStages(2);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, c.chan);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASA);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        TexRect(0, 0, 64, 64, 0, 0, 1, 1, GXColor{255, 255, 255, 255}, 2);
        EXPECT_EQ(PixelRgba(20, 30), (Rgba{c.want, c.want, c.want, 255}));
    }
}

// ---- The ripple board ----------------------------------------------------------------------------------

// 64 x 64 RGBA8 ripple: s and t the sine of the distance from the centre along the radial
// direction, u its cosine, all about 128.
std::vector<uint8_t> RippleTexture() {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 32, r = std::sqrt(dx * dx + dy * dy) + 1e-9;
            const double w = std::sin(r * 0.55), c = std::cos(r * 0.55);
            uint8_t* p = &rgba[(y * 64 + x) * 4];
            p[0] = static_cast<uint8_t>(128 + 100 * c);
            p[1] = static_cast<uint8_t>(128 + 100 * c);
            p[2] = static_cast<uint8_t>(128 + 110 * w * dy / r);
            p[3] = static_cast<uint8_t>(128 + 110 * w * dx / r);
        }
    return TileRgba8(rgba, 64, 64);
}

// 20 x 15 RGBA8 tile choice: s and t pick one of 8 x 8 tiles.
std::vector<uint8_t> TileChoice() {
    std::vector<uint8_t> rgba(20 * 15 * 4);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &rgba[(y * 20 + x) * 4];
            p[3] = static_cast<uint8_t>((x * 5 + y * 3) % 8);
            p[2] = static_cast<uint8_t>((x + y * 7) % 8);
            p[1] = 0, p[0] = 0;
        }
    return TileRgba8(rgba, 20, 15);
}

struct BoardTextures {
    std::vector<uint8_t> picture = TileRgba8(TestPicture(128, 128), 128, 128);
    std::vector<uint8_t> ripple = RippleTexture();
    std::vector<uint8_t> tiles = TileChoice();
    std::vector<uint8_t> checker = [] {
        std::vector<uint8_t> v(32 * 32);
        for (int i = 0; i < 32 * 32; ++i) v[i] = ((i % 32) / 4 + (i / 32) / 4) % 2 ? 255 : 120;
        return Tile8(v, 32, 32);
    }();
};

void DrawRippleBoard(BoardTextures& tx) {
    BaseState();
    Clear(GXColor{24, 24, 32, 255});
    GXTexObj picture, ripple, tiles, checker;
    LoadTexture(picture, tx.picture.data(), 128, 128, GX_TF_RGBA8, GX_TEXMAP0, GX_REPEAT, GX_REPEAT, GX_LINEAR);
    LoadTexture(ripple, tx.ripple.data(), 64, 64, GX_TF_RGBA8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT, GX_LINEAR);
    LoadTexture(tiles, tx.tiles.data(), 20, 15, GX_TF_RGBA8, GX_TEXMAP2, GX_CLAMP, GX_CLAMP, GX_NEAR);
    LoadTexture(checker, tx.checker.data(), 32, 32, GX_TF_I8, GX_TEXMAP3, GX_REPEAT, GX_REPEAT, GX_NEAR);
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
    OneTextureStage(GX_REPLACE);

    // Top left: the shader's ripple, 8-bit signed offsets through 0.04 / 0.05, -0.05 at
    // exponent 1.
    LoadMatrix(GX_ITM_0, 0.04f, 0, 0, 0, 0.05f, -0.05f, 1);
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_STU, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
    TexRect(10, 10, 310, 230, 0, 0, 2, 1.5f, GXColor{255, 255, 255, 255}, 2);

    // Top right: the ripple at half its coordinate scale through a turning matrix, and a
    // second stage that tints by the bump alpha.
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_2, GX_ITS_2);
    LoadMatrix(GX_ITM_1, 0.08f, -0.03f, 0, 0.03f, 0.08f, 0, 0);
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_ST, GX_ITM_1, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_T);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_ALPHA_BUMPN);
    GXSetTevKColor(GX_KCOLOR0, GXColor{255, 200, 60, 255});
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_CPREV, GX_CC_KONST, GX_CC_RASA, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    TexRect(330, 10, 630, 230, 0, 0, 2, 1.5f, GXColor{255, 255, 255, 255}, 2);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    GXSetNumTevStages(1);

    // Bottom left: a mosaic of 16 x 16 tiles of the picture, placed by the tile choice texture
    // (one texel a screen tile).
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP2);
    GXSetTevIndTile(GX_TEVSTAGE0, GX_INDTEXSTAGE0, 16, 16, 16, 16, GX_ITF_8, GX_ITM_2, GX_ITB_NONE, GX_ITBA_OFF);
    {
        const float s = 300 / 128.0f, t = 225 / 128.0f;
        DrawTextured(GX_QUADS, {{10, 250, -10, 255, 255, 255, 255, 0, 0, 0, 0}, {310, 250, -10, 255, 255, 255, 255, s, 0, 1, 0},
                                {310, 475, -10, 255, 255, 255, 255, s, t, 1, 1}, {10, 475, -10, 255, 255, 255, 255, 0, t, 0, 1}},
                     2);
    }

    // Bottom right: stage 0 warps the picture by the ripple (dynamic matrix S0), stage 1 repeats
    // its coordinate on the checker and multiplies.
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
    LoadMatrix(GX_ITM_0, 0, 0, 0, 0, 0, 0, -1);
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_S0, GX_ITW_OFF, GX_ITW_OFF, GX_FALSE,
                     GX_FALSE, GX_ITBA_OFF);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP3, GX_COLOR_NULL);
    GXSetTevIndRepeat(GX_TEVSTAGE1);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    TexRect(330, 250, 630, 475, 0, 0, 1, 0.75f, GXColor{255, 255, 255, 255}, 2);

    GXSetNumTevStages(1);
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
    GXSetTevDirect(GX_TEVSTAGE1);
    BaseState();
}

TEST(GxIndirectBoard, RippleBoardMatchesGoldenPictureWithAnyThreadCountAndInstructionSet) {
    GXHostReset();
    GXHostSetThreads(1);
    BoardTextures tx;
    DrawRippleBoard(tx);
    const std::vector<uint8_t> frame = ReadFrame();
    EXPECT_TRUE(MatchesGolden(frame, "ripple_board"));

    GXHostSetThreads(4);
    DrawRippleBoard(tx);
    EXPECT_TRUE(ReadFrame() == frame);
    GXHostSetThreads(0);

    // The same bits from every instruction set of the pixel kernels.
    for (int simd : {1, 2, 3}) {
        const int used = GXHostSetSimd(simd);
        DrawRippleBoard(tx);
        EXPECT_TRUE(ReadFrame() == frame) << "instruction set " << used;
    }
    GXHostSetSimd(0);
}

}  // namespace
