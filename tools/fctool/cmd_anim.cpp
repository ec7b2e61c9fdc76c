// fctool anim: the animation library's subcommands.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fctool/anim_command.h"
#include "tools/fctool/command.h"
#include "tools/lib/anim/coach_morphs.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

std::vector<FcToolAnimCommand>& AnimCommands() {
    static std::vector<FcToolAnimCommand> commands;
    return commands;
}

void Usage(FILE* out) {
    std::fprintf(out, "usage: fctool anim SUBCOMMAND [ARGS]\n\nSubcommands:\n");
    for (const FcToolAnimCommand& c : AnimCommands()) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

int RunAnim(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const FcToolAnimCommand& c : AnimCommands())
        if (!std::strcmp(c.name, argv[1])) return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "fctool anim: unknown subcommand '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}

}  // namespace

bool IsCoachMotion(const char* name, bool morphs) {
    for (const std::string& known : coach::MotionNames())
        if (known == name) return true;
    if (morphs)
        for (const std::string& known : coach::MorphMotionNames())
            if (known == name) return true;
    return false;
}

int UnknownMotion(const char* subcommand, const char* name, bool morphs) {
    std::fprintf(stderr, "fctool anim %s: no motion named '%s'; the motions are:", subcommand, name);
    for (const std::string& known : coach::MotionNames()) std::fprintf(stderr, " %s", known.c_str());
    if (morphs)
        for (const std::string& known : coach::MorphMotionNames()) std::fprintf(stderr, " %s", known.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

FcToolAnimRegistrar::FcToolAnimRegistrar(const FcToolAnimCommand& command) { AnimCommands().push_back(command); }

FCTOOL_COMMAND(anim, "anim", "SUBCOMMAND [ARGS]   the animation library (fctool anim --help lists them)", RunAnim);
