/*
 * Turns 16-bit samples into 4-bit codes and back through one shared predictor state. For each
 * sample the encoder chooses a code against the current state, then applies it exactly as the
 * decoder will, so both follow the decoded samples and not the input. The state is copied in from
 * the caller's record at the start of a call and written back at its end, so blocks must be
 * handled in order.
 */
#include "sdk/wenc/wenc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr s32 kStepMin = 96;
constexpr s32 kStepMax = 24576;
constexpr s32 kStepStart = 256;
// Per magnitude: the move in sixteenths of the step, and the step's factor (256 = 1).
constexpr s32 kMove[8] = {1, 6, 10, 12, 18, 23, 26, 29};
constexpr s32 kStepScale[8] = {192, 216, 230, 263, 279, 345, 459, 601};
// Coefficient adaptation and limits (4096 = 1).
constexpr s32 kAdapt = 32;
constexpr s32 kA1Limit = 8000;
constexpr s32 kA2Limit = 3072;

inline s32 Sign(s32 v) { return (v > 0) - (v < 0); }

struct State {
    s32 y1, y2, a1, a2, step;

    // Step 0 marks a state not yet started; a running one never returns to it, as Apply keeps the
    // step at 96 or more.
    void Start() {
        if (step == 0) *this = State{0, 0, 0, 0, kStepStart};
    }
    s32 Prediction() const {
        return std::clamp(static_cast<s32>((static_cast<s64>(a1) * y1 + static_cast<s64>(a2) * y2) >> 12), -32768, 32767);
    }
    // One code: the sample, and the state moved on.
    s16 Apply(u32 code) {
        Start();
        const s32 m = code & 7;
        // From step 256, code 3 moves the sample by 256 * 12 / 16 = 192, and the step then becomes
        // 263; code 11 moves it by -192.
        const s32 move = (step * kMove[m]) >> 4;
        const s32 e = (code & 8) ? -move : move;
        const s32 y = std::clamp(Prediction() + e, -32768, 32767);
        step = std::clamp((step * kStepScale[m]) >> 8, kStepMin, kStepMax);
        if (e != 0) {
            // Uses the signs of the old samples, so it must come before y1 and y2 shift.
            a1 = std::clamp(a1 + kAdapt * Sign(e) * Sign(y1), -kA1Limit, kA1Limit);
            a2 = std::clamp(a2 + kAdapt * Sign(e) * Sign(y2), -kA2Limit, kA2Limit);
        }
        y2 = y1;
        y1 = y;
        return static_cast<s16>(y);
    }
    // The code whose sample lies nearest.
    u32 Choose(s32 sample) {
        Start();
        const s32 d = sample - Prediction();
        const s32 a = std::abs(d);
        // At step 256 a difference of -100 is nearest to magnitude 1 (move 96), giving code 9.
        // Ties keep the smaller magnitude.
        u32 best = 0;
        for (u32 m = 1; m < 8; ++m)
            if (std::abs(a - ((step * kMove[m]) >> 4)) < std::abs(a - ((step * kMove[best]) >> 4))) best = m;
        return (d < 0 ? 8u : 0u) | best;
    }
};
static_assert(sizeof(State) <= sizeof(WENCInfo::data), "the encoder's state fits its record");

}  // namespace

s32 WENCGetEncodeData(WENCInfo* info, u32 flag, const s16* pcm, s32 samples, u8* out) {
    if (!info || !pcm || !out || samples <= 0) return 0;
    State s{};
    if (flag != WENC_FLAG_FIRST) std::memcpy(&s, info->data, sizeof s);
    s32 bytes = 0;
    for (s32 i = 0; i < samples; ++i) {
        const u32 code = s.Choose(pcm[i]);
        s.Apply(code);
        if (i & 1) {
            out[bytes++] |= static_cast<u8>(code << 4);
        } else {
            // Assigning clears the high nibble, so out needs no clearing beforehand.
            out[bytes] = static_cast<u8>(code);
            if (i + 1 == samples) ++bytes;
        }
    }
    std::memset(info->data, 0, sizeof info->data);
    std::memcpy(info->data, &s, sizeof s);
    return bytes;
}

void WENCHostDecode(WENCHostDecoder* decoder, const u8* data, s32 bytes, s16* out) {
    State s{decoder->y1, decoder->y2, decoder->a1, decoder->a2, decoder->step};
    for (s32 i = 0; i < bytes; ++i) {
        out[2 * i] = s.Apply(data[i] & 15);
        out[2 * i + 1] = s.Apply(data[i] >> 4);
    }
    *decoder = WENCHostDecoder{s.y1, s.y2, s.a1, s.a2, s.step};
}
