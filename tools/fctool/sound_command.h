// fctool sound: the sound engine's subcommands register themselves here, one source file each.
#pragma once
#include "tools/fctool/command.h"

struct FcToolSoundRegistrar {
    explicit FcToolSoundRegistrar(const FcToolCommand& command);
};

#define FCTOOL_SOUND_COMMAND(ident, name, usage, fn) \
    static FcToolSoundRegistrar fctool_sound_command_##ident({name, usage, fn})
