// Immediate-mode primitives and arrays of the GX context, display lists and frames, and the
// primitives board drawn through gDC against its golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/display/gcndl.h"
#include "render/display/geom_frame.h"
#include "sdk/host/png.h"
#include "tests/render/render_support.h"
#include "tests/support/golden.h"

using namespace rendertest;

namespace {

using RenderPrim = RenderTest;

// Reads back the descriptor GX holds for an attribute. The tests call it after a draw to see how
// that draw supplied the attribute: GX_DIRECT for values in the stream, GX_INDEX16 for array
// indices, GX_NONE for absent.
GXAttrType AttrDesc(GXAttr attr) {
    GXAttrType t;
    GXGetVtxDesc(attr, &t);
    return t;
}

// ---- Buffers ---------------------------------------------------------------------------------------------

TEST_F(RenderPrim, BuffersGrowByStepsAndKeepTheirVertices) {
    // Counts and capacities are in floats, not vertices: 3,413 vertices take 10,239 floats and
    // still fit in 10,240. The next one needs 10,242, so the buffer grows by 1,024 to 11,264.
    EXPECT_EQ(m_poDC->iPositionCapacity(), 10240);
    m_poDC->BeginTriangle();
    for (int i = 0; i < 3413; ++i) m_poDC->Vertex(static_cast<float>(i), 1.0f, 2.0f);
    EXPECT_EQ(m_poDC->iPositionCount(), 10239);
    EXPECT_EQ(m_poDC->iPositionCapacity(), 10240);
    m_poDC->Vertex(3413.0f, 1.0f, 2.0f);  // the 3,414th: 10,242 floats
    EXPECT_EQ(m_poDC->iPositionCount(), 10242);
    EXPECT_EQ(m_poDC->iPositionCapacity(), 11264);
    // Growth must carry the old contents over, so the x of each vertex is checked, those from
    // before the step included.
    for (int i = 0; i < 3414; ++i) ASSERT_EQ(m_poDC->pfPositions()[3 * i], static_cast<float>(i));
    // Four floats a colour: 2,600 colours make 10,400 floats, past 10,240, so one step to 11,264
    // is enough. The colour list fills on its own, with no vertices to match.
    for (int i = 0; i < 2600; ++i) m_poDC->Color(E3D_Color(1, 0, 0, 1));
    EXPECT_EQ(m_poDC->iColorCount(), 10400);
    EXPECT_EQ(m_poDC->iColorCapacity(), 11264);
    // Nothing shrinks; the counts start again at every Begin and End.
    m_poDC->BeginQuad();
    EXPECT_EQ(m_poDC->iPositionCount(), 0);
    EXPECT_EQ(m_poDC->iPositionCapacity(), 11264);
    m_poDC->Vertex2f(10.0f, 20.0f);
    // Vertex2f fills in z = -1, which puts flat drawing inside a near 0, far 100 orthographic
    // volume seen down the negative z axis.
    EXPECT_EQ(m_poDC->pfPositions()[2], -1.0f);
    m_poDC->Normal(MTH_CPoint3(0, 0, 1));  // the normal buffer starts empty and grows
    EXPECT_EQ(m_poDC->iNormalCount(), 3);
    m_poDC->EndQuad();
    EXPECT_EQ(m_poDC->iPositionCount(), 0);
    EXPECT_EQ(m_poDC->iNormalCount(), 0);
}

TEST_F(RenderPrim, PrimitiveKindsAndUnstartedKinds) {
    // BeginPrimitive takes a plain number and maps it to an E3D_FT_ kind; -1 means that no
    // primitive is open.
    m_poDC->BeginPrimitive(4);
    EXPECT_EQ(m_poDC->iPrimitiveKind(), E3D_FT_TRIANGLES);
    m_poDC->EndPrimitive(4);
    EXPECT_EQ(m_poDC->iPrimitiveKind(), -1);
    const std::pair<unsigned char, int> kinds[] = {{1, E3D_FT_LINES}, {5, E3D_FT_TRIANGLE_STRIP}, {6, E3D_FT_TRIANGLE_FAN}};
    for (const auto& k : kinds) {
        m_poDC->BeginPrimitive(k.first);
        EXPECT_EQ(m_poDC->iPrimitiveKind(), k.second);
        m_poDC->EndPrimitive(k.first);
    }
    // A line loop opens nothing: the vertices stay until the next Begin empties them.
    m_poDC->BeginPrimitive(2);
    EXPECT_EQ(m_poDC->iPrimitiveKind(), -1);
    m_poDC->Vertex(1, 2, 3);
    m_poDC->EndPrimitive(2);
    // End with an unsupported kind does not empty the buffer as a real End does, so the three
    // floats of the vertex are still there.
    EXPECT_EQ(m_poDC->iPositionCount(), 3);
    m_poDC->BeginPrimitive(0);  // points: nothing either
    EXPECT_EQ(m_poDC->iPositionCount(), 3);
    m_poDC->BeginFan();
    EXPECT_EQ(m_poDC->iPositionCount(), 0);
    m_poDC->EndFan();
}

// ---- Drawing --------------------------------------------------------------------------------------------

void Triangle(DC_NgcGX* dc, float x, float y, float s) {
    // The right angle is at (x, y) and the legs run s along +x and +y. Positions alone are sent,
    // so the caller opens and closes the primitive and may queue colours beforehand; the board's
    // culling section also relies on this winding.
    dc->Vertex2f(x, y);
    dc->Vertex2f(x + s, y);
    dc->Vertex2f(x, y + s);
}

TEST_F(RenderPrim, QuadWithColourAndTextureCoordinatePerVertex) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->BeginQuad();
    const float c[4][2] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
    for (const auto& p : c) {
        m_poDC->Color(E3D_Color(0.0f, 1.0f, 0.0f, 1.0f));
        // No texture is needed here: the coordinates are given so that the descriptor check below
        // finds GX_VA_TEX0 in the stream.
        m_poDC->TexCoord(p[0] / 100.0f, p[1] / 100.0f);
        m_poDC->Vertex2f(p[0], p[1]);
    }
    m_poDC->EndQuad();
    // The descriptors left by EndQuad show which attributes were sent. Positions, colours and
    // texture coordinates were queued, so they are direct; no normal was, so that one is off.
    EXPECT_EQ(AttrDesc(GX_VA_POS), GX_DIRECT);
    EXPECT_EQ(AttrDesc(GX_VA_CLR0), GX_DIRECT);
    EXPECT_EQ(AttrDesc(GX_VA_TEX0), GX_DIRECT);
    EXPECT_EQ(AttrDesc(GX_VA_NRM), GX_NONE);
    EXPECT_TRUE(Near(Pixel(60, 60), 0, 255, 0));
    EXPECT_FALSE(m_poDC->bCurrentColorSet());  // colours inside a primitive are the vertices'
}

TEST_F(RenderPrim, CurrentColourColoursLaterPrimitivesWithoutColours) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    // Outside Begin and End, Color sets the current colour, which stays in force for later
    // primitives that bring no colours.
    m_poDC->Color(E3D_Color(1.0f, 1.0f, 1.0f, 1.0f));
    m_poDC->BeginTriangle();
    Triangle(m_poDC, 10, 10, 60);
    m_poDC->EndTriangle();
    EXPECT_TRUE(Near(Pixel(20, 20), 255, 255, 255));
    m_poDC->BeginTriangle();
    // Colours and vertices collect in separate lists and are matched by index, so three colours
    // may be queued before the three vertices.
    for (int i = 0; i < 3; ++i) m_poDC->Color(E3D_Color(1.0f, 0.0f, 0.0f, 1.0f));
    Triangle(m_poDC, 100, 10, 60);
    m_poDC->EndTriangle();
    EXPECT_TRUE(Near(Pixel(110, 20), 255, 0, 0));
    m_poDC->BeginTriangle();
    Triangle(m_poDC, 200, 10, 60);
    m_poDC->EndTriangle();
    // White again: the red given inside the previous primitive belonged to its vertices and did
    // not replace the current colour.
    EXPECT_TRUE(Near(Pixel(210, 20), 255, 255, 255));
}

TEST_F(RenderPrim, ShortAttributeListsRepeatTheirLastEntryOrTheCurrentColour) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    // One colour for three vertices, no current colour: all three take it.
    m_poDC->BeginTriangle();
    m_poDC->Color(E3D_Color(0.0f, 0.0f, 1.0f, 1.0f));
    Triangle(m_poDC, 10, 10, 90);
    m_poDC->EndTriangle();
    // One probe near each corner, since a vertex that had missed the blue would show most clearly
    // beside itself.
    for (auto p : {std::make_pair(12, 12), std::make_pair(90, 12), std::make_pair(12, 90)})
        EXPECT_TRUE(Near(Pixel(p.first, p.second), 0, 0, 255)) << p.first << "," << p.second;
    // With a current colour the missing ones take it.
    m_poDC->Color(E3D_Color(1.0f, 1.0f, 0.0f, 1.0f));
    m_poDC->BeginTriangle();
    m_poDC->Color(E3D_Color(0.0f, 0.0f, 1.0f, 1.0f));
    Triangle(m_poDC, 200, 10, 90);
    m_poDC->EndTriangle();
    // The colour is interpolated from blue at the first vertex to yellow at the other two, so even
    // close to a corner a few levels of the other colour mix in; hence the wider tolerance of 8.
    EXPECT_TRUE(Near(Pixel(201, 11), 0, 0, 255, 8));
    EXPECT_TRUE(Near(Pixel(286, 11), 255, 255, 0, 8));
}

TEST_F(RenderPrim, EmptyPrimitiveDrawsNothing) {
    PixelSpace();
    ClearEfb(GXColor{9, 9, 9, 255});
    m_poDC->Color(E3D_Color(1, 1, 1, 1));
    m_poDC->BeginTriangle();
    m_poDC->EndTriangle();
    std::vector<uint8_t> efb(640 * 480 * 4);
    GXHostReadEfb(0, 0, 640, 480, efb.data(), nullptr);
    // Looking at the red byte of each pixel is enough: the current colour is white, so anything
    // drawn would turn the 9 into 255.
    for (size_t i = 0; i < efb.size(); i += 4) ASSERT_EQ(efb[i], 9);
}

TEST_F(RenderPrim, UntexturedLinesLeaveStageZeroModulating) {
    PixelSpace();
    // Texturing is on, but the line brings no texture coordinates. It must come out in its plain
    // colour and still leave stage 0 set up to modulate for whatever is drawn next.
    m_poDC->Enable(E3D_S_TEXTURE);
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->Color(E3D_Color(1.0f, 0.0f, 1.0f, 1.0f));
    m_poDC->BeginLine();
    // The half puts the line through the middle of pixel row 50, the row probed below.
    m_poDC->Vertex2f(10.0f, 50.5f);
    m_poDC->Vertex2f(200.0f, 50.5f);
    m_poDC->EndLine();
    EXPECT_TRUE(Near(Pixel(100, 50), 255, 0, 255));
    // Held by reference on purpose: the same g is read again after the second line and must then
    // show the new register state.
    const gx::Regs& g = Regs();
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP0);
    EXPECT_EQ(g.tev[0].texCoord, GX_TEXCOORD0);
    EXPECT_EQ(g.tev[0].color.in[1], GX_CC_TEXC);  // modulate
    EXPECT_EQ(g.numTexGens, 1);

    // With texturing off, what follows the lines is not modulated by a texture.
    m_poDC->Disable(E3D_S_TEXTURE);
    m_poDC->BeginLine();
    m_poDC->Vertex2f(10.0f, 60.5f);
    m_poDC->Vertex2f(200.0f, 60.5f);
    m_poDC->EndLine();
    EXPECT_EQ(g.tev[0].texMap, GX_TEXMAP_NULL);
    EXPECT_EQ(g.numTexGens, 0);
}

// A list of 70,002 vertices: degenerate but for the last primitive, which must show.
TEST_F(RenderPrim, PrimitivesLongerThan65535VerticesAreSplit) {
    PixelSpace();
    // GXBegin takes a 16-bit vertex count, so one call can carry at most 65,535. 70,002 is past
    // that and still a whole number of triangles, 3 * 23,334.
    constexpr int kVertices = 70002;
    struct Case {
        // Pointers to members let one loop drive the three Begin and End pairs.
        void (DC_NgcGX::*begin)();
        void (DC_NgcGX::*end)();
        int x;  // where the last primitive lands
    };
    const Case cases[] = {{&DC_NgcGX::BeginTriangle, &DC_NgcGX::EndTriangle, 50},
                          {&DC_NgcGX::BeginStrip, &DC_NgcGX::EndStrip, 250},
                          {&DC_NgcGX::BeginFan, &DC_NgcGX::EndFan, 450}};
    ClearEfb(GXColor{0, 0, 0, 255});
    m_poDC->Color(E3D_Color(0.0f, 1.0f, 1.0f, 1.0f));
    for (const Case& c : cases) {
        const float x = static_cast<float>(c.x);
        (m_poDC->*c.begin)();
        const bool fan = c.begin == &DC_NgcGX::BeginFan;
        if (fan) m_poDC->Vertex2f(x, 100.0f);  // the centre
        // All these vertices share one point, so their triangles have no area. With the centre
        // counted for a fan, 69,999 vertices are queued when the loop ends, and three more
        // complete the list.
        for (int i = fan ? 1 : 0; i < kVertices - 3; ++i) m_poDC->Vertex2f(x, 100.0f);
        if (!fan) m_poDC->Vertex2f(x, 100.0f);
        m_poDC->Vertex2f(x + 100.0f, 100.0f);
        m_poDC->Vertex2f(x, 200.0f);
        // A fan already has its corner at the centre, so it skips the extra (x, 100) above and
        // repeats the last point instead. That keeps the total at 70,002; the added triangle has
        // two equal corners and covers nothing.
        if (fan) m_poDC->Vertex2f(x, 200.0f);
        (m_poDC->*c.end)();
        EXPECT_TRUE(Near(Pixel(c.x + 10, 110), 0, 255, 255)) << c.x;
    }
    EXPECT_EQ(GXHostBadFetchCount(), 0u);
}

// ---- Arrays ----------------------------------------------------------------------------------------------

TEST_F(RenderPrim, IndexedArrays) {
    PixelSpace();
    ClearEfb(GXColor{0, 0, 0, 255});
    static float positions[] = {10, 10, -1, 90, 10, -1, 90, 90, -1, 10, 90, -1,
                                110, 10, -1, 190, 10, -1, 190, 90, -1, 110, 90, -1};
    static float colours[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1,
                              0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    // The arguments are the entry count and the stride in bytes: 12 for three floats a position,
    // 16 for four floats a colour.
    m_poDC->VertexArray(positions, 8, 12);
    m_poDC->ColorArray(colours, 8, 16);
    m_poDC->Enable(E3D_S_COLOR_ARRAY);
    m_poDC->DrawArrays(E3D_FT_QUADS, 0, 4);
    EXPECT_EQ(AttrDesc(GX_VA_POS), GX_INDEX16);
    EXPECT_EQ(AttrDesc(GX_VA_CLR0), GX_INDEX16);
    EXPECT_EQ(AttrDesc(GX_VA_NRM), GX_NONE);
    EXPECT_TRUE(Near(Pixel(50, 50), 255, 0, 0));
    // One index selects both position and colour, so entries 4 to 7 give the right-hand square,
    // cut along its 4-6 diagonal, in green.
    unsigned short indices[] = {4, 5, 6, 4, 6, 7};
    m_poDC->DrawIndexedVertexSet(indices, 6, 0, E3D_FT_TRIANGLES, E3D_BIND_PER_VERTEX, E3D_BIND_OFF);
    EXPECT_TRUE(Near(Pixel(150, 50), 0, 255, 0));

    // Three-component colours are given full alpha.
    static float rgb[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    m_poDC->ColorArray(rgb, 4, 12);
    // Blending makes the alpha visible: with less than full alpha, the red square drawn here
    // earlier would show through the blue at (50, 50).
    m_poDC->BlendMode(E3D_BM_ALPHA);
    m_poDC->DrawArrays(E3D_FT_QUADS, 0, 4);
    EXPECT_TRUE(Near(Pixel(50, 50), 0, 0, 255));
    m_poDC->BlendMode(E3D_BM_NONE);

    // An index past the declared arrays reads nothing outside them.
    unsigned short wild[] = {0, 1, 900};
    m_poDC->DrawIndexedVertexSet(wild, 3, 0, E3D_FT_TRIANGLES, E3D_BIND_OFF, E3D_BIND_OFF);
    // The arrays were declared with 8 positions, so index 900 lies outside; the host counts the
    // refused fetch instead of reading the memory.
    EXPECT_GT(GXHostBadFetchCount(), 0u);
    // A face type without a primitive draws nothing.
    m_poDC->DrawArrays(static_cast<E3D_EFaceType>(9), 0, 4);
}

// ---- Display lists and frames ----------------------------------------------------------------------------

TEST(RenderFrame, FreshFrameIsAtTheOrigin) {
    GEOM_Frame f;
    // Starting from 1 proves that GetPosition writes the zeros itself.
    float x = 1, y = 1, z = 1;
    f.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    f.m_oMatrix.Translate(MTH_CPoint3(1, 2, 3));
    f.GetPosition(&x, &y, &z);
    EXPECT_EQ(z, 3.0f);
    f.Identity();
    f.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
}

using RenderLists = RenderTest;

// Arrays for six vertices of either layout.
void SetArrays() {
    // Static, because the lists fetch from these arrays when they are drawn, after this function
    // has returned. Nine floats a normal leave room for the normal, binormal and tangent that
    // layout 53 reads through one index.
    static float positions[6 * 3], normals[6 * 9], texcoords[6 * 2];
    GXHostSetArray(GX_VA_POS, positions, 12, sizeof positions);
    GXHostSetArray(GX_VA_NRM, normals, 12, sizeof normals);
    GXHostSetArray(GX_VA_TEX0, texcoords, 8, sizeof texcoords);
    GXHostSetArray(GX_VA_TEX1, texcoords, 8, sizeof texcoords);
}

// Records a list of two indexed triangles for the layout of iMask.
bool Record(GCNDL& list, int iMask) {
    list.Start(iMask);
    // The vertex format must agree with the mask given to Start, and the four indices must follow
    // in descriptor order: position, normal, then the two texture coordinates.
    GXBegin(GX_TRIANGLES, iMask == 53 ? GX_VTXFMT3 : GX_VTXFMT2, 6);
    for (u16 i = 0; i < 6; ++i) {
        GXPosition1x16(i);
        GXNormal1x16(i);
        GXTexCoord1x16(i);
        GXTexCoord1x16(i);
    }
    GXEnd();
    return list.End();
}

TEST_F(RenderLists, RegistryOfLayouts) {
    // The answer is a position in the registry, not a truth value: 0 means the first defined
    // layout, and -1 means unknown.
    EXPECT_EQ(GCNDL::iIsFormatDefined(51), 0);
    EXPECT_EQ(GCNDL::iIsFormatDefined(53), 1);
    EXPECT_EQ(GCNDL::iIsFormatDefined(49), -1);
    GCNDL list;
    list.Start(49);
    EXPECT_EQ(list.m_iVtxFormat, GCNDL::kNoLayout);
    // Start opens a GX display list even for an unknown layout. It is closed directly here,
    // without End, so that the next Start does not begin inside an open recording.
    GXEndDisplayList();
    list.Start(53);
    EXPECT_EQ(list.m_iVtxFormat, 3);
    GXEndDisplayList();
}

TEST_F(RenderLists, DescriptorsAreSetWhenTheLayoutChangesOrAfterReset) {
    SetArrays();
    GCNDL a, b, c;
    ASSERT_TRUE(Record(a, 51));
    ASSERT_TRUE(Record(b, 51));
    ASSERT_TRUE(Record(c, 53));
    // Display lists are called in multiples of 32 bytes. Six vertices of four 16-bit indices and a
    // 3-byte draw command make 51 bytes, so the size must include padding.
    EXPECT_EQ(a.m_uiSize % 32, 0u);

    a.Draw();
    EXPECT_EQ(AttrDesc(GX_VA_POS), GX_INDEX16);
    EXPECT_EQ(AttrDesc(GX_VA_NRM), GX_INDEX16);
    EXPECT_EQ(AttrDesc(GX_VA_TEX1), GX_INDEX16);
    // Someone else's descriptors, unannounced: a list of the same layout does not set them again.
    GXClearVtxDesc();
    // Draw compares the list's layout with the last one set and skips the descriptors when they
    // agree. Code that changes descriptors directly must therefore reset the context before the
    // next list.
    b.Draw();
    EXPECT_EQ(AttrDesc(GX_VA_POS), GX_NONE);
    // Another layout sets its own.
    c.Draw();
    // Layout 53 differs from 51 in its normals: it feeds GX_VA_NBT where 51 feeds GX_VA_NRM.
    EXPECT_EQ(AttrDesc(GX_VA_NBT), GX_INDEX16);
    a.Draw();
    EXPECT_EQ(AttrDesc(GX_VA_NRM), GX_INDEX16);
    // After a reset of the context, or immediate drawing, the next list sets them.
    GXClearVtxDesc();
    m_poDC->ResetContext();
    b.Draw();
    EXPECT_EQ(AttrDesc(GX_VA_POS), GX_INDEX16);
    // Even an empty primitive makes the context forget the list layout, so the next Draw sets its
    // descriptors in full.
    m_poDC->BeginTriangle();
    m_poDC->EndTriangle();
    b.Draw();
    EXPECT_EQ(AttrDesc(GX_VA_TEX0), GX_INDEX16);
    EXPECT_EQ(AttrDesc(GX_VA_CLR0), GX_NONE);
}

TEST_F(RenderLists, OverflowingListIsDroppedAndDisposeStartsAgain) {
    GCNDL big;
    big.Start(51);
    // 8 bytes a vertex: more than the 327,680-byte buffer holds.
    for (int p = 0; p < 6; ++p) {
        // The first round alone overflows: 65,535 * 8 = 524,280 bytes, while 327,680 hold 40,960
        // such vertices.
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, 65535);
        for (int i = 0; i < 65535; ++i) {
            GXPosition1x16(0);
            GXNormal1x16(0);
            GXTexCoord1x16(0);
            GXTexCoord1x16(0);
        }
        GXEnd();
    }
    // A failed End leaves a null pointer and size 0, and the Draw below must accept a list in that
    // state.
    EXPECT_FALSE(big.End());
    EXPECT_EQ(big.m_pucData, nullptr);
    EXPECT_EQ(big.m_uiSize, 0u);
    big.Draw();  // nothing

    // Global lists are handed out by raising the counter. The checks on slots 0 and 1 below hold
    // only if the count is 0 when this test begins.
    ASSERT_TRUE(Record(g_oGCNDL[GCNDL::m_uiNbGCNDLs++], 51));
    ASSERT_TRUE(Record(g_oGCNDL[GCNDL::m_uiNbGCNDLs++], 51));
    GCNDL::Dispose();
    EXPECT_EQ(GCNDL::m_uiNbGCNDLs, 0u);
    EXPECT_EQ(g_oGCNDL[0].m_pucData, nullptr);
    EXPECT_EQ(g_oGCNDL[1].m_uiSize, 0u);
}

// ---- The board ------------------------------------------------------------------------------------------

// Primitives, colours, blending, alpha test, culling, scissor, indexed arrays and a perspective
// view with depth, all through the display context.
void DrawBoard(DC_NgcGX* dc) {
    dc->ResetContext();
    // This only sets the clear colour. The test fills the frame buffer itself with the same shade:
    // 0.15 * 255 is about 38 and 0.2 * 255 is 51.
    dc->ClearColor(E3D_Color(0.15f, 0.15f, 0.2f, 1.0f));
    dc->Viewport(0, 0, 640, 480);
    dc->Scissor(0, 0, 640, 480);
    dc->MatrixMode(E3D_MM_PROJECTION);
    // Bottom 480 and top 0 make y grow downwards, so coordinates are pixels from the top left
    // corner.
    dc->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
    dc->MatrixMode(E3D_MM_MODELVIEW);
    dc->LoadIdentity();
    dc->Disable(E3D_S_TEXTURE);
    // The flat part ignores depth: later shapes cover earlier ones, which the blended quads over
    // the stripes depend on.
    dc->DepthFunc(E3D_DF_ALWAYS);

    // Triangles with a colour per vertex.
    dc->BeginTriangle();
    const float tri[6][5] = {{20, 20, 1, 0, 0}, {140, 30, 0, 1, 0}, {40, 110, 0, 0, 1},
                             {150, 20, 1, 1, 0}, {150, 110, 1, 0, 1}, {60, 115, 0, 1, 1}};
    for (const auto& v : tri) {
        dc->Color(E3D_Color(v[2], v[3], v[4], 1.0f));
        dc->Vertex2f(v[0], v[1]);
    }
    dc->EndTriangle();

    // A quad in the current colour, one with corner colours.
    dc->Color(E3D_Color(0.9f, 0.9f, 0.9f, 1.0f));
    dc->BeginQuad();
    dc->Vertex2f(170, 20);
    dc->Vertex2f(230, 20);
    dc->Vertex2f(230, 110);
    dc->Vertex2f(170, 110);
    dc->EndQuad();
    dc->BeginQuad();
    const float quad[4][5] = {{240, 20, 1, 1, 1}, {300, 20, 1, 0, 0}, {300, 110, 0, 0, 0}, {240, 110, 0, 0, 1}};
    for (const auto& v : quad) {
        dc->Color(E3D_Color(v[2], v[3], v[4], 1.0f));
        dc->Vertex2f(v[0], v[1]);
    }
    dc->EndQuad();

    // A strip and a fan.
    dc->BeginStrip();
    for (int i = 0; i < 8; ++i) {
        dc->Color(E3D_Color(i / 7.0f, 0.8f, 1.0f - i / 7.0f, 1.0f));
        dc->Vertex2f(320.0f + i * 20.0f, (i & 1) ? 110.0f : 25.0f);
    }
    dc->EndStrip();
    dc->BeginFan();
    dc->Color(E3D_Color(1, 1, 1, 1));
    dc->Vertex2f(560, 68);
    // Nine rim points for eight triangles: the last one falls on the first and closes the ellipse.
    // The two have different colours, blue and red, so the seam shows as a jump.
    for (int i = 0; i <= 8; ++i) {
        const float a = 6.2831853f * i / 8.0f;
        dc->Color(E3D_Color(i / 8.0f, 0.3f, 1.0f - i / 8.0f, 1.0f));
        dc->Vertex2f(560.0f + 55.0f * std::cos(a), 68.0f + 45.0f * std::sin(a));
    }
    dc->EndFan();

    // Lines.
    dc->BeginLine();
    for (int i = 0; i < 8; ++i) {
        dc->Color(E3D_Color(1, 1, 1, 1));
        dc->Vertex2f(20.0f, 140.5f + i * 4.0f);
        dc->Color(E3D_Color(1, i / 7.0f, 0, 1));
        dc->Vertex2f(150.0f, 140.5f + i * 14.0f);
    }
    dc->EndLine();

    // Blending: half-transparent and additive quads over stripes.
    for (int i = 0; i < 6; ++i) {
        dc->Color(E3D_Color((i & 1) ? 1.0f : 0.0f, 0.5f, (i & 1) ? 0.0f : 1.0f, 1.0f));
        dc->BeginQuad();
        dc->Vertex2f(170.0f + i * 25.0f, 140);
        dc->Vertex2f(195.0f + i * 25.0f, 140);
        dc->Vertex2f(195.0f + i * 25.0f, 240);
        dc->Vertex2f(170.0f + i * 25.0f, 240);
        dc->EndQuad();
    }
    dc->BlendMode(E3D_BM_ALPHA);
    dc->Color(E3D_Color(1.0f, 1.0f, 1.0f, 0.5f));
    dc->BeginQuad();
    dc->Vertex2f(180, 150);
    dc->Vertex2f(310, 150);
    dc->Vertex2f(310, 190);
    dc->Vertex2f(180, 190);
    dc->EndQuad();
    dc->BlendMode(E3D_BM_ADD);
    // Only green is added: the stripes' 0.5 becomes 0.9, while red and blue stay as they were.
    dc->Color(E3D_Color(0.0f, 0.4f, 0.0f, 1.0f));
    dc->BeginQuad();
    dc->Vertex2f(180, 200);
    dc->Vertex2f(310, 200);
    dc->Vertex2f(310, 232);
    dc->Vertex2f(180, 232);
    dc->EndQuad();
    dc->BlendMode(E3D_BM_NONE);

    // Alpha test: a quad whose alpha runs 0 to 1 left to right shows its right half.
    dc->Enable(E3D_S_ALPHA_TEST);
    // Alpha rises from 0 at x = 340 to 1 at x = 460 and passes 0.5 at x = 400. The probes at 350
    // and 450 have about 0.08 and 0.92, one on either side.
    dc->AlphaFunc(E3D_AF_GREATER);
    dc->AlphaRef(0.5f);
    dc->BeginQuad();
    const float fade[4][3] = {{340, 140, 0}, {460, 140, 1}, {460, 230, 1}, {340, 230, 0}};
    for (const auto& v : fade) {
        dc->Color(E3D_Color(1.0f, 0.6f, 0.1f, v[2]));
        dc->Vertex2f(v[0], v[1]);
    }
    dc->EndQuad();
    dc->Disable(E3D_S_ALPHA_TEST);

    // Culling of back faces: of two triangles of opposite winding, one shows.
    dc->CullFaceMode(E3D_CF_BACK);
    dc->Enable(E3D_S_CULL_FACE);
    dc->Color(E3D_Color(0.2f, 1.0f, 0.2f, 1.0f));
    dc->BeginTriangle();
    Triangle(dc, 480, 140, 70);
    // These corners turn the opposite way on screen from those of Triangle. The first one,
    // clockwise as seen, is the front face and stays.
    dc->Vertex2f(620, 140);
    dc->Vertex2f(550, 210);
    dc->Vertex2f(620, 210);
    dc->EndTriangle();
    dc->Disable(E3D_S_CULL_FACE);

    // Scissor: a large quad cut to a window.
    dc->Scissor(30, 260, 120, 60);
    dc->Color(E3D_Color(0.4f, 0.2f, 0.8f, 1.0f));
    dc->BeginQuad();
    dc->Vertex2f(0, 250);
    dc->Vertex2f(300, 250);
    dc->Vertex2f(300, 470);
    dc->Vertex2f(0, 470);
    dc->EndQuad();
    dc->Scissor(0, 0, 640, 480);

    // Indexed arrays: a strip of colours.
    static float positions[12 * 3];
    static unsigned char colours[12 * 4];
    for (int i = 0; i < 12; ++i) {
        // Integer division gives both vertices of a pair the same x; even ones lie at the top and
        // odd ones at the bottom, six columns in all.
        positions[3 * i] = 30.0f + (i / 2) * 22.0f;
        positions[3 * i + 1] = (i & 1) ? 460.0f : 340.0f;
        positions[3 * i + 2] = -1.0f;
        colours[4 * i] = static_cast<unsigned char>(i * 20);
        colours[4 * i + 1] = static_cast<unsigned char>(255 - i * 20);
        colours[4 * i + 2] = 128;
        colours[4 * i + 3] = 255;
    }
    dc->VertexArray(positions, 12, 12);
    // A stride of 4 bytes goes with byte colours, where the float arrays of the other tests use 12
    // or 16.
    dc->ColorArray(colours, 12, 4);
    dc->Enable(E3D_S_COLOR_ARRAY);
    dc->DrawArrays(E3D_FT_TRIANGLE_STRIP, 0, 12);
    dc->Disable(E3D_S_COLOR_ARRAY);

    // A perspective view in the lower right: two crossing quads with depth.
    dc->Viewport(320, 250, 320, 230);
    dc->Scissor(320, 250, 320, 230);
    dc->MatrixMode(E3D_MM_PROJECTION);
    // Saves the orthographic projection, which the matching PopMatrix puts back after the view is
    // drawn.
    dc->PushMatrix();
    dc->Frustum(-0.7f, 0.7f, -0.5f, 0.5f, 1.0f, 100.0f);
    dc->MatrixMode(E3D_MM_MODELVIEW);
    dc->Enable(E3D_S_DEPTH_TEST);
    // The quads cross along a vertical line, so each hides the other on one side. Only a depth
    // comparison per pixel can show that; drawing order cannot.
    dc->DepthFunc(E3D_DF_LEQUAL);
    dc->Enable(E3D_S_DEPTH_WRITE);
    dc->Color(E3D_Color(0.1f, 0.1f, 0.1f, 1.0f));
    dc->BeginQuad();  // a floor
    dc->Vertex(-4, -1, -2);
    dc->Vertex(4, -1, -2);
    dc->Vertex(4, -1, -12);
    dc->Vertex(-4, -1, -12);
    dc->EndQuad();
    for (int k = 0; k < 2; ++k) {
        // The push and pop keep the two turns apart; without them the second quad would be placed
        // relative to the first. Translating before rotating turns each quad about its own middle,
        // 5 units ahead.
        dc->PushMatrix();
        dc->Translate(0.0f, 0.0f, -5.0f);
        dc->Rotate(k ? 40.0f : -40.0f, 0.0f, 1.0f, 0.0f);
        dc->BeginQuad();
        // Colours go to vertices by index, not by where the calls stand. With two colours for four
        // vertices, the first vertex takes this one, the second takes the white, and the last two
        // fall back to the current colour, the floor's dark grey.
        dc->Color(E3D_Color(k ? 1.0f : 0.2f, 0.3f, k ? 0.2f : 1.0f, 1.0f));
        dc->Vertex(-1.5f, -0.8f, 0.0f);
        dc->Vertex(1.5f, -0.8f, 0.0f);
        dc->Color(E3D_Color(1.0f, 1.0f, 1.0f, 1.0f));
        dc->Vertex(1.5f, 0.8f, 0.0f);
        dc->Vertex(-1.5f, 0.8f, 0.0f);
        dc->EndQuad();
        dc->PopMatrix();
    }
    // Popping acts on the stack chosen by MatrixMode, so the projection has to be selected first.
    // The viewport, scissor and depth settings of the small view stay in force on return.
    dc->MatrixMode(E3D_MM_PROJECTION);
    dc->PopMatrix();
    dc->MatrixMode(E3D_MM_MODELVIEW);
}

TEST_F(RenderPrim, BoardMatchesGoldenPicture) {
    ClearEfb(GXColor{38, 38, 51, 255});
    DrawBoard(m_poDC);
    std::vector<uint8_t> frame(640 * 480 * 4);
    GXHostReadEfb(0, 0, 640, 480, frame.data(), nullptr);
    EXPECT_TRUE(FrameMatchesGolden(frame, 640, 480, std::string(FC_SOURCE_DIR) + "/tests/render/golden/board.png",
                                   std::string(FC_BINARY_DIR) + "/render_board.png"));

    // Probes that do not depend on the picture file.
    EXPECT_TRUE(Near(Pixel(200, 60), 229, 229, 229));       // current colour
    EXPECT_TRUE(Near(Pixel(60, 290), 102, 51, 204));        // inside the scissor window
    EXPECT_TRUE(Near(Pixel(200, 300), 38, 38, 51));          // outside it
    EXPECT_TRUE(Near(Pixel(350, 185), 38, 38, 51));          // alpha test: left half gone
    EXPECT_TRUE(Near(Pixel(450, 185), 255, 153, 25));        // right half kept
    EXPECT_TRUE(Near(Pixel(500, 160), 51, 255, 51));         // front face
    // The point lies inside the second triangle, whose slanted edge is x + y = 760, so background
    // here means that the triangle was culled, not that the probe missed it.
    EXPECT_TRUE(Near(Pixel(600, 190), 38, 38, 51));          // back face culled
}

}  // namespace
