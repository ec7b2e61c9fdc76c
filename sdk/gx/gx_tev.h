// The texture environment as a precomputed program: what each stage reads (as indices into a
// table of per-pixel values), its texture lookup, swaps, operations and outputs. Built from the
// registers when a primitive's state is taken; run for every pixel by the span loops.
//
// Arithmetic follows the hardware: inputs a, b and c are the low 8 bits of their value (c
// scaled to 0..256), d is a signed 11-bit value; a stage computes
//   d +- (a (256 - c) + b c) / 256 (+ bias), times the scale, rounded,
// clamped to 0..255 with its clamp flag, else to the 11-bit range. Compare operations give
// d + (a > b or a == b ? c : 0) on the red, green-red, blue-green-red or every channel (alpha:
// the alpha channel). The pixel's colour is the last value of the previous-stage register,
// clamped to 0..255.
#pragma once
#include <memory>

#include "sdk/gx/gx_texture.h"

namespace gx {

// Rows of the value table (four channels each).
enum TevSlot {
    kSlotPrev = 0,  // registers PREV, REG0, REG1, REG2
    kSlotTexSwap = 4,  // this stage's texel after its swap table
    kSlotRasSwap = 5,  // this stage's raster colour after its swap table
    kSlotRas0 = 6,
    kSlotRas1 = 7,
    kSlotZero = 8,
    kSlotOne = 9,
    kSlotHalf = 10,
    kSlotKonst = 11,  // + stage: the stage's constant colour and alpha selections
    kSlotTexel = 27,  // + lookup: the texel of each texture lookup
    kNumSlots = 43,
};

struct TevOpProg {
    u8 op, bias, scale, clamp, out;
};

struct TevStageProg {
    u16 cIn[4][3];  // value index of colour inputs a, b, c, d, per channel
    u16 aIn[4];     // value index of alpha inputs a, b, c, d
    u8 lookup;      // texture lookup whose texel the stage reads (0xFF: none)
    u8 swapTex, swapRas;  // the texel / raster colour goes through the swap table
    u8 texSwz[4], rasSwz[4];
    u8 texSrc, rasSrc;    // slots the swaps read
    TevOpProg color, alpha;
};

struct TevLookup {
    u8 coord;  // texture coordinate; 0xFF: coordinates (0, 0)
    Sampler sampler;
};

struct TevProgram {
    u8 numStages = 1;
    u8 numLookups = 0;
    u8 passColor0 = 0;  // one stage passing channel colour 0 unchanged
    u8 usesRas0 = 0, usesRas1 = 0;
    u8 regWritten = 0;  // bit r: a stage writes register r (reset for every pixel)
    u8 coordUsed = 0;   // bit k: texture coordinate k is sampled
    u8 lodCoords = 0;   // bit k: a lookup of coordinate k needs the level of detail
    TevStageProg stages[16];
    TevLookup lookups[16];
    s32 init[kNumSlots * 4];  // initial value table
    std::shared_ptr<const DecodedTexture> textures[16];  // kept while primitives use them
};

// The program of the current registers; decodes (or finds) the textures its stages sample.
void BuildTevProgram(TevProgram& p);

namespace tev {

inline s32 Clamp(s32 v, bool to8) {
    if (to8) return v < 0 ? 0 : (v > 255 ? 255 : v);
    return v < -1024 ? -1024 : (v > 1023 ? 1023 : v);
}

inline s32 Combine(const TevOpProg& k, s32 a, s32 b, s32 c, s32 d) {
    a &= 255;
    b &= 255;
    c &= 255;
    c += c >> 7;
    s32 t = a * (256 - c) + b * c;
    t = d * 256 + (k.op == GX_TEV_SUB ? -t : t);
    if (k.bias == GX_TB_ADDHALF) t += 128 * 256;
    else if (k.bias == GX_TB_SUBHALF) t -= 128 * 256;
    switch (k.scale) {
        case GX_CS_SCALE_1: t = (t + 128) >> 8; break;
        case GX_CS_SCALE_2: t = (t + 64) >> 7; break;
        case GX_CS_SCALE_4: t = (t + 32) >> 6; break;
        default: t = (t + 256) >> 9; break;
    }
    return Clamp(t, k.clamp != 0);
}

inline bool CompareOp(u8 op, u32 a, u32 b) { return (op & 1) ? a == b : a > b; }

// Red, green-red or blue-green-red of colour input `which` (0: a, 1: b) as one number.
inline u32 Packed(const s32* v, const TevStageProg& st, int which, u8 op) {
    const u16* in = st.cIn[which];
    const u32 r = static_cast<u32>(v[in[0]]) & 255, g = static_cast<u32>(v[in[1]]) & 255,
              b = static_cast<u32>(v[in[2]]) & 255;
    switch (op & ~1) {
        case GX_TEV_COMP_R8_GT: return r;
        case GX_TEV_COMP_GR16_GT: return (g << 8) | r;
        default: return (b << 16) | (g << 8) | r;
    }
}

// Runs the stages over the value table v (texels and raster colours filled in) and writes the
// pixel's colour.
inline void Run(const TevProgram& p, s32* v, u32* out) {
    for (int s = 0; s < p.numStages; ++s) {
        const TevStageProg& st = p.stages[s];
        if (st.swapTex) {
            const s32* src = v + st.texSrc * 4;
            s32* dst = v + kSlotTexSwap * 4;
            dst[0] = src[st.texSwz[0]], dst[1] = src[st.texSwz[1]], dst[2] = src[st.texSwz[2]], dst[3] = src[st.texSwz[3]];
        }
        if (st.swapRas) {
            const s32* src = v + st.rasSrc * 4;
            s32* dst = v + kSlotRasSwap * 4;
            dst[0] = src[st.rasSwz[0]], dst[1] = src[st.rasSwz[1]], dst[2] = src[st.rasSwz[2]], dst[3] = src[st.rasSwz[3]];
        }
        s32 rgb[3], alpha;
        const TevOpProg& ck = st.color;
        if (ck.op <= GX_TEV_SUB) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = Combine(ck, v[st.cIn[0][c]], v[st.cIn[1][c]], v[st.cIn[2][c]], v[st.cIn[3][c]]);
        } else if ((ck.op & ~1) == GX_TEV_COMP_RGB8_GT) {
            for (int c = 0; c < 3; ++c) {
                const bool pass = CompareOp(ck.op, static_cast<u32>(v[st.cIn[0][c]]) & 255,
                                            static_cast<u32>(v[st.cIn[1][c]]) & 255);
                rgb[c] = Clamp(v[st.cIn[3][c]] + (pass ? (v[st.cIn[2][c]] & 255) : 0), ck.clamp != 0);
            }
        } else {
            const bool pass = CompareOp(ck.op, Packed(v, st, 0, ck.op), Packed(v, st, 1, ck.op));
            for (int c = 0; c < 3; ++c)
                rgb[c] = Clamp(v[st.cIn[3][c]] + (pass ? (v[st.cIn[2][c]] & 255) : 0), ck.clamp != 0);
        }
        const TevOpProg& ak = st.alpha;
        if (ak.op <= GX_TEV_SUB) {
            alpha = Combine(ak, v[st.aIn[0]], v[st.aIn[1]], v[st.aIn[2]], v[st.aIn[3]]);
        } else {
            const bool pass = (ak.op & ~1) == GX_TEV_COMP_A8_GT
                                  ? CompareOp(ak.op, static_cast<u32>(v[st.aIn[0]]) & 255,
                                              static_cast<u32>(v[st.aIn[1]]) & 255)
                                  : CompareOp(ak.op, Packed(v, st, 0, ak.op), Packed(v, st, 1, ak.op));
            alpha = Clamp(v[st.aIn[3]] + (pass ? (v[st.aIn[2]] & 255) : 0), ak.clamp != 0);
        }
        s32* co = v + ck.out * 4;
        co[0] = rgb[0], co[1] = rgb[1], co[2] = rgb[2];
        v[ak.out * 4 + 3] = alpha;
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<u32>(Clamp(v[kSlotPrev * 4 + c], true));
}

}  // namespace tev
}  // namespace gx
