// Clipping and triangle set-up: primitives are clipped and set up (many triangles at once in
// parts on the worker pool) and binned into screen tiles in submission order; gx_pixels.cpp
// rasterises the tiles on the worker pool when the picture is needed. Each tile draws its primitives in submission order and every value of a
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
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/gx/gx.h"
#include "sdk/gx/gx_decode.h"
#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/os/alloc_scope.h"

namespace gx {

// The scissor box in EFB pixels, inclusive.
bool ScissorBox(const Regs& r, s32& x0, s32& y0, s32& x1, s32& y1) {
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

namespace {

struct ClipPlane {
    f32 x, y, z, w;  // distance = x*X + y*Y + z*Z + w*W
};

// What clipping and set-up read of the registers, taken once for many primitives.
struct SetupCtx {
    f32 vp[6];
    s32 offX, offY;
    u8 cull;
    bool scissor;  // the scissor box is not empty
    s32 sx0, sy0, sx1, sy1;
    int nvar;
    ClipPlane planes[8];
    int np;
    u32 state;  // the raster state of the triangles, or kStateNow
};

void MakeSetupCtx(const Regs& r, SetupCtx& c);

// Where set-up triangles go: the device's lists (binned at once) or a part's own lists (binned
// when the parts of a primitive are merged in order). A part may first fill a place kept for it
// in the device's lists: its first fixedCap triangles go to fixedTris, their planes to
// fixedPlanes (planes index fixedPlaneBase there), and only the rest to its own lists.
struct SetupOut {
    TriList& tris;
    PlaneList& planes;
    bool device;
    Tri* fixedTris = nullptr;
    f32* fixedPlanes = nullptr;
    u32 fixedCap = 0, nFixed = 0;
    u32 fixedPlaneBase = 0, nFixedPlanes = 0;
};

void Bin(Device& d, u32 index) {
    BinPending(d);
    const Tri& t = d.tris[index];
    for (int ty = t.minY / kTileH; ty <= t.maxY / kTileH; ++ty)
        for (int tx = t.minX / kTileW; tx <= t.maxX / kTileW; ++tx) d.bins[ty * kTilesX + tx].push_back(index);
}

void BinLast(Device& d) {
    Bin(d, static_cast<u32>(d.tris.size() - 1));
    if (d.tris.size() >= kMaxBatch) FlushRaster();
}

// Rounds half away from zero as std::llround does, without the library call.
inline s64 RoundSnap(f64 x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return std::llround(x);
    const s64 i = static_cast<s64>(x);
    const f64 f = x - static_cast<f64>(i);
    return i + (f >= 0.5) - (f <= -0.5);
}

// Boxes of at most this many pixels are searched for a covered pixel centre.
constexpr s64 kCoverSearchPixels = 64;

// Whether the triangle's edges take in a pixel centre of its box, as the raster stage finds its
// pixels (true for large boxes without looking): a triangle that covers none draws nothing.
bool CoversPixel(const Tri& t) {
    const s64 w = static_cast<s64>(t.maxX) - t.minX + 1, h = static_cast<s64>(t.maxY) - t.minY + 1;
    if (w * h > kCoverSearchPixels) return true;
    const s64 X0 = static_cast<s64>(t.minX) * kSubpixel + kSubpixel / 2;
    const s64 Y0 = static_cast<s64>(t.minY) * kSubpixel + kSubpixel / 2;
    s64 row[3], dx[3], dy[3];
    for (int e = 0; e < 3; ++e) {
        row[e] = t.A[e] * X0 + t.B[e] * Y0 + t.C[e];
        dx[e] = t.A[e] * kSubpixel;
        dy[e] = t.B[e] * kSubpixel;
    }
#if defined(__SSE2__)
    // Two centres of a row at a time: a centre is covered when the sign bit of its three edge
    // values or'ed together is clear.
    const __m128i step0 = _mm_set1_epi64x(2 * dx[0]), step1 = _mm_set1_epi64x(2 * dx[1]),
                  step2 = _mm_set1_epi64x(2 * dx[2]);
    const __m128i lane0 = _mm_set_epi64x(dx[0], 0), lane1 = _mm_set_epi64x(dx[1], 0), lane2 = _mm_set_epi64x(dx[2], 0);
    for (s64 y = 0; y < h; ++y) {
        __m128i e0 = _mm_add_epi64(_mm_set1_epi64x(row[0]), lane0);
        __m128i e1 = _mm_add_epi64(_mm_set1_epi64x(row[1]), lane1);
        __m128i e2 = _mm_add_epi64(_mm_set1_epi64x(row[2]), lane2);
        s64 x = 0;
        for (; x + 2 <= w; x += 2) {
            if (_mm_movemask_pd(_mm_castsi128_pd(_mm_or_si128(_mm_or_si128(e0, e1), e2))) != 3) return true;
            e0 = _mm_add_epi64(e0, step0), e1 = _mm_add_epi64(e1, step1), e2 = _mm_add_epi64(e2, step2);
        }
        if (x < w && !(_mm_movemask_pd(_mm_castsi128_pd(_mm_or_si128(_mm_or_si128(e0, e1), e2))) & 1)) return true;
        for (int e = 0; e < 3; ++e) row[e] += dy[e];
    }
#else
    for (s64 y = 0; y < h; ++y) {
        s64 e0 = row[0], e1 = row[1], e2 = row[2];
        for (s64 x = 0; x < w; ++x) {
            if ((e0 | e1 | e2) >= 0) return true;
            e0 += dx[0], e1 += dx[1], e2 += dx[2];
        }
        for (int e = 0; e < 3; ++e) row[e] += dy[e];
    }
#endif
    return false;
}

// The box of pixels whose centres a triangle of snapped positions may cover, inside the scissor
// box; false when it is empty.
[[gnu::always_inline]] inline bool TriBox(const s64* X, const s64* Y, const SetupCtx& c, Tri& t) {
    if (!c.scissor) return false;
    const s64 minX = std::max<s64>(c.sx0, FloorDiv(std::min({X[0], X[1], X[2]}) - kSubpixel / 2, kSubpixel));
    const s64 maxX = std::min<s64>(c.sx1, FloorDiv(std::max({X[0], X[1], X[2]}) - kSubpixel / 2, kSubpixel));
    const s64 minY = std::max<s64>(c.sy0, FloorDiv(std::min({Y[0], Y[1], Y[2]}) - kSubpixel / 2, kSubpixel));
    const s64 maxY = std::min<s64>(c.sy1, FloorDiv(std::max({Y[0], Y[1], Y[2]}) - kSubpixel / 2, kSubpixel));
    if (minX > maxX || minY > maxY) return false;
    t.minX = static_cast<s32>(minX);
    t.minY = static_cast<s32>(minY);
    t.maxX = static_cast<s32>(maxX);
    t.maxY = static_cast<s32>(maxY);
    return true;
}

// The edge functions of a triangle of snapped positions wound clockwise (positive area), with
// the top-left fill rule.
[[gnu::always_inline]] inline void TriEdges(const s64* X, const s64* Y, Tri& t) {
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        t.A[e] = Y[a] - Y[b];
        t.B[e] = X[b] - X[a];
        t.C[e] = (Y[b] - Y[a]) * X[a] - (X[b] - X[a]) * Y[a];
        const bool topLeft = t.A[e] > 0 || (t.A[e] == 0 && t.B[e] > 0);
        if (!topLeft) t.C[e] -= 1;
    }
}

template <typename Values>
void SetupPlanes(const ScreenVertex* const* v, const s64* X, const s64* Y, Tri& t, const SetupCtx& c, SetupOut& out,
                 Values&& values);

// Sets up a triangle; values() is called before its interpolated values are read, once it is
// known to draw pixels.
template <typename Values>
void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable,
                   const SetupCtx& c, SetupOut& out, Values&& values) {
    s64 X[3], Y[3];
    const ScreenVertex* v[3] = {v0, v1, v2};
    for (int i = 0; i < 3; ++i) {
        X[i] = v[i]->sx;
        Y[i] = v[i]->sy;
    }
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    if (cullable) {
        const u8 cull = c.cull;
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
    Tri t;
    if (!TriBox(X, Y, c, t)) return;
    TriEdges(X, Y, t);
    if (!CoversPixel(t)) {
        // The raster state is taken as it would have been for the triangle.
        if (c.state == kStateNow && out.device) CurrentState();
        return;
    }
    SetupPlanes(v, X, Y, t, c, out, values);
}

// The rest of a triangle's set-up once it is known to cover a pixel centre: its depth and
// attribute planes, its raster state, and its place in out. v, X and Y are its vertices wound
// clockwise; t has its box and edges.
template <typename Values>
void SetupPlanes(const ScreenVertex* const* v, const s64* X, const s64* Y, Tri& t, const SetupCtx& c, SetupOut& out,
                 Values&& values) {
    values();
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
    t.state = c.state != kStateNow || !out.device ? c.state : CurrentState();
    const int nvar = c.nvar;
    t.nvar = static_cast<u8>(nvar);
    t.refX = static_cast<f32>(x0);
    t.refY = static_cast<f32>(y0);
    const bool fixed = out.nFixed < out.fixedCap;
    f32* pl;
    if (fixed) {
        t.planes = out.fixedPlaneBase + out.nFixedPlanes;
        pl = out.fixedPlanes + out.nFixedPlanes;
        out.nFixedPlanes += static_cast<u32>(nvar) * 3;
    } else {
        t.planes = static_cast<u32>(out.planes.size());
        HostAllocScope host;
        out.planes.resize(out.planes.size() + static_cast<size_t>(nvar) * 3);
        pl = out.planes.data() + t.planes;
    }
    int k = 0;
#if defined(__SSE2__)
    {
        // Two values at a time, with the same double operations as one at a time.
        const __m128d ddx1 = _mm_set1_pd(dx1), ddy1 = _mm_set1_pd(dy1), ddx2 = _mm_set1_pd(dx2),
                      ddy2 = _mm_set1_pd(dy2), dinv = _mm_set1_pd(inv);
        auto load = [](const f32* at) {
            return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
        };
        for (; k + 2 <= nvar; k += 2) {
            const __m128d f0 = load(v[0]->var + k);
            const __m128d d1 = _mm_sub_pd(load(v[1]->var + k), f0), d2 = _mm_sub_pd(load(v[2]->var + k), f0);
            const __m128d a = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, ddy2), _mm_mul_pd(d2, ddy1)), dinv);
            const __m128d b = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, ddx1), _mm_mul_pd(d1, ddx2)), dinv);
            const __m128 ab = _mm_unpacklo_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));  // a0 b0 a1 b1
            const __m128 c = _mm_cvtpd_ps(f0);
            f32* at = pl + 3 * k;
            _mm_storel_pi(reinterpret_cast<__m64*>(at), ab);
            _mm_store_ss(at + 2, c);
            _mm_storeh_pi(reinterpret_cast<__m64*>(at + 3), ab);
            _mm_store_ss(at + 5, _mm_shuffle_ps(c, c, 1));
        }
    }
#endif
    for (; k < nvar; ++k) {
        const f64 f0 = v[0]->var[k], d1 = v[1]->var[k] - f0, d2 = v[2]->var[k] - f0;
        pl[3 * k] = static_cast<f32>((d1 * dy2 - d2 * dy1) * inv);
        pl[3 * k + 1] = static_cast<f32>((d2 * dx1 - d1 * dx2) * inv);
        pl[3 * k + 2] = static_cast<f32>(f0);
    }
    if (fixed) {
        out.fixedTris[out.nFixed++] = t;
        return;
    }
    HostAllocScope host;
    out.tris.push_back(t);
    if (out.device) BinLast(Dev());
}

template <typename Values>
void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable,
                   const SetupCtx& c, Values&& values) {
    Device& d = Dev();
    SetupOut out{d.tris, d.planes, true};
    SetupTriangle(v0, v1, v2, cullable, c, out, values);
}

void SetupTriangle(const ScreenVertex* v0, const ScreenVertex* v1, const ScreenVertex* v2, bool cullable,
                   const SetupCtx& c) {
    SetupTriangle(v0, v1, v2, cullable, c, [] {});
}

// ---- Clipping ----------------------------------------------------------------------------------------

int ClipPlanes(const Regs& r, ClipPlane* planes) {
    const f32* vp = r.viewport;
    // Guard band: keep screen positions within about 4096 pixels of the viewport.
    const f32 gx = std::max(2.0f, 4096.0f / std::max(1.0f, std::fabs(vp[2]) * 0.5f));
    const f32 gy = std::max(2.0f, 4096.0f / std::max(1.0f, std::fabs(vp[3]) * 0.5f));
    int n = 0;
    if (r.clipMode == GX_CLIP_ENABLE) {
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

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, f32 t, int nvar) {
    ClipVertex r;
    for (int i = 0; i < 4; ++i) r.pos[i] = a.pos[i] + (b.pos[i] - a.pos[i]) * t;
    for (int i = 0; i < nvar; ++i) r.var[i] = a.var[i] + (b.var[i] - a.var[i]) * t;
    return r;
}

inline void Snap(ScreenVertex& s) {
    s.sx = RoundSnap(s.x * kSubpixel);
    s.sy = RoundSnap(s.y * kSubpixel);
}

// The screen position of a vertex; false when it has none.
inline bool ToScreenPosition(const ClipVertex& c, ScreenVertex& s, const SetupCtx& ctx) {
    const f64 w = c.pos[3];
    if (!(w > 0.0)) return false;
    const f32* vp = ctx.vp;
    const f64 iw = 1.0 / w;
    const f64 xn = c.pos[0] * iw, yn = c.pos[1] * iw, zn = c.pos[2] * iw;
    s.x = vp[0] + vp[2] * 0.5 * (1.0 + xn) - ctx.offX;
    s.y = vp[1] + vp[3] * 0.5 * (1.0 - yn) - ctx.offY;
    s.z = (static_cast<f64>(vp[5]) + zn * (static_cast<f64>(vp[5]) - vp[4])) * kZMax;
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return false;
    Snap(s);
    return true;
}

// The interpolated values of a vertex with a screen position.
inline void ToScreenValues(const ClipVertex& c, ScreenVertex& s, const SetupCtx& ctx) {
    const f64 iw = 1.0 / static_cast<f64>(c.pos[3]);
    std::memcpy(s.var, c.var, sizeof(f32) * kVarTex);
    const int nvar = ctx.nvar;
    for (int i = kVarTex; i < nvar; ++i) s.var[i] = static_cast<f32>(c.var[i] * iw);
}

bool ToScreen(const ClipVertex& c, ScreenVertex& s, const SetupCtx& ctx) {
    if (!ToScreenPosition(c, s, ctx)) return false;
    ToScreenValues(c, s, ctx);
    return true;
}

// Clips a segment; false when nothing is left.
bool ClipSegment(ClipVertex& a, ClipVertex& b, const SetupCtx& c) {
    for (int p = 0; p < c.np; ++p) {
        const f32 da = Dist(c.planes[p], a), db = Dist(c.planes[p], b);
        if (da < 0 && db < 0) return false;
        if (da < 0) a = Lerp(a, b, da / (da - db), c.nvar);
        else if (db < 0) b = Lerp(b, a, db / (db - da), c.nvar);
    }
    return true;
}

// A quad of screen vertices moved after they were made.
void SubmitQuad(ScreenVertex q[4], const SetupCtx& c) {
    for (int i = 0; i < 4; ++i) Snap(q[i]);
    SetupTriangle(&q[0], &q[1], &q[2], false, c);
    SetupTriangle(&q[0], &q[2], &q[3], false, c);
}

void MakeSetupCtx(const Regs& r, SetupCtx& c) {
    std::memcpy(c.vp, r.viewport, sizeof c.vp);
    c.offX = r.scissorOffset[0];
    c.offY = r.scissorOffset[1];
    c.cull = r.cullMode;
    c.scissor = ScissorBox(r, c.sx0, c.sy0, c.sx1, c.sy1);
    c.nvar = VaryingCount(r);
    c.np = ClipPlanes(r, c.planes);
    c.state = kStateNow;
}

}  // namespace

const SubmitTap* g_submitTap = nullptr;
void SetSubmitTap(const SubmitTap* tap) {
    SettleVertices();  // the tap sees the triangles queued before it was set
    g_submitTap = tap;
}

namespace {

// The planes a vertex lies outside of (bit p for plane p).
inline u32 OutCode(const ClipVertex& v, const ClipPlane* planes, int np) {
    u32 out = 0;
    for (int p = 0; p < np; ++p)
        if (Dist(planes[p], v) < 0) out |= 1u << p;
    return out;
}

// A vertex of a primitive made ready once for all its triangles: its out code and, inside
// every plane, its screen position (ok false when it has none) with its interpolated values
// (unless shaded is false: they are made when a triangle needs them). Its unsnapped x and y are
// not kept: set-up reads the snapped ones.
struct ReadyVertex {
    u32 out;
    bool ok;
    bool shaded;
    ScreenVertex s;
};

// A vertex's out code and screen position, all that culling reads, in a list of its own so that
// the triangles that draw nothing read and write few cache lines. Without its values, a vertex's
// ReadyVertex is filled from here when a triangle first needs it (made false until then).
struct ReadyPos {
    s64 sx, sy;  // the snapped position, when ok
    f64 z;
    u32 out;
    bool ok;
    bool made;
};

inline void MakeReady(const ClipVertex& v, const SetupCtx& c, ReadyVertex& r, ReadyPos& pos, bool values = true) {
    ScreenVertex s;
    pos.out = OutCode(v, c.planes, c.np);
    pos.ok = pos.out == 0 && ToScreenPosition(v, s, c);
    pos.sx = pos.ok ? s.sx : 0;
    pos.sy = pos.ok ? s.sy : 0;
    pos.z = pos.ok ? s.z : 0.0;
    pos.made = values;
    if (!values) return;
    r.out = pos.out;
    r.ok = pos.ok;
    r.shaded = true;
    if (!r.ok) return;
    r.s.sx = s.sx;
    r.s.sy = s.sy;
    r.s.z = s.z;
    ToScreenValues(v, r.s, c);
}

// The ready vertex of a position made without its values.
inline ReadyVertex& Made(ReadyVertex& r, ReadyPos& pos) {
    if (pos.made) return r;
    r.out = pos.out;
    r.ok = pos.ok;
    r.shaded = false;
    r.s.sx = pos.sx;
    r.s.sy = pos.sy;
    r.s.z = pos.z;
    pos.made = true;
    return r;
}

// Positions of vertices [0, n) made ready as MakeReady makes them without their values, four at
// a time: the same float and double operations in the same order, so the same bits. A snapped
// coordinate is rounded from its truncation to 32 bits; a vertex with one that does not fit
// takes MakeReady.
void MakeReadyPositions(const ClipVertex* v, int n, const SetupCtx& c, ReadyPos* pos) {
    int i = 0;
#if defined(__SSE2__)
    {
        const __m128 zero = _mm_setzero_ps();
        const __m128d one = _mm_set1_pd(1.0), half = _mm_set1_pd(0.5), nhalf = _mm_set1_pd(-0.5);
        const __m128d vp0 = _mm_set1_pd(c.vp[0]), vp1 = _mm_set1_pd(c.vp[1]);
        const __m128d hw = _mm_set1_pd(c.vp[2] * 0.5), hh = _mm_set1_pd(c.vp[3] * 0.5);
        const __m128d vp5 = _mm_set1_pd(c.vp[5]);
        const __m128d depth = _mm_set1_pd(static_cast<f64>(c.vp[5]) - c.vp[4]);
        const __m128d zmax = _mm_set1_pd(kZMax);
        const __m128d offX = _mm_set1_pd(c.offX), offY = _mm_set1_pd(c.offY);
        const __m128d sub = _mm_set1_pd(kSubpixel);
        const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const __m128d inf = _mm_set1_pd(HUGE_VAL), limit = _mm_set1_pd(2147483648.0);
        for (; i + 4 <= n; i += 4) {
            __m128 X = _mm_loadu_ps(v[i].pos), Y = _mm_loadu_ps(v[i + 1].pos);
            __m128 Z = _mm_loadu_ps(v[i + 2].pos), W = _mm_loadu_ps(v[i + 3].pos);
            _MM_TRANSPOSE4_PS(X, Y, Z, W);
            __m128i outs = _mm_setzero_si128();
            for (int p = 0; p < c.np; ++p) {
                const ClipPlane& pl = c.planes[p];
                __m128 d = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(pl.x), X), _mm_mul_ps(_mm_set1_ps(pl.y), Y));
                d = _mm_add_ps(d, _mm_mul_ps(_mm_set1_ps(pl.z), Z));
                d = _mm_add_ps(d, _mm_mul_ps(_mm_set1_ps(pl.w), W));
                const __m128i bit = _mm_set1_epi32(static_cast<int>(1u << p));
                outs = _mm_or_si128(outs, _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(d, zero)), bit));
            }
            alignas(16) u32 out[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(out), outs);
            const __m128 hiX = _mm_movehl_ps(X, X), hiY = _mm_movehl_ps(Y, Y);
            const __m128 hiZ = _mm_movehl_ps(Z, Z), hiW = _mm_movehl_ps(W, W);
            for (int h = 0; h < 2; ++h) {
                const __m128d x = _mm_cvtps_pd(h ? hiX : X), y = _mm_cvtps_pd(h ? hiY : Y);
                const __m128d z = _mm_cvtps_pd(h ? hiZ : Z), w = _mm_cvtps_pd(h ? hiW : W);
                const __m128d iw = _mm_div_pd(one, w);
                const __m128d xn = _mm_mul_pd(x, iw), yn = _mm_mul_pd(y, iw), zn = _mm_mul_pd(z, iw);
                const __m128d sx = _mm_sub_pd(_mm_add_pd(vp0, _mm_mul_pd(hw, _mm_add_pd(one, xn))), offX);
                const __m128d sy = _mm_sub_pd(_mm_add_pd(vp1, _mm_mul_pd(hh, _mm_sub_pd(one, yn))), offY);
                const __m128d sz = _mm_mul_pd(_mm_add_pd(vp5, _mm_mul_pd(zn, depth)), zmax);
                __m128d ok = _mm_cmpgt_pd(w, _mm_setzero_pd());
                ok = _mm_and_pd(ok, _mm_cmplt_pd(_mm_and_pd(sx, absMask), inf));
                ok = _mm_and_pd(ok, _mm_cmplt_pd(_mm_and_pd(sy, absMask), inf));
                ok = _mm_and_pd(ok, _mm_cmplt_pd(_mm_and_pd(sz, absMask), inf));
                const __m128d x16 = _mm_mul_pd(sx, sub), y16 = _mm_mul_pd(sy, sub);
                const __m128d fits = _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(x16, absMask), limit),
                                                _mm_cmplt_pd(_mm_and_pd(y16, absMask), limit));
                const __m128i tx = _mm_cvttpd_epi32(x16), ty = _mm_cvttpd_epi32(y16);
                const __m128d fx = _mm_sub_pd(x16, _mm_cvtepi32_pd(tx)), fy = _mm_sub_pd(y16, _mm_cvtepi32_pd(ty));
                const int upX = _mm_movemask_pd(_mm_cmpge_pd(fx, half)), downX = _mm_movemask_pd(_mm_cmple_pd(fx, nhalf));
                const int upY = _mm_movemask_pd(_mm_cmpge_pd(fy, half)), downY = _mm_movemask_pd(_mm_cmple_pd(fy, nhalf));
                const int okMask = _mm_movemask_pd(ok), fitMask = _mm_movemask_pd(fits);
                alignas(16) s32 ix[4], iy[4];
                alignas(16) f64 zs[2];
                _mm_store_si128(reinterpret_cast<__m128i*>(ix), tx);
                _mm_store_si128(reinterpret_cast<__m128i*>(iy), ty);
                _mm_store_pd(zs, sz);
                for (int k = 0; k < 2; ++k) {
                    const int j = i + 2 * h + k;
                    ReadyPos& r = pos[j];
                    const bool okk = out[2 * h + k] == 0 && ((okMask >> k) & 1);
                    if (okk && !((fitMask >> k) & 1)) {
                        ReadyVertex unused;
                        MakeReady(v[j], c, unused, r, false);
                        continue;
                    }
                    r.out = out[2 * h + k];
                    r.ok = okk;
                    r.sx = okk ? static_cast<s64>(ix[k]) + ((upX >> k) & 1) - ((downX >> k) & 1) : 0;
                    r.sy = okk ? static_cast<s64>(iy[k]) + ((upY >> k) & 1) - ((downY >> k) & 1) : 0;
                    r.z = okk ? zs[k] : 0.0;
                    r.made = false;
                }
            }
        }
    }
#endif
    for (; i < n; ++i) {
        ReadyVertex unused;
        MakeReady(v[i], c, unused, pos[i], false);
    }
}

template <typename Emit>
void ClipPolygon(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const SetupCtx& ctx, u32 outAny,
                 Emit&& emit);

// Clips a triangle against the planes and hands each screen triangle left to emit(s0, s1, s2).
template <typename Emit>
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const SetupCtx& ctx, Emit&& emit) {
    // Trivial accept and reject.
    const u32 oa = OutCode(a, ctx.planes, ctx.np), ob = OutCode(b, ctx.planes, ctx.np), oc = OutCode(c, ctx.planes, ctx.np);
    if (oa & ob & oc) return;
    const u32 outAny = oa | ob | oc;
    if (!outAny) {
        ScreenVertex s[3];
        if (!ToScreen(a, s[0], ctx) || !ToScreen(b, s[1], ctx) || !ToScreen(c, s[2], ctx)) return;
        emit(&s[0], &s[1], &s[2]);
        return;
    }
    ClipPolygon(a, b, c, ctx, outAny, emit);
}

// Whether the box of three snapped positions takes in a pixel centre (at 8 subpixels into its
// pixel) both across and down. A triangle whose box takes in none covers no pixel: set-up
// would drop it after making its edges.
template <typename Vertex>
[[gnu::always_inline]] inline bool BoxTakesCentre(const Vertex& a, const Vertex& b, const Vertex& c) {
    static_assert(kSubpixel == 16, "pixels are found by shifts of 4");
    const s64 minX = std::min({a.sx, b.sx, c.sx}), maxX = std::max({a.sx, b.sx, c.sx});
    const s64 minY = std::min({a.sy, b.sy, c.sy}), maxY = std::max({a.sy, b.sy, c.sy});
    // The last centre at or before the maximum against the first at or after the minimum
    // (shifts of negative values round down).
    return (((maxX - 8) >> 4) >= ((minX + 7) >> 4)) & (((maxY - 8) >> 4) >= ((minY + 7) >> 4));
}

// Whether a triangle that set-up would drop may be left out before it: one dropped on its way
// into the device's lists (device non-null) takes the current raster state, unless that is
// taken already or the context carries its own.
inline bool StateTaken(const SetupCtx& c, const Device* device) {
    return c.state != kStateNow || !device || (!g_rasterDirty && !device->states.empty());
}

// The same with the vertices made ready, for set-up into the device's lists; values() is called
// before a triangle is clipped. A triangle inside every plane comes here only when its vertices
// have screen positions and DroppedEarly kept it.
template <typename Values, typename Emit>
void ClipReadyTriangle(const ClipVertex* v, const ReadyVertex* r, const int* idx, const SetupCtx& ctx,
                       Values&& values, Emit&& emit) {
    const ReadyVertex &ra = r[idx[0]], &rb = r[idx[1]], &rc = r[idx[2]];
    if (ra.out & rb.out & rc.out) return;
    const u32 outAny = ra.out | rb.out | rc.out;
    if (!outAny) {
        emit(&ra.s, &rb.s, &rc.s);
        return;
    }
    values();
    ClipPolygon(v[idx[0]], v[idx[1]], v[idx[2]], ctx, outAny, emit);
}

// The clipped polygon of a triangle outside the planes of outAny, as a fan of screen triangles.
template <typename Emit>
void ClipPolygon(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const SetupCtx& ctx, u32 outAny,
                 Emit&& emit) {
    ClipVertex buf[2][16];
    int n = 3;
    buf[0][0] = a;
    buf[0][1] = b;
    buf[0][2] = c;
    int cur = 0;
    for (int p = 0; p < ctx.np && n >= 3; ++p) {
        if (!(outAny & (1u << p))) continue;
        const ClipVertex* src = buf[cur];
        ClipVertex* dst = buf[cur ^ 1];
        int m = 0;
        for (int i = 0; i < n && m < 15; ++i) {
            const ClipVertex& v0 = src[i];
            const ClipVertex& v1 = src[(i + 1) % n];
            const f32 d0 = Dist(ctx.planes[p], v0), d1 = Dist(ctx.planes[p], v1);
            if (d0 >= 0) dst[m++] = v0;
            if ((d0 >= 0) != (d1 >= 0) && m < 16) dst[m++] = Lerp(v0, v1, d0 / (d0 - d1), ctx.nvar);
        }
        n = m;
        cur ^= 1;
    }
    if (n < 3) return;
    ScreenVertex sv[16];
    for (int i = 0; i < n; ++i)
        if (!ToScreen(buf[cur][i], sv[i], ctx)) return;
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
// part into a place of its own in the device's lists (or its own lists); the parts are then
// binned in order as if set up one by one. A part may span several primitives of a run. Parts are
// small so that the threads finish together; mid-sized primitives are cut into smaller parts,
// down to kMinSetupPart, so that every thread gets some. Smaller parts cost more in all: a part
// makes the vertices its triangles use, and a vertex of triangles in several parts is made by each.
constexpr int kSetupPart = 256;
constexpr int kMinSetupPart = 128;

// Triangles a part of a job of `count` triangles: whole parts for two per thread at least.
int SetupPartSize(int count) {
    const int perPart = (count + 2 * PoolThreads() - 1) / (2 * PoolThreads());
    return std::max(kMinSetupPart, std::min(kSetupPart, perPart));
}

struct SetupPart {
    // With a place in the device's lists, the first nFixed triangles are there and tris holds
    // those that did not fit (their planes in planes until they are appended at overflowAt).
    u32 nFixed = 0;
    u32 overflowAt = 0;
    TriList tris;
    PlaneList planes;
    std::vector<u32> tiles;  // per triangle: its first and last tile column and row, a byte each
};

// The vertices a part makes, when it makes them: the thread's own, whichever part it takes, so
// that they stay in its core's cache from one part and frame to the next.
struct PartVertices {
    std::vector<ClipVertex> v;
    std::vector<ReadyVertex> ready;
    std::vector<ReadyPos> pos;
    std::vector<int> same;
};

struct SetupJob {
    const TriangleRun* runs;
    const int* firstTri;   // per run, the index of its first triangle; firstTri[nruns] = count
    const u32* firstVert;  // per run, its first vertex
    const u16* runCtx;     // per run, its set-up context
    const SetupCtx* ctx;
    int nruns;
    const ClipVertex* v;
    ReadyVertex* ready;
    ReadyPos* pos;  // beside ready
    int n, count;
    int partSize;  // triangles a part
    SetupPart* parts;
    PrepareVertices prepare;  // non-null: v is made part by part (see SetupPartRun)
    void* prepareCtx;
    const int* same = nullptr;  // with v: vertex k is read at v[same[k]]
    ShadeVertex shade = nullptr;  // with v (on this thread): v and ready hold positions only
    void* shadeCtx = nullptr;
    const u32* unique = nullptr;  // with same: v and ready hold these vertices one after the other
    // Non-null: part i writes its triangles to d->tris from triBase + i * partSize on, and their
    // planes to d->planes from planeBase + i * planeStride on.
    Device* d = nullptr;
    u32 triBase = 0, planeBase = 0, planeStride = 0;
};

// The vertices of triangle k of run r, as indices into the job's vertices.
inline void RunTriangleVertices(const SetupJob& job, int r, int k, int* idx) {
    const TriangleRun& run = job.runs[r];
    TriangleVertices(run.prim, k - job.firstTri[r], idx);
    for (int i = 0; i < 3; ++i) idx[i] += static_cast<int>(run.first);
}

constexpr int kReadyChunk = 512;
// Vertices positioned and made ready in turn on one thread: their clip positions are read back
// while still in the first-level cache.
constexpr int kPositionChunk = 128;

// Vertices [begin, end) of the job, v[0] and ready[0] being vertex base, made ready; with same
// (see PrepareVertices), those that repeat another are left as they are.
void ReadyRange(const SetupJob& job, const ClipVertex* v, ReadyVertex* ready, ReadyPos* pos, int base, int begin,
                int end, const int* same = nullptr) {
    int r = static_cast<int>(std::upper_bound(job.firstVert, job.firstVert + job.nruns, static_cast<u32>(begin)) -
                             job.firstVert) - 1;
    const bool values = !job.shade;
    for (int i = begin; i < end; ++i) {
        while (r + 1 < job.nruns && static_cast<u32>(i) >= job.firstVert[r + 1]) ++r;
        if (same && same[i - base] != i - base) continue;
        MakeReady(v[i - base], job.ctx[job.runCtx[r]], ready[i - base], pos[i - base], values);
    }
}

void ReadyChunkRun(void* ctx, int chunk) {
    const SetupJob& job = *static_cast<const SetupJob*>(ctx);
    ReadyRange(job, job.v, job.ready, job.pos, 0, chunk * kReadyChunk, std::min(job.n, (chunk + 1) * kReadyChunk),
               job.same);
}

// The run of triangle k.
inline int RunOf(const SetupJob& job, int k) {
    return static_cast<int>(std::upper_bound(job.firstTri, job.firstTri + job.nruns, k) - job.firstTri) - 1;
}

// Whether set-up would drop a triangle of three vertices inside every plane before it takes
// anything: one without area, one culled, or (when the raster state needs no taking: taken, see
// StateTaken) one whose box takes in no pixel centre. Most of a detailed model's triangles end
// here, so the test makes one branch of all three.
// cullFront and cullBack tell which windings the context culls.
[[gnu::always_inline]] inline bool DroppedEarly(const ReadyPos& a, const ReadyPos& b, const ReadyPos& c,
                                                bool cullFront, bool cullBack, bool taken) {
    const s64 area = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
    const bool culled = (area == 0) | ((area > 0) & cullFront) | ((area < 0) & cullBack);
    return culled | (!BoxTakesCentre(a, b, c) & taken);
}

// Sets up a triangle of three vertices inside every plane, with area, that culling keeps, as
// SetupTriangle does, from their ready positions: its vertices are made (and values() called) only
// when it covers a pixel centre. The raster state must be taken (StateTaken).
template <typename Values>
[[gnu::always_inline]] inline void SetupReadyTriangle(const int* tri, ReadyVertex* ready, ReadyPos* pos,
                                                      const SetupCtx& c, SetupOut& out, Values&& values) {
    const ReadyPos &a = pos[tri[0]], &b = pos[tri[1]], &e = pos[tri[2]];
    s64 X[3] = {a.sx, b.sx, e.sx}, Y[3] = {a.sy, b.sy, e.sy};
    int i1 = tri[1], i2 = tri[2];
    const s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(i1, i2);
    }
    Tri t;
    if (!TriBox(X, Y, c, t)) return;
    TriEdges(X, Y, t);
    if (!CoversPixel(t)) return;
    const ScreenVertex* v[3] = {&Made(ready[tri[0]], pos[tri[0]]).s, &Made(ready[i1], pos[i1]).s,
                                &Made(ready[i2], pos[i2]).s};
    SetupPlanes(v, X, Y, t, c, out, values);
}

// Triangles [kBegin, kEnd) of one run of primitive kPrim under one set-up context, as SetupRange
// sets them up; first is the run's first vertex as an index into v and ready.
template <u8 kPrim>
void SetupRunRange(const SetupJob& job, const ClipVertex* v, ReadyVertex* ready, ReadyPos* pos, int base, int first,
                   int kBegin, int kEnd, const int* same, const SetupCtx& c, const Device* device, SetupOut& out) {
    // Only set-up takes the raster state.
    bool taken = StateTaken(c, device);
    const bool cullFront = c.cull == GX_CULL_FRONT || c.cull == GX_CULL_ALL;
    const bool cullBack = c.cull == GX_CULL_BACK || c.cull == GX_CULL_ALL;
    for (int k = kBegin; k < kEnd; ++k) {
        int idx[3];
        TriangleVertices(kPrim, k, idx);
        int i0 = idx[0] + first, i1 = idx[1] + first, i2 = idx[2] + first;
        if (same) i0 = same[i0], i1 = same[i1], i2 = same[i2];
        const ReadyPos &pa = pos[i0], &pb = pos[i1], &pc = pos[i2];
        if (pa.out & pb.out & pc.out) continue;
        if (!(pa.out | pb.out | pc.out)) {
            if (!(pa.ok & pb.ok & pc.ok)) continue;
            if (DroppedEarly(pa, pb, pc, cullFront, cullBack, taken)) continue;
        }
        const int tri[3] = {i0, i1, i2};
        auto values = [&] {
            if (!job.shade) return;
            for (int i : tri) {
                ReadyVertex& rv = ready[i];
                if (rv.shaded) continue;
                ClipVertex& cv = const_cast<ClipVertex&>(v[i]);
                job.shade(job.shadeCtx, job.unique ? static_cast<int>(job.unique[i]) : i + base, cv);
                if (rv.ok) ToScreenValues(cv, rv.s, c);
                rv.shaded = true;
            }
        };
        if (taken && !(pa.out | pb.out | pc.out)) {
            SetupReadyTriangle(tri, ready, pos, c, out, values);
            continue;
        }
        for (int i : tri) Made(ready[i], pos[i]);
        ClipReadyTriangle(v, ready, tri, c, values,
                          [&](const ScreenVertex* s0, const ScreenVertex* s1, const ScreenVertex* s2) {
                              SetupTriangle(s0, s1, s2, true, c, out, values);
                          });
        taken = StateTaken(c, device);
    }
}

// Triangles [begin, end) of the job, each set up into out: the device's lists (device non-null)
// or a part's own; v[0], ready[0] and pos[0] are vertex base; with same, a vertex is read where
// same puts it. With the job's shade, a triangle's vertices get their values once it is known to
// draw pixels.
void SetupRange(const SetupJob& job, const ClipVertex* v, ReadyVertex* ready, ReadyPos* pos, int base, int begin,
                int end, const int* same, const Device* device, SetupOut& out) {
    for (int r = RunOf(job, begin); r < job.nruns && job.firstTri[r] < end; ++r) {
        const int k0 = job.firstTri[r];
        const int lo = std::max(begin, k0) - k0, hi = std::min(end, job.firstTri[r + 1]) - k0;
        if (lo >= hi) continue;
        const TriangleRun& run = job.runs[r];
        const int first = static_cast<int>(run.first) - base;
        const SetupCtx& c = job.ctx[job.runCtx[r]];
        switch (run.prim) {
            case GX_TRIANGLES:
                SetupRunRange<GX_TRIANGLES>(job, v, ready, pos, base, first, lo, hi, same, c, device, out);
                break;
            case GX_TRIANGLESTRIP:
                SetupRunRange<GX_TRIANGLESTRIP>(job, v, ready, pos, base, first, lo, hi, same, c, device, out);
                break;
            case GX_TRIANGLEFAN:
                SetupRunRange<GX_TRIANGLEFAN>(job, v, ready, pos, base, first, lo, hi, same, c, device, out);
                break;
            default: SetupRunRange<GX_QUADS>(job, v, ready, pos, base, first, lo, hi, same, c, device, out); break;
        }
    }
}

// A part's triangles set up into its own lists. Without the job's vertices, the part first makes
// the vertices its triangles use (a few at its ends are made by both neighbouring parts).
void SetupPartRun(void* ctx, int part) {
    const SetupJob& job = *static_cast<const SetupJob*>(ctx);
    HostAllocScope host;
    SetupPart& p = job.parts[part];
    p.tris.clear();
    p.planes.clear();
    SetupOut out{p.tris, p.planes, false};
    const int begin = part * job.partSize, end = std::min(job.count, (part + 1) * job.partSize);
    if (job.d) {
        out.fixedTris = job.d->tris.data() + job.triBase + static_cast<u32>(begin);
        out.fixedCap = static_cast<u32>(end - begin);
        out.fixedPlaneBase = job.planeBase + static_cast<u32>(part) * job.planeStride;
        out.fixedPlanes = job.d->planes.data() + out.fixedPlaneBase;
    }
    const ClipVertex* v = job.v;
    ReadyVertex* ready = job.ready;
    ReadyPos* pos = job.pos;
    const int* same = job.same;
    int base = 0;
    if (job.prepare) {
        int lo = job.n, hi = -1;
        int r = RunOf(job, begin);
        for (int k = begin; k < end; ++k) {
            while (k >= job.firstTri[r + 1]) ++r;
            int idx[3];
            RunTriangleVertices(job, r, k, idx);
            lo = std::min({lo, idx[0], idx[1], idx[2]});
            hi = std::max({hi, idx[0], idx[1], idx[2]});
        }
        if (hi < lo) return;
        // The vertices up to the last one of the previous part's last triangle were made there too.
        int owned = lo;
        if (part > 0) {
            int idx[3];
            RunTriangleVertices(job, RunOf(job, begin - 1), begin - 1, idx);
            owned = std::max(owned, std::max({idx[0], idx[1], idx[2]}) + 1);
        }
        const size_t n = static_cast<size_t>(hi - lo + 1);
        PartVertices& pv = HostThreadOwn<PartVertices>();
        if (pv.v.size() < n) pv.v.resize(n), pv.ready.resize(n), pv.pos.resize(n), pv.same.resize(n);
        if (job.prepare(job.prepareCtx, lo, hi + 1, owned, pv.v.data(), pv.same.data())) same = pv.same.data();
        ReadyRange(job, pv.v.data(), pv.ready.data(), pv.pos.data(), lo, lo, hi + 1, same);
        v = pv.v.data();
        ready = pv.ready.data();
        pos = pv.pos.data();
        base = lo;
    }
    SetupRange(job, v, ready, pos, base, begin, end, same, nullptr, out);
    p.nFixed = out.nFixed;
    p.tiles.resize(p.nFixed + p.tris.size());
    for (size_t k = 0; k < p.tiles.size(); ++k) {
        const Tri& t = k < p.nFixed ? out.fixedTris[k] : p.tris[k - p.nFixed];
        p.tiles[k] = static_cast<u32>(t.minX / kTileW) | static_cast<u32>(t.maxX / kTileW) << 8 |
                     static_cast<u32>(t.minY / kTileH) << 16 | static_cast<u32>(t.maxY / kTileH) << 24;
    }
}

// Adds triangle index to the bins of tile row `row` (rowBins) that its tile code b reaches.
inline void BinInRow(std::vector<u32>* rowBins, u32 row, u32 b, u32 index) {
    const u32 top = (b >> 16) & 255;
    if (row - top > (b >> 24) - top) return;  // row outside [top, bottom] (or kNoTiles)
    for (u32 tx = b & 255; tx <= ((b >> 8) & 255); ++tx) rowBins[tx].push_back(index);
}

// Adds triangles base .. base + n - 1, of tile codes tiles[0 .. n), to the bins of tile row
// `row`, in order. Most triangles reach other rows: eight codes are tested at once.
void BinRangeInRow(std::vector<u32>* rowBins, u32 row, const u32* tiles, u32 n, u32 base) {
    u32 k = 0;
#if defined(__SSE2__)
    const __m128i sign = _mm_set1_epi32(static_cast<int>(0x80000000u)), rows = _mm_set1_epi32(static_cast<int>(row));
    const __m128i byte = _mm_set1_epi32(255);
    // Lanes whose row lies outside [top, bottom]: row - top > bottom - top, unsigned.
    auto outside = [&](const u32* at) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i top = _mm_and_si128(_mm_srli_epi32(b, 16), byte), bottom = _mm_srli_epi32(b, 24);
        const __m128i x = _mm_xor_si128(_mm_sub_epi32(rows, top), sign), y = _mm_xor_si128(_mm_sub_epi32(bottom, top), sign);
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(x, y)));
    };
    for (; k + 8 <= n; k += 8) {
        for (u32 hit = ~static_cast<u32>(outside(tiles + k) | outside(tiles + k + 4) << 4) & 255; hit; hit &= hit - 1) {
            const u32 j = k + static_cast<u32>(__builtin_ctz(hit));
            BinInRow(rowBins, row, tiles[j], base + j);
        }
    }
#endif
    for (; k < n; ++k) BinInRow(rowBins, row, tiles[k], base + k);
}

void BinPendingRow(void* ctx, int i) {
    Device& d = *static_cast<Device*>(ctx);
    const u32 row = static_cast<u32>(i);
    HostAllocScope host;
    BinRangeInRow(d.bins + row * kTilesX, row, d.pendingTiles.data(), static_cast<u32>(d.pendingTiles.size()),
                  d.pendingBase);
}

// Each row of tiles takes the triangles of a primitive's parts that reach it, in order.
struct BinJob {
    Device* d;
    const SetupPart* parts;
    int nparts;
    u32 triBase;
    int partSize;
};

void BinRowRun(void* ctx, int i) {
    const BinJob& job = *static_cast<const BinJob*>(ctx);
    const u32 row = static_cast<u32>(i);
    HostAllocScope host;
    std::vector<u32>* bins = job.d->bins + row * kTilesX;
    for (int part = 0; part < job.nparts; ++part) {
        const SetupPart& p = job.parts[part];
        const u32* tiles = p.tiles.data();
        const u32 n = static_cast<u32>(p.tiles.size());
        const u32 fixedAt = job.triBase + static_cast<u32>(part * job.partSize), overflowAt = p.overflowAt - p.nFixed;
        for (u32 k = 0; k < n; ++k) BinInRow(bins, row, tiles[k], k < p.nFixed ? fixedAt + k : overflowAt + k);
    }
}

struct SetupBuffers {
    std::vector<ClipVertex> v;
    std::vector<ReadyVertex> ready;
    std::vector<ReadyPos> pos;
    std::vector<SetupPart> parts;
    std::vector<int> firstTri;
    std::vector<u32> firstVert;
    std::vector<u16> runCtx;
    std::vector<SetupCtx> ctx;
};
SetupBuffers* s_buf = nullptr;

}  // namespace

void ReadyPositions(const Regs& r, const ClipVertex* v, int n, ReadyPosition* out, bool vector) {
    SetupCtx c;
    MakeSetupCtx(r, c);
    HostAllocScope host;
    std::vector<ReadyPos> pos(static_cast<size_t>(std::max(n, 0)));
    if (vector) {
        MakeReadyPositions(v, n, c, pos.data());
    } else {
        ReadyVertex unused;
        for (int i = 0; i < n; ++i) MakeReady(v[i], c, unused, pos[i], false);
    }
    for (int i = 0; i < n; ++i) out[i] = ReadyPosition{pos[i].sx, pos[i].sy, pos[i].z, pos[i].out, pos[i].ok};
}

void SubmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cullable) {
    if (g_submitTap) g_submitTap->triangle(g_submitTap->ctx, a, b, c, cullable);
    SetupCtx ctx;
    MakeSetupCtx(g_regs, ctx);
    ClipTriangle(a, b, c, ctx, [cullable, &ctx](const ScreenVertex* s0, const ScreenVertex* s1, const ScreenVertex* s2) {
        SetupTriangle(s0, s1, s2, cullable, ctx);
    });
}

namespace {
void SubmitRuns(const TriangleRun* runs, const u32* states, int nruns, const ClipVertex* v, int nv,
                PrepareVertices prepare, void* prepareCtx, const int* same = nullptr, ShadeVertex shade = nullptr,
                void* shadeCtx = nullptr, const u32* unique = nullptr, int nunique = 0,
                PositionVertices position = nullptr);
}  // namespace

void SubmitTriangles(u8 prim, const ClipVertex* v, int n) {
    const TriangleRun run{prim, 0, static_cast<u32>(n), nullptr};
    SubmitTriangleRuns(&run, 1, v, n);
}

void SubmitTriangles(u8 prim, ClipVertex* v, int n, const int* same, ShadeVertex shade, void* shadeCtx,
                     const u32* unique, int nunique, PositionVertices position) {
    const TriangleRun run{prim, 0, static_cast<u32>(n), nullptr};
    SubmitRuns(&run, nullptr, 1, v, n, nullptr, nullptr, same, shade, shadeCtx, same ? unique : nullptr, nunique,
               position);
}

namespace {

void SubmitRuns(const TriangleRun* runs, const u32* states, int nruns, const ClipVertex* v, int nv,
                PrepareVertices prepare, void* prepareCtx, const int* same, ShadeVertex shade, void* shadeCtx,
                const u32* unique, int nunique, PositionVertices position) {
    HostAllocScope host;
    if (!s_buf) s_buf = new SetupBuffers;
    SetupBuffers& buf = *s_buf;
    buf.firstTri.resize(static_cast<size_t>(nruns) + 1);
    int count = 0;
    for (int r = 0; r < nruns; ++r) {
        buf.firstTri[r] = count;
        count += TriangleCount(runs[r].prim, static_cast<int>(runs[r].n));
    }
    buf.firstTri[nruns] = count;
    const bool parallel = !unique && !g_submitTap && count >= 2 * kMinSetupPart && PoolIsParallel();
    if (position && (!unique || g_submitTap || (count < 2 && !states))) {
        position(shadeCtx, 0, unique ? nunique : nv);
        position = nullptr;
    }
    if (prepare && !parallel) {
        if (buf.v.size() < static_cast<size_t>(nv)) buf.v.resize(static_cast<size_t>(nv));
        prepare(prepareCtx, 0, nv, 0, buf.v.data(), nullptr);
        v = buf.v.data();
        prepare = nullptr;
    }
    // Vertices made part by part are shaded there, as their triangles need them.
    if (shade && !prepare && (parallel || g_submitTap || (count < 2 && !states))) {
        // Every vertex's values first: set up as without them.
        if (unique)
            for (int j = 0; j < nunique; ++j) shade(shadeCtx, static_cast<int>(unique[j]), const_cast<ClipVertex&>(v[j]));
        else
            for (int k = 0; k < nv; ++k)
                if (!same || same[k] == k) shade(shadeCtx, k, const_cast<ClipVertex&>(v[k]));
        shade = nullptr;
    }
    if (g_submitTap || (count < 2 && !states)) {
        for (int r = 0; r < nruns; ++r) {
            for (int k = 0; k < buf.firstTri[r + 1] - buf.firstTri[r]; ++k) {
                int idx[3];
                TriangleVertices(runs[r].prim, k, idx);
                for (int& i : idx) {
                    i += static_cast<int>(runs[r].first);
                    if (same) i = same[i];
                }
                SubmitTriangle(v[idx[0]], v[idx[1]], v[idx[2]], true);
            }
        }
        return;
    }
    // A set-up context for each register set (consecutive runs share theirs).
    buf.firstVert.resize(static_cast<size_t>(nruns));
    buf.runCtx.resize(static_cast<size_t>(nruns));
    buf.ctx.clear();
    const Regs* last = nullptr;
    u32 lastState = kStateNow;
    for (int r = 0; r < nruns; ++r) {
        const Regs* regs = runs[r].regs ? runs[r].regs : &g_regs;
        const u32 state = states ? states[r] : kStateNow;
        if (regs != last || state != lastState || buf.ctx.size() >= 0xFFFF) {
            buf.ctx.emplace_back();
            MakeSetupCtx(*regs, buf.ctx.back());
            buf.ctx.back().state = state;
            last = regs;
            lastState = state;
        }
        buf.runCtx[r] = static_cast<u16>(buf.ctx.size() - 1);
        buf.firstVert[r] = runs[r].first;
    }
    // Each vertex's out code and screen position once, for all the triangles that share it.
    if (static_cast<int>(buf.ready.size()) < nv) buf.ready.resize(static_cast<size_t>(nv)), buf.pos.resize(nv);
    SetupJob job;
    job.runs = runs;
    job.firstTri = buf.firstTri.data();
    job.firstVert = buf.firstVert.data();
    job.runCtx = buf.runCtx.data();
    job.ctx = buf.ctx.data();
    job.nruns = nruns;
    job.v = v;
    job.ready = buf.ready.data();
    job.pos = buf.pos.data();
    job.n = nv;
    job.count = count;
    job.prepare = prepare;
    job.prepareCtx = prepareCtx;
    job.same = same;
    job.shade = shade;
    job.shadeCtx = shadeCtx;
    job.unique = unique;
    if (!parallel) {
        if (unique) {
            // One primitive: one register set.
            const SetupCtx& c = job.ctx[job.runCtx[0]];
            for (int begin = 0; begin < nunique; begin += kPositionChunk) {
                const int end = std::min(nunique, begin + kPositionChunk);
                if (position) position(shadeCtx, begin, end);
                if (job.shade) MakeReadyPositions(v + begin, end - begin, c, job.pos + begin);
                else
                    for (int j = begin; j < end; ++j) MakeReady(v[j], c, job.ready[j], job.pos[j]);
            }
        } else {
            ReadyRange(job, v, job.ready, job.pos, 0, 0, nv, same);
        }
        // Set-up reaches nothing that settles queued vertices: the device is taken once.
        Device& d = Dev();
        SetupOut out{d.tris, d.planes, true};
        SetupRange(job, v, job.ready, job.pos, 0, 0, count, same, &d, out);
        return;
    }
    job.partSize = SetupPartSize(count);
    const int nparts = (count + job.partSize - 1) / job.partSize;
    if (static_cast<int>(buf.parts.size()) < nparts) buf.parts.resize(nparts);
    job.parts = buf.parts.data();
    if (!prepare) RunParallel((nv + kReadyChunk - 1) / kReadyChunk, &ReadyChunkRun, &job);
    Device& d = Dev();
    // Unless the batch could fill up, each part has a place in the device's lists for as many
    // triangles as it sets up (more only when clipping cuts some), and the triangles set up
    // under the current registers take the current raster state.
    int maxVar = 0;
    for (const SetupCtx& c : buf.ctx) maxVar = std::max(maxVar, c.nvar);
    const size_t planeStride = static_cast<size_t>(job.partSize) * 3 * static_cast<size_t>(maxVar);
    if (d.tris.size() + static_cast<size_t>(count) * kClippedTris < kMaxBatch &&
        d.planes.size() + planeStride * static_cast<size_t>(nparts) < (1ull << 32)) {
        u32 now = kStateNow;
        for (SetupCtx& c : buf.ctx) {
            if (c.state != kStateNow) continue;
            if (now == kStateNow) now = CurrentState();
            c.state = now;
        }
        job.d = &d;
        job.triBase = static_cast<u32>(d.tris.size());
        job.planeBase = static_cast<u32>(d.planes.size());
        job.planeStride = static_cast<u32>(planeStride);
        d.tris.resize(d.tris.size() + static_cast<size_t>(count));
        d.planes.resize(d.planes.size() + planeStride * static_cast<size_t>(nparts));
        RunParallel(nparts, &SetupPartRun, &job);
        // Triangles that did not fit in their part's place follow, in order.
        bool overflow = false;
        for (int part = 0; part < nparts; ++part) {
            SetupPart& p = job.parts[part];
            p.overflowAt = static_cast<u32>(d.tris.size());
            if (p.tris.empty()) continue;
            overflow = true;
            const u32 planes = static_cast<u32>(d.planes.size());
            d.planes.insert(d.planes.end(), p.planes.begin(), p.planes.end());
            for (Tri t : p.tris) {
                t.planes += planes;
                d.tris.push_back(t);
            }
        }
        if (overflow || (!d.pendingTiles.empty() && d.pendingBase + d.pendingTiles.size() != job.triBase)) {
            BinPending(d);
            BinJob bins{&d, job.parts, nparts, job.triBase, job.partSize};
            RunParallel(kTilesY, &BinRowRun, &bins);
            return;
        }
        // Binned with the next ones, all at once: the parts' places in order, unused ones marked.
        if (d.pendingTiles.empty()) d.pendingBase = job.triBase;
        const size_t at = d.pendingTiles.size();
        d.pendingTiles.resize(at + static_cast<size_t>(count));
        u32* tiles = d.pendingTiles.data() + at;
        for (int part = 0; part < nparts; ++part) {
            const SetupPart& p = job.parts[part];
            const int begin = part * job.partSize, end = std::min(count, begin + job.partSize);
            std::copy(p.tiles.begin(), p.tiles.begin() + p.nFixed, tiles + begin);
            std::fill(tiles + begin + p.nFixed, tiles + end, kNoTiles);
        }
        return;
    }
    RunParallel(nparts, &SetupPartRun, &job);
    for (int part = 0; part < nparts; ++part) {
        const SetupPart& p = job.parts[part];
        if (d.tris.size() + p.tris.size() < kMaxBatch) {
            // No flush within the part: its lists are appended whole (a triangle's planes follow
            // the previous one's in the part's list as in the device's).
            const u32 first = static_cast<u32>(d.tris.size()), planes = static_cast<u32>(d.planes.size());
            d.tris.resize(first + p.tris.size());
            d.planes.resize(planes + p.planes.size());
            if (!p.tris.empty()) std::memcpy(&d.tris[first], p.tris.data(), p.tris.size() * sizeof(Tri));
            if (!p.planes.empty()) std::memcpy(&d.planes[planes], p.planes.data(), p.planes.size() * sizeof(f32));
            for (u32 i = first; i < d.tris.size(); ++i) {
                Tri& t = d.tris[i];
                if (t.state == kStateNow) t.state = CurrentState();
                t.planes += planes;
                Bin(d, i);
            }
            continue;
        }
        for (Tri t : p.tris) {
            if (t.state == kStateNow) t.state = CurrentState();
            const u32 first = t.planes;
            t.planes = static_cast<u32>(d.planes.size());
            d.planes.insert(d.planes.end(), p.planes.begin() + first, p.planes.begin() + first + 3 * t.nvar);
            d.tris.push_back(t);
            BinLast(d);
        }
    }
}

}  // namespace

void SubmitTriangleRuns(const TriangleRun* runs, int nruns, const ClipVertex* v, int nv, PrepareVertices prepare,
                        void* prepareCtx, ShadeVertex shade) {
    SubmitRuns(runs, nullptr, nruns, v, nv, prepare, prepareCtx, nullptr, shade, shade ? prepareCtx : nullptr);
}

void SubmitTriangleRunsIn(const TriangleRun* runs, const u32* states, int nruns, int nv, PrepareVertices prepare,
                          void* prepareCtx) {
    SubmitRuns(runs, states, nruns, nullptr, nv, prepare, prepareCtx);
}

void BinPending(Device& d) {
    if (d.pendingTiles.empty()) return;
    HostAllocScope host;
    RunParallel(kTilesY, &BinPendingRow, &d);
    d.pendingTiles.clear();
}

void SubmitLine(const ClipVertex& a0, const ClipVertex& b0) {
    SetupCtx c;
    MakeSetupCtx(g_regs, c);
    ClipVertex a = a0, b = b0;
    if (!ClipSegment(a, b, c)) return;
    ScreenVertex s[2];
    if (!ToScreen(a, s[0], c) || !ToScreen(b, s[1], c)) return;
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
    SubmitQuad(q, c);
}

void SubmitPoint(const ClipVertex& a) {
    SetupCtx c;
    MakeSetupCtx(g_regs, c);
    for (int p = 0; p < c.np; ++p)
        if (Dist(c.planes[p], a) < 0) return;
    ScreenVertex s;
    if (!ToScreen(a, s, c)) return;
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
    SubmitQuad(q, c);
}

}  // namespace gx
