// fctool sysmsg: draws the system-message screens with the game's own screen layer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/sc/sc.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_files.h"

namespace cmd_sysmsg {

namespace {

// Draws system messages through the game's screen code and saves what the frame buffer then holds
// as PNG files. RunSysmsg reads the arguments and the optional settings file, then sets up game
// memory, the game name and RVL_Screen, in that order, before DrawScreen runs once for a single
// picture or over each pair of table and language. The first picture that fails ends the run with
// status 1.
constexpr const char* kUsage =
    "usage: fctool sysmsg TABLE LANG OUT.png [--settings FILE]\n"
    "       fctool sysmsg all DIR [--settings FILE]   (every table in every language: TABLE_LANG.png)\n"
    "TABLE: nodisc, wrongdisc, retry, fatal, reading, remote, extension, camera, camerafatal; LANG: 0 to 8\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The name is both the TABLE word of the command line and the start of the file name in "all"
// mode. The texts are indexed directly by language, so each row needs entries 0 to 8.
const struct {
    const char* name;
    const char* const* texts;
} kTables[] = {
    {"nodisc", RVL_Messages::ms_szDvdNoDisc},
    {"wrongdisc", RVL_Messages::ms_szDvdWrongDisc},
    {"retry", RVL_Messages::ms_szDvdRetry},
    {"fatal", RVL_Messages::ms_szDvdFatal},
    {"reading", RVL_Messages::ms_szDvdReadingDisc},
    {"remote", RVL_Messages::ms_szControllerCommunicationInterrupted},
    {"extension", RVL_Messages::ms_szControllerUnsupportedExternal},
    {"camera", RVL_Messages::ms_szUSBCameraNotConnected},
    {"camerafatal", RVL_Messages::ms_szUSBCameraFatalError},
};

// The screen the disc-error screen shows: opaque black, the message in a centred block on
// black backgrounds, the game name for %s; read back from the embedded frame buffer.
bool DrawScreen(const char* const* texts, int language, const std::string& path) {
    RVL_Screen::FullScreen(false, GXColor{0, 0, 0, 255}, true);
    RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, texts[language], RVL_Messages::ms_szGameName);
    const GXRenderModeObj* mode = RVL_RenderMode::s_pgxRMode;
    // Opened after the drawing calls, so only the read-back buffer and the PNG writing fall under
    // this scope.
    HostAllocScope host;
    std::vector<u8> rgba(static_cast<size_t>(mode->fbWidth) * mode->efbHeight * 4);
    GXHostReadEfb(0, 0, mode->fbWidth, mode->efbHeight, rgba.data(), nullptr);
    // Byte 3 of each pixel is its alpha; it is set to 255 so the PNG is opaque whatever alpha the
    // frame buffer held.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::string error;
    if (!HostWritePng(path, rgba.data(), mode->fbWidth, mode->efbHeight, error)) {
        std::fprintf(stderr, "fctool sysmsg: %s\n", error.c_str());
        return false;
    }
    return true;
}

int RunSysmsg(int argc, char** argv) {
    std::vector<const char*> args;
    const char* settings = nullptr;
    for (int i = 1; i < argc; ++i) {
        // The option is taken out before the positional arguments are counted, so it may stand
        // anywhere.
        if (!std::strcmp(argv[i], "--settings")) {
            if (++i >= argc) return Usage();
            settings = argv[i];
        } else {
            args.push_back(argv[i]);
        }
    }
    // "all" counts only with exactly two arguments; with three it is looked up as a table name, is
    // not found and gives the usage.
    const bool all = args.size() == 2 && !std::strcmp(args[0], "all");
    if (!all && args.size() != 3) return Usage();
    int table = -1, language = -1;
    if (!all) {
        for (int t = 0; t < static_cast<int>(sizeof kTables / sizeof kTables[0]); ++t)
            if (!std::strcmp(args[0], kTables[t].name)) table = t;
        char* end = nullptr;
        const long l = std::strtol(args[1], &end, 10);
        if (*end == '\0' && l >= 0 && l <= 8) language = static_cast<int>(l);
        if (table < 0 || language < 0) return Usage();
    }
    // The settings go in before the game's memory and screen are set up, so a refused file ends
    // the run before anything is drawn.
    if (settings) {
        std::string error;
        if (!SCHostLoadSettingsFile(settings, error)) {
            std::fprintf(stderr, "fctool sysmsg: %s\n", error.c_str());
            return kToolFileRefused;
        }
    }
    ToolInitGameMemory();
    GXHostSetThreads(1);
    RVL_Messages::RegisterGameName(MAIN_szGameName);
    RVL_Screen::Init();
    if (!all) return DrawScreen(kTables[table].texts, language, args[2]) ? 0 : 1;
    for (const auto& t : kTables)
        for (int l = 0; l <= 8; ++l)
            if (!DrawScreen(t.texts, l, std::string(args[1]) + "/" + t.name + "_" + std::to_string(l) + ".png")) return 1;
    // 9 tables times 9 languages; the number is fixed text, so it has to change along with kTables
    // or the language range.
    std::printf("%s: 81 screens\n", args[1]);
    return 0;
}

}  // namespace

FCTOOL_COMMAND(sysmsg, "sysmsg", "TABLE LANG OUT.png | all DIR [--settings FILE]   system-message screens", RunSysmsg);

}  // namespace cmd_sysmsg
