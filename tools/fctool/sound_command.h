// fctool sound: subcommands register themselves here, one source file each.
#pragma once

#include "tools/fctool/command.h"

FcToolCommandGroup& SoundCommands();

#define FCTOOL_SOUND_COMMAND(ident, name, usage, fn) \
    static FcToolSubcommandRegistrar fctool_sound_command_##ident(SoundCommands(), {name, usage, fn})
