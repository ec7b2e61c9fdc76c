// The synthetic camera's noise streams and noisy encoding for AVX2, chosen at run time where the
// processor has it. The arithmetic is that of AddNoise and EncodeEightPairs, sixteen pairs and
// eight streams to a register. The headers are included before the target changes.
#include <cstring>
#include <immintrin.h>

#include "sdk/cam/cam_simd.h"

#if defined(__x86_64__) && defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// x % 5 of every 32-bit lane: 16 = 1 (mod 5), so the halves and then the bytes fold into t < 1024
// without changing it, and t / 5 = t * 205 >> 10 there.
inline __m256i Mod5(__m256i x) {
    // Worked through for x = 65543 (0x10007): the halves give 7 + 1 = 8, the bytes leave 8, q = 8
    // * 205 >> 10 = 1, and 8 - 5 = 3, which is 65543 % 5. Without the second fold t could reach
    // 131070, too large for the 16-bit multiply below.
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), low8 = _mm256_set1_epi32(0xFF);
    __m256i t = _mm256_add_epi32(_mm256_and_si256(x, low16), _mm256_srli_epi32(x, 16));
    t = _mm256_add_epi32(_mm256_and_si256(t, low8), _mm256_srli_epi32(t, 8));
    // The high half of a 16-bit product is a shift by 16, so a factor of 205 << 6 leaves t * 205
    // >> 10. Both factors have zero upper halves in each 32-bit lane, so q comes out as a full
    // 32-bit value.
    const __m256i q = _mm256_mulhi_epu16(t, _mm256_set1_epi32(205 << 6));
    return _mm256_sub_epi32(t, _mm256_add_epi32(_mm256_slli_epi32(q, 2), q));
}

// One xorshift step with shifts 13, 17 and 5 in eight independent lanes. Each line can be undone,
// so a nonzero state never becomes zero, while a zero state stays zero and would yield a constant
// stream.
inline __m256i Step(__m256i s) {
    s = _mm256_xor_si256(s, _mm256_slli_epi32(s, 13));
    s = _mm256_xor_si256(s, _mm256_srli_epi32(s, 17));
    return _mm256_xor_si256(s, _mm256_slli_epi32(s, 5));
}

// The byte shuffles of a block of eight pairs (sixteen pixels, 48 bytes in three registers): pair
// k's p0 is pixel 15 - 2k, p1 pixel 14 - 2k. Channel c's bytes come as p0 of pairs 0-7, then p1.
struct Shuffles {
    // A mask entry of -128 makes the byte shuffle write zero. Each output byte is therefore set by
    // just one of the three registers, and OR joins the three results.
    signed char channel[3][3][32];  // [channel][register]
    signed char noise[32];
};

// Both 16-byte halves of a mask get the same entries because the AVX2 byte shuffle works inside
// each 128-bit lane, and each lane holds a block of its own.
constexpr Shuffles MakeShuffles() {
    Shuffles s{};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 16; ++i) {
            // Entries 0-7 give pixels 15, 13, ... 1 and entries 8-15 give 14, 12, ... 0. For i = 0
            // and c = 0 the pixel is 15 and the byte 45, so register 2 gets index 13 and registers
            // 0 and 1 get -128.
            const int pixel = i < 8 ? 15 - 2 * i : 14 - 2 * (i - 8);
            s.noise[16 * half + i] = static_cast<signed char>(pixel);
            for (int c = 0; c < 3; ++c) {
                const int byte = 3 * pixel + c;
                for (int r = 0; r < 3; ++r)
                    s.channel[c][r][16 * half + i] = static_cast<signed char>(byte / 16 == r ? byte % 16 : -128);
            }
        }
    return s;
}

// Constant data: nothing of this file runs before the processor is checked.
alignas(32) constexpr Shuffles kShuffles = MakeShuffles();

// Two unrelated 16-byte loads, one to a lane, with no alignment needed. Keeping the blocks in
// separate lanes lets the in-lane shuffles, unpacks and packs treat them side by side.
inline __m256i Load2(const u8* low, const u8* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

inline __m256i Shuffle(const signed char* mask, __m256i v) {
    return _mm256_shuffle_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask)));
}

// As DivRound of cam_convert.cpp.
inline __m256i DivRound(__m256i n, short half, unsigned short m, int shift) {
    // The sign is all ones for a negative lane, so xor and subtract give the magnitude, and the
    // same pair restores the sign at the end. Halves thus round away from zero. With half 54, m
    // 38837 and shift 6, n = -60 becomes 114, then 67 after the high multiply, then 1, and returns
    // as -1.
    const __m256i sign = _mm256_srai_epi16(n, 15);
    const __m256i a = _mm256_add_epi16(_mm256_sub_epi16(_mm256_xor_si256(n, sign), sign), _mm256_set1_epi16(half));
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(a, _mm256_set1_epi16(static_cast<short>(m))), shift);
    return _mm256_sub_epi16(_mm256_xor_si256(q, sign), sign);
}

// 8 R + 16 G + 3 B, weights that sum to 27. The largest value is 27 * 255 = 6885, so the sum of
// two pixels, 13770, still fits a signed 16-bit lane.
inline __m256i Luma27(__m256i r, __m256i g, __m256i b) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(r, 3), _mm256_slli_epi16(g, 4)),
                            _mm256_add_epi16(_mm256_slli_epi16(b, 1), b));
}

// Sixteen pairs: the low lane the eight whose pixels end at `a` + 48, the high lane those ending at
// `b` + 48; their noise at na and nb. Writes the low lane's 32 bytes, then the high lane's.
inline void EncodeSixteenPairs(const u8* a, const u8* b, const u8* na, const u8* nb, u8* out) {
    const Shuffles& s = kShuffles;
    const __m256i x0 = Load2(a, b), x1 = Load2(a + 16, b + 16), x2 = Load2(a + 32, b + 32);
    const __m256i n = Shuffle(s.noise, Load2(na, nb));
    const __m256i two = _mm256_set1_epi8(2);
    // Noise values 0 to 4 stand for offsets -2 to 2. The saturating subtractions split them so
    // that at least one of the two is zero: 4 gives up 2 and down 0, while 1 gives up 0 and down
    // 1.
    const __m256i up = _mm256_subs_epu8(n, two), down = _mm256_subs_epu8(two, n);
    auto channel = [&](int c) {
        const __m256i v = _mm256_or_si256(_mm256_or_si256(Shuffle(s.channel[c][0], x0), Shuffle(s.channel[c][1], x1)),
                                          Shuffle(s.channel[c][2], x2));
        // Saturation holds the noisy channel within 0 to 255: 254 with up 2 stays at 255 instead
        // of wrapping to 0.
        return _mm256_subs_epu8(_mm256_adds_epu8(v, up), down);
    };
    const __m256i zero = _mm256_setzero_si256();
    const __m256i r = channel(0), g = channel(1), bl = channel(2);
    // After the shuffle the low eight bytes of a lane are p0 of its eight pairs and the high eight
    // p1, so suffix 0 means first pixels and suffix 1 second pixels from here on.
    const __m256i r0 = _mm256_unpacklo_epi8(r, zero), r1 = _mm256_unpackhi_epi8(r, zero);
    const __m256i g0 = _mm256_unpacklo_epi8(g, zero), g1 = _mm256_unpackhi_epi8(g, zero);
    const __m256i b0 = _mm256_unpacklo_epi8(bl, zero), b1 = _mm256_unpackhi_epi8(bl, zero);
    const __m256i l = _mm256_add_epi16(Luma27(r0, g0, b0), Luma27(r1, g1, b1));
    const __m256i k27 = _mm256_set1_epi16(27), low = _mm256_set1_epi16(-128), high = _mm256_set1_epi16(127);
    auto chroma = [&](__m256i c0, __m256i c1, short half, unsigned short m) {
        // Colour sum times 27 minus the pair's weighted luma, so grey gives exactly zero. A pair
        // of pure blue gives 27 * 510 - 1530 = 12240, and 12240 / 108 rounds to 113.
        const __m256i num = _mm256_sub_epi16(_mm256_mullo_epi16(_mm256_add_epi16(c0, c1), k27), l);
        return _mm256_min_epi16(_mm256_max_epi16(DivRound(num, half, m, 6), low), high);
    };
    const __m256i u = chroma(b0, b1, 54, 38837);  // / 108
    const __m256i v = chroma(r0, r1, 40, 51782);  // / 81
    const __m256i c =
        _mm256_add_epi16(_mm256_mullo_epi16(v, _mm256_set1_epi16(-6)), _mm256_mullo_epi16(u, _mm256_set1_epi16(-13)));
    auto luma = [&](__m256i rr, __m256i gg, __m256i bb) {  // 16 + (8 (R + G + B) + c) / 27
        // The luma uses the already rounded u and v through c, so the chroma must be computed
        // first. White has c = 0 and gives 6120 / 27, rounded to 227, plus 16 = 243.
        const __m256i num = _mm256_add_epi16(_mm256_slli_epi16(_mm256_add_epi16(_mm256_add_epi16(rr, gg), bb), 3), c);
        return _mm256_add_epi16(DivRound(num, 13, 38837, 4), _mm256_set1_epi16(16));
    };
    const __m256i k128 = _mm256_set1_epi16(128);
    const __m256i ys = _mm256_packus_epi16(luma(r0, g0, b0), luma(r1, g1, b1));                  // Y0, Y1
    const __m256i uvs = _mm256_packus_epi16(_mm256_add_epi16(u, k128), _mm256_add_epi16(v, k128));  // U, V
    // The packs left Y0 then Y1 in ys and U then V in uvs, lane by lane. Interleaving bytes gives
    // Y0 U and Y1 V, and interleaving 16-bit units gives Y0 U Y1 V for each pair.
    const __m256i yu = _mm256_unpacklo_epi8(ys, uvs), yv = _mm256_unpackhi_epi8(ys, uvs);
    const __m256i first = _mm256_unpacklo_epi16(yu, yv), second = _mm256_unpackhi_epi16(yu, yv);
    // `first` holds pairs 0-3 of both blocks and `second` pairs 4-7. The permutes regroup them by
    // block, so block a's 32 bytes come out whole before block b's.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(first, second, 0x31));
}

}  // namespace

// Tells only that the AVX2 code was compiled in; whether the processor can run it is a separate
// question.
bool CamAvx2Built() { return true; }

// Advances eight generators together and writes `steps` bytes for stream k from noise + offset[k].
// The final states go back into `state`, so a later call continues each stream where this one
// stopped.
void CamNoiseStreamsAvx2(u32 state[8], const size_t offset[8], size_t steps, u8* noise) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(state));
    size_t i = 0;
    // Sixteen steps: four values of a stream to a 32-bit lane, four such registers transposed into
    // sixteen bytes a stream.
    for (; i + 16 <= steps; i += 16) {
        __m256i w[4];
        for (int j = 0; j < 4; ++j) {
            __m256i word = _mm256_setzero_si256();
            for (int k = 0; k < 4; ++k) {
                s = Step(s);
                // Step k of the four lands in byte k of the lane, and x86 stores the lowest byte
                // first, so the bytes reach memory in step order.
                word = _mm256_or_si256(word, _mm256_slli_epi32(Mod5(s), 8 * k));
            }
            w[j] = word;
        }
        const __m256i t0 = _mm256_unpacklo_epi32(w[0], w[1]), t1 = _mm256_unpackhi_epi32(w[0], w[1]);
        const __m256i t2 = _mm256_unpacklo_epi32(w[2], w[3]), t3 = _mm256_unpackhi_epi32(w[2], w[3]);
        // A 4x4 transpose within each lane: register k ends with stream k in its low lane and
        // stream k + 4 in its high lane, each with w[0] to w[3] in order.
        const __m256i streams[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                                    _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(noise + offset[k] + i), _mm256_castsi256_si128(streams[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(noise + offset[k + 4] + i), _mm256_extracti128_si256(streams[k], 1));
        }
    }
    alignas(32) u32 values[8];
    // The last steps go one byte at a time, so nothing is written past a stream's `steps` bytes.
    // With 20 steps, the block loop makes 16 and this loop 4.
    for (; i < steps; ++i) {
        s = Step(s);
        _mm256_store_si256(reinterpret_cast<__m256i*>(values), Mod5(s));
        for (int k = 0; k < 8; ++k) noise[offset[k] + i] = static_cast<u8>(values[k]);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state), s);
}

int CamEncodeNoisyRowAvx2(const u8* rgb, const u8* noise, int width, u8* out) {
    int x = 0;
    for (; x + 32 <= width; x += 32, out += 64) {
        // Works from the right end of the row, so the output is mirrored. For width 40 the blocks
        // start at pixels 24 and 8, 32 is returned, and pixels 0 to 7 are not encoded here. Loads
        // end exactly at the row's end.
        const int a = width - 16 - x, b = width - 32 - x;  // the first pixels of the two blocks
        EncodeSixteenPairs(rgb + 3 * a, rgb + 3 * b, noise + a, noise + b, out);
    }
    return x;
}

// ---- The figure's rows --------------------------------------------------------------------------

namespace {

// Centres of pixels x .. x + 7.
inline __m256i Columns(int x) { return _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)); }

// The mask of columns x .. x + 7 at most hi.
inline int UpTo(int x, int hi) { return hi - x >= 7 ? 0xFF : (1 << (hi - x + 1)) - 1; }

// t of the pixels at px along the segment, clamped as std::clamp(t, 0, 1) does (NaN kept); the
// pixels within r2 of the segment's point at t.
inline __m256 Within(const CamSegment& s, __m256 px, float py, float along, float r2, __m256& t) {
    // A segment without length has no direction to project on, and dividing by len2 would give NaN
    // or infinity. With t = 0 the distance is taken to its starting point.
    if (s.len2 > 0.0f) {
        t = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(px, _mm256_set1_ps(s.au)), _mm256_set1_ps(s.dx)),
                                        _mm256_set1_ps(along)),
                          _mm256_set1_ps(s.len2));
        // The operand order matters: min and max return their second operand when either is NaN,
        // so t has to come second to be kept. The ordered compare at the end then counts such a
        // pixel as outside.
        t = _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), t));
    } else {
        t = _mm256_setzero_ps();
    }
    const __m256 ex = _mm256_sub_ps(px, _mm256_add_ps(_mm256_set1_ps(s.au), _mm256_mul_ps(t, _mm256_set1_ps(s.dx))));
    const __m256 ey =
        _mm256_sub_ps(_mm256_set1_ps(py), _mm256_add_ps(_mm256_set1_ps(s.av), _mm256_mul_ps(t, _mm256_set1_ps(s.dy))));
    return _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_mul_ps(ey, ey)), _mm256_set1_ps(r2), _CMP_LE_OQ);
}

inline __m256 Centres(int x) { return _mm256_add_ps(_mm256_cvtepi32_ps(Columns(x)), _mm256_set1_ps(0.5f)); }

}  // namespace

void CamCapsuleRowAvx2(const CamSegment& s, float py, float r2, float len, float period, bool striped, int lo, int hi,
                       u8* in, u8* odd) {
    const float along = (py - s.av) * s.dy;
    // Byte g covers columns lo + 8g to lo + 8g + 7, lowest column in bit 0. For lo = 10 and hi =
    // 20 two bytes are written, the second masked to 7 for columns 18 to 20. With lo > hi nothing
    // is written.
    for (int x = lo, g = 0; x <= hi; x += 8, ++g) {
        __m256 t;
        const __m256 within = Within(s, Centres(x), py, along, r2, t);
        in[g] = static_cast<u8>(_mm256_movemask_ps(within) & UpTo(x, hi));
        if (striped) {
            // The distance along the segment is cut into periods, and the period number's lowest
            // bit is shifted into the sign that movemask reads. With len 40 and period 8, t = 0.7
            // gives 28 / 8 = 3, an odd stripe. These bits are not masked by `within` or `hi`, so
            // read them together with `in`.
            const __m256i k = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_mul_ps(t, _mm256_set1_ps(len)), _mm256_set1_ps(period)));
            odd[g] = static_cast<u8>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(k, 31))));
        }
    }
}

void CamSlabRowAvx2(const CamSegment (&edges)[4], float py, float r2, const int (&reachLo)[4], const int (&reachHi)[4],
                    int lo, int hi, u8* in) {
    float across[4], along[4];
    for (int i = 0; i < 4; ++i) {
        // The parts of both tests that depend only on the row are computed once here, leaving the
        // px terms for the loop.
        across[i] = edges[i].dx * (py - edges[i].av);
        along[i] = (py - edges[i].av) * edges[i].dy;
    }
    for (int x = lo, g = 0; x <= hi; x += 8, ++g) {
        const __m256 px = Centres(x);
        __m256 all = _mm256_castsi256_ps(_mm256_set1_epi32(-1)), any = _mm256_setzero_ps();
        for (int i = 0; i < 4; ++i) {
            const __m256 cross = _mm256_sub_ps(
                _mm256_set1_ps(across[i]),
                _mm256_mul_ps(_mm256_set1_ps(edges[i].dy), _mm256_sub_ps(px, _mm256_set1_ps(edges[i].au))));
            const __m256 ge = _mm256_cmp_ps(cross, _mm256_setzero_ps(), _CMP_GE_OQ);
            all = _mm256_and_ps(all, ge);
            any = _mm256_or_ps(any, ge);
        }
        // A pixel is inside when it lies on the same side of all four edges, whichever way they
        // wind: every cross product at least zero, or none. The edge tests below add those within
        // the radius of an edge.
        int mask = _mm256_movemask_ps(_mm256_or_ps(all, _mm256_andnot_ps(any, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))));
        const int wanted = UpTo(x, hi);
        // Edges are tested only until every wanted column is set, and an edge whose reach misses
        // these eight columns is skipped.
        for (int i = 0; i < 4 && (mask & wanted) != wanted; ++i) {
            if (reachLo[i] > x + 7 || reachHi[i] < x) continue;
            const __m256i c = Columns(x);
            // Limits the edge to columns reachLo[i] to reachHi[i], both included. A pixel beyond
            // them is not added by this edge even if the distance test passes.
            const __m256i reach = _mm256_andnot_si256(
                _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(reachLo[i]), c), _mm256_cmpgt_epi32(c, _mm256_set1_epi32(reachHi[i]))),
                _mm256_set1_epi32(-1));
            __m256 t;
            const __m256 within = Within(edges[i], px, py, along[i], r2, t);
            mask |= _mm256_movemask_ps(_mm256_and_ps(within, _mm256_castsi256_ps(reach)));
        }
        in[g] = static_cast<u8>(mask & wanted);
    }
}

void CamEllipseRowAvx2(float cu, float rx, float ey, int lo, int hi, u8* in) {
    const float ey2 = ey * ey;
    for (int x = lo, g = 0; x <= hi; x += 8, ++g) {
        // ex is scaled by rx here, while ey is added as it stands, so ey must already be divided
        // by the vertical radius.
        const __m256 ex = _mm256_div_ps(_mm256_sub_ps(Centres(x), _mm256_set1_ps(cu)), _mm256_set1_ps(rx));
        const __m256 out = _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(ex, ex), _mm256_set1_ps(ey2)), _mm256_set1_ps(1.0f), _CMP_GT_OQ);
        // The test finds pixels outside and inverts them, so the boundary counts as inside, and so
        // does a NaN, for which the ordered compare is false. The inversion also sets bits above
        // the eight lanes, which UpTo removes.
        in[g] = static_cast<u8>(~_mm256_movemask_ps(out) & UpTo(x, hi));
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
bool CamAvx2Built() { return false; }
void CamNoiseStreamsAvx2(u32*, const size_t*, size_t, u8*) {}
// Zero means no pixel of the row was encoded, the same meaning the return value has in the AVX2
// version.
int CamEncodeNoisyRowAvx2(const u8*, const u8*, int, u8*) { return 0; }
void CamCapsuleRowAvx2(const CamSegment&, float, float, float, float, bool, int, int, u8*, u8*) {}
void CamSlabRowAvx2(const CamSegment (&)[4], float, float, const int (&)[4], const int (&)[4], int, int, u8*) {}
void CamEllipseRowAvx2(float, float, float, int, int, u8*) {}
#endif
