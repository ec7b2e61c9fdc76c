// Spans and pixel operations. Each tile draws its primitives in submission order. A primitive's
// rows inside the tile become runs of covered pixels, found by stepping each edge's bound from
// row to row (no pixel is tested for coverage). Runs of consecutive primitives with the same
// raster state and no pixel in common gather into a batch; its values (depth, channel colours,
// texture coordinates) are made run by run, then the state's steps run over the whole batch
// with the pixel kernels (gx_span.h): depth test, texture lookups, the texture environment,
// alpha compare, fog, the other depth test, blending and the pixel format's store. The tile's
// EFB rows are held with the batch while the tile is drawn (read once, written back once); the
// depth tests and the stores work on them run by run.
//
// Every value of a pixel is what the span loop of one run computes from the primitive's set-up
// (runs start at the primitive's first covered pixel in the tile's columns, and runs are the
// same whatever the number of threads), so neither the thread count nor the processor changes
// a picture. The steps chosen for a raster state are kept across frames in a cache keyed by it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/gx/gx_efb.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/gx/gx_span.h"
#include "sdk/gx/gx_tev.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

// ---- Kernels --------------------------------------------------------------------------------------------------

std::atomic<const SpanKernels*> s_kernels{nullptr};
int s_simdSetting = 0;  // 0 the best the processor has, 1 SSE2, 2 AVX2, 3 AVX-512

// The set for a setting: the one it names where the processor has it, else the best below it.
const SpanKernels* ChooseKernels(int setting) {
    const SpanKernels* sets[3];
    const int n = RunnableSpanKernels(sets);
    return sets[(setting >= 1 && setting < n ? setting : n) - 1];
}

const SpanKernels& Kernels() {
    const SpanKernels* k = s_kernels.load(std::memory_order_acquire);
    if (!k) {
        k = ChooseKernels(s_simdSetting);
        s_kernels.store(k, std::memory_order_release);
    }
    return *k;
}

// ---- Scalar pixel steps ----------------------------------------------------------------------------------------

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

// Copies n 32-bit words (a run: at most a tile's width) without a library call.
inline void CopyWords(u32* dst, const u32* src, int n) {
    if (n == kTileW) {  // a whole tile row: a copy of constant size, no loop
        std::memcpy(dst, src, kTileW * sizeof(u32));
        return;
    }
    int i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(dst + i, src + i, 32);
    if (i + 4 <= n) std::memcpy(dst + i, src + i, 16), i += 4;
    for (; i < n; ++i) std::memcpy(dst + i, src + i, 4);
}

// A channel colour's 16.16 value as the byte it gives (as the colour kernel rounds and clamps).
inline u32 FixedByte(s64 v) {
    v = (v + 0x8000) >> 16;
    return static_cast<u32>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline u32 Depth(f64 z) { return z <= 0.0 ? 0u : (z >= kZMax ? kZMax : static_cast<u32>(z + 0.5)); }

inline u32 PackRgba(const u32* c) { return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24); }
inline void UnpackRgba(u32 v, u32* c) {
    c[0] = v & 255, c[1] = (v >> 8) & 255, c[2] = (v >> 16) & 255, c[3] = v >> 24;
}

// The level of detail from a coordinate's derivatives (d/dx and d/dy of s and t) scaled to texels.
f32 Lod(const f32* d, f32 scaleS, f32 scaleT) {
    const f32 ux = d[0] * scaleS, vx = d[1] * scaleT;
    const f32 uy = d[2] * scaleS, vy = d[3] * scaleT;
    const f32 rho = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
    return rho > 0.0f ? 0.5f * std::log2(rho) : -1000.0f;
}

// ---- The steps of a raster state --------------------------------------------------------------------------------

enum TevMode : u8 {
    kTevPass,      // channel colour 0
    kTevModulate,  // texel of lookup 0 x channel colour 0
    kTevReplace,   // texel of lookup 0
    kTevArrays,    // the stages over channel arrays
    kTevPixels,    // pixel by pixel (indirect texturing)
};

enum ZMode : u8 { kZOff, kZEarly, kZLate };

// Where an input channel of a stage comes from in the arrays.
struct Ref {
    u8 kind;  // RefKind
    u8 index;  // lookup or register
    u8 channel;
    u16 value;  // constant: index into the plan's constants
};
enum RefKind : u8 { kRefConst, kRefRas0, kRefRas1, kRefTexel, kRefReg };

struct StagePlan {
    Ref in[4][4];
    u8 colorOut, alphaOut;
    TevOpProg color, alpha;
    u8 compare;
};

}  // namespace

// The steps chosen for a raster state and its texture environment.
struct SpanPlan {
    bool skip = false;  // draws nothing and writes no depth
    bool needZ = false;
    ZMode zMode = kZOff;
    bool alphaTest = false, fog = false, writes = false;
    BlendProg blendProg{};
    StoreProg store{};
    TevMode tev = kTevPass;
    bool needC0 = false, needC1 = false;
    u8 coords = 0;  // texture coordinates to step
    u8 numLookups = 0;
    u8 lookupLod = 0;   // bit k: lookup k samples pixel by pixel with its level of detail
    u8 unpackTexel = 0;  // bit k: lookup k's texel is read by a stage
    std::vector<StagePlan> stages;
    Ref out[4];  // the previous-stage register's channels after the last stage
    std::vector<s32> consts;  // kBatchPad values for each constant
};

namespace {

typedef SpanPlan Plan;

void AppendBytes(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }
template <typename T>
void Append(std::string& key, const T& v) {
    AppendBytes(key, &v, sizeof v);
}

// The cache key of a state, written over key: every field the steps depend on (textures are
// bound at run time).
void PlanKey(const RasterState& s, const TevProgram& p, std::string& key) {
    key.clear();
    const u8 raster[] = {s.pixelFmt, s.zEnable, s.zFunc, s.zUpdate, s.zBeforeTex, s.colorUpdate, s.alphaUpdate,
                         s.dstAlphaEnable, s.dstAlpha, s.blendType, s.blendSrc, s.blendDst, s.logicOp,
                         s.alphaComp0, s.alphaRef0, s.alphaOp, s.alphaComp1, s.alphaRef1, s.fog.fn};
    Append(key, raster);
    const u8 prog[] = {p.numStages, p.numLookups, p.passColor0, p.shortcut, p.usesRas0, p.usesRas1,
                       p.regWritten, p.coordUsed, p.lodCoords, p.indirect};
    Append(key, prog);
    if (p.indirect) return;  // drawn pixel by pixel from the program itself
    for (int k = 0; k < p.numLookups; ++k) {
        Append(key, p.lookups[k].coord);
        Append(key, p.lookups[k].sampler.needsLod);
    }
    for (int st = 0; st < p.numStages; ++st) {
        const TevStageProg& g = p.stages[st];
        Append(key, g.in);
        const u8 b[] = {g.lookup, g.swapTex, g.swapRas, g.texSwz[0], g.texSwz[1], g.texSwz[2], g.texSwz[3],
                        g.rasSwz[0], g.rasSwz[1], g.rasSwz[2], g.rasSwz[3], g.texSrc, g.rasSrc};
        Append(key, b);
        for (const TevOpProg* o : {&g.color, &g.alpha}) {
            const s32 v[] = {o->op, o->clamp, o->out, o->compare, o->sign, o->bias, o->mul, o->round, o->shift, o->lo, o->hi};
            Append(key, v);
        }
    }
    AppendBytes(key, p.init, sizeof p.init);
}

class PlanBuilder {
public:
    PlanBuilder(const RasterState& s, const TevProgram& p, Plan& plan) : m_s(s), m_p(p), m_plan(plan) {}

    void Build() {
        const RasterState& s = m_s;
        Plan& pl = m_plan;
        pl.zMode = s.zEnable ? (s.zBeforeTex ? kZEarly : kZLate) : kZOff;
        if (s.zFunc == GX_ALWAYS && !s.zUpdate) pl.zMode = kZOff;  // passes and writes nothing
        pl.fog = s.fog.fn != 0;
        pl.needZ = pl.zMode != kZOff || pl.fog;
        pl.alphaTest = !(s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS &&
                         (s.alphaOp == GX_AOP_AND || s.alphaOp == GX_AOP_OR));
        pl.writes = s.colorUpdate || (s.alphaUpdate && s.pixelFmt == GX_PF_RGBA6_Z24);
        pl.skip = !pl.writes && !(s.zEnable && s.zUpdate);
        switch (s.blendType) {
            case GX_BM_BLEND: pl.blendProg.kind = 1; break;
            case GX_BM_SUBTRACT: pl.blendProg.kind = 2; break;
            case GX_BM_LOGIC: pl.blendProg.kind = 3; break;
            default: pl.blendProg.kind = 0; break;
        }
        pl.blendProg.src = s.blendSrc;
        pl.blendProg.dst = s.blendDst;
        pl.blendProg.logicOp = s.logicOp;
        StoreProg& st = pl.store;
        const bool colour = s.colorUpdate != 0;
        switch (s.pixelFmt) {
            case GX_PF_RGBA6_Z24:
                for (int c = 0; c < 3; ++c) st.bits[c] = colour ? 6 : 0;
                st.alphaMode = s.alphaUpdate ? (s.dstAlphaEnable ? 2 : 1) : 0;
                st.alphaConst = static_cast<u8>(Quantise(s.dstAlpha, 6));
                break;
            case GX_PF_RGB565_Z16:
                st.bits[0] = st.bits[2] = colour ? 5 : 0;
                st.bits[1] = colour ? 6 : 0;
                st.alphaMode = 3;
                break;
            default:
                for (int c = 0; c < 3; ++c) st.bits[c] = colour ? 8 : 0;
                st.alphaMode = 3;
                break;
        }
        BuildTev();
    }

private:
    // The constant array holding v.
    Ref Const(s32 v) {
        Ref r{kRefConst, 0, 0, 0};
        for (size_t i = 0; i < m_constValues.size(); ++i)
            if (m_constValues[i] == v) {
                r.value = static_cast<u16>(i);
                return r;
            }
        r.value = static_cast<u16>(m_constValues.size());
        m_constValues.push_back(v);
        return r;
    }

    // The source of value index idx (slot * 4 + channel) as stage st reads it.
    Ref Resolve(int idx, const TevStageProg& st) {
        int slot = idx / 4, ch = idx % 4;
        if (slot == kSlotTexSwap) slot = st.texSrc, ch = st.texSwz[ch];
        else if (slot == kSlotRasSwap) slot = st.rasSrc, ch = st.rasSwz[ch];
        if (slot >= kSlotPrev && slot < kSlotPrev + 4) {
            const int r = slot - kSlotPrev;
            if (m_written[r] & (1u << ch)) return Ref{kRefReg, static_cast<u8>(r), static_cast<u8>(ch), 0};
            return Const(m_p.init[idx - idx % 4 + ch]);
        }
        if (slot == kSlotRas0) return Ref{kRefRas0, 0, static_cast<u8>(ch), 0};
        if (slot == kSlotRas1) return Ref{kRefRas1, 0, static_cast<u8>(ch), 0};
        if (slot >= kSlotTexel && slot < kSlotTexel + 16) {
            m_plan.unpackTexel |= static_cast<u8>(1u << (slot - kSlotTexel));
            return Ref{kRefTexel, static_cast<u8>(slot - kSlotTexel), static_cast<u8>(ch), 0};
        }
        return Const(m_p.init[slot * 4 + ch]);
    }

    void BuildTev() {
        const TevProgram& p = m_p;
        Plan& pl = m_plan;
        pl.numLookups = p.numLookups;
        pl.coords = p.coordUsed;
        if (p.passColor0) {
            pl.tev = kTevPass;
            pl.needC0 = true;
            pl.coords = 0;
        } else if (p.indirect) {
            pl.tev = kTevPixels;
            pl.needC0 = p.usesRas0;
            pl.needC1 = p.usesRas1;
        } else if (p.shortcut != kTevGeneral) {
            pl.tev = p.shortcut == kTevReplace ? kTevReplace : kTevModulate;
            pl.needC0 = pl.tev == kTevModulate;
        } else {
            pl.tev = kTevArrays;
            pl.needC0 = p.usesRas0;
            pl.needC1 = p.usesRas1;
            for (int k = 0; k < p.numLookups; ++k)
                if (p.lookups[k].sampler.needsLod) pl.lookupLod |= static_cast<u8>(1u << k);
            for (int s = 0; s < p.numStages; ++s) {
                const TevStageProg& st = p.stages[s];
                StagePlan sp{};
                for (int i = 0; i < 4; ++i)
                    for (int c = 0; c < 4; ++c) sp.in[i][c] = Resolve(st.in[i][c], st);
                sp.color = st.color;
                sp.alpha = st.alpha;
                sp.colorOut = st.color.out;
                sp.alphaOut = st.alpha.out;
                sp.compare = st.color.compare || st.alpha.compare;
                m_written[st.color.out] |= 7;
                m_written[st.alpha.out] |= 8;
                pl.stages.push_back(sp);
            }
            const TevStageProg last{};
            for (int c = 0; c < 4; ++c) pl.out[c] = Resolve(kSlotPrev * 4 + c, last);
        }
        pl.consts.resize(m_constValues.size() * kBatchPad);
        for (size_t i = 0; i < m_constValues.size(); ++i)
            std::fill(pl.consts.begin() + static_cast<std::ptrdiff_t>(i * kBatchPad),
                      pl.consts.begin() + static_cast<std::ptrdiff_t>((i + 1) * kBatchPad), m_constValues[i]);
    }

    const RasterState& m_s;
    const TevProgram& m_p;
    Plan& m_plan;
    std::vector<s32> m_constValues;
    u8 m_written[4] = {};  // channels of each register a stage has written so far
};

// Plans by state, kept across frames.
struct PlanCache {
    std::unordered_map<std::string, std::unique_ptr<Plan>> plans;
    std::string key;  // the key being looked up: its room is kept from state to state
};

PlanCache* s_planCache = nullptr;

const Plan* PlanFor(const RasterState& s, const TevProgram& p) {
    if (!s_planCache) s_planCache = new PlanCache;
    PlanCache& c = *s_planCache;
    PlanKey(s, p, c.key);
    const auto found = c.plans.find(c.key);
    if (found != c.plans.end()) return found->second.get();
    if (c.plans.size() > 4096) c.plans.clear();
    std::unique_ptr<Plan>& slot = c.plans[c.key];
    slot.reset(new Plan);
    PlanBuilder(s, p, *slot).Build();
    return slot.get();
}

// ---- Batches ---------------------------------------------------------------------------------------------------

// Covered pixels x0 .. x0 + len - 1 of line y of a primitive, at offset off of the batch.
struct Run {
    const Tri* tri;
    s16 y, x0, len, off;
};

constexpr int kTileRow = kTileW + kLanes;  // a tile row and its padding (see SpanRun)

// A worker's batch: the pixels of runs that share a raster state, with their values. Every member
// starts cleared.
struct Batch {
    int n = 0;
    int numRuns = 0;
    u32 state = ~0u;
    const Plan* plan = nullptr;
    const RasterState* rs = nullptr;
    const TevProgram* tev = nullptr;
    const f32* planes = nullptr;
    int coordSlot[8] = {};  // array set of each stepped texture coordinate, -1 none
    int numStepped = 0;      // the stepped coordinates, in order
    u8 stepped[8] = {};
    // Bit per array set: some run's q is not 1 throughout (else s and t are divided by 1).
    u32 projective = 0;
    int tileX0 = 0, tileY0 = 0, tileW = 0;
    u64 occupied[kTileH] = {};  // pixels of the tile in the batch
    // Every run so far has channel colour 0 white throughout: a modulating state leaves c0
    // unwritten and uses the texels as they are (t x 255 is t).
    bool white = true;
    // The tile's EFB colour and depth: a row is read from the EFB when a run of a state that
    // reads it first lies in it, and written back when the tile is done if drawing changed it.
    u32 colorIn = 0, depthIn = 0, colorDirty = 0, depthDirty = 0;  // bit per tile row
    u32 rows = 0;  // bit per tile row: the rows of the batch's runs
    Run runs[kBatch] = {};
    SpanRun spans[kBatch] = {};  // where each run lies in the tile's rows
    alignas(64) u32 tileColor[kTileH][kTileRow] = {};
    alignas(64) u32 tileDepth[kTileH][kTileRow] = {};

    alignas(32) u32 z[kBatchPad] = {};
    alignas(32) u32 src[kBatchPad] = {};
    alignas(32) u32 live[kBatchPad] = {};
    alignas(32) u32 c0[kBatchPad] = {};
    alignas(32) u32 c1[kBatchPad] = {};
    alignas(32) f32 tc[8][3][kBatchPad] = {};  // s, t, q of each stepped coordinate; s and t then divided by q
    alignas(32) f32 zeros[kBatchPad] = {};
    alignas(32) u32 texel[16][kBatchPad] = {};
    alignas(32) u32 scratch[kBatchPad] = {};  // a second level's texels
    alignas(32) s32 ras[2][4][kBatchPad] = {};
    alignas(32) s32 texelCh[16][4][kBatchPad] = {};
    alignas(32) s32 reg[4][4][kBatchPad] = {};
};

Batch& ThreadBatch() { return HostThreadOwn<Batch>(); }

// Steps a primitive's values along one run into the batch, as the span loop of the run does.
void MakeRunValues(Batch& b, const Tri& t, const f32* pl, int y, int x0, int len, int off) {
    const Plan& p = *b.plan;
    const SpanKernels& K = Kernels();
    if (p.needZ) {
        const f64 z = t.z[0] * (x0 + 0.5) + t.z[1] * (y + 0.5) + t.z[2];
        if (!K.genDepth(z, t.z[0], len, b.z + off)) {
            f64 v = z;
            for (int i = 0; i < len; ++i, v += t.z[0]) b.z[off + i] = Depth(v);
        }
    }
    const f64 px = x0 + 0.5 - t.refX, py = y + 0.5 - t.refY;
    for (int ch = 0; ch < 2; ++ch) {
        if (!(ch == 0 ? p.needC0 : p.needC1)) continue;
        s64 c[4], dc[4];
        for (int k = 0; k < 4; ++k) {
            const f32* q = pl + 3 * ((ch == 0 ? kVarColor0 : kVarColor1) + k);
            const f64 v = static_cast<f64>(q[0]) * px + static_cast<f64>(q[1]) * py + q[2];
            c[k] = static_cast<s64>(std::max(-1e12, std::min(1e12, v * 65536.0)));
            dc[k] = static_cast<s64>(std::max(-1e10, std::min(1e10, static_cast<f64>(q[0]) * 65536.0)));
        }
        if (ch == 0 && p.tev == kTevModulate) {
            bool white = (dc[0] | dc[1] | dc[2] | dc[3]) == 0;
            for (int k = 0; k < 4 && white; ++k) white = FixedByte(c[k]) == 255;
            if (white && b.white) continue;
            if (b.white) std::fill(b.c0, b.c0 + off, 0xFFFFFFFFu);  // the runs before this one
            b.white = false;
        }
        K.genColor(c, dc, len, (ch == 0 ? b.c0 : b.c1) + off);
    }
    const int end = RoundLanes(len);
    // q is read only to divide s and t by it (a batch with a run whose q is not 1 throughout), to
    // find a level of detail, or by the pixel-by-pixel texture environment. Without the last two,
    // the runs before a batch's first projective one leave it unwritten: it is 1 for them.
    const bool readsQ = p.lookupLod != 0 || p.tev == kTevPixels;
    for (int slot = 0; slot < b.numStepped; ++slot) {
        const int i = b.stepped[slot];
        f32* out[3] = {b.tc[slot][0] + off, b.tc[slot][1] + off, b.tc[slot][2] + off};
        f32 v[3], d[3];
        for (int j = 0; j < 3; ++j) {
            const f32* q = pl + 3 * (kVarTex + 3 * i + j);
            v[j] = static_cast<f32>(static_cast<f64>(q[0]) * px + static_cast<f64>(q[1]) * py + q[2]);
            d[j] = q[0];
        }
        const u32 bit = 1u << slot;
        if (v[2] != 1.0f || d[2] != 0.0f) {
            if (!readsQ && !(b.projective & bit)) std::fill(b.tc[slot][2], out[2], 1.0f);
            b.projective |= bit;
        }
        if (readsQ || (b.projective & bit)) {
            for (int k = 0; k < end; ++k) {
                out[0][k] = v[0], out[1][k] = v[1], out[2][k] = v[2];
                v[0] += d[0], v[1] += d[1], v[2] += d[2];
            }
        } else {
            for (int k = 0; k < end; ++k) {
                out[0][k] = v[0], out[1][k] = v[1];
                v[0] += d[0], v[1] += d[1];
            }
        }
    }
}

// The texture environment pixel by pixel (indirect texturing): the program's value table with
// the pixel's channel colours, coordinates and texels.
struct PixelTev {
    const TevProgram& prog;
    const Batch& b;
    int ncoord = 0;
    u8 coord[8];
    s8 slotOf[8];
    alignas(16) s32 v[kNumSlots * 4];

    explicit PixelTev(const Batch& batch) : prog(*batch.tev), b(batch) {
        std::memcpy(v, prog.init, sizeof v);
        for (int i = 0; i < 8; ++i) {
            slotOf[i] = -1;
            if (b.coordSlot[i] < 0) continue;
            slotOf[i] = static_cast<s8>(ncoord);
            coord[ncoord++] = static_cast<u8>(i);
        }
    }

    void SetTexel(int lookup, u32 texel) {
        s32* dst = v + (kSlotTexel + lookup) * 4;
        dst[0] = texel & 255, dst[1] = (texel >> 8) & 255, dst[2] = (texel >> 16) & 255, dst[3] = texel >> 24;
    }

    // Pixel i of the batch, of primitive t.
    u32 Shade(const Tri& t, int i) {
        const TevProgram& p = prog;
        for (int r = 0; r < 4; ++r)
            if (p.regWritten & (1u << r)) std::memcpy(v + 4 * r, p.init + 4 * r, sizeof(s32) * 4);
        if (p.usesRas0)
            for (int k = 0; k < 4; ++k) v[kSlotRas0 * 4 + k] = static_cast<s32>((b.c0[i] >> (8 * k)) & 255);
        if (p.usesRas1)
            for (int k = 0; k < 4; ++k) v[kSlotRas1 * 4 + k] = static_cast<s32>((b.c1[i] >> (8 * k)) & 255);
        const f32* pl = b.planes + t.planes;
        f32 st[8][2];
        f32 deriv[8][4];
        for (int n = 0; n < ncoord; ++n) {
            const int c = coord[n], slot = b.coordSlot[c];
            st[n][0] = b.tc[slot][0][i];
            st[n][1] = b.tc[slot][1][i];
            if (p.lodCoords & (1u << c)) {
                const f32 iq = 1.0f / b.tc[slot][2][i];
                f32 g[6];
                for (int j = 0; j < 3; ++j) {
                    g[j] = pl[3 * (kVarTex + 3 * c + j)];
                    g[3 + j] = pl[3 * (kVarTex + 3 * c + j) + 1];
                }
                deriv[n][0] = (g[0] - st[n][0] * g[2]) * iq;  // ds/dx
                deriv[n][1] = (g[1] - st[n][1] * g[2]) * iq;  // dt/dx
                deriv[n][2] = (g[3] - st[n][0] * g[5]) * iq;  // ds/dy
                deriv[n][3] = (g[4] - st[n][1] * g[5]) * iq;  // dt/dy
            }
        }
        SampleIndirect(st, deriv);
        u32 out[4];
        tev::Run(p, v, out);
        return PackRgba(out);
    }

    // The indirect lookups, then every stage's coordinate in order (each may add the previous
    // one's) and its texel.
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
            ind[k][0] = texel >> 24, ind[k][1] = (texel >> 16) & 255, ind[k][2] = (texel >> 8) & 255;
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

// Texels of level `level` of the sampler's texture for n pixels, with or without the linear
// filter, as SampleLod samples a level: the coordinates scaled to level 0, then halved per level
// (exact, as a scale by a power of two is).
void SampleLevelOf(const Sampler& sm, int level, bool linear, const f32* s, const f32* t, int n, u32* out) {
    const TexLevel& l = sm.tex->levels[level];
    DecodedTexture one;  // the level as a texture of its own
    one.levels[0] = l;
    one.numLevels = 1;
    Sampler lv = sm;
    lv.tex = &one;
    lv.magLinear = linear ? 1 : 0;
    const f32 k = 1.0f / static_cast<f32>(1 << level);
    lv.scaleS = sm.scaleS * k;
    lv.scaleT = sm.scaleT * k;
    lv.wrapKindS = static_cast<u8>(detail::WrapKindOf(sm.wrapS, l.width));
    lv.wrapKindT = static_cast<u8>(detail::WrapKindOf(sm.wrapT, l.height));
    Kernels().sample(lv, s, t, n, out);
}

// SampleLod for n pixels of one level of detail, by the pixel kernels. Writes whole vectors: up to
// kLanes - 1 texels past n.
void SampleAtLod(const Sampler& sm, f32 lod, const f32* s, const f32* t, int n, u32* out, u32* scratch) {
    const DecodedTexture& tex = *sm.tex;
    lod += sm.lodBias;
    if (!(lod > 0.0f)) return SampleLevelOf(sm, 0, sm.magLinear != 0, s, t, n, out);
    lod = std::min(std::max(lod, sm.minLod), sm.maxLod);
    const bool linear = sm.minLinear != 0;
    if (sm.mipMode == 0 || tex.numLevels == 1) return SampleLevelOf(sm, 0, linear, s, t, n, out);
    const int last = tex.numLevels - 1;
    if (sm.mipMode == 1) return SampleLevelOf(sm, std::min(last, static_cast<int>(lod + 0.5f)), linear, s, t, n, out);
    const int l0 = std::min(last, static_cast<int>(lod));
    SampleLevelOf(sm, l0, linear, s, t, n, out);
    SampleLevelOf(sm, std::min(last, l0 + 1), linear, s, t, n, scratch);
    const u32 f = std::min<u32>(static_cast<u32>((lod - static_cast<f32>(l0)) * 256.0f), 256);
    for (int i = 0; i < n; ++i) out[i] = detail::LerpTexel(out[i], scratch[i], f);
}

// Texels of lookup k for the batch's pixels.
void SampleLookup(Batch& b, int k) {
    const TevProgram& p = *b.tev;
    const TevLookup& l = p.lookups[k];
    const int slot = l.coord < 8 ? b.coordSlot[l.coord] : -1;
    const f32* s = slot >= 0 ? b.tc[slot][0] : b.zeros;
    const f32* t = slot >= 0 ? b.tc[slot][1] : b.zeros;
    if (!(b.plan->lookupLod & (1u << k))) {
        Kernels().sample(l.sampler, s, t, b.n, b.texel[k]);
        return;
    }
    // With the level of detail, from each pixel's derivatives.
    for (int r = 0; r < b.numRuns; ++r) {
        const Run& run = b.runs[r];
        f32 g[6] = {};
        if (slot >= 0) {
            const f32* pl = b.planes + run.tri->planes;
            for (int j = 0; j < 3; ++j) {
                g[j] = pl[3 * (kVarTex + 3 * l.coord + j)];
                g[3 + j] = pl[3 * (kVarTex + 3 * l.coord + j) + 1];
            }
        }
        // A q that does not change along the run (no perspective) gives every pixel the same
        // derivatives, so one level of detail: the run is sampled by the kernels.
        const int end = run.off + run.len;
        bool flat = slot < 0 || (g[2] == 0.0f && g[5] == 0.0f);
        for (int i = run.off; flat && slot >= 0 && i < end; ++i) flat = std::isfinite(s[i]) && std::isfinite(t[i]);
        if (flat) {
            f32 lod = 0.0f;
            if (slot >= 0) {
                const f32 iq = 1.0f / b.tc[slot][2][run.off];
                const f32 d[4] = {g[0] * iq, g[1] * iq, g[3] * iq, g[4] * iq};
                lod = Lod(d, l.sampler.scaleS, l.sampler.scaleT);
            }
            SampleAtLod(l.sampler, lod, s + run.off, t + run.off, run.len, b.texel[k] + run.off, b.scratch);
            continue;
        }
        for (int i = run.off; i < end; ++i) {
            f32 lod = 0.0f;
            if (slot >= 0) {
                const f32 iq = 1.0f / b.tc[slot][2][i];
                const f32 d[4] = {(g[0] - s[i] * g[2]) * iq, (g[1] - t[i] * g[2]) * iq, (g[3] - s[i] * g[5]) * iq,
                                  (g[4] - t[i] * g[5]) * iq};
                lod = Lod(d, l.sampler.scaleS, l.sampler.scaleT);
            }
            b.texel[k][i] = l.sampler.sample(l.sampler, s[i], t[i], lod);
        }
    }
}

// The source colour of every pixel of the batch; returns the array holding it.
const u32* ShadeBatch(Batch& b) {
    const Plan& p = *b.plan;
    const SpanKernels& K = Kernels();
    const int n = b.n;
    switch (p.tev) {
        case kTevPass: return b.c0;
        case kTevReplace:
            SampleLookup(b, 0);
            return b.texel[0];
        case kTevModulate:
            SampleLookup(b, 0);
            if (b.white) return b.texel[0];
            K.modulate(b.texel[0], b.c0, n, b.src);
            return b.src;
        case kTevPixels: {
            PixelTev pt(b);
            for (int r = 0; r < b.numRuns; ++r) {
                const Run& run = b.runs[r];
                for (int i = run.off; i < run.off + run.len; ++i)
                    if (b.live[i]) b.src[i] = pt.Shade(*run.tri, i);
            }
            return b.src;
        }
        default: break;
    }
    for (int k = 0; k < p.numLookups; ++k) {
        SampleLookup(b, k);
        if (p.unpackTexel & (1u << k)) {
            s32* ch[4] = {b.texelCh[k][0], b.texelCh[k][1], b.texelCh[k][2], b.texelCh[k][3]};
            K.unpack(b.texel[k], n, ch);
        }
    }
    for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? p.needC0 : p.needC1)) continue;
        s32* ch[4] = {b.ras[c][0], b.ras[c][1], b.ras[c][2], b.ras[c][3]};
        K.unpack(c == 0 ? b.c0 : b.c1, n, ch);
    }
    auto ptr = [&](const Ref& r) -> s32* {
        switch (r.kind) {
            case kRefRas0: return b.ras[0][r.channel];
            case kRefRas1: return b.ras[1][r.channel];
            case kRefTexel: return b.texelCh[r.index][r.channel];
            case kRefReg: return b.reg[r.index][r.channel];
            default: return const_cast<s32*>(p.consts.data() + static_cast<size_t>(r.value) * kBatchPad);
        }
    };
    for (const StagePlan& sp : p.stages) {
        TevStageExec ex;
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) ex.in[i][c] = ptr(sp.in[i][c]);
        for (int c = 0; c < 3; ++c) ex.out[c] = b.reg[sp.colorOut][c];
        ex.out[3] = b.reg[sp.alphaOut][3];
        ex.color = sp.color;
        ex.alpha = sp.alpha;
        ex.compare = sp.compare;
        K.tevStage(ex, n);
    }
    s32* out[4] = {ptr(p.out[0]), ptr(p.out[1]), ptr(p.out[2]), ptr(p.out[3])};
    K.pack(out, n, b.src);
    return b.src;
}

// The depth test of the batch's runs against the tile's depth rows; whether any pixel passed.
bool DepthTestRuns(Batch& b, const RasterState& s) {
    const bool any = Kernels().depthTest(s.zFunc, s.zUpdate != 0, b.z, b.tileDepth[0], b.live, b.spans, b.numRuns);
    if (any && s.zUpdate)
        b.depthDirty |= b.rows;
    return any;
}

// Runs the state's steps over the batch, drawing into the tile's rows.
void DrawBatch(Batch& b) {
    if (b.n == 0) return;
    const Plan& p = *b.plan;
    const RasterState& s = *b.rs;
    const SpanKernels& K = Kernels();
    const int n = b.n, nr = RoundLanes(n);
    for (int i = 0; i < n; ++i) b.live[i] = ~0u;
    for (int i = n; i < nr; ++i) b.live[i] = 0;
    bool any = true;
    for (int slot = 0; slot < b.numStepped; ++slot)
        if (b.projective & (1u << slot)) K.project(b.tc[slot][0], b.tc[slot][1], b.tc[slot][2], n);
    if (p.zMode == kZEarly) any = DepthTestRuns(b, s);
    if (any) {
        const u32* src = ShadeBatch(b);
        if (p.alphaTest) any = K.alphaTest(s, src, b.live, n);
        if (any && p.fog) {
            u32* f = const_cast<u32*>(src);
            for (int i = 0; i < n; ++i) {
                if (!b.live[i]) continue;
                u32 c[4];
                UnpackRgba(f[i], c);
                ApplyFog(s.fog, b.z[i], c);
                f[i] = PackRgba(c);
            }
        }
        if (any && p.zMode == kZLate) any = DepthTestRuns(b, s);
        if (any && p.writes) {
            K.blendStore(p.blendProg, p.store, src, b.live, b.tileColor[0], b.spans, b.numRuns);
            b.colorDirty |= b.rows;
        }
    }
    for (u32 rows = b.rows; rows; rows &= rows - 1) b.occupied[__builtin_ctz(rows)] = 0;
    b.rows = 0;
    b.n = 0;
    b.numRuns = 0;
    b.white = true;
    b.projective = 0;
}

// Makes the batch draw the given state (drawing what it holds first).
void BeginState(Batch& b, const Device& d, u32 state, const Tri& t) {
    DrawBatch(b);
    b.state = state;
    b.plan = d.plans[state];
    b.rs = &d.states[state];
    b.tev = &d.programs[state];
    int slots = 0;
    for (int i = 0; i < 8; ++i) {
        const bool stepped = (b.plan->coords & (1u << i)) && kVarTex + 3 * i + 3 <= t.nvar;
        if (stepped) b.stepped[slots] = static_cast<u8>(i);
        b.coordSlot[i] = stepped ? slots++ : -1;
    }
    b.numStepped = slots;
}

// floor(num / den) for den > 0, stepped by a constant numerator step.
struct FloorStep {
    s64 q, r, dq, dr, den;
    void Init(s64 num, s64 step, s64 d) {
        den = d;
        q = FloorDiv(num, d);
        r = num - q * d;
        dq = FloorDiv(step, d);
        dr = step - dq * d;
    }
    void Step() {  // without a branch: the carry is taken about as often as not
        r += dr;
        const s64 carry = r >= den;
        q += dq + carry;
        r -= den & -carry;
    }
};

// Tiles are cut into at most kMaxBands bands of rows, for every kMinBandTris primitives or more.
constexpr int kMaxBands = 4;
constexpr size_t kMinBandTris = 64;

// Draws the tile's rows [band * rows, (band + 1) * rows) (clipped to the EFB).
void RasterTile(Device& d, int tile, int band, int rows) {
    const std::vector<u32>& bin = d.bins[tile];
    if (bin.empty()) return;
    const int tx0 = (tile % kTilesX) * kTileW, ty0 = (tile / kTilesX) * kTileH + band * rows;
    const int tx1 = std::min(tx0 + kTileW, kEfbWidth) - 1, ty1 = std::min(ty0 + rows, kEfbHeight) - 1;
    if (ty1 < ty0) return;
    u8* color = d.color.data();
    u32* depth = d.depth.data();
    Batch& b = ThreadBatch();
    b.n = b.numRuns = 0;
    b.white = true;
    b.projective = 0;
    b.state = ~0u;
    b.planes = d.planes.data();
    b.tileX0 = tx0;
    b.tileY0 = ty0;
    b.tileW = tx1 - tx0 + 1;
    b.colorIn = b.depthIn = b.colorDirty = b.depthDirty = 0;
    // Rows a clear left unwritten here are filled from the row's values rather than read.
    const int tileCol = tile % kTilesX;
    u32 pending = 0;
    if (d.anyPending)
        for (int y = ty0; y <= ty1; ++y)
            if (d.rowPending[y][tileCol]) pending |= 1u << (y - ty0);
    // The rows are read in as primitives reach them: fetched ahead.
    for (int y = ty0; y <= ty1; ++y) {
        if (pending & (1u << (y - ty0))) continue;
        const size_t at = static_cast<size_t>(y) * kEfbWidth + tx0;
        for (int x = 0; x < b.tileW; x += 16) {
            __builtin_prefetch(depth + at + x);
            __builtin_prefetch(color + 4 * (at + x));
        }
    }
    for (u32 index : bin) {
        const Tri& t = d.tris[index];
        if (t.state != b.state) BeginState(b, d, t.state, t);
        if (b.plan->skip) continue;
        const int y0 = std::max(t.minY, ty0), y1 = std::min(t.maxY, ty1);
        if (y0 > y1) continue;
        const int xa = std::max(t.minX, tx0), xb = std::min(t.maxX, tx1);
        // Each edge bounds the covered columns of a line: a x + c >= 0 for column x.
        FloorStep lo[3], hi[3];
        s64 flat[3], flatStep[3];
        int nlo = 0, nhi = 0, nflat = 0;
        const s64 Y0 = static_cast<s64>(y0) * kSubpixel + kSubpixel / 2;
        for (int e = 0; e < 3; ++e) {
            const s64 a = t.A[e] * kSubpixel;
            const s64 c = t.A[e] * (kSubpixel / 2) + t.B[e] * Y0 + t.C[e];
            const s64 step = t.B[e] * kSubpixel;
            if (a > 0) {
                lo[nlo++].Init(c, step, a);  // x >= ceil(-c / a) = -floor(c / a)
            } else if (a < 0) {
                hi[nhi++].Init(c, step, -a);  // x <= floor(c / -a)
            } else {
                flat[nflat] = c;  // the whole line when c >= 0
                flatStep[nflat++] = step;
            }
        }
        const f32* pl = d.planes.data() + t.planes;
        for (int y = y0; y <= y1; ++y) {
            s64 l = xa, h = xb;
            for (int i = 0; i < nlo; ++i) {
                l = std::max(l, -lo[i].q);
                lo[i].Step();
            }
            for (int i = 0; i < nhi; ++i) {
                h = std::min(h, hi[i].q);
                hi[i].Step();
            }
            for (int i = 0; i < nflat; ++i) {
                if (flat[i] < 0) h = l - 1;
                flat[i] += flatStep[i];
            }
            if (l > h) continue;
            const int x0 = static_cast<int>(l), len = static_cast<int>(h - l + 1);
            const u64 bits = (~0ull >> (64 - len)) << (x0 - tx0);
            u64& occ = b.occupied[y - ty0];
            if ((occ & bits) || b.n + len > kBatch) DrawBatch(b);
            b.occupied[y - ty0] |= bits;
            Run& run = b.runs[b.numRuns++];
            run.tri = &t;
            run.y = static_cast<s16>(y);
            run.x0 = static_cast<s16>(x0);
            run.len = static_cast<s16>(len);
            run.off = static_cast<s16>(b.n);
            const int ty = y - ty0;
            b.spans[b.numRuns - 1] = SpanRun{run.off, run.len, static_cast<u16>(ty * kTileRow + (x0 - tx0))};
            const u32 row = 1u << ty;
            b.rows |= row;
            const size_t at = static_cast<size_t>(y) * kEfbWidth + tx0;
            if ((pending & row) && !((b.depthIn | b.colorIn) & row)) {
                FillWords(b.tileDepth[ty], b.tileW, d.rowDepth[y]);
                FillWords(b.tileColor[ty], b.tileW, d.rowColor[y]);
                b.depthIn |= row, b.colorIn |= row;
            }
            if (b.plan->zMode != kZOff && !(b.depthIn & row))
                CopyWords(b.tileDepth[ty], depth + at, b.tileW), b.depthIn |= row;
            if (b.plan->writes && !(b.colorIn & row))
                CopyWords(b.tileColor[ty], reinterpret_cast<const u32*>(color) + at, b.tileW), b.colorIn |= row;
            MakeRunValues(b, t, pl, y, x0, len, b.n);
            b.n += len;
        }
    }
    DrawBatch(b);
    // A pending row drawn into is written whole, colour and depth; one left as the clear left it
    // stays pending.
    for (u32 rows = pending & (b.colorDirty | b.depthDirty); rows; rows &= rows - 1) {
        const int ty = __builtin_ctz(rows);
        b.colorDirty |= 1u << ty, b.depthDirty |= 1u << ty;
        d.rowPending[ty0 + ty][tileCol] = 0;
    }
    for (int ty = 0; ty <= ty1 - ty0; ++ty) {
        const size_t at = static_cast<size_t>(ty0 + ty) * kEfbWidth + tx0;
        if (b.depthDirty & (1u << ty)) CopyWords(depth + at, b.tileDepth[ty], b.tileW);
        if (b.colorDirty & (1u << ty)) CopyWords(reinterpret_cast<u32*>(color) + at, b.tileColor[ty], b.tileW);
    }
}

}  // namespace

void FlushRaster() {
    Device& d = Dev();
    if (d.tris.empty()) return;
    HostAllocScope host;
    BinPending(d);
    d.plans.resize(d.states.size());
    for (size_t i = 0; i < d.states.size(); ++i) d.plans[i] = PlanFor(d.states[i], d.programs[i]);
    // A tile with many more primitives than the others (a shadow drawn small, say) is drawn in
    // bands of rows by several threads. The parts go in screen order: each thread takes a share
    // of them in order (see the pool), so frame after frame it draws much the same band of the
    // screen, whose pixels its cache still holds.
    size_t total = 0;
    d.tileOrder.clear();
    for (int tile = 0; tile < kTilesX * kTilesY; ++tile) {
        if (d.bins[tile].empty()) continue;
        total += d.bins[tile].size();
        const int tx0 = (tile % kTilesX) * kTileW, ty0 = (tile / kTilesX) * kTileH;
        MarkEfbDrawn(tx0, tx0 + kTileW, ty0, ty0 + kTileH);
    }
    const size_t share = std::max<size_t>(kMinBandTris, total / (static_cast<size_t>(PoolThreads()) * 4));
    for (int tile = 0; tile < kTilesX * kTilesY; ++tile) {
        const size_t n = d.bins[tile].size();
        if (n == 0) continue;
        int bands = 1;  // 1, 2 or 4: bands of whole rows
        while (PoolThreads() >= 2 && bands < kMaxBands && n > share * bands) bands *= 2;
        for (int band = 0; band < bands; ++band) d.tileOrder.push_back(tile << 8 | (band << 4) | bands);
    }
    RunParallel(static_cast<int>(d.tileOrder.size()), [](void* ctx, int i) {
        Device& dev = *static_cast<Device*>(ctx);
        const int part = dev.tileOrder[i], bands = part & 15;
        RasterTile(dev, part >> 8, (part >> 4) & 15, kTileH / bands);
    }, &d);
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    g_rasterDirty = true;
}

}  // namespace gx

int gx::RunnableSpanKernels(const SpanKernels* sets[3]) {
    int n = 0;
    sets[n++] = SpanKernelsSse2();
#if defined(__x86_64__) && defined(__GNUC__)
    if (!SpanKernelsAvx2() || !__builtin_cpu_supports("avx2")) return n;
    sets[n++] = SpanKernelsAvx2();
    if (SpanKernelsAvx512() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl"))
        sets[n++] = SpanKernelsAvx512();
#endif
    return n;
}

int GXHostSetSimd(int level) {
    gx::FlushRaster();
    gx::s_simdSetting = level;
    const gx::SpanKernels* k = gx::ChooseKernels(level);
    gx::s_kernels.store(k, std::memory_order_release);
    return k == gx::SpanKernelsSse2() ? 1 : k == gx::SpanKernelsAvx2() ? 2 : 3;
}
