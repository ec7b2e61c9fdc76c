// fctool mvs: runs the game's coach script on a script file: "check" parses it (or one
// statement) from memory and prints the parsed records, each naming its resource, or the errors;
// "run" loads it as the game does and plays it frame by frame, printing what each channel starts,
// waits on and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/musicmgr.h"
#include "tools/fctool/command.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/script_tools.h"
#include "workout/script.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: fctool mvs check [--disc DIR] FILE.mvs\n"
    "       fctool mvs check [--disc DIR] --statement \"TEXT\"\n"
    "       fctool mvs run [--disc DIR] FILE.mvs --frames N --dt SECONDS\n"
    "                      [--insert FRAME \"TEXT\"] [--append FRAME \"TEXT\"] [--reinit FRAME full|keep]\n"
    "check parses only: FILE is read from DIR (else as given) and nothing it names is loaded.\n"
    "run: resources (animations, the event list data/sound/velmora.bdel, camera paths, the animation\n"
    "table data/gamedata/skelAnims.txt) are looked up on the disc DIR; with a FILE and no --disc,\n"
    "the file's folder is the disc. --insert and --append add a statement at the execution\n"
    "point or at the end before the script's update of that frame (frames count from 1), --reinit\n"
    "reinitialises the script there, fully or keeping what the channels play. Animations last\n"
    "their table length (1 s when the table has none) and speech 1.5 s; the music beats at 128\n"
    "beats per minute, a bar every 4 beats.\n";

int s_iErrors = 0;
const char* s_szIndent = "";

// The options both subcommands take; the others are left in rest.
struct TScriptArgs {
    std::string disc, file, statement;
    bool bStatement = false;
    std::vector<std::string> rest;
};

// Reads --disc, --statement (when allowed) and the file. 0 when they make sense, otherwise the
// exit status.
int iReadArgs(int argc, char** argv, bool bAllowStatement, TScriptArgs& roArgs) {
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            roArgs.disc = argv[++i];
        } else if (bAllowStatement && !std::strcmp(argv[i], "--statement") && i + 1 < argc && !roArgs.bStatement &&
                   roArgs.file.empty()) {
            roArgs.statement = argv[++i];
            roArgs.bStatement = true;
        } else if (argv[i][0] != '-' && roArgs.file.empty() && !roArgs.bStatement) {
            roArgs.file = argv[i];
        } else {
            roArgs.rest.push_back(argv[i]);
        }
    }
    if (roArgs.file.empty() && !roArgs.bStatement) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

// Makes the disc (the file's folder unless --disc names one) and the script's world. 0 when the
// world is ready, otherwise the exit status.
int iPrepareWorld(const char* szCommand, TScriptArgs& roArgs) {
    {
        HostAllocScope host;
        if (!roArgs.file.empty() && roArgs.disc.empty()) {
            const fs::path p(roArgs.file);
            if (!fs::is_regular_file(p)) {
                std::fprintf(stderr, "fctool mvs %s: %s does not exist\n", szCommand, roArgs.file.c_str());
                return 1;
            }
            roArgs.disc = p.has_parent_path() ? p.parent_path().string() : ".";
            roArgs.file = p.filename().string();
        }
    }
    std::string error;
    if (!ToolInitScriptWorld(roArgs.disc, error)) {
        std::fprintf(stderr, "fctool mvs %s: %s\n", szCommand, error.c_str());
        return 1;
    }
    return 0;
}

// ---- check: the parser alone, on text in memory --------------------------------------------------

void StoreRecord(void* pvRecords, const TScrInst& roInst) {
    static_cast<std::vector<TScrInst>*>(pvRecords)->push_back(roInst);
}
void PrintParseError(void*, const char* szMessage) {
    std::fputs(szMessage, stdout);
    ++s_iErrors;
}

int CheckStatement(const std::string& text) {
    TScrInst inst;
    const int n = static_cast<int>(text.size());
    int iResult = 0;
    if (n >= CScript::STATEMENT_SIZE) {
        std::snprintf(CScript::m_szParsedToken, sizeof CScript::m_szParsedToken, "%s", text.c_str());
        CScript::m_eParseError = SPE_STATEMENT_TOO_LONG;
    } else {
        iResult = CScript::iParseStatementText(text.c_str(), n, &inst, nullptr, nullptr);
    }
    if (iResult < 0) {
        std::puts("Script command 'end' ignored.");
        return 1;
    }
    if (iResult == 0) {
        char szMessage[CScript::ERROR_MSG_SIZE];
        CScript::GetErrorMsg(szMessage, true, "fctool", 1);
        std::fputs(szMessage, stdout);
        return 1;
    }
    std::printf("[0] %s\n", DescribeScriptInst(inst, false).c_str());
    return 0;
}

// The bytes of the file: from the disc DIR through the archive manager (its archive
// "data/pak0.pak" added when present), else from the host file. false after saying why not.
bool bReadScript(const TScriptArgs& oArgs, std::string& text) {
    if (oArgs.disc.empty()) {
        std::ifstream in(oArgs.file, std::ios::binary);
        if (!in || !fs::is_regular_file(oArgs.file)) {
            std::fprintf(stderr, "fctool mvs check: %s does not exist\n", oArgs.file.c_str());
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    std::string error;
    if (!DVDHostSetRoot(oArgs.disc, error)) {
        std::fprintf(stderr, "fctool mvs check: %s\n", error.c_str());
        return false;
    }
    ToolInitGameMemory();
    OSHostSetGameThread(false);  // the tool's own memory stays with the host
    CPAKFileMgr::m_bTryDiskFiles = true;
    if (CPAKFileMgr::bExists("data/pak0.pak")) CPAKFileMgr::AddPAKFile("data/pak0.pak");
    CMFile* poFile = CPAKFileMgr::poLoad(oArgs.file.c_str());
    if (!poFile) {
        std::fprintf(stderr, "fctool mvs check: %s is not on the disc %s\n", oArgs.file.c_str(), oArgs.disc.c_str());
        return false;
    }
    text.assign(static_cast<const char*>(poFile->pGetPointer()), static_cast<size_t>(poFile->iSize()));
    poFile->Close();
    return true;
}

int CheckFile(const TScriptArgs& oArgs) {
    const std::string name = oArgs.disc.empty() ? fs::path(oArgs.file).filename().string() : oArgs.file;
    std::string text;
    if (!bReadScript(oArgs, text)) return 1;
    std::vector<TScrInst> records;
    const CScript::TTextParse oCalls = {CScript::MAX_INST, nullptr, StoreRecord, PrintParseError, &records};
    CScript::iParseText(name.c_str(), text.data(), static_cast<int>(text.size()), oCalls);
    if (s_iErrors) {
        std::printf("%d parse errors found in %s\n", s_iErrors, name.c_str());
        return 1;
    }
    std::printf("%s : Ok!\n", name.c_str());
    for (size_t i = 0; i < records.size(); ++i)
        std::printf("[%zu] %s\n", i, DescribeScriptInst(records[i], false).c_str());
    return 0;
}

int Check(int argc, char** argv) {
    TScriptArgs oArgs;
    if (const int iStatus = iReadArgs(argc, argv, true, oArgs)) return iStatus;
    if (!oArgs.rest.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return oArgs.bStatement ? CheckStatement(oArgs.statement) : CheckFile(oArgs);
}

// ---- run ----------------------------------------------------------------------------------

// Something the run does before the script's update of a frame.
struct TFrameAction {
    int iFrame;
    enum { INSERT, APPEND, REINIT } eKind;
    std::string text;  // the statement; for REINIT "full" or "keep"
};

std::string s_debugLine;  // debug text of the current line, until its newline

// Run errors: the message without the game's source position.
void PrintRunError(char* szMessage) {
    HostAllocScope host;
    std::string s = szMessage;
    const size_t at = s.rfind("(file: ");
    if (at != std::string::npos) s.erase(at);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    std::printf("%sERROR: %s\n", s_szIndent, s.c_str());
    ++s_iErrors;
}

// Debug text, one line at a time, without trailing blanks.
void PrintRunDebug(const char* szText) {
    HostAllocScope host;
    for (const char* p = szText; *p; ++p) {
        if (*p != '\n') {
            s_debugLine += *p;
            continue;
        }
        while (!s_debugLine.empty() && s_debugLine.back() == ' ') s_debugLine.pop_back();
        std::printf("%sdebug: %s\n", s_szIndent, s_debugLine.c_str());
        s_debugLine.clear();
    }
}

std::string Number(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", f);
    return buffer;
}

// A statement in short: command, channel and what it names.
std::string Brief(const TScrInst& inst) {
    std::string s = ScriptCommandName(inst.m_iCommand);
    if (inst.m_iCommand == SCMD_SET) {
        s += std::string(" ") + ScriptVariableName(inst.m_aiArgs[0]) + "=";
        if (inst.m_aiArgs[0] == SVAR_MIX_SOUND_AMPLITUDE) {
            for (int i = 1; i <= 7; ++i) s += (i > 1 ? "," : "") + Number(inst.m_afArgs[i]);
        } else {
            const int id = inst.m_aiArgs[0];
            const bool bInteger = id == SVAR_COACH_BODY_LOOK_AT_CAMERA || id == SVAR_COACH_HEAD_LOOK_AT_CAMERA ||
                                  id == SVAR_AVATAR_ENABLED || id == SVAR_VSCREEN_ENABLED;
            s += bInteger ? std::to_string(inst.m_aiArgs[1]) : Number(inst.m_afArgs[1]);
        }
        return s;
    }
    if (inst.m_iCommand == SCMD_WAIT && inst.m_iChannel == SCH_TIMER) return s + " " + Number(inst.m_afArgs[0]);
    if (inst.m_iCommand == SCMD_END) return s;
    s += std::string(" ") + ScriptChannelName(inst.m_iChannel);
    if (inst.m_szName[0]) s += std::string(" \"") + inst.m_szName + "\"";
    if (inst.m_szWaitTarget[0]) s += std::string(" \"") + inst.m_szWaitTarget + "\"";
    if (inst.m_iCommand != SCMD_START && inst.m_iCommand != SCMD_APPEND) return s;
    switch (inst.m_iChannel) {
        case SCH_MUSIC:
        case SCH_AMBIENCE:
        case SCH_SOUNDFX: {
            char szEvent[32];
            std::snprintf(szEvent, sizeof szEvent, " event 0x%x", static_cast<unsigned int>(inst.m_aiHandles[0]));
            s += szEvent;
            break;
        }
        case SCH_FX:
            s += std::string(inst.m_aiHandles[0] == 0 ? " fade_in" : " fade_out") + " grey " +
                 std::to_string(inst.m_aiArgs[0]) + " over " + Number(inst.m_afArgs[0]);
            break;
        default: break;
    }
    return s;
}

void PrintRuntimeEvent(int eEvent, int iChannel, int iInst, float fValue) {
    HostAllocScope host;
    const TScrInst& inst = *CScript::poGetInst(iInst);
    const char* szChannel = ScriptChannelName(iChannel);
    const std::string number = "#" + std::to_string(iInst);
    std::string line;
    switch (eEvent) {
        case STRACE_EXEC: line = number + " " + Brief(inst); break;
        case STRACE_START:
            line = std::string(szChannel) + ": starts " + number + (inst.m_szName[0] ? std::string(" \"") + inst.m_szName + "\"" : "");
            if (iChannel == SCH_ANIMATION) line += " blend_in " + Number(fValue);
            if (iChannel == SCH_TRAVELLING) line += " smooth_in " + Number(fValue);
            break;
        case STRACE_QUEUE:
            line = std::string(szChannel) + ": queues " + number + " (" + std::to_string(static_cast<int>(fValue)) +
                   " waiting)";
            break;
        case STRACE_DROP:
            line = std::string(szChannel) + ": drops " + std::to_string(static_cast<int>(fValue)) + " queued";
            break;
        case STRACE_END: line = std::string(szChannel) + ": ends " + number; break;
        case STRACE_WAIT_END:
            line = std::string("wait ") + (iChannel == SCH_TIMER ? "timer" : szChannel) + ": ends";
            if (iChannel == SCH_TIMER) line += ", " + Number(fValue) + " over";
            break;
        case STRACE_INTERRUPT:
            line = std::string("wait ") + (iChannel == SCH_TIMER ? "timer" : szChannel) + ": interrupted at " + number;
            if (iChannel == SCH_TIMER) line += ", " + Number(fValue) + " to go";
            break;
        case STRACE_ABORT: line = std::string("wait ") + szChannel + ": aborted"; break;
        case STRACE_NO_SLOT: line = std::string(szChannel) + ": no mixing slot for " + number + ", not played"; break;
        case STRACE_NO_CAMERA: line = std::string(szChannel) + ": no camera path for " + number + ", not started"; break;
        default: line = "event " + std::to_string(eEvent); break;
    }
    std::printf("%s%s\n", s_szIndent, line.c_str());
}

bool bParseFrame(const char* szText, int& iFrame) {
    char* pcEnd = nullptr;
    const long l = std::strtol(szText, &pcEnd, 10);
    if (pcEnd == szText || *pcEnd || l < 1 || l > 1000000) return false;
    iFrame = static_cast<int>(l);
    return true;
}

int Run(int argc, char** argv) {
    TScriptArgs oArgs;
    if (const int iStatus = iReadArgs(argc, argv, false, oArgs)) return iStatus;
    if (const int iStatus = iPrepareWorld("run", oArgs)) return iStatus;
    int iFrames = -1;
    float fDeltaT = -1.0f;
    std::vector<TFrameAction> actions;
    const std::vector<std::string>& rest = oArgs.rest;
    bool bUsage = false;
    for (size_t i = 0; i < rest.size() && !bUsage; ++i) {
        HostAllocScope host;  // the tool's own memory stays out of the game's blocks
        const std::string& option = rest[i];
        const bool bHasValue = i + 1 < rest.size();
        if (option == "--frames" && bHasValue) {
            bUsage = !bParseFrame(rest[++i].c_str(), iFrames);
        } else if (option == "--dt" && bHasValue) {
            char* pcEnd = nullptr;
            fDeltaT = std::strtof(rest[++i].c_str(), &pcEnd);
            bUsage = *pcEnd || !(fDeltaT >= 0.0f && fDeltaT <= 10.0f);
        } else if ((option == "--insert" || option == "--append" || option == "--reinit") && i + 2 < rest.size()) {
            TFrameAction action;
            action.eKind = option == "--insert" ? TFrameAction::INSERT
                           : option == "--append" ? TFrameAction::APPEND
                                                  : TFrameAction::REINIT;
            bUsage = !bParseFrame(rest[++i].c_str(), action.iFrame);
            action.text = rest[++i];
            if (action.eKind == TFrameAction::REINIT && action.text != "full" && action.text != "keep") bUsage = true;
            actions.push_back(action);
        } else {
            bUsage = true;
        }
    }
    if (bUsage || iFrames < 0 || fDeltaT < 0.0f) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    gErrorCallback = PrintRunError;
    ERR_SetDebugSink(PrintRunDebug);
    CScript::Load(oArgs.file.c_str(), true);
    if (s_iErrors) return 1;
    std::printf("%s: statements %d, frames %d of %s s\n", oArgs.file.c_str(), CScript::m_iNumScriptInst, iFrames,
                Number(fDeltaT).c_str());
    CScript::m_pfTrace = PrintRuntimeEvent;
    s_szIndent = "  ";
    for (int iFrame = 1; iFrame <= iFrames; ++iFrame) {
        std::printf("frame %d t=%s\n", iFrame, Number(CScript::m_fGlobalTime).c_str());
        const bool bBusy = ToolScriptFrame(fDeltaT, [&] {
            if (CQVZMusicMgr::m_bMusicPlaying && CQVZMusicMgr::bBeatSignal())
                std::printf("  music: %s\n", CQVZMusicMgr::bBarSignal() ? "bar" : "beat");
            for (const TFrameAction& action : actions) {
                if (action.iFrame != iFrame) continue;
                if (action.eKind == TFrameAction::REINIT) {
                    std::printf("  > reinit %s\n", action.text.c_str());
                    CScript::Reinit(action.text == "full");
                    continue;
                }
                const bool bInsert = action.eKind == TFrameAction::INSERT;
                std::printf("  > %s: %s\n", bInsert ? "insert" : "append", action.text.c_str());
                CScript::bScriptCmd(bInsert, "fctool", 1, "%s", action.text.c_str());
            }
        });
        HostAllocScope host;
        std::string state = bBusy ? "busy" : "done";
        if (CScript::m_iScriptState == 1) {
            state += std::string(", waiting on ") + ScriptChannelName(CScript::m_ucWaitingChannel);
            if (CScript::m_ucWaitingChannel == SCH_TIMER)
                state = std::string(bBusy ? "busy" : "done") + ", waiting on timer " + Number(CScript::m_fWaitTime) +
                        " of " + Number(CScript::m_fWaitMaxTime);
        }
        const std::string playing = ToolPlayingChannels();
        std::printf("  -> %s%s%s\n", state.c_str(), playing.empty() ? "" : "; playing:", playing.c_str());
    }
    CScript::m_pfTrace = nullptr;
    return s_iErrors ? 1 : 0;
}

int RunMvs(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "check")) return Check(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "run")) return Run(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

FCTOOL_COMMAND(mvs, "mvs",
               "check [--disc DIR] FILE.mvs|--statement \"TEXT\"   parse a coach script or one statement and print "
               "its records (each naming its resource) or its errors\n"
               "  mvs run [--disc DIR] FILE.mvs --frames N --dt SECONDS [...]   play a coach script frame by frame and "
               "print what each channel starts, waits on and ends",
               RunMvs);
