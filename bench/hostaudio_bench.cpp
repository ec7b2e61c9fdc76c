// The host's voice mixer: ADPCM voices with resampling, low-pass and auxiliary-A sends into the
// reverb, as a multiple of real time on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sdk/ax/ax.h"
#include "sdk/axfx/axfx.h"
#include "sdk/os/os.h"
#include "tools/lib/voice_adpcm.h"

namespace {

void MixVoices(benchmark::State& state) {
    const u32 voices = static_cast<u32>(state.range(0));
    AXHostSetVoiceCount(AX_MAX_VOICES);
    AXInit();
    // One second of a chord, looped, in the game's memory.
    std::vector<s16> pcm(32000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<s16>(9000 * (std::sin(i * 0.0491) + std::sin(i * 0.0737) + 0.5 * std::sin(i * 0.131)));
    const voice_adpcm::Channel ch = voice_adpcm::Encode(pcm.data(), static_cast<u32>(pcm.size()), true, 0);
    u8* data = OSHostBankStart(1) + 0x1000;
    std::memcpy(data, ch.data.data(), ch.data.size());
    AXFX_REVERBHI reverb;
    AXFXReverbHiInit(&reverb);
    AXRegisterAuxACallback(AXFXReverbHiCallback, &reverb);
    for (u32 i = 0; i < voices; ++i) {
        AXVPB* v = AXAcquireVoice(15, nullptr, 0);
        voice_adpcm::SetVoice(v, ch, data, true);
        // Each voice from a frame of its own.
        AXSetVoiceCurrentAddr(v, AXGetVoiceCurrentAddr(v) + 16 * (i * 37 % 2000));
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrcRatio(v, 0.7f + 0.01f * static_cast<f32>(i));
        AXPBMIX mix{};
        mix.vL = mix.vR = 0x0800;
        mix.vAuxAL = mix.vAuxAR = 0x0400;
        AXSetVoiceMix(v, &mix);
        AXPBLPF lpf{AX_PB_LPF_ON, 0, 0, 0};
        AXGetLpfCoefs(static_cast<u16>(4000 + 100 * i), &lpf.a0, &lpf.b0);
        AXSetVoiceLpf(v, &lpf);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
    }
    s16 out[2 * AX_IN_SAMPLES_PER_FRAME];
    for (auto _ : state) {
        AXHostMixFrame(out);
        benchmark::DoNotOptimize(out);
    }
    // Frames mixed a second against the 333.3 that real time takes.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * AX_IN_SAMPLES_PER_FRAME / AX_SAMPLE_RATE,
                                                      benchmark::Counter::kIsRate);
    AXRegisterAuxACallback(nullptr, nullptr);
    AXFXReverbHiShutdown(&reverb);
    AXQuit();
}

}  // namespace

BENCHMARK(MixVoices)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);
