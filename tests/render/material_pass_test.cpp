// Techniques and passes: the pass cursor, the solid flag, and MakeCurrent as the display context
// and the graphics library receive it: order of the calls, blend changes only, alpha test and its
// reference, depth, fog, colour masks, culling with flipping and lock, units on their slots,
// colours, the shader last and kept when a pass has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/scene/lightmgr.h"
#include "tests/render/material_support.h"
#include "tests/render/shader_support.h"

using namespace materialtest;

namespace {

// A display context that writes down the calls a pass makes (not the ones it makes itself).
class RecordingDC : public DC_NgcGX {
public:
    // One entry per outer call, as the name, a space and an integer: "AlphaRef 50". Enum values
    // are logged as their numbers, so the expected lists below depend on the numbering of the E3D
    // enums.
    std::vector<std::string> calls;

    void BlendMode(E3D_EBlendMode e) override { Call("BlendMode", e, [&] { DC_NgcGX::BlendMode(e); }); }
    void Enable(E3D_ESetting e) override { Call("Enable", e, [&] { DC_NgcGX::Enable(e); }); }
    void Disable(E3D_ESetting e) override { Call("Disable", e, [&] { DC_NgcGX::Disable(e); }); }
    void AlphaFunc(E3D_EAlphaFunc e) override { Call("AlphaFunc", e, [&] { DC_NgcGX::AlphaFunc(e); }); }
    // The reference is logged in hundredths, cut to an integer: 0.5 becomes 50. References that
    // differ by less than a hundredth can look the same in the list.
    void AlphaRef(float f) override { Call("AlphaRef", static_cast<int>(f * 100), [&] { DC_NgcGX::AlphaRef(f); }); }
    void CullFaceMode(E3D_ECullFaceMode e) override { Call("CullFaceMode", e, [&] { DC_NgcGX::CullFaceMode(e); }); }
    void GlobalAmbientColor(const E3D_Color& c) override {
        // Only the red channel is logged, so tests tell colours apart by their red; a wrong green
        // or blue would not show in the list.
        Call("Ambient", static_cast<int>(c.r * 100), [&] { DC_NgcGX::GlobalAmbientColor(c); });
    }
    void GlobalDiffuseColor(const E3D_Color& c) override {
        Call("Diffuse", static_cast<int>(c.r * 100), [&] { DC_NgcGX::GlobalDiffuseColor(c); });
    }

private:
    // Logs the call if it comes from outside, then runs the base version with the depth raised.
    // Base methods that call other overridden methods come back through here at depth 1 or more
    // and are left out, yet still take effect.
    template <class F>
    void Call(const char* name, int value, F&& base) {
        if (m_iDepth == 0) calls.push_back(std::string(name) + " " + std::to_string(value));
        ++m_iDepth;
        base();
        --m_iDepth;
    }
    // Nesting level of the forwarded calls: 0 outside any of them, and back to 0 once the
    // outermost returns.
    int m_iDepth = 0;
};

class MaterialPass : public MaterialTest {
protected:
    void SetUp() override {
        MaterialTest::SetUp();
        // The base fixture's context is replaced by the recorder. The globals still point to the
        // deleted object until they are set again below, so nothing may draw in between.
        delete m_poDC;
        m_poRecorder = new RecordingDC;
        m_poRecorder->Init(reinterpret_cast<void*>(static_cast<intptr_t>(rendertest::kContextBlock)));
        m_poDC = m_poRecorder;
        gDC = gPDDC = m_poDC;
    }
    void TearDown() override {
        // The flip flag is static and outlives the test, so it is cleared here; otherwise the
        // faces culled in later tests would be swapped.
        GEOM_MatMgr::m_bCullFlipping = false;
        MaterialTest::TearDown();
    }
    // Returns the calls of this one MakeCurrent. Only the list is emptied: the context keeps its
    // state, so a second Apply shows what a pass sends when its state is already set.
    std::vector<std::string> Apply(GEOM_MatPass& p) {
        m_poRecorder->calls.clear();
        p.MakeCurrent();
        return m_poRecorder->calls;
    }
    static CTex* Target(const char* name) { return CTexMgr::poCreate(name, 32, 32, 9, 1); }

    // The same object as m_poDC, kept under its own type so that the tests can reach the list of
    // calls.
    RecordingDC* m_poRecorder = nullptr;
};

// ---- Techniques ---------------------------------------------------------------------------------------------

TEST(MaterialTechnique, PassesComeInOrderThenNullThenAgainFromTheFirst) {
    // This test has no fixture, so it sets up the memory itself.
    rendertest::InitMemoryOnce();
    GEOM_MatTechnique t;
    EXPECT_EQ(t.poGetNextPass(), nullptr);  // without passes: nothing to draw
    GEOM_MatPass a, b;
    t.AddPass(&a);
    t.AddPass(&b);
    EXPECT_EQ(t.poGetNextPass(), &a);
    EXPECT_EQ(t.poGetNextPass(), &b);
    // The null ends the round and also rewinds the cursor, so a loop that runs until null can
    // start again without a reset. After a is returned once more the cursor stands at 1, the index
    // of b.
    EXPECT_EQ(t.poGetNextPass(), nullptr);
    EXPECT_EQ(t.poGetNextPass(), &a);
    EXPECT_EQ(t.m_uiNextPass, 1u);
}

TEST(MaterialTechnique, ATranslucentPassMakesItNotSolidAndNoPassesMakeItSolid) {
    rendertest::InitMemoryOnce();
    GEOM_MatTechnique t;
    GEOM_MatPass opaque, translucent;
    translucent.m_eBlendMode = E3D_BM_ALPHA;
    translucent.m_bOpaque = false;
    t.AddPass(&opaque);
    EXPECT_TRUE(t.m_bSolid);
    t.AddPass(&translucent);
    EXPECT_FALSE(t.m_bSolid);
    // Working the flag out afresh from the passes must agree with what AddPass left.
    t.UpdateSolid();
    EXPECT_FALSE(t.m_bSolid);
    GEOM_MatTechnique empty;
    // Set wrong on purpose, so that the true below can only come from UpdateSolid.
    empty.m_bSolid = false;
    empty.UpdateSolid();
    EXPECT_TRUE(empty.m_bSolid);
}

// ---- MakeCurrent --------------------------------------------------------------------------------------------

TEST_F(MaterialPass, MakeCurrentAppliesTheStateInItsOrder) {
    GEOM_MatPass p;
    p.m_eBlendMode = E3D_BM_ALPHA;
    p.m_iAlphaFunc = E3D_AF_GREATER;
    p.m_fAlphaRef = 0.5f;
    p.m_bDepthWrite = false;
    p.m_bFogDisabled = false;
    p.m_abColorMask[1] = false;
    p.m_oAmbient = E3D_Color(0.25f, 0.0f, 0.0f, 1.0f);
    p.m_oDiffuse = E3D_Color(0.75f, 0.0f, 0.0f, 1.0f);
    p.m_oSpecular = E3D_Color(0.1f, 0.2f, 0.3f, 1.0f);
    // The two Disables are the settings switched off above: 18 is the depth write and 21 the green
    // mask, second of the four masks 20 to 23. The specular colour makes no logged call and is
    // checked in LightMgr instead.
    EXPECT_EQ(Apply(p), (std::vector<std::string>{"BlendMode 11", "Enable 24", "AlphaFunc 4", "AlphaRef 50", "Disable 18",
                                                  "Enable 16", "Enable 10", "Enable 20", "Disable 21", "Enable 22",
                                                  "Enable 23", "Enable 1", "CullFaceMode 0", "Ambient 25",
                                                  "Diffuse 75"}));
    EXPECT_EQ(LightMgr::m_oCurrentSpecularColor.g, 0.2f);
    // Colours reach the registers as bytes with the fraction dropped: 0.25 * 255 = 63.75 gives 63,
    // and 0.75 * 255 = 191.25 gives 191.
    EXPECT_EQ(rendertest::Regs().ambColor[0].r, 63);
    EXPECT_EQ(rendertest::Regs().matColor[0].r, 191);
    EXPECT_EQ(rendertest::Regs().zUpdate, 0);
    EXPECT_EQ(rendertest::Regs().zEnable, 1);
    // Applied again: the blend mode is the context's already.
    EXPECT_EQ(Apply(p).front(), "Enable 24");
}

TEST_F(MaterialPass, FunctionAlwaysDisablesTheTestButStillSendsFunctionAndReference) {
    GEOM_MatPass p;
    p.m_fAlphaRef = 0.25f;
    const std::vector<std::string> calls = Apply(p);
    ASSERT_EQ(calls.front(), "BlendMode 1");  // the context starts without blending
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.begin() + 4),
              (std::vector<std::string>{"Disable 24", "AlphaFunc 7", "AlphaRef 25"}));
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_ALPHA_TEST));
    EXPECT_EQ(m_poDC->fAlphaRef(), 0.25f);
    EXPECT_EQ(rendertest::Regs().alphaComp0, GX_ALWAYS);
}

// The function is the same in both passes, so the second must still send its reference: skipping
// it because the function is unchanged would leave 63 in the register instead of 191.
TEST_F(MaterialPass, TwoPassesOfOneFunctionTestAgainstTheirOwnReferences) {
    GEOM_MatPass a, b;
    a.m_iAlphaFunc = b.m_iAlphaFunc = E3D_AF_GREATER;
    a.m_fAlphaRef = 0.25f;
    b.m_fAlphaRef = 0.75f;
    a.MakeCurrent();
    EXPECT_EQ(rendertest::Regs().alphaComp0, GX_GREATER);
    EXPECT_EQ(rendertest::Regs().alphaRef0, 63);
    b.MakeCurrent();
    EXPECT_EQ(rendertest::Regs().alphaComp0, GX_GREATER);
    EXPECT_EQ(rendertest::Regs().alphaRef0, 191);
}

// One row: the pass's cull mode and lock with the global flip, then the expected cull setting,
// context face and hardware mode.
struct CullCase {
    int mode;
    bool flip, lock;
    bool enabled;
    E3D_ECullFaceMode context;
    GXCullMode gx;
};

TEST_F(MaterialPass, CullingMapsTheFilesFacesToTheContextsAndFlips) {
    // Mode 1 culls front faces and mode 0 back faces; flipping swaps the two unless the pass is
    // locked. Modes 2 and 3 switch culling off, so the hardware gets GX_CULL_NONE even where the
    // context's face is FRONT_AND_BACK.
    const CullCase cases[] = {
        {1, false, false, true, E3D_CF_FRONT, GX_CULL_FRONT}, {1, true, false, true, E3D_CF_BACK, GX_CULL_BACK},
        {1, true, true, true, E3D_CF_FRONT, GX_CULL_FRONT},   {0, false, false, true, E3D_CF_BACK, GX_CULL_BACK},
        {0, true, false, true, E3D_CF_FRONT, GX_CULL_FRONT},  {0, true, true, true, E3D_CF_BACK, GX_CULL_BACK},
        {2, false, false, false, E3D_CF_FRONT_AND_BACK, GX_CULL_NONE},
        {3, true, false, false, E3D_CF_NONE, GX_CULL_NONE},
    };
    // The rows share one context, so each pass has to replace the state the row before it left.
    for (const CullCase& c : cases) {
        GEOM_MatPass p;
        p.m_iCullMode = c.mode;
        p.m_bCullLock = c.lock;
        GEOM_MatMgr::m_bCullFlipping = c.flip;
        const std::string what = "mode " + std::to_string(c.mode) + " flip " + std::to_string(c.flip) + " lock " +
                                 std::to_string(c.lock);
        p.MakeCurrent();
        EXPECT_EQ(m_poDC->bIsEnabled(E3D_S_CULL_FACE), c.enabled) << what;
        EXPECT_EQ(m_poDC->eCullFaceMode(), c.context) << what;
        EXPECT_EQ(rendertest::Regs().cullMode, c.gx) << what;
    }
}

TEST_F(MaterialPass, UnitsAreBoundToTheirSlotsAndAUnitWithoutTextureLeavesItsSlot) {
    CTex* before = Target("before");
    CTex* t0 = Target("t0");
    CTex* t1 = Target("t1");
    // Slot 2 is filled beforehand because blank, the third unit added, falls on it.
    before->MakeCurrentTo(2);
    GEOM_MatTexUnit u0, u1, blank;
    u0.m_poTexture = t0;
    u1.m_poTexture = t1;
    GEOM_MatPass p;
    p.AddTexUnit(&u0);
    p.AddTexUnit(&u1);
    p.AddTexUnit(&blank);
    p.MakeCurrent();
    EXPECT_EQ(rendertest::Regs().texMap[0].image, t0->m_poImage->pucImage());
    EXPECT_EQ(rendertest::Regs().texMap[1].image, t1->m_poImage->pucImage());
    EXPECT_EQ(rendertest::Regs().texMap[2].image, before->m_poImage->pucImage());
}

TEST_F(MaterialPass, TheShaderComesLastAndAPassWithoutShaderKeepsTheStagesBeforeIt) {
    GEOM_MatShaderConsole shader;
    // Two stages: the first outputs the constant colour, the second passes it on. Both counts and
    // inputs differ from what a plain texture bind sets up.
    shader.roSettings() = shadertest::Parse(shadertest::Block(
                                                "SetLastTEV(gx::TEV1); SetNumTexgens(1);\n"
                                                "TEV0.ColorSetABCD(gx::ZERO, gx::ZERO, gx::ZERO, gx::KONST);\n"
                                                "TEV1.ColorSetABCD(gx::ZERO, gx::ZERO, gx::ZERO, gx::PREV_COLOR);"))
                              .settings;
    CTex* tex = Target("tex");
    GEOM_MatTexUnit unit;
    unit.m_poTexture = tex;
    GEOM_MatPass shaded, plain;
    shaded.m_poShader = &shader;
    shaded.AddTexUnit(&unit);
    shaded.MakeCurrent();
    // The unit's bind programs stage 0 for a plain texture; the shader, applied after, wins.
    EXPECT_EQ(rendertest::Regs().numTevStages, 2);
    EXPECT_EQ(rendertest::Regs().tev[0].color.in[3], GX_CC_KONST);
    EXPECT_EQ(rendertest::Regs().texMap[0].image, tex->m_poImage->pucImage());
    // Copied by value, since the registers may change in the next MakeCurrent.
    const gx::TevStage stage1 = rendertest::Regs().tev[1];
    // This pass has no texture units either; a unit's bind would program stage 0 again and the
    // constant input would be lost.
    plain.MakeCurrent();
    EXPECT_EQ(rendertest::Regs().numTevStages, 2);
    EXPECT_EQ(rendertest::Regs().tev[0].color.in[3], GX_CC_KONST);
    EXPECT_EQ(rendertest::Regs().tev[1].color.in[3], stage1.color.in[3]);
}

TEST_F(MaterialPass, ColourMasksSwitchTheirFourSettings) {
    GEOM_MatPass p;
    // The masks run red, green, blue, alpha; the middle two keep their default of on.
    p.m_abColorMask[0] = p.m_abColorMask[3] = false;
    p.MakeCurrent();
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_RED_WRITE));
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_GREEN_WRITE));
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_BLUE_WRITE));
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_ALPHA_WRITE));
    EXPECT_EQ(rendertest::Regs().alphaUpdate, 0);
}

}  // namespace
