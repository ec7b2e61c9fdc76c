// The EFB and the device that holds it with the primitives not drawn yet; the raster states
// taken from the registers; clears and uniform rows.
#include "sdk/gx/gx_efb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

void DiscardRaster() {
    Device& d = Dev();
    HostAllocScope host;
    d.tris.clear();
    d.states.clear();
    d.programs.clear();
    d.planes.clear();
    for (auto& b : d.bins) b.clear();
    g_rasterDirty = true;
}

void ResetRaster() {
    Device& d = Dev();
    MarkEfbRowsDrawn(0, kEfbHeight);
    DiscardRaster();
    std::fill(d.color.begin(), d.color.end(), 0);
    std::fill(d.depth.begin(), d.depth.end(), kZMax);
    g_rasterDirty = true;
}

}  // namespace gx
