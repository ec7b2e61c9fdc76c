// The sound engine's heap: every record, tool, buffer and string of the engine comes from here.
//
// The hooks take memory from the C runtime heap, never from the game's memory blocks, so the
// engine's objects survive the phase changes that end those blocks, and the engine's own threads
// may allocate while the game thread changes its current block. The heap's alignment (16 bytes)
// covers the 4 and 8 the engine asks for; the alignment, tag and caller arguments are not used.
#pragma once

#include <cstdint>
#include <new>

// Records the memory block of the phase's sound data; the hooks do not use it.
void ZorvExt_Memory_SetMemBlock(unsigned int uiBlock);
unsigned int ZorvExt_Memory_GetMemBlock();

namespace ZorvExt {
namespace Memory {

// Null when the heap has no room (also for a failure the host set up, below).
void* Alloc(uint32_t ulSize, uint32_t ulAlignment = 4, const char* szTag = "_NO_TAG_", const char* szFile = "sndmem.h",
            int iLine = 0);
// Null when the heap has no room; the block is then kept as it was.
void* Realloc(void* pvBlock, uint32_t ulSize, uint32_t ulAlignment = 4, const char* szTag = "_NO_TAG_",
              const char* szFile = "sndmem.h", int iLine = 0);
// Nothing for null.
void Free(void* pvBlock, uint32_t ulAlignment = 4, const char* szFile = "sndmem.h", int iLine = 0);
void MemCopy(void* pvDestination, const void* pvSource, uint32_t ulSize);
void MemSet(void* pvDestination, int iValue, uint32_t ulSize);
// Engine shutdown: nothing to do.
void Uninit();

template <typename T>
T Max(T a, T b) {
    return a < b ? b : a;
}
// The alignment the engine asks for its arrays.
template <typename T>
constexpr uint32_t AlignOf() {
    return 4;
}

// Host (tests): the next `iAllocations` allocations and reallocations succeed and every later one
// fails, as on an exhausted heap; -1 lets them all succeed again.
void HostFailAllocationsAfter(int32_t iAllocations);
// Host (tests): the allocations and reallocations asked for since the program started.
uint64_t HostAllocationCount();

// Makes an engine object in engine-heap memory; null when there is no room.
template <typename T, typename... Args>
T* New(Args&&... args) {
    void* pv = Alloc(sizeof(T), alignof(T));
    return pv ? new (pv) T(static_cast<Args&&>(args)...) : nullptr;
}
// Ends and frees an object made by New; nothing for null.
template <typename T>
void Delete(T* p) {
    if (!p) return;
    p->~T();
    Free(p);
}

}  // namespace Memory
}  // namespace ZorvExt
