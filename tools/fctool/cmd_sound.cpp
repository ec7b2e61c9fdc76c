// fctool sound: the sound front end's and engine's subcommands.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/fctool/command.h"
#include "tools/fctool/sound_command.h"

namespace {

std::vector<FcToolSoundCommand>& SoundCommands() {
    static std::vector<FcToolSoundCommand> commands;
    return commands;
}

void Usage(FILE* out) {
    std::fprintf(out, "usage: fctool sound SUBCOMMAND [ARGS]\n\nSubcommands:\n");
    for (const FcToolSoundCommand& c : SoundCommands()) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

int RunSound(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const FcToolSoundCommand& c : SoundCommands())
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "fctool sound: unknown subcommand '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}

}  // namespace

FcToolSoundRegistrar::FcToolSoundRegistrar(const FcToolSoundCommand& command) { SoundCommands().push_back(command); }

FCTOOL_COMMAND(sound, "sound", "SUBCOMMAND [ARGS]   the sound front end and engine (fctool sound --help lists them)",
               RunSound);
