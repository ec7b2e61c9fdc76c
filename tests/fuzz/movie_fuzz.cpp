// Movies through the video kit: opened from memory, a few frames decoded into a texture set, a
// frame gone to.
#include <string>
#include <vector>

#include "sdk/video/video.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/movie_writer.h"

FUZZ_SEEDS(seeds) {
    // Small pictures keep the runs fast; a key frame every 4 frames.
    const struct {
        int frames, width, height, fps;
        bool audio;
    } kinds[] = {{8, 32, 32, 4, false}, {6, 48, 16, 3, true}};
    for (const auto& k : kinds) {
        MovieOptions o;
        o.frames = k.frames;
        o.width = k.width;
        o.height = k.height;
        o.fps = k.fps;
        o.audio = k.audio;
        o.bitRate = 50000;
        std::vector<uint8_t> bytes;
        std::string error;
        if (BuildMovie(o, bytes, error))
            seeds.Add(std::to_string(k.width) + "x" + std::to_string(k.height) + (k.audio ? "_audio" : "") + ".mkv",
                      bytes);
    }
}

FUZZ_TARGET(data, size) {
    BINKMEMORYFILE file = {data, static_cast<u32>(size)};
    HBINK bink = BinkOpen(reinterpret_cast<const char*>(&file), BINK_FROM_MEMORY | BINK_NO_FRAME_BUFFERS | BINK_AUDIO);
    if (!bink) return;
    BINKTEXTURESET set = {};
    BinkGetFrameBuffersInfo(bink, &set.bink_buffers);
    if (Create_Bink_textures(&set)) BinkRegisterFrameBuffers(bink, &set.bink_buffers);
    for (int i = 0; i < 4 && BinkDoFrame(bink) == 0; ++i) {
        Sync_Bink_textures(&set);
        BinkNextFrame(bink);
    }
    BinkGoto(bink, bink->Frames / 2 + 1, 2);
    if (BinkDoFrame(bink) == 0) Sync_Bink_textures(&set);
    Free_Bink_textures(&set);
    BinkClose(bink);
}
