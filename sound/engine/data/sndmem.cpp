#include "sound/engine/data/sndmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<unsigned int> s_uiMemBlock{0};
// Allocations left before the host's failures start; -1: none fail.
std::atomic<int32_t> s_iAllocationsLeft{-1};
// Allocations and reallocations asked for so far.
std::atomic<uint64_t> s_ullAllocations{0};

// Whether the next allocation may succeed (counts it down when failures are set up).
bool bMayAllocate() {
    s_ullAllocations.fetch_add(1);
    int32_t iLeft = s_iAllocationsLeft.load();
    while (iLeft > 0 && !s_iAllocationsLeft.compare_exchange_weak(iLeft, iLeft - 1)) {
    }
    return iLeft != 0;
}

}  // namespace

void ZorvExt_Memory_SetMemBlock(unsigned int uiBlock) { s_uiMemBlock.store(uiBlock); }
unsigned int ZorvExt_Memory_GetMemBlock() { return s_uiMemBlock.load(); }

namespace ZorvExt {
namespace Memory {

void* Alloc(uint32_t ulSize, uint32_t, const char*, const char*, int) {
    if (!bMayAllocate()) return nullptr;
    return std::malloc(ulSize ? ulSize : 1);
}

void* Realloc(void* pvBlock, uint32_t ulSize, uint32_t, const char*, const char*, int) {
    if (!bMayAllocate()) return nullptr;
    return std::realloc(pvBlock, ulSize ? ulSize : 1);
}

void Free(void* pvBlock, uint32_t, const char*, int) { std::free(pvBlock); }

void MemCopy(void* pvDestination, const void* pvSource, uint32_t ulSize) {
    if (ulSize) std::memcpy(pvDestination, pvSource, ulSize);
}

void MemSet(void* pvDestination, int iValue, uint32_t ulSize) {
    if (ulSize) std::memset(pvDestination, iValue, ulSize);
}

void Uninit() {}

void HostFailAllocationsAfter(int32_t iAllocations) { s_iAllocationsLeft.store(iAllocations < 0 ? -1 : iAllocations); }
uint64_t HostAllocationCount() { return s_ullAllocations.load(); }

}  // namespace Memory
}  // namespace ZorvExt
