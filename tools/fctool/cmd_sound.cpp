// fctool sound: the sound engine's subcommands.
#include "tools/fctool/command.h"
#include "tools/fctool/sound_command.h"

namespace {

// Gathers the subcommands that other files register. The group is a function-local static, built
// on first use, so registrars running during static initialisation can add to it in any order.
FcToolCommandGroup& SoundCommands() {
    static FcToolCommandGroup commands("sound");
    return commands;
}

int RunSound(int argc, char** argv) { return SoundCommands().Run(argc, argv); }

}  // namespace

FcToolSoundRegistrar::FcToolSoundRegistrar(const FcToolCommand& command) { SoundCommands().Add(command); }

FCTOOL_COMMAND(sound, "sound", "SUBCOMMAND [ARGS]   the sound engine (fctool sound --help lists them)", RunSound);
