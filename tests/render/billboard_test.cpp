// The billboard batcher: batches split every N billboards, the batch and billboard limits, only
// closed batches drawn, quad and streak vertices, packed colours, blending per batch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/effects/bbrenderer.h"
#include "render/texture/manager/tex.h"
#include "tests/render/render_support.h"

namespace {

using rendertest::RenderTest;
using rendertest::VertexLog;

float g_afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Ten units ahead of the eye, inside the 1 to 100 depth range that Draw sets up, so a billboard
// placed here is not clipped.
MTH_CPoint3 g_oCentre(0.0f, 0.0f, -10.0f);

// Adds n identical billboards, since the callers only count them. It neither opens nor closes a
// batch, so Begin has to come first.
void AddSome(CBBRenderer& bb, int n) {
    for (int i = 0; i < n; ++i) bb.AddBillboardS(1.0f, g_afWhite, g_oCentre);
}

// Fixture for the tests that reach the device through m_poDC. The plain TEST cases below read the
// batcher's own arrays and never flush.
class BillboardTest : public RenderTest {
protected:
    // An 8 x 8 white texture.
    CTex* poWhite() {
        // Static, so the 256 bytes are filled once and stay alive after the call, whatever the
        // texture keeps of them.
        static std::vector<uint8_t> s_white(8 * 8 * 4, 255);
        m_oWhite.LoadFromDesc(m_poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, s_white.data(), E3D_WM_CLAMP, E3D_WM_CLAMP,
                                                      E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1),
                              nullptr);
        // The pointer is to the fixture's own member, which a further call loads again, so it must
        // not be kept beyond the test.
        return &m_oWhite;
    }
    CTex m_oWhite;

    // A view-space pass: a perspective projection, identity model-view pushed by the context.
    void Draw(CBBRenderer& bb) {
        m_poDC->Viewport(0, 0, 640, 480);
        m_poDC->Scissor(0, 0, 640, 480);
        m_poDC->MatrixMode(E3D_MM_PROJECTION);
        // The box is 8 x 6 units over 640 x 480 pixels, so one unit is 80 pixels at any depth. A
        // billboard of size 1 at g_oCentre covers x 240 to 400 and y 160 to 320.
        m_poDC->Ortho(-4.0f, 4.0f, -3.0f, 3.0f, 1.0f, 100.0f);
        // SetContext and RestoreContext go in pairs with the same index: the first replaces the
        // model-view matrix, the second puts the old one back.
        bb.SetContext(0);
        bb.Flush();
        bb.RestoreContext(0);
    }
};

// A full batch is followed by another with the same texture and mode without a new Begin: 40 = 16
// + 16 + 8.
TEST(Billboard, FortyAtSixteenABatchMakeBatchesOf16_16_8SharingTextureAndMode) {
    CBBRenderer bb;
    bb.Init(2048, 16, false);
    // Init, Reset, Begin, the additions and End is the order the tests keep; Reset comes before
    // the first Begin as well as between frames.
    bb.Reset();
    CTex* poTex = reinterpret_cast<CTex*>(0x1000);  // never bound: only compared
    bb.Begin(poTex, E3D_BM_ADD);
    AddSome(bb, 40);
    bb.End();
    ASSERT_EQ(bb.iGetBatchIndex(), 3);
    const int counts[3] = {16, 16, 8};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bb.roGetBatch(i).iCount, counts[i]);
        // Starts count billboards, not vertices: 0, 16 and 32.
        EXPECT_EQ(bb.roGetBatch(i).iStart, 16 * i);
        EXPECT_EQ(bb.roGetBatch(i).poTexture, poTex);
        EXPECT_EQ(bb.roGetBatch(i).eBlendMode, E3D_BM_ADD);
    }
    EXPECT_EQ(bb.iGetBillboardCount(), 40);
}

// With the third Init argument true, the batch size of 16 no longer caps a batch, so all 40
// billboards stay in the one that Begin opened.
TEST(Billboard, NoSplitKeepsOneBatch) {
    CBBRenderer bb;
    bb.Init(2048, 16, true);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    AddSome(bb, 40);
    bb.End();
    EXPECT_EQ(bb.iGetBatchIndex(), 1);
    EXPECT_EQ(bb.roGetBatch(0).iCount, 40);
}

TEST(Billboard, ThirtyTwoBatchesAtMostA33rdBeginIgnoredAndItsBillboardsDropped) {
    CBBRenderer bb;
    bb.Init(128, 4, false);
    // The limit follows from the Init arguments: 128 billboards at 4 a batch make 32 batches.
    EXPECT_EQ(bb.iGetMaxBatches(), 32);
    bb.Reset();
    // One billboard in each batch uses up the 32 batches with 32 of the 128 billboards, so what
    // follows is refused by the batch limit and not by the billboard limit.
    for (int i = 0; i < 32; ++i) {
        bb.Begin(nullptr, E3D_BM_ALPHA);
        AddSome(bb, 1);
        bb.End();
    }
    EXPECT_EQ(bb.iGetBatchIndex(), 32);
    bb.Begin(nullptr, E3D_BM_ADD);
    AddSome(bb, 3);
    bb.End();
    EXPECT_EQ(bb.iGetBatchIndex(), 32);
    EXPECT_EQ(bb.iGetBillboardCount(), 32);
    // The ignored Begin asked for E3D_BM_ADD; the last batch must still have its own mode, which
    // shows it was not reopened or overwritten.
    EXPECT_EQ(bb.roGetBatch(31).eBlendMode, E3D_BM_ALPHA);
}

// The limit holds in both modes: with splitting the 2048 billboards fill 128 batches of 16,
// without it they fill a single batch.
TEST(Billboard, The2049thBillboardIsDropped) {
    for (bool bNoSplit : {false, true}) {
        CBBRenderer bb;
        bb.Init(2048, 16, bNoSplit);
        bb.Reset();
        bb.Begin(nullptr, E3D_BM_ALPHA);
        AddSome(bb, 2049);
        bb.End();
        EXPECT_EQ(bb.iGetBillboardCount(), 2048) << "no-split " << bNoSplit;
        // The batch counts are added up separately, because a dropped billboard could be missing
        // from the total and still be counted in its batch.
        int total = 0;
        for (int i = 0; i < bb.iGetBatchIndex(); ++i) total += bb.roGetBatch(i).iCount;
        EXPECT_EQ(total, 2048);
    }
}

TEST(Billboard, ResetEmptiesTheQueueAndSwitchesBufferSets) {
    CBBRenderer bb;
    bb.Init(64, 16, false);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    AddSome(bb, 5);
    bb.End();
    // Only the address is kept, to tell the buffer sets apart. There are two, used in turn: the
    // first Reset selects one, the second the other, and the third comes back to the first.
    const float* pfFirst = bb.pfGetPositions(0);
    bb.Reset();
    EXPECT_EQ(bb.iGetBillboardCount(), 0);
    EXPECT_EQ(bb.iGetBatchIndex(), 0);
    EXPECT_NE(bb.pfGetPositions(0), pfFirst);
    bb.Reset();
    EXPECT_EQ(bb.pfGetPositions(0), pfFirst);
}

TEST(Billboard, AngleZeroGivesTheQuadCornersAndTextureCoordinatesInOrder) {
    CBBRenderer bb;
    bb.Init(16, 16, false);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    MTH_CPoint3 oCentre(10.0f, 20.0f, -30.0f);
    const float s = 2.5f;
    bb.AddBillboardAS(s, 0.0f, g_afWhite, oCentre);
    bb.End();
    // Each row is x and y from the centre, then u and v. The order is bottom left, top left, top
    // right, bottom right, and v grows downwards, so the top edge has v = 0.
    const float want[4][4] = {{-s, -s, 0, 1}, {-s, s, 0, 0}, {s, s, 1, 0}, {s, -s, 1, 1}};
    for (int v = 0; v < 4; ++v) {
        // Positions take three floats a vertex and texture coordinates two, hence the strides. The
        // centre differs on each axis, so swapped axes would show.
        EXPECT_FLOAT_EQ(bb.pfGetPositions(0)[3 * v], 10.0f + want[v][0]) << v;
        EXPECT_FLOAT_EQ(bb.pfGetPositions(0)[3 * v + 1], 20.0f + want[v][1]) << v;
        EXPECT_FLOAT_EQ(bb.pfGetPositions(0)[3 * v + 2], -30.0f) << v;
        EXPECT_FLOAT_EQ(bb.pfGetTexCoords(0)[2 * v], want[v][2]) << v;
        EXPECT_FLOAT_EQ(bb.pfGetTexCoords(0)[2 * v + 1], want[v][3]) << v;
    }
}

TEST(Billboard, RotationAndTextureRectangles) {
    CBBRenderer bb;
    bb.Init(16, 16, false);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    MTH_CPoint3 oCentre(0.0f, 0.0f, -5.0f);
    // A quarter turn: (p, q) -> (q, -p); vertex 0 (-1, -1) -> (-1, 1).
    bb.AddBillboardASF(1.0f, 3.14159265f / 2.0f, 0.25f, 0.5f, 0.25f, 0.5f, g_afWhite, oCentre);
    // The second billboard checks that the rotation of the first does not carry over, and that
    // width and height are separate half-sizes.
    bb.AddBillboardXYSF(3.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f, g_afWhite, oCentre);
    bb.End();
    const float* p = bb.pfGetPositions(0);
    // A tolerance is needed because the sine and cosine of a float quarter turn are not exactly 1
    // and 0.
    EXPECT_NEAR(p[0], -1.0f, 1e-3f);
    EXPECT_NEAR(p[1], 1.0f, 1e-3f);
    EXPECT_NEAR(p[3], 1.0f, 1e-3f);  // vertex 1 (-1, 1) -> (1, 1)
    EXPECT_NEAR(p[4], 1.0f, 1e-3f);
    const float* uv = bb.pfGetTexCoords(0);
    // The rectangle starts at (0.25, 0.5) and is 0.25 wide and 0.5 high, so u runs to 0.5 and v to
    // 1.0. The rotation moves the corners but not their texture coordinates.
    const float wantUV[8] = {0.25f, 1.0f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(uv[i], wantUV[i]) << i;
    const float* r = bb.pfGetPositions(1);  // the rectangle: half-sizes 3 x 1, unrotated
    const float wantR[8] = {-3, -1, -3, 1, 3, 1, 3, -1};
    for (int v = 0; v < 4; ++v) {
        EXPECT_FLOAT_EQ(r[3 * v], wantR[2 * v]);
        EXPECT_FLOAT_EQ(r[3 * v + 1], wantR[2 * v + 1]);
    }
}

TEST(Billboard, StreakIsStretchedAlongItsDirectionAndCollapsesWhenHeadMeetsTail) {
    CBBRenderer bb;
    bb.Init(16, 16, false);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ADD);
    MTH_CPoint3 oHead(4.0f, 0.0f, -10.0f), oTail(0.0f, 0.0f, -12.0f);
    // The direction is measured in x and y only. Head and tail also differ by 2 in z, yet the quad
    // reaches exactly 1 past each end, from x = -1 to x = 5.
    bb.AddStretchedBillboard(1.0f, 0.5f, g_afWhite, oHead, oTail);
    // These two points differ in z alone, so the direction has no length and dividing by it would
    // give NaN. The vertices must fall on the two points instead, each end keeping its z.
    MTH_CPoint3 oSame(2.0f, 3.0f, -4.0f), oBehind(2.0f, 3.0f, -9.0f);
    bb.AddStretchedBillboard(1.0f, 0.5f, g_afWhite, oSame, oBehind);
    bb.End();
    // Along +x: tail - along -/+ across, head + along -/+ across, each with its own z.
    const float want[12] = {-1, -0.5f, -12, 5, -0.5f, -10, 5, 0.5f, -10, -1, 0.5f, -12};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(bb.pfGetPositions(0)[i], want[i], 1e-3f) << i;
    // u runs along the streak from 0 at the tail to 1 at the head, and v runs across it.
    const float wantUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(bb.pfGetTexCoords(0)[i], wantUV[i]);
    const float* z = bb.pfGetPositions(1);
    const float wantZero[12] = {2, 3, -9, 2, 3, -4, 2, 3, -4, 2, 3, -9};
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(std::isfinite(z[i])) << i;
        EXPECT_FLOAT_EQ(z[i], wantZero[i]) << i;
    }
}

TEST(Billboard, PackedColoursClampEachChannel) {
    CBBRenderer bb;
    bb.Init(16, 16, false);
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    float afColour[4] = {1.0f, 0.5f, 1.5f, -0.5f};
    bb.AddBillboardS(1.0f, afColour, g_oCentre);
    bb.End();
    // Red is the lowest byte and alpha the highest: 1.0 gives FF, 0.5 gives 127.5 cut to 7F, 1.5
    // is held at FF and -0.5 at 00. The four vertices share the colour.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(bb.puiGetColours(0)[v], 0x00FF7FFFu) << v;
}

TEST(Billboard, BillboardsWithoutInitAreDropped) {
    CBBRenderer bb;
    // Without Init there are no buffers to fill, so Reset, Begin, the additions and End must all
    // do nothing.
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    AddSome(bb, 3);
    bb.End();
    EXPECT_EQ(bb.iGetBillboardCount(), 0);
    bb.Init(10, 0, false);  // no batch fits
    bb.Reset();
    bb.Begin(nullptr, E3D_BM_ALPHA);
    AddSome(bb, 3);
    EXPECT_EQ(bb.iGetBillboardCount(), 0);
}

TEST_F(BillboardTest, OnlyClosedBatchesAreDrawnInOrderWithTheirColours) {
    CBBRenderer bb;
    bb.Init(64, 16, false);
    bb.Reset();
    float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f}, afGreen[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    bb.Begin(nullptr, E3D_BM_ALPHA);
    bb.AddBillboardS(1.0f, afRed, g_oCentre);
    bb.End();
    bb.Begin(nullptr, E3D_BM_ALPHA);  // never closed
    bb.AddBillboardS(1.0f, afGreen, g_oCentre);
    // The log collects from here on and is not emptied by reading it, so the counts below add up
    // over both flushes.
    VertexLog log;
    Draw(bb);
    const std::vector<GXHostVertex> v = log.Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].clr0[0], 255);
    EXPECT_EQ(v[0].clr0[1], 0);
    // Vertex 1 is the top left corner, with texture coordinates (0, 0). Its position arrives in
    // view space, before the projection.
    EXPECT_FLOAT_EQ(v[1].pos[0], -1.0f);
    EXPECT_FLOAT_EQ(v[1].pos[1], 1.0f);
    EXPECT_FLOAT_EQ(v[1].pos[2], -10.0f);
    EXPECT_FLOAT_EQ(v[1].tex0[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1].tex0[1], 0.0f);
    // Flushing again draws the same queue.
    bb.End();
    Draw(bb);
    // The first flush drew one closed batch, 4 vertices; after End both batches are closed and the
    // second flush draws 8 more.
    EXPECT_EQ(log.Vertices().size(), 4u + 8u);
}

TEST_F(BillboardTest, CopyBatchesDrawWithoutBlendingOthersBlend) {
    // Red at half alpha over blue: a copy replaces the pixel, alpha blending mixes.
    float afRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const struct {
        E3D_EBlendMode eMode;
        // Alpha blending halves both, 255 x 0.5 = 127. The additive mode keeps red at 255 despite
        // the alpha of 0.5, so it does not weigh the source by alpha.
        int r, b;
    } cases[] = {{E3D_BM_COPY, 255, 0}, {E3D_BM_ALPHA, 127, 127}, {E3D_BM_ADD, 255, 255}};
    for (const auto& c : cases) {
        // Each case needs a fresh blue background, or it would blend with the quad of the case
        // before.
        ClearEfb(GXColor{0, 0, 255, 255});
        CBBRenderer bb;
        bb.Init(64, 16, false);
        bb.Reset();
        // The texture is white, so the vertex colour reaches the pixel unchanged.
        bb.Begin(poWhite(), c.eMode);
        bb.AddBillboardS(1.0f, afRed, g_oCentre);
        bb.End();
        Draw(bb);
        EXPECT_TRUE(Near(Pixel(320, 240), c.r, 0, c.b, 2))
            << "mode " << c.eMode << ": " << int(Pixel(320, 240)[0]) << " " << int(Pixel(320, 240)[2]);
        // The quad's left edge is at x = 240, so this pixel, 40 to the left, must still be the
        // background.
        EXPECT_TRUE(Near(Pixel(200, 240), 0, 0, 255)) << "outside the quad";
    }
}

TEST_F(BillboardTest, ContextsSetTheStatesAndGiveTheMatricesBack) {
    MTH_CMat4x4 oView;
    oView.Identity();
    // Element 12 is the x translation. A value other than 0 tells the caller's matrix from the
    // identity that SetContext loads.
    oView.m[12] = 5.0f;
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->LoadMatrix(oView);
    CBBRenderer bb;
    for (int iContext = 0; iContext < 3; ++iContext) {
        bb.SetContext(iContext);
        MTH_CMat4x4 m;
        m_poDC->GetMatrix(E3D_MM_MODELVIEW, m);
        EXPECT_FLOAT_EQ(m.m[12], 0.0f) << iContext;
        // Blended quads are tested against the depth buffer but do not write to it, so one
        // billboard cannot hide another. Culling is off because a quad may be turned either way.
        EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_ALPHA_TEST));
        EXPECT_EQ(m_poDC->eAlphaFunc(), E3D_AF_GREATER);
        EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
        EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_WRITE));
        EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_CULL_FACE));
        EXPECT_EQ(m_poDC->eDepthFunc(), E3D_DF_LEQUAL);
        bb.RestoreContext(iContext);
        m_poDC->GetMatrix(E3D_MM_MODELVIEW, m);
        EXPECT_FLOAT_EQ(m.m[12], 5.0f) << iContext;
    }
}

}  // namespace
