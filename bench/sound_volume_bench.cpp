// The sound engine's volume conversions against one std::pow(10.0f, dB / 20) measured in the same
// run (the exact gain that the tables stand in for):
// - Db2Linear: SND_fn_lConvertDb2LinearVolume (a bisection and one engine-real product);
// - Linear2Db: SND_fn_rConvertLinearVolume2dB;
// - FadeFromTo: fn_rGetVolFadeAttenuationFromTo (three conversions to linear, one back);
// - OcclusionComputed: SND_fn_vApplySoftwareOccObst on a block that differs from the voice's cache
//   each time (two entries of two materials and an obstruction);
// - OcclusionCached: the same block again, answered from the cache.
// Each round walks a table of inputs, so that neither the branches nor the compiler see one value.
// The counter "x_pow" is the operation's time over pow's (the benchmarks run in order, pow first);
// the last line sums them up:
//   sound-volume pow=NS ns db2lin=NS ns (xRATIO) lin2db=... fade=... occlusion=... occlusion-cached=...
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndvolume.h"

namespace {

constexpr int kNbInputs = 256;  // a power of two

struct TInputs {
    float afDb[kNbInputs];
    SndReal arDb[kNbInputs];
    int32_t alPercent[kNbInputs];
    int32_t alPosition[kNbInputs];
};

const TInputs& Inputs() {
    static const TInputs s = [] {
        TInputs t{};
        for (int i = 0; i < kNbInputs; ++i) {
            const double f = (i * 97 % kNbInputs) / static_cast<double>(kNbInputs);  // 0 .. 1, scattered
            t.afDb[i] = static_cast<float>(-96.0 * f);
            t.arDb[i] = static_cast<SndReal>(-96.0 * f * 65536.0);
            t.alPercent[i] = static_cast<int32_t>(6553600.0 * (1.0 - f));
            t.alPosition[i] = static_cast<int32_t>(65536.0 * f);
        }
        return t;
    }();
    return s;
}

// The nanoseconds per call of each, pow's first.
double s_dPowNs = 0;
double s_dDb2LinNs = 0;
double s_dLin2DbNs = 0;
double s_dFadeNs = 0;
double s_dOccNs = 0;
double s_dOccCachedNs = 0;

// The nanoseconds per round of the benchmark's loop.
template <class Round>
double NsPerRound(benchmark::State& state, Round round) {
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        round(i);
        i = (i + 1) & (kNbInputs - 1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds * 1e9 / static_cast<double>(state.iterations());
}

// Runs the benchmark and sets its ratio to pow's, measured first in the same run.
template <class Round>
double RunAgainstPow(benchmark::State& state, Round round) {
    const double ns = NsPerRound(state, round);
    state.counters["x_pow"] = s_dPowNs > 0 ? ns / s_dPowNs : 0.0;
    return ns;
}

double Ratio(double ns) { return s_dPowNs > 0 ? ns / s_dPowNs : 0.0; }

void BM_Pow(benchmark::State& state) {
    const TInputs& in = Inputs();
    s_dPowNs = NsPerRound(state, [&in](int i) { benchmark::DoNotOptimize(std::pow(10.0f, in.afDb[i] / 20)); });
}

void BM_Db2Linear(benchmark::State& state) {
    const TInputs& in = Inputs();
    s_dDb2LinNs = RunAgainstPow(
        state, [&in](int i) { benchmark::DoNotOptimize(SND_fn_lConvertDb2LinearVolume(in.arDb[i], 16)); });
}

void BM_Linear2Db(benchmark::State& state) {
    const TInputs& in = Inputs();
    s_dLin2DbNs = RunAgainstPow(
        state, [&in](int i) { benchmark::DoNotOptimize(SND_fn_rConvertLinearVolume2dB(in.alPercent[i])); });
}

void BM_FadeFromTo(benchmark::State& state) {
    const TInputs& in = Inputs();
    s_dFadeNs = RunAgainstPow(state, [&in](int i) {
        benchmark::DoNotOptimize(fn_rGetVolFadeAttenuationFromTo(
            in.alPosition[i], static_cast<_SND_tdeFadeType>(i % SND_C_NB_FADE_TYPES), SND_C_VOLUME_MIN_DB, -3 * SND_C_REAL_ONE));
    });
}

// A voice's occlusion block: two entries of two materials each.
_SND_tdstOccObstParam Block(float fObstruction) {
    _SND_tdstOccObstParam p;
    std::memset(&p, 0, sizeof p);
    p.ulNbEntries = 2;
    p.a_stEntries[0] = {0.75f, 2, {{5, 0.5f}, {7, 0.25f}}};
    p.a_stEntries[1] = {0.25f, 2, {{7, 1.0f}, {9, 0.1f}}};
    p.fObstruction = fObstruction;
    return p;
}

// The two occlusion benchmarks: a new block each round (the obstruction moves by more than the
// cache's tolerance), or the same block each round.
void RunOcclusion(benchmark::State& state, bool bCached, double& dNs) {
    SND_fn_eInitEngineConf();
    const _tdstOcclusionPreset presets[] = {{5, -10.0f, 0, 0}, {7, -20.0f, 0, 0}, {9, -40.0f, 0, 0}};
    const _tdstOcclusionPresetList list{presets, 3};
    SND_fn_vSetOcclusionPresetList(&list);
    _SND_tdstOccObstParam blocks[2] = {Block(0.25f), Block(0.5f)};
    _tdstSWOccObst cache;
    std::memset(&cache, 0, sizeof cache);
    SndReal rVolume = 0;
    dNs = RunAgainstPow(state, [&](int i) {
        SND_fn_vApplySoftwareOccObst(&cache, &blocks[bCached ? 0 : i & 1], 0, &rVolume);
        rVolume = 0;
        benchmark::DoNotOptimize(cache);
    });
    SND_fn_vDesInitEngineConf();
}

void BM_OcclusionComputed(benchmark::State& state) { RunOcclusion(state, false, s_dOccNs); }
void BM_OcclusionCached(benchmark::State& state) { RunOcclusion(state, true, s_dOccCachedNs); }

BENCHMARK(BM_Pow);
BENCHMARK(BM_Db2Linear);
BENCHMARK(BM_Linear2Db);
BENCHMARK(BM_FadeFromTo);
BENCHMARK(BM_OcclusionComputed);
BENCHMARK(BM_OcclusionCached);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("sound-volume pow=%.2f ns", s_dPowNs);
    const struct {
        const char* name;
        double ns;
    } results[] = {{"db2lin", s_dDb2LinNs}, {"lin2db", s_dLin2DbNs}, {"fade", s_dFadeNs},
                   {"occlusion", s_dOccNs}, {"occlusion-cached", s_dOccCachedNs}};
    for (const auto& r : results) std::printf(" %s=%.2f ns (x%.2f)", r.name, r.ns, Ratio(r.ns));
    std::printf("\n");
    return 0;
}
