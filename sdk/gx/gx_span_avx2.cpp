// The pixel kernels for AVX2 (eight lanes in one register, texel gathers), chosen at run time
// where the processor has it. The headers are included before the target changes, so their
// inline functions stay compiled for the baseline wherever the linker keeps them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#include "sdk/gx/gx_span.h"

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define FC_GX_AVX2 1
#include "sdk/gx/gx_span_kernels.h"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const gx::SpanKernels* gx::SpanKernelsAvx2() {
    static const SpanKernels k{"avx2", KGenDepth, KGenColor, KDepthTest, KProject, KSample, KModulate, KUnpack,
                               KTevStage, KPack, KAlphaTest, KBlendStore};
    return &k;
}
#else
const gx::SpanKernels* gx::SpanKernelsAvx2() { return nullptr; }
#endif
