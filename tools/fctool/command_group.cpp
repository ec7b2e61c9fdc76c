// Commands with subcommands.
#include <cstdio>
#include <cstring>

#include "tools/fctool/command.h"

void FcToolCommandGroup::Usage(FILE* out) const {
    std::fprintf(out, "usage: %s SUBCOMMAND [ARGS]\n\nSubcommands:\n", m_title);
    for (const FcToolCommand& c : m_subcommands) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

int FcToolCommandGroup::Run(int argc, char** argv) const {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const FcToolCommand& c : m_subcommands)
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "%s: unknown subcommand '%s'\n", m_title, argv[1]);
    Usage(stderr);
    return 2;
}
