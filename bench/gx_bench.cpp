// Fill rate of the software graphics library (million pixels a second) for full-screen
// coloured and blended quads, textured quads through one and three texture-environment stages,
// with fog and through an indirect stage, and for the test board, with one thread and with all
// threads; vertices transformed and lit a second with 0, 2 and 8 lights;
// and the same scenes drawn by Mesa's software OpenGL ES in the same run (the textured ones
// recorded and drawn again through tests/gx/gx_replay.h); the ratios are printed at the end
// (from the median rows with repetitions). The board mixes lines, points, indexed arrays and
// viewports that the GL side does not draw; its comparison is the outside check's scenes (one
// frame each). The scenes
// drawn as the outside check draws them (coloured, blended and its own) are cleared each frame on
// both sides, and neither side copies their picture out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_summary.h"
#include "sdk/host/cores.h"
#include "tests/gx/gx_mesa.h"
#include "tests/gx/gx_replay.h"
#include "tests/gx/gx_textures.h"

using namespace gxtest;

namespace {

constexpr int kLayers = 8;  // full-screen quads a frame
constexpr double kScreen = 640.0 * 480.0;

// Mpx/s by "scene/renderer", from the reported runs: the median row of repetitions, else the one run
// (the benchmark library's trial runs are not reported).
std::map<std::string, double> s_rates;

// Full-screen quads, opaque or blended at half alpha, front to back in depth.
Scene FullScreenScene(bool blended) {
    Scene s{blended ? "blended" : "coloured", GXColor{0, 0, 0, 255}, {}};
    Batch b = MakeBatch(true, GX_ALWAYS, true, blended, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA);
    for (int i = 0; i < kLayers; ++i) {
        const auto c = static_cast<uint8_t>(30 * i);
        AddQuad(b, {0, 0, -50, c, 255, 0, 128}, {640, 0, -50, 255, c, 0, 128}, {640, 480, -50, 0, c, 255, 128},
                {0, 480, -50, c, 0, 255, 128});
    }
    s.batches.push_back(b);
    return s;
}

// Reports the rate of a benchmark that drew pixelsPerFrame pixels an iteration, labelled with its
// key in s_rates.
void Record(benchmark::State& state, const std::string& key, double pixelsPerFrame,
            std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["Mpx/s"] = pixelsPerFrame * static_cast<double>(state.iterations()) / seconds / 1e6;
    state.SetLabel(key);
}

void GxScene(benchmark::State& state, bool blended) {
    GXHostReset();
    GXHostSetThreads(static_cast<int>(state.range(0)));
    const Scene s = FullScreenScene(blended);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawSceneGx(s);
        GXDrawDone();
    }
    Record(state, std::string(s.name) + (state.range(0) == 1 ? "/gx 1 thread" : "/gx all threads"),
           kScreen * kLayers, std::chrono::steady_clock::now() - start);
}

void BM_GxColoured(benchmark::State& state) { GxScene(state, false); }
void BM_GxBlended(benchmark::State& state) { GxScene(state, true); }

void BM_GxBoard(benchmark::State& state) {
    GXHostReset();
    GXHostSetThreads(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawBoard();
        GXDrawDone();
    }
    Record(state, state.range(0) == 1 ? "board/gx 1 thread" : "board/gx all threads", kScreen,
           std::chrono::steady_clock::now() - start);
}

// Full-screen quads of a 512 x 512 RGBA8 picture, bilinear, blended by its alpha. One stage:
// texture x rasterised colour. Three stages: then x an intensity map on a second coordinate,
// then a blend toward a constant colour by the texture's alpha. Fogged: one stage with
// exponential fog. Indirect: one stage whose coordinate a 64 x 64 offset texture moves.
enum Textured { kOneStage, kThreeStages, kFogged, kIndirect };

// One frame of the textured scene of that kind.
void DrawTextured(Textured kind) {
    static std::vector<uint8_t> picture = TileRgba8(TestPicture(512, 512), 512, 512);
    static std::vector<uint8_t> light, offsets;
    if (light.empty()) {
        std::vector<uint8_t> v(128 * 128);
        for (int i = 0; i < 128 * 128; ++i) v[i] = static_cast<uint8_t>(128 + ((i % 128) ^ (i / 128)) / 2);
        light = Tile8(v, 128, 128);
        std::vector<uint8_t> o(64 * 64 * 4);
        for (int i = 0; i < 64 * 64; ++i) {
            const double a = (i % 64) * 0.3, b = (i / 64) * 0.25;
            o[4 * i + 1] = 128;
            o[4 * i + 2] = static_cast<uint8_t>(128 + 100 * std::sin(a + b));
            o[4 * i + 3] = static_cast<uint8_t>(128 + 100 * std::cos(a - b));
        }
        offsets = TileRgba8(o, 64, 64);
    }
    const int texGens = kind == kThreeStages || kind == kIndirect ? 2 : 1;
    static GXTexObj tex, lightTex, offsetTex;
    BaseState();
    Clear(GXColor{0, 0, 0, 255});
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    LoadTexture(tex, picture.data(), 512, 512, GX_TF_RGBA8, GX_TEXMAP0, GX_REPEAT, GX_REPEAT, GX_LINEAR);
    OneTextureStage(GX_MODULATE);
    if (kind == kThreeStages) {
        LoadTexture(lightTex, light.data(), 128, 128, GX_TF_I8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT, GX_LINEAR);
        GXSetNumTevStages(3);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD1, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
        GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevKColor(GX_KCOLOR0, GXColor{40, 80, 200, 255});
        GXSetTevKColorSel(GX_TEVSTAGE2, GX_TEV_KCSEL_K0);
        GXSetTevColorIn(GX_TEVSTAGE2, GX_CC_KONST, GX_CC_CPREV, GX_CC_TEXA, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    }
    if (kind == kFogged) GXSetFog(GX_FOG_ORTHO_EXP, 10, 90, 0, 100, GXColor{180, 190, 210, 255});
    if (kind == kIndirect) {
        LoadTexture(offsetTex, offsets.data(), 64, 64, GX_TF_RGBA8, GX_TEXMAP1, GX_REPEAT, GX_REPEAT, GX_NEAR);
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP1);
        const f32 m[2][3] = {{0.04f, 0, 0}, {0, 0.05f, -0.05f}};
        GXSetIndTexMtx(GX_ITM_0, m, 1);
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_STU, GX_ITM_0, GX_ITW_OFF, GX_ITW_OFF,
                         GX_FALSE, GX_FALSE, GX_ITBA_OFF);
    }
    for (int i = 0; i < kLayers; ++i) {
        const float o = 0.1f * static_cast<float>(i);
        TexRect(0, 0, 640, 480, o, o, o + 1.25f, o + 0.94f, GXColor{255, 255, 255, 200}, texGens, -50);
    }
    GXDrawDone();
    GXSetFog(GX_FOG_NONE, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetNumIndStages(0);
    GXSetTevDirect(GX_TEVSTAGE0);
}

void GxTextured(benchmark::State& state, Textured kind) {
    GXHostReset();
    GXHostSetThreads(static_cast<int>(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) DrawTextured(kind);
    static const char* const kNames[] = {"textured1", "textured3", "fogged", "indirect"};
    Record(state, std::string(kNames[kind]) + (state.range(0) == 1 ? "/gx 1 thread" : "/gx all threads"),
           kScreen * kLayers, std::chrono::steady_clock::now() - start);
}

void BM_GxTextured1Stage(benchmark::State& state) { GxTextured(state, kOneStage); }
void BM_GxTextured3Stages(benchmark::State& state) { GxTextured(state, kThreeStages); }
void BM_GxFogged(benchmark::State& state) { GxTextured(state, kFogged); }
void BM_GxIndirect(benchmark::State& state) { GxTextured(state, kIndirect); }

// Vertices transformed and lit a second: a 128 x 128 grid of triangles with normals and
// colours, every triangle culled after set-up, channel 0 lit by range(0) point lights.
void BM_GxLitVertices(benchmark::State& state) {
    GXHostReset();
    GXHostSetThreads(1);
    const int lights = static_cast<int>(state.range(0));
    BaseState();
    GXSetCullMode(GX_CULL_ALL);
    for (int i = 0; i < lights; ++i) {
        GXLightObj o{};
        GXInitLightPos(&o, 100.0f * i, 50, 20);
        GXInitLightColor(&o, GXColor{60, 60, 60, 255});
        GXInitLightAttn(&o, 0, 0, 1, 8, 0, -7);
        GXLoadLightObjImm(&o, static_cast<GXLightID>(1u << i));
    }
    const u32 mask = (1u << lights) - 1;
    GXSetChanCtrl(GX_COLOR0, lights > 0, GX_SRC_REG, GX_SRC_VTX, mask, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanCtrl(GX_ALPHA0, lights > 0, GX_SRC_REG, GX_SRC_VTX, mask, GX_DF_SIGN, GX_AF_SPEC);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    constexpr int kGrid = 128;
    for (auto _ : state) {
        for (int row = 0; row < kGrid; ++row) {
            GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT5, 2 * kGrid);
            for (int col = 0; col < kGrid; ++col)
                for (int k = 0; k < 2; ++k) {
                    const f32 x = 5.0f * col, y = 3.75f * (row + k);
                    GXPosition3f32(x, y, -50);
                    GXNormal3f32(0.3f, -0.2f, 0.93f);
                    GXColor4u8(200, 180, 160, 255);
                }
            GXEnd();
        }
        GXDrawDone();
    }
    state.counters["vertices/s"] =
        benchmark::Counter(2.0 * kGrid * kGrid * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}


BENCHMARK(BM_GxColoured)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxTextured1Stage)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxTextured3Stages)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxFogged)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxIndirect)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxLitVertices)->Arg(0)->Arg(2)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxBlended)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxBoard)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

#if FC_HAVE_EGL
MesaRenderer* s_gl = nullptr;
bool s_glTried = false;

MesaRenderer* Gl(benchmark::State& state) {
    if (!s_glTried) {
        s_glTried = true;
        s_gl = new MesaRenderer;
        std::string error;
        if (!s_gl->Init(error)) {
            std::fprintf(stderr, "Mesa's OpenGL ES is not available: %s\n", error.c_str());
            delete s_gl;
            s_gl = nullptr;
        }
    }
    if (!s_gl) state.SkipWithError("no OpenGL ES");
    else s_gl->MakeCurrent();
    return s_gl;
}

void MesaScene(benchmark::State& state, const Scene& s, const std::string& key, double pixels) {
    MesaRenderer* gl = Gl(state);
    if (!gl) return;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gl->Draw(s);
        gl->Finish();
    }
    Record(state, key, pixels, std::chrono::steady_clock::now() - start);
}

void BM_MesaColoured(benchmark::State& state) {
    MesaScene(state, FullScreenScene(false), "coloured/mesa", kScreen * kLayers);
}
void BM_MesaBlended(benchmark::State& state) {
    MesaScene(state, FullScreenScene(true), "blended/mesa", kScreen * kLayers);
}
void BM_MesaCheckScenes(benchmark::State& state) {
    // The outside check's scenes per iteration, as a stand-in for the board's coverage.
    const std::vector<Scene> scenes = OutsideCheckScenes();
    MesaRenderer* gl = Gl(state);
    if (!gl) return;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Scene& s : scenes) gl->Draw(s);
        gl->Finish();
    }
    Record(state, "scenes/mesa", kScreen * static_cast<double>(scenes.size()), std::chrono::steady_clock::now() - start);
}
void BM_GxCheckScenes(benchmark::State& state) {
    GXHostReset();
    GXHostSetThreads(static_cast<int>(state.range(0)));
    const std::vector<Scene> scenes = OutsideCheckScenes();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const Scene& s : scenes) DrawSceneGx(s);
        GXDrawDone();
    }
    Record(state, state.range(0) == 1 ? "scenes/gx 1 thread" : "scenes/gx all threads",
           kScreen * static_cast<double>(scenes.size()), std::chrono::steady_clock::now() - start);
}

// The textured scenes recorded once and drawn again by Mesa (tests/gx/gx_replay.h).
gxtest::FrameReplay* Replay(benchmark::State& state) {
    static gxtest::FrameReplay* s_replay = nullptr;
    static bool s_tried = false;
    if (!s_tried) {
        s_tried = true;
        s_replay = new gxtest::FrameReplay;
        std::string error;
        if (!s_replay->Init(error)) {
            std::fprintf(stderr, "Mesa's OpenGL ES is not available: %s\n", error.c_str());
            delete s_replay;
            s_replay = nullptr;
        }
    }
    if (!s_replay) state.SkipWithError("no OpenGL ES");
    else s_replay->MakeCurrent();
    return s_replay;
}

void MesaTextured(benchmark::State& state, Textured kind, const std::string& key) {
    gxtest::FrameReplay* gl = Replay(state);
    if (!gl) return;
    static gxtest::FrameRecorder s_recs[4];
    gxtest::FrameRecorder& rec = s_recs[kind];
    if (rec.commands.empty()) {
        GXHostReset();
        rec.Start();
        DrawTextured(kind);
        rec.Stop();
    }
    std::string error;
    if (!gl->Load(rec, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gl->Draw();
        gl->Finish();
    }
    Record(state, key, kScreen * kLayers, std::chrono::steady_clock::now() - start);
}
void BM_MesaTextured1Stage(benchmark::State& state) { MesaTextured(state, kOneStage, "textured1/mesa"); }
void BM_MesaTextured3Stages(benchmark::State& state) { MesaTextured(state, kThreeStages, "textured3/mesa"); }

BENCHMARK(BM_MesaColoured)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaTextured1Stage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaTextured3Stages)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaBlended)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GxCheckScenes)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaCheckScenes)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

void NoteRate(const BenchRun& run) {
    const auto rate = run.counters.find("Mpx/s");
    if (rate != run.counters.end() && !run.report_label.empty()) s_rates[run.report_label] = rate->second.value;
}

void PrintRatios() {
    std::printf("\nSoftware GX against Mesa's software OpenGL ES (%d threads: the cores this program may use):\n",
                HostUsableCores());
    for (const char* scene : {"coloured", "blended", "scenes", "textured1", "textured3"}) {
        const auto mesa = s_rates.find(std::string(scene) + "/mesa");
        for (const char* who : {"gx 1 thread", "gx all threads"}) {
            const auto gx = s_rates.find(std::string(scene) + "/" + who);
            if (gx == s_rates.end()) continue;
            if (mesa == s_rates.end() || mesa->second <= 0)
                std::printf("  %-9s %-15s %8.1f Mpx/s (no Mesa figure)\n", scene, who, gx->second);
            else
                std::printf("  %-9s %-15s %8.1f Mpx/s, Mesa %8.1f Mpx/s, ratio %.2f\n", scene, who, gx->second,
                            mesa->second, gx->second / mesa->second);
        }
    }
    for (const char* scene : {"textured1", "textured3", "fogged", "indirect"}) {
        const auto t1 = s_rates.find(std::string(scene) + "/gx 1 thread");
        const auto tn = s_rates.find(std::string(scene) + "/gx all threads");
        if (t1 != s_rates.end() && tn != s_rates.end())
            std::printf("  %-9s %.1f Mpx/s with 1 thread, %.1f with all threads\n", scene, t1->second, tn->second);
    }
    const auto b1 = s_rates.find("board/gx 1 thread"), bn = s_rates.find("board/gx all threads");
    if (b1 != s_rates.end() && bn != s_rates.end())
        std::printf("  board     %.1f Mpx/s with 1 thread, %.1f with all threads\n", b1->second, bn->second);
}

}  // namespace

int main(int argc, char** argv) { return BenchMainWithSummary(argc, argv, NoteRate, PrintRatios); }
