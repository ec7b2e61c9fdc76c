// Memory blocks: numbered, named slices of the two super blocks, each managed by an
// allocation policy. Every allocation of the game goes to the current block; every release goes
// to the block that owns the pointer. A phase frees its data by ending its blocks.
#pragma once

#include "sdk/mem/mem.h"

class MEM_Block;
class MEM_Block_LIFO;
class MEM_Block_LIST_FF;
class MEM_Block_LIST_BF;
class MEM_Block_MW;

enum TMemAllocPolicies {
    MEM_POLICY_LIFO = 1,
    MEM_POLICY_LIST_FF = 2,
    MEM_POLICY_LIST_BF = 3,
    MEM_POLICY_MW = 4,
};

constexpr int MEM_BLOCK_COUNT = 33;
constexpr int MEMSYS_SUPERBLOCK_COUNT = 2;
constexpr int MEMSYS_MAX_BLOCKS = 32;

// ---- Super blocks ---------------------------------------------------------------------------
// Super block 0 takes almost all of expanded heap 0 (MEM1), super block 1 of heap 1 (MEM2), once.
// Blocks are carved from them in steps of 4096 bytes.

struct MEMSys_TBlockRecord {
    unsigned int uiSize;         // a multiple of 4096
    unsigned char* pucAddress;
    unsigned int uiOffset;       // from the super block's start
    unsigned char ucFree;        // 1 = free
};

// Capacity in bytes: the heap's size less 64 KB, less what aligning the start took.
extern int MEMSys_aiMAXMEM[MEMSYS_SUPERBLOCK_COUNT];
// What the heap handed out, and its start rounded up to 4096 bytes.
extern unsigned char* MEMSys_gapucSuperBlockBase[MEMSYS_SUPERBLOCK_COUNT];
extern unsigned char* MEMSys_gapucSuperBlock[MEMSYS_SUPERBLOCK_COUNT];
// Bytes carved, and records in use (one past the highest live record).
extern unsigned int MEMSys_gauiSuperBlockPointer[MEMSYS_SUPERBLOCK_COUNT];
extern unsigned int MEMSys_gauiLastBlock[MEMSYS_SUPERBLOCK_COUNT];
extern MEMSys_TBlockRecord MEMSys_gapBlock[MEMSYS_SUPERBLOCK_COUNT][MEMSYS_MAX_BLOCKS];
// The super block the next carving must use; -1: the carving chooses.
extern int MEMSys_giForceSuperBlock;

// Where the super blocks come from: the heap of a memory (0 MEM1, 1 MEM2) and its allocator,
// null when that memory has none. The console layer installs its heaps when it starts; the first
// call lays out the memory when that is not done yet.
struct MEMSys_THeap {
    MEMHeapHandle hHeap;
    MEMAllocator* poAllocator;
};
typedef MEMSys_THeap (*TMEMSysHeapSource)(int iMemory);
void MEMSys_SetHeapSource(TMEMSysHeapSource pfSource);

bool MEMSys_bInitialized();
// Takes both super blocks from the heap source (none without a source: every carving fails).
void MEMSys_Init();
void* MEMSys_pAllocBlock(int iSize);
// Returns a carved block; an address no record holds is ignored.
void MEMSys_FreeBlock(void* pvAddress);
void MEMSys_ForceSuperBlock(int iIndex);

// ---- Blocks ---------------------------------------------------------------------------------------

extern MEM_Block* gpoMB[MEM_BLOCK_COUNT];
extern MEM_Block_LIFO* goMB_LIFO;
extern MEM_Block_LIST_FF* goMB_LIST_FF;
extern MEM_Block_LIST_BF* goMB_LIST_BF;
extern MEM_Block_MW* goMB_MW;
extern int giMemoryBlockIdx;
extern int giMEMALIGNMENT;
constexpr int MEM_BLOCK_STACK_DEPTH = 256;
extern int giMemBlockIdxStack[MEM_BLOCK_STACK_DEPTH];
extern int giMemBlockIdxStackIdx;
extern bool gbMemorySysIntialized;
extern char gszBlockIdxName[128];

void MemBlockInitializeSystem();
// The policy's Init result; 0 when no memory was obtained or the slot is already in use.
int MemBlockInit(int iIndex, int iSize, const char* szName, TMemAllocPolicies ePolicy, void* (*pfAllocator)(int));
void MemBlockEnd(int iIndex, void* (*pfRelease)(void*));
void MemBlockReset(int iIndex);
unsigned int MemBlockFree(int iIndex);
void MemBlockSet(int iIndex);
int MemBlockGet();
void MemBlockPush();
void MemBlockPop();
// The lowest slot whose block holds p, or -1.
int MemGetPointerBlock(const void* p);
// The display name of a slot's block (also left in gszBlockIdxName).
const char* MemBlockName(int iIndex);

// Makes a block current until the end of the scope (MemBlockPush, MemBlockSet, then MemBlockPop).
class CMemBlockScope {
public:
    explicit CMemBlockScope(int iBlock) {
        MemBlockPush();
        MemBlockSet(iBlock);
    }
    ~CMemBlockScope() { MemBlockPop(); }
    CMemBlockScope(const CMemBlockScope&) = delete;
    CMemBlockScope& operator=(const CMemBlockScope&) = delete;
};

void* pAllocation(int iSize, const char* szFile, int iLine);
void* pAlignAlloc(int iAlignment, int iSize);
void* pRealloc(void* p, int iSize);
void vFreeing(void* p);
// For sizes that outside data decide: as pAllocation and pRealloc, but a block without room gives
// null without the out-of-memory report, and the caller refuses the data. An alignment of 0 is
// the usual one (as pAllocation), any other power of two from 4 that one (as pAlignAlloc). A
// failed pTryRealloc frees p.
void* pTryAllocation(int iSize, int iAlignment = 0);
void* pTryRealloc(void* p, int iSize);

// Usage reports through the debug text; an index of -1 reports every block in use.
void MemPrintFree(int iIndex);
void MemPrintUsed(int iIndex);
void MemPrintAbsMaxUsed(int iIndex);

// ---- Host (tests and benchmarks) -------------------------------------------------------------------
// Forgets every block and both super blocks (their memory stays with the heaps).
void MemBlockHostReset();
void MEMSys_HostReset();
// For programs without the game's start-up: resets the block system and the arenas, then lays out
// expanded heaps of the given sizes at the bottom of MEM1 and MEM2 and takes the super blocks
// from them.
void MemBlockHostUseHeaps(unsigned int uiMem1Bytes, unsigned int uiMem2Bytes);
// The heap of a memory that MemBlockHostUseHeaps laid out.
MEMHeapHandle MemBlockHostHeap(int iMemory);
