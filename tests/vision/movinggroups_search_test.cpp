// Moving groups: the search over a delta buffer (merge distances, merging, the group limit, the
// area window), the biggest group, the measures of a group, the contour comparison and the
// boxes that reach the picture's edge or do not fit their grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "tests/vision/movinggroups_support.h"

using namespace groupstest;

namespace {

constexpr int kMax = CTracker::MAX_MOVING_GROUPS;

int Search(Buffer& b, float merge, std::vector<CMovingGroup>& groups, CMovingGroup* area = nullptr,
           float margin = 0.0f) {
    groups.assign(kMax, CMovingGroup());
    return CTracker::iGetMovingGroups(merge, groups.data(), kMax, b.data(), area, margin);
}

// The group's box back in cells.
std::vector<long> Cells(const CMovingGroup& g) {
    return {std::lround(g.m_oMin.x * kW), std::lround(g.m_oMin.y * kH), std::lround(g.m_oMax.x * kW),
            std::lround(g.m_oMax.y * kH)};
}

// ---- Search ------------------------------------------------------------------------------------

TEST(MovingGroups, BlobsTenCellsApartMergeByTheDistanceAndAlwaysInTheCentralNinth) {
    const struct {
        const char* what;
        int x, y;  // the first blob; the second starts 10 cells right of its last column
        float merge;
        int groups;
    } cases[] = {
        {"0.175 (14 cells)", 5, 5, 0.175f, 1},
        {"0.05 (4 cells)", 5, 5, 0.05f, 2},
        {"0.05 inside the central ninth (16 cells)", 30, 25, 0.05f, 1},
        {"0.05 in the central ninth's rows, left of it", 2, 25, 0.05f, 2},
    };
    for (const auto& c : cases) {
        Buffer b = Empty();
        Block(b, c.x, c.y, 2, 2);
        Block(b, c.x + 11, c.y, 2, 2);
        std::vector<CMovingGroup> groups;
        ASSERT_EQ(Search(b, c.merge, groups), c.groups) << c.what;
        if (c.groups == 1) {
            EXPECT_EQ(Cells(groups[0]), (std::vector<long>{c.x, c.y, c.x + 12, c.y + 1}))
                << c.what;
            EXPECT_EQ(groups[0].m_iCount, 8) << c.what;
        } else {
            EXPECT_EQ(Cells(groups[1]), (std::vector<long>{c.x + 11, c.y, c.x + 12, c.y + 1}))
                << c.what;
            EXPECT_EQ(groups[1].m_iCount, 4) << c.what;
        }
        EXPECT_EQ(groups[0].m_pucImage, b.data());
        EXPECT_EQ(groups[0].m_uiImageWidth, 80u);
        EXPECT_EQ(groups[0].m_uiImageHeight, 60u);
    }
}

TEST(MovingGroups, ACellTwoGroupsAcceptMergesTheSecondIntoTheFirstAndTheLaterOnesMoveDown) {
    Buffer b = Empty();
    for (int p : {16 + 1 * kW, 10 + 2 * kW, 16 + 2 * kW, 60 + 2 * kW, 13 + 3 * kW}) b[p] = 30;
    std::vector<CMovingGroup> groups;
    // With 4 cells: (16, 1) founds the first group and (16, 2) joins it; (10, 2), 6 cells from
    // it, founds the second, (60, 2) the third. (13, 3) is accepted by the first and the second:
    // the second merges into the first, which counts the cell but not the second's cell, and the
    // third moves down.
    ASSERT_EQ(Search(b, 0.05f, groups), 2);
    EXPECT_EQ(Cells(groups[0]), (std::vector<long>{10, 1, 16, 3}));
    EXPECT_EQ(groups[0].m_iCount, 3);
    EXPECT_EQ(Cells(groups[1]), (std::vector<long>{60, 2, 60, 2}));
    EXPECT_EQ(groups[1].m_iCount, 1);
}

TEST(MovingGroups, OnlyAHundredGroupsAreFounded) {
    Buffer b = Empty();
    // Cells two apart in rows 0, 2, 4 and 6 (outside the central ninth): 160 blobs at 1 cell.
    for (int y = 0; y <= 6; y += 2)
        for (int x = 0; x < kW; x += 2) b[y * kW + x] = 30;
    std::vector<CMovingGroup> groups;
    ASSERT_EQ(Search(b, 0.0125f, groups), 100);
    EXPECT_EQ(Cells(groups[99]), (std::vector<long>{38, 4, 38, 4})) << "the 100th blob in visiting order";
    // A smaller array.
    std::vector<CMovingGroup> three(3);
    EXPECT_EQ(CTracker::iGetMovingGroups(0.0125f, three.data(), 3, b.data(), nullptr, 0.0f), 3);
    EXPECT_EQ(Cells(three[2]), (std::vector<long>{4, 0, 4, 0}));
    EXPECT_EQ(CTracker::iGetMovingGroups(0.0125f, three.data(), 0, b.data(), nullptr, 0.0f), 0);
    // A full array still grows the groups it has.
    Buffer c = Empty();
    c[0] = c[10] = c[kW + 1] = 30;
    std::vector<CMovingGroup> one(1);
    ASSERT_EQ(CTracker::iGetMovingGroups(0.025f, one.data(), 1, c.data(), nullptr, 0.0f), 1);
    EXPECT_EQ(Cells(one[0]), (std::vector<long>{0, 0, 1, 1}));
    EXPECT_EQ(one[0].m_iCount, 2);
}

TEST(MovingGroups, TheAreaWindowWithItsMarginIsClampedToThePicture) {
    Buffer b = Empty();
    for (int p : {79 + 59 * kW, 40 + 30 * kW, 39 + 50 * kW, 70 + 29 * kW, 0}) b[p] = 30;
    std::vector<CMovingGroup> groups;
    CMovingGroup area = Group(b, 60, 45, 80, 60);  // (0.75, 0.75) to (1, 1)
    ASSERT_EQ(Search(b, 0.0f, groups, &area, 0.25f), 2) << "x 40..79, y 30..59";
    EXPECT_EQ(Cells(groups[0]), (std::vector<long>{40, 30, 40, 30}));
    EXPECT_EQ(Cells(groups[1]), (std::vector<long>{79, 59, 79, 59}));
    EXPECT_FLOAT_EQ(groups[1].m_oMax.x, 79.0f / 80.0f);
    // A window reaching past every side is the whole picture.
    area = Group(b, -40, -30, 120, 90);
    EXPECT_EQ(Search(b, 0.0f, groups, &area, 0.5f), 5);
}

// ---- Biggest -----------------------------------------------------------------------------------

TEST(MovingGroups, TheBiggestIsTheLargestAreaAmongTheWideOrHighEnough) {
    struct Box {
        float w, h;
    };
    const struct {
        const char* what;
        std::vector<Box> boxes;
        int biggest;  // -1 none
    } cases[] = {
        {"high enough counts", {{0.2f, 0.1f}, {0.1f, 0.3f}}, 1},
        {"a larger group neither wide nor high enough is passed over", {{0.12f, 0.12f}, {0.13f, 0.01f}}, 1},
        {"the earlier on equal areas", {{0.25f, 0.5f}, {0.5f, 0.25f}}, 0},
        {"none of area 0", {{0.5f, 0.0f}, {0.0f, 0.9f}}, -1},
        {"none wide or high enough", {{0.1f, 0.1f}}, -1},
        {"no groups", {}, -1},
    };
    for (const auto& c : cases) {
        std::vector<CMovingGroup> groups(c.boxes.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i].m_oMin = MTH_CPoint2(0.0f, 0.0f);
            groups[i].m_oMax = MTH_CPoint2(c.boxes[i].w, c.boxes[i].h);
        }
        const CMovingGroup* best =
            CTracker::poGetBiggestMovingGroup(static_cast<int>(groups.size()), groups.data(), 0.125f, 0.125f);
        EXPECT_EQ(best, c.biggest < 0 ? nullptr : &groups[c.biggest]) << c.what;
    }
    EXPECT_EQ(CTracker::poGetBiggestMovingGroup(3, nullptr, 0.0f, 0.0f), nullptr);
}

// ---- Measures ----------------------------------------------------------------------------------

TEST(MovingGroups, AreaRatioAndCentroidCountTheCellsOfTheInclusiveBoxInTheRange) {
    Buffer b = Empty();
    Block(b, 10, 10, 2, 2, 30);
    Block(b, 13, 12, 1, 1, 5);
    CMovingGroup g = Group(b, 10, 10, 13, 12);  // 4 x 3 cells
    EXPECT_FLOAT_EQ(g.fGetRangeAreaRatio(1, 255), 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(g.fGetRangeAreaRatio(30, 30), 4.0f / 12.0f);
    EXPECT_FLOAT_EQ(g.fGetRangeAreaRatio(0, 0), 7.0f / 12.0f);
    int x = -1, y = -1;
    ASSERT_TRUE(g.bComputeCentroid(30, 30, x, y));
    EXPECT_EQ(x, 10);  // (10 + 11 + 10 + 11) / 4, integer division
    EXPECT_EQ(y, 10);
    ASSERT_TRUE(g.bComputeCentroid(1, 255, x, y));
    EXPECT_EQ(x, 11);  // 55 / 5
    EXPECT_EQ(y, 10);  // 54 / 5
    EXPECT_FALSE(g.bComputeCentroid(31, 255, x, y));
    CMovingGroup none;
    EXPECT_EQ(none.fGetRangeAreaRatio(0, 255), 0.0f);
    EXPECT_FALSE(none.bComputeCentroid(0, 255, x, y));
}

TEST(MovingGroups, ExtremesOccupationCountsTheEdgeColumnsAboveAndBelowTheSplit) {
    Buffer b = Empty();
    CMovingGroup g = Group(b, 10, 10, 20, 20);
    float a = -1, bb = -1, c = -1, d = -1;
    g.GetExtremesOccupationPerZone(0.5f, &a, &bb, &c, &d);
    EXPECT_EQ(std::vector<float>({a, bb, c, d}), std::vector<float>({0, 0, 0, 0})) << "nothing occupied";
    Block(b, 10, 10, 1, 10);  // only the left edge, rows 10..19
    const struct {
        float separation;
        float a, c;
    } cases[] = {{0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.7f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f}};
    for (const auto& k : cases) {
        g.GetExtremesOccupationPerZone(k.separation, &a, &bb, &c, &d);
        EXPECT_FLOAT_EQ(a, k.a) << k.separation;
        EXPECT_EQ(bb, 0.0f) << k.separation;
        EXPECT_FLOAT_EQ(c, k.c) << k.separation;
        EXPECT_EQ(d, 0.0f) << k.separation;
    }
    Block(b, 19, 18, 1, 2);  // the right edge is column x1 - 1
    g.GetExtremesOccupationPerZone(0.5f, &a, &bb, &c, &d);
    EXPECT_FLOAT_EQ(d, 2.0f / 12.0f);
}

// ---- Contour comparison ------------------------------------------------------------------------

// Two groups over 15 x 15 cells (0..15 in cells): on a 16 x 16 grid every cell of the box is
// one grid cell (steps of 1), so grid cell (x, y) is buffer cell (x, y) for x, y up to 14.
class Compare : public ::testing::Test {
protected:
    Buffer a = Empty(), b = Empty();
    CMovingGroup ga = Group(a, 0, 0, 15, 15), gb = Group(b, 0, 0, 15, 15);
    float zones[2] = {-1, -1};

    // Misses with the cells set in the first buffer only.
    float Misses(const std::vector<std::pair<int, int>>& cells, bool vertical = true, float separation = 0.5f) {
        std::fill(a.begin(), a.end(), 0);
        std::fill(b.begin(), b.end(), 0);
        for (auto [x, y] : cells) a[y * kW + x] = 30;
        return ga.fCompare(&gb, 30, 16, 16, zones, separation, vertical, 0.25f, 0.25f, nullptr);
    }
};

TEST_F(Compare, IdenticalGroupsMissNothing) {
    Block(a, 0, 0, 15, 15, 30);
    Block(b, 0, 0, 15, 15, 7);  // occupancy counts, not values
    EXPECT_EQ(ga.fCompare(&gb, 30, 16, 16, zones, 0.5f, true, 0.25f, 0.25f, nullptr), 0.0f);
    EXPECT_EQ(zones[0], 0.0f);
    EXPECT_EQ(zones[1], 0.0f);
}

TEST_F(Compare, OnlyTheBorderRingWithinTheMarginsOfFourIsCompared) {
    const struct {
        int x, y;
        float misses;
    } cases[] = {{7, 7, 0}, {4, 7, 1}, {5, 7, 0}, {11, 7, 1}, {10, 7, 0},
                 {7, 4, 1}, {7, 5, 0}, {7, 11, 1}, {7, 10, 0}, {0, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(Misses({{c.x, c.y}}), c.misses) << c.x << ", " << c.y;
}

TEST_F(Compare, RunsOfMismatchesWeighMore) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        bool vertical;
        float misses;
    } cases[] = {
        {"three in a row", {{0, 0}, {1, 0}, {2, 0}}, true, 1 + 2 + 3},
        {"three in a column", {{0, 0}, {0, 1}, {0, 2}}, true, 1 + 2 + 3},
        {"three scattered", {{0, 0}, {2, 0}, {4, 0}}, true, 3},
        {"a square: the corner adds both neighbours", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true, 1 + 2 + 2 + 5},
        {"not across the inner right edge", {{11, 0}, {12, 0}}, true, 2},
        {"across the inner left edge", {{4, 0}, {5, 0}}, true, 3},
        {"not across the split row", {{0, 8}, {0, 9}}, true, 2},
        {"across the split row in column zones", {{0, 8}, {0, 9}}, false, 3},
        {"not across the split column", {{8, 0}, {9, 0}}, false, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Misses(c.cells, c.vertical), c.misses) << c.what;
}

TEST_F(Compare, MissesGoToTheZonesByRowsOrByColumns) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> cells;
        bool vertical;
        float separation;
        float zone0, zone1;
    } cases[] = {
        {"rows: 8 is above the split", {{0, 8}, {0, 9}, {0, 12}}, true, 0.5f, 1, 1 + 1},
        {"rows: a quarter", {{0, 4}, {0, 5}, {14, 0}}, true, 0.25f, 1 + 1, 1},
        {"columns", {{3, 0}, {12, 0}, {13, 0}, {0, 14}}, false, 0.5f, 1 + 1, 1 + 2},
    };
    for (const auto& c : cases) {
        const float total = Misses(c.cells, c.vertical, c.separation);
        EXPECT_EQ(zones[0], c.zone0) << c.what;
        EXPECT_EQ(zones[1], c.zone1) << c.what;
        EXPECT_EQ(total, c.zone0 + c.zone1) << c.what;
    }
}

// ---- Boxes at the picture's edge and grids that do not fit -------------------------------------

TEST(MovingGroupBounds, ABoxReachingTheFarEdgeStaysInsideTheBuffer) {
    Buffer b = Empty();  // exactly 4,800 bytes: the sanitizer sees a read past them
    Block(b, 72, 54, 8, 6);
    CMovingGroup g;
    g.m_oMin = MTH_CPoint2(0.9f, 0.9f);
    g.m_oMax = MTH_CPoint2(1.0f, 1.0f);
    g.m_pucImage = b.data();
    g.m_uiImageWidth = kW;
    g.m_uiImageHeight = kH;
    EXPECT_FLOAT_EQ(g.fGetRangeAreaRatio(1, 255), 1.0f) << "x 72..79, y 54..59";
    int x = 0, y = 0;
    ASSERT_TRUE(g.bComputeCentroid(1, 255, x, y));
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 56);
    std::vector<int> grid(16 * 16, 0);
    EXPECT_TRUE(g.bShrink(grid.data(), 16, 16));
    float a, bb, c, d;
    g.GetExtremesOccupationPerZone(0.5f, &a, &bb, &c, &d);
    EXPECT_FLOAT_EQ(a + bb + c + d, 1.0f);
    std::vector<CMovingGroup> groups(kMax);
    EXPECT_EQ(CTracker::iGetMovingGroups(0.175f, groups.data(), kMax, b.data(), &g, 0.5f), 1);
    // Fractions beyond the picture, negative or undefined stay inside too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    g.m_oMin = MTH_CPoint2(-3.0f, nan);
    g.m_oMax = MTH_CPoint2(7.0f, 1e30f);
    EXPECT_FLOAT_EQ(g.fGetRangeAreaRatio(1, 255), 48.0f / 4800.0f);
    EXPECT_EQ(CTracker::iGetMovingGroups(nan, groups.data(), kMax, b.data(), &g, 1e30f), 48)
        << "an undefined merge distance merges nothing";
}

TEST(MovingGroupBounds, ABoxNarrowerThanTheGridFillsTheColumnsAndRowsItSkips) {
    Buffer b = Empty();
    // Box x 10..12, y 20..22: steps 3/16; box rows 20 and 21 and columns 10 and 11 are summed.
    b[20 * kW + 10] = 1;
    b[20 * kW + 11] = 2;
    b[21 * kW + 10] = 4;
    b[21 * kW + 11] = 8;
    CMovingGroup g = Group(b, 10, 20, 12, 22);
    std::vector<int> grid(16 * 16, 0);
    ASSERT_TRUE(g.bShrink(grid.data(), 16, 16));
    std::vector<int> expected(16 * 16, 0);
    // Box column 10 goes to grid column 0, column 11 to grid column 5 and the four before it.
    for (int gy = 0; gy <= 5; ++gy)
        for (int gx = 0; gx <= 5; ++gx) expected[gy * 16 + gx] = gy < 5 ? (gx == 0 ? 1 : 2) : (gx == 0 ? 4 : 8);
    EXPECT_EQ(grid, expected) << "box row 20 to grid row 0, repeated in rows 1..4; box row 21 to grid row 5";
    // One column and one row: nothing is visited, nothing divides by zero.
    CMovingGroup line = Group(b, 10, 20, 10, 20);
    std::fill(grid.begin(), grid.end(), 0);
    EXPECT_TRUE(line.bShrink(grid.data(), 16, 16));
    EXPECT_EQ(grid, std::vector<int>(16 * 16, 0));
    EXPECT_FALSE(line.bShrink(nullptr, 16, 16));
    EXPECT_FALSE(line.bShrink(grid.data(), 0, 16));
}

TEST(MovingGroupBounds, AGridOverThirtyTwoGivesNoMissesAndIsReported) {
    static std::string s_debug;
    ERR_SetDebugSink([](const char* text) { s_debug += text; });
    Buffer a = Empty(), b = Empty();
    Block(a, 0, 0, 40, 40);
    CMovingGroup ga = Group(a, 0, 0, 40, 40), gb = Group(b, 0, 0, 40, 40);
    float zones[2] = {-1, -1};
    s_debug.clear();
    EXPECT_GT(ga.fCompare(&gb, 30, 32, 32, zones, 0.5f, true, 0.25f, 0.25f, nullptr), 0.0f);
    EXPECT_EQ(s_debug, "");
    for (auto [cols, rows] : {std::pair{33, 33}, std::pair{16, 33}, std::pair{33, 16}}) {
        s_debug.clear();
        EXPECT_EQ(ga.fCompare(&gb, 30, cols, rows, zones, 0.5f, true, 0.25f, 0.25f, nullptr), 0.0f) << cols;
        EXPECT_EQ(zones[0], 0.0f);
        EXPECT_EQ(zones[1], 0.0f);
        EXPECT_NE(s_debug.find("_iNumCols <= MAX_COLS && _iNumRows <= MAX_ROWS"), std::string::npos) << s_debug;
    }
    ERR_SetDebugSink(nullptr);
    EXPECT_EQ(ga.fCompare(nullptr, 30, 16, 16, zones, 0.5f, true, 0.25f, 0.25f, nullptr), 0.0f);
}

}  // namespace
