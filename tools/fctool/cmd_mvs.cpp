// fctool mvs: runs the game's coach-script parser on a script file or one statement and prints
// the parsed records, or the errors as the game reports them.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/error.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/script_tools.h"
#include "workout/script.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: fctool mvs check [--disc DIR] FILE.mvs\n"
    "       fctool mvs check [--disc DIR] --statement \"TEXT\"\n"
    "Resources (animations, the event list data/sound/velmora.bdel, camera paths) are looked up\n"
    "on the disc DIR; with a FILE and no --disc, the file's folder is the disc.\n";

int s_iErrors = 0;

// The game stops on an error; the tool prints it as the game does and carries on.
void PrintError(char* szMessage) {
    std::printf("ERROR: %s\n", szMessage);
    ++s_iErrors;
}
void PrintTrace(const char* szText) { std::fputs(szText, stdout); }

void PrintRecords(int iFirst, int iCount) {
    for (int i = iFirst; i < iFirst + iCount; ++i)
        std::printf("[%d] %s\n", i, DescribeScriptInst(*CScript::poGetInst(i)).c_str());
}

int Check(int argc, char** argv) {
    std::string disc, file, statement;
    bool bStatement = false;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--statement") && i + 1 < argc && !bStatement && file.empty()) {
            statement = argv[++i];
            bStatement = true;
        } else if (argv[i][0] != '-' && file.empty() && !bStatement) {
            file = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (file.empty() && !bStatement) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string name = file;
    {
        HostAllocScope host;
        if (!file.empty() && disc.empty()) {
            const fs::path p(file);
            if (!fs::is_regular_file(p)) {
                std::fprintf(stderr, "fctool mvs check: %s does not exist\n", file.c_str());
                return 1;
            }
            disc = p.has_parent_path() ? p.parent_path().string() : ".";
            name = p.filename().string();
        }
    }
    std::string error;
    if (!ToolInitScriptWorld(disc, error)) {
        std::fprintf(stderr, "fctool mvs check: %s\n", error.c_str());
        return 1;
    }
    gErrorCallback = PrintError;
    ERR_SetDebugSink(PrintTrace);
    if (bStatement) {
        if (CScript::bScriptCmd(false, "fctool", 1, "%s", statement.c_str())) PrintRecords(0, 1);
        return CScript::m_iNumScriptInst == 1 ? 0 : 1;
    }
    CScript::Load(name.c_str(), true);
    if (s_iErrors) return 1;
    PrintRecords(0, CScript::m_iNumScriptInst);
    return 0;
}

int RunMvs(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "check")) return Check(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

FCTOOL_COMMAND(mvs, "mvs",
               "check [--disc DIR] FILE.mvs|--statement \"TEXT\"   parse a coach script or one statement and print "
               "its records or its errors",
               RunMvs);
