// State calls of the pixel engine (depth, blending, alpha compare, masks, pixel format) and of
// fog.
#include <cmath>

#include "sdk/gx/gx_regs.h"

using gx::g_regs;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Pixel engine ------------------------------------------------------------------------------------

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    g_regs.pixelFmt = static_cast<u8>(pixFmt & 7);
    g_regs.zFmt = static_cast<u8>(zFmt & 3);
    MarkRasterDirty();
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    g_regs.zEnable = compareEnable != 0;
    g_regs.zFunc = static_cast<u8>(func & 7);
    g_regs.zUpdate = updateEnable != 0;
    MarkRasterDirty();
}

void GXSetZCompLoc(GXBool beforeTex) {
    g_regs.zBeforeTex = beforeTex != 0;
    MarkRasterDirty();
}

void GXSetColorUpdate(GXBool update) {
    g_regs.colorUpdate = update != 0;
    MarkRasterDirty();
}

void GXSetAlphaUpdate(GXBool update) {
    g_regs.alphaUpdate = update != 0;
    MarkRasterDirty();
}

void GXSetDstAlpha(GXBool enable, u8 alpha) {
    g_regs.dstAlphaEnable = enable != 0;
    g_regs.dstAlpha = alpha;
    MarkRasterDirty();
}

// Factors keep their low three bits, as the hardware register does.
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    g_regs.blendType = static_cast<u8>(type & 3);
    g_regs.blendSrc = static_cast<u8>(src & 7);
    g_regs.blendDst = static_cast<u8>(dst & 7);
    g_regs.logicOp = static_cast<u8>(op & 15);
    MarkRasterDirty();
}

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    g_regs.alphaComp0 = static_cast<u8>(comp0 & 7);
    g_regs.alphaRef0 = ref0;
    g_regs.alphaOp = static_cast<u8>(op & 3);
    g_regs.alphaComp1 = static_cast<u8>(comp1 & 7);
    g_regs.alphaRef1 = ref1;
    MarkRasterDirty();
}

// Dithering is never applied (the picture is always drawn undithered).
void GXSetDither(GXBool dither) { g_regs.dither = dither != 0; }

// ---- Fog ---------------------------------------------------------------------------------------------

void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    g_regs.fogType = static_cast<u8>(type & 15);
    g_regs.fogStart = startz;
    g_regs.fogEnd = endz;
    g_regs.fogNear = nearz;
    g_regs.fogFar = farz;
    g_regs.fogColor = color;
    MarkRasterDirty();
}
