// Key tracks: the key search, cached sampling, Init, key storage, and the five interpolators
// against their closed forms; fctool anim curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "animation/core/system.h"
#include "animation/library/bezierinterpolator.h"
#include "animation/library/hermiteinterpolator.h"
#include "animation/library/keytrack.h"
#include "animation/library/linearinterpolator.h"
#include "tests/support/kcore_hooks.h"
#include "tests/support/test_support.h"

namespace {

using Kinema::FloatKeyTrack;
typedef Kinema::KeyFrameFinder<float, float> Finder;
typedef KCore::TQuaternion<float> Quat;
// FindKey answers with this value when no segment holds the time: before the first key, at or
// after the last one, for NaN, and for a track without keys.
constexpr unsigned short kNone = 0xFFFF;

// The count is set first because SetKey writes into keys that must already exist. The loop runs
// over times, so values must hold at least as many entries.
void FillFloat(FloatKeyTrack& track, const std::vector<float>& times, const std::vector<float>& values) {
    track.SetNumKeys(static_cast<unsigned short>(times.size()));
    for (size_t i = 0; i < times.size(); ++i) track.SetKey(static_cast<unsigned short>(i), times[i], values[i]);
}

// Reference answer for FindKey: a segment owns its start time but not its end, so the last key's
// time belongs to no segment. NaN fails both comparisons and falls through to kNone. Writing i + 1
// < size, not i < size - 1, keeps an empty list from wrapping around.
unsigned short LinearFind(const std::vector<float>& times, float t) {
    for (size_t i = 0; i + 1 < times.size(); ++i)
        if (times[i] <= t && t < times[i + 1]) return static_cast<unsigned short>(i);
    return kNone;
}

// ---- Key search ----------------------------------------------------------------------------------

TEST(KeyTrack, FindKeyCases) {
    FloatKeyTrack track;
    // The gaps run from 0.1 to 4.5, so a search that assumed evenly spaced keys would land in the
    // wrong segment.
    const std::vector<float> times = {0.0f, 0.1f, 2.0f, 2.5f, 7.0f};
    FillFloat(track, times, {0, 0, 0, 0, 0});
    struct Case {
        float time;
        // An inner key's time gives the segment it starts, so 0.1 gives 1 and 2.5 gives 3, while
        // 2.4999 still gives 2. The last key, 7.0, starts no segment and gives kNone, as do NaN
        // and both infinities.
        unsigned short expected;
    } cases[] = {{-1.0f, kNone}, {0.0f, 0}, {0.05f, 0}, {0.1f, 1}, {1.9f, 1}, {2.0f, 2},
                 {2.4999f, 2},   {2.5f, 3}, {6.99f, 3}, {7.0f, kNone}, {9.0f, kNone}, {NAN, kNone},
                 {INFINITY, kNone}, {-INFINITY, kNone}};
    for (const Case& c : cases)
        EXPECT_EQ(Finder::FindKey(c.time, &track), c.expected) << c.time;
    FloatKeyTrack empty;
    EXPECT_EQ((Finder::FindKey(0.0f, &empty)), kNone);
}

TEST(KeyTrack, FindKeyAgreesWithALinearScanOnUnevenKeys) {
    std::mt19937 rng(3);
    // The lower bound of -1 lets some random times fall before the first key at 0. The fixed seed
    // above makes a failure repeatable.
    std::uniform_real_distribution<float> gap(0.001f, 2.0f), anywhere(-1.0f, 150.0f);
    std::vector<float> times = {0.0f};
    // One gap in seven is stretched twentyfold, up to 40 against a smallest gap of 0.001, which
    // makes the keys very uneven.
    for (int i = 0; i < 120; ++i) times.push_back(times.back() + (i % 7 == 0 ? gap(rng) * 20 : gap(rng)));
    FloatKeyTrack track;
    FillFloat(track, times, std::vector<float>(times.size(), 0.0f));
    for (int i = 0; i < 2000; ++i) {
        // The first 121 rounds use the key times themselves, where an off-by-one would show: key i
        // must give segment i, and the last key must give kNone. The later rounds use random
        // times.
        const float t = i < 121 ? times[i] : anywhere(rng);
        EXPECT_EQ((Finder::FindKey(t, &track)), LinearFind(times, t)) << t;
    }
}

// Unsorted keys have no single right segment, so this test asks just that the search ends, stays
// inside the track and leads to a finite sample.
TEST(KeyTrack, FindKeyOverUnsortedKeysEndsInsideTheTrack) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> anywhere(-2.0f, 12.0f);
    for (int round = 0; round < 200; ++round) {
        std::vector<float> times;
        // Gives tracks of 2 to 31 keys, from the smallest that has a segment upwards.
        const int n = 2 + round % 30;
        for (int i = 0; i < n; ++i) times.push_back(anywhere(rng));
        times.front() = -3.0f;
        times.back() = 20.0f;  // so that times inside the ends reach the search
        FloatKeyTrack track;
        // The times serve as values too, so each stored value is finite and a non-finite sample
        // could only arise in the search or the interpolation.
        FillFloat(track, times, times);
        track.SetInterpolator(new Kinema::LinearInterpolator<float, float>());
        for (int i = 0; i < 50; ++i) {
            const float t = anywhere(rng);
            const unsigned short k = Finder::FindKey(t, &track);
            EXPECT_TRUE(k == kNone || k < n) << k;
            EXPECT_TRUE(std::isfinite(track.GetValueAtTime(t)));
        }
    }
}

// ---- Sampling ------------------------------------------------------------------------------------

TEST(KeyTrack, EmptyOneKeyInnerKeyAndPastTheEnd) {
    // A track without keys and without an interpolator still gives a neutral value: zero for a
    // float and the identity for a rotation.
    FloatKeyTrack empty;
    EXPECT_EQ(empty.GetValueAtTime(1.0f), 0.0f);
    Kinema::QuaternionKeyTrack emptyRot;
    EXPECT_EQ(emptyRot.GetValueAtTime(1.0f), Quat(0, 0, 0, 1));

    // With a single key there is no segment to interpolate, so its value holds before, at and
    // after its time.
    FloatKeyTrack one;
    FillFloat(one, {0.5f}, {4.0f});
    one.SetInterpolator(new Kinema::LinearInterpolator<float, float>());
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f}) EXPECT_EQ(one.GetValueAtTime(t), 4.0f) << t;

    // On a key and past the end the stored value is expected exactly. Time 2 lies halfway between
    // the keys at 1 and 3, so it gives (5 + -1) / 2 = 2.
    FloatKeyTrack track;
    FillFloat(track, {0.0f, 1.0f, 3.0f}, {1.0f, 5.0f, -1.0f});
    track.SetInterpolator(new Kinema::LinearInterpolator<float, float>());
    EXPECT_EQ(track.GetValueAtTime(1.0f), 5.0f);
    EXPECT_EQ(track.GetValueAtTime(3.0f), -1.0f);
    EXPECT_EQ(track.GetValueAtTime(4.0f), -1.0f);
    EXPECT_FLOAT_EQ(track.GetValueAtTime(2.0f), 2.0f);
    EXPECT_EQ(track.GetValueAtTime(NAN), 1.0f);  // a NaN time counts as 0

    // Past the end a rotation track gives its last key read back, not normalised.
    Kinema::QuaternionKeyTrack rot;
    rot.SetNumKeys(2);
    rot.SetKey(0, 0.0f, Quat(0, 0, 0, 1));
    // This key is deliberately not of unit length: normalising it would give 0.7071 for x and a
    // length of 1, where 0.6 and 0.8485 are expected below.
    rot.SetKey(1, 1.0f, Quat(0.6f, 0, 0, 0.6f));
    rot.SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
    const Quat last = rot.GetValueAtTime(2.0f);
    // 0.6 * 32767 is 19660.2, stored as 19660. Scaled back it is slightly under 0.6, which shows
    // that the value passed through the compressed form.
    EXPECT_FLOAT_EQ(last.x, static_cast<float>(19660 * 0.000030518509448));
    EXPECT_NEAR(last.Length(), 0.8485f, 1e-3f);
}

TEST(KeyTrack, CachedKeyHitsAndMisses) {
    FloatKeyTrack track;
    FillFloat(track, {0, 1, 2, 3, 4}, {0, 10, 20, 30, 40});
    track.SetInterpolator(new Kinema::LinearInterpolator<float, float>());
    // A hit means the time lies in the cached segment or the one after it, and it leaves the
    // cached index alone: 2.5 with index 1 hits and keeps 1. A miss searches again and stores the
    // result, kNone when past the end. Time 4.0 with index 3 is a hit although a fresh search
    // would find no segment there. Indices outside the track, such as 40, count as misses.
    struct Case {
        unsigned short cached;
        float time;
        unsigned char hit;
        unsigned short cachedAfter;
        float value;
    } cases[] = {
        {1, 1.5f, 1, 1, 15},        {1, 2.5f, 1, 1, 25},      {1, 2.0f, 1, 1, 20},      {1, 3.5f, 0, 3, 35},
        {1, 0.5f, 0, 0, 5},         {1, 10.0f, 0, kNone, 40}, {kNone, 1.5f, 0, 1, 15}, {40, 1.5f, 0, 1, 15},
        {3, 3.5f, 1, 3, 35},        {3, 4.0f, 1, 3, 40},
    };
    for (const Case& c : cases) {
        unsigned short cached = c.cached;
        // Starts at 9, neither of the expected results, so the check on it also proves that the
        // call writes the flag.
        unsigned char hit = 9;
        EXPECT_FLOAT_EQ(track.GetValueAtTime(c.time, &cached, &hit), c.value) << c.cached << " " << c.time;
        EXPECT_EQ(hit, c.hit) << c.cached << " " << c.time;
        EXPECT_EQ(cached, c.cachedAfter) << c.cached << " " << c.time;
    }
}

// ---- Keys ------------------------------------------------------------------------------------------

TEST(KeyTrack, InitMovesALateFirstKeyToZeroButNotAnEarlyOne) {
    // Init subtracts the first key's time from all keys, here 0.5, so the spacing survives: 0.5,
    // 1.0, 2.5 become 0, 0.5, 2.0.
    FloatKeyTrack late;
    FillFloat(late, {0.5f, 1.0f, 2.5f}, {1, 2, 3});
    late.Init();
    EXPECT_EQ(late.GetKey(0).mTime, 0.0f);
    EXPECT_EQ(late.GetKey(1).mTime, 0.5f);
    EXPECT_EQ(late.GetKey(2).mTime, 2.0f);
    // With a first key before zero no shift takes place, and the key keeps its negative time.
    FloatKeyTrack early;
    FillFloat(early, {-0.5f, 1.0f}, {1, 2});
    early.Init();
    EXPECT_EQ(early.GetKey(0).mTime, -0.5f);
}

TEST(KeyTrack, SetNumKeysLowersTheCountInPlaceAndGrowsWithIdentityKeys) {
    // KCore is shut down so that Init can install the counting functions, and the counter is reset
    // in between so that the numbers below belong to this test.
    KCore::Initializer::Shutdown();
    fctest::KCoreCounter::Get().Reset();
    KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree);
    {
        // The track lives in an inner block so that it is destroyed, and its keys freed, before
        // KCore shuts down and the live blocks are checked.
        Kinema::QuaternionKeyTrack track;
        track.SetNumKeys(5);
        // Each key holds a rotation whose y is 1 and w is 0, so a leftover key can be told apart
        // from an identity key, whose w is 1.
        for (unsigned short i = 0; i < 5; ++i) track.SetKey(i, i * 1.0f, Quat(0, 1, 0, 0));
        // The address of the first key and the allocation count are noted here. Both must be
        // unchanged after the count drops from 5 to 3, which shows that nothing was reallocated or
        // copied.
        const auto* storage = &track.GetKey(0);
        const long allocations = fctest::KCoreCounter::Get().allocations;
        track.SetNumKeys(3);
        EXPECT_EQ(track.GetNumKeys(), 3);
        EXPECT_EQ(&track.GetKey(0), storage);
        EXPECT_EQ(fctest::KCoreCounter::Get().allocations, allocations);
        EXPECT_EQ(track.GetKey(2).mTime, 2.0f);
        EXPECT_EQ(track.GetKey(2).GetStorageValue().y, 32767);
        // Growing from 3 to 6 takes in slots 3 and 4, which held old keys before the count was
        // lowered. Key 4 must now read as the identity, not as the earlier rotation with y at
        // 32767.
        track.SetNumKeys(6);
        EXPECT_EQ(track.GetKey(5).mTime, 0.0f);
        const KCore::TCompressedQuaternion<float, short>& added = track.GetKey(4).GetStorageValue();
        EXPECT_EQ(added.x, 0);
        EXPECT_EQ(added.w, 32767);
        EXPECT_EQ(fctest::KCoreCounter::Get().LiveInCategory(16), 1);  // the keys
    }
    KCore::Initializer::Shutdown();
    EXPECT_TRUE(fctest::KCoreCounter::Get().live.empty());
}

TEST(KeyTrack, RotationKeysAreStoredCompressed) {
    Kinema::QuaternionKeyTrack track;
    track.SetNumKeys(1);
    // Components are scaled by 32767 and cut, not rounded: 0.7071 * 32767 is about 23169.5 and is
    // stored as 23169.
    track.SetKey(0, 0.0f, Quat(0.7071f, 0, 0, 0.7071f));
    const KCore::TCompressedQuaternion<float, short>& s = track.GetKey(0).GetStorageValue();
    EXPECT_EQ(s.x, 23169);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.z, 0);
    EXPECT_EQ(s.w, 23169);
    // Weights use an unsigned 16-bit value for 0 to 1, so 0.5 * 65535 = 32767.5 is cut to 32767
    // and reads back slightly below a half. Values above 1 are clamped before scaling, so they do
    // not wrap.
    Kinema::CompressedFloatKeyTrack weights;
    weights.SetNumKeys(2);
    weights.SetKey(0, 0.0f, 0.5f);
    weights.SetKey(1, 1.0f, 1.5f);  // held at 1
    EXPECT_EQ(weights.GetKey(0).GetStorageValue().value, 32767);
    EXPECT_EQ(weights.GetKey(1).GetStorageValue().value, 65535);
    EXPECT_FLOAT_EQ(weights.GetKey(0).GetValue(), 32767 * (1.0f / 65535.0f));
}

// A track owns its interpolator. Replacing it must free the old one together with whatever that
// one allocated, and destroying the track must free the last.
TEST(KeyTrack, SetInterpolatorDeletesThePreviousOne) {
    KCore::Initializer::Shutdown();
    fctest::KCoreCounter::Get().Reset();
    KCore::Initializer::Init(fctest::CountingAllocate, fctest::CountingRealloc, fctest::CountingFree);
    {
        FloatKeyTrack track;
        FillFloat(track, {0, 1, 2}, {0, 1, 0});
        track.SetInterpolator(new Kinema::HermiteInterpolator<float, float>());
        // Init makes the Hermite interpolator compute its tangents, which adds the second live
        // block in this category.
        track.Init();
        EXPECT_EQ(fctest::KCoreCounter::Get().LiveInCategory(305), 2);  // interpolator and tangents
        auto* linear = new Kinema::LinearInterpolator<float, float>();
        // For a moment three blocks are live: the Hermite interpolator, its tangents and the new
        // linear one. Setting the new one frees the first two and points it at this track.
        track.SetInterpolator(linear);
        EXPECT_EQ(linear->GetKeyTrack(), &track);
        EXPECT_EQ(fctest::KCoreCounter::Get().LiveInCategory(305), 1);
        EXPECT_STREQ(linear->GetTypeString(), "LinearInterpolator");
        EXPECT_EQ(linear->GetType(), 1u);
    }
    KCore::Initializer::Shutdown();
    EXPECT_TRUE(fctest::KCoreCounter::Get().live.empty());
}

// ---- Interpolators against their closed forms ------------------------------------------------------

const std::vector<float> kTimes = {0.0f, 0.7f, 1.5f, 3.0f, 3.2f};
// One value for each time in kTimes, both rising and falling: the differences are 2, -3, 4 and
// 0.5, so the tangents at the inner keys differ in sign and size.
const std::vector<float> kValues = {0.0f, 2.0f, -1.0f, 3.0f, 3.5f};

// The segment and fraction of a time inside the keys.
void Segment(float t, size_t& i, float& u) {
    // The walk stops at the last segment, so a time at or past the last key stays there with u at
    // 1 or more. Time 1.0 gives segment 1 and u = (1.0 - 0.7) / 0.8 = 0.375.
    i = 0;
    while (i + 2 < kTimes.size() && t >= kTimes[i + 1]) ++i;
    u = (t - kTimes[i]) / (kTimes[i + 1] - kTimes[i]);
}

std::vector<float> SampleTimes() {
    std::vector<float> times;
    // Repeated adding of 0.05 drifts a little, so samples near a key may fall just to either side
    // of it. The bound keeps them all before the last key.
    for (float t = 0.0f; t < 3.2f; t += 0.05f) times.push_back(t);
    return times;
}

// Cubic Hermite curve, worked out in double as a reference for the float code. At u = 0 it gives
// p0 and at u = 1 it gives p1. The tangents m0 and m1 are per unit of u, not per second.
double Hermite(double p0, double p1, double m0, double m1, double u) {
    const double u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0 + (-2 * u3 + 3 * u2) * p1 + (u3 - 2 * u2 + u) * m0 + (u3 - u2) * m1;
}

// The same curve goes through a float, a vector and a compressed track. The vector has y negated
// and z held at 1, so a mix-up between components would show.
TEST(KeyTrack, LinearTracksOfEveryKind) {
    FloatKeyTrack f;
    FillFloat(f, kTimes, kValues);
    f.SetInterpolator(new Kinema::LinearInterpolator<float, float>());
    Kinema::Vector3KeyTrack v;
    v.SetNumKeys(static_cast<unsigned short>(kTimes.size()));
    for (unsigned short k = 0; k < kTimes.size(); ++k)
        v.SetKey(k, kTimes[k], KCore::TVector3<float>(kValues[k], -kValues[k], 1.0f));
    v.SetInterpolator(new Kinema::LinearInterpolator<KCore::TVector3<float>, KCore::TVector3<float>>());
    Kinema::CompressedFloatKeyTrack w;
    w.SetNumKeys(static_cast<unsigned short>(kTimes.size()));
    // The absolute value divided by 4 keeps the weights between 0 and 0.875, inside the range the
    // compressed form can hold without clamping.
    for (unsigned short k = 0; k < kTimes.size(); ++k) w.SetKey(k, kTimes[k], std::fabs(kValues[k]) / 4.0f);
    w.SetInterpolator(new Kinema::LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>());
    for (float t : SampleTimes()) {
        size_t i;
        float u;
        Segment(t, i, u);
        const double expected = (1 - u) * kValues[i] + u * kValues[i + 1];
        EXPECT_NEAR(f.GetValueAtTime(t), expected, 1e-5) << t;
        const KCore::TVector3<float> got = v.GetValueAtTime(t);
        EXPECT_NEAR(got.x, expected, 1e-5);
        EXPECT_NEAR(got.y, -expected, 1e-5);
        EXPECT_NEAR(got.z, 1.0, 1e-6);
        // The expected weight is blended from the stored 16-bit values, not the original ones, so
        // the check measures the interpolation and not the loss from compression.
        const double w0 = w.GetKey(static_cast<unsigned short>(i)).GetStorageValue().value / 65535.0;
        const double w1 = w.GetKey(static_cast<unsigned short>(i + 1)).GetStorageValue().value / 65535.0;
        EXPECT_NEAR(w.GetValueAtTime(t), (1 - u) * w0 + u * w1, 1e-5) << t;
    }
}

// The tangent at a key weighs the difference arriving at it by a and the one leaving it by b,
// whatever the time gaps are. The two end keys keep a tangent of 0. With both weights at 0.5, key
// 1 gets 0.5 * 2 + 0.5 * -3 = -0.5.
std::vector<double> HermiteTangents(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> m(kValues.size(), 0.0);
    for (size_t k = 1; k + 1 < kValues.size(); ++k)
        m[k] = a[k] * (kValues[k] - kValues[k - 1]) + b[k] * (kValues[k + 1] - kValues[k]);
    return m;
}

// The track needs its interpolator set and Init called beforehand, because the tangents it samples
// with are computed there.
void ExpectHermiteCurve(FloatKeyTrack& track, const std::vector<double>& m) {
    for (float t : SampleTimes()) {
        size_t i;
        float u;
        Segment(t, i, u);
        EXPECT_NEAR(track.GetValueAtTime(t), Hermite(kValues[i], kValues[i + 1], m[i], m[i + 1], u), 1e-4) << t;
    }
}

// A TCB curve with no parameters set must match the plain Hermite one, so both tracks are checked
// against the same tangents.
TEST(KeyTrack, HermiteAndTcbWithoutParametersUseTheMeanDifference) {
    const std::vector<double> half(kValues.size(), 0.5);
    const std::vector<double> m = HermiteTangents(half, half);
    FloatKeyTrack hermite, tcb;
    FillFloat(hermite, kTimes, kValues);
    FillFloat(tcb, kTimes, kValues);
    hermite.SetInterpolator(new Kinema::HermiteInterpolator<float, float>());
    tcb.SetInterpolator(new Kinema::TCBSplineInterpolator<float, float>());
    hermite.Init();
    tcb.Init();
    ExpectHermiteCurve(hermite, m);
    ExpectHermiteCurve(tcb, m);
    // Zero slope at the first and the last key.
    const float h = 1e-3f;
    // The slope is measured over a thousandth of a second, so some curvature remains: near the
    // start the curve is about 6.5 * u * u with u = 0.001 / 0.7, a slope of roughly 0.013. The
    // tolerance leaves room for that.
    EXPECT_NEAR((hermite.GetValueAtTime(h) - hermite.GetValueAtTime(0.0f)) / h, 0.0f, 0.05f);
    EXPECT_NEAR((tcb.GetValueAtTime(3.2f) - tcb.GetValueAtTime(3.2f - h)) / h, 0.0f, 0.5f);
    EXPECT_STREQ(tcb.GetInterpolator()->GetTypeString(), "TCBSplineInterpolator");
    EXPECT_EQ(tcb.GetInterpolator()->GetType(), 4u);
    EXPECT_EQ(hermite.GetInterpolator()->GetType(), 3u);
}

TEST(KeyTrack, TcbWithParametersWeighsTheDifferences) {
    // The end keys have zero parameters since their tangents are 0 anyway. The inner keys mix
    // signs so that each factor matters.
    const float tension[] = {0, 0.5f, -0.3f, 0.2f, 0}, continuity[] = {0, 0.1f, 0.4f, -0.6f, 0},
                bias[] = {0, -0.5f, 0.25f, 0.9f, 0};
    std::vector<double> a(kValues.size()), b(kValues.size());
    FloatKeyTrack track;
    FillFloat(track, kTimes, kValues);
    auto* tcb = new Kinema::TCBSplineInterpolator<float, float>();
    for (unsigned int k = 0; k < kValues.size(); ++k) {
        tcb->SetParameters(k, tension[k], continuity[k], bias[k]);
        // Key 1 has tension 0.5, continuity 0.1 and bias -0.5, giving a = 0.5 * 0.5 * 0.5 * 1.1 =
        // 0.1375 and b = 0.5 * 0.5 * 1.5 * 0.9 = 0.3375. Its tangent is then 0.1375 * 2 - 0.3375 *
        // 3 = -0.7375, shared by the segments on both sides.
        a[k] = 0.5 * (1 - tension[k]) * (1 + bias[k]) * (1 + continuity[k]);
        b[k] = 0.5 * (1 - tension[k]) * (1 - bias[k]) * (1 - continuity[k]);
    }
    track.SetInterpolator(tcb);
    track.Init();
    EXPECT_TRUE(tcb->HasParameters());
    ExpectHermiteCurve(track, HermiteTangents(a, b));
}

TEST(KeyTrack, BezierUsesTheControlValuesOfItsTwoKeys) {
    const float controls[] = {1.0f, -2.0f, 0.5f, 4.0f, 3.0f};
    FloatKeyTrack track;
    FillFloat(track, kTimes, kValues);
    auto* bezier = new Kinema::BezierInterpolator<float, float>();
    // There is one control value per key, used by the segment that ends at the key and by the one
    // that starts there.
    for (unsigned int k = 0; k < 5; ++k) bezier->SetControlPoint(k, controls[k]);
    track.SetInterpolator(bezier);
    track.Init();
    EXPECT_EQ(bezier->GetNumControlPoints(), 5u);
    EXPECT_EQ(bezier->GetControlPoint(3), 4.0f);  // kept by Init
    for (float t : SampleTimes()) {
        size_t i;
        float u;
        Segment(t, i, u);
        const double s = 1 - u;
        // The four weights of a cubic Bezier add up to 1. Halfway through the first segment the
        // result is 0.375 * 1 + 0.375 * -2 + 0.125 * 2 = -0.125.
        const double expected = s * s * s * kValues[i] + 3 * u * s * s * controls[i] + 3 * u * u * s * controls[i + 1] +
                                u * u * u * kValues[i + 1];
        EXPECT_NEAR(track.GetValueAtTime(t), expected, 1e-4) << t;
    }
}

// ---- fctool anim curve -----------------------------------------------------------------------------

TEST(KeyTrack, FctoolSamplesATcbCurve) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " anim curve tcb 0:0 1:2 2:1 3:3 --at 0 0.5 1 2.5 3 4");
    // Stops here on failure, since the output comparisons would say nothing useful when the tool
    // did not run through.
    ASSERT_EQ(r.status, 0) << r.err;
    FloatKeyTrack track;
    FillFloat(track, {0, 1, 2, 3}, {0, 2, 1, 3});
    track.SetInterpolator(new Kinema::TCBSplineInterpolator<float, float>());
    track.Init();
    // The expected text is built by sampling the library directly, in the same format as the tool,
    // so the two must agree to six decimals.
    std::string expected;
    char line[64];
    for (float t : {0.0f, 0.5f, 1.0f, 2.5f, 3.0f, 4.0f}) {
        std::snprintf(line, sizeof line, "%.6f %.6f\n", t, track.GetValueAtTime(t));
        expected += line;
    }
    EXPECT_EQ(r.out, expected);
    // Fixed numbers also catch a change that moves the tool and the library together. At 0.5 the
    // tangents are 0 and 0.5 * 2 + 0.5 * -1 = 0.5, so the value is 0.5 * 2 - 0.125 * 0.5 = 0.9375.
    // Time 4 is past the end and holds 3.
    EXPECT_EQ(r.out, "0.000000 0.000000\n0.500000 0.937500\n1.000000 2.000000\n2.500000 2.062500\n"
                     "3.000000 3.000000\n4.000000 3.000000\n");
}

// A linear key is time:value, a Bezier key adds its control value, and a TCB key may add tension,
// continuity and bias or leave all three out, even within one curve. The Bezier case gives 0.375 *
// 1 + 0.375 * 0 + 0.125 * 1 = 0.5.
TEST(KeyTrack, FctoolCurveTakesEveryKindAndItsKeyForms) {
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"linear 0:0 2:4 --at 1 3", "1.000000 2.000000\n3.000000 4.000000\n"},
        {"bezier 0:0:1 1:1:0 --at 0.5", "0.500000 0.500000\n"},
        {"tcb 0:0:0:0:0 1:2:1:0:0 2:0 --at 1.5", "1.500000 1.000000\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " anim curve " + c.args);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// The number of fields must suit the kind: linear takes no third field, Bezier must have one, and
// TCB rejects one parameter without the other two. Leaving out --at gives the usage text.
TEST(KeyTrack, FctoolCurveNamesAMalformedKey) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"tcb 0:0 1:x --at 1", "malformed key '1:x'"},
        {"linear 0:0:3 --at 1", "malformed key '0:0:3'"},
        {"bezier 0:0 --at 1", "malformed key '0:0'"},
        {"tcb 0:0:1 --at 1", "malformed key '0:0:1'"},
        {"linear 0:0 --at nan", "malformed time 'nan'"},
        {"cubic 0:0 --at 1", "unknown interpolation 'cubic'"},
        {"linear 0:0 1:1", "usage"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " anim curve " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // The message has to appear somewhere in the error output, whatever surrounds it. Standard
        // output must stay empty, so that a caller does not take part of a curve for a result.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

}  // namespace
