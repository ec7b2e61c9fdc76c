// fctool commands register themselves here: one source file per command.
#pragma once

struct FcToolCommand {
    const char* name;  // one word, or two ("sound host": argv[0] is then the second)
    const char* usage;  // arguments and a one-line description
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

struct FcToolRegistrar {
    explicit FcToolRegistrar(const FcToolCommand& command);
};

#define FCTOOL_COMMAND(ident, name, usage, fn) static FcToolRegistrar fctool_command_##ident({name, usage, fn})
