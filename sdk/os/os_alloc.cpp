#include "sdk/os/os_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if FC_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "sdk/os/os.h"

// ---- Arenas ----------------------------------------------------------------------------------

namespace {

struct Bank {
    u8* start = nullptr;
    u8* end = nullptr;
    void* lo = nullptr;
    void* hi = nullptr;
};
Bank s_banks[2];

constexpr size_t kPage = 4096;

// A bank is mapped with a page on each side that faults when touched, so that a run off either end
// of console memory stops where it happens. Fresh pages read as zero, as the console's do at boot.
u8* MapBank(size_t size) {
    void* base = mmap(nullptr, size + 2 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    u8* mem = static_cast<u8*>(base) + kPage;
    if (mprotect(mem, size, PROT_READ | PROT_WRITE) != 0) {
        munmap(base, size + 2 * kPage);
        return nullptr;
    }
    return mem;
}

// Calls run(begin, end) for each run of pages in [first, last) (page-aligned) that the process has
// touched: in memory or swapped out. A page never touched reads as zero. False when the kernel's
// page map cannot be read; runs reported before that stand.
template <class Run>
bool ForPagesInUse(u8* first, u8* last, Run run) {
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    constexpr u64 kInUse = (1ull << 63) | (1ull << 62);  // present, swapped
    u64 entries[512];
    u8* runStart = nullptr;
    bool ok = true;
    for (u8* page = first; page < last && ok;) {
        const size_t count = std::min<size_t>(512, static_cast<size_t>(last - page) / kPage);
        if (count == 0) break;  // less than a page left
        const off_t offset = static_cast<off_t>(reinterpret_cast<uintptr_t>(page) / kPage * sizeof(u64));
        const ssize_t want = static_cast<ssize_t>(count * sizeof(u64));
        if (pread(fd, entries, static_cast<size_t>(want), offset) != want) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < count; ++i, page += kPage) {
            if (entries[i] & kInUse) {
                if (!runStart) runStart = page;
            } else if (runStart) {
                run(runStart, page);
                runStart = nullptr;
            }
        }
    }
    if (ok && runStart) run(runStart, last);
    close(fd);
    return ok;
}

#if FC_ASAN
// Game objects in console memory hold host strings and vectors, so the leak checker scans the banks
// as roots. Scanning all of them at exit faults in every page the run never touched, most of a
// short run's time; at exit only the pages in use stay registered (the others hold zeroes). The
// checker reads the process's memory map once per root, so the runs in use are joined across their
// shortest gaps down to a few roots.
void KeepTouchedPagesAsRoots() {
    constexpr size_t kMaxRoots = 8;
    for (const Bank& bank : s_banks) {
        std::vector<std::pair<u8*, u8*>> runs;
        if (!ForPagesInUse(bank.start, bank.end, [&](u8* b, u8* e) { runs.emplace_back(b, e); })) continue;
        if (runs.size() > kMaxRoots) {
            std::vector<size_t> gaps;
            for (size_t i = 1; i < runs.size(); ++i) gaps.push_back(static_cast<size_t>(runs[i].first - runs[i - 1].second));
            // Joining the (runs - kMaxRoots) shortest gaps leaves kMaxRoots runs.
            const size_t k = runs.size() - kMaxRoots - 1;
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(k), gaps.end());
            const size_t joinUpTo = gaps[k];
            std::vector<std::pair<u8*, u8*>> joined{runs.front()};
            for (size_t i = 1; i < runs.size(); ++i) {
                if (static_cast<size_t>(runs[i].first - joined.back().second) <= joinUpTo)
                    joined.back().second = runs[i].second;
                else
                    joined.push_back(runs[i]);
            }
            runs.swap(joined);
        }
        __lsan_unregister_root_region(bank.start, static_cast<size_t>(bank.end - bank.start));
        for (const auto& r : runs) __lsan_register_root_region(r.first, static_cast<size_t>(r.second - r.first));
    }
}
#endif

void EnsureBanks() {
    if (s_banks[0].start) return;
    const u32 sizes[2] = {OS_MEM1_SIZE, OS_MEM2_SIZE};
    for (int i = 0; i < 2; ++i) {
        u8* mem = MapBank(sizes[i]);
        if (!mem) {
            std::fprintf(stderr, "fitcoach: cannot reserve %u bytes of host memory\n", sizes[i]);
            std::exit(OS_EXIT_HOST_ERROR);
        }
#if FC_ASAN
        __lsan_register_root_region(mem, sizes[i]);
#endif
        s_banks[i].start = mem;
        s_banks[i].end = mem + sizes[i];
        // Leave a little room at the bottom as the console does for its own globals.
        s_banks[i].lo = mem + 0x100;
        s_banks[i].hi = mem + sizes[i];
    }
#if FC_ASAN
    // Runs before the leak check, whose own exit handler the sanitizer registered first.
    std::atexit(KeepTouchedPagesAsRoots);
#endif
}

}  // namespace

void* OSGetMEM1ArenaLo() { EnsureBanks(); return s_banks[0].lo; }
void* OSGetMEM1ArenaHi() { EnsureBanks(); return s_banks[0].hi; }
void* OSGetMEM2ArenaLo() { EnsureBanks(); return s_banks[1].lo; }
void* OSGetMEM2ArenaHi() { EnsureBanks(); return s_banks[1].hi; }
void OSSetMEM1ArenaLo(void* p) { EnsureBanks(); s_banks[0].lo = p; }
void OSSetMEM1ArenaHi(void* p) { EnsureBanks(); s_banks[0].hi = p; }
void OSSetMEM2ArenaLo(void* p) { EnsureBanks(); s_banks[1].lo = p; }
void OSSetMEM2ArenaHi(void* p) { EnsureBanks(); s_banks[1].hi = p; }
void* OSGetArenaLo() { return OSGetMEM1ArenaLo(); }
void* OSGetArenaHi() { return OSGetMEM1ArenaHi(); }
void OSSetArenaLo(void* p) { OSSetMEM1ArenaLo(p); }
void OSSetArenaHi(void* p) { OSSetMEM1ArenaHi(p); }

bool OSHostIsArenaAddress(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    for (const Bank& bank : s_banks)
        if (bank.start && b >= bank.start && b < bank.end) return true;
    return false;
}

u32 OSCachedToPhysical(const void* p) {
    EnsureBanks();
    const u8* b = static_cast<const u8*>(p);
    const u32 bases[2] = {0, OS_HOST_MEM2_PHYSICAL};
    for (int i = 0; i < 2; ++i)
        if (b >= s_banks[i].start && b < s_banks[i].end) return bases[i] + static_cast<u32>(b - s_banks[i].start);
    return OS_HOST_NO_PHYSICAL;
}

void* OSPhysicalToCached(u32 physical) {
    EnsureBanks();
    if (physical < OS_MEM1_SIZE) return s_banks[0].start + physical;
    if (physical >= OS_HOST_MEM2_PHYSICAL && physical - OS_HOST_MEM2_PHYSICAL < OS_MEM2_SIZE)
        return s_banks[1].start + (physical - OS_HOST_MEM2_PHYSICAL);
    return nullptr;
}

void OSHostZeroMemory(void* p, size_t n) {
    // Below this a plain fill costs less than asking the kernel.
    constexpr size_t kZeroByPageMap = 256 * 1024;
    u8* const begin = static_cast<u8*>(p);
    u8* const end = begin + n;
    bool inBank = false;
    for (const Bank& bank : s_banks)
        if (bank.start && begin >= bank.start && end <= bank.end) inBank = true;
    if (!inBank || n < kZeroByPageMap) {
        std::memset(p, 0, n);
        return;
    }
    // Only the pages in use are filled, so that resetting a large block does not bring in the pages
    // it never used.
    u8* const first = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(begin) + kPage - 1) & ~(kPage - 1));
    u8* const last = reinterpret_cast<u8*>(reinterpret_cast<uintptr_t>(end) & ~(kPage - 1));
    std::memset(begin, 0, static_cast<size_t>(first - begin));
    std::memset(last, 0, static_cast<size_t>(end - last));
    if (!ForPagesInUse(first, last, [](u8* b, u8* e) { std::memset(b, 0, static_cast<size_t>(e - b)); }))
        std::memset(first, 0, static_cast<size_t>(last - first));
}

u8* OSHostBankStart(int bank) { EnsureBanks(); return s_banks[bank & 1].start; }
u8* OSHostBankEnd(int bank) { EnsureBanks(); return s_banks[bank & 1].end; }

// ---- Simple heap allocator ---------------------------------------------------------------------
// Each heap keeps an address-ordered list of chunks. A chunk starts with a 32-byte header so
// that the memory handed out stays 32-byte aligned.

namespace {

struct Chunk {
    Chunk* next;
    Chunk* prev;
    u32 size;  // whole chunk, header included
    u32 used;
    u8 pad[32 - 2 * sizeof(void*) - 8];
};
static_assert(sizeof(Chunk) == 32, "chunk header must keep 32-byte alignment");

// A heap handle is the heap's slot and, above its low eight bits, how many heaps the slot held
// before: the first heap of a slot has the slot's number, and a destroyed heap's handle never names
// the heap made after it in the same slot.
struct HeapDesc {
    u8* start;
    u8* end;
    Chunk* first;
    bool live;
    u32 serial;  // the heaps the slot held before its current or next one
};

constexpr int kHeapSlotBits = 8;
constexpr int kMaxHeapSlots = 1 << kHeapSlotBits;
constexpr u32 kMaxHeapSerial = 0x7FFFFF;

HeapDesc* s_heaps = nullptr;
int s_maxHeaps = 0;

}  // namespace

volatile OSHeapHandle __OSCurrHeap = -1;

void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps) {
    s_heaps = static_cast<HeapDesc*>(arenaStart);
    s_maxHeaps = maxHeaps < kMaxHeapSlots ? maxHeaps : kMaxHeapSlots;
    for (int i = 0; i < maxHeaps; ++i) s_heaps[i] = HeapDesc{nullptr, nullptr, nullptr, false, 0};
    __OSCurrHeap = -1;
    return reinterpret_cast<void*>(OSRoundUp32B(static_cast<u8*>(arenaStart) + maxHeaps * sizeof(HeapDesc)));
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    u8* s = reinterpret_cast<u8*>(OSRoundUp32B(start));
    u8* e = reinterpret_cast<u8*>(OSRoundDown32B(end));
    if (!s_heaps || e <= s || static_cast<size_t>(e - s) < 2 * sizeof(Chunk)) return -1;
    for (int i = 0; i < s_maxHeaps; ++i) {
        if (s_heaps[i].live) continue;
        Chunk* c = reinterpret_cast<Chunk*>(s);
        c->next = c->prev = nullptr;
        c->size = static_cast<u32>(e - s);
        c->used = 0;
        const u32 serial = s_heaps[i].serial;
        s_heaps[i] = HeapDesc{s, e, c, true, serial};
        return static_cast<OSHeapHandle>(serial << kHeapSlotBits | static_cast<u32>(i));
    }
    return -1;
}

static HeapDesc* HeapOf(OSHeapHandle heap) {
    const int slot = heap & (kMaxHeapSlots - 1);
    if (!s_heaps || heap < 0 || slot >= s_maxHeaps) return nullptr;
    HeapDesc& h = s_heaps[slot];
    return h.live && h.serial == static_cast<u32>(heap) >> kHeapSlotBits ? &h : nullptr;
}

// The live heap of a handle; -1 is none, any other handle without a heap is reported.
static HeapDesc* LiveHeap(OSHeapHandle heap, const char* call) {
    HeapDesc* h = HeapOf(heap);
    if (!h && heap != -1) OSReport("%s: %d is not the handle of a live heap; nothing done\n", call, heap);
    return h;
}

void OSDestroyHeap(OSHeapHandle heap) {
    HeapDesc* h = LiveHeap(heap, "OSDestroyHeap");
    if (!h) return;
    h->live = false;
    h->serial = h->serial == kMaxHeapSerial ? 0 : h->serial + 1;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
    OSHeapHandle old = __OSCurrHeap;
    __OSCurrHeap = heap;
    return old;
}

void* OSAllocFromHeap(OSHeapHandle heap, u32 size) {
    HeapDesc* h = LiveHeap(heap, "OSAllocFromHeap");
    if (!h) return nullptr;
    u64 need = (static_cast<u64>(size) + sizeof(Chunk) + 31u) & ~31ull;
    if (need > 0xFFFFFFFFull) return nullptr;
    for (Chunk* c = h->first; c; c = c->next) {
        if (c->used || c->size < need) continue;
        if (c->size - need >= 2 * sizeof(Chunk)) {
            Chunk* rest = reinterpret_cast<Chunk*>(reinterpret_cast<u8*>(c) + need);
            rest->size = c->size - static_cast<u32>(need);
            rest->used = 0;
            rest->prev = c;
            rest->next = c->next;
            if (c->next) c->next->prev = rest;
            c->next = rest;
            c->size = static_cast<u32>(need);
        }
        c->used = 1;
        return reinterpret_cast<u8*>(c) + sizeof(Chunk);
    }
    return nullptr;
}

void OSFreeToHeap(OSHeapHandle heap, void* ptr) {
    HeapDesc* h = LiveHeap(heap, "OSFreeToHeap");
    if (!h || !ptr) return;
    u8* p = static_cast<u8*>(ptr);
    if (p < h->start + sizeof(Chunk) || p >= h->end) return;
    Chunk* c = reinterpret_cast<Chunk*>(p - sizeof(Chunk));
    // Only a live chunk of this heap is released; anything else is ignored.
    bool found = false;
    for (Chunk* it = h->first; it; it = it->next)
        if (it == c) { found = true; break; }
    if (!found || !c->used) return;
    c->used = 0;
    if (c->next && !c->next->used) {
        Chunk* n = c->next;
        c->size += n->size;
        c->next = n->next;
        if (n->next) n->next->prev = c;
    }
    if (c->prev && !c->prev->used) {
        Chunk* pr = c->prev;
        pr->size += c->size;
        pr->next = c->next;
        if (c->next) c->next->prev = pr;
    }
}

long OSCheckHeap(OSHeapHandle heap) {
    HeapDesc* h = LiveHeap(heap, "OSCheckHeap");
    if (!h) return -1;
    long best = 0;
    for (Chunk* c = h->first; c; c = c->next)
        if (!c->used && static_cast<long>(c->size - sizeof(Chunk)) > best) best = c->size - sizeof(Chunk);
    return best;
}

bool OSHostHeapContains(OSHeapHandle heap, const void* ptr) {
    HeapDesc* h = HeapOf(heap);
    const u8* p = static_cast<const u8*>(ptr);
    return h && p >= h->start && p < h->end;
}

void OSHostResetArenas() {
    EnsureBanks();
    for (Bank& b : s_banks) {
        b.lo = b.start + 0x100;
        b.hi = b.end;
    }
    s_heaps = nullptr;
    s_maxHeaps = 0;
    __OSCurrHeap = -1;
}
