/*
 * Allocates and frees sub-blocks and runs their transfers, choosing by block type between the
 * engine heap and the installed hooks. A transfer has two layers: an outer handle that remembers
 * the type, and an inner one made by the main-memory functions or by a hook. The caller starts a
 * transfer, then synchronises until the result is no longer "running", at which point the outer
 * handle is deleted and must not be used again. Both layers share the hook table and the
 * registries of live handles.
 */
#include "sound/engine/data/sndsubblock.h"

#include <unordered_set>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

namespace {

// The general handle. Once registered, its hInner is never null, because a start that yields none
// is dropped.
struct tdstTransfer {
    uint32_t ulTag;
    int32_t eType;
    void* hInner;
};

// A main-memory copy still to be done. It holds just the pointers, so source and destination must
// stay valid until the synchronisation.
struct tdstToolTransfer {
    void* pvSource;
    void* pvDestination;
    uint32_t ulSize;
    uint32_t ulTag;
};

SND_tdstSubBlockHWHooks s_stHW = {};
// Main thread only (callers hold the engine API lock).
std::unordered_set<const void*> s_oLiveTransfers;
std::unordered_set<const void*> s_oLiveToolTransfers;

bool bIsHWType(_tdeBlockType eType) {
    return eType == SND_E_BLOCK_HW0 || eType == SND_E_BLOCK_HW2 || eType == SND_E_BLOCK_HW3;
}

void vInvalidHandle() { SND_fn_vDisplayErrorEx(8, "Invalid sound transfer handle."); }

}  // namespace

void SND_fn_vSetSubBlockHWHooks(const SND_tdstSubBlockHWHooks* pstHooks) {
    // Null gives a table of null pointers. Each operation tests its own pointer before the call,
    // so a partly filled table works for the operations it has.
    s_stHW = pstHooks ? *pstHooks : SND_tdstSubBlockHWHooks{};
}

void* SND_fn_pvMallocSubBlock(long lSize, long (*params)[2], _tdeBlockType eType) {
    // A negative size is refused before the cast, which would turn -1 into 4294967295.
    if (eType == SND_E_BLOCK_TOOL)
        return lSize < 0 ? nullptr : ZorvExt::Memory::Alloc(static_cast<uint32_t>(lSize), 32, "SubBlock");
    if (bIsHWType(eType) && s_stHW.pfnMalloc) return s_stHW.pfnMalloc(lSize, params, eType);
    return nullptr;
}

void SND_fn_vFreeSubBlock(void* pvBlock, _tdeBlockType eType) {
    if (eType == SND_E_BLOCK_TOOL) {
        if (pvBlock) ZorvExt::Memory::Free(pvBlock);
    } else if (bIsHWType(eType) && s_stHW.pfnFree) {
        // Unlike the heap branch, this passes a null block on to the hook.
        s_stHW.pfnFree(pvBlock, eType);
    }
}

void* SND_fn_hStartAsyncSubBlockTransfer(void* pvSource, void* pvDestination, unsigned long ulSize,
                                         _tdeBlockType eType) {
    // The handle is allocated before the transfer starts, so running out of memory here cannot
    // leave an inner transfer going with nothing to synchronise it.
    tdstTransfer* pstHandle = ZorvExt::Memory::New<tdstTransfer>();
    if (!pstHandle) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.");
        return nullptr;
    }
    pstHandle->ulTag = SND_C_TRANSFER_TAG_VALID;
    pstHandle->eType = eType;
    pstHandle->hInner = nullptr;
    if (eType == SND_E_BLOCK_TOOL)
        pstHandle->hInner = SND_fn_hStartAsyncSubBlockTransferTOOL(pvSource, pvDestination, ulSize);
    else if (bIsHWType(eType) && s_stHW.pfnStartTransfer)
        pstHandle->hInner = s_stHW.pfnStartTransfer(pvSource, pvDestination, ulSize, eType);
    // Not registered yet, so deleting the handle is all the undoing needed.
    if (!pstHandle->hInner) {
        ZorvExt::Memory::Delete(pstHandle);
        return nullptr;
    }
    s_oLiveTransfers.insert(pstHandle);
    return pstHandle;
}

int32_t SND_fn_eSynchAsyncSubBlockTransfer(void* hTransfer) {
    // Only a live handle is read: a released or forged one is refused before its tag is looked at.
    if (!hTransfer || !s_oLiveTransfers.count(hTransfer) ||
        static_cast<tdstTransfer*>(hTransfer)->ulTag != SND_C_TRANSFER_TAG_VALID) {
        vInvalidHandle();
        return SND_E_TRANSFER_FAILED;
    }
    tdstTransfer* pstHandle = static_cast<tdstTransfer*>(hTransfer);
    const _tdeBlockType eType = static_cast<_tdeBlockType>(pstHandle->eType);
    // This stands when no hook answers for the type: a transfer whose synchronisation hook has
    // since been removed ends as failed and its handle is released.
    int32_t eResult = SND_E_TRANSFER_FAILED;
    if (eType == SND_E_BLOCK_TOOL)
        eResult = SND_fn_eSynchAsyncSubBlockTransferTOOL(pstHandle->hInner);
    else if (bIsHWType(eType) && s_stHW.pfnSynchTransfer)
        eResult = s_stHW.pfnSynchTransfer(pstHandle->hInner);
    // These three results end the transfer. With any other, such as 2, the handle stays registered
    // for the next call.
    if (eResult == SND_E_TRANSFER_FAILED || eResult == SND_E_TRANSFER_FAILED_HW || eResult == SND_E_TRANSFER_DONE) {
        pstHandle->ulTag = SND_C_TRANSFER_TAG_RELEASED;
        s_oLiveTransfers.erase(pstHandle);
        ZorvExt::Memory::Delete(pstHandle);
    }
    return eResult;
}

void* SND_fn_hStartAsyncSubBlockTransferTOOL(void* pvSource, void* pvDestination, unsigned long ulSize) {
    tdstToolTransfer* pstRecord = ZorvExt::Memory::New<tdstToolTransfer>();
    if (!pstRecord) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.");
        return nullptr;
    }
    *pstRecord = {pvSource, pvDestination, static_cast<uint32_t>(ulSize), SND_C_TOOL_TRANSFER_TAG_VALID};
    s_oLiveToolTransfers.insert(pstRecord);
    return pstRecord;
}

int32_t SND_fn_eSynchAsyncSubBlockTransferTOOL(void* hTransfer) {
    if (!hTransfer || !s_oLiveToolTransfers.count(hTransfer) ||
        static_cast<tdstToolTransfer*>(hTransfer)->ulTag != SND_C_TOOL_TRANSFER_TAG_VALID) {
        vInvalidHandle();
        return SND_E_TRANSFER_FAILED;
    }
    tdstToolTransfer* pstRecord = static_cast<tdstToolTransfer*>(hTransfer);
    // With size 0 neither pointer is touched. The copy runs whole within this call, so this kind
    // of transfer never answers 2.
    if (pstRecord->ulSize) ZorvExt::Memory::MemCopy(pstRecord->pvDestination, pstRecord->pvSource, pstRecord->ulSize);
    pstRecord->ulTag = SND_C_TOOL_TRANSFER_TAG_DONE;
    s_oLiveToolTransfers.erase(pstRecord);
    ZorvExt::Memory::Delete(pstRecord);
    return SND_E_TRANSFER_DONE;
}

int32_t SND_fn_lGetSubBlockId(const uint8_t* pucDisk) {
    // A null record also gives -2, without reaching the hook.
    return s_stHW.pfnGetSubBlockId && pucDisk ? s_stHW.pfnGetSubBlockId(pucDisk) : -2;
}

bool SND_fn_bCanFreeSubBlockAtEndOfLoading(int32_t lId) {
    return s_stHW.pfnCanFreeAtEndOfLoading && s_stHW.pfnCanFreeAtEndOfLoading(lId);
}

uint32_t SND_fn_ulHostLiveTransfers() {
    // A type 1 transfer begun through the general start counts twice, once for its handle and once
    // for its main-memory record; both go in the same synchronisation.
    return static_cast<uint32_t>(s_oLiveTransfers.size() + s_oLiveToolTransfers.size());
}
