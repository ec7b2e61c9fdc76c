/*
 * Keeps a table of memory blocks and routes the game's allocations through it: an allocation goes
 * to the block selected by giMemoryBlockIdx, a release to the block whose range holds the pointer.
 * The first allocation or block set-up builds the system, which carves one pool of policy objects
 * and opens slot 0. After that MemBlockInit attaches memory to a pool object and MemBlockEnd
 * undoes it. The selected index and the alignment are globals that several functions change for
 * the length of one call and then put back, so calls must not overlap.
 */
#include "foundation/memblock.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/memblock_lifo.h"
#include "foundation/memblock_list.h"
#include "foundation/memblock_mw.h"

MEM_Block* gpoMB[MEM_BLOCK_COUNT];
MEM_Block_LIFO* goMB_LIFO = nullptr;
MEM_Block_LIST_FF* goMB_LIST_FF = nullptr;
MEM_Block_LIST_BF* goMB_LIST_BF = nullptr;
MEM_Block_MW* goMB_MW = nullptr;
int giMemoryBlockIdx = -1;
int giMEMALIGNMENT = 32;
int giMemBlockIdxStack[MEM_BLOCK_STACK_DEPTH];
int giMemBlockIdxStackIdx = 0;
bool gbMemorySysIntialized = false;
char gszBlockIdxName[128];

namespace {

constexpr int kConstructorsBlockSize = 0x20000;
// pResize parks data in this slot while it moves an allocation; unless the slot has a block, a
// resize that must move fails.
constexpr int kReallocBlock = 2;

// One object per slot and policy, built once in a single carving.
struct TBlockPools {
    // Each slot has an object of every policy, so a slot can change policy between uses without
    // allocating anything.
    MEM_Block_LIFO aoLIFO[MEM_BLOCK_COUNT];
    MEM_Block_LIST_FF aoLIST_FF[MEM_BLOCK_COUNT];
    MEM_Block_LIST_BF aoLIST_BF[MEM_BLOCK_COUNT];
    MEM_Block_MW aoMW[MEM_BLOCK_COUNT];
};

// Index tests are unsigned: negative indices count as too large.
bool bValidIndex(int iIndex) { return static_cast<unsigned int>(iIndex) < MEM_BLOCK_COUNT; }
MEM_Block* poBlock(int iIndex) { return bValidIndex(iIndex) ? gpoMB[iIndex] : nullptr; }

MEM_Block* poPoolObject(int iIndex, TMemAllocPolicies ePolicy) {
    switch (ePolicy) {
        case MEM_POLICY_LIST_FF: return &goMB_LIST_FF[iIndex];
        case MEM_POLICY_LIST_BF: return &goMB_LIST_BF[iIndex];
        case MEM_POLICY_MW: return &goMB_MW[iIndex];
        default: return &goMB_LIFO[iIndex];
    }
}

// Quiet: a block without room gives null without the report (the caller refuses the size).
void* pAllocateInCurrent(int iSize, const char* szFile, int iLine, bool bQuiet = false) {
    if (iSize < 1) return nullptr;
    if (!gbMemorySysIntialized) MemBlockInitializeSystem();
    MEM_Block* poCurrent = poBlock(giMemoryBlockIdx);
    if (!poCurrent) {
        error_expanded(ERR_FILE, __LINE__, "Trying to allocate on a NULL memory block");
        return nullptr;
    }
    void* p = poCurrent->pAllocate(static_cast<unsigned int>(iSize), static_cast<unsigned int>(giMEMALIGNMENT));
    if (p || bQuiet) return p;
    MemPrintAbsMaxUsed(-1);
    MemPrintFree(-1);
    // The reports above ran MemBlockName for every live block and left the last one's name in
    // gszBlockIdxName, so the failing block's name is put back before the lines below print it.
    MemBlockName(giMemoryBlockIdx);
    scr_printf("\nBLOCK %s: Size: %d, Needed %d, Available %d\n", gszBlockIdxName, static_cast<int>(poCurrent->uiSize()),
               iSize, static_cast<int>(poCurrent->uiFree()));
    error_expanded(ERR_FILE, __LINE__, "Out of memory; block %s file %s line %d\n", gszBlockIdxName,
                   szFile ? szFile : "(null)", iLine);
    return nullptr;
}

// One report: a line per block (or the single block, after a blank line), then for every block
// the closing line with the totals.
typedef unsigned int (MEM_Block::*TFigure)() const;
// szLine must take a name and two ints, szClosing two ints. pfFigure fills the lines and pfTotal
// the sum, which lets the closing line add up a different figure from the one listed.
void Report(int iIndex, const char* szLine, TFigure pfFigure, const char* szClosing, TFigure pfTotal) {
    char szText[256];
    if (iIndex != -1) {
        MEM_Block* b = poBlock(iIndex);
        if (!b) return;
        std::snprintf(szText, sizeof szText, szLine, MemBlockName(iIndex), static_cast<int>((b->*pfFigure)()),
                      static_cast<int>(b->uiSize()));
        scr_printf("\n%s", szText);
        return;
    }
    unsigned int uiTotal = 0, uiSizes = 0;
    for (int i = 0; i < MEM_BLOCK_COUNT; ++i) {
        MEM_Block* b = gpoMB[i];
        if (!b) continue;
        std::snprintf(szText, sizeof szText, szLine, MemBlockName(i), static_cast<int>((b->*pfFigure)()),
                      static_cast<int>(b->uiSize()));
        scr_printf("%s", szText);
        uiTotal += (b->*pfTotal)();
        uiSizes += b->uiSize();
    }
    scr_printf(szClosing, static_cast<int>(uiTotal), static_cast<int>(uiSizes));
}

}  // namespace

void MemBlockInitializeSystem() {
    if (gbMemorySysIntialized) return;
    if (!MEMSys_bInitialized()) MEMSys_Init();
    void* pvPools = MEMSys_pAllocBlock(static_cast<int>(sizeof(TBlockPools)));
    // A failed carving leaves the flag false, so the next call tries again.
    if (!pvPools) return;
    TBlockPools* pPools = new (pvPools) TBlockPools;
    goMB_LIFO = pPools->aoLIFO;
    goMB_LIST_FF = pPools->aoLIST_FF;
    goMB_LIST_BF = pPools->aoLIST_BF;
    goMB_MW = pPools->aoMW;
    // Set before slot 0 is opened: MemBlockInit calls this function while the flag is false, and
    // the two would otherwise call each other without end.
    gbMemorySysIntialized = true;
    MemBlockInit(0, kConstructorsBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    giMemoryBlockIdx = 0;
}

int MemBlockInit(int iIndex, int iSize, const char* szName, TMemAllocPolicies ePolicy, void* (*pfAllocator)(int)) {
    if (!bValidIndex(iIndex)) {
        error_expanded(ERR_FILE, __LINE__, "Initializing wrong memory block\n");
        return 0;
    }
    if (!gbMemorySysIntialized) MemBlockInitializeSystem();
    // The set-up itself can fail for lack of memory, and then there are no pool objects to hand
    // out.
    if (!gbMemorySysIntialized) return 0;
    // A live block is never replaced: its memory would be lost with everything in it.
    if (gpoMB[iIndex]) {
        check_expanded(false, ERR_FILE, __LINE__, "Trying to init an already initialized memory block");
        return 0;
    }
    if (iSize < 1) {
        error_expanded(ERR_FILE, __LINE__, "Invalid block initialization");
        return 0;
    }
    void* pvMemory = pfAllocator ? pfAllocator(iSize) : MEMSys_pAllocBlock(iSize);
    if (!pvMemory) return 0;
    MEM_Block* poBlockObj = poPoolObject(iIndex, ePolicy);
    const int iResult = poBlockObj->Init(pvMemory, static_cast<unsigned int>(iSize), szName);
    if (!iResult) {
        // Refused by the policy: carved memory goes back (a caller's allocator has no release).
        if (!pfAllocator) MEMSys_FreeBlock(pvMemory);
        return 0;
    }
    gpoMB[iIndex] = poBlockObj;
    return iResult;
}

void MemBlockEnd(int iIndex, void* (*pfRelease)(void*)) {
    if (!bValidIndex(iIndex)) {
        error_expanded(ERR_FILE, __LINE__, "Destroying wrong memory block\n");
        return;
    }
    MEM_Block* b = gpoMB[iIndex];
    if (!b) {
        error_expanded(ERR_FILE, __LINE__, "Trying to end a NULL memory block");
        return;
    }
    // The address must be read before End, which makes the block forget it. Memory from a caller's
    // allocator needs the matching pfRelease, because MEMSys_FreeBlock ignores addresses it did
    // not carve.
    void* pvBuffer = b->pBuffer();
    b->End();
    if (pfRelease)
        pfRelease(pvBuffer);
    else
        MEMSys_FreeBlock(pvBuffer);
    // giMemoryBlockIdx is not touched: if the ended block was current, allocations fail with a
    // report until another slot is selected or this one is set up again.
    gpoMB[iIndex] = nullptr;
}

void MemBlockReset(int iIndex) {
    if (!bValidIndex(iIndex)) {
        error_expanded(ERR_FILE, __LINE__, "Resetting wrong memory block\n");
        return;
    }
    if (gpoMB[iIndex]) gpoMB[iIndex]->Reset();
}

unsigned int MemBlockFree(int iIndex) {
    MEM_Block* b = poBlock(iIndex);
    if (!b) {
        error_expanded(ERR_FILE, __LINE__, "Trying to get the free size of a NULL memory block");
        return 0;
    }
    return b->uiFree();
}

void MemBlockSet(int iIndex) {
    if (!bValidIndex(iIndex)) {
        error_expanded(ERR_FILE, __LINE__, "Setting wrong memory block\n");
        return;
    }
    giMemoryBlockIdx = iIndex;
}

int MemBlockGet() { return giMemoryBlockIdx; }

void MemBlockPush() {
    if (giMemBlockIdxStackIdx >= MEM_BLOCK_STACK_DEPTH) {
        error_expanded(ERR_FILE, __LINE__, "Push memory block index overflow");
        return;
    }
    // Only the index is saved, not the block: after the matching pop the slot may be empty or hold
    // a new block.
    giMemBlockIdxStack[giMemBlockIdxStackIdx++] = giMemoryBlockIdx;
}

void MemBlockPop() {
    if (giMemBlockIdxStackIdx <= 0) {
        error_expanded(ERR_FILE, __LINE__, "Pop memory block index underflow");
        return;
    }
    giMemoryBlockIdx = giMemBlockIdxStack[--giMemBlockIdxStackIdx];
}

int MemGetPointerBlock(const void* p) {
    if (!p) return -1;
    // Ownership is found by address range alone; whether p starts a live allocation is left for
    // the block to judge.
    for (int i = 0; i < MEM_BLOCK_COUNT; ++i)
        if (gpoMB[i] && gpoMB[i]->bBelongs(p)) return i;
    return -1;
}

const char* MemBlockName(int iIndex) {
    MEM_Block* b = poBlock(iIndex);
    // A slot without a name of its own falls back on its number: slot 5 gives
    // MEMSYS_VOLATILE_BLOCK2, since 5 - 3 = 2. Empty slots get a name as well.
    if (b && b->szGetName())
        std::snprintf(gszBlockIdxName, sizeof gszBlockIdxName, "%s", b->szGetName());
    else if (iIndex == 0)
        std::snprintf(gszBlockIdxName, sizeof gszBlockIdxName, "MEMSYS_CONSTRUCTORS_BLOCK");
    else if (iIndex == 1)
        std::snprintf(gszBlockIdxName, sizeof gszBlockIdxName, "MEMSYS_PERSISTENT_BLOCK");
    else if (iIndex == 2)
        std::snprintf(gszBlockIdxName, sizeof gszBlockIdxName, "MEMSYS_REALLOC_BLOCK");
    else
        std::snprintf(gszBlockIdxName, sizeof gszBlockIdxName, "MEMSYS_VOLATILE_BLOCK%d", iIndex - 3);
    return gszBlockIdxName;
}

void* pAllocation(int iSize, const char* szFile, int iLine) { return pAllocateInCurrent(iSize, szFile, iLine); }

void* pAlignAlloc(int iAlignment, int iSize) {
    const int iSaved = giMEMALIGNMENT;
    // A power of two has a single bit set: 64 & 63 is 0, so 64 is taken, while 12 & 11 is 8 and
    // the usual alignment stays. The global is restored whatever the result.
    if (iAlignment >= 4 && (iAlignment & (iAlignment - 1)) == 0) giMEMALIGNMENT = iAlignment;
    void* p = pAllocateInCurrent(iSize, ERR_FILE, __LINE__);
    giMEMALIGNMENT = iSaved;
    return p;
}

void vFreeing(void* p) {
    if (!p) return;
    const int iOwner = MemGetPointerBlock(p);
    if (iOwner < 0) {
        error_expanded(ERR_FILE, __LINE__, "Trying to free a pointer that doesn't belong to any memory block");
        return;
    }
    const int iSaved = giMemoryBlockIdx;
    // The owner is current while it frees, and the caller's selection then comes back, so a
    // release does not change where later allocations go.
    giMemoryBlockIdx = iOwner;
    gpoMB[iOwner]->Free(p);
    giMemoryBlockIdx = iSaved;
}

void* pTryAllocation(int iSize, int iAlignment) {
    const int iSaved = giMEMALIGNMENT;
    if (iAlignment >= 4 && (iAlignment & (iAlignment - 1)) == 0) giMEMALIGNMENT = iAlignment;
    void* p = pAllocateInCurrent(iSize, ERR_FILE, __LINE__, true);
    giMEMALIGNMENT = iSaved;
    return p;
}

namespace {

// Quiet: no report when a block has no room for the new size; p is then freed.
void* pResize(void* p, int iSize, bool bQuiet) {
    if (!p) return pAllocateInCurrent(iSize, ERR_FILE, __LINE__, bQuiet);
    MEM_Block* poCurrent = poBlock(giMemoryBlockIdx);
    if (!poCurrent) {
        error_expanded(ERR_FILE, __LINE__, "Trying to reallocate on a NULL memory block");
        return nullptr;
    }
    if (iSize < 1) {
        error_expanded(ERR_FILE, __LINE__, "Unable to reallocate data");
        return nullptr;
    }
    // The current block gets the first chance to resize; the base class answers null, which leads
    // to the move below.
    void* pResized = poCurrent->pReallocate(p, static_cast<unsigned int>(iSize), static_cast<unsigned int>(giMEMALIGNMENT));
    if (pResized) return pResized;

    // Only the old allocation's own bytes are copied, never what lies past it.
    const int iOwner = MemGetPointerBlock(p);
    if (iOwner < 0) {
        error_expanded(ERR_FILE, __LINE__, "Trying to free a pointer that doesn't belong to any memory block");
        return nullptr;
    }
    const unsigned int uiOldSize = gpoMB[iOwner]->uiAllocationSize(p);
    if (!uiOldSize) {
        vFreeing(p);  // the owner reports a pointer that is not one of its live allocations
        return nullptr;
    }
    // Through the scratch block: the old copy is freed before the new one is taken, so a
    // last-in-first-out block can grow its top allocation.
    const int iRemembered = giMemoryBlockIdx;
    giMemoryBlockIdx = kReallocBlock;
    void* pTemp = pAllocateInCurrent(iSize, ERR_FILE, __LINE__, bQuiet);
    giMemoryBlockIdx = iRemembered;
    // Without scratch room p is still intact: the reporting mode leaves it to the caller, the
    // quiet mode frees it.
    if (!pTemp) {
        if (bQuiet) {
            vFreeing(p);
            return nullptr;
        }
        error_expanded(ERR_FILE, __LINE__, "Unable to reallocate data");
        return nullptr;
    }
    // The smaller size bounds the copy: 124 usable bytes grown to 300 copy 124, shrunk to 50 they
    // copy 50.
    const size_t uiCopy = uiOldSize < static_cast<unsigned int>(iSize) ? uiOldSize : static_cast<unsigned int>(iSize);
    // A plain memcpy would stop an AddressSanitizer build when the old allocation ends in poisoned
    // rounding bytes.
    MemCopyUsable(pTemp, p, uiCopy);
    // From here the scratch copy is the only one.
    vFreeing(p);
    // Taken from the caller's current block, so data owned by another block moves over to the
    // current one.
    void* pNew = pAllocateInCurrent(iSize, ERR_FILE, __LINE__, bQuiet);
    if (pNew) std::memcpy(pNew, pTemp, uiCopy);
    giMemoryBlockIdx = kReallocBlock;
    vFreeing(pTemp);
    giMemoryBlockIdx = iRemembered;
    if (!pNew && !bQuiet) error_expanded(ERR_FILE, __LINE__, "Unable to reallocate data");
    return pNew;
}

}  // namespace

void* pRealloc(void* p, int iSize) { return pResize(p, iSize, false); }

void* pTryRealloc(void* p, int iSize) { return pResize(p, iSize, true); }

void MemPrintFree(int iIndex) {
    Report(iIndex, "FREE MEMORY IN %s: (%.5d) OF (%.5d)\n", &MEM_Block::uiFree, "\nMAX FREE MEMORY: (%.5d) OF (%.5d)\n\n",
           &MEM_Block::uiFree);
}

void MemPrintUsed(int iIndex) {
    // The lines show present use, but the closing total adds up each block's peak since its last
    // reset. Peaks may fall at different times, so the sum can exceed what was in use at once.
    Report(iIndex, "USED MEMORY IN %s: (%.5d) OF (%.5d)\n", &MEM_Block::uiUsed, "\nMAX USED MEMORY: (%.5d) OF (%.5d)\n\n",
           &MEM_Block::uiMaxUsed);
}

void MemPrintAbsMaxUsed(int iIndex) {
    Report(iIndex, "ABS MAX USED MEMORY IN %s: (%.5d) OF (%.5d)\n", &MEM_Block::uiAbsMaxUsed,
           "\nABS MAX USED MEMORY: (%.5d) OF (%.5d)\n\n", &MEM_Block::uiAbsMaxUsed);
}

void MemBlockHostReset() {
    for (MEM_Block*& b : gpoMB) {
        // The policy objects live in super block memory, so every block is ended before
        // MEMSys_HostReset forgets that memory.
        if (b) b->End();
        b = nullptr;
    }
    goMB_LIFO = nullptr;
    goMB_LIST_FF = nullptr;
    goMB_LIST_BF = nullptr;
    goMB_MW = nullptr;
    giMemoryBlockIdx = -1;
    giMEMALIGNMENT = 32;
    giMemBlockIdxStackIdx = 0;
    gbMemorySysIntialized = false;
    MEMSys_HostReset();
}
