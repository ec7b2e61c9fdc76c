// What a workout frame costs: the reference scene (tools/lib/reference_scene.h) drawn and copied
// out by the software graphics library with one thread and with all threads, and the same frame
// recorded and drawn by Mesa's software OpenGL ES (tests/gx/gx_replay.h). The disc is the demo
// disc written at build time (or the folder FC_DEMO_DISC names). The last line reads
//   reference-scene gx1=X.XXms gxN=Y.YYms threads=N mesa=Z.ZZms ratio=R.RR
// ratio being Mesa's time over the library's with all threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "render/display/dc_ngcgx.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tests/gx/gx_replay.h"
#include "tools/lib/reference_scene.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"

namespace {

struct Bench {
    std::unique_ptr<ToolDisplay> display;
    std::unique_ptr<ReferenceScene> scene;
    std::string error;
};

double s_gx1 = -1, s_gxN = -1, s_mesa = -1;
std::string s_mesaWhy = "not run";

Bench& Scene() {
    static Bench b;
    static bool tried = false;
    if (tried) return b;
    tried = true;
    HostAllocScope host;
    const char* env = std::getenv("FC_DEMO_DISC");
    const std::string disc = env && *env ? env : FC_BENCH_DEMO_DISC;
    b.display = std::make_unique<ToolDisplay>();
    b.display->poDC()->Viewport(0, 0, 640, 480);
    b.display->poDC()->Scissor(0, 0, 640, 480);
    if (!ToolMountTextureDisc(disc, b.error)) {
        b.error = disc + ": " + b.error;
        return b;
    }
    b.scene = std::make_unique<ReferenceScene>();
    if (!b.scene->BuildWarm(b.error)) b.scene.reset();
    return b;
}

// One frame drawn and copied out (the copy at the start of the next frame).
void DrawFrame(ReferenceScene& scene) {
    scene.Frame();
    GXDrawDone();
}

void BM_ReferenceSceneGx(benchmark::State& state) {
    Bench& b = Scene();
    if (!b.scene) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    GXHostSetThreads(static_cast<int>(state.range(0)));
    DrawFrame(*b.scene);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        DrawFrame(*b.scene);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["best_ms"] = best;
    (state.range(0) == 1 ? s_gx1 : s_gxN) = best;
}
BENCHMARK(BM_ReferenceSceneGx)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

#if FC_HAVE_EGL
void BM_ReferenceSceneMesa(benchmark::State& state) {
    HostAllocScope host;
    Bench& b = Scene();
    if (!b.scene) {
        s_mesaWhy = b.error;
        state.SkipWithError(b.error.c_str());
        return;
    }
    static gxtest::FrameRecorder rec;
    static std::unique_ptr<gxtest::FrameReplay> gl;
    static bool loaded = false;
    if (!gl) {
        gl = std::make_unique<gxtest::FrameReplay>();
        std::string error;
        if (!gl->Init(error)) {
            s_mesaWhy = "Mesa's OpenGL ES is not available: " + error;
        } else {
            rec.Start();
            DrawFrame(*b.scene);
            rec.Stop();
            if (!gl->Load(rec, error)) s_mesaWhy = error;
            else loaded = true;
        }
    }
    if (!loaded) {
        state.SkipWithError(s_mesaWhy.c_str());
        return;
    }
    std::vector<uint8_t> pixels(640 * 480 * 4);
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        gl->Draw();
        glReadPixels(0, gxtest::FrameReplay::kHeight - 480, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["best_ms"] = best;
    state.counters["triangles"] = static_cast<double>(rec.triangles);
    s_mesa = best;
    if (const char* out = std::getenv("FC_SCENE_BENCH_PNG")) {
        // The Mesa picture beside the library's, for a look.
        const std::vector<uint8_t> rgba = gl->Read(640, 480);
        std::string error;
        HostWritePng(out, rgba.data(), 640, 480, error);
    }
}
BENCHMARK(BM_ReferenceSceneMesa)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
#else
const bool s_noEgl = (s_mesaWhy = "built without EGL and OpenGL ES", true);
#endif

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Bench& b = Scene();
    if (b.scene)
        std::printf("\nreference scene: %d figure triangles, %d live particles (times are the best frame)\n",
                    b.scene->FigureTriangles(), b.scene->LiveParticles());
    const unsigned threads = std::thread::hardware_concurrency();
    char gx1[32] = "none", gxN[32] = "none", mesa[32] = "none", ratio[32] = "none";
    if (s_gx1 > 0) std::snprintf(gx1, sizeof gx1, "%.2fms", s_gx1);
    if (s_gxN > 0) std::snprintf(gxN, sizeof gxN, "%.2fms", s_gxN);
    if (s_mesa > 0) std::snprintf(mesa, sizeof mesa, "%.2fms", s_mesa);
    if (s_mesa > 0 && s_gxN > 0) std::snprintf(ratio, sizeof ratio, "%.2f", s_mesa / s_gxN);
    if (s_mesa <= 0) std::printf("no Mesa figure: %s\n", s_mesaWhy.c_str());
    std::printf("reference-scene gx1=%s gxN=%s threads=%u mesa=%s ratio=%s\n", gx1, gxN, threads, mesa, ratio);
    return 0;
}
