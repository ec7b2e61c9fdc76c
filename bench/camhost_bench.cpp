// The host camera's work per picture, as shares of the camera's 33.3 ms frame: a synthetic
// picture painted and encoded (through the library, a frame a step), and a webcam's 640 x 480
// MJPEG picture decoded and scaled to the game's 320 x 240.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/cam/cam.h"
#include "sdk/cam/cam_convert.h"
#include "sdk/cam/cam_host.h"
#include "sdk/os/os_time.h"
#include "tools/lib/movie_writer.h"
#include "tools/lib/texture_writer.h"

namespace {

void* Alloc(unsigned long size, unsigned long alignment) {
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

using Clock = std::chrono::steady_clock;

// The time an iteration took since `start`, as a share of the 1/30 s a camera frame lasts.
double FrameShare(const benchmark::State& state, Clock::time_point start) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return state.iterations() ? seconds / static_cast<double>(state.iterations()) * 30.0 : 0.0;
}

void BM_SyntheticFrame(benchmark::State& state) {
    OSHostSetFixedStep(true);
    CAMHostSource source;
    std::string error;
    std::vector<std::string> warnings;
    if (!CAMHostParseSource("synth:jacks", source, error) || !CAMHostSetSource(source, warnings, error) ||
        CAMInit(Alloc, std::free) != CAM_OK) {
        state.SkipWithError("the synthetic camera does not start");
        return;
    }
    const CAMOpenParams params = {CAM_FORMAT_YUY2, CAM_SIZE_320x240, CAM_RATE_30, {}};
    const s32 handle = CAMOpen(0, &params);
    CAMFrame* frame = CAMAllocFrame(CAM_FORMAT_YUY2, CAM_SIZE_320x240);
    CAMPutFrame(handle, frame);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        CAMFrame* f = nullptr;
        CAMGetFrame(handle, &f);
        if (!f) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(f->data);
        CAMPutFrame(handle, f);
        OSHostAdvanceTime(OS_TIMER_CLOCK / 30);
    }
    state.counters["frame_share"] = FrameShare(state, start);
    CAMFlushFrame(handle, &frame);
    CAMFreeFrame(frame);
    CAMClose(handle);
    CAMShutdown();
}

void BM_MjpegDecodeAndScale(benchmark::State& state) {
    Picture picture;
    MakePattern("stripes", 640, 480, picture);
    std::vector<uint8_t> jpeg;
    std::string error;
    if (!BuildJpegPicture(picture, 4, jpeg, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CAMHostJpegDecoder decoder;
    std::vector<u8> frame(320 * 240 * 2);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (!decoder.Decode(jpeg.data(), jpeg.size(), frame.data(), 320, 240, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["frame_share"] = FrameShare(state, start);
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}

}  // namespace

BENCHMARK(BM_SyntheticFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MjpegDecodeAndScale)->Unit(benchmark::kMillisecond);
