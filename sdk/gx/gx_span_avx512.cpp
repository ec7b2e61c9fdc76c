// The pixel kernels for processors with AVX-512 (its byte, word, double-word and vector-length
// parts): the AVX2 kernels' source compiled with the wider set, which gives their eight-lane
// vectors more registers and shorter forms of several steps, and the texture sampler sixteen
// lanes a vector. Chosen at run time where the processor has it; the pictures are the same bits
// as the other sets'.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#include "sdk/gx/gx_span.h"

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512dq,avx512vl")
#endif
#define FC_GX_AVX2 1
#define FC_GX_AVX512 1
#include "sdk/gx/gx_span_kernels.h"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const gx::SpanKernels* gx::SpanKernelsAvx512() {
    static const SpanKernels k{"avx512", KGenDepth, KGenColor, KDepthTest, KProject, KSample, KModulate, KUnpack,
                               KTevStage, KPack, KAlphaTest, KBlendStore};
    return &k;
}
#else
const gx::SpanKernels* gx::SpanKernelsAvx512() { return nullptr; }
#endif
