#include <cstdio>
#include <cstring>
#include <string>

#include "tools/fctool/command.h"
#include "tools/lib/demo_disc.h"

static int RunDemoDisc(int argc, char** argv) {
    const bool loose = argc == 3 && !std::strcmp(argv[2], "--loose");
    if (argc != 2 && !loose) {
        std::fprintf(stderr, "usage: fctool demo-disc OUT [--loose]\n");
        return 2;
    }
    std::string error;
    if (!BuildDemoDisc(argv[1], error, loose)) {
        std::fprintf(stderr, "fctool demo-disc: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo disc written to %s\n", argv[1]);
    return 0;
}

FCTOOL_COMMAND(demo_disc, "demo-disc", "OUT [--loose]  write the demo disc into the folder OUT (--loose: every file loose, no archives)", RunDemoDisc);
