// fctool particles: writes a particle table from its text, shows what the game takes from a
// table, and draws one emitter of a type from a disc.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/display/dc_ngcgx.h"
#include "render/effects/particles.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/board.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/particle_scene.h"
#include "tools/lib/particle_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace cmd_particles {

namespace {

// Returns 2, so a caller can write "return Usage()" and a malformed command line gives another
// exit status than the 1 used for work that failed.
int Usage() {
    std::fprintf(stderr,
                 "usage: fctool particles write OUT.dat FILE.txt\n"
                 "       fctool particles dump FILE.dat\n"
                 "       fctool particles render OUT.png --disc DIR --type T [--seconds S] [--seed N]\n");
    return 2;
}

// RunParticles has shifted the arguments, so argv[0] is "write" and an argc of 3 means exactly OUT
// and FILE. The table is built in memory before the output is written, so a text that does not
// build leaves OUT as it was.
int RunWrite(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string text, error;
    if (!ReadToolFileOrSay("particles write", argv[2], text)) return kToolFileRefused;
    std::vector<uint8_t> bytes;
    if (!BuildParticleTable(text, bytes, error)) {
        std::fprintf(stderr, "fctool particles write: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!WriteBytesFile(argv[1], bytes, error)) {
        std::fprintf(stderr, "fctool particles write: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunDump(int argc, char** argv) {
    if (argc != 2) return Usage();
    std::string bytes;
    if (!ReadToolFileOrSay("particles dump", argv[1], bytes)) return kToolFileRefused;
    // The table starts empty, as at the game's first start.
    for (_PARTICLETYPE& r : particletype) r = _PARTICLETYPE();
    const char* szReason;
    if (!bReadParticleTable(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()),
                            szReason)) {
        std::printf("refused: %s\n", szReason);
        return 1;
    }
    for (int i = 0; i < PARTICLE_TYPE_COUNT; ++i) {
        const _PARTICLETYPE& r = particletype[i];
        // A life of zero or less means there is nothing to show for the type. The printed number
        // is the table index, so a gap in the listing is a skipped type.
        if (r.iLife <= 0) continue;
        // The mask keeps the low 16 bits of the flags: a negative value such as -32768 prints as
        // 0x8000, not as 0xFFFF8000.
        std::printf("type %d texture %d life %d childcount %d childtype %d rate %g flags 0x%X procedure %s\n", i,
                    r.iTexture, r.iLife, r.iChildCount, r.iChildType, static_cast<double>(r.fRate),
                    static_cast<unsigned>(r.sFlags) & 0xFFFF, szGetParticleProcName(r.pfProc));
    }
    return 0;
}

// Moves i onto the option's value, so the caller's loop goes on after it. The text must be
// non-empty and used up by strtod: "1.5" passes, "1.5s" and "" fail. out may be written even on
// failure, so callers must heed the result.
bool NumberArg(int argc, char** argv, int& i, double& out) {
    if (++i >= argc) return false;
    char* end = nullptr;
    out = std::strtod(argv[i], &end);
    return *argv[i] && !*end;
}

int RunRender(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string out = argv[1];
    std::string disc;
    double type = -1, seconds = 1.0, seed = 1;
    // Tells a type that was given from the -1 that type starts with.
    bool haveType = false;
    for (int i = 2; i < argc; ++i) {
        bool ok = true;
        // A "--disc" that ends the command line fails the second test, matches none of the names
        // below and so ends in the usage text.
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) disc = argv[++i];
        else if (!std::strcmp(argv[i], "--type")) ok = haveType = NumberArg(argc, argv, i, type);
        else if (!std::strcmp(argv[i], "--seconds")) ok = NumberArg(argc, argv, i, seconds);
        else if (!std::strcmp(argv[i], "--seed")) ok = NumberArg(argc, argv, i, seed);
        else ok = false;
        if (!ok) return Usage();
    }
    // The limits are checked before the display exists and before the casts below. At 60 steps a
    // second, the longest run of 600 seconds is 36000 steps.
    if (disc.empty() || !haveType || seconds < 0.0 || seconds > 600.0 || seed < 0.0) return Usage();

    std::string error;
    ToolDisplay oDisplay;
    // Viewport, scissor, frame read and PNG all use the board's size, so a change to one must be
    // made to the others.
    oDisplay.poDC()->Viewport(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    oDisplay.poDC()->Scissor(0, 0, FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    ToolDisplay::Clear(0, 0, 0);
    if (!ToolMountTextureDisc(disc, error)) {
        std::fprintf(stderr, "fctool particles render: %s\n", error.c_str());
        return 1;
    }
    ParticleScene scene;
    scene.emitters.push_back({static_cast<int>(type), 0.0f, 0.0f, 0.0f});
    // Adding 0.5 before the cast rounds to the nearest step: 0.01 seconds is 0.6 steps and gives
    // 1, while 0.008 seconds is 0.48 and gives 0.
    scene.steps = static_cast<int>(seconds * 60.0 + 0.5);
    // Drops any fraction and keeps the low 30 bits, so seeds that differ by 2^30 are the same:
    // 1073741825 runs as seed 1.
    scene.seed = static_cast<unsigned>(seed) & 0x3FFFFFFFu;
    if (!RunParticleScene(scene, error)) {
        std::fprintf(stderr, "fctool particles render: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(FC_BOARD_WIDTH, FC_BOARD_HEIGHT);
    if (!HostWritePng(out, rgba.data(), FC_BOARD_WIDTH, FC_BOARD_HEIGHT, error)) {
        std::fprintf(stderr, "fctool particles render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunParticles(int argc, char** argv) {
    HostAllocScope host;
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    // Each subcommand gets the arguments from its own name on, which is why their operands start
    // at argv[1].
    if (sub == "write") return RunWrite(argc - 1, argv + 1);
    if (sub == "dump") return RunDump(argc - 1, argv + 1);
    if (sub == "render") return RunRender(argc - 1, argv + 1);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(particles, "particles",
               "write|dump|render ...   write a particle table from text, show a table as loaded, draw a type's emitter",
               RunParticles);

}  // namespace cmd_particles
