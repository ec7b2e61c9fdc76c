/*
 * Keeps each reverb in a single allocation: the state, followed by the floats of all its delay
 * lines. AXFXReverbHiInit lays the block out and clears it, and Apply turns the settings into the
 * gains that the callback uses. For each sample the callback runs pre-delay, diffusers and
 * feedback loops, then overwrites the bus. Init has to come first, as the other calls do nothing
 * without a state. Nothing here locks, so the caller keeps the setup calls from overlapping the
 * callback.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sdk/ax/ax.h"
#include "sdk/axfx/axfx.h"

namespace {

constexpr u32 kRate = AX_SAMPLE_RATE;
// One slot more than the longest delay of 3200 samples, because the pre-delay is written before it
// is read.
constexpr u32 kMaxPreDelay = kRate / 10 + 1;
constexpr u32 kDiffusers = 4;
constexpr u32 kLines = 4;
// Lengths in samples, no two with a common factor, so that their echoes do not line up.
constexpr u32 kDiffuserLength[2][kDiffusers] = {{142, 107, 379, 277}, {151, 113, 367, 263}};
constexpr u32 kLineLength[kLines] = {1123, 1361, 1609, 1871};

void* DefaultAlloc(u32 size) { return std::malloc(size); }
void DefaultFree(void* p) { std::free(p); }
// Shutdown frees through the hook set at that moment, so the hooks must not change to another
// allocator while a reverb holds a block.
AXFXAlloc s_alloc = DefaultAlloc;
AXFXFree s_free = DefaultFree;

// A delay line over a part of the state's one block of floats.
struct Delay {
    // Out reads the slot that In overwrites next. Reading first therefore delays by length
    // samples, and writing first by length - 1.
    float* data = nullptr;
    u32 length = 0;
    u32 at = 0;
    float Out() const { return data[at]; }
    void In(float v) {
        data[at] = v;
        at = at + 1 == length ? 0 : at + 1;
    }
};

// Keeps the loops' tiny remainders from turning into slow subnormal numbers.
inline float Flush(float v) { return v + 1e-18f - 1e-18f; }

}  // namespace

struct AXFXReverbHiState {
    float* block = nullptr;
    Delay preDelay[2];
    u32 preDelaySamples = 0;
    Delay diffuser[2][kDiffusers];
    Delay line[kLines];
    float damped[kLines] = {};
    // From the settings.
    float diffusion = 0.5f;
    float loopGain[kLines] = {};
    float feedIn = 1.0f;  // into the loops: a held sound comes back about as loud as it went in
    float damping = 0.0f;
    float wet = 0.5f;
    float cross = 0.0f;
};

void AXFXSetHooks(AXFXAlloc alloc, AXFXFree free) {
    s_alloc = alloc ? alloc : DefaultAlloc;
    s_free = free ? free : DefaultFree;
}

void AXFXGetHooks(AXFXAlloc* alloc, AXFXFree* free) {
    if (alloc) *alloc = s_alloc;
    if (free) *free = s_free;
}

namespace {

// Writes the clamped settings back into the caller's struct, where the values in force can be
// read.
void Apply(AXFX_REVERBHI* r) {
    AXFXReverbHiState& s = *r->state;
    // std::clamp would let NaN through, so NaN and infinities become the lower bound.
    auto clamp = [](f32 v, f32 lo, f32 hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
    r->time = clamp(r->time, 0.01f, 10.0f);
    r->preDelay = clamp(r->preDelay, 0.0f, 0.1f);
    r->coloration = clamp(r->coloration, 0.0f, 1.0f);
    r->damping = clamp(r->damping, 0.0f, 1.0f);
    r->mix = clamp(r->mix, 0.0f, 1.0f);
    r->crosstalk = clamp(r->crosstalk, 0.0f, 100.0f);
    s.preDelaySamples = std::min<u32>(static_cast<u32>(std::lround(r->preDelay * kRate)), kMaxPreDelay - 1);
    // A shorter line may leave the index past its new end, so it is wrapped before the next
    // access.
    for (Delay& d : s.preDelay) d.length = s.preDelaySamples + 1, d.at %= d.length;
    s.diffusion = 0.4f + 0.3f * r->coloration;
    // Each loop loses 60 dB over the reverb time.
    double power = 0;
    for (u32 i = 0; i < kLines; ++i) {
        // At 2 s the 1123-sample loop is passed about 57 times, so its gain is 10^(-3 * 1123 /
        // 64000), about 0.886.
        s.loopGain[i] = static_cast<float>(std::pow(10.0, -3.0 * kLineLength[i] / (static_cast<double>(r->time) * kRate)));
        power += s.loopGain[i] * s.loopGain[i] / kLines;
    }
    // Each gain is below 1, so the mean of their squares is too and the root is real.
    s.feedIn = static_cast<float>(std::sqrt(1.0 - power));
    // Held to 0.8 so that the low-pass in the loop keeps following its input.
    s.damping = 0.8f * r->damping;
    s.wet = r->mix;
    // At most 0.5, where both sides get the same mix.
    s.cross = 0.5f * r->crosstalk / 100.0f;
}

// Passes all frequencies at equal level and only spreads them in time; g must stay below 1 or the
// feedback would grow.
inline float AllPass(Delay& d, float x, float g) {
    const float delayed = d.Out();
    const float v = x + g * delayed;
    d.In(Flush(v));
    return delayed - g * v;
}

}  // namespace

BOOL AXFXReverbHiInit(AXFX_REVERBHI* r) {
    if (!r) return FALSE;
    // A second Init gives the old block back first, so state must be null or valid on entry.
    if (r->state) AXFXReverbHiShutdown(r);
    u32 floats = 2 * kMaxPreDelay;
    for (const auto& side : kDiffuserLength)
        for (u32 len : side) floats += len;
    for (u32 len : kLineLength) floats += len;
    // The floats come to 14165: 6402 for the pre-delays, 1799 for the diffusers and 5964 for the
    // loops.
    void* raw = s_alloc(static_cast<u32>(sizeof(AXFXReverbHiState) + floats * sizeof(float)));
    if (!raw) return FALSE;
    auto* s = new (raw) AXFXReverbHiState;
    s->block = reinterpret_cast<float*>(s + 1);
    std::memset(s->block, 0, floats * sizeof(float));
    float* p = s->block;
    auto take = [&p](Delay& d, u32 length) {
        d.data = p;
        d.length = length;
        p += length;
    };
    for (Delay& d : s->preDelay) take(d, kMaxPreDelay);
    for (u32 side = 0; side < 2; ++side)
        for (u32 i = 0; i < kDiffusers; ++i) take(s->diffuser[side][i], kDiffuserLength[side][i]);
    for (u32 i = 0; i < kLines; ++i) take(s->line[i], kLineLength[i]);
    r->state = s;
    // Has to follow the layout, since it shortens the pre-delays from their full capacity.
    Apply(r);
    return TRUE;
}

BOOL AXFXReverbHiSettings(AXFX_REVERBHI* r) {
    if (!r || !r->state) return FALSE;
    Apply(r);
    return TRUE;
}

BOOL AXFXReverbHiShutdown(AXFX_REVERBHI* r) {
    if (!r || !r->state) return FALSE;
    // The state was built by placement new, so it is destroyed by hand before its memory goes
    // back.
    r->state->~AXFXReverbHiState();
    s_free(r->state);
    r->state = nullptr;
    return TRUE;
}

void AXFXReverbHiCallback(void* data, void* context) {
    auto* r = static_cast<AXFX_REVERBHI*>(context);
    s32** bus = static_cast<s32**>(data);
    if (!r || !r->state || !bus) return;
    AXFXReverbHiState& s = *r->state;
    const float g = s.diffusion;
    for (u32 k = 0; k < AX_IN_SAMPLES_PER_FRAME; ++k) {
        const float surround = 0.7071f * static_cast<float>(bus[2][k]);
        float in[2] = {static_cast<float>(bus[0][k]) + surround, static_cast<float>(bus[1][k]) + surround};
        float early[2];
        for (u32 side = 0; side < 2; ++side) {
            Delay& pre = s.preDelay[side];
            pre.In(in[side]);
            float x = pre.Out();  // written preDelaySamples samples ago
            for (Delay& d : s.diffuser[side]) x = AllPass(d, x, g);
            early[side] = x;
        }
        // The loops: damped, scaled for the decay, mixed by a 4 x 4 orthogonal matrix.
        float v[kLines];
        for (u32 i = 0; i < kLines; ++i) {
            // A one-pole low-pass: damping 0 passes the line's output unchanged, higher values
            // keep more of the last result.
            s.damped[i] = Flush(s.line[i].Out() + s.damping * (s.damped[i] - s.line[i].Out()));
            v[i] = s.damped[i] * s.loopGain[i];
        }
        // The matrix keeps the energy: v = (1, 0, 0, 0) feeds 0.5 to each line. Only the gains and
        // the damping make the tail fall.
        const float a = v[0] + v[1], b = v[0] - v[1], c = v[2] + v[3], d = v[2] - v[3];
        const float feed[kLines] = {0.5f * (a + c), 0.5f * (b + d), 0.5f * (a - c), 0.5f * (b - d)};
        const float inL = s.feedIn * early[0], inR = s.feedIn * early[1];
        s.line[0].In(feed[0] + inL);
        s.line[1].In(feed[1] + inR);
        s.line[2].In(feed[2] + inL);
        s.line[3].In(feed[3] - inR);
        const float tailL = 0.5f * (s.damped[0] + s.damped[2]) + 0.5f * early[0];
        const float tailR = 0.5f * (s.damped[1] - s.damped[3]) + 0.5f * early[1];
        const float outL = s.wet * ((1.0f - s.cross) * tailL + s.cross * tailR);
        const float outR = s.wet * ((1.0f - s.cross) * tailR + s.cross * tailL);
        // Limits to the signed 24-bit range before the conversion.
        bus[0][k] = static_cast<s32>(std::lrint(std::clamp(outL, -8388608.0f, 8388607.0f)));
        bus[1][k] = static_cast<s32>(std::lrint(std::clamp(outR, -8388608.0f, 8388607.0f)));
        bus[2][k] = 0;
    }
}
