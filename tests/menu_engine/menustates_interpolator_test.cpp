// The interpolator: its curve tables sample by sample against the formulas computed in double,
// the blends of each value type with their truncation and wrap, ratios and types out of range,
// and the property-to-flag mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "menu_engine/states/interpolator.h"
#include "tests/support/menu_states.h"

namespace {

using sorvo::Interpolation;
using sorvo::Interpolator;
using Instruction = sorvo::Interpolator::TInterpolationInstruction;
using Interpolators = menutest::StateTest;

// Checks the curve tables first and then the blends that read them. A blend turns its ratio into a
// sample index, scales the distance between the two values by that sample and adds it to the
// start, cutting the step for whole-number types. Linear and None need no table, while the other
// curves depend on Init having filled theirs and give the start value without it. The last test
// covers a separate free function that turns a property and a component into flag bits.
TEST_F(Interpolators, PinnedSamplesAreBitExact) {
    struct Row {
        Interpolation::TType type;
        unsigned int index;
        float value;
    };
    // Sample i stands for i / 300, so index 150 is 0.5 and squares to 0.25, and index 75 is 0.25
    // with the root 0.5. The first deceleration sample is written as a float subtraction because
    // the table is built that way.
    const Row rows[] = {
        {Interpolation::SQUARE, 150, 0.25f},         {Interpolation::ROOT, 75, 0.5f},
        {Interpolation::SIN, 150, 0.70710677f},      {Interpolation::CIRCLE, 150, 0.86602539f},
        {Interpolation::CIRCLE_DECEL, 0, 1.0f - 0.99999446f}, {Interpolation::CIRCLE_DECEL, 299, 1.0f},
        {Interpolation::SQUARE, 299, 0.99334443f},   {Interpolation::ROOT, 299, 0.99833196f},
        {Interpolation::SIN, 299, 0.99998629f},      {Interpolation::CIRCLE, 299, 0.99999446f},
    };
    for (const Row& row : rows) EXPECT_EQ(Tables().GetSample(row.type, row.index), row.value) << row.type << "[" << row.index << "]";
    // The tolerance is tight enough to tell single from double precision: the exact result would
    // be about 0.0000055556, about 1.2e-8 away, because floats just below 1 are about 6e-8 apart.
    EXPECT_NEAR(Tables().GetSample(Interpolation::CIRCLE_DECEL, 0), 0.0000055432, 5e-11);
}

// Each sample is the double formula rounded to float (one ulp allowed for the maths library);
// CircleDecel is 1 - Circle[N-1-i] in single precision from the stored samples.
TEST_F(Interpolators, EverySampleFollowsItsFormula) {
    // Half pi is rounded to float before it is widened again, so the sine step carries that
    // rounding. Using the double constant directly would shift the expected values.
    const double kHalfPi = static_cast<double>(static_cast<float>(M_PI / 2));
    // The targets 2 and -1 lie outside the range of the samples, so the two calls give the next
    // float above and the next below.
    auto Near = [](float sample, float expected) {
        return sample == expected || sample == std::nextafter(expected, 2.0f) || sample == std::nextafter(expected, -1.0f);
    };
    // The last index is 299, so x stops at 299 / 300 and the curves computed from it end just
    // short of 1.
    for (unsigned int i = 0; i < 300; ++i) {
        const double x = i / 300.0;
        EXPECT_TRUE(Near(Tables().GetSample(Interpolation::SQUARE, i), static_cast<float>(x * x))) << i;
        EXPECT_TRUE(Near(Tables().GetSample(Interpolation::ROOT, i), static_cast<float>(std::sqrt(x)))) << i;
        EXPECT_TRUE(Near(Tables().GetSample(Interpolation::SIN, i), static_cast<float>(std::sin(i * (kHalfPi / 300.0))))) << i;
        EXPECT_TRUE(Near(Tables().GetSample(Interpolation::CIRCLE, i),
                         static_cast<float>(std::sqrt(1.0 - (x - 1.0) * (x - 1.0))))) << i;
        // No tolerance here: both sides come from the same stored floats.
        EXPECT_EQ(Tables().GetSample(Interpolation::CIRCLE_DECEL, i),
                  1.0f - Tables().GetSample(Interpolation::CIRCLE, 299 - i)) << i;
    }
    EXPECT_EQ(Tables().GetSample(Interpolation::SQUARE, 300), 0.0f) << "past the samples";
    EXPECT_EQ(Tables().GetSample(Interpolation::LINEAR, 10), 0.0f) << "no table";
}

TEST_F(Interpolators, BlendsTruncateTowardsZeroAndWrap) {
    // The end values are doubles so that one table can hold every type under test; the letter
    // picks the overload through the casts below.
    struct Row {
        Interpolation::TType type;
        float ratio;
        double a, b;
        char as;  // f float, s short, c signed char, u unsigned char
        double expected;
    };
    // At ratio 0.5 the square curve gives (149 / 300)^2 * 1000 = 246.7, cut to 246. The step must
    // be worked out in a wider type than the values: -100 to 100 is 200, too much for a signed
    // char, and -32768 to 32767 is 65535, too much for a short. From 200 down to 100 the step is
    // negative although the type is unsigned.
    const Row rows[] = {
        {Interpolation::NONE, 0.7f, 3.0, 9.0, 'f', 3.0},
        {Interpolation::NONE, 1.0f, 3, 9, 's', 3},
        {Interpolation::LINEAR, 0.25f, 0.0, 8.0, 'f', 2.0},
        {Interpolation::SQUARE, 0.5f, 0, 1000, 's', 246},  // sample 149: (149/300)^2
        {Interpolation::SQUARE, 1.0f, 0, 100, 's', 99},    // the last sample is below 1
        {Interpolation::LINEAR, 0.5f, 200, 100, 'u', 150},
        {Interpolation::LINEAR, 0.5f, 100, 200, 'u', 150},
        {Interpolation::LINEAR, 0.55f, 0, 10, 's', 5},
        {Interpolation::LINEAR, 0.55f, 10, 0, 's', 5},
        {Interpolation::LINEAR, 0.5f, -100, 100, 'c', 0},
        {Interpolation::LINEAR, 1.0f, -32768, 32767, 's', 32767},
        {Interpolation::CIRCLE_DECEL, 1.0f, 0, 100, 'u', 100},
    };
    for (const Row& row : rows) {
        const Instruction instruction{row.ratio, row.type};
        double got = 0;
        switch (row.as) {
            case 'f': got = Tables().GetInterpolatedValue(static_cast<float>(row.a), static_cast<float>(row.b), instruction); break;
            case 's': got = Tables().GetInterpolatedValue(static_cast<short>(row.a), static_cast<short>(row.b), instruction); break;
            case 'c':
                got = Tables().GetInterpolatedValue(static_cast<signed char>(row.a), static_cast<signed char>(row.b), instruction);
                break;
            default:
                got = Tables().GetInterpolatedValue(static_cast<unsigned char>(row.a), static_cast<unsigned char>(row.b),
                                                    instruction);
        }
        EXPECT_EQ(got, row.expected) << "type " << row.type << " t " << row.ratio << " " << row.a << " -> " << row.b;
    }
    // Ratio 0.5 reads sample 149, not 150.
    EXPECT_EQ(Tables().GetInterpolatedValue(0.0f, 1.0f, Instruction{0.5f, Interpolation::ROOT}),
              Tables().GetSample(Interpolation::ROOT, 149));
}

// A ratio outside [0, 1] is clamped (NaN counts as 0) and a type above 6 blends as None, so no
// table is read past its samples (the sanitizers watch the reads).
TEST_F(Interpolators, RatiosAndTypesOutOfRangeBlendSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float ratio;
        int type;
        float expected;
    };
    // A ratio of 1.5 on the root curve reads the last sample and so stops at about 19.98, while
    // linear and the decelerating circle reach 20. Type -1 falls back to None just as 9 does.
    const Row rows[] = {
        {-0.5f, Interpolation::LINEAR, 10.0f},  {1.5f, Interpolation::LINEAR, 20.0f},
        {nan, Interpolation::LINEAR, 10.0f},    {-0.5f, Interpolation::CIRCLE, 10.0f},
        {1.5f, Interpolation::ROOT, 10.0f + 10.0f * 0.99833196f}, {nan, Interpolation::SIN, 10.0f},
        {0.5f, 9, 10.0f},                       {0.5f, -1, 10.0f},
        {1e30f, Interpolation::CIRCLE_DECEL, 20.0f},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Tables().GetInterpolatedValue(10.0f, 20.0f, Instruction{row.ratio, static_cast<Interpolation::TType>(row.type)}),
                  row.expected)
            << "t " << row.ratio << " type " << row.type;
    // The whole-number overload needs the same fallback; a linear blend would give 7 + trunc(31.5)
    // = 38.
    EXPECT_EQ(Tables().GetInterpolatedValue(static_cast<short>(7), static_cast<short>(70),
                                            Instruction{0.5f, static_cast<Interpolation::TType>(9)}),
              7);
}

TEST_F(Interpolators, WithoutTablesTheCurvesGiveTheStart) {
    Interpolator empty;
    EXPECT_EQ(empty.GetSampleCount(), 0u);
    EXPECT_EQ(empty.GetInterpolatedValue(1.0f, 5.0f, Instruction{0.5f, Interpolation::SQUARE}), 1.0f);
    // Linear works without tables: 1 + (5 - 1) * 0.5 = 3.
    EXPECT_EQ(empty.GetInterpolatedValue(1.0f, 5.0f, Instruction{0.5f, Interpolation::LINEAR}), 3.0f);
    // Counted from the requests made so far, so allocations by the fixture or the lines above do
    // not move the point of refusal.
    heap.RefuseFrom(heap.Requests() + 2);
    Interpolator refused;
    refused.Init(300);
    EXPECT_EQ(refused.GetSampleCount(), 0u) << "a table that cannot be had leaves none";
    EXPECT_EQ(refused.GetSample(Interpolation::SQUARE, 0), 0.0f);
}

// A plain test without the fixture, since the mapping reads no tables.
TEST(InterpolationFlags, PropertiesAndComponentsMapToTheirBits) {
    namespace gp = sorvo::genericproperty;
    struct Row {
        gp::Type property;
        gp::ComponentType component;
        unsigned int mask;
    };
    // For position the whole is the union of its parts: 0x302 | 0xC04 = 0xF06. Size shares 0x200
    // and 0x800 with position, as both change the right and bottom edges. The union is not a
    // general rule: the texture region gives 0 as a whole though its left part has a bit, and the
    // uniform colour has a bit only as a whole.
    const Row rows[] = {
        {gp::POSITION, gp::COMPONENT_ALL, 0xF06},      {gp::POSITION, gp::COMPONENT_X, 0x302},
        {gp::POSITION, gp::COMPONENT_Y, 0xC04},        {gp::SIZE, gp::COMPONENT_Y, 0x800},
        {gp::SIZE, gp::COMPONENT_ALL, 0xA00},          {gp::COLOR_0, gp::COMPONENT_ALL, 0x800001},
        {gp::TEXTURE_REGION, gp::COMPONENT_ALL, 0},    {gp::TEXTURE_REGION, gp::COMPONENT_LEFT, 0x4000},
        {gp::TEXTURE_REGION, gp::COMPONENT_RIGHT, 0x1000}, {gp::UNIFORM_COLOR, gp::COMPONENT_ALL, 0x1},
        {gp::UNIFORM_COLOR, gp::COMPONENT_RED, 0},     {gp::UNIFORM_COLOR, gp::COMPONENT_X, 0},
        {gp::ALPHA_BLEND_FIRST, gp::COMPONENT_ALL, 0}, {gp::ALPHA_BLEND_FIRST, gp::COMPONENT_X, 0},
        {gp::SHADOW_OFFSET, gp::COMPONENT_ALL, 0x30000000}, {gp::SHADOW_OFFSET, gp::COMPONENT_Y, 0x20000000},
        {gp::ORIGIN, gp::COMPONENT_X, 0x40},           {gp::TEXT_TRACKING, gp::COMPONENT_ALL, 0x400000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(sorvo::interpolationflags::GetFlagFromProperty(row.property, row.component), row.mask)
            << row.property << " " << row.component;
}

}  // namespace
