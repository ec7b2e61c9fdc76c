// The game's operator new and delete, routed through the console layer's allocation hooks.
//
// On the game thread, once the hooks are installed, every allocation goes to the hook (the
// memory-block system). Everything else (host threads, host code in a HostAllocScope, code
// running before the memory layout exists) uses the C library. A release goes to whoever owns
// the address, whatever is selected at the time (a watched block's memory lives on the host heap,
// held by the memory checker).
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/rvl_mem.h"
#include "sdk/memwatch/memwatch.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

namespace {

void* GameAlloc(std::size_t n) {
    if (RVL_Mem::s_pvNewCallback && OSHostRoutesGameAllocations()) {
        // Sizes that do not fit a signed 32-bit count are refused like a size of 0.
        if (n == 0 || n > 0x7FFFFFFFu) return nullptr;
        void* p = RVL_Mem::s_pvNewCallback(0, static_cast<int>(n), nullptr);
        if (!p) {
            std::fprintf(stderr, "fitcoach: out of memory (%zu bytes)\n", n);
            OSHostExit(OS_EXIT_PANIC, "out of memory");
        }
        return p;
    }
    void* p = std::malloc(n ? n : 1);
    if (!p) {
        std::fprintf(stderr, "fitcoach: out of host memory (%zu bytes)\n", n);
        std::abort();
    }
    return p;
}

void GameFree(void* p) {
    if (!p) return;
    if (OSHostIsArenaAddress(p) || mwHostOwns(p)) {
        if (RVL_Mem::s_pvDeleteCallback) RVL_Mem::s_pvDeleteCallback(1, 0, p);
        return;
    }
    std::free(p);
}

void* AlignedAlloc(std::size_t n, std::align_val_t a) {
    std::size_t al = static_cast<std::size_t>(a);
    void* p = std::aligned_alloc(al, (n + al - 1) / al * al);
    if (!p) std::abort();
    return p;
}

}  // namespace

void* operator new(std::size_t n) { return GameAlloc(n); }
void* operator new[](std::size_t n) { return GameAlloc(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return GameAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return GameAlloc(n); }
void operator delete(void* p) noexcept { GameFree(p); }
void operator delete[](void* p) noexcept { GameFree(p); }
void operator delete(void* p, std::size_t) noexcept { GameFree(p); }
void operator delete[](void* p, std::size_t) noexcept { GameFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { GameFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { GameFree(p); }

// Over-aligned objects always come from the C library.
void* operator new(std::size_t n, std::align_val_t a) { return AlignedAlloc(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AlignedAlloc(n, a); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
