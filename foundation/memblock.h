// Memory blocks: numbered, named slices of the two super blocks, each managed by an
// allocation policy. Every allocation of the game goes to the current block.
#pragma once

enum TMemAllocPolicies {
    MEM_POLICY_LIFO = 1,
    MEM_POLICY_LIST_FF = 2,
    MEM_POLICY_LIST_BF = 3,
    MEM_POLICY_MW = 4,
};

constexpr int MEM_BLOCK_COUNT = 33;

bool MEMSys_bInitialized();
void MEMSys_ForceSuperBlock(int iIndex);

void MemBlockInitializeSystem();
int MemBlockInit(int iIndex, int iSize, const char* szName, TMemAllocPolicies ePolicy, void* (*pfAllocator)(int));
void MemBlockEnd(int iIndex, void* (*pfRelease)(void*));
void MemBlockReset(int iIndex);
unsigned int MemBlockFree(int iIndex);
void MemBlockSet(int iIndex);
int MemBlockGet();
void MemBlockPush();
void MemBlockPop();
int MemGetPointerBlock(const void* p);

void* pAllocation(int iSize, const char* szFile, int iLine);
void* pAlignAlloc(int iAlignment, int iSize);
void* pRealloc(void* p, int iSize);
void vFreeing(void* p);
