// The sound engine's mixing graph: N software voices (a 16-bit tone source, pitch shifter,
// volume-pan tool and fader under the master adder and the master pitch shifter) pulled in
// 512-frame blocks, at pitch 1.0 (the pitch shifter passes through) and at a resampled pitch.
// Counters: "voices_per_core" = blocks a second / 62.5 x voices (how many such voices one core
// keeps up with at 32000 Hz) and "allocations" per block (must stay 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndfader.h"
#include "sound/engine/mixing/sndpitch.h"
#include "sound/engine/mixing/sndvolpan.h"

namespace {

// A source that hands out a precomputed second of a tone.
class ToneSource : public CTool {
public:
    explicit ToneSource(uint32_t rate) : m_samples(rate) {
        SetOutputFormat({SND_C_TOOL_DATA_S16, 1, rate});
        for (uint32_t i = 0; i < rate; ++i)
            m_samples[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / rate));
    }
    int32_t AddChild(CTool*) override { return -1; }
    int32_t ChangeChild(CTool*, int32_t) override { return 0; }
    int32_t RemoveChild(int32_t) override { return 0; }
    int32_t IsInputFormatValid(const _SND_tdstToolFormat&) const override { return 0; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* request, uint32_t* count, void*) override {
        int16_t* out = static_cast<int16_t*>(request->pvBuffer);
        for (uint32_t i = 0; i < request->ulCount; ++i) {
            out[i] = m_samples[m_at];
            if (++m_at == m_samples.size()) m_at = 0;
        }
        *count = request->ulCount;
        return SND_C_TOOL_DATA;
    }

private:
    std::vector<int16_t> m_samples;
    size_t m_at = 0;
};

struct Voice {
    ToneSource source;
    TPitchShifter* pitch = nullptr;
    TVolPan* volPan = nullptr;
    TFader* fader = nullptr;
    explicit Voice(uint32_t rate) : source(rate) {}
};

void Mix(benchmark::State& state, uint32_t rate, SndReal pitch) {
    const int voices = static_cast<int>(state.range(0));
    const _SND_tdstToolFormat mono = {SND_C_TOOL_DATA_S16, 1, SND_C_MIXER_FREQUENCY};
    TAdder* adder = nullptr;
    TPitchShifter* master = nullptr;
    Create_TAdder(&adder, SND_C_MIXER_FORMAT);
    Create_TPitchShifter(&master, SND_C_MIXER_FORMAT);
    master->AddChild(adder);
    std::vector<Voice*> chain;
    for (int v = 0; v < voices; ++v) {
        Voice* voice = new Voice(rate);
        Create_TPitchShifter(&voice->pitch, mono);
        Create_TVolPan(&voice->volPan, SND_C_MIXER_FORMAT);
        Create_TFader(&voice->fader, SND_C_MIXER_FORMAT);
        voice->pitch->AddChild(&voice->source);
        voice->volPan->AddChild(voice->pitch);
        voice->fader->AddChild(voice->volPan);
        voice->pitch->SetPitch(pitch);
        voice->volPan->SetVolPan(SND_C_REAL_ONE / 8, SND_C_REAL_ONE / 16);
        adder->AddChild(voice->fader);
        chain.push_back(voice);
    }
    std::vector<int16_t> block(2 * 512);
    auto pull = [&] {
        _SND_tdstToolBufferSample request = {512, block.data()};
        uint32_t count = 0;
        master->GetDataSample(&request, &count, nullptr);
        benchmark::DoNotOptimize(block.data());
    };
    pull();
    const uint64_t before = ZorvExt::Memory::HostAllocationCount();
    for (auto _ : state) pull();
    state.counters["allocations"] =
        static_cast<double>(ZorvExt::Memory::HostAllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["voices_per_core"] =
        benchmark::Counter(voices / 62.5, benchmark::Counter::kIsIterationInvariantRate);
    for (Voice* voice : chain) {
        Destroy_TFader(&voice->fader);
        Destroy_TVolPan(&voice->volPan);
        Destroy_TPitchShifter(&voice->pitch);
        delete voice;
    }
    Destroy_TPitchShifter(&master);
    Destroy_TAdder(&adder);
}

void PassThrough(benchmark::State& state) { Mix(state, SND_C_MIXER_FREQUENCY, SND_C_REAL_ONE); }
void Resampled(benchmark::State& state) { Mix(state, 22050, SND_C_REAL_ONE * 11 / 10); }

BENCHMARK(PassThrough)->Arg(1)->Arg(2)->Arg(32);
BENCHMARK(Resampled)->Arg(1)->Arg(2)->Arg(32);

}  // namespace
