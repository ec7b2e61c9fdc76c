#include "vision/camconvert.h"

#include "vision/camconvert_simd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every term of c + 384 v, c - 96 u - 192 v and c + 512 u is a multiple of 32, so each channel
// is the clamped k >> 3 of k = 9 Y - 140 + 12 v, 9 Y - 140 - 3 u - 6 v or 9 Y - 140 + 16 u: a
// table of k gives it.
class ChannelTable {
public:
    static constexpr int kLow = -140 - 16 * 128, kHigh = 9 * 255 - 140 + 16 * 127;

    ChannelTable() {
        for (int k = kLow; k <= kHigh; ++k) {
            const int v = k >> 3;
            m_auc[k - kLow] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }

    // The channel's value at k (kLow..kHigh).
    const unsigned char* pucAt() const { return m_auc - kLow; }

private:
    unsigned char m_auc[kHigh - kLow + 1];
};

#if defined(__SSE2__)
// Four pairs (eight pixels) from s, as the table gives them: k in 16 bits, k >> 3 packed with
// unsigned saturation. Source pixel i of the eight lands at d[7 - i].
inline void ConvertFourPairs(const unsigned char* s, unsigned char* d) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i y9 = _mm_mullo_epi16(_mm_and_si128(x, lowBytes), _mm_set1_epi16(9));
    // U and V of each pair in 32-bit lanes (U low), each copied to both of the pair's pixels.
    const __m128i uv = _mm_sub_epi16(_mm_srli_epi16(x, 8), _mm_set1_epi16(128));
    const __m128i lowWords = _mm_set1_epi32(0x0000FFFF);
    const __m128i uu = _mm_or_si128(_mm_and_si128(uv, lowWords), _mm_slli_epi32(uv, 16));
    const __m128i vv = _mm_or_si128(_mm_srli_epi32(uv, 16), _mm_andnot_si128(lowWords, uv));
    const __m128i base = _mm_sub_epi16(y9, _mm_set1_epi16(140));
    const __m128i r = _mm_add_epi16(base, _mm_mullo_epi16(vv, _mm_set1_epi16(12)));
    const __m128i g = _mm_sub_epi16(base, _mm_add_epi16(_mm_mullo_epi16(uu, _mm_set1_epi16(3)),
                                                        _mm_mullo_epi16(vv, _mm_set1_epi16(6))));
    const __m128i b = _mm_add_epi16(base, _mm_slli_epi16(uu, 4));
    const __m128i r8 = _mm_packus_epi16(_mm_srai_epi16(r, 3), _mm_setzero_si128());
    const __m128i g8 = _mm_packus_epi16(_mm_srai_epi16(g, 3), _mm_setzero_si128());
    const __m128i b8 = _mm_packus_epi16(_mm_srai_epi16(b, 3), _mm_setzero_si128());
    const __m128i rg = _mm_unpacklo_epi8(r8, g8);
    const __m128i ba = _mm_unpacklo_epi8(b8, _mm_set1_epi8(-1));
    const __m128i p03 = _mm_shuffle_epi32(_mm_unpacklo_epi16(rg, ba), _MM_SHUFFLE(0, 1, 2, 3));
    const __m128i p47 = _mm_shuffle_epi32(_mm_unpackhi_epi16(rg, ba), _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), p47);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), p03);
}
#endif

}  // namespace

bool bCamFrameComplete(const CAMFrame* poFrame, int iWidth, int iHeight) {
    if (!poFrame || !poFrame->data || iWidth < 2 || iWidth % 2 != 0 || iHeight < 1) return false;
    const unsigned long long ullBytes = static_cast<unsigned long long>(iWidth) * static_cast<unsigned long long>(iHeight) * 2;
    return poFrame->size == ullBytes && poFrame->filled == poFrame->size;
}

void Convert_YUV422_RGBA8_Flip_Slow(const unsigned char* pucSrc, int iWidth, int iHeight, unsigned char* pucDst) {
    static const ChannelTable s_oTable;
    static const bool s_bAvx2 = [] {
#if defined(__x86_64__) && defined(__GNUC__)
        return bCamConvertAvx2Built() && __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }();
    const unsigned char* c = s_oTable.pucAt();
    for (int y = 0; y < iHeight; ++y) {
        const unsigned char* s = pucSrc + static_cast<long>(y) * iWidth * 2;
        // Pair k lands at columns width - 1 - 2k and width - 2 - 2k: the row fills from its end.
        unsigned char* d = pucDst + static_cast<long>(y + 1) * iWidth * 4;
        int k = 0;
        if (s_bAvx2) {
            k = iCamConvertRowAvx2(s, iWidth / 2, d);
            s += 4 * k;
            d -= 8 * k;
        }
#if defined(__SSE2__)
        for (; k + 4 <= iWidth / 2; k += 4, s += 16) {
            d -= 32;
            ConvertFourPairs(s, d);
        }
#endif
        for (; k < iWidth / 2; ++k, s += 4) {
            const int u = s[1] - 128, v = s[3] - 128;
            const int iR = 12 * v - 140, iG = -3 * u - 6 * v - 140, iB = 16 * u - 140;
            const int iY0 = 9 * s[0], iY1 = 9 * s[2];
            d -= 8;
            d[0] = c[iY1 + iR], d[1] = c[iY1 + iG], d[2] = c[iY1 + iB], d[3] = 255;
            d[4] = c[iY0 + iR], d[5] = c[iY0 + iG], d[6] = c[iY0 + iB], d[7] = 255;
        }
    }
}
