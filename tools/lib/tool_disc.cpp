/*
 * Points a tool at a disc folder and brings the game's data up on it. The root is set first, then
 * the game memory is laid out, the error callback installed, the archive added and the exercise
 * database read, each step relying on those before. The gathered error text belongs to the whole
 * program, not to one object, so errors from a second disc are appended to those of the first.
 */
#include "tools/lib/tool_disc.h"

#include <stdlib.h>

#include <filesystem>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/demo_disc.h"
#include "tools/lib/game_memory.h"
#include "workout/exercisedb.h"

namespace fs = std::filesystem;

namespace {

const char kArchive[] = "data/gamedata/gamedata.pak";
constexpr int kWorkBlock = 2;
constexpr int kWorkBlockSize = 0x14CCCC;

// The string is not deleted, so a reference from Errors() stays good until the program ends.
std::string& ErrorText() {
    static std::string* s_text = new std::string;
    return *s_text;
}

void RecordError(char* message) {
    HostAllocScope host;
    ErrorText() += message;
    ErrorText() += "\n";
}

}  // namespace

ToolGameDisc::~ToolGameDisc() {
    if (m_tempDir.empty()) return;
    HostAllocScope host;
    std::error_code ec;
    fs::remove_all(m_tempDir, ec);
}

const std::string& ToolGameDisc::Errors() { return ErrorText(); }

void ToolGameDisc::GatherErrors() { gErrorCallback = RecordError; }

bool ToolGameDisc::Open(const char* discDir, std::string& error) {
    {
        HostAllocScope host;
        std::string dir = discDir ? discDir : "";
        if (dir.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "fctool-disc-XXXXXX").string();
            // mkdtemp writes the real name over the six X characters, so tmpl is the folder's path
            // afterwards.
            if (!mkdtemp(tmpl.data())) {
                error = "cannot make a folder for the demo disc";
                return false;
            }
            // Kept before the build, so a demo disc that fails half-way is still removed by the
            // destructor.
            m_tempDir = dir = tmpl;
            DemoSoundOptions sound;
            sound.cacheDir = DemoSoundCacheBesideProgram();
            if (!BuildDemoDisc(dir, error, false, "workout", nullptr, sound)) {
                error = "cannot write the demo disc: " + error;
                return false;
            }
        }
        if (!DVDHostSetRoot(dir, error)) return false;
    }
    ToolInitGameMemory();
    // The work block that reallocations pass through, as start-up makes it.
    if (!gpoMB[kWorkBlock]) {
        MEMSys_ForceSuperBlock(0);
        MemBlockInit(kWorkBlock, kWorkBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    }
    CPAKFileMgr::m_bTryDiskFiles = true;  // the disc's loose files count too
    GatherErrors();
    // A disc without the archive is accepted; only one that is present but cannot be added fails.
    if (DVDConvertPathToEntrynum(kArchive) >= 0 && !CPAKFileMgr::AddPAKFile(kArchive)) {
        HostAllocScope host;
        error = std::string(kArchive) + " cannot be read as an archive";
        return false;
    }
    MemBlockSet(TOOL_ARCHIVE_BLOCK);
    CExerciseDB::Init();
    return true;
}
