// Simple geometry: the lists Create takes or makes, the primitive stream of each list layout (the
// same compiled and immediate), drawing both ways to the same pixels, the display-list limits,
// tangents and the refusals of geometry that points outside its lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/display/gcndl.h"
#include "render/geometry/simple.h"
#include "tests/render/geom_support.h"
#include "tests/render/render_support.h"

using namespace geomtest;

namespace {

// The tests build geometry with Create and observe it through its public fields, the indices it
// sends, the drawn pixels and the warnings collected in trace. Streams come from ImmediateStream
// and CompiledStream, and BothStreams checks one against the other. Compiled lists live in one
// static table, g_oGCNDL with its counter m_uiNbGCNDLs, so the fixture empties it around a test
// and expected record numbers count from an empty table. Lists handed to Create are used in place,
// so the vectors behind them have to stay alive and unmoved while the geometry is drawn or
// compiled.
constexpr int kTriangles = 0x90, kStrip = 0x98;

class GeomTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        // Records left by an earlier test would shift the numbers expected later, such as 0 and 1
        // for the two parts of a group.
        GCNDL::Dispose();
    }
    void TearDown() override {
        // The table is emptied before the base fixture is torn down, the reverse of the order in
        // SetUp.
        GCNDL::Dispose();
        rendertest::TextureDiscTest::TearDown();
    }
};

// A vertex sends the same index once for each of its attributes, so Same(2, 5) is {2, 2, 2, 2, 2}
// and Same(13, 1) is {13}.
std::vector<uint16_t> Same(int index, int attributes) { return std::vector<uint16_t>(attributes, index); }

// The streams compiled and immediate agree; the compiled one is returned.
std::vector<Primitive> BothStreams(GEOM_Simple& g, int attributes) {
    // The immediate stream is taken while the geometry is still uncompiled. The attributes
    // argument must match the number of lists sent: the reader steps 2 * attributes bytes a
    // vertex, and a wrong number would make it take the next header from the middle of the
    // indices.
    const std::vector<Primitive> immediate = ImmediateStream(g, attributes);
    g.Compile();
    EXPECT_EQ(g.m_iCompiled, 1);
    std::vector<Primitive> compiled = CompiledStream(g, attributes);
    EXPECT_EQ(compiled.size(), immediate.size());
    // EXPECT_EQ does not stop on a size mismatch, so the loop is bounded by both sizes to keep
    // from reading past the shorter stream.
    for (size_t i = 0; i < compiled.size() && i < immediate.size(); ++i) {
        EXPECT_EQ(compiled[i].type, immediate[i].type);
        EXPECT_EQ(compiled[i].vertices, immediate[i].vertices);
    }
    return compiled;
}

// ---- Lists and streams ------------------------------------------------------------------------------------

TEST_F(GeomTest, PointsAloneDrawOneTriangleListOfEveryVertexOneIndexEach) {
    GEOM_Simple g;
    // FLAG_POINTS with a null list makes Create allocate the points itself.
    ASSERT_TRUE(g.Create(6, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr, 0, nullptr));
    ASSERT_NE(g.m_pfPoints, nullptr);
    // Six vertices of three floats give the 18 values.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(g.m_pfPoints[i], 0.0f);
    EXPECT_EQ(g.m_pfNormals, nullptr);
    // A record number of -1 means no display list; CompiledStream returns an empty stream for it.
    EXPECT_EQ(g.m_iDisplayList, -1);
    EXPECT_EQ(g.iGetAttributeMask(), GEOM_Simple::MASK_POSITION);
    const std::vector<Primitive> p = BothStreams(g, 1);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].type, kTriangles);
    ASSERT_EQ(p[0].vertices.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[0].vertices[i], Same(i, 1));
}

TEST_F(GeomTest, StripsOverAnIndexListTakeConsecutiveRuns) {
    std::vector<unsigned short> indices = {10, 11, 12, 13, 14, 15, 16};
    std::vector<int> lengths = {3, 4};
    GEOM_Simple g;
    // The vertex count of 20 lies above the highest index, 16, and the strip lengths 3 + 4 use up
    // exactly the seven indices, so both range checks pass.
    ASSERT_TRUE(g.Create(20, E3D_FT_TRIANGLE_STRIP,
                         GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_INDICES | GEOM_Simple::FLAG_STRIPS, nullptr,
                         nullptr, nullptr, nullptr, nullptr, 7, indices.data(), 2, lengths.data()));
    EXPECT_EQ(g.m_pusIndices, indices.data());  // passed lists are used in place
    const std::vector<Primitive> p = BothStreams(g, 1);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].type, kStrip);
    ASSERT_EQ(p[0].vertices.size(), 3u);
    ASSERT_EQ(p[1].vertices.size(), 4u);
    // The first strip takes entries 0 to 2 of the index list, vertices 10 to 12; the second goes
    // on at entry 3, vertices 13 to 16.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[0].vertices[i], Same(10 + i, 1));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[1].vertices[i], Same(13 + i, 1));
}

TEST_F(GeomTest, StripsWithoutIndicesContinueTheVertexNumbers) {
    // Without indices a running vertex number is cut up by the lengths: 4 takes vertices 0 to 3, 0
    // takes none, and 3 takes 4 to 6. The sum of 7 stays within the 8 vertices.
    std::vector<int> lengths = {4, 0, 3};
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(8, E3D_FT_TRIANGLE_STRIP, GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_STRIPS, nullptr,
                         nullptr, nullptr, nullptr, nullptr, 0, nullptr, 3, lengths.data()));
    const std::vector<Primitive> p = BothStreams(g, 1);
    ASSERT_EQ(p.size(), 2u);  // an empty strip sends no primitive
    EXPECT_EQ(p[0].vertices.front(), Same(0, 1));
    EXPECT_EQ(p[1].vertices.front(), Same(4, 1));
    EXPECT_EQ(p[1].vertices.back(), Same(6, 1));
}

TEST_F(GeomTest, FlagsWithoutListsGiveZeroFilledListsOfTheirSize) {
    GEOM_Simple g;
    // The counts 5 and 3 are given without their lists, so they alone set the sizes of the lists
    // that Create makes.
    ASSERT_TRUE(g.Create(4, E3D_FT_TRIANGLES,
                         GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_STRIPS | GEOM_Simple::FLAG_INDICES |
                             GEOM_Simple::FLAG_UVS | GEOM_Simple::FLAG_UV4 | GEOM_Simple::FLAG_UVS2,
                         nullptr, nullptr, nullptr, nullptr, nullptr, 5, nullptr, 3, nullptr));
    ASSERT_NE(g.m_piStripLengths, nullptr);
    EXPECT_EQ(g.m_iNbStrips, 3);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(g.m_piStripLengths[s], 0);
    ASSERT_NE(g.m_pusIndices, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.m_pusIndices[i], 0);
    ASSERT_NE(g.m_pfUVs, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g.m_pfUVs[i], 0.0f);  // four floats a vertex
    EXPECT_EQ(g.m_pfUVs2, nullptr);  // never made
    // Counts are kept only with their flag.
    GEOM_Simple h;
    // Nine indices and nine strips are claimed here without FLAG_INDICES or FLAG_STRIPS, and both
    // counts have to come back as 0.
    ASSERT_TRUE(h.Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr, nullptr, 9,
                         nullptr, 9, nullptr));
    EXPECT_EQ(h.m_iNbIndices, 0);
    EXPECT_EQ(h.m_iNbStrips, 0);
}

TEST_F(GeomTest, EveryListSendsItsIndexInOrderPositionNormalColourUvSecondUv) {
    // Create makes no second UV list from the flag alone, so this one is supplied; the other four
    // lists are left to Create.
    std::vector<float> uvs2(2 * 3, 0.5f);
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(3, E3D_FT_TRIANGLES,
                         GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS | GEOM_Simple::FLAG_COLORS |
                             GEOM_Simple::FLAG_UVS | GEOM_Simple::FLAG_UVS2,
                         nullptr, nullptr, uvs2.data(), nullptr, nullptr, 0, nullptr, 0, nullptr));
    // The sum is 59, with five bits set, which is why the streams are read with five indices a
    // vertex.
    EXPECT_EQ(g.iGetAttributeMask(), 1 | 2 | 8 | 16 | 32);
    const std::vector<Primitive> p = BothStreams(g, 5);
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[0].vertices[i], Same(i, 5));
    EXPECT_EQ(p[0].format, 0);  // no registered layout for mask 59
}

TEST_F(GeomTest, TheActorLayersListsCompileWithTheRegisteredLayout) {
    std::vector<float> uvs2(2 * 3, 0.0f);
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(3, E3D_FT_TRIANGLES,
                         GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS | GEOM_Simple::FLAG_UVS |
                             GEOM_Simple::FLAG_UVS2 | GEOM_Simple::FLAG_INDICES,
                         nullptr, nullptr, uvs2.data(), nullptr, nullptr, 3, nullptr, 0, nullptr));
    // This is the 59 of the previous test less the 8 for colours. Four bits remain, hence four
    // indices a vertex below.
    EXPECT_EQ(g.iGetAttributeMask(), 51);
    g.Compile();
    EXPECT_EQ(g_oGCNDL[g.m_iDisplayList].m_iVtxFormat, 2);
    // The format is read from the low three bits of the primitive's opcode: 0x92 splits into type
    // 0x90 and format 2. Using at(0) makes an empty stream throw and fail the test instead of
    // reading outside the vector.
    EXPECT_EQ(CompiledStream(g, 4).at(0).format, 2);
}

TEST_F(GeomTest, UnlocksOfAbsentListsDoNothing) {
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr, 0, nullptr));
    // Locking a list that was not made returns null and does not create it, so callers have to
    // test the pointer before writing.
    EXPECT_EQ(g.pfLockMapLst(), nullptr);
    EXPECT_EQ(g.pfLockNrmLst(), nullptr);
    EXPECT_EQ(g.pfLockPntLst(), g.m_pfPoints);
    // The first two calls unlock lists that do not exist, the third one that does. None of them
    // may create a list or start a compilation, as the checks below confirm.
    g.UnLockMapLst();
    g.UnLockNrmLst();
    g.UnLockPntLst();
    EXPECT_EQ(g.m_pfUVs, nullptr);
    EXPECT_EQ(g.m_iCompiled, 0);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

// A fan of coloured triangles over the screen's middle, in pixel space.
struct Fan {
    std::vector<float> points, normals, uvs, uvs2;
    std::vector<int> colors;
    std::vector<unsigned short> indices;
    Fan() {
        // Vertex 0 is the centre and vertices 1 to 12 form the rim at steps of 30 degrees, which
        // makes the 13 vertices passed to Create. Twelve is also the limit of the colour formula
        // below: 12 * 20 = 240 fits in a byte, 13 * 20 would not.
        const int n = 12;
        for (int i = 0; i <= n; ++i) {
            const float a = 6.2831853f * i / n;
            // The test on i keeps vertex 0 at (320, 240); vertex 3, at 90 degrees, lands at about
            // (320, 390).
            const float p[3] = {320.0f + (i ? 150.0f * std::cos(a) : 0.0f), 240.0f + (i ? 150.0f * std::sin(a) : 0.0f),
                                -10.0f};
            points.insert(points.end(), p, p + 3);
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
            uvs.insert(uvs.end(), {p[0] / 640.0f, p[1] / 480.0f});
            uvs2.insert(uvs2.end(), {0.0f, 0.0f});
            // Each vertex gets its own colour so that a wrong index would show in the picture. For
            // i = 3 the parts are 60, 195 << 8 and 0xFF0000, giving 0xFFFFC33C. The sum is done
            // unsigned because the top byte does not fit a positive int.
            colors.push_back(static_cast<int>(0xFF000000u | (i * 20u) | ((255u - i * 20u) << 8) | (i % 2 ? 0xFF0000u : 0)));
        }
        // The modulo closes the fan: i = 1 gives {0, 1, 2} and i = 12 gives {0, 12, 1}. Twelve
        // triangles make 36 indices.
        for (int i = 1; i <= n; ++i) indices.insert(indices.end(), {0, static_cast<unsigned short>(i),
                                                                  static_cast<unsigned short>(i % n + 1)});
    }
};

TEST_F(GeomTest, CompiledAndImmediateDrawingsArePixelIdentical) {
    Fan fan;
    // With colours the mask is 59, which has no registered layout; without them it is 51, which
    // has one. Both routes to a vertex format are therefore drawn.
    for (bool colours : {true, false}) {
        SCOPED_TRACE(colours ? "colours (own layout)" : "registered layout");
        const int flags = GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS | GEOM_Simple::FLAG_UVS |
                          GEOM_Simple::FLAG_UVS2 | GEOM_Simple::FLAG_INDICES | (colours ? GEOM_Simple::FLAG_COLORS : 0);
        // A new geometry for each colour setting makes sure that the first of its two frames is
        // drawn uncompiled.
        GEOM_Simple g;
        ASSERT_TRUE(g.Create(13, E3D_FT_TRIANGLES, flags, fan.points.data(), fan.uvs.data(), fan.uvs2.data(),
                             colours ? fan.colors.data() : nullptr, fan.normals.data(),
                             static_cast<int>(fan.indices.size()), fan.indices.data(), 0, nullptr));
        std::vector<uint8_t> frames[2];
        for (int compiled = 0; compiled < 2; ++compiled) {
            // Without this clear the second frame could keep the pixels of the first and match it
            // without drawing anything.
            ClearEfb(GXColor{0, 0, 0, 255});
            PixelSpace();
            // CleanRender is called the same way in both passes; only the Compile before the
            // second one changes the route it takes.
            if (compiled) g.Compile();
            g.CleanRender();
            frames[compiled].resize(640 * 480 * 4);
            GXHostReadEfb(0, 0, 640, 480, frames[compiled].data(), nullptr);
        }
        EXPECT_EQ(g.m_iCompiled, 1);
        EXPECT_TRUE(frames[0] == frames[1]);
        // Two black frames would also be equal, so one pixel inside the fan, 60 pixels from its
        // centre, must be lit, and one in the corner must stay black.
        EXPECT_FALSE(Near(Pixel(320, 300), 0, 0, 0, 0)) << "nothing drawn";
        EXPECT_TRUE(Near(Pixel(10, 10), 0, 0, 0, 0));
    }
}

TEST_F(GeomTest, DrawingAfterTheListsAreDisposedDrawsNothing) {
    Fan fan;
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(13, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_INDICES,
                         fan.points.data(), nullptr, nullptr, nullptr, nullptr, 36, fan.indices.data(), 0, nullptr));
    g.Compile();
    // The geometry still refers to a record of the table that has just been emptied. CleanRender
    // must neither replay it nor fall back to an immediate draw.
    GCNDL::Dispose();
    // The log has to exist before the draw it is meant to record.
    rendertest::VertexLog log;
    g.CleanRender();
    EXPECT_TRUE(log.primitives.empty());
}

// ---- Display-list limits ----------------------------------------------------------------------------------

TEST_F(GeomTest, The4095thListCompilesAndTheNextGeometryDrawsImmediatelyWithAWarning) {
    GEOM_Simple a, b;
    for (GEOM_Simple* g : {&a, &b})
        ASSERT_TRUE(g->Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, nullptr, 0, nullptr));
    // Only the counter is moved, so the next compilation takes record 4094, the last of 4095,
    // without the cost of filling the others.
    GCNDL::m_uiNbGCNDLs = 4094;  // as after 4094 compilations
    a.Compile();
    EXPECT_EQ(a.m_iCompiled, 1);
    EXPECT_EQ(a.m_iDisplayList, 4094);
    EXPECT_EQ(GCNDL::m_uiNbGCNDLs, 4095u);
    EXPECT_EQ(trace.find("MAX Number of DLs"), std::string::npos);
    // The table is full now: the geometry keeps its record number of -1, the counter stays put,
    // and CleanRender below still sends the three vertices.
    b.Compile();
    EXPECT_EQ(b.m_iCompiled, 0);
    EXPECT_EQ(b.m_iDisplayList, -1);
    EXPECT_EQ(GCNDL::m_uiNbGCNDLs, 4095u);
    EXPECT_NE(trace.find("GEOM_Simple: MAX Number of DLs reached: geometry drawn uncompiled"), std::string::npos)
        << trace;
    rendertest::VertexLog log;
    b.CleanRender();
    ASSERT_EQ(log.primitives.size(), 1u);
    EXPECT_EQ(log.primitives[0].vertices.size(), 3u);
    // Emptying the table sets the counter back to 0. The earlier refusal leaves no mark on the
    // geometry, so the same object can compile now.
    GCNDL::Dispose();
    b.Compile();  // an emptied table takes lists again, from record 0
    EXPECT_EQ(b.m_iDisplayList, 0);
}

TEST_F(GeomTest, AStreamLargerThanTheRecordingBufferStaysImmediate) {
    // The count also fits the 16-bit vertex count of a primitive and is a multiple of 3, so Create
    // accepts it and the buffer size is the only limit reached.
    const int n = 49998;  // 5 indices a vertex: 500,000 bytes, past the 327,680 of one list
    std::vector<float> uvs2(2 * n, 0.0f);
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(n, E3D_FT_TRIANGLES,
                         GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS | GEOM_Simple::FLAG_COLORS |
                             GEOM_Simple::FLAG_UVS | GEOM_Simple::FLAG_UVS2,
                         nullptr, nullptr, uvs2.data(), nullptr, nullptr, 0, nullptr, 0, nullptr));
    g.Compile();
    EXPECT_EQ(g.m_iCompiled, 0);
    // A dropped list takes no record, so the table keeps its room for others.
    EXPECT_EQ(GCNDL::m_uiNbGCNDLs, 0u);
    EXPECT_NE(trace.find("Display list larger than 327680 bytes: dropped"), std::string::npos) << trace;
    rendertest::VertexLog log;
    g.CleanRender();
    ASSERT_EQ(log.primitives.size(), 1u);
    EXPECT_EQ(log.primitives[0].vertices.size(), static_cast<size_t>(n));
}

// ---- Refusals ---------------------------------------------------------------------------------------------

TEST_F(GeomTest, GeometryOutsideItsListsIsRefusedAndDrawsNothing) {
    std::vector<unsigned short> indices = {0, 1, 2, 3};
    // The fits lengths add up to the four entries and beyond to five. The negative lengths add up
    // to 2, which a check of the sum alone would let through, so each length has to be checked.
    std::vector<int> fits = {2, 2}, beyond = {3, 2}, negative = {-1, 3};
    const int kIdx = GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_INDICES;
    const int kStr = GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_STRIPS;
    // The two large cases meet different limits. 65536 vertices can still be numbered 0 to 65535
    // by a 16-bit index, but the count in a primitive header ends at 65535, so that case fails as
    // a single primitive. With 65537 the last vertex is out of an index's reach, and the vertex
    // count itself is refused.
    struct Case {
        const char* what;
        int vertices;
        // An int is used so that the refused values 1 and 3 can be listed beside 2 for triangles
        // and 0 for strips; the call casts it.
        int faceType;
        int flags;
        // Only the count varies, since the four indices 0 to 3 are passed in every case. With
        // three vertices, entry 3 holds the first index out of range.
        int nIndices;
        int nStrips;
        int* strips;
        const char* message;
    } cases[] = {
        {"no vertex", 0, 2, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr, "Incorrect number of vertices (0)"},
        {"negative vertices", -3, 2, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr, "Incorrect number of vertices (-3)"},
        {"more vertices than 16 bits reach", 65537, 2, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr,
         "Incorrect number of vertices (65537)"},
        {"fan", 3, 1, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr, "face type 1 is neither"},
        {"quads", 4, 3, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr, "face type 3 is neither"},
        {"index at the vertex count", 3, 2, kIdx, 4, 0, nullptr, "index 3 of entry 3 is not below the vertex count 3"},
        {"negative index count", 4, 2, kIdx, -1, 0, nullptr, "negative index or strip count"},
        {"strips beyond the index list", 4, 0, kIdx | GEOM_Simple::FLAG_STRIPS, 4, 2, beyond.data(),
         "strips cover 5 entries, the list holds 4"},
        {"strips beyond the vertices", 4, 0, kStr, 0, 2, beyond.data(), "strips cover 5 entries, the list holds 4"},
        {"negative strip", 4, 0, kStr, 0, 2, negative.data(), "strip 0 has a length of -1"},
        {"one primitive past 65535 vertices", 65536, 2, GEOM_Simple::FLAG_POINTS, 0, 0, nullptr,
         "one primitive of 65536 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the message of an earlier case could satisfy the search.
        trace.clear();
        GEOM_Simple g;
        // A valid geometry is made first, so the refused Create also has to let go of the lists it
        // held before, not just leave a new object empty.
        ASSERT_TRUE(g.Create(4, E3D_FT_TRIANGLE_STRIP, kStr | GEOM_Simple::FLAG_INDICES, nullptr, nullptr, nullptr,
                             nullptr, nullptr, 4, indices.data(), 2, fits.data()));
        EXPECT_FALSE(g.Create(c.vertices, static_cast<E3D_EFaceType>(c.faceType), c.flags, nullptr, nullptr, nullptr,
                              nullptr, nullptr, c.nIndices, indices.data(), c.nStrips, c.strips));
        EXPECT_NE(trace.find(std::string("GEOM_Simple: ") + c.message), std::string::npos) << trace;
        EXPECT_TRUE(g.bIsEmpty());
        EXPECT_EQ(g.m_pusIndices, nullptr);
        // The log covers both calls below, so an attempt to compile a refused geometry may not
        // send a primitive either.
        rendertest::VertexLog log;
        g.CleanRender();
        g.Compile();
        EXPECT_EQ(g.m_iCompiled, 0);
        EXPECT_TRUE(log.primitives.empty());
    }
}

// ---- Tangents ---------------------------------------------------------------------------------------------

TEST_F(GeomTest, TangentsGetBitangentsFromTheNormalsTimesTheirHandedness) {
    std::vector<float> normals = {0, 0, 1, 0, 0, 1};
    // A tangent has four floats, the last being its handedness. The first is (2, 0, 0) with 1:
    // crossed with the normal (0, 0, 1) it gives (0, -2, 0), normalised to (0, -1, 0). The second
    // is (1, 0, 0) with -1, which turns (0, -1, 0) into (0, 1, 0).
    std::vector<float> tangents = {2, 0, 0, 1, 1, 0, 0, -1};
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(2, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS, nullptr, nullptr,
                         nullptr, nullptr, normals.data(), 0, nullptr, 0, nullptr));
    g.SetTangentAndBitangent(tangents.data(), nullptr);
    ASSERT_TRUE(g.m_bHasTangents);
    ASSERT_NE(g.m_pfBitangents, nullptr);
    const float expected[6] = {0, -1, 0, 0, 1, 0};  // (t x n) w, normalised
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(g.m_pfBitangents[i], expected[i]);

    std::vector<float> given(6, 0.25f);
    // Bitangents that are passed in replace the computed ones and are used in place, so they must
    // outlive their use by the geometry.
    g.SetTangentAndBitangent(tangents.data(), given.data());
    EXPECT_EQ(g.m_pfBitangents, given.data());
    g.SetTangentAndBitangent(nullptr, nullptr);
    EXPECT_FALSE(g.m_bHasTangents);
}

TEST_F(GeomTest, TangentsWithoutNormalsSkipTheBitangents) {
    std::vector<float> tangents = {1, 0, 0, 1};
    GEOM_Simple g;
    ASSERT_TRUE(g.Create(1, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr, 0, nullptr));
    g.SetTangentAndBitangent(tangents.data(), nullptr);
    // The tangent pointer is kept even though the flag stays false, so m_bHasTangents, not the
    // pointer, tells whether tangents can be used.
    EXPECT_EQ(g.m_pfTangents, tangents.data());
    EXPECT_EQ(g.m_pfBitangents, nullptr);
    EXPECT_FALSE(g.m_bHasTangents);
    EXPECT_NE(trace.find("tangents without normals"), std::string::npos) << trace;
}

// ---- Groups -----------------------------------------------------------------------------------------------

TEST_F(GeomTest, GroupsNameUpToSixteenCharactersAndCompileEveryPart) {
    GEOM_CompositeGeometry group;
    EXPECT_EQ(group.m_iNbParts, 0);
    EXPECT_EQ(group.poGetPart(0), nullptr);
    // This name has 17 characters, one over the limit. A refused Init leaves the group without
    // parts, and the same object can be initialised later, as happens below.
    EXPECT_FALSE(group.Init("seventeen_chars_x", 2, 0, 0, 0, 0, 0));
    EXPECT_NE(trace.find("Creating a GEOM_Group: Name too long"), std::string::npos) << trace;
    EXPECT_EQ(group.m_iNbParts, 0);
    EXPECT_FALSE(group.Init("negative", -1, 0, 0, 0, 0, 0));
    ASSERT_TRUE(group.Init("sixteen_chars_xx", 2, 0, 0, 0, 0, 0));
    EXPECT_STREQ(group.szGetName(), "sixteen_chars_xx");
    ASSERT_EQ(group.m_iNbParts, 2);
    // Init only makes empty parts; each needs a Create of its own before the group is compiled.
    EXPECT_EQ(group.poGetPart(1)->m_iNbVertices, 0);
    EXPECT_EQ(group.poGetPart(1)->m_pfPoints, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(group.poGetPart(i)->Create(3, E3D_FT_TRIANGLES, GEOM_Simple::FLAG_POINTS, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, 0, nullptr, 0, nullptr));
    // The parts are compiled in order, so with an empty table they take records 0 and 1.
    group.Compile();
    EXPECT_EQ(group.poGetPart(0)->m_iDisplayList, 0);
    EXPECT_EQ(group.poGetPart(1)->m_iDisplayList, 1);
}

}  // namespace
