// fctool commands register themselves here: one source file per command.
#pragma once

#include <cstdio>
#include <vector>

struct FcToolCommand {
    const char* name;
    const char* usage;  // arguments and a one-line description
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

struct FcToolRegistrar {
    explicit FcToolRegistrar(const FcToolCommand& command);
};

#define FCTOOL_COMMAND(ident, name, usage, fn) static FcToolRegistrar fctool_command_##ident({name, usage, fn})

// A command with subcommands (fctool anim, fctool sound): each subcommand registers itself with
// the group from its own source file, and the command hands its arguments to Run.
class FcToolCommandGroup {
public:
    explicit FcToolCommandGroup(const char* title) : m_title(title) {}  // "fctool anim"
    void Add(const FcToolCommand& subcommand) { m_subcommands.push_back(subcommand); }
    // Runs the subcommand argv[1] names; without one, or with --help, lists them.
    int Run(int argc, char** argv) const;

private:
    void Usage(FILE* out) const;
    const char* m_title;
    std::vector<FcToolCommand> m_subcommands;
};

struct FcToolSubcommandRegistrar {
    FcToolSubcommandRegistrar(FcToolCommandGroup& group, const FcToolCommand& subcommand) { group.Add(subcommand); }
};
