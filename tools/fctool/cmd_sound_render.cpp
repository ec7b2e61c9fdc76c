// fctool sound render: test tones through the sound engine's mixing graph, sounds through its
// voice paths and samples on its hardware voices, played from a script (tools/lib/sound_render.h)
// through the engine's output into a 32000 Hz stereo WAV file, and the remotes' speakers into
// 6000 Hz mono ones.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/ai/ai_wav.h"
#include "sound/engine/runtime/sndinit.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_render.h"
#include "tools/lib/tool_files.h"

namespace cmd_sound_render {

namespace {

// Renders a parsed script into memory, repeats the rendering if asked and compares the results,
// and only then writes the WAV files through Write. A pass that fails or differs therefore ends
// the command before any file is written. The television mix is stereo and each remote's speaker
// mono, each at its own rate. Wrong arguments and script errors return 2, while rendering,
// comparing and writing failures return 1.
bool Write(const char* path, const std::vector<int16_t>& samples, uint32_t rate, uint32_t channels) {
    AIHostWavWriter wav;
    std::string error;
    if (!wav.Open(path, rate, channels, error)) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return false;
    }
    // The writer counts frames, not samples: 64000 stereo samples are 32000 frames.
    wav.Write(samples.data(), static_cast<u32>(samples.size() / channels));
    // Must be read before Close, as a writer that is still open after the write is the sign of
    // success.
    const bool whole = wav.IsOpen();
    wav.Close();
    return whole;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool sound render SCRIPT --wav OUT.wav --seconds S [--remote-wav N:FILE]... [--mono] "
                 "[--hw-voices N] [--restarts N] [--seed N]\n");
    return 2;
}

int RunSoundRender(int argc, char** argv) {
    const char* scriptPath = nullptr;
    const char* wavPath = nullptr;
    // Stands for not given; accepted values are above 0, so the check after the loop can tell the
    // two apart.
    double seconds = -1;
    bool mono = false;
    long restarts = 1;
    long hwVoices = 32;
    unsigned long seed = 1;
    std::vector<std::pair<int, std::string>> remoteWavs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--wav") && i + 1 < argc) {
            wavPath = argv[++i];
        } else if (!std::strcmp(argv[i], "--mono")) {
            mono = true;
        } else if (!std::strcmp(argv[i], "--remote-wav") && i + 1 < argc) {
            const std::string v = argv[++i];
            // The length is tested first, so the characters looked at exist and the file name is
            // not empty. "2:out.wav" becomes remote 2 and "out.wav"; a remote number of two digits
            // fails on the colon.
            if (v.size() < 3 || v[1] != ':' || v[0] < '0' || v[0] > '3') {
                std::fprintf(stderr, "fctool sound render: --remote-wav takes N:FILE with a remote N from 0 to 3, not '%s'\n",
                             v.c_str());
                return 2;
            }
            remoteWavs.emplace_back(v[0] - '0', v.substr(2));
        } else if (!std::strcmp(argv[i], "--restarts") && i + 1 < argc) {
            char* end = nullptr;
            restarts = std::strtol(argv[++i], &end, 10);
            // Empty text passes the *end test but parses as 0, which the lower limit refuses; an
            // overflowing number is clamped by strtol and fails the upper limit.
            if (*end || restarts < 1 || restarts > 100) {
                std::fprintf(stderr, "fctool sound render: --restarts takes a number from 1 to 100\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--hw-voices") && i + 1 < argc) {
            char* end = nullptr;
            hwVoices = std::strtol(argv[++i], &end, 10);
            if (*end || hwVoices < 1 || hwVoices > 32) {
                std::fprintf(stderr, "fctool sound render: --hw-voices takes a whole number from 1 to 32\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            char* end = nullptr;
            const char* v = argv[++i];
            seed = std::strtoul(v, &end, 10);
            // Zero is a valid seed, so empty text needs its own test. The minus sign is tested
            // because strtoul accepts it and wraps the value round.
            if (*end || !*v || *v == '-' || seed > 0xFFFFFFFFul) {
                std::fprintf(stderr, "fctool sound render: --seed takes a whole number from 0 to 4294967295\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            char* end = nullptr;
            seconds = std::strtod(argv[++i], &end);
            // Written as a negation so that NaN is refused too.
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
    // The script, the output file and the length are required; the other options have defaults.
    if (!scriptPath || !wavPath || seconds < 0) return Usage();
    std::string text;
    if (!ReadToolFileOrSay("sound render", scriptPath, text)) return kToolFileRefused;
    sound_render::Script script;
    std::string error;
    if (!sound_render::Parse(text, scriptPath, script, error)) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return 2;
    }
    // Set after Parse, so the command line's values, or their defaults, are the ones Render sees
    // in these fields.
    script.hwVoices = static_cast<uint32_t>(hwVoices);
    script.seed = static_cast<uint32_t>(seed);
    sound_render::Output out;
    std::string log;
    const bool rendered = sound_render::Render(script, seconds, mono, out, error, &log);
    // Printed before the result is looked at, so a failed rendering still shows its log.
    std::fputs(log.c_str(), stdout);
    if (!rendered) {
        std::fprintf(stderr, "fctool sound render: %s\n", error.c_str());
        return 1;
    }
    // Each further pass starts and stops the engine again and must give the same WAV and log.
    for (long pass = 2; pass <= restarts; ++pass) {
        // Each pass gets an empty output and log, so nothing of an earlier pass can hide a
        // difference. With --restarts 3 passes 2 and 3 run here; with 1 none does.
        sound_render::Output again;
        std::string againLog;
        if (!sound_render::Render(script, seconds, mono, again, error, &againLog)) {
            std::fprintf(stderr, "fctool sound render: pass %ld: %s\n", pass, error.c_str());
            return 1;
        }
        // The comparison is exact and is made with the first pass, not the one before, so slow
        // drift over several passes is caught as well.
        if (again.tv != out.tv || again.remotes != out.remotes || againLog != log) {
            std::fprintf(stderr, "fctool sound render: pass %ld differs\n", pass);
            return 1;
        }
    }
    if (!Write(wavPath, out.tv, sound_render::kRate, 2)) return 1;
    int32_t major = 0, minor = 0, patch = 0;
    SND_fn_vGetSoundEngineVersion(&major, &minor, &patch);
    std::printf("sound engine %d.%d.%d\n", major, minor, patch);
    std::printf("%s: %.3f s, %zu frames at %u Hz\n", wavPath, seconds, out.tv.size() / 2, sound_render::kRate);
    for (const auto& w : remoteWavs) {
        // The index is in 0 to 3 because the option was checked when it was read. A failure here
        // leaves the files already written in place.
        if (!Write(w.second.c_str(), out.remotes[w.first], sound_render::kRemoteRate, 1)) return 1;
        std::printf("%s: remote %d, %zu samples at %u Hz\n", w.second.c_str(), w.first, out.remotes[w.first].size(),
                    sound_render::kRemoteRate);
    }
    return 0;
}

}  // namespace

FCTOOL_SOUND_COMMAND(render, "render",
                     "SCRIPT --wav OUT.wav --seconds S [--remote-wav N:FILE]... [--mono] [--hw-voices N]   tones, sounds and hardware samples through the output",
                     RunSoundRender);

}  // namespace cmd_sound_render
