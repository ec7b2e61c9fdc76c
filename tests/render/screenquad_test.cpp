// Screen quads: the vertices, colours and texture coordinates they send, what they leave of the
// caller's texturing and matrices, and a texture's corner on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/display/screenquad/screenquad.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"

using namespace rendertest;

namespace {

// Checks RenderQUAD and RenderQUADZ from two sides: a VertexLog records what they send to the
// graphics library, and pixel tests read back what lands on the screen. The vertex tests pass a
// null texture, so they need no file, while the pixel tests first set a 640 x 480 viewport, turn
// the depth test off and clear the picture. The fixture's texture has a single red corner, so a
// flipped or turned image puts blue where red is expected. The last tests set matrices of their
// own before drawing, to show that the quad neither uses nor loses them.
class ScreenQuad : public TextureDiscTest {
protected:
    // An 8 x 8 texture: its top-left 4 x 4 texels red, the others blue; sampled nearest.
    CTex* CornerTexture() {
        // The checks below do not stop the test, so a failed build or load can still end in a null
        // return; callers assert on the pointer before drawing.
        Picture p;
        p.Resize(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t* c = p.At(x, y);
                const bool corner = x < 4 && y < 4;
                // Only one quarter is red, so a flip along either axis moves it: texel (3, 3) is
                // red, while (4, 3) and (3, 4) are blue.
                c[0] = corner ? 255 : 0, c[1] = 0, c[2] = corner ? 0 : 255, c[3] = 255;
            }
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(BuildDmct(p, DmctOptions(), bytes, error)) << error;
        Write("quad/corner.dmct", bytes);
        CTex* tex = CTexMgr::poLoad("quad/corner.dmct");
        EXPECT_NE(tex, nullptr) << trace;
        // With nearest sampling each texel stays a flat block, so a pixel near the edge of the
        // quad reads pure red or blue and not a mix of neighbours.
        if (tex) tex->m_eMagFilter = E3D_MAGF_NEAREST;
        return tex;
    }
};

void ExpectPosition(const GXHostVertex& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.pos[0], x);
    EXPECT_FLOAT_EQ(v.pos[1], y);
    EXPECT_FLOAT_EQ(v.pos[2], z);
}

// ---- Vertices ----------------------------------------------------------------------------------------------

TEST_F(ScreenQuad, FullScreenCornersInDrawingOrder) {
    // The log has to exist before the draw that it records.
    VertexLog log;
    RenderQUAD(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    ASSERT_EQ(log.primitives.size(), 1u);
    EXPECT_EQ(log.primitives[0].type, GX_QUADS);
    const std::vector<GXHostVertex>& v = log.primitives[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // The order is top left, bottom left, bottom right, top right. Screen y runs downwards and
    // clip y upwards, so y 0 becomes 1 and y 480 becomes -1.
    ExpectPosition(v[0], -1.0f, 1.0f, -1.0f);
    ExpectPosition(v[1], -1.0f, -1.0f, -1.0f);
    ExpectPosition(v[2], 1.0f, -1.0f, -1.0f);
    ExpectPosition(v[3], 1.0f, 1.0f, -1.0f);
}

TEST_F(ScreenQuad, CornersMapLinearlyFromTheVirtualScreen) {
    VertexLog log;
    // Here y0 is greater than y1, and the corners are not sorted. x = 160 gives 160 / 320 - 1 =
    // -0.5, and y = 360 gives 1 - 360 / 240 = -0.5.
    RenderQUAD(nullptr, 160.0f, 360.0f, 480.0f, 120.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, 1.0f);
    const std::vector<GXHostVertex> v = log.Vertices();
    ASSERT_EQ(v.size(), 4u);
    ExpectPosition(v[0], -0.5f, -0.5f, -1.0f);  // (x0, y0) first, whichever corner it is
    ExpectPosition(v[1], -0.5f, 0.5f, -1.0f);
    ExpectPosition(v[2], 0.5f, 0.5f, -1.0f);
    ExpectPosition(v[3], 0.5f, -0.5f, -1.0f);
}

TEST_F(ScreenQuad, EveryFormPutsItsDepth) {
    float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const struct {
        const char* form;
        // A lambda without captures converts to this plain pointer, which is why the uv table
        // comes in as a parameter.
        void (*draw)(float*);
        float z;
    } cases[] = {
        {"RenderQUAD with a uv table", [](float* t) { RenderQUAD(nullptr, 0, 0, 10, 10, t, 0, 1.0f); }, -1.0f},
        {"RenderQUAD with a rectangle", [](float*) { RenderQUAD(nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 0, 1.0f); }, -1.0f},
        {"RenderQUADZ with a uv table", [](float* t) { RenderQUADZ(nullptr, 0, 0, 10, 10, t, 0, 1.0f, -0.25f); }, -0.25f},
        {"RenderQUADZ with a rectangle",
         [](float*) { RenderQUADZ(nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 0, 1.0f, -0.75f); }, -0.75f},
    };
    for (const auto& c : cases) {
        // A new log for each form keeps the count at 4; a shared one would go on growing.
        VertexLog log;
        c.draw(uv);
        const std::vector<GXHostVertex> v = log.Vertices();
        ASSERT_EQ(v.size(), 4u) << c.form;
        for (const GXHostVertex& vertex : v) EXPECT_FLOAT_EQ(vertex.pos[2], c.z) << c.form;
    }
}

TEST_F(ScreenQuad, ColourTakesThreeBytesAndTheAlphaArgument) {
    const struct {
        unsigned colour;
        float alpha;
        // Red is the lowest byte of the colour, so 0x123456 gives 0x56, 0x34, 0x12. Alpha is
        // scaled and cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
        uint8_t rgba[4];
    } cases[] = {
        {0xAAFF8000, 0.5f, {0, 128, 255, 127}},  // (0, 128/255, 1, 0.5) as the context sends it
        {0x00FF8000, 0.5f, {0, 128, 255, 127}},  // bits 24-31 do not matter
        {0x123456, 1.0f, {0x56, 0x34, 0x12, 255}},
        {0xFFFFFF, 0.0f, {255, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        VertexLog log;
        RenderQUAD(nullptr, 0, 0, 10, 10, 0, 0, 1, 1, c.colour, c.alpha);
        const std::vector<GXHostVertex> v = log.Vertices();
        ASSERT_EQ(v.size(), 4u);
        for (const GXHostVertex& vertex : v) {
            // Without this flag the colour bytes of the vertex would tell nothing, so the test
            // stops here.
            ASSERT_TRUE(vertex.hasClr0);
            // Vectors compare and print their bytes; bare arrays would be compared by address.
            EXPECT_EQ(std::vector<uint8_t>(vertex.clr0, vertex.clr0 + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4))
                << std::hex << c.colour << " alpha " << c.alpha;
        }
    }
}

TEST_F(ScreenQuad, TextureRectangleRunsDownThenAcross) {
    VertexLog log;
    RenderQUAD(nullptr, 0, 0, 10, 10, 0.25f, 0.5f, 0.75f, 1.0f, 0xFFFFFF, 1.0f);
    // Eight different values, so that two swapped entries cannot go unnoticed.
    float table[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    RenderQUADZ(nullptr, 0, 0, 10, 10, table, 0xFFFFFF, 1.0f, -0.5f);
    const std::vector<GXHostVertex> v = log.Vertices();
    // One log takes both draws: vertices 0 to 3 come from the rectangle, 4 to 7 from the table.
    ASSERT_EQ(v.size(), 8u);
    // The rectangle's corners follow the order of the positions: (u0, v0), (u0, v1), (u1, v1),
    // (u1, v0). The table's pairs go out in the order they are stored.
    const float expected[8][2] = {{0.25f, 0.5f}, {0.25f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f},
                                  {0.1f, 0.2f},  {0.3f, 0.4f},  {0.5f, 0.6f},  {0.7f, 0.8f}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].tex0[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].tex0[1], expected[i][1]) << i;
    }
}

// ---- Texturing and matrices ----------------------------------------------------------------------------

TEST_F(ScreenQuad, TopLeftTexelLandsOnTheFirstCorner) {
    CTex* tex = CornerTexture();
    // A null texture would draw a plain white quad, and the pixel checks would then fail for a
    // misleading reason.
    ASSERT_NE(tex, nullptr);
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->Disable(E3D_S_DEPTH_TEST);
    ClearEfb(GXColor{0, 0, 0, 255});
    RenderQUAD(tex, 100, 100, 164, 164, 0, 0, 1, 1, 0xFFFFFF, 1.0f);
    // 64 pixels show 8 texels, 8 pixels each, so red covers 100 to 131 on both axes. Pixel 102
    // falls in texel 0 and pixel 161 in texel 7.
    EXPECT_TRUE(Near(Pixel(102, 102), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(161, 161), 0, 0, 255));
    EXPECT_TRUE(Near(Pixel(161, 102), 0, 0, 255));
    // Corners given the other way round: the first corner is at the bottom right.
    RenderQUAD(tex, 364, 164, 300, 100, 0, 0, 1, 1, 0xFFFFFF, 1.0f);
    // Texture coordinate (0, 0) stays with the first corner given, here (364, 164), so the picture
    // appears turned by half a circle.
    EXPECT_TRUE(Near(Pixel(361, 161), 255, 0, 0));
    EXPECT_TRUE(Near(Pixel(302, 102), 0, 0, 255));
}

TEST_F(ScreenQuad, PlainQuadDrawsUntexturedAndLeavesTexturingOn) {
    CTex* tex = CornerTexture();
    ASSERT_NE(tex, nullptr);
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->Disable(E3D_S_DEPTH_TEST);
    ClearEfb(GXColor{0, 0, 0, 255});
    tex->MakeCurrent();  // a texture bound before does not show
    RenderQUAD(nullptr, 100, 100, 164, 164, 0, 0, 1, 1, 0x00FF00, 1.0f);
    EXPECT_TRUE(Near(Pixel(102, 102), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(161, 161), 0, 255, 0));
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_TEXTURE));
    // Texturing on really modulates by the texture again.
    RenderQUAD(tex, 200, 100, 264, 164, 0, 0, 1, 1, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(Near(Pixel(202, 102), 255, 0, 0));
    // Switched off by hand, so that the check after the draw can pass only if the draw itself
    // switches texturing on.
    m_poDC->Disable(E3D_S_TEXTURE);
    RenderQUAD(tex, 300, 100, 364, 164, 0, 0, 1, 1, 0xFFFFFF, 1.0f);
    EXPECT_TRUE(m_poDC->bIsEnabled(E3D_S_TEXTURE)) << "a textured quad switches texturing on";
}

TEST_F(ScreenQuad, DrawsUnderIdentityOrthographicProjectionAndModelView) {
    m_poDC->Viewport(0, 0, 640, 480);
    m_poDC->Disable(E3D_S_DEPTH_TEST);
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->MatrixMode(E3D_MM_PROJECTION);
    // This projection and the translation below would both move the quad if they were applied to
    // it.
    m_poDC->Frustum(60.0f, 1.0f, 100.0f, 4.0f / 3.0f);
    m_poDC->MatrixMode(E3D_MM_MODELVIEW);
    m_poDC->Translate(0.5f, 0.5f, -3.0f);
    VertexLog log;
    RenderQUAD(nullptr, 0, 0, 64, 48, 0, 0, 1, 1, 0x00FF00, 1.0f);
    ASSERT_EQ(log.primitives.size(), 1u);
    // The projection type comes first, then a scale and an offset for each of x, y and z; scale 1
    // and offset 0 pass the positions through unchanged.
    const float identityOrtho[7] = {GX_ORTHOGRAPHIC, 1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(log.primitives[0].projection[i], identityOrtho[i]) << i;
    EXPECT_TRUE(Near(Pixel(1, 1), 0, 255, 0));
    EXPECT_TRUE(Near(Pixel(62, 46), 0, 255, 0));
    // The quad ends at x = 64 and y = 48, so this pixel lies just outside it and keeps the clear
    // colour.
    EXPECT_TRUE(Near(Pixel(66, 50), 0, 0, 0));
}

TEST_F(ScreenQuad, CallersKeepTheirProjectionAndModelView) {
    const struct {
        const char* caller;
        bool ortho;
    } cases[] = {{"orthographic", true}, {"perspective", false}};
    for (const auto& c : cases) {
        m_poDC->MatrixMode(E3D_MM_PROJECTION);
        if (c.ortho)
            m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
        else
            m_poDC->Frustum(-1.0f, 1.0f, -0.75f, 0.75f, 1.0f, 100.0f);  // this form reaches the hardware at once
        m_poDC->MatrixMode(E3D_MM_MODELVIEW);
        m_poDC->LoadIdentity();
        // The model view must differ from the identity, or a quad that left the identity behind
        // would go unnoticed.
        m_poDC->Translate(5.0f, 6.0f, 7.0f);
        float before[7], after[7];
        // The projection lives in two places, the hardware's seven values and the context's
        // matrix. Both are saved here and compared after the draw.
        GXGetProjectionv(before);
        MTH_CMat4x4 modelView, projection, modelViewAfter, projectionAfter;
        m_poDC->GetMatrix(E3D_MM_MODELVIEW, modelView);
        m_poDC->GetMatrix(E3D_MM_PROJECTION, projection);
        RenderQUADZ(nullptr, 0, 0, 640, 480, 0, 0, 1, 1, 0xFFFFFF, 1.0f, -0.5f);
        GXGetProjectionv(after);
        // Comparing with the values from before is not enough: this also shows that the case
        // really had its own kind of projection in the hardware.
        EXPECT_EQ(after[0], c.ortho ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE) << c.caller;
        for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(after[i], before[i]) << c.caller << " " << i;
        m_poDC->GetMatrix(E3D_MM_MODELVIEW, modelViewAfter);
        m_poDC->GetMatrix(E3D_MM_PROJECTION, projectionAfter);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(modelViewAfter.m[i], modelView.m[i]) << c.caller << " " << i;
            EXPECT_FLOAT_EQ(projectionAfter.m[i], projection.m[i]) << c.caller << " " << i;
        }
        EXPECT_EQ(m_poDC->eMatrixMode(), E3D_MM_MODELVIEW) << c.caller;
    }
}

}  // namespace
