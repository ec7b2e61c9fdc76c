// The texture environment: stage arithmetic against hand-computed values, the operation
// shortcuts, and a board of the stage combinations the game uses against its golden picture.
//
// Expected values follow the stage equation with 8-bit inputs: c' = c + (c >> 7),
// result = round((256 d +- (a (256 - c') + b c') + 256 bias) x scale / 256).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"
#include "tests/gx/gx_textures.h"

using namespace gxtest;

namespace {

using GxTev = GxFixture;

// Stage s reads no texture and channel colour 0; both combiners add into PREV, clamped.
void PlainStage(int s, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevAlphaArg aa,
                GXTevAlphaArg ab, GXTevAlphaArg ac, GXTevAlphaArg ad, GXTevOp op = GX_TEV_ADD,
                GXTevBias bias = GX_TB_ZERO, GXTevScale scale = GX_CS_SCALE_1, bool clamp = true) {
    // The defaults give an adding stage with no bias, scale 1 and clamping on. A case that needs
    // something else calls PlainStage first and then overrides single settings, because every
    // setting below is written again on each call.
    const GXTevStageID st = static_cast<GXTevStageID>(s);
    GXSetTevOrder(st, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(st, a, b, c, d);
    GXSetTevAlphaIn(st, aa, ab, ac, ad);
    GXSetTevColorOp(st, op, bias, scale, clamp, GX_TEVPREV);
    // The one op argument serves both combiners, so the red and per-channel compares are turned
    // into the alpha compare here. Other compares such as GX_TEV_COMP_GR16_EQ go through
    // unchanged, and the cases using them set the alpha operation themselves afterwards.
    GXSetTevAlphaOp(st, op == GX_TEV_COMP_RGB8_GT || op == GX_TEV_COMP_R8_GT ? GX_TEV_COMP_A8_GT : op, bias, scale,
                    clamp, GX_TEVPREV);
}

// Draws an 8 x 8 quad of colour (255, 128, 0, 64) through n stages set up before, and reads
// its colour; a second draw adds a stage that shows the alpha as colour.
Rgba RunStages(int n) {
    // The first draw uses exactly the n stages of the caller. Stage n is overwritten below for the
    // second draw, so a caller must leave it free, and with 16 stages in the hardware n can be at
    // most 15.
    GXSetNumTevStages(static_cast<u8>(n));
    Rect(0, 0, 8, 8, -10, 255, 128, 0, 64);
    // Both quads cover this pixel, so the colour has to be read before the second draw replaces
    // it.
    Rgba out = PixelRgba(4, 4);
    // APREV as a colour input puts the alpha into red, green and blue alike. This works only if
    // the caller's last stage leaves its alpha in PREV.
    PlainStage(n, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetNumTevStages(static_cast<u8>(n + 1));
    Rect(0, 0, 8, 8, -10, 255, 128, 0, 64);
    // Red of the second draw is the alpha that left stage n - 1, and it replaces the alpha read
    // with the first pixel.
    out.a = PixelRgba(4, 4).r;
    return out;
}

// Each case builds its stages through a callback, and RunStages then draws them. The expected
// numbers follow from the register values below, so changing one of those registers means
// recomputing the cases that read it.
TEST_F(GxTev, StageArithmeticGivesTheHandComputedValues) {
    // Registers C0 = (200, 100, 50, 20), C1 = (100, 150, 250, 60), constant colour K0 =
    // (40, 80, 120, 160); the rasterised colour is (255, 128, 0, 64).
    struct Case {
        const char* name;
        std::function<int()> setUp;  // returns the number of stages
        Rgba want;
    };
    const Case cases[] = {
        {"lerp of two registers", [] {
             // HALF is 128, so c' = 129. Red is (200 x 127 + 100 x 129) / 256 = 149.6, rounded to
             // 150. The alpha weight is the rasterised 64, which stays 64: (20 x 192 + 60 x 64) /
             // 256 = 30.
             PlainStage(0, GX_CC_C0, GX_CC_C1, GX_CC_HALF, GX_CC_ZERO, GX_CA_A0, GX_CA_A1, GX_CA_RASA, GX_CA_ZERO);
             return 1;
         }, {150, 125, 151, 30}},
        {"subtract, scale 2, clamped", [] {
             // ONE is 255 and c' makes it 256, so C1 is subtracted whole: red (200 - 100) x 2 =
             // 200. Green 100 - 150 and blue 50 - 250 are negative and clamp to 0.
             PlainStage(0, GX_CC_ZERO, GX_CC_C1, GX_CC_ONE, GX_CC_C0, GX_CA_ZERO, GX_CA_A0, GX_CA_RASA, GX_CA_A1,
                        GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_2);
             return 1;  // alpha: (60 - 20 x 64 / 256) x 2
         }, {200, 0, 0, 110}},
        {"add half, divide by 2", [] {
             // The bias of 128 is added before the division: red (100 + 128) / 2 = 114, alpha (60
             // + 128) / 2 = 94.
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A1,
                        GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_DIVIDE_2);
             return 1;
         }, {114, 139, 189, 94}},
        {"scale 4 clamps to 255", [] {
             // Red 200 x 4 = 800 and green 100 x 4 = 400 clamp to 255, while blue 50 x 4 = 200 and
             // alpha 20 x 4 = 80 stay in range and show that the factor is right.
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0,
                        GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4);
             return 1;
         }, {255, 255, 200, 80}},
        {"constant channel and fraction", [] {
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                        GX_CA_KONST);
             // K0_G spreads the green of K0, 80, over all three channels. The fraction 3/8 stands
             // for 96, which is 3/8 of 256.
             GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0_G);
             GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_3_8);
             return 1;
         }, {80, 80, 80, 96}},
        {"constant colour and alpha", [] {
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                        GX_CA_KONST);
             GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
             GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
             return 1;
         }, {40, 80, 120, 160}},
        {"rasterised colour times a constant", [] {
             // Red is 255 x 40 / 256 = 39.8, rounded to 40. Alpha shows the c' correction: 160
             // becomes 161 and 64 x 161 / 256 = 40.25, which gives 40.
             PlainStage(0, GX_CC_ZERO, GX_CC_RASC, GX_CC_KONST, GX_CC_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_CA_KONST,
                        GX_CA_ZERO);
             GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
             GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
             return 1;
         }, {40, 40, 0, 40}},
        {"a negative unclamped value reaches the next stage's d", [] {
             // With clamping off, red leaves this stage as 100 - 128 = -28, and stage 1 adds 128
             // to reach 100 again. A clamp here would turn -28 into 0 and the final red into 128.
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A1,
                        GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_SCALE_1, false);
             PlainStage(1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                        GX_CA_APREV, GX_TEV_ADD, GX_TB_ADDHALF);
             return 2;
         }, {100, 150, 250, 60}},
        {"inputs a, b and c take the low 8 bits", [] {
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A1,
                        GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_SCALE_1, false);
             // The same unclamped values now enter through input a instead of d. Red -28 is cut to
             // its low 8 bits, 228, and alpha 60 - 128 = -68 becomes 188, while green 22 and blue
             // 122 pass unchanged.
             PlainStage(1, GX_CC_CPREV, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CA_APREV, GX_CA_ZERO, GX_CA_ZERO,
                        GX_CA_ZERO);
             return 2;
         }, {228, 22, 122, 188}},
        {"signed 10-bit register", [] {
             // The values lie outside 0 to 255 on purpose. The scale comes before the clamp: green
             // 300 / 2 = 150, blue 600 / 2 = 300 clamps to 255, and red -50 clamps to 0.
             GXSetTevColorS10(GX_TEVREG2, GXColorS10{-100, 300, 600, 300});
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A2,
                        GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2);
             return 1;
         }, {0, 150, 255, 150}},
        {"previous register starts with its set value", [] {
             // Stage 0 reads CPREV before any stage has written it, so the result is the value set
             // here. Both draws of RunStages must start from it, or the alpha would not come out
             // as 4.
             GXSetTevColor(GX_TEVPREV, GXColor{1, 2, 3, 4});
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO,
                        GX_CA_APREV);
             return 1;
         }, {1, 2, 3, 4}},
        {"output into REG0, read by the next stage", [] {
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
             // PlainStage has just pointed both outputs at PREV, so the destination is changed
             // after it. Stage 1 then has to see the rasterised colour in C0, not the (200, 100,
             // 50, 20) set before the case.
             GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG0);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG0);
             PlainStage(1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
             return 2;
         }, {255, 128, 0, 64}},
        {"red greater: c added", [] {
             // A compare gives d + c when a > b and d alone otherwise. Red 200 > 100 lets the
             // whole rasterised colour through, all three channels together. The alpha compare is
             // 60 > 20 and passes 64.
             PlainStage(0, GX_CC_C0, GX_CC_C1, GX_CC_RASC, GX_CC_ZERO, GX_CA_A1, GX_CA_A0, GX_CA_RASA, GX_CA_ZERO,
                        GX_TEV_COMP_R8_GT);
             return 1;
         }, {255, 128, 0, 64}},
        {"green-red equal fails, alpha equal passes", [] {
             // C0 and C1 differ in red and green, so the colour is d alone, C0. The alpha compares
             // A0 with itself, which passes, and gives A1 + 64 = 60 + 64 = 124.
             PlainStage(0, GX_CC_C0, GX_CC_C1, GX_CC_RASC, GX_CC_C0, GX_CA_A0, GX_CA_A0, GX_CA_RASA, GX_CA_A1,
                        GX_TEV_COMP_GR16_EQ);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_A8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
             return 1;
         }, {200, 100, 50, 124}},
        {"blue-green-red greater, alpha greater fails", [] {
             // Blue is the most significant byte of the compared 24-bit value, so 250 > 50 decides
             // for C1 although its red, 100, is below 200. In alpha 20 > 60 fails and leaves d,
             // which is 0.
             PlainStage(0, GX_CC_C1, GX_CC_C0, GX_CC_KONST, GX_CC_ZERO, GX_CA_A0, GX_CA_A1, GX_CA_RASA, GX_CA_ZERO,
                        GX_TEV_COMP_BGR24_GT);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_A8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
             GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
             return 1;
         }, {40, 80, 120, 0}},
        {"per-channel greater", [] {
             // Here every channel decides for itself: red 200 > 100 passes 255, green 100 > 150
             // and blue 50 > 250 fail and give 0. The red compare above, with the same inputs,
             // passed all three.
             PlainStage(0, GX_CC_C0, GX_CC_C1, GX_CC_RASC, GX_CC_ZERO, GX_CA_A1, GX_CA_A0, GX_CA_RASA, GX_CA_ZERO,
                        GX_TEV_COMP_RGB8_GT);
             return 1;
         }, {255, 0, 0, 64}},
        {"raster swap table", [] {
             PlainStage(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
             // The table names, for each output channel, the source it is read from, so red takes
             // the blue 0 and blue takes the red 255. The first selector of GXSetTevSwapMode is
             // for the rasterised colour, the second for the texture.
             GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA);
             GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0);
             return 1;
         }, {0, 128, 255, 64}},
        {"alpha routed into every channel (the menu alpha pass)", [] {
             GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
             // GXSetTevOp sets the combiner but not the stage's channel, and PlainStage is not
             // used in this case, so the order is set explicitly.
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
             GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP2, GX_TEV_SWAP2);
             return 1;
         }, {64, 64, 64, 64}},
        {"channel 1 from its material colour", [] {
             GXSetNumChans(2);
             // Lighting is off and the material comes from the register, so channel 1 ignores the
             // vertex colour. The quad's (255, 128, 0, 64) must not show up in the result.
             GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
             GXSetChanMatColor(GX_COLOR1A1, GXColor{10, 20, 30, 40});
             GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
             return 1;
         }, {10, 20, 30, 40}},
        {"zero channel", [] {
             GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_ZERO);
             return 1;
         }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Several cases change swap tables, channel controls or registers. The full reset keeps
        // one case from depending on those that ran before it.
        GXHostReset();
        BaseState();
        // The shared registers are loaded before setUp runs, so a case may still overwrite them or
        // add registers of its own.
        GXSetTevColor(GX_TEVREG0, GXColor{200, 100, 50, 20});
        GXSetTevColor(GX_TEVREG1, GXColor{100, 150, 250, 60});
        GXSetTevKColor(GX_KCOLOR0, GXColor{40, 80, 120, 160});
        const int n = c.setUp();
        EXPECT_EQ(RunStages(n), c.want) << c.name;
    }
}

TEST_F(GxTev, OperationShortcutsCombineTextureAndRasterisedColour) {
    // Texture (200, 100, 50, 128) everywhere, rasterised colour (255, 128, 0, 64).
    std::vector<uint8_t> rgba;
    // Sixteen equal texels fill one 4 x 4 tile, so neither the filter nor the exact texture
    // coordinate affects the expected values.
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {200, 100, 50, 128});
    std::vector<uint8_t> data = TileRgba8(rgba, 4, 4);
    GXTexObj obj;
    LoadTexture(obj, data.data(), 4, 4, GX_TF_RGBA8);
    struct Case {
        GXTevMode mode;
        Rgba want;
    };
    // With c' = 129 for 128, GX_DECAL gives red (255 x 127 + 200 x 129) / 256 = 227 and keeps the
    // rasterised alpha. GX_BLEND moves the rasterised colour towards 255 by the texel: green (128
    // x 156 + 255 x 100) / 256 = 178. Both GX_MODULATE and GX_BLEND multiply the alphas, 128 x 64
    // / 256 = 32.
    const Case cases[] = {{GX_MODULATE, {200, 50, 0, 32}},
                          {GX_DECAL, {227, 114, 25, 64}},
                          {GX_BLEND, {255, 178, 50, 32}},
                          {GX_REPLACE, {200, 100, 50, 128}},
                          {GX_PASSCLR, {255, 128, 0, 64}}};
    for (const Case& c : cases) {
        OneTextureStage(c.mode);
        const GXColor ras{255, 128, 0, 64};
        TexRect(0, 0, 8, 8, 0, 0, 1, 1, ras);
        Rgba got = PixelRgba(4, 4);
        // The alpha as colour through a second stage.
        PlainStage(1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_APREV, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        // Stage 0 is left as the mode set it. The added stage shows its alpha as colour, the same
        // two-draw method as in RunStages but with textured quads.
        GXSetNumTevStages(2);
        TexRect(0, 0, 8, 8, 0, 0, 1, 1, ras);
        got.a = PixelRgba(4, 4).r;
        EXPECT_EQ(got, c.want) << "mode " << c.mode;
    }
}

TEST_F(GxTev, EachStageReadsItsOwnTextureMap) {
    // Map 0 red, map 1 blue: stage 0 takes map 1 (coordinate 1), stage 1 puts map 0
    // (coordinate 0) into REG0, stage 2 adds the two.
    std::vector<uint8_t> red, blue;
    for (int i = 0; i < 16; ++i) {
        red.insert(red.end(), {120, 0, 0, 255});
        blue.insert(blue.end(), {0, 0, 90, 255});
    }
    std::vector<uint8_t> redData = TileRgba8(red, 4, 4), blueData = TileRgba8(blue, 4, 4);
    GXTexObj r, b;
    LoadTexture(r, redData.data(), 4, 4, GX_TF_RGBA8, GX_TEXMAP0);
    LoadTexture(b, blueData.data(), 4, 4, GX_TF_RGBA8, GX_TEXMAP1);
    // Stage, coordinate and map numbers are crossed on purpose. Code that took the map from the
    // stage number would give stage 0 the red texture.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    // Writing to REG0 leaves the blue of stage 0 in PREV for stage 2. The alpha is passed through
    // to PREV, because stage 2 reads APREV.
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG0);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetNumTevStages(3);
    PlainStage(2, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_CC_C0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    // PlainStage put CPREV into c, where it would only weight a and b, both zero. With CPREV in a
    // and c zero the stage gives PREV + REG0: (0, 0, 90) + (120, 0, 0) = (120, 0, 90).
    GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_CPREV, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
    TexRect(0, 0, 8, 8, 0, 0, 1, 1, GXColor{255, 255, 255, 255}, 2);
    EXPECT_EQ(PixelRgba(4, 4), (Rgba{120, 0, 90, 255}));
}

// ---- The board ---------------------------------------------------------------------------------------

struct Textures {
    // Texture and palette objects refer to these buffers by address, so the struct has to outlive
    // every draw that uses it, and the vectors must not be resized after construction. A copy's
    // palette objects would still point into the original.
    std::vector<uint8_t> picture, rgb5a3, i4, i8, ia4, ia8, rgb565, c4, c8, c14, cmpr, odd;
    std::vector<uint8_t> lut16, lut256, lut1024;
    GXTlutObj tlutC4, tlutC8, tlutC14;

    Textures() {
        const int n = 64;
        const std::vector<uint8_t> p = TestPicture(n, n);
        picture = TileRgba8(p, n, n);
        std::vector<uint8_t> v8(n * n), v4(n * n), ia4v(n * n), idx8(n * n), idx4(n * n);
        std::vector<uint16_t> w5a3(n * n), w565(n * n), wia8(n * n), w14(n * n);
        for (int i = 0; i < n * n; ++i) {
            const uint8_t* q = &p[i * 4];
            const int x = i % n, y = i / n;
            // The sum of three bytes is at most 765, so the average fits a byte.
            const uint8_t in = static_cast<uint8_t>((q[0] + q[1] + q[2]) / 3);
            v8[i] = in;
            v4[i] = in >> 4;
            // IA4 keeps alpha in the high four bits and intensity in the low four: alpha 200
            // (0xC8) and intensity 100 (0x64) give 0xC6. IA8 below uses a whole byte for each,
            // 0xC864.
            ia4v[i] = static_cast<uint8_t>((q[3] & 0xF0) | (in >> 4));
            wia8[i] = static_cast<uint16_t>((q[3] << 8) | in);
            w565[i] = ToRgb565(q);
            // RGB5A3 has two layouts, chosen by the top bit. From alpha 224 on, the three alpha
            // bits would be 7, fully opaque, so the opaque 5-5-5 layout is used. For (200, 100,
            // 50) it gives 0xE586, and with alpha 128 the other layout gives 0x4C63.
            w5a3[i] = q[3] >= 224 ? static_cast<uint16_t>(0x8000 | ((q[0] >> 3) << 10) | ((q[1] >> 3) << 5) | (q[2] >> 3))
                                  : static_cast<uint16_t>(((q[3] >> 5) << 12) | ((q[0] >> 4) << 8) | ((q[1] >> 4) << 4) | (q[2] >> 4));
            // The largest sum, 63 x 4 + 63 = 315, wraps to 59. Already the first four rows
            // together reach all 256 palette entries.
            idx8[i] = static_cast<uint8_t>((x * 4 + y) & 255);
            // Blocks of 8 x 8 texels share an index. The largest is 7 + 7 = 14, so palette entry
            // 15 is never looked up.
            idx4[i] = static_cast<uint8_t>(((x / 8) + (y / 8)) & 15);
            // The product reaches 63 x 63 = 3969 and is cut to 10 bits, here 897, so it stays
            // inside the 1024-entry palette.
            w14[i] = static_cast<uint16_t>(0xC000 | ((x * y) & 1023));  // the top two bits are ignored
        }
        i8 = Tile8(v8, n, n);
        i4 = Tile4(v4, n, n);
        ia4 = Tile8(ia4v, n, n);
        ia8 = Tile16(wia8, n, n);
        rgb565 = Tile16(w565, n, n);
        rgb5a3 = Tile16(w5a3, n, n);
        c8 = Tile8(idx8, n, n);
        c4 = Tile4(idx4, n, n);
        c14 = Tile16(w14, n, n);
        cmpr = CompressCmpr(p, n, n);
        // Palettes: 16 RGB565 stripes, a 256-entry RGB5A3 hue ramp with alpha, 1024 IA8 greys.
        for (int i = 0; i < 16; ++i) {
            const uint8_t c[3] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 17), static_cast<uint8_t>((i & 3) * 80)};
            const uint16_t w = ToRgb565(c);
            // Palette entries are big-endian, high byte first, whatever the byte order of the
            // host.
            lut16.push_back(static_cast<uint8_t>(w >> 8));
            lut16.push_back(static_cast<uint8_t>(w));
        }
        for (int i = 0; i < 256; ++i) {
            // i >> 5 is at most 7, so the top bit stays clear and every entry uses the layout with
            // alpha. For i = 100 the parts are 3, 4, 9 and 11, which make 0x349B.
            const uint16_t w = static_cast<uint16_t>(((i >> 5) << 12) | ((i & 15) << 8) | (((i >> 2) & 15) << 4) | (15 - (i & 15)));
            lut256.push_back(static_cast<uint8_t>(w >> 8));
            lut256.push_back(static_cast<uint8_t>(w));
        }
        for (int i = 0; i < 1024; ++i) {
            // The first byte of an IA8 entry is alpha, falling from 255 to 128, and the second is
            // intensity, rising from 0 to 255.
            lut1024.push_back(static_cast<uint8_t>(255 - i / 8));
            lut1024.push_back(static_cast<uint8_t>(i / 4));
        }
        // The palettes are filled completely before their addresses are taken, since push_back may
        // move a vector's storage.
        GXInitTlutObj(&tlutC4, lut16.data(), GX_TL_RGB565, 16);
        GXInitTlutObj(&tlutC8, lut256.data(), GX_TL_RGB5A3, 256);
        GXInitTlutObj(&tlutC14, lut1024.data(), GX_TL_IA8, 1024);
        // A 6 x 5 picture of distinct colours for the wrap modes.
        std::vector<uint8_t> o;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                o.insert(o.end(), {static_cast<uint8_t>(40 * x + 30), static_cast<uint8_t>(55 * y), static_cast<uint8_t>((x + y) & 1 ? 220 : 40), 255});
        // Red tells the column and green the row, up to 230 and 220, so a wrongly wrapped texel
        // can be recognised. Neither 6 nor 5 is a multiple of the 4-texel tile, so the last tiles
        // are partly filled.
        odd = TileRgba8(o, 6, 5);
    }
};

// One cell of the board: a 64 x 64 quad whose vertex colours run from warm to cool.
void CellQuad(int col, int row, float s0 = 0, float t0 = 0, float s1 = 1, float t1 = 1, int texGens = 1) {
    // The 8-pixel margin leaves the checkerboard visible around each quad: column 7 runs from x =
    // 568 to 632.
    const float x0 = col * 80.0f + 8, y0 = row * 80.0f + 8, x1 = x0 + 64, y1 = y0 + 64;
    // Both coordinate sets receive the same values, so a cell that needs a different second set
    // must send its own vertices. The alpha falls to 200 and 140 on the right side, which makes
    // the blending visible.
    DrawTextured(GX_QUADS, {{x0, y0, -10, 255, 255, 255, 255, s0, t0, s0, t0}, {x1, y0, -10, 255, 200, 80, 200, s1, t0, s1, t0},
                            {x1, y1, -10, 80, 160, 255, 140, s1, t1, s1, t1}, {x0, y1, -10, 160, 255, 160, 255, s0, t1, s0, t1}},
                 texGens);
}

// Every cell starts from one stage modulating texture map 0 with the rasterised colour.
void ResetCell() {
    GXSetNumChans(1);
    GXSetNumTevStages(1);
    // All 16 stages are reset, not just the one in use, so a cell that raises the stage count
    // finds modulating stages and not leftovers from an earlier cell.
    for (int s = 0; s < 16; ++s) {
        const GXTevStageID st = static_cast<GXTevStageID>(s);
        GXSetTevOrder(st, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(st, GX_MODULATE);
        GXSetTevSwapMode(st, GX_TEV_SWAP0, GX_TEV_SWAP0);
        // The constant selectors default to 1, which is 255. Cells that read KONST without
        // choosing a selector rely on it.
        GXSetTevKColorSel(st, GX_TEV_KCSEL_1);
        GXSetTevKAlphaSel(st, GX_TEV_KASEL_1);
    }
    // The three swap tables are rewritten for every cell, but SWAP0 is not touched here, so a cell
    // must not change it. Neither are the colour registers and constants, which DrawTevBoard loads
    // once for the whole board.
    GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_RED, GX_CH_RED, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA, GX_CH_ALPHA);
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    // Without a depth test the cells simply cover what was drawn earlier, so drawing order
    // decides.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
}

void LoadFmt(GXTexObj& obj, void* data, GXTexFmt fmt, GXTexMapID map = GX_TEXMAP0, GXTexFilter f = GX_LINEAR) {
    LoadTexture(obj, data, 64, 64, fmt, map, GX_CLAMP, GX_CLAMP, f);
}

void LoadCi(GXTexObj& obj, void* data, GXCITexFmt fmt, const GXTlutObj& tlut, u32 slot) {
    // The texture object records the slot number and not the palette itself, so the same slot goes
    // to both calls. The slot also has to be large enough: the 1024-entry palette is loaded into a
    // GX_BIGTLUT slot.
    GXLoadTlut(&tlut, slot);
    GXInitTexObjCI(&obj, data, 64, 64, fmt, GX_CLAMP, GX_CLAMP, GX_FALSE, slot);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
}

// Eight columns and six rows of 80 x 80 cells over a checkerboard, blended by their alpha.
void DrawTevBoard(Textures& tx) {
    // The test calls this function repeatedly and compares the frames bit by bit, so everything it
    // draws must depend only on tx and on state set in here.
    BaseState();
    Clear(GXColor{0, 0, 0, 255});
    for (int y = 0; y < 480; y += 16)
        for (int x = 0; x < 640; x += 16) {
            const uint8_t v = ((x + y) / 16) % 2 ? 90 : 50;
            Rect(static_cast<float>(x), static_cast<float>(y), x + 16.0f, y + 16.0f, -50, v, v, v);
        }
    GXTexObj obj, obj1;
    GXSetTevColor(GX_TEVREG0, GXColor{255, 40, 40, 255});
    // The -60 and 300 lie outside the 8-bit range and are there for the subtracting cell in row 3.
    GXSetTevColorS10(GX_TEVREG1, GXColorS10{-60, 120, 300, 128});
    GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 255});
    GXSetTevKColor(GX_KCOLOR1, GXColor{30, 90, 220, 180});
    GXSetTevKColor(GX_KCOLOR2, GXColor{20, 20, 40, 160});  // a shadow colour
    GXSetTevKColor(GX_KCOLOR3, GXColor{8, 12, 4, 255});

    // Row 0: the operation shortcuts and the game's fixed set-ups.
    const GXTevMode modes[] = {GX_MODULATE, GX_DECAL, GX_BLEND, GX_REPLACE, GX_PASSCLR};
    for (int i = 0; i < 5; ++i) {
        ResetCell();
        LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
        GXSetTevOp(GX_TEVSTAGE0, modes[i]);
        CellQuad(i, 0);
    }
    ResetCell();  // an 8-bit intensity texture bound: colour rasterised, alpha the intensity
    LoadFmt(obj, tx.i8.data(), GX_TF_I8);
    // Only the colour inputs change. The alpha keeps the GX_MODULATE inputs, texture times
    // rasterised alpha, and an I8 texel delivers its intensity as alpha.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    CellQuad(5, 0);
    ResetCell();  // the flat clear of a render target: the white constant
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    CellQuad(6, 0);
    ResetCell();  // a shader without statements: 1 + lerp(1, 1, 1), alpha the constant 1
    // The sum is 255 + 255 = 510 and the clamp brings it back to 255. The alpha does the same with
    // the constant selected by ResetCell.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ONE, GX_CC_ONE, GX_CC_ONE, GX_CC_ONE);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_KONST, GX_CA_KONST, GX_CA_KONST, GX_CA_KONST);
    CellQuad(7, 0);

    // Row 1: shader set-ups.
    ResetCell();  // two textures: picture x rasterised, then x a second map on coordinate 1
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    LoadTexture(obj1, tx.i8.data(), 64, 64, GX_TF_I8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT, GX_LINEAR);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
    // Stage 1 multiplies the modulated picture in PREV by the second map. It reads no rasterised
    // input, so its channel can be GX_COLOR_NULL.
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    {
        const float x0 = 8, y0 = 88;
        // CellQuad would send equal coordinates for both maps. Here the second set runs to 3 and
        // 2, so map 1 repeats three times across and twice down while the picture appears once.
        DrawTextured(GX_QUADS, {{x0, y0, -10, 255, 255, 255, 255, 0, 0, 0, 0}, {x0 + 64, y0, -10, 255, 255, 255, 255, 1, 0, 3, 0},
                                {x0 + 64, y0 + 64, -10, 255, 255, 255, 255, 1, 1, 3, 2}, {x0, y0 + 64, -10, 255, 255, 255, 255, 0, 1, 0, 2}},
                     2);
    }
    ResetCell();  // a shadow caster: the shadow constant, alpha from the texture
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K2);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    // The alpha input is the texture alone, so the alpha of 160 in constant 2 has no effect here.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    CellQuad(1, 1);
    ResetCell();  // the menu's alpha pass: alpha into every channel, opaque
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP2, GX_TEV_SWAP2);
    // With blending on, the grey alpha picture would be weighted by that same alpha a second time.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    CellQuad(2, 1);
    ResetCell();  // texture swap: blue and red exchanged
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP3);
    CellQuad(3, 1);
    ResetCell();  // raster swap: red everywhere
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0);
    CellQuad(4, 1);
    ResetCell();  // texture x 3/8, alpha texture x constant 1's alpha
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_3_8);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K1_A);
    // The fraction 3/8 is 96, so a texel of 200 becomes 200 x 96 / 256 = 75. In alpha, constant 1
    // holds 180, and an opaque texel gives 180.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
    CellQuad(5, 1);
    ResetCell();  // texture lerped toward constant 1 by the rasterised alpha
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1);
    // At rasterised alpha 255 the texture shows alone. At 140, the lower right corner, c' = 141
    // leaves 141/256 of the texture, and constant 1 supplies the rest.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_KONST, GX_CC_TEXC, GX_CC_RASA, GX_CC_ZERO);
    CellQuad(6, 1);
    ResetCell();  // half plus the texture's green channel
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    // K1_G puts the green of constant 1, 90, into all three channels. The cell therefore shows 128
    // + texel x 90 / 256, which is 218 for a texel of 255.
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1_G);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_HALF);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    CellQuad(7, 1);

    // Row 2: compare operations, bias and scale.
    const GXTevOp compares[] = {GX_TEV_COMP_R8_GT, GX_TEV_COMP_GR16_GT, GX_TEV_COMP_BGR24_EQ, GX_TEV_COMP_RGB8_GT};
    for (int i = 0; i < 4; ++i) {
        ResetCell();  // texture compared with half: passes add constant 1 to the rasterised colour's half
        LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8, GX_TEXMAP0, GX_NEAR);
        GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1);
        // Input d is zero, so a texel that passes shows constant 1 and one that fails shows black.
        // GR16 looks at green first: green 129 passes with any red, green 128 needs red above 128.
        // BGR24_EQ needs all three channels to be exactly 128.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_TEXC, GX_CC_HALF, GX_CC_KONST, GX_CC_ZERO);
        GXSetTevColorOp(GX_TEVSTAGE0, compares[i], GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        CellQuad(i, 2);
    }
    ResetCell();  // alpha cut-out: texture alpha greater than the rasterised alpha
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    // KONST is the 255 from ResetCell and d is zero, so a pixel is either fully opaque or absent.
    // The colour remains the modulated texture.
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_TEXA, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_A8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    CellQuad(4, 2);
    const GXTevBias biases[] = {GX_TB_ADDHALF, GX_TB_SUBHALF, GX_TB_ZERO};
    const GXTevScale scales[] = {GX_CS_SCALE_1, GX_CS_SCALE_2, GX_CS_DIVIDE_2};
    for (int i = 0; i < 3; ++i) {
        ResetCell();
        LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
        // The arrays are read in pairs. A modulated value of 100 gives 100 + 128 = 228, then (100
        // - 128) x 2 = -56 clamped to 0, then 100 / 2 = 50.
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, biases[i], scales[i], GX_TRUE, GX_TEVPREV);
        CellQuad(5 + i, 2);
    }

    // Row 3: registers and long chains.
    ResetCell();  // texture x register 0 into REG2 (unclamped), then REG2 into PREV
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetNumTevStages(2);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_ZERO);
    // Only the colour goes to REG2. The alpha of stage 0 still goes to PREV, where stage 1 picks
    // it up.
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_FALSE, GX_TEVREG2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C2);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    CellQuad(0, 3);
    ResetCell();  // the signed register 1 minus half the modulated texture
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    // For 100 in PREV half is 100 x 129 / 256 = 50.4, so green is 120 - 50.4 = 70 and blue 300 -
    // 50.4 = 250. Red starts at -60 and is 0 in the whole cell.
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_HALF, GX_CC_C1);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    CellQuad(1, 3);
    for (int cell = 0; cell < 2; ++cell) {  // 8 and 16 stages, each adding half of constant 3 and the texture
        ResetCell();
        LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
        const int n = cell == 0 ? 8 : 16;
        GXSetNumTevStages(static_cast<u8>(n));
        for (int s = 1; s < n; ++s) {
            const GXTevStageID st = static_cast<GXTevStageID>(s);
            GXSetTevOrder(st, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevKColorSel(st, GX_TEV_KCSEL_K3);
            // Each further stage adds (constant 3 x 127 + texel x 129) / 256 to PREV. For red 20
            // that is (8 x 127 + 20 x 129) / 256 = 14, so 7 stages add 98 and 15 add 210. Brighter
            // texels reach the clamp at 255 on the way.
            GXSetTevColorIn(st, GX_CC_KONST, GX_CC_TEXC, GX_CC_HALF, GX_CC_CPREV);
            GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        }
        CellQuad(2 + cell, 3);
    }
    ResetCell();  // clamp off in stage 0 (scale 4), brought back by stage 1 (divide by 2, twice)
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8);
    GXSetNumTevStages(3);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_SCALE_4, GX_FALSE, GX_TEVPREV);
    for (int s = 1; s < 3; ++s) {
        const GXTevStageID st = static_cast<GXTevStageID>(s);
        GXSetTevOrder(st, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        GXSetTevColorIn(st, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        // Only the last stage clamps. A value of 200 goes (200 - 128) x 4 = 288, then 144, then
        // (144 + 128) / 2 = 136, and 100 goes -112, -56, 36. The chain takes 64 off each value,
        // and a clamp in stage 0 or 1 would spoil both ends.
        GXSetTevColorOp(st, GX_TEV_ADD, s == 2 ? GX_TB_ADDHALF : GX_TB_ZERO, GX_CS_DIVIDE_2, s == 2, GX_TEVPREV);
        GXSetTevAlphaIn(st, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    }
    CellQuad(4, 3);
    ResetCell();  // nearest filtering, magnified 4 times
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8, GX_TEXMAP0, GX_NEAR);
    // A quarter of the 64-texel picture, 16 texels, is spread over 64 pixels in each direction.
    CellQuad(5, 3, 0.25f, 0.25f, 0.5f, 0.5f);
    ResetCell();  // linear filtering, magnified 4 times
    LoadFmt(obj, tx.picture.data(), GX_TF_RGBA8, GX_TEXMAP0, GX_LINEAR);
    CellQuad(6, 3, 0.25f, 0.25f, 0.5f, 0.5f);
    ResetCell();  // mipmapped and minified: linear between levels
    {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        // The data is built on the first call and kept, so later boards sample the same bytes and
        // the texture object's address stays valid.
        static std::vector<uint8_t> mip;
        if (mip.empty()) {
            for (int l = 0, size = 64; l < 7; ++l, size /= 2) {
                std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
                for (int i = 0; i < size * size; ++i) {
                    // The squares are an eighth of the level wide. From size 4 down size / 8 is 0,
                    // and the max with 1 prevents a division by zero.
                    const bool check = ((i % size) / std::max(1, size / 8) + (i / size) / std::max(1, size / 8)) & 1;
                    // Green is 36 times the level number, from 0 to 216, so the picture shows
                    // which levels were mixed at a pixel.
                    const uint8_t c[4] = {static_cast<uint8_t>(check ? 255 : 40 * l), static_cast<uint8_t>(36 * l),
                                          static_cast<uint8_t>(check ? 0 : 255), 255};
                    std::memcpy(&rgba[i * 4], c, 4);
                }
                const std::vector<uint8_t> t = TileRgba8(rgba, size, size);
                // The levels lie one after another, largest first, because the texture object
                // takes a single address. Levels smaller than 4 x 4 still occupy a whole tile.
                mip.insert(mip.end(), t.begin(), t.end());
            }
        }
        GXInitTexObj(&obj, mip.data(), 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_TRUE);
        // The level range 0 to 6 matches the seven levels from 64 x 64 down to 1 x 1.
        GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0, 6, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        const float x0 = 7 * 80 + 8, y0 = 3 * 80 + 8;
        // Along the top edge 8 repeats, 512 texels, fall on 64 pixels: 8 texels per pixel, which
        // is level 3. Along the bottom edge s covers only 2 repeats, so the chosen level changes
        // across the cell.
        DrawTextured(GX_QUADS, {{x0, y0, -10, 255, 255, 255, 255, 0, 0}, {x0 + 64, y0, -10, 255, 255, 255, 255, 8, 0},
                                {x0 + 64, y0 + 64, -10, 255, 255, 255, 255, 2, 2}, {x0, y0 + 64, -10, 255, 255, 255, 255, 0, 1}});
    }

    // Row 4: texel formats, modulated by the rasterised colour.
    struct Fmt {
        std::vector<uint8_t>* data;
        GXTexFmt fmt;
    };
    const Fmt formats[] = {{&tx.i4, GX_TF_I4},   {&tx.i8, GX_TF_I8},         {&tx.ia4, GX_TF_IA4}, {&tx.ia8, GX_TF_IA8},
                           {&tx.rgb565, GX_TF_RGB565}, {&tx.rgb5a3, GX_TF_RGB5A3}, {&tx.cmpr, GX_TF_CMPR}};
    for (int i = 0; i < 7; ++i) {
        ResetCell();
        LoadFmt(obj, formats[i].data->data(), formats[i].fmt);
        CellQuad(i, 4);
    }
    ResetCell();
    // Palette textures need their own initialising call, so C8 stands outside the loop and takes
    // the last cell of the row.
    LoadCi(obj, tx.c8.data(), GX_TF_C8, tx.tlutC8, GX_TLUT1);
    CellQuad(7, 4);

    // Row 5: palettes and wrap modes on a 6 x 5 texture.
    ResetCell();
    LoadCi(obj, tx.c4.data(), GX_TF_C4, tx.tlutC4, GX_TLUT2);
    CellQuad(0, 5);
    ResetCell();
    LoadCi(obj, tx.c14.data(), GX_TF_C14X2, tx.tlutC14, GX_BIGTLUT0);
    CellQuad(1, 5);
    const GXTexWrapMode wraps[][2] = {{GX_CLAMP, GX_CLAMP}, {GX_REPEAT, GX_REPEAT}, {GX_MIRROR, GX_MIRROR}, {GX_REPEAT, GX_MIRROR}};
    for (int i = 0; i < 4; ++i) {
        ResetCell();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        LoadTexture(obj, tx.odd.data(), 6, 5, GX_TF_RGBA8, GX_TEXMAP0, wraps[i][0], wraps[i][1], i == 3 ? GX_LINEAR : GX_NEAR);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        // Coordinates from -1 to 2 cover three texture widths and heights, including negative
        // ones. With GX_CLAMP the texture fills the middle ninth and its edge texels stretch
        // outwards.
        CellQuad(2 + i, 5, -1, -1, 2, 2);
    }
    ResetCell();  // a floor in perspective, its coordinates generated from the positions (3x4)
    {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        LoadTexture(obj, tx.odd.data(), 6, 5, GX_TF_RGBA8, GX_TEXMAP0, GX_REPEAT, GX_REPEAT, GX_NEAR);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        // The floor takes the two remaining cells of the row, 160 x 80 pixels. The scissor is
        // moved along with the viewport to keep the floor, which is wider than the view at its
        // near edge, inside them.
        GXSetViewport(6 * 80, 5 * 80, 160, 80, 0, 1);
        GXSetScissor(6 * 80, 5 * 80, 160, 80);
        Mtx44 proj;
        C_MTXFrustum(proj, 0.05f, -0.45f, -0.5f, 0.5f, 1.0f, 100.0f);
        GXSetProjection(proj, GX_PERSPECTIVE);
        // The rows give s = x / 2, t = z / 2 and a divisor of 1, so the texture repeats every 2
        // units along the floor. The perspective comes from the projection and not from the
        // texture matrix.
        const f32 m[3][4] = {{0.5f, 0, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}};
        GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX0);
        // Only position and colour are declared, since the texture coordinates are generated. The
        // calls between GXBegin and GXEnd must send exactly these two, in this order, for 4
        // vertices.
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        // The near edge at z = -1 lies at -0.5, just below the lower frustum bound of -0.45, so
        // the floor reaches the bottom of the view. The far edge shrinks to 3 / 20 = 0.15 of the
        // half width 0.5.
        const float fl[4][3] = {{-3, -0.5f, -1}, {3, -0.5f, -1}, {3, -0.5f, -20}, {-3, -0.5f, -20}};
        for (const auto& p : fl) {
            GXPosition3f32(p[0], p[1], p[2]);
            GXColor4u8(255, 255, 255, 255);
        }
        GXEnd();
    }
    // The floor cell has replaced the viewport, scissor, projection and vertex layout, so the
    // common state is set up again before returning.
    BaseState();
}

TEST(GxTevBoard, BoardMatchesGoldenPictureWithAnyThreadCountAndInstructionSet) {
    GXHostReset();
    GXHostSetThreads(1);
    Textures tx;
    DrawTevBoard(tx);
    // This single-threaded frame is the reference. It is compared with the golden picture once,
    // and the later runs must match it bit for bit.
    const std::vector<uint8_t> frame = ReadFrame();
    EXPECT_TRUE(MatchesGolden(frame, "tev_board"));

    GXHostSetThreads(4);
    // The same Textures object is used again, so a difference can only come from how the pixels
    // were computed and not from the input data.
    DrawTevBoard(tx);
    EXPECT_TRUE(ReadFrame() == frame);
    GXHostSetThreads(0);

    // The same bits from every instruction set of the pixel kernels.
    for (int simd : {1, 2, 3}) {
        // The message reports the returned set and not the requested number, so a failure names
        // what was in use.
        const int used = GXHostSetSimd(simd);
        DrawTevBoard(tx);
        EXPECT_TRUE(ReadFrame() == frame) << "instruction set " << used;
    }
    GXHostSetSimd(0);
}

}  // namespace
