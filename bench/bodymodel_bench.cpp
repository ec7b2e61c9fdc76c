// The body model's two pictures of a frame in the body scan's appear phase, as shares of the
// 16.7 ms game frame. The demo disc's woman in the default shape, set up as the menu phase does.
//
// RenderOffscreen: the model drawn from its turning camera into the 640 x 480 render target
// "(3DModel)" by the software graphics layer (threads=0: its worker threads, one per core;
// 1: the calling thread alone).
// Render2DSearch: the outline search over that picture (rows and the top row's columns) and the
// appear rectangle, as Render2D does it once per scan.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "bench/bench_quick.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/tex.h"
#include "render/texture/texutils.h"
#include "sdk/gx/gx.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/scan_pattern.h"
#include "tools/lib/tool_display.h"
#include "vision/bodymodel.h"
#include "vision/scanner.h"

namespace {

constexpr double kGameFrame = 1.0 / 60.0;

// The body model on the demo disc, shown and posed half a second in.
class BodyBench {
public:
    ~BodyBench() {
        if (!m_started) return;
        model.Finish();
        CAnimMgr::Finish();
    }
    bool Start(std::string& error) {
        const std::vector<std::string> archives = {"data/pak0.pak",
                                                   CLanguageMgr::szProcessLanguageString(SCAN_PATTERN_ARCHIVE)};
        if (!ActorSceneMountDisc(FC_BENCH_DEMO_DISC, archives, error) || !scene.Start(error)) return false;
        CAnimMgr::Init(ACTOR_SCENE_MAIN_BLOCK);
        CAnimMgr::m_bEnableMorphs = true;
        m_started = true;
        model.Init();
        if (!model.bIsModelValid(model.m_iCurrentModel) || !model.m_poRenderTarget) {
            error = "the demo disc's body model cannot be set up";
            return false;
        }
        model.SetDefaultMorph();
        if (SceneNode* holder = model.m_apoHolder[model.m_iCurrentModel]) holder->Show();
        scene.Step(0.0f);
        for (int i = 0; i < 30; ++i) scene.Step();
        return true;
    }

    ToolDisplay display;
    ActorScene scene;
    cMeshShapeSelector model;

private:
    bool m_started = false;
};

// Set up once for the whole program (the disc's archives and the models stay); null, the
// benchmark skipped with the reason, when that failed.
BodyBench* poBench(benchmark::State& state) {
    static BodyBench s_bench;
    static std::string s_error;
    static const bool s_ok = s_bench.Start(s_error);
    if (!s_ok) state.SkipWithError(s_error.c_str());
    return s_ok ? &s_bench : nullptr;
}

void BM_RenderOffscreen(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    BodyBench* poBody = poBench(state);
    if (!poBody) return;
    BodyBench& bench = *poBody;
    const int savedThreads = GXHostGetThreads();
    GXHostSetThreads(threads);
    for (int i = 0; i < 3; ++i) bench.model.RenderOffscreen();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.model.RenderOffscreen();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    GXHostSetThreads(savedThreads);
    if (state.iterations() > 0) state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / kGameFrame;
}

void BM_Render2DSearch(benchmark::State& state) {
    BodyBench* poBody = poBench(state);
    if (!poBody) return;
    BodyBench& bench = *poBody;
    bench.model.RenderOffscreen();
    CScanner::m_aoScanPoints[13].y = 0.9f;
    bench.model.m_bMorphsSet = true;
    double seconds = 0.0;
    for (auto _ : state) {
        bench.model.m_bAppearRectReady = false;
        const auto start = std::chrono::steady_clock::now();
        bench.model.Render2D();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(bench.model.m_afAppearRect);
    }
    if (state.iterations() > 0) state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) / kGameFrame;
    // The rows the model covers in the picture, so that an empty picture shows.
    int top = 0, bottom = 0, left = 0, right = 0;
    E3D_TextureDesc* image = bench.model.m_poRenderTarget->m_poTexture->m_poImage;
    CTexUtils::UnSwizzleTexture(image);
    cMeshShapeSelector::FindOutline(bench.model.m_poRenderTarget->m_pucImage, &top, &bottom, &left, &right);
    CTexUtils::SwizzleTexture(image);
    state.counters["outline_rows"] = bottom - top;
}

}  // namespace

BENCHMARK(BM_RenderOffscreen)->ArgNames({"threads"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_Render2DSearch)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
