// Sub-blocks: the memory blocks that hold waveform data, in main memory (type 1, the engine heap)
// or in the mixing side's sample memory (types 0, 2 and 3), and the transfers that fill them.
//
// A transfer handle lives from its start until a synchronisation gives 0, 1 or 3. Live handles
// (and live main-memory transfer records) are kept in a registry: a released or forged handle is
// refused with code 8 "Invalid sound transfer handle." and nothing is read through it.
#pragma once

#include <cstdint>

enum _tdeBlockType : int32_t {
    SND_E_BLOCK_HW0 = 0,
    SND_E_BLOCK_TOOL = 1,
    SND_E_BLOCK_HW2 = 2,
    SND_E_BLOCK_HW3 = 3,
};

// Transfer results.
enum : int32_t {
    SND_E_TRANSFER_FAILED = 0,
    SND_E_TRANSFER_FAILED_HW = 1,
    SND_E_TRANSFER_RUNNING = 2,
    SND_E_TRANSFER_DONE = 3,
};

constexpr uint32_t SND_C_TRANSFER_TAG_VALID = 0x11223344;
constexpr uint32_t SND_C_TRANSFER_TAG_RELEASED = 0x55667788;
constexpr uint32_t SND_C_TOOL_TRANSFER_TAG_VALID = 0x00112233;
constexpr uint32_t SND_C_TOOL_TRANSFER_TAG_DONE = 0x44556677;

// The mixing side's sample memory; its layer sits above this one and installs these when the
// engine starts. Without them sample-memory blocks are refused (null, no transfer: 0).
struct SND_tdstSubBlockHWHooks {
    void* (*pfnMalloc)(long lSize, long (*params)[2], _tdeBlockType eType);
    void (*pfnFree)(void* pvBlock, _tdeBlockType eType);
    void* (*pfnStartTransfer)(void* pvSource, void* pvDestination, unsigned long ulSize, _tdeBlockType eType);
    int32_t (*pfnSynchTransfer)(void* hTransfer);
    // The sub-block that holds a disc resource record's sample data (-2: none), and whether a
    // sub-block of that id may be freed once its bank has loaded.
    int32_t (*pfnGetSubBlockId)(const uint8_t* pucDisk);
    bool (*pfnCanFreeAtEndOfLoading)(int32_t lId);
};
// Copies the table; null removes the operations.
void SND_fn_vSetSubBlockHWHooks(const SND_tdstSubBlockHWHooks* pstHooks);

// Type 1: from the engine heap; 0, 2, 3: the sample memory; other types: null.
void* SND_fn_pvMallocSubBlock(long lSize, long (*params)[2], _tdeBlockType eType);
// Type 1: frees a non-null block; 0, 2, 3: the sample memory's free; other types: nothing.
void SND_fn_vFreeSubBlock(void* pvBlock, _tdeBlockType eType);
// → a transfer handle, or null (no memory: code 10; a type not handled or a refused start).
void* SND_fn_hStartAsyncSubBlockTransfer(void* pvSource, void* pvDestination, unsigned long ulSize,
                                         _tdeBlockType eType);
// → 0 failure, 2 still running (the handle stays), 3 finished; the hardware side may give 1.
int32_t SND_fn_eSynchAsyncSubBlockTransfer(void* hTransfer);
// The main-memory transfer: the start only records it; the first synchronisation copies (→ 3).
void* SND_fn_hStartAsyncSubBlockTransferTOOL(void* pvSource, void* pvDestination, unsigned long ulSize);
int32_t SND_fn_eSynchAsyncSubBlockTransferTOOL(void* hTransfer);
// Without the sample memory's operations: -2 (no sub-block) and false.
int32_t SND_fn_lGetSubBlockId(const uint8_t* pucDisk);
bool SND_fn_bCanFreeSubBlockAtEndOfLoading(int32_t lId);
// Host (tests): the transfer handles and main-memory records alive.
uint32_t SND_fn_ulHostLiveTransfers();
