// Linked into every program of the sanitizer build. At its exit the leak checker reads every
// writable segment of the program and of its libraries (about 25 MB: the sanitizer runtimes' own
// tables and the undefined-behaviour checks' records), most of it never touched before, one page
// fault per page. Mapping those pages at the start in one call per segment costs a fraction of
// that; the leak checker scans the same memory and finds the same leaks.
#include <link.h>
#include <sys/mman.h>

#include <cstdint>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace {

int PrefaultWritableSegments(dl_phdr_info* info, size_t, void*) {
    const uintptr_t page = 4096;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
        const uintptr_t begin = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
        // An older kernel refuses the advice: the pages then fault in one by one, as without it.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
    }
    return 0;
}

__attribute__((constructor)) void PrefaultForLeakCheck() { dl_iterate_phdr(PrefaultWritableSegments, nullptr); }

}  // namespace
