/*
 * Supplies the sub-block operations that put sound data into the output's sample memory, and
 * registers them as one hook table. Allocation and freeing pass straight to the pool. A transfer
 * finishes its copy before it returns, so its handle is a constant, and the counter tracks
 * transfers started but not yet synchronised. Callers still pair each start with a synchronisation
 * to bring that counter down.
 */
#include "sound/engine/output/sndsubblockhw.h"

#include <atomic>

#include "sdk/os/os_alloc.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/output/sndsamplemem.h"

namespace {

// A marker compared by value and not dereferenced; being non-null, it differs from a null handle.
void* const kDoneHandle = reinterpret_cast<void*>(1);
std::atomic<uint32_t> s_ulPending{0};

}  // namespace

void* SND_fn_pvMallocSubBlockHW(long lSize, long (*)[2], _tdeBlockType) {
    // A negative size is stopped before the cast, which would turn it into a huge unsigned one;
    // zero also gives null, from the pool.
    return lSize < 0 ? nullptr : SND_fn_pvAllocSampleMemory(static_cast<uint32_t>(lSize));
}

void SND_fn_vFreeSubBlockHW(void* pvBlock, _tdeBlockType) { SND_fn_vFreeSampleMemory(pvBlock); }

void* SND_fn_hStartAsyncSubBlockTransferHW(void* pvSource, void* pvDestination, unsigned long ulSize,
                                           _tdeBlockType) {
    if (ulSize) {
        ZorvExt::Memory::MemCopy(pvDestination, pvSource, static_cast<uint32_t>(ulSize));
        // Writes the copied bytes out of the processor's cache to main memory, where the mixer
        // reads them.
        DCFlushRange(pvDestination, static_cast<u32>(ulSize));
    }
    // An empty transfer is counted too and gets the same handle, so it is synchronised like the
    // others.
    ++s_ulPending;
    return kDoneHandle;
}

int32_t SND_fn_eSynchAsyncSubBlockTransferHW(void* hTransfer) {
    if (hTransfer != kDoneHandle) {
        SND_fn_vDisplayErrorEx(8, "Invalid sound transfer handle.");
        return SND_E_TRANSFER_FAILED;
    }
    if (s_ulPending) --s_ulPending;
    return SND_E_TRANSFER_DONE;
}

uint32_t SND_fn_ulGetPendingTransfersHW() { return s_ulPending; }

int32_t SND_fn_lGetSubBlockIdHW(const uint8_t* pucDisk) {
    switch (SND_ulReadBE32(pucDisk + 4)) {
        case 1:
            if (SND_ulReadBE32(pucDisk + 0x28)) return -2;
            // This word is the one the sample conversion takes as its software-mixing flag, so
            // software-mixed samples get 1 and hardware voices 0.
            return SND_ulReadBE32(pucDisk + 0x30) ? 1 : 0;
        case 6: return SND_ulReadBE32(pucDisk + 0x2C) ? -2 : 1;
        default: return -2;
    }
}

bool SND_fn_bCanFreeSubBlockAtEndOfLoadingHW(int32_t lId) {
    if (lId != 0 && lId != 1) SND_fn_vDisplayErrorEx(0, "Invalid SubBlock index.");
    return false;
}

void SND_fn_vInstallSubBlockHWHooks() {
    // Static, because the hooks are passed by address and must outlive this call.
    static const SND_tdstSubBlockHWHooks s_stHooks = {SND_fn_pvMallocSubBlockHW, SND_fn_vFreeSubBlockHW,
                                                      SND_fn_hStartAsyncSubBlockTransferHW,
                                                      SND_fn_eSynchAsyncSubBlockTransferHW, SND_fn_lGetSubBlockIdHW,
                                                      SND_fn_bCanFreeSubBlockAtEndOfLoadingHW};
    SND_fn_vSetSubBlockHWHooks(&s_stHooks);
}
