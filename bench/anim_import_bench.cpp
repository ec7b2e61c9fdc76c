// Animation file import: megabytes per second of a large skeletal motion (100 sub-motions of
// 2,000 position and 2,000 rotation keys, one sub-motions chunk) in each byte order, through the
// game's importer with the game's axis conversion; rotations are packed into 16 bits on the way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/core/memoryfile.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_writer.h"

namespace {

std::vector<uint8_t> LargeMotion(KCore::Endian::EEndianType endian) {
    std::vector<animfile::SubMotionRecord> subs(100);
    for (size_t s = 0; s < subs.size(); ++s) {
        subs[s].name = "node" + std::to_string(s);
        for (int k = 0; k < 2000; ++k) {
            const float t = k / 30.0f, a = std::sin(t + s);
            subs[s].posKeys.push_back({t, animfile::Vec3(a, 2 * a, 3 * a)});
            subs[s].rotKeys.push_back({t, animfile::Quat(std::sin(a / 2), 0, 0, std::cos(a / 2))});
        }
    }
    animfile::Writer writer(animfile::FILE_MOTION, endian);
    writer.SubMotionsChunk(subs);
    return writer.GetFile().bytes;
}

void BM_ImportLargeMotion(benchmark::State& state) {
    animfile::ImportScope scope;
    const KCore::Endian::EEndianType endian = state.range(0) ? KCore::Endian::ENDIAN_BIG : KCore::Endian::ENDIAN_LITTLE;
    const std::vector<uint8_t> bytes = LargeMotion(endian);
    for (auto _ : state) {
        const animfile::AnimLoad load(bytes, animfile::FILE_MOTION);
        benchmark::DoNotOptimize(load.motion);
        if (!load.complete()) state.SkipWithError(load.report.mReason);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.SetLabel(endian == KCore::Endian::ENDIAN_BIG ? "big-endian" : "little-endian");
}
BENCHMARK(BM_ImportLargeMotion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
