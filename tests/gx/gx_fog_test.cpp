// Fog: ramps of quads at known eye distances under every fog function, perspective and
// orthographic, against the fog equations written in eye distance:
//   x = clamp((d - start) / (end - start), 0, 1),
//   share = x, 1 - 2^(-8x), 1 - 2^(-8x^2), 2^(-8(1-x)), 2^(-8(1-x)^2),
//   colour = stage output + (fog colour - stage output) x share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/gx/gx_check.h"
#include "tests/gx/gx_scenes.h"

using namespace gxtest;

namespace {

using GxFog = GxFixture;

constexpr int kBands = 16;
const GXColor kFogColor{200, 220, 255, 255};
const GXColor kStageColor{250, 30, 90, 255};  // what the stage gives, whatever the vertices say

double Share(GXFogType type, double d, double start, double end) {
    const double x = std::min(1.0, std::max(0.0, (d - start) / (end - start)));
    switch (type & 7) {
        case GX_FOG_PERSP_EXP: return 1 - std::exp2(-8 * x);
        case GX_FOG_PERSP_EXP2: return 1 - std::exp2(-8 * x * x);
        case GX_FOG_PERSP_REVEXP: return std::exp2(-8 * (1 - x));
        case GX_FOG_PERSP_REVEXP2: return std::exp2(-8 * (1 - x) * (1 - x));
        default: return x;
    }
}

// Band k: screen columns 40k .. 40k + 39, rows 200 .. 279, at eye distance Distance(k).
double Distance(int k, double nearest, double farthest) { return nearest + (farthest - nearest) * k / (kBands - 1); }

// The stage outputs a constant colour; the vertices are grey.
void StageConstant() {
    GXSetTevKColor(GX_KCOLOR0, kStageColor);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
}

// Draws the bands between eye distances nearest and farthest under a perspective projection
// (near 1, far 100: screen x = 320 (1 + x / d), y = 240 (1 - y / (0.75 d))) or an orthographic
// one (pixel space, near 0, far 100).
void DrawBands(bool ortho, double nearest, double farthest) {
    Mtx44 p;
    if (ortho) C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    else C_MTXFrustum(p, 0.75f, -0.75f, -1, 1, 1, 100);
    GXSetProjection(p, ortho ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE);
    for (int k = 0; k < kBands; ++k) {
        const double d = Distance(k, nearest, farthest);
        const double x0 = 40.0 * k, x1 = x0 + 40, y0 = 200, y1 = 280;
        auto ex = [&](double xs) { return ortho ? xs : (xs / 320 - 1) * d; };
        auto ey = [&](double ys) { return ortho ? ys : (1 - ys / 240) * 0.75 * d; };
        const f32 z = static_cast<f32>(-d);
        Draw(GX_QUADS, {{static_cast<f32>(ex(x0)), static_cast<f32>(ey(y0)), z, 128, 128, 128, 255},
                        {static_cast<f32>(ex(x1)), static_cast<f32>(ey(y0)), z, 128, 128, 128, 255},
                        {static_cast<f32>(ex(x1)), static_cast<f32>(ey(y1)), z, 128, 128, 128, 255},
                        {static_cast<f32>(ex(x0)), static_cast<f32>(ey(y1)), z, 128, 128, 128, 255}});
    }
}

Rgba Fogged(const GXColor& c, double share) {
    auto mix = [share](int a, int b) { return static_cast<int>(std::floor(a + (b - a) * share + 0.5)); };
    return Rgba{mix(c.r, kFogColor.r), mix(c.g, kFogColor.g), mix(c.b, kFogColor.b), 255};
}

TEST_F(GxFog, RampsFollowEachFogFunction) {
    struct Case {
        GXFogType type;
        const char* name;
    };
    const Case cases[] = {
        {GX_FOG_PERSP_LIN, "perspective linear"},     {GX_FOG_PERSP_EXP, "perspective exponential"},
        {GX_FOG_PERSP_EXP2, "perspective squared"},   {GX_FOG_PERSP_REVEXP, "perspective reverse exponential"},
        {GX_FOG_PERSP_REVEXP2, "perspective reverse squared"}, {GX_FOG_ORTHO_LIN, "orthographic linear"},
        {GX_FOG_ORTHO_EXP, "orthographic exponential"}, {GX_FOG_ORTHO_EXP2, "orthographic squared"},
        {GX_FOG_ORTHO_REVEXP, "orthographic reverse exponential"},
        {GX_FOG_ORTHO_REVEXP2, "orthographic reverse squared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ortho = (c.type & 8) != 0;
        // Fog from 10 to 60 (perspective, near 1, far 100) or 20 to 70 (orthographic, near 0);
        // the bands reach before the start and past the end.
        const double start = ortho ? 20 : 10, end = ortho ? 70 : 60, nearest = ortho ? 5 : 4, farthest = ortho ? 95 : 80;
        BaseState();
        Clear(GXColor{0, 0, 0, 255});
        StageConstant();
        GXSetFog(c.type, static_cast<f32>(start), static_cast<f32>(end), ortho ? 0.0f : 1.0f, 100.0f, kFogColor);
        DrawBands(ortho, nearest, farthest);
        std::ostringstream bad;
        double minShare = 1, maxShare = 0;
        for (int k = 0; k < kBands; ++k) {
            const double share = Share(c.type, Distance(k, nearest, farthest), start, end);
            minShare = std::min(minShare, share), maxShare = std::max(maxShare, share);
            const Rgba want = Fogged(kStageColor, share), got = PixelRgba(40 * k + 20, 240);
            if (!Within(got, want, 2)) bad << " band " << k << ": " << Within(got, want, 2).message();
        }
        EXPECT_EQ(bad.str(), "");
        EXPECT_LT(minShare, 0.01);
        EXPECT_GT(maxShare, 0.99);
    }
}

TEST_F(GxFog, NoFogWithoutATypeOrWithEqualStartAndEnd) {
    struct Case {
        GXFogType type;
        f32 start, end, nearz, farz;
    };
    const Case cases[] = {
        {GX_FOG_NONE, 10, 60, 1, 100},
        {GX_FOG_PERSP_LIN, 30, 30, 1, 100},
        {GX_FOG_PERSP_EXP, 10, 60, 50, 50},
    };
    for (const Case& c : cases) {
        BaseState();
        Clear(GXColor{0, 0, 0, 255});
        StageConstant();
        GXSetFog(c.type, c.start, c.end, c.nearz, c.farz, kFogColor);
        DrawBands(false, 4, 80);
        for (int k = 0; k < kBands; k += 5) EXPECT_TRUE(Within(PixelRgba(40 * k + 20, 240), Fogged(kStageColor, 0), 0));
    }
}

TEST_F(GxFog, FogKeepsAlphaAndComesBeforeBlending) {
    // The stage's alpha of 102 blends the fogged colour over white: alpha is not fogged.
    BaseState();
    Clear(GXColor{255, 255, 255, 255});
    StageConstant();
    GXSetTevKColor(GX_KCOLOR0, GXColor{kStageColor.r, kStageColor.g, kStageColor.b, 102});
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetFog(GX_FOG_PERSP_LIN, 10, 60, 1, 100, kFogColor);
    DrawBands(false, 4, 80);
    for (int k = 0; k < kBands; k += 3) {
        const Rgba f = Fogged(kStageColor, Share(GX_FOG_PERSP_LIN, Distance(k, 4, 80), 10, 60));
        auto over = [](int c) { return (c * 102 + 255 * 153) / 255; };
        EXPECT_TRUE(Within(PixelRgba(40 * k + 20, 240), Rgba{over(f.r), over(f.g), over(f.b), 255}, 2)) << "band " << k;
    }
}

}  // namespace
