// The body scanner's work, as shares of the 1/60 s game frame (frame_share), on the synthetic
// player in the scan pose against its empty room (the project's pose pattern):
//   Update/state:2  a camera frame while looking for the pose: resampling, the silhouette of the
//                   scanned half in 3 x 3 blocks, the group search and the pose test;
//   Update/state:3  the analysing frame: the same with ClearNoiseTex(2, 8), then the analysis;
//   Analysis        bAnalyzeSilhouette alone on that silhouette;
//   ClearNoiseTex   the noise clearing alone on that silhouette.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/cam/cam_host.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/scan_pattern.h"
#include "vision/camera.h"
#include "vision/scanner.h"
#include "vision/tracker.h"

namespace {

constexpr int kCamW = 320;
constexpr int kCamH = 240;
constexpr int kImageBlock = 16;
constexpr double kGameFrame = 1.0 / 60.0;

std::vector<uint8_t> s_room, s_pose;

// The scanner made once: its images, the pattern, the room captured; false without memory.
bool Ready() {
    static bool s_ready = false, s_tried = false;
    if (s_tried) return s_ready;
    s_tried = true;
    ToolInitGameMemory();
    OSHostSetGameThread(false);  // the benchmark's own memory stays with the host
    if (!gpoMB[kImageBlock] && !MemBlockInit(kImageBlock, 0x300000, "SCANNER_IMAGES", MEM_POLICY_LIFO, nullptr))
        return false;
    CMemBlockScope scope(kImageBlock);
    CTex* camera = CTexMgr::poCreate(nullptr, kCamW, kCamH, TEX_PF_RGBA32, 1);
    const Picture pattern = ScanPatternPicture();
    CTex* patternTex = CTexMgr::poCreate(nullptr, static_cast<unsigned short>(pattern.width),
                                         static_cast<unsigned short>(pattern.height), TEX_PF_RGBA32, 1);
    if (!camera || !patternTex || !patternTex->pucLevel(0)) return false;
    std::memcpy(patternTex->pucLevel(0), pattern.rgba.data(), pattern.rgba.size());
    CTracker::Init(camera, nullptr, nullptr);
    ERR_SetNoticeSink([](const char*) {});  // the disc's pattern is not looked for here
    CScanner::Init();
    ERR_SetNoticeSink(nullptr);
    CScanner::m_poPattern = patternTex;
    s_room.resize(kCamW * kCamH * 4);
    s_pose.resize(kCamW * kCamH * 4);
    CAMHostPaintRoutine(CAM_HOST_SCAN, 0.5f, kCamW, kCamH, s_room.data());
    CAMHostPaintRoutine(CAM_HOST_SCAN, 10.0f, kCamW, kCamH, s_pose.data());
    C2DCamMgr::m_frame_buffer = s_room.data();
    CScanner::Update(true, 0.0f);
    CScanner::CaptureBackground(CScanner::m_poBackground, CScanner::m_poOperation, nullptr, false);
    CScanner::m_bUpdateTracker = false;
    C2DCamMgr::m_frame_buffer = s_pose.data();
    s_ready = CScanner::m_poSilhouette != nullptr;
    return s_ready;
}

template <typename F>
void Time(benchmark::State& state, F&& step) {
    if (!Ready()) {
        state.SkipWithError("no memory for the scanner's images");
        return;
    }
    long n = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        step();
        ++n;
        benchmark::DoNotOptimize(CScanner::m_aoScanPoints);
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["frame_share"] = n ? seconds / static_cast<double>(n) / kGameFrame : 0.0;
}

void BM_Update(benchmark::State& state) {
    const int scannerState = static_cast<int>(state.range(0));
    Time(state, [&] {
        CScanner::SetState(scannerState);
        CScanner::Update(true, 0.0f);  // no time passes: state 2 stays
    });
    state.counters["valid"] = CScanner::m_bValidMovingGroup;
}

// The analysing frame's silhouette, made once.
void AnalysingSilhouette() {
    CScanner::SetState(CScanner::STATE_ANALYSE);
    CScanner::Update(true, 0.0f);
}

void BM_Analysis(benchmark::State& state) {
    bool passed = false;
    if (Ready()) AnalysingSilhouette();
    // The points as the analysing frame starts: reset, the head and the feet on the box.
    MTH_CPoint3 start[CScanner::NUM_SCAN_POINTS];
    CScanner::InitSPs();
    const float middle = 0.5f * (CScanner::m_oSilhoBB_TL.x + CScanner::m_oSilhoBB_BR.x);
    CScanner::m_aoScanPoints[CScanner::SP_HEAD] = MTH_CPoint3(middle, CScanner::m_oSilhoBB_TL.y, 0.0f);
    CScanner::m_aoScanPoints[CScanner::SP_FEET] = MTH_CPoint3(middle, CScanner::m_oSilhoBB_BR.y, 0.0f);
    std::memcpy(start, CScanner::m_aoScanPoints, sizeof start);
    Time(state, [&] {
        std::memcpy(CScanner::m_aoScanPoints, start, sizeof start);
        passed = CScanner::bAnalyzeSilhouette(CScanner::m_poSilhouette);
    });
    state.counters["passed"] = passed;
}

void BM_ClearNoiseTex(benchmark::State& state) {
    if (Ready()) AnalysingSilhouette();
    Time(state, [] { CScanner::ClearNoiseTex(CScanner::m_poSilhouette, 2, 8); });
}

}  // namespace

BENCHMARK(BM_Update)->ArgNames({"state"})->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Analysis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearNoiseTex)->Unit(benchmark::kMicrosecond);
