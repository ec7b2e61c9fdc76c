/*
 * Finds boxes of active cells in a byte picture and measures what lies inside them. A search
 * leaves its boxes in cell units, while the measures read corners as fractions of the picture, so
 * the corners have to be divided by the picture size in between. The measures share one clamping
 * routine for the box and read the image through the group's pointer. The contour comparison
 * resamples two boxes onto grids shared by the whole program, so two comparisons must not run at
 * the same time.
 */
#include "vision/movinggroup.h"

#include <algorithm>
#include <cstring>

#include "foundation/error.h"

namespace {

// The grids every comparison shares: the two resampled boxes and the miss values (floats: a run
// over a whole 32 x 32 grid weighs more than any integer holds).
int s_aiGridA[CMovingGroup::MAX_ROWS * CMovingGroup::MAX_COLS];
int s_aiGridB[CMovingGroup::MAX_ROWS * CMovingGroup::MAX_COLS];
float s_afMisses[CMovingGroup::MAX_ROWS * CMovingGroup::MAX_COLS];

// A fraction in [0, 1]; 0 when undefined.
float fUnit(float f) { return f > 0.0f ? std::min(f, 1.0f) : 0.0f; }

}  // namespace

namespace {

void Grow(CMovingGroup& ro, float x, float y) {
    ro.m_oMin.x = std::min(ro.m_oMin.x, x);
    ro.m_oMin.y = std::min(ro.m_oMin.y, y);
    ro.m_oMax.x = std::max(ro.m_oMax.x, x);
    ro.m_oMax.y = std::max(ro.m_oMax.y, y);
}

// Both ends are strict, so the distance must exceed 1 for direct neighbours to join. A one-cell
// box at column 5 with fDist 2 holds columns 4 to 6, since 3 < x < 7; with fDist 1 it holds column
// 5 alone.
bool bHolds(const CMovingGroup& ro, float x, float y, float fDist) {
    return ro.m_oMin.x - fDist < x && x < ro.m_oMax.x + fDist && ro.m_oMin.y - fDist < y && y < ro.m_oMax.y + fDist;
}

}  // namespace

// Groups merge only through a cell that both hold; boxes that merely overlap stay separate until
// such a cell arrives. Bad input gives 0 and leaves the array untouched.
int iSearchMovingGroups(const TGroupSearch& s, CMovingGroup* paoGroups, int iMaxGroups) {
    if (!paoGroups || !s.pucCells || s.iWidth <= 0 || s.iHeight <= 0) return 0;
    // The window is cut to the picture; an inverted one, such as the default x1 = -1, visits no
    // cell.
    const int x0 = std::max(s.x0, 0), y0 = std::max(s.y0, 0);
    const int x1 = std::min(s.x1, s.iWidth - 1), y1 = std::min(s.y1, s.iHeight - 1);
    int iCount = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!s.pucCells[(static_cast<long>(y) * s.iWidth + x) * s.iStride]) continue;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const bool bCentre =
                s.bCentre && s.fCentreY0 < fy && fy < s.fCentreY1 && s.fCentreX0 < fx && fx < s.fCentreX1;
            const float fCellDist = bCentre ? s.fCentreDist : s.fDist;
            int iFirst = -1;
            // g advances only past a group that stays. After a removal the next group has moved
            // into slot g and must be tested there, or it would be skipped.
            for (int g = 0; g < iCount;) {
                CMovingGroup& ro = paoGroups[g];
                if (!bHolds(ro, fx, fy, fCellDist)) {
                    ++g;
                    continue;
                }
                Grow(ro, fx, fy);
                if (iFirst < 0) {
                    iFirst = g++;
                    ++ro.m_iCount;
                    continue;
                }
                CMovingGroup& roFirst = paoGroups[iFirst];
                // Two opposite corners are enough to stretch the first box over the union. The
                // first group sits below g, so the shift that follows does not move it.
                Grow(roFirst, ro.m_oMin.x, ro.m_oMin.y);
                Grow(roFirst, ro.m_oMax.x, ro.m_oMax.y);
                std::copy(paoGroups + g + 1, paoGroups + iCount, paoGroups + g);
                --iCount;
            }
            // With the array full, a cell outside every box is dropped. The scan still goes on,
            // because later cells can join groups, and a merge frees a slot.
            if (iFirst >= 0 || iCount >= iMaxGroups) continue;
            CMovingGroup& roNew = paoGroups[iCount++];
            roNew.m_oMin = roNew.m_oMax = MTH_CPoint2(fx, fy);
            roNew.m_iCount = 1;
            roNew.m_pucImage = s.pucImage;
            roNew.m_uiImageWidth = static_cast<unsigned int>(s.iWidth);
            roNew.m_uiImageHeight = static_cast<unsigned int>(s.iHeight);
        }
    return iCount;
}

int iGroupCell(float fFraction, unsigned int uiCells) {
    // The negated comparison also catches NaN, which fails every ordering test.
    if (uiCells == 0 || !(fFraction > 0.0f)) return 0;
    const float fCell = fFraction * static_cast<float>(uiCells);
    // Tested before the cast, since converting a float beyond the int range is undefined. In 160
    // cells, 0.5 gives cell 80, while 1.0 gives 160, which is not below 160 and becomes 159.
    if (!(fCell < static_cast<float>(uiCells))) return static_cast<int>(uiCells) - 1;
    return std::min(static_cast<int>(fCell), static_cast<int>(uiCells) - 1);
}

// A corner still in cells would be clamped instead of rejected: 12 in a picture 160 wide gives
// 1920 and ends up as column 159.
bool CMovingGroup::bCellBox(int& riX0, int& riY0, int& riX1, int& riY1) const {
    if (!m_pucImage || m_uiImageWidth == 0 || m_uiImageHeight == 0) return false;
    riX0 = iGroupCell(m_oMin.x, m_uiImageWidth);
    riY0 = iGroupCell(m_oMin.y, m_uiImageHeight);
    riX1 = iGroupCell(m_oMax.x, m_uiImageWidth);
    riY1 = iGroupCell(m_oMax.y, m_uiImageHeight);
    return true;
}

float CMovingGroup::fGetRangeAreaRatio(unsigned char ucLow, unsigned char ucHigh) const {
    int x0, y0, x1, y1;
    // Refusing an inverted box keeps the divisor below at 1 or more.
    if (!bCellBox(x0, y0, x1, y1) || x1 < x0 || y1 < y0) return 0.0f;
    int iInRange = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char v = m_pucImage[y * m_uiImageWidth + x];
            if (v >= ucLow && v <= ucHigh) ++iInRange;
        }
    return static_cast<float>(iInRange) / static_cast<float>((x1 - x0 + 1) * (y1 - y0 + 1));
}

// The division truncates: matching cells in columns 3, 4 and 6 give 13 / 3 = 4. On false, riX and
// riY keep their old values.
bool CMovingGroup::bComputeCentroid(unsigned char ucLow, unsigned char ucHigh, int& riX, int& riY) const {
    int x0, y0, x1, y1;
    if (!bCellBox(x0, y0, x1, y1)) return false;
    int iCount = 0, iSumX = 0, iSumY = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const unsigned char v = m_pucImage[y * m_uiImageWidth + x];
            if (v < ucLow || v > ucHigh) continue;
            ++iCount;
            iSumX += x;
            iSumY += y;
        }
    if (iCount == 0) return false;
    riX = iSumX / iCount;
    riY = iSumY / iCount;
    return true;
}

bool CMovingGroup::bShrink(int* piGrid, int iColumns, int iRows) const {
    int x0, y0, x1, y1;
    if (!piGrid || iColumns <= 0 || iRows <= 0 || !bCellBox(x0, y0, x1, y1)) return false;
    const float fStepX = static_cast<float>(x1 - x0 + 1) / static_cast<float>(iColumns);
    const float fStepY = static_cast<float>(y1 - y0 + 1) / static_cast<float>(iRows);
    int iLastRow = -1;
    for (int y = y0; y < y1; ++y) {
        // gy never decreases, so when a box row jumps ahead, the last filled grid row has received
        // all its values and can be copied.
        const int gy = std::min(static_cast<int>(static_cast<float>(y - y0) / fStepY), iRows - 1);
        // Grid rows this box row jumped over repeat the row before them.
        for (int r = iLastRow + 1; r < gy && iLastRow >= 0; ++r)
            std::memcpy(piGrid + r * iColumns, piGrid + iLastRow * iColumns, sizeof(int) * iColumns);
        iLastRow = std::max(iLastRow, gy);
        int* piRow = piGrid + gy * iColumns;
        const unsigned char* pucRow = m_pucImage + y * m_uiImageWidth;
        int iPrevColumn = -1;
        for (int x = x0; x < x1; ++x) {
            const int gx = std::min(static_cast<int>(static_cast<float>(x - x0) / fStepX), iColumns - 1);
            // With x0 = 0, x1 = 4 and 8 grid columns the step is 0.625: x = 0, 1, 2, 3 land on
            // columns 0, 1, 3, 4, and x = 2 also fills the skipped column 2.
            for (int c = gx > iPrevColumn ? iPrevColumn + 1 : gx; c <= gx; ++c) piRow[c] += pucRow[x];
            iPrevColumn = gx;
        }
    }
    return true;
}

float CMovingGroup::fCompare(CMovingGroup* poOther, unsigned char, int iColumns, int iRows, float* pfMissesPerZone,
                             float fZoneSeparation, bool bVertical, float fMarginX, float fMarginY, CTex*) {
    // Cleared before the early returns, so the caller reads defined zones even when nothing is
    // compared.
    if (pfMissesPerZone) pfMissesPerZone[0] = pfMissesPerZone[1] = 0.0f;
    const bool bFits = iColumns <= MAX_COLS && iRows <= MAX_ROWS;
    check_expanded(bFits, ERR_FILE, __LINE__, "_iNumCols <= MAX_COLS && _iNumRows <= MAX_ROWS");
    if (!bFits || !poOther || iColumns <= 0 || iRows <= 0) return 0.0f;
    const size_t uiCells = static_cast<size_t>(iColumns) * static_cast<size_t>(iRows);
    // bShrink adds onto the grid, and the shared arrays still hold the previous comparison.
    std::fill(s_aiGridA, s_aiGridA + uiCells, 0);
    std::fill(s_aiGridB, s_aiGridB + uiCells, 0);
    std::fill(s_afMisses, s_afMisses + uiCells, 0.0f);
    if (!bShrink(s_aiGridA, iColumns, iRows) || !poOther->bShrink(s_aiGridB, iColumns, iRows)) return 0.0f;

    // The 0.1 keeps a product that rounding left just under a whole number from losing a cell. 16
    // columns with a margin of 0.25 give mx = 4 and iInnerRight = 11, so columns 5 to 10 are the
    // inner part.
    const int mx = static_cast<int>(static_cast<float>(iColumns) * fUnit(fMarginX) + 0.1f);
    const int my = static_cast<int>(static_cast<float>(iRows) * fUnit(fMarginY) + 0.1f);
    const int iInnerRight = iColumns - mx - 1, iInnerBottom = iRows - my - 1;
    const int iSplit = static_cast<int>(static_cast<float>(bVertical ? iRows : iColumns) * fUnit(fZoneSeparation));
    // -1 switches the split off on the other axis, as x - 1 and y - 1 are at least 0 where they
    // are compared with it.
    const int iSplitRow = bVertical ? iSplit : -1, iSplitColumn = bVertical ? -1 : iSplit;
    float fTotal = 0.0f;
    for (int y = 0; y < iRows; ++y)
        for (int x = 0; x < iColumns; ++x) {
            if (mx < x && x < iInnerRight && my < y && y < iInnerBottom) continue;
            const int i = y * iColumns + x;
            // A matching cell keeps weight 0 and so ends a run.
            if ((s_aiGridA[i] > 0) == (s_aiGridB[i] > 0)) continue;
            // Three misses in a row weigh 1, 2 and 3, 6 in total; a 2 x 2 block weighs 1, 2, 2 and
            // 5, 10 in total.
            float fMiss = 1.0f;
            if (x > 0 && x - 1 != iInnerRight && x - 1 != iSplitColumn) fMiss += s_afMisses[i - 1];
            if (y > 0 && y - 1 != iInnerBottom && y - 1 != iSplitRow) fMiss += s_afMisses[i - iColumns];
            s_afMisses[i] = fMiss;
            // The split line itself belongs to zone 0: 16 rows split at 0.5 put rows 0 to 8 in
            // zone 0 and 9 to 15 in zone 1.
            const int iZone = (bVertical ? y : x) > iSplit ? 1 : 0;
            if (pfMissesPerZone) pfMissesPerZone[iZone] += fMiss;
            fTotal += fMiss;
        }
    return fTotal;
}

void CMovingGroup::GetExtremesOccupationPerZone(float fSeparation, float* pfA, float* pfB, float* pfC,
                                                float* pfD) const {
    int iTopLeft = 0, iTopRight = 0, iBottomLeft = 0, iBottomRight = 0;
    int x0, y0, x1, y1;
    if (bCellBox(x0, y0, x1, y1)) {
        // For y0 = 10, y1 = 30 and a separation of 0.25, ys is 15: rows 10 to 14 count as above,
        // 15 to 29 as below.
        const int ys = y0 + static_cast<int>(fUnit(fSeparation) * static_cast<float>(std::max(y1 - y0, 0)));
        // In a box too narrow for two columns, left and right read the same column x0.
        const int xr = std::max(x1 - 1, x0);
        for (int y = y0; y < y1; ++y) {
            const unsigned char* pucRow = m_pucImage + y * m_uiImageWidth;
            const bool bAbove = y < ys;
            if (pucRow[x0]) ++(bAbove ? iTopLeft : iBottomLeft);
            if (pucRow[xr]) ++(bAbove ? iTopRight : iBottomRight);
        }
    }
    const int iTotal = iTopLeft + iTopRight + iBottomLeft + iBottomRight;
    const float fTotal = static_cast<float>(iTotal);
    if (pfA) *pfA = iTotal ? static_cast<float>(iTopLeft) / fTotal : 0.0f;
    if (pfB) *pfB = iTotal ? static_cast<float>(iTopRight) / fTotal : 0.0f;
    if (pfC) *pfC = iTotal ? static_cast<float>(iBottomLeft) / fTotal : 0.0f;
    if (pfD) *pfD = iTotal ? static_cast<float>(iBottomRight) / fTotal : 0.0f;
}
