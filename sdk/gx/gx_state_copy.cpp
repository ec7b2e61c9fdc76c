// State calls of the copies: display and texture copy sources, destinations, filters, clears.
#include <cmath>
#include <cstring>

#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Copy registers ------------------------------------------------------------------------------------

void GXSetCopyClear(GXColor clearColor, u32 clearZ) {
    // The clear colour and depth are only stored here. Unlike the setters in gx_state_pe.cpp, the
    // copy setters mark nothing dirty.
    RegsW().clearColor = clearColor;
    // The depth is masked, not clamped, so a value above gx::kZMax loses its outside bits instead
    // of becoming the maximum.
    RegsW().clearZ = clearZ & gx::kZMax;
}

void GXSetDispCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    RegsW().dispSrc[0] = left;
    RegsW().dispSrc[1] = top;
    RegsW().dispSrc[2] = wd;
    RegsW().dispSrc[3] = ht;
}

void GXSetDispCopyDst(u16 wd, u16 ht) {
    RegsW().dispDstWidth = wd;
    RegsW().dispDstHeight = ht;
}

namespace {
// The scale register: 256 / scale in 1/256 steps, 9 bits.
u32 YScaleReg(f32 vscale) {
    // Written as a negated test so that NaN, as well as zero and negative scales, falls back to
    // 256, which is scale 1.
    if (!(vscale > 0.0f)) return 256;
    // The cast truncates: scale 1.5 gives 170.67 and so 170. Scale 0.5 gives 512, which the upper
    // limit below turns into 511.
    long reg = static_cast<long>(256.0f / vscale);
    if (reg < 1) reg = 1;
    if (reg > 0x1FF) reg = 0x1FF;
    return static_cast<u32>(reg);
}
}  // namespace

u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale) {
    // Without this exit the subtraction below would wrap for a height of 0.
    if (efbHeight == 0) return 0;
    const u32 reg = YScaleReg(yScale);
    // The first line counts as one and the rest are stepped at 256 / reg. With 480 lines and scale
    // 1.1, reg is 232 and 479 * 256 / 232 + 1 is 529.
    const u32 lines = ((static_cast<u32>(efbHeight) - 1) * 256u) / reg + 1u;
    return static_cast<u16>(lines > 1024 ? 1024 : lines);
}

// The largest scale whose line count (through the 9-bit register) is the wanted height.
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
    if (efbHeight == 0 || xfbHeight == 0) return 1.0f;
    f32 f = static_cast<f32>(xfbHeight) / static_cast<f32>(efbHeight);
    // The plain ratio is only a first guess, since the register truncates. This loop raises it
    // until enough lines come out, the next lowers it while there are too many. The 512 limit ends
    // the search for heights above 1024, which the line count never reaches.
    for (int i = 0; i < 512 && GXGetNumXfbLines(efbHeight, f) < xfbHeight; ++i) f = std::nextafter(f, 8.0f) + 1e-4f;
    for (int i = 0; i < 512 && GXGetNumXfbLines(efbHeight, f) > xfbHeight; ++i) f -= 1e-4f;
    return f;
}

u32 GXSetDispCopyYScale(f32 vscale) {
    // What is kept is the scale after register rounding, not the argument: 1.5 is stored as 256 /
    // 170, about 1.506.
    RegsW().dispYScale = 256.0f / static_cast<f32>(YScaleReg(vscale));
    // The height comes from the last GXSetDispCopySrc, so that call has to be made first for the
    // returned count to fit the source.
    return GXGetNumXfbLines(RegsW().dispSrc[3], vscale);
}

void GXSetCopyFilter(GXBool aa, const u8 samplePattern[12][2], GXBool vf, const u8 vfilter[7]) {
    RegsW().copyAA = aa != 0;
    // A null pattern leaves the one stored earlier in place.
    if (samplePattern) std::memcpy(RegsW().samplePattern, samplePattern, sizeof RegsW().samplePattern);
    // The filter is on only if a table came with this call; a table passed with vf off is still
    // stored below.
    RegsW().copyVf = vf != 0 && vfilter != nullptr;
    if (vfilter) std::memcpy(RegsW().vfilter, vfilter, sizeof RegsW().vfilter);
}

void GXSetDispCopyGamma(GXGamma gamma) { RegsW().gamma = static_cast<u8>(gamma <= GX_GM_2_2 ? gamma : GX_GM_1_0); }
void GXSetDispCopyFrame2Field(u32) {}

void GXSetTexCopySrc(u16 left, u16 top, u16 wd, u16 ht) {
    RegsW().texSrc[0] = left;
    RegsW().texSrc[1] = top;
    RegsW().texSrc[2] = wd;
    RegsW().texSrc[3] = ht;
}

void GXSetTexCopyDst(u16 wd, u16 ht, GXTexFmt fmt, GXBool mipmap) {
    RegsW().texDstWidth = wd;
    RegsW().texDstHeight = ht;
    RegsW().texDstFmt = fmt;
    RegsW().texDstMip = mipmap != 0;
}

void GXClearBoundingBox(void) {}
