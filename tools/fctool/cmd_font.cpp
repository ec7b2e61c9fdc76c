// fctool font: makes raster fonts from a TrueType file, and measures or draws a text with the
// fonts of a disc as the game's raster text does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/display/dc_ngcgx.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace cmd_font {

namespace {

// Returns the exit status so that a caller can print the help and leave with "return Usage()". The
// 2 tells a wrong command line from the 1 that the subcommands return when the work itself fails.
int Usage() {
    std::fprintf(stderr,
                 "usage: fctool font make OUT_BASE [--ttf FILE] [--size 256|512] [--px N] [--format dmct|tga]\n"
                 "       fctool font measure TEXT --disc DIR [--font NAME] [--scale S]\n"
                 "       fctool font text TEXT OUT.png --disc DIR [--font NAME] [--scale S] [--x X] [--y Y] [--cells]\n");
    return 2;
}

// The text must be non-empty and consumed to its end: "24" gives 24, "24px" stops at the "p" and
// fails, and "" fails on the first test. On failure out keeps its old value.
bool IntArg(const char* s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end) return false;
    out = static_cast<int>(v);
    return true;
}

// Same whole-text rule as IntArg, but out is written before the check: "1.5x" stores 1.5 and
// returns false. Callers must therefore drop the value when this returns false.
bool FloatArg(const char* s, float& out) {
    char* end = nullptr;
    out = std::strtof(s, &end);
    return *s && !*end;
}

// ---- make -----------------------------------------------------------------------------------------------

int RunMake(int argc, char** argv) {
    // RunFont passes its arguments shifted by one, so argv[0] is "make" here and argv[1] is
    // OUT_BASE.
    if (argc < 2) return Usage();
    const std::string base = argv[1];
    RasterFontOptions options;
    std::string format = "dmct";
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        // Every option here takes a value. One that stands last has none, matches no branch and
        // ends in the final else, which gives the usage text.
        bool ok = value;
        if (a == "--ttf" && value) options.ttf = argv[++i];
        else if (a == "--size" && value) ok = IntArg(argv[++i], options.size);
        else if (a == "--px" && value) ok = IntArg(argv[++i], options.px);
        else if (a == "--format" && value) format = argv[++i];
        else ok = false;
        // Runs after each option, so a bad number or an unknown format stops the parse before any
        // file is touched.
        if (!ok || (format != "dmct" && format != "tga")) return Usage();
    }
    // A font named here must be a file; the default one's absence is told with its package.
    if (options.ttf != FONT_DEFAULT_TTF && !CheckToolFileOrSay("font make", options.ttf)) return kToolFileRefused;
    RasterFont font;
    std::vector<uint8_t> texture;
    std::string error;
    // The format name doubles as the file extension: base "menu" gives "menu.dmct" or "menu.tga",
    // with "menu.ini" beside it.
    const std::string texturePath = base + "." + format, iniPath = base + ".ini";
    // The steps depend on each other from left to right and the first failure skips the rest, so
    // error holds the message of the step that failed.
    if (!BuildRasterFont(options, font, error) || !BuildRasterFontTexture(font, format == "dmct", texture, error) ||
        !WriteBytesFile(texturePath, texture, error)) {
        std::fprintf(stderr, "fctool font make: %s\n", error.c_str());
        return 1;
    }
    // The widths come from the same font object as the texture, which keeps the two files in step.
    // Both must be made again when the size or the pixel height changes.
    const std::string widths = RasterFontWidthsIni(font);
    if (!WriteBytesFile(iniPath, std::vector<uint8_t>(widths.begin(), widths.end()), error)) {
        std::fprintf(stderr, "fctool font make: %s\n", error.c_str());
        return 1;
    }
    // The paths are printed only once both files are written, one to a line, so a script can read
    // them from standard output.
    std::printf("%s\n%s\n", texturePath.c_str(), iniPath.c_str());
    return 0;
}

// ---- measure, text --------------------------------------------------------------------------------------

struct TextArgs {
    // Empty strings mean "not given": ParseText refuses an empty disc, StartText keeps the default
    // font for an empty font, and out stays empty for measure.
    std::string text, out, disc, font;
    float scale = 1.0f, x = 0.0f, y = 0.0f;
    bool cells = false;
};

// TEXT [OUT.png] then the options; the x, y and cells options only where draw.
bool ParseText(int argc, char** argv, bool draw, TextArgs& args) {
    // Index 0 is the subcommand's own name. The positional arguments come first and are taken as
    // they stand, so a text that begins with "--" is still a text.
    int i = 1;
    if (i >= argc) return false;
    args.text = argv[i++];
    if (draw) {
        if (i >= argc) return false;
        args.out = argv[i++];
    }
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        // Holds for the options with a value; the numeric ones replace it with the result of their
        // parse. The cells branch sets it to true itself, so that option may stand last.
        bool ok = value;
        if (a == "--disc" && value) args.disc = argv[++i];
        else if (a == "--font" && value) args.font = argv[++i];
        else if (a == "--scale" && value) ok = FloatArg(argv[++i], args.scale);
        else if (a == "--x" && value && draw) ok = FloatArg(argv[++i], args.x);
        else if (a == "--y" && value && draw) ok = FloatArg(argv[++i], args.y);
        else if (a == "--cells" && draw) ok = args.cells = true;  // takes no value
        else ok = false;
        if (!ok) return false;
    }
    // The disc is the one option that must be given. It is tested after the loop because it may
    // stand anywhere among the options.
    return !args.disc.empty();
}

// The disc mounted, raster text started on the display and the font and scale set. False with
// a message when the disc cannot be used or the font has no texture.
bool StartText(const char* command, const TextArgs& args) {
    std::string error;
    if (!ToolMountTextureDisc(args.disc, error)) {
        std::fprintf(stderr, "fctool font %s: %s\n", command, error.c_str());
        return false;
    }
    CTexMgr::TryTGAFirst(false);  // as the game: ".dmct" textures
    RASTER_Init(gDC);
    // Static because RASTER_SetFont is given its address and the callers measure or draw after
    // this function has returned.
    static CRasterFont s_font;
    // Without a name the current font is left as it is after RASTER_Init.
    if (!args.font.empty()) {
        s_font.Init(args.font.c_str());
        RASTER_SetFont(&s_font);
    }
    RASTER_SetScaling(args.scale);
    // Init's outcome is not looked at above, so a font that is not on the disc is found here, by
    // its null texture. The test covers the named font and the default one alike.
    if (!RASTER_poGetCurrentRasterFont()->m_poTexture) {
        std::fprintf(stderr, "fctool font %s: no font %s on %s\n", command,
                     args.font.empty() ? RASTER_DEFAULT_FONT : args.font.c_str(), args.disc.c_str());
        return false;
    }
    return true;
}

int RunMeasure(int argc, char** argv) {
    TextArgs args;
    if (!ParseText(argc, argv, false, args)) return Usage();
    // Built before StartText, which hands gDC to RASTER_Init, and alive until the figures are
    // printed.
    ToolDisplay display;
    if (!StartText("measure", args)) return 1;
    std::printf("width %d height %d\n", RASTER_iGetTextLen(args.text.c_str(), -1), RASTER_iGetCurFontHeight());
    return 0;
}

int RunText(int argc, char** argv) {
    TextArgs args;
    if (!ParseText(argc, argv, true, args)) return Usage();
    ToolDisplay display;
    if (!StartText("text", args)) return 1;
    // Viewport, scissor, frame read and PNG share this one size. Changing it in one place only
    // would crop the picture or read outside the drawn area.
    constexpr int kWidth = 640, kHeight = 480;
    display.poDC()->Viewport(0, 0, kWidth, kHeight);
    display.poDC()->Scissor(0, 0, kWidth, kHeight);
    ToolDisplay::Clear(0, 0, 0);
    // White on the black just cleared. The last argument is the reverse of the cells option, so it
    // is true unless that option is given.
    RASTER_TextXY(args.x, args.y, args.text.c_str(), E3D_Color(1.0f, 1.0f, 1.0f, 1.0f), true, !args.cells);
    const std::vector<uint8_t> rgba = ToolDisplay::ReadFrame(kWidth, kHeight);
    std::string error;
    if (!HostWritePng(args.out, rgba.data(), kWidth, kHeight, error)) {
        std::fprintf(stderr, "fctool font text: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int RunFont(int argc, char** argv) {
    // Stays in force for the whole subcommand, since each Run function is called while it is
    // alive.
    HostAllocScope host;
    if (argc < 2) return Usage();
    const std::string sub = argv[1];
    if (sub == "make") return RunMake(argc - 1, argv + 1);
    if (sub == "measure") return RunMeasure(argc - 1, argv + 1);
    if (sub == "text") return RunText(argc - 1, argv + 1);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(font, "font",
               "make|measure|text ...   make raster fonts from a TrueType file, measure or draw a text with a disc's fonts",
               RunFont);

}  // namespace cmd_font
