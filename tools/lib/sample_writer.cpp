#include "tools/lib/sample_writer.h"

#include <cstdlib>

#include "sound/engine/mixing/snddecoder.h"

namespace sample_writer {
namespace {

void Put16(Bytes& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

// The code whose decoded value comes nearest the sample (the state moves with it).
uint32_t Encode(SND_tdstImaChannel& state, int16_t sample) {
    const int32_t step = g_a_wImaStepTable[state.ubStepIndex];
    int32_t diff = sample - state.wPredicted;
    uint32_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // Magnitude m gives (step * (2m + 1)) >> 3: pick the m nearest diff.
    int32_t best = 0;
    int32_t bestError = -1;
    for (int32_t m = 0; m < 8; ++m) {
        const int32_t error = std::abs(((step * (2 * m + 1)) >> 3) - diff);
        if (bestError < 0 || error < bestError) best = m, bestError = error;
    }
    code |= static_cast<uint32_t>(best);
    SND_fn_wImaDecodeNibble(state, code);
    return code;
}

}  // namespace

Bytes EncodePcm(const std::vector<int16_t>& samples) {
    Bytes out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(out, s);
    return out;
}

Bytes EncodeIma(const std::vector<int16_t>& input, uint32_t channels) {
    const uint32_t ch = channels == 2 ? 2 : 1;
    std::vector<int16_t> samples = input;
    if (samples.size() < SND_C_IMA_PCM_FRAMES * ch) samples.resize(SND_C_IMA_PCM_FRAMES * ch, 0);
    const size_t frames = samples.size() / ch;
    size_t coded = frames - SND_C_IMA_PCM_FRAMES;
    const bool final = ch == 1 && (coded & 1);
    if (final) --coded;

    SND_tdstImaChannel state[2] = {};
    for (uint32_t c = 0; c < ch; ++c) state[c] = {samples[(SND_C_IMA_PCM_FRAMES - 1) * ch + c], 0};
    Bytes out(SND_C_IMA_HEADER_SIZE, 0);
    out[0] = SND_C_IMA_VERSION;
    out[12] = ch == 2 ? 1 : 0;
    for (uint32_t c = 0; c < ch; ++c) {
        out[16 + 4 * c] = static_cast<uint8_t>(state[c].wPredicted & 0xFF);
        out[17 + 4 * c] = static_cast<uint8_t>((static_cast<uint16_t>(state[c].wPredicted) >> 8) & 0xFF);
    }
    if (final) {
        const int16_t last = samples[frames - 1];
        out[24] = 1;
        out[26] = static_cast<uint8_t>(last & 0xFF);
        out[27] = static_cast<uint8_t>((static_cast<uint16_t>(last) >> 8) & 0xFF);
    }
    for (size_t i = 0; i < SND_C_IMA_PCM_FRAMES * ch; ++i) Put16(out, samples[i]);
    const int16_t* codes = samples.data() + SND_C_IMA_PCM_FRAMES * ch;
    if (ch == 1) {
        for (size_t i = 0; i < coded; i += 2) {
            const uint32_t high = Encode(state[0], codes[i]);
            const uint32_t low = Encode(state[0], codes[i + 1]);
            out.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    } else {
        for (size_t i = 0; i < coded; ++i) {
            const uint32_t left = Encode(state[0], codes[2 * i]);
            const uint32_t right = Encode(state[1], codes[2 * i + 1]);
            out.push_back(static_cast<uint8_t>(left << 4 | right));
        }
    }
    return out;
}

}  // namespace sample_writer
