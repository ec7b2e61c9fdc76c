// fctool sound: the sound engine's subcommands.
#include "tools/fctool/command.h"
#include "tools/fctool/sound_command.h"

#include <cstdio>
#include <string>

#include "sdk/os/alloc_scope.h"
#include "tools/lib/tool_disc.h"

namespace {

FcToolCommandGroup& SoundCommands() {
    static FcToolCommandGroup commands("sound");
    return commands;
}

int RunSound(int argc, char** argv) { return SoundCommands().Run(argc, argv); }

}  // namespace

bool FcToolOpenSoundDisc(ToolGameDisc& disc, const char* discDir, const char* name) {
    std::string error;
    bool opened;
    {
        HostAllocScope host;
        opened = disc.Open(discDir, error);
    }
    if (!opened) std::fprintf(stderr, "fctool sound %s: %s\n", name, error.c_str());
    return opened;
}

FcToolSoundRegistrar::FcToolSoundRegistrar(const FcToolCommand& command) { SoundCommands().Add(command); }

FCTOOL_COMMAND(sound, "sound", "SUBCOMMAND [ARGS]   the sound engine (fctool sound --help lists them)", RunSound);
