// State calls of the transform: matrices, projection, viewport, scissor, culling, clipping,
// line and point sizes.
#include <cmath>
#include <cstring>

#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Transform ---------------------------------------------------------------------------------------

void GXLoadPosMtxImm(const Mtx mtx, u32 id) {
    if (!mtx || id > 61) return;
    std::memcpy(&RegsW().xfMtx[id][0], &mtx[0][0], sizeof(f32) * 12);
}

void GXLoadNrmMtxImm(const Mtx mtx, u32 id) {
    if (!mtx || id > 29) return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) RegsW().nrmMtx[id + r][c] = mtx[r][c];
}

void GXLoadNrmMtxImm3x3(const f32 mtx[3][3], u32 id) {
    if (!mtx || id > 29) return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) RegsW().nrmMtx[id + r][c] = mtx[r][c];
}

void GXLoadTexMtxImm(const f32 mtx[][4], u32 id, GXTexMtxType type) {
    if (!mtx) return;
    const int rows = type == GX_MTX2x4 ? 2 : 3;
    if (id >= GX_PTTEXMTX0) {
        const u32 row = id - GX_PTTEXMTX0;
        if (row + 3 > 64) return;
        std::memcpy(&RegsW().postMtx[row][0], &mtx[0][0], sizeof(f32) * 4 * rows);
        if (rows == 2) RegsW().postMtx[row + 2][0] = RegsW().postMtx[row + 2][1] = RegsW().postMtx[row + 2][2] =
                           RegsW().postMtx[row + 2][3] = 0.0f;
    } else {
        if (id + rows > 64) return;
        std::memcpy(&RegsW().xfMtx[id][0], &mtx[0][0], sizeof(f32) * 4 * rows);
    }
}

void GXSetCurrentMtx(u32 id) {
    if (id <= 61) RegsW().curPosMtx = id;
}

// The hardware keeps six elements of the projection: for a perspective projection
// p00, p02, p11, p12, p22, p23 (clip w = -z in eye space); for an orthographic one
// p00, p03, p11, p13, p22, p23 (clip w = 1).
void GXSetProjection(const Mtx44 mtx, GXProjectionType type) {
    if (!mtx) return;
    RegsW().projType = type == GX_ORTHOGRAPHIC ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    const int col = type == GX_ORTHOGRAPHIC ? 3 : 2;
    RegsW().proj[0] = mtx[0][0];
    RegsW().proj[1] = mtx[0][col];
    RegsW().proj[2] = mtx[1][1];
    RegsW().proj[3] = mtx[1][col];
    RegsW().proj[4] = mtx[2][2];
    RegsW().proj[5] = mtx[2][3];
}

// ptr[0] is the projection type, ptr[1..6] the six elements.
void GXSetProjectionv(const f32* ptr) {
    if (!ptr) return;
    RegsW().projType = ptr[0] != 0.0f ? GX_ORTHOGRAPHIC : GX_PERSPECTIVE;
    for (int i = 0; i < 6; ++i) RegsW().proj[i] = ptr[i + 1];
}

void GXGetProjectionv(f32* ptr) {
    if (!ptr) return;
    ptr[0] = static_cast<f32>(RegsW().projType);
    for (int i = 0; i < 6; ++i) ptr[i + 1] = RegsW().proj[i];
}

void GXSetViewport(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz) {
    const f32 v[6] = {left, top, wd, ht, nearz, farz};
    std::memcpy(RegsW().viewport, v, sizeof v);
}

// For field 0 the viewport moves up by half a line (the even field's sample positions).
void GXSetViewportJitter(f32 left, f32 top, f32 wd, f32 ht, f32 nearz, f32 farz, u32 field) {
    GXSetViewport(left, field == 0 ? top - 0.5f : top, wd, ht, nearz, farz);
}

void GXGetViewportv(f32* viewport) {
    if (viewport) std::memcpy(viewport, RegsW().viewport, sizeof RegsW().viewport);
}

void GXSetScissor(u32 left, u32 top, u32 wd, u32 ht) {
    RegsW().scissor[0] = left;
    RegsW().scissor[1] = top;
    RegsW().scissor[2] = wd;
    RegsW().scissor[3] = ht;
}

void GXGetScissor(u32* left, u32* top, u32* wd, u32* ht) {
    if (left) *left = RegsW().scissor[0];
    if (top) *top = RegsW().scissor[1];
    if (wd) *wd = RegsW().scissor[2];
    if (ht) *ht = RegsW().scissor[3];
}

void GXSetScissorBoxOffset(s32 xoffset, s32 yoffset) {
    RegsW().scissorOffset[0] = xoffset;
    RegsW().scissorOffset[1] = yoffset;
}

void GXSetClipMode(GXClipMode mode) { RegsW().clipMode = mode == GX_CLIP_DISABLE ? GX_CLIP_DISABLE : GX_CLIP_ENABLE; }
void GXSetCullMode(GXCullMode mode) { RegsW().cullMode = static_cast<u8>(mode & 3); }
void GXGetCullMode(GXCullMode* mode) {
    if (mode) *mode = static_cast<GXCullMode>(RegsW().cullMode);
}
void GXSetCoPlanar(GXBool) {}
void GXSetLineWidth(u8 width, u32) { RegsW().lineWidth = width; }
void GXSetPointSize(u8 size, u32) { RegsW().pointSize = size; }
