// The menu timeline: one area of 200 animated elements (placeholders over rectangle states, three
// keyframes each, curves mixed across the six kinds) ticked by a 16 ms frame, with a time per
// frame of 33 ms and then of 2 ms (the page stack's sub-steps make the second the costlier one in
// a game; here each is one Tick). The time wraps to 0 before the last keyframe so that every
// element keeps interpolating. Allocations are counted on the engine heap, which every menu
// container and pool takes its memory from. The
// last line compares with the 16.7 ms frame of the game:
//   menu-timeline tick33=US us tick2=US us share33=PCT% share2=PCT% allocs=N budget=16.7
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_summary.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/document/area.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"

namespace {

std::atomic<long> s_allocations{0};

void* HeapAlloc(unsigned int size, const char*) {
    ++s_allocations;
    return std::malloc(size ? size : 1);
}
void HeapFree(void* p) { std::free(p); }

constexpr int kElements = 200;
constexpr unsigned int kFrameMs = 16;
double s_tickUs[2] = {0, 0};
double s_allocsPerTick = 0;

// The area, which frees its elements and they their widgets and keyframes.
class Timeline {
public:
    explicit Timeline(unsigned short timePerFrame) {
        sorvo::g_pfnSorvoAlloc = HeapAlloc;
        sorvo::g_pfnSorvoFree = HeapFree;
        m_area.reset(new sorvo::Area);
        m_area->SetTimePerFrame(timePerFrame);
        const int step = 1000 / timePerFrame;  // one second between keyframes
        for (int i = 0; i < kElements; ++i) {
            auto* element = new sorvo::Element;
            auto* widget = new sorvo::Placeholder;
            widget->SetCurrentState(new sorvo::RectState);
            element->SetWidget(widget);
            for (int k = 0; k < 3; ++k) {
                auto* state = new sorvo::RectState;
                state->SetRect(sorvo::Rect2D<short>(static_cast<short>(i), static_cast<short>(i + 10 * (k + 1)), 0, 20));
                state->SetInterpolationFlags(0xFFFFFFFFu);
                auto* keyframe = new sorvo::Keyframe(state);
                keyframe->SetFrameIdx(k * step);
                keyframe->SetInterpolationType(static_cast<sorvo::Interpolation::TType>(1 + (i + k) % 6));
                element->InsertKeyframe(keyframe);
            }
            m_area->AppendElement(element);
        }
        m_area->SetTime(0, false, false);
        m_wrapMs = 2u * static_cast<unsigned int>(step) * timePerFrame - kFrameMs;
    }
    void Tick() {
        if (m_area->GetTime() >= m_wrapMs) m_area->SetTime(0, false, false);
        m_area->Tick(kFrameMs, false);
    }

private:
    std::unique_ptr<sorvo::Area> m_area;
    unsigned int m_wrapMs = 0;
};

void BM_tick(benchmark::State& state) {
    Timeline timeline(static_cast<unsigned short>(state.range(0)));
    const long before = s_allocations.load();
    long ticks = 0;
    for (auto _ : state) {
        timeline.Tick();
        ++ticks;
    }
    const double perTick = ticks ? static_cast<double>(s_allocations.load() - before) / static_cast<double>(ticks) : 0;
    state.counters["allocs/tick"] = perTick;
    if (perTick > s_allocsPerTick) s_allocsPerTick = perTick;
}

BENCHMARK(BM_tick)->ArgName("tpf")->Arg(33)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {
            const double us = run.GetAdjustedCPUTime();  // reported in microseconds
            if (run.benchmark_name().find("tpf:33") != std::string::npos) s_tickUs[0] = us;
            if (run.benchmark_name().find("tpf:2") != std::string::npos) s_tickUs[1] = us;
        },
        [] {
            std::printf("menu-timeline tick33=%.2f us tick2=%.2f us share33=%.3f%% share2=%.3f%% allocs=%.0f budget=16.7\n",
                        s_tickUs[0], s_tickUs[1], s_tickUs[0] / 167.0, s_tickUs[1] / 167.0, s_allocsPerTick);
        });
}
