// The page stack's frame: Tick of 10 visible pages of one package whose fastest area shows a frame
// every 2 ms, so that the stack ticks in sub-steps of 1 ms. A 16 ms frame makes 16 sub-steps; a
// 1 s frame (the first frame after a long load) makes 1,000. Controller 0's pointer is on and has
// moved, as the host leaves it, so every tick also refreshes the pages under it. The last line
// compares both with the 16.7 ms frame of the game:
//   menu-pagestack frame16=MS ms frame1000=MS ms budget=16.7
// (processor milliseconds per Tick).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_summary.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"

namespace {

constexpr int kPages = 10;
constexpr unsigned short kFastestFrameMs = 2;
double s_frame16Ms = 0;
double s_frame1000Ms = 0;

void* HeapAlloc(unsigned int size, const char*) { return std::malloc(size ? size : 1); }
void HeapFree(void* p) { std::free(p); }

// The engine with the one package loaded and its pages on the stack, for one benchmark.
class Menu {
public:
    Menu() {
        sorvo::g_pfnSorvoAlloc = HeapAlloc;
        sorvo::g_pfnSorvoFree = HeapFree;
        sorvo::Engine::SetSingleton(new sorvo::Engine);  // holds the package; not started
        m_package.reset(new sorvo::Package);
        for (int i = 0; i < kPages; ++i) {
            m_pages.push_back(new sorvo::Page);  // the package's from here on
            sorvo::Page& page = *m_pages.back();
            page.SetStaticBox(sorvo::Rect2D<short>(0, 640, 0, 480));
            m_package->AppendArea(&page);
            page.SetTimePerFrame(i == kPages - 1 ? kFastestFrameMs : 33);
        }
        sorvo::Engine::S()->GetRootObject().AppendPackage(m_package.get());
        m_stack.reset(new sorvo::PageStack(true, true));
        for (sorvo::Page* page : m_pages) m_stack->Push(page, false, 0);
        m_stack->EnableControllerPointer(sorvo::InputType(0), true);
        m_stack->MouseMove(sorvo::MouseInput(sorvo::InputType(0), 1, sorvo::Vector2D<short>(320, 240)));
    }
    ~Menu() {
        m_stack.reset();
        // The package is the benchmark's own: it leaves the engine before it would unload it.
        sorvo::Engine::S()->GetRootObject().RemovePackage(m_package.get());
        sorvo::Engine::DeleteSingleton();
        m_package.reset();
    }
    sorvo::PageStack& Stack() { return *m_stack; }

private:
    std::unique_ptr<sorvo::Package> m_package;
    std::vector<sorvo::Page*> m_pages;
    std::unique_ptr<sorvo::PageStack> m_stack;
};

void BM_PageStackTick(benchmark::State& state) {
    Menu menu;
    const unsigned int frameMs = static_cast<unsigned int>(state.range(0));
    for (auto _ : state) menu.Stack().Tick(frameMs);
    state.counters["sub-steps"] = frameMs;
}

BENCHMARK(BM_PageStackTick)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv,
        [](const BenchRun& run) {  // keeps the time per Tick of each frame length for the summary.
            const double ms = run.GetAdjustedCPUTime() / 1000.0;  // reported in microseconds
            if (run.benchmark_name().find("/16") != std::string::npos) s_frame16Ms = ms;
            if (run.benchmark_name().find("/1000") != std::string::npos) s_frame1000Ms = ms;
        },
        [] {
            std::printf("menu-pagestack frame16=%.4f ms frame1000=%.4f ms budget=16.7\n", s_frame16Ms, s_frame1000Ms);
        });
}
