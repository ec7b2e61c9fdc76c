// Scenes drawn by the graphics tests, the outside check and the benchmark: plain coloured
// geometry through the library's calls.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace gxtest {

struct V {
    float x, y, z;
    uint8_t r, g, b, a;
};

// Default state for the scenes: one colour channel taken from the vertex colour and passed
// through one untextured stage, depth test LEQUAL with writes, no culling, no blending, copy
// filter off, the full EFB as viewport and scissor, orthographic pixel space (y down, z = 0
// near, z = -100 far).
inline void BaseState() {
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 100);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx m;
    PSMTXIdentity(m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
}

// Immediate primitive with direct position and colour (format 0).
inline void Draw(GXPrimitive prim, const std::vector<V>& vs) {
    GXBegin(prim, GX_VTXFMT0, static_cast<uint16_t>(vs.size()));
    for (const V& v : vs) {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
    }
    GXEnd();
}

inline void Rect(float x0, float y0, float x1, float y1, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Draw(GX_QUADS, {{x0, y0, z, r, g, b, a}, {x1, y0, z, r, g, b, a}, {x1, y1, z, r, g, b, a}, {x0, y1, z, r, g, b, a}});
}

// Clears the EFB through a display copy with clear.
inline void Clear(GXColor c, uint32_t z = 0xFFFFFF) {
    static std::vector<uint8_t> scratch(640 * 528 * 2);
    GXSetCopyClear(c, z);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    GXCopyDisp(scratch.data(), GX_TRUE);
}

// The board: triangles, quads, strips, fans, lines, line strips and points, immediate and
// indexed, under orthographic and perspective projections, with depth.
inline void DrawBoard() {
    BaseState();
    Clear(GXColor{40, 40, 48, 255});
    // Top half, orthographic, immediate.
    Draw(GX_TRIANGLES, {{20, 20, -10, 255, 0, 0, 255}, {140, 30, -10, 0, 255, 0, 255}, {40, 110, -10, 0, 0, 255, 255},
                        {150, 20, -10, 255, 255, 0, 255}, {150, 110, -10, 255, 0, 255, 255}, {60, 115, -10, 0, 255, 255, 255}});
    Draw(GX_QUADS, {{170, 20, -10, 255, 255, 255, 255}, {290, 20, -10, 255, 0, 0, 255},
                    {290, 115, -10, 0, 0, 0, 255}, {170, 115, -10, 0, 0, 255, 255}});
    std::vector<V> strip;
    for (int i = 0; i < 8; ++i)
        strip.push_back({310.0f + i * 22.0f, (i & 1) ? 110.0f : 25.0f, -10, static_cast<uint8_t>(i * 36), 200,
                         static_cast<uint8_t>(255 - i * 36), 255});
    Draw(GX_TRIANGLESTRIP, strip);
    std::vector<V> fan = {{560, 68, -10, 255, 255, 255, 255}};
    for (int i = 0; i <= 6; ++i) {
        const float a = 6.2831853f * i / 6.0f;
        fan.push_back({560 + 55 * std::cos(a), 68 + 45 * std::sin(a), -10, static_cast<uint8_t>(40 * i), 80,
                       static_cast<uint8_t>(255 - 40 * i), 255});
    }
    Draw(GX_TRIANGLEFAN, fan);
    std::vector<V> lines;
    for (int i = 0; i < 6; ++i) {
        lines.push_back({20, 135.0f + i * 3, -10, 255, 255, 255, 255});
        lines.push_back({150, 135.0f + i * 19, -10, 255, static_cast<uint8_t>(40 * i), 0, 255});
    }
    Draw(GX_LINES, lines);
    std::vector<V> zig;
    for (int i = 0; i < 7; ++i)
        zig.push_back({170.0f + i * 20, (i & 1) ? 225.0f : 140.0f, -10, 0, 255, static_cast<uint8_t>(i * 40), 255});
    GXSetLineWidth(18, 0);
    Draw(GX_LINESTRIP, zig);
    GXSetLineWidth(6, 0);
    std::vector<V> points;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 8; ++i)
            points.push_back({315.0f + i * 20, 145.0f + j * 24, -10, 255, static_cast<uint8_t>(30 * i),
                              static_cast<uint8_t>(60 * j), 255});
    GXSetPointSize(24, 0);
    Draw(GX_POINTS, points);
    GXSetPointSize(6, 0);
    // Depth: the far quad drawn last stays behind.
    Rect(490, 140, 600, 200, -20, 0, 200, 0);
    Rect(520, 165, 630, 228, -50, 200, 0, 0);

    // Bottom left, orthographic, indexed (format 1: 16-bit indices; format 2: 8-bit indices,
    // positions as signed 16-bit with 4 fraction bits).
    static const float pos[][3] = {{20, 250, -10}, {150, 250, -10}, {150, 350, -10}, {20, 350, -10},
                                   {85, 300, -10}, {170, 250, -10}, {300, 300, -10}, {170, 350, -10}};
    static const uint8_t col[][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255}, {255, 255, 0, 255},
                                     {255, 255, 255, 255}, {255, 128, 0, 255}, {0, 128, 255, 255}, {128, 0, 255, 255}};
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostSetArray(GX_VA_POS, pos, 12, sizeof pos);
    GXHostSetArray(GX_VA_CLR0, col, 4, sizeof col);
    static const uint16_t fanIdx[] = {4, 0, 1, 2, 3, 0};
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT1, 6);
    for (uint16_t i : fanIdx) {
        GXPosition1x16(i);
        GXColor1x16(i);
    }
    GXEnd();
    static const uint16_t triIdx[] = {5, 6, 7};
    GXBegin(GX_TRIANGLES, GX_VTXFMT1, 3);
    for (uint16_t i : triIdx) {
        GXPosition1x16(i);
        GXColor1x16(i);
    }
    GXEnd();
    static const int16_t spos[][3] = {{20 * 16, 370 * 16, -10 * 16}, {300 * 16, 370 * 16, -10 * 16},
                                      {300 * 16, 470 * 16, -10 * 16}, {20 * 16, 470 * 16, -10 * 16}};
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostSetArray(GX_VA_POS, spos, 6, sizeof spos);
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    for (uint8_t i = 0; i < 4; ++i) {
        GXPosition1x8(i);
        GXColor1x8(static_cast<uint8_t>(i + 4));
    }
    GXEnd();

    // Bottom right, perspective: interpenetrating triangles, a quad turned about y through a
    // position matrix, and a triangle crossing the near plane.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetViewport(320, 240, 320, 240, 0, 1);
    GXSetScissor(320, 240, 320, 240);
    Mtx44 p;
    C_MTXFrustum(p, 0.5f, -0.5f, -0.5f, 0.5f, 1.0f, 50.0f);
    GXSetProjection(p, GX_PERSPECTIVE);
    Draw(GX_TRIANGLES, {{-3, -2, -6, 255, 60, 60, 255}, {3, -1, -10, 255, 60, 60, 255}, {0, 3, -8, 255, 60, 60, 255},
                        {-3, 1, -10, 60, 60, 255, 255}, {3, 2, -6, 60, 60, 255, 255}, {0, -3, -8, 60, 60, 255, 255}});
    const float ang = 0.6f, c = std::cos(ang), s = std::sin(ang);
    Mtx m = {{c, 0, s, -2.2f}, {0, 1, 0, -2.0f}, {-s, 0, c, -7.0f}};
    GXLoadPosMtxImm(m, GX_PNMTX1);
    GXSetCurrentMtx(GX_PNMTX1);
    Draw(GX_QUADS, {{-1, -0.6f, 0, 255, 255, 0, 255}, {1, -0.6f, 0, 0, 255, 0, 255},
                    {1, 0.6f, 0, 0, 255, 255, 255}, {-1, 0.6f, 0, 255, 255, 255, 255}});
    GXSetCurrentMtx(GX_PNMTX0);
    Draw(GX_TRIANGLES, {{1.0f, -2.5f, -0.2f, 255, 160, 0, 255}, {3.5f, -2.5f, -9, 255, 160, 0, 255},
                        {3.5f, -0.5f, -9, 255, 255, 255, 255}});
    BaseState();
}

// The EFB's top-left w x h pixels as RGBA.
inline std::vector<uint8_t> ReadFrame(int w = 640, int h = 480) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    GXHostReadEfb(0, 0, w, h, rgba.data(), nullptr);
    return rgba;
}

}  // namespace gxtest
