// fctool commands register themselves here: one source file per command.
#pragma once
#include <cstdio>
#include <vector>

struct FcToolCommand {
    const char* name;  // one word, or two ("sound host": argv[0] is then the second)
    const char* usage;  // arguments and a one-line description
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

struct FcToolRegistrar {
    explicit FcToolRegistrar(const FcToolCommand& command);
};

// Writes "  NAME USAGE" wrapped at spaces to lines of at most FCTOOL_HELP_WIDTH characters (a
// single longer word stands alone), the lines after the first indented by six spaces.
constexpr int FCTOOL_HELP_WIDTH = 80;
void FcToolPrintUsageLine(FILE* out, const FcToolCommand& command);

#define FCTOOL_COMMAND(ident, name, usage, fn) static FcToolRegistrar fctool_command_##ident({name, usage, fn})

// A command made of subcommands (fctool anim, fctool menu): each subcommand adds itself to the
// group from a source file of its own; the group runs the one its first argument names.
class FcToolCommandGroup {
public:
    explicit FcToolCommandGroup(const char* name) : m_name(name) {}
    void Add(const FcToolCommand& command) { m_commands.push_back(command); }
    // argv[0] is the group's name, argv[1] the subcommand's; --help lists the subcommands.
    int Run(int argc, char** argv) const;

private:
    void Usage(FILE* out) const;

    const char* m_name;
    std::vector<FcToolCommand> m_commands;
};
