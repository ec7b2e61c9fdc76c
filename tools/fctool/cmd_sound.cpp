// fctool sound: the sound engine's subcommands.
#include "tools/fctool/command.h"
#include "tools/fctool/sound_command.h"

FcToolCommandGroup& SoundCommands() {
    static FcToolCommandGroup group("fctool sound");
    return group;
}

namespace {
int RunSound(int argc, char** argv) { return SoundCommands().Run(argc, argv); }
}  // namespace

FCTOOL_COMMAND(sound, "sound", "SUBCOMMAND [ARGS]   the sound engine (fctool sound --help lists them)", RunSound);
