// The skinning loop with AVX: a matrix is two registers of two rows each, so that a bone's weighted
// matrix is two multiplies and two adds. Every lane does what the four-float loop does, in the same
// order (this file is built without fused multiply-adds), and the rows are summed back in the same
// order for the transforms.
#include "animation/library/softskin_rows.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace Kinema {

namespace {

__attribute__((target("avx"))) void SkinRowsWide(const SkinRowsJob& job) {
    for (unsigned int v = job.firstVertex; v < job.numVertices; ++v) {
        __m256 m01 = _mm256_setzero_ps(), m23 = _mm256_setzero_ps();  // rows 0 and 1, rows 2 and 3
        bool any = false;
        unsigned int start, end;
        InfluencesOf(job, v, start, end);
        for (unsigned int i = start; i < end; ++i) {
            const SkinInfluence& e = job.elements[i];
            const float* a = InfluenceMatrixOf(job, e);
            if (!a) continue;
            const __m256 w = _mm256_set1_ps(e.mWeight);
            const __m256 r01 = _mm256_mul_ps(w, _mm256_loadu_ps(a));
            const __m256 r23 = _mm256_mul_ps(w, _mm256_loadu_ps(a + 8));
            if (any) {
                m01 = _mm256_add_ps(m01, r01);
                m23 = _mm256_add_ps(m23, r23);
            } else {
                m01 = r01;
                m23 = r23;
                any = true;
            }
        }
        if (!any) {
            job.outPos[v] = job.inPos[v];
            if (job.inNrm) job.outNrm[v] = job.inNrm[v];
            continue;
        }
        const __m128 m2 = _mm256_castps256_ps128(m23);
        // x * row 0 + y * row 1 + z * row 2 (+ row 3 for a point), summed left to right.
        const KCore::TVector3<float> p = job.inPos[v];
        const __m256 pxy = _mm256_mul_ps(_mm256_set_m128(_mm_set1_ps(p.y), _mm_set1_ps(p.x)), m01);
        __m128 q = _mm_add_ps(_mm256_castps256_ps128(pxy), _mm256_extractf128_ps(pxy, 1));
        q = _mm_add_ps(q, _mm_mul_ps(_mm_set1_ps(p.z), m2));
        q = _mm_add_ps(q, _mm256_extractf128_ps(m23, 1));
        float* out = &job.outPos[v].x;
        _mm_storel_pi(reinterpret_cast<__m64*>(out), q);
        _mm_store_ss(out + 2, _mm_movehl_ps(q, q));
        if (job.inNrm) {
            const KCore::TVector3<float> n = job.inNrm[v];
            const __m256 nxy = _mm256_mul_ps(_mm256_set_m128(_mm_set1_ps(n.y), _mm_set1_ps(n.x)), m01);
            __m128 d = _mm_add_ps(_mm256_castps256_ps128(nxy), _mm256_extractf128_ps(nxy, 1));
            d = _mm_add_ps(d, _mm_mul_ps(_mm_set1_ps(n.z), m2));
            float* outN = &job.outNrm[v].x;
            _mm_storel_pi(reinterpret_cast<__m64*>(outN), d);
            _mm_store_ss(outN + 2, _mm_movehl_ps(d, d));
        }
    }
}

}  // namespace

bool SkinRowsAvx(const SkinRowsJob& job) {
    static const bool kHasAvx = __builtin_cpu_supports("avx");
    if (!kHasAvx) return false;
    SkinRowsWide(job);
    return true;
}

}  // namespace Kinema

#else

bool Kinema::SkinRowsAvx(const SkinRowsJob&) { return false; }

#endif
