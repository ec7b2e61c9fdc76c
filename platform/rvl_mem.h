// Memory globals of the console layer, filled by the game's memory-initialisation callback.
#pragma once
#include "sdk/mem/mem.h"
#include "sdk/os/os.h"

typedef void* (*TNewDeleteCallback)(int bFree, int iSize, void* pvMem);

class RVL_Mem {
public:
    // Runs the console set-up once unless the memory layout exists, and marks it existing. Also
    // hands the memory-block system its heaps (expanded heaps 0 and 1).
    static void CPPInit();
    static void InstallBlockHeaps();

    static unsigned char s_bMemInitialized;
    static void* s_a2pvArenaLo[2];
    static void* s_a2pvArenaHi[2];
    static OSHeapHandle s_hTheHeap;
    static OSHeapHandle s_a10hHeap[10];
    static void* s_a10pvHeapDown[10];
    static void* s_a10pvHeapUp[10];
    static MEMHeapHandle s_a10mhMEMHeap[10];
    static void* s_a10mhMEMHeapStartingAddr[10];
    static unsigned int s_a10mhMEMHeapSize[10];
    static MEMAllocator s_a10maMEMAllocator[10];
    static int s_iCurrentAllocatorIdx;
    static TNewDeleteCallback s_pvNewCallback;
    static TNewDeleteCallback s_pvDeleteCallback;
};

// The game's memory layout, called once by the console set-up with (-1, -1, null). Start-up sets
// it before the set-up runs; without one the set-up stops the console with a message.
typedef void (*TMemInitializationCallback)(int, int, void*);
extern TMemInitializationCallback g_pfMemInitializationCallback;
