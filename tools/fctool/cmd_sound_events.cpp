// fctool sound events: the sound event list as the game reads it, one line a record
// (NAME 0xID 0xDEPENDENCY...), then one line a lookup (NAME -> 0xID, or NAME -> -1). The list is
// the disc's (the demo disc when neither --disc nor --file is given) or a ".bdel" file of the host.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/sndbinevtlist.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/tool_disc.h"
#include "tools/lib/tool_files.h"

namespace cmd_sound_events {

namespace {

// Turns the arguments into one source, a host file or a disc, loads a single CSndBinEvtList from
// it and gives it to a printer that both routes share. Names to look up are only collected while
// parsing and are resolved once the list is loaded. Whatever the list holds is printed even when
// the load reports failure, and the load's result then picks exit status 0 or 1. Bad arguments end
// in status 2 before anything is opened.
int Usage() {
    std::fprintf(stderr, "usage: fctool sound events [--disc DIR | --file F.bdel] [--lookup NAME]...\n");
    return 2;
}

void Print(const CSndBinEvtList& list, const std::vector<const char*>& lookups) {
    for (int i = 0; i < list.iGetNbRecords(); ++i) {
        const TZorvEventProps* record = list.poGetRecord(i);
        std::printf("%s 0x%08x", record->m_acName, record->m_uiID);
        for (unsigned int d = 0; d < record->m_uiNbDependencies; ++d)
            std::printf(" 0x%08x", record->m_puiDependencies[d]);
        std::printf("\n");
    }
    for (const char* name : lookups) {
        const long id = list.iGetAtomicID(name);
        if (id < 0)
            std::printf("%s -> -1\n", name);
        else
            std::printf("%s -> 0x%08lx\n", name, static_cast<unsigned long>(id));
    }
}

int RunEvents(int argc, char** argv) {
    const char* dir = nullptr;
    const char* file = nullptr;
    std::vector<const char*> lookups;
    {
        // This scope covers the argument loop alone, so it has ended before the file or the disc
        // is opened.
        HostAllocScope host;
        for (int i = 1; i < argc; ++i) {
            // An option that is the last word has no value, matches no branch below and ends in
            // the usage text.
            const bool value = i + 1 < argc;
            // Testing both pointers makes --disc and --file exclude each other and keeps either
            // from being given twice.
            if (!std::strcmp(argv[i], "--disc") && value && !dir && !file) {
                dir = argv[++i];
            } else if (!std::strcmp(argv[i], "--file") && value && !dir && !file) {
                file = argv[++i];
            } else if (!std::strcmp(argv[i], "--lookup") && value) {
                lookups.push_back(argv[++i]);
            } else {
                return Usage();
            }
        }
    }
    if (file) {
        // Declared before the list, so the bytes outlive the list that is built from them.
        std::vector<uint8_t> bytes;
        if (!ReadToolFileOrSay("sound events", file, bytes)) return kToolFileRefused;
        ToolInitDisplayMemory();
        CSndBinEvtList list;
        const bool whole = list.InitFromMemory(bytes.data(), static_cast<int>(bytes.size()), file);
        Print(list, lookups);
        return whole ? 0 : 1;
    }
    ToolGameDisc disc;
    std::string error;
    if (!disc.Open(dir, error)) {
        std::fprintf(stderr, "fctool sound events: %s\n", error.c_str());
        return 1;
    }
    // The archive is added before the test for the list, so that a list stored inside the archive
    // can be found.
    if (CPAKFileMgr::bExists(DEMO_EVENT_ARCHIVE)) CPAKFileMgr::AddPAKFile(DEMO_EVENT_ARCHIVE);
    if (!CPAKFileMgr::bExists(DEMO_EVENT_LIST)) {
        std::fprintf(stderr, "fctool sound events: the disc has no %s\n", DEMO_EVENT_LIST);
        return 1;
    }
    CSndBinEvtList list;
    const bool whole = list.Init(DEMO_EVENT_LIST);
    Print(list, lookups);
    return whole ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(events, "events",
                     "[--disc DIR | --file F.bdel] [--lookup NAME]...   the sound event list: every event with "
                     "its id and dependencies, then the ids of the names looked up",
                     RunEvents);

}  // namespace cmd_sound_events
