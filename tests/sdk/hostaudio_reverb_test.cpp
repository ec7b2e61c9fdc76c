// The reverb of the auxiliary-A bus: its impulse response starts after the pre-delay, falls
// 60 dB in the reverb time and never grows; at mix 0 it returns nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sdk/ax/ax.h"
#include "sdk/axfx/axfx.h"

namespace hostaudio_reverb_test {

namespace {

// Plays known inputs through the reverb effect and measures what comes back. Play hands the
// callback one frame of N samples at a time, always with the same record, and gathers both sides
// of the return in a Response, which Onset and FallTime reduce to one number each. Every record
// passes through Init before it is used and through Shutdown after, and the clamping test reads
// the record alone, without playing.
constexpr u32 N = AX_IN_SAMPLES_PER_FRAME;
constexpr double kRate = AX_SAMPLE_RATE;

struct Response {
    std::vector<double> left, right;
    // This is power, so 40 dB is a factor of 1e-4 and 60 dB a factor of 1e-6.
    double Energy(size_t i) const { return left[i] * left[i] + right[i] * right[i]; }
};

// The reverb's return for an input: `input(n)` on the left side, nothing on the right.
template <typename Input>
Response Play(AXFX_REVERBHI& reverb, double seconds, Input input) {
    Response r;
    // The extra frame covers the cut fraction: 0.5 s at 32000 Hz is 166.67 frames of 96, so 167
    // are played.
    const u32 frames = static_cast<u32>(seconds * kRate / N) + 1;
    for (u32 f = 0; f < frames; ++f) {
        s32 l[N], rr[N], s[N] = {};
        // The sample number runs on across frames, so an impulse at n == 0 sounds once and not in
        // every frame.
        for (u32 k = 0; k < N; ++k) l[k] = input(f * N + k), rr[k] = 0;
        // The callback works in place: the same arrays hold the input before the call and the
        // return after it.
        s32* bus[3] = {l, rr, s};
        AXFXReverbHiCallback(bus, &reverb);
        for (u32 k = 0; k < N; ++k) {
            r.left.push_back(l[k]);
            r.right.push_back(rr[k]);
        }
    }
    return r;
}

AXFX_REVERBHI Reverb(f32 time, f32 preDelay, f32 mix = 1.0f, f32 damping = 0.0f) {
    AXFX_REVERBHI r;
    r.time = time;
    r.preDelay = preDelay;
    r.mix = mix;
    r.damping = damping;
    r.coloration = 0.5f;
    r.crosstalk = 30.0f;
    return r;
}

// The impulse is 32 times 16-bit full scale, which keeps a tail 60 dB down (a thousandth, about
// 1049) well above integer rounding.
auto Impulse = [](u32 n) { return n == 0 ? 1 << 20 : 0; };

// The first sample within 40 dB of the loudest.
size_t Onset(const Response& r) {
    double peak = 0;
    for (size_t i = 0; i < r.left.size(); ++i) peak = std::max(peak, r.Energy(i));
    // The threshold is relative to the peak. On pure silence the peak is 0 and index 0 is
    // returned.
    for (size_t i = 0; i < r.left.size(); ++i)
        if (r.Energy(i) >= peak * 1e-4) return i;
    return r.left.size();
}

// Seconds until the energy still to come has fallen 60 dB (backward integration).
double FallTime(const Response& r) {
    // The extra last element stays 0 and starts the backward sum.
    std::vector<double> remaining(r.left.size() + 1, 0.0);
    for (size_t i = r.left.size(); i-- > 0;) remaining[i] = remaining[i + 1] + r.Energy(i);
    // The remaining energy can only fall with i, so the first crossing is the only one. If even
    // the last sample holds more than a millionth of the total, the result is -1.
    for (size_t i = 0; i < r.left.size(); ++i)
        if (remaining[i] <= remaining[0] * 1e-6) return static_cast<double>(i) / kRate;
    return -1;
}

TEST(Reverb, AnImpulseStartsAfterThePreDelayAndFalls60DecibelsInTheReverbTime) {
    const struct {
        f32 time, preDelay, damping;
    } cases[] = {{0.5f, 0.02f, 0.0f}, {2.0f, 0.05f, 0.0f}, {5.0f, 0.0f, 0.0f}, {2.0f, 0.1f, 0.5f}};
    for (const auto& c : cases) {
        AXFX_REVERBHI reverb = Reverb(c.time, c.preDelay, 1.0f, c.damping);
        ASSERT_TRUE(AXFXReverbHiInit(&reverb));
        // Two and a half reverb times hold a 150 dB fall, so cutting the tail there hardly moves
        // the 60 dB point.
        const Response r = Play(reverb, c.preDelay + 2.5 * c.time + 0.2, Impulse);
        EXPECT_NEAR(static_cast<double>(Onset(r)) / kRate, c.preDelay, 0.001) << c.time << " s";
        // FallTime counts from the first input sample, so the pre-delay is taken off. A 2 s reverb
        // may measure 1.6 to 2.4 s.
        EXPECT_NEAR(FallTime(r) - c.preDelay, c.time, 0.2 * c.time) << c.time << " s, damping " << c.damping;
        AXFXReverbHiShutdown(&reverb);
    }
}

TEST(Reverb, TheTailNeverGrows) {
    for (f32 time : {0.5f, 10.0f}) {
        AXFX_REVERBHI reverb = Reverb(time, 0.01f);
        ASSERT_TRUE(AXFXReverbHiInit(&reverb));
        const double seconds = std::min(3.0, 2.0 * time);
        const Response r = Play(reverb, seconds, Impulse);
        // Energy of 100 ms windows from the first full one after the echoes have built up.
        const size_t window = static_cast<size_t>(kRate / 10);
        double last = -1;
        // Only whole windows count: at 32000 Hz they hold 3200 samples and start at 6400, 0.2 s
        // in.
        for (size_t at = window * 2; at + window <= r.left.size(); at += window) {
            double e = 0;
            for (size_t i = at; i < at + window; ++i) e += r.Energy(i);
            if (last >= 0) {
                EXPECT_LE(e, last * 1.05) << time << " s at " << at / kRate;
            }
            last = e;
        }
        AXFXReverbHiShutdown(&reverb);
    }
    // A loud sound held for ten seconds into the longest reverb stays bounded.
    AXFX_REVERBHI reverb = Reverb(10.0f, 0.1f);
    ASSERT_TRUE(AXFXReverbHiInit(&reverb));
    u32 seed = 1;
    // The seed is captured by reference, so the sequence runs on through all of Play's calls and
    // is the same in every run.
    const Response r = Play(reverb, 10.0, [&seed](u32) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<s32>(static_cast<s16>(seed >> 16));
    });
    double peak = 0;
    for (size_t i = 0; i < r.left.size(); ++i) peak = std::max({peak, std::fabs(r.left[i]), std::fabs(r.right[i])});
    EXPECT_LT(peak, 32768.0 * 8);
    AXFXReverbHiShutdown(&reverb);
}

TEST(Reverb, MixZeroReturnsNothing) {
    AXFX_REVERBHI reverb = Reverb(2.0f, 0.03f, 0.0f);
    ASSERT_TRUE(AXFXReverbHiInit(&reverb));
    // The input is never zero, so a zero return shows that the callback overwrote the dry signal
    // in the bus.
    const Response r = Play(reverb, 1.0, [](u32 n) { return n % 300 < 10 ? 20000 : -3000; });
    for (size_t i = 0; i < r.left.size(); ++i) {
        ASSERT_EQ(r.left[i], 0) << i;
        ASSERT_EQ(r.right[i], 0) << i;
    }
    AXFXReverbHiShutdown(&reverb);
}

TEST(Reverb, SettingsAreClampedToTheirRanges) {
    const struct {
        f32 AXFX_REVERBHI::*field;
        f32 asked, kept;
    } cases[] = {
        {&AXFX_REVERBHI::time, 20.0f, 10.0f},     {&AXFX_REVERBHI::time, 0.0f, 0.01f},
        {&AXFX_REVERBHI::preDelay, 0.5f, 0.1f},   {&AXFX_REVERBHI::preDelay, -1.0f, 0.0f},
        {&AXFX_REVERBHI::coloration, 2.0f, 1.0f}, {&AXFX_REVERBHI::damping, -0.5f, 0.0f},
        {&AXFX_REVERBHI::mix, 1.5f, 1.0f},        {&AXFX_REVERBHI::crosstalk, 250.0f, 100.0f},
        {&AXFX_REVERBHI::time, NAN, 0.01f},
    };
    for (const auto& c : cases) {
        AXFX_REVERBHI reverb;
        ASSERT_TRUE(AXFXReverbHiInit(&reverb));
        // Init runs on the untouched record first; Settings then writes the clamped value back
        // into the same field. NaN must come back as the lower limit, since it would not even
        // compare equal to itself.
        reverb.*c.field = c.asked;
        ASSERT_TRUE(AXFXReverbHiSettings(&reverb));
        EXPECT_EQ(reverb.*c.field, c.kept) << c.asked;
        AXFXReverbHiShutdown(&reverb);
    }
}

}  // namespace

}  // namespace hostaudio_reverb_test
