// Host implementation of the console operating system: the two memory arenas, the simple heap allocator and the cache calls.
#pragma once
#include "sdk/os/types.h"

// ---- Memory arenas -------------------------------------------------------------------
// Sizes of the two memory banks. They are allocated once, at the first arena query.
constexpr u32 OS_MEM1_SIZE = 24u * 1024u * 1024u;
constexpr u32 OS_MEM2_SIZE = 64u * 1024u * 1024u;

void* OSGetMEM1ArenaLo();
void* OSGetMEM1ArenaHi();
void* OSGetMEM2ArenaLo();
void* OSGetMEM2ArenaHi();
void OSSetMEM1ArenaLo(void* p);
void OSSetMEM1ArenaHi(void* p);
void OSSetMEM2ArenaLo(void* p);
void OSSetMEM2ArenaHi(void* p);
void* OSGetArenaLo();  // MEM1
void* OSGetArenaHi();
void OSSetArenaLo(void* p);
void OSSetArenaHi(void* p);

// True when p lies in one of the two banks.
bool OSHostIsArenaAddress(const void* p);
// Start and end of bank 0 (MEM1) or 1 (MEM2).
u8* OSHostBankStart(int bank);
u8* OSHostBankEnd(int bank);
// Physical addresses, as the console's devices (the audio mixer) take them: bank 0 from 0, bank 1
// from 0x10000000. A pointer outside both banks has none (OS_HOST_NO_PHYSICAL), and so has a
// physical address outside them (null).
constexpr u32 OS_HOST_MEM2_PHYSICAL = 0x10000000u;
constexpr u32 OS_HOST_NO_PHYSICAL = 0xFFFFFFFFu;
u32 OSCachedToPhysical(const void* p);
void* OSPhysicalToCached(u32 physical);
// Fills [p, p + n) with zeroes; pages of a bank never touched are left as they are (they read as
// zero), so that clearing a large block does not bring them into memory.
void OSHostZeroMemory(void* p, size_t n);
// Puts the arenas back to their initial bounds and forgets every heap (tests only).
void OSHostResetArenas();

#define OSRoundUp32B(x) ((((uintptr_t)(x)) + 31u) & ~(uintptr_t)31u)
#define OSRoundDown32B(x) (((uintptr_t)(x)) & ~(uintptr_t)31u)

// ---- Simple heap allocator -------------------------------------------------------------
typedef int OSHeapHandle;
extern volatile OSHeapHandle __OSCurrHeap;

// Initialises the allocator over [lo, hi) for up to maxHeaps heaps; returns the new arena low
// (past the heap descriptors, which live at the start of the range).
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
// Creates a heap over [start, end); returns its handle or -1. A destroyed heap's handle names no
// heap after (not the one made next in its place): the calls report it and do nothing.
OSHeapHandle OSCreateHeap(void* start, void* end);
void OSDestroyHeap(OSHeapHandle heap);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
// Returns null when the heap cannot satisfy the request. Blocks are 32-byte aligned.
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);
// Bytes still allocatable in the largest free chunk of a heap.
long OSCheckHeap(OSHeapHandle heap);
// True when ptr lies inside the given heap's range.
bool OSHostHeapContains(OSHeapHandle heap, const void* ptr);
#define OSAlloc(sz) OSAllocFromHeap(__OSCurrHeap, (sz))
#define OSFree(p) OSFreeToHeap(__OSCurrHeap, (p))

// ---- Caches ---------------------------------------------------------------------------------
inline void DCFlushRange(void*, u32) {}
inline void DCStoreRange(void*, u32) {}
inline void DCInvalidateRange(void*, u32) {}
inline void DCFlushRangeNoSync(void*, u32) {}
inline void DCStoreRangeNoSync(void*, u32) {}
inline void ICInvalidateRange(void*, u32) {}
inline void PPCSync() {}
