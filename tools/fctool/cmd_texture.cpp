// fctool texture: makes TGA and ".dmct" files, shows what the game's readers take from them, and
// gives a texture back as a PNG through the texture manager and the graphics library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "foundation/error.h"
#include "foundation/mfile.h"
#include "render/texture/image.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace fs = std::filesystem;

namespace cmd_texture {

namespace {

// Writes texture files, reports what the game's readers find in them, and turns one back into a
// PNG. RunTexture picks the subcommand and passes the arguments on shifted by one. RunMake gets a
// Picture from a PNG or a named pattern and gives it to the writer chosen by the output's
// extension. RunInfo reads a file into memory and runs the TGA or dmct loader on those bytes.
// RunPng goes through the texture manager, which loads from a mounted disc, so a single file is
// first copied into a temporary folder that serves as one.
constexpr int kPatternSize = 64;
constexpr int kMaxPatternSide = 4096;

int Usage() {
    std::fprintf(stderr,
                 "usage: fctool texture make OUT.{tga,dmct} (--from IN.png | --pattern NAME [--size W H]) [--format CODE |\n"
                 "                            --type T --depth D --map-bits B] [--levels N] [--origin O] [--id-length L]\n"
                 "       fctool texture info FILE\n"
                 "       fctool texture png (FILE | --disc DIR NAME) OUT.png\n");
    return 2;
}

// Ignores case, so "A.TGA" matches ".tga". The length test comes first because a shorter string
// would put the pointer before its start.
bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Moves i on to the option's value, so the caller's loop carries on after it. Base 0 also takes
// hexadecimal and octal: 0x10 is 16 and 010 is 8. On failure out keeps its old value.
bool IntArg(int argc, char** argv, int& i, int& out) {
    if (++i >= argc) return false;
    char* end = nullptr;
    const long v = std::strtol(argv[i], &end, 0);
    if (!*argv[i] || *end) return false;
    out = static_cast<int>(v);
    return true;
}

// ---- make -----------------------------------------------------------------------------------------------

int RunMake(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string out = argv[1];
    std::string from, pattern;
    TgaOptions tga;
    DmctOptions dmct;
    // A format of -1 means none was given, and DmctOptions then keeps its own default.
    int format = -1, width = kPatternSize, height = kPatternSize;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        // A --from or --pattern that is the last word matches no branch and ends at the usage.
        // --size calls IntArg twice, so i passes both W and H, and its limits are tested only once
        // both have parsed.
        if (a == "--from" && i + 1 < argc) from = argv[++i];
        else if (a == "--pattern" && i + 1 < argc) pattern = argv[++i];
        else if (a == "--size") ok = IntArg(argc, argv, i, width) && IntArg(argc, argv, i, height) &&
                                     width >= 1 && height >= 1 && width <= kMaxPatternSide && height <= kMaxPatternSide;
        else if (a == "--format") ok = IntArg(argc, argv, i, format);
        else if (a == "--type") ok = IntArg(argc, argv, i, tga.type);
        else if (a == "--depth") ok = IntArg(argc, argv, i, tga.depth);
        else if (a == "--map-bits") ok = IntArg(argc, argv, i, tga.mapBits);
        else if (a == "--levels") ok = IntArg(argc, argv, i, dmct.levels);
        else if (a == "--origin") ok = IntArg(argc, argv, i, tga.origin);
        else if (a == "--id-length") ok = IntArg(argc, argv, i, tga.idLength);
        else ok = false;
        if (!ok) return Usage();
    }
    // The two are equal when both are missing or both are given; exactly one source must be named.
    if (from.empty() == pattern.empty()) return Usage();
    Picture picture;
    std::string error;
    if (!from.empty()) {
        if (!CheckToolFileOrSay("texture make", from)) return kToolFileRefused;
        if (!ReadPicturePng(from, picture, error)) {
            std::fprintf(stderr, "fctool texture make: %s\n", error.c_str());
            return 1;
        }
    } else if (!MakePattern(pattern, width, height, picture)) {
        // The size reaches only MakePattern, so with --from the picture keeps the PNG's own
        // dimensions.
        std::fprintf(stderr, "fctool texture make: no pattern named '%s' (", pattern.c_str());
        for (const std::string& n : PatternNames()) std::fprintf(stderr, " %s", n.c_str());
        std::fprintf(stderr, " )\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    bool built;
    if (EndsWith(out, ".tga")) {
        // Colour-mapped (1) and greyscale (3) pictures are written with 8 bits a pixel, whatever
        // --depth said.
        if (tga.type == 3 || tga.type == 1) tga.depth = 8;
        built = BuildTga(picture, tga, bytes, error);
    } else if (EndsWith(out, ".dmct")) {
        if (format >= 0) dmct.format = static_cast<unsigned>(format);
        built = BuildDmct(picture, dmct, bytes, error);
    } else {
        std::fprintf(stderr, "fctool texture make: %s is neither .tga nor .dmct\n", out.c_str());
        return 2;
    }
    // The builder and the file writer report through the same error string; the file is written
    // only if the build succeeded.
    if (!built || !WriteBytesFile(out, bytes, error)) {
        std::fprintf(stderr, "fctool texture make: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// ---- info -----------------------------------------------------------------------------------------------

int Refused(const char* reason) {
    // A refusal is an answer of the tool, so it goes to standard output; usage and file errors go
    // to standard error.
    std::printf("refused: %s\n", reason);
    return 1;
}

int InfoTga(std::vector<uint8_t>& bytes) {
    CMFile memFile;
    memFile.iOpen(bytes.data(), static_cast<int>(bytes.size()));
    IMG_Targa picture;
    if (!picture.bLoad(&memFile)) return Refused(picture.szError());
    const TGA_Header& h = picture.roHeader();
    // The shift leaves the upper half of the descriptor byte, where TGA keeps the origin bits:
    // 0x20 (top left) prints as origin 2.
    std::printf("TGA type %d, %d x %d, depth %d, origin %d, identification %d bytes\n", h.ucImageType, h.usWidth,
                h.usHeight, h.ucDepth, h.ucDescriptor >> 4, h.ucIdLength);
    std::printf("format %s\n", szGetTexFormat(picture.m_ePixelFormat));
    // The palette is asked for only with the paletted format, since the pointer is used without a
    // test.
    if (picture.m_ePixelFormat == E3D_PF_PAL8)
        std::printf("palette %d entries of %d bytes, %s\n", picture.poGetClut()->m_iCount,
                    picture.poGetClut()->m_iEntrySize, szGetTexFormat(picture.poGetClut()->m_eFormat));
    return 0;
}

int InfoDmct(std::vector<uint8_t>& bytes) {
    CMFile memFile;
    memFile.iOpen(bytes.data(), static_cast<int>(bytes.size()));
    CTex tex;
    if (!tex.Load(&memFile)) return Refused(tex.szError());
    std::printf("dmct %u x %u, format code %u (%s), %u levels\n", tex.usWidth(), tex.usHeight(), tex.uiFormat(),
                szGetTexFormat(eGetPixelFormat(tex.uiFormat())), tex.uiLevels());
    // The level offsets printed below are computed from this record, filled with what the loaded
    // texture reports.
    TEX_DmctLayout stLayout{tex.usWidth(), tex.usHeight(), tex.uiFormat(), 0, static_cast<unsigned short>(tex.uiLevels()),
                            0, 0};
    unsigned int w = tex.usWidth(), h = tex.usHeight();
    // Each level halves both sides: 64x32 with three levels prints 64x32, 32x16 and 16x8.
    for (unsigned int i = 0; i < tex.uiLevels(); ++i, w /= 2, h /= 2)
        std::printf("level %u %ux%u %lu bytes at %lu\n", i, w, h, ulTexLevelSize(tex.uiFormat(), w, h),
                    ulDmctLevelOffset(stLayout, i));
    // The subtraction takes the palette pointer as lying inside bytes and gives its offset from
    // the start of the file, so bytes must not be resized between the load and this line.
    if (tex.pucPalette())
        std::printf("palette %d bytes at %ld\n", TEX_PALETTE_SIZE, static_cast<long>(tex.pucPalette() - bytes.data()));
    return 0;
}

int RunInfo(int argc, char** argv) {
    if (argc != 2) return Usage();
    ToolInitDisplayMemory();  // the readers' conversions take scratch memory from the blocks
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("texture info", argv[1], bytes)) return kToolFileRefused;
    if (EndsWith(argv[1], ".tga")) return InfoTga(bytes);
    if (EndsWith(argv[1], ".dmct")) return InfoDmct(bytes);
    std::fprintf(stderr, "fctool texture info: %s is neither .tga nor .dmct\n", argv[1]);
    return 2;
}

// ---- png ------------------------------------------------------------------------------------------------

// The texture of a disc name through the texture manager, TGA pictures tried first when asked.
int TexturePng(const std::string& disc, const std::string& name, bool tgaFirst, const std::string& out) {
    std::string error;
    // Stays alive to the end of the function, so it is still there when the texels are read back.
    ToolDisplay display;
    if (!ToolMountTextureDisc(disc, error)) {
        std::fprintf(stderr, "fctool texture png: %s\n", error.c_str());
        return 1;
    }
    ERR_SetDebugSink(ERR_StderrDebugSink);  // the readers tell why a file is refused
    CTexMgr::TryTGAFirst(tgaFirst);
    CTex* tex = CTexMgr::poLoad(name.c_str());
    if (!tex) {
        std::printf("refused: %s gives no texture\n", name.c_str());
        return 1;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The first call fills rgba, w and h for the second, and PNG writing is skipped when it fails.
    if (!ToolTextureTexels(tex, rgba, w, h, error) || !HostWritePng(out, rgba.data(), w, h, error)) {
        std::fprintf(stderr, "fctool texture png: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunPng(int argc, char** argv) {
    // A disc name does not tell which kind of file lies behind it, so TGA is tried first here; a
    // lone file decides this by its own extension.
    if (argc == 5 && !std::strcmp(argv[1], "--disc")) return TexturePng(argv[2], argv[3], true, argv[4]);
    if (argc != 3) return Usage();
    // A lone file: a folder holding only a copy of it is the disc.
    if (!CheckToolFileOrSay("texture png", argv[1])) return kToolFileRefused;
    const fs::path file = argv[1];
    std::error_code ec;
    // The process number keeps runs at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("fctool-texture-" + std::to_string(getpid()));
    fs::create_directories(dir, ec);
    const fs::path copy = dir / file.filename();
    // A failure to make the folder shows in ec and stops the copy from being tried. A leftover
    // copy of the same name is overwritten.
    if (ec || !fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec)) {
        std::fprintf(stderr, "fctool texture png: cannot read %s\n", argv[1]);
        fs::remove_all(dir, ec);
        return 1;
    }
    // The result is kept so that the folder can be removed before returning, whether or not the
    // texture loaded.
    const int result = TexturePng(dir.string(), file.filename().string(), EndsWith(argv[1], ".tga"), argv[2]);
    fs::remove_all(dir, ec);
    return result;
}

// The host scope covers the whole command. Each handler gets argv moved by one: for "texture info
// X" RunInfo sees "info" at argv[0], X at argv[1] and an argc of 2.
int RunTexture(int argc, char** argv) {
    HostAllocScope host;
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "make") return RunMake(argc - 1, argv + 1);
    if (sub == "info") return RunInfo(argc - 1, argv + 1);
    if (sub == "png") return RunPng(argc - 1, argv + 1);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(texture, "texture",
               "make|info|png ...   make TGA and .dmct files, show what the game reads of them, decode one to PNG",
               RunTexture);

}  // namespace cmd_texture
