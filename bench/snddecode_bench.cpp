// The sound engine's decoders, each over a memory source as a voice reads a loaded sample, pulled
// 512 frames at a time from the start of the data to its end (source and decoder made anew each
// round):
// - VorbisReference: libvorbisfile's ov_read on the same Ogg Vorbis bytes, 512 frames a call;
// - Vorbis: the engine's path; the counter "x_ov_read" is its time over the reference's (the
//   benchmarks run in order, the reference first; the aim is at most 1.2);
// - Ima, Pcm: the IMA ADPCM and PCM decoders, "MB" (a rate) counting the 16-bit samples delivered.
// The sound: 10 s of a stereo chord with noise at 32000 Hz (1 s in the quick pass). The last line
// sums them up:
//   snddecode vorbis=MS ms ov_read=MS ms ratio=RATIO ima=MB MB/s pcm=MB MB/s
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "bench/bench_quick.h"
#include "sound/engine/data/sndatomic.h"
#include "sound/engine/mixing/snddecoder.h"
#include "sound/engine/mixing/sndsource.h"
#include "tools/lib/sample_writer.h"
#include "tools/lib/sound_objects.h"
#include "tools/lib/sound_objects_dump.h"

namespace {

constexpr uint32_t kRate = 32000;
constexpr uint32_t kChannels = 2;
constexpr uint32_t kRequest = 512;
constexpr uint32_t kCompressionPcm = 1;
constexpr uint32_t kCompressionIma = 3;
constexpr uint32_t kCompressionVorbis = 4;

// One format's encoded bytes, loaded as a sound-data object.
struct Sample {
    std::vector<uint8_t> bytes;
    SNDObjectHandle loaded;
};

struct Samples {
    size_t frames = 0;
    Sample pcm;
    Sample ima;
    Sample vorbis;
};

double s_dReferenceMs = 0;
double s_dVorbisMs = 0;
double s_dVorbisRatio = 0;
double s_dImaMBps = 0;
double s_dPcmMBps = 0;

std::vector<int16_t> Chord(size_t frames) {
    std::mt19937 random(86);
    std::uniform_int_distribution<int> noise(-600, 600);
    std::vector<int16_t> v(frames * kChannels);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double chord = std::sin(2 * M_PI * 220 * t) + 0.6 * std::sin(2 * M_PI * 277.2 * t) + 0.4 * std::sin(2 * M_PI * 329.6 * t);
        v[i * 2] = static_cast<int16_t>(7000 * chord + noise(random));
        v[i * 2 + 1] = static_cast<int16_t>(7000 * chord * std::cos(2 * M_PI * 0.5 * t) + noise(random));
    }
    return v;
}

void Load(Sample& sample, uint32_t id) {
    const sound_objects::Bytes image = sound_objects::Bao(sound_objects::kSoundDataKind, sample.bytes);
    sample.loaded = SND_LoadAtomicObject(id, image.data(), static_cast<uint32_t>(image.size()));
}

Samples* s_pstSamples = nullptr;

// The data side started and the three samples loaded, once.
Samples& Get() {
    if (!s_pstSamples) {
        sound_objects::StartDataSide(false);
        auto* p = s_pstSamples = new Samples;
        p->frames = static_cast<size_t>(kRate) * (BenchQuick() ? 1 : 10);
        const std::vector<int16_t> chord = Chord(p->frames);
        p->pcm.bytes = sample_writer::EncodePcm(chord);
        p->ima.bytes = sample_writer::EncodeIma(chord, kChannels);
        p->vorbis.bytes = sample_writer::EncodeVorbis(chord, kChannels, kRate);
        Load(p->pcm, 0x30000861u);
        Load(p->ima, 0x30000862u);
        Load(p->vorbis, 0x30000863u);
    }
    return *s_pstSamples;
}

// Decodes the sample to its end through a memory source and the compression's decoder: the
// frames delivered, or 0 when a pull failed.
size_t DecodeAll(const Sample& sample, uint32_t ulCompression, std::vector<int16_t>& buffer) {
    _SND_tdstToolSourceFormat format = {};
    format.ulDataOrHeadKept = sample.loaded.GetIndex();
    format.ulByteRate = kRate * kChannels * 2;
    format.ulDataSize = static_cast<uint32_t>(sample.bytes.size());
    CSource* source = nullptr;
    TDecoder* decoder = nullptr;
    size_t frames = 0;
    if (Create_SMemory(&source, format, SND_tdhToolResource()) == 0 &&
        Create_TDecoder(&decoder, ulCompression, {SND_C_TOOL_DATA_S16, kChannels, kRate}, SND_tdhToolResource()) == 0 &&
        decoder->AddChild(source) == 0) {
        for (int32_t status = SND_C_TOOL_DATA; status != SND_C_TOOL_END_OF_DATA;) {
            _SND_tdstToolBufferSample pull = {kRequest, buffer.data()};
            uint32_t count = 0;
            status = decoder->GetDataSample(&pull, &count, nullptr);
            if (status == SND_C_TOOL_ERROR || status == SND_C_TOOL_FINISHED) {
                frames = 0;
                break;
            }
            frames += count;
        }
    }
    Destroy_TDecoder(&decoder);
    Destroy_Source(&source);
    return frames;
}

// ov_read to the end, 512 frames a call at most: the frames, or 0 on a failure.
size_t ReferenceDecodeAll(const std::vector<uint8_t>& bytes, std::vector<int16_t>& buffer) {
    sample_writer::VorbisMemory memory{&bytes, 0};
    OggVorbis_File file;
    if (sample_writer::OpenVorbisMemory(memory, &file) != 0) return 0;
    size_t bytesRead = 0;
    int section = 0;
    for (long n; (n = ov_read(&file, reinterpret_cast<char*>(buffer.data()), kRequest * kChannels * 2, 0, 2, 1, &section)) != 0;) {
        if (n < 0) {
            bytesRead = 0;
            break;
        }
        bytesRead += static_cast<size_t>(n);
    }
    ov_clear(&file);
    return bytesRead / (2 * kChannels);
}

// Times the rounds; an error for a round that does not deliver the whole sound. → ms per round.
template <class Round>
double MsPerRound(benchmark::State& state, Round round) {
    const size_t expected = Get().frames;
    std::vector<int16_t> buffer(kRequest * kChannels);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const size_t frames = round(buffer);
        benchmark::DoNotOptimize(buffer.data());
        if (frames != expected) {
            state.SkipWithError("the sound did not decode whole");
            return 0;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes = static_cast<double>(expected) * kChannels * 2;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB"] = benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    return seconds * 1e3 / static_cast<double>(state.iterations());
}

void BM_VorbisReference(benchmark::State& state) {
    const Samples& samples = Get();
    s_dReferenceMs = MsPerRound(state, [&](std::vector<int16_t>& buffer) { return ReferenceDecodeAll(samples.vorbis.bytes, buffer); });
}

void BM_Vorbis(benchmark::State& state) {
    const Samples& samples = Get();
    s_dVorbisMs = MsPerRound(state, [&](std::vector<int16_t>& buffer) { return DecodeAll(samples.vorbis, kCompressionVorbis, buffer); });
    s_dVorbisRatio = s_dReferenceMs > 0 ? s_dVorbisMs / s_dReferenceMs : 0.0;
    state.counters["x_ov_read"] = s_dVorbisRatio;
}

// MB/s of 16-bit samples delivered, from a round's milliseconds.
double MBps(double ms) { return ms > 0 ? static_cast<double>(Get().frames) * kChannels * 2 / 1e3 / ms : 0.0; }

void BM_Ima(benchmark::State& state) {
    const Samples& samples = Get();
    s_dImaMBps = MBps(MsPerRound(state, [&](std::vector<int16_t>& buffer) { return DecodeAll(samples.ima, kCompressionIma, buffer); }));
}

void BM_Pcm(benchmark::State& state) {
    const Samples& samples = Get();
    s_dPcmMBps = MBps(MsPerRound(state, [&](std::vector<int16_t>& buffer) { return DecodeAll(samples.pcm, kCompressionPcm, buffer); }));
}

BENCHMARK(BM_VorbisReference)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(BM_Vorbis)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(BM_Ima)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_Pcm)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("snddecode vorbis=%.2f ms ov_read=%.2f ms ratio=%.2f ima=%.0f MB/s pcm=%.0f MB/s\n", s_dVorbisMs,
                s_dReferenceMs, s_dVorbisRatio, s_dImaMBps, s_dPcmMBps);
    if (s_pstSamples) {
        delete s_pstSamples;
        sound_objects::EndDataSide();
    }
    return 0;
}
