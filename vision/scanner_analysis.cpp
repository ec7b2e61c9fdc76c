// The body scanner's analysis: the outline walks that find the scan points, the missing and
// default points and the widths kept within the bounds of the player's body-mass index.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/texture/manager/tex.h"
#include "vision/scanner.h"

namespace {

constexpr int kScanW = CScanner::WIDTH;
constexpr int kScanH = CScanner::HEIGHT;
// Fraction of the silhouette box's height, from its top: a box from row 10 to row 180 has 171
// rows, and int(10 + 0.74 x 171) is row 136.
constexpr float kKneeRow = 0.74f;
// Where a row is probed, as fractions of the gap found in the row below, counted from the body's
// side.
constexpr float kProbes[3] = {0.55f, 0.45f, 0.35f};
constexpr float kArmpitLimit = 0.33f;
constexpr float kArmpitFallback = 0.3f;

using P3 = MTH_CPoint3;
// An alias of the shared array, not a copy: the helpers below change the scanner's own points.
P3* const s_aoSP = CScanner::m_aoScanPoints;

// A band of the profile and the height between the knee and the armpit where it is measured.
struct TBand {
    // fFirst and fLast are fractions of the profile's length, whose entry 0 is the row just above
    // the knee; fHeight is the share of the way up from knee to armpit.
    float fFirst, fLast, fHeight;
};
constexpr TBand kThigh = {0.14f, 0.3f, 0.22f};
constexpr TBand kHips = {0.38f, 0.52f, 0.45f};
constexpr TBand kWaist = {0.77f, 0.87f, 0.82f};

// Body-mass-index rows: the first whose limit exceeds the index applies.
constexpr float kBMILimits[] = {18.5f, 22.0f, 25.0f, 27.5f, 30.0f};
// One row more than there are limits: the last takes an index of 30 and above.
constexpr int kBMIRows = 6;
// hips min, max, waist min, max, armpit min, max (-1: no bound).
constexpr float kBounds[kBMIRows][6] = {
    {0.175f, 0.2f, 0.12f, 0.13f, 0.15f, 0.16f},   {0.185f, 0.21f, 0.13f, 0.16f, 0.16f, 0.2f},
    {0.2f, 0.24f, 0.14f, 0.17f, 0.16f, 0.2f},     {0.21f, 0.245f, 0.16f, 0.2f, 0.18f, 0.21f},
    {0.235f, 0.265f, 0.175f, 0.22f, 0.18f, 0.24f}, {0.28f, -1.0f, 0.24f, -1.0f, 0.24f, -1.0f}};
// Widths of a scan that timed out: hips, waist, armpit; female then male.
constexpr float kDefaultWidths[2][kBMIRows][3] = {
    {{0.175f, 0.12f, 0.155f}, {0.195f, 0.13f, 0.165f}, {0.21f, 0.135f, 0.18f}, {0.235f, 0.17f, 0.19f},
     {0.24f, 0.18f, 0.2f}, {0.28f, 0.22f, 0.21f}},
    {{0.18f, 0.165f, 0.175f}, {0.19f, 0.175f, 0.185f}, {0.2f, 0.185f, 0.195f}, {0.21f, 0.205f, 0.21f},
     {0.23f, 0.227f, 0.23f}, {0.265f, 0.275f, 0.26f}}};

// A limit belongs to the row above it: 22.0 is not below the limit 22.0, so it takes row 2, with
// hips from 0.2 to 0.24.
int iBMIRow(float fBMI) {
    int i = 0;
    while (i < kBMIRows - 1 && !(kBMILimits[i] > fBMI)) ++i;
    return i;
}

// The silhouette's pixels (first byte non-zero counts), or null.
const unsigned char* pucSilhouette(CTex* poTex) {
    // The walk reads 256 x 192 pixels without further bounds checks, so a smaller picture is
    // refused here.
    if (!poTex) return nullptr;
    if (E3D_TextureDesc* poImage = poTex->m_poImage) {
        if (poImage->uiWidth() < static_cast<unsigned>(kScanW) || poImage->uiHeight() < static_cast<unsigned>(kScanH))
            return nullptr;
    } else if (poTex->usWidth() < kScanW || poTex->usHeight() < kScanH) {
        return nullptr;
    }
    return CScanner::pucRows(poTex);
}

// The outline walk's picture and box.
struct TWalk {
    const unsigned char* puc;
    int x0, x1, y0, y1;
    // Red stands in for alpha: the scanner writes both as 255 or both as 0. The row stride is
    // fixed at 256 pixels.
    bool bSet(int x, int y) const { return puc[4 * (y * kScanW + x)] != 0; }
    // The nearest silhouette column at or left of x (0 for none), and at or right of it (255).
    int iLeftHit(int x, int y) const {
        while (x > 0 && !bSet(x, y)) --x;
        return x;
    }
    int iRightHit(int x, int y) const {
        while (x < kScanW - 1 && !bSet(x, y)) ++x;
        return x;
    }
};

// The mean of the profile's non-negative entries over a band (-1 when none).
float fBandMean(const int* piProfile, int n, const TBand& roBand) {
    // Both ends are included: a profile of 60 entries gives the hips band entries 22 to 31.
    // Entries of -1 are rows without a gap and stay out of the mean.
    const int i0 = static_cast<int>(roBand.fFirst * static_cast<float>(n));
    const int i1 = std::min(static_cast<int>(roBand.fLast * static_cast<float>(n)), n - 1);
    int iSum = 0, iCount = 0;
    for (int i = i0; i <= i1; ++i)
        if (piProfile[i] >= 0) iSum += piProfile[i], ++iCount;
    return iCount ? static_cast<float>(iSum) / static_cast<float>(iCount) : -1.0f;
}

// A right-hand point still at its reset x of 0 counts as missing.
bool bSet(int i) { return s_aoSP[i].x > 0.0f; }
float fMid(int a, int b) { return 0.5f * (s_aoSP[a].x + s_aoSP[b].x); }

// The checks of one side's points: the armpit's height ratio, the spread of the outline's x and
// the knee-thigh-hips order (iSide -1 left, +1 right).
bool bSidePasses(const P3& roKnee, const P3& roArmpit, const P3& roThigh, const P3& roHips, const P3& roWaist,
                 int iSide) {
    // The y of the head and of the feet must be set before the analysis, which changes their x
    // alone. With the head at 0.1 and the feet at 0.9, the armpit has to lie between 0.30 and
    // 0.38.
    const float fHeight = s_aoSP[CScanner::SP_FEET].y - s_aoSP[CScanner::SP_HEAD].y;
    if (fHeight == 0.0f) return false;
    const float fRatio = (roArmpit.y - s_aoSP[CScanner::SP_HEAD].y) / fHeight;
    if (!(fRatio > 0.25f && fRatio < 0.35f)) return false;
    const float afX[] = {roThigh.x, roArmpit.x, roHips.x, roWaist.x, roKnee.x};
    const float fSpread = *std::max_element(std::begin(afX), std::end(afX)) -
                          *std::min_element(std::begin(afX), std::end(afX));
    // The five outline points must lie within a tenth of the box's width: 0.04 for a box 0.4 wide.
    if (!(fSpread < 0.1f * (CScanner::m_oSilhoBB_BR.x - CScanner::m_oSilhoBB_TL.x))) return false;
    // Outwards is towards smaller x on the left and larger x on the right. Going from knee to
    // thigh to hips the outline may not step inwards by more than 0.02.
    if (iSide < 0) return roKnee.x + 0.02f >= roThigh.x && roThigh.x + 0.02f >= roHips.x;
    return roKnee.x <= roThigh.x + 0.02f && roThigh.x <= roHips.x + 0.02f;
}

// True when the hips reach at least as far out as the waist or the thigh, give or take 0.002. It
// is false just when they lie further in than both, which is how a dented side is recognised.
bool bFlatHips(const P3& roThigh, const P3& roHips, const P3& roWaist, int iSide) {
    if (iSide < 0) return roHips.x <= roWaist.x + 0.002f || roHips.x <= roThigh.x + 0.002f;
    return roHips.x >= roWaist.x - 0.002f || roHips.x >= roThigh.x - 0.002f;
}

// A pair set symmetrically about its middle to fWidth x fLength.
void SetWidth(int iLeft, int iRight, float fWidth, float fLength) {
    // The middle stays where it was: a pair about 0.75 with width 0.2 and length 0.6 goes to 0.69
    // and 0.81.
    const float fMiddle = fMid(iLeft, iRight);
    s_aoSP[iLeft].x = fMiddle - 0.5f * fWidth * fLength;
    s_aoSP[iRight].x = fMiddle + 0.5f * fWidth * fLength;
}

}  // namespace

void CScanner::InitSPs() {
    for (int i = 0; i < NUM_SCAN_POINTS; ++i) m_aoScanPoints[i] = P3(0.0f, 0.0f, 0.0f);
    m_aoScanPoints[SP_HEAD] = P3(0.0f, 1.0f, 0.0f);
    // The left slots are the odd ones from 1 to 11, so this step of 2 depends on the left and
    // right slots alternating in EScanPoint.
    for (int i = SP_HAND_L; i <= SP_KNEE_L; i += 2) m_aoScanPoints[i] = P3(1.0f, 0.0f, 0.0f);
}

void CScanner::ChangeScanAxis() {
    // The zone is kept flush with one edge of the picture, so the two positions follow its width:
    // 0.25 and 0.75 for a width of 0.5.
    m_fScanAxis = m_fScanAxis > 0.5f ? 0.5f * m_fScanZoneWidth : 1.0f - 0.5f * m_fScanZoneWidth;
}

float CScanner::fIsFinished() { return std::max(0.0f, m_fStateTimer - 0.5f); }

// Works on the profile in place and calls itself for deeper dents inside a dent. *piNext always
// lies beyond iStart, so a caller that loops on it comes to an end.
int CScanner::iHealBite(int* piProfile, int iCount, int iDirection, int iStart, int iLevel, int* piNext) {
    int iNext = iCount;
    int iDepth = 0;
    if (piProfile && iStart >= 0 && iStart < iCount) {
        // Depth counts into the body: with direction 1 (right outline) a smaller column is deeper,
        // with -1 (left outline) a larger one.
        auto iDeep = [&](int v) { return iDirection * (iLevel - v); };
        if (piProfile[iStart] == -1) piProfile[iStart] = iLevel;
        if (!(iDeep(piProfile[iStart]) > 0)) {
            iNext = iStart + 1;
        } else {
            iDepth = iDeep(piProfile[iStart]);
            bool bNested = false;
            int iEnd = iStart + 1;
            for (; iEnd < iCount && iDeep(piProfile[iEnd]) > 0; ++iEnd) {
                if (iDeep(piProfile[iEnd]) <= iDepth) continue;
                int iNestedNext = iCount;
                // An entry deeper than all before it opens a dent within the dent, healed first
                // against its neighbour. Levels 100, 98, 97, 98, 100 from entry 1: the nested dent
                // is the single 97 and stays.
                iHealBite(piProfile, iCount, iDirection, iEnd, piProfile[iEnd - 1], &iNestedNext);
                bNested = true;
                // Read again after the nested call, which may have raised the entry.
                iDepth = std::max(iDepth, iDeep(piProfile[iEnd]));
            }
            // One less than the number of entries in the dent, so a single entry has width 0.
            const int iWidth = iEnd - 1 - iStart;
            if (iEnd >= iCount) {
                // The dent never closes before the profile ends, so there is no far edge to fill
                // up to: it is left, reported as depth 0, and the caller's loop stops.
                iDepth = 0;
            } else {
                // A dent of one entry has no width to measure its depth against: it stays.
                const float fRatio = iWidth > 0 ? static_cast<float>(iDepth) / static_cast<float>(iWidth) : 0.0f;
                // The share of its width a dent must be deep to be filled. For 100, 98, 97, 98,
                // 100 the depth is 3 and the width 2, so 1.5 passes the nested limit of 0.2 and
                // the three entries become 100.
                const float fFill = iWidth == 1 ? 0.5f : bNested ? 0.2f : 0.33f;
                if (iWidth > 0 && fRatio >= fFill) std::fill(piProfile + iStart, piProfile + iEnd, iLevel);
                // Entry iEnd is back at the level or beyond; skipping past it makes it the level
                // for the next dent.
                iNext = iEnd + 1;
            }
        }
    }
    if (piNext) *piNext = iNext;
    return iDepth;
}

// Walks up from the knee, following the gap between arm and body until it closes at the armpit.
// The body-side edge of the gap goes into a profile, from which thigh, hips and waist are
// averaged. The knee and the hand may already be written when the result is false, so use the
// outputs only on true.
bool CScanner::bArmpitTriangle(MTH_CPoint3* poKnee, MTH_CPoint3* poArmpit, MTH_CPoint3* poHand, CTex* poSilhouette,
                               int iSide, MTH_CPoint3* poThigh, MTH_CPoint3* poHips, MTH_CPoint3* poWaist) {
    const unsigned char* puc = pucSilhouette(poSilhouette);
    if (!puc || !poKnee || !poArmpit || !poHand || !poThigh || !poHips || !poWaist) return false;
    // Also the one-pixel offset of the right side: a body pixel at column c ends at (c + 1) / 256,
    // while on the left its edge is c / 256.
    const int iRight = iSide > 0 ? 1 : 0;
    const int iStep = iSide > 0 ? 1 : -1;
    TWalk w{puc, std::clamp(static_cast<int>(kScanW * m_oSilhoBB_TL.x), 0, kScanW - 1),
            std::clamp(static_cast<int>(kScanW * m_oSilhoBB_BR.x), 0, kScanW - 1),
            std::clamp(static_cast<int>(kScanH * m_oSilhoBB_TL.y), 0, kScanH - 1),
            std::clamp(static_cast<int>(kScanH * m_oSilhoBB_BR.y), 0, kScanH - 1)};
    // An empty silhouette has its corners swapped, (1, 1) and (0, 0), and ends here.
    if (w.x1 < w.x0 || w.y1 < w.y0) return false;
    const int iW = w.x1 - w.x0 + 1, iH = w.y1 - w.y0 + 1;
    // Limits for the profile, so that a gap reaching into the body cannot pass the middle. A box
    // from column 128 to 227 gives 170 and 185.
    const int cL = static_cast<int>(w.x0 + 0.425f * iW), cR = static_cast<int>(w.x0 + 0.575f * iW);

    // 1. The knee: the first silhouette pixel met walking from a quarter of the box towards the
    // centre, within the box.
    const int iKneeRow = static_cast<int>(w.y0 + kKneeRow * iH);
    int iColumn = static_cast<int>(w.x0 + 0.5f * iW + iStep * 0.25f * iW);
    while (iColumn >= w.x0 && iColumn <= w.x1 && !w.bSet(iColumn, iKneeRow)) iColumn -= iStep;
    if (iColumn < w.x0 || iColumn > w.x1) return false;
    *poKnee = P3(static_cast<float>(iColumn + iRight) / kScanW, static_cast<float>(iKneeRow) / kScanH, 0.0f);
    // The first gap runs from the knee to the side of the box; each row above narrows it down.
    int iStart = iRight ? iColumn : w.x0, iEnd = iRight ? w.x1 : iColumn;

    // 2-4. Up row by row along the gap between arm and body.
    int aiProfile[kScanH];
    // The walk adds one entry a row and starts above the knee row, so the profile cannot outgrow
    // the picture's height.
    int n = 0;
    bool bHand = false;
    int iLastGapRow = -1;
    for (int y = iKneeRow - 1;; --y) {
        // The gap stayed open up to the top of the box: the arm never met the body.
        if (y < w.y0) return false;
        int iBestStart = 0, iBestEnd = -1;
        bool bGap = false;
        const int iWidth = iEnd - iStart;
        for (float f : kProbes) {
            // With a right gap from 150 to 200 the probes fall on columns 177, 172 and 167.
            const int p = iRight ? std::max(static_cast<int>(iStart + iWidth * f), iStart + 1)
                                 : static_cast<int>(iEnd - iWidth * f);
            const int xp = std::clamp(p, 0, kScanW - 1);
            const int iLeft = w.iLeftHit(xp, y), iRightHit = w.iRightHit(xp, y);
            // Both searches stop at once when the probe itself is on the silhouette: no gap there.
            if (iLeft == iRightHit) continue;
            // The arm's edge may not move outwards from one row to the next, which keeps the walk
            // from slipping past the arm; the body's edge is bound by the box alone.
            const int iLow = iRight ? w.x0 : iStart, iHigh = iRight ? iEnd : w.x1;
            const int s = std::max(iLeft, iLow), e = std::min(iRightHit, iHigh);
            if (!bGap || e - s > iBestEnd - iBestStart) iBestStart = s, iBestEnd = e;
            bGap = true;
        }
        // All three probes hit the silhouette, so arm and body have joined. A hand must have been
        // seen by then; that also guarantees a gap row below, which the armpit's n - 2 relies on.
        if (!bGap) {
            aiProfile[n++] = -1;
            if (!bHand) return false;
            break;
        }
        iStart = iBestStart, iEnd = iBestEnd;
        aiProfile[n++] = iRight ? std::max(iStart, cR) : std::min(iEnd, cL);
        iLastGapRow = y;
        // The hand is the lowest row where the gap ends at the silhouette instead of at the side
        // of the box.
        const bool bInside = iRight ? iEnd < w.x1 : iStart > w.x0;
        if (!bHand && bInside) {
            *poHand = P3(static_cast<float>(iRight ? iEnd : iStart) / kScanW, static_cast<float>(y) / kScanH, 0.0f);
            bHand = true;
        }
    }
    // The armpit at the last gap row, unless that lies too low for one.
    bool bLowArmpit = false;
    int iArmpitRow = iLastGapRow;
    // In a box from row 10 to 180, a last gap row of 70 lies at 60 / 170 = 0.35, over the limit,
    // so row 61 is used instead.
    if (static_cast<float>(iLastGapRow - w.y0) / static_cast<float>(std::max(w.y1 - w.y0, 1)) > kArmpitLimit) {
        iArmpitRow = static_cast<int>(kArmpitFallback * (w.y1 - w.y0) + w.y0 - 1) + 1;
        bLowArmpit = true;
    }
    *poArmpit = P3(static_cast<float>(aiProfile[n - 2] + iRight) / kScanW, static_cast<float>(iArmpitRow) / kScanH, 0.0f);

    // 5. Dents filled.
    for (int i = 1; i < n;) iHealBite(aiProfile, n, iSide > 0 ? 1 : -1, i, aiProfile[i - 1], &i);

    // 6. The bands.
    const float fRise = poArmpit->y - poKnee->y;
    auto Band = [&](const TBand& b) {
        return P3((fBandMean(aiProfile, n, b) + iRight) / kScanW, poKnee->y + b.fHeight * fRise, 0.0f);
    };
    *poThigh = Band(kThigh);
    *poHips = Band(kHips);
    *poWaist = Band(kWaist);
    // The substituted row has no outline measurement of its own, so the waist's x serves.
    if (bLowArmpit) poArmpit->x = poWaist->x;
    return true;
}

// Needs the silhouette's bounding box and the y of head and feet beforehand. The points of a side
// that was walked are stored even if its checks fail, so false does not mean unchanged points.
bool CScanner::bAnalyzeSilhouette(CTex* poSilhouette) {
    P3 oKnee, oArmpit, oHand, oThigh, oHips, oWaist;
    bool bLeft = false, bRight = false, bLeftFlat = false, bRightFlat = false;
    if (bArmpitTriangle(&oKnee, &oArmpit, &oHand, poSilhouette, -1, &oThigh, &oHips, &oWaist)) {
        // The left outline is moved inwards before it is stored and checked, by 1.2 pixels for
        // thigh, hips and knee and 2 for the waist; the right one is taken as measured.
        oArmpit.x += 0.0033482143f;
        oThigh.x += 0.0046875f;
        oHips.x += 0.0046875f;
        oKnee.x += 0.0046875f;
        oWaist.x += 0.0078125f;
        s_aoSP[SP_KNEE_L] = oKnee, s_aoSP[SP_ARMPIT_L] = oArmpit, s_aoSP[SP_HAND_L] = oHand;
        s_aoSP[SP_THIGH_L] = oThigh, s_aoSP[SP_HIPS_L] = oHips, s_aoSP[SP_WAIST_L] = oWaist;
        bLeft = bSidePasses(oKnee, oArmpit, oThigh, oHips, oWaist, -1);
        bLeftFlat = bFlatHips(oThigh, oHips, oWaist, -1);
    }
    if (bArmpitTriangle(&oKnee, &oArmpit, &oHand, poSilhouette, 1, &oThigh, &oHips, &oWaist)) {
        s_aoSP[SP_KNEE_R] = oKnee, s_aoSP[SP_ARMPIT_R] = oArmpit, s_aoSP[SP_HAND_R] = oHand;
        s_aoSP[SP_THIGH_R] = oThigh, s_aoSP[SP_HIPS_R] = oHips, s_aoSP[SP_WAIST_R] = oWaist;
        bRight = bSidePasses(oKnee, oArmpit, oThigh, oHips, oWaist, 1);
        bRightFlat = bFlatHips(oThigh, oHips, oWaist, 1);
    }
    // The body axis from between the knees to between the armpits; the head and the feet onto it.
    const float fAX = fMid(SP_KNEE_L, SP_KNEE_R), fAY = 0.5f * (s_aoSP[SP_KNEE_L].y + s_aoSP[SP_KNEE_R].y);
    const float fBX = fMid(SP_ARMPIT_L, SP_ARMPIT_R), fBY = 0.5f * (s_aoSP[SP_ARMPIT_L].y + s_aoSP[SP_ARMPIT_R].y);
    if (fBY != fAY) {
        // With the knees' middle at (0.74, 0.75) and the armpits' at (0.76, 0.35) the slope is
        // -0.05, and a head at y 0.1 gets x 0.7725.
        const float fSlope = (fBX - fAX) / (fBY - fAY);
        for (int i : {SP_HEAD, SP_FEET}) s_aoSP[i].x = fAX + fSlope * (s_aoSP[i].y - fAY);
    }
    // When the hips are dented on one side alone, that side takes the middle of its waist and
    // thigh. This precedes the width bounds, which start from the corrected hips.
    if (bLeftFlat && !bRightFlat) s_aoSP[SP_HIPS_R].x = fMid(SP_WAIST_R, SP_THIGH_R);
    else if (bRightFlat && !bLeftFlat) s_aoSP[SP_HIPS_L].x = fMid(SP_WAIST_L, SP_THIGH_L);
    BMIRectification(m_fBMI);
    return bLeft && bRight;
}

void CScanner::FillMissingPoints() {
    struct TFill {
        int iPoint, iFrom, iTo;
        // Slots that must be set, by their EScanPoint numbers; they include the two the middle is
        // taken from.
        int aiNeeded[5];
    };
    static const TFill s_aFills[] = {{SP_WAIST_R, SP_ARMPIT_R, SP_HIPS_R, {3, 4, 5, 7, 8}},
                                     {SP_WAIST_L, SP_ARMPIT_L, SP_HIPS_L, {3, 4, 6, 7, 8}},
                                     {SP_HIPS_R, SP_WAIST_R, SP_THIGH_R, {5, 6, 7, 9, 10}},
                                     {SP_HIPS_L, SP_WAIST_L, SP_THIGH_L, {5, 6, 8, 9, 10}}};
    for (const TFill& f : s_aFills) {
        // Each waist or hips point needs the other three, so two missing ones stay missing and the
        // table's order does not matter.
        if (bSet(f.iPoint) || !std::all_of(std::begin(f.aiNeeded), std::end(f.aiNeeded), bSet)) continue;
        s_aoSP[f.iPoint].x = fMid(f.iFrom, f.iTo);
    }
}

void CScanner::SetDefaultPoints() {
    s_aoSP[SP_HEAD] = P3(0.75f, 0.12f, 0.0f);
    s_aoSP[SP_FEET] = P3(0.75f, 0.925f, 0.0f);
    s_aoSP[SP_HAND_L] = P3(0.55f, 0.5225f, 0.0f);
    s_aoSP[SP_HAND_R] = P3(0.95f, 0.5225f, 0.0f);
    s_aoSP[SP_ARMPIT_L] = s_aoSP[SP_ARMPIT_R] = P3(0.75f, 0.40175f, 0.0f);
    // All pairs start with no width at 0.75; the call below opens them. For a woman of index 22
    // the length is 0.75 x 0.805 = 0.604 and the hips' width 0.21 of that, about 0.127.
    for (int i = SP_WAIST_L; i <= SP_HIPS_R; ++i) s_aoSP[i].x = 0.75f;
    BMIRectificationDefault(m_fBMI);
}

void CScanner::BMIRectification(float fBMI) {
    const float* b = kBounds[iBMIRow(fBMI)];
    RectifyScanPoints(b[0], b[1], b[2], b[3], b[4], b[5]);
}

void CScanner::BMIRectificationDefault(float fBMI) {
    const float* w = kDefaultWidths[m_bIsFemale ? 0 : 1][iBMIRow(fBMI)];
    // The same value as minimum and maximum forces the width exactly.
    RectifyScanPoints(w[0], w[0], w[1], w[1], w[2], w[2]);
}

void CScanner::RectifyScanPoints(float fHipsMin, float fHipsMax, float fWaistMin, float fWaistMax, float fArmpitMin,
                                 float fArmpitMax) {
    const float fLength = 0.75f * (s_aoSP[SP_FEET].y - s_aoSP[SP_HEAD].y);
    if (fLength == 0.0f) return;
    const struct {
        int iLeft, iRight;
        float fMin, fMax;
    } aPairs[] = {{SP_HIPS_L, SP_HIPS_R, fHipsMin, fHipsMax},
                  {SP_WAIST_L, SP_WAIST_R, fWaistMin, fWaistMax},
                  {SP_ARMPIT_L, SP_ARMPIT_R, fArmpitMin, fArmpitMax}};
    for (const auto& p : aPairs) {
        // With a length of 0.6, hips at 0.66 and 0.84 have width 0.3; a maximum of 0.24 brings
        // them to 0.678 and 0.822.
        const float fWidth = (s_aoSP[p.iRight].x - s_aoSP[p.iLeft].x) / fLength;
        if (p.fMin >= 0.0f && fWidth < p.fMin) SetWidth(p.iLeft, p.iRight, p.fMin, fLength);
        else if (p.fMax >= 0.0f && fWidth > p.fMax) SetWidth(p.iLeft, p.iRight, p.fMax, fLength);
    }
}
