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
    kSlotBump = 43,   // + stage: the bump alpha as a stage's raster colour (indirect programs)
    kNumSlots = 59,
};

// One combiner's operation, with its arithmetic precomputed: result =
// clamp(((256 d + sign (a (256 - c') + b c') + bias) x mul + round) >> shift).
struct TevOpProg {
    u8 op, clamp, out;
    u8 compare;  // a compare operation (op >= 8)
    s32 sign, bias, mul, round, shift, lo, hi;
};

struct TevStageProg {
    u16 in[4][4];   // value index of inputs a, b, c, d; lanes 0-2 colour, 3 alpha
    u8 lookup;      // texture lookup whose texel the stage reads (0xFF: none)
    u8 swapTex, swapRas;  // the texel / raster colour goes through the swap table
    u8 texSwz[4], rasSwz[4];
    u8 texSrc, rasSrc;    // slots the swaps read
    u8 sameOps;     // colour and alpha share one arithmetic operation: four lanes at once
    // For sameOps: input i is lanes 0-2 of row colRow[i] (lane 3 broadcast when bit i of
    // colBcast is set) with lane 3 of row alphaRow[i] (rows as value indices, 4 a row).
    u16 colRow[4], alphaRow[4];
    u8 colBcast;
    TevOpProg color, alpha;
};

struct TevLookup {
    u8 coord;  // texture coordinate; 0xFF: coordinates (0, 0)
    Sampler sampler;
};

// Indirect texturing. An indirect lookup samples its map at its texture coordinate divided by
// its coordinate scale; the texel gives three values s, t and u from its alpha, blue and green
// bytes, each masked to the stage's format (8, 5, 4 or 3 low bits) and, where the bias
// selection says so, biased (-128 for the 8-bit format, +1 for the others). The bits above the
// format (the top five for the 8-bit format) of the value the alpha selection names are the
// bump alpha, which a stage reads as its raster alpha through GX_ALPHA_BUMP (GX_ALPHA_BUMPN:
// a | a >> 5; red, green and blue 0); it keeps its value through later stages.
// An indirect stage's coordinate, in texels of the stage's texture, becomes
//   wrap(coordinate) + offset (+ the previous stage's final coordinate when adding),
// where wrap keeps the coordinate modulo 256 .. 16 texels or replaces it by 0, and the offset
// is M (s, t, u) 2^e for a static matrix M with scale exponent e (elements in 1/1024 steps
// within -1 .. 1023/1024, e within -17 .. 46), or the coordinate times s (matrices S0 .. S2) or
// t (T0 .. T2) / 256 times 2^e of the matrix's exponent. A stage without a texture coordinate
// starts from (0, 0). The level of detail always comes from the unmodified coordinate (the
// neighbouring pixels are not shaded together).
struct TevIndStage {
    u8 coord;      // the stage's texture coordinate; 0xFF: (0, 0)
    u8 active;     // the coordinate is modified
    s8 ind;        // indirect lookup read; -1: values 0
    u8 mtx;        // 0 no offset, 1 static, 2 from s, 3 from t
    u8 addPrev;
    u8 fmtMask, alphaMask;
    u8 alphaSel;   // 0 off, 1 s, 2 t, 3 u
    u8 bumpRas;    // the stage's raster colour is the bump alpha: 1 as it is, 2 normalised
    s32 bias[3];
    f32 m[2][3];   // static matrix times 2^e
    f32 dyn;       // 2^e / 256
    f32 wrap[2];   // 0 no wrap, > 0 modulo this many texels, < 0 replaced by 0
    f32 scaleS, scaleT;  // texels per unit of the coordinate
    f32 invS, invT;      // their inverses
};

struct IndLookup {
    u8 coord;  // 0xFF: coordinates (0, 0)
    f32 divS, divT;  // 1 / coordinate scale
    Sampler sampler;
};

// Single-stage programs the span loops run without the value table (same arithmetic).
enum TevShortcut {
    kTevGeneral,
    kTevModulate,  // texel x channel colour 0, colour and alpha
    kTevReplace,   // the texel
};

struct TevProgram {
    u8 numStages = 1;
    u8 numLookups = 0;
    u8 passColor0 = 0;  // one stage passing channel colour 0 unchanged
    u8 shortcut = kTevGeneral;
    u8 usesRas0 = 0, usesRas1 = 0;
    u8 regWritten = 0;  // bit r: a stage writes register r (reset for every pixel)
    u8 coordUsed = 0;   // bit k: texture coordinate k is sampled
    u8 lodCoords = 0;   // bit k: a lookup of coordinate k needs the level of detail
    u8 indirect = 0;     // a stage's coordinate is modified: lookups are per stage
    u8 numIndLookups = 0;
    TevStageProg stages[16];
    TevLookup lookups[16];
    TevIndStage ind[16];
    IndLookup indLookups[4];
    alignas(16) s32 init[kNumSlots * 4];  // initial value table
    std::shared_ptr<const DecodedTexture> textures[20];  // kept while primitives use them
};

// The program of the current registers; decodes (or finds) the textures its stages sample.
void BuildTevProgram(TevProgram& p);
// The texture maps (bit i: map i) that the registers' stages may sample, directly or through
// an indirect stage; only loaded maps count.
u32 SampledTextureMaps(const Regs& r);

namespace tev {

inline s32 Clamp(s32 v, bool to8) {
    if (to8) return v < 0 ? 0 : (v > 255 ? 255 : v);
    return v < -1024 ? -1024 : (v > 1023 ? 1023 : v);
}

// The operation's constants for its op, bias, scale and clamp fields.
TevOpProg MakeOp(u8 op, u8 bias, u8 scale, u8 clamp, u8 out);

inline s32 Combine(const TevOpProg& k, s32 a, s32 b, s32 c, s32 d) {
    a &= 255;
    b &= 255;
    c &= 255;
    c += c >> 7;
    const s32 t = d * 256 + k.sign * (a * (256 - c) + b * c) + k.bias;
    const s32 r = (t * k.mul + k.round) >> k.shift;
    return r < k.lo ? k.lo : (r > k.hi ? k.hi : r);
}

inline bool CompareOp(u8 op, u32 a, u32 b) { return (op & 1) ? a == b : a > b; }

// Red, green-red or blue-green-red of input `which` (0: a, 1: b) as one number.
inline u32 Packed(const s32* v, const TevStageProg& st, int which, u8 op) {
    const u16* in = st.in[which];
    const u32 r = static_cast<u32>(v[in[0]]) & 255, g = static_cast<u32>(v[in[1]]) & 255,
              b = static_cast<u32>(v[in[2]]) & 255;
    switch (op & ~1) {
        case GX_TEV_COMP_R8_GT: return r;
        case GX_TEV_COMP_GR16_GT: return (g << 8) | r;
        default: return (b << 16) | (g << 8) | r;
    }
}

// Lanes [l0, l1) of a compare operation.
inline void CompareLanes(const s32* v, const TevStageProg& st, const TevOpProg& k, int l0, int l1, s32* out) {
    const bool perLane = (k.op & ~1) == GX_TEV_COMP_RGB8_GT;  // also A8 on the alpha lane
    bool pass = false;
    if (!perLane) pass = CompareOp(k.op, Packed(v, st, 0, k.op), Packed(v, st, 1, k.op));
    for (int c = l0; c < l1; ++c) {
        if (perLane)
            pass = CompareOp(k.op, static_cast<u32>(v[st.in[0][c]]) & 255, static_cast<u32>(v[st.in[1][c]]) & 255);
        const s32 r = v[st.in[3][c]] + (pass ? (v[st.in[2][c]] & 255) : 0);
        out[c] = r < k.lo ? k.lo : (r > k.hi ? k.hi : r);
    }
}

typedef s32 V4 __attribute__((vector_size(16), aligned(16), may_alias));

inline V4 Row(const s32* v, int index) { return *reinterpret_cast<const V4*>(v + index); }

// Input i of a four-lane stage.
inline V4 Input(const s32* v, const TevStageProg& st, int i) {
    V4 c = Row(v, st.colRow[i]);
    if (st.colBcast & (1u << i)) c = V4{c[3], c[3], c[3], c[3]};
    const V4 a = Row(v, st.alphaRow[i]);
    const V4 rgb = {-1, -1, -1, 0};
    return (c & rgb) | (a & ~rgb);
}

// Both combiners of a stage at once (same operation, not a compare).
inline V4 Combine4(const TevOpProg& k, V4 a, V4 b, V4 c, V4 d) {
    const V4 m = {255, 255, 255, 255};
    a &= m;
    b &= m;
    c &= m;
    c += c >> 7;
    V4 lerp = (a << 8) + (b - a) * c;
    if (k.sign < 0) lerp = -lerp;
    V4 t = (d << 8) + lerp + k.bias;
    t = ((t * k.mul) + k.round) >> k.shift;
    t = t < k.lo ? V4{k.lo, k.lo, k.lo, k.lo} : t;
    return t > k.hi ? V4{k.hi, k.hi, k.hi, k.hi} : t;
}

inline void Swizzle(s32* v, int dstSlot, int srcSlot, const u8* swz) {
    const s32* src = v + srcSlot * 4;
    s32* dst = v + dstSlot * 4;
    dst[0] = src[swz[0]], dst[1] = src[swz[1]], dst[2] = src[swz[2]], dst[3] = src[swz[3]];
}

// Runs the stages over the value table v (texels and raster colours filled in) and writes the
// pixel's colour.
inline void Run(const TevProgram& p, s32* v, u32* out) {
    for (int s = 0; s < p.numStages; ++s) {
        const TevStageProg& st = p.stages[s];
        if (st.swapTex) Swizzle(v, kSlotTexSwap, st.texSrc, st.texSwz);
        if (st.swapRas) Swizzle(v, kSlotRasSwap, st.rasSrc, st.rasSwz);
        if (st.sameOps) {
            const V4 r = Combine4(st.color, Input(v, st, 0), Input(v, st, 1), Input(v, st, 2), Input(v, st, 3));
            if (st.color.out == st.alpha.out) {
                *reinterpret_cast<V4*>(v + st.color.out * 4) = r;
            } else {
                s32* co = v + st.color.out * 4;
                co[0] = r[0], co[1] = r[1], co[2] = r[2];
                v[st.alpha.out * 4 + 3] = r[3];
            }
            continue;
        }
        s32 r[4];
        {
            if (st.color.compare) CompareLanes(v, st, st.color, 0, 3, r);
            else
                for (int c = 0; c < 3; ++c)
                    r[c] = Combine(st.color, v[st.in[0][c]], v[st.in[1][c]], v[st.in[2][c]], v[st.in[3][c]]);
            if (st.alpha.compare) CompareLanes(v, st, st.alpha, 3, 4, r);
            else r[3] = Combine(st.alpha, v[st.in[0][3]], v[st.in[1][3]], v[st.in[2][3]], v[st.in[3][3]]);
        }
        s32* co = v + st.color.out * 4;
        co[0] = r[0], co[1] = r[1], co[2] = r[2];
        v[st.alpha.out * 4 + 3] = r[3];
    }
    for (int c = 0; c < 4; ++c) out[c] = static_cast<u32>(Clamp(v[kSlotPrev * 4 + c], true));
}

}  // namespace tev
}  // namespace gx
