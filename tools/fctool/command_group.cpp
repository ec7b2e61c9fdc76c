#include <cstdio>
#include <cstring>

#include "tools/fctool/command.h"

void FcToolCommandGroup::Usage(FILE* out) const {
    std::fprintf(out, "usage: fctool %s SUBCOMMAND [ARGS]\n\nSubcommands:\n", m_name);
    for (const FcToolCommand& c : m_commands) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

int FcToolCommandGroup::Run(int argc, char** argv) const {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const FcToolCommand& c : m_commands)
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "fctool %s: unknown subcommand '%s'\n", m_name, argv[1]);
    Usage(stderr);
    return 2;
}
