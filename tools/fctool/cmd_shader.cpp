// fctool shader: checks a ".tev" text with the game's parser, shows what applying it leaves in
// the graphics library, and writes the demo disc's shaders as text.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/cstr.h"
#include "render/shader/shader.h"
#include "render/shader/shaderparser.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_regs.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tev_writer.h"
#include "tools/lib/tool_display.h"
#include "tools/lib/tool_files.h"

namespace fs = std::filesystem;

namespace cmd_shader {

namespace {

// Turns shader text into printed graphics state, and the tool's own shader texts into files. check
// and state share Parse, which prepares the game's memory, runs the parser and copies its two
// outputs into std::string; state then applies the settings to freshly reset registers and prints
// those. write uses no parser. Status 2 means bad usage or an unreadable file, and 1 means parser
// errors in check or a failed write.
int Usage() {
    std::fprintf(stderr,
                 "usage: fctool shader check FILE.tev   the parser's dump, then its error text (exit 1 on errors)\n"
                 "       fctool shader state FILE.tev   what applying the shader leaves in a reset graphics library\n"
                 "       fctool shader write DIR        the demo disc's shaders as DIR/NAME.tev\n");
    return 2;
}

// Parses the file over the settings; false when it cannot be read.
bool Parse(const char* path, TEVStageSettings& settings, std::string& dump, std::string& errors) {
    std::string text;
    // The text ends at its end or at its first NUL byte, where a text ends for the parser.
    if (!ReadToolFileOrSay("shader", path, text)) return false;
    ToolInitDisplayMemory();  // block 1 current: the parser's strings go there
    CStr dumpText, errorText;
    GEOM_MatShaderConsoleParser::oLoadShader(text.c_str(), &settings, &dumpText, &errorText);
    // m_pszOutput is static and outlives this call, while dumpText and errorText are locals, so it
    // must not keep pointing at them.
    GEOM_MatShaderConsoleParser::m_pszOutput = nullptr;
    dump = dumpText.GetString();
    errors = errorText.GetString();
    return true;
}

// The exit status rests on the error text alone: a dump followed by one error line still gives 1.
int RunCheck(const char* path) {
    TEVStageSettings settings;
    std::string dump, errors;
    if (!Parse(path, settings, dump, errors)) return 2;
    std::fputs(dump.c_str(), stdout);
    std::fputs(errors.c_str(), stdout);
    return errors.empty() ? 0 : 1;
}

void PrintCombiner(int s, const char* kind, const gx::TevCombiner& c) {
    std::printf("stage %d %s %u %u %u %u %u %u %u %u %u\n", s, kind, c.in[0], c.in[1], c.in[2], c.in[3], c.op,
                c.bias, c.scale, c.clamp, c.out);
}

int RunState(const char* path) {
    // Declared before shaderState so that it is destroyed after it.
    ToolDisplay display;
    GEOM_MatShaderConsole shaderState;
    std::string dump, errors;
    if (!Parse(path, shaderState.roSettings(), dump, errors)) return 2;
    // Errors go to stderr so stdout holds only the state; whatever settings the parser produced
    // are still applied.
    std::fputs(errors.c_str(), stderr);
    // The reset must come after parsing and right before SetAsCurrent, so the registers printed
    // below hold only what the shader set on top of the reset values.
    GXHostReset();
    shaderState.SetAsCurrent();
    const gx::Regs& r = gx::g_regs;
    std::printf("stages %u\ntexgens %u\nindstages %u\n", r.numTevStages, r.numTexGens, r.numIndStages);
    for (int s = 0; s < r.numTevStages; ++s) {
        const gx::TevStage& t = r.tev[s];
        PrintCombiner(s, "color", t.color);
        PrintCombiner(s, "alpha", t.alpha);
        std::printf("stage %d order %u %u %u %u %u\n", s, t.texCoord, t.texMap, t.channel, t.kColorSel, t.kAlphaSel);
    }
    for (int g = 0; g < r.numTexGens; ++g) {
        const gx::TexGen& t = r.texGen[g];
        std::printf("texgen %d %u %u %u %u %u\n", g, t.func, t.src, t.mtx, t.normalize, t.postMtx);
    }
    // There is no count for the constant colours, so the four are printed whether or not a stage
    // selects them.
    for (int k = 0; k < 4; ++k) {
        const GXColor& c = r.kColor[k];
        std::printf("konst %d %u %u %u %u\n", k, c.r, c.g, c.b, c.a);
    }
    return 0;
}

int RunWrite(const char* dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const TevShaderText& shader : DemoShaders()) {
        const std::string path = (fs::path(dir) / (shader.name + ".tev")).string();
        std::ofstream out(path, std::ios::binary);
        out << shader.text;
        // Closing before the test flushes the buffer, so a disk that fills up at the last moment
        // is still reported.
        out.close();
        if (!out) {
            std::fprintf(stderr, "fctool shader: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int RunShader(int argc, char** argv) {
    // argv[0] is the command's own name, so three means a subcommand and one path.
    if (argc != 3) return Usage();
    if (!std::strcmp(argv[1], "check")) return RunCheck(argv[2]);
    if (!std::strcmp(argv[1], "state")) return RunState(argv[2]);
    if (!std::strcmp(argv[1], "write")) return RunWrite(argv[2]);
    return Usage();
}

}  // namespace

FCTOOL_COMMAND(shader, "shader", "check|state FILE.tev | write DIR   the shader language's parser and settings",
               RunShader);

}  // namespace cmd_shader
