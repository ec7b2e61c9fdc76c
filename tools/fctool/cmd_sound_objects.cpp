// fctool sound objects: a disc's sound objects as the game loads them, and whether each event
// has everything it plays.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/pakfile.h"
#include "sound/engine/data/sndatomic.h"
#include "tools/fctool/sound_command.h"
#include "tools/lib/sound_objects_dump.h"
#include "tools/lib/tool_disc.h"

namespace cmd_sound_objects {

namespace {

// Collects object IDs from the command line and from archive member names into one list, then
// walks that list once to load, once to describe and once to report on events. The archives are
// read after the disc is open but before the data side starts. All descriptions therefore come
// before the first readiness line, and an ID given twice is printed twice.
const char kUsage[] =
    "usage: fctool sound objects [--disc DIR] [--archive NAME]... [ID]...\n"
    "  starts the sound data side as the game does (master directory data/sound/, the project\n"
    "  40000000.bao activated; engine messages shown), loads the objects ID (hexadecimal) or every\n"
    "  .bao member of the archives NAME, and prints per object `0xID KIND BYTES` (an event also its\n"
    "  type and references), then per event `0xID ready` or `0xID missing 0x...`\n";

// Reads hexadecimal with or without "0x". Text without digits, trailing characters, zero and
// values wider than 32 bits are refused; "-1" wraps to the largest 64-bit value and fails the
// width test.
bool ParseId(const char* text, uint32_t& id) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 16);
    if (end == text || *end || errno == ERANGE || value > 0xFFFFFFFFull || value == 0) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// The identifiers of the archive's ".bao" members; false with a message when it cannot be had.
bool ArchiveIds(const char* name, std::vector<uint32_t>& ids) {
    if (!CPAKFileMgr::AddPAKFile(name) || !CPAKFileMgr::poGetPAKFile(name)) {
        std::fprintf(stderr, "fctool sound objects: archive %s cannot be loaded\n", name);
        return false;
    }
    const CPAKFile* archive = CPAKFileMgr::poGetPAKFile(name);
    for (int i = 0; i < archive->iGetFileCount(); ++i) {
        std::string member = archive->szGetFileName(i);
        const size_t slash = member.find_last_of("/\\");
        // Either kind of slash ends the directory part, so only the member's own name is tested
        // below.
        if (slash != std::string::npos) member.erase(0, slash + 1);
        uint32_t id = 0;
        // Eight hexadecimal digits and ".bao" make exactly 12 characters: "dir/40000010.bao" gives
        // 0x40000010. Members named otherwise are passed over without a message.
        if (member.size() == 12 && member.compare(8, 4, ".bao") == 0 && ParseId(member.substr(0, 8).c_str(), id))
            ids.push_back(id);
    }
    return true;
}

int RunObjects(int argc, char** argv) {
    const char* disc = nullptr;
    std::vector<const char*> archives;
    std::vector<uint32_t> ids;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        uint32_t id = 0;
        if (!std::strcmp(argv[i], "--disc") && value) {
            disc = argv[++i];
        } else if (!std::strcmp(argv[i], "--archive") && value) {
            archives.push_back(argv[++i]);
        } else if (ParseId(argv[i], id)) {
            ids.push_back(id);
        } else {
            std::fprintf(stderr, "fctool sound objects: bad argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    ToolGameDisc gameDisc;
    if (!sound_objects::OpenSoundDisc(gameDisc, disc, "objects")) return 1;
    // Archive IDs are added behind those from the command line, and one archive that cannot be
    // loaded ends the run.
    for (const char* archive : archives)
        if (!ArchiveIds(archive, ids)) return 1;
    const bool started = sound_objects::StartDataSide(true);
    // A failed start is not the end: the objects are still loaded and described, and only the exit
    // status records it.
    if (!started) std::printf("the sound project did not start\n");
    std::vector<SNDObjectHandle> handles;
    // The project is left out because starting the data side already activates it; it is still
    // described below.
    for (uint32_t id : ids)
        if (id != SND_E_ADOT_PROJECT) handles.push_back(SND_LoadAtomicObject(id, nullptr, 0));
    handles.clear();
    for (uint32_t id : ids) std::printf("%s\n", sound_objects::DescribeObject(id).c_str());
    // The type is part of the ID, so masking it picks out the events without looking at the loaded
    // object.
    for (uint32_t id : ids)
        if ((id & SND_E_ADOT_MASK) == SND_E_ADOT_EVENT) std::printf("%s\n", sound_objects::DescribeReadiness(id).c_str());
    sound_objects::EndDataSide();
    return started ? 0 : 1;
}

}  // namespace

FCTOOL_SOUND_COMMAND(objects, "objects", "[--disc DIR] [--archive NAME]... [ID]...   a disc's sound objects as the game loads them", RunObjects);

}  // namespace cmd_sound_objects
