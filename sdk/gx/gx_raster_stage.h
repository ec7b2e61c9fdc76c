// The records the raster stage's sources share: screen vertices, set-up primitives binned into
// tiles, their raster states, and the EFB they draw into.
#pragma once
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "sdk/gx/gx_raster.h"
#include "sdk/gx/gx_tev.h"

namespace gx {

constexpr int kTileW = 64;
constexpr int kTileH = 32;
constexpr int kTilesX = (kEfbWidth + kTileW - 1) / kTileW;
constexpr int kTilesY = (kEfbHeight + kTileH - 1) / kTileH;
constexpr int kSubpixel = 16;
constexpr size_t kMaxBatch = 1u << 18;  // triangles rasterised at once
// Triangles one triangle may become when clipped (a polygon of at most 16 vertices).
constexpr size_t kClippedTris = 14;

// An allocator whose resize leaves new elements of plain types uninitialised, for lists that are
// grown and then written in place.
template <typename T>
struct NoInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoInitAllocator<U>;
    };
    NoInitAllocator() = default;
    template <typename U>
    NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct ScreenVertex {
    f64 x, y;    // EFB pixels
    f64 z;       // 0 .. kZMax
    s64 sx, sy;  // x and y snapped to subpixels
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
using TriList = std::vector<Tri, NoInitAllocator<Tri>>;
using PlaneList = std::vector<f32, NoInitAllocator<f32>>;

// The steps a raster state's pixels go through (gx_pixels.cpp).
struct SpanPlan;

// The EFB and what is submitted but not drawn yet.
struct Device {
    std::vector<u8> color = std::vector<u8>(static_cast<size_t>(kEfbWidth) * kEfbHeight * 4, 0);
    std::vector<u32> depth = std::vector<u32>(static_cast<size_t>(kEfbWidth) * kEfbHeight, kZMax);
    std::vector<RasterState> states;
    std::vector<TevProgram> programs;  // the texture environment of each state
    std::vector<const SpanPlan*> plans;  // the steps of each state, while drawing
    TriList tris;
    PlaneList planes;
    std::vector<u32> bins[kTilesX * kTilesY];
    // Triangles set up but not binned yet, tris[pendingBase ...] in order: per triangle its first
    // and last tile column and row, a byte each (kNoTiles for an unused place). See BinPending.
    std::vector<u32> pendingTiles;
    u32 pendingBase = 0;
    std::vector<int> tileOrder;  // parts of tiles to draw: tile << 8 | band << 4 | bands, in screen order
    // Per colour row: holds one colour (the u32 of its R, G, B, A bytes) since a clear; with
    // rowCleared, every pixel outside the columns [rowDrawnX0, rowDrawnX1) drawn since holds that
    // colour and one depth, rowDepth, so that the same clear again writes those columns alone.
    bool rowUniform[kEfbHeight] = {};
    u32 rowColor[kEfbHeight] = {};
    bool rowCleared[kEfbHeight] = {};
    u32 rowDepth[kEfbHeight] = {};
    u16 rowDrawnX0[kEfbHeight] = {};
    u16 rowDrawnX1[kEfbHeight] = {};
    // Per row and tile column: the EFB memory of those pixels is not written yet, they hold the
    // row's rowColor and rowDepth (a clear of whole rows writes nothing but these). A byte each,
    // so that the tiles of one row drawn at once write their own. EfbColor and EfbDepth write
    // them out first; the rasteriser fills such a tile row from the row's values.
    u8 rowPending[kEfbHeight][kTilesX] = {};
    bool anyPending = false;  // some rowPending byte may be set
};

// The one device, made at first use.
Device& Dev();
// The index of the current raster state in the device, taken anew after a register changed.
u32 CurrentState();
// Bins the device's pending triangles (gx_setup.cpp); done before anything bins or reads the bins.
void BinPending(Device& d);
constexpr u32 kNoTiles = 0xFFFFFFFFu;

// A vertex's out code and snapped screen position as set-up makes them before its triangles
// (gx_setup.cpp): ok false, and the position zero, outside a clip plane or without a position.
struct ReadyPosition {
    s64 sx, sy;
    f64 z;
    u32 out;
    bool ok;
};
// The ready positions of n vertices under the registers r, made four at a time (vector) or one
// by one as for a lone triangle.
void ReadyPositions(const Regs& r, const ClipVertex* v, int n, ReadyPosition* out, bool vector);

inline s64 FloorDiv(s64 a, s64 b) {  // b > 0
    s64 q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
inline s64 CeilDiv(s64 a, s64 b) { return -FloorDiv(-a, b); }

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

}  // namespace gx
