// The video kit: decoding one 640 x 480 frame and uploading it into the texture (colour
// conversion, tiling), as the game's movie player does each frame. The counter "fps" is frames a
// second, "x_realtime" that over the movie's own 30.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sdk/video/video.h"
#include "tools/lib/movie_writer.h"

namespace {

void BM_DecodeAndUpload(benchmark::State& state) {
    MovieOptions o;
    o.frames = 60;
    o.label = "bench";
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildMovie(o, bytes, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BINKMEMORYFILE file = {bytes.data(), static_cast<u32>(bytes.size())};
    HBINK bink = BinkOpen(reinterpret_cast<const char*>(&file), BINK_FROM_MEMORY | BINK_NO_FRAME_BUFFERS);
    if (!bink) {
        state.SkipWithError(BinkGetError());
        return;
    }
    BINKTEXTURESET set = {};
    BinkGetFrameBuffersInfo(bink, &set.bink_buffers);
    Create_Bink_textures(&set);
    BinkRegisterFrameBuffers(bink, &set.bink_buffers);
    for (auto _ : state) {
        BinkDoFrame(bink);
        Sync_Bink_textures(&set);
        BinkNextFrame(bink);  // round again after the last frame (a seek, once in 60)
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / o.fps, benchmark::Counter::kIsRate);
    Free_Bink_textures(&set);
    BinkClose(bink);
}

}  // namespace

BENCHMARK(BM_DecodeAndUpload)->Unit(benchmark::kMillisecond);
