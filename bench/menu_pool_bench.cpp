// The menu engine's pools against its heap: new and delete of a small pooled value (a recurrent
// pool, as the typed values have) against sorvo::Malloc and sorvo::Free of the same size, both
// on the same hooks over the C heap. Each round makes 32 values (one chunk: values are short-lived,
// few live at once) or 256 (eight chunks, which allocation and release scan) and deletes them,
// every other one first, then the rest in reverse. The last line sums up the 32-value rounds:
//   menu-pool pooled=NS ns heap=NS ns ratio=HEAP/POOLED
// (processor nanoseconds per new and delete).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"

namespace {

struct SmallValue {
    SORVO_POOLED(SmallValue)
    int iValue = 0;
    float fWeight = 0;
};
SORVO_DEFINE_RECURRENT_POOL(SmallValue, sorvo::pooltag::SPECIFIC_TYPE);

constexpr int kCount = 256;
constexpr int kSummaryCount = 32;
void* g_objects[kCount];
double s_pooledNs = 0;
double s_heapNs = 0;

void* HeapAlloc(unsigned int size, const char*) { return std::malloc(size); }
void HeapFree(void* p) { std::free(p); }

void UseCHeap() {
    sorvo::g_pfnSorvoAlloc = HeapAlloc;
    sorvo::g_pfnSorvoFree = HeapFree;
}

template <class Make, class Release>
void Round(int count, Make make, Release release) {
    for (int i = 0; i < count; ++i) g_objects[i] = make();
    benchmark::DoNotOptimize(g_objects);
    for (int i = 0; i < count; i += 2) release(g_objects[i]);
    for (int i = count - 1; i > 0; i -= 2) release(g_objects[i]);
    benchmark::ClobberMemory();
}

void BM_PooledNewDelete(benchmark::State& state) {
    UseCHeap();
    SmallValue::ms_pool.Initialize();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        Round(count, [] { return static_cast<void*>(new SmallValue); }, [](void* p) { delete static_cast<SmallValue*>(p); });
    state.SetItemsProcessed(state.iterations() * count);
    SmallValue::ms_pool.FreeEmptyChunks();
    SmallValue::ms_pool.UnInitialize();
}

void BM_HeapMallocFree(benchmark::State& state) {
    UseCHeap();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) Round(count, [] { return sorvo::Malloc(sizeof(SmallValue)); }, [](void* p) { sorvo::Free(p); });
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_PooledNewDelete)->Arg(kSummaryCount)->Arg(kCount);
BENCHMARK(BM_HeapMallocFree)->Arg(kSummaryCount)->Arg(kCount);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {  // keeps the time per new and delete of each benchmark for the summary.
            const std::string name = run.benchmark_name();
            if (name.find("/32") == std::string::npos) return;
            const double ns = run.GetAdjustedCPUTime() / kSummaryCount;
            if (name.find("Pooled") != std::string::npos) s_pooledNs = ns;
            if (name.find("Heap") != std::string::npos) s_heapNs = ns;
        },
        [] {
            std::printf("menu-pool pooled=%.2f ns heap=%.2f ns ratio=%.2f\n", s_pooledNs, s_heapNs,
                        s_pooledNs > 0 ? s_heapNs / s_pooledNs : 0.0);
        });
}
