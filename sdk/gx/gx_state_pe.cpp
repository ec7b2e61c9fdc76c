// State calls of the pixel engine (depth, blending, alpha compare, masks, pixel format) and of
// fog.
#include <cmath>

#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Pixel engine ------------------------------------------------------------------------------------

void GXSetPixelFmt(GXPixelFmt pixFmt, GXZFmt16 zFmt) {
    // The format fields keep three and two bits; higher bits are dropped, not rejected.
    RegsW().pixelFmt = static_cast<u8>(pixFmt & 7);
    RegsW().zFmt = static_cast<u8>(zFmt & 3);
    MarkRasterDirty();
}

void GXSetZMode(GXBool compareEnable, GXCompare func, GXBool updateEnable) {
    // The enable, the function and the write flag are stored independently: switching the
    // comparison off does not clear zUpdate here.
    RegsW().zEnable = compareEnable != 0;
    RegsW().zFunc = static_cast<u8>(func & 7);
    RegsW().zUpdate = updateEnable != 0;
    MarkRasterDirty();
}

void GXSetZCompLoc(GXBool beforeTex) {
    // Chooses whether the depth test runs before or after texturing. It matters with alpha
    // compare, because a pixel tested early can write its depth before its alpha is known.
    RegsW().zBeforeTex = beforeTex != 0;
    MarkRasterDirty();
}

void GXSetColorUpdate(GXBool update) {
    RegsW().colorUpdate = update != 0;
    MarkRasterDirty();
}

void GXSetAlphaUpdate(GXBool update) {
    RegsW().alphaUpdate = update != 0;
    MarkRasterDirty();
}

void GXSetDstAlpha(GXBool enable, u8 alpha) {
    RegsW().dstAlphaEnable = enable != 0;
    // The alpha value is stored even when the override is disabled, so every call replaces the
    // previous one.
    RegsW().dstAlpha = alpha;
    MarkRasterDirty();
}

// Factors keep their low three bits, as the hardware register does.
void GXSetBlendMode(GXBlendMode type, GXBlendFactor src, GXBlendFactor dst, GXLogicOp op) {
    RegsW().blendType = static_cast<u8>(type & 3);
    RegsW().blendSrc = static_cast<u8>(src & 7);
    RegsW().blendDst = static_cast<u8>(dst & 7);
    RegsW().logicOp = static_cast<u8>(op & 15);
    MarkRasterDirty();
}

void GXSetAlphaCompare(GXCompare comp0, u8 ref0, GXAlphaOp op, GXCompare comp1, u8 ref1) {
    // A pixel passes on (alpha comp0 ref0) op (alpha comp1 ref1). The functions are cut to three
    // bits and the operator to two, while the references use their full eight bits.
    RegsW().alphaComp0 = static_cast<u8>(comp0 & 7);
    RegsW().alphaRef0 = ref0;
    RegsW().alphaOp = static_cast<u8>(op & 3);
    RegsW().alphaComp1 = static_cast<u8>(comp1 & 7);
    RegsW().alphaRef1 = ref1;
    MarkRasterDirty();
}

// Dithering is never applied (the picture is always drawn undithered).
void GXSetDither(GXBool dither) { RegsW().dither = dither != 0; }

// ---- Fog ---------------------------------------------------------------------------------------------

void GXSetFog(GXFogType type, f32 startz, f32 endz, f32 nearz, f32 farz, GXColor color) {
    RegsW().fogType = static_cast<u8>(type & 15);
    // The distances are stored as given, with no check of their order and no coefficients derived;
    // whoever reads the registers has to work out the fog curve.
    RegsW().fogStart = startz;
    RegsW().fogEnd = endz;
    RegsW().fogNear = nearz;
    RegsW().fogFar = farz;
    RegsW().fogColor = color;
    MarkRasterDirty();
}
