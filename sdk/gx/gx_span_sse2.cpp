// The pixel kernels for SSE2, which every x86-64 processor has.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "sdk/gx/gx_span.h"

#pragma GCC diagnostic ignored "-Wpsabi"
#define FC_GX_AVX2 0
#include "sdk/gx/gx_span_kernels.h"

const gx::SpanKernels* gx::SpanKernelsSse2() {
    static const SpanKernels k{"sse2", KGenDepth, KGenColor, KDepthTest, KProject, KSample, KModulate, KUnpack,
                               KTevStage, KPack, KAlphaTest, KBlendStore};
    return &k;
}
