/*
 * Wraps C library allocations in a header and two guards and records each payload address in a set
 * of live blocks. That set decides what is valid: public calls look a pointer up there before they
 * read the header in front of it. Allocate and Release keep the set, the atomic count and the
 * memory in step and expect the caller to hold the lock. Check only reports damage; its callers
 * decide what happens to the block.
 */
#include "sdk/memwatch/memwatch.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_set>

// The checker's own bookkeeping takes its memory straight from the C library, never from the
// game's operator new (which may route back into a watched block).

namespace {

constexpr unsigned kGuardSize = 16;
constexpr unsigned char kFrontGuard = 0xA5;
constexpr unsigned char kBackGuard = 0x5A;
constexpr unsigned char kFreedFill = 0xDD;
constexpr std::uint32_t kMagic = 0x4D574C56;  // "MWLV"

// front comes last so that it borders the payload and a write just below the payload hits it
// first. With 64-bit pointers the head is 48 bytes, so a 100-byte request takes 48 + 100 + 16 =
// 164.
struct Head {
    unsigned char pad[8];
    size_t size;
    const char* file;
    std::uint32_t line;
    std::uint32_t magic;
    unsigned char front[kGuardSize];
};
static_assert(sizeof(Head) % 16 == 0, "payloads keep the C library's alignment");

template <class T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <class U>
    MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    // The allocator has no state, so memory taken through one copy may be released through
    // another.
    template <class U>
    bool operator==(const MallocAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const MallocAllocator<U>&) const { return false; }
};

using LiveSet = std::unordered_set<const void*, std::hash<const void*>, std::equal_to<const void*>,
                                   MallocAllocator<const void*>>;

// Created on first use and never destroyed, so blocks can still be released during static
// destruction. Being recursive, it does not deadlock when an output function calls the checker
// again on the same thread.
std::recursive_mutex& Lock() {
    static std::recursive_mutex* s_lock = new (std::malloc(sizeof(std::recursive_mutex))) std::recursive_mutex;
    return *s_lock;
}

LiveSet& Live() {
    static LiveSet* s_live = new (std::malloc(sizeof(LiveSet))) LiveSet;
    return *s_live;
}

// Mirrors the size of the live set so that mwHostOwns can answer without the lock while nothing is
// allocated.
std::atomic<size_t> s_liveCount{0};
int s_initCount = 0;
void (*s_outFunc)(int) = nullptr;

Head* HeadOf(const void* p) { return reinterpret_cast<Head*>(static_cast<unsigned char*>(const_cast<void*>(p)) - sizeof(Head)); }
// Relies on h->size, which must be set before the back guard is written or tested.
unsigned char* BackOf(Head* h) { return reinterpret_cast<unsigned char*>(h + 1) + h->size; }

void Out(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a stack buffer, so a report needs no allocation from the checker; text beyond 511
// characters is cut off.
void Out(const char* fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    for (const char* c = text; *c; ++c) {
        if (s_outFunc)
            s_outFunc(static_cast<unsigned char>(*c));
        else
            std::fputc(*c, stderr);
    }
}

const char* Name(const char* file) { return file ? file : "?"; }

bool GuardsIntact(Head* h) {
    const unsigned char* back = BackOf(h);
    for (unsigned i = 0; i < kGuardSize; ++i)
        if (h->front[i] != kFrontGuard || back[i] != kBackGuard) return false;
    return true;
}

// Reports the damage of a live allocation; true when it is intact.
bool Check(Head* h, const char* file, int line) {
    // The magic is tested first because GuardsIntact finds the back guard through h->size, and an
    // underrun that reaches size has already crossed the magic.
    if (h->magic == kMagic && GuardsIntact(h)) return true;
    Out("MEMWATCH: damaged buffer %p (%zu bytes, allocated at %s line %u), found at %s line %d\n",
        static_cast<void*>(h + 1), h->size, Name(h->file), h->line, Name(file), line);
    return false;
}

void* Allocate(size_t size, const char* file, int line) {
    // Keeps the sum of head, payload and guard from wrapping to a small number.
    if (size > SIZE_MAX - sizeof(Head) - kGuardSize) return nullptr;
    Head* h = static_cast<Head*>(std::malloc(sizeof(Head) + size + kGuardSize));
    if (!h) {
        Out("MEMWATCH: out of memory for %zu bytes at %s line %d\n", size, Name(file), line);
        return nullptr;
    }
    h->size = size;
    // Only the pointer is stored, so the file name must outlive the block; a string literal does.
    h->file = file;
    h->line = static_cast<std::uint32_t>(line);
    h->magic = kMagic;
    std::memset(h->front, kFrontGuard, kGuardSize);
    std::memset(BackOf(h), kBackGuard, kGuardSize);
    void* p = h + 1;
    Live().insert(p);
    ++s_liveCount;
    return p;
}

// p must be in the live set, since the count drops without a check.
void Release(void* p) {
    Head* h = HeadOf(p);
    Live().erase(p);
    --s_liveCount;
    h->magic = 0;
    std::memset(h, kFreedFill, sizeof(Head) + h->size + kGuardSize);
    std::free(h);
}

}  // namespace

void mwInit() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    ++s_initCount;
}

void mwTerm() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // A call without a matching mwInit returns here. After two mwInit calls the first mwTerm
    // leaves the count at 1, and the second does the clean-up.
    if (s_initCount == 0 || --s_initCount > 0) return;
    // Leftovers are reported, then released.
    while (!Live().empty()) {
        // begin() is taken afresh on each pass because Release erases the element it points to.
        void* p = const_cast<void*>(*Live().begin());
        Head* h = HeadOf(p);
        Out("MEMWATCH: unfreed %zu bytes at %p (allocated at %s line %u)\n", h->size, p, Name(h->file), h->line);
        Release(p);
    }
}

void mwSetOutFunc(void (*outFunc)(int)) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    s_outFunc = outFunc;
}

void* mwMalloc(size_t size, const char* file, int line) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Allocate(size, file, line);
}

void* mwRealloc(void* p, size_t size, const char* file, int line) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!p) return Allocate(size, file, line);
    if (!Live().count(p)) {
        Out("MEMWATCH: realloc of unknown pointer %p at %s line %d\n", p, Name(file), line);
        return nullptr;
    }
    Head* h = HeadOf(p);
    // Damage is reported, but the call carries on with the block.
    Check(h, file, line);
    if (size == 0) {
        Release(p);
        return nullptr;
    }
    // The new block exists before the old one goes, so a failure leaves p untouched. Even a shrink
    // therefore moves the data, and old pointers into it become invalid.
    void* q = Allocate(size, file, line);
    if (!q) return nullptr;
    // Copies the smaller size: 100 bytes when growing from 100 to 200, 40 when shrinking to 40.
    std::memcpy(q, p, h->size < size ? h->size : size);
    Release(p);
    return q;
}

void mwFree(void* p, const char* file, int line) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Unlike the C library's free, a null pointer is reported.
    if (!p) {
        Out("MEMWATCH: free of NULL at %s line %d\n", Name(file), line);
        return;
    }
    if (!Live().count(p)) {
        Out("MEMWATCH: free of unknown or freed pointer %p at %s line %d\n", p, Name(file), line);
        return;
    }
    // A damaged block is still released after its report.
    Check(HeadOf(p), file, line);
    Release(p);
}

int mwTestBuffer(const char* file, int line, void* p) {
    if (!mwHostOwns(p)) return 1;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Looked up again because another thread may have released p since mwHostOwns gave up the
    // lock.
    if (!Live().count(p)) return 1;
    return Check(HeadOf(p), file, line) ? 0 : 2;
}

bool mwHostOwns(const void* p) {
    if (!p || s_liveCount.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return Live().count(p) != 0;
}

size_t mwHostSize(const void* p) {
    if (!mwHostOwns(p)) return 0;
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The second lookup covers a release by another thread between the two locks.
    return Live().count(p) ? HeadOf(p)->size : 0;
}
