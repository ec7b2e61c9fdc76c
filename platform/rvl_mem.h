// Memory globals of the console layer, filled by the game's memory-initialisation callback.
#pragma once
#include "sdk/mem/mem.h"
#include "sdk/os/os.h"

typedef void* (*TNewDeleteCallback)(int bFree, int iSize, void* pvMem);

class RVL_Mem {
public:
    static void CPPInit();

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

// The game's memory layout, called once by the console set-up with (-1, -1, null).
typedef void (*TMemInitializationCallback)(int, int, void*);
extern TMemInitializationCallback g_pfMemInitializationCallback;
