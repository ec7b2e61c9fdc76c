// The motion tracker's work per camera frame, as shares of the 1/30 s a camera frame lasts.
//
// PlayerDeltaUpdate: the player's half of the delta update (4 x 4 box reduction of the camera
// picture, edge delta, ClearNoise(2, 5), moving-group search) on two pictures in turn:
//   typical      two consecutive pictures of the synthetic player doing jumping jacks;
//   checkerboard 8 x 8-pixel squares (2 x 2 operation cells) that swap black and white every
//                picture: three cells in four move (the edge delta does not see a checkerboard of
//                single cells swap), the noise clearing counts full windows, one group;
//   lattice      bright 8 x 8-pixel squares every 28 pixels that come and go: rings of 8 moving
//                cells 7 cells apart, one group each at the merge distance 0.05 (four cells),
//                merged in the central ninth: the most groups to scan and merge.
//
// Update: CTracker::Update once a game frame during an exercise, the player's camera showing the
// synthetic jumping jacks and the coach's picture the same figure reduced (both buffers move):
//   new_frame=1  a camera frame came: both delta updates, group searches, scoring;
//   new_frame=0  no frame: group searches of the kept buffers and scoring.
//
// RenderOffscreen: the coach picture of a frame, the coach built in memory (with her meshes) and
// loaded through the actor table as the workout loads her, drawn into the 80 x 60 texture by the
// software graphics layer (threads=0: its worker threads, one per core; 1: the calling thread
// alone), and her joints handed over. repeat=0: drawn every time (the copies kept for reuse are
// forgotten first); repeat=1: the same pose again, its picture a reused copy.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "bench/bench_coach.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"
#include "sdk/os/alloc_scope.h"
#include "vision/camera.h"
#include "vision/tracker.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_camera.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tracker_pass.h"

namespace {

constexpr int kW = ToolCamera::WIDTH;
constexpr int kH = ToolCamera::HEIGHT;
// Blocks of their own for the player pass's pictures, the tracker's cameras and its buffers: the
// coach's scene takes block 16 for its actors.
constexpr int kImageBlock = 20;
constexpr int kCameraBlock = 21;
constexpr int kTrackerBlock = 22;

// A block of the tools' memory (made once), false when it cannot be made.
bool MakeBlock(int index, const char* name) {
    ToolInitDisplayMemory();
    return gpoMB[index] || MemBlockInit(index, 0x100000, name, MEM_POLICY_LIFO, nullptr) != 0;
}
constexpr unsigned char kMotionValue = 30;

using Picture = std::vector<uint8_t>;

Picture Uniform(uint8_t v) {
    Picture p(static_cast<size_t>(kW) * kH * 4, v);
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    return p;
}

void Square(Picture& p, int x0, int y0, int size, uint8_t v) {
    for (int y = y0; y < y0 + size && y < kH; ++y)
        for (int x = x0; x < x0 + size && x < kW; ++x)
            for (int c = 0; c < 3; ++c) p[4 * (y * kW + x) + c] = v;
}

// Two pictures of the kind, shown in turn.
bool Pictures(int kind, Picture& a, Picture& b, std::string& error) {
    if (kind == 0) {
        static Picture s_a, s_b;
        if (s_a.empty()) {
            ToolCamera camera;
            std::vector<std::string> warnings;
            bool usage = false;
            if (!camera.bStart("synth:jacks", warnings, error, usage)) return false;
            {
                HostAllocScope host;
                s_a = s_b = Uniform(0);
            }
            // A second in, the arms on their way.
            for (int i = 0; i < 31; ++i) {
                s_a.swap(s_b);
                if (!camera.bNext(s_b.data())) {
                    error = "the synthetic camera gave no picture";
                    return false;
                }
            }
        }
        HostAllocScope host;
        a = s_a;
        b = s_b;
        return true;
    }
    HostAllocScope host;
    a = Uniform(kind == 1 ? 0 : 100);
    b = a;
    for (int y = 0; y < kH; y += kind == 1 ? 8 : 28)
        for (int x = 0; x < kW; x += kind == 1 ? 8 : 28) {
            if (kind == 1) {
                const bool white = (x / 8 + y / 8) % 2 == 0;
                Square(white ? a : b, x, y, 8, 255);
            } else {
                Square(b, x + 8, y + 8, 8, 200);
            }
        }
    return true;
}

void BM_PlayerDeltaUpdate(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const float merge = static_cast<float>(state.range(1)) / 1000.0f;
    static const char* const kKinds[] = {"typical", "checkerboard", "lattice"};
    state.SetLabel(kKinds[kind]);
    Picture a, b;
    std::string error;
    if (!Pictures(kind, a, b, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static TrackerPlayerPass s_pass;
    static bool s_made = false;
    if (!s_made) {
        const bool block = MakeBlock(kImageBlock, "TRACKER_IMAGES");
        CMemBlockScope scope(kImageBlock);
        s_made = block && s_pass.bInit();
    }
    if (!s_made) {
        state.SkipWithError("no memory for the tracker's images");
        return;
    }
    // The buffer settles into its steady state first.
    for (int i = 0; i < 40; ++i) s_pass.Step((i % 2 ? b : a).data(), kMotionValue, merge);
    long n = 0, groups = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        groups += s_pass.Step((n++ % 2 ? b : a).data(), kMotionValue, merge);
        benchmark::DoNotOptimize(s_pass.m_aoGroups);
    }
    // Processor seconds an iteration, times 30.
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["frame_share"] = n ? seconds / static_cast<double>(n) * 30.0 : 0.0;
    state.counters["groups"] = n ? static_cast<double>(groups) / static_cast<double>(n) : 0.0;
}

// Copies a camera picture into the coach's 80 x 60 picture by nearest sample.
void Reduce(const Picture& src, CTex* poDst) {
    unsigned char* puc = poDst->pucLevel(0);
    for (int y = 0; y < CTracker::OPERATION_HEIGHT; ++y)
        for (int x = 0; x < CTracker::OPERATION_WIDTH; ++x)
            for (int c = 0; c < 4; ++c)
                puc[4 * (y * CTracker::OPERATION_WIDTH + x) + c] = src[4 * (4 * y * kW + 4 * x) + c];
}

void BM_Update(benchmark::State& state) {
    const bool newFrame = state.range(0) != 0;
    Picture a, b;
    std::string error;
    if (!Pictures(0, a, b, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static CTex *s_camera = nullptr, *s_coach = nullptr;
    if (!s_camera && MakeBlock(kCameraBlock, "TRACKER_CAMERAS") && MakeBlock(kTrackerBlock, "TRACKER_BUFFERS")) {
        CMemBlockScope scope(kCameraBlock);
        s_camera = CTexMgr::poCreate(nullptr, kW, kH, TEX_PF_RGBA32, 1);
        s_coach = CTexMgr::poCreate(nullptr, CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT, TEX_PF_RGBA32, 1);
    }
    // Set up again after another benchmark has set the tracker up for itself and finished it.
    if (s_camera && s_coach && s_camera->pucLevel(0) && s_coach->pucLevel(0) && !CTracker::m_apoOperation1[1]) {
        MemBlockReset(kTrackerBlock);
        CMemBlockScope scope(kTrackerBlock);
        CTracker::Init(s_camera, nullptr, nullptr);
    }
    if (!CTracker::m_apoOperation1[1]) {
        state.SkipWithError("no memory for the tracker's images");
        return;
    }
    CTracker::m_poCoachCamTexture = s_coach;
    static int s_exercise = 0;
    CTracker::m_pfExerciseFields = [](const CExercise*, TTrackerExercise& r) {
        r.fDuration = 1.0e6f;
        r.iTempo = 4;
    };
    CTracker::SetNewExercise(reinterpret_cast<CExercise*>(&s_exercise));
    long n = 0;
    auto frame = [&](bool bNew) {
        const Picture& p = n++ % 2 ? b : a;
        if (bNew) {
            C2DCamMgr::m_frame_buffer = const_cast<unsigned char*>(p.data());
            Reduce(p, s_coach);
        }
        CTracker::Update(bNew, 1.0f / 30.0f);
    };
    // Past the immunity, the buffers settled.
    for (int i = 0; i < 150; ++i) frame(true);
    n = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        frame(newFrame);
        benchmark::DoNotOptimize(CTracker::m_fExercisePerformance);
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["frame_share"] = n ? seconds / static_cast<double>(n) * 30.0 : 0.0;
    state.counters["state"] = CTracker::m_eState;
    C2DCamMgr::m_frame_buffer = nullptr;
    CTracker::m_pfExerciseFields = nullptr;
    CTracker::SetNewExercise(nullptr);
}

void BM_RenderOffscreen(benchmark::State& state) {
    namespace fs = std::filesystem;
    const int threads = static_cast<int>(state.range(0));
    const bool repeat = state.range(1) != 0;
    const fs::path disc = fs::temp_directory_path() / ("fc_tracker_bench_" + std::to_string(::getpid()));
    std::string error;
    {
        ToolDisplay display;
        ActorScene scene;
        if (!BenchStartCoachScene(scene, disc, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        // The builder's texture files are not on this disc: the coach is drawn with blank ones.
        ERR_SetNoticeSink([](const char*) {});
        CAnimatedModel* model = BenchLoadCoach(scene);
        const bool made = model != nullptr;
        ERR_SetNoticeSink(nullptr);
        if (!made) {
            state.SkipWithError("the coach cannot be set up");
        } else {
            scene.Step();
            CTracker::Init(nullptr, model, &scene.Graph());
            static int s_exercise = 0;
            CTracker::m_pfExerciseFields = [](const CExercise*, TTrackerExercise& r) { r.fDuration = 1.0e6f; };
            CTracker::m_pfCoachPose = [](const TTrackerPose& ro) { benchmark::DoNotOptimize(ro.x[0]); };
            CTracker::SetNewExercise(reinterpret_cast<CExercise*>(&s_exercise));
            if (!CTracker::m_poCoachCamTexture) state.SkipWithError("no memory for the coach picture");
            const int savedThreads = GXHostGetThreads();
            GXHostSetThreads(threads);
            for (int i = 0; i < 5; ++i) CTracker::RenderOffscreen();
            double seconds = 0.0;
            for (auto _ : state) {
                if (!repeat) GXHostForgetReusedCopies();
                const auto start = std::chrono::steady_clock::now();
                CTracker::RenderOffscreen();
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            if (state.iterations() > 0)
                state.counters["frame_share"] = seconds / static_cast<double>(state.iterations()) * 30.0;
            state.counters["baked"] = CTracker::m_bCoachPictureBaked;
            GXHostSetThreads(savedThreads);
            CTracker::m_pfCoachPose = nullptr;
            CTracker::m_pfExerciseFields = nullptr;
            CTracker::Finish();
        }
        CActorMgr::Finish();
    }
    std::error_code ec;
    fs::remove_all(disc, ec);
}

}  // namespace

BENCHMARK(BM_RenderOffscreen)
    ->ArgNames({"threads", "repeat"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update)->ArgNames({"new_frame"})->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PlayerDeltaUpdate)
    ->ArgNames({"kind", "merge_permille"})
    ->Args({0, 175})
    ->Args({0, 50})
    ->Args({1, 175})
    ->Args({2, 50})
    ->Unit(benchmark::kMicrosecond);
