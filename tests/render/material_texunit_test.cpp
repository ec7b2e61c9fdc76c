// Texture units: plain units writing their sampling into shared textures, render targets baked in
// the frame buffer's top-left (RGBA32 and GRAY8, with and without clearing, misuse warned about),
// flip-books forward and back, at twice the speed when bound twice, with missing frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "render/display/screenquad/screenquad.h"
#include "tests/render/material_support.h"
#include "tools/lib/texture_tool.h"

using namespace materialtest;

namespace {

class TexUnit : public MaterialTest {
protected:
    void TearDown() override {
        gfDeltaT = 0.0f;
        MaterialTest::TearDown();
    }
    static CTex* Made(const std::string& name) { return CTexMgr::poCreate(name.c_str(), 32, 32, 9, 1); }
    static const void* Slot(int i) { return rendertest::Regs().texMap[i].image; }
    static const void* Image(CTex* t) { return t->m_poImage->pucImage(); }
    // The texture's pixels as the graphics library samples them.
    std::vector<uint8_t> Texels(CTex* t) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(ToolTextureTexels(t, rgba, w, h, error)) << error;
        return rgba;
    }
    static std::vector<uint8_t> At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // The index of the first byte where a and b differ (-1: none).
    static long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return 0;
        const auto at = std::mismatch(a.begin(), a.end(), b.begin());
        return at.first == a.end() ? -1 : static_cast<long>(at.first - a.begin());
    }
    // Draws a plain quad of the colour in a pixel space of w x h.
    void Rectangle(float x0, float y0, float x1, float y1, float w, float h, const E3D_Color& c) {
        m_poDC->MatrixMode(E3D_MM_PROJECTION);
        m_poDC->Ortho(0.0f, w, h, 0.0f, 0.0f, 100.0f);
        m_poDC->MatrixMode(E3D_MM_MODELVIEW);
        m_poDC->LoadIdentity();
        m_poDC->Disable(E3D_S_TEXTURE);
        m_poDC->Disable(E3D_S_DEPTH_TEST);
        m_poDC->BeginQuad();
        const float kCorners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (const auto& k : kCorners) {
            m_poDC->Color(c);
            m_poDC->Vertex(k[0], k[1], -1.0f);
        }
        m_poDC->EndQuad();
    }
    // The frames over a cycle of one second.
    static void Fill(GEOM_MatTexUnitAnimated& u, const std::vector<CTex*>& frames, bool pingPong) {
        for (CTex* f : frames) u.m_aoFrames.iAdd(f);
        u.m_fCycleTime = 1.0f;
        u.m_bPingPong = pingPong;
    }
};

// ---- Plain units --------------------------------------------------------------------------------------------

TEST_F(TexUnit, AUnitWithoutTextureLeavesTheSlotsTexture) {
    CTex* before = Made("before");
    before->MakeCurrentTo(3);
    GEOM_MatTexUnit blank;
    blank.Bind(3);
    EXPECT_EQ(Slot(3), Image(before));
}

TEST_F(TexUnit, UnitsSharingATextureEachWriteTheirSamplingAtTheirBind) {
    CTex* shared = Made("shared");
    GEOM_MatTexUnit a, b;
    a.m_poTexture = b.m_poTexture = shared;
    a.m_iMagFilter = 0, a.m_iMinFilter = 0, a.m_iWrapU = 0, a.m_iWrapV = 3;
    b.m_iMagFilter = 1, b.m_iMinFilter = 1, b.m_iWrapU = 3, b.m_iWrapV = 2;
    a.Bind(0);
    EXPECT_EQ(shared->m_eMagFilter, E3D_MAGF_NEAREST);
    EXPECT_EQ(shared->m_eMinFilter, E3D_MINF_NEAREST);
    EXPECT_EQ(shared->m_eSWrapMode, E3D_WM_CLAMP);
    EXPECT_EQ(shared->m_eTWrapMode, E3D_WM_MIRROR);
    b.Bind(0);
    EXPECT_EQ(shared->m_eMagFilter, E3D_MAGF_LINEAR);
    EXPECT_EQ(shared->m_eSWrapMode, E3D_WM_MIRROR);
    EXPECT_EQ(shared->m_eTWrapMode, E3D_WM_REPEAT);
    // The texture is bound before it takes the settings: the hardware has a's at b's bind.
    EXPECT_EQ(rendertest::Regs().texMap[0].magFilter, GX_NEAR);
    EXPECT_EQ(rendertest::Regs().texMap[0].wrapT, GX_MIRROR);
    a.Bind(0);
    EXPECT_EQ(rendertest::Regs().texMap[0].magFilter, GX_LINEAR);
    EXPECT_EQ(rendertest::Regs().texMap[0].wrapS, GX_MIRROR);
}

TEST_F(TexUnit, ARunTimeTextureMadeAfterItsMaterialIsBoundOnceItExists) {
    CTex* before = Made("before");
    before->MakeCurrentTo(2);
    GEOM_MatTexUnit unit;  // as a material naming "(Later)" loads it before anything makes it
    unit.SetName("(Later)");
    unit.m_poTexture = CTexMgr::poLoad("(Later)");
    ASSERT_EQ(unit.m_poTexture, nullptr);
    unit.Bind(2);
    EXPECT_EQ(Slot(2), Image(before));
    GEOM_MatTexUnitManual target;
    ASSERT_TRUE(target.bInit("(Later)", 32, 32, 9, 1));
    unit.Bind(2);
    EXPECT_EQ(unit.m_poTexture, target.m_poTexture);
    EXPECT_EQ(Slot(2), Image(target.m_poTexture));
    GEOM_MatTexUnit file;  // a file's name is never looked for again
    file.SetName("missing");
    file.Bind(2);
    EXPECT_EQ(file.m_poTexture, nullptr);
}

// ---- Render targets -----------------------------------------------------------------------------------------

TEST_F(TexUnit, ABakedQuadReadsBackFromAnRgbaTargetAndTheAreaTakesTheClearColour) {
    GEOM_MatTexUnitManual u;
    ASSERT_TRUE(u.bInit("(Bake)", 64, 32, 9, 1));
    EXPECT_TRUE(u.bIsValid());
    EXPECT_EQ(CTexMgr::poLoad("(Bake)"), u.m_poTexture);  // a material naming it binds it
    EXPECT_EQ(u.m_pucImage, Image(u.m_poTexture));

    ClearEfb(GXColor{20, 40, 60, 255});
    m_poDC->Viewport(10, 20, 300, 200);
    m_poDC->Scissor(10, 20, 300, 200);
    m_poDC->BlendMode(E3D_BM_ADD);
    ASSERT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
    EXPECT_EQ(rendertest::Regs().viewport[2], 64.0f);
    EXPECT_EQ(rendertest::Regs().scissor[3], 32u);
    u.Clear(E3D_Color(1.0f, 0.5f, 0.0f, 1.0f));
    m_poDC->BlendMode(E3D_BM_COPY);
    Rectangle(32, 0, 64, 32, 64, 32, E3D_Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Near(Pixel(5, 5), 255, 127, 0));
    EXPECT_TRUE(Near(Pixel(40, 5), 0, 255, 0));
    ASSERT_TRUE(u.bEndBaking(true, E3D_TRS_COLOR, false));
    EXPECT_FALSE(u.bIsLocked());
    EXPECT_EQ(m_poDC->roViewport().left, 10);
    EXPECT_EQ(m_poDC->roViewport().right, 310);
    EXPECT_EQ(rendertest::Regs().viewport[0], 10.0f);
    EXPECT_EQ(rendertest::Regs().scissor[2], 300u);
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_COPY);  // no reset for a 32-bit target

    // The area was cleared with the copy's clear colour: no black quad over it.
    EXPECT_TRUE(Near(Pixel(5, 5), 20, 40, 60)) << int(Pixel(5, 5)[0]);
    EXPECT_TRUE(Near(Pixel(40, 20), 20, 40, 60));

    // The first bind samples the bake as it is (it is not converted a second time).
    u.Bind(0);
    EXPECT_FALSE(u.m_bNeedsInvalidate);
    EXPECT_EQ(Slot(0), Image(u.m_poTexture));
    const std::vector<uint8_t> texels = Texels(u.m_poTexture);
    EXPECT_EQ(At(texels, 64, 3, 3), (std::vector<uint8_t>{255, 127, 0}));
    EXPECT_EQ(At(texels, 64, 31, 30), (std::vector<uint8_t>{255, 127, 0}));
    EXPECT_EQ(At(texels, 64, 33, 3), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(At(texels, 64, 63, 31), (std::vector<uint8_t>{0, 255, 0}));
}

TEST_F(TexUnit, AGrayTargetTakesTheRedAndItsAreaIsPaintedBlackAfterTheCopy) {
    GEOM_MatTexUnitManual u;
    ASSERT_TRUE(u.bInit("(Mask)", 640, 480, 1, 1));
    ClearEfb(GXColor{20, 40, 60, 255});
    ASSERT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
    u.Clear(E3D_Color(0.8f, 0.2f, 0.1f, 1.0f));
    Rectangle(320, 0, 640, 480, 640, 480, E3D_Color(0.4f, 1.0f, 1.0f, 1.0f));
    m_poDC->BlendMode(E3D_BM_ADD);
    ASSERT_TRUE(u.bEndBaking(true, E3D_TRS_COLOR, false));
    // The render state was reset, and the whole area is black.
    EXPECT_NE(m_poDC->eBlendMode(), E3D_BM_ADD);
    for (const auto& xy : {std::pair<int, int>{5, 5}, {330, 200}, {630, 470}})
        EXPECT_TRUE(Near(Pixel(xy.first, xy.second), 0, 0, 0)) << xy.first << "," << xy.second;

    u.Bind(1);
    const std::vector<uint8_t> texels = Texels(u.m_poTexture);
    EXPECT_EQ(At(texels, 640, 10, 10), (std::vector<uint8_t>{204, 204, 204}));
    EXPECT_EQ(At(texels, 640, 400, 300), (std::vector<uint8_t>{102, 102, 102}));
}

// After its copy a grey target's area holds, in colour and depth, what a plain opaque black
// quad drawn over all of it under the reset state leaves, and the rest of the frame buffer and
// the texture are as that leaves them, whatever state the bake ended in and whatever its size.
TEST_F(TexUnit, AGrayTargetsAreaEndsAsABlackQuadOverItLeavesIt) {
    struct Case {
        const char* what;
        int width, height;
        void (*state)(E3D_CDisplayContext* dc);
    };
    static const Case cases[] = {
        {"the whole frame's rows", 640, 480, [](E3D_CDisplayContext*) {}},
        {"a six-bit format keeping its alpha", 640, 480,
         [](E3D_CDisplayContext*) {
             GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
             GXSetAlphaUpdate(GX_FALSE);
         }},
        {"part of the rows, colour writes off and blending", 64, 32,
         [](E3D_CDisplayContext* dc) {
             dc->Disable(E3D_S_COLOR_WRITE);
             dc->BlendMode(E3D_BM_ADD);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GEOM_MatTexUnitManual u;
        ASSERT_TRUE(u.bInit((std::string("(Grey ") + c.what + ")").c_str(), c.width, c.height, 1, 1));
        const size_t texBytes = static_cast<size_t>(u.m_poTexture->m_poImage->lGetSize());
        // The frame buffer and the texture after a bake ended by bEndBaking, or by the copy and a
        // quad drawn over the area.
        auto bake = [&](bool quad, std::vector<uint8_t>& efb, std::vector<uint8_t>& tex) {
            m_poDC->ResetContext();
            GXSetAlphaUpdate(GX_TRUE);
            ClearEfb(GXColor{20, 40, 60, 255});
            Rectangle(0, 0, 640, 528, 640, 528, E3D_Color(0.3f, 0.6f, 0.9f, 0.5f));  // beyond the target too
            ASSERT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
            u.Clear(E3D_Color(0.8f, 0.2f, 0.1f, 1.0f));
            Rectangle(16, 8, 40, 24, static_cast<float>(c.width), static_cast<float>(c.height),
                      E3D_Color(0.4f, 1.0f, 1.0f, 1.0f));
            c.state(m_poDC);
            if (quad) {
                m_poDC->TransferRect(0, 0, c.width, c.height, 0, 0, c.width, c.height, u.m_poTexture->m_poImage,
                                     true, E3D_TRS_COLOR);
                GXHostSetCopyReuse(GX_FALSE);
                m_poDC->ResetContext();
                m_poDC->Disable(E3D_S_DEPTH_TEST);
                m_poDC->Disable(E3D_S_DEPTH_WRITE);
                // Past the viewport on every side (screen quads are placed in a 640 x 480 space).
                RenderQUAD(nullptr, -100.0f, -100.0f, 740.0f, 580.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 1.0f);
                m_poDC->Viewport(u.m_oSavedViewport);
                m_poDC->Scissor(u.m_oSavedViewport);
                u.m_bLocked = false;
            } else {
                ASSERT_TRUE(u.bEndBaking(true, E3D_TRS_COLOR, false));
            }
            efb.assign(640 * 528 * 8, 0);
            GXHostReadEfb(0, 0, 640, 528, efb.data(), reinterpret_cast<u32*>(efb.data() + 640 * 528 * 4));
            tex.assign(u.m_pucImage, u.m_pucImage + texBytes);
        };
        std::vector<uint8_t> efb, tex, wantEfb, wantTex;
        bake(true, wantEfb, wantTex);
        bake(false, efb, tex);
        EXPECT_EQ(Pixel(5, 5), (std::vector<uint8_t>{0, 0, 0, 255}));
        EXPECT_EQ(FirstDifference(efb, wantEfb), -1) << "colour bytes, then depth";
        EXPECT_EQ(FirstDifference(tex, wantTex), -1);
        EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
    }
}

TEST_F(TexUnit, BakingWithoutClearLeavesTheDrawingAndTheRenderState) {
    GEOM_MatTexUnitManual u;
    ASSERT_TRUE(u.bInit("(Kept)", 64, 64, 1, 1));
    ClearEfb(GXColor{20, 40, 60, 255});
    ASSERT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
    u.Clear(E3D_Color(0.6f, 0.6f, 0.6f, 1.0f));
    m_poDC->BlendMode(E3D_BM_ADD);
    ASSERT_TRUE(u.bEndBaking(false, E3D_TRS_COLOR, false));
    EXPECT_EQ(m_poDC->eBlendMode(), E3D_BM_ADD);
    EXPECT_TRUE(Near(Pixel(10, 10), 153, 153, 153));
    EXPECT_EQ(At(Texels(u.m_poTexture), 64, 10, 10), (std::vector<uint8_t>{153, 153, 153}));
}

// A bake that draws what an earlier one drew writes that one's bytes again without drawing; other
// drawing, and copies after the bake, are drawn.
TEST_F(TexUnit, APictureBakedAsBeforeIsCopiedAgainWithoutDrawing) {
    GEOM_MatTexUnitManual u;
    ASSERT_TRUE(u.bInit("(Again)", 64, 32, 9, 1));
    ClearEfb(GXColor{20, 40, 60, 255});
    auto bake = [&](const E3D_Color& left) {
        m_poDC->ResetContext();  // as the game starts a bake
        EXPECT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
        u.Clear(left);
        m_poDC->BlendMode(E3D_BM_COPY);
        Rectangle(32, 0, 64, 32, 64, 32, E3D_Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_TRUE(u.bEndBaking(true, E3D_TRS_COLOR, false));
        u.Bind(0);
        return Texels(u.m_poTexture);
    };
    const E3D_Color orange(1.0f, 0.5f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    bake(orange);  // the target's area as every later bake finds it: cleared by a copy
    const std::vector<uint8_t> first = bake(orange);
    EXPECT_EQ(At(first, 64, 3, 3), (std::vector<uint8_t>{255, 127, 0}));
    const u32 reused = GXHostReusedCopyCount();
    EXPECT_EQ(bake(orange), first);
    EXPECT_EQ(GXHostReusedCopyCount(), reused + 1);
    const std::vector<uint8_t> other = bake(blue);
    EXPECT_EQ(GXHostReusedCopyCount(), reused + 1);
    EXPECT_EQ(At(other, 64, 3, 3), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(At(other, 64, 40, 3), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(bake(orange), first);
    EXPECT_EQ(GXHostReusedCopyCount(), reused + 2);
    // Past the bake, the same drawing and copy are drawn again.
    for (int i = 0; i < 2; ++i) {
        Rectangle(0, 0, 64, 32, 64, 32, E3D_Color(1.0f, 0.0f, 0.0f, 1.0f));
        GXSetTexCopySrc(0, 0, 64, 32);
        GXSetTexCopyDst(64, 32, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(u.m_pucImage, GX_TRUE);
    }
    EXPECT_EQ(GXHostReusedCopyCount(), reused + 2);
}

TEST_F(TexUnit, MisusedTargetsWarnAndChangeNothing) {
    GEOM_MatTexUnitManual never;
    CTex* before = Made("before");
    before->MakeCurrentTo(0);
    never.Bind(0);
    EXPECT_EQ(Slot(0), Image(before));
    EXPECT_NE(trace.find("GEOM_MatTexUnitManual: Invalid manual texture asked to be bound."), std::string::npos);
    EXPECT_FALSE(never.bStartBaking(E3D_TRS_COLOR, false));
    EXPECT_FALSE(never.bIsLocked());

    GEOM_MatTexUnitManual u;
    ASSERT_TRUE(u.bInit("(Once)", 32, 32, 9, 1));
    CTex* first = u.m_poTexture;
    trace.clear();
    EXPECT_FALSE(u.bInit("(Twice)", 64, 64, 9, 1));
    EXPECT_NE(trace.find("GEOM_MatTexUnitManual: Valid texture asked to be reinitialized."), std::string::npos);
    EXPECT_EQ(u.m_poTexture, first);
    EXPECT_EQ(CTexMgr::poLoad("(Twice)"), nullptr);

    // Ending without starting copies nothing.
    const std::vector<uint8_t> image(u.m_pucImage, u.m_pucImage + 32 * 32 * 4);
    ClearEfb(GXColor{200, 10, 10, 255});
    trace.clear();
    EXPECT_FALSE(u.bEndBaking(true, E3D_TRS_COLOR, false));
    EXPECT_NE(trace.find("GEOM_MatTexUnitManual: Unlocked texture baking asked to be ended (bStartBaking not called?)"),
              std::string::npos);
    EXPECT_EQ(std::memcmp(image.data(), u.m_pucImage, image.size()), 0);

    // Starting twice keeps the first saved viewport; one end restores it.
    m_poDC->Viewport(7, 8, 100, 90);
    ASSERT_TRUE(u.bStartBaking(E3D_TRS_COLOR, false));
    trace.clear();
    EXPECT_FALSE(u.bStartBaking(E3D_TRS_COLOR, false));
    EXPECT_NE(trace.find("GEOM_MatTexUnitManual: Locked manual texture asked to be baked. (bEndBaking not called?)"),
              std::string::npos);
    // A target being drawn is never sampled.
    u.Bind(0);
    EXPECT_EQ(Slot(0), Image(before));
    ASSERT_TRUE(u.bEndBaking(false, E3D_TRS_COLOR, false));
    EXPECT_EQ(m_poDC->roViewport().left, 7);
    EXPECT_EQ(m_poDC->roViewport().bottom, 98);
    EXPECT_FALSE(u.bIsLocked());
}

// ---- Flip-books ---------------------------------------------------------------------------------------------

class FlipBook : public TexUnit {
protected:
    void SetUp() override {
        TexUnit::SetUp();
        for (int f = 0; f < 4; ++f) frames.push_back(Made("frame" + std::to_string(f)));
        gfDeltaT = 1.0f / 16.0f;
    }
    // The frame in slot 0 after each of n binds (-1: none of the frames).
    std::vector<int> Play(GEOM_MatTexUnitAnimated& u, int n) {
        std::vector<int> shown;
        for (int i = 0; i < n; ++i) {
            u.Bind(0);
            int k = -1;
            for (int f = 0; f < 4; ++f)
                if (frames[f] && Slot(0) == Image(frames[f])) k = f;
            shown.push_back(k);
        }
        return shown;
    }
    std::vector<CTex*> frames;
};

TEST_F(FlipBook, FourFramesForAQuarterOfASecondEachThenFromTheStart) {
    GEOM_MatTexUnitAnimated u;
    Fill(u, frames, false);
    EXPECT_EQ(Play(u, 16), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0}));
    EXPECT_EQ(u.m_fTime, 0.0f);  // at 1.0 the time restarts
}

TEST_F(FlipBook, PingPongPlaysForwardThenBackEachForAnEighth) {
    GEOM_MatTexUnitAnimated u;
    Fill(u, frames, true);
    EXPECT_EQ(Play(u, 16), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 0, 0, 0}));
}

TEST_F(FlipBook, BoundTwiceAFrameItRunsAtTwiceTheSpeed) {
    GEOM_MatTexUnitAnimated once, twice;
    Fill(once, frames, false);
    Fill(twice, frames, false);
    for (int frame = 0; frame < 5; ++frame) {
        once.Bind(0);
        twice.Bind(0);
        twice.Bind(1);
    }
    EXPECT_FLOAT_EQ(once.m_fTime, 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(twice.m_fTime, 10.0f / 16.0f);
    EXPECT_EQ(twice.iCurrentFrame(), 2);
}

TEST_F(FlipBook, AMissingFrameBindsNothingDuringItsShare) {
    GEOM_MatTexUnitAnimated u;
    Fill(u, {frames[0], nullptr, frames[2], frames[3]}, false);
    // Frame 1's share: the slot keeps frame 0.
    EXPECT_EQ(Play(u, 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 2}));
}

TEST_F(FlipBook, NoFramesOrNoCycleBindNothing) {
    CTex* before = Made("before");
    before->MakeCurrentTo(0);
    GEOM_MatTexUnitAnimated empty, still, backward;
    Fill(empty, {}, false);
    Fill(still, frames, false);
    Fill(backward, frames, false);
    still.m_fCycleTime = 0.0f;
    backward.m_fCycleTime = -1.0f;
    for (GEOM_MatTexUnitAnimated* u : {&empty, &still, &backward}) {
        u->Bind(0);
        EXPECT_EQ(Slot(0), Image(before));
        EXPECT_EQ(u->iCurrentFrame(), -1);
    }
}

TEST_F(FlipBook, AFramesPicturesStayRightHoweverOftenItIsBound) {
    Tex("data/mat/frame.dmct", "stripes");
    CTex* loaded = CTexMgr::poLoad("data/mat/frame.dmct");
    ASSERT_NE(loaded, nullptr);
    GEOM_MatTexUnitAnimated u;
    Fill(u, {loaded}, false);
    for (int i = 0; i < 3; ++i) u.Bind(0);
    EXPECT_EQ(Slot(0), Image(loaded));
    Picture expected;
    MakePattern("stripes", 64, 64, expected);
    EXPECT_EQ(Texels(loaded), expected.rgba);
}

}  // namespace
