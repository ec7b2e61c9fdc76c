// Clipping, triangle set-up and the raster back end: primitives are set up on the calling
// thread, binned into screen tiles, and rasterised tile by tile on the worker pool when the
// picture is needed. Each tile draws its primitives in submission order and every value of a
// pixel is computed from the primitive's set-up alone, so the picture does not depend on the
// number of threads.
//
// Hardware conventions followed here:
// - Pixel centres lie at (x + 0.5, y + 0.5); vertices snap to 1/16 pixel; the fill rule is
//   top-left (a pixel centre on a top or left edge belongs to the triangle).
// - Front faces wind clockwise on the screen (y down). GX_CULL_FRONT culls them,
//   GX_CULL_BACK culls counter-clockwise ones, GX_CULL_ALL every triangle (not lines or points).
// - Clip space: -w <= z <= 0 (near at -w, far at 0); the viewport maps z/w in [-1, 0] to
//   far + (z/w)(far - near), times 2^24 - 1. Primitives are clipped against the near and far
//   planes (only against w > 0 with GX_CLIP_DISABLE) and against a guard band in x and y.
// - Colours are interpolated linearly in screen space, texture coordinates perspective-correctly
//   (s/w, t/w and q/w linearly, then divided by q/w).
// - Lines are quads one line width wide (sixths of a pixel), widened across their major axis;
//   points are squares of the point size.
// - Depth is compared and written only when the compare is enabled. With the compare before
//   texturing, a pixel that the alpha compare rejects has already written its depth.
// - Fog (FogProg, gx_internal.h) mixes its colour in after the texture environment and the
//   alpha compare, before blending.
// - The EFB keeps no alpha in RGB8_Z24 and RGB565_Z16: destination alpha reads as 255.
//   RGBA6_Z24 keeps 6 bits a channel; RGB565_Z16 keeps 5/6/5 bits. Dithering is never applied.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "sdk/gx/gx_internal.h"
#include "sdk/gx/gx_tev.h"
#include "sdk/host/options.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

constexpr int kTileW = 64;
constexpr int kTileH = 32;
constexpr int kTilesX = (kEfbWidth + kTileW - 1) / kTileW;
constexpr int kTilesY = (kEfbHeight + kTileH - 1) / kTileH;
constexpr int kSubpixel = 16;
constexpr size_t kMaxBatch = 1u << 18;  // triangles rasterised at once

struct ScreenVertex {
    f64 x, y;  // EFB pixels
    f64 z;     // 0 .. kZMax
    f32 var[kMaxVaryings];
};

struct Tri {
    s32 minX, minY, maxX, maxY;  // inclusive pixel bounds, inside the scissor box and the EFB
    s64 A[3], B[3], C[3];         // edge functions in subpixels; inside when A*X + B*Y + C >= 0
    f64 z[3];                     // depth = z0 * x + z1 * y + z2 at a pixel centre
    f32 refX, refY;               // the first vertex, where the varyings' planes are anchored
    u32 planes;                   // first of the varyings' planes (a, b, c each) in Device::planes
    u32 state;
    u8 nvar;
};

// What a span needs beside the primitive: its raster state, texture environment and planes.
struct SpanContext {
    const RasterState* rs;
    const TevProgram* tev;
    const f32* planes;
};

// A span loop: draws pixels x0..x1 of line y of a primitive.
typedef void (*SpanFn)(const Tri&, const SpanContext&, int y, int x0, int x1, u8* color, u32* depth);

// ---- Worker pool -----------------------------------------------------------------------------------

class Pool {
public:
    ~Pool() { Stop(); }

    void Resize(int threads) {
        if (threads < 1) threads = 1;
        if (threads == static_cast<int>(m_workers.size()) + 1) return;
        Stop();
        HostAllocScope host;
        m_stop = false;
        for (int i = 1; i < threads; ++i) m_workers.emplace_back([this] { WorkerLoop(); });
    }

    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Runs fn(i) for i in [0, n) on every thread, the calling one included.
    template <typename Fn>
    void Run(int n, Fn fn) {
        if (m_workers.empty() || n <= 1) {
            for (int i = 0; i < n; ++i) fn(i);
            return;
        }
        Job job{n, [](void* ctx, int i) { (*static_cast<Fn*>(ctx))(i); }, &fn};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = job;
            m_next = 0;
            m_busy = static_cast<int>(m_workers.size());
            ++m_generation;
        }
        m_wake.notify_all();
        Work(job);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
    }

private:
    struct Job {
        int n;
        void (*call)(void*, int);
        void* ctx;
    };

    void Work(const Job& job) {
        for (;;) {
            const int i = m_next.fetch_add(1);
            if (i >= job.n) break;
            job.call(job.ctx, i);
        }
    }

    void WorkerLoop() {
        u64 seen = 0;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop) return;
                seen = m_generation;
                job = m_job;
            }
            Work(job);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (--m_busy == 0) m_done.notify_one();
            }
        }
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers) t.join();
        HostAllocScope host;
        m_workers.clear();
    }

    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    Job m_job{};
    std::atomic<int> m_next{0};
    int m_busy = 0;
    u64 m_generation = 0;
    bool m_stop = false;
};

// ---- Frame buffer and batch -----------------------------------------------------------------------------

struct Device {
    std::vector<u8> color = std::vector<u8>(static_cast<size_t>(kEfbWidth) * kEfbHeight * 4, 0);
    std::vector<u32> depth = std::vector<u32>(static_cast<size_t>(kEfbWidth) * kEfbHeight, kZMax);
    std::vector<RasterState> states;
    std::vector<TevProgram> programs;  // the texture environment of each state
    std::vector<SpanFn> spans;  // the span loop of each state
    std::vector<Tri> tris;
    std::vector<f32> planes;
    std::vector<u32> bins[kTilesX * kTilesY];
    // Per colour row: holds one colour (the u32 of its R, G, B, A bytes) since a clear.
    bool rowUniform[kEfbHeight] = {};
    u32 rowColor[kEfbHeight] = {};
    Pool pool;
    int threadSetting = -1;  // -1: from the host options
};

Device* s_dev = nullptr;

int ResolveThreads(int setting) {
    if (setting < 0) setting = HostGetOptions().threads;
    if (setting <= 0) setting = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, std::min(setting, 64));
}

Device& Dev() {
    if (!s_dev) {
        HostAllocScope host;
        s_dev = new Device;
        s_dev->pool.Resize(ResolveThreads(s_dev->threadSetting));
    }
    return *s_dev;
}

u32 CurrentState() {
    Device& d = Dev();
    if (g_rasterDirty || d.states.empty()) {
        const Regs& r = g_regs;
        RasterState s{};
        s.pixelFmt = r.pixelFmt;
        s.zEnable = r.zEnable;
        s.zFunc = r.zFunc;
        s.zUpdate = r.zUpdate;
        s.zBeforeTex = r.zBeforeTex;
        s.colorUpdate = r.colorUpdate;
        s.alphaUpdate = r.alphaUpdate;
        s.dstAlphaEnable = r.dstAlphaEnable;
        s.dstAlpha = r.dstAlpha;
        s.blendType = r.blendType;
        s.blendSrc = r.blendSrc;
        s.blendDst = r.blendDst;
        s.logicOp = r.logicOp;
        s.alphaComp0 = r.alphaComp0;
        s.alphaRef0 = r.alphaRef0;
        s.alphaOp = r.alphaOp;
        s.alphaComp1 = r.alphaComp1;
        s.alphaRef1 = r.alphaRef1;
        s.fog = MakeFogProg(r);
        HostAllocScope host;
        d.states.push_back(s);
        d.programs.emplace_back();
        BuildTevProgram(d.programs.back());
        g_rasterDirty = false;
    }
    return static_cast<u32>(d.states.size() - 1);
}

}  // namespace

FogProg MakeFogProg(const Regs& r) {
    FogProg f{};
    const u8 fn = r.fogType & 7;
    const f64 n = r.fogNear, fa = r.fogFar, start = r.fogStart, end = r.fogEnd;
    if (fn != GX_FOG_PERSP_LIN && fn < GX_FOG_PERSP_EXP) return f;
    if (fa == n || end == start || !std::isfinite(n) || !std::isfinite(fa) || !std::isfinite(start) ||
        !std::isfinite(end))
        return f;
    f.fn = fn;
    f.ortho = (r.fogType & 8) != 0;
    if (f.ortho) {
        f.a = static_cast<f32>((fa - n) / (end - start));
        f.b = 0.0f;
        f.c = static_cast<f32>((start - n) / (end - start));
    } else {
        f.a = static_cast<f32>(fa * n / ((fa - n) * (end - start)));
        f.b = static_cast<f32>(fa / (fa - n));
        f.c = static_cast<f32>(start / (end - start));
    }
    f.color[0] = r.fogColor.r;
    f.color[1] = r.fogColor.g;
    f.color[2] = r.fogColor.b;
    return f;
}

namespace {

// ---- Set-up ------------------------------------------------------------------------------------------

inline s64 FloorDiv(s64 a, s64 b) {  // b > 0
    s64 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
inline s64 CeilDiv(s64 a, s64 b) { return -FloorDiv(-a, b); }

// The scissor box in EFB pixels, inclusive.
bool ScissorBox(s32& x0, s32& y0, s32& x1, s32& y1) {
    const Regs& r = g_regs;
    const s64 left = static_cast<s64>(r.scissor[0]) - r.scissorOffset[0];
    const s64 top = static_cast<s64>(r.scissor[1]) - r.scissorOffset[1];
    const s64 right = left + r.scissor[2] - 1;
    const s64 bottom = top + r.scissor[3] - 1;
    x0 = static_cast<s32>(std::max<s64>(left, 0));
    y0 = static_cast<s32>(std::max<s64>(top, 0));
    x1 = static_cast<s32>(std::min<s64>(right, kEfbWidth - 1));
    y1 = static_cast<s32>(std::min<s64>(bottom, kEfbHeight - 1));
    return x0 <= x1 && y0 <= y1;
}

void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable) {
    s64 X[3], Y[3];
    const ScreenVertex* v[3] = {v0, v1, v2};
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(v[i]->x * kSubpixel);
        Y[i] = std::llround(v[i]->y * kSubpixel);
    }
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (cullable) {
        const u8 cull = g_regs.cullMode;
        if (cull == GX_CULL_ALL) return;
        if (cull == GX_CULL_FRONT && area > 0) return;  // clockwise on the screen: front
        if (cull == GX_CULL_BACK && area < 0) return;
    }
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    s32 sx0, sy0, sx1, sy1;
    if (!ScissorBox(sx0, sy0, sx1, sy1)) return;
    // Pixels whose centres may be covered.
    const s64 minX = std::max<s64>(sx0, FloorDiv(std::min({X[0], X[1], X[2]}) - kSubpixel / 2, kSubpixel));
    const s64 maxX = std::min<s64>(sx1, FloorDiv(std::max({X[0], X[1], X[2]}) - kSubpixel / 2, kSubpixel));
    const s64 minY = std::max<s64>(sy0, FloorDiv(std::min({Y[0], Y[1], Y[2]}) - kSubpixel / 2, kSubpixel));
    const s64 maxY = std::min<s64>(sy1, FloorDiv(std::max({Y[0], Y[1], Y[2]}) - kSubpixel / 2, kSubpixel));
    if (minX > maxX || minY > maxY) return;

    Device& d = Dev();
    Tri t;
    t.minX = static_cast<s32>(minX);
    t.minY = static_cast<s32>(minY);
    t.maxX = static_cast<s32>(maxX);
    t.maxY = static_cast<s32>(maxY);
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        t.A[e] = Y[a] - Y[b];
        t.B[e] = X[b] - X[a];
        t.C[e] = (Y[b] - Y[a]) * X[a] - (X[b] - X[a]) * Y[a];
        const bool topLeft = t.A[e] > 0 || (t.A[e] == 0 && t.B[e] > 0);
        if (!topLeft) t.C[e] -= 1;
    }
    // Attribute planes over the snapped positions, in pixels.
    const f64 x0 = X[0] / 16.0, y0 = Y[0] / 16.0;
    const f64 dx1 = (X[1] - X[0]) / 16.0, dy1 = (Y[1] - Y[0]) / 16.0;
    const f64 dx2 = (X[2] - X[0]) / 16.0, dy2 = (Y[2] - Y[0]) / 16.0;
    const f64 inv = 1.0 / (dx1 * dy2 - dx2 * dy1);
    {
        const f64 f0 = v[0]->z, d1 = v[1]->z - f0, d2 = v[2]->z - f0;
        const f64 a = (d1 * dy2 - d2 * dy1) * inv;
        const f64 b = (d2 * dx1 - d1 * dx2) * inv;
        t.z[0] = a;
        t.z[1] = b;
        t.z[2] = f0 - a * x0 - b * y0;
    }
    t.state = CurrentState();
    const int nvar = VaryingCount();
    t.nvar = static_cast<u8>(nvar);
    t.refX = static_cast<f32>(x0);
    t.refY = static_cast<f32>(y0);
    t.planes = static_cast<u32>(d.planes.size());
    HostAllocScope host;
    d.planes.resize(d.planes.size() + static_cast<size_t>(nvar) * 3);
    f32* pl = d.planes.data() + t.planes;
    for (int k = 0; k < nvar; ++k) {
        const f64 f0 = v[0]->var[k], d1 = v[1]->var[k] - f0, d2 = v[2]->var[k] - f0;
        pl[3 * k] = static_cast<f32>((d1 * dy2 - d2 * dy1) * inv);
        pl[3 * k + 1] = static_cast<f32>((d2 * dx1 - d1 * dx2) * inv);
        pl[3 * k + 2] = static_cast<f32>(f0);
    }
    const u32 index = static_cast<u32>(d.tris.size());
    d.tris.push_back(t);
    for (int ty = t.minY / kTileH; ty <= t.maxY / kTileH; ++ty)
        for (int tx = t.minX / kTileW; tx <= t.maxX / kTileW; ++tx) d.bins[ty * kTilesX + tx].push_back(index);
    if (d.tris.size() >= kMaxBatch) FlushRaster();
}

// ---- Clipping ----------------------------------------------------------------------------------------

struct ClipPlane {
    f32 x, y, z, w;  // distance = x*X + y*Y + z*Z + w*W
};

int ClipPlanes(ClipPlane* planes) {
    const f32* vp = g_regs.viewport;
    // Guard band: keep screen positions within about 4096 pixels of the viewport.
    const f32 gx = std::max(2.0f, 4096.0f / std::max(1.0f, std::fabs(vp[2]) * 0.5f));
    const f32 gy = std::max(2.0f, 4096.0f / std::max(1.0f, std::fabs(vp[3]) * 0.5f));
    int n = 0;
    if (g_regs.clipMode == GX_CLIP_ENABLE) {
        planes[n++] = {0, 0, 1, 1};   // near: z >= -w
        planes[n++] = {0, 0, -1, 0};  // far: z <= 0
    } else {
        planes[n++] = {0, 0, 0, 1};  // w >= 0
    }
    planes[n++] = {-1, 0, 0, gx};
    planes[n++] = {1, 0, 0, gx};
    planes[n++] = {0, -1, 0, gy};
    planes[n++] = {0, 1, 0, gy};
    return n;
}

inline f32 Dist(const ClipPlane& p, const ClipVertex& v) {
    return p.x * v.pos[0] + p.y * v.pos[1] + p.z * v.pos[2] + p.w * v.pos[3];
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, f32 t) {
    ClipVertex r;
    for (int i = 0; i < 4; ++i) r.pos[i] = a.pos[i] + (b.pos[i] - a.pos[i]) * t;
    const int nvar = VaryingCount();
    for (int i = 0; i < nvar; ++i) r.var[i] = a.var[i] + (b.var[i] - a.var[i]) * t;
    return r;
}

bool ToScreen(const ClipVertex& c, ScreenVertex& s) {
    const f64 w = c.pos[3];
    if (!(w > 0.0)) return false;
    const f32* vp = g_regs.viewport;
    const f64 iw = 1.0 / w;
    const f64 xn = c.pos[0] * iw, yn = c.pos[1] * iw, zn = c.pos[2] * iw;
    s.x = vp[0] + vp[2] * 0.5 * (1.0 + xn) - g_regs.scissorOffset[0];
    s.y = vp[1] + vp[3] * 0.5 * (1.0 - yn) - g_regs.scissorOffset[1];
    s.z = (static_cast<f64>(vp[5]) + zn * (static_cast<f64>(vp[5]) - vp[4])) * kZMax;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return false;
    std::memcpy(s.var, c.var, sizeof(f32) * kVarTex);
    const int nvar = VaryingCount();
    for (int i = kVarTex; i < nvar; ++i) s.var[i] = static_cast<f32>(c.var[i] * iw);
    return true;
}

// Clips a segment; false when nothing is left.
bool ClipSegment(ClipVertex& a, ClipVertex& b) {
    ClipPlane planes[8];
    const int np = ClipPlanes(planes);
    for (int p = 0; p < np; ++p) {
        const f32 da = Dist(planes[p], a), db = Dist(planes[p], b);
        if (da < 0 && db < 0) return false;
        if (da < 0) a = Lerp(a, b, da / (da - db));
        else if (db < 0) b = Lerp(b, a, db / (db - da));
    }
    return true;
}

void SubmitQuad(const ScreenVertex q[4]) {
    SetupTriangle(&q[0], &q[1], &q[2], false);
    SetupTriangle(&q[0], &q[2], &q[3], false);
}

}  // namespace

void SubmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cullable) {
    ClipPlane planes[8];
    const int np = ClipPlanes(planes);
    // Trivial accept and reject.
    u32 outAll = ~0u, outAny = 0;
    const ClipVertex* in[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        u32 out = 0;
        for (int p = 0; p < np; ++p)
            if (Dist(planes[p], *in[i]) < 0) out |= 1u << p;
        outAll &= out;
        outAny |= out;
    }
    if (outAll) return;
    ScreenVertex s[3];
    if (!outAny) {
        for (int i = 0; i < 3; ++i)
            if (!ToScreen(*in[i], s[i])) return;
        SetupTriangle(&s[0], &s[1], &s[2], cullable);
        return;
    }
    ClipVertex buf[2][16];
    int n = 3;
    buf[0][0] = a;
    buf[0][1] = b;
    buf[0][2] = c;
    int cur = 0;
    for (int p = 0; p < np && n >= 3; ++p) {
        if (!(outAny & (1u << p))) continue;
        const ClipVertex* src = buf[cur];
        ClipVertex* dst = buf[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n && m < 15; ++i) {
            const ClipVertex& v0 = src[i];
            const ClipVertex& v1 = src[(i + 1) % n];
            const f32 d0 = Dist(planes[p], v0), d1 = Dist(planes[p], v1);
            if (d0 >= 0) dst[m++] = v0;
            if ((d0 >= 0) != (d1 >= 0) && m < 16) dst[m++] = Lerp(v0, v1, d0 / (d0 - d1));
        }
        n = m;
        cur ^= 1;
    }
    if (n < 3) return;
    ScreenVertex sv[16];
    for (int i = 0; i < n; ++i)
        if (!ToScreen(buf[cur][i], sv[i])) return;
    for (int i = 1; i + 1 < n; ++i) SetupTriangle(&sv[0], &sv[i], &sv[i + 1], cullable);
}

void SubmitLine(const ClipVertex& a0, const ClipVertex& b0) {
    ClipVertex a = a0, b = b0;
    if (!ClipSegment(a, b)) return;
    ScreenVertex s[2];
    if (!ToScreen(a, s[0]) || !ToScreen(b, s[1])) return;
    const f64 half = g_regs.lineWidth / 12.0;
    const bool major = std::fabs(s[1].x - s[0].x) >= std::fabs(s[1].y - s[0].y);
    const f64 ox = major ? 0.0 : half, oy = major ? half : 0.0;
    ScreenVertex q[4] = {s[0], s[1], s[1], s[0]};
    q[0].x -= ox;
    q[0].y -= oy;
    q[1].x -= ox;
    q[1].y -= oy;
    q[2].x += ox;
    q[2].y += oy;
    q[3].x += ox;
    q[3].y += oy;
    SubmitQuad(q);
}

void SubmitPoint(const ClipVertex& a) {
    ClipPlane planes[8];
    const int np = ClipPlanes(planes);
    for (int p = 0; p < np; ++p)
        if (Dist(planes[p], a) < 0) return;
    ScreenVertex s;
    if (!ToScreen(a, s)) return;
    const f64 half = g_regs.pointSize / 12.0;
    ScreenVertex q[4] = {s, s, s, s};
    q[0].x -= half;
    q[0].y -= half;
    q[1].x += half;
    q[1].y -= half;
    q[2].x += half;
    q[2].y += half;
    q[3].x -= half;
    q[3].y += half;
    SubmitQuad(q);
}

// ---- Pixels ------------------------------------------------------------------------------------------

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

inline u32 Quantise(u32 v, int bits) {
    const u32 q = v >> (8 - bits);
    return (q << (8 - bits)) | (q >> (2 * bits - 8));
}

// Stores a colour into an EFB pixel as the pixel format keeps it.
inline void StorePixel(const RasterState& s, u8* px, const u32* c) {
    const bool colour = s.colorUpdate != 0;
    switch (s.pixelFmt) {
        case GX_PF_RGBA6_Z24:
            if (colour) {
                px[0] = static_cast<u8>(Quantise(c[0], 6));
                px[1] = static_cast<u8>(Quantise(c[1], 6));
                px[2] = static_cast<u8>(Quantise(c[2], 6));
            }
            if (s.alphaUpdate) px[3] = static_cast<u8>(Quantise(s.dstAlphaEnable ? s.dstAlpha : c[3], 6));
            break;
        case GX_PF_RGB565_Z16:
            if (colour) {
                px[0] = static_cast<u8>(Quantise(c[0], 5));
                px[1] = static_cast<u8>(Quantise(c[1], 6));
                px[2] = static_cast<u8>(Quantise(c[2], 5));
            }
            px[3] = 255;
            break;
        default:
            if (colour) {
                px[0] = static_cast<u8>(c[0]);
                px[1] = static_cast<u8>(c[1]);
                px[2] = static_cast<u8>(c[2]);
            }
            px[3] = 255;
            break;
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
    d.pool.Run(kTilesX * kTilesY, [&d](int tile) { RasterTile(d, tile); });
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    g_rasterDirty = true;
}

void RunParallel(int n, void (*fn)(void* ctx, int i), void* ctx) {
    Dev().pool.Run(n, [fn, ctx](int i) { fn(ctx, i); });
}

u8* EfbColor() { return Dev().color.data(); }
u32* EfbDepth() { return Dev().depth.data(); }

void ClearEfbRect(int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, kEfbWidth), y1 = std::min(y + h, kEfbHeight);
    if (x0 >= x1 || y0 >= y1) return;
    Device& d = Dev();
    const Regs& r = g_regs;
    const bool alpha = r.pixelFmt == GX_PF_RGBA6_Z24;
    RasterState s{};
    s.pixelFmt = r.pixelFmt;
    s.colorUpdate = r.colorUpdate;
    s.alphaUpdate = r.alphaUpdate && alpha;
    const u32 c[4] = {r.clearColor.r, r.clearColor.g, r.clearColor.b, r.clearColor.a};
    for (int yy = y0; yy < y1; ++yy) {
        u8* row = d.color.data() + (static_cast<size_t>(yy) * kEfbWidth + x0) * 4;
        u32* zrow = d.depth.data() + static_cast<size_t>(yy) * kEfbWidth;
        if (s.colorUpdate && (s.alphaUpdate || !alpha)) {
            // Every pixel becomes the same bytes: fill by doubling the copied run.
            StorePixel(s, row, c);
            const size_t bytes = static_cast<size_t>(x1 - x0) * 4;
            for (size_t done = 4; done < bytes; done *= 2) std::memcpy(row + done, row, std::min(done, bytes - done));
            const bool whole = x0 == 0 && x1 == kEfbWidth;
            d.rowUniform[yy] = whole;
            if (whole) std::memcpy(&d.rowColor[yy], row, 4);
        } else {
            for (int xx = 0; xx < x1 - x0; ++xx) StorePixel(s, row + xx * 4, c);
            d.rowUniform[yy] = false;
        }
        if (r.zUpdate) {
            // Later rows copy the first row's depth run.
            if (yy == y0) std::fill(zrow + x0, zrow + x1, r.clearZ);
            else std::memcpy(zrow + x0, d.depth.data() + static_cast<size_t>(y0) * kEfbWidth + x0,
                             static_cast<size_t>(x1 - x0) * sizeof(u32));
        }
    }
}

bool EfbRowUniform(int y, u32* rgba) {
    const Device& d = Dev();
    if (y < 0 || y >= kEfbHeight || !d.rowUniform[y]) return false;
    if (rgba) *rgba = d.rowColor[y];
    return true;
}

void MarkEfbRowsDrawn(int y0, int y1) {
    Device& d = Dev();
    for (int y = std::max(y0, 0); y < std::min(y1, kEfbHeight); ++y) d.rowUniform[y] = false;
}

void ResetRaster() {
    Device& d = Dev();
    MarkEfbRowsDrawn(0, kEfbHeight);
    HostAllocScope host;
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    std::fill(d.color.begin(), d.color.end(), 0);
    std::fill(d.depth.begin(), d.depth.end(), kZMax);
    g_rasterDirty = true;
}

}  // namespace gx

void gx::ApplyThreadOption() {
    gx::Device& d = gx::Dev();
    d.pool.Resize(gx::ResolveThreads(d.threadSetting));
}

void GXHostSetThreads(int threads) {
    gx::Device& d = gx::Dev();
    gx::FlushRaster();
    d.threadSetting = threads;
    d.pool.Resize(gx::ResolveThreads(threads));
}

int GXHostGetThreads(void) { return gx::Dev().pool.Threads(); }
