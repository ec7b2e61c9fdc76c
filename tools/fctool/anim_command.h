// fctool anim: subcommands register themselves here, one source file each.
#pragma once

struct FcToolAnimCommand {
    const char* name;
    const char* usage;                  // arguments and a one-line description
    int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};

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
