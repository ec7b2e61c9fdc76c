// fctool sound: subcommands register themselves here, one source file each.
#pragma once

struct FcToolSoundCommand {
    const char* name;
    const char* usage;                  // arguments and a one-line description
    int (*run)(int argc, char** argv);  // argv[0] is the subcommand's name
};

struct FcToolSoundRegistrar {
    explicit FcToolSoundRegistrar(const FcToolSoundCommand& command);
};

#define FCTOOL_SOUND_COMMAND(ident, name, usage, fn) \
    static FcToolSoundRegistrar fctool_sound_command_##ident({name, usage, fn})
