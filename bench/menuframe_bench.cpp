// The whole menu frame as the menu phase draws it on the demo disc once the start page is up: the
// off-screen pass of the pages, the menu scene with the coach, the panels and the cursor. The menu
// phase lays the console's memory out as the game does, so it has a program of its own.
// Summary: "menu-frame ms=... budget=16.7 share=..." (share: ms over the 60 Hz frame's 16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_quick.h"
#include "bench/bench_summary.h"
#include "foundation/deltatime.h"
#include "foundation/language.h"
#include "menus/front/menu.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/workout_run.h"

namespace {

double s_frameMs = 0;

// The menu phase on the demo disc in the console's memory, drawn, with the European start (no
// welcome movie) run until the start page is up; made and ended by each run.
struct MenuWorld {
    MenuWorld() {
        CLanguageMgr::m_bValidLanguage[1] = true;
        CLanguageMgr::m_pfConsoleLanguage = [] { return 1; };
        ClearCoachScript();
        OSHostSetGameThread(true);
        CMenu::Init();
        OSHostSetGameThread(false);
        for (int i = 0; i < 600 && !CMenu::m_bStartPagePushed; ++i)
            if (!Frame()) break;
        if (!CMenu::m_bStartPagePushed) error = "the menu phase does not push the start page";
    }
    ~MenuWorld() {
        OSHostSetGameThread(true);
        CMenu::Finish();
        OSHostSetGameThread(false);
        CLanguageMgr::m_pfConsoleLanguage = nullptr;
    }
    // A 60 Hz frame: the time base moves a retrace.
    bool Frame() {
        VIWaitForRetrace();
        gfDeltaT = WorkoutRun::FRAME;
        OSHostSetGameThread(true);
        const bool bGoOn = CMenu::bLoop(WorkoutRun::FRAME);
        GXDrawDone();
        OSHostSetGameThread(false);
        return bGoOn;
    }
    WorkoutRun run;
    WorkoutRunDisplay display;
    std::string error;
};

void BM_MenuFrame(benchmark::State& state) {
    MenuWorld world;
    if (!world.error.empty()) {
        state.SkipWithError(world.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!world.Frame()) {
            state.SkipWithError("the menu phase ended");
            return;
        }
    }
}

BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
    return BenchMainWithSummary(
        argc, argv, [](const BenchRun& run) { s_frameMs = run.GetAdjustedRealTime(); },
        [] {
            // A case that did not run (filtered out or failed) shows none.
            if (s_frameMs > 0) std::printf("menu-frame ms=%.3f budget=16.7 share=%.3f\n", s_frameMs, s_frameMs / 16.7);
            else std::printf("menu-frame ms=none budget=16.7 share=none\n");
        });
}
