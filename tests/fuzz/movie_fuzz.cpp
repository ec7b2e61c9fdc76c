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
    VIDMEMORYFILE file = {data, static_cast<u32>(size)};
    HVID vid = VidOpen(reinterpret_cast<const char*>(&file), VID_FROM_MEMORY | VID_NO_FRAME_BUFFERS | VID_AUDIO);
    if (!vid) return;
    VIDTEXTURESET set = {};
    VidGetFrameBuffersInfo(vid, &set.vid_buffers);
    if (Create_Vid_textures(&set)) VidRegisterFrameBuffers(vid, &set.vid_buffers);
    for (int i = 0; i < 4 && VidDoFrame(vid) == 0; ++i) {
        Sync_Vid_textures(&set);
        VidNextFrame(vid);
    }
    VidGoto(vid, vid->Frames / 2 + 1, 2);
    if (VidDoFrame(vid) == 0) Sync_Vid_textures(&set);
    Free_Vid_textures(&set);
    VidClose(vid);
}
