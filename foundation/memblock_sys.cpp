// The two super blocks and the carving of memory blocks from them.
#include <cstdint>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "sdk/mem/mem.h"
#include "sdk/os/os.h"

namespace {
// Bytes of each heap that stay outside its super block. A heap of 1048576 bytes gives a super
// block of 983040, and one no larger than the reserve gives none.
constexpr int kHeapReserve = 0x10000;
// Must stay a power of two, because MEMSys_Init aligns the start with a mask made from it.
constexpr uintptr_t kCarveStep = 4096;

TMEMSysHeapSource s_pfHeapSource = nullptr;

// The heaps of MemBlockHostUseHeaps.
MEMHeapHandle s_ahHostHeap[MEMSYS_SUPERBLOCK_COUNT] = {};
MEMAllocator s_aoHostAllocator[MEMSYS_SUPERBLOCK_COUNT] = {};

MEMSys_THeap HostHeap(int k) { return {s_ahHostHeap[k], &s_aoHostAllocator[k]}; }
}  // namespace

// Has to be called before MEMSys_Init, which asks the source once for each super block. Without a
// source both sizes come out as 0.
void MEMSys_SetHeapSource(TMEMSysHeapSource pfSource) { s_pfHeapSource = pfSource; }

int MEMSys_aiMAXMEM[MEMSYS_SUPERBLOCK_COUNT];
unsigned char* MEMSys_gapucSuperBlockBase[MEMSYS_SUPERBLOCK_COUNT];
unsigned char* MEMSys_gapucSuperBlock[MEMSYS_SUPERBLOCK_COUNT];
unsigned int MEMSys_gauiSuperBlockPointer[MEMSYS_SUPERBLOCK_COUNT];
unsigned int MEMSys_gauiLastBlock[MEMSYS_SUPERBLOCK_COUNT];
MEMSys_TBlockRecord MEMSys_gapBlock[MEMSYS_SUPERBLOCK_COUNT][MEMSYS_MAX_BLOCKS];
int MEMSys_giForceSuperBlock = -1;

bool MEMSys_bInitialized() { return MEMSys_gapucSuperBlock[0] != nullptr; }

void MEMSys_Init() {
    std::memset(MEMSys_gapBlock, 0, sizeof MEMSys_gapBlock);
    // After the memset each record would read as live, so the free flags are set explicitly.
    for (auto& bank : MEMSys_gapBlock)
        for (MEMSys_TBlockRecord& r : bank) r.ucFree = 1;
    MEMSys_THeap aoHeap[MEMSYS_SUPERBLOCK_COUNT] = {};
    for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
        if (s_pfHeapSource) aoHeap[k] = s_pfHeapSource(k);
        // The memory is taken through the allocator, so a heap that comes without one counts as
        // absent.
        if (!aoHeap[k].poAllocator) aoHeap[k].hHeap = nullptr;
    }
    for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
        MEMHeapHandle hHeap = aoHeap[k].hHeap;
        const intptr_t iHeapSize = hHeap ? static_cast<unsigned char*>(MEMGetHeapEndAddress(hHeap)) -
                                               static_cast<unsigned char*>(MEMGetHeapStartAddress(hHeap))
                                         : 0;
        MEMSys_aiMAXMEM[k] = iHeapSize > kHeapReserve ? static_cast<int>(iHeapSize - kHeapReserve) : 0;
    }
    scr_printf("MEM1 Free allocation space %d KBytes\n", MEMSys_aiMAXMEM[0] / 1024);
    scr_printf("MEM2 Free allocation space %d KBytes\n", MEMSys_aiMAXMEM[1] / 1024);
    for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
        void* pvBase = MEMSys_aiMAXMEM[k] > 0
                           ? MEMAllocFromAllocator(aoHeap[k].poAllocator, static_cast<u32>(MEMSys_aiMAXMEM[k]))
                           : nullptr;
        MEMSys_gapucSuperBlockBase[k] = static_cast<unsigned char*>(pvBase);
        MEMSys_gauiSuperBlockPointer[k] = 0;
        MEMSys_gauiLastBlock[k] = 0;
        if (!pvBase) {
            MEMSys_aiMAXMEM[k] = 0;
            MEMSys_gapucSuperBlock[k] = nullptr;
            error_expanded(ERR_FILE, __LINE__, "MEMSys: Unable to allocate superblock %d\n", k);
            continue;
        }
        const uintptr_t uiBase = reinterpret_cast<uintptr_t>(pvBase);
        // Rounds up to the next carve step: a base of 0x1020 starts at 0x2000, and the 4064 bytes
        // skipped are taken off the limit below.
        const uintptr_t uiStart = (uiBase + kCarveStep - 1) & ~(kCarveStep - 1);
        MEMSys_gapucSuperBlock[k] = reinterpret_cast<unsigned char*>(uiStart);
        // Carvings count from the aligned start, so they stay inside what the heap handed out.
        MEMSys_aiMAXMEM[k] -= static_cast<int>(uiStart - uiBase);
    }
}

void* MEMSys_pAllocBlock(int iSize) {
    if (!MEMSys_bInitialized()) MEMSys_Init();
    // A request of 5000 bytes becomes 8192. The arithmetic is in 64 bits, so sizes near the int
    // limit do not overflow and a shortage shows up as a negative room.
    const int64_t iRounded = (static_cast<int64_t>(iSize < 0 ? 0 : iSize) + kCarveStep - 1) / kCarveStep * kCarveStep;
    // Room that would remain after the carving; it must be above 0 to count as a fit. With a limit
    // of 983040 and 970752 carved, 8192 more leaves 4096 and fits, while 12288 leaves 0 and does
    // not.
    auto RoomLeft = [iRounded](int k) {
        return static_cast<int64_t>(MEMSys_aiMAXMEM[k]) - (MEMSys_gauiSuperBlockPointer[k] + iRounded);
    };
    int iChosen = -1;
    int64_t iRoom = 0;
    // A forced super block is the only candidate; the other one is not tried when it is too full.
    if (MEMSys_giForceSuperBlock >= 0) {
        iRoom = RoomLeft(MEMSys_giForceSuperBlock);
        if (iRoom > 0) iChosen = MEMSys_giForceSuperBlock;
    } else {
        // The tighter fit wins; MEM1 on a tie.
        for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
            iRoom = RoomLeft(k);
            if (iRoom > 0 && (iChosen < 0 || iRoom < RoomLeft(iChosen))) iChosen = k;
        }
    }
    if (iChosen < 0) {
        error_expanded(ERR_FILE, __LINE__, "MEMSys: Unable to fit blocksize into superblocks. Needs %d bytes more.\n",
                       static_cast<int>(-iRoom));
        return nullptr;
    }
    // uiLast is both the index of the next record and the number of records in use, holes
    // included. Records are appended in address order, which MEMSys_FreeBlock relies on to find
    // the new end.
    unsigned int& uiLast = MEMSys_gauiLastBlock[iChosen];
    if (uiLast >= MEMSYS_MAX_BLOCKS) {
        error_expanded(ERR_FILE, __LINE__, "MEMSys: Maximum number of blocks allocated\n");
        return nullptr;
    }
    // Computed again because iRoom may hold the figure of the super block tried last rather than
    // of the chosen one.
    const int64_t iRoomLeft = RoomLeft(iChosen);
    MEMSys_TBlockRecord& r = MEMSys_gapBlock[iChosen][uiLast];
    r.uiSize = static_cast<unsigned int>(iRounded);
    r.uiOffset = MEMSys_gauiSuperBlockPointer[iChosen];
    r.pucAddress = MEMSys_gapucSuperBlock[iChosen] + r.uiOffset;
    r.ucFree = 0;
    ++uiLast;
    MEMSys_gauiSuperBlockPointer[iChosen] += r.uiSize;
    scr_printf("SuperBlock %d free space %d Kb.\n", iChosen, static_cast<int>(iRoomLeft / 1024));
    return r.pucAddress;
}

// An address that matches no live record, null included, is ignored without a message.
void MEMSys_FreeBlock(void* pvAddress) {
    for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
        MEMSys_TBlockRecord* pRecords = MEMSys_gapBlock[k];
        for (unsigned int i = 0; i < MEMSys_gauiLastBlock[k]; ++i) {
            if (pRecords[i].ucFree || pRecords[i].pucAddress != pvAddress) continue;
            pRecords[i] = MEMSys_TBlockRecord{0, nullptr, 0, 1};
            // A hole below a live block is reused only when everything above it is gone.
            unsigned int uiLast = 0;
            for (unsigned int j = 0; j < MEMSys_gauiLastBlock[k]; ++j)
                if (!pRecords[j].ucFree) uiLast = j + 1;
            // The end falls back to just above the highest live block. With blocks of 4096, 8192
            // and 4096 bytes, freeing the second leaves the pointer at 16384; freeing the third
            // then drops it to 4096, and both spaces can be carved again.
            MEMSys_gauiLastBlock[k] = uiLast;
            MEMSys_gauiSuperBlockPointer[k] = uiLast ? pRecords[uiLast - 1].uiOffset + pRecords[uiLast - 1].uiSize : 0;
            return;
        }
    }
}

// A negative index restores the automatic choice, and one that is too high leaves the current
// setting as it was.
void MEMSys_ForceSuperBlock(int iIndex) {
    if (iIndex >= MEMSYS_SUPERBLOCK_COUNT) {
        warning_expanded(ERR_FILE, __LINE__, "Trying to force a non existant superblock");
        return;
    }
    MEMSys_giForceSuperBlock = iIndex < 0 ? -1 : iIndex;
}

// Clears the bookkeeping without giving memory back to the heaps. MEMSys_bInitialized is false
// afterwards, so the next MEMSys_pAllocBlock runs MEMSys_Init again; the heap source stays set.
void MEMSys_HostReset() {
    std::memset(MEMSys_gapBlock, 0, sizeof MEMSys_gapBlock);
    for (int k = 0; k < MEMSYS_SUPERBLOCK_COUNT; ++k) {
        MEMSys_aiMAXMEM[k] = 0;
        MEMSys_gapucSuperBlockBase[k] = MEMSys_gapucSuperBlock[k] = nullptr;
        MEMSys_gauiSuperBlockPointer[k] = MEMSys_gauiLastBlock[k] = 0;
    }
    MEMSys_giForceSuperBlock = -1;
}

void MemBlockHostUseHeaps(unsigned int uiMem1Bytes, unsigned int uiMem2Bytes) {
    MemBlockHostReset();
    OSHostResetArenas();
    const unsigned int auiBytes[2] = {uiMem1Bytes, uiMem2Bytes};
    for (int k = 0; k < 2; ++k) {
        unsigned char* pucLo = static_cast<unsigned char*>(k ? OSGetMEM2ArenaLo() : OSGetMEM1ArenaLo());
        MEMHeapHandle hHeap = MEMCreateExpHeapEx(pucLo, auiBytes[k], 0);
        s_ahHostHeap[k] = hHeap;
        MEMInitAllocatorForExpHeap(&s_aoHostAllocator[k], hHeap, 32);
        // The arena's low end moves past the new heap, so that later users of the arena do not
        // overlap it.
        if (k)
            OSSetMEM2ArenaLo(pucLo + auiBytes[k]);
        else
            OSSetMEM1ArenaLo(pucLo + auiBytes[k]);
    }
    MEMSys_SetHeapSource(HostHeap);
}

// Null for an index out of range, and also before MemBlockHostUseHeaps has made the heaps.
MEMHeapHandle MemBlockHostHeap(int iMemory) {
    return iMemory >= 0 && iMemory < MEMSYS_SUPERBLOCK_COUNT ? s_ahHostHeap[iMemory] : nullptr;
}
