/*
 * Runs a heap inside memory supplied by the caller, with its free list and block headers stored in
 * that memory. Creation writes the head and files the remainder as one free region. An allocation
 * picks a region and has Carve cut the chunk out, with leftovers going back through InsertFree; a
 * free takes the chunk bounds from the block's header and also ends in InsertFree, which merges
 * neighbours. Allocation, freeing and the free-size queries run under one recursive mutex shared
 * by all heaps.
 */
#include "sdk/mem/mem.h"

#include <cstring>
#include <mutex>

#include "sdk/os/os.h"

// Layout: the heap head sits at the (32-aligned) start of the region; the rest is split into
// used chunks and free regions. Free regions form an address-ordered list stored in themselves.
// A used chunk carries a 16-byte header right before the address handed out.

namespace {

constexpr u32 kUsedMagic = 0x55444248;  // "UDBH"
// The smallest chunk is a 16-byte header plus 16 usable bytes, so a leftover below this size could
// not serve any request.
constexpr u32 kMinFree = 32;

struct FreeRegion {
    FreeRegion* next;
    u64 size;
};

struct UsedHeader {
    u32 magic;
    u32 size;         // usable bytes (the request rounded up to 16)
    // Either 16 or 32: chunk boundaries are multiples of 16, so a front gap too small to stand
    // alone is 0 or 16 bytes.
    u32 chunkOffset;  // bytes from the chunk start to the payload
    u32 chunkSize;    // whole chunk
};
static_assert(sizeof(UsedHeader) == 16, "header size");

// The alignment must be a power of two. Up(20, 16) computes 35 and clears its low four bits,
// giving 32.
inline uintptr_t Up(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }
inline uintptr_t Down(uintptr_t v, uintptr_t a) { return v & ~(a - 1); }

}  // namespace

struct MEMiHeapHead {
    u32 magic;
    u16 flags;
    u8* start;  // whole region
    u8* end;
    u8* heapStart;  // first byte after the head
    FreeRegion* free;
    std::recursive_mutex* lock;
};

namespace {
constexpr u32 kHeadMagic = 0x45585048;  // "EXPH"
alignas(std::recursive_mutex) unsigned char s_lockStorage[sizeof(std::recursive_mutex)];
std::recursive_mutex* s_lock = nullptr;

// The mutex is built in static storage on the first call and never destroyed, so it stays valid
// while static objects are being torn down.
std::recursive_mutex& Lock() {
    if (!s_lock) s_lock = new (s_lockStorage) std::recursive_mutex;
    return *s_lock;
}

// Walks to the address-ordered position with link on the pointer to be rewritten, so the list head
// needs no special case. Merging on both sides keeps any two free regions from touching.
void InsertFree(MEMiHeapHead* h, u8* at, u64 size) {
    FreeRegion** link = &h->free;
    FreeRegion* prev = nullptr;
    while (*link && reinterpret_cast<u8*>(*link) < at) {
        prev = *link;
        link = &(*link)->next;
    }
    FreeRegion* next = *link;
    // Merge with the following region.
    if (next && at + size == reinterpret_cast<u8*>(next)) {
        // This comes before the merge with prev, so a block that fills the gap between two regions
        // joins all three into one.
        size += next->size;
        next = next->next;
    }
    // Merge with the preceding region.
    if (prev && reinterpret_cast<u8*>(prev) + prev->size == at) {
        prev->size += size;
        prev->next = next;
        return;
    }
    FreeRegion* r = reinterpret_cast<FreeRegion*>(at);
    r->size = size;
    r->next = next;
    *link = r;
}

// Removes [cs, ce) from free region r (which contains it), keeping usable leftovers.
// Returns the chunk bounds actually taken (leftovers too small to stand alone are absorbed).
void Carve(MEMiHeapHead* h, FreeRegion* r, FreeRegion* prev, u8*& cs, u8*& ce) {
    // The bounds and the successor are read first because InsertFree may write a new node over r.
    // For a region 0x1000 to 0x1100, alignment 64 and 32 usable bytes, the payload is 0x1040 and
    // the chunk 0x1030 to 0x1060; 48 bytes in front and 160 behind become free regions.
    u8* rs = reinterpret_cast<u8*>(r);
    u8* re = rs + r->size;
    FreeRegion* next = r->next;
    // r must leave the list before its leftovers go in, or InsertFree would walk over the stale
    // node.
    if (prev) prev->next = next; else h->free = next;
    if (static_cast<u64>(cs - rs) >= kMinFree) InsertFree(h, rs, static_cast<u64>(cs - rs));
    else cs = rs;
    if (static_cast<u64>(re - ce) >= kMinFree) InsertFree(h, ce, static_cast<u64>(re - ce));
    else ce = re;
}

}  // namespace

MEMHeapHandle MEMCreateExpHeapEx(void* start, u32 size, u16 optFlag) {
    if (!start) return nullptr;
    uintptr_t s = Up(reinterpret_cast<uintptr_t>(start), 32);
    uintptr_t e = Down(reinterpret_cast<uintptr_t>(start) + size, 16);
    uintptr_t headEnd = Up(s + sizeof(MEMiHeapHead), 32);
    // The first test keeps the unsigned subtraction from wrapping when the head does not fit.
    if (e <= headEnd || e - headEnd < kMinFree + sizeof(UsedHeader)) return nullptr;
    auto* h = reinterpret_cast<MEMiHeapHead*>(s);
    h->magic = kHeadMagic;
    h->flags = optFlag;
    // The pointer is kept as it was given, before rounding, so that MEMDestroyExpHeap can hand it
    // back to the owner of the memory.
    h->start = static_cast<u8*>(start);
    h->end = reinterpret_cast<u8*>(e);
    h->heapStart = reinterpret_cast<u8*>(headEnd);
    h->free = nullptr;
    h->lock = &Lock();
    InsertFree(h, h->heapStart, e - headEnd);
    return h;
}

void* MEMDestroyExpHeap(MEMHeapHandle heap) {
    if (!heap) return nullptr;
    // Later allocations and frees through this handle now fail the magic check. The memory itself
    // stays with the caller.
    heap->magic = 0;
    return heap->start;
}

void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, u32 size, int alignment) {
    if (!heap || heap->magic != kHeadMagic) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(*heap->lock);
    uintptr_t a = static_cast<uintptr_t>(alignment < 0 ? -alignment : alignment);
    // Rejects alignments that are not powers of two. Zero passes and becomes 16 below.
    if (a & (a - 1)) return nullptr;
    if (a < 16) a = 16;  // every chunk boundary stays 16-aligned
    // A request for 0 bytes still gets a 16-byte block of its own.
    u64 usable = Up(size ? size : 1, 16);
    if (usable > 0xFFFFFFF0ull) return nullptr;

    FreeRegion* best = nullptr;
    FreeRegion* bestPrev = nullptr;
    u8* bestPayload = nullptr;
    FreeRegion* prev = nullptr;
    for (FreeRegion* r = heap->free; r; prev = r, r = r->next) {
        uintptr_t rs = reinterpret_cast<uintptr_t>(r);
        uintptr_t re = rs + r->size;
        if (alignment >= 0) {
            uintptr_t payload = Up(rs + sizeof(UsedHeader), a);
            if (payload + usable <= re) {
                best = r;
                bestPrev = prev;
                bestPayload = reinterpret_cast<u8*>(payload);
                break;  // first fit from the bottom
            }
        } else {
            // Keeps re - usable from wrapping below zero.
            if (re < usable) continue;
            // For a region 0x1000 to 0x1100, 32 bytes and alignment -64, 0x10E0 rounds down to
            // 0x10C0. The list ascends, so the last match is the highest.
            uintptr_t payload = Down(re - usable, a);
            if (payload >= rs + sizeof(UsedHeader)) {
                best = r;  // keep the highest fitting region
                bestPrev = prev;
                bestPayload = reinterpret_cast<u8*>(payload);
            }
        }
    }
    if (!best) return nullptr;
    u8* cs = bestPayload - sizeof(UsedHeader);
    u8* ce = bestPayload + usable;
    // Carve may widen cs and ce. The header is written afterwards, since it can lie on the free
    // node that Carve still has to read.
    Carve(heap, best, bestPrev, cs, ce);
    auto* hdr = reinterpret_cast<UsedHeader*>(bestPayload - sizeof(UsedHeader));
    hdr->magic = kUsedMagic;
    hdr->size = static_cast<u32>(usable);
    hdr->chunkOffset = static_cast<u32>(bestPayload - cs);
    hdr->chunkSize = static_cast<u32>(ce - cs);
    if (heap->flags & MEM_HEAP_OPT_0_CLEAR) std::memset(bestPayload, 0, usable);
    return bestPayload;
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void* memBlock) {
    if (!heap || !memBlock || heap->magic != kHeadMagic) return;
    std::lock_guard<std::recursive_mutex> lock(*heap->lock);
    u8* p = static_cast<u8*>(memBlock);
    // Checked before the header is touched, so the 16 bytes read below lie inside the heap.
    if (p < heap->heapStart + sizeof(UsedHeader) || p >= heap->end) return;
    auto* hdr = reinterpret_cast<UsedHeader*>(p - sizeof(UsedHeader));
    if (hdr->magic != kUsedMagic) return;  // not a live block of this heap: ignored
    u8* cs = p - hdr->chunkOffset;
    // The size is saved and the magic cleared before InsertFree, which may overwrite the header
    // with a list node.
    u64 size = hdr->chunkSize;
    hdr->magic = 0;
    InsertFree(heap, cs, size);
}

u32 MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap) {
    if (!heap) return 0;
    std::lock_guard<std::recursive_mutex> lock(*heap->lock);
    // The sum includes room that headers will take and may be scattered, so one request of this
    // size can fail.
    u64 total = 0;
    for (FreeRegion* r = heap->free; r; r = r->next) total += r->size;
    return static_cast<u32>(total);
}

u32 MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment) {
    if (!heap) return 0;
    std::lock_guard<std::recursive_mutex> lock(*heap->lock);
    uintptr_t a = static_cast<uintptr_t>(alignment < 0 ? -alignment : alignment);
    if (a < 16) a = 16;
    u64 best = 0;
    for (FreeRegion* r = heap->free; r; r = r->next) {
        uintptr_t rs = reinterpret_cast<uintptr_t>(r);
        uintptr_t payload = Up(rs + sizeof(UsedHeader), a);
        uintptr_t re = rs + r->size;
        if (payload < re) {
            // Rounded down because requests are rounded up to 16: a 256-byte region at 0x1000 with
            // alignment 4 gives 240. The sign of the alignment is ignored.
            u64 avail = Down(re - payload, 16);
            if (avail > best) best = avail;
        }
    }
    return static_cast<u32>(best);
}

// Gives the rounded size, so a 20-byte request reports 32. The pointer must have a readable header
// in front of it.
u32 MEMGetSizeForMBlockExpHeap(const void* memBlock) {
    const auto* hdr = reinterpret_cast<const UsedHeader*>(static_cast<const u8*>(memBlock) - sizeof(UsedHeader));
    return hdr->magic == kUsedMagic ? hdr->size : 0;
}

void* MEMGetHeapStartAddress(MEMHeapHandle heap) { return heap ? heap->start : nullptr; }
void* MEMGetHeapEndAddress(MEMHeapHandle heap) { return heap ? heap->end : nullptr; }

// Tests the address range only; free memory and headers inside it count as well.
bool MEMHostExpHeapContains(MEMHeapHandle heap, const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return heap && b >= heap->heapStart && b < heap->end;
}

namespace {
void* AllocatorAlloc(MEMAllocator* allocator, u32 size) {
    return MEMAllocFromExpHeapEx(static_cast<MEMHeapHandle>(allocator->pHeap), size,
                                 static_cast<int>(allocator->heapParam1));
}
void AllocatorFree(MEMAllocator* allocator, void* memBlock) {
    MEMFreeToExpHeap(static_cast<MEMHeapHandle>(allocator->pHeap), memBlock);
}
const MEMAllocatorFunc kExpHeapAllocatorFunc = {AllocatorAlloc, AllocatorFree};
}  // namespace

void MEMInitAllocatorForExpHeap(MEMAllocator* allocator, MEMHeapHandle heap, int alignment) {
    allocator->pFunc = &kExpHeapAllocatorFunc;
    allocator->pHeap = heap;
    // A negative alignment survives the round trip through u32, so such an allocator still takes
    // blocks from the top. The heap must outlive the allocator.
    allocator->heapParam1 = static_cast<u32>(alignment);
    allocator->heapParam2 = 0;
}

void* MEMAllocFromAllocator(MEMAllocator* allocator, u32 size) {
    return allocator->pFunc->pfAlloc(allocator, size);
}

void MEMFreeToAllocator(MEMAllocator* allocator, void* memBlock) { allocator->pFunc->pfFree(allocator, memBlock); }
