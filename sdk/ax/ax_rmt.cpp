// The remotes' outputs: each remote's bus taken from 32000 Hz to 6000 Hz through a low-pass
// filter and kept in a ring that the speaker feed reads in pieces.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/ax/ax.h"
#include "sdk/ax/ax_internal.h"

using namespace ax_internal;

namespace {

constexpr u32 kFrameSamples = AX_IN_SAMPLES_PER_FRAME;
constexpr u32 kTaps = 96;        // per phase
constexpr u32 kRing = 1200;      // 200 ms per remote
constexpr double kCorner = 2700.0;  // Hz: the filter passes up to about 1800 Hz and stops from 3600

// Output j of a frame lies at input position j * 16 / 3: three phases of one filter.
struct Decimator {
    float taps[3][kTaps];
    Decimator() {
        const double pi = 3.14159265358979323846;
        const double fc = kCorner / AX_SAMPLE_RATE;
        for (u32 p = 0; p < 3; ++p) {
            double sum = 0;
            for (u32 n = 0; n < kTaps; ++n) {
                // Tap n weighs the input kTaps - 1 - n samples before the output's position (plus
                // the phase); the filter is centred kTaps / 2 samples back.
                const double x = p / 3.0 + kTaps / 2.0 - 1 - n;
                const double sinc = x == 0 ? 2 * fc : std::sin(2 * pi * fc * x) / (pi * x);
                const double m = kTaps / 2.0;
                const double window = 0.42 + 0.5 * std::cos(pi * x / m) + 0.08 * std::cos(2 * pi * x / m);
                taps[p][n] = static_cast<float>(sinc * window);
                sum += taps[p][n];
            }
            for (float& t : taps[p]) t = static_cast<float>(t / sum);
        }
    }
};

struct Remotes {
    s32 history[AX_MAX_REMOTES][kTaps] = {};
    u32 quiet[AX_MAX_REMOTES] = {};  // frames of silence in a row
    s16 ring[AX_MAX_REMOTES][kRing] = {};
    u64 written = 0;
    u64 read = 0;
};

Remotes& GetRemotes() {
    static Remotes s_remotes;
    return s_remotes;
}

const Decimator& GetDecimator() {
    static const Decimator s_decimator;
    return s_decimator;
}

}  // namespace

void ax_internal::ResetRemotes() { GetRemotes() = Remotes{}; }

void ax_internal::PushRemoteFrame(s32 (*rmt)[kFrameSamples]) {
    Remotes& r = GetRemotes();
    const Decimator& d = GetDecimator();
    for (int c = 0; c < AX_MAX_REMOTES; ++c) {
        // A remote silent for longer than the filter reaches back gives silence.
        bool silent = true;
        for (u32 k = 0; k < kFrameSamples && silent; ++k) silent = rmt[c][k] == 0;
        r.quiet[c] = silent ? r.quiet[c] + 1 : 0;
        if (r.quiet[c] > kTaps / kFrameSamples + 1) {
            for (u32 j = 0; j < AX_RMT_SAMPLES_PER_FRAME; ++j) r.ring[c][(r.written + j) % kRing] = 0;
            continue;
        }
        s32 x[kTaps + kFrameSamples];
        std::memcpy(x, r.history[c], sizeof r.history[c]);
        std::memcpy(x + kTaps, rmt[c], sizeof(s32) * kFrameSamples);
        for (u32 j = 0; j < AX_RMT_SAMPLES_PER_FRAME; ++j) {
            // The newest input at or before position j * 16 / 3, and the phase past it.
            const u32 at = j * 16 / 3;
            const u32 phase = (j * 16) % 3;
            const s32* window = x + at + 1;  // kTaps samples ending at input `at`
            float acc = 0;
            for (u32 n = 0; n < kTaps; ++n) acc += d.taps[phase][n] * static_cast<float>(window[n]);
            const long v = std::lround(acc);
            r.ring[c][(r.written + j) % kRing] = static_cast<s16>(std::clamp<long>(v, -32768, 32767));
        }
        std::memcpy(r.history[c], x + kFrameSamples, sizeof r.history[c]);
    }
    r.written += AX_RMT_SAMPLES_PER_FRAME;
    if (r.written - r.read > kRing) r.read = r.written - kRing;
}

s32 AXRmtGetSamples(s32 chan, s16* buffer, s32 samples) {
    IrqScope irq;
    if (chan < 0 || chan >= AX_MAX_REMOTES || !buffer || samples <= 0) return 0;
    Remotes& r = GetRemotes();
    const u64 n = std::min<u64>(static_cast<u64>(samples), r.written - r.read);
    for (u64 i = 0; i < n; ++i) buffer[i] = r.ring[chan][(r.read + i) % kRing];
    return static_cast<s32>(n);
}

s32 AXRmtAdvancePtr(s32 samples) {
    IrqScope irq;
    if (samples <= 0) return 0;
    Remotes& r = GetRemotes();
    const u64 n = std::min<u64>(static_cast<u64>(samples), r.written - r.read);
    r.read += n;
    return static_cast<s32>(n);
}
