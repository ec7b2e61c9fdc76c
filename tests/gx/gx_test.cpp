// The software graphics library: the board against its golden picture, pixel probes of the
// raster back end, display lists, copies and the vertex pipeline's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/host/display.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"

using namespace gxtest;

namespace {

class GxTest : public ::testing::Test {
protected:
    void SetUp() override {
        GXHostReset();
        GXHostSetThreads(1);
        BaseState();
    }
    void TearDown() override { GXHostSetThreads(0); }
};

struct Rgb {
    int r, g, b;
};

Rgb Pixel(int x, int y) {
    u32 c = 0;
    GXPeekARGB(static_cast<u16>(x), static_cast<u16>(y), &c);
    return Rgb{static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255)};
}

u32 Depth(int x, int y) {
    u32 z = 0;
    GXPeekZ(static_cast<u16>(x), static_cast<u16>(y), &z);
    return z;
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tol = 1) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r
                                         << "," << want.g << "," << want.b << ")";
}

// Format 1 with positions (f32 xyz, 16-bit indices) and colours (RGBA8, 8-bit indices) from arrays.
void IndexedPositionsAndColours(const void* pos, u32 posSize, const void* col, u32 colSize) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostSetArray(GX_VA_POS, pos, 12, posSize);
    GXHostSetArray(GX_VA_CLR0, col, 4, colSize);
}

// ---- The board -------------------------------------------------------------------------------------

TEST_F(GxTest, BoardMatchesGoldenPicture) {
    DrawBoard();
    EXPECT_TRUE(MatchesGolden(ReadFrame(), "board"));
}

TEST_F(GxTest, PictureDoesNotDependOnThreadCount) {
    DrawBoard();
    const std::vector<uint8_t> one = ReadFrame(640, 528);
    std::vector<u32> zOne(640 * 528), zFour(640 * 528);
    GXHostReadEfb(0, 0, 640, 528, nullptr, zOne.data());
    GXHostSetThreads(4);
    ASSERT_EQ(GXHostGetThreads(), 4);
    DrawBoard();
    const std::vector<uint8_t> four = ReadFrame(640, 528);
    GXHostReadEfb(0, 0, 640, 528, nullptr, zFour.data());
    EXPECT_TRUE(one == four);
    EXPECT_TRUE(zOne == zFour);
}

TEST_F(GxTest, PictureDoesNotDependOnTheInstructionSet) {
    std::vector<uint8_t> frames[3];
    std::vector<u32> depths[3];
    for (int simd : {1, 2, 3}) {
        GXHostSetSimd(simd);
        DrawBoard();
        frames[simd - 1] = ReadFrame(640, 528);
        depths[simd - 1].resize(640 * 528);
        GXHostReadEfb(0, 0, 640, 528, nullptr, depths[simd - 1].data());
    }
    GXHostSetSimd(0);
    EXPECT_TRUE(frames[0] == frames[1]);
    EXPECT_TRUE(depths[0] == depths[1]);
    EXPECT_TRUE(frames[0] == frames[2]);
    EXPECT_TRUE(depths[0] == depths[2]);
}

// ---- Depth -------------------------------------------------------------------------------------------

TEST_F(GxTest, DepthCompareFunctions) {
    // A quad at depth z1 over one at z0; each function decides which colour shows.
    struct Case {
        GXCompare func;
        float z;  // eye depth of the second quad (the first is at -50)
        bool passes;
    };
    const Case cases[] = {
        {GX_NEVER, -10, false},  {GX_LESS, -10, true},     {GX_LESS, -50, false},   {GX_EQUAL, -50, true},
        {GX_EQUAL, -10, false},  {GX_LEQUAL, -50, true},   {GX_LEQUAL, -80, false}, {GX_GREATER, -80, true},
        {GX_GREATER, -50, false}, {GX_NEQUAL, -10, true},  {GX_NEQUAL, -50, false}, {GX_GEQUAL, -50, true},
        {GX_GEQUAL, -10, false}, {GX_ALWAYS, -80, true},
    };
    for (const Case& c : cases) {
        Clear(GXColor{0, 0, 0, 255});
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        Rect(10, 10, 50, 50, -50, 255, 0, 0);
        GXSetZMode(GX_TRUE, c.func, GX_TRUE);
        Rect(10, 10, 50, 50, c.z, 0, 255, 0);
        EXPECT_TRUE(Near(Pixel(30, 30), c.passes ? Rgb{0, 255, 0} : Rgb{255, 0, 0})) << "function " << c.func;
    }
}

TEST_F(GxTest, DepthMapsViewportRangeAndHonoursWriteOff) {
    Clear(GXColor{0, 0, 0, 255}, 0x123456);
    // Orthographic z = -n maps to the viewport's near, z = -f to its far.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    Rect(0, 0, 10, 10, 0, 255, 255, 255);
    Rect(10, 0, 20, 10, -100, 255, 255, 255);
    Rect(20, 0, 30, 10, -50, 255, 255, 255);
    EXPECT_EQ(Depth(5, 5), 0u);
    EXPECT_EQ(Depth(15, 5), 0xFFFFFFu);
    EXPECT_NEAR(static_cast<double>(Depth(25, 5)), 0x800000, 2);
    // Update off: the test still applies, the depth stays.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
    Rect(0, 20, 10, 30, -30, 0, 255, 0);
    EXPECT_EQ(Depth(5, 25), 0x123456u);
    EXPECT_TRUE(Near(Pixel(5, 25), {0, 255, 0}));
    // Compare off: no test and no write.
    GXSetZMode(GX_FALSE, GX_NEVER, GX_TRUE);
    Rect(0, 0, 10, 10, -60, 0, 0, 255);
    EXPECT_TRUE(Near(Pixel(5, 5), {0, 0, 255}));
    EXPECT_EQ(Depth(5, 5), 0u);
    // A viewport depth range of 0.25 .. 0.75.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetViewport(0, 0, 640, 480, 0.25f, 0.75f);
    Rect(40, 0, 50, 10, 0, 255, 255, 255);
    Rect(50, 0, 60, 10, -100, 255, 255, 255);
    EXPECT_NEAR(static_cast<double>(Depth(45, 5)), 0.25 * 0xFFFFFF, 2);
    EXPECT_NEAR(static_cast<double>(Depth(55, 5)), 0.75 * 0xFFFFFF, 2);
}

// ---- Culling -----------------------------------------------------------------------------------------

TEST_F(GxTest, CullModesUseClockwiseFrontFaces) {
    // Screen-clockwise (y down) is the front face.
    const std::vector<V> cw = {{10, 10, -10, 255, 255, 255, 255}, {50, 10, -10, 255, 255, 255, 255}, {10, 50, -10, 255, 255, 255, 255}};
    const std::vector<V> ccw = {{110, 10, -10, 255, 255, 255, 255}, {110, 50, -10, 255, 255, 255, 255}, {150, 10, -10, 255, 255, 255, 255}};
    struct Case {
        GXCullMode mode;
        bool frontDrawn, backDrawn;
    };
    const Case cases[] = {{GX_CULL_NONE, true, true}, {GX_CULL_FRONT, false, true}, {GX_CULL_BACK, true, false}, {GX_CULL_ALL, false, false}};
    for (const Case& c : cases) {
        Clear(GXColor{0, 0, 0, 255});
        GXSetCullMode(c.mode);
        GXCullMode got;
        GXGetCullMode(&got);
        EXPECT_EQ(got, c.mode);
        Draw(GX_TRIANGLES, cw);
        Draw(GX_TRIANGLES, ccw);
        EXPECT_EQ(Pixel(20, 20).r, c.frontDrawn ? 255 : 0) << "mode " << c.mode;
        EXPECT_EQ(Pixel(120, 20).r, c.backDrawn ? 255 : 0) << "mode " << c.mode;
        // Lines are never culled.
        Draw(GX_LINES, {{10, 100.5f, -10, 0, 255, 0, 255}, {60, 100.5f, -10, 0, 255, 0, 255}});
        EXPECT_EQ(Pixel(30, 100).g, 255) << "mode " << c.mode;
    }
}

// ---- Fill rule and coverage --------------------------------------------------------------------------

TEST_F(GxTest, AdjacentTrianglesCoverEveryPixelOnce) {
    // Additive blending shows double coverage; the shared diagonal of a quad and the shared edge
    // of two quads must be drawn exactly once.
    Clear(GXColor{0, 0, 0, 255});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    Rect(10.3f, 10.7f, 70.2f, 50.1f, -10, 100, 0, 0);
    Rect(70.2f, 10.7f, 120.9f, 50.1f, -10, 100, 0, 0);
    int covered = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 130; ++x) {
            const int r = Pixel(x, y).r;
            EXPECT_TRUE(r == 0 || r == 100) << x << "," << y;
            covered += r == 100;
        }
    // Pixel centres inside [10.3, 120.9) x [10.7, 50.1): columns 10..120, rows 11..49.
    EXPECT_EQ(covered, 111 * 39);
}

// Clears to black, then draws a red triangle of corners (x[i], y[i]) and the triangles `more`.
void ClearAndDrawRed(const float (&x)[3], const float (&y)[3], std::vector<V> more = {}) {
    Clear(GXColor{0, 0, 0, 255});
    std::vector<V> vs = {{x[0], y[0], -10, 255, 0, 0, 255}, {x[1], y[1], -10, 255, 0, 0, 255},
                         {x[2], y[2], -10, 255, 0, 0, 255}};
    vs.insert(vs.end(), more.begin(), more.end());
    Draw(GX_TRIANGLES, vs);
}

// Triangles smaller than a pixel draw the pixel whose centre (10.5, 10.5) they cover, by the
// top-left rule, and nothing else; each is drawn with a larger one so that both are set up
// together, on one thread and on all.
TEST_F(GxTest, TinyTrianglesDrawThePixelCentresTheyCover) {
    struct Case {
        const char* what;
        float x[3], y[3];
        bool drawn;
    };
    const Case cases[] = {
        {"a corner on the centre, its edges top and left", {10.5f, 11.2f, 10.5f}, {10.5f, 10.5f, 11.2f}, true},
        {"a corner on the centre, its edges bottom and right", {10.5f, 9.8f, 10.5f}, {10.5f, 10.5f, 9.8f}, false},
        {"between four centres", {10.6f, 11.4f, 10.6f}, {10.6f, 10.6f, 11.4f}, false},
        {"its box takes in the centre, its long edge passes it", {10.0f, 10.9f, 10.0f}, {10.0f, 10.0f, 10.9f}, false},
        {"a sliver across the centre", {10.4f, 10.6f, 10.5f}, {10.0f, 10.0f, 11.0f}, true},
        {"a sliver beside the centre", {10.55f, 10.7f, 10.6f}, {10.0f, 10.0f, 11.0f}, false},
    };
    for (int threads : {1, 0}) {
        GXHostSetThreads(threads);
        for (const Case& c : cases) {
            ClearAndDrawRed(c.x, c.y, {{100, 100, -10, 0, 255, 0, 255},
                                       {120, 100, -10, 0, 255, 0, 255},
                                       {100, 120, -10, 0, 255, 0, 255}});
            EXPECT_EQ(Pixel(10, 10).r, c.drawn ? 255 : 0) << c.what << ", threads " << threads;
            for (const auto& p : {std::pair<int, int>{9, 10}, {11, 10}, {10, 9}, {10, 11}, {11, 11}, {9, 9}})
                EXPECT_EQ(Pixel(p.first, p.second).r, 0) << c.what << " at " << p.first << "," << p.second;
            EXPECT_EQ(Pixel(105, 105).g, 255) << c.what;
        }
    }
}

// Tiny triangles set up many at a time after a drawn one of the same state, in lists and in strips
// (whose every other triangle is wound the other way): a copy covering the centre (10.5, 10.5)
// draws that pixel in its own colour and nothing else; one covering no centre draws nothing.
TEST_F(GxTest, TinyTrianglesAmongManyDrawThePixelCentresTheyCover) {
    struct Case {
        const char* what;
        GXPrimitive prim;
        std::vector<std::pair<float, float>> corners;
        bool drawn;
    };
    const Case cases[] = {
        {"list, a corner on the centre", GX_TRIANGLES, {{10.5f, 10.5f}, {11.2f, 10.5f}, {10.5f, 11.2f}}, true},
        {"list, between four centres", GX_TRIANGLES, {{10.6f, 10.6f}, {11.4f, 10.6f}, {10.6f, 11.4f}}, false},
        {"list, its box takes in the centre", GX_TRIANGLES, {{10.0f, 10.0f}, {10.9f, 10.0f}, {10.0f, 10.9f}}, false},
        {"strip, the second covering", GX_TRIANGLESTRIP,
         {{10.6f, 10.6f}, {11.4f, 10.6f}, {10.6f, 11.4f}, {10.2f, 10.2f}}, true},
        {"strip, the first covering", GX_TRIANGLESTRIP,
         {{10.2f, 10.2f}, {10.6f, 11.4f}, {11.4f, 10.6f}, {11.4f, 11.4f}}, true},
        {"strip, neither covering", GX_TRIANGLESTRIP,
         {{10.6f, 10.6f}, {11.4f, 10.6f}, {10.6f, 11.4f}, {11.4f, 11.4f}}, false},
    };
    constexpr int kCopies = 200;  // enough for set-up in parts on several threads
    auto offset = [](int i) { return std::pair<int, int>{4 * (i % 100), 4 * (i / 100)}; };
    for (int threads : {1, 4}) {
        GXHostSetThreads(threads);
        for (const Case& c : cases) {
            Clear(GXColor{0, 0, 0, 255});
            const std::vector<V> green = {
                {100, 100, -10, 0, 255, 0, 255}, {120, 100, -10, 0, 255, 0, 255}, {100, 120, -10, 0, 255, 0, 255}};
            std::vector<V> list = green;
            if (c.prim != GX_TRIANGLES) Draw(GX_TRIANGLES, green);
            for (int i = 0; i < kCopies; ++i) {
                std::vector<V> copy;
                for (const auto& p : c.corners)
                    copy.push_back({p.first + static_cast<float>(offset(i).first),
                                    p.second + static_cast<float>(offset(i).second), -10, 255, 0,
                                    static_cast<u8>(i), 255});
                if (c.prim == GX_TRIANGLES) list.insert(list.end(), copy.begin(), copy.end());
                else Draw(c.prim, copy);
            }
            if (c.prim == GX_TRIANGLES) Draw(GX_TRIANGLES, list);
            EXPECT_EQ(Pixel(105, 105).g, 255) << c.what << ", threads " << threads;
            for (int i = 0; i < kCopies; ++i) {
                const int x = 10 + offset(i).first, y = 10 + offset(i).second;
                const Rgb at = Pixel(x, y);
                if (c.drawn)
                    EXPECT_TRUE(at.r == 255 && at.g == 0 && at.b == i)
                        << c.what << ", copy " << i << ", threads " << threads << ": " << at.r << "," << at.g << "," << at.b;
                else EXPECT_EQ(at.r, 0) << c.what << ", copy " << i << ", threads " << threads;
                for (const auto& p : {std::pair<int, int>{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, -1}})
                    EXPECT_EQ(Pixel(x + p.first, y + p.second).r, 0) << c.what << ", copy " << i << " at " << p.first
                                                                     << "," << p.second << ", threads " << threads;
            }
        }
    }
}

// A sliver whose box is a row of pixels (nine or ten) covers the centres at its far end alone,
// and one whose box is several rows covers a centre of its last row alone: each is drawn there.
TEST_F(GxTest, SliversDrawTheCentresAtTheFarEndOfTheirBoxes) {
    struct Case {
        const char* what;
        float x[3], y[3];
        int px, py;
    };
    const Case cases[] = {
        {"along a row", {10.0f, 17.6f, 17.6f}, {10.0f, 10.4f, 10.6f}, 17, 10},
        {"along a row one longer", {10.0f, 18.6f, 18.6f}, {10.0f, 10.4f, 10.6f}, 18, 10},
        {"down a column", {10.0f, 10.6f, 10.4f}, {10.0f, 17.6f, 17.6f}, 10, 17},
    };
    for (int threads : {1, 0}) {
        GXHostSetThreads(threads);
        for (const Case& c : cases) {
            ClearAndDrawRed(c.x, c.y);
            EXPECT_EQ(Pixel(c.px, c.py).r, 255) << c.what << ", threads " << threads;
            EXPECT_EQ(Pixel(10, 10).r, 0) << c.what << ", threads " << threads;
        }
    }
}

// ---- Scissor and viewport ------------------------------------------------------------------------------

TEST_F(GxTest, ScissorAndViewportPlaceThePicture) {
    Clear(GXColor{0, 0, 0, 255});
    GXSetScissor(100, 50, 20, 10);
    Rect(0, 0, 640, 480, -10, 255, 0, 0);
    EXPECT_EQ(Pixel(100, 50).r, 255);
    EXPECT_EQ(Pixel(119, 59).r, 255);
    EXPECT_EQ(Pixel(99, 55).r, 0);
    EXPECT_EQ(Pixel(120, 55).r, 0);
    EXPECT_EQ(Pixel(110, 49).r, 0);
    EXPECT_EQ(Pixel(110, 60).r, 0);
    u32 l, t, w, h;
    GXGetScissor(&l, &t, &w, &h);
    EXPECT_EQ(l, 100u);
    EXPECT_EQ(h, 10u);
    // The box offset moves the scissor box and the picture together.
    GXSetScissorBoxOffset(100, 50);
    Rect(100, 50, 110, 55, -10, 0, 255, 0);
    EXPECT_EQ(Pixel(5, 2).g, 255);
    EXPECT_EQ(Pixel(105, 52).g, 0);
    GXSetScissorBoxOffset(0, 0);
    // A viewport in the lower right quarter maps the whole orthographic range into it.
    GXSetScissor(0, 0, 640, 480);
    Clear(GXColor{0, 0, 0, 255});
    GXSetViewport(320, 240, 320, 240, 0, 1);
    Rect(0, 0, 640, 480, -10, 0, 0, 255);
    EXPECT_EQ(Pixel(319, 239).b, 0);
    EXPECT_EQ(Pixel(320, 240).b, 255);
    EXPECT_EQ(Pixel(639, 479).b, 255);
    f32 vp[6];
    GXGetViewportv(vp);
    EXPECT_EQ(vp[0], 320.0f);
    EXPECT_EQ(vp[3], 240.0f);
    // Jitter for field 0 moves the viewport up by half a line.
    GXSetViewportJitter(0, 10, 640, 480, 0, 1, 0);
    GXGetViewportv(vp);
    EXPECT_EQ(vp[1], 9.5f);
}

// ---- Update masks and pixel formats --------------------------------------------------------------------

TEST_F(GxTest, ColourAndAlphaUpdateMasks) {
    Clear(GXColor{10, 20, 30, 255}, 0xFFFFFF);
    GXSetColorUpdate(GX_FALSE);
    Rect(0, 0, 10, 10, -50, 255, 255, 255);
    EXPECT_TRUE(Near(Pixel(5, 5), {10, 20, 30}, 0));
    EXPECT_NEAR(static_cast<double>(Depth(5, 5)), 0x800000, 2);  // depth still written
    GXSetColorUpdate(GX_TRUE);
    // RGB8: no alpha kept, reads as 255.
    Rect(0, 0, 10, 10, -10, 200, 100, 50, 7);
    u32 c;
    GXPeekARGB(5, 5, &c);
    EXPECT_EQ(c, 0xFFC86432u);
    // RGBA6: 6 bits a channel, alpha kept when its update is on.
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    Rect(20, 0, 30, 10, -10, 200, 100, 50, 130);
    GXPeekARGB(25, 5, &c);
    EXPECT_EQ(c, 0x82CB6530u);
    GXSetAlphaUpdate(GX_FALSE);
    Rect(20, 0, 30, 10, -10, 0, 0, 0, 255);
    GXPeekARGB(25, 5, &c);
    EXPECT_EQ(c, 0x82000000u);
    // Destination alpha replaces the written alpha.
    GXSetAlphaUpdate(GX_TRUE);
    GXSetDstAlpha(GX_TRUE, 0x40);
    Rect(20, 0, 30, 10, -10, 0, 0, 0, 255);
    GXPeekARGB(25, 5, &c);
    EXPECT_EQ(c >> 24, 0x41u);
    // RGB565: 5/6/5 bits.
    GXSetDstAlpha(GX_FALSE, 0);
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    Rect(40, 0, 50, 10, -10, 200, 101, 50);
    GXPeekARGB(45, 5, &c);
    EXPECT_EQ(c, 0xFFCE6531u);
}

// ---- Blending ------------------------------------------------------------------------------------------

TEST_F(GxTest, BlendFactorsAndModes) {
    const int sr = 200, sg = 100, sb = 40, sa = 64;  // source
    const int dr = 60, dg = 120, db = 240;           // destination (alpha reads 255)
    auto f = [&](int factor, bool isSrc, int s, int d, int& out) {
        switch (factor) {
            case GX_BL_ZERO: out = 0; break;
            case GX_BL_ONE: out = 255; break;
            case GX_BL_SRCCLR: out = isSrc ? d : s; break;
            case GX_BL_INVSRCCLR: out = 255 - (isSrc ? d : s); break;
            case GX_BL_SRCALPHA: out = sa; break;
            case GX_BL_INVSRCALPHA: out = 255 - sa; break;
            case GX_BL_DSTALPHA: out = 255; break;
            default: out = 0; break;
        }
    };
    const int srcs[] = {GX_BL_ZERO, GX_BL_ONE, GX_BL_DSTCLR, GX_BL_INVDSTCLR, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA};
    const int dsts[] = {GX_BL_ZERO, GX_BL_ONE, GX_BL_SRCCLR, GX_BL_INVSRCCLR, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA};
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    for (int s : srcs)
        for (int d : dsts) {
            GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
            Rect(0, 0, 8, 8, -10, dr, dg, db);
            GXSetBlendMode(GX_BM_BLEND, static_cast<GXBlendFactor>(s), static_cast<GXBlendFactor>(d), GX_LO_NOOP);
            Rect(0, 0, 8, 8, -10, sr, sg, sb, sa);
            const int src[3] = {sr, sg, sb}, dst[3] = {dr, dg, db};
            int want[3];
            for (int c = 0; c < 3; ++c) {
                int fs, fd;
                f(s, true, src[c], dst[c], fs);
                f(d, false, src[c], dst[c], fd);
                want[c] = std::min(255, (src[c] * fs + dst[c] * fd + 127) / 255);
            }
            EXPECT_TRUE(Near(Pixel(4, 4), {want[0], want[1], want[2]})) << "factors " << s << "," << d;
        }
    // Subtract: destination minus source, factors ignored.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    Rect(0, 0, 8, 8, -10, dr, dg, db);
    GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO, GX_LO_NOOP);
    Rect(0, 0, 8, 8, -10, sr, sg, sb, sa);
    EXPECT_TRUE(Near(Pixel(4, 4), {0, 20, 200}, 0));
    // Logic operations on the bits.
    struct LogicCase {
        GXLogicOp op;
        int (*fn)(int, int);
    };
    const LogicCase ops[] = {
        {GX_LO_CLEAR, [](int, int) { return 0; }},          {GX_LO_AND, [](int s, int d) { return s & d; }},
        {GX_LO_REVAND, [](int s, int d) { return s & ~d & 255; }}, {GX_LO_COPY, [](int s, int) { return s; }},
        {GX_LO_INVAND, [](int s, int d) { return ~s & d & 255; }}, {GX_LO_NOOP, [](int, int d) { return d; }},
        {GX_LO_XOR, [](int s, int d) { return s ^ d; }},     {GX_LO_OR, [](int s, int d) { return s | d; }},
        {GX_LO_NOR, [](int s, int d) { return ~(s | d) & 255; }}, {GX_LO_EQUIV, [](int s, int d) { return ~(s ^ d) & 255; }},
        {GX_LO_INV, [](int, int d) { return ~d & 255; }},    {GX_LO_REVOR, [](int s, int d) { return (s | ~d) & 255; }},
        {GX_LO_INVCOPY, [](int s, int) { return ~s & 255; }}, {GX_LO_INVOR, [](int s, int d) { return (~s | d) & 255; }},
        {GX_LO_NAND, [](int s, int d) { return ~(s & d) & 255; }}, {GX_LO_SET, [](int, int) { return 255; }},
    };
    for (const LogicCase& lc : ops) {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        Rect(0, 0, 8, 8, -10, dr, dg, db);
        GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, lc.op);
        Rect(0, 0, 8, 8, -10, sr, sg, sb, sa);
        EXPECT_TRUE(Near(Pixel(4, 4), {lc.fn(sr, dr), lc.fn(sg, dg), lc.fn(sb, db)}, 0)) << "op " << lc.op;
    }
}

TEST_F(GxTest, BlendIsExactOverEveryPairOfBytes) {
    // A source and a destination gradient over 256 x 256 pixels meet every pair of red (and many
    // of green and blue) values; each is read back as drawn, then the source at a constant alpha
    // blended over the destination gives the formula to the bit with every instruction set. The
    // factor pairs the content uses most have loops of their own; the last case takes the general one.
    struct Case {
        GXBlendFactor src, dst;
        int alpha;
    };
    const Case cases[] = {{GX_BL_ONE, GX_BL_ZERO, 77},          {GX_BL_ONE, GX_BL_ONE, 77},
                          {GX_BL_DSTCLR, GX_BL_ZERO, 77},       {GX_BL_ZERO, GX_BL_SRCCLR, 77},
                          {GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0}, {GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 1},
                          {GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 128}, {GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 255},
                          {GX_BL_INVDSTCLR, GX_BL_SRCALPHA, 200}};
    constexpr int kSize = 256;
    auto source = [](u8 a) {
        Draw(GX_QUADS, {{0, 0, -10, 0, 0, 255, a}, {kSize, 0, -10, 255, 0, 0, a},
                        {kSize, kSize, -10, 255, 255, 0, a}, {0, kSize, -10, 0, 255, 255, a}});
    };
    auto destination = [] {
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        Draw(GX_QUADS, {{0, 0, -10, 0, 255, 40, 255}, {kSize, 0, -10, 0, 0, 255, 255},
                        {kSize, kSize, -10, 255, 0, 0, 255}, {0, kSize, -10, 255, 255, 200, 255}});
    };
    // The factor for channel values s and d (source alpha sa; the EFB's alpha reads 255).
    auto factor = [](int f, bool isSrc, int s, int d, int sa) {
        switch (f) {
            case GX_BL_ZERO: return 0;
            case GX_BL_ONE: return 255;
            case GX_BL_SRCCLR: return isSrc ? d : s;
            case GX_BL_INVSRCCLR: return 255 - (isSrc ? d : s);
            case GX_BL_SRCALPHA: return sa;
            case GX_BL_INVSRCALPHA: return 255 - sa;
            case GX_BL_DSTALPHA: return 255;
            default: return 0;
        }
    };
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    source(255);
    const std::vector<uint8_t> src = ReadFrame(kSize, kSize);
    destination();
    const std::vector<uint8_t> dst = ReadFrame(kSize, kSize);
    for (int simd : {1, 2, 3}) {
        GXHostSetSimd(simd);
        for (const Case& c : cases) {
            destination();
            GXSetBlendMode(GX_BM_BLEND, c.src, c.dst, GX_LO_NOOP);
            source(static_cast<u8>(c.alpha));
            const std::vector<uint8_t> got = ReadFrame(kSize, kSize);
            int wrong = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                if (i % 4 == 3) continue;
                const int s = src[i], d = dst[i];
                const int want = std::min(
                    255, (s * factor(c.src, true, s, d, c.alpha) + d * factor(c.dst, false, s, d, c.alpha) + 127) / 255);
                if (got[i] != want && wrong++ == 0)
                    ADD_FAILURE() << "factors " << c.src << "," << c.dst << " alpha " << c.alpha << " simd " << simd
                                  << ": source " << s << " over " << d << " gave " << int(got[i]) << ", not " << want;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    GXHostSetSimd(0);
}

// ---- Alpha compare -------------------------------------------------------------------------------------

TEST_F(GxTest, AlphaCompareInBothDepthOrders) {
    struct Case {
        GXCompare c0;
        u8 r0;
        GXAlphaOp op;
        GXCompare c1;
        u8 r1;
        int alpha;
        bool passes;
    };
    const Case cases[] = {
        {GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0, 120, true}, {GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0, 80, false},
        {GX_GEQUAL, 127, GX_AOP_AND, GX_LESS, 200, 127, true},  {GX_GEQUAL, 127, GX_AOP_AND, GX_LESS, 200, 220, false},
        {GX_LESS, 10, GX_AOP_OR, GX_GREATER, 250, 5, true},     {GX_LESS, 10, GX_AOP_OR, GX_GREATER, 250, 100, false},
        {GX_EQUAL, 50, GX_AOP_XOR, GX_EQUAL, 50, 50, false},    {GX_EQUAL, 50, GX_AOP_XOR, GX_NEVER, 0, 50, true},
        {GX_EQUAL, 50, GX_AOP_XNOR, GX_EQUAL, 50, 50, true},    {GX_NEQUAL, 50, GX_AOP_XNOR, GX_NEVER, 0, 50, true},
    };
    for (GXBool before : {GX_TRUE, GX_FALSE}) {
        for (const Case& c : cases) {
            Clear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
            GXSetZCompLoc(before);
            GXSetAlphaCompare(c.c0, c.r0, c.op, c.c1, c.r1);
            Rect(0, 0, 8, 8, -50, 255, 255, 255, static_cast<uint8_t>(c.alpha));
            EXPECT_EQ(Pixel(4, 4).r, c.passes ? 255 : 0) << "alpha " << c.alpha << " before " << int(before);
            // A rejected pixel has written its depth when the compare runs before texturing.
            const bool zWritten = c.passes || before;
            EXPECT_EQ(Depth(4, 4) != 0xFFFFFFu, zWritten) << "alpha " << c.alpha << " before " << int(before);
        }
    }
}

// ---- Projection and clipping ---------------------------------------------------------------------------

TEST_F(GxTest, ProjectionKeepsTheHardwareElements) {
    Mtx44 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = static_cast<float>(10 * i + j + 1);
    f32 p[7];
    GXSetProjection(m, GX_PERSPECTIVE);
    GXGetProjectionv(p);
    const f32 persp[7] = {0, 1, 3, 12, 13, 23, 24};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i], persp[i]) << i;
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    GXGetProjectionv(p);
    const f32 ortho[7] = {1, 1, 4, 12, 14, 23, 24};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i], ortho[i]) << i;
    GXSetProjectionv(persp);
    GXGetProjectionv(p);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p[i], persp[i]) << i;
}

TEST_F(GxTest, IdentityPerspectiveDrawsTwoDimensionalVertices) {
    // An identity handed over as perspective with z = -1 gives w = 1: positions are NDC.
    Mtx44 id;
    PSMTX44Identity(id);
    GXSetProjection(id, GX_PERSPECTIVE);
    Clear(GXColor{0, 0, 0, 255});
    Rect(-0.5f, 0.5f, 0.5f, -0.5f, -1, 255, 255, 255);
    EXPECT_EQ(Pixel(320, 240).r, 255);
    EXPECT_EQ(Pixel(161, 121).r, 255);
    EXPECT_EQ(Pixel(150, 240).r, 0);
    EXPECT_EQ(Depth(320, 240), 0u);
}

TEST_F(GxTest, NearAndFarPlanesClip) {
    Mtx44 p;
    C_MTXFrustum(p, 1, -1, -1, 1, 1, 10);
    GXSetProjection(p, GX_PERSPECTIVE);
    Clear(GXColor{0, 0, 0, 255});
    // A floor quad from behind the eye to beyond the far plane: the clipped part shows, with
    // depth growing towards the horizon and nothing beyond far.
    Draw(GX_QUADS, {{-1, -1, 5, 255, 255, 255, 255}, {1, -1, 5, 255, 255, 255, 255},
                    {1, -1, -100, 255, 255, 255, 255}, {-1, -1, -100, 255, 255, 255, 255}});
    EXPECT_EQ(Pixel(320, 479).r, 255);
    EXPECT_EQ(Pixel(320, 300).r, 255);
    EXPECT_EQ(Pixel(320, 266).r, 255);  // the far plane (eye depth 10) lies at y = 240 + 24
    EXPECT_EQ(Pixel(320, 262).r, 0);
    EXPECT_EQ(Pixel(320, 200).r, 0);
    EXPECT_LT(Depth(320, 470), Depth(320, 300));
    // With clipping off, nothing behind the eye is drawn and the far part is not cut.
    GXSetClipMode(GX_CLIP_DISABLE);
    Clear(GXColor{0, 0, 0, 255});
    Draw(GX_QUADS, {{-1, -1, 5, 255, 255, 255, 255}, {1, -1, 5, 255, 255, 255, 255},
                    {1, -1, -100, 255, 255, 255, 255}, {-1, -1, -100, 255, 255, 255, 255}});
    EXPECT_EQ(Pixel(320, 245).r, 255);
    EXPECT_EQ(Depth(320, 245), 0xFFFFFFu);
}

// ---- Vertex formats and arrays -------------------------------------------------------------------------

TEST_F(GxTest, VertexFormatsDecodeEveryComponentType) {
    struct Case {
        GXCompType type;
        u8 frac;
        void (*emit)();
    };
    // Each writes the position (40, 20, -10) in its own type.
    const Case cases[] = {
        {GX_F32, 0, [] { GXPosition3f32(40, 20, -10); }},
        {GX_S16, 3, [] { GXPosition3s16(40 * 8, 20 * 8, -10 * 8); }},
        {GX_U16, 0, [] { GXPosition3u16(40, 20, 0); }},
        {GX_S8, 1, [] { GXPosition3s8(80, 40, -20); }},
        {GX_U8, 0, [] { GXPosition3u8(40, 20, 0); }},
    };
    for (const Case& c : cases) {
        Clear(GXColor{0, 0, 0, 255});
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, c.type, c.frac);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetPointSize(60, 0);
        GXBegin(GX_POINTS, GX_VTXFMT3, 1);
        c.emit();
        GXColor4u8(0, 255, 0, 255);
        GXEnd();
        EXPECT_EQ(Pixel(40, 20).g, 255) << "type " << c.type;
        EXPECT_EQ(Pixel(46, 26).g, 0) << "type " << c.type;
    }
    // Colour formats.
    struct ColorCase {
        GXCompType type;
        void (*emit)();
        Rgb want;
    };
    const ColorCase colors[] = {
        {GX_RGB565, [] { GXColor1u16(0xF81F); }, {255, 0, 255}},
        {GX_RGB8, [] { GXColor3u8(1, 2, 3); }, {1, 2, 3}},
        {GX_RGBX8, [] { GXColor4u8(4, 5, 6, 0); }, {4, 5, 6}},
        {GX_RGBA4, [] { GXColor1u16(0x1234); }, {17, 34, 51}},
        {GX_RGBA8, [] { GXColor1u32(0x0A141EFF); }, {10, 20, 30}},
    };
    for (const ColorCase& c : colors) {
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XY, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, c.type, 0);
        GXBegin(GX_POINTS, GX_VTXFMT3, 1);
        GXPosition2f32(100, 100);
        c.emit();
        GXEnd();
        EXPECT_TRUE(Near(Pixel(100, 100), c.want, 0)) << "colour type " << c.type;
    }
}

TEST_F(GxTest, MatrixIndexSelectsThePositionMatrix) {
    Mtx m;
    PSMTXTrans(m, 100, 0, 0);
    GXLoadPosMtxImm(m, GX_PNMTX2);
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    Clear(GXColor{0, 0, 0, 255});
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
    const u8 ids[2] = {GX_PNMTX0, GX_PNMTX2};
    for (u8 id : ids) {
        const float pts[3][2] = {{10, 10}, {50, 10}, {10, 50}};
        for (const auto& p : pts) {
            GXMatrixIndex1u8(id);
            GXPosition3f32(p[0], p[1], -10);
            GXColor4u8(255, 255, 255, 255);
        }
    }
    GXEnd();
    EXPECT_EQ(Pixel(20, 20).r, 255);
    EXPECT_EQ(Pixel(120, 20).r, 255);
    EXPECT_EQ(Pixel(70, 20).r, 0);
}

TEST_F(GxTest, IndexedFetchesOutsideTheArrayReadZeros) {
    const float pos[3][3] = {{10, 10, -10}, {50, 10, -10}, {10, 50, -10}};
    const u8 col[4] = {255, 255, 255, 255};
    IndexedPositionsAndColours(pos, sizeof pos, col, sizeof col);
    Clear(GXColor{0, 0, 0, 255});
    const u32 before = GXHostBadFetchCount();
    GXBegin(GX_TRIANGLES, GX_VTXFMT1, 3);
    GXPosition1x16(0);
    GXColor1x8(0);
    GXPosition1x16(1);
    GXColor1x8(200);  // beyond the colour array
    GXPosition1x16(60000);  // beyond the position array: the origin
    GXColor1x8(0);
    GXEnd();
    EXPECT_EQ(GXHostBadFetchCount() - before, 2u);
    EXPECT_GT(Pixel(30, 8).r, 0);  // triangle (10,10) (50,10) (0,0) drawn
}

// Set-up on one thread decodes positions alone for culling and whole vertices for the triangles
// that draw; with a vertex observer every vertex is decoded whole. Both find the same positions,
// position matrices and bad fetches, whatever the arrays look like.
TEST_F(GxTest, PositionsDecodedAloneMatchWholeVertices) {
    static float pos[64][3];
    static s16 pos16[64][3];
    static float nrm[16][3];
    static u8 col[8][4];
    for (int i = 0; i < 64; ++i) {
        const float x = static_cast<float>(40 + (i % 8) * 70), y = static_cast<float>(30 + (i / 8) * 55);
        pos[i][0] = x, pos[i][1] = y, pos[i][2] = static_cast<float>(-10 - i % 5);
        pos16[i][0] = static_cast<s16>(x * 8), pos16[i][1] = static_cast<s16>(y * 8), pos16[i][2] = static_cast<s16>(-80 - i);
    }
    for (int i = 0; i < 8; ++i) col[i][0] = static_cast<u8>(30 * i), col[i][1] = 200, col[i][2] = static_cast<u8>(255 - 20 * i), col[i][3] = 255;
    struct Layout {
        const char* name;
        const void* base;
        u8 stride;
        u32 size;
        u8 type;       // GX_F32 or GX_S16 (4 fraction bits)
        bool index8;   // positions by 8-bit indices
        bool nbt3;     // normal, binormal and tangent indexed apart
        u32 colSize;
    };
    const Layout layouts[] = {
        {"whole arrays", pos, 12, sizeof pos, GX_F32, false, false, sizeof col},
        {"size unknown", pos, 12, 0, GX_F32, false, false, 0},
        {"cut inside an element", pos, 12, 12 * 40 - 4, GX_F32, false, true, 4 * 5},
        {"stride zero", pos, 0, 12, GX_F32, true, false, sizeof col},
        {"stride zero beyond the size", pos, 0, 8, GX_F32, true, true, sizeof col},
        {"16-bit positions by byte indices", pos16, 6, sizeof pos16 - 6 * 10, GX_S16, true, false, sizeof col},
        {"no position array", nullptr, 12, 0, GX_F32, false, false, sizeof col},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        std::vector<uint8_t> frames[2];
        std::vector<u32> depths[2];
        u32 bad[2] = {};
        for (int pass = 0; pass < 2; ++pass) {
            BaseState();
            Clear(GXColor{0, 0, 0, 255});
            Mtx m;
            PSMTXTrans(m, 13.5f, -7.25f, 0);
            GXLoadPosMtxImm(m, GX_PNMTX1);
            GXClearVtxDesc();
            GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
            GXSetVtxDesc(GX_VA_POS, l.index8 ? GX_INDEX8 : GX_INDEX16);
            GXSetVtxDesc(GX_VA_NRM, GX_INDEX8);
            GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, static_cast<GXCompType>(l.type), l.type == GX_S16 ? 3 : 0);
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_NRM, l.nbt3 ? GX_NRM_NBT3 : GX_NRM_XYZ, GX_F32, 0);
            GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
            GXHostSetArray(GX_VA_POS, l.base, l.stride, l.size);
            GXHostSetArray(GX_VA_NRM, nrm, 12, sizeof nrm);
            GXHostSetArray(GX_VA_CLR0, col, 4, l.colSize);
            if (pass == 1) GXHostSetVertexObserver([](void*, GXPrimitive, const GXHostVertex*, int) {}, nullptr);
            const u32 before = GXHostBadFetchCount();
            // Quads of the grid as triangles, sharing their corners, some indices beyond the arrays.
            const int quads = 49;
            GXBegin(GX_TRIANGLES, GX_VTXFMT1, static_cast<u16>(quads * 6));
            for (int q = 0; q < quads; ++q) {
                const int c = q % 7 + q / 7 * 8;
                const int corners[6] = {c, c + 1, c + 9, c, c + 9, c + 8};
                for (int k = 0; k < 6; ++k) {
                    const int i = q % 11 == 10 && k == 2 ? 200 + q : corners[k];
                    GXMatrixIndex1u8(q % 3 == 0 ? GX_PNMTX1 : GX_PNMTX0);
                    if (l.index8) GXPosition1x8(static_cast<u8>(i));
                    else GXPosition1x16(static_cast<u16>(i));
                    for (int n = 0; n < (l.nbt3 ? 3 : 1); ++n) GXNormal1x8(static_cast<u8>((i + n * 7) % 20));
                    GXColor1x8(static_cast<u8>(i % 9));
                }
            }
            GXEnd();
            GXHostSetVertexObserver(nullptr, nullptr);
            bad[pass] = GXHostBadFetchCount() - before;
            frames[pass] = ReadFrame(640, 528);
            depths[pass].resize(640 * 528);
            GXHostReadEfb(0, 0, 640, 528, nullptr, depths[pass].data());
        }
        EXPECT_GT(bad[0], 0u);
        EXPECT_EQ(bad[0], bad[1]);
        EXPECT_TRUE(frames[0] == frames[1]);
        EXPECT_TRUE(depths[0] == depths[1]);
    }
}

// ---- Small primitives set up together ------------------------------------------------------------------

// 240 overlapping strips of 8 vertices (six triangles each) at varied depths, with change(i) made
// before strip i (which may draw primitives of its own).
void DrawSmallStrips(void (*change)(int)) {
    BaseState();
    Clear(GXColor{0, 0, 64, 255});
    for (int i = 0; i < 240; ++i) {
        if (change) change(i);
        const float x = static_cast<float>(8 + (i % 24) * 26), y = static_cast<float>(8 + (i / 24) * 46);
        std::vector<V> vs;
        for (int k = 0; k < 8; ++k)
            vs.push_back({x + (k / 2) * 12.0f + (k & 1) * 5.0f, y + (k & 1) * 60.0f,
                          -static_cast<float>((i * 7 + k * 13) % 90) - 1.0f, static_cast<u8>(i * 37),
                          static_cast<u8>(k * 30), static_cast<u8>(255 - i), static_cast<u8>(100 + k * 20)});
        Draw(GX_TRIANGLESTRIP, vs);
    }
}

TEST_F(GxTest, SmallPrimitivesOnManyThreadsDrawAsOnOne) {
    struct Change {
        const char* name;
        void (*apply)(int strip);
    };
    const Change changes[] = {
        {"nothing", nullptr},
        {"position matrix", [](int i) {
             Mtx m;
             PSMTXTrans(m, static_cast<f32>(i % 3) * 2.5f, static_cast<f32>(i % 2), 0);
             GXLoadPosMtxImm(m, GX_PNMTX0);
         }},
        {"viewport", [](int i) { GXSetViewport(static_cast<f32>(i % 4), 0, 640, 480, 0, 1); }},
        {"cull mode", [](int i) { GXSetCullMode(i % 3 == 1 ? GX_CULL_BACK : (i % 3 == 2 ? GX_CULL_FRONT : GX_CULL_NONE)); }},
        {"scissor", [](int i) { GXSetScissor(static_cast<u32>(i % 5) * 20, 0, 500, 400); }},
        {"blending", [](int i) {
             if (i % 3 == 0) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
             else GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
         }},
        {"depth and projection", [](int i) {
             Mtx44 p;
             C_MTXOrtho(p, 0, 480, 0, 640, 0, i % 2 ? 100.0f : 120.0f);
             GXSetProjection(p, GX_ORTHOGRAPHIC);
             GXSetZMode(GX_TRUE, i % 4 == 3 ? GX_GEQUAL : GX_LEQUAL, GX_TRUE);
         }},
        {"large strips between them", [](int i) {
             if (i % 48 != 20) return;
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
             std::vector<V> vs;
             for (int k = 0; k < 600; ++k) {
                 const float y = (k & 1) ? 400.0f : 60.0f + static_cast<float>(i), z = -static_cast<float>(k % 50) - 20;
                 vs.push_back({static_cast<float>(k) * 1.07f, y, z, static_cast<u8>(k), static_cast<u8>(i * 5), 90, 160});
             }
             Draw(GX_TRIANGLESTRIP, vs);
             GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
         }},
        {"texture rewritten", [](int i) {
             // An 8 x 4 intensity texture over every strip, rewritten in place every fifth strip.
             alignas(32) static u8 texels[32];
             if (i == 0) {
                 GXSetNumTexGens(1);
                 Mtx m;
                 PSMTXScale(m, 1.0f / 40, 1.0f / 40, 1);
                 GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
                 GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX0);
                 GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
                 GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
             }
             if (i % 5 != 0) return;
             for (int k = 0; k < 32; ++k) texels[k] = static_cast<u8>(i * 11 + k * 29);
             GXTexObj obj;
             GXInitTexObj(&obj, texels, 8, 4, GX_TF_I8, GX_REPEAT, GX_REPEAT, GX_FALSE);
             GXLoadTexObj(&obj, GX_TEXMAP0);
             GXInvalidateTexAll();
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> frames[2];
        std::vector<u32> depths[2];
        for (int pass = 0; pass < 2; ++pass) {
            GXHostSetThreads(pass == 0 ? 1 : 4);
            DrawSmallStrips(c.apply);
            frames[pass] = ReadFrame(640, 528);
            depths[pass].resize(640 * 528);
            GXHostReadEfb(0, 0, 640, 528, nullptr, depths[pass].data());
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        EXPECT_TRUE(depths[0] == depths[1]);
    }
}

namespace {

// Channel 0 lit by one point light over an ambient colour, the vertices' colours its material.
void LightVertexColours() {
    GXLightObj light;
    GXInitLightPos(&light, 300, 200, 400);
    GXInitLightColor(&light, GXColor{255, 240, 200, 255});
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{40, 40, 40, 255});
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
}

}  // namespace

// Small strips of indexed and direct attributes in several forms, lit from their normals: the
// vertices queued and read later give the picture of the vertices read as they are drawn.
TEST_F(GxTest, QueuedVerticesOfEveryFormDrawAsOnOne) {
    static f32 pos[64][3];
    static s16 nrm[64][3];
    static u8 clr[64][4];
    for (int i = 0; i < 64; ++i) {
        pos[i][0] = static_cast<f32>((i % 8) * 9), pos[i][1] = static_cast<f32>((i / 8) * 7), pos[i][2] = -5;
        const f32 a = static_cast<f32>(i) * 0.37f;
        nrm[i][0] = static_cast<s16>(std::sin(a) * 9000), nrm[i][1] = static_cast<s16>(std::cos(a) * 9000);
        nrm[i][2] = static_cast<s16>(12000 - i * 100);
        clr[i][0] = static_cast<u8>(i * 4), clr[i][1] = static_cast<u8>(255 - i * 3), clr[i][2] = 180, clr[i][3] = 255;
    }
    struct Form {
        const char* name;
        void (*describe)();
        void (*vertex)(int strip, int k, int index);
    };
    const Form forms[] = {
        {"index8 positions, index16 s16 normals, direct RGB565",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
             GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
             GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
             GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NRM, GX_NRM_XYZ, GX_S16, 0);
             GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
         },
         [](int i, int k, int n) {
             GXPosition1x8(static_cast<u8>(k == 9 && i % 3 == 0 ? 200 : n));  // 200: outside the array
             GXNormal1x16(static_cast<u16>((n * 5 + i) % 64));
             GXColor1u16(static_cast<u16>(i * 911 + k * 77));
         }},
        {"direct s16 positions with a fraction, matrix indices, direct normals, index8 RGBA4",
         [] {
             GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
             GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
             GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 2);
             GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0);
         },
         [](int i, int k, int n) {
             GXMatrixIndex1u8(static_cast<u8>(k % 2 ? GX_PNMTX1 : GX_PNMTX3));
             GXPosition3s16(static_cast<s16>(pos[n][0] * 4), static_cast<s16>(pos[n][1] * 4), -20);
             GXNormal3f32(0.3f, static_cast<f32>(i % 5) * 0.2f, 0.8f);
             GXColor1x8(static_cast<u8>(k == 8 && i % 3 == 0 ? 200 : (n + i) % 64));  // 200: outside the array
         }},
        {"index16 positions, normal, binormal and tangent each indexed",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
             GXSetVtxDesc(GX_VA_NBT, GX_INDEX8);
             GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
             GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NBT, GX_NRM_NBT3, GX_S16, 0);
         },
         [](int i, int k, int n) {
             GXPosition1x16(static_cast<u16>(n));
             for (int j = 0; j < 3; ++j) GXNormal1x8(static_cast<u8>((n * 3 + i + j * 17) % 64));
             GXColor1x16(static_cast<u16>(k));
         }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> frames[2];
        for (int pass = 0; pass < 2; ++pass) {
            GXHostSetThreads(pass == 0 ? 1 : 4);
            BaseState();
            Clear(GXColor{0, 0, 0, 255});
            LightVertexColours();
            Mtx m;
            PSMTXTrans(m, 3, 2, 0);
            GXLoadPosMtxImm(m, GX_PNMTX1);
            GXLoadNrmMtxImm(m, GX_PNMTX1);
            GXClearVtxDesc();
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
            GXHostSetArray(GX_VA_POS, pos, 12, sizeof pos);
            GXHostSetArray(GX_VA_NRM, nrm, 6, sizeof nrm);
            GXHostSetArray(GX_VA_CLR0, clr, 4, sizeof clr);
            GXSetCurrentMtx(GX_PNMTX3);
            f.describe();
            for (int i = 0; i < 60; ++i) {
                Mtx t;
                PSMTXTrans(t, static_cast<f32>((i % 8) * 75), static_cast<f32>((i / 8) * 60), 0);
                GXLoadPosMtxImm(t, GX_PNMTX3);
                GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT2, 10);
                for (int k = 0; k < 10; ++k) f.vertex(i, k, (k / 2) + (k & 1) * 8 + (i % 7) * 8 % 48);
                GXEnd();
            }
            frames[pass] = ReadFrame(640, 480);
        }
        EXPECT_TRUE(frames[0] == frames[1]);
    }
}

// Large lit primitives of indexed vertices that repeat, half their triangles culled and some colour
// indices outside their array: on the pool each part makes its vertices' positions and lights
// only those of triangles that draw, with the picture, the depth and the bad fetches of one thread.
TEST_F(GxTest, LargeLitPrimitivesDrawAndCountAsOnOne) {
    static f32 pos[256][3];
    static s16 nrm[64][3];
    static u8 clr[64][4];
    for (int i = 0; i < 256; ++i)
        pos[i][0] = static_cast<f32>((i % 16) * 42), pos[i][1] = static_cast<f32>((i / 16) * 31),
        pos[i][2] = static_cast<f32>(-10 - i % 5);
    for (int i = 0; i < 64; ++i) {
        const f32 a = static_cast<f32>(i) * 0.61f;
        nrm[i][0] = static_cast<s16>(std::sin(a) * 9000), nrm[i][1] = static_cast<s16>(std::cos(a) * 9000);
        nrm[i][2] = static_cast<s16>(9000 + i * 40);
        clr[i][0] = static_cast<u8>(i * 4), clr[i][1] = static_cast<u8>(255 - i * 3), clr[i][2] = 90, clr[i][3] = 255;
    }
    // Corner k of cell c (15 x 15 cells): every other cell winds the other way and is culled.
    auto corner = [](int c, int k) {
        const int x = c % 15, y = (c / 15) % 15, order[2][4] = {{0, 1, 17, 16}, {0, 16, 17, 1}};
        const int at = order[(c / 2) % 2][k];
        return static_cast<u16>(y * 16 + x + (at & 15) + (at >> 4) * 16);
    };
    struct Prim {
        GXPrimitive prim;
        int n;
        u16 (*index)(int k, u16 (*corner)(int, int));
    };
    const Prim prims[] = {
        {GX_TRIANGLES, 1800, [](int k, u16 (*c)(int, int)) { return c(k / 3, k % 3 == 2 ? 3 : k % 3); }},
        {GX_QUADS, 1800, [](int k, u16 (*c)(int, int)) { return c(k / 4, k % 4); }},
        {GX_TRIANGLESTRIP, 1800, [](int k, u16 (*)(int, int)) { return static_cast<u16>((k / 2) % 240 + (k & 1) * 16); }},
    };
    for (const Prim& p : prims) {
        SCOPED_TRACE(static_cast<int>(p.prim));
        std::vector<uint8_t> frames[2], blank;
        std::vector<u32> depths[2];
        u32 bad[2] = {0, 0};
        for (int pass = 0; pass < 2; ++pass) {
            GXHostSetThreads(pass == 0 ? 1 : 4);
            BaseState();
            Clear(GXColor{0, 0, 0, 255});
            if (pass == 0) blank = ReadFrame(640, 480);
            GXSetCullMode(GX_CULL_BACK);
            LightVertexColours();
            GXClearVtxDesc();
            GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
            GXSetVtxDesc(GX_VA_NRM, GX_INDEX8);
            GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NRM, GX_NRM_XYZ, GX_S16, 0);
            GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
            GXHostSetArray(GX_VA_POS, pos, 12, sizeof pos);
            GXHostSetArray(GX_VA_NRM, nrm, 6, sizeof nrm);
            GXHostSetArray(GX_VA_CLR0, clr, 4, sizeof clr);
            const u32 before = GXHostBadFetchCount();
            GXBegin(p.prim, GX_VTXFMT2, static_cast<u16>(p.n));
            for (int k = 0; k < p.n; ++k) {
                const u16 i = p.index(k, corner);
                GXPosition1x16(i);
                GXNormal1x8(static_cast<u8>((i * 5 + k / 97) % 64));
                GXColor1x8(static_cast<u8>(k % 37 == 5 ? 200 : i % 64));  // 200: outside the array
            }
            GXEnd();
            frames[pass] = ReadFrame(640, 480);
            depths[pass].resize(640 * 528);
            GXHostReadEfb(0, 0, 640, 528, nullptr, depths[pass].data());
            bad[pass] = GXHostBadFetchCount() - before;
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        EXPECT_TRUE(depths[0] == depths[1]);
        EXPECT_EQ(bad[0], bad[1]);
        EXPECT_GT(bad[0], 0u);
        EXPECT_FALSE(frames[0] == blank);  // some triangles face the eye
    }
}

// A large primitive whose triangles the near and far planes cut into several each: set up in parts
// on the pool, the extra triangles keep their places in order, as on one thread.
TEST_F(GxTest, LargePrimitivesCutByClippingDrawAsOnOne) {
    Mtx44 p;
    C_MTXFrustum(p, 1, -1, -1, 1, 1, 10);
    std::vector<uint8_t> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
        GXHostSetThreads(pass == 0 ? 1 : 4);
        GXSetProjection(p, GX_PERSPECTIVE);
        GXSetCullMode(GX_CULL_NONE);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        Clear(GXColor{0, 0, 0, 255});
        std::vector<V> vs;
        // Floor slivers from behind the eye to beyond the far plane.
        for (int i = 0; i < 1500; ++i) {
            const float x = -1.0f + static_cast<float>(i % 50) * 0.04f;
            const uint8_t c = static_cast<uint8_t>(i * 7);
            vs.push_back({x, -1, 5, c, 255, 0, 120});
            vs.push_back({x + 0.05f, -1, 5, 0, c, 255, 120});
            vs.push_back({x + 0.02f, -1, -100, 255, 0, c, 120});
        }
        Draw(GX_TRIANGLES, vs);
        frames[pass] = ReadFrame(640, 480);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
    EXPECT_NE(Pixel(320, 400).g, 0);
}

// Lines drawn between large primitives (set up on the pool, binned later) land over the first and
// under the second, as on one thread.
TEST_F(GxTest, LinesBetweenLargePrimitivesDrawInOrder) {
    std::vector<uint8_t> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
        GXHostSetThreads(pass == 0 ? 1 : 4);
        Clear(GXColor{0, 0, 0, 255});
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        GXSetLineWidth(24, 0);
        auto strip = [](u8 r, u8 g, float y0) {
            std::vector<V> vs;
            for (int k = 0; k < 700; ++k)
                vs.push_back({static_cast<float>(k) * 0.9f, (k & 1) ? y0 + 120.0f : y0, -10, r, g, 60, 150});
            Draw(GX_TRIANGLESTRIP, vs);
        };
        strip(255, 0, 100);
        Draw(GX_LINES, {{20, 150, -10, 0, 0, 255, 200}, {600, 170, -10, 0, 0, 255, 200}});
        strip(0, 255, 140);
        frames[pass] = ReadFrame(640, 480);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

// A tile holding far more triangles than the others is drawn in bands of rows by several threads:
// every row of it is drawn, each pixel taking its triangles in order, as on one thread.
TEST_F(GxTest, CrowdedTileDrawnInBandsAsOnOne) {
    std::vector<uint8_t> frames[3];
    const int threads[3] = {1, 3, 8};
    for (int pass = 0; pass < 3; ++pass) {
        GXHostSetThreads(threads[pass]);
        Clear(GXColor{0, 0, 64, 255});
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
        std::vector<V> vs;
        // Small overlapping triangles over all 32 rows of the tile at (64, 32).
        for (int i = 0; i < 3000; ++i) {
            const float x = 64.0f + static_cast<float>((i * 7) % 60), y = 32.0f + static_cast<float>((i * 13) % 30);
            const uint8_t c = static_cast<uint8_t>(i);
            vs.push_back({x, y, -10, c, 90, 200, 100});
            vs.push_back({x + 4, y + 2, -10, c, 90, 200, 100});
            vs.push_back({x + 1, y + 3, -10, c, 90, 200, 100});
        }
        // A few elsewhere.
        for (int i = 0; i < 20; ++i) {
            const float x = 300.0f + static_cast<float>(i * 10);
            vs.push_back({x, 200, -10, 255, 0, 0, 255});
            vs.push_back({x + 30, 220, -10, 255, 0, 0, 255});
            vs.push_back({x, 260, -10, 255, 0, 0, 255});
        }
        Draw(GX_TRIANGLES, vs);
        frames[pass] = ReadFrame(640, 480);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
    EXPECT_TRUE(frames[0] == frames[2]);
    // The tile's last rows are drawn.
    for (int y : {62, 63}) {
        bool drawn = false;
        for (int x = 64; x < 128; ++x) drawn |= !Near(Pixel(x, y), Rgb{0, 0, 64}, 0);
        EXPECT_TRUE(drawn) << "row " << y;
    }
}

// More small triangles than one batch rasterises at once (2^18) under changing raster states: every
// triangle keeps its state across the batch's end on every thread count (a batch ending within the
// set-up of queued primitives would drop the states they were queued with).
TEST_F(GxTest, SmallPrimitivesPastTheBatchLimitDrawAsOnOne) {
    std::vector<uint8_t> frames[2];
    for (int pass = 0; pass < 2; ++pass) {
        GXHostSetThreads(pass == 0 ? 1 : 4);
        Clear(GXColor{0, 0, 64, 255});
        for (int i = 0; i < 1400; ++i) {
            const GXBlendFactor dst[5] = {GX_BL_INVSRCALPHA, GX_BL_ONE, GX_BL_ZERO, GX_BL_SRCCLR, GX_BL_DSTALPHA};
            // Few raster states up to the limit (at about strip 1040), many after it.
            const int step = i < 1000 ? 97 : 1;
            if (i % step == 0) GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, dst[(i / step + i / 13) % 5], GX_LO_NOOP);
            const float x = static_cast<float>((i * 37) % 560), y = static_cast<float>((i * 53) % 440);
            std::vector<V> vs;
            for (int k = 0; k < 254; ++k) {
                const float kx = static_cast<float>(k % 40) * 2, ky = static_cast<float>((k & 1) * 6 + k / 40 * 4);
                const float z = -static_cast<float>(i % 90) - 1;
                vs.push_back({x + kx, y + ky, z, static_cast<u8>(i), static_cast<u8>(k), 200, 120});
            }
            Draw(GX_TRIANGLESTRIP, vs);
        }
        frames[pass] = ReadFrame(640, 480);
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

// Small primitives whose set-up waits for others: their arrays are read and their bad fetches
// counted when they are drawn, and a peek sees them.
TEST_F(GxTest, SmallPrimitivesReadTheirArraysWhenDrawnAndPeeksSeeThem) {
    GXHostSetThreads(4);
    float pos[4][3] = {{10, 10, -10}, {60, 10, -10}, {10, 60, -10}, {60, 60, -10}};
    u8 col[4] = {255, 0, 0, 255};
    IndexedPositionsAndColours(pos, sizeof pos, col, sizeof col);
    Clear(GXColor{0, 0, 0, 255});
    auto strip = [](std::initializer_list<u16> indices) {
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT1, static_cast<u16>(indices.size()));
        for (u16 i : indices) {
            GXPosition1x16(i);
            GXColor1x8(0);
        }
        GXEnd();
    };
    const u32 before = GXHostBadFetchCount();
    strip({0, 1, 2, 3});
    strip({60000, 60001, 60002});  // every position outside the array
    EXPECT_EQ(GXHostBadFetchCount() - before, 3u);
    // Rewritten after the strip was drawn: a later strip sees the new values, the first does not.
    for (auto& p : pos) p[0] += 200;
    col[0] = 0;
    col[1] = 255;
    strip({0, 1, 2, 3});
    EXPECT_TRUE(Near(Pixel(30, 30), Rgb{255, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(230, 30), Rgb{0, 255, 0}, 0));
    // Drawn over after the peek.
    col[2] = 255;
    strip({0, 1, 2, 3});
    EXPECT_TRUE(Near(Pixel(230, 30), Rgb{0, 255, 255}, 0));
}

// Large primitives set up in parts on the pool make the vertices at the parts' ends twice and copy
// the vertices a part repeats: their bad fetches still count once a vertex, as on one thread.
TEST_F(GxTest, BadFetchesOfLargePrimitivesCountOnceOnAnyThreadCount) {
    static float pos[64][3];
    for (int i = 0; i < 64; ++i) pos[i][0] = static_cast<float>(i * 9), pos[i][1] = static_cast<float>((i % 7) * 60), pos[i][2] = -10;
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXHostSetArray(GX_VA_POS, pos, 12, sizeof pos);
    const GXPrimitive prims[] = {GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_TRIANGLES, GX_QUADS};
    for (GXPrimitive prim : prims) {
        SCOPED_TRACE(static_cast<int>(prim));
        const int n = 1200;
        u32 want = 0;
        std::vector<u16> indices(n);
        for (int k = 0; k < n; ++k) {
            // Outside the array at the first vertices and at ends of set-up parts.
            const bool bad = k == 0 || k % 256 == 0 || k % 256 == 1 || k % 97 == 5 || k % 768 == 767;
            indices[k] = static_cast<u16>(bad ? 1000 + k % 5 : k % 64);
            want += bad;
        }
        for (int threads : {1, 4}) {
            GXHostSetThreads(threads);
            const u32 before = GXHostBadFetchCount();
            GXBegin(prim, GX_VTXFMT1, static_cast<u16>(n));
            for (u16 i : indices) GXPosition1x16(i);
            GXEnd();
            EXPECT_EQ(GXHostBadFetchCount() - before, want) << threads << " threads";
        }
    }
}

// Primitives whose indices mostly fetch are counted a batch at a time: a batch with bad indices
// of either array only at its start, its middle or its end still counts each of them.
TEST_F(GxTest, BadFetchesAtAnyPlaceOfABatchCountEachOne) {
    static float pos[64][3];
    for (int i = 0; i < 64; ++i) pos[i][0] = static_cast<float>(i * 9), pos[i][1] = static_cast<float>((i % 7) * 60), pos[i][2] = -10;
    static const u8 col[8 * 4] = {255, 255, 255, 255};
    IndexedPositionsAndColours(pos, sizeof pos, col, sizeof col);
    struct Case {
        const char* name;
        int n;
        std::vector<int> badPos, badCol;  // vertices whose position or colour index is past its array
    };
    const Case cases[] = {
        {"none", 1200, {}, {}},
        {"first position", 1200, {0}, {}},
        {"middle position", 1200, {600}, {}},
        {"last position", 1200, {1199}, {}},
        {"last colour", 1200, {}, {1199}},
        {"start, middle and end of both", 1200, {0, 1, 640, 1199}, {0, 300, 1198}},
        {"small, first and last", 60, {0}, {59}},
        {"small, middle of both", 60, {30}, {30}},
    };
    const GXPrimitive prims[] = {GX_TRIANGLESTRIP, GX_TRIANGLES};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u16> posIdx(c.n);
        std::vector<u8> colIdx(c.n);
        // Repeated indices, as a mesh's: vertices with the same bytes are made once.
        for (int k = 0; k < c.n; ++k) posIdx[k] = static_cast<u16>(k % 64), colIdx[k] = static_cast<u8>(k % 8);
        for (int k : c.badPos) posIdx[k] = static_cast<u16>(1000 + k);
        for (int k : c.badCol) colIdx[k] = 200;
        const u32 want = static_cast<u32>(c.badPos.size() + c.badCol.size());
        for (GXPrimitive prim : prims) {
            for (int threads : {1, 4}) {
                GXHostSetThreads(threads);
                const u32 before = GXHostBadFetchCount();
                GXBegin(prim, GX_VTXFMT1, static_cast<u16>(c.n));
                for (int k = 0; k < c.n; ++k) {
                    GXPosition1x16(posIdx[k]);
                    GXColor1x8(colIdx[k]);
                }
                GXEnd();
                EXPECT_EQ(GXHostBadFetchCount() - before, want) << static_cast<int>(prim) << ", " << threads << " threads";
            }
        }
    }
}

TEST_F(GxTest, VertexDescriptorListsRoundTrip) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    GXVtxDescList saved[GX_MAX_VTXDESCLIST_SZ];
    GXGetVtxDescv(saved);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDescv(saved);
    GXAttrType t;
    GXGetVtxDesc(GX_VA_POS, &t);
    EXPECT_EQ(t, GX_INDEX16);
    GXGetVtxDesc(GX_VA_TEX1, &t);
    EXPECT_EQ(t, GX_DIRECT);
    GXGetVtxDesc(GX_VA_CLR0, &t);
    EXPECT_EQ(t, GX_NONE);
}

TEST_F(GxTest, StateSetBeforeInitSurvivesInit) {
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 7);
    GXFifoObj* fifo = GXInit(nullptr, 0x80000);
    ASSERT_NE(fifo, nullptr);
    GXCompCnt cnt;
    GXCompType type;
    u8 frac;
    GXGetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, &cnt, &type, &frac);
    EXPECT_EQ(type, GX_S16);
    EXPECT_EQ(frac, 7);
}

// ---- Display lists -------------------------------------------------------------------------------------

void DrawListScene() {
    Draw(GX_TRIANGLES, {{10, 10, -30, 255, 0, 0, 255}, {200, 30, -30, 0, 255, 0, 255}, {40, 150, -30, 0, 0, 255, 255}});
    Draw(GX_TRIANGLESTRIP, {{100, 60, -20, 255, 255, 0, 128}, {150, 50, -40, 0, 255, 255, 128},
                            {110, 140, -20, 255, 0, 255, 128}, {170, 130, -40, 255, 255, 255, 128}});
    Draw(GX_LINES, {{5, 170, -10, 255, 255, 255, 255}, {220, 160, -10, 255, 128, 0, 255}});
}

TEST_F(GxTest, DisplayListReplaysLikeImmediateDrawing) {
    Clear(GXColor{0, 0, 0, 255});
    DrawListScene();
    const std::vector<uint8_t> immediate = ReadFrame(256, 256);

    alignas(32) static u8 list[4096];
    GXBeginDisplayList(list, sizeof list);
    DrawListScene();
    const u32 size = GXEndDisplayList();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(size % 32, 0u);
    Clear(GXColor{0, 0, 0, 255});
    EXPECT_EQ(Pixel(50, 50).r, 0);  // recording drew nothing
    GXCallDisplayList(list, size);
    EXPECT_TRUE(ReadFrame(256, 256) == immediate);

    // A list calling the list.
    alignas(32) static u8 outer[64];
    GXBeginDisplayList(outer, sizeof outer);
    GXCallDisplayList(list, size);
    const u32 outerSize = GXEndDisplayList();
    ASSERT_GT(outerSize, 0u);
    Clear(GXColor{0, 0, 0, 255});
    GXCallDisplayList(outer, outerSize);
    EXPECT_TRUE(ReadFrame(256, 256) == immediate);
}

TEST_F(GxTest, DisplayListOverflowIsReportedAndNothingIsWrittenPast) {
    alignas(32) u8 buf[96 + 32];
    std::memset(buf, 0xCD, sizeof buf);
    GXBeginDisplayList(buf, 96);
    // 3 + 8 * 16 bytes do not fit in 96.
    std::vector<V> many(8, V{10, 10, -10, 1, 2, 3, 4});
    Draw(GX_LINESTRIP, many);
    EXPECT_EQ(GXEndDisplayList(), 0u);
    for (int i = 96; i < 128; ++i) EXPECT_EQ(buf[i], 0xCD) << i;
    // A size that is not a multiple of 32 records within its lower multiple.
    std::memset(buf, 0xCD, sizeof buf);
    GXBeginDisplayList(buf, 60);
    Draw(GX_POINTS, {{10, 10, -10, 1, 2, 3, 4}, {10, 10, -10, 1, 2, 3, 4}});  // 35 bytes
    EXPECT_EQ(GXEndDisplayList(), 0u);
    for (int i = 32; i < 128; ++i) EXPECT_EQ(buf[i], 0xCD) << i;
    // A malformed list is refused without drawing.
    u8 bad[32] = {0x13, 0x37};
    GXCallDisplayList(bad, sizeof bad);
}

TEST_F(GxTest, PrimitiveShortOfVerticesDrawsItsCompleteOnes) {
    Clear(GXColor{0, 0, 0, 255});
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
    const float pts[4][2] = {{10, 10}, {50, 10}, {10, 50}, {100, 100}};
    for (const auto& p : pts) {
        GXPosition3f32(p[0], p[1], -10);
        GXColor4u8(255, 255, 255, 255);
    }
    GXEnd();
    EXPECT_EQ(Pixel(20, 20).r, 255);
    // The next primitive starts clean.
    Rect(200, 200, 210, 210, -10, 0, 255, 0);
    EXPECT_EQ(Pixel(205, 205).g, 255);
}

// ---- Copies --------------------------------------------------------------------------------------------

// A plain tiler: tiles of tw x th texels, row-major, each tile's texels row-major.
std::vector<u8> Tile(const std::vector<u8>& rgba, int w, int h, int tw, int th, int bytesPerTile,
                     void (*put)(u8* tile, int i, const u8* p)) {
    std::vector<u8> out;
    for (int ty = 0; ty < h / th; ++ty)
        for (int tx = 0; tx < w / tw; ++tx) {
            std::vector<u8> tile(static_cast<size_t>(bytesPerTile), 0);
            for (int i = 0; i < tw * th; ++i) {
                const int x = tx * tw + i % tw, y = ty * th + i / tw;
                put(tile.data(), i, &rgba[(static_cast<size_t>(y) * w + x) * 4]);
            }
            out.insert(out.end(), tile.begin(), tile.end());
        }
    return out;
}

TEST_F(GxTest, TextureCopiesWriteTheTileLayouts) {
    DrawBoard();
    const int sx = 160, sy = 8, w = 64, h = 32;
    std::vector<u8> rgba(static_cast<size_t>(w) * h * 4);
    GXHostReadEfb(sx, sy, w, h, rgba.data(), nullptr);
    struct Case {
        GXTexFmt fmt;
        int tw, th, bytes;
        void (*put)(u8*, int, const u8*);
    };
    const Case cases[] = {
        {GX_TF_RGBA8, 4, 4, 64,
         [](u8* t, int i, const u8* p) {
             t[2 * i] = p[3];
             t[2 * i + 1] = p[0];
             t[32 + 2 * i] = p[1];
             t[33 + 2 * i] = p[2];
         }},
        {GX_CTF_R8, 8, 4, 32, [](u8* t, int i, const u8* p) { t[i] = p[0]; }},
        {GX_CTF_G8, 8, 4, 32, [](u8* t, int i, const u8* p) { t[i] = p[1]; }},
        {GX_TF_I8, 8, 4, 32,
         [](u8* t, int i, const u8* p) {
             int y, u, v;
             HostRgbToYuv(p[0], p[1], p[2], y, u, v);
             t[i] = static_cast<u8>(y);
         }},
        {GX_TF_RGB565, 4, 4, 32,
         [](u8* t, int i, const u8* p) {
             const int v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
             t[2 * i] = static_cast<u8>(v >> 8);
             t[2 * i + 1] = static_cast<u8>(v);
         }},
    };
    for (const Case& c : cases) {
        const std::vector<u8> want = Tile(rgba, w, h, c.tw, c.th, c.bytes, c.put);
        ASSERT_EQ(want.size(), GXGetTexBufferSize(w, h, c.fmt, GX_FALSE, 0));
        std::vector<u8> got(want.size() + 16, 0xEE);
        GXSetTexCopySrc(sx, sy, w, h);
        GXSetTexCopyDst(w, h, c.fmt, GX_FALSE);
        GXCopyTex(got.data(), GX_FALSE);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << "format " << c.fmt;
        for (size_t i = want.size(); i < got.size(); ++i) EXPECT_EQ(got[i], 0xEE);
    }
    // RGB8 keeps no alpha: copies carry 255.
    EXPECT_EQ(rgba[3], 255);
}

// The copy filter through a texture copy of many colours: every byte as the filter's formula
// gives it (taps on the line above, the line and the line below, clamped to the rectangle), for
// coefficient sums up to 256 and beyond, with the texels beyond the rectangle repeating its
// last column and line.
TEST_F(GxTest, TextureCopyFilterGivesEveryByteOfTheFormula) {
    const int sx = 100, sy = 50, w = 13, h = 10, pw = 16, ph = 12;  // padded to whole 4 x 4 tiles
    std::mt19937 rng(3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) GXPokeARGB(static_cast<u16>(sx + x), static_cast<u16>(sy + y), rng() | 0xFF000000u);
    std::vector<u8> rgba(static_cast<size_t>(w) * h * 4);
    GXHostReadEfb(sx, sy, w, h, rgba.data(), nullptr);
    const u8 filters[][7] = {{8, 8, 10, 12, 10, 8, 8}, {0, 0, 0, 64, 0, 0, 0}, {40, 0, 30, 50, 60, 0, 20},
                             {63, 63, 63, 63, 63, 63, 63}, {0, 0, 100, 100, 56, 0, 0}};
    for (const auto& vf : filters) {
        const u32 k0 = vf[0] + vf[1], k1 = vf[2] + vf[3] + vf[4], k2 = vf[5] + vf[6];
        std::vector<u8> want(static_cast<size_t>(pw) * ph * 4);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                const int cy = std::min(y, h - 1), cx = std::min(x, w - 1);
                const u8* a = &rgba[(static_cast<size_t>(std::max(cy - 1, 0)) * w + cx) * 4];
                const u8* m = &rgba[(static_cast<size_t>(cy) * w + cx) * 4];
                const u8* b = &rgba[(static_cast<size_t>(std::min(cy + 1, h - 1)) * w + cx) * 4];
                for (int c = 0; c < 4; ++c)
                    want[(static_cast<size_t>(y) * pw + x) * 4 + c] =
                        static_cast<u8>(std::min<u32>((a[c] * k0 + m[c] * k1 + b[c] * k2 + 32) >> 6, 255));
            }
        const std::vector<u8> tiles = Tile(want, pw, ph, 4, 4, 64, [](u8* t, int i, const u8* p) {
            t[2 * i] = p[3];
            t[2 * i + 1] = p[0];
            t[32 + 2 * i] = p[1];
            t[33 + 2 * i] = p[2];
        });
        std::vector<u8> got(tiles.size(), 0xEE);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
        GXSetTexCopySrc(sx, sy, w, h);
        GXSetTexCopyDst(w, h, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(got.data(), GX_FALSE);
        EXPECT_EQ(got, tiles) << "filter " << int(vf[0]) << "," << int(vf[1]) << "," << int(vf[2]) << "," << int(vf[3])
                              << "," << int(vf[4]) << "," << int(vf[5]) << "," << int(vf[6]);
    }
}

TEST_F(GxTest, TextureCopyWithClearAndMipmap) {
    Clear(GXColor{0, 0, 0, 255});
    Rect(0, 0, 8, 8, -50, 200, 0, 0);
    Rect(0, 0, 4, 4, -50, 0, 0, 100);
    std::vector<u8> tex(GXGetTexBufferSize(4, 4, GX_TF_RGBA8, GX_FALSE, 0));
    // Half size: every texel averages four pixels.
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(4, 4, GX_TF_RGBA8, GX_TRUE);
    GXSetCopyClear(GXColor{1, 2, 3, 255}, 0x000100);
    GXCopyTex(tex.data(), GX_TRUE);
    EXPECT_EQ(tex[1], 0);     // texel (0,0): red of the blue corner
    EXPECT_EQ(tex[32 + 1], 100);  // its blue
    EXPECT_EQ(tex[2 * 2 + 1], 200);  // texel (2,0): red
    EXPECT_TRUE(Near(Pixel(3, 3), {1, 2, 3}, 0));
    EXPECT_EQ(Depth(3, 3), 0x000100u);
    EXPECT_EQ(Depth(9, 3), 0xFFFFFFu);  // outside the copied rectangle
}

TEST_F(GxTest, DisplayCopyConvertsToYuyvAndClears) {
    Clear(GXColor{0, 0, 0, 255});
    Rect(0, 0, 320, 480, -50, 255, 0, 0);
    Rect(320, 0, 640, 480, -50, 20, 200, 90);
    std::vector<u8> xfb(640 * 480 * 2 + 64, 0xEE);
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    EXPECT_EQ(GXSetDispCopyYScale(GXGetYScaleFactor(480, 480)), 480u);
    GXSetCopyClear(GXColor{9, 8, 7, 255}, 0xFFFFFF);
    GXCopyDisp(xfb.data(), GX_TRUE);
    int y, u, v;
    HostRgbToYuv(255, 0, 0, y, u, v);
    EXPECT_EQ(xfb[0], y);
    EXPECT_EQ(xfb[1], u);
    EXPECT_EQ(xfb[3], v);
    HostRgbToYuv(20, 200, 90, y, u, v);
    const size_t o = (100 * 640 + 400) * 2;
    EXPECT_EQ(xfb[o], y);
    EXPECT_EQ(xfb[o + 1], u);
    EXPECT_EQ(xfb[o + 3], v);
    for (size_t i = 640 * 480 * 2; i < xfb.size(); ++i) EXPECT_EQ(xfb[i], 0xEE);
    // The copy cleared colour and depth.
    EXPECT_TRUE(Near(Pixel(100, 100), {9, 8, 7}, 0));
    EXPECT_EQ(Depth(100, 100), 0xFFFFFFu);
    // Shown through the host's conversion, the picture comes back within a few steps.
    std::vector<u8> rgba(640 * 480 * 4);
    HostYuyvToRgba(xfb.data(), 640, 480, rgba.data());
    EXPECT_NEAR(rgba[(100 * 640 + 400) * 4 + 1], 200, 3);
}

// Without a destination the copy writes no picture; it draws what is pending first and clears
// the EFB as the copy with one does.
TEST_F(GxTest, DisplayCopyWithoutDestinationOnlyClears) {
    std::vector<u8> xfb(640 * 528 * 2);
    std::vector<u8> efb[2];
    std::vector<u32> depth[2];
    for (int pass = 0; pass < 2; ++pass) {
        Clear(GXColor{0, 0, 0, 255});
        Rect(10, 10, 200, 100, -50, 255, 0, 0);
        GXCopyDisp(nullptr, GX_FALSE);  // nothing cleared: the rectangle is drawn and stays
        EXPECT_TRUE(Near(Pixel(50, 50), {255, 0, 0}, 0));
        Rect(300, 200, 400, 300, -50, 0, 255, 0);
        GXSetCopyClear(GXColor{9, 8, 7, 255}, 0xABCDEF);
        GXCopyDisp(pass == 0 ? xfb.data() : nullptr, GX_TRUE);
        efb[pass].resize(640 * 528 * 4);
        depth[pass].resize(640 * 528);
        GXHostReadEfb(0, 0, 640, 528, efb[pass].data(), depth[pass].data());
        EXPECT_TRUE(Near(Pixel(350, 250), {9, 8, 7}, 0));
        EXPECT_EQ(Depth(350, 250), 0xABCDEFu);
    }
    EXPECT_TRUE(efb[0] == efb[1]);
    EXPECT_TRUE(depth[0] == depth[1]);
}

// Lines of many colours through the display copy: every Y, U and V byte as the host's conversion
// gives it after the gamma table (U and V averaged over each pair, the last pixel of an odd
// width pairing with itself).
TEST_F(GxTest, DisplayCopyOfManyColoursGivesEveryYuyvByte) {
    // An odd width, and whole blocks of sixteen pixels with some more.
    for (const int w : {13, 38}) {
        SCOPED_TRACE(testing::Message() << w << " pixels wide");
        const int sx = 20, sy = 30, h = 6;
        std::mt19937 rng(11);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) GXPokeARGB(static_cast<u16>(sx + x), static_cast<u16>(sy + y), rng() | 0xFF000000u);
        std::vector<u8> rgba(static_cast<size_t>(w) * h * 4);
        GXHostReadEfb(sx, sy, w, h, rgba.data(), nullptr);
        for (GXGamma gamma : {GX_GM_1_0, GX_GM_1_7, GX_GM_2_2}) {
            const double gv = gamma == GX_GM_1_7 ? 1.7 : gamma == GX_GM_2_2 ? 2.2 : 1.0;
            u8 table[256];
            for (int i = 0; i < 256; ++i) table[i] = static_cast<u8>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / gv)));
            std::vector<u8> want(static_cast<size_t>(w) * h * 2);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; x += 2) {
                    int yy[2], uu[2], vv[2];
                    for (int k = 0; k < 2; ++k) {
                        const u8* p = &rgba[(static_cast<size_t>(y) * w + std::min(x + k, w - 1)) * 4];
                        HostRgbToYuv(table[p[0]], table[p[1]], table[p[2]], yy[k], uu[k], vv[k]);
                    }
                    u8* o = &want[(static_cast<size_t>(y) * w + x) * 2];
                    o[0] = static_cast<u8>(yy[0]);
                    o[1] = static_cast<u8>((uu[0] + uu[1] + 1) >> 1);
                    if (x + 1 < w) {
                        o[2] = static_cast<u8>(yy[1]);
                        o[3] = static_cast<u8>((vv[0] + vv[1] + 1) >> 1);
                    }
                }
            std::vector<u8> got(want.size(), 0xEE);
            GXSetDispCopyGamma(gamma);
            GXSetDispCopySrc(sx, sy, w, h);
            GXSetDispCopyDst(w, h);
            EXPECT_EQ(GXSetDispCopyYScale(1.0f), static_cast<u32>(h));
            GXCopyDisp(got.data(), GX_FALSE);
            EXPECT_EQ(got, want) << "gamma " << gv;
        }
    }
}

// Without pixel work primitives are kept, not transformed: what reads the picture draws them as
// they would have been drawn, under the registers of their time, and puts the registers back.
TEST_F(GxTest, PrimitivesKeptWithoutPixelWorkDrawAsDrawnWhenThePictureIsRead) {
    const auto drawAfter = [] { Rect(200, 200, 260, 260, -5, 10, 200, 30); };  // under the board's last state
    DrawBoard();
    const std::vector<u8> want = ReadFrame();
    drawAfter();
    const std::vector<u8> wantAfter = ReadFrame();

    GXHostReset();
    GXHostSetPixelWork(GX_FALSE);
    DrawBoard();
    EXPECT_EQ(ReadFrame(), want);
    drawAfter();
    EXPECT_EQ(ReadFrame(), wantAfter);
    EXPECT_EQ(GXHostDroppedPrimitiveCount(), 0u);
}

// Red triangles of three positions by index from an array of three (format 1).
void UseThreePositions(const float (&pos)[3][3]) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostSetArray(GX_VA_POS, pos, 12, sizeof pos);
}
void RedTriangle(std::initializer_list<u16> indices) {
    GXBegin(GX_TRIANGLES, GX_VTXFMT1, 3);
    for (u16 i : indices) {
        GXPosition1x16(i);
        GXColor4u8(255, 0, 0, 255);
    }
    GXEnd();
}

// A clearing copy drops the kept primitives unseen: their arrays are never read.
TEST_F(GxTest, AClearingCopyDropsThePrimitivesKeptWithoutPixelWorkUnread) {
    static const float pos[3][3] = {{10, 10, -10}, {100, 10, -10}, {10, 100, -10}};
    UseThreePositions(pos);
    const auto triangle = [] { RedTriangle({0, 7, 2}); };  // 7: outside the array
    const struct {
        GXBool pixelWork;
        u32 badFetches, dropped;
    } cases[] = {{GX_TRUE, 2, 0}, {GX_FALSE, 0, 2}};
    for (const auto& c : cases) {
        GXHostSetPixelWork(c.pixelWork);
        const u32 bad = GXHostBadFetchCount(), dropped = GXHostDroppedPrimitiveCount();
        triangle();
        triangle();
        Clear(GXColor{0, 0, 0, 255});
        EXPECT_EQ(GXHostBadFetchCount() - bad, c.badFetches) << int(c.pixelWork);
        EXPECT_EQ(GXHostDroppedPrimitiveCount() - dropped, c.dropped) << int(c.pixelWork);
    }
}

// Texture copies reused: a copy whose drawing reads the same bytes as an earlier one writes what
// that one wrote without drawing; anything the drawing reads that changed draws it again, and
// either way the texture and the whole EFB end as if drawn.
TEST_F(GxTest, ACopyIsReusedOnlyWhenEverythingItsDrawingReadsIsTheSame) {
    static float pos[3][3];
    static const float kPos[3][3] = {{4, 4, -10}, {120, 8, -10}, {8, 56, -10}};  // beyond the copy
    struct Case {
        const char* what;
        void (*change)();
        bool both;  // made before both passes, else before the second
        bool reused;
        void (*after)() = nullptr;  // undoes the change after the drawing, before the copy
    };
    static const Case cases[] = {
        {"nothing", [] {}, false, true},
        {"an array element", [] { pos[1][1] = 20; }, false, false},
        {"a register", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INV); }, false, false},
        {"a register of the drawing alone", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INV); },
         false, false, [] { GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP); }},
        {"the rectangle before", [] { GXPokeARGB(62, 62, 0xFF00FF00); }, false, false},
        // Cleared again, the copy's clear values put back: the registers are as before.
        {"the clear colour before",
         [] {
             Clear(GXColor{0, 80, 0, 255});
             GXSetCopyClear(GXColor{0, 0, 80, 255}, 0xFFFFFF);
         },
         false, false},
        {"the clear depth before",
         [] {
             Clear(GXColor{0, 0, 80, 255}, 0x100000);  // nearer than the triangle
             GXSetCopyClear(GXColor{0, 0, 80, 255}, 0xFFFFFF);
         },
         false, false},
        // Filled: whole rows are still known by one colour, part of a row by its bytes.
        {"the rows before filled with the colour they hold",
         [] { GXHostFillEfb(0, 0, 640, 64, GXColor{0, 0, 80, 255}); }, false, true},
        {"the rows before filled with another colour",
         [] { GXHostFillEfb(0, 0, 640, 64, GXColor{0, 80, 0, 255}); }, false, false},
        {"part of the rectangle before filled", [] { GXHostFillEfb(60, 60, 8, 8, GXColor{0, 80, 0, 255}); }, false,
         false},
        {"a drawing beside the rectangle",
         [] {
             BaseState();
             Rect(130, 8, 200, 40, -10, 0, 255, 0);
             GXSetScissor(0, 0, 64, 64);
             UseThreePositions(pos);
         },
         false, true},
        {"a scissor beyond the copy", [] { GXSetScissor(0, 0, 200, 200); }, true, false},
        {"an array of unknown size", [] { GXSetArray(GX_VA_POS, pos, 12); }, true, false},
    };
    // Twice: the EFB cleared, a red triangle, a copy of the 64 x 64 corner with clear.
    const auto run = [](const Case& c, bool reuse, std::vector<u8>& tex, std::vector<u8>& efb) {
        GXHostReset();
        BaseState();
        GXSetTexCopySrc(0, 0, 64, 64);
        GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
        tex.assign(GXGetTexBufferSize(64, 64, GX_TF_RGBA8, GX_FALSE, 0), 0);
        std::memcpy(pos, kPos, sizeof pos);
        for (int pass = 0; pass < 2; ++pass) {
            Clear(GXColor{0, 0, 80, 255});
            GXSetScissor(0, 0, 64, 64);
            UseThreePositions(pos);
            if (pass == 1 || c.both) c.change();
            GXHostSetCopyReuse(reuse ? GX_TRUE : GX_FALSE);
            RedTriangle({0, 1, 2});
            if ((pass == 1 || c.both) && c.after) c.after();
            GXCopyTex(tex.data(), GX_TRUE);
            GXHostSetCopyReuse(GX_FALSE);
        }
        efb.resize(640 * 528 * 8);
        GXHostReadEfb(0, 0, 640, 528, efb.data(), reinterpret_cast<u32*>(efb.data() + 640 * 528 * 4));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> tex, efb, wantTex, wantEfb;
        run(c, false, wantTex, wantEfb);
        EXPECT_EQ(GXHostReusedCopyCount(), 0u);
        run(c, true, tex, efb);
        EXPECT_EQ(GXHostReusedCopyCount(), c.reused ? 1u : 0u);
        EXPECT_EQ(tex, wantTex);
        EXPECT_EQ(efb, wantEfb);
    }
}

// A reused copy writes every byte the drawn one wrote, wherever its runs of repeated blocks lie:
// all of it, at the start or the end, none, a short last block, a copy shorter than a block,
// runs across the bounds of the segments written back apart, a short last segment.
TEST_F(GxTest, AReusedCopyWritesEveryByteTheDrawnOneWrote) {
    struct Case {
        const char* what;
        u16 w, h;
        GXTexFmt fmt;
        void (*draw)();
    };
    static const Case cases[] = {
        {"shorter than a block", 8, 4, GX_CTF_R8, [] { Rect(0, 0, 8, 4, -10, 90, 0, 0); }},
        {"one colour", 64, 32, GX_TF_RGBA8, [] { Rect(0, 0, 64, 32, -10, 90, 20, 0); }},
        {"repeats at the end", 64, 32, GX_TF_RGBA8, [] { Rect(0, 0, 64, 6, -10, 90, 20, 0); }},
        {"repeats at the start, a short last block", 40, 20, GX_CTF_R8,
         [] { Rect(30, 13, 40, 20, -10, 90, 0, 0); }},
        {"segments, repeats across their bounds", 256, 160, GX_TF_RGBA8,
         [] { Rect(0, 0, 256, 40, -10, 90, 20, 0); }},
        {"no repeats", 16, 16, GX_TF_RGBA8,
         [] {
             Draw(GX_QUADS, {{0, 0, -10, 0, 0, 0, 255}, {16, 0, -10, 255, 0, 0, 255}, {16, 16, -10, 255, 255, 0, 255},
                             {0, 16, -10, 0, 255, 0, 255}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXHostReset();
        BaseState();
        GXSetTexCopySrc(0, 0, c.w, c.h);
        GXSetTexCopyDst(c.w, c.h, c.fmt, GX_FALSE);
        const size_t bytes = GXGetTexBufferSize(c.w, c.h, c.fmt, GX_FALSE, 0);
        std::vector<std::vector<u8>> texs;
        std::vector<u8> tex(bytes);  // one destination: a copy is reused into the same place
        for (int pass = 0; pass < 3; ++pass) {
            std::fill(tex.begin(), tex.end(), static_cast<u8>(0x11 * (pass + 1)));  // every byte is written
            Clear(GXColor{0, 0, 80, 255});
            GXSetScissor(0, 0, c.w, c.h);
            GXHostSetCopyReuse(GX_TRUE);
            c.draw();
            GXCopyTex(tex.data(), GX_TRUE);
            GXHostSetCopyReuse(GX_FALSE);
            texs.push_back(tex);
        }
        EXPECT_EQ(GXHostReusedCopyCount(), 2u);
        EXPECT_EQ(texs[1], texs[0]);
        EXPECT_EQ(texs[2], texs[0]);
    }
}

// A large copy's key is made on several threads, its rows hashed apart: a pixel or a depth
// changed before the drawing in any row, or two rows that changed places, keep the copy from
// being reused, wherever the rows lie among those known cleared; with nothing changed it is.
TEST_F(GxTest, ALargeCopyKeyedOnSeveralThreadsSeesAPixelChangedInAnyRow) {
    static const float kPos[3][3] = {{4, 4, -10}, {600, 8, -10}, {8, 460, -10}};
    struct Case {
        const char* what;
        void (*change)(int pass);  // after the rows before are filled
        bool reused;
    };
    // Rows 0-239 and 400-419 are filled in part (hashed), the others known cleared.
    static const Case cases[] = {
        {"nothing", [](int) {}, true},
        {"a pixel in the first row", [](int pass) { if (pass) GXPokeARGB(0, 0, 0xFF102030); }, false},
        {"a pixel at the end of the sixteenth row", [](int pass) { if (pass) GXPokeARGB(639, 15, 0xFF102030); }, false},
        {"a pixel in the seventeenth row", [](int pass) { if (pass) GXPokeARGB(320, 16, 0xFF102030); }, false},
        {"a pixel in the last row filled before a cleared band",
         [](int pass) { if (pass) GXPokeARGB(100, 239, 0xFF102030); }, false},
        {"a pixel in the first row after a cleared band", [](int pass) { if (pass) GXPokeARGB(620, 400, 0xFF102030); },
         false},
        {"a pixel in the last filled row", [](int pass) { if (pass) GXPokeARGB(1, 419, 0xFF102030); }, false},
        {"a pixel in a cleared row", [](int pass) { if (pass) GXPokeARGB(1, 479, 0xFF102030); }, false},
        {"a depth in a middle row", [](int pass) { if (pass) GXPokeZ(200, 120, 5); }, false},
        {"two rows swapped",
         [](int pass) {
             GXPokeARGB(5, 10, pass ? 0xFF102030 : 0xFF302010);
             GXPokeARGB(5, 11, pass ? 0xFF302010 : 0xFF102030);
         },
         false},
    };
    static float pos[3][3];
    std::memcpy(pos, kPos, sizeof pos);
    std::vector<u8> tex(GXGetTexBufferSize(640, 480, GX_TF_RGBA8, GX_FALSE, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXHostReset();
        GXHostSetThreads(4);
        BaseState();
        GXSetTexCopySrc(0, 0, 640, 480);
        GXSetTexCopyDst(640, 480, GX_TF_RGBA8, GX_FALSE);
        for (int pass = 0; pass < 2; ++pass) {
            Clear(GXColor{0, 0, 80, 255});
            GXHostFillEfb(0, 0, 320, 240, GXColor{0, 80, 0, 255});
            GXHostFillEfb(600, 400, 40, 20, GXColor{0, 80, 0, 255});
            c.change(pass);
            UseThreePositions(pos);
            GXHostSetCopyReuse(GX_TRUE);
            RedTriangle({0, 1, 2});
            GXCopyTex(tex.data(), GX_TRUE);
            GXHostSetCopyReuse(GX_FALSE);
        }
        EXPECT_EQ(GXHostReusedCopyCount(), c.reused ? 1u : 0u);
    }
}

// Primitives of a called display list are kept where they lie in the list: recording the list's
// memory again (in the same frame) leaves them drawing what the list held when it was called.
TEST_F(GxTest, PrimitivesKeptFromADisplayListDrawWhatTheListHeldWhenCalled) {
    alignas(32) static u8 inner[256];
    alignas(32) static u8 outer[64];
    const auto record = [](u8* list, u32 capacity, void (*draw)()) {
        GXBeginDisplayList(list, capacity);
        draw();
        return GXEndDisplayList();
    };
    const auto red = [] { Rect(20, 20, 80, 80, -10, 255, 0, 0); };
    const auto green = [] { Rect(60, 60, 120, 120, -5, 0, 255, 0); };
    struct Case {
        const char* what;
        bool nested;      // called through a list that calls it
        bool callAgain;   // the list recorded again is called too
    };
    const Case cases[] = {
        {"called, then recorded again", false, false},
        {"called, recorded again and called", false, true},
        {"called from a list, then recorded again", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> frames[2];
        for (int pixelWork = 1; pixelWork >= 0; --pixelWork) {
            GXHostReset();
            GXHostSetThreads(1);
            BaseState();
            Clear(GXColor{0, 0, 0, 255});
            GXHostSetPixelWork(pixelWork ? GX_TRUE : GX_FALSE);
            u32 size = record(inner, sizeof inner, red);
            ASSERT_GT(size, 0u);
            if (c.nested) {
                GXBeginDisplayList(outer, sizeof outer);
                GXCallDisplayList(inner, size);
                const u32 outerSize = GXEndDisplayList();
                ASSERT_GT(outerSize, 0u);
                GXCallDisplayList(outer, outerSize);
            } else {
                GXCallDisplayList(inner, size);
            }
            size = record(inner, sizeof inner, green);
            ASSERT_GT(size, 0u);
            if (c.callAgain) GXCallDisplayList(inner, size);
            frames[pixelWork] = ReadFrame(160, 160);
            EXPECT_EQ(GXHostDroppedPrimitiveCount(), 0u);
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        GXHostSetPixelWork(GX_TRUE);
    }
}

// A copy whose drawing is a display list is reused only when the list holds the same bytes.
TEST_F(GxTest, ACopyOfADisplayListIsReusedOnlyWhenTheListIsTheSame) {
    alignas(32) static u8 list[256];
    static float y1;
    const struct {
        const char* what;
        float secondY;
        bool reused;
    } cases[] = {{"the same list", 56, true}, {"a vertex changed", 40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> tex[2], efb[2];
        for (int reuse = 0; reuse < 2; ++reuse) {
            GXHostReset();
            GXHostSetThreads(1);
            BaseState();
            GXSetTexCopySrc(0, 0, 64, 64);
            GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
            tex[reuse].assign(GXGetTexBufferSize(64, 64, GX_TF_RGBA8, GX_FALSE, 0), 0);
            for (int pass = 0; pass < 2; ++pass) {
                Clear(GXColor{0, 0, 80, 255});
                GXSetScissor(0, 0, 64, 64);
                y1 = pass == 0 ? 56 : c.secondY;
                GXBeginDisplayList(list, sizeof list);
                Draw(GX_TRIANGLES,
                     {{4, 4, -10, 255, 0, 0, 255}, {60, 8, -10, 255, 0, 0, 255}, {8, y1, -10, 255, 0, 0, 255}});
                const u32 size = GXEndDisplayList();
                ASSERT_GT(size, 0u);
                GXHostSetCopyReuse(reuse ? GX_TRUE : GX_FALSE);
                GXCallDisplayList(list, size);
                GXCopyTex(tex[reuse].data(), GX_TRUE);
                GXHostSetCopyReuse(GX_FALSE);
            }
            EXPECT_EQ(GXHostReusedCopyCount(), reuse && c.reused ? 1u : 0u);
            efb[reuse].resize(640 * 528 * 8);
            GXHostReadEfb(0, 0, 640, 528, efb[reuse].data(), reinterpret_cast<u32*>(efb[reuse].data() + 640 * 528 * 4));
        }
        EXPECT_EQ(tex[1], tex[0]);
        EXPECT_EQ(efb[1], efb[0]);
    }
}

// A state call between two primitives kept without pixel work is kept with the primitive after it;
// one made before the last vertex of a primitive is as one made before the primitive (it is
// decoded when complete), whether or not it is kept.
TEST_F(GxTest, AStateCallBetweenPrimitivesKeptWithoutPixelWorkDrawsWithThem) {
    const struct {
        const char* what;
        void (*change)();
    } cases[] = {
        {"position matrix", [] {
             Mtx m;
             PSMTXTrans(m, 30, 10, 0);
             GXLoadPosMtxImm(m, GX_PNMTX0);
         }},
        {"current matrix", [] {
             Mtx m;
             PSMTXTrans(m, 5, 40, 0);
             GXLoadPosMtxImm(m, GX_PNMTX1);
             GXSetCurrentMtx(GX_PNMTX1);
         }},
        {"blending", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_INV); }},
        {"depth", [] { GXSetZMode(GX_TRUE, GX_GREATER, GX_TRUE); }},
        {"texture environment", [] {
             GXSetTevColor(GX_TEVREG0, GXColor{0, 200, 90, 255});
             GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
         }},
        {"channel", [] {
             GXSetChanMatColor(GX_COLOR0A0, GXColor{10, 20, 250, 255});
             GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
         }},
        // The same vertex size, alpha no longer read: the half-transparent quad is drawn opaque.
        {"vertex format", [] { GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBX8, 0); }},
        {"scissor", [] { GXSetScissor(0, 0, 90, 90); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> want;
        for (int run = 0; run < 4; ++run) {
            const bool pixelWork = run < 2, within = run & 1;
            GXHostReset();
            GXHostSetThreads(1);
            BaseState();
            GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
            Clear(GXColor{0, 0, 0, 255});
            GXHostSetPixelWork(pixelWork ? GX_TRUE : GX_FALSE);
            Rect(20, 20, 100, 100, -10, 255, 0, 0);
            if (!within) c.change();
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            const float pts[4][2] = {{50, 50}, {140, 50}, {140, 140}, {50, 140}};
            for (int k = 0; k < 4; ++k) {
                if (within && k == 3) c.change();
                GXPosition3f32(pts[k][0], pts[k][1], -20);
                GXColor4u8(255, 255, 0, 128);
            }
            GXEnd();
            const std::vector<u8> frame = ReadFrame(160, 160);
            if (run == 0) want = frame;
            else EXPECT_TRUE(frame == want) << "pixel work " << pixelWork << ", within " << within;
        }
    }
    GXHostSetPixelWork(GX_TRUE);
}

// A reused copy counts the fetches outside their arrays that its drawing counted.
TEST_F(GxTest, AReusedCopyCountsTheBadFetchesOfItsDrawing) {
    static const float pos[3][3] = {{4, 4, -10}, {60, 8, -10}, {8, 56, -10}};
    GXSetScissor(0, 0, 64, 64);
    GXSetTexCopySrc(0, 0, 64, 64);
    GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
    std::vector<u8> tex(GXGetTexBufferSize(64, 64, GX_TF_RGBA8, GX_FALSE, 0));
    GXCopyTex(tex.data(), GX_TRUE);
    UseThreePositions(pos);
    GXHostSetCopyReuse(GX_TRUE);
    for (int pass = 0; pass < 2; ++pass) {
        const u32 bad = GXHostBadFetchCount();
        RedTriangle({0, 7, 2});  // 7: outside the array
        GXCopyTex(tex.data(), GX_TRUE);
        EXPECT_EQ(GXHostBadFetchCount() - bad, 1u) << pass;
    }
    EXPECT_EQ(GXHostReusedCopyCount(), 1u);
    GXHostSetCopyReuse(GX_FALSE);
}

// Arrays filled late: the hook runs before vertex arrays are read, so what it writes is what is
// drawn; primitives kept without pixel work call it only when the picture is read, and not at
// all when a clearing copy drops them.
TEST_F(GxTest, TheArrayReadHookRunsBeforeVertexArraysAreRead) {
    static float pos[3][3];
    static int calls;
    const auto fill = [] {
        ++calls;
        const float corners[3][3] = {{100, 100, -10}, {300, 100, -10}, {100, 300, -10}};
        std::memcpy(pos, corners, sizeof pos);
    };
    UseThreePositions(pos);
    const auto triangle = [] { RedTriangle({0, 1, 2}); };
    GXHostSetArrayReadHook(fill);
    for (const GXBool pixelWork : {GX_TRUE, GX_FALSE}) {
        SCOPED_TRACE(int(pixelWork));
        GXHostSetPixelWork(pixelWork);
        Clear(GXColor{0, 0, 0, 255});
        std::memset(pos, 0, sizeof pos);
        calls = 0;
        triangle();
        EXPECT_EQ(calls, pixelWork ? 1 : 0);
        EXPECT_TRUE(Near(Pixel(150, 150), {255, 0, 0}, 0));  // the read draws the kept one
        EXPECT_GE(calls, 1);
        calls = 0;
        triangle();
        Clear(GXColor{0, 0, 0, 255});
        EXPECT_EQ(calls, pixelWork ? 1 : 0);
    }
    GXHostSetArrayReadHook(nullptr);
    GXHostSetPixelWork(GX_TRUE);
}

// A clear leaves rows that the same clear left untouched as they are; anything drawn, poked or
// cleared differently since is cleared again.
TEST_F(GxTest, AClearAgainClearsWhatWasDrawnPokedOrClearedOtherwiseSince) {
    const GXColor c{30, 60, 90, 255}, other{200, 10, 10, 255};
    const Rgb want{30, 60, 90};
    Clear(c, 0x123456);
    Rect(100, 100, 200, 200, -1, 255, 255, 255);  // in front of the cleared depth
    EXPECT_TRUE(Near(Pixel(150, 150), {255, 255, 255}, 0));
    Clear(c, 0x123456);
    EXPECT_TRUE(Near(Pixel(150, 150), want, 0));
    EXPECT_EQ(Depth(150, 150), 0x123456u);
    GXPokeZ(10, 20, 5);
    GXPokeARGB(30, 40, 0xFFFFFFFF);
    Clear(c, 0x123456);
    EXPECT_EQ(Depth(10, 20), 0x123456u);
    EXPECT_TRUE(Near(Pixel(30, 40), want, 0));
    // Depth left alone by a clear without depth writes, colour left alone by one without colour.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    Clear(other, 0x000111);
    EXPECT_TRUE(Near(Pixel(5, 5), {200, 10, 10}, 0));
    EXPECT_EQ(Depth(5, 5), 0x123456u);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    Clear(c, 0x123456);
    EXPECT_TRUE(Near(Pixel(5, 5), want, 0));
    GXSetColorUpdate(GX_FALSE);
    Clear(other, 0x000111);
    EXPECT_TRUE(Near(Pixel(5, 5), want, 0));
    EXPECT_EQ(Depth(5, 5), 0x000111u);
    GXSetColorUpdate(GX_TRUE);
    Clear(c, 0x123456);
    EXPECT_EQ(Depth(5, 5), 0x123456u);
    // Only part of the rows: the rest keeps what was drawn.
    Rect(0, 0, 640, 480, -1, 255, 255, 255);
    static std::vector<u8> scratch(640 * 480 * 2);
    GXSetCopyClear(c, 0x123456);
    GXSetDispCopySrc(0, 0, 320, 480);
    GXSetDispCopyDst(320, 480);
    GXCopyDisp(scratch.data(), GX_TRUE);
    EXPECT_TRUE(Near(Pixel(100, 100), want, 0));
    EXPECT_TRUE(Near(Pixel(500, 100), {255, 255, 255}, 0));
    Clear(c, 0x123456);
    EXPECT_TRUE(Near(Pixel(500, 100), want, 0));
}

// The same clear again writes the columns drawn since in each row: wherever they lie in it, and
// whatever partial clears, pokes and clears without depth came between.
TEST_F(GxTest, AClearAgainLeavesEveryPixelClearedWhereverTheRowsWereDrawn) {
    const GXColor c{30, 60, 90, 255}, other{200, 10, 10, 255};
    static std::vector<u8> scratch(640 * 480 * 2);
    auto partialClear = [](GXColor colour, int x, int y, int w, int h) {
        GXSetCopyClear(colour, 0x000222);
        GXSetDispCopySrc(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h));
        GXSetDispCopyDst(static_cast<u16>(w), static_cast<u16>(h));
        GXCopyDisp(scratch.data(), GX_TRUE);
    };
    const struct {
        const char* what;
        std::function<void()> between;
    } cases[] = {
        {"two small pictures apart in the same rows",
         [] {
             Rect(600, 20, 630, 50, -1, 0, 255, 0);
             Pixel(0, 0);  // drawn now: the next picture is drawn apart
             Rect(10, 10, 50, 40, -1, 255, 255, 255);
         }},
        {"drawn, then cleared in part in another colour",
         [&] {
             Rect(0, 0, 80, 60, -1, 255, 255, 255);
             partialClear(other, 200, 30, 120, 64);
         }},
        {"cleared in part only", [&] { partialClear(other, 96, 100, 33, 7); }},
        {"filled in another colour, whole rows and in part",
         [&] {
             GXHostFillEfb(0, 50, 640, 20, other);
             GXHostFillEfb(300, 200, 17, 9, other);
         }},
        {"poked at both ends of a row",
         [] {
             GXPokeARGB(3, 7, 0xFFFFFFFF);
             GXPokeZ(637, 7, 5);
             GXPokeARGB(320, 479, 0xFF00FF00);
         }},
        {"drawn, then cleared without depth",
         [] {
             Rect(100, 100, 180, 150, -1, 255, 255, 255);
             GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
             Clear(GXColor{200, 10, 10, 255}, 0x000111);
             GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
             Rect(400, 300, 420, 310, -1, 255, 255, 255);
         }},
    };
    std::vector<u8> rgba(640 * 480 * 4);
    std::vector<u32> depth(640 * 480);
    for (const auto& k : cases) {
        Clear(c, 0x123456);
        k.between();
        Clear(c, 0x123456);
        GXHostReadEfb(0, 0, 640, 480, rgba.data(), depth.data());
        for (int i = 0; i < 640 * 480; ++i) {
            ASSERT_TRUE(rgba[4 * i] == 30 && rgba[4 * i + 1] == 60 && rgba[4 * i + 2] == 90 && depth[i] == 0x123456u)
                << k.what << ": pixel (" << i % 640 << ", " << i / 640 << ")";
        }
    }
}

// A clear of whole rows leaves the EFB's memory to be written later: a primitive drawn into those
// rows afterwards finds the clear's colour and depth in whatever its state does not write (colour
// alone, depth alone, nothing where the depth test fails), on one thread and on several, though
// the memory held another picture before the clear.
TEST_F(GxTest, DrawingAfterAClearFindsTheClearWhereItWritesNothing) {
    const GXColor c{30, 60, 90, 255};
    constexpr u32 kZ = 0x123456;
    // The depth the rectangle writes, from a plain draw.
    Clear(c, kZ);
    Rect(100, 100, 300, 260, -1, 255, 255, 255);
    const u32 rectZ = Depth(150, 150);
    ASSERT_NE(rectZ, kZ);
    const struct {
        const char* what;
        std::function<void()> state;
        bool colour, depth;  // the rectangle writes them
    } cases[] = {
        {"colour and depth", [] {}, true, true},
        {"colour alone", [] { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE); }, true, false},
        {"colour without a depth test", [] { GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE); }, true, false},
        {"depth alone", [] { GXSetColorUpdate(GX_FALSE); }, false, true},
        {"nothing: every pixel fails the depth test", [] { GXSetZMode(GX_TRUE, GX_NEVER, GX_TRUE); }, false, false},
    };
    std::vector<u8> rgba(640 * 480 * 4);
    std::vector<u32> depth(640 * 480);
    for (int threads : {1, 8}) {
        GXHostSetThreads(threads);
        for (const auto& k : cases) {
            SCOPED_TRACE(k.what);
            // Another picture in the memory, read out, then the clear and the rectangle.
            Clear(GXColor{200, 10, 10, 255}, 0x000111);
            Rect(0, 0, 640, 480, -90, 10, 200, 10);
            Pixel(0, 0);
            Clear(c, kZ);
            k.state();
            Rect(100, 100, 300, 260, -1, 255, 255, 255);
            GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
            GXSetColorUpdate(GX_TRUE);
            GXHostReadEfb(0, 0, 640, 480, rgba.data(), depth.data());
            for (int i = 0; i < 640 * 480; ++i) {
                const int x = i % 640, y = i / 640;
                const bool in = x >= 100 && x < 300 && y >= 100 && y < 260;
                const bool white = in && k.colour;
                const bool colourOk = white ? rgba[4 * i] == 255 && rgba[4 * i + 1] == 255 && rgba[4 * i + 2] == 255
                                            : rgba[4 * i] == 30 && rgba[4 * i + 1] == 60 && rgba[4 * i + 2] == 90;
                ASSERT_TRUE(colourOk && depth[i] == (in && k.depth ? rectZ : kZ))
                    << threads << " threads: pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// Headless runs between written frames: a clearing display copy skips the picture but leaves
// the EFB as a drawn one would; a texture copy draws nothing and keeps the texture as it was.
TEST_F(GxTest, WithoutPixelWorkAClearingDisplayCopyOnlyClears) {
    std::vector<u8> xfb(640 * 480 * 2, 0xEE);
    GXHostSetPixelWork(GX_FALSE);
    Clear(GXColor{0, 0, 0, 255});
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    Rect(0, 0, 8, 8, -50, 200, 100, 50);
    std::vector<u8> tex(GXGetTexBufferSize(8, 8, GX_TF_RGBA8, GX_FALSE, 0), 0x5A);
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(tex.data(), GX_FALSE);
    EXPECT_EQ(std::count(tex.begin(), tex.end(), 0x5A), static_cast<long>(tex.size()));
    // Drawn for the display: the destination keeps its bytes and the EFB is cleared.
    Rect(100, 100, 200, 200, -50, 255, 0, 0);
    GXSetCopyClear(GXColor{9, 8, 7, 255}, 0xFFFFFF);
    GXCopyDisp(xfb.data(), GX_TRUE);
    EXPECT_EQ(std::count(xfb.begin(), xfb.end(), 0xEE), static_cast<long>(xfb.size()));
    EXPECT_TRUE(Near(Pixel(150, 150), {9, 8, 7}, 0));
    EXPECT_TRUE(Near(Pixel(4, 4), {9, 8, 7}, 0));
    EXPECT_EQ(Depth(150, 150), 0xFFFFFFu);
    // A copy without clear keeps what was drawn, so it still draws.
    Rect(100, 100, 200, 200, -50, 0, 255, 0);
    GXCopyDisp(xfb.data(), GX_FALSE);
    EXPECT_TRUE(Near(Pixel(150, 150), {0, 255, 0}, 0));
    int y, u, v;
    HostRgbToYuv(0, 255, 0, y, u, v);
    EXPECT_EQ(xfb[(150 * 640 + 150) * 2], y);
    // Draw-done leaves the drawing to what needs it; its callback still runs.
    static int s_done = 0;
    s_done = 0;
    GXDrawDoneCallback saved = GXSetDrawDoneCallback([] { ++s_done; });
    Rect(100, 100, 200, 200, -50, 0, 0, 255);
    GXSetDrawDone();
    EXPECT_EQ(s_done, 1);
    EXPECT_TRUE(Near(Pixel(150, 150), {0, 0, 255}, 0));  // a peek draws
    GXSetDrawDoneCallback(saved);
    // Back on, the picture and the texture are copied.
    GXHostSetPixelWork(GX_TRUE);
    Rect(0, 0, 8, 8, -50, 200, 100, 50);
    GXCopyTex(tex.data(), GX_FALSE);
    EXPECT_EQ(tex[1], 200);
    Rect(100, 100, 200, 200, -50, 255, 0, 0);
    GXCopyDisp(xfb.data(), GX_TRUE);
    HostRgbToYuv(255, 0, 0, y, u, v);
    EXPECT_EQ(xfb[(150 * 640 + 150) * 2], y);
}

TEST_F(GxTest, DisplayCopyFilterBlursLinesVertically) {
    Clear(GXColor{0, 0, 0, 255});
    Rect(0, 10, 640, 11, -50, 255, 255, 255);  // one white line
    const u8 vf[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
    std::vector<u8> xfb(640 * 480 * 2);
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    GXCopyDisp(xfb.data(), GX_FALSE);
    int y16, u, v, yMid, yEdge;
    HostRgbToYuv(0, 0, 0, y16, u, v);
    HostRgbToYuv(128, 128, 128, yMid, u, v);   // 32/64 of white on the line
    HostRgbToYuv(64, 64, 64, yEdge, u, v);     // 16/64 on its neighbours
    EXPECT_NEAR(xfb[10 * 640 * 2], yMid, 1);
    EXPECT_NEAR(xfb[9 * 640 * 2], yEdge, 1);
    EXPECT_NEAR(xfb[11 * 640 * 2], yEdge, 1);
    EXPECT_EQ(xfb[8 * 640 * 2], y16);
}

// Pokes each row of [y0, y1) with its own pixel: the rows lose their single colour, not a byte.
void EndRowsSingleColour(u16 y0, u16 y1) {
    for (u16 y = y0; y < y1; ++y) {
        u32 argb = 0;
        GXPeekARGB(7, y, &argb);
        GXPokeARGB(7, y, argb);
    }
}

// Lines whose source rows each hold one colour are copied through a shortcut; it must give the
// bytes of the full per-pixel path, which the same picture takes once every row has been poked
// (a poke ends a row's single colour without changing it).
TEST_F(GxTest, DisplayCopyOfClearedRowsEqualsThePerPixelPath) {
    const struct {
        u8 vf[7];
        GXGamma gamma;
    } cases[] = {{{8, 8, 10, 12, 10, 8, 8}, GX_GM_1_0}, {{0, 0, 21, 22, 21, 0, 0}, GX_GM_2_2},
                 {{10, 10, 10, 12, 10, 10, 10}, GX_GM_1_7}};
    for (const auto& c : cases) {
        Clear(GXColor{30, 160, 220, 255});
        Rect(100, 200, 300, 230, -50, 250, 10, 10);  // drawn rows among cleared ones
        // A partial clear leaves its rows of two colours.
        std::vector<u8> tex(GXGetTexBufferSize(64, 16, GX_TF_RGBA8, GX_FALSE, 0));
        GXSetCopyClear(GXColor{200, 200, 0, 255}, 0xFFFFFF);
        GXSetTexCopySrc(0, 400, 64, 16);
        GXSetTexCopyDst(64, 16, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(tex.data(), GX_TRUE);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, c.vf);
        GXSetDispCopyGamma(c.gamma);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXSetDispCopyDst(640, 480);
        std::vector<u8> fast(640 * 480 * 2), full(640 * 480 * 2);
        GXCopyDisp(fast.data(), GX_FALSE);
        EndRowsSingleColour(0, 480);
        GXCopyDisp(full.data(), GX_FALSE);
        EXPECT_EQ(fast, full) << "filter " << int(c.vf[0]) << " gamma " << c.gamma;
        // The cleared colour really went through the shortcut's conversion.
        int y, u, v;
        HostRgbToYuv(30, 160, 220, y, u, v);
        EXPECT_EQ(fast[0], c.gamma == GX_GM_1_0 ? y : fast[0]);
    }
    GXSetDispCopyGamma(GX_GM_1_0);
}

// A clearing copy writes the bytes of the clear colour that the update masks let through
// (colour with colour updates on; alpha with alpha updates on, or always 255 without an alpha
// channel) and the depth with depth updates on; every other byte stays. Checked over a cleared
// EFB drawn into, twice (the second clear over the first's result), then through a filtered copy
// against the per-pixel path and a full clear that must leave every pixel as a fresh one.
TEST_F(GxTest, ClearWritesOnlyTheBytesItsUpdateMasksLetThrough) {
    constexpr int kW = 640, kH = 528, kN = kW * kH;
    const GXColor base{40, 80, 120, 200}, value{200, 150, 100, 20};
    const u32 baseZ = 0x123456, valueZ = 0x000777;
    std::vector<u8> rgba0(kN * 4), rgba1(kN * 4), fresh(kN * 4);
    std::vector<u32> z0(kN), z1(kN);
    auto clear = [](GXColor c, u32 z) {  // a display copy without destination only clears
        GXSetCopyClear(c, z);
        GXSetDispCopySrc(0, 0, kW, kH);
        GXSetDispCopyDst(kW, kH);
        GXCopyDisp(nullptr, GX_TRUE);
    };
    auto masks = [](GXBool colour, GXBool alpha, GXBool depth) {
        GXSetColorUpdate(colour);
        GXSetAlphaUpdate(alpha);
        GXSetZMode(GX_TRUE, GX_LEQUAL, depth);
    };
    for (GXPixelFmt fmt : {GX_PF_RGB8_Z24, GX_PF_RGBA6_Z24, GX_PF_RGB565_Z16}) {
        for (int m = 0; m < 8; ++m) {
            const GXBool colour = (m & 1) ? GX_TRUE : GX_FALSE, alpha = (m & 2) ? GX_TRUE : GX_FALSE,
                         depth = (m & 4) ? GX_TRUE : GX_FALSE;
            const std::string what = "format " + std::to_string(fmt) + " colour " + std::to_string(colour) +
                                     " alpha " + std::to_string(alpha) + " depth " + std::to_string(depth);
            GXSetPixelFmt(fmt, GX_ZC_LINEAR);
            masks(GX_TRUE, GX_TRUE, GX_TRUE);
            // The bytes each clear writes whole in this format.
            u8 full[4], whole[4];
            clear(value, valueZ);
            GXHostReadEfb(0, 0, 1, 1, full, nullptr);
            clear(base, baseZ);
            GXHostReadEfb(0, 0, kW, kH, fresh.data(), nullptr);
            std::memcpy(whole, fresh.data(), 4);
            Rect(100, 50, 300, 120, -1, 250, 10, 10, 60);
            Rect(500, 300, 520, 310, -1, 10, 250, 10, 130);
            masks(colour, alpha, depth);
            for (int pass = 0; pass < 2; ++pass) {
                GXHostReadEfb(0, 0, kW, kH, rgba0.data(), z0.data());
                clear(value, valueZ);
                GXHostReadEfb(0, 0, kW, kH, rgba1.data(), z1.data());
                u8* want = rgba0.data();
                for (int b = 0; b < 4; ++b) {
                    if (b < 3 ? colour : (alpha || fmt != GX_PF_RGBA6_Z24))
                        for (int i = b; i < kN * 4; i += 4) want[i] = full[b];
                }
                if (depth) std::fill(z0.begin(), z0.end(), valueZ);
                if (rgba1 == rgba0 && z1 == z0) continue;
                int at = 0;
                while (std::memcmp(&rgba1[4 * at], &rgba0[4 * at], 4) == 0 && z1[at] == z0[at]) ++at;
                FAIL() << what << " pass " << pass << ": pixel (" << at % kW << ", " << at / kW << ")";
            }
            // Rows the clear kept one colour are copied through the shortcut: the same bytes as
            // once each row is poked.
            const u8 vf[7] = {8, 8, 10, 12, 10, 8, 8};
            GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
            GXSetTexCopySrc(0, 40, kW, 96);  // the drawn rows and cleared ones about them
            GXSetTexCopyDst(kW, 96, GX_TF_RGBA8, GX_FALSE);
            std::vector<u8> fast(GXGetTexBufferSize(kW, 96, GX_TF_RGBA8, GX_FALSE, 0)), slow(fast.size());
            GXCopyTex(fast.data(), GX_FALSE);
            EndRowsSingleColour(40, 136);
            GXCopyTex(slow.data(), GX_FALSE);
            EXPECT_TRUE(fast == slow) << what;
            GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
            // The first clear again, with every update on, leaves the EFB as it left it.
            masks(GX_TRUE, GX_TRUE, GX_TRUE);
            clear(base, baseZ);
            GXHostReadEfb(0, 0, kW, kH, rgba1.data(), z1.data());
            EXPECT_TRUE(rgba1 == fresh) << what;
            EXPECT_EQ(std::count(z1.begin(), z1.end(), baseZ), kN) << what;
        }
    }
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
}

TEST(GxModes, OverscanAndYScale) {
    GXRenderModeObj out;
    GXAdjustForOverscan(&GXNtsc480IntDf, &out, 0, 16);
    EXPECT_EQ(out.fbWidth, 640);
    EXPECT_EQ(out.efbHeight, 448);
    EXPECT_EQ(out.xfbHeight, 448);
    EXPECT_EQ(out.viYOrigin, GXNtsc480IntDf.viYOrigin + 16);
    EXPECT_EQ(out.viHeight, 448);
    GXAdjustForOverscan(&GXPal528IntDf, &out, 0, 0);
    EXPECT_EQ(out.efbHeight, 528);
    EXPECT_FLOAT_EQ(GXGetYScaleFactor(480, 480), 1.0f);
    // Doubling goes through a 9-bit register: the nearest line count at or below the wish.
    const f32 f = GXGetYScaleFactor(264, 528);
    EXPECT_LE(GXGetNumXfbLines(264, f), 528);
    EXPECT_GE(GXGetNumXfbLines(264, f), 526);
}

// ---- Synchronisation -----------------------------------------------------------------------------------

int s_drawDone = 0;
u16 s_token = 0;

TEST_F(GxTest, DrawDoneAndDrawSyncCallbacksFireAfterTheDrawing) {
    s_drawDone = 0;
    GXSetDrawDoneCallback([] {
        // The drawing before the token is finished when the callback runs.
        u32 c;
        GXPeekARGB(5, 5, &c);
        s_drawDone = (c & 0xFF0000) == 0xFF0000 ? 1 : -1;
    });
    Clear(GXColor{0, 0, 0, 255});
    Rect(0, 0, 10, 10, -10, 255, 0, 0);
    GXSetDrawDone();
    EXPECT_EQ(s_drawDone, 1);
    GXSetDrawSyncCallback([](u16 token) { s_token = token; });
    GXSetDrawSync(0xBEEF);
    EXPECT_EQ(s_token, 0xBEEF);
    EXPECT_EQ(GXReadDrawSync(), 0xBEEF);
    GXSetDrawDoneCallback(nullptr);
    GXSetDrawSyncCallback(nullptr);
    GXDrawDone();
}

}  // namespace
