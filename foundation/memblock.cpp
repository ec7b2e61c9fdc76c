// Stand-in until the memory-block system is built: no block is ever selected, so the game's
// allocations go to the operating-system heap.
#include "foundation/memblock.h"

#include <cstdlib>

bool MEMSys_bInitialized() { return false; }
void MEMSys_ForceSuperBlock(int) {}
void MemBlockInitializeSystem() {}
int MemBlockInit(int, int, const char*, TMemAllocPolicies, void* (*)(int)) { return 1; }
void MemBlockEnd(int, void* (*)(void*)) {}
void MemBlockReset(int) {}
unsigned int MemBlockFree(int) { return 0; }
void MemBlockSet(int) {}
int MemBlockGet() { return -1; }
void MemBlockPush() {}
void MemBlockPop() {}
int MemGetPointerBlock(const void*) { return -1; }
void* pAllocation(int, const char*, int) { return nullptr; }
void* pAlignAlloc(int, int) { return nullptr; }
void* pRealloc(void*, int) { return nullptr; }
void vFreeing(void*) {}
