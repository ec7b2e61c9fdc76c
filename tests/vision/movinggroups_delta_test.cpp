// The tracker's image operations before the group search: the reductions of a camera frame or a
// coach picture to an operation image, the colour and edge deltas with their thresholds and
// their counting down, the noise clearing in place and the debug picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "tests/vision/movinggroups_support.h"

using namespace groupstest;

namespace {

// Drives the tracker's static image functions on small hand-built textures and compares the
// results with worked-out values. The functions share one delta buffer layout, a byte per cell at
// index y * kW + x: a changed cell is set to the value passed in, here 30, an unchanged one drops
// by one per call, and noise clearing and the debug picture then read those same bytes. The
// fixture supplies the textures, while the noise tests need only a buffer and do without it. The
// exercise and its pose are static tracker state, set by the colour limits test before each call.
class DeltaImages : public ImagesTest {};

// ---- Reductions --------------------------------------------------------------------------------

TEST_F(DeltaImages, NearestSampleTakesEveryStepthPixelOfTheSourceOrOfTheGivenPixels) {
    // Two source sizes give two steps: 320 / 80 = 4 and 160 / 80 = 2, so a step fixed for one
    // camera size would fail on the other.
    for (int size : {320, 160}) {
        CTex* src = Image(size, size * 3 / 4);
        CTex* dst = Image();
        for (int y = 0; y < src->usHeight(); ++y)
            for (int x = 0; x < src->usWidth(); ++x) {
                uint8_t* p = Px(src, x, y);
                // Each pixel carries its own coordinates, so the copy shows where it was sampled
                // from. Values wrap at 256, for example column 72 at step 4 comes from x = 288 and
                // reads 32; the check wraps the same way.
                p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7, p[3] = 99;
            }
        CTracker::CopyToOperationImage(src, dst, true, true, nullptr);
        const int step = size / kW;
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 9) {
                const uint8_t* p = Px(dst, x, y);
                EXPECT_EQ(p[0], static_cast<uint8_t>(x * step)) << size;
                EXPECT_EQ(p[1], static_cast<uint8_t>(y * step)) << size;
                EXPECT_EQ(p[3], 99) << "whole pixels are copied";
            }
        // A pixel buffer given instead of the texture's image.
        std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 3 / 4 * 4, 0);
        // Only the first channel is set. The texture still holds the coordinate pattern, with a
        // nonzero y in the second channel at the sampled pixel, so 200 together with 0 can come
        // only from the buffer.
        for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 200;
        CTracker::CopyToOperationImage(src, dst, true, true, pixels.data());
        EXPECT_EQ(Px(dst, 79, 59)[0], 200);
        EXPECT_EQ(Px(dst, 79, 59)[1], 0);
    }
}

// Each output channel is the sum over a 4 x 4 block shifted right by 4, which is the mean rounded
// down. Red 0 to 15 sums to 120 and gives 7, green gives 4080 >> 4 = 255 without overflowing, and
// a single blue 16 gives 1. Alpha is not averaged: the source leaves it at 0 and the result still
// has 255, even in a block that is wholly black.
TEST_F(DeltaImages, BoxReductionSumsSixteenPixelsShiftedByFourWithAnOpaqueAlpha) {
    CTex* camera = Image(320, 240);
    CTex* dst = Image();
    std::vector<uint8_t> frame(320 * 240 * 4, 0);
    // Block (1, 2): R 0..15, G 255 everywhere, B 16 in one pixel; alpha left at 0.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Block (1, 2) begins at source pixel (4, 8), four pixels per block in each direction,
            // with four bytes per pixel.
            uint8_t* p = &frame[4 * ((8 + j) * 320 + 4 + i)];
            p[0] = static_cast<uint8_t>(4 * j + i);
            p[1] = 255;
        }
    frame[4 * (8 * 320 + 4) + 2] = 16;
    CTracker::CopyToOperationImage2(camera, dst, true, true, frame.data());
    const uint8_t* p = Px(dst, 1, 2);
    EXPECT_EQ(p[0], 120 >> 4);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(Px(dst, 0, 0)[0], 0);
    EXPECT_EQ(Px(dst, 0, 0)[3], 255);
    // The texture's own image without a pixel buffer.
    Fill(camera, 33, 66, 99);
    CTracker::CopyToOperationImage2(camera, dst, true, true, nullptr);
    EXPECT_EQ(Px(dst, 79, 59)[0], 33);
    EXPECT_EQ(Px(dst, 79, 59)[2], 99);
}

// Wrong size, wrong pixel format and a null texture are each tried as source or destination, and a
// null delta buffer once. The calls must return without writing, which is seen from the good image
// keeping its first value of 1 and the delta buffer staying empty.
TEST_F(DeltaImages, ImagesThatDoNotFitAreLeftAlone) {
    CTex* good = Image();
    CTex* camera = Image(320, 240);
    Fill(good, 1, 2, 3);
    Fill(camera, 50, 50, 50);
    CTex* small = Image(40, 30);
    CTex* gray = Image(kW, kH, TEX_PF_GRAY8);
    std::vector<uint8_t> delta = Empty();
    // The cast is needed because a braced list in a range loop must have a single element type,
    // and a bare nullptr has another.
    for (CTex* bad : {small, gray, static_cast<CTex*>(nullptr)}) {
        CTracker::CopyToOperationImage(camera, bad, true, true, nullptr);
        CTracker::CopyToOperationImage2(bad, good, true, true, nullptr);
        CTracker::CopyToPreviousOperation(bad, good);
        CTracker::ComputeDeltaBuffer(30, 25, bad, good, delta.data(), true);
        CTracker::ComputeDeltaBufferSobel(30, 25, good, bad, delta.data(), true);
        CTracker::ComputeDeltaImage(0, 30, delta.data(), bad);
    }
    CTracker::ComputeDeltaBuffer(30, 25, good, camera, nullptr, true);
    EXPECT_EQ(Px(good, 0, 0)[0], 1);
    EXPECT_EQ(delta, Empty());
    // This call does overwrite the good image, so it has to come after the check that the rejected
    // calls left it alone.
    CTracker::CopyToPreviousOperation(camera, good);  // a larger image gives its top left 80 x 60
    EXPECT_EQ(Px(good, 79, 59)[0], 50);
}

// ---- Colour delta ------------------------------------------------------------------------------

TEST_F(DeltaImages, ColourChangeByChannelSpreadAndSumWithLooserLowRowsForExercisesNotDoneSitting) {
    static int s_pose = 4;
    // A lambda without captures converts to a plain function pointer, which is why the pose lives
    // in a static variable the table loop can change.
    CTracker::m_pfiExercisePose = [](const CExercise*) { return s_pose; };
    // This points at an int, so it may be tested for null and handed to the pose function, which
    // ignores it, but must never be read as an exercise.
    CExercise* exercise = reinterpret_cast<CExercise*>(&s_pose);  // only its pose is asked for
    // A cell changes when the spread (largest minus smallest channel difference) or the sum of the
    // differences passes its limit. A step of 30 in all channels has spread 0 but sum 90: too much
    // for the upper rows, yet under the 150 allowed in the low rows while standing. Sitting, or
    // having no exercise, applies the strict limits everywhere.
    const struct {
        const char* what;
        int dr, dg, db;
        bool exercise;
        int pose;
        bool upperChanged, lowerChanged;
    } cases[] = {
        {"a brightness step of 30, standing", 30, 30, 30, true, 4, true, false},
        {"a brightness step of 30, sitting", 30, 30, 30, true, 1, true, true},
        {"a brightness step of 30, no exercise", 30, 30, 30, false, 4, true, true},
        {"spread 25", 25, 0, 0, true, 4, false, false},
        {"spread 26", 26, 0, 0, true, 4, true, false},
        {"sum 78", 26, 26, 26, true, 4, false, false},
        {"sum 81", 27, 27, 27, true, 4, true, false},
        {"spread 46 low", 46, 0, 0, true, 4, true, true},
        {"sum 150 low", 50, 50, 50, true, 4, true, false},
        {"sum 151 low", 51, 50, 50, true, 4, true, true},
    };
    for (const auto& c : cases) {
        s_pose = c.pose;
        CTracker::m_poExercise = c.exercise ? exercise : nullptr;
        CTex* previous = Image();
        CTex* current = Image();
        Fill(previous, 100, 100, 100);
        // Green goes down while red and blue go up, so the differences must be taken as absolute
        // values; signed ones would partly cancel in the sum.
        Fill(current, static_cast<uint8_t>(100 + c.dr), static_cast<uint8_t>(100 - c.dg),
             static_cast<uint8_t>(100 + c.db));
        std::vector<uint8_t> delta = Empty();
        CTracker::ComputeDeltaBuffer(30, 25, current, previous, delta.data(), true);
        // Rows 45 and 46 lie on either side of the border between strict and looser limits, and 0
        // and 59 are the outermost rows.
        for (int y : {0, 45}) EXPECT_EQ(delta[y * kW + 10], c.upperChanged ? 30 : 0) << c.what << ", row " << y;
        for (int y : {46, 59}) EXPECT_EQ(delta[y * kW + 79], c.lowerChanged ? 30 : 0) << c.what << ", row " << y;
    }
}

// The changed cell starts at 1 and jumps to 30 rather than counting down, while cell 0 goes from 3
// to 2. Four calls with identical pictures then take cell 0 through 1, 0, 0, 0, where a byte that
// did not stop would wrap to 255, and the changed cell from 30 to 26.
TEST_F(DeltaImages, UnchangedCellsCountDownToZeroAndStopAndChangedOnesTakeTheValue) {
    CTex* a = Image();
    CTex* b = Image();
    Fill(a, 10, 10, 10);
    Fill(b, 10, 10, 10);
    Px(b, 5, 5)[0] = 200;
    std::vector<uint8_t> delta = Empty();
    delta[0] = 3;
    delta[5 * kW + 5] = 1;
    CTracker::ComputeDeltaBuffer(30, 25, b, a, delta.data(), true);
    EXPECT_EQ(delta[5 * kW + 5], 30);
    EXPECT_EQ(delta[0], 2);
    const uint8_t expected[] = {1, 0, 0, 0};
    for (uint8_t e : expected) {
        // A source that stopped: the same picture again and again.
        CTracker::ComputeDeltaBuffer(30, 25, a, a, delta.data(), true);
        EXPECT_EQ(delta[0], e);
    }
    EXPECT_EQ(delta[5 * kW + 5], 26);
}

// ---- Edge delta --------------------------------------------------------------------------------

TEST_F(DeltaImages, EdgeChangeScoresAtLeast33) {
    const struct {
        const char* what;
        int step;
        bool moves;
        bool changed;
    } cases[] = {
        {"an edge of 17 moving one pixel (score 34)", 17, true, true},
        {"an edge of 16 moving one pixel (score 32)", 16, true, false},
        {"a still edge of 200", 200, false, false},
    };
    for (const auto& c : cases) {
        CTex* previous = Image();
        CTex* current = Image();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The edge moves from column 21 to 20, so cell 19 sees it arrive on its right
                // side. Both diagonals of its 2 x 2 square change by the step, giving 17 + 17 = 34
                // or 16 + 16 = 32 around the limit of 33. An edge that stays put cancels out
                // however strong it is.
                Px(previous, x, y)[1] = x >= 21 ? static_cast<uint8_t>(c.step) : 0;
                Px(current, x, y)[1] = x >= (c.moves ? 20 : 21) ? static_cast<uint8_t>(c.step) : 0;
            }
        std::vector<uint8_t> delta = Empty();
        CTracker::ComputeDeltaBufferSobel(30, 25, current, previous, delta.data(), true);
        EXPECT_EQ(delta[30 * kW + 19], c.changed ? 30 : 0) << c.what;
        EXPECT_EQ(delta[30 * kW + 40], 0) << c.what;
    }
    // One pixel brightened by k scores k at the cell above and left of it.
    for (int k : {32, 33}) {
        CTex* previous = Image();
        CTex* current = Image();
        // Seen from cell (40, 30) this pixel is the lower right corner, so only one diagonal
        // changes and the score is k itself.
        Px(current, 41, 31)[2] = static_cast<uint8_t>(k);
        std::vector<uint8_t> delta = Empty();
        CTracker::ComputeDeltaBufferSobel(30, 25, current, previous, delta.data(), true);
        EXPECT_EQ(delta[30 * kW + 40], k >= 33 ? 30 : 0) << k;
    }
}

TEST_F(DeltaImages, BothDeltasMatchTheirCellByCellRulesOnEveryKindOfPicture) {
    // Cells go four at a time where the instruction set allows: each must still follow its own
    // rule, whatever the alpha holds, at the limits and at the ends of the range, and count down
    // from any value.
    enum Kind { kAny, kEnds, kNearLimits, kSmallSteps };
    // Random bytes, pure 0 or 255, pairs at most 30 apart, and values from 100 to 119. In the last
    // kind the colour differences stay within 19 each, so no cell passes the colour limits, while
    // edge scores can still reach 76.
    for (Kind kind : {kAny, kEnds, kNearLimits, kSmallSteps}) {
        std::mt19937 rng(11 + kind);
        CTex* current = Image();
        CTex* previous = Image();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 4; ++c) {
                    // One random number feeds both pictures, and alpha is filled as well although
                    // the expected values use only three channels, so an alpha that leaked into a
                    // result would show up.
                    const uint32_t r = rng();
                    uint8_t a = static_cast<uint8_t>(r), b = static_cast<uint8_t>(r >> 8);
                    if (kind == kEnds) a = r & 1 ? 255 : 0, b = r & 2 ? 255 : 0;
                    if (kind == kNearLimits) b = static_cast<uint8_t>(std::clamp<int>(a + static_cast<int>(r >> 8) % 61 - 30, 0, 255));
                    if (kind == kSmallSteps) a = static_cast<uint8_t>(100 + (r >> 4) % 20), b = static_cast<uint8_t>(100 + (r >> 12) % 20);
                    Px(current, x, y)[c] = a;
                    Px(previous, x, y)[c] = b;
                }
        std::vector<uint8_t> start(CTracker::OPERATION_CELLS);
        // Starting ages run from 0 to 39 with at least a quarter or so at zero, so some lie above
        // the 30 written on a change. An unchanged 39 must become 38, not be cut to 30.
        for (uint8_t& v : start) v = static_cast<uint8_t>(rng() % 4 ? rng() % 40 : 0);
        // The ageing rule shared by both deltas: changed gives 30, otherwise one less, and zero
        // stays zero.
        auto aged = [](uint8_t cell, bool changed) { return changed ? uint8_t{30} : cell ? uint8_t(cell - 1) : uint8_t{0}; };
        // The colour delta, no exercise given: the strict limits on every row.
        std::vector<uint8_t> delta = start, expected = start;
        CTracker::ComputeDeltaBuffer(30, 25, current, previous, delta.data(), true);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                int d[3];
                for (int c = 0; c < 3; ++c) d[c] = std::abs(Px(current, x, y)[c] - Px(previous, x, y)[c]);
                const int spread = std::max({d[0], d[1], d[2]}) - std::min({d[0], d[1], d[2]});
                // Both limits are inclusive, so a cell exactly at a limit still counts as
                // unchanged.
                const bool unchanged = spread <= CTracker::COLOUR_SPREAD_LIMIT && d[0] + d[1] + d[2] <= CTracker::COLOUR_SUM_LIMIT;
                expected[y * kW + x] = aged(start[y * kW + x], !unchanged);
            }
        EXPECT_EQ(delta, expected) << "colour delta, kind " << kind;
        // The edge delta: the last row and column keep their values.
        delta = start, expected = start;
        CTracker::ComputeDeltaBufferSobel(30, 25, current, previous, delta.data(), true);
        for (int y = 0; y + 1 < kH; ++y)
            for (int x = 0; x + 1 < kW; ++x) {
                // The score is the highest of the three channels, not their sum. Each channel
                // compares the two diagonals of a 2 x 2 square between the pictures, so a
                // brightness shift equal in all four pixels cancels out.
                int score = 0;
                for (int c = 0; c < 3; ++c) {
                    auto at = [&](CTex* t, int i, int j) { return static_cast<int>(Px(t, x + i, y + j)[c]); };
                    const int d1 = (at(current, 0, 1) - at(current, 1, 0)) - (at(previous, 0, 1) - at(previous, 1, 0));
                    const int d2 = (at(current, 1, 1) - at(current, 0, 0)) - (at(previous, 1, 1) - at(previous, 0, 0));
                    score = std::max(score, std::abs(d1) + std::abs(d2));
                }
                expected[y * kW + x] = aged(start[y * kW + x], score >= CTracker::EDGE_SCORE_LIMIT);
            }
        EXPECT_EQ(delta, expected) << "edge delta, kind " << kind;
    }
}

// Border cells have no neighbour to the right or below for the 2 x 2 square, so they are neither
// set nor aged. Starting at 9 tells the cases apart: an aged cell would read 8 and a changed one
// 30. The final count, over 4194 of 4661 inner cells, shows that the function did run over the
// rest.
TEST_F(DeltaImages, TheLastRowAndColumnNeverChange) {
    CTex* previous = Image();
    CTex* current = Image();
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) Px(current, x, y)[c] = static_cast<uint8_t>(rng());
    std::vector<uint8_t> delta(CTracker::OPERATION_CELLS, 9);
    CTracker::ComputeDeltaBufferSobel(30, 25, current, previous, delta.data(), true);
    for (int y = 0; y < kH; ++y) EXPECT_EQ(delta[y * kW + 79], 9) << y;
    for (int x = 0; x < kW; ++x) EXPECT_EQ(delta[59 * kW + x], 9) << x;
    int changed = 0;
    for (int y = 0; y < 59; ++y)
        for (int x = 0; x < 79; ++x) changed += delta[y * kW + x] == 30;
    EXPECT_GT(changed, 79 * 59 * 9 / 10);
}

// ---- Noise -------------------------------------------------------------------------------------

TEST(DeltaNoise, LoneCellsGoAndBlobsStay) {
    // Radius 2 means a 5 x 5 window, and the count includes the cell itself, which is why a lone
    // cell survives a minimum of 1. A 2 x 2 blob has only 4 cells and falls short of 5, while the
    // 3 x 2 blob has 6, all within reach of one another. In the corners the window must stop at
    // the image edge.
    const struct {
        const char* what;
        int x, y, w, h, radius, minCount;
        bool kept;
    } cases[] = {
        {"a lone cell", 40, 30, 1, 1, 2, 5, false},
        {"a 3 x 3 blob", 40, 30, 3, 3, 2, 5, true},
        {"a 2 x 2 blob", 40, 30, 2, 2, 2, 5, false},
        {"a 3 x 2 blob in the corner (window clipped)", 77, 58, 3, 2, 2, 5, true},
        {"a 2 x 2 blob in the corner", 0, 0, 2, 2, 2, 5, false},
        {"a lone cell, at least 1", 40, 30, 1, 1, 2, 1, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> delta = Empty();
        Block(delta, c.x, c.y, c.w, c.h);
        std::vector<uint8_t> expected = c.kept ? delta : Empty();
        CTracker::ClearNoise(delta.data(), c.radius, c.minCount);
        EXPECT_EQ(delta, expected) << c.what;
    }
}

// Clearing works in place, so results depend on what was removed before. In the bare row the end
// cell sees 2 and goes, leaving the middle with 2 and then the last with 1. With the two extra
// cells the ends count 3 and the middle 5, so nothing starts the chain. Counting from an untouched
// copy would keep the middle cell in the first half.
TEST(DeltaNoise, ACellClearedEarlierNoLongerCountsForLaterOnes) {
    // Three cells in a row, radius 1, at least 3: the middle one sees 3 only before the first
    // is cleared.
    std::vector<uint8_t> delta = Empty();
    Block(delta, 10, 10, 3, 1);
    CTracker::ClearNoise(delta.data(), 1, 3);
    EXPECT_EQ(delta, Empty());
    // The same cells with one under each end: every cell sees 3 at its turn.
    Block(delta, 10, 10, 3, 1);
    Block(delta, 10, 11, 1, 1);
    Block(delta, 12, 11, 1, 1);
    const std::vector<uint8_t> kept = delta;
    CTracker::ClearNoise(delta.data(), 1, 3);
    EXPECT_EQ(delta, kept);
}

// ---- Debug picture -----------------------------------------------------------------------------

TEST_F(DeltaImages, DebugPictureIsRedWithTheAgeAsAlpha) {
    // Red is 255 for any nonzero cell and alpha is the position between low and high, clamped at
    // both ends: 15 in 0..30 gives 127.5, cut to 127, and 40 gives 255. Value 5 lies under a low
    // of 10, so it is red but fully transparent. The last two rows have an empty and a reversed
    // range, which must still give a definite alpha: 255 above low, 0 at low.
    const struct {
        uint8_t value, low, high;
        uint8_t r, alpha;
    } cases[] = {
        {0, 0, 30, 0, 0}, {30, 0, 30, 255, 255}, {15, 0, 30, 255, 127}, {40, 0, 30, 255, 255},
        {5, 10, 30, 255, 0}, {11, 10, 10, 255, 255}, {10, 10, 5, 255, 0},
    };
    CTex* out = Image();
    for (const auto& c : cases) {
        std::vector<uint8_t> delta = Empty();
        // Index 17 is column 17 of row 0, and the untouched cell 0 must stay transparent.
        delta[17] = c.value;
        CTracker::ComputeDeltaImage(c.low, c.high, delta.data(), out);
        const uint8_t* p = Px(out, 17, 0);
        EXPECT_EQ(p[0], c.r) << int(c.value) << " in " << int(c.low) << ".." << int(c.high);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], c.alpha) << int(c.value) << " in " << int(c.low) << ".." << int(c.high);
        EXPECT_EQ(Px(out, 0, 0)[3], 0);
    }
}

}  // namespace
