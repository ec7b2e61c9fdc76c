// Textured drawing for the graphics tests and the benchmark: textures written in the GX tile
// layouts from linear pictures, textured quads, and the common stage set-ups.
#pragma once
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
