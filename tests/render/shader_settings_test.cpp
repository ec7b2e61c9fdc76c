// Shader stage settings as the graphics library receives them: the blank layer, UV animations
// and their matrices, constant colours and their sources, coordinate generators (colour sources
// and projections, each on matrices of its own), indirect stages and the stage programming.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/material/matmgr.h"
#include "render/shader/shader.h"
#include "render/shader/shadermgr.h"
#include "sdk/mtx/mtx.h"
#include "tests/render/render_support.h"
#include "tests/render/shader_support.h"

using namespace rendertest;
using namespace shadertest;

namespace {

class ShaderSettings : public RenderTest {
protected:
    // The parameter pointer and the shadow colour are static and outlive a test. Some tests point
    // the former at an array on their own stack, so it has to be cleared before a later test can
    // read it.
    void TearDown() override {
        GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
        GEOM_MatMgr::SetShadowColor(E3D_Color());
        RenderTest::TearDown();
    }

    // Parses the statements and applies them.
    TEVStageSettings Apply(const std::string& statements, float fUpdate = -1.0f) {
        // A misspelled statement would otherwise go unnoticed and make the register checks below
        // fail for an unclear reason, so the error text is checked first.
        Parsed p = Parse(Block(statements));
        EXPECT_EQ(p.errors, "");
        // A negative time skips Update altogether, while 0 still runs it. Tests with uva::CONSTANT
        // rely on this: their value stays 0 until the first Update, even though no time needs to
        // pass.
        if (fUpdate >= 0.0f) p.settings.Update(fUpdate);
        p.settings.SetAsCurrent(nullptr, false);
        return p.settings;
    }

    // Texture matrix id applied to (s, t).
    static void TexPoint(u32 id, float s, float t, float& u, float& v) {
        // An id counts single rows, so id 30 covers rows 30 to 32 and the next matrix starts at
        // 33. Only the first two rows are used, and column 2 is left out of the sum.
        const f32(*m)[4] = &Regs().xfMtx[id];
        u = m[0][0] * s + m[0][1] * t + m[0][3];
        v = m[1][0] * s + m[1][1] * t + m[1][3];
    }

    static void ExpectRows(const f32 (*actual)[4], const f32 expected[3][4], const char* what) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[r][c], expected[r][c], 1e-5) << what << " " << r << c;
    }
};

// ---- The blank layer ---------------------------------------------------------------------------------------

TEST_F(ShaderSettings, TheBlankShaderDrawsOpaqueWhite) {
    // The background is cleared to black so that the white quad can be told from an empty frame.
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    GEOM_MatShaderConsole oShader;
    oShader.SetAsCurrent();
    // With the coordinate, map and channel all at 255, the stage reads no texture and no
    // rasterised colour. The output comes only from the constant inputs checked below.
    EXPECT_EQ(Regs().numTevStages, 1);
    EXPECT_EQ(Regs().numTexGens, 0);
    EXPECT_EQ(Regs().numIndStages, 0);
    const gx::TevStage& t = Regs().tev[0];
    EXPECT_EQ(t.texCoord, 255);
    EXPECT_EQ(t.texMap, 255);
    EXPECT_EQ(t.channel, 255);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.color.in[i], GX_CC_ONE);
        EXPECT_EQ(t.alpha.in[i], GX_CA_KONST);
    }
    // The constant alpha input selects 1.0, and this makes the layer opaque.
    EXPECT_EQ(t.kAlphaSel, GX_TEV_KASEL_1);
    // The vertex colour is red with zero alpha. If the stage used it, alpha blending would leave
    // the black background, so a white pixel proves that it is ignored.
    m_poDC->BlendMode(E3D_BM_ALPHA);
    m_poDC->Color(E3D_Color(1.0f, 0.0f, 0.0f, 0.0f));
    m_poDC->BeginQuad();
    m_poDC->Vertex2f(10, 10);
    m_poDC->Vertex2f(50, 10);
    m_poDC->Vertex2f(50, 50);
    m_poDC->Vertex2f(10, 50);
    m_poDC->EndQuad();
    EXPECT_TRUE(Near(Pixel(30, 30), 255, 255, 255)) << "white and opaque whatever the rasterised colour";
}

// ---- UV animations ----------------------------------------------------------------------------------------------

TEST_F(ShaderSettings, ATimeScrollAccumulatesAndIsLoadedAtEachApplication) {
    // The scroll is the factor times the elapsed time. Four updates of 0.5 give 2 * 0.5 = 1.0, and
    // the later 0.25 adds 0.125. The value is not wrapped back at 1.
    Parsed p = Parse(Block("SetNumTexgens(1); UV0.SetXScrollAnim(uva::TIME, 0.5);"));
    for (int i = 0; i < 4; ++i) p.settings.Update(0.5f);
    p.settings.SetAsCurrent(nullptr, false);
    EXPECT_EQ(Regs().texGen[0].mtx, 30u);
    // Column 3 of the first row holds the shift in the s direction.
    EXPECT_FLOAT_EQ(Regs().xfMtx[30][3], 1.0f);
    p.settings.Update(0.0f);
    p.settings.SetAsCurrent(nullptr, false);
    EXPECT_FLOAT_EQ(Regs().xfMtx[30][3], 1.0f) << "no time, no move";
    p.settings.Update(0.25f);
    p.settings.SetAsCurrent(nullptr, false);
    EXPECT_FLOAT_EQ(Regs().xfMtx[30][3], 1.125f);
}

TEST_F(ShaderSettings, ASineRotationSwingsThirtyDegreesEachWayAboutTheCentre) {
    Parsed p = Parse(Block("SetNumTexgens(1); UV0.SetZRotateAnim(uva::SIN_TIME, 30);"));
    float fMin = 0.0f, fMax = 0.0f;
    // 160 steps of 0.05 cover 8 seconds, more than the 6.28 of one sine period, so both extremes
    // are reached. The steps are fine enough to come within 0.1 degrees of them.
    for (int i = 0; i < 160; ++i) {
        p.settings.Update(0.05f);
        p.settings.SetAsCurrent(nullptr, false);
        // Rows 30 and 31 of column 0 hold the cosine and the sine of the rotation, so atan2 gives
        // the angle, which is then converted to degrees.
        const float fAngle = std::atan2(Regs().xfMtx[31][0], Regs().xfMtx[30][0]) * 57.29578f;
        fMin = std::min(fMin, fAngle);
        fMax = std::max(fMax, fAngle);
        float u, v;
        // The point (0.5, 0.5) must stay in place at every angle. A rotation about the origin
        // would move it.
        TexPoint(30, 0.5f, 0.5f, u, v);
        EXPECT_NEAR(u, 0.5f, 1e-5);
        EXPECT_NEAR(v, 0.5f, 1e-5);
    }
    EXPECT_NEAR(fMin, -30.0f, 0.1f);
    EXPECT_NEAR(fMax, 30.0f, 0.1f);
}

TEST_F(ShaderSettings, TheLastAnimationActsOnTheCoordinatesFirst) {
    Apply("SetNumTexgens(1); UV0.SetXScrollAnim(uva::CONSTANT, 0.25); UV0.SetZRotateAnim(uva::CONSTANT, 90);", 0.0f);
    float u, v;
    // The opposite order would move the point to (1.25, 0.5) first and then rotate it to (0.5,
    // 1.25), so the two checks tell the orders apart.
    TexPoint(30, 1.0f, 0.5f, u, v);
    // Rotated a quarter turn about the centre to (0.5, 1), then moved by 0.25.
    EXPECT_NEAR(u, 0.75f, 1e-5);
    EXPECT_NEAR(v, 1.0f, 1e-5);
}

TEST_F(ShaderSettings, CustomAnimationsReadTheShaderParameters) {
    const char* statements = "SetNumTexgens(2); UV1.SetXScaleAnim(tvk::CUSTOM1_Y, 2); UV1.SetYScaleAnim(tvk::CUSTOM2_W, 3);";
    // CUSTOM1 is read from entry 2 and CUSTOM2 from entry 3. The nines in the first two entries
    // would show up in the scales if the wrong entry were read. The expected scales are 0.25 * 2 =
    // 0.5 and 0.5 * 3 = 1.5.
    MTH_CPoint4 aoParams[4] = {MTH_CPoint4(9, 9, 9, 9), MTH_CPoint4(9, 9, 9, 9), MTH_CPoint4(0, 0.25f, 0, 0),
                               MTH_CPoint4(0, 0, 0, 0.5f)};
    GEOM_MatShaderMgr::m_poRenderableShaderParams = aoParams;
    Apply(statements, 0.1f);
    // Generator 1 uses the second texture matrix, so its x scale is in row 33 and its y scale in
    // row 34.
    EXPECT_EQ(Regs().texGen[1].mtx, 33u);
    EXPECT_FLOAT_EQ(Regs().xfMtx[33][0], 0.5f);
    EXPECT_FLOAT_EQ(Regs().xfMtx[34][1], 1.5f);
    GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
    Apply(statements, 0.1f);
    EXPECT_FLOAT_EQ(Regs().xfMtx[33][0], 0.0f) << "no parameters: scaled by 0";
    EXPECT_FLOAT_EQ(Regs().xfMtx[34][1], 0.0f);
}

TEST_F(ShaderSettings, UpdateAdvancesEachAnimationFunction) {
    Parsed p = Parse(Block("SetNumTexgens(1); UV0.SetXScrollAnim(uva::TIME, 2); UV0.SetYScrollAnim(uva::SIN_TIME, 3);"
                           "UV0.SetXScaleAnim(uva::COS_TIME, 4); UV0.SetYScaleAnim(uva::CONSTANT, 5);"
                           "UV1.SetXScrollAnim(uva::TIME, 1);"));
    // The two steps add up to 0.75. The sine and cosine functions work on this summed time, the
    // time scroll gives 2 * 0.75 = 1.5, and the constant stays at its factor.
    p.settings.Update(0.5f);
    p.settings.Update(0.25f);
    const TexGenSettings::UVAnimation* a = p.settings.m_aoTexGens[0].m_aoUVAnims;
    EXPECT_FLOAT_EQ(a[0].m_fValue, 1.5f);
    EXPECT_NEAR(a[1].m_fValue, 3.0f * std::sin(0.75f), 1e-3);
    EXPECT_FLOAT_EQ(a[1].m_fTime, 0.75f);
    EXPECT_NEAR(a[2].m_fValue, 4.0f * std::cos(0.75f), 1e-3);
    EXPECT_FLOAT_EQ(a[3].m_fValue, 5.0f);
    // SetNumTexgens(1) limits Update to generator 0, so an animation on a later generator is
    // stored but does not move.
    EXPECT_EQ(p.settings.m_aoTexGens[1].m_aoUVAnims[0].m_fValue, 0.0f) << "generators past the count stay";
}

// ---- Constant colours -------------------------------------------------------------------------------------------

TEST_F(ShaderSettings, ConstantColoursAreSentAsClampedBytes) {
    // Each channel is clamped to the range 0 to 1, multiplied by 255 and cut down to a whole
    // number, so 0.5 becomes 127 and not 128. SetConstantColor3 goes to library colour 2.
    Apply("SetConstantColor3(1.5, -0.5, 0.5, 1);");
    const GXColor& k = Regs().kColor[2];
    EXPECT_EQ(k.r, 255) << "an over-bright channel saturates";
    EXPECT_EQ(k.g, 0);
    EXPECT_EQ(k.b, 127);
    EXPECT_EQ(k.a, 255);
    EXPECT_EQ(Regs().kColor[0].a, 255) << "unset colours are opaque black";
}

TEST_F(ShaderSettings, ChannelSourcesFollowTheShadowColourAndTheParameters) {
    Parsed p = Parse(Block("SetConstantColor1(0.1, tvk::SPECULAR_G, tvk::DIFFUSE_B, tvk::SHADOW_A);"
                           "SetConstantColor2(tvk::CUSTOM1_R, tvk::CUSTOM1_A, tvk::CUSTOM2_G, tvk::SHADOW_R);"));
    // The parser leaves 0 in a channel that has a named source, so a value is written by hand
    // here. Otherwise a result of 0 would prove nothing.
    p.settings.m_aoKColors[0].m_oColor.g = 0.7f;  // a specular source gives 0 whatever the value
    GEOM_MatMgr::SetShadowColor(E3D_Color(0.2f, 0.0f, 0.0f, 0.5f));
    // SHADOW_A gives 0.5 * 255, cut to 127, and SHADOW_R gives 0.2 * 255 = 51. The channels with
    // custom sources read 0 while no parameters are set.
    p.settings.SetAsCurrent(nullptr, false);
    EXPECT_EQ(Regs().kColor[0].r, 25);
    EXPECT_EQ(Regs().kColor[0].g, 0);
    EXPECT_EQ(Regs().kColor[0].b, 0) << "a diffuse source keeps the channel";
    EXPECT_EQ(Regs().kColor[0].a, 127);
    EXPECT_EQ(Regs().kColor[1].r, 0) << "no parameters: 0";
    EXPECT_EQ(Regs().kColor[1].a, 51);
    GEOM_MatMgr::SetShadowColor(E3D_Color(0.2f, 0.0f, 0.0f, 1.0f));
    // CUSTOM1 sits in entry 2 and CUSTOM2 in entry 3, so the three custom channels become 0.4, 0.6
    // and 0.8 of 255. The text is not parsed again, so the new values come from applying the same
    // settings once more.
    MTH_CPoint4 aoParams[4] = {MTH_CPoint4::Zero, MTH_CPoint4::Zero, MTH_CPoint4(0.4f, 0, 0, 0.6f),
                               MTH_CPoint4(0, 0.8f, 0, 0)};
    GEOM_MatShaderMgr::m_poRenderableShaderParams = aoParams;
    p.settings.SetAsCurrent(nullptr, false);
    EXPECT_EQ(Regs().kColor[0].a, 255) << "the shadow colour is read at each application";
    EXPECT_EQ(Regs().kColor[1].r, 102);
    EXPECT_EQ(Regs().kColor[1].g, 153);
    EXPECT_EQ(Regs().kColor[1].b, 204);
}

// ---- Coordinate generators ----------------------------------------------------------------------------------

TEST_F(ShaderSettings, AColourSourceIsProgrammedAsAColourGenerator) {
    // A scroll is added on purpose. The generator still gets the identity matrices, 60 and 125, so
    // an animation has no effect on a colour source.
    Apply("SetNumTexgens(1); UV0.SetSource(gx::COLOR0); UV0.SetXScrollAnim(uva::CONSTANT, 1);", 0.0f);
    const gx::TexGen& g = Regs().texGen[0];
    EXPECT_EQ(g.func, GX_TG_SRTG);
    EXPECT_EQ(g.src, GX_TG_COLOR0);
    EXPECT_EQ(g.mtx, 60u);
    EXPECT_EQ(g.normalize, 1);
    EXPECT_EQ(g.postMtx, 125u);
}

TEST_F(ShaderSettings, PlainGeneratorsSendTheirOwnFields) {
    // A generator without animation or projection also uses the identity matrices, but it keeps
    // its own source and its own normalise setting.
    Apply("SetNumTexgens(2); UV1.SetSource(gx::NORMAL); UV1.Normalize();");
    const gx::TexGen& g = Regs().texGen[1];
    EXPECT_EQ(g.func, GX_TG_MTX2x4);
    EXPECT_EQ(g.src, GX_TG_NRM);
    EXPECT_EQ(g.mtx, 60u);
    EXPECT_EQ(g.normalize, 1);
    EXPECT_EQ(g.postMtx, 125u);
}

TEST_F(ShaderSettings, ProjectedGeneratorsUseMatricesOfTheirOwnIndex) {
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadIdentity();
    m_poDC->Translate(1.0f, 2.0f, 3.0f);
    // Generator 0 is animated and generator 1 projected, so both need a matrix at the same time.
    // Matrices go by generator index, three rows each: 30 + 3 = 33 for the first transform and 64
    // + 3 = 67 for the post transform.
    Apply("SetNumTexgens(2); UV0.SetXScrollAnim(uva::CONSTANT, 0.5); UV1.SetSource(gx::POSITION_PROJECT);", 0.0f);
    EXPECT_EQ(Regs().texGen[0].mtx, 30u);
    EXPECT_FLOAT_EQ(Regs().xfMtx[30][3], 0.5f) << "generator 0 keeps its animation matrix";
    const gx::TexGen& g = Regs().texGen[1];
    EXPECT_EQ(g.func, GX_TG_MTX3x4);
    EXPECT_EQ(g.src, GX_TG_POS);
    EXPECT_EQ(g.mtx, 33u);
    EXPECT_EQ(g.normalize, 1);
    EXPECT_EQ(g.postMtx, 67u);
    // For this projection the first matrix is the current modelview, here the translation by (1,
    // 2, 3).
    const f32 view[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
    ExpectRows(&Regs().xfMtx[33], view, "view");

    Apply("SetNumTexgens(1); UV0.SetSource(gx::POSITION_PROJECT_Z);");
    EXPECT_EQ(Regs().texGen[0].mtx, 30u) << "a single projected generator stays on the first matrices";
    EXPECT_EQ(Regs().texGen[0].postMtx, 64u);
}

TEST_F(ShaderSettings, ProjectionMatricesAreBuiltFromTheContext) {
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    m_poDC->Ortho(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadIdentity();
    m_poDC->Scale(2.0f, 4.0f, 1.0f);
    MTH_CMat4x4 oProjection4;
    m_poDC->GetMatrix(E3D_MM_PROJECTION, oProjection4);
    Mtx proj, view;
    // The context holds the projection as a 4x4 matrix, while the texture matrices have three
    // rows, so the expected products are built from its 3x4 form.
    Mth44ToMtx(oProjection4, proj);
    PSMTXScale(view, 2.0f, 4.0f, 1.0f);

    // Reflect normal: inverse transpose of the view; post T(0.5, 0.5, 1) S(0.5, 0.5, 0).
    Apply("SetNumTexgens(1); UV0.SetSource(gx::REFLECT_NORMAL);");
    // The modelview scales by (2, 4, 1), so its inverse transpose scales by (0.5, 0.25, 1).
    const f32 reflect[3][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1, 0}};
    ExpectRows(&Regs().xfMtx[30], reflect, "reflect");
    // The z scale of 0 with a z shift of 1 turns the last row into (0, 0, 0, 1), so the third
    // coordinate is always 1 and the division by it changes nothing. Post matrix id 64 is row 0 of
    // this array.
    const f32 reflectPost[3][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    ExpectRows(&Regs().postMtx[0], reflectPost, "reflect post");
    EXPECT_EQ(Regs().texGen[0].src, GX_TG_NRM);

    // Position project: the view; post = projection T(-0.19, -0.125, 0) S(-0.5, 0.5, 0).
    Apply("SetNumTexgens(1); UV0.SetSource(gx::POSITION_PROJECT);");
    ExpectRows(&Regs().xfMtx[30], view, "project");
    Mtx shift, post;
    PSMTXTrans(shift, -0.19f, -0.125f, 0.0f);
    Mtx scale;
    PSMTXScale(scale, -0.5f, 0.5f, 0.0f);
    // The product is written back over its left operand, so from here on shift holds the
    // translation and the scale together.
    PSMTXConcat(shift, scale, shift);
    PSMTXConcat(proj, shift, post);
    ExpectRows(&Regs().postMtx[0], post, "project post");

    // With depth: projection times view; post T(0.5, 0.5, 1) S(3.5, 1.5, 0). Flags only add, and
    // the last one set wins.
    Apply("SetNumTexgens(1); UV0.SetSource(gx::REFLECT_NORMAL); UV0.SetSource(gx::POSITION_PROJECT_Z);");
    // Both projection flags are set at this point. The expected matrices are those of the depth
    // projection alone, so nothing of the reflection may remain.
    Mtx projView;
    PSMTXConcat(proj, view, projView);
    ExpectRows(&Regs().xfMtx[30], projView, "depth");
    const f32 depthPost[3][4] = {{3.5f, 0, 0, 0.5f}, {0, 1.5f, 0, 0.5f}, {0, 0, 0, 1}};
    ExpectRows(&Regs().postMtx[0], depthPost, "depth post");
    EXPECT_EQ(Regs().texGen[0].src, GX_TG_POS);
}

// ---- Stages ---------------------------------------------------------------------------------------------------

TEST_F(ShaderSettings, StagesSendOrderInputsAndOperations) {
    // Naming TEV1 as the last stage enables two stages. All other statements set up the second
    // one, so the checks also cover that stage 1 gets its own values and not those of stage 0.
    Apply("SetLastTEV(gx::TEV1);"
          "TEV1.SetTexCoord(gx::TEXCOORD1); TEV1.SetTexture(gx::TEXMAP3); TEV1.SetRasterChannel(gx::COLOR1A1);"
          "TEV1.ColorSetABCD(gx::PREV_COLOR, gx::TEX_COLOR, gx::KONST, gx::ZERO); TEV1.ColorSetOperation(gx::SUB);"
          "TEV1.ColorSetBias(gx::ADD_HALF); TEV1.ColorSetScale(gx::DIVIDE_2); TEV1.ColorSetOutput(gx::TEV_REG2);"
          "TEV1.AlphaSetABCD(gx::PREV_ALPHA, gx::TEX_ALPHA, gx::KONST, gx::ZERO); TEV1.AlphaSetOutput(gx::TEV_REG0);"
          "TEV1.SelectConstantColorRGB(gx::GGG2); TEV1.SelectConstantColorA(gx::B4);");
    EXPECT_EQ(Regs().numTevStages, 2);
    const gx::TevStage& t = Regs().tev[1];
    EXPECT_EQ(t.texCoord, 1);
    EXPECT_EQ(t.texMap, 3);
    EXPECT_EQ(t.channel, GX_COLOR1A1);
    // GGG2 is the green channel of the second constant colour, 20 + 1 = 21, and B4 is the blue
    // channel of the fourth, 24 + 3 = 27.
    EXPECT_EQ(t.kColorSel, 21);
    EXPECT_EQ(t.kAlphaSel, 27);
    // The arrays follow the order A, B, C, D. The same name can have a different number for colour
    // and for alpha: gx::KONST is 14 in the first and 6 in the second.
    const u8 colorIn[4] = {0, 8, 14, 15}, alphaIn[4] = {0, 4, 6, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.color.in[i], colorIn[i]);
        EXPECT_EQ(t.alpha.in[i], alphaIn[i]);
    }
    EXPECT_EQ(t.color.op, GX_TEV_SUB);
    EXPECT_EQ(t.color.bias, GX_TB_ADDHALF);
    EXPECT_EQ(t.color.scale, GX_CS_DIVIDE_2);
    // No statement asks for clamping, so it is sent as on by default.
    EXPECT_EQ(t.color.clamp, 1);
    EXPECT_EQ(t.color.out, GX_TEVREG2);
    EXPECT_EQ(t.alpha.out, GX_TEVREG0);
}

TEST_F(ShaderSettings, AnUnknownConstantSelectionLeavesTheLibrarysOwn) {
    // Selections that differ from the blank layer's are put into the library first. They can
    // survive only if the settings send nothing for the unknown names.
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K2);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K3_A);
    Apply("TEV0.SelectConstantColorRGB(gx::RGB9); TEV0.SelectConstantColorA(nothing);");
    EXPECT_EQ(Regs().tev[0].kColorSel, GX_TEV_KCSEL_K2);
    EXPECT_EQ(Regs().tev[0].kAlphaSel, GX_TEV_KASEL_K3_A);
    // RGB1 counts from 1 and selects K0. The alpha selection is not named this time, so it has its
    // blank value, which is sent and replaces the K3 choice. A selection that was never named is
    // therefore not the same as an unknown one.
    Apply("TEV0.SelectConstantColorRGB(gx::RGB1);");
    EXPECT_EQ(Regs().tev[0].kColorSel, GX_TEV_KCSEL_K0);
    EXPECT_EQ(Regs().tev[0].kAlphaSel, GX_TEV_KASEL_1) << "the blank layer selects 1.0";
}

TEST_F(ShaderSettings, ARasterChannelOfMinusOneIsSentAndStoredAsNone) {
    TEVStageSettings oSettings;
    // The field is set directly, without going through the parser. Applying the settings writes
    // 255 back into them, so SetAsCurrent can change the object it is called on.
    oSettings.m_aoStageOrders[0].m_uiRasterChannel = 0xFFFFFFFFu;
    oSettings.SetAsCurrent(nullptr, false);
    EXPECT_EQ(Regs().tev[0].channel, GX_COLOR_NULL);
    EXPECT_EQ(oSettings.m_aoStageOrders[0].m_uiRasterChannel, 255u);
}

TEST_F(ShaderSettings, IndirectStagesStartNeutralAndStagesProgramTheirLookup) {
    // The scales and the lookup of stage 1 are given other values beforehand. The neutral results
    // below can then come only from applying the settings and not from the library's starting
    // state.
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_16, GX_ITS_4);
    GXSetTevIndirect(GX_TEVSTAGE1, GX_INDTEXSTAGE2, GX_ITF_5, GX_ITB_S, GX_ITM_1, GX_ITW_16, GX_ITW_16, GX_TRUE,
                     GX_TRUE, GX_ITBA_S);
    Apply("SetLastTEV(gx::TEV1); SetNumIndTEV(1); TEV0.SetIndirectStage(gx::IND0); TEV0.SetIndirectRepeat();"
          "TEV0.SetIndirectTexFormat(gx::FORMAT_4); TEV0.SetIndirectTexBias(gx::BIAS_ST);"
          "TEV0.SetIndirectMatrix(gx::MAT_0); TEV0.SetIndirectTexWrap(gx::WRAP_32, gx::WRAP_128);");
    EXPECT_EQ(Regs().numIndStages, 1);
    const gx::IndStage& i = Regs().ind[0];
    EXPECT_EQ(i.texCoord, 0);
    EXPECT_EQ(i.texMap, 0);
    EXPECT_EQ(i.scaleS, GX_ITS_1);
    EXPECT_EQ(i.scaleT, GX_ITS_1);
    // The text names no matrix values, so this matrix and its scale exponent are what the settings
    // load whenever an indirect stage is set up this way.
    const float expected[2][3] = {{0.04f, 0.0f, 0.0f}, {0.0f, 0.05f, -0.05f}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(Regs().indMtx[0][r][c], expected[r][c]);
    EXPECT_EQ(Regs().indMtxScale[0], 1);
    const gx::TevStage& t = Regs().tev[0];
    EXPECT_EQ(t.indStage, 0);
    EXPECT_EQ(t.indFormat, GX_ITF_4);
    EXPECT_EQ(t.indBias, GX_ITB_ST);
    // The repeat call sets a matrix, wraps and an add flag of its own. These checks hold only
    // because the full indirect call comes after it, and swapping the two would change the result.
    EXPECT_EQ(t.indMtx, GX_ITM_0);
    EXPECT_EQ(t.indWrapS, GX_ITW_32);
    EXPECT_EQ(t.indWrapT, GX_ITW_128);
    EXPECT_EQ(t.indAddPrev, 0) << "the repeat call is overridden by the indirect call";
    const gx::TevStage& direct = Regs().tev[1];
    EXPECT_EQ(direct.indMtx, GX_ITM_OFF) << "a stage without indirect lookup is made direct";
    EXPECT_EQ(direct.indAddPrev, 0);
}

}  // namespace
