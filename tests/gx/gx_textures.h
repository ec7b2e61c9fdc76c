// Textured drawing for the graphics tests and the benchmark: textures written in the GX tile
// layouts from linear pictures, textured quads, and the common stage set-ups.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sdk/gx/gx.h"
#include "tests/gx/gx_scenes.h"

namespace gxtest {

// A linear RGBA picture (bytes R, G, B, A) in the RGBA8 tile layout: 4 x 4 tiles of 64 bytes,
// alpha-red pairs then green-blue pairs.
inline std::vector<uint8_t> TileRgba8(const std::vector<uint8_t>& rgba, int w, int h) {
    const int tx = (w + 3) / 4, ty = (h + 3) / 4;
    std::vector<uint8_t> out(static_cast<size_t>(tx) * ty * 64, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* tile = &out[(static_cast<size_t>(y / 4) * tx + x / 4) * 64];
            const int i = (y % 4) * 4 + x % 4;
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            tile[2 * i] = p[3];
            tile[2 * i + 1] = p[0];
            tile[32 + 2 * i] = p[1];
            tile[32 + 2 * i + 1] = p[2];
        }
    return out;
}

// Linear bytes (one a texel) in the 8 x 4 tile layout of the 8-bit formats.
inline std::vector<uint8_t> Tile8(const std::vector<uint8_t>& px, int w, int h) {
    const int tx = (w + 7) / 8, ty = (h + 3) / 4;
    std::vector<uint8_t> out(static_cast<size_t>(tx) * ty * 32, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[(static_cast<size_t>(y / 4) * tx + x / 8) * 32 + (y % 4) * 8 + x % 8] = px[static_cast<size_t>(y) * w + x];
    return out;
}

// Linear 16-bit words in the 4 x 4 tile layout of the 16-bit formats, big-endian.
inline std::vector<uint8_t> Tile16(const std::vector<uint16_t>& px, int w, int h) {
    const int tx = (w + 3) / 4, ty = (h + 3) / 4;
    std::vector<uint8_t> out(static_cast<size_t>(tx) * ty * 32, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &out[(static_cast<size_t>(y / 4) * tx + x / 4) * 32 + ((y % 4) * 4 + x % 4) * 2];
            const uint16_t v = px[static_cast<size_t>(y) * w + x];
            p[0] = static_cast<uint8_t>(v >> 8);
            p[1] = static_cast<uint8_t>(v);
        }
    return out;
}

// Linear 4-bit values (one a texel, low nibble) in the 8 x 8 tile layout of I4 and C4, the
// first texel of a byte in its high nibble.
inline std::vector<uint8_t> Tile4(const std::vector<uint8_t>& px, int w, int h) {
    const int tx = (w + 7) / 8, ty = (h + 7) / 8;
    std::vector<uint8_t> out(static_cast<size_t>(tx) * ty * 32, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (y % 8) * 8 + x % 8;
            uint8_t& b = out[(static_cast<size_t>(y / 8) * tx + x / 8) * 32 + i / 2];
            b |= static_cast<uint8_t>((px[static_cast<size_t>(y) * w + x] & 15) << ((i & 1) ? 0 : 4));
        }
    return out;
}

inline uint16_t ToRgb565(const uint8_t* p) {
    return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

// A linear RGBA picture compressed into the CMPR layout: 8 x 8 tiles of four 4 x 4 blocks, each
// block its brightest and darkest texel as the two colours and every texel the nearest of the
// four.
inline std::vector<uint8_t> CompressCmpr(const std::vector<uint8_t>& rgba, int w, int h) {
    const int tx = (w + 7) / 8, ty = (h + 7) / 8;
    std::vector<uint8_t> out;
    for (int tyi = 0; tyi < ty; ++tyi)
        for (int txi = 0; txi < tx; ++txi)
            for (int b = 0; b < 4; ++b) {
                const int x0 = txi * 8 + (b & 1) * 4, y0 = tyi * 8 + (b >> 1) * 4;
                auto texel = [&](int i) {
                    const int x = std::min(w - 1, x0 + i % 4), y = std::min(h - 1, y0 + i / 4);
                    return &rgba[(static_cast<size_t>(y) * w + x) * 4];
                };
                int hi = 0, lo = 0;
                for (int i = 1; i < 16; ++i) {
                    const uint8_t* p = texel(i);
                    const int sum = p[0] + p[1] + p[2];
                    if (sum > texel(hi)[0] + texel(hi)[1] + texel(hi)[2]) hi = i;
                    if (sum < texel(lo)[0] + texel(lo)[1] + texel(lo)[2]) lo = i;
                }
                uint16_t c0 = ToRgb565(texel(hi)), c1 = ToRgb565(texel(lo));
                if (c0 < c1) std::swap(c0, c1);
                if (c0 == c1) c1 = c0 > 0 ? static_cast<uint16_t>(c0 - 1) : 0;
                auto expand = [](uint16_t c, int* e) {
                    e[0] = ((c >> 11) << 3) | ((c >> 11) >> 2);
                    e[1] = (((c >> 5) & 63) << 2) | (((c >> 5) & 63) >> 4);
                    e[2] = ((c & 31) << 3) | ((c & 31) >> 2);
                };
                int pal[4][3];
                expand(c0, pal[0]);
                expand(c1, pal[1]);
                for (int k = 0; k < 3; ++k) {
                    pal[2][k] = (2 * pal[0][k] + pal[1][k]) / 3;
                    pal[3][k] = (pal[0][k] + 2 * pal[1][k]) / 3;
                }
                uint8_t block[8] = {static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c0),
                                    static_cast<uint8_t>(c1 >> 8), static_cast<uint8_t>(c1), 0, 0, 0, 0};
                for (int i = 0; i < 16; ++i) {
                    const uint8_t* p = texel(i);
                    int best = 0, bestDist = 1 << 30;
                    for (int k = 0; k < 4; ++k) {
                        const int d = (p[0] - pal[k][0]) * (p[0] - pal[k][0]) + (p[1] - pal[k][1]) * (p[1] - pal[k][1]) +
                                      (p[2] - pal[k][2]) * (p[2] - pal[k][2]);
                        if (d < bestDist) best = k, bestDist = d;
                    }
                    block[4 + i / 4] |= static_cast<uint8_t>(best << (6 - 2 * (i % 4)));
                }
                out.insert(out.end(), block, block + 8);
            }
    return out;
}

// A w x h test picture (RGBA): red across, green down, blue falling along the diagonal, and
// alpha highest in a disc at the centre.
inline std::vector<uint8_t> TestPicture(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const float fx = (x + 0.5f) / w, fy = (y + 0.5f) / h;
            const float d = std::sqrt((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f));
            p[0] = static_cast<uint8_t>(255 * fx);
            p[1] = static_cast<uint8_t>(255 * fy);
            p[2] = static_cast<uint8_t>(255 * (1.0f - 0.5f * (fx + fy)));
            p[3] = static_cast<uint8_t>(255 * std::max(0.0f, std::min(1.0f, 1.6f - 2.4f * d)));
        }
    return rgba;
}

// A texture object on data with the given filter for both magnification and minification,
// loaded into a texture map.
inline void LoadTexture(GXTexObj& obj, void* data, int w, int h, GXTexFmt fmt, GXTexMapID map = GX_TEXMAP0,
                        GXTexWrapMode wrapS = GX_CLAMP, GXTexWrapMode wrapT = GX_CLAMP, GXTexFilter filter = GX_NEAR) {
    GXInitTexObj(&obj, data, static_cast<u16>(w), static_cast<u16>(h), fmt, wrapS, wrapT, GX_FALSE);
    GXInitTexObjLOD(&obj, filter, filter, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, map);
}

// A vertex with position, colour and two texture coordinates.
struct TV {
    float x, y, z;
    uint8_t r, g, b, a;
    float s, t;
    float s1 = 0, t1 = 0;
};

// Draws with vertex format 3: position, colour 0, texture coordinates 0 and 1 (direct, f32);
// coordinate generators 0 and 1 pass texture coordinates 0 and 1 through.
inline void DrawTextured(GXPrimitive prim, const std::vector<TV>& vs, int texGens = 1) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(static_cast<u8>(texGens));
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTexCoordGen(GX_TEXCOORD1, GX_TG_MTX2x4, GX_TG_TEX1, GX_IDENTITY);
    GXBegin(prim, GX_VTXFMT3, static_cast<uint16_t>(vs.size()));
    for (const TV& v : vs) {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
        GXTexCoord2f32(v.s, v.t);
        GXTexCoord2f32(v.s1, v.t1);
    }
    GXEnd();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
}

// A screen rectangle with texture coordinates (s0, t0) .. (s1, t1) (both sets) and one colour.
inline void TexRect(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
                    GXColor c = GXColor{255, 255, 255, 255}, int texGens = 1, float z = -10) {
    DrawTextured(GX_QUADS, {{x0, y0, z, c.r, c.g, c.b, c.a, s0, t0, s0, t0}, {x1, y0, z, c.r, c.g, c.b, c.a, s1, t0, s1, t0},
                            {x1, y1, z, c.r, c.g, c.b, c.a, s1, t1, s1, t1}, {x0, y1, z, c.r, c.g, c.b, c.a, s0, t1, s0, t1}},
                 texGens);
}

// One stage sampling texture map 0 with coordinate 0 under a GXSetTevOp mode.
inline void OneTextureStage(GXTevMode mode) {
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, mode);
}

}  // namespace gxtest
