#include "menu_engine/core/memory.h"

#include <cstdint>
#include <cstdio>

#include "foundation/error.h"
#include "sdk/os/os_reset.h"

namespace sorvo {

void* DummyMalloc(unsigned int, const char*) { return nullptr; }
void DummyFree(void*) {}

AllocFunction g_pfnSorvoAlloc = DummyMalloc;
FreeFunction g_pfnSorvoFree = DummyFree;

void* Malloc(std::size_t size, const char*) {
    if (size > UINT32_MAX) return nullptr;
    return g_pfnSorvoAlloc(static_cast<unsigned int>(size), nullptr);
}

void Free(void* pv) {
    if (pv) g_pfnSorvoFree(pv);
}

void OutOfMemory(std::size_t size) {
    char szMessage[96];
    std::snprintf(szMessage, sizeof szMessage, "Menu engine: out of memory (%zu bytes)", size);
    error_expanded(ERR_FILE, __LINE__, "%s", szMessage);
    // The error callback may return (or be switched off); the engine still cannot go on.
    std::fprintf(stderr, "%s\n", szMessage);
    OSHostExit(OS_EXIT_PANIC, szMessage);
}

}  // namespace sorvo
