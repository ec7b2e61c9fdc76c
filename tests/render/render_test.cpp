// The display context: colours, the render-state record and its defaults, the blend-mode table,
// the translation of the state to the graphics library, the matrix stacks and the frame's swap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/rvl_system.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/host/display.h"
#include "sdk/vi/vi.h"
#include "tests/render/render_support.h"
#include "tests/support/null_display.h"

using namespace rendertest;

namespace {

// ---- Colours -------------------------------------------------------------------------------------------

TEST(RenderColor, PacksRedLowAlphaHighClampedAndTruncated) {
    // Each channel packs as its value times 255, cut off rather than rounded, with red in the
    // lowest byte. In the third row 0.5 gives 127.5 and so 0x7F, 0.25 gives 63.75 and so 0x3F, and
    // 0.999 gives 254.7 and so 0xFE; alpha 0 fills the top byte.
    const struct {
        E3D_Color c;
        unsigned int packed;
    } cases[] = {
        {{1, 0, 0, 1}, 0xFF0000FFu},
        {{0, 1, 0, 0}, 0x0000FF00u},
        {{0.5f, 0.25f, 0.999f, 0}, 0x00FE3F7Fu},
        // Out of range saturates (packing the low bits would turn 1.5 into 126 and -0.5 into 129).
        {{1.5f, -0.5f, 2.0f, -3.0f}, 0x00FF00FFu},
    };
    for (const auto& t : cases) EXPECT_EQ(t.c.uiRGBA(), t.packed) << t.c.r << "," << t.c.g << "," << t.c.b;

    // Unpacking takes the bytes from the low end up: red 0x00, green 0x40 (64), blue 0xFF, alpha
    // 0x80 (128). Packing again must return the same word, so the division by 255 and the
    // truncating multiply may not lose a step on these values.
    E3D_Color c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.r, 0.0f);
    EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_EQ(c.uiRGBA(), 0x80FF4000u);
    // Black and white are both opaque: SetBlack leaves alpha at 0xFF, unlike the cleared colour 0
    // that ResetContext records.
    c.SetBlack();
    EXPECT_EQ(c.uiRGBA(), 0xFF000000u);
    c.SetWhite();
    EXPECT_EQ(c.uiRGBA(), 0xFFFFFFFFu);
}

// ---- The base context ----------------------------------------------------------------------------------

// The null context recording the vertices it is given and the matrix modes of its pushes.
class BaseContext : public NullDisplayContext {
public:
    using NullDisplayContext::PushMatrix;
    // Notes the mode current at the moment of the call. The overload that takes a mode ends up
    // here, so the list shows which mode it had switched to. The using-declaration keeps that
    // overload visible beside this override.
    void PushMatrix() override { m_modes.push_back(eMatrixMode()); }
    using NullDisplayContext::Vertex;
    // Flattens the vertex to three floats in call order, so the shorter vertex forms can be
    // checked by what they pass on, including a z they fill in themselves.
    void Vertex(float x, float y, float z) override { m_vertices.insert(m_vertices.end(), {x, y, z}); }

    std::vector<float> m_vertices;
    std::vector<E3D_EMatrixMode> m_modes;
};

// Checks the recorded side of blending: the factors, the equation and the blend flag that
// BlendMode writes into the render state. What reaches the registers differs for some modes and is
// checked in BlendModesOnTheHardware.
TEST(RenderBaseContext, BlendModeTable) {
    struct Row {
        E3D_EBlendMode mode;
        E3D_EBlendFactor src, dst;
        E3D_EBlendEquation eq;
    };
    const Row rows[] = {
        {E3D_BM_NONE, E3D_BF_ONE, E3D_BF_ZERO, E3D_BE_ADD},
        {E3D_BM_COPY, E3D_BF_ONE, E3D_BF_ZERO, E3D_BE_ADD},
        {E3D_BM_COPYDATM, E3D_BF_DST_ALPHA, E3D_BF_ZERO, E3D_BE_ADD},
        {E3D_BM_MULT, E3D_BF_DST_COLOR, E3D_BF_ZERO, E3D_BE_ADD},
        {E3D_BM_MULT2X, E3D_BF_DST_COLOR, E3D_BF_SRC_COLOR, E3D_BE_ADD},
        {E3D_BM_SUBSTR, E3D_BF_ONE, E3D_BF_ONE, E3D_BE_SUBTRACT},
        {E3D_BM_SUBSTRDATM, E3D_BF_DST_ALPHA, E3D_BF_ONE, E3D_BE_SUBTRACT},
        {E3D_BM_ADD, E3D_BF_ONE, E3D_BF_ONE, E3D_BE_ADD},
        {E3D_BM_ADDDATM, E3D_BF_DST_ALPHA, E3D_BF_ONE, E3D_BE_ADD},
        {E3D_BM_ALPHA, E3D_BF_SRC_ALPHA, E3D_BF_INV_SRC_ALPHA, E3D_BE_ADD},
        {E3D_BM_ALPHAADD, E3D_BF_SRC_ALPHA, E3D_BF_ONE, E3D_BE_ADD},
        {E3D_BM_INVALPHA, E3D_BF_INV_SRC_ALPHA, E3D_BF_SRC_ALPHA, E3D_BE_ADD},
        {E3D_BM_DALPHA, E3D_BF_DST_ALPHA, E3D_BF_INV_DST_ALPHA, E3D_BE_ADD},
        {E3D_BM_DALPHAADD, E3D_BF_DST_ALPHA, E3D_BF_ONE, E3D_BE_ADD},
        {E3D_BM_DINVALPHA, E3D_BF_INV_DST_ALPHA, E3D_BF_DST_ALPHA, E3D_BE_ADD},
        {E3D_BM_ALPHASUBST, E3D_BF_SRC_ALPHA, E3D_BF_ONE, E3D_BE_SUBTRACT},
    };
    for (const Row& r : rows) {
        BaseContext dc;
        // CALPHA is in none of the rows, so the BlendMode under test is a change and is not
        // skipped as already recorded. It also switches blending on, which gives the NONE row
        // something to switch off; the SUBTRACT below does the same for the rows that expect ADD.
        dc.BlendMode(E3D_BM_CALPHA);  // something else recorded first
        dc.BlendEquation(E3D_BE_SUBTRACT);
        dc.BlendMode(r.mode);
        E3D_EBlendFactor src, dst;
        dc.GetBlendFactors(src, dst);
        EXPECT_EQ(src, r.src) << "mode " << r.mode;
        EXPECT_EQ(dst, r.dst) << "mode " << r.mode;
        EXPECT_EQ(dc.roState().m_eBlendEquation, r.eq) << "mode " << r.mode;
        EXPECT_EQ(dc.bIsEnabled(E3D_S_BLEND), r.mode != E3D_BM_NONE) << "mode " << r.mode;
        EXPECT_EQ(dc.eBlendMode(), r.mode);
    }
    // These switch blending on and keep the factors and the equation.
    for (E3D_EBlendMode mode : {E3D_BM_MULTDATM, E3D_BM_MULT2XDATM, E3D_BM_ADDALPHA, E3D_BM_CALPHA}) {
        BaseContext dc;
        // MULT2X leaves destination colour and source colour as the factors, and the equation is
        // then set to SUBTRACT by hand. A mode that wrote its own factors or equation would
        // disturb this mixture, which no single row of the table above produces.
        dc.BlendMode(E3D_BM_MULT2X);
        dc.BlendEquation(E3D_BE_SUBTRACT);
        dc.BlendMode(mode);
        E3D_EBlendFactor src, dst;
        dc.GetBlendFactors(src, dst);
        EXPECT_EQ(src, E3D_BF_DST_COLOR);
        EXPECT_EQ(dst, E3D_BF_SRC_COLOR);
        EXPECT_EQ(dc.roState().m_eBlendEquation, E3D_BE_SUBTRACT);
        EXPECT_TRUE(dc.bIsEnabled(E3D_S_BLEND)) << "mode " << mode;
    }
}

// BlendMode compares against the recorded mode, not against the blend flag. Disable clears the
// flag and leaves the mode recorded, so repeating the same mode does nothing and blending stays
// off; m_bForce makes the call apply in full. Code that pairs Disable with BlendMode has to allow
// for this.
TEST(RenderBaseContext, RecordedBlendModeIsSkippedUnlessForced) {
    BaseContext dc;
    dc.BlendMode(E3D_BM_ALPHA);
    dc.Disable(E3D_S_BLEND);
    dc.BlendMode(E3D_BM_ALPHA);
    EXPECT_FALSE(dc.bIsEnabled(E3D_S_BLEND));
    dc.m_bForce = 1;
    dc.BlendMode(E3D_BM_ALPHA);
    EXPECT_TRUE(dc.bIsEnabled(E3D_S_BLEND));
}

TEST(RenderBaseContext, ResetContextDefaults) {
    BaseContext dc;
    // Moves the settings away from their defaults first, so that the reset has to write them back
    // and cannot pass on a fresh record. BlendMode(ADD) also raises the blend flag, which is
    // expected to be down afterwards.
    dc.Enable(E3D_S_ALPHA_TEST);
    dc.Enable(E3D_S_CULL_FACE);
    dc.Enable(E3D_S_FOG);
    dc.Enable(E3D_S_LIGHTING);
    dc.BlendMode(E3D_BM_ADD);
    dc.AlphaRef(0.7f);
    dc.ClearColor(E3D_Color(1, 1, 1, 1));
    dc.ResetContext();
    const E3D_RenderState& s = dc.roState();
    for (E3D_ESetting on : {E3D_S_DEPTH_TEST, E3D_S_DEPTH_WRITE, E3D_S_COLOR_WRITE, E3D_S_ALPHA_WRITE})
        EXPECT_TRUE(dc.bIsEnabled(on)) << on;
    for (E3D_ESetting off : {E3D_S_BLEND, E3D_S_ALPHA_TEST, E3D_S_CULL_FACE, E3D_S_FOG, E3D_S_LIGHTING})
        EXPECT_FALSE(dc.bIsEnabled(off)) << off;
    EXPECT_EQ(s.m_eDepthFunc, E3D_DF_LEQUAL);
    EXPECT_EQ(s.m_eBlendMode, E3D_BM_NONE);
    EXPECT_EQ(s.m_eAlphaFunc, E3D_AF_ALWAYS);
    EXPECT_EQ(s.m_fAlphaRef, 0.0f);
    // The default clear colour has alpha 0 as well as black channels, so it packs to 0 and not to
    // the 0xFF000000 of SetBlack.
    EXPECT_EQ(s.m_oClearColor.uiRGBA(), 0u);
}

TEST(RenderBaseContext, SmallBodies) {
    BaseContext dc;
    // Vertex2f supplies z = 1 itself, hence 3, 4, 1 in the list, while the point form passes its
    // own z.
    dc.Vertex2f(3.0f, 4.0f);
    dc.Vertex(MTH_CPoint3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(dc.m_vertices, (std::vector<float>{3, 4, 1, 5, 6, 7}));

    EXPECT_FALSE(dc.bInMutex());
    dc.EnterMutex();
    dc.EnterMutex();
    EXPECT_TRUE(dc.bInMutex());
    dc.ExitMutex();
    dc.ExitMutex();
    EXPECT_FALSE(dc.bInMutex());
    // One exit more than there were enters must leave the context outside the mutex. A plain
    // counter taken down to -1 would read as held if it were tested against zero.
    dc.ExitMutex();
    EXPECT_FALSE(dc.bInMutex());

    // The rectangle forms pass (left, top, width, height).
    E3D_CRect r;
    // Right and bottom are derived: 10 + 30 = 40 and 20 + 40 = 60. The viewport below follows the
    // same rule, with bottom 2 + 4 = 6.
    r.Set(10, 20, 30, 40);
    dc.Scissor(r);
    EXPECT_EQ(dc.roScissor().right, 40);
    EXPECT_EQ(dc.roScissor().bottom, 60);
    dc.Viewport(1, 2, 3, 4);
    EXPECT_EQ(dc.roViewport().left, 1);
    EXPECT_EQ(dc.roViewport().bottom, 6);

    // A mode-taking matrix operation runs in that mode and restores the current one.
    dc.MatrixMode(E3D_MM_TEXTURE);
    dc.PushMatrix(E3D_MM_PROJECTION);
    EXPECT_EQ(dc.m_modes, std::vector<E3D_EMatrixMode>{E3D_MM_PROJECTION});
    EXPECT_EQ(dc.eMatrixMode(), E3D_MM_TEXTURE);

    float a, b, c;
    dc.FogDensity(1.0f, 2.0f, 3.0f);
    dc.GetFogDensity(a, b, c);
    EXPECT_EQ(c, 3.0f);
}

TEST(RenderBaseContext, ContextStackCopiesAndRestores) {
    BaseContext dc;
    dc.BlendMode(E3D_BM_ALPHA);
    // The push copies the current record to the next index, so the blend mode is still ALPHA
    // there. The changes that follow land in the copy, and the pop returns to the untouched record
    // at index 0, flag included.
    dc.PushContext();
    EXPECT_EQ(dc.iStateIndex(), 1);
    EXPECT_EQ(dc.eBlendMode(), E3D_BM_ALPHA);
    dc.BlendMode(E3D_BM_ADD);
    dc.Disable(E3D_S_BLEND);
    dc.PopContext();
    EXPECT_EQ(dc.iStateIndex(), 0);
    EXPECT_EQ(dc.eBlendMode(), E3D_BM_ALPHA);
    EXPECT_TRUE(dc.bIsEnabled(E3D_S_BLEND));
    dc.PopContext();  // at 0: nothing
    EXPECT_EQ(dc.iStateIndex(), 0);
}

// A push past the end stops the program with this message, where a pop at index 0 is ignored.
// Counting from index 0, the overflow has to come no later than the 32nd push; if the loop ran to
// its end the death test would fail.
TEST(RenderBaseContextDeathTest, ContextStackOverflowStops) {
    EXPECT_DEATH(
        {
            BaseContext dc;
            for (int i = 0; i < 32; ++i) dc.PushContext();
        },
        "E3D Context Stack overflow. Increase size of E3D Context Stack");
}

// ---- Settings on the graphics library ------------------------------------------------------------------

using RenderState = RenderTest;

// Reads the registers as GXHostReset followed by Init in the fixture left them. The context skips
// settings that match its record, so the record and the registers must agree from here on; a
// default that was recorded but not sent would stay wrong until something forced it.
TEST_F(RenderState, InitAppliesTheDefaultsToTheHardware) {
    const gx::Regs& g = Regs();
    EXPECT_EQ(g.zEnable, 1);
    EXPECT_EQ(g.zFunc, GX_LEQUAL);
    EXPECT_EQ(g.zUpdate, 1);
    EXPECT_EQ(g.blendType, GX_BM_NONE);
    EXPECT_EQ(g.alphaComp0, GX_ALWAYS);
    EXPECT_EQ(g.alphaRef0, 0);
    EXPECT_EQ(g.cullMode, GX_CULL_NONE);
    EXPECT_EQ(g.fogType, GX_FOG_NONE);
    EXPECT_EQ(g.colorUpdate, 1);
    EXPECT_EQ(g.alphaUpdate, 1);
    EXPECT_EQ(g.dither, 0);
    // Depth is compared after texturing here although the alpha test is off. Disabling the alpha
    // test through the context later sets this register to 1.
    EXPECT_EQ(g.zBeforeTex, 0);
    EXPECT_EQ(g.pixelFmt, GX_PF_RGB8_Z24);
    EXPECT_EQ(g.numChans, 1);
    // With lighting off and the material taken from the vertex, the channel passes the vertex
    // colour through unchanged.
    EXPECT_EQ(g.chan[0].enable, 0);
    EXPECT_EQ(g.chan[0].matSrc, GX_SRC_VTX);
    EXPECT_EQ(g.ambColor[0].a, 0);
    EXPECT_EQ(g.matColor[0].r, 255);
    EXPECT_EQ(g.matColor[0].a, 255);
    EXPECT_EQ(g.numTevStages, 1);
    EXPECT_EQ(g.numTexGens, 1);
    EXPECT_EQ(g.numIndStages, 0);
    EXPECT_EQ(g.tev[0].texCoord, GX_TEXCOORD0);
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP0);
    EXPECT_EQ(g.tev[0].kColorSel, GX_TEV_KCSEL_1);
    EXPECT_EQ(g.texGen[0].func, GX_TG_MTX2x4);
    EXPECT_EQ(g.texGen[0].src, GX_TG_TEX0);
    EXPECT_EQ(g.texGen[0].mtx, static_cast<u32>(GX_IDENTITY));
    // The farthest 24-bit depth, so a cleared frame buffer lies behind whatever is drawn with a
    // less-or-equal depth test.
    EXPECT_EQ(g.clearZ, 0xFFFFFFu);
    EXPECT_EQ(g.viewport[2], 640.0f);
    EXPECT_EQ(g.viewport[3], 480.0f);
    EXPECT_EQ(m_poDC->iTextureGroup(), 0);
    EXPECT_EQ(SCR_WIDTH, 640);
    EXPECT_EQ(SCR_HEIGHT, 480);
    EXPECT_EQ(m_poDC->iGetMaxTextures(), 1024);
    E3D_CScreen* screen = m_poDC->poScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_NEAR(screen->fRealAspectRatio(), 4.0f / 3.0f, 1e-6);
    EXPECT_NEAR(screen->fAspectRatio(), 4.0f / 3.0f, 1e-6);
    EXPECT_EQ(screen->fPixelWidth(), 1.0f);
    EXPECT_EQ(screen->eMode(), 1);
    // The aspect flag is read at each query, so the same screen object answers for 16:9 without a
    // new Init. The pixel width becomes 9 / 16 = 0.5625.
    RVL_Screen::ms_u8AspectRatio = 1;
    EXPECT_NEAR(screen->fAspectRatio(), 16.0f / 9.0f, 1e-6);
    EXPECT_EQ(screen->fPixelWidth(), 0.5625f);
    EXPECT_EQ(screen->eMode(), 3);
    // The flag is static and outlives the fixture, so it has to go back to 0 or later tests would
    // see a wide screen.
    RVL_Screen::ms_u8AspectRatio = 0;
}

TEST_F(RenderState, SettingsReachTheHardwareOnlyWhenTheyChange) {
    const gx::Regs& g = Regs();
    // Pairs a setting with the register byte that shows it and the values expected for on and off.
    // The pointer refers to the live register, so a read through it gives the current value.
    struct Case {
        E3D_ESetting setting;
        const u8* reg;
        u8 on, off;
    };
    // The alpha test row is inverted: with the test on, depth must be compared after texturing,
    // because a pixel the test rejects may not write its depth. The fog row expects the linear
    // type, which depends on the FogMode call made before the loop.
    const Case cases[] = {
        {E3D_S_COLOR_WRITE, &g.colorUpdate, 1, 0},
        {E3D_S_ALPHA_WRITE, &g.alphaUpdate, 1, 0},
        {E3D_S_DEPTH_TEST, &g.zEnable, 1, 0},
        {E3D_S_DEPTH_WRITE, &g.zUpdate, 1, 0},
        {E3D_S_ALPHA_TEST, &g.zBeforeTex, 0, 1},
        {E3D_S_TEXTURE, &g.numTexGens, 1, 0},
        {E3D_S_LIGHTING, &g.chan[0].enable, 1, 0},
        {E3D_S_FOG, &g.fogType, GX_FOG_PERSP_LIN, GX_FOG_NONE},
    };
    // Forced, so that the linear mode is applied even if the record already holds it. The force is
    // dropped again at once, since the loop depends on unforced calls being skipped.
    m_poDC->m_bForce = 1;
    m_poDC->FogMode(E3D_FM_LINEAR);
    m_poDC->m_bForce = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        m_poDC->Enable(c.setting);
        EXPECT_TRUE(m_poDC->bIsEnabled(c.setting));
        EXPECT_EQ(*c.reg, c.on);
        m_poDC->Disable(c.setting);
        EXPECT_EQ(*c.reg, c.off);
        // The register changed behind the context's back: an unforced Disable skips, a forced one
        // applies.
        const_cast<u8&>(*c.reg) = c.on;
        m_poDC->Disable(c.setting);
        EXPECT_EQ(*c.reg, c.on);
        m_poDC->m_bForce = 1;
        m_poDC->Disable(c.setting);
        m_poDC->m_bForce = 0;
        EXPECT_EQ(*c.reg, c.off);
    }
    // Settings without hardware state only change their flag.
    m_poDC->Enable(E3D_S_DEPTH_TEXTURE);
    m_poDC->Enable(E3D_S_RED_WRITE);
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEXTURE));
    // The loop left colour writing disabled, so the register is 0 at this point. Enabling the red
    // flag alone must not bring it back.
    EXPECT_EQ(g.colorUpdate, 0);
}

TEST_F(RenderState, TexturingSwitchesStageZeroBetweenModulateAndPassColour) {
    const gx::Regs& g = Regs();
    // The defaults modulate by texture map 0, and the record says so: Disable takes effect.
    m_poDC->Disable(E3D_S_TEXTURE);
    // With texturing off, stage 0 names no coordinate and no map and takes its colour from the
    // rasterised channel. The texture generator count drops to 0 along with it, while one stage
    // remains in use.
    EXPECT_EQ(g.tev[0].texCoord, GX_TEXCOORD_NULL);
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP_NULL);
    EXPECT_EQ(g.tev[0].channel, GX_COLOR0A0);
    EXPECT_EQ(g.numTexGens, 0);
    m_poDC->Enable(E3D_S_TEXTURE);
    EXPECT_EQ(g.tev[0].texCoord, GX_TEXCOORD0);
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP0);
    EXPECT_EQ(g.numTevStages, 1);
    EXPECT_EQ(g.numTexGens, 1);
}

TEST_F(RenderState, BlendModesOnTheHardware) {
    const gx::Regs& g = Regs();
    // Enabling blending alone leaves the hardware as it was; the factors switch it on.
    m_poDC->Enable(E3D_S_BLEND);
    EXPECT_EQ(g.blendType, GX_BM_NONE);
    m_poDC->BlendFactors(E3D_BF_SRC_ALPHA, E3D_BF_ONE);
    EXPECT_EQ(g.blendType, GX_BM_BLEND);
    EXPECT_EQ(g.blendSrc, GX_BL_SRCALPHA);
    EXPECT_EQ(g.blendDst, GX_BL_ONE);
    m_poDC->BlendMode(E3D_BM_NONE);
    m_poDC->Disable(E3D_S_BLEND);

    // Expected register values for a mode. Compare with the recorded table: DALPHA records
    // destination alpha and its inverse, and the registers receive one and source colour. DSTCLR
    // as a source factor and SRCCLR as a destination factor are the same register value under two
    // names.
    struct Row {
        E3D_EBlendMode mode;
        u8 type, src, dst;
    };
    // Destination alpha keeps its low three bits (acts as one; its inverse as the colour factor),
    // and the subtracting modes blend by addition: the content was tuned on this.
    const Row rows[] = {
        {E3D_BM_NONE, GX_BM_NONE, GX_BL_ONE, GX_BL_ONE},
        {E3D_BM_COPY, GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO},
        {E3D_BM_ALPHA, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA},
        {E3D_BM_INVALPHA, GX_BM_BLEND, GX_BL_INVSRCALPHA, GX_BL_SRCALPHA},
        {E3D_BM_MULT, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO},
        {E3D_BM_MULT2X, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR},
        {E3D_BM_ADD, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE},
        {E3D_BM_SUBSTR, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE},
        {E3D_BM_DALPHA, GX_BM_BLEND, GX_BL_ONE, GX_BL_SRCCLR},
        {E3D_BM_DINVALPHA, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ONE},
        {E3D_BM_COPYDATM, GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO},
    };
    for (const Row& r : rows) {
        // ALPHAADD is in none of the rows, so the next call is a real change and is not skipped.
        // It also leaves blending on, so the NONE row must switch it off in the register.
        m_poDC->BlendMode(E3D_BM_ALPHAADD);
        m_poDC->BlendMode(r.mode);
        EXPECT_EQ(g.blendType, r.type) << "mode " << r.mode;
        EXPECT_EQ(g.blendSrc, r.src) << "mode " << r.mode;
        EXPECT_EQ(g.blendDst, r.dst) << "mode " << r.mode;
        EXPECT_EQ(g.logicOp, GX_LO_NOOP);
    }
}

TEST_F(RenderState, AlphaReferenceReachesTheHardwareInEitherOrder) {
    const gx::Regs& g = Regs();
    // While the test is off the hardware keeps comparing with "always", so the reference has no
    // visible effect yet. It must still be remembered, because AlphaFunc further down is what
    // brings it into force.
    m_poDC->AlphaRef(0.5f);
    EXPECT_EQ(g.alphaComp0, GX_ALWAYS);  // test off
    m_poDC->Enable(E3D_S_ALPHA_TEST);
    EXPECT_EQ(g.alphaComp0, GX_ALWAYS);  // function still "always"
    m_poDC->AlphaFunc(E3D_AF_GREATER);
    EXPECT_EQ(g.alphaComp0, GX_GREATER);
    // 0.5 * 255 = 127.5, cut to 127; the later 0.25 gives 63.75 and so 63. The second comparison
    // is "always" joined by AND, which leaves the first one to decide.
    EXPECT_EQ(g.alphaRef0, 127);
    EXPECT_EQ(g.alphaOp, GX_AOP_AND);
    EXPECT_EQ(g.alphaComp1, GX_ALWAYS);
    // A second pass with the same function and another reference: the reference follows at once.
    m_poDC->AlphaFunc(E3D_AF_GREATER);
    // The repeated AlphaFunc changes nothing, so AlphaRef has to send the new reference by itself.
    // If it waited for the next change of function, this pass would still draw with 127.
    m_poDC->AlphaRef(0.25f);
    EXPECT_EQ(g.alphaRef0, 63);
    m_poDC->Disable(E3D_S_ALPHA_TEST);
    // Switching the test off replaces the function with "always" and leaves the reference register
    // at its last value.
    EXPECT_EQ(g.alphaComp0, GX_ALWAYS);
    EXPECT_EQ(g.alphaRef0, 63);
    EXPECT_EQ(g.zBeforeTex, 1);
}

TEST_F(RenderState, ClearAndFogColoursIgnoreChangesWithinATolerance) {
    const gx::Regs& g = Regs();
    m_poDC->ClearColor(E3D_Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(g.clearColor.r, 127);
    // Puts a marker in the register that the context does not know of. If red is still 1 after the
    // next ClearColor, that call was skipped.
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 5);  // behind the context's back
    m_poDC->ClearColor(E3D_Color(0.5005f, 0.4995f, 0.5005f, 0.9995f));
    EXPECT_EQ(g.clearColor.r, 1);
    // Green moves by 0.002, which is beyond the tolerance, whereas the 0.0005 steps above were
    // within it. 0.502 * 255 = 128.01 gives 128, and the same call writes the far clear depth over
    // the marker's 5.
    m_poDC->ClearColor(E3D_Color(0.5f, 0.502f, 0.5f, 1.0f));
    EXPECT_EQ(g.clearColor.g, 128);
    EXPECT_EQ(g.clearZ, 0xFFFFFFu);

    m_poDC->FogColor(E3D_Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(g.fogColor.g, 255);
    EXPECT_EQ(DC_NgcGX::ms_ngcFogColor.g, 255);
    m_poDC->FogColor(E3D_Color(0.0005f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(g.fogColor.r, 0);
    // 0.01 * 255 = 2.55, cut to 2.
    m_poDC->FogColor(E3D_Color(0.01f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(g.fogColor.r, 2);
}

TEST_F(RenderState, FogParametersApplyWhateverTheFogSetting) {
    const gx::Regs& g = Regs();
    ASSERT_FALSE(m_poDC->bIsEnabled(E3D_S_FOG));
    // The first two values become the fog's start and end. Near and far come from the context as 1
    // and 25000, and the third value, 99, shows up in none of the four registers.
    m_poDC->FogDensity(10.0f, 200.0f, 99.0f);
    EXPECT_EQ(g.fogStart, 10.0f);
    EXPECT_EQ(g.fogEnd, 200.0f);
    EXPECT_EQ(g.fogNear, 1.0f);
    EXPECT_EQ(g.fogFar, 25000.0f);
    for (auto mode : {std::make_pair(E3D_FM_EXP, GX_FOG_PERSP_EXP), std::make_pair(E3D_FM_EXP2, GX_FOG_PERSP_EXP2),
                      std::make_pair(E3D_FM_LINEAR, GX_FOG_PERSP_LIN)}) {
        // The mode is sent although the fog setting is off, so the register can show fog while the
        // flag says there is none.
        m_poDC->FogMode(mode.first);
        EXPECT_EQ(g.fogType, mode.second);
        EXPECT_EQ(m_poDC->eFogMode(), mode.first);
    }
    // The flag is already off, so the unforced Disable is skipped and the fog type set by the loop
    // survives it. The forced one clears the register.
    m_poDC->Disable(E3D_S_FOG);
    m_poDC->m_bForce = 1;
    m_poDC->Disable(E3D_S_FOG);
    m_poDC->m_bForce = 0;
    EXPECT_EQ(g.fogType, GX_FOG_NONE);
}

TEST_F(RenderState, CulledFacesFollowTheSetting) {
    const gx::Regs& g = Regs();
    // With culling disabled the face is recorded and the register stays at none; Enable then sends
    // the recorded face. Once culling is on, a new face goes out directly.
    m_poDC->CullFaceMode(E3D_CF_BACK);
    EXPECT_EQ(g.cullMode, GX_CULL_NONE);
    EXPECT_EQ(m_poDC->eCullFaceMode(), E3D_CF_BACK);
    m_poDC->Enable(E3D_S_CULL_FACE);
    EXPECT_EQ(g.cullMode, GX_CULL_BACK);
    m_poDC->CullFaceMode(E3D_CF_FRONT);
    EXPECT_EQ(g.cullMode, GX_CULL_FRONT);
    m_poDC->CullFaceMode(E3D_CF_FRONT_AND_BACK);
    EXPECT_EQ(g.cullMode, GX_CULL_NONE);
    m_poDC->CullFaceMode(E3D_CF_BACK);
    m_poDC->Disable(E3D_S_CULL_FACE);
    EXPECT_EQ(g.cullMode, GX_CULL_NONE);
}

TEST_F(RenderState, LightMaskFollowsLightsSwitchedOnAndOff) {
    const gx::Regs& g = Regs();
    m_poDC->Enable(E3D_S_LIGHTING);
    // Light i is bit i of the mask, so lights 0 to 3 give 0xF. Colour and alpha channels carry the
    // same mask and must be updated together.
    for (int i = 0; i < 4; ++i) m_poDC->EnableLight(i);
    EXPECT_EQ(g.chan[0].lightMask, 0xFu);
    EXPECT_EQ(g.chan[0].enable, 1);
    EXPECT_EQ(g.chan[0].diffFn, GX_DF_CLAMP);
    EXPECT_EQ(g.chan[2].lightMask, 0xFu);  // alpha 0
    EXPECT_EQ(g.chan[2].diffFn, GX_DF_SIGN);
    EXPECT_EQ(g.chan[2].attnFn, GX_AF_SPEC);
    // The next object binds two lights and switches the rest off: its mask is two lights.
    m_poDC->EnableLight(0);
    // Lights 0 and 1 were on already; what changes the mask is switching off 2 and 3, from 0xF to
    // 0x3. Lights 4 to 7 were never on, and disabling them has to be harmless.
    m_poDC->EnableLight(1);
    for (int i = 2; i < 8; ++i) m_poDC->DisableLight(i);
    EXPECT_EQ(g.chan[0].lightMask, 0x3u);
    EXPECT_EQ(g.chan[2].lightMask, 0x3u);
    EXPECT_EQ(m_poDC->uiLightMask(), 0x3u);
    // With lighting off, a light switched off changes only the mask.
    m_poDC->Disable(E3D_S_LIGHTING);
    EXPECT_EQ(g.chan[0].enable, 0);
    // A light change normally sends the channel's controls again. With lighting off it must not
    // switch the channel back on; the mask goes from 0x3 to 0x1 for the next time lighting is
    // enabled.
    m_poDC->DisableLight(1);
    EXPECT_EQ(g.chan[0].enable, 0);
    EXPECT_EQ(m_poDC->uiLightMask(), 0x1u);
}

TEST_F(RenderState, ViewportScissorAndGlobalColours) {
    const gx::Regs& g = Regs();
    m_poDC->Viewport(10, 20, 300, 200);
    EXPECT_EQ(g.viewport[0], 10.0f);
    EXPECT_EQ(g.viewport[3], 200.0f);
    EXPECT_EQ(g.viewport[5], 1.0f);
    E3D_CRect r;
    r.Set(5, 6, 100, 50);
    m_poDC->Scissor(r);
    EXPECT_EQ(g.scissor[0], 5u);
    EXPECT_EQ(g.scissor[2], 100u);
    EXPECT_EQ(g.scissor[3], 50u);
    EXPECT_EQ(m_poDC->roScissor().bottom, 56);
    // A rectangle reaching past the frame's top-left starts at its edge.
    m_poDC->Scissor(-10, -5, 30, 20);
    // Clipping to the edge also shortens the rectangle so that its far side stays put: 30 - 10 =
    // 20 wide and 20 - 5 = 15 high. Moving the origin alone would let drawing through on the right
    // and below.
    EXPECT_EQ(g.scissor[0], 0u);
    EXPECT_EQ(g.scissor[1], 0u);
    EXPECT_EQ(g.scissor[2], 20u);
    EXPECT_EQ(g.scissor[3], 15u);
    m_poDC->GlobalAmbientColor(E3D_Color(0.2f, 0.4f, 0.6f, 0.0f));
    EXPECT_EQ(g.ambColor[0].r, 51);
    EXPECT_EQ(g.ambColor[0].b, 153);
    m_poDC->GlobalDiffuseColor(E3D_Color(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(g.matColor[0].g, 0);
    EXPECT_EQ(g.matColor[0].a, 255);
}

// ---- Matrices ------------------------------------------------------------------------------------------

MTH_CMat4x4 Affine(float angle, float tx, float ty, float tz) {
    // A rotation about z followed by a translation, without scale. That keeps the upper 3x3 part
    // orthonormal, which the normal matrix test relies on.
    MTH_CPoint3 axis(0.0f, 0.0f, 1.0f);
    MTH_CMat4x4 r, t;
    r.Rotate(axis, angle);
    t.Translate(MTH_CPoint3(tx, ty, tz));
    return t * r;
}

// Compares element by element with a small absolute tolerance, since the products and the
// conversion between layouts round differently.
void ExpectMatrix(const MTH_CMat4x4& a, const MTH_CMat4x4& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-5) << "element " << i;
}

// The position matrix 0 of the hardware in the engine's layout.
MTH_CMat4x4 HardwareModelView() {
    Mtx m;
    // The matrix memory is addressed by rows of four floats and GX_PNMTX0 is the row where the
    // matrix begins, so the copy spans three rows. MtxToMth44 then supplies the fourth row and the
    // engine's element order.
    std::memcpy(m, &Regs().xfMtx[GX_PNMTX0], sizeof m);
    MTH_CMat4x4 out;
    MtxToMth44(m, out);
    return out;
}

MTH_CMat4x4 HardwareTextureMatrix() {
    Mtx m;
    std::memcpy(m, &Regs().xfMtx[GX_TEXMTX0], sizeof m);
    MTH_CMat4x4 out;
    MtxToMth44(m, out);
    return out;
}

using RenderMatrices = RenderTest;

TEST_F(RenderMatrices, ModelViewTable) {
    const MTH_CMat4x4 a = Affine(30.0f, 1, 2, 3), b = Affine(-45.0f, 4, 0, -1);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadMatrix(a);
    // A load reaches the hardware at once, with no flush or draw in between.
    ExpectMatrix(HardwareModelView(), a);
    MTH_CMat4x4 got;
    m_poDC->GetMatrix(got);
    ExpectMatrix(got, a);

    m_poDC->PushMatrix();
    m_poDC->MultMatrix(b);
    // MultMatrix puts the new matrix on the right of the current one, so the operation given last
    // acts on the vertices first. Translate below extends the product in the same way.
    ExpectMatrix(HardwareModelView(), a * b);
    m_poDC->Translate(0.0f, 10.0f, 0.0f);
    MTH_CMat4x4 t;
    t.Translate(MTH_CPoint3(0.0f, 10.0f, 0.0f));
    ExpectMatrix(HardwareModelView(), a * b * t);
    EXPECT_EQ(Regs().curPosMtx, static_cast<u32>(GX_PNMTX0));
    // The pop has to send the restored matrix again; moving the stack index alone would leave the
    // hardware with the product.
    m_poDC->PopMatrix();
    ExpectMatrix(HardwareModelView(), a);

    m_poDC->LoadIdentity();
    MTH_CMat4x4 identity;
    identity.Identity();
    ExpectMatrix(HardwareModelView(), identity);
}

TEST_F(RenderMatrices, NormalMatrixIsLoadedOnceLightingWasUsed) {
    const MTH_CMat4x4 a = Affine(90.0f, 5, 6, 7);
    m_poDC->LoadMatrix(E3D_MM_MODELVIEW, a);
    // The register still holds the 1 of an identity. The loaded matrix turns by 90 degrees and
    // would have put 0 there, so this value shows that no normal matrix was sent.
    EXPECT_EQ(Regs().nrmMtx[0][0], 1.0f);  // lighting never used: untouched
    m_poDC->Enable(E3D_S_LIGHTING);
    // Loaded a second time because the first load left the normal matrix out; this load comes with
    // lighting on and carries it along.
    m_poDC->LoadMatrix(E3D_MM_MODELVIEW, a);
    // The inverse transpose of a rotation is the rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(Regs().nrmMtx[r][c], Regs().xfMtx[r][c], 1e-5);
}

TEST_F(RenderMatrices, ProjectionTypeIsKeptWithEachStackEntry) {
    const gx::Regs& g = Regs();
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    MTH_CMat4x4 persp;
    persp.Frustum(60.0f, 1.0f, 1000.0f, 4.0f / 3.0f);
    m_poDC->LoadMatrix(persp);
    EXPECT_EQ(g.projType, GX_PERSPECTIVE);

    // Pushed perspective, ortho on top, popped: perspective again.
    m_poDC->PushMatrix();
    m_poDC->Ortho(0, 640, 480, 0, 0, 100);
    EXPECT_EQ(g.projType, GX_ORTHOGRAPHIC);
    m_poDC->PopMatrix();
    // The hardware keeps six elements and a type, and the same elements mean different things
    // under each type. Popping therefore has to restore the type that belonged to the entry and
    // not the one set last.
    EXPECT_EQ(g.projType, GX_PERSPECTIVE);
    MTH_CMat4x4 got;
    m_poDC->GetMatrix(got);
    ExpectMatrix(got, persp);

    // Pushed ortho, perspective on top, popped: ortho again (a 2D drawer between pushes keeps
    // its projection).
    m_poDC->Ortho(0, 640, 480, 0, 0, 100);
    f32 ortho[7];
    GXGetProjectionv(ortho);
    m_poDC->PushMatrix();
    // In projection mode an identity load selects the perspective type, which is what makes the
    // following pop change the type back.
    m_poDC->LoadIdentity();
    EXPECT_EQ(g.projType, GX_PERSPECTIVE);
    m_poDC->PopMatrix();
    f32 restored[7];
    GXGetProjectionv(restored);
    EXPECT_EQ(g.projType, GX_ORTHOGRAPHIC);
    // Compared exactly: the pop must give back the very values that Ortho had sent.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(restored[i], ortho[i]);
}

TEST_F(RenderMatrices, FrustumFromTheFieldOfViewIsStoredWithoutReachingTheHardware) {
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    // An orthographic projection goes to the hardware first, so that a perspective one arriving
    // there would show in the type.
    m_poDC->Ortho(0, 640, 480, 0, 0, 100);
    m_poDC->Frustum(60.0f, 1.0f, 1000.0f, 4.0f / 3.0f);
    EXPECT_EQ(Regs().projType, GX_ORTHOGRAPHIC);
    MTH_CMat4x4 got, want;
    // The stack already holds the new frustum while the hardware still has the old projection. The
    // form with six planes below does send its matrix.
    m_poDC->GetMatrix(got);
    want.Frustum(60.0f, 1.0f, 1000.0f, 4.0f / 3.0f);
    ExpectMatrix(got, want);

    // With near 1, left -1 and right 1 the first element is 2 * 1 / (1 - -1) = 1.
    m_poDC->Frustum(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 100.0f);
    EXPECT_EQ(Regs().projType, GX_PERSPECTIVE);
    EXPECT_NEAR(Regs().proj[0], 1.0f, 1e-6);  // 2n / (r - l)
}

TEST_F(RenderMatrices, TextureStack) {
    const MTH_CMat4x4 a = Affine(10.0f, 0.5f, 0.25f, 0), b = Affine(20.0f, 0.1f, 0, 0);
    m_poDC->MatrixMode(E3D_MM_TEXTURE);
    m_poDC->LoadMatrix(a);
    ExpectMatrix(HardwareTextureMatrix(), a);
    m_poDC->PushMatrix();
    m_poDC->MultMatrix(b);
    ExpectMatrix(HardwareTextureMatrix(), a * b);
    m_poDC->PopMatrix();
    ExpectMatrix(HardwareTextureMatrix(), a);
    // The texture mode has no identity load and no read-back.
    m_poDC->LoadIdentity();
    ExpectMatrix(HardwareTextureMatrix(), a);
    // Filled with b beforehand, so that a GetMatrix which writes nothing can be told from one that
    // returns the current matrix a.
    MTH_CMat4x4 untouched = b;
    m_poDC->GetMatrix(untouched);
    ExpectMatrix(untouched, b);
}

TEST_F(RenderMatrices, StacksRefusePushesWhenFullAndPopsWhenEmpty) {
    for (E3D_EMatrixMode mode : {E3D_MM_MODELVIEW, E3D_MM_PROJECTION, E3D_MM_TEXTURE}) {
        SCOPED_TRACE(mode);
        m_poDC->MatrixMode(mode);
        const MTH_CMat4x4 base = Affine(5.0f, 1, 1, 1);
        m_poDC->LoadMatrix(base);
        // Entry 0 holds the base. The rounds 0 to 30 fill entries 1 to 31, and rounds 31 to 39
        // overwrite entry 31. A refused push must not move the index, or the 31 pops below would
        // not come back to the base.
        for (int i = 0; i < 40; ++i) {
            m_poDC->PushMatrix();
            m_poDC->LoadMatrix(Affine(static_cast<float>(i), 0, 0, 0));
        }
        // 31 pushes took; the 32nd and later were refused and their loads replaced entry 31.
        for (int i = 0; i < 31; ++i) m_poDC->PopMatrix();
        for (int i = 0; i < 5; ++i) m_poDC->PopMatrix();  // refused
        // The texture stack cannot be read back, so its top is taken from the hardware, where the
        // last successful pop left it. The other two modes are read from the context's own stack.
        const MTH_CMat4x4 top = mode == E3D_MM_TEXTURE ? HardwareTextureMatrix() : [&] {
            MTH_CMat4x4 m;
            m_poDC->GetMatrix(m);
            return m;
        }();
        ExpectMatrix(top, base);
    }
}

TEST_F(RenderMatrices, RotateAndScaleMultiplyTheCurrentMatrix) {
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadIdentity();
    // The axis has length 2 and the expected matrix is built from a unit axis, so Rotate must
    // normalise it or the result would be scaled.
    m_poDC->Rotate(90.0f, 0.0f, 0.0f, 2.0f);
    m_poDC->Scale(2.0f, 3.0f, 4.0f);
    MTH_CMat4x4 r, s;
    MTH_CPoint3 z(0, 0, 1);
    r.Rotate(z, 90.0f);
    s.Scale(MTH_CPoint3(2, 3, 4));
    ExpectMatrix(HardwareModelView(), r * s);
}

// ---- The frame -----------------------------------------------------------------------------------------

TEST_F(RenderTest, SwapShowsTheFrameAndLeavesAClearedOne) {
    // Gives frame 1 a blue background by hand, since no swap has cleared the buffer yet. This also
    // sets the display copy to 640 x 528, which is why the copy's source and destination are set
    // again below.
    ClearEfb(GXColor{0, 0, 255, 255});
    // Display copy as the console set-up makes it.
    const GXRenderModeObj* mode = RVL_RenderMode::s_pgxRMode;
    GXSetDispCopySrc(0, 0, mode->fbWidth, mode->efbHeight);
    GXSetDispCopyDst(mode->fbWidth, mode->xfbHeight);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);

    // Reads the buffer queued for display and not the one on screen, so a swap can be examined
    // without waiting for a retrace.
    auto shown = [&] {
        std::vector<uint8_t> rgba(640 * 480 * 4);
        HostYuyvToRgba(static_cast<const uint8_t*>(VIGetNextFrameBuffer()), 640, 480, rgba.data());
        return rgba;
    };
    // Four bytes a pixel, 640 pixels a row: (150, 150) starts at (150 * 640 + 150) * 4 = 384600.
    // The pointer goes into the vector passed in, which has to outlive it.
    auto at = [](const std::vector<uint8_t>& f, int x, int y) { return &f[(static_cast<size_t>(y) * 640 + x) * 4]; };

    // Frame 1: a quad over the clear colour.
    m_poDC->ResetContext();
    m_poDC->ClearColor(E3D_Color(0.0f, 0.0f, 1.0f, 1.0f));
    m_poDC->ClearBuffer(3);  // the copy clears; this does nothing
    PixelSpace();
    // Picks a depth mode unlike the one the swap needs: the clear that goes with a display copy
    // obeys the depth write switch, so the swap has to enable it for a while. The checks after
    // SwapBuffers show that this drawing state came back.
    m_poDC->Enable(E3D_S_DEPTH_TEST);
    m_poDC->DepthFunc(E3D_DF_ALWAYS);
    m_poDC->Disable(E3D_S_DEPTH_WRITE);
    m_poDC->Color(E3D_Color(1.0f, 1.0f, 0.0f, 1.0f));
    m_poDC->BeginQuad();
    m_poDC->Vertex2f(100, 100);
    m_poDC->Vertex2f(200, 100);
    m_poDC->Vertex2f(200, 200);
    m_poDC->Vertex2f(100, 200);
    m_poDC->EndQuad();
    m_poDC->Flush();
    m_poDC->SwapBuffers();
    // The swap's own depth mode is undone.
    EXPECT_EQ(Regs().zFunc, GX_ALWAYS);
    EXPECT_EQ(Regs().zUpdate, 0);

    std::vector<uint8_t> one = shown();
    // Limits are used because the trip through YUYV is not exact. Yellow inside the quad has high
    // red and low blue, and (20, 20) lies outside the 100 to 200 square and shows the background.
    EXPECT_GT(at(one, 150, 150)[0], 240);
    EXPECT_LT(at(one, 150, 150)[2], 16);
    EXPECT_GT(at(one, 20, 20)[2], 240);

    // Frame 2 draws nothing: the frame shown is the clear colour everywhere.
    m_poDC->SwapBuffers();
    // The yellow quad must be gone without any drawing, which proves that the first swap's copy
    // cleared the frame buffer to the context's clear colour.
    std::vector<uint8_t> two = shown();
    // Counts the wrong pixels and checks once at the end, so a failure gives one number and not up
    // to 307200 messages.
    int off = 0;
    for (size_t i = 0; i < two.size(); i += 4)
        if (two[i] > 8 || two[i + 1] > 8 || two[i + 2] < 240) ++off;
    EXPECT_EQ(off, 0);
}

}  // namespace
