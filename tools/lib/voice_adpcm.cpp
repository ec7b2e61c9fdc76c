/*
 * Turns 16-bit samples into ADPCM frames with their header, and sets a mixer voice to play them.
 * Encode first fits eight coefficient pairs to the whole sound, then codes the frames in order,
 * because each frame starts from the last two decoded samples of the one before. SetVoice reads
 * its addresses and records back out of the header that Encode wrote, so the byte offsets in the
 * two must agree.
 */
#include "tools/lib/voice_adpcm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sdk/os/os.h"

namespace voice_adpcm {

namespace {

struct Pair {
    double c1, c2;
};

void Be16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Be32(uint8_t* p, uint32_t v) {
    Be16(p, v >> 16);
    Be16(p + 2, v);
}

uint32_t ReadBe32(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]); }

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Sample i of the input, silence outside it.
int32_t At(const int16_t* pcm, uint32_t count, int64_t i) { return i >= 0 && i < count ? pcm[i] : 0; }

// The least-squares predictor of each frame from its own input, with the frame's weight (energy).
void FramePredictors(const int16_t* pcm, uint32_t count, std::vector<Pair>& pairs, std::vector<double>& weights) {
    for (uint32_t f = 0; f * kSamplesPerFrame < count; ++f) {
        double r11 = 0, r12 = 0, r22 = 0, r01 = 0, r02 = 0, energy = 0;
        for (uint32_t k = 0; k < kSamplesPerFrame; ++k) {
            // The two samples of history reach back into the previous frame, and At gives silence
            // before the start and after the end, so a short last frame needs no special case.
            const int64_t n = static_cast<int64_t>(f) * kSamplesPerFrame + k;
            const double x = At(pcm, count, n), x1 = At(pcm, count, n - 1), x2 = At(pcm, count, n - 2);
            r11 += x1 * x1, r12 += x1 * x2, r22 += x2 * x2, r01 += x * x1, r02 += x * x2, energy += x * x;
        }
        // The pair solves the two normal equations by Cramer's rule. Silent frames and frames with
        // a determinant near zero have no usable answer and are left out; the 1 keeps the
        // threshold above zero when r11 * r22 is zero.
        const double det = r11 * r22 - r12 * r12;
        if (energy == 0 || std::fabs(det) < 1e-9 * (r11 * r22 + 1)) continue;
        Pair p{(r01 * r22 - r02 * r12) / det, (r02 * r11 - r01 * r12) / det};
        p.c1 = std::clamp(p.c1, -1.999, 1.999);
        p.c2 = std::clamp(p.c2, -0.999, 0.999);
        pairs.push_back(p);
        weights.push_back(energy);
    }
}

// Eight groups of the frames' predictors (weighted k-means from fixed starting pairs).
void FitPairs(const std::vector<Pair>& pairs, const std::vector<double>& weights, Pair out[8]) {
    // A group that attracts no frame keeps the pair it had, so a silent sound ends with exactly
    // these starting pairs.
    static const Pair kStart[8] = {{0, 0}, {1, 0}, {1.9, -0.92}, {1.5, -0.6}, {0.5, 0}, {1.98, -0.99}, {1.2, -0.3}, {-0.5, 0}};
    std::copy(kStart, kStart + 8, out);
    if (pairs.empty()) return;
    for (int iteration = 0; iteration < 16; ++iteration) {
        double sum1[8] = {}, sum2[8] = {}, weight[8] = {};
        for (size_t i = 0; i < pairs.size(); ++i) {
            int best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            for (int g = 0; g < 8; ++g) {
                const double d1 = pairs[i].c1 - out[g].c1, d2 = pairs[i].c2 - out[g].c2;
                if (d1 * d1 + d2 * d2 < bestDistance) bestDistance = d1 * d1 + d2 * d2, best = g;
            }
            // The logarithm keeps loud frames from ruling a group: energies of 10,000 and
            // 1,000,000 weigh about 9.2 and 13.8.
            const double w = std::log1p(weights[i]);
            sum1[best] += w * pairs[i].c1, sum2[best] += w * pairs[i].c2, weight[best] += w;
        }
        for (int g = 0; g < 8; ++g)
            if (weight[g] > 0) out[g] = {sum1[g] / weight[g], sum2[g] / weight[g]};
    }
}

struct FrameCode {
    uint8_t ps = 0;
    int8_t nibbles[kSamplesPerFrame] = {};
    int16_t decoded[kSamplesPerFrame] = {};
    int64_t error = std::numeric_limits<int64_t>::max();
};

// The frame coded with one pair and scale from the decoder's history; given up (its error left at
// `limit` or more) once its error reaches `limit`, the error of a better code.
FrameCode CodeFrame(const int32_t* x, uint32_t n, const int16_t c[2], int scale, int32_t yn1, int32_t yn2,
                    int64_t limit) {
    FrameCode code;
    code.error = 0;
    for (uint32_t k = 0; k < kSamplesPerFrame && code.error < limit; ++k) {
        // Coefficients count 2048 as 1.0, and 1024 rounds before the shift. With c = {2048, 0},
        // yn1 = 100, target 150 and scale 3, the prediction is 100, the nibble round(50 / 8) = 6
        // and the decoded sample 148, an error of 4.
        const int32_t prediction = static_cast<int32_t>((static_cast<int64_t>(c[0]) * yn1 + static_cast<int64_t>(c[1]) * yn2 + 1024) >> 11);
        const int32_t target = k < n ? x[k] : 0;
        const double q = std::round(static_cast<double>(target - prediction) / (1 << scale));
        const int32_t nibble = static_cast<int32_t>(std::clamp(q, -8.0, 7.0));
        const int16_t out = Clamp16((static_cast<int64_t>(nibble) * (int64_t{1} << scale) * 2048 + 1024 +
                                     static_cast<int64_t>(c[0]) * yn1 + static_cast<int64_t>(c[1]) * yn2) >> 11);
        code.nibbles[k] = static_cast<int8_t>(nibble);
        code.decoded[k] = out;
        // Samples past the end are coded towards zero to fill the frame, but do not influence the
        // choice of code.
        if (k < n) code.error += static_cast<int64_t>(target - out) * (target - out);
        // The history takes the decoded samples, not the input, because a decoder has nothing else
        // to predict from; later nibbles can then make up for earlier coding errors.
        yn2 = yn1;
        yn1 = out;
    }
    return code;
}

}  // namespace

Channel Encode(const int16_t* pcm, uint32_t count, bool loop, uint32_t loopStart) {
    Channel ch;
    ch.samples = count;
    std::vector<Pair> pairs;
    std::vector<double> weights;
    FramePredictors(pcm, count, pairs, weights);
    Pair fitted[8];
    FitPairs(pairs, weights, fitted);
    for (int g = 0; g < 8; ++g) {
        ch.coefs[g][0] = static_cast<int16_t>(std::lround(std::clamp(fitted[g].c1, -15.99, 15.99) * 2048));
        ch.coefs[g][1] = static_cast<int16_t>(std::lround(std::clamp(fitted[g].c2, -15.99, 15.99) * 2048));
    }
    const uint32_t frames = (count + kSamplesPerFrame - 1) / kSamplesPerFrame;
    ch.data.assign(static_cast<size_t>(frames) * kBytesPerFrame, 0);
    std::vector<int16_t> decoded(static_cast<size_t>(frames) * kSamplesPerFrame);
    std::vector<uint8_t> ps(frames);
    int32_t yn1 = 0, yn2 = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        int32_t x[kSamplesPerFrame];
        const uint32_t n = std::min(kSamplesPerFrame, count - f * kSamplesPerFrame);
        for (uint32_t k = 0; k < n; ++k) x[k] = pcm[f * kSamplesPerFrame + k];
        FrameCode best;
        for (int g = 0; g < 8; ++g)
            for (int scale = 0; scale <= 12; ++scale) {
                // All 104 combinations of pair and scale are tried. Passing the best error so far
                // as the limit stops a losing trial early, and the strict comparison then rejects
                // it, so the first of equal codes stays.
                FrameCode code = CodeFrame(x, n, ch.coefs[g], scale, yn1, yn2, best.error);
                if (code.error < best.error) {
                    best = code;
                    best.ps = static_cast<uint8_t>(g << 4 | scale);
                }
            }
        uint8_t* out = &ch.data[static_cast<size_t>(f) * kBytesPerFrame];
        out[0] = best.ps;
        // The first sample of each two takes the high half of its byte; a nibble of -3 is stored
        // as 13.
        for (uint32_t k = 0; k < kSamplesPerFrame; ++k)
            out[1 + k / 2] |= static_cast<uint8_t>((best.nibbles[k] & 15) << (k % 2 ? 0 : 4));
        std::copy(best.decoded, best.decoded + kSamplesPerFrame, decoded.begin() + static_cast<std::ptrdiff_t>(f) * kSamplesPerFrame);
        ps[f] = best.ps;
        yn1 = best.decoded[kSamplesPerFrame - 1];
        yn2 = best.decoded[kSamplesPerFrame - 2];
    }
    uint8_t* h = ch.header;
    Be32(h + 0, count);
    // A loop start at sample 20 lies in the second frame, at nibble 16 + 2 + 6 = 24.
    Be32(h + 4, loop ? NibbleOf(loopStart) : 2);
    Be32(h + 8, count ? NibbleOf(count - 1) : 2);
    Be32(h + 12, 2);
    for (int g = 0; g < 8; ++g) {
        Be16(h + 16 + 4 * g, static_cast<uint16_t>(ch.coefs[g][0]));
        Be16(h + 18 + 4 * g, static_cast<uint16_t>(ch.coefs[g][1]));
    }
    Be16(h + 50, frames ? ps[0] : 0);
    // A jump back needs the decoder's state as it was on first reaching loopStart, so the history
    // comes from the decoded samples and not from pcm.
    if (loop && loopStart < count) {
        Be16(h + 56, ps[loopStart / kSamplesPerFrame]);
        Be16(h + 58, static_cast<uint16_t>(loopStart >= 1 ? decoded[loopStart - 1] : 0));
        Be16(h + 60, static_cast<uint16_t>(loopStart >= 2 ? decoded[loopStart - 2] : 0));
    }
    return ch;
}

void SetVoice(AXVPB* voice, const Channel& ch, const void* data, bool loop) {
    // Voice addresses count nibbles, two to a byte: data at physical 0x1000 gives base 0x2000, and
    // with start nibble 2 the voice starts at 0x2002.
    const uint32_t base = OSCachedToPhysical(data) * 2;
    auto split = [](uint32_t a, uint16_t& hi, uint16_t& lo) {
        hi = static_cast<uint16_t>(a >> 16);
        lo = static_cast<uint16_t>(a);
    };
    AXPBADDR addr{};
    addr.format = AX_PB_FORMAT_ADPCM;
    addr.loopFlag = loop ? 1 : 0;
    split(base + ReadBe32(ch.header + 12), addr.currentAddressHi, addr.currentAddressLo);
    split(base + ReadBe32(ch.header + 8), addr.endAddressHi, addr.endAddressLo);
    split(base + ReadBe32(ch.header + 4), addr.loopAddressHi, addr.loopAddressLo);
    AXSetVoiceAddr(voice, &addr);
    AXPBADPCM record;
    AXHostReadAdpcm(ch.header + 16, &record);
    AXSetVoiceAdpcm(voice, &record);
    AXPBADPCMLOOP loopRecord;
    AXHostReadAdpcmLoop(ch.header + 56, &loopRecord);
    AXSetVoiceAdpcmLoop(voice, &loopRecord);
}

}  // namespace voice_adpcm
