// The sound render scripts: parsing, then a short render of what parsed through the engine's output.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_render.h"

FUZZ_SEEDS(seeds) {
    // The commands in the seeds lie between 0 and 0.04, inside the 0.05 the target renders, so
    // none is left unreached by the length of the render.
    seeds.AddText("tones.txt",
                  "at 0 tone 1 1000 -12\nat 0 tone 2 2500 -6 pan=32 vol=-20\n"
                  "at 0 tone 3 700 0 rate=22050 stereo pitch=1.5\nat 0.01 fade 1 -96 0.02 curve=3\n"
                  "at 0.02 pause 2\nat 0.03 resume 2\nat 0.04 stop 3 # done\n");
    seeds.AddText("paths.txt",
                  "sample a 1000 0.05 -12 as=ima loop=0.01\nsample b 700 0.04 -6 stereo as=pcm\nsilence q 0.02\n"
                  "at 0 path 1 a pan=20\nat 0 path 2 b pitch=0.5 vol=-3\nat 0.01 path 3 q\nat 0.03 stop 1\n");
    seeds.AddText("hardware.txt",
                  "hwsample a 800 0.05 -6 auxa remote=1\nhwsample b 300 0.02 -12 stereo stereopan loop\n"
                  "reverb 1 1 0.01 0.5 0.5 0.5 10\nat 0 effect 1\nat 0 hw 1 a pan=10 pitch=2\n"
                  "at 0.01 hw 2 b vol=-6\nat 0.02 pause 2\nat 0.03 stop 1\nat 0.04 effect 0\n");
    // Track 1 of `m` and track 2 differ in pitch, length and coding, and `l` loops, so
    // `trackvolume` acts on a multitrack that is still playing.
    seeds.AddText("multitrack.txt",
                  "multitrack m 440:0.05:-6:pcm 660:0.04:-12:ima:rate=22050:static=-6 channel=2\n"
                  "multitrack l 500:0.02:-6:pcm:mode=2 750:0.02:-6:ima:mode=2 loop\n"
                  "at 0 play 1 m\nat 0 play 2 l\nat 0.01 trackvolume 2 1 -20 0.01\nat 0.02 path 3 m\n");
    // The first line has a word where a time belongs; the second has a tiny pitch and a pan of
    // 128.
    seeds.AddText("bad.txt", "at x tone\nat 0 tone 1 1 -1 pitch=0.0001 pan=128\n");
}

FUZZ_TARGET(data, size) {
    sound_render::Script script;
    std::string error;
    // Built with its length, so zero bytes inside the input reach the parser. A refused script
    // ends the run normally.
    if (!sound_render::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", script, error)) return;
    std::vector<int16_t> out;
    // Samples and result are not examined; the render itself is the test.
    sound_render::Render(script, 0.05, out, error);
}
