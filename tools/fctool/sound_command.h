// fctool sound: the sound engine's subcommands register themselves here, one source file each.
#pragma once
#include "tools/fctool/command.h"

struct FcToolSoundRegistrar {
    explicit FcToolSoundRegistrar(const FcToolCommand& command);
};

#define FCTOOL_SOUND_COMMAND(ident, name, usage, fn) \
    static FcToolSoundRegistrar fctool_sound_command_##ident({name, usage, fn})

#include <cstdio>
#include <string>

#include "tools/lib/sound_play.h"
#include "tools/lib/tool_disc.h"

// The end of a played run: the failure with the game's gathered errors (status 1), else the
// WAV file's length when one was written (status 0).
inline int ReportSoundPlay(const char* command, bool played, const sound_play::Options& options,
                           const std::string& error) {
    if (!played) {
        std::fprintf(stderr, "fctool sound %s: %s\n%s", command, error.c_str(), ToolGameDisc::Errors().c_str());
        return 1;
    }
    if (!options.wavPath.empty())
        std::printf("%s: %ld frames (%.3f s)\n", options.wavPath.c_str(), options.frames,
                    static_cast<double>(options.frames) / sound_play::kFramesPerSecond);
    return 0;
}
