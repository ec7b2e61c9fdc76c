// Software voices as the engine plays them: N one-shot sample paths (source, decoder, pitch
// shifter, volume-pan tool, fader, effect chain) under the master adder and the master pitch
// shifter, pulled in 512-frame blocks on one core. Kinds: PCM at pitch 1.0 (the pitch shifter
// passes through), PCM at 0.9 (resampled), IMA ADPCM, Ogg Vorbis, and a 4-track multitrack (PCM
// and IMA ADPCM tracks at 32000 and 22050 Hz, one stream demultiplexed, the tracks mixed); a path
// that reaches the end of its 4 s sound is re-armed with it. Counters: "cost_of_realtime" = processor seconds per second
// of sound (0.01: 1 % of one core), "allocations" per block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_quick.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/output/sndoutputhooks.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "tools/lib/mtt_writer.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"

namespace {

namespace so = sound_objects;

// The engine's data side with one sample resource of each kind loaded.
struct Engine {
    Engine() {
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_eInitEngineConf();
        SND_fn_bInitSndToc();
        SND_fn_vInstallRuntimeDataHooks();
        sound_engine_host::StartMixing(false);
        const so::Bytes project = so::Bao(so::kProjectKind, so::ProjectBody(so::Project()));
        SND_fn_bInitDataLoadSnd(SND_LoadAtomicObject(so::kProjectId, project.data(), static_cast<uint32_t>(project.size())));
    }
    // A 4 s mono tone at 32000 Hz in the compression: its resource.
    SND_tdhToolResource Sample(uint32_t n, uint32_t compression) {
        std::vector<int16_t> tone(4 * 32000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 32000.0));
        const sample_writer::Encoded e = sample_writer::EncodeSample(tone, 1, 32000, compression);
        so::SampleFormat format;
        format.compression = compression;
        format.dataBytes = static_cast<uint32_t>(e.bytes.size());
        format.frames = e.frames;
        format.byteRate = format.dataBytes / 4;
        const so::Bytes data = so::Bao(so::kSoundDataKind, e.bytes);
        handles.push_back(SND_LoadAtomicObject(0x30000400 + n, data.data(), static_cast<uint32_t>(data.size())));
        const so::Bytes resource =
            so::Bao(so::kResourceKind, so::ResourceBody(so::ToolSampleResource(0x20000400 + n, 0x30000400 + n, format)));
        handles.push_back(SND_LoadAtomicObject(0x20000400 + n, resource.data(), static_cast<uint32_t>(resource.size())));
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(handles.back().GetIndex()));
    }
    // A 4 s multitrack of four tones, in 0.25 s chunks: its resource.
    SND_tdhToolResource MultiTrack() {
        const uint32_t rates[4] = {32000, 22050, 22050, 32000}, zips[4] = {1, 3, 1, 3};
        std::vector<mtt_writer::Track> tracks;
        so::MultiTrack m;
        for (uint32_t t = 0; t < 4; ++t) {
            std::vector<int16_t> tone(4 * rates[t]);
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * (220 + 110 * t) * i / rates[t]));
            tracks.push_back(mtt_writer::EncodeTrack(tone, 1, rates[t], zips[t]));
            so::MultiTrackTrack record;
            record.rate = rates[t];
            record.compression = zips[t];
            record.frames = 4 * rates[t];
            m.tracks.push_back(record);
        }
        const so::Bytes stream = mtt_writer::Write(mtt_writer::Split(tracks, 16));
        m.dataBytes = static_cast<uint32_t>(stream.size());
        m.byteRate = m.dataBytes / 4;
        const so::Bytes data = so::Bao(so::kSoundDataKind, stream);
        handles.push_back(SND_LoadAtomicObject(0x30000480, data.data(), static_cast<uint32_t>(data.size())));
        const so::Bytes resource = so::Bao(so::kResourceKind, so::ResourceBody(so::MultiTrackResource(0x20000480, 0x30000480, m)));
        handles.push_back(SND_LoadAtomicObject(0x20000480, resource.data(), static_cast<uint32_t>(resource.size())));
        return SND_tdhToolResource(ObjectHandle<_tdstBlockResourceMem>(handles.back().GetIndex()));
    }
    std::vector<SNDObjectHandle> handles;
};

Engine& TheEngine() {
    static Engine* s_engine = new Engine();
    return *s_engine;
}

// Compression 6: the multitrack.
void Paths(benchmark::State& state, uint32_t compression, double pitch) {
    Engine& engine = TheEngine();
    static SND_tdhToolResource s_resources[7];
    if (s_resources[compression].IsNull())
        s_resources[compression] = compression == 6 ? engine.MultiTrack() : engine.Sample(compression, compression);
    const SND_tdhToolResource& resource = s_resources[compression];
    struct {
        _SND_tdstToolSourceFormat stSource;
    } info = {};
    SndManager::GetResourceToolSourceFormat(resource.GetNativePtr(), &info.stSource);

    TAdder* adder = nullptr;
    TPitchShifter* master = nullptr;
    Create_TAdder(&adder, SND_C_MIXER_FORMAT);
    Create_TPitchShifter(&master, SND_C_MIXER_FORMAT);
    master->AddChild(adder);
    _SoundParam params = {};
    params.rPitch = static_cast<SndReal>(pitch * 65536.0);
    params.rVolume = -24 * SND_C_REAL_ONE;
    params.ucPan = 64;
    params.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
    std::vector<OneShotPath*> paths(static_cast<size_t>(state.range(0)), nullptr);
    for (OneShotPath*& path : paths) {
        if (Create_OneShotPath(&path, info.stSource, &SND_C_MIXER_FORMAT, resource, &params, nullptr) < 0) {
            state.SkipWithError("the engine made no path");
            return;
        }
        adder->AddChild(path->GetLastTool(0));
    }
    std::vector<int16_t> block(2 * 512);
    auto pull = [&] {
        _SND_tdstToolBufferSample request = {512, block.data()};
        uint32_t count = 0;
        master->GetDataSample(&request, &count, nullptr);
        benchmark::DoNotOptimize(block.data());
        for (OneShotPath* path : paths) {
            if (!path->IsDone()) continue;
            // The adder keeps the effect chain, which the re-arm keeps too.
            path->SetResource(info.stSource, resource);
            path->SetPublicSndParam(&params, 0);
        }
    };
    pull();
    const uint64_t before = ZorvExt::Memory::HostAllocationCount();
    for (auto _ : state) pull();
    state.counters["allocations"] =
        static_cast<double>(ZorvExt::Memory::HostAllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["cost_of_realtime"] = benchmark::Counter(
        512.0 / 32000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (OneShotPath*& path : paths) Destroy_Path(&path);
    Destroy_TPitchShifter(&master);
    Destroy_TAdder(&adder);
}

void PcmPitch1(benchmark::State& state) { Paths(state, 1, 1.0); }
void PcmPitch09(benchmark::State& state) { Paths(state, 1, 0.9); }
void Ima(benchmark::State& state) { Paths(state, 3, 1.0); }
void Vorbis(benchmark::State& state) { Paths(state, 4, 1.0); }
void MultiTrack4(benchmark::State& state) { Paths(state, 6, 1.0); }

BENCHMARK(PcmPitch1)->Arg(8)->Arg(32)->Arg(64)->MinTime(BenchMinTime(0.5));
BENCHMARK(PcmPitch09)->Arg(8)->Arg(32)->Arg(64)->MinTime(BenchMinTime(0.5));
BENCHMARK(Ima)->Arg(8)->Arg(32)->Arg(64)->MinTime(BenchMinTime(0.5));
BENCHMARK(Vorbis)->Arg(8)->Arg(32)->Arg(64)->MinTime(BenchMinTime(0.5));
BENCHMARK(MultiTrack4)->Arg(1)->Arg(8)->MinTime(BenchMinTime(0.5));

}  // namespace
