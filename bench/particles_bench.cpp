// Particles: nanoseconds per particle and update for each update procedure, with 2048 live
// particles of one type queued as billboards; and nanoseconds per billboard flushed to the
// software graphics library (tiny billboards, so that the figure is the vertex work rather than
// the fill).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/random.h"
#include "render/display/dc_ngcgx.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/particles.h"
#include "render/effects/sfxvars.h"
#include "render/texture/manager/tex.h"
#include "tools/lib/particle_writer.h"
#include "tools/lib/tool_display.h"

namespace {

// Flag sets, one for each procedure, and one without procedure.
const int kFlagSets[] = {0x0, 0x2, 0x1, 0x3, 0x4, 0x6, 0x5, 0x7, 0x40, 0x41, 0x44, 0x45, 0x84, 0x86, 0x85, 0x87, 0x80};

// A pool full of particles of type 1 with the flags, all in front of the camera.
void FillPool(int iFlags) {
    for (_PARTICLETYPE& r : particletype) r = _PARTICLETYPE();
    std::vector<uint8_t> bytes;
    std::string error;
    BuildParticleTable("type 1\nlife = 100000\nrate = 1\nsize = 0.01\nposx_range = 3\nposy_range = 2\n"
                       "posz = -10\nred1 = 255\nalpha1 = 255\nred2 = 255\nalpha2 = 255\nspin = 1\nflags = " +
                           std::to_string(iFlags) + "\n",
                       bytes, error);
    const char* szReason;
    bReadParticleTable(bytes.data(), static_cast<long>(bytes.size()), szReason);
    killallparticles();
    FM_giXn_1 = 1;
    for (_PARTICLE* p = getparticles(PARTICLE_POOL_SIZE, 1); p; p = p->poNext)
        initparticle(p, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void SetUpEffects() {
    if (!poPSysRenderer) {
        poPSysRenderer = new CBBRenderer;
        poPSysRenderer->Init(PARTICLE_POOL_SIZE, 16, false);
    }
    oSFXViewMat.Identity();
    fSFXDeltaT = 1.0f / 60.0f;
}

void BM_ParticleUpdate(benchmark::State& state) {
    const int iFlags = kFlagSets[state.range(0)];
    SetUpEffects();
    FillPool(iFlags);
    state.SetLabel(szGetParticleProcName(pGetParticleProc(iFlags)));
    for (auto _ : state) procparticles();
    // Seconds per particle and update (printed with its prefix: 25n is 25 ns).
    state.counters["s/particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PARTICLE_POOL_SIZE,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleUpdate)->DenseRange(0, sizeof kFlagSets / sizeof kFlagSets[0] - 1);

void BM_BillboardFlush(benchmark::State& state) {
    ToolDisplay oDisplay;
    DC_NgcGX* poDC = oDisplay.poDC();
    poDC->Viewport(0, 0, 640, 480);
    poDC->MatrixMode(E3D_MM_PROJECTION);
    poDC->Ortho(-4.0f, 4.0f, -3.0f, 3.0f, 1.0f, 100.0f);
    // An 8 x 8 white texture for the type (texture 0).
    static std::vector<uint8_t> s_white(8 * 8 * 4, 255);
    CTex oWhite;
    oWhite.LoadFromDesc(poDC->poCreateTexture(8, 8, E3D_PF_RGBA32, s_white.data(), E3D_WM_CLAMP, E3D_WM_CLAMP,
                                              E3D_MAGF_NEAREST, E3D_MINF_NEAREST, 1),
                        nullptr);
    particletex[0] = &oWhite;
    SetUpEffects();
    FillPool(0x4);
    procparticles();
    for (auto _ : state) drawparticles();
    particletex[0] = nullptr;
    state.counters["s/billboard"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * poPSysRenderer->iGetBillboardCount(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BillboardFlush);

}  // namespace
