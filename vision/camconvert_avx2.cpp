// Camera frames into pictures with AVX2, chosen at run time where the processor has it: the
// arithmetic of ConvertFourPairs, eight pairs to a register (four in each half). The headers are
// included before the target changes.
#include <immintrin.h>

#include "vision/camconvert_simd.h"

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

bool bCamConvertAvx2Built() { return true; }

int iCamConvertRowAvx2(const unsigned char* pucSrc, int iPairs, unsigned char* pucEnd) {
    int k = 0;
    for (; k + 8 <= iPairs; k += 8, pucSrc += 32) {
        pucEnd -= 64;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pucSrc));
        const __m256i y9 = _mm256_mullo_epi16(_mm256_and_si256(x, _mm256_set1_epi16(0x00FF)), _mm256_set1_epi16(9));
        const __m256i uv = _mm256_sub_epi16(_mm256_srli_epi16(x, 8), _mm256_set1_epi16(128));
        const __m256i lowWords = _mm256_set1_epi32(0x0000FFFF);
        const __m256i uu = _mm256_or_si256(_mm256_and_si256(uv, lowWords), _mm256_slli_epi32(uv, 16));
        const __m256i vv = _mm256_or_si256(_mm256_srli_epi32(uv, 16), _mm256_andnot_si256(lowWords, uv));
        const __m256i base = _mm256_sub_epi16(y9, _mm256_set1_epi16(140));
        const __m256i r = _mm256_add_epi16(base, _mm256_mullo_epi16(vv, _mm256_set1_epi16(12)));
        const __m256i g = _mm256_sub_epi16(base, _mm256_add_epi16(_mm256_mullo_epi16(uu, _mm256_set1_epi16(3)),
                                                                  _mm256_mullo_epi16(vv, _mm256_set1_epi16(6))));
        const __m256i b = _mm256_add_epi16(base, _mm256_slli_epi16(uu, 4));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i r8 = _mm256_packus_epi16(_mm256_srai_epi16(r, 3), zero);
        const __m256i g8 = _mm256_packus_epi16(_mm256_srai_epi16(g, 3), zero);
        const __m256i b8 = _mm256_packus_epi16(_mm256_srai_epi16(b, 3), zero);
        const __m256i rg = _mm256_unpacklo_epi8(r8, g8);
        const __m256i ba = _mm256_unpacklo_epi8(b8, _mm256_set1_epi8(-1));
        // Per half: its pairs 0-3 (p03) and 4-7 (p47) of pixels, each reversed. The second half's
        // pixels come first in the row.
        const __m256i p03 = _mm256_shuffle_epi32(_mm256_unpacklo_epi16(rg, ba), _MM_SHUFFLE(0, 1, 2, 3));
        const __m256i p47 = _mm256_shuffle_epi32(_mm256_unpackhi_epi16(rg, ba), _MM_SHUFFLE(0, 1, 2, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pucEnd), _mm256_permute2x128_si256(p47, p03, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pucEnd + 32), _mm256_permute2x128_si256(p47, p03, 0x20));
    }
    return k;
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
bool bCamConvertAvx2Built() { return false; }
int iCamConvertRowAvx2(const unsigned char*, int, unsigned char*) { return 0; }
#endif
