// The tracker's image operations: reductions to operation images, delta buffers, noise clearing,
// debug pictures and the moving-group search.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/texture/manager/tex.h"
#include "vision/movinggroup.h"
#include "vision/tracker.h"

// Shrinks a picture to an 80 x 60 grid of cells, compares two such grids and boxes the areas that
// changed. A compare writes to a buffer the caller owns, one byte per cell, which works as a
// countdown since the last change, so the same buffer has to be passed again from one picture to
// the next. That buffer can then be thinned of isolated cells, drawn as a red picture, or searched
// for groups, from which the biggest can be picked. The image operations return without writing
// when a texture has no usable pixels or is too small. Where SSE2 code stands beside a scalar
// loop, both have to apply the same test, so a change to one belongs in the other.
int (*CTracker::m_pfiExercisePose)(const CExercise* poExercise) = nullptr;

namespace {

constexpr int kOpW = CTracker::OPERATION_WIDTH;
constexpr int kOpH = CTracker::OPERATION_HEIGHT;

// A texture's pixels when they are 4-byte pixels (format 9), with its size.
struct TPicture {
    // Borrowed from the texture or from the caller; nothing here frees it.
    unsigned char* puc = nullptr;
    int iWidth = 0;
    int iHeight = 0;

    // Rows are taken as tightly packed, with no padding: in a picture 80 wide, pixel (2, 1) is at
    // byte 4 * (80 + 2) = 328.
    unsigned char* pucAt(int x, int y) const { return puc + 4 * (static_cast<long>(y) * iWidth + x); }
};

// pucPixels non-null: the picture's pixels are those, the texture's size and image only checked
// (asking for its image would complete a conversion waiting for the next draw).
bool bPicture(CTex* poTex, TPicture& ro, unsigned char* pucPixels = nullptr) {
    // On a false return ro may already be partly filled, so callers must test the result before
    // using it.
    if (!poTex) return false;
    if (E3D_TextureDesc* poImage = poTex->m_poImage) {
        if (poImage->ePixelFormat() != E3D_PF_RGBA32) return false;
        ro.puc = !pucPixels ? poImage->pucImage() : poImage->bHasImage() ? pucPixels : nullptr;
        // The cap is applied while the size is still unsigned, so a huge value cannot turn
        // negative in the cast to int.
        ro.iWidth = static_cast<int>(std::min(poImage->uiWidth(), 0x8000u));
        ro.iHeight = static_cast<int>(std::min(poImage->uiHeight(), 0x8000u));
    } else {
        if (poTex->uiFormat() != TEX_PF_RGBA32) return false;
        // The caller's pixels stand in only when the texture has a level 0 of its own; without one
        // the result is null and the picture is refused.
        ro.puc = poTex->pucLevel(0) && pucPixels ? pucPixels : poTex->pucLevel(0);
        ro.iWidth = poTex->usWidth();
        ro.iHeight = poTex->usHeight();
    }
    return ro.puc && ro.iWidth > 0 && ro.iHeight > 0;
}

// An operation image: at least 80 x 60.
bool bOperation(CTex* poTex, TPicture& ro) { return bPicture(poTex, ro) && ro.iWidth >= kOpW && ro.iHeight >= kOpH; }

// A changed cell takes the motion value, an unchanged one counts down to 0.
inline void Age(unsigned char& rucCell, bool bChanged, unsigned char ucValue) {
    // With a motion value of 3, a cell that changes once and then rests reads 3, 2, 1, 0 over four
    // calls, so motion stays visible for a while after it stops. The test for zero keeps the byte
    // from wrapping to 255.
    if (bChanged) rucCell = ucValue;
    else if (rucCell) --rucCell;
}

#if defined(__SSE2__)
// A pixel's four 16-bit lanes folded to their largest in every lane.
inline __m128i PixelMax(__m128i v) {
    // The first step takes the maximum with the neighbouring lane, the second with the other pair.
    // Lanes 5, 9, 2, 7 become 9, 9, 7, 7 and then 9, 9, 9, 9.
    v = _mm_max_epi16(v, _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_max_epi16(v, _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(1, 0, 3, 2)), _MM_SHUFFLE(1, 0, 3, 2)));
}

// SSE2 has no 16-bit absolute value, so this takes the larger of v and -v.
inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// Bit i set when pixel i of the four (16-bit lanes, two pixels a register) has lane 0 set.
inline int PixelBits(__m128i lo, __m128i hi) {
    // Packing leaves one byte per lane, so lane 0 of the four pixels lands in mask bits 0, 4, 8
    // and 12, which the shifts move to bits 0 to 3. Lanes must be all ones or all zeros, as the
    // compares leave them.
    const int m = _mm_movemask_epi8(_mm_packs_epi16(lo, hi));
    return (m & 1) | (m >> 3 & 2) | (m >> 6 & 4) | (m >> 9 & 8);
}

// The edge scores of cells x .. x + 3 of a row (rows p and p1 of the current picture, q and q1 of
// the previous one, at cell x) that reach `limit`, as bits.
inline int EdgeBits(const unsigned char* p, const unsigned char* p1, const unsigned char* q, const unsigned char* q1,
                    int limit) {
    auto load = [](const unsigned char* a) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a)); };
    const __m128i zero = _mm_setzero_si128();
    // Clears lane 3 of each pixel, so a change in the fourth byte never counts towards the score.
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // The compare below is a strict greater-than, so limit - 1 makes it mean "at least limit".
    const __m128i reach = _mm_set1_epi16(static_cast<short>(limit - 1));
    // The loads at p + 4 reach the pixel of cell x + 4, so five pixels of each row must be
    // readable.
    const __m128i v00 = load(p), v10 = load(p + 4), v01 = load(p1), v11 = load(p1 + 4);
    const __m128i w00 = load(q), w10 = load(q + 4), w01 = load(q1), w11 = load(q1 + 4);
    __m128i bits[2];
    for (int h = 0; h < 2; ++h) {
        auto wide = [&](__m128i v) { return h ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
        // Bytes are widened to 16 bits first because these differences run from -510 to 510, and
        // the two absolute values add up to at most 1020.
        const __m128i d1 = _mm_sub_epi16(_mm_sub_epi16(wide(v01), wide(v10)), _mm_sub_epi16(wide(w01), wide(w10)));
        const __m128i d2 = _mm_sub_epi16(_mm_sub_epi16(wide(v11), wide(v00)), _mm_sub_epi16(wide(w11), wide(w00)));
        const __m128i score = PixelMax(_mm_and_si128(_mm_add_epi16(Abs16(d1), Abs16(d2)), rgb));
        bits[h] = _mm_cmpgt_epi16(score, reach);
    }
    return PixelBits(bits[0], bits[1]);
}

// The colour deltas of cells x .. x + 3 (p current, q previous) that stay within the limits, as bits.
inline int UnchangedBits(const unsigned char* p, const unsigned char* q, int spreadLimit, int sumLimit) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Saturating subtraction gives 0 in the direction that would go negative, so OR-ing both
    // directions yields the absolute difference: 10 against 250 gives 0 | 240 = 240.
    const __m128i d = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i bits[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i v = h ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
        const __m128i colour = _mm_andnot_si128(alpha, v);
        const __m128i high = PixelMax(colour);
        // The minimum is found as the negated maximum of the negated lanes. The fourth lane is set
        // to 255 first; left at 0 it would always be the minimum and the spread would equal the
        // largest delta.
        const __m128i low = _mm_sub_epi16(zero, PixelMax(_mm_sub_epi16(zero, _mm_or_si128(colour, _mm_and_si128(alpha, _mm_set1_epi16(255))))));
        // Two swap-and-add steps put the sum of the three colour deltas in every lane; the fourth
        // lane adds 0.
        __m128i sum = _mm_add_epi16(colour, _mm_shufflehi_epi16(_mm_shufflelo_epi16(colour, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
        sum = _mm_add_epi16(sum, _mm_shufflehi_epi16(_mm_shufflelo_epi16(sum, _MM_SHUFFLE(1, 0, 3, 2)), _MM_SHUFFLE(1, 0, 3, 2)));
        // Adding 1 to the limit turns the strict compare into "at most the limit". Deltas 10, 4, 6
        // have a spread of 10 - 4 = 6 and a sum of 20.
        const __m128i spreadOk = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(spreadLimit + 1)), _mm_sub_epi16(high, low));
        const __m128i sumOk = _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(sumLimit + 1)), sum);
        bits[h] = _mm_and_si128(spreadOk, sumOk);
    }
    return PixelBits(bits[0], bits[1]);
}
#endif

// The merge distance in cells: int(80 x d), kept within what a picture can hold.
int iMergeCells(float fMergeDistance) {
    const float f = fMergeDistance * static_cast<float>(kOpW);
    // NaN would pass through clamp, and casting it or an out-of-range float to int is undefined,
    // so both are dealt with before the cast. A distance of 0.03 gives 2.4 and so 2 cells.
    if (std::isnan(f)) return 0;
    return static_cast<int>(std::clamp(f, -1000.0f, 1000.0f));
}

}  // namespace

void CTracker::CopyToOperationImage(CTex* poSrc, CTex* poDst, bool, bool, unsigned char* pucPixels) {
    TPicture src, dst;
    if (!bPicture(poSrc, src, pucPixels) || !bOperation(poDst, dst)) return;
    // One pixel is picked per cell, without averaging. A 320 x 240 source has steps of 4, so cell
    // (10, 5) takes pixel (40, 20). The division rounds down: a source 100 wide has step 1 and
    // only its left 80 columns are used, and one narrower than 80 has step 0 and repeats column 0.
    const int iStepX = src.iWidth / kOpW, iStepY = src.iHeight / kOpH;
    for (int y = 0; y < kOpH; ++y)
        for (int x = 0; x < kOpW; ++x) std::memcpy(dst.pucAt(x, y), src.pucAt(x * iStepX, y * iStepY), 4);
}

void CTracker::CopyToOperationImage2(CTex* poSrc, CTex* poDst, bool, bool, unsigned char* pucPixels) {
    TPicture src, dst;
    // Each cell averages a fixed block of 4 x 4 pixels, so the source must be at least 320 x 240;
    // of a larger one only the top left 320 x 240 is read.
    if (!bPicture(poSrc, src, pucPixels) || src.iWidth < 4 * kOpW || src.iHeight < 4 * kOpH || !bOperation(poDst, dst))
        return;
    // A row of cells: each byte's four source rows summed first, then four pixels to a cell.
    for (int y = 0; y < kOpH; ++y) {
        const unsigned char* r0 = src.pucAt(0, 4 * y);
        const unsigned char* r1 = src.pucAt(0, 4 * y + 1);
        const unsigned char* r2 = src.pucAt(0, 4 * y + 2);
        const unsigned char* r3 = src.pucAt(0, 4 * y + 3);
#if defined(__SSE2__)
        // A cell's sixteen bytes of each row, in 16-bit sums.
        unsigned char* q = dst.pucAt(0, y);
        const __m128i zero = _mm_setzero_si128();
        for (int x = 0; x < kOpW; ++x, q += 4) {
            __m128i lo = zero, hi = zero;
            for (const unsigned char* r : {r0, r1, r2, r3}) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 16 * x));
                // Sixteen byte values add up to at most 16 * 255 = 4080, so the 16-bit lanes
                // cannot overflow.
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(b, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(b, zero));
            }
            const __m128i two = _mm_add_epi16(lo, hi);
            // After lo and hi are added, each half of the register holds two pixel columns.
            // Shifting by 8 bytes brings the upper half down, so the low four lanes hold the sums
            // of all sixteen pixels; the upper lanes are ignored.
            const __m128i sum = _mm_add_epi16(two, _mm_srli_si128(two, 8));
            const unsigned int uiCell =
                static_cast<unsigned int>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 4), zero)));
            q[0] = static_cast<unsigned char>(uiCell);
            q[1] = static_cast<unsigned char>(uiCell >> 8);
            q[2] = static_cast<unsigned char>(uiCell >> 16);
            // The cell is made opaque whatever the source's fourth byte averaged to.
            q[3] = 255;
        }
#else
        constexpr int kRowBytes = 4 * 4 * kOpW;
        unsigned short ausColumn[kRowBytes];
        for (int i = 0; i < kRowBytes; ++i) ausColumn[i] = static_cast<unsigned short>(r0[i] + r1[i] + r2[i] + r3[i]);
        unsigned char* q = dst.pucAt(0, y);
        for (int x = 0; x < kOpW; ++x, q += 4) {
            const unsigned short* p = ausColumn + 16 * x;
            // The shift divides by 16 and rounds down: eight pixels of 255 and eight of 0 sum to
            // 2040 and give 127.
            for (int c = 0; c < 3; ++c) q[c] = static_cast<unsigned char>((p[c] + p[4 + c] + p[8 + c] + p[12 + c]) >> 4);
            q[3] = 255;
        }
#endif
    }
}

void CTracker::CopyToPreviousOperation(CTex* poSrc, CTex* poDst) {
    TPicture src, dst;
    if (!bOperation(poSrc, src) || !bOperation(poDst, dst)) return;
    // Copied row by row because either texture may be wider than 80. Compare the pair before this
    // copy: afterwards the two grids are identical and show no difference.
    for (int y = 0; y < kOpH; ++y) std::memcpy(dst.pucAt(0, y), src.pucAt(0, y), 4 * kOpW);
}

void CTracker::ComputeDeltaBuffer(unsigned char ucValue, int, CTex* poCurrent, CTex* poPrevious,
                                  unsigned char* pucDelta, bool) {
    TPicture cur, prev;
    if (!pucDelta || !bOperation(poCurrent, cur) || !bOperation(poPrevious, prev)) return;
    // The second pair of limits applies to the low rows only while an exercise is set and its pose
    // is not sitting. With no pose function installed, any exercise counts as not sitting.
    const bool bLooseLowRows =
        m_poExercise && (!m_pfiExercisePose || m_pfiExercisePose(m_poExercise) != POSE_SITTING);
    for (int y = 0; y < kOpH; ++y) {
        const bool bLow = bLooseLowRows && y >= LOW_ROWS_FIRST;
        const int iSpreadLimit = bLow ? LOW_ROWS_SPREAD_LIMIT : COLOUR_SPREAD_LIMIT;
        const int iSumLimit = bLow ? LOW_ROWS_SUM_LIMIT : COLOUR_SUM_LIMIT;
        // Shared by both loops: the SSE2 loop moves it on and the scalar loop takes the cells that
        // are left, or the whole row without SSE2.
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= kOpW; x += 4) {
            const int iUnchanged = UnchangedBits(cur.pucAt(x, y), prev.pucAt(x, y), iSpreadLimit, iSumLimit);
            // The bits mark cells that stayed the same, hence the negation; EdgeBits marks the
            // changed ones instead.
            for (int i = 0; i < 4; ++i) Age(pucDelta[y * kOpW + x + i], !(iUnchanged >> i & 1), ucValue);
        }
#endif
        for (; x < kOpW; ++x) {
            const unsigned char* p = cur.pucAt(x, y);
            const unsigned char* q = prev.pucAt(x, y);
            const int dR = std::abs(p[0] - q[0]), dG = std::abs(p[1] - q[1]), dB = std::abs(p[2] - q[2]);
            const int iSpread = std::max({dR, dG, dB}) - std::min({dR, dG, dB});
            // The spread catches a shift in colour and the sum a shift in brightness. Deltas 8, 8,
            // 8 have spread 0 and sum 24, while 24, 0, 0 has the same sum but spread 24. A cell
            // must pass both limits to count as unchanged.
            const bool bUnchanged = iSpread <= iSpreadLimit && dR + dG + dB <= iSumLimit;
            Age(pucDelta[y * kOpW + x], !bUnchanged, ucValue);
        }
    }
}

void CTracker::ComputeDeltaBufferSobel(unsigned char ucValue, int, CTex* poCurrent, CTex* poPrevious,
                                       unsigned char* pucDelta, bool) {
    TPicture cur, prev;
    if (!pucDelta || !bOperation(poCurrent, cur) || !bOperation(poPrevious, prev)) return;
    // A score needs the neighbours to the right and below, so the last row and the last column are
    // not scored and their delta bytes stay as they were.
    for (int y = 0; y < kOpH - 1; ++y) {
        int x = 0;
#if defined(__SSE2__)
        // Four cells read five pixels of each row.
        for (; x + 5 <= kOpW; x += 4) {
            const int iChanged = EdgeBits(cur.pucAt(x, y), cur.pucAt(x, y + 1), prev.pucAt(x, y), prev.pucAt(x, y + 1),
                                          EDGE_SCORE_LIMIT);
            for (int i = 0; i < 4; ++i) Age(pucDelta[y * kOpW + x + i], iChanged >> i & 1, ucValue);
        }
#endif
        // With SSE2 the loop above stops at x = 76, because four more cells would read a pixel
        // past the row; cells 76 to 78 are done here.
        for (; x < kOpW - 1; ++x) {
            const unsigned char *p00 = cur.pucAt(x, y), *p10 = cur.pucAt(x + 1, y), *p01 = cur.pucAt(x, y + 1),
                                *p11 = cur.pucAt(x + 1, y + 1);
            const unsigned char *q00 = prev.pucAt(x, y), *q10 = prev.pucAt(x + 1, y), *q01 = prev.pucAt(x, y + 1),
                                *q11 = prev.pucAt(x + 1, y + 1);
            int iScore = 0;
            for (int c = 0; c < 3; ++c) {
                // The diagonal differences are compared between the pictures, so an equal
                // brightness change of all four pixels cancels out. If only p01 rises, from 100 to
                // 140, d1 is 40, d2 is 0 and the score is 40.
                const int d1 = (p01[c] - p10[c]) - (q01[c] - q10[c]);
                const int d2 = (p11[c] - p00[c]) - (q11[c] - q00[c]);
                iScore = std::max(iScore, std::abs(d1) + std::abs(d2));
            }
            Age(pucDelta[y * kOpW + x], iScore >= EDGE_SCORE_LIMIT, ucValue);
        }
    }
}

void CTracker::ClearNoise(unsigned char* pucDelta, int iRadius, int iMinCount) {
    if (!pucDelta) return;
    // A negative radius becomes 0, which leaves only the cell itself in the window.
    const int r = std::clamp(iRadius, 0, kOpW);
    for (int y = 0; y < kOpH; ++y)
        for (int x = 0; x < kOpW; ++x) {
            if (!pucDelta[y * kOpW + x]) continue;
            int iCount = 0;
            for (int j = std::max(y - r, 0); j <= std::min(y + r, kOpH - 1); ++j)
                for (int i = std::max(x - r, 0); i <= std::min(x + r, kOpW - 1); ++i) iCount += pucDelta[j * kOpW + i] != 0;
            // The count includes the cell itself, so a minimum of 1 or less clears nothing.
            // Clearing is done in place, so a cleared cell no longer counts for those visited
            // later. With radius 1 and minimum 3, a lone row of three cells vanishes: the first
            // counts 2, then the middle counts 2, then the last counts 1.
            if (iCount < iMinCount) pucDelta[y * kOpW + x] = 0;
        }
}

void CTracker::ComputeDeltaImage(unsigned char ucLow, unsigned char ucHigh, unsigned char* pucDelta, CTex* poOut) {
    TPicture out;
    if (!pucDelta || !bOperation(poOut, out)) return;
    // Keeps the range at least 1 wide, so the division below never has a zero divisor.
    const int iHigh = ucHigh - ucLow >= 1 ? ucHigh : ucLow + 1;
    for (int y = 0; y < kOpH; ++y)
        for (int x = 0; x < kOpW; ++x) {
            const unsigned char v = pucDelta[y * kOpW + x];
            unsigned char* q = out.pucAt(x, y);
            const float t = std::clamp(static_cast<float>(v - ucLow) / static_cast<float>(iHigh - ucLow), 0.0f, 1.0f);
            q[0] = v ? 255 : 0;
            q[1] = q[2] = 0;
            // The fourth byte carries the strength: with low 2 and high 10, a value of 6 gives 4 /
            // 8 and so 127. A nonzero value at or below low stays red but gets 0 here.
            q[3] = v ? static_cast<unsigned char>(255.0f * t) : 0;
        }
}

int CTracker::iGetMovingGroups(float fMergeDistance, CMovingGroup* paoGroups, int iMaxGroups, unsigned char* pucDelta,
                               CMovingGroup* poArea, float fMargin) {
    if (!paoGroups || !pucDelta) return 0;
    // The distance is cut to whole cells before it is passed on as a float.
    const float fDist = static_cast<float>(iMergeCells(fMergeDistance));
    int x0 = 0, y0 = 0, x1 = kOpW - 1, y1 = kOpH - 1;
    if (poArea) {
        // The area is given in fractions of the picture and is widened by the margin on all sides
        // before being turned into cells; without an area the whole grid is searched.
        x0 = iGroupCell(poArea->m_oMin.x - fMargin, kOpW);
        y0 = iGroupCell(poArea->m_oMin.y - fMargin, kOpH);
        x1 = iGroupCell(poArea->m_oMax.x + fMargin, kOpW);
        y1 = iGroupCell(poArea->m_oMax.y + fMargin, kOpH);
    }
    TGroupSearch oSearch;
    oSearch.pucCells = pucDelta;
    oSearch.iWidth = kOpW;
    oSearch.iHeight = kOpH;
    oSearch.x0 = x0, oSearch.y0 = y0, oSearch.x1 = x1, oSearch.y1 = y1;
    oSearch.fDist = fDist;
    oSearch.bCentre = true;  // the central ninth
    // These bounds are 0.33 and 0.66 of 80 and of 60, in cells. They must be changed along with
    // the grid size.
    oSearch.fCentreX0 = 26.4f, oSearch.fCentreY0 = 19.8f, oSearch.fCentreX1 = 52.8f, oSearch.fCentreY1 = 39.6f;
    oSearch.fCentreDist = static_cast<float>(CENTRE_MERGE_CELLS);
    oSearch.pucImage = pucDelta;
    const int iCount = iSearchMovingGroups(oSearch, paoGroups, iMaxGroups);
    for (int g = 0; g < iCount; ++g) {
        CMovingGroup& ro = paoGroups[g];
        // The search works in cells, while callers get fractions of the picture: x = 20 becomes 20
        // / 80 = 0.25. Only the groups counted in the result are converted.
        ro.m_oMin = MTH_CPoint2(ro.m_oMin.x / kOpW, ro.m_oMin.y / kOpH);
        ro.m_oMax = MTH_CPoint2(ro.m_oMax.x / kOpW, ro.m_oMax.y / kOpH);
    }
    return iCount;
}

CMovingGroup* CTracker::poGetBiggestMovingGroup(int iCount, CMovingGroup* paoGroups, float fMinWidth,
                                                float fMinHeight) {
    if (!paoGroups) return nullptr;
    CMovingGroup* poBiggest = nullptr;
    float fBiggest = 0.0f;
    for (int g = 0; g < iCount; ++g) {
        CMovingGroup& ro = paoGroups[g];
        const float fWidth = ro.m_oMax.x - ro.m_oMin.x, fHeight = ro.m_oMax.y - ro.m_oMin.y;
        // Reaching either minimum is enough, so a tall thin group or a wide flat one qualifies.
        if (!(fWidth >= fMinWidth || fHeight >= fMinHeight)) continue;
        // The area is in cells: a box of 0.5 x 0.25 gives 4800 * 0.125 = 600. The factor does not
        // affect which group wins.
        const float fArea = static_cast<float>(kOpW * kOpH) * fWidth * fHeight;
        // The strict compare keeps the first of equal groups and passes over a box of zero width
        // or height.
        if (fArea > fBiggest) {
            fBiggest = fArea;
            poBiggest = &ro;
        }
    }
    // Points into the caller's array, so it is valid only as long as that array; null when no
    // group qualified.
    return poBiggest;
}
