// What every fuzz target shares: seeds, the state each input starts from, and the libFuzzer
// start-up hook (which also writes the seeds when FC_FUZZ_WRITE_SEEDS names a folder).
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/game_memory.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWorkBlockSize = 0x400000;

std::vector<const char*>& DiscPatterns() {
    static std::vector<const char*> patterns;
    return patterns;
}

std::vector<void (*)(FuzzSeeds&)>& SeedWriters() {
    static std::vector<void (*)(FuzzSeeds&)> writers;
    return writers;
}

int s_iErrors = 0;
unsigned int s_uiEmptyWorkBlock = 0;  // the free bytes of the work block when empty

void CountError(char*) { ++s_iErrors; }
void Silent(const char*) {}

// Every regular file below dir, by its path relative to dir, in name order.
std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// Forgets the archive manager's archives and disc-cache files (their slots go with them).
void EmptyArchiveManager() {
    if (CPAKFileMgr::poFirstPAKFile || CPAKFileMgr::poFirstDiskFile || CPAKFileMgr::poAsyncPAKFile)
        CPAKFileMgr::Init();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void FuzzSeeds::Add(const std::string& name, std::vector<uint8_t> bytes) { seeds.push_back({name, std::move(bytes)}); }

void FuzzSeeds::AddText(const std::string& name, const std::string& text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

FuzzRegistration::FuzzRegistration(const char* const* aszPatterns, size_t uiCount) {
    DiscPatterns().insert(DiscPatterns().end(), aszPatterns, aszPatterns + uiCount);
}

FuzzRegistration::FuzzRegistration(void (*pfSeeds)(FuzzSeeds&)) { SeedWriters().push_back(pfSeeds); }

bool FuzzCollectSeeds(const std::string& discDir, FuzzSeeds& out, std::string& error) {
    for (void (*pfWrite)(FuzzSeeds&) : SeedWriters()) pfWrite(out);
    if (DiscPatterns().empty()) return true;
    if (discDir.empty()) {
        error = "the target takes seeds from the demo disc: give its loose folder (--disc DIR)";
        return false;
    }
    const std::vector<std::string> files = FilesBelow(discDir);
    for (const char* szPattern : DiscPatterns()) {
        size_t uiFound = 0;
        for (const std::string& file : files) {
            if (fnmatch(szPattern, file.c_str(), 0) != 0) continue;
            out.Add("disc/" + file, ReadBytes(discDir + "/" + file));
            ++uiFound;
        }
        if (!uiFound) {
            error = std::string("no file of the demo disc in ") + discDir + " matches " + szPattern;
            return false;
        }
    }
    return true;
}

void FuzzSetUp() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    ToolInitDisplayMemory();  // the archive block, the scratch block 2 and the display block
    OSHostSetGameThread(false);
    MEMSys_ForceSuperBlock(0);
    if (!MemBlockInit(FUZZ_WORK_BLOCK, kWorkBlockSize, "FUZZ_WORK_BLOCK", MEM_POLICY_LIST_FF, nullptr)) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(FUZZ_WORK_BLOCK, kWorkBlockSize, "FUZZ_WORK_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    }
    MEMSys_ForceSuperBlock(-1);
    s_uiEmptyWorkBlock = MemBlockFree(FUZZ_WORK_BLOCK);
    gErrorCallback = CountError;
    ERR_SetDebugSink(nullptr);
    ERR_SetNoticeSink(Silent);
}

void FuzzRunOne(void (*pfTarget)(const uint8_t*, size_t), const uint8_t* pucData, size_t uiSize) {
    FuzzSetUp();
    s_iErrors = 0;
    EmptyArchiveManager();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CPAKFileMgr::m_bLogging = false;
    MemBlockSet(FUZZ_WORK_BLOCK);
    pfTarget(pucData, uiSize);
    EmptyArchiveManager();
    // Emptying the block clears its whole data area: only after an input that left something in it.
    if (MemBlockFree(FUZZ_WORK_BLOCK) != s_uiEmptyWorkBlock) MemBlockReset(FUZZ_WORK_BLOCK);
    MemBlockSet(FUZZ_WORK_BLOCK);
}

void FuzzDiscFile(const char* szName, const uint8_t* pucData, size_t uiSize) {
    CMemBlockScope oBlock(TOOL_ARCHIVE_BLOCK);
    const int iSize = static_cast<int>(uiSize);
    unsigned char* pucCopy = static_cast<unsigned char*>(pTryAllocation(iSize > 0 ? iSize : 1, 128));
    if (!pucCopy) return;
    if (uiSize) std::memcpy(pucCopy, pucData, uiSize);
    CPAKFileMgr::AddDiskFile(szName, pucCopy, iSize);
}

const std::string& FuzzHostFolder() {
    static std::string s_folder;
    if (s_folder.empty()) {
        char szTemplate[] = "/tmp/fitcoach-fuzz-XXXXXX";
        if (!mkdtemp(szTemplate)) std::abort();
        s_folder = szTemplate;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(s_folder, ec);
        });
    }
    return s_folder;
}

std::string FuzzHostFile(const char* szName, const uint8_t* pucData, size_t uiSize) {
    const std::string path = FuzzHostFolder() + "/" + szName;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pucData), static_cast<std::streamsize>(uiSize));
    return path;
}

std::string FuzzText(const uint8_t* pucData, size_t uiSize) {
    return std::string(reinterpret_cast<const char*>(pucData), uiSize);
}

int FuzzErrorCount() { return s_iErrors; }

// libFuzzer calls this once before the first input; the replay driver does the same.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    const char* szOut = std::getenv("FC_FUZZ_WRITE_SEEDS");
    if (!szOut) return 0;
    FuzzSeeds seeds;
    std::string error;
    const char* szDisc = std::getenv("FC_FUZZ_DISC");
    if (!FuzzCollectSeeds(szDisc ? szDisc : "", seeds, error)) {
        std::fprintf(stderr, "fuzz seeds: %s\n", error.c_str());
        std::exit(1);
    }
    std::error_code ec;
    fs::create_directories(szOut, ec);
    for (size_t i = 0; i < seeds.seeds.size(); ++i) {
        std::string name = seeds.seeds[i].name;
        for (char& c : name)
            if (c == '/') c = '_';
        std::ofstream(std::string(szOut) + "/" + std::to_string(i) + "_" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds.seeds[i].bytes.data()),
                   static_cast<std::streamsize>(seeds.seeds[i].bytes.size()));
    }
    std::printf("%zu seeds written to %s\n", seeds.seeds.size(), szOut);
    std::exit(0);
}
