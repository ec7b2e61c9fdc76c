// Volume conversions and fade curves, against the decibel formulas computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sound/engine/data/sndvolume.h"

namespace {

// Checks the engine's decibel conversions and fade curves against values computed with
// floating-point formulas or pinned as constants. Levels are 16.16 decibels and linear volumes are
// 16.16 percentages, so 100 % is 6553600. The tests go from the segment tables to the conversions
// that read them, then to the fade curve tables and the functions that pick and blend their
// entries. They share no state and need no fixture, so they can run in any order.
constexpr SndReal Db(double dDb) { return static_cast<SndReal>(dDb * 65536.0); }
double ToDb(SndReal r) { return r / 65536.0; }
// The exact dB of a 16.16 percentage.
double ExactDb(double dPercent) { return 20.0 * std::log10(dPercent / 6553600.0); }

// A segment is a straight line, slope times input plus intercept. From dB to linear the slope is
// per decibel and 0 dB is 16777216. Segments are 0.734375 dB wide and meet at their ends: at
// -0.734375 dB, row 0 gives 16777216 - 1852147 * 0.734375, about 15417046, and row 1 gives the
// same to within one unit.
TEST(SndVolumeTables, PinnedRowsAreTheEnginesOwn) {
    const struct {
        int k;
        int32_t slope, intercept;
    } db2lin[] = {{0, 1852147, 16777216}, {1, 1701990, 16666944}, {2, 1564004, 16464278}, {124, 51, 5181},
                  {125, 47, 4806},        {126, 0, 0},             {127, 0, 0}};
    for (const auto& r : db2lin) {
        EXPECT_EQ(SND_fn_pstGetDb2LinearSegments()[r.k].lSlope, r.slope) << "dB to linear, segment " << r.k;
        EXPECT_EQ(SND_fn_pstGetDb2LinearSegments()[r.k].lIntercept, r.intercept) << "dB to linear, segment " << r.k;
    }
    // Here the slope is per percent and the result is 16.16 dB. At 100 %, row 0 gives 5936 * 100 -
    // 593641 = -41, which is -0.0006 dB.
    const struct {
        int k;
        int32_t start, slope, intercept;
    } lin2db[] = {{0, 6553600, 5936, -593641}, {1, 6022283, 6460, -641768}, {126, 154, 252204373, -6659912},
                  {127, 142, 274481152, -6708180}};
    for (const auto& r : lin2db) {
        EXPECT_EQ(SND_fn_plGetLinear2DbStartPoints()[r.k], r.start) << "linear to dB, segment " << r.k;
        EXPECT_EQ(SND_fn_pstGetLinear2DbSegments()[r.k].lSlope, r.slope) << "linear to dB, segment " << r.k;
        EXPECT_EQ(SND_fn_pstGetLinear2DbSegments()[r.k].lIntercept, r.intercept) << "linear to dB, segment " << r.k;
    }
}

// Segment k starts k * 0.734375 dB below 100 %, so segment 1 starts at 6022283, or 91.9 %.
TEST(SndVolumeTables, StartPointsAreTheRoundedLevelsOfEachSegment) {
    const int32_t* t = SND_fn_plGetLinear2DbStartPoints();
    for (int k = 0; k < SND_C_NB_VOLUME_SEGMENTS; ++k) {
        if (k == 126) continue;  // the engine's 154 where the formula rounds to 155
        EXPECT_EQ(t[k], std::lround(6553600.0 * std::pow(10.0, -k * 0.734375 / 20.0))) << k;
    }
    // The starts must fall strictly: two equal ones would leave a segment that covers no value.
    for (int k = 1; k < SND_C_NB_VOLUME_SEGMENTS; ++k) EXPECT_LT(t[k], t[k - 1]) << k;
}

TEST(SndVolumeConversions, DecibelsToLinearStayWithinAThirdOfAPercentDownToMinusSixty) {
    double dWorst = 0;
    // A step of 97 is about 0.0015 dB, which puts some 496 samples in each segment and so tests
    // the middle of the chords, where they stray furthest, as well as their ends.
    for (SndReal r = 0; r >= Db(-60); r -= 97) {
        const double dExact = 16777216.0 * std::pow(10.0, ToDb(r) / 20.0);
        // At 25 bits the result is on the table's own scale, so no shift adds rounding to the
        // chord's error.
        const double dError = std::fabs(SND_fn_lConvertDb2LinearVolume(r, 25) - dExact) / dExact;
        if (dError > dWorst) dWorst = dError;
        ASSERT_LE(dError, 0.003) << ToDb(r) << " dB";
    }
    EXPECT_GT(dWorst, 0.0) << "the chords are not the curve itself";
}

TEST(SndVolumeConversions, LinearToDecibelsStaysWithinAHundredthOfADecibelOverTheTable) {
    const int32_t* t = SND_fn_plGetLinear2DbStartPoints();
    // Single steps at the low end, where one unit matters: from 142 to 143 the level already moves
    // by 0.06 dB. Higher up a stride of 37 is fine enough.
    for (int32_t v = t[127]; v <= t[0]; v += v < 20000 ? 1 : 37)
        ASSERT_NEAR(ToDb(SND_fn_rConvertLinearVolume2dB(v)), ExactDb(v), 0.01) << v;
    // The stride jumps over most segment starts, so they are checked on their own.
    for (int k = 0; k < SND_C_NB_VOLUME_SEGMENTS; ++k)
        ASSERT_NEAR(ToDb(SND_fn_rConvertLinearVolume2dB(t[k])), ExactDb(t[k]), 0.01) << "start of segment " << k;
}

TEST(SndVolumeConversions, LevelsOfTheEngine) {
    EXPECT_EQ(SND_fn_rConvertdB2LinearFractionnal(0), 65536);
    // The exact fraction is 0.5012. A chord lies above the convex curve between its ends, hence
    // the slightly larger 0.5014.
    EXPECT_NEAR(SND_fn_rConvertdB2LinearFractionnal(Db(-6)), 0.5014 * 65536, 0.0002 * 65536);
    EXPECT_EQ(SND_fn_rConvertdB2LinearFractionnal(Db(-100)), 0);
    // This is 126 * 0.734375 dB; rows 126 and 127 are zero, so silence begins here and not at -96
    // dB.
    EXPECT_EQ(SND_fn_rConvertdB2LinearFractionnal(Db(-92.53125)), 0) << "at the start of segment 126";
    // 1 + 6 * 1852147 / 16777216 = 1.66, where the true curve gives 1.995. Gains above 0 dB
    // therefore come out too low.
    EXPECT_NEAR(SND_fn_rConvertdB2LinearFractionnal(Db(6)), 1.66 * 65536, 0.01 * 65536) << "the first chord extrapolated";
    const struct {
        double db;
        int32_t value;
    } sixteenBits[] = {{0, 32768}, {-6, 16431}, {-20, 3278}, {-96, 0}};
    // With n bits, 0 dB is 2^(n-1), the table's 2^24 shifted right by 25 - n: 16 bits shift by 9
    // and give 32768.
    for (const auto& c : sixteenBits) EXPECT_EQ(SND_fn_lConvertDb2LinearVolume(Db(c.db), 16), c.value) << c.db << " dB";
    EXPECT_EQ(SND_fn_lConvertDb2LinearVolume(0, 17), 65536);
    EXPECT_EQ(SND_fn_lConvertDb2LinearVolume(0, 25), 16777216);
    EXPECT_EQ(SND_fn_lConvertDb2LinearVolume(0, 40), 16777216) << "no shift past the table's own scale";
    // -20 bits ask for a shift of 45, which C++ leaves undefined for a 32-bit value.
    EXPECT_EQ(SND_fn_lConvertDb2LinearVolume(0, -20), 0) << "a shift kept below 32";

    EXPECT_NEAR(ToDb(SND_fn_rConvertLinearVolume2dB(6553600)), 0.0, 0.001);
    // Zero and negative volumes have no logarithm, and 99 lies below the last segment's start of
    // 142. All get the -96 dB floor.
    const int32_t aFloor[] = {0, -1, -6553600, std::numeric_limits<int32_t>::min(), 99};
    for (int32_t v : aFloor) EXPECT_EQ(SND_fn_rConvertLinearVolume2dB(v), Db(-96)) << v;
    EXPECT_NEAR(ToDb(SND_fn_rConvertLinearVolume2dB(3276800)), -6.0206, 0.01);
    EXPECT_GT(SND_fn_rConvertLinearVolume2dB(13107200), Db(5.9)) << "above 100 % the first chord goes on";
}

// Covers the ten curves that have a formula; the two S-curves are pinned by rows in the next test.
// Rules using k + 1 start at 1/128 and reach exactly 0 dB at entry 127. Those using k / 128 start
// at zero and end just short of 0 dB: the last EXP9 entry is about -0.1 dB.
TEST(SndFadeCurves, EntriesFollowTheirRules) {
    const struct {
        _SND_tdeFadeType curve;
        double (*rule)(int);
    } rules[] = {
        {SND_E_FADE_LINEAR, [](int k) { return 20.0 * std::log10((k + 1) / 128.0); }},
        {SND_E_FADE_LOG, [](int k) { return -95.25 + 0.75 * k; }},
        {SND_E_FADE_EXP9, [](int k) { return 1.5 * 20.0 * std::log10(k / 128.0); }},
        {SND_E_FADE_EXP12, [](int k) { return 2.0 * 20.0 * std::log10(k / 128.0); }},
        {SND_E_FADE_EXP18, [](int k) { return std::max(-96.0, 3.0 * 20.0 * std::log10((k + 1) / 128.0)); }},
        {SND_E_FADE_EXP3, [](int k) { return 0.5 * 20.0 * std::log10(k / 128.0); }},
        {SND_E_FADE_EXP4, [](int k) { return 0.665 * 20.0 * std::log10(k / 128.0); }},
        {SND_E_FADE_EXP5, [](int k) { return 0.831 * 20.0 * std::log10(k / 128.0); }},
        {SND_E_FADE_INV_S_CURVE1, [](int k) { return 20.0 * std::log10(0.5 + 4.0 * std::pow(k / 128.0 - 0.5, 3)); }},
        {SND_E_FADE_INV_S_CURVE2, [](int k) { return 20.0 * std::log10(0.5 + 16.0 * std::pow(k / 128.0 - 0.5, 5)); }},
    };
    for (const auto& r : rules) {
        const SndReal* prCurve = SND_fn_prGetFadeCurve(r.curve);
        ASSERT_NE(prCurve, nullptr);
        // For the other curves the rule takes the logarithm of zero at entry 0, as 0.5 + 4 *
        // (-0.5)^3 = 0 shows for the first inverse S-curve. That is minus infinity, which lround
        // cannot convert, so -96 dB is expected instead.
        const bool bFromZero = r.curve != SND_E_FADE_LINEAR && r.curve != SND_E_FADE_LOG && r.curve != SND_E_FADE_EXP18;
        for (int k = 0; k < SND_C_NB_FADE_STEPS; ++k) {
            const double dExpected = k == 0 && bFromZero ? -96.0 : r.rule(k);
            EXPECT_NEAR(prCurve[k], std::lround(dExpected * 65536.0), 1) << g_a_szFadeTypeNames[r.curve] << " entry " << k;
        }
    }
    EXPECT_EQ(SND_fn_prGetFadeCurve(SND_E_FADE_LINEAR)[127], 0);
    // Entry 2 works out at 60 * log10(3/128) = -97.8 dB and is raised to the floor; entry 3 is the
    // first above it, at -90.3 dB.
    EXPECT_EQ(SND_fn_prGetFadeCurve(SND_E_FADE_EXP18)[2], Db(-96));
    EXPECT_GT(SND_fn_prGetFadeCurve(SND_E_FADE_EXP18)[3], Db(-96));
}

TEST(SndFadeCurves, SCurvesPassThroughTheirRowsAndRiseSmoothly) {
    const struct {
        _SND_tdeFadeType curve;
        int entry;
        double db;
    } rows[] = {
        {SND_E_FADE_S_CURVE1, 0, -96},      {SND_E_FADE_S_CURVE1, 1, -57.492},  {SND_E_FADE_S_CURVE1, 4, -44.485},
        {SND_E_FADE_S_CURVE1, 8, -37.152},  {SND_E_FADE_S_CURVE1, 16, -28.546}, {SND_E_FADE_S_CURVE1, 24, -22.587},
        {SND_E_FADE_S_CURVE1, 32, -17.869}, {SND_E_FADE_S_CURVE1, 40, -13.981}, {SND_E_FADE_S_CURVE1, 48, -10.750},
        {SND_E_FADE_S_CURVE1, 56, -8.081},  {SND_E_FADE_S_CURVE1, 64, -5.909},  {SND_E_FADE_S_CURVE1, 72, -4.181},
        {SND_E_FADE_S_CURVE1, 80, -2.843},  {SND_E_FADE_S_CURVE1, 88, -1.842},  {SND_E_FADE_S_CURVE1, 96, -1.123},
        {SND_E_FADE_S_CURVE1, 104, -0.630}, {SND_E_FADE_S_CURVE1, 112, -0.310}, {SND_E_FADE_S_CURVE1, 120, -0.113},
        {SND_E_FADE_S_CURVE1, 127, -0.011}, {SND_E_FADE_S_CURVE2, 0, -96},      {SND_E_FADE_S_CURVE2, 1, -65.624},
        {SND_E_FADE_S_CURVE2, 4, -52.063},  {SND_E_FADE_S_CURVE2, 8, -44.040},  {SND_E_FADE_S_CURVE2, 16, -34.041},
        {SND_E_FADE_S_CURVE2, 24, -26.743}, {SND_E_FADE_S_CURVE2, 32, -20.808}, {SND_E_FADE_S_CURVE2, 40, -15.878},
        {SND_E_FADE_S_CURVE2, 48, -11.803}, {SND_E_FADE_S_CURVE2, 56, -8.495},  {SND_E_FADE_S_CURVE2, 64, -5.880},
        {SND_E_FADE_S_CURVE2, 72, -3.886},  {SND_E_FADE_S_CURVE2, 80, -2.430},  {SND_E_FADE_S_CURVE2, 88, -1.422},
        {SND_E_FADE_S_CURVE2, 96, -0.769},  {SND_E_FADE_S_CURVE2, 104, -0.376}, {SND_E_FADE_S_CURVE2, 112, -0.158},
        {SND_E_FADE_S_CURVE2, 120, -0.049}, {SND_E_FADE_S_CURVE2, 127, -0.004},
    };
    // Exact equality: a listed entry is the three-decimal level rounded to 16.16, so -57.492 dB
    // must be -3767796.
    for (const auto& r : rows)
        EXPECT_EQ(SND_fn_prGetFadeCurve(r.curve)[r.entry], std::lround(r.db * 65536.0))
            << g_a_szFadeTypeNames[r.curve] << " entry " << r.entry;
    for (_SND_tdeFadeType e : {SND_E_FADE_S_CURVE1, SND_E_FADE_S_CURVE2}) {
        const SndReal* c = SND_fn_prGetFadeCurve(e);
        for (int k = 1; k < SND_C_NB_FADE_STEPS; ++k) {
            // Strictly rising, so no two neighbouring entries may be equal.
            EXPECT_GT(c[k], c[k - 1]) << g_a_szFadeTypeNames[e] << " entry " << k;
            // A smooth curve: no step between rows grows by more than the larger of its neighbours.
            if (k >= 2 && k + 1 < SND_C_NB_FADE_STEPS) {
                // The slack is 0.05 dB. The first and last steps are left out because each has
                // only one neighbour.
                EXPECT_LE(c[k] - c[k - 1], std::max(c[k - 1] - c[k - 2], c[k + 1] - c[k]) + 0.05 * 65536)
                    << g_a_szFadeTypeNames[e] << " entry " << k;
            }
        }
    }
}

TEST(SndFadeCurves, PositionsPickAClampedEntryAndUnknownCurvesAreSilent) {
    EXPECT_EQ(fn_rGetVolFadeAttenuation(65536, SND_E_FADE_LINEAR), 0) << "entry 127";
    EXPECT_EQ(fn_rGetVolFadeAttenuation(0, SND_E_FADE_EXP9), Db(-96));
    const SndReal* prLog = SND_fn_prGetFadeCurve(SND_E_FADE_LOG);
    // The entry is position / 512 held within 0 to 127: 511 gives 0, 512 gives 1, and 65536 would
    // give 128 but is held at 127. The LOG curve rises by 0.75 dB per entry, so a wrong entry
    // cannot pass by chance.
    const struct {
        int32_t position;
        int entry;
    } cases[] = {{0, 0},           {511, 0},   {512, 1}, {32768, 64}, {65535, 127}, {65536, 127},
                 {0x7FFFFFFF, 127}, {-1, 0}, {std::numeric_limits<int32_t>::min(), 0}};
    for (const auto& c : cases) EXPECT_EQ(fn_rGetVolFadeAttenuation(c.position, SND_E_FADE_LOG), prLog[c.entry]) << c.position;
    // 12 is the first value past the last curve. The attenuation falls back to the floor, but the
    // table lookup returns null, which a caller has to check.
    for (int32_t curve : {12, -1, 1000, std::numeric_limits<int32_t>::min()}) {
        EXPECT_EQ(fn_rGetVolFadeAttenuation(32768, static_cast<_SND_tdeFadeType>(curve)), Db(-96)) << curve;
        EXPECT_EQ(SND_fn_prGetFadeCurve(static_cast<_SND_tdeFadeType>(curve)), nullptr) << curve;
    }
    EXPECT_STREQ(g_a_szFadeTypeNames[0], "Linear");
    EXPECT_STREQ(g_a_szFadeTypeNames[11], "Inv-S-Curve2");
}

TEST(SndFadeCurves, AFadeBetweenTwoLevelsStartsAtOneAndEndsAtTheOther) {
    // The blend is made on linear amplitudes, low + u * (high - low), with u the curve's entry as
    // a fraction. Falling from 0 to -20 dB, the LINEAR curve ends at u = 1/128: 0.1 + 0.9 / 128 =
    // 0.107, or -19.41 dB. A fade may therefore stop slightly short of its target.
    const struct {
        _SND_tdeFadeType curve;
        double from, to;
        int32_t position;
        double expected, tolerance;
    } cases[] = {
        {SND_E_FADE_LINEAR, -96, 0, 32768, -5.89, 0.05},  // u = 65/128: about -6 dB half way up
        {SND_E_FADE_LINEAR, 0, -96, 32768, -5.89, 0.05},  // and half way down
        {SND_E_FADE_LINEAR, -20, 0, 65536, 0, 0.01},
        {SND_E_FADE_LINEAR, 0, -20, 0, 0, 0.01},          // falling reads the curve backwards
        {SND_E_FADE_LINEAR, 0, -20, 65536, -19.41, 0.05},  // the curve's first entry is -42 dB, not silence
        {SND_E_FADE_EXP9, -20, -6, 0, -20, 0.05},         // its first entry is silence
        {SND_E_FADE_EXP9, -20, -6, 65536, -6.08, 0.05},   // its last is -0.1 dB, not 0
        {SND_E_FADE_LOG, -40, -10, 65536, -10, 0.05},
        {SND_E_FADE_LOG, -12, 0, -5000, -12, 0.05},       // before the start
        {SND_E_FADE_S_CURVE1, -96, 0, 32768, -5.909, 0.05},
        {static_cast<_SND_tdeFadeType>(12), -10, 0, 32768, -10, 0.05},  // no curve: stays at the start
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ToDb(fn_rGetVolFadeAttenuationFromTo(c.position, c.curve, Db(c.from), Db(c.to))), c.expected, c.tolerance)
            << c.curve << " from " << c.from << " to " << c.to << " at " << c.position;
}

TEST(SndFadeCurves, EqualLevelsGiveThatLevelAnywhere) {
    const int32_t positions[] = {std::numeric_limits<int32_t>::min(), -1, 0, 12345, 65536, 0x7FFFFFFF};
    // -200 and 12 dB lie outside the tables' range and must still come back bit for bit, as they
    // would not after a trip through linear volume. Unknown curves and positions outside the fade
    // must not matter either.
    const SndReal levels[] = {0, Db(-6), Db(-96), Db(-200), Db(12)};
    for (int32_t curve = -1; curve <= 12; ++curve)
        for (int32_t position : positions)
            for (SndReal level : levels)
                EXPECT_EQ(fn_rGetVolFadeAttenuationFromTo(position, static_cast<_SND_tdeFadeType>(curve), level, level), level)
                    << curve << " at " << position;
}

TEST(SndFadeCurves, FadesMoveOneWayOnly) {
    for (int32_t curve = 0; curve < SND_C_NB_FADE_TYPES; ++curve) {
        // Starting from the extremes lets the first comparison pass whatever the level is.
        SndReal rPrevUp = std::numeric_limits<SndReal>::min(), rPrevDown = std::numeric_limits<SndReal>::max();
        // 256 is half an entry, so neighbouring positions often share one; the comparisons below
        // therefore allow equal levels.
        for (int32_t position = 0; position <= 65536; position += 256) {
            const SndReal rUp = fn_rGetVolFadeAttenuationFromTo(position, static_cast<_SND_tdeFadeType>(curve), Db(-40), 0);
            const SndReal rDown = fn_rGetVolFadeAttenuationFromTo(position, static_cast<_SND_tdeFadeType>(curve), 0, Db(-40));
            EXPECT_GE(rUp, rPrevUp) << g_a_szFadeTypeNames[curve] << " at " << position;
            EXPECT_LE(rDown, rPrevDown) << g_a_szFadeTypeNames[curve] << " at " << position;
            // 655 / 65536 is -40.005 dB, so the fade may start just under its nominal level.
            EXPECT_GE(rUp, Db(-40.02)) << "the 16.16 fraction of -40 dB is 655";
            // 64 units are about 0.001 dB, the rounding allowed above 0 dB.
            EXPECT_LE(rUp, 64);
            rPrevUp = rUp;
            rPrevDown = rDown;
        }
    }
}

}  // namespace
