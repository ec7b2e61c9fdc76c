// Allocation and release through each memory-block policy against malloc/free, for the same
// pattern: 256 requests of mixed sizes, then their release in reverse order. The counter
// "x_malloc" is the policy's time over malloc/free's time for the same number of rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "foundation/memblock.h"

namespace {

constexpr int kCount = 256;
constexpr int kSizes[8] = {24, 48, 100, 200, 64, 16, 400, 32};
constexpr int kBlockSize = 4 << 20;

void* g_pointers[kCount];

void BlockRound() {
    for (int i = 0; i < kCount; ++i) g_pointers[i] = pAllocation(kSizes[i % 8], "bench", i);
    for (int i = kCount - 1; i >= 0; --i) vFreeing(g_pointers[i]);
    benchmark::ClobberMemory();
}

void MallocRound() {
    for (int i = 0; i < kCount; ++i) g_pointers[i] = std::malloc(kSizes[i % 8]);
    benchmark::DoNotOptimize(g_pointers);
    for (int i = kCount - 1; i >= 0; --i) std::free(g_pointers[i]);
    benchmark::ClobberMemory();
}

template <class Round>
double Seconds(Round round, benchmark::IterationCount n) {
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < n; ++i) round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Policy(benchmark::State& state, TMemAllocPolicies policy) {
    MemBlockHostUseHeaps(16u << 20, 16u << 20);
    if (MemBlockInit(3, kBlockSize, "BENCH", policy, nullptr) != 1) {
        state.SkipWithError("no block");
        return;
    }
    MemBlockSet(3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) BlockRound();
    const double policySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["x_malloc"] = policySeconds / Seconds(MallocRound, state.iterations());
    MemBlockHostReset();
}

void BM_Malloc(benchmark::State& state) {
    for (auto _ : state) MallocRound();
}

}  // namespace

BENCHMARK_CAPTURE(BM_Policy, LIFO, MEM_POLICY_LIFO);
BENCHMARK_CAPTURE(BM_Policy, LIST_FF, MEM_POLICY_LIST_FF);
BENCHMARK_CAPTURE(BM_Policy, LIST_BF, MEM_POLICY_LIST_BF);
BENCHMARK_CAPTURE(BM_Policy, MW, MEM_POLICY_MW);
BENCHMARK(BM_Malloc);
