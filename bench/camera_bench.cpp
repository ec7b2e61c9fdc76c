// The camera device layer's conversion of a camera frame (YUV 4:2:2) into the mirrored RGBA
// picture, at the game's 320 x 240 and at the 640 x 480 another camera might give, as shares of
// the 1/30 s a camera frame lasts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "vision/camconvert.h"

namespace {

void BM_ConvertFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<uint8_t> frame(static_cast<size_t>(width) * height * 2);
    std::mt19937 rng(1);
    for (uint8_t& b : frame) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        Convert_YUV422_RGBA8_Flip_Slow(frame.data(), width, height, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    // Processor seconds an iteration, times 30.
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["frame_share"] = state.iterations() ? seconds / static_cast<double>(state.iterations()) * 30.0 : 0.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
}

}  // namespace

BENCHMARK(BM_ConvertFrame)->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);
