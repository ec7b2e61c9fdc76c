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
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "tools/lib/tool_camera.h"
#include "tools/lib/tracker_pass.h"

namespace {

constexpr int kW = ToolCamera::WIDTH;
constexpr int kH = ToolCamera::HEIGHT;
constexpr int kImageBlock = 16;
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
            s_a = s_b = Uniform(0);
            // A second in, the arms on their way.
            for (int i = 0; i < 31; ++i) {
                s_a.swap(s_b);
                if (!camera.bNext(s_b.data())) {
                    error = "the synthetic camera gave no picture";
                    return false;
                }
            }
        }
        a = s_a;
        b = s_b;
        return true;
    }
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
        const bool block = MemBlockInit(kImageBlock, 0x100000, "TRACKER_IMAGES", MEM_POLICY_LIFO, nullptr) != 0;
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

}  // namespace

BENCHMARK(BM_PlayerDeltaUpdate)
    ->ArgNames({"kind", "merge_permille"})
    ->Args({0, 175})
    ->Args({0, 50})
    ->Args({1, 175})
    ->Args({2, 50})
    ->Unit(benchmark::kMicrosecond);
