// fctool sound render: test tones and sounds played through the sound engine's mixing graph from a script
// (tools/lib/sound_render.h) into a 32000 Hz stereo WAV file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_render.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool sound render SCRIPT --wav OUT.wav --seconds S\n");
    return 2;
}

int RunSoundRender(int argc, char** argv) {
    const char* scriptPath = nullptr;
    const char* wavPath = nullptr;
    double seconds = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--wav") && i + 1 < argc) {
            wavPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            if (*end || !(seconds > 0) || seconds > 3600) {
                std::fprintf(stderr, "fctool sound render: --seconds takes a number above 0 up to 3600\n");
                return 2;
            }
        } else if (!scriptPath && argv[i][0] != '-') {
            scriptPath = argv[i];
        } else {
            return Usage();
        }
    }
    if (!scriptPath || !wavPath || seconds < 0) return Usage();
    std::ifstream f(scriptPath, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "fctool sound render: %s: cannot read\n", scriptPath);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    sound_render::Script script;
    std::string error;
    if (!sound_render::Parse(text, scriptPath, script, error)) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return 2;
    }
    std::vector<int16_t> samples;
    std::string log;
    const bool rendered = sound_render::Render(script, seconds, samples, error, &log);
    std::fputs(log.c_str(), stdout);
    if (!rendered) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return 1;
    }
    AIHostWavWriter wav;
    if (!wav.Open(wavPath, sound_render::kRate, 2, error)) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return 1;
    }
    wav.Write(samples.data(), static_cast<u32>(samples.size() / 2));
    const bool whole = wav.IsOpen();
    wav.Close();
    if (!whole) return 1;
    std::printf("%s: %.3f s, %zu frames at %u Hz\n", wavPath, seconds, samples.size() / 2, sound_render::kRate);
    return 0;
}

}  // namespace

FCTOOL_SOUND_COMMAND(render, "render", "SCRIPT --wav OUT.wav --seconds S   test tones and sounds through the mixing graph",
                     RunSoundRender);
