#include "sound/engine/runtime/sndruntimedata.h"

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndcontainer.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsxdlink.h"
#include "sound/engine/runtime/sndsynchro.h"
#include "sound/engine/runtime/sndtheme.h"

namespace {

constexpr uint32_t kMarkerSize = 8;

SND_tdstProjectRollOff s_stRollOff = {{0.0f, 0.0f, 0.0f, 0.0f}};

void vSetDefaultSoundRollOff(SND_tdstProjectRollOff* pst) {
    if (pst) s_stRollOff = *pst;
}

void vResetEffect() { SND_fn_vResetEffectRuntime(); }

// A sample's wave-marker records must lie in the variable data (their names are checked by the
// mixing side, which loads the list).
bool bSampleMarkersFit(const uint8_t* pucDisk, uint32_t ulExtraSize) {
    const uint32_t ulMarkers = SND_ulDiskWord(pucDisk, SND_C_SMP_DISK_MARKER_COUNT);
    return !ulMarkers || SND_bTableFits(SND_ulDiskWord(pucDisk, SND_C_SMP_DISK_MARKER_OFFSET), ulMarkers, kMarkerSize, ulExtraSize);
}

// The variable data the mixing side's offsets count from (its wave-marker lists).
void vSetData(_tdstBlockResourceMem* pst, uint8_t* pucExtra, uint32_t ulExtraSize) {
    pst->pucData = pucExtra;
    pst->ulDataSize = ulExtraSize;
}

void vCopyCommonWords(const uint8_t* pucDisk, _tdstBlockResourceMem* pst) {
    pst->ulId = SND_ulDiskWord(pucDisk, 0);
    pst->ulKind = SND_ulDiskWord(pucDisk, 1);
    pst->rDynamicVolume = static_cast<SndReal>(SND_ulDiskWord(pucDisk, 5));
    pst->ulHeader = SND_ulDiskWord(pucDisk, 6);
}

// Every kind but samples loads here, to the end; the answer is the loaded flag.
bool bLoadResBinarySync(const uint8_t* pucDisk, _tdstBlockResourceMem* pst, uint8_t* pucExtra, uint32_t ulExtraSize) {
    vCopyCommonWords(pucDisk, pst);
    bool bLoaded = false;
    switch (pst->ulKind) {
        case SND_E_RES_MULTITRACK:
            vSetData(pst, pucExtra, ulExtraSize);
            bLoaded = SND_Sxd().pfnLoadResBinaryMultiTrack &&
                      SND_Sxd().pfnLoadResBinaryMultiTrack(pucDisk, pst, nullptr, reinterpret_cast<char*>(pucExtra));
            break;
        case SND_E_RES_THEME: bLoaded = SND_fn_bLoadResBinaryTheme(pucDisk, pst, pucExtra, ulExtraSize); break;
        case SND_E_RES_SEQUENCE:
        case SND_E_RES_SWITCH:
        case SND_E_RES_RANDOM:
        case SND_E_RES_MULTILAYER: bLoaded = SND_fn_bLoadResBinaryContainer(pucDisk, pst, pucExtra, ulExtraSize); break;
        case SND_E_RES_SILENCE:
            if (SND_Sxd().pfnLoadResBinarySilence) {
                bLoaded = SND_Sxd().pfnLoadResBinarySilence(pucDisk, pst, nullptr);
                break;
            }
            pst->aulKindWords[SND_C_RESW_SILENCE_DURATION] = SND_ulDiskWord(pucDisk, 7);
            bLoaded = true;
            break;
        case 9: break;
        default: SND_fn_vDisplayErrorEx(24, ""); break;
    }
    pst->ulLoaded = bLoaded ? 1 : 0;
    return bLoaded;
}

// A resource's load: its record, the mixing side's load of a sample (-1: none) and whether it
// ended when it started.
struct tdstResLoad {
    _tdstBlockResourceMem* pstMem;
    void* hSxdLoad;
    int32_t bDone;
};

void* const kNoSxdLoad = reinterpret_cast<void*>(intptr_t{-1});

SndHandleTable<tdstResLoad, SND_C_HANDLE_LOAD_SND> s_oLoads;

// Samples load on the mixing side, which may answer later and takes their references; every
// other kind loads here at once. Null when the load did not start.
void* hASyncLoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pst, void*, uint8_t* pucExtra,
                          uint32_t ulExtraSize) {
    tdstResLoad* pstLoad = ZorvExt::Memory::New<tdstResLoad>(tdstResLoad{pst, kNoSxdLoad, 0});
    if (!pstLoad) {
        SND_fn_vDisplayErrorEx(10, "Problem while Allocating memory.");
        return nullptr;
    }
    bool bStarted = false;
    if (SND_ulDiskWord(pucDisk, 1) == SND_E_RES_SAMPLE) {
        vCopyCommonWords(pucDisk, pst);
        const SND_tdstSxdLink& l = SND_Sxd();
        vSetData(pst, pucExtra, ulExtraSize);
        if (bSampleMarkersFit(pucDisk, ulExtraSize) && l.pfnASyncLoadResBinary && l.pfnTestASyncLoadResBinary) {
            pstLoad->hSxdLoad = l.pfnASyncLoadResBinary(pucDisk, pst, nullptr, reinterpret_cast<char*>(pucExtra));
            bStarted = pstLoad->hSxdLoad != kNoSxdLoad;
        }
    } else {
        bStarted = bLoadResBinarySync(pucDisk, pst, pucExtra, ulExtraSize);
        pstLoad->bDone = 1;
    }
    const uint32_t ulHandle = bStarted ? s_oLoads.Add(pstLoad) : 0;
    if (!ulHandle) {
        ZorvExt::Memory::Delete(pstLoad);
        return nullptr;
    }
    return reinterpret_cast<void*>(static_cast<intptr_t>(ulHandle));
}

// 2 pending, 3 loaded, 0 for no load; another value is the mixing side's failure. Every answer
// but 2 ends the load.
int32_t eTestASyncLoadResBinary(void* hLoad) {
    tdstResLoad* pstLoad = s_oLoads.Find(reinterpret_cast<intptr_t>(hLoad), "load");
    if (!pstLoad) return 0;
    int32_t eAnswer = 3;
    if (!pstLoad->bDone) {
        eAnswer = SND_Sxd().pfnTestASyncLoadResBinary ? SND_Sxd().pfnTestASyncLoadResBinary(pstLoad->hSxdLoad) : 0;
        if (eAnswer == 2) return 2;
        pstLoad->pstMem->ulLoaded = eAnswer == 3 ? 1 : 0;
    }
    s_oLoads.Remove(reinterpret_cast<intptr_t>(hLoad));
    ZorvExt::Memory::Delete(pstLoad);
    return eAnswer;
}

// To the end: the calling thread waits for the mixing side.
bool bLoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pst, uint8_t* pucExtra, uint32_t ulExtraSize) {
    void* hLoad = hASyncLoadResBinary(pucDisk, pst, nullptr, pucExtra, ulExtraSize);
    if (!hLoad) return false;
    int32_t eAnswer;
    while ((eAnswer = eTestASyncLoadResBinary(hLoad)) == 2) {
    }
    return eAnswer == 3;
}

void vUnLoadResBinary(_tdstBlockResourceMem* pst) {
    if (pst->ulKind == SND_E_RES_SAMPLE || pst->ulKind == SND_E_RES_MULTITRACK) SndManager_UnloadResourceBinary(pst);
    pst->ulLoaded = 0;
    pst->ulKind = 0;
}

// Samples and multitracks whose sound data is a streamed identifier.
bool bIsResourceStreamed(const uint8_t* pucDisk) {
    const uint32_t ulKind = SND_ulDiskWord(pucDisk, 1);
    return (ulKind == SND_E_RES_SAMPLE || ulKind == SND_E_RES_MULTITRACK) &&
           SND_IsAtomicStreamedSoundDataId(SND_ulDiskWord(pucDisk, SND_C_RESOURCE_DISK_SNDDATA / 4));
}

void vStopEventBeforeUnload(const SNDObjectHandle* pEvent) { StopEventBeforeUnload(*pEvent); }
void vStopBeforeUnLoadRes(_tdstBlockResourceMem* pst) { SND_fn_vStopBeforeUnLoadResRuntime(pst); }
void vSynchroSound() { SND_fn_vSynchroSoundRuntime(); }

}  // namespace

const SND_tdstProjectRollOff& SND_fn_stGetDefaultSoundRollOff() { return s_stRollOff; }

void SND_fn_vInstallRuntimeDataHooks() {
    static const SND_tdstRuntimeDataHooks s_stHooks = {vSetDefaultSoundRollOff,  vResetEffect,         bLoadResBinary,
                                                       hASyncLoadResBinary,      eTestASyncLoadResBinary, vUnLoadResBinary,
                                                       bIsResourceStreamed,      vStopEventBeforeUnload,  vStopBeforeUnLoadRes,
                                                       vSynchroSound};
    SND_fn_vSetRuntimeDataHooks(&s_stHooks);
}
