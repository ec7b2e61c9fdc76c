// The mixing graph's tests: a scripted tool (a child that delivers what the test says) and a
// pull of one block from any tool.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/engine/mixing/sndtool.h"

namespace sndgraph {

constexpr _SND_tdstToolFormat kStereo = {SND_C_TOOL_DATA_S16, 2, 32000};
constexpr _SND_tdstToolFormat kMono = {SND_C_TOOL_DATA_S16, 1, 32000};

// Delivers samples from a function of (frame, channel), a status and as many frames as asked
// (or `deliver`); silent statuses (3, 7, 8) write nothing.
class ScriptedTool : public CTool {
public:
    explicit ScriptedTool(const _SND_tdstToolFormat& format, int16_t value = 0) {
        SetOutputFormat(format);
        sample = [value](uint64_t, uint32_t) { return value; };
    }
    int32_t AddChild(CTool*) override { return -1; }
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    int32_t RemoveChild(int32_t) override { return 0; }
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 0; }
    void SetVolFade(SndReal db) override { volFade = db; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* request, uint32_t* count, void*) override {
        int32_t s = 0;
        if (AnswersAtOnce(count, &s)) return s;
        ++pulls;
        requests.push_back(request->ulCount);
        if (status == SND_C_TOOL_SILENCE || status == SND_C_TOOL_SILENT_END_APPROACHING) {
            *count = request->ulCount;
            return status;
        }
        if (status == SND_C_TOOL_ERROR) return *count = 0, status;
        uint32_t n = deliver < 0 ? request->ulCount : std::min<uint32_t>(deliver, request->ulCount);
        if (status != SND_C_TOOL_SILENT_END) {
            int16_t* out = static_cast<int16_t*>(request->pvBuffer);
            const uint32_t ch = m_stFormat.ulChannels;
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < ch; ++c) out[i * ch + c] = sample(position + i, c);
            position += n;
        }
        *count = n;
        return status;
    }

    std::function<int16_t(uint64_t, uint32_t)> sample;
    int32_t status = SND_C_TOOL_DATA;
    int32_t deliver = -1;
    uint64_t position = 0;
    int pulls = 0;
    std::vector<uint32_t> requests;
    SndReal volFade = 0;
};

// A full-scale-relative sine: amplitude in 16-bit units.
inline std::function<int16_t(uint64_t, uint32_t)> Sine(double hz, double rate, double amplitude) {
    return [=](uint64_t i, uint32_t) {
        return static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979323846 * hz * i / rate)));
    };
}

struct Block {
    int32_t status = 0;
    uint32_t count = 0;
    std::vector<int16_t> samples;
};

// One pull of `frames` frames into a buffer filled with `fill` beforehand.
inline Block Pull(CTool& tool, uint32_t frames, uint32_t channels = 2, int16_t fill = 0x5555) {
    Block b;
    b.samples.assign(frames * channels, fill);
    _SND_tdstToolBufferSample request = {frames, b.samples.data()};
    b.status = tool.GetDataSample(&request, &b.count, nullptr);
    if (request.pvBuffer != b.samples.data()) {
        const int16_t* at = static_cast<const int16_t*>(request.pvBuffer);
        b.samples.assign(at, at + frames * channels);
    }
    return b;
}

// Consecutive pulls of one channel joined.
inline std::vector<int16_t> Render(CTool& tool, uint32_t blocks, uint32_t frames, uint32_t channels, uint32_t channel) {
    std::vector<int16_t> out;
    for (uint32_t b = 0; b < blocks; ++b) {
        const Block block = Pull(tool, frames, channels, 0);
        for (uint32_t i = 0; i < frames; ++i) out.push_back(block.samples[i * channels + channel]);
    }
    return out;
}

}  // namespace sndgraph
