// Clipping and triangle set-up: primitives are clipped and set up on the calling thread and
// binned into screen tiles; gx_pixels.cpp rasterises the tiles on the worker pool when the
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
// - Fog (FogProg, gx_raster.h) mixes its colour in after the texture environment and the
//   alpha compare, before blending.
// - The EFB keeps no alpha in RGB8_Z24 and RGB565_Z16: destination alpha reads as 255.
//   RGBA6_Z24 keeps 6 bits a channel; RGB565_Z16 keeps 5/6/5 bits. Dithering is never applied.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {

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

// Where set-up triangles go: the device's lists (binned at once) or a part's own lists (binned
// when the parts of a primitive are merged in order).
struct SetupOut {
    std::vector<Tri>& tris;
    std::vector<f32>& planes;
    bool device;
};

void BinLast(Device& d) {
    const u32 index = static_cast<u32>(d.tris.size() - 1);
    const Tri& t = d.tris[index];
    for (int ty = t.minY / kTileH; ty <= t.maxY / kTileH; ++ty)
        for (int tx = t.minX / kTileW; tx <= t.maxX / kTileW; ++tx) d.bins[ty * kTilesX + tx].push_back(index);
    if (d.tris.size() >= kMaxBatch) FlushRaster();
}

// Rounds half away from zero as std::llround does, without the library call.
inline s64 RoundSnap(f64 x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::llround(x);
    const s64 i = static_cast<s64>(x);
    const f64 f = x - static_cast<f64>(i);
    return i + (f >= 0.5) - (f <= -0.5);
}

void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable,
                   SetupOut& out) {
    s64 X[3], Y[3];
    const ScreenVertex* v[3] = {v0, v1, v2};
    for (int i = 0; i < 3; ++i) {
        X[i] = RoundSnap(v[i]->x * kSubpixel);
        Y[i] = RoundSnap(v[i]->y * kSubpixel);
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
    t.state = out.device ? CurrentState() : 0;
    const int nvar = VaryingCount();
    t.nvar = static_cast<u8>(nvar);
    t.refX = static_cast<f32>(x0);
    t.refY = static_cast<f32>(y0);
    t.planes = static_cast<u32>(out.planes.size());
    HostAllocScope host;
    out.planes.resize(out.planes.size() + static_cast<size_t>(nvar) * 3);
    f32* pl = out.planes.data() + t.planes;
    for (int k = 0; k < nvar; ++k) {
        const f64 f0 = v[0]->var[k], d1 = v[1]->var[k] - f0, d2 = v[2]->var[k] - f0;
        pl[3 * k] = static_cast<f32>((d1 * dy2 - d2 * dy1) * inv);
        pl[3 * k + 1] = static_cast<f32>((d2 * dx1 - d1 * dx2) * inv);
        pl[3 * k + 2] = static_cast<f32>(f0);
    }
    out.tris.push_back(t);
    if (out.device) BinLast(Dev());
}

void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable) {
    Device& d = Dev();
    SetupOut out{d.tris, d.planes, true};
    SetupTriangle(v0, v1, v2, cullable, out);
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

const SubmitTap* g_submitTap = nullptr;
void SetSubmitTap(const SubmitTap* tap) { g_submitTap = tap; }

namespace {

// The planes a vertex lies outside of (bit p for plane p).
inline u32 OutCode(const ClipVertex& v, const ClipPlane* planes, int np) {
    u32 out = 0;
    for (int p = 0; p < np; ++p)
        if (Dist(planes[p], v) < 0) out |= 1u << p;
    return out;
}

// A vertex of a primitive made ready once for all its triangles: its out code and, inside
// every plane, its screen position (ok false when it has none).
struct ReadyVertex {
    u32 out;
    bool ok;
    ScreenVertex s;
};

inline void MakeReady(const ClipVertex& v, const ClipPlane* planes, int np, ReadyVertex& r) {
    r.out = OutCode(v, planes, np);
    r.ok = r.out == 0 && ToScreen(v, r.s);
}

template <typename Emit>
void ClipPolygon(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipPlane* planes, int np,
                 u32 outAny, Emit&& emit);

// Clips a triangle against the planes and hands each screen triangle left to emit(s0, s1, s2).
template <typename Emit>
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipPlane* planes, int np,
                  Emit&& emit) {
    // Trivial accept and reject.
    const u32 oa = OutCode(a, planes, np), ob = OutCode(b, planes, np), oc = OutCode(c, planes, np);
    if (oa & ob & oc) return;
    const u32 outAny = oa | ob | oc;
    if (!outAny) {
        ScreenVertex s[3];
        if (!ToScreen(a, s[0]) || !ToScreen(b, s[1]) || !ToScreen(c, s[2])) return;
        emit(&s[0], &s[1], &s[2]);
        return;
    }
    ClipPolygon(a, b, c, planes, np, outAny, emit);
}

// The same with the vertices made ready.
template <typename Emit>
void ClipReadyTriangle(const ClipVertex* v, const ReadyVertex* r, const int* idx, const ClipPlane* planes, int np,
                       Emit&& emit) {
    const ReadyVertex &ra = r[idx[0]], &rb = r[idx[1]], &rc = r[idx[2]];
    if (ra.out & rb.out & rc.out) return;
    const u32 outAny = ra.out | rb.out | rc.out;
    if (!outAny) {
        if (ra.ok && rb.ok && rc.ok) emit(&ra.s, &rb.s, &rc.s);
        return;
    }
    ClipPolygon(v[idx[0]], v[idx[1]], v[idx[2]], planes, np, outAny, emit);
}

// The clipped polygon of a triangle outside the planes of outAny, as a fan of screen triangles.
template <typename Emit>
void ClipPolygon(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ClipPlane* planes, int np,
                 u32 outAny, Emit&& emit) {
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
    for (int i = 1; i + 1 < n; ++i) emit(&sv[0], &sv[i], &sv[i + 1]);
}

// The triangles of a primitive; every one keeps the primitive's winding.
int TriangleCount(u8 prim, int n) {
    switch (prim) {
        case GX_QUADS:
        case 0x88: return n / 4 * 2;
        case GX_TRIANGLES: return n / 3;
        case GX_TRIANGLESTRIP:
        case GX_TRIANGLEFAN: return n > 2 ? n - 2 : 0;
        default: return 0;
    }
}

inline void TriangleVertices(u8 prim, int k, int* idx) {
    switch (prim) {
        case GX_TRIANGLES: idx[0] = 3 * k, idx[1] = 3 * k + 1, idx[2] = 3 * k + 2; break;
        case GX_TRIANGLESTRIP:
            // Every other triangle is reversed.
            if (k & 1) idx[0] = k + 1, idx[1] = k, idx[2] = k + 2;
            else idx[0] = k, idx[1] = k + 1, idx[2] = k + 2;
            break;
        case GX_TRIANGLEFAN: idx[0] = 0, idx[1] = k + 1, idx[2] = k + 2; break;
        default: {  // quads
            const int q = 4 * (k >> 1);
            idx[0] = q;
            idx[1] = (k & 1) ? q + 2 : q + 1;
            idx[2] = (k & 1) ? q + 3 : q + 2;
            break;
        }
    }
}

// Primitives of at least two parts of triangles are clipped and set up on the worker pool, each
// part into its own lists; the parts are then binned in order as if set up one by one.
constexpr int kSetupPart = 256;

struct SetupPart {
    std::vector<Tri> tris;
    std::vector<f32> planes;
};

struct SetupJob {
    u8 prim;
    const ClipVertex* v;
    ReadyVertex* ready;
    int n, count;
    ClipPlane planes[8];
    int np;
    SetupPart* parts;
};

constexpr int kReadyChunk = 512;

void ReadyChunkRun(void* ctx, int chunk) {
    const SetupJob& job = *static_cast<const SetupJob*>(ctx);
    const int end = std::min(job.n, (chunk + 1) * kReadyChunk);
    for (int i = chunk * kReadyChunk; i < end; ++i) MakeReady(job.v[i], job.planes, job.np, job.ready[i]);
}

void SetupPartRun(void* ctx, int part) {
    const SetupJob& job = *static_cast<const SetupJob*>(ctx);
    HostAllocScope host;
    SetupPart& p = job.parts[part];
    p.tris.clear();
    p.planes.clear();
    SetupOut out{p.tris, p.planes, false};
    const int end = std::min(job.count, (part + 1) * kSetupPart);
    for (int k = part * kSetupPart; k < end; ++k) {
        int idx[3];
        TriangleVertices(job.prim, k, idx);
        ClipReadyTriangle(job.v, job.ready, idx, job.planes, job.np,
                          [&out](const ScreenVertex* s0, const ScreenVertex* s1, const ScreenVertex* s2) {
                              SetupTriangle(s0, s1, s2, true, out);
                          });
    }
}

std::vector<ReadyVertex>* s_ready = nullptr;
std::vector<SetupPart>* s_parts = nullptr;

}  // namespace

void SubmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cullable) {
    if (g_submitTap) g_submitTap->triangle(g_submitTap->ctx, a, b, c, cullable);
    ClipPlane planes[8];
    const int np = ClipPlanes(planes);
    ClipTriangle(a, b, c, planes, np, [cullable](const ScreenVertex* s0, const ScreenVertex* s1, const ScreenVertex* s2) {
        SetupTriangle(s0, s1, s2, cullable);
    });
}

void SubmitTriangles(u8 prim, const ClipVertex* v, int n) {
    const int count = TriangleCount(prim, n);
    if (g_submitTap || count < 2) {
        for (int k = 0; k < count; ++k) {
            int idx[3];
            TriangleVertices(prim, k, idx);
            SubmitTriangle(v[idx[0]], v[idx[1]], v[idx[2]], true);
        }
        return;
    }
    // Each vertex's out code and screen position once, for all the triangles that share it.
    HostAllocScope host;
    if (!s_ready) s_ready = new std::vector<ReadyVertex>, s_parts = new std::vector<SetupPart>;
    if (static_cast<int>(s_ready->size()) < n) s_ready->resize(static_cast<size_t>(n));
    SetupJob job;
    job.prim = prim;
    job.v = v;
    job.ready = s_ready->data();
    job.n = n;
    job.count = count;
    job.np = ClipPlanes(job.planes);
    const bool parallel = count >= 2 * kSetupPart && PoolIsParallel();
    if (!parallel) {
        for (int i = 0; i < n; ++i) MakeReady(v[i], job.planes, job.np, job.ready[i]);
        for (int k = 0; k < count; ++k) {
            int idx[3];
            TriangleVertices(prim, k, idx);
            ClipReadyTriangle(v, job.ready, idx, job.planes, job.np,
                              [](const ScreenVertex* s0, const ScreenVertex* s1, const ScreenVertex* s2) {
                                  SetupTriangle(s0, s1, s2, true);
                              });
        }
        return;
    }
    const int nparts = (count + kSetupPart - 1) / kSetupPart;
    if (static_cast<int>(s_parts->size()) < nparts) s_parts->resize(nparts);
    job.parts = s_parts->data();
    RunParallel((n + kReadyChunk - 1) / kReadyChunk, &ReadyChunkRun, &job);
    RunParallel(nparts, &SetupPartRun, &job);
    Device& d = Dev();
    for (int part = 0; part < nparts; ++part) {
        const SetupPart& p = job.parts[part];
        for (Tri t : p.tris) {
            t.state = CurrentState();
            const u32 first = t.planes;
            t.planes = static_cast<u32>(d.planes.size());
            d.planes.insert(d.planes.end(), p.planes.begin() + first, p.planes.begin() + first + 3 * t.nvar);
            d.tris.push_back(t);
            BinLast(d);
        }
    }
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

}  // namespace gx
