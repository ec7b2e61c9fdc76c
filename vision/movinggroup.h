// Moving groups: rectangles of moving cells found in a delta buffer (a motion history of
// width x height bytes, row-major; see CTracker::ComputeDeltaBuffer), with the measures the
// tracker and the body scanner take of them.
//
// Corners are fractions of the picture (0 to 1) once a group search has ended. A group's box in
// cells is x0 = int(min.x * width), y0 = int(min.y * height), x1 = int(max.x * width),
// y1 = int(max.y * height), each clamped to the buffer (a fraction of 1.0 gives the last column
// or row, a negative or undefined one the first), so that no measure reads past the buffer.
#pragma once

#include "foundation/maths.h"

class CTex;

// The cell of a fraction of a picture uiCells wide or high: int(fFraction * uiCells), clamped to
// 0..uiCells - 1 (an undefined fraction gives 0).
int iGroupCell(float fFraction, unsigned int uiCells);

class CMovingGroup;

// A group search over a picture of iWidth x iHeight cells, where a cell counts when the byte
// pucCells[(y * iWidth + x) * iStride] is not zero. Cells of the window x0..x1, y0..y1 are visited
// row by row; a counting cell joins the first group whose box widened by the merge distance holds
// it strictly (fCentreDist instead of fDist for a cell strictly inside the centre box, when
// bCentre); every further group that holds it grows to it and is merged into the first (box
// union, its count not added) and removed, the later groups moving down. A cell no group holds
// founds a group while there is room; groups record pucImage and the picture's size. Corners stay
// in cells.
struct TGroupSearch {
    const unsigned char* pucCells = nullptr;
    int iStride = 1;
    int iWidth = 0;
    int iHeight = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    float fDist = 0.0f;
    bool bCentre = false;
    float fCentreX0 = 0.0f, fCentreY0 = 0.0f, fCentreX1 = 0.0f, fCentreY1 = 0.0f, fCentreDist = 0.0f;
    unsigned char* pucImage = nullptr;
};
int iSearchMovingGroups(const TGroupSearch& roSearch, CMovingGroup* paoGroups, int iMaxGroups);

class CMovingGroup {
public:
    // The comparison grids are at most this many columns and rows.
    static constexpr int MAX_COLS = 32;
    static constexpr int MAX_ROWS = 32;

    CMovingGroup() : m_iCount(0), m_pucImage(nullptr) {}

    // The share of the cells of the box (x0..x1, y0..y1 inclusive) whose value lies in
    // [ucLow, ucHigh]; 0 without an image.
    float fGetRangeAreaRatio(unsigned char ucLow, unsigned char ucHigh) const;
    // The mean cell position (integer division) of the box's cells in [ucLow, ucHigh]; false when
    // there is none.
    bool bComputeCentroid(unsigned char ucLow, unsigned char ucHigh, int& riX, int& riY) const;
    // Adds the box's cells (rows y0 <= y < y1, columns x0 <= x < x1) onto a grid of iColumns x
    // iRows sums that the caller zeroed, with steps sx = (x1 - x0 + 1) / iColumns and
    // sy = (y1 - y0 + 1) / iRows in floats. A cell's value goes to its grid cell and to the grid
    // cells of the row that the previous cell of its box row skipped (from column 0 for the
    // first), so a box narrower than the grid fills every column it reaches; grid rows that a box
    // with fewer rows than the grid skips repeat the grid row before them. False without an image
    // or a grid.
    bool bShrink(int* piGrid, int iColumns, int iRows) const;
    // Misses of the contour comparison with poOther: both boxes resampled onto iColumns x iRows
    // grids (at most MAX_COLS x MAX_ROWS: a larger grid is reported and gives 0 misses), and the
    // ring of cells within the margins int(iColumns * fMarginX + 0.1) and
    // int(iRows * fMarginY + 0.1) of the border compared for occupancy. A mismatching cell weighs
    // 1 plus the weights of its left and upper neighbours (not across the inner edge or the zone
    // split), so runs of mismatches weigh more than scattered ones. Zone 1 holds the rows below
    // int(iRows * fZoneSeparation) (bVertical) or the columns right of int(iColumns *
    // fZoneSeparation), zone 0 the others; pfMissesPerZone[2] gets each zone's share. ucValue and
    // poHits are not used.
    float fCompare(CMovingGroup* poOther, unsigned char ucValue, int iColumns, int iRows, float* pfMissesPerZone,
                   float fZoneSeparation, bool bVertical, float fMarginX, float fMarginY, CTex* poHits);
    // The occupation of the box's left column x0 and right column x1 - 1 above and below the row
    // ys = int(y0 + fSeparation * (y1 - y0)): the non-zero cells of left above (a), right above
    // (b), left below (c) and right below (d) as shares of their total; all 0 when there is none.
    void GetExtremesOccupationPerZone(float fSeparation, float* pfA, float* pfB, float* pfC, float* pfD) const;

    // The box in cells (x0, y0, x1, y1), clamped to the buffer; false without an image.
    bool bCellBox(int& riX0, int& riY0, int& riX1, int& riY1) const;

    MTH_CPoint2 m_oMin{0.0f, 0.0f};
    MTH_CPoint2 m_oMax{0.0f, 0.0f};
    int m_iCount;                  // cells absorbed when the group was founded or grew
    unsigned char* m_pucImage;     // the delta buffer the group was found in
    unsigned int m_uiImageWidth = 0;
    unsigned int m_uiImageHeight = 0;
};
