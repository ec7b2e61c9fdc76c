// The EFB and the device that holds it with the primitives not drawn yet; the raster states
// taken from the registers; clears and uniform rows.
#include "sdk/gx/gx_efb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sdk/gx/gx_pool.h"
#include "sdk/gx/gx_raster_stage.h"
#include "sdk/os/alloc_scope.h"

namespace gx {
namespace {
Device* s_dev = nullptr;
}  // namespace

Device& Dev() {
    if (!s_dev) {
        HostAllocScope host;
        s_dev = new Device;
    }
    if (g_verticesQueued) SettleVertices();  // what uses the device sees every primitive drawn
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

u8* EfbColor() {
    Device& d = Dev();
    if (d.anyPending) SettleClears();
    return d.color.data();
}
u32* EfbDepth() {
    Device& d = Dev();
    if (d.anyPending) SettleClears();
    return d.depth.data();
}

namespace {

struct ClearJob {
    Device* dev;
    RasterState s;
    bool alpha, zUpdate;
    u32 c[4];
    u32 z;
    int x0, x1, y0, y1;
};

constexpr int kClearRowsPerTask = 16;

// Each of n pixels becomes (pixel & keep) | value, value holding no bit of keep.
void MaskPixels(u8* p, int n, u32 keep, u32 value) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi32(static_cast<int>(keep)), v = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 4 <= n; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(p + static_cast<size_t>(i) * 4);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), k), v));
    }
#endif
    for (; i < n; ++i) {
        u32 px;
        std::memcpy(&px, p + static_cast<size_t>(i) * 4, 4);
        px = (px & keep) | value;
        std::memcpy(p + static_cast<size_t>(i) * 4, &px, 4);
    }
}

// Pixels [x0, x1) of a row become the clear's bytes: a whole pixel by doubling the copied run,
// else the written bytes alone.
void ClearPixels(u8* row, int x0, int x1, u32 mask, u32 colour) {
    if (x0 >= x1 || mask == 0) return;
    u8* at = row + static_cast<size_t>(x0) * 4;
    if (mask != ~0u) return MaskPixels(at, x1 - x0, ~mask, colour);
    const size_t span = static_cast<size_t>(x1 - x0) * 4;
    std::memcpy(at, &colour, 4);
    for (size_t done = 4; done < span; done *= 2) std::memcpy(at + done, at, std::min(done, span - done));
}

// The bytes of a pixel the clear writes (mask, as StorePixel writes them under the update masks)
// and their values: a byte it leaves differs between a pixel of zeros and one of ones.
void ClearBytes(const ClearJob& jb, u32& mask, u32& colour) {
    u8 zeros[4] = {}, ones[4] = {0xFF, 0xFF, 0xFF, 0xFF}, maskBytes[4];
    StorePixel(jb.s, zeros, jb.c);
    StorePixel(jb.s, ones, jb.c);
    for (int i = 0; i < 4; ++i) maskBytes[i] = zeros[i] == ones[i] ? 0xFF : 0;
    std::memcpy(&mask, maskBytes, 4);
    std::memcpy(&colour, zeros, 4);
}

// Row y as the clear leaves it: its last whole clear wrote these bytes and depth (a depth the
// clear writes), and nothing was drawn into it since.
bool RowLeftAsItIs(const ClearJob& jb, int y, u32 mask, u32 colour) {
    const Device& d = *jb.dev;
    return d.rowCleared[y] && ((d.rowColor[y] & ~mask) | colour) == d.rowColor[y] &&
           (!jb.zUpdate || d.rowDepth[y] == jb.z) && d.rowDrawnX0[y] >= d.rowDrawnX1[y];
}

// Writes the row's pixels that a clear of the whole row left unwritten.
void SettleRow(Device& d, int y) {
    u8* pending = d.rowPending[y];
    for (int tx = 0; tx < kTilesX;) {
        if (!pending[tx]) {
            ++tx;
            continue;
        }
        // A run of pending tiles is written at once.
        const int first = tx;
        while (tx < kTilesX && pending[tx]) pending[tx++] = 0;
        const int x0 = first * kTileW, x1 = std::min(tx * kTileW, kEfbWidth);
        ClearPixels(d.color.data() + static_cast<size_t>(y) * kEfbWidth * 4, x0, x1, ~0u, d.rowColor[y]);
        FillWords(d.depth.data() + static_cast<size_t>(y) * kEfbWidth + x0, x1 - x0, d.rowDepth[y]);
    }
}

bool RowPending(const Device& d, int y) {
    u64 a;
    u16 b;
    static_assert(kTilesX == 10, "the pending bytes of a row read as 8 + 2");
    std::memcpy(&a, d.rowPending[y], 8);
    std::memcpy(&b, d.rowPending[y] + 8, 2);
    return (a | b) != 0;
}

constexpr int kSettleRowsPerTask = 16;

struct SettleJob {
    Device* dev;
    const u16* rows;
    int n;
};

void SettleRows(void* ctx, int task) {
    const SettleJob& jb = *static_cast<const SettleJob*>(ctx);
    for (int i = task * kSettleRowsPerTask; i < std::min(jb.n, (task + 1) * kSettleRowsPerTask); ++i)
        SettleRow(*jb.dev, jb.rows[i]);
}

// A clear of whole rows writing every byte of a pixel and the depth: the rows' records take its
// colour and depth, and the EFB is written later, by the rasteriser or by SettleClears, where
// it does not hold them already (a row the same clear left, outside the columns drawn since).
void ClearRowsLater(Device& d, int y0, int y1, u32 colour, u32 z) {
    for (int y = y0; y < y1; ++y) {
        const bool same = d.rowCleared[y] && d.rowColor[y] == colour && d.rowDepth[y] == z;
        const int dx0 = d.rowDrawnX0[y], dx1 = d.rowDrawnX1[y];
        if (!same) std::memset(d.rowPending[y], 1, kTilesX);
        else if (dx0 < dx1) std::memset(d.rowPending[y] + dx0 / kTileW, 1, (dx1 - 1) / kTileW - dx0 / kTileW + 1);
        d.rowColor[y] = colour;
        d.rowDepth[y] = z;
        d.rowCleared[y] = true;
        d.rowUniform[y] = true;
        d.rowDrawnX0[y] = d.rowDrawnX1[y] = 0;
    }
    d.anyPending = true;
}

void ClearRows(void* ctx, int task) {
    const ClearJob& jb = *static_cast<const ClearJob*>(ctx);
    Device& d = *jb.dev;
    const int first = jb.y0 + task * kClearRowsPerTask;
    const int last = std::min(jb.y1, first + kClearRowsPerTask);
    const bool whole = jb.x0 == 0 && jb.x1 == kEfbWidth;
    u32 mask, colour;
    ClearBytes(jb, mask, colour);
    const bool fill = mask == ~0u;
    const u32* zrun = nullptr;  // a row of this part holding the clear depth
    for (int yy = first; yy < last; ++yy) {
        if (d.anyPending) SettleRow(d, yy);
        u8* row = d.color.data() + static_cast<size_t>(yy) * kEfbWidth * 4;
        u32* zrow = d.depth.data() + static_cast<size_t>(yy) * kEfbWidth;
        const u32 after = (d.rowColor[yy] & ~mask) | colour;
        // Of a row whose last whole clear this one leaves as it was, only the columns drawn since
        // are written (headless frames that nobody writes clear an EFB they never draw into, or
        // draw a small picture into).
        if (whole && d.rowCleared[yy] && after == d.rowColor[yy] && (!jb.zUpdate || d.rowDepth[yy] == jb.z)) {
            const int x0 = d.rowDrawnX0[yy], x1 = d.rowDrawnX1[yy];
            if (x0 < x1) {
                ClearPixels(row, x0, x1, mask, colour);
                if (jb.zUpdate) FillWords(zrow + x0, x1 - x0, jb.z);
                // Every pixel is the clear's now when the clear wrote all of each.
                if (fill && jb.zUpdate) d.rowDrawnX0[yy] = d.rowDrawnX1[yy] = 0;
            }
            if (d.rowDrawnX0[yy] >= d.rowDrawnX1[yy]) d.rowUniform[yy] = true;
            continue;
        }
        ClearPixels(row, jb.x0, jb.x1, mask, colour);
        if (whole) {
            // The bytes it writes are the same in every pixel: a uniform row stays one.
            if (fill) d.rowUniform[yy] = true;
            d.rowColor[yy] = after;
        } else {
            d.rowUniform[yy] = false;
        }
        if (jb.zUpdate) {
            // Later rows copy the part's first cleared row's depth run.
            if (!zrun) FillWords(zrow + jb.x0, jb.x1 - jb.x0, jb.z);
            else std::memcpy(zrow + jb.x0, zrun + jb.x0, static_cast<size_t>(jb.x1 - jb.x0) * sizeof(u32));
            zrun = zrow;
        }
        if (whole && fill && jb.zUpdate) {
            d.rowCleared[yy] = true;
            d.rowDrawnX0[yy] = d.rowDrawnX1[yy] = 0;
        } else if (!whole && d.rowCleared[yy]) {
            MarkEfbDrawn(jb.x0, jb.x1, yy, yy + 1);
        }
        // Else a whole row keeps what its last whole clear left outside the columns drawn since,
        // with these bytes written over it.
        if (jb.zUpdate && whole) d.rowDepth[yy] = jb.z;
    }
}

}  // namespace

// Rows in parallel, each on its own.
void FillEfbRect(int x, int y, int w, int h, GXColor color, bool zUpdate) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, kEfbWidth), y1 = std::min(y + h, kEfbHeight);
    if (x0 >= x1 || y0 >= y1) return;
    const Regs& r = g_regs;
    ClearJob job{};
    job.dev = &Dev();
    job.alpha = r.pixelFmt == GX_PF_RGBA6_Z24;
    job.s.pixelFmt = r.pixelFmt;
    job.s.colorUpdate = r.colorUpdate;
    job.s.alphaUpdate = r.alphaUpdate && job.alpha;
    job.zUpdate = zUpdate;
    job.c[0] = color.r, job.c[1] = color.g, job.c[2] = color.b, job.c[3] = color.a;
    job.z = r.clearZ;
    job.x0 = x0, job.x1 = x1, job.y0 = y0, job.y1 = y1;
    const int tasks = (y1 - y0 + kClearRowsPerTask - 1) / kClearRowsPerTask;
    if (x0 == 0 && x1 == kEfbWidth) {
        u32 mask, colour;
        ClearBytes(job, mask, colour);
        if (mask == ~0u && zUpdate) return ClearRowsLater(*job.dev, y0, y1, colour, job.z);
        // A clear of whole rows that are all as it leaves them (the frame's clear of an EFB
        // nothing was drawn into since) writes nothing: not worth waking the workers for.
        int y = y0;
        while (y < y1 && RowLeftAsItIs(job, y, mask, colour)) ++y;
        if (y == y1) {
            for (int task = 0; task < tasks; ++task) ClearRows(&job, task);
            return;
        }
    }
    RunParallelOver(static_cast<s64>(x1 - x0) * (y1 - y0), tasks, ClearRows, &job);
}

void SettleClears() {
    Device& d = Dev();
    if (!d.anyPending) return;
    u16 rows[kEfbHeight];
    int n = 0;
    s64 pixels = 0;
    for (int y = 0; y < kEfbHeight; ++y) {
        if (!RowPending(d, y)) continue;
        rows[n++] = static_cast<u16>(y);
        for (int tx = 0; tx < kTilesX; ++tx) pixels += d.rowPending[y][tx] ? kTileW : 0;
    }
    SettleJob job{&d, rows, n};
    RunParallelOver(pixels, (n + kSettleRowsPerTask - 1) / kSettleRowsPerTask, SettleRows, &job);
    d.anyPending = false;
}

void ClearEfbRect(int x, int y, int w, int h) { FillEfbRect(x, y, w, h, g_regs.clearColor, g_regs.zUpdate); }

bool EfbRowUniform(int y, u32* rgba) {
    const Device& d = Dev();
    if (y < 0 || y >= kEfbHeight || !d.rowUniform[y]) return false;
    if (rgba) *rgba = d.rowColor[y];
    return true;
}

bool EfbRowClear(int y, int x0, int x1, u32* rgba, u32* depth) {
    const Device& d = Dev();
    if (y < 0 || y >= kEfbHeight || !d.rowCleared[y]) return false;
    if (d.rowDrawnX0[y] < d.rowDrawnX1[y] && d.rowDrawnX0[y] < x1 && x0 < d.rowDrawnX1[y]) return false;
    *rgba = d.rowColor[y];
    *depth = d.rowDepth[y];
    return true;
}

void MarkEfbDrawn(int x0, int x1, int y0, int y1) {
    Device& d = Dev();
    x0 = std::max(x0, 0), x1 = std::min(x1, kEfbWidth);
    if (x0 >= x1) return;
    for (int y = std::max(y0, 0); y < std::min(y1, kEfbHeight); ++y) {
        d.rowUniform[y] = false;
        if (!d.rowCleared[y]) continue;
        if (d.rowDrawnX0[y] >= d.rowDrawnX1[y]) {
            d.rowDrawnX0[y] = static_cast<u16>(x0), d.rowDrawnX1[y] = static_cast<u16>(x1);
        } else {
            d.rowDrawnX0[y] = std::min<u16>(d.rowDrawnX0[y], static_cast<u16>(x0));
            d.rowDrawnX1[y] = std::max<u16>(d.rowDrawnX1[y], static_cast<u16>(x1));
        }
    }
}

void DiscardRaster() {
    DropDeferredPrimitives();
    Device& d = Dev();
    HostAllocScope host;
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    d.pendingTiles.clear();
    g_rasterDirty = true;
}

void ResetRaster() {
    Device& d = Dev();
    for (int y = 0; y < kEfbHeight; ++y) d.rowUniform[y] = d.rowCleared[y] = false;
    std::memset(d.rowPending, 0, sizeof d.rowPending);
    d.anyPending = false;
    DiscardRaster();
    std::fill(d.color.begin(), d.color.end(), 0);
    std::fill(d.depth.begin(), d.depth.end(), kZMax);
    g_rasterDirty = true;
}

}  // namespace gx
