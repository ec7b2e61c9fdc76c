// fctool anim: subcommands register themselves here, one source file each.
#pragma once
#include "tools/fctool/command.h"

// A subcommand: argv[0] is the subcommand's name.
typedef FcToolCommand FcToolAnimCommand;

struct FcToolAnimRegistrar {
    explicit FcToolAnimRegistrar(const FcToolAnimCommand& command);
};

#define FCTOOL_ANIM_COMMAND(ident, name, usage, fn) \
    static FcToolAnimRegistrar fctool_anim_command_##ident({name, usage, fn})

// Whether the coach builder knows a motion of that name (with `morphs`, a morph motion too).
bool IsCoachMotion(const char* name, bool morphs = false);
// "fctool anim SUBCOMMAND: no motion named 'NAME'" and the known names (with `morphs`, the morph
// motions too), on stderr; returns 2.
int UnknownMotion(const char* subcommand, const char* name, bool morphs = false);
