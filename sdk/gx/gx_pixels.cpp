// Spans and pixel operations: each tile draws its primitives in submission order with span
// loops specialised by raster state (depth before or after texturing, alpha compare, blending),
// running the texture environment, fog, blending and the pixel format's store.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "sdk/gx/gx_efb.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/gx/gx_tev.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

inline bool Compare(u8 func, u32 a, u32 b) {
    switch (func) {
        case GX_NEVER: return false;
        case GX_LESS: return a < b;
        case GX_EQUAL: return a == b;
        case GX_LEQUAL: return a <= b;
        case GX_GREATER: return a > b;
        case GX_NEQUAL: return a != b;
        case GX_GEQUAL: return a >= b;
        default: return true;
    }
}

inline bool AlphaPasses(const RasterState& s, u32 a) {
    const bool p0 = Compare(s.alphaComp0, a, s.alphaRef0);
    const bool p1 = Compare(s.alphaComp1, a, s.alphaRef1);
    switch (s.alphaOp) {
        case GX_AOP_AND: return p0 && p1;
        case GX_AOP_OR: return p0 || p1;
        case GX_AOP_XOR: return p0 != p1;
        default: return p0 == p1;
    }
}

// Mixes the fog colour into red, green and blue for the pixel's depth z (see FogProg).
inline void ApplyFog(const FogProg& f, u32 z, u32* c) {
    const f32 zs = static_cast<f32>(z) * (1.0f / static_cast<f32>(kZMax));
    f32 x;
    if (f.ortho) {
        x = f.a * zs - f.c;
    } else {
        const f32 den = f.b - zs;
        x = den > 0.0f ? f.a / den - f.c : 1.0f;
    }
    x = x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;  // NaN gives 0
    f32 w = x;
    switch (f.fn) {
        case GX_FOG_PERSP_EXP: w = 1.0f - std::exp2(-8.0f * x); break;
        case GX_FOG_PERSP_EXP2: w = 1.0f - std::exp2(-8.0f * x * x); break;
        case GX_FOG_PERSP_REVEXP: w = std::exp2(-8.0f * (1.0f - x)); break;
        case GX_FOG_PERSP_REVEXP2: w = std::exp2(-8.0f * (1.0f - x) * (1.0f - x)); break;
        default: break;
    }
    const u32 wi = static_cast<u32>(w * 256.0f + 0.5f), wc = 256 - wi;
    c[0] = (c[0] * wc + f.color[0] * wi + 128) >> 8;
    c[1] = (c[1] * wc + f.color[1] * wi + 128) >> 8;
    c[2] = (c[2] * wc + f.color[2] * wi + 128) >> 8;
}

inline u32 Clamp255(s32 v) { return static_cast<u32>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Channel c's factor of a source or destination blend factor.
inline u32 BlendFactor(u8 f, bool isSrc, const u32* src, const u32* dst, int c) {
    switch (f) {
        case GX_BL_ZERO: return 0;
        case GX_BL_ONE: return 255;
        case GX_BL_SRCCLR: return isSrc ? dst[c] : src[c];  // the destination colour as a source factor
        case GX_BL_INVSRCCLR: return 255 - (isSrc ? dst[c] : src[c]);
        case GX_BL_SRCALPHA: return src[3];
        case GX_BL_INVSRCALPHA: return 255 - src[3];
        case GX_BL_DSTALPHA: return dst[3];
        default: return 255 - dst[3];
    }
}

inline u32 LogicOp(u8 op, u32 s, u32 d) {
    switch (op) {
        case GX_LO_CLEAR: return 0;
        case GX_LO_AND: return s & d;
        case GX_LO_REVAND: return s & ~d & 255;
        case GX_LO_COPY: return s;
        case GX_LO_INVAND: return ~s & d & 255;
        case GX_LO_NOOP: return d;
        case GX_LO_XOR: return s ^ d;
        case GX_LO_OR: return s | d;
        case GX_LO_NOR: return ~(s | d) & 255;
        case GX_LO_EQUIV: return ~(s ^ d) & 255;
        case GX_LO_INV: return ~d & 255;
        case GX_LO_REVOR: return (s | ~d) & 255;
        case GX_LO_INVCOPY: return ~s & 255;
        case GX_LO_INVOR: return (~s | d) & 255;
        case GX_LO_NAND: return ~(s & d) & 255;
        default: return 255;
    }
}

// Interpolated values of a span, stepped pixel by pixel: depth in double precision, channel
// colour 0 in 16.16 fixed point. A span starts afresh from the primitive's planes, and tiles
// (hence spans) are the same whatever the number of threads.
struct SpanValues {
    f64 z, dz;
    s64 c[4], dc[4];

    SpanValues(const Tri& t, const f32* pl, int x0, int y) {
        z = t.z[0] * (x0 + 0.5) + t.z[1] * (y + 0.5) + t.z[2];
        dz = t.z[0];
        const f64 px = x0 + 0.5 - t.refX, py = y + 0.5 - t.refY;
        for (int k = 0; k < 4; ++k) {
            const f32* p = pl + 3 * (kVarColor0 + k);
            const f64 v = static_cast<f64>(p[0]) * px + static_cast<f64>(p[1]) * py + p[2];
            c[k] = static_cast<s64>(std::max(-1e12, std::min(1e12, v * 65536.0)));
            dc[k] = static_cast<s64>(std::max(-1e10, std::min(1e10, static_cast<f64>(p[0]) * 65536.0)));
        }
    }
    void Step() {
        z += dz;
        c[0] += dc[0];
        c[1] += dc[1];
        c[2] += dc[2];
        c[3] += dc[3];
    }
    u32 Depth() const { return z <= 0.0 ? 0u : (z >= kZMax ? kZMax : static_cast<u32>(z + 0.5)); }
};

inline u32 FixedToByte(s64 v) {
    v = (v + 0x8000) >> 16;
    return static_cast<u32>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// What the texture environment reads beside channel colour 0, stepped along a span: channel
// colour 1 (16.16) and s/w, t/w, q/w of the sampled texture coordinates, with the value table
// the stages run on.
struct TevValues {
    const TevProgram& prog;
    s64 c1[4], dc1[4];
    int ncoord = 0;
    u8 coord[8];
    s8 slotOf[8];  // position in coord[] of each texture coordinate, -1 when not stepped
    f32 tc[8][3], dtc[8][3];
    f32 grad[8][6];  // per coordinate: d/dx and d/dy of s/w, t/w and q/w
    alignas(16) s32 v[kNumSlots * 4];

    TevValues(const TevProgram& p, const Tri& t, const f32* pl, int x0, int y) : prog(p) {
        std::memcpy(v, p.init, sizeof v);
        const f64 px = x0 + 0.5 - t.refX, py = y + 0.5 - t.refY;
        if (p.usesRas1) {
            for (int k = 0; k < 4; ++k) {
                const f32* q = pl + 3 * (kVarColor1 + k);
                const f64 val = static_cast<f64>(q[0]) * px + static_cast<f64>(q[1]) * py + q[2];
                c1[k] = static_cast<s64>(std::max(-1e12, std::min(1e12, val * 65536.0)));
                dc1[k] = static_cast<s64>(std::max(-1e10, std::min(1e10, static_cast<f64>(q[0]) * 65536.0)));
            }
        }
        for (int i = 0; i < 8; ++i) {
            slotOf[i] = -1;
            if (!(p.coordUsed & (1u << i)) || kVarTex + 3 * i + 3 > t.nvar) continue;
            const int n = ncoord++;
            slotOf[i] = static_cast<s8>(n);
            coord[n] = static_cast<u8>(i);
            for (int j = 0; j < 3; ++j) {
                const f32* q = pl + 3 * (kVarTex + 3 * i + j);
                tc[n][j] = static_cast<f32>(static_cast<f64>(q[0]) * px + static_cast<f64>(q[1]) * py + q[2]);
                dtc[n][j] = q[0];
                grad[n][j] = q[0];
                grad[n][3 + j] = q[1];
            }
        }
    }
    void Step() {
        if (prog.usesRas1) {
            c1[0] += dc1[0];
            c1[1] += dc1[1];
            c1[2] += dc1[2];
            c1[3] += dc1[3];
        }
        for (int n = 0; n < ncoord; ++n) {
            tc[n][0] += dtc[n][0];
            tc[n][1] += dtc[n][1];
            tc[n][2] += dtc[n][2];
        }
    }

    // The texel of lookup 0 for a shortcut program (whose lookup needs no level of detail).
    u32 FirstTexel() const {
        const TevLookup& l = prog.lookups[0];
        if (l.coord >= 8 || slotOf[l.coord] < 0) return l.sampler.sample(l.sampler, 0.0f, 0.0f, 0.0f);
        const int n = slotOf[l.coord];
        const f32 iq = 1.0f / tc[n][2];
        return l.sampler.sample(l.sampler, tc[n][0] * iq, tc[n][1] * iq, 0.0f);
    }

    // Runs the stages for the pixel whose channel colour 0 is c0.
    void Shade(const s64* c0, u32* out) {
        const TevProgram& p = prog;
        if (p.shortcut != kTevGeneral) {
            const u32 texel = FirstTexel();
            u8 t[4];
            std::memcpy(t, &texel, 4);
            if (p.shortcut == kTevReplace) {
                out[0] = t[0], out[1] = t[1], out[2] = t[2], out[3] = t[3];
                return;
            }
            for (int k = 0; k < 4; ++k) {  // the stage's arithmetic with a = d = 0
                const u32 c = FixedToByte(c0[k]);
                out[k] = (t[k] * (c + (c >> 7)) + 128) >> 8;
            }
            return;
        }
        for (int r = 0; r < 4; ++r)
            if (p.regWritten & (1u << r)) std::memcpy(v + 4 * r, p.init + 4 * r, sizeof(s32) * 4);
        if (p.usesRas0)
            for (int k = 0; k < 4; ++k) v[kSlotRas0 * 4 + k] = static_cast<s32>(FixedToByte(c0[k]));
        if (p.usesRas1)
            for (int k = 0; k < 4; ++k) v[kSlotRas1 * 4 + k] = static_cast<s32>(FixedToByte(c1[k]));
        if (p.numLookups || p.indirect) {
            // Coordinates of this pixel (by position in coord[]) and, where needed, their
            // derivatives.
            f32 st[8][2];
            f32 deriv[8][4];
            for (int n = 0; n < ncoord; ++n) {
                const f32 iq = 1.0f / tc[n][2];
                st[n][0] = tc[n][0] * iq;
                st[n][1] = tc[n][1] * iq;
                if (p.lodCoords & (1u << coord[n])) {
                    const f32* g = grad[n];
                    deriv[n][0] = (g[0] - st[n][0] * g[2]) * iq;  // ds/dx
                    deriv[n][1] = (g[1] - st[n][1] * g[2]) * iq;  // dt/dx
                    deriv[n][2] = (g[3] - st[n][0] * g[5]) * iq;  // ds/dy
                    deriv[n][3] = (g[4] - st[n][1] * g[5]) * iq;  // dt/dy
                }
            }
            if (p.indirect) {
                SampleIndirect(st, deriv);
            } else {
                for (int k = 0; k < p.numLookups; ++k) {
                    const TevLookup& l = p.lookups[k];
                    const int n = l.coord < 8 ? slotOf[l.coord] : -1;
                    f32 s = 0.0f, t = 0.0f, lod = 0.0f;
                    if (n >= 0) {
                        s = st[n][0];
                        t = st[n][1];
                        if (l.sampler.needsLod) lod = Lod(deriv[n], l.sampler.scaleS, l.sampler.scaleT);
                    }
                    SetTexel(k, l.sampler.sample(l.sampler, s, t, lod));
                }
            }
        }
        tev::Run(p, v, out);
    }

    // The level of detail from a coordinate's derivatives (d/dx and d/dy of s and t) scaled to
    // texels.
    static f32 Lod(const f32* d, f32 scaleS, f32 scaleT) {
        const f32 ux = d[0] * scaleS, vx = d[1] * scaleT;
        const f32 uy = d[2] * scaleS, vy = d[3] * scaleT;
        const f32 rho = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
        return rho > 0.0f ? 0.5f * std::log2(rho) : -1000.0f;
    }

    void SetTexel(int lookup, u32 texel) {
        u8 b[4];
        std::memcpy(b, &texel, 4);
        s32* dst = v + (kSlotTexel + lookup) * 4;
        dst[0] = b[0], dst[1] = b[1], dst[2] = b[2], dst[3] = b[3];
    }

    // The indirect lookups, then every stage's coordinate in order (each may add the previous
    // one's) and its texel; st and deriv are the pixel's coordinates by position in coord[].
    void SampleIndirect(const f32 (*st)[2], const f32 (*deriv)[4]) {
        const TevProgram& p = prog;
        s32 ind[4][3];  // s, t, u of each indirect lookup: its alpha, blue and green
        for (int k = 0; k < p.numIndLookups; ++k) {
            const IndLookup& l = p.indLookups[k];
            const int n = l.coord < 8 ? slotOf[l.coord] : -1;
            f32 s = 0.0f, t = 0.0f, lod = 0.0f;
            if (n >= 0) {
                s = st[n][0] * l.divS;
                t = st[n][1] * l.divT;
                if (l.sampler.needsLod) lod = Lod(deriv[n], l.sampler.scaleS * l.divS, l.sampler.scaleT * l.divT);
            }
            const u32 texel = l.sampler.sample(l.sampler, s, t, lod);
            u8 b[4];
            std::memcpy(b, &texel, 4);
            ind[k][0] = b[3], ind[k][1] = b[2], ind[k][2] = b[1];
        }
        f32 prevU = 0.0f, prevV = 0.0f;
        s32 bump = 0;
        for (int s = 0; s < p.numStages; ++s) {
            const TevIndStage& d = p.ind[s];
            const int n = d.coord < 8 ? slotOf[d.coord] : -1;
            f32 u = n >= 0 ? st[n][0] * d.scaleS : 0.0f, w = n >= 0 ? st[n][1] * d.scaleT : 0.0f;
            if (d.active) {
                s32 off[3] = {d.bias[0], d.bias[1], d.bias[2]};
                s32 raw[3] = {0, 0, 0};
                if (d.ind >= 0) raw[0] = ind[d.ind][0], raw[1] = ind[d.ind][1], raw[2] = ind[d.ind][2];
                for (int i = 0; i < 3; ++i) off[i] += raw[i] & d.fmtMask;
                if (d.alphaSel) bump = raw[d.alphaSel - 1] & d.alphaMask;
                f32 ou = 0.0f, ow = 0.0f;
                if (d.mtx == 1) {
                    ou = d.m[0][0] * off[0] + d.m[0][1] * off[1] + d.m[0][2] * off[2];
                    ow = d.m[1][0] * off[0] + d.m[1][1] * off[1] + d.m[1][2] * off[2];
                } else if (d.mtx >= 2) {
                    const f32 f = static_cast<f32>(off[d.mtx - 2]) * d.dyn;
                    ou = u * f;
                    ow = w * f;
                }
                if (d.wrap[0] < 0.0f) u = 0.0f;
                else if (d.wrap[0] > 0.0f) u -= std::floor(u / d.wrap[0]) * d.wrap[0];
                if (d.wrap[1] < 0.0f) w = 0.0f;
                else if (d.wrap[1] > 0.0f) w -= std::floor(w / d.wrap[1]) * d.wrap[1];
                u += ou;
                w += ow;
                if (d.addPrev) u += prevU, w += prevV;
            }
            prevU = u;
            prevV = w;
            if (d.bumpRas) {
                s32* dst = v + (kSlotBump + s) * 4;
                dst[0] = dst[1] = dst[2] = 0;
                dst[3] = d.bumpRas == 2 ? (bump | bump >> 5) : bump;
            }
            const u8 k = p.stages[s].lookup;
            if (k == 0xFF) continue;
            const Sampler& sm = p.lookups[k].sampler;
            const f32 lod = sm.needsLod && n >= 0 ? Lod(deriv[n], sm.scaleS, sm.scaleT) : 0.0f;
            SetTexel(k, sm.sample(sm, u * d.invS, w * d.invT, lod));
        }
    }
};

// Stands for TevValues in the span loops that only pass channel colour 0.
struct NoTevValues {
    NoTevValues(const TevProgram&, const Tri&, const f32*, int, int) {}
    void Step() {}
    void Shade(const s64*, u32*) {}
};

enum BlendKind { kOpaque, kBlend, kSubtract, kLogic };

template <bool kTev, bool kEarlyZ, bool kLateZ, bool kAlphaTest, BlendKind kBlendKind>
void DrawSpanT(const Tri& t, const SpanContext& ctx, int y, int x0, int x1, u8* color, u32* depth) {
    const RasterState& s = *ctx.rs;
    SpanValues v(t, ctx.planes, x0, y);
    typename std::conditional<kTev, TevValues, NoTevValues>::type tv(*ctx.tev, t, ctx.planes, x0, y);
    u32* zp = depth + (static_cast<size_t>(y) * kEfbWidth + x0);
    u8* cp = color + (static_cast<size_t>(y) * kEfbWidth + x0) * 4;
    const bool writes = s.colorUpdate || (s.alphaUpdate && s.pixelFmt == GX_PF_RGBA6_Z24);
    const bool plain = s.pixelFmt != GX_PF_RGBA6_Z24 && s.pixelFmt != GX_PF_RGB565_Z16 && s.colorUpdate;
    for (int x = x0; x <= x1; ++x, v.Step(), tv.Step(), ++zp, cp += 4) {
        const u32 z = v.Depth();
        if (kEarlyZ) {
            if (!Compare(s.zFunc, z, *zp)) continue;
            if (s.zUpdate) *zp = z;
        }
        u32 src[4];
        if (kTev) {
            tv.Shade(v.c, src);
        } else {
            src[0] = FixedToByte(v.c[0]);
            src[1] = FixedToByte(v.c[1]);
            src[2] = FixedToByte(v.c[2]);
            src[3] = FixedToByte(v.c[3]);
        }
        if (kAlphaTest && !AlphaPasses(s, src[3])) continue;
        if (s.fog.fn) ApplyFog(s.fog, z, src);
        if (kLateZ) {
            if (!Compare(s.zFunc, z, *zp)) continue;
            if (s.zUpdate) *zp = z;
        }
        if (!writes) continue;
        u32 out[4];
        if (kBlendKind == kOpaque) {
            if (plain) {
                cp[0] = static_cast<u8>(src[0]);
                cp[1] = static_cast<u8>(src[1]);
                cp[2] = static_cast<u8>(src[2]);
                cp[3] = 255;
                continue;
            }
            out[0] = src[0], out[1] = src[1], out[2] = src[2], out[3] = src[3];
        } else {
            const u32 dst[4] = {cp[0], cp[1], cp[2], cp[3]};
            if (kBlendKind == kBlend) {
                for (int c = 0; c < 4; ++c) {
                    const u32 v = src[c] * BlendFactor(s.blendSrc, true, src, dst, c) +
                                  dst[c] * BlendFactor(s.blendDst, false, src, dst, c) + 127;
                    out[c] = std::min<u32>(255, v / 255);
                }
            } else if (kBlendKind == kSubtract) {
                for (int c = 0; c < 4; ++c) out[c] = Clamp255(static_cast<s32>(dst[c]) - static_cast<s32>(src[c]));
            } else {
                for (int c = 0; c < 4; ++c) out[c] = LogicOp(s.logicOp, src[c], dst[c]);
            }
        }
        StorePixel(s, cp, out);
    }
}

template <bool kTev, bool kEarlyZ, bool kLateZ, bool kAlphaTest>
SpanFn PickBlend(u8 blendType) {
    switch (blendType) {
        case GX_BM_BLEND: return DrawSpanT<kTev, kEarlyZ, kLateZ, kAlphaTest, kBlend>;
        case GX_BM_SUBTRACT: return DrawSpanT<kTev, kEarlyZ, kLateZ, kAlphaTest, kSubtract>;
        case GX_BM_LOGIC: return DrawSpanT<kTev, kEarlyZ, kLateZ, kAlphaTest, kLogic>;
        default: return DrawSpanT<kTev, kEarlyZ, kLateZ, kAlphaTest, kOpaque>;
    }
}

template <bool kTev>
SpanFn PickDepth(const RasterState& s) {
    const bool alphaTest = !(s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS &&
                             (s.alphaOp == GX_AOP_AND || s.alphaOp == GX_AOP_OR));
    const bool early = s.zEnable && s.zBeforeTex, late = s.zEnable && !s.zBeforeTex;
    if (early)
        return alphaTest ? PickBlend<kTev, true, false, true>(s.blendType) : PickBlend<kTev, true, false, false>(s.blendType);
    if (late)
        return alphaTest ? PickBlend<kTev, false, true, true>(s.blendType) : PickBlend<kTev, false, true, false>(s.blendType);
    return alphaTest ? PickBlend<kTev, false, false, true>(s.blendType) : PickBlend<kTev, false, false, false>(s.blendType);
}

// The span loop specialised for a raster state and whether the texture environment does more
// than pass channel colour 0.
SpanFn PickSpan(const RasterState& s, const TevProgram& tev) {
    return tev.passColor0 ? PickDepth<false>(s) : PickDepth<true>(s);
}

void RasterTile(Device& d, int tile) {
    const std::vector<u32>& bin = d.bins[tile];
    if (bin.empty()) return;
    const int tx0 = (tile % kTilesX) * kTileW, ty0 = (tile / kTilesX) * kTileH;
    const int tx1 = std::min(tx0 + kTileW, kEfbWidth) - 1, ty1 = std::min(ty0 + kTileH, kEfbHeight) - 1;
    u8* color = d.color.data();
    u32* depth = d.depth.data();
    for (u32 index : bin) {
        const Tri& t = d.tris[index];
        const SpanContext ctx{&d.states[t.state], &d.programs[t.state], d.planes.data() + t.planes};
        const SpanFn span = d.spans[t.state];
        const int y0 = std::max(t.minY, ty0), y1 = std::min(t.maxY, ty1);
        const int xa = std::max(t.minX, tx0), xb = std::min(t.maxX, tx1);
        for (int y = y0; y <= y1; ++y) {
            const s64 Y = static_cast<s64>(y) * kSubpixel + kSubpixel / 2;
            s64 lo = xa, hi = xb;
            for (int e = 0; e < 3 && lo <= hi; ++e) {
                // Inside when a*x + b >= 0 for the pixel column x.
                const s64 a = t.A[e] * kSubpixel;
                const s64 b = t.A[e] * (kSubpixel / 2) + t.B[e] * Y + t.C[e];
                if (a > 0) lo = std::max(lo, CeilDiv(-b, a));
                else if (a < 0) hi = std::min(hi, FloorDiv(b, -a));
                else if (b < 0) hi = lo - 1;
            }
            if (lo <= hi) span(t, ctx, y, static_cast<int>(lo), static_cast<int>(hi), color, depth);
        }
    }
}

}  // namespace

void FlushRaster() {
    Device& d = Dev();
    if (d.tris.empty()) return;
    HostAllocScope host;
    d.spans.resize(d.states.size());
    for (size_t i = 0; i < d.states.size(); ++i) d.spans[i] = PickSpan(d.states[i], d.programs[i]);
    for (int tile = 0; tile < kTilesX * kTilesY; ++tile) {
        if (d.bins[tile].empty()) continue;
        const int ty0 = (tile / kTilesX) * kTileH;
        MarkEfbRowsDrawn(ty0, std::min(ty0 + kTileH, kEfbHeight));
    }
    RunParallel(kTilesX * kTilesY, [](void* ctx, int tile) { RasterTile(*static_cast<Device*>(ctx), tile); }, &d);
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    g_rasterDirty = true;
}

}  // namespace gx
