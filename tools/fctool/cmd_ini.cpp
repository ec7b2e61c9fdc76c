// fctool ini: shows what the game's INI reader reads from a file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "foundation/inifile.h"
#include "foundation/memblock.h"
#include "sdk/os/alloc_scope.h"
#include "tools/fctool/command.h"
#include "tools/lib/tool_files.h"


namespace cmd_ini {

namespace {

constexpr int kScratchBlock = 2;
constexpr int kWorkBlock = 4;
constexpr unsigned int kHeapSize = 0x1000000;
constexpr int kScratchSize = 0x400000;
constexpr int kWorkSize = 0xA00000;
constexpr unsigned int kMaxFileSize = 0x200000;

int Usage() {
    std::fputs("usage: fctool ini FILE [SECTION [KEY]]\n", stderr);
    return 2;
}

struct Entry {
    const char* section;
    const char* key;
    const char* value;
};

void Collect(void* context, const char* section, const char* key, const char* value) {
    HostAllocScope host;
    static_cast<std::vector<Entry>*>(context)->push_back({section, key, value});
}

// Reads the file into memory and parses it there, in blocks over host heaps of their own: no disc
// and no console set-up. 0, or the exit status after saying why not.
int Load(const char* path, CINIFile& ini) {
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("ini", path, bytes)) return kToolFileRefused;
    if (bytes.size() > kMaxFileSize) {
        std::fprintf(stderr, "fctool ini: %s is larger than %u bytes\n", path, kMaxFileSize);
        return 1;
    }
    // The scratch block that reallocation uses, and a block for the text and its table.
    MemBlockHostUseHeaps(kHeapSize, kHeapSize);
    MemBlockInit(kScratchBlock, kScratchSize, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockInit(kWorkBlock, kWorkSize, nullptr, MEM_POLICY_LIST_FF, nullptr);
    MemBlockSet(kWorkBlock);
    ini.InitFromMemory(bytes.data(), static_cast<unsigned int>(bytes.size()));
    if (!ini.bIsInitialized()) {
        std::fprintf(stderr, "fctool ini: %s cannot be read\n", path);
        return 1;
    }
    return 0;
}

// Every key in the order of the file under its section headers; a key that an earlier one of the
// same names hides from every lookup is shown as a comment.
int List(CINIFile& ini, const char* section) {
    std::vector<Entry> entries;
    ini.VisitEntries(Collect, &entries);
    HostAllocScope host;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const char* current = nullptr;
    bool any = false;
    for (const Entry& e : entries) {
        if (section && strcasecmp(e.section, section) != 0) continue;
        if (e.section != current) {
            std::printf("%s[%s]\n", current ? "\n" : "", e.section);
            current = e.section;
        }
        const bool shadowed = ini.szGetString(e.section, e.key, nullptr) != e.value;
        std::printf("%s%s = %s\n", shadowed ? "# shadowed: " : "", e.key, e.value);
        any = true;
    }
    if (section && !any) {
        std::fprintf(stderr, "fctool ini: no section [%s]\n", section);
        return 1;
    }
    return 0;
}

int Show(CINIFile& ini, const char* section, const char* key) {
    const char* value = ini.szGetString(section, key, nullptr);
    if (!value) {
        std::fprintf(stderr, "fctool ini: no key %s in section [%s]\n", key, section);
        return 1;
    }
    std::printf("string  = %s\n", value);
    std::printf("integer = %d\n", ini.iGetInteger(section, key, 0));
    std::printf("float   = %g\n", static_cast<double>(ini.fGetFloat(section, key, 0.0f)));
    std::printf("boolean = %s\n", ini.bGetBool(section, key, false) ? "true" : "false");
    return 0;
}

int RunIni(int argc, char** argv) {
    if (argc < 2 || argc > 4) return Usage();
    CINIFile ini;
    if (const int status = Load(argv[1], ini)) return status;
    if (argc == 4) return Show(ini, argv[2], argv[3]);
    return List(ini, argc == 3 ? argv[2] : nullptr);
}

}  // namespace

FCTOOL_COMMAND(ini, "ini",
               "FILE [SECTION [KEY]]     print every key the game reads from an INI file (or one section's),\n"
               "                           or one value read as text, integer, float and boolean",
               RunIni);

}  // namespace cmd_ini
