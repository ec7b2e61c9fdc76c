// The pixel kernels: the per-pixel steps of the raster stage over batches of pixels held as
// arrays (depth, colours, texture coordinates, texels, the texture environment's values), each
// written with vectors of eight lanes. The same source is compiled for SSE2, AVX2 and AVX-512
// (gx_span_kernels.h); the table of the processor's best set is chosen at run time. Every
// kernel gives the same bits as the scalar definitions in gx_raster.h, gx_tev.h and
// gx_texture.h, so a picture does not depend on the processor.
#pragma once

#include "sdk/gx/gx_raster_stage.h"

namespace gx {

constexpr int kLanes = 8;
constexpr int kBatch = 256;                // pixels a batch holds at most
constexpr int kBatchPad = kBatch + kLanes;  // arrays are padded for whole vectors

inline int RoundLanes(int n) { return (n + kLanes - 1) & ~(kLanes - 1); }

// A run of a batch: pixels [off, off + len) of the batch's arrays are pixels [at, at + len) of
// the tile's rows. Rows are padded so that a run's pixels are read and written in whole vectors
// (the values past its end are written back as they were).
struct SpanRun {
    s16 off, len;
    u16 at;
};

// The blend as a kernel applies it (GX_BM_BLEND with its factors, subtract, logic op).
struct BlendProg {
    u8 kind;  // 0 none, 1 blend, 2 subtract, 3 logic
    u8 src, dst, logicOp;
};

// How a pixel is stored: which bytes of the EFB pixel change and what alpha gets.
struct StoreProg {
    u8 bits[4];     // kept bits of each stored channel (8, 6 or 5); 0: channel kept
    u8 alphaMode;   // 0 kept, 1 from the colour, 2 the constant, 3 255
    u8 alphaConst;  // destination alpha (quantised by the format)
};

// One stage of the texture environment over arrays of values (four channels of
// kBatchPad s32 each): inputs a, b, c, d of each channel, the output, both operations.
struct TevStageExec {
    const s32* in[4][4];  // [input][channel]
    s32* out[4];          // where each channel's result goes (lanes written after all are read)
    TevOpProg color, alpha;
    u8 compare;  // either operation is a compare
};

struct SpanKernels {
    const char* name;
    // Depth of n pixels stepped from z (double) by dz as the scalar loop steps it; false when
    // a value lies too near a rounding boundary for the fast form (the caller steps it).
    bool (*genDepth)(f64 z, f64 dz, int n, u32* out);
    // Channel colour (16.16 per channel, stepped by dc) as RGBA bytes of n pixels.
    void (*genColor)(const s64* c, const s64* dc, int n, u32* out);
    // The depth test of a batch's runs against the tile's rows: live[i] &= compare(z[i], zr[j])
    // for each pixel i of a run and its pixel j of the rows; with update, zr[j] = z[i] where live.
    // Returns whether any pixel is live.
    bool (*depthTest)(u8 func, bool update, const u32* z, u32* rows, u32* live, const SpanRun* runs, int nruns);
    // s[i] * (1 / q[i]), t[i] * (1 / q[i]) into s and t.
    void (*project)(f32* s, f32* t, const f32* q, int n);
    // Texels of level 0 at normalised coordinates (a sampler without a level of detail).
    void (*sample)(const Sampler& sm, const f32* s, const f32* t, int n, u32* out);
    // out = texel x colour (the modulate shortcut) for RGBA bytes.
    void (*modulate)(const u32* texel, const u32* color, int n, u32* out);
    // RGBA bytes into four channel arrays.
    void (*unpack)(const u32* rgba, int n, s32* const* ch);
    void (*tevStage)(const TevStageExec& st, int n);
    // Four channel arrays clamped to 0..255 into RGBA bytes.
    void (*pack)(s32* const* ch, int n, u32* out);
    bool (*alphaTest)(const RasterState& s, const u32* src, u32* live, int n);
    // The colours src of a batch's runs blended over the tile's rows (RGBA bytes) and stored
    // where live, as the pixel format keeps them.
    void (*blendStore)(const BlendProg& b, const StoreProg& p, const u32* src, const u32* live, u32* rows,
                       const SpanRun* runs, int nruns);
};

const SpanKernels* SpanKernelsSse2();
const SpanKernels* SpanKernelsAvx2();    // null when built without AVX2 support
const SpanKernels* SpanKernelsAvx512();  // null when built without AVX-512 support
// Fills sets with those this processor runs, SSE2 first, then AVX2 and AVX-512 where the build
// and the processor have them; returns how many.
int RunnableSpanKernels(const SpanKernels* sets[3]);

}  // namespace gx
