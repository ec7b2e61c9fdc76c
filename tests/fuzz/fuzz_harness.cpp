// What every fuzz target shares: seeds, the state each input starts from, and the libFuzzer
// start-up hook (which also writes the seeds when FC_FUZZ_WRITE_SEEDS names a folder).
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/cstr.h"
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

struct Target {
    std::string name;
    void (*run)(const uint8_t*, size_t) = nullptr;
    std::vector<const char*> discPatterns;
    std::vector<void (*)(FuzzSeeds&)> seedWriters;
};

std::vector<Target>& Targets() {
    static std::vector<Target> targets;
    return targets;
}

// The target of a source: NAME of ".../NAME_fuzz.cpp".
Target& TargetOf(const char* file) {
    std::string name = fs::path(file).stem().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, "_fuzz") == 0) name.resize(name.size() - 5);
    for (Target& target : Targets())
        if (target.name == name) return target;
    Targets().push_back({name, nullptr, {}, {}});
    return Targets().back();
}

const Target* s_target = nullptr;  // the one this process runs

// The target the program was started as (NAME_fuzz); otherwise the list of targets, and exit.
void SelectTarget(const char* argv0) {
    const std::string program = fs::path(argv0 ? argv0 : "").filename().string();
    for (const Target& target : Targets())
        if (target.run && program == target.name + "_fuzz") {
            s_target = &target;
            return;
        }
    std::fprintf(stderr, "%s: no fuzz target of that name; start the program as one of:", program.c_str());
    for (const Target& target : Targets())
        if (target.run) std::fprintf(stderr, " %s_fuzz", target.name.c_str());
    std::fprintf(stderr, "\n");
    std::exit(2);
}

unsigned int s_emptyWorkBlockFree = 0;  // the free bytes of the work block when empty

// Errors are what the readers report; an input goes on after them as the tools do.
void IgnoreError(char*) {}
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

FuzzRegistration::FuzzRegistration(const char* file, const char* const* patterns, size_t count) {
    std::vector<const char*>& discPatterns = TargetOf(file).discPatterns;
    discPatterns.insert(discPatterns.end(), patterns, patterns + count);
}

FuzzRegistration::FuzzRegistration(const char* file, void (*writer)(FuzzSeeds&)) {
    TargetOf(file).seedWriters.push_back(writer);
}

FuzzRegistration::FuzzRegistration(const char* file, void (*target)(const uint8_t*, size_t)) {
    TargetOf(file).run = target;
}

bool FuzzCollectSeeds(const std::string& discDir, FuzzSeeds& out, std::string& error) {
    for (void (*writer)(FuzzSeeds&) : s_target->seedWriters) writer(out);
    if (s_target->discPatterns.empty()) return true;
    if (discDir.empty()) {
        error = "the target takes seeds from the demo disc: give its loose folder (--disc DIR)";
        return false;
    }
    const std::vector<std::string> files = FilesBelow(discDir);
    for (const char* pattern : s_target->discPatterns) {
        size_t found = 0;
        for (const std::string& file : files) {
            if (fnmatch(pattern, file.c_str(), 0) != 0) continue;
            out.Add("disc/" + file, ReadBytes(discDir + "/" + file));
            ++found;
        }
        if (!found) {
            error = std::string("no file of the demo disc in ") + discDir + " matches " + pattern;
            return false;
        }
    }
    return true;
}

void FuzzSetUp() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    ToolInitDisplayMemory();  // the archive block, the scratch block 2 and the display block
    OSHostSetGameThread(false);
    MEMSys_ForceSuperBlock(0);
    if (!MemBlockInit(FUZZ_WORK_BLOCK, kWorkBlockSize, "FUZZ_WORK_BLOCK", MEM_POLICY_LIST_FF, nullptr)) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(FUZZ_WORK_BLOCK, kWorkBlockSize, "FUZZ_WORK_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    }
    MEMSys_ForceSuperBlock(-1);
    s_emptyWorkBlockFree = MemBlockFree(FUZZ_WORK_BLOCK);
    gErrorCallback = IgnoreError;
    ERR_SetDebugSink(nullptr);
    ERR_SetNoticeSink(Silent);
}

void FuzzRunOne(void (*target)(const uint8_t*, size_t), const uint8_t* bytes, size_t size) {
    FuzzSetUp();
    EmptyArchiveManager();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    CPAKFileMgr::m_bLogging = false;
    MemBlockSet(FUZZ_WORK_BLOCK);
    target(bytes, size);
    EmptyArchiveManager();
    CStr::CompactFree();  // the string records kept for reuse live in the work block
    // Emptying the block clears its whole data area: only after an input that left something in it.
    if (MemBlockFree(FUZZ_WORK_BLOCK) != s_emptyWorkBlockFree) MemBlockReset(FUZZ_WORK_BLOCK);
    MemBlockSet(FUZZ_WORK_BLOCK);
}

void FuzzDiscFile(const char* name, const uint8_t* bytes, size_t size) {
    CMemBlockScope block(TOOL_ARCHIVE_BLOCK);
    const int intSize = static_cast<int>(size);
    unsigned char* copy = static_cast<unsigned char*>(pTryAllocation(intSize > 0 ? intSize : 1, 128));
    if (!copy) return;
    if (size) std::memcpy(copy, bytes, size);
    CPAKFileMgr::AddDiskFile(name, copy, intSize);
}

const std::string& FuzzHostFolder() {
    static std::string s_folder;
    if (s_folder.empty()) {
        char folderTemplate[] = "/tmp/fitcoach-fuzz-XXXXXX";
        if (!mkdtemp(folderTemplate)) std::abort();
        s_folder = folderTemplate;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(s_folder, ec);
        });
    }
    return s_folder;
}

std::string FuzzHostFile(const char* name, const uint8_t* bytes, size_t size) {
    const std::string path = FuzzHostFolder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return path;
}

std::string FuzzText(const uint8_t* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// libFuzzer calls this once before the first input; the replay driver does the same.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    SelectTarget(*argc > 0 ? (*argv)[0] : nullptr);
    FuzzSetUp();
    const char* out = std::getenv("FC_FUZZ_WRITE_SEEDS");
    if (!out) return 0;
    FuzzSeeds seeds;
    std::string error;
    const char* disc = std::getenv("FC_FUZZ_DISC");
    if (!FuzzCollectSeeds(disc ? disc : "", seeds, error)) {
        std::fprintf(stderr, "fuzz seeds: %s\n", error.c_str());
        std::exit(1);
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    for (size_t i = 0; i < seeds.seeds.size(); ++i) {
        std::string name = seeds.seeds[i].name;
        for (char& c : name)
            if (c == '/') c = '_';
        std::ofstream(std::string(out) + "/" + std::to_string(i) + "_" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seeds.seeds[i].bytes.data()),
                   static_cast<std::streamsize>(seeds.seeds[i].bytes.size()));
    }
    std::printf("%zu seeds written to %s\n", seeds.seeds.size(), out);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzRunOne(s_target->run, bytes, size);
    return 0;
}
