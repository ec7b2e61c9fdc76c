// The raster stage's interface: clip-space primitives in, pixels of the EFB out.
#pragma once
#include "sdk/gx/gx_regs.h"

namespace gx {

// Fog as the pixels apply it (made from the fog registers when the raster state is taken).
// The fog value x is, from the pixel's depth z in 0..1, A / (B - z) - C under a perspective
// projection (B - z <= 0 gives 1) and A z - C under an orthographic one: for the projection's
// near and far planes n and f and the fog's start and end, the eye distance d = n f / (f - z (f - n))
// (perspective) or n + z (f - n) (orthographic) mapped to (d - start) / (end - start).
// x is clamped to 0..1 and the fog function gives the fog's share of the colour:
// x (linear), 1 - 2^(-8x) (exponential), 1 - 2^(-8x^2) (squared), 2^(-8(1-x)) and
// 2^(-8(1-x)^2) (the reverse forms). The share is applied in 1/256 steps:
// colour = (colour (256 - w) + fog w + 128) / 256 for red, green and blue; alpha is kept.
// Parameters where near equals far or start equals end give no fog.
struct FogProg {
    u8 fn;  // GX fog type without the orthographic bit; 0: no fog
    u8 ortho;
    f32 a, b, c;
    u32 color[3];
};
FogProg MakeFogProg(const Regs& r);

// Raster state that a primitive carries; a copy is taken, with the texture environment's
// program (gx_tev.h), when a primitive is drawn after a register of either changed.
struct RasterState {
    u8 pixelFmt;
    u8 zEnable, zFunc, zUpdate, zBeforeTex;
    u8 colorUpdate, alphaUpdate;
    u8 dstAlphaEnable, dstAlpha;
    u8 blendType, blendSrc, blendDst, logicOp;
    u8 alphaComp0, alphaRef0, alphaOp, alphaComp1, alphaRef1;
    FogProg fog;
};
// Interpolated values of a vertex: channel colours 0 and 1 (r, g, b, a in 0..255, linear in
// screen space), then s, t and q of each generated texture coordinate (divided by clip w when
// the vertex reaches the screen, so that coordinates are interpolated perspective-correctly).
constexpr int kVarColor0 = 0;
constexpr int kVarColor1 = 4;
constexpr int kVarTex = 8;
constexpr int kMaxVaryings = kVarTex + 3 * 8;
// Values the current state interpolates.
inline int VaryingCount(const Regs& r) { return kVarTex + 3 * (r.numTexGens > 8 ? 8 : r.numTexGens); }
inline int VaryingCount() { return VaryingCount(g_regs); }

// A vertex after transform, in clip space.
struct ClipVertex {
    f32 pos[4];  // x, y, z, w
    f32 var[kMaxVaryings];
};

// Primitive submission (gx_setup.cpp): clip-space triangles, lines and points with the
// current raster, viewport and scissor state.
void SubmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cullable);
// The triangles of a quad, triangle, strip or fan primitive of n vertices, as SubmitTriangle
// one by one would (set up on the worker pool when there are many).
void SubmitTriangles(u8 prim, const ClipVertex* v, int n);
// Fills the interpolated values (var) of vertex k, whose position v.pos already holds.
using ShadeVertex = void (*)(void* ctx, int k, ClipVertex& v);
// The same where vertex k is read at v[same[k]] (same[k] <= k: an earlier vertex with its bytes;
// null: at v[k]). With shade, the vertices hold their positions only: shade fills the values of
// those that a triangle drawing pixels (or one that is clipped) uses, as set-up reaches it.
// Given unique (the nunique vertices, in order, that are the first with their bytes), v holds
// those alone, one after the other: same[k] is the place in v of vertex k's first, and shade is
// called with the vertex's own index.
// With position as well, v holds nothing yet: position(shadeCtx, begin, end) makes the positions
// of v[begin .. end), a few hundred at a time just before set-up reads them.
using PositionVertices = void (*)(void* ctx, int begin, int end);
void SubmitTriangles(u8 prim, ClipVertex* v, int n, const int* same, ShadeVertex shade = nullptr,
                     void* shadeCtx = nullptr, const u32* unique = nullptr, int nunique = 0,
                     PositionVertices position = nullptr);
// A quad, triangle, strip or fan primitive of n vertices starting at vertex first, drawn under
// the viewport, scissor, cull and clip registers of regs (null: the current ones).
struct TriangleRun {
    u8 prim;
    u32 first, n;
    const Regs* regs;
};
// Makes vertices [begin, end) of a primitive run into out[0 .. end - begin); those before owned
// are made by another call too (counted once, by the first). Given same, it may leave a vertex
// that repeats an earlier one of the range unmade: same[k - begin] then holds that one's index
// - begin, and k - begin for the others; it returns whether it filled same.
using PrepareVertices = bool (*)(void* ctx, int begin, int end, int owned, ClipVertex* out, int* same);
// The triangles of consecutive primitives whose vertices follow one another from v[0] (nv in
// all), as SubmitTriangles one primitive after the other would; clipped and set up on the worker
// pool when there are many. With prepare, v is null and the vertices are made by prepare, on the
// pool as the parts of triangles need them; with shade as well, prepare makes their positions
// only and shade(prepareCtx, k, v) fills vertex k's values when a triangle needs them (as
// SubmitTriangles' shade).
void SubmitTriangleRuns(const TriangleRun* runs, int nruns, const ClipVertex* v, int nv,
                        PrepareVertices prepare = nullptr, void* prepareCtx = nullptr, ShadeVertex shade = nullptr);
void SubmitLine(const ClipVertex& a, const ClipVertex& b);
void SubmitPoint(const ClipVertex& a);
// The registers' scissor box in EFB pixels, inclusive; false when it holds no pixel.
bool ScissorBox(const Regs& r, s32& x0, s32& y0, s32& x1, s32& y1);
// Rasterises everything submitted so far (gx_pixels.cpp).
void FlushRaster();
// Small triangle primitives queued by the vertex stage whose transform and set-up are still to
// come (gx_vertex.cpp). SettleVertices submits them; every use of the device does it first.
// Primitives kept without pixel work (gx_vertex.cpp) also count as queued: SettleVertices draws
// them; DropDeferredPrimitives forgets them (what they would have drawn is not wanted).
extern bool g_verticesQueued;
// What f() returns with the queue left as it is (the device is not settled for it).
template <typename F>
decltype(auto) Unsettled(F f) {
    const bool queued = g_verticesQueued;
    g_verticesQueued = false;
    decltype(auto) r = f();
    g_verticesQueued = queued;
    return r;
}
void SettleVertices();
void DropDeferredPrimitives();
// Texture copies reused (GXHostSetCopyReuse): primitives are kept even with pixel work.
extern bool g_copyReuse;
// The key of what the kept primitives would draw: their registers (but the synchronisation
// ones), command bytes, the bytes of the arrays they fetch from and the contents of the textures
// their stages sample. False when there are none, when one may draw outside the EFB rectangle
// x0..x1, y0..y1 (inclusive) or fetch from an array of unknown size.
bool KeptPrimitivesKey(s32 x0, s32 y0, s32 x1, s32 y1, u64& key);
// Counts fetches outside their arrays (GXHostBadFetchCount).
void AddBadFetches(u32 n);
// Forgets the kept primitives as drawn (a reused copy holds what they drew).
void ForgetKeptPrimitives();

// Host tools (benchmarks replaying a frame through another renderer): sees every triangle as it
// is submitted, in clip space before culling and clipping, and every EFB copy. Null: none.
struct SubmitTap {
    void (*triangle)(void* ctx, const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, bool cullable);
    void (*copy)(void* ctx, bool clear);
    void* ctx;
};
void SetSubmitTap(const SubmitTap* tap);
extern const SubmitTap* g_submitTap;
}  // namespace gx
