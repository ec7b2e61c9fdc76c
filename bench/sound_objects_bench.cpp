// The sound object manager's handle traffic against one uncontended std::recursive_mutex lock and
// unlock measured in the same run:
// - ApiLock: the engine API lock taken and released once;
// - HandleCopy: an SNDObjectHandle copied and destroyed (the engine API lock taken and released
//   twice, a reference added and released);
// - ReferenceAddRelease: a union-friendly reference added and released on a held entry (the
//   caller holds the API lock, as the engine's code does).
// The counter "x_mutex" is the operation's time over the lock and unlock's, timed after it in the
// same benchmark; the last line sums them up:
//   sound-objects mutex=NS ns api-lock=RATIO handle-copy=RATIO reference=RATIO
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndthread.h"

namespace {

constexpr uint32_t kEvent = 0x10000001u;

std::recursive_mutex s_oMutex;
double s_dMutexNs = 0;
double s_dApiLockRatio = 0;
double s_dHandleRatio = 0;
double s_dReferenceRatio = 0;

void MutexRound() {
    s_oMutex.lock();
    s_oMutex.unlock();
    benchmark::ClobberMemory();
}

// The nanoseconds per round of `round` run `rounds` times.
template <class Round>
double NsPer(benchmark::IterationCount rounds, Round round) {
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < rounds; ++i) round();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rounds ? seconds * 1e9 / static_cast<double>(rounds) : 0.0;
}

// The nanoseconds per round of the benchmark's loop.
template <class Round>
double NsPerRound(benchmark::State& state, Round round) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) round();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds * 1e9 / static_cast<double>(state.iterations());
}

// Runs the benchmark and sets its ratio to the mutex's, timed right after over as many rounds, so
// that the ratio holds whichever benchmarks run and in whatever order.
template <class Round>
double RunAgainstMutex(benchmark::State& state, Round round) {
    const double ns = NsPerRound(state, round);
    const double mutexNs = NsPer(state.iterations(), MutexRound);
    const double ratio = mutexNs > 0 ? ns / mutexNs : 0.0;
    state.counters["x_mutex"] = ratio;
    return ratio;
}

void BM_RecursiveMutexLockUnlock(benchmark::State& state) { s_dMutexNs = NsPerRound(state, MutexRound); }

void BM_ApiLock(benchmark::State& state) {
    s_dApiLockRatio = RunAgainstMutex(state, [] {
        SND_fn_vEnterCriticalSectionThreadSnd_();
        SND_fn_vQuitCriticalSectionThreadSnd();
        benchmark::ClobberMemory();
    });
}

void BM_HandleCopy(benchmark::State& state) {
    SND_ObjectManagerBase* poManager = SND_ObjectManagerBase::Instance();
    SND_fn_vEnterCriticalSectionThreadSnd_();
    const SNDObjectHandle oEvent(poManager->GetObjectHandle(kEvent));
    SND_fn_vQuitCriticalSectionThreadSnd();
    s_dHandleRatio = RunAgainstMutex(state, [&oEvent] {
        SNDObjectHandle oCopy(oEvent);
        benchmark::DoNotOptimize(&oCopy);
    });
}

void BM_ReferenceAddRelease(benchmark::State& state) {
    SND_ObjectManagerBase* poManager = SND_ObjectManagerBase::Instance();
    SND_CApiLockScope oLock;
    const ObjectInfoHandle oHeld = poManager->GetObjectHandle(kEvent);
    UnionFriendlyObjectHandle<ZORVObject> oReference = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(oHeld.GetIndex());
    s_dReferenceRatio = RunAgainstMutex(state, [&oReference, &oHeld] {
        oReference.AddRef();
        benchmark::DoNotOptimize(oReference);
        oReference.ReleaseRef();
        oReference = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(oHeld.GetIndex());
    });
}

BENCHMARK(BM_RecursiveMutexLockUnlock);
BENCHMARK(BM_ApiLock);
BENCHMARK(BM_HandleCopy);
BENCHMARK(BM_ReferenceAddRelease);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SND_ObjectManagerBase::ReleaseInstance();
    std::printf("sound-objects mutex=%.2f ns api-lock=%.2f handle-copy=%.2f reference=%.2f\n", s_dMutexNs, s_dApiLockRatio,
                s_dHandleRatio, s_dReferenceRatio);
    return 0;
}
