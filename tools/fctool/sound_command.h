// fctool sound: the sound engine's subcommands register themselves here, one source file each.
#pragma once
#include "tools/fctool/command.h"

class ToolGameDisc;

struct FcToolSoundRegistrar {
    explicit FcToolSoundRegistrar(const FcToolCommand& command);
};

#define FCTOOL_SOUND_COMMAND(ident, name, usage, fn) \
    static FcToolSoundRegistrar fctool_sound_command_##ident({name, usage, fn})

// Opens the disc (discDir null: the demo disc) for `fctool sound NAME`; false after printing
// "fctool sound NAME: <why>" to standard error.
bool FcToolOpenSoundDisc(ToolGameDisc& disc, const char* discDir, const char* name);
