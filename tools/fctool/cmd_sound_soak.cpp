// fctool sound soak: random requests of every kind for a time, with the engine's real threads and
// the output paced in real time without a device; the worst refill delay and the error lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_render.h"

namespace cmd_sound_soak {

namespace {

// Runs sound_render::Soak for the time and seed given and prints the error lines it collected,
// followed by one summary line. A soak that cannot be carried out reports to standard error and
// returns 1, and one that finishes with error lines also returns 1, so 0 means a complete run
// without any. Bad arguments return 2 before anything starts.
int Usage() {
    std::fprintf(stderr, "usage: fctool sound soak --seconds S [--seed N]\n");
    return 2;
}

int RunSoundSoak(int argc, char** argv) {
    // Stays negative until --seconds is read, which makes the option required.
    double seconds = -1;
    // A fixed default, so runs without --seed all start from the same seed.
    unsigned long seed = 1;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::strtod(argv[++i], &end);
            // NaN fails the negated comparison; the upper limit of 86400 seconds is one day.
            if (*end || !(seconds > 0) || seconds > 86400) {
                std::fprintf(stderr, "fctool sound soak: --seconds takes a number above 0 up to 86400\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = std::strtoul(argv[++i], &end, 10);
            if (*end || seed > 0xFFFFFFFFul) {
                std::fprintf(stderr, "fctool sound soak: --seed takes a whole number\n");
                return 2;
            }
        } else {
            return Usage();
        }
    }
    if (seconds < 0) return Usage();
    sound_render::SoakResult result;
    std::string error;
    if (!sound_render::Soak(seconds, static_cast<uint32_t>(seed), result, error)) {
        std::fprintf(stderr, "fctool sound soak: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& line : result.errors) std::printf("%s\n", line.c_str());
    // The seed is printed with the figures so that a run can be repeated with the same one.
    std::printf("soak: %.1f s, seed %lu: %llu frames, %llu actions, %llu requests, worst refill delay %.1f ms, %zu error lines\n",
                seconds, seed, static_cast<unsigned long long>(result.frames), static_cast<unsigned long long>(result.actions),
                static_cast<unsigned long long>(result.requests), result.worstRefillMs, result.errors.size());
    return result.errors.empty() ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(soak, "soak", "--seconds S [--seed N]   random requests of every kind in real time; the worst refill delay",
                     RunSoundSoak);

}  // namespace cmd_sound_soak
