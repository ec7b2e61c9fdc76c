// fctool mvs: runs the game's coach script on a script file: "check" parses it (or one
// statement) from memory and prints the parsed records, each naming its resource, or the errors;
// "run" loads it as the game does and plays it frame by frame, printing what each channel starts,
// waits on and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "tools/lib/tool_files.h"
#include "workout/script.h"

namespace fs = std::filesystem;

namespace cmd_mvs {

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
    "their table length (1 s when the table has none) and speech until its line has been spoken\n"
    "(each frame's dt of sound is played); the music beats at 128 beats per minute, a bar every 4\n"
    "beats.\n";

// Errors counted by the callbacks of both subcommands. It is never reset: run stops when loading
// leaves it above zero, so during play it counts run errors alone, and it decides the exit status
// at the end.
int s_errors = 0;
// Put before the trace lines of the callbacks. It is empty while the script loads and two spaces
// once frames are played, so their lines stand under the frame's heading.
const char* s_indent = "";

// The options both subcommands take; the others are left in rest.
struct TScriptArgs {
    // The file and the statement exclude each other: once one is set, ReadArgs no longer accepts
    // the other and leaves it in rest.
    std::string disc, file, statement;
    bool hasStatement = false;
    std::vector<std::string> rest;
};

// Reads --disc, --statement (when allowed) and the file. 0 when they make sense, otherwise the
// exit status.
int ReadArgs(int argc, char** argv, bool allowStatement, TScriptArgs& args) {
    // Starts after the subcommand's name. The first argument without a dash becomes the file and
    // later ones go to rest in their order: "run a.mvs --frames 60" gives the file a.mvs and the
    // rest "--frames", "60". The file therefore has to come before options whose values this loop
    // does not know.
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--disc") && i + 1 < argc) {
            args.disc = argv[++i];
        } else if (allowStatement && !std::strcmp(argv[i], "--statement") && i + 1 < argc && !args.hasStatement &&
                   args.file.empty()) {
            args.statement = argv[++i];
            args.hasStatement = true;
        } else if (argv[i][0] != '-' && args.file.empty() && !args.hasStatement) {
            args.file = argv[i];
        } else {
            args.rest.push_back(argv[i]);
        }
    }
    if (args.file.empty() && !args.hasStatement) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

// Makes the disc (the file's folder unless --disc names one) and the script's world. 0 when the
// world is ready, otherwise the exit status.
int PrepareWorld(const char* command, TScriptArgs& args) {
    {
        // The strings made here are the tool's own and have to come from the host's memory. The
        // scope ends before the world is set up, so that the game's allocations are not caught by
        // it.
        HostAllocScope host;
        if (!args.file.empty() && args.disc.empty()) {
            const fs::path p(args.file);
            // The check needs the path as the user gave it, so it comes before the path is split.
            if (!CheckToolFileOrSay((std::string("mvs ") + command).c_str(), args.file)) return kToolFileRefused;
            // "scripts/warm.mvs" becomes the disc "scripts" and the file "warm.mvs"; a bare
            // "warm.mvs" takes the current folder as its disc. From here on the file is a name on
            // the disc.
            args.disc = p.has_parent_path() ? p.parent_path().string() : ".";
            args.file = p.filename().string();
        }
    }
    std::string error;
    if (!ToolInitScriptWorld(args.disc, error)) {
        std::fprintf(stderr, "fctool mvs %s: %s\n", command, error.c_str());
        return 1;
    }
    return 0;
}

// ---- check: the parser alone, on text in memory --------------------------------------------------

void StoreRecord(void* recordList, const TScrInst& record) {
    // The untyped pointer is the last member of the TTextParse that CheckFile fills, so it has to
    // stay a vector of TScrInst. The record is copied into the list.
    static_cast<std::vector<TScrInst>*>(recordList)->push_back(record);
}
// The message is printed as it comes, without a newline added. The count is what tells CheckFile
// that the parse failed.
void PrintParseError(void*, const char* message) {
    std::fputs(message, stderr);
    ++s_errors;
}

// Parses a single statement without any file or disc. The result of the parser is negative for an
// "end" statement, zero for an error and positive for a record in inst.
int CheckStatement(const std::string& text) {
    TScrInst inst;
    const int n = static_cast<int>(text.size());
    int result = 0;
    // Text that does not fit the statement size with its terminator never reaches the parser. The
    // parser's error fields are set by hand instead and result stays 0, so that the message comes
    // from GetErrorMsg like that of any other error.
    if (n >= CScript::STATEMENT_SIZE) {
        std::snprintf(CScript::m_szParsedToken, sizeof CScript::m_szParsedToken, "%s", text.c_str());
        CScript::m_eParseError = SPE_STATEMENT_TOO_LONG;
    } else {
        result = CScript::iParseStatementText(text.c_str(), n, &inst, nullptr, nullptr);
    }
    if (result < 0) {
        std::puts("Script command 'end' ignored.");
        return 1;
    }
    if (result == 0) {
        char message[CScript::ERROR_MSG_SIZE];
        CScript::GetErrorMsg(message, true, "fctool", 1);
        std::fputs(message, stderr);
        return 1;
    }
    // The number 0 keeps the line in the same form as the records of a whole file.
    std::printf("[0] %s\n", DescribeScriptInst(inst, false).c_str());
    return 0;
}

// The bytes of the file: from the disc DIR through the archive manager (its archive
// "data/pak0.pak" added when present), else from the host file. 0, or the exit status after
// saying why not.
int ReadScript(const TScriptArgs& scriptArgs, std::string& text) {
    if (scriptArgs.disc.empty()) {
        return ReadToolFileOrSay("mvs check", scriptArgs.file, text) ? 0 : kToolFileRefused;
    }
    std::string error;
    // The disc's root is set before the archive manager is used, since the lookups below go to
    // that disc. This is a smaller start than PrepareWorld: only what reading one file needs, not
    // the script's world.
    if (!DVDHostSetRoot(scriptArgs.disc, error)) {
        std::fprintf(stderr, "fctool mvs check: %s\n", error.c_str());
        return 1;
    }
    ToolInitGameMemory();
    OSHostSetGameThread(false);  // the tool's own memory stays with the host
    CPAKFileMgr::m_bTryDiskFiles = true;
    // The archive is optional, so its existence is tested first and a disc without it is no error.
    if (CPAKFileMgr::bExists("data/pak0.pak")) CPAKFileMgr::AddPAKFile("data/pak0.pak");
    CMFile* discFile = CPAKFileMgr::poLoad(scriptArgs.file.c_str());
    if (!discFile) {
        std::fprintf(stderr, "fctool mvs check: %s is not on the disc %s\n", scriptArgs.file.c_str(), scriptArgs.disc.c_str());
        return 1;
    }
    // The bytes are copied out before Close, because the pointer belongs to the file object.
    text.assign(static_cast<const char*>(discFile->pGetPointer()), static_cast<size_t>(discFile->iSize()));
    discFile->Close();
    return 0;
}

int CheckFile(const TScriptArgs& scriptArgs) {
    // The name used in messages: without a disc just the file's own name, so that the output does
    // not depend on the folder, and with a disc the path as given.
    const std::string name = scriptArgs.disc.empty() ? fs::path(scriptArgs.file).filename().string() : scriptArgs.file;
    std::string text;
    if (const int status = ReadScript(scriptArgs, text)) return status;
    std::vector<TScrInst> records;
    // The members are filled by position, so their order has to match TTextParse. The last one is
    // handed to both callbacks as their first argument; StoreRecord uses it and PrintParseError
    // ignores it.
    const CScript::TTextParse calls = {CScript::MAX_INST, nullptr, StoreRecord, PrintParseError, &records};
    CScript::iParseText(name.c_str(), text.data(), static_cast<int>(text.size()), calls);
    // The error count decides, not the return value of iParseText. Records are listed only when
    // there was no error at all, so a listing always stands for the complete script.
    if (s_errors) {
        std::fprintf(stderr, "%d parse errors found in %s\n", s_errors, name.c_str());
        return 1;
    }
    std::printf("%s : Ok!\n", name.c_str());
    for (size_t i = 0; i < records.size(); ++i)
        std::printf("[%zu] %s\n", i, DescribeScriptInst(records[i], false).c_str());
    return 0;
}

int Check(int argc, char** argv) {
    TScriptArgs scriptArgs;
    if (const int status = ReadArgs(argc, argv, true, scriptArgs)) return status;
    // Check has no further options, so whatever ReadArgs did not recognise is a usage error here,
    // while run reads its own options from the same list.
    if (!scriptArgs.rest.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return scriptArgs.hasStatement ? CheckStatement(scriptArgs.statement) : CheckFile(scriptArgs);
}

// ---- run ----------------------------------------------------------------------------------

// Something the run does before the script's update of a frame.
struct TFrameAction {
    // Actions are kept in the order of the command line, and several may name the same frame. One
    // whose frame lies beyond the last played frame is never carried out.
    int frame;
    enum { INSERT, APPEND, REINIT } kind;
    std::string text;  // the statement; for REINIT "full" or "keep"
};

// Debug text arrives in pieces of any length, so the unfinished line has to survive between calls.
// Text that never gets its newline is not printed.
std::string s_debugLine;  // debug text of the current line, until its newline

// An error's message without the game's source position.
std::string ErrorText(const char* message) {
    std::string s = message;
    const size_t at = s.rfind("(file: ");
    if (at != std::string::npos) s.erase(at);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Run errors, part of the trace.
void PrintRunError(char* message) {
    // The game calls this in the middle of its own work, where a string made here would otherwise
    // take memory from the game's blocks. The other callbacks open the same scope for that reason.
    HostAllocScope host;
    std::printf("%sERROR: %s\n", s_indent, ErrorText(message).c_str());
    // An error does not stop the play, but Run ends with status 1 because of it.
    ++s_errors;
}

// While the script loads, its debug text and errors are kept: the errors of a script that does
// not load are the tool's own, told on standard error.
std::string s_loadText;
void KeepLoadError(char* message) {
    HostAllocScope host;
    // ErrorText has removed the newline, so one is put back to keep the messages apart.
    // KeepLoadDebug adds none, since debug text brings its own.
    s_loadText += ErrorText(message) + "\n";
    ++s_errors;
}
void KeepLoadDebug(const char* text) {
    HostAllocScope host;
    s_loadText += text;
}

// Debug text, one line at a time, without trailing blanks.
void PrintRunDebug(const char* text) {
    HostAllocScope host;
    // Pieces are joined until a newline: "a" followed by "b " and a newline prints one line,
    // "debug: ab". A newline on its own prints an empty debug line.
    for (const char* p = text; *p; ++p) {
        if (*p != '\n') {
            s_debugLine += *p;
            continue;
        }
        while (!s_debugLine.empty() && s_debugLine.back() == ' ') s_debugLine.pop_back();
        std::printf("%sdebug: %s\n", s_indent, s_debugLine.c_str());
        s_debugLine.clear();
    }
}

// Three decimals for every time and level in the trace, so a step of 1/60 s reads 0.017.
std::string Number(float f) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", f);
    return buffer;
}

// A statement in short: command, channel and what it names.
std::string Brief(const TScrInst& inst) {
    std::string s = ScriptCommandName(inst.m_iCommand);
    // A set statement has no channel to print. Its variable's id is in argument 0 and its values
    // start at argument 1; the sound mix is the one variable shown with seven of them, joined by
    // commas.
    if (inst.m_iCommand == SCMD_SET) {
        s += std::string(" ") + ScriptVariableName(inst.m_aiArgs[0]) + "=";
        if (inst.m_aiArgs[0] == SVAR_MIX_SOUND_AMPLITUDE) {
            for (int i = 1; i <= 7; ++i) s += (i > 1 ? "," : "") + Number(inst.m_afArgs[i]);
        } else {
            const int id = inst.m_aiArgs[0];
            // These variables hold an integer and are read from the integer arguments; the rest
            // are read as floats. A new integer variable has to be added here, or its value is
            // printed from the wrong member.
            const bool integer = id == SVAR_COACH_BODY_LOOK_AT_CAMERA || id == SVAR_COACH_HEAD_LOOK_AT_CAMERA ||
                                  id == SVAR_AVATAR_ENABLED || id == SVAR_VSCREEN_ENABLED;
            s += integer ? std::to_string(inst.m_aiArgs[1]) : Number(inst.m_afArgs[1]);
        }
        return s;
    }
    // A wait on the timer names no resource. Its length in seconds is in float argument 0 and is
    // printed in place of a channel.
    if (inst.m_iCommand == SCMD_WAIT && inst.m_iChannel == SCH_TIMER) return s + " " + Number(inst.m_afArgs[0]);
    if (inst.m_iCommand == SCMD_END) return s;
    s += std::string(" ") + ScriptChannelName(inst.m_iChannel);
    if (inst.m_szName[0]) s += std::string(" \"") + inst.m_szName + "\"";
    if (inst.m_szWaitTarget[0]) s += std::string(" \"") + inst.m_szWaitTarget + "\"";
    // The details below belong to statements that start something, so the others end with the
    // channel and the names.
    if (inst.m_iCommand != SCMD_START && inst.m_iCommand != SCMD_APPEND) return s;
    switch (inst.m_iChannel) {
        case SCH_MUSIC:
        case SCH_AMBIENCE:
        case SCH_SOUNDFX: {
            char event[32];
            std::snprintf(event, sizeof event, " event 0x%x", static_cast<unsigned int>(inst.m_aiHandles[0]));
            s += event;
            break;
        }
        case SCH_FX:
            // For a fade, handle 0 means fading in and any other value fading out; integer
            // argument 0 is the grey level and float argument 0 the duration.
            s += std::string(inst.m_aiHandles[0] == 0 ? " fade_in" : " fade_out") + " grey " +
                 std::to_string(inst.m_aiArgs[0]) + " over " + Number(inst.m_afArgs[0]);
            break;
        default: break;
    }
    return s;
}

// Called by the script through CScript::m_pfTrace at each step it takes. What value means depends
// on the event: a blend or smoothing time at a start, a number of statements for the queue events,
// and the seconds over or left when a timer wait ends or is interrupted.
void PrintRuntimeEvent(int event, int channel, int instNumber, float value) {
    HostAllocScope host;
    const TScrInst& inst = *CScript::poGetInst(instNumber);
    const char* channelName = ScriptChannelName(channel);
    const std::string number = "#" + std::to_string(instNumber);
    std::string line;
    switch (event) {
        case STRACE_EXEC: line = number + " " + Brief(inst); break;
        case STRACE_START:
            line = std::string(channelName) + ": starts " + number + (inst.m_szName[0] ? std::string(" \"") + inst.m_szName + "\"" : "");
            if (channel == SCH_ANIMATION) line += " blend_in " + Number(value);
            if (channel == SCH_TRAVELLING) line += " smooth_in " + Number(value);
            break;
        case STRACE_QUEUE:
            line = std::string(channelName) + ": queues " + number + " (" + std::to_string(static_cast<int>(value)) +
                   " waiting)";
            break;
        case STRACE_DROP:
            line = std::string(channelName) + ": drops " + std::to_string(static_cast<int>(value)) + " queued";
            break;
        case STRACE_END: line = std::string(channelName) + ": ends " + number; break;
        case STRACE_WAIT_END:
            line = std::string("wait ") + (channel == SCH_TIMER ? "timer" : channelName) + ": ends";
            if (channel == SCH_TIMER) line += ", " + Number(value) + " over";
            break;
        case STRACE_INTERRUPT:
            line = std::string("wait ") + (channel == SCH_TIMER ? "timer" : channelName) + ": interrupted at " + number;
            if (channel == SCH_TIMER) line += ", " + Number(value) + " to go";
            break;
        case STRACE_ABORT: line = std::string("wait ") + channelName + ": aborted"; break;
        case STRACE_NO_SLOT: line = std::string(channelName) + ": no mixing slot for " + number + ", not played"; break;
        case STRACE_NO_CAMERA: line = std::string(channelName) + ": no camera path for " + number + ", not started"; break;
        // An event kind not listed above is still printed by its number, so it does not vanish
        // from the trace.
        default: line = "event " + std::to_string(event); break;
    }
    std::printf("%s%s\n", s_indent, line.c_str());
}

// The lower limit is 1 because frames count from 1. Run uses it for --frames too, so at least one
// frame is played. On failure frame keeps its value.
bool ParseFrame(const char* text, int& frame) {
    char* end = nullptr;
    const long l = std::strtol(text, &end, 10);
    if (end == text || *end || l < 1 || l > 1000000) return false;
    frame = static_cast<int>(l);
    return true;
}

int Run(int argc, char** argv) {
    TScriptArgs scriptArgs;
    if (const int status = ReadArgs(argc, argv, false, scriptArgs)) return status;
    // This may replace the file by its name on the disc, so it has to come before Load. It also
    // comes before the options of run are read, so a wrong option is reported only after the world
    // is set up.
    if (const int status = PrepareWorld("run", scriptArgs)) return status;
    // Minus one marks --frames and --dt as not given; neither can be set to a negative value by a
    // valid option, so the test after the loop finds a missing one.
    int frames = -1;
    float deltaT = -1.0f;
    std::vector<TFrameAction> actions;
    const std::vector<std::string>& rest = scriptArgs.rest;
    bool usage = false;
    for (size_t i = 0; i < rest.size() && !usage; ++i) {
        HostAllocScope host;  // the tool's own memory stays out of the game's blocks
        const std::string& option = rest[i];
        const bool hasValue = i + 1 < rest.size();
        if (option == "--frames" && hasValue) {
            usage = !ParseFrame(rest[++i].c_str(), frames);
        } else if (option == "--dt" && hasValue) {
            char* end = nullptr;
            deltaT = std::strtof(rest[++i].c_str(), &end);
            // The range is written as a negation so that "nan", which fails every comparison, is
            // refused as well. A step of 0 is allowed.
            usage = *end || !(deltaT >= 0.0f && deltaT <= 10.0f);
        } else if ((option == "--insert" || option == "--append" || option == "--reinit") && i + 2 < rest.size()) {
            TFrameAction action;
            action.kind = option == "--insert" ? TFrameAction::INSERT
                           : option == "--append" ? TFrameAction::APPEND
                                                  : TFrameAction::REINIT;
            usage = !ParseFrame(rest[++i].c_str(), action.frame);
            action.text = rest[++i];
            if (action.kind == TFrameAction::REINIT && action.text != "full" && action.text != "keep") usage = true;
            actions.push_back(action);
        } else {
            usage = true;
        }
    }
    if (usage || frames < 0 || deltaT < 0.0f) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Both callbacks are set before Load, so that what loading reports is collected in one text in
    // the order it came.
    gErrorCallback = KeepLoadError;
    ERR_SetDebugSink(KeepLoadDebug);
    CScript::Load(scriptArgs.file.c_str(), true);
    // A script with load errors is not played. The collected text goes to standard error and
    // standard output stays empty.
    if (s_errors) {
        std::fputs(s_loadText.c_str(), stderr);
        return 1;
    }
    // From here on errors and debug text are part of the trace on standard output, and an error no
    // longer ends the run.
    gErrorCallback = PrintRunError;
    ERR_SetDebugSink(PrintRunDebug);
    // The debug text kept while loading is passed through the normal printer, so it appears as
    // debug lines before the heading.
    PrintRunDebug(s_loadText.c_str());
    std::printf("%s: statements %d, frames %d of %s s\n", scriptArgs.file.c_str(), CScript::m_iNumScriptInst, frames,
                Number(deltaT).c_str());
    // The trace hook is set after loading, so it reports only what happens while frames are
    // played.
    CScript::m_pfTrace = PrintRuntimeEvent;
    s_indent = "  ";
    for (int frame = 1; frame <= frames; ++frame) {
        // The time is read before the frame's step and therefore shows where the frame starts.
        std::printf("frame %d t=%s\n", frame, Number(CScript::m_fGlobalTime).c_str());
        // The function passed in is the tool's turn within the frame, ahead of the script's
        // update, so a statement inserted there can already take effect in the same frame. The
        // result tells whether the script is still busy.
        const bool busy = ToolScriptFrame(deltaT, [&] {
            // The bar is only looked at when a beat has come, so a beat that opens a bar prints
            // "bar" alone. At 128 beats a minute a beat comes every 60 / 128 = 0.469 s and a bar
            // every 1.875 s.
            if (CQVZMusicMgr::m_bMusicPlaying && CQVZMusicMgr::bBeatSignal())
                std::printf("  music: %s\n", CQVZMusicMgr::bBarSignal() ? "bar" : "beat");
            // The whole list is searched in each frame, which carries out several actions of one
            // frame in the order of the command line.
            for (const TFrameAction& action : actions) {
                if (action.frame != frame) continue;
                if (action.kind == TFrameAction::REINIT) {
                    std::printf("  > reinit %s\n", action.text.c_str());
                    CScript::Reinit(action.text == "full");
                    continue;
                }
                const bool insert = action.kind == TFrameAction::INSERT;
                std::printf("  > %s: %s\n", insert ? "insert" : "append", action.text.c_str());
                // The text is passed as an argument to "%s" and not as the format, so a percent
                // sign in a statement stays as typed.
                CScript::bScriptCmd(insert, "fctool", 1, "%s", action.text.c_str());
            }
        });
        // Opened only after the frame has been played, so that the game's own allocations in it
        // are not sent to the host.
        HostAllocScope host;
        std::string state = busy ? "busy" : "done";
        // State 1 is the one in which the script waits on a channel. For the timer the text is
        // built anew to show both times, as in "busy, waiting on timer 0.300 of 1.000".
        if (CScript::m_iScriptState == 1) {
            state += std::string(", waiting on ") + ScriptChannelName(CScript::m_ucWaitingChannel);
            if (CScript::m_ucWaitingChannel == SCH_TIMER)
                state = std::string(busy ? "busy" : "done") + ", waiting on timer " + Number(CScript::m_fWaitTime) +
                        " of " + Number(CScript::m_fWaitMaxTime);
        }
        const std::string playing = ToolPlayingChannels();
        std::printf("  -> %s%s%s\n", state.c_str(), playing.empty() ? "" : "; playing:", playing.c_str());
    }
    CScript::m_pfTrace = nullptr;
    // All frames have been played by now; the status only tells whether any error was printed
    // among them.
    return s_errors ? 1 : 0;
}

int RunMvs(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "check")) return Check(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "run")) return Run(argc, argv);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

// The help is one string for both subcommands, so the line for run carries its own indent and the
// command's name.
FCTOOL_COMMAND(mvs, "mvs",
               "check [--disc DIR] FILE.mvs|--statement \"TEXT\"   parse a coach script or one statement and print "
               "its records (each naming its resource) or its errors\n"
               "  mvs run [--disc DIR] FILE.mvs --frames N --dt SECONDS [...]   play a coach script frame by frame and "
               "print what each channel starts, waits on and ends",
               RunMvs);

}  // namespace cmd_mvs
