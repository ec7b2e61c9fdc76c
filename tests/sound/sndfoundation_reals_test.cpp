// Engine reals, the fast maths and the engine's random values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sound/engine/data/sndreal.h"

namespace {

// Reals are signed 32-bit numbers with 16 bits of fraction: 65536 is 1.0, the lowest word is
// -32768.0 and the highest lies just under 32768.0.
constexpr SndReal kMin = std::numeric_limits<int32_t>::min();
constexpr SndReal kMax = std::numeric_limits<int32_t>::max();
// Lets negative expectations be written as their bit patterns, for example 0xFFFF8000 for -0.5.
constexpr SndReal R(uint32_t bits) { return static_cast<SndReal>(bits); }

TEST(SndReals, ProductsKeepTheSignAndTheQuickOneLosesTheLowBits) {
    // The full product keeps every bit until the final shift by 16. The quick one drops 8 bits of
    // each factor first: 0x1FF becomes 1 and 0x10000 becomes 256, giving 0x100 rather than 0x1FF.
    const struct {
        SndReal a, b, full, quick;
    } cases[] = {
        {-65536, 32768, -32768, -32768},     // -1.0 x 0.5
        {0x18000, 0x18000, 0x24000, 0x24000},  // 1.5 x 1.5
        {-0x18000, -0x10000, 0x18000, 0x18000},
        {3, 3, 0, 0},                           // below the precision
        {0x1FF, 0x10000, 0x1FF, 0x100},         // the quick product drops 0xFF
        {kMax, 0x10000, kMax, 0x7FFFFF00},
        {0x10000, -1, -1, -256},                // -1 >> 8 stays -1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SND_fn_rMulRealRealSnd(c.a, c.b), c.full) << c.a << " x " << c.b;
        EXPECT_EQ(SND_fn_rMulRealRealSnd(c.b, c.a), c.full) << c.b << " x " << c.a;
        EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(c.a, c.b), c.quick) << c.a << " x " << c.b;
    }
}

TEST(SndReals, QuotientsAreTruncatedSaturatedAndZeroOverZeroIsTheLowestWord) {
    // The quotient is a x 65536 / b cut towards zero: 1 / 3 is 21845.33 and gives 21845. What does
    // not fit, a division by zero included, goes to the limit with the sign of a, and 0 / 0 has
    // the lowest word to itself.
    const struct {
        SndReal a, b, quotient;
    } cases[] = {
        {0, 0, R(0x80000000)}, {1, 2, 32768}, {-3, 2, -98304}, {32767, 32767, 65536},
        {1, 3, 21845},         {1, 0, kMax},  {-1, 0, kMin},   {kMax, 1, kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(SND_fn_rDivRealRealSnd(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(SND_fn_rAbsRealSnd(-5), 5);
    // The opposite of the lowest word does not fit in 32 bits, so it stays negative: callers
    // cannot count on a result of zero or more.
    EXPECT_EQ(SND_fn_rAbsRealSnd(kMin), kMin);
}

TEST(SndReals, TwinWordsHoldTwoSignedEightEightNumbers) {
    // Each half is a signed number with 8 bits of fraction, widened by 8 bits: 0x0180 becomes
    // 0x18000, and 0xFF80, which is -128, becomes -32768.
    const struct {
        uint32_t twin, high, low;
    } cases[] = {
        {0x0180FF80, 0x00018000, 0xFFFF8000},  // 1.5 and -0.5
        {0x7FFF8000, 0x007FFF00, 0xFF800000},
        {0x00000000, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 1 makes the all-zero row prove that both outputs are written.
        SndReal high = 1, low = 1;
        SND_fn_vSndRealTwinToSndReal(static_cast<int32_t>(c.twin), &high, &low);
        EXPECT_EQ(high, R(c.high)) << std::hex << c.twin;
        EXPECT_EQ(low, R(c.low)) << std::hex << c.twin;
    }
    SndReal low = 0;
    // An output the caller does not want may be null, and the other is still filled.
    SND_fn_vSndRealTwinToSndReal(0x0180FF80, nullptr, &low);
    EXPECT_EQ(low, R(0xFFFF8000));
    SND_fn_vSndRealTwinToSndReal(0x0180FF80, nullptr, nullptr);
}

TEST(SndReals, TimesConvertBothWaysKeepingMinusOneAndMinusTwo) {
    // Times outside the range saturate: 1e10 gives the highest word, which reads back as 32768
    // because a float cannot hold 32767.99998. 0.00001 x 65536 is 0.66 and is cut to 0.
    const struct {
        float seconds;
        uint32_t real;
        float back;
    } cases[] = {
        {-1.0f, 0xFFFF0000, -1.0f}, {-2.0f, 0xFFFE0000, -2.0f}, {1.5f, 0x18000, 1.5f},
        {-0.5f, 0xFFFF8000, -0.5f}, {0.00001f, 0, 0.0f},         {1e10f, 0x7FFFFFFF, 32768.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SND_fn_rConvertFloatTimeToRealTime(c.seconds), R(c.real)) << c.seconds;
        EXPECT_FLOAT_EQ(SND_fn_fConvertRealTimeToFloatTime(R(c.real)), c.back) << c.seconds;
    }
    EXPECT_EQ(SND_fn_rConvertFloatTimeToRealTime(std::nanf("")), kMin);
}

TEST(SndReals, TheFastArcTangentGivesTheWholeDegreeBelowAsAFractionOfATurn) {
    // 1.0 is exactly 45 degrees and gives the degree below it, 44 / 360 = 0.1222, while 1.0001
    // gives 45 / 360 = 0.125. A tiny x still counts as one degree, 0.0028, and negative values
    // mirror the positive ones. Results carry four decimals, hence the 0.00006 added to the
    // tolerance below.
    const struct {
        float x, turn;
    } cases[] = {
        {1.0f, 0.1222f},  {0.5f, 0.0722f},  {2.0f, 0.175f},   {1e-9f, 0.0028f}, {100.0f, 0.2472f},
        {1e20f, 0.25f},   {-1.0f, -0.1222f}, {-1e-9f, -0.0028f}, {0.0f, 0.0f},     {1.0001f, 0.125f},
        {0.02f, 0.0028f}, {std::numeric_limits<float>::infinity(), 0.25f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SND_fn_fFastAtan(c.x), c.turn) << c.x;
    // Against the library's arc tangent: never more than a degree (and the rounding) away.
    for (float x = -50.0f; x <= 50.0f; x += 0.37f)
        EXPECT_NEAR(SND_fn_fFastAtan(x), std::atan(x) / (2.0 * M_PI), 1.0 / 360.0 + 0.00006) << x;
}

TEST(SndReals, VectorsGetAPseudoLengthAndADotProduct) {
    // The expected lengths are the largest component plus half of the other two, without signs: 4
    // + 3 / 2 = 5.5 for {3, 4, 0}, where the true length is 5.
    const struct {
        _SND_tdstVectorFloat v;
        float length;
    } cases[] = {
        {{3, 4, 0}, 5.5f}, {{-1, -1, -1}, 2.0f}, {{0, 0, -2}, 2.0f}, {{0, 0, 0}, 0.0f}, {{8, 0, 4}, 10.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SND_fn_fPseudoNormeVectorSnd(&c.v), c.length);
    const _SND_tdstVectorFloat a{1, 2, 3}, b{4, -5, 6};
    EXPECT_FLOAT_EQ(SND_fn_fScalaireVectorSnd(&a, &b), 12.0f);
    // The tolerance includes its own bound. The first two rows use values a float holds exactly,
    // so the difference is exactly 0.5.
    const struct {
        float a, b, eps;
        bool equal;
    } floats[] = {{1.0f, 1.5f, 0.5f, true}, {2.0f, 1.5f, 0.5f, true}, {0.99f, 1.5f, 0.5f, false}, {2.01f, 1.5f, 0.5f, false}};
    for (const auto& f : floats) EXPECT_EQ(SND_SndFloatEqual(f.a, f.b, f.eps), f.equal) << f.a;
}

TEST(SndReals, RandomValuesStayWithinTheirRangeInStepsOfAQuarterOfAByte) {
    SND_fn_vInitRandomSnd();
    // A double, because 100000 draws of up to 65536 can add up to more than 32 bits hold.
    double sum = 0;
    SndReal highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const SndReal r = SND_fn_rGetRandomSnd(SND_C_REAL_ONE);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, SND_C_REAL_ONE);
        ASSERT_EQ(r % 256, 0) << r;
        sum += r;
        highest = std::max(highest, r);
    }
    EXPECT_NEAR(sum / 100000 / SND_C_REAL_ONE, 0.5, 0.01);
    // 65280 is 65536 - 256, one step below the top, so a range that stopped lower would fail.
    EXPECT_GE(highest, 65280) << "the draws reach the top of their range";
    // A seed gives its own sequence again; another seed another one.
    auto draws = [](uint32_t seed) {
        // Seeding at the start of each run makes the sequence independent of the draws made before
        // it.
        SND_fn_vSeedRandomSnd(seed);
        std::vector<int32_t> v;
        for (int i = 0; i < 1000; ++i) v.push_back(SND_fn_lRandom15Snd());
        return v;
    };
    const std::vector<int32_t> first = draws(12345);
    EXPECT_EQ(draws(12345), first);
    EXPECT_NE(draws(12346), first);
    for (int32_t draw : first) {
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 32767);
    }
}

}  // namespace
