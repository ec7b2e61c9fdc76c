// fctool: the project's tool for the game's data (demo disc, archives, fixtures, inspection).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fctool/command.h"

namespace {
std::vector<FcToolCommand>& Commands() {
    static std::vector<FcToolCommand> commands;
    return commands;
}

void Usage(FILE* out) {
    std::fprintf(out, "Usage: fctool COMMAND [ARGS]\n\nCommands:\n");
    for (const FcToolCommand& c : Commands()) FcToolPrintUsageLine(out, c);
}
}  // namespace

FcToolRegistrar::FcToolRegistrar(const FcToolCommand& command) { Commands().push_back(command); }

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // A command of two words ("sound host") before one of one word.
    if (argc >= 3) {
        const std::string two = std::string(argv[1]) + " " + argv[2];
        for (const FcToolCommand& c : Commands())
            if (two == c.name) return c.run(argc - 2, argv + 2);
    }
    for (const FcToolCommand& c : Commands())
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "fctool: unknown command '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}
