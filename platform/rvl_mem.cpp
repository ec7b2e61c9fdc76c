/*
 * Defines the memory globals of the console layer and gives the memory-block system a heap lookup
 * that runs the console set-up before it reads a handle.
 */
#include "platform/rvl_mem.h"

#include "foundation/memblock.h"
#include "platform/rvl_system.h"

unsigned char RVL_Mem::s_bMemInitialized = 0;
void* RVL_Mem::s_a2pvArenaLo[2] = {nullptr, nullptr};
void* RVL_Mem::s_a2pvArenaHi[2] = {nullptr, nullptr};
OSHeapHandle RVL_Mem::s_hTheHeap = -1;
OSHeapHandle RVL_Mem::s_a10hHeap[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
void* RVL_Mem::s_a10pvHeapDown[10] = {};
void* RVL_Mem::s_a10pvHeapUp[10] = {};
MEMHeapHandle RVL_Mem::s_a10mhMEMHeap[10] = {};
void* RVL_Mem::s_a10mhMEMHeapStartingAddr[10] = {};
unsigned int RVL_Mem::s_a10mhMEMHeapSize[10] = {};
MEMAllocator RVL_Mem::s_a10maMEMAllocator[10] = {};
int RVL_Mem::s_iCurrentAllocatorIdx = -1;
TNewDeleteCallback RVL_Mem::s_pvNewCallback = nullptr;
TNewDeleteCallback RVL_Mem::s_pvDeleteCallback = nullptr;

TMemInitializationCallback g_pfMemInitializationCallback = nullptr;

namespace {
MEMSys_THeap BlockHeap(int k) {
    RVL_Mem::CPPInit();
    // A heap whose handle is still null gets a null allocator too, so the two are either both
    // usable or both absent. k indexes arrays of ten entries and must be 0 to 9.
    return {RVL_Mem::s_a10mhMEMHeap[k], RVL_Mem::s_a10mhMEMHeap[k] ? &RVL_Mem::s_a10maMEMAllocator[k] : nullptr};
}
}  // namespace

void RVL_Mem::InstallBlockHeaps() { MEMSys_SetHeapSource(BlockHeap); }

void RVL_Mem::CPPInit() {
    InstallBlockHeaps();
    if (s_bMemInitialized) return;
    RVL_System::InitConsole();
    s_bMemInitialized = 1;
}
