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

// The group is built on the first call, not at a fixed point of start-up, so registrars in other
// source files can add to it whatever order their static objects are constructed in.
FcToolCommandGroup& AnimCommands() {
    static FcToolCommandGroup commands("anim");
    return commands;
}

int RunAnim(int argc, char** argv) { return AnimCommands().Run(argc, argv); }

}  // namespace

// Compares whole names, case included; name must not be null. The morph motions count only when
// morphs is true.
bool IsCoachMotion(const char* name, bool morphs) {
    for (const std::string& known : coach::MotionNames())
        if (known == name) return true;
    if (morphs)
        for (const std::string& known : coach::MorphMotionNames())
            if (known == name) return true;
    return false;
}

// Pass the same morphs value as to IsCoachMotion(), so that the list printed matches the names
// accepted. The 2 returned can serve directly as the subcommand's exit status.
int UnknownMotion(const char* subcommand, const char* name, bool morphs) {
    std::fprintf(stderr, "fctool anim %s: no motion named '%s'; the motions are:", subcommand, name);
    for (const std::string& known : coach::MotionNames()) std::fprintf(stderr, " %s", known.c_str());
    if (morphs)
        for (const std::string& known : coach::MorphMotionNames()) std::fprintf(stderr, " %s", known.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

FcToolAnimRegistrar::FcToolAnimRegistrar(const FcToolAnimCommand& command) { AnimCommands().Add(command); }

FCTOOL_COMMAND(anim, "anim", "SUBCOMMAND [ARGS]   the animation library (fctool anim --help lists them)", RunAnim);
