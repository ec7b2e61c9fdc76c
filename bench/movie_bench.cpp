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
    VIDMEMORYFILE file = {bytes.data(), static_cast<u32>(bytes.size())};
    HVID vid = VidOpen(reinterpret_cast<const char*>(&file), VID_FROM_MEMORY | VID_NO_FRAME_BUFFERS);
    if (!vid) {
        state.SkipWithError(VidGetError());
        return;
    }
    VIDTEXTURESET set = {};
    VidGetFrameBuffersInfo(vid, &set.vid_buffers);
    Create_Vid_textures(&set);
    VidRegisterFrameBuffers(vid, &set.vid_buffers);
    for (auto _ : state) {
        VidDoFrame(vid);
        Sync_Vid_textures(&set);
        VidNextFrame(vid);  // round again after the last frame (a seek, once in 60)
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / o.fps, benchmark::Counter::kIsRate);
    Free_Vid_textures(&set);
    VidClose(vid);
}

}  // namespace

BENCHMARK(BM_DecodeAndUpload)->Unit(benchmark::kMillisecond);
