// fctool tpl: writes texture-palette files from PNG pictures and reads them back through the
// game's own loader.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rvl_tpl.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_files.h"
#include "tools/lib/tpl_writer.h"

namespace fs = std::filesystem;

namespace cmd_tpl {

namespace {

// Builds a texture-palette file from PNG pictures, or lists the textures the game's loader finds
// in one. Both handlers get the whole argument list, so the subcommand is argv[1] and the palette
// file argv[2]. Create collects and checks its inputs, decodes them all and writes once; List
// makes the file's folder the disc root, sets up game memory and then loads the file by its bare
// name.
constexpr const char* kUsage =
    "usage: fctool tpl create OUT.tpl IMAGE.png... [--format rgba8|rgb5a3|i8|ia8]\n"
    "       fctool tpl list FILE.tpl\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Create(int argc, char** argv) {
    if (argc < 4) return Usage();
    uint32_t format = 0;
    // The default goes through the same name lookup as --format, so no format number is written
    // here.
    TplFormatFromName("rgba8", format);
    std::vector<std::string> inputs;
    // --format may stand anywhere among the pictures and holds for all of them; if it is repeated,
    // the last one counts.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--format") {
            if (++i >= argc) return Usage();
            if (!TplFormatFromName(argv[i], format)) {
                std::fprintf(stderr, "fctool tpl create: --format takes rgba8, rgb5a3, i8 or ia8, not '%s'\n", argv[i]);
                return 2;
            }
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) return Usage();
    std::vector<TplPicture> pictures(inputs.size());
    std::string error;
    // All inputs are checked before the first is decoded.
    for (const std::string& input : inputs)
        if (!CheckToolFileOrSay("tpl create", input)) return kToolFileRefused;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!HostReadPng(inputs[i], pictures[i].rgba, pictures[i].width, pictures[i].height, error)) {
            std::fprintf(stderr, "fctool tpl create: %s\n", error.c_str());
            return 1;
        }
    }
    // Reached only once every picture is decoded, so a bad PNG leaves an existing output file as
    // it was.
    if (!WriteTplFile(argv[2], pictures, format, error)) {
        std::fprintf(stderr, "fctool tpl create: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %zu textures\n", argv[2], pictures.size());
    return 0;
}

// Loads the file through the game's loader with the file's folder as the disc.
int List(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::string name, error;
    {
        // This scope closes before game memory is set up, so the loader below runs outside it;
        // name is declared before the block because the loader needs it afterwards.
        HostAllocScope host;
        const fs::path p(argv[2]);
        if (!CheckToolFileOrSay("tpl list", argv[2])) return kToolFileRefused;
        name = p.filename().string();
        // "dir/a.tpl" gives the root "dir" and the name "a.tpl"; a bare "a.tpl" has no parent and
        // uses the current folder.
        if (!DVDHostSetRoot(p.has_parent_path() ? p.parent_path().string() : ".", error, false)) {
            std::fprintf(stderr, "fctool tpl list: %s\n", error.c_str());
            return 1;
        }
    }
    ToolInitGameMemory();
    RVL_Tpl oTpl;
    oTpl.Init(name.c_str());
    // Init's result is not returned; a null palette is the sign that the load failed.
    if (!oTpl.m_poPalette) {
        std::fprintf(stderr, "fctool tpl list: %s is not a texture-palette file the game loads\n", argv[2]);
        return 1;
    }
    const TPLPalette* pal = oTpl.m_poPalette;
    std::printf("textures %u\n", pal->numDescriptors);
    for (u32 i = 0; i < pal->numDescriptors; ++i) {
        // A descriptor without a header still gets its line, so the lines match the count printed
        // above.
        const TPLHeader* h = pal->descriptorArray[i].textureHeader;
        if (h)
            std::printf("%ux%u %s\n", h->width, h->height, TPLHostFormatName(h->format));
        else
            std::printf("none\n");
    }
    return 0;
}

int RunTpl(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "create") return Create(argc, argv);
    if (sub == "list") return List(argc, argv);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(tpl, "tpl", "create OUT.tpl IMAGE.png... [--format F] | list FILE.tpl   texture-palette files", RunTpl);

}  // namespace cmd_tpl
