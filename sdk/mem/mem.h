// Host implementation of the console's expanded heaps and their allocator objects.
#pragma once
#include "sdk/os/types.h"

struct MEMiHeapHead;
typedef MEMiHeapHead* MEMHeapHandle;
#define MEM_HEAP_INVALID_HANDLE nullptr

constexpr u16 MEM_HEAP_OPT_0_CLEAR = 1;
constexpr u16 MEM_HEAP_OPT_DEBUG_FILL = 2;
constexpr u16 MEM_HEAP_OPT_THREAD_SAFE = 4;

// Creates an expanded heap whose bookkeeping lives at the start of [start, start + size).
// Returns null when the region is too small.
MEMHeapHandle MEMCreateExpHeapEx(void* start, u32 size, u16 optFlag);
inline MEMHeapHandle MEMCreateExpHeap(void* start, u32 size) { return MEMCreateExpHeapEx(start, size, 0); }
void* MEMDestroyExpHeap(MEMHeapHandle heap);
// A positive alignment allocates from the bottom of the heap, a negative one from the top.
void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, u32 size, int alignment);
inline void* MEMAllocFromExpHeap(MEMHeapHandle heap, u32 size) { return MEMAllocFromExpHeapEx(heap, size, 4); }
void MEMFreeToExpHeap(MEMHeapHandle heap, void* memBlock);
u32 MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);
u32 MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment);
inline u32 MEMGetAllocatableSizeForExpHeap(MEMHeapHandle heap) { return MEMGetAllocatableSizeForExpHeapEx(heap, 4); }
u32 MEMGetSizeForMBlockExpHeap(const void* memBlock);
// Start and end of the heap's whole region (bookkeeping included).
void* MEMGetHeapStartAddress(MEMHeapHandle heap);
void* MEMGetHeapEndAddress(MEMHeapHandle heap);
bool MEMHostExpHeapContains(MEMHeapHandle heap, const void* p);

struct MEMAllocator;
struct MEMAllocatorFunc {
    void* (*pfAlloc)(MEMAllocator* allocator, u32 size);
    void (*pfFree)(MEMAllocator* allocator, void* memBlock);
};
struct MEMAllocator {
    const MEMAllocatorFunc* pFunc;
    void* pHeap;
    u32 heapParam1;
    u32 heapParam2;
};
void MEMInitAllocatorForExpHeap(MEMAllocator* allocator, MEMHeapHandle heap, int alignment);
void* MEMAllocFromAllocator(MEMAllocator* allocator, u32 size);
void MEMFreeToAllocator(MEMAllocator* allocator, void* memBlock);
