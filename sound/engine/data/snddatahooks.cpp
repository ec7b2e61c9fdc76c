/*
 * Forwards the data side's calls to the layers above it through three tables of function pointers,
 * one each for the runtime, the mixing side and the output. The setters copy a whole table into a
 * static, and each forwarding function tests its pointer at the moment of the call. The tables
 * start zeroed, so calls made before installation take the same path as calls after a removal.
 */
#include "sound/engine/data/snddatahooks.h"

namespace {

SND_tdstRuntimeDataHooks s_stRuntime = {};
SND_tdstMixingDataHooks s_stMixing = {};
SND_tdstOutputDataHooks s_stOutput = {};

}  // namespace

void SND_fn_vSetRuntimeDataHooks(const SND_tdstRuntimeDataHooks* pstHooks) {
    // The whole table is replaced: an operation left null in the new one is removed even if the
    // old one had it.
    s_stRuntime = pstHooks ? *pstHooks : SND_tdstRuntimeDataHooks{};
}

void SND_fn_vSetMixingDataHooks(const SND_tdstMixingDataHooks* pstHooks) {
    s_stMixing = pstHooks ? *pstHooks : SND_tdstMixingDataHooks{};
}

void SND_fn_vSetOutputDataHooks(const SND_tdstOutputDataHooks* pstHooks) {
    s_stOutput = pstHooks ? *pstHooks : SND_tdstOutputDataHooks{};
}

void SND_fn_vSetDefaultSoundRollOff(SND_tdstProjectRollOff* pstRollOff) {
    if (s_stRuntime.pfnSetDefaultSoundRollOff) s_stRuntime.pfnSetDefaultSoundRollOff(pstRollOff);
}

void SND_fn_vResetEffectSnd() {
    if (s_stRuntime.pfnResetEffect) s_stRuntime.pfnResetEffect();
}

bool SND_fn_bLoadResBinarySnd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint8_t* pucExtra,
                              uint32_t ulExtraSize) {
    return s_stRuntime.pfnLoadResBinary && s_stRuntime.pfnLoadResBinary(pucDisk, pstMem, pucExtra, ulExtraSize);
}

void* SND_fn_hASyncLoadResBinarySnd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, void* pvData,
                                    uint8_t* pucExtra, uint32_t ulExtraSize) {
    return s_stRuntime.pfnASyncLoadResBinary ? s_stRuntime.pfnASyncLoadResBinary(pucDisk, pstMem, pvData, pucExtra, ulExtraSize)
                                             : nullptr;
}

int32_t SND_fn_eTestASyncLoadResBinarySnd(void* hLoad) {
    // 0 is neither 2 (pending) nor 3 (loaded), so a caller that polls ends the load as failed
    // instead of waiting.
    return s_stRuntime.pfnTestASyncLoadResBinary ? s_stRuntime.pfnTestASyncLoadResBinary(hLoad) : 0;
}

void SND_fn_vUnLoadResBinarySnd(_tdstBlockResourceMem* pstMem) {
    // A null record stops here, so the hook may count on a real one.
    if (s_stRuntime.pfnUnLoadResBinary && pstMem) s_stRuntime.pfnUnLoadResBinary(pstMem);
}

bool SND_fn_bIsResourceStreamedSnd(const uint8_t* pucDisk) {
    return s_stRuntime.pfnIsResourceStreamed && pucDisk && s_stRuntime.pfnIsResourceStreamed(pucDisk);
}

void SND_fn_vStopEventBeforeUnloadSound(const SNDObjectHandle& oEvent) {
    if (s_stRuntime.pfnStopEventBeforeUnload) s_stRuntime.pfnStopEventBeforeUnload(&oEvent);
}

void SND_fn_vStopBeforeUnLoadResSnd(_tdstBlockResourceMem* pstMem) {
    if (s_stRuntime.pfnStopBeforeUnLoadRes && pstMem) s_stRuntime.pfnStopBeforeUnLoadRes(pstMem);
}

void SND_fn_vSynchroSound() {
    if (s_stRuntime.pfnSynchroSound) s_stRuntime.pfnSynchroSound();
}

int32_t SND_fn_ePostInitEngineConf() {
    return s_stMixing.pfnPostInitEngineConf ? s_stMixing.pfnPostInitEngineConf() : 0;
}

void SND_fn_vPostDesInitEngineConf() {
    if (s_stMixing.pfnPostDesInitEngineConf) s_stMixing.pfnPostDesInitEngineConf();
}

void SndManager_UnloadResourceBinary(_tdstBlockResourceMem* pstResource) {
    // The two releases are independent: a missing output hook does not keep the mixing side from
    // running.
    if (s_stOutput.pfnUnloadResourceBinary && pstResource) s_stOutput.pfnUnloadResourceBinary(pstResource);
    if (s_stMixing.pfnUnloadResourceBinary && pstResource) s_stMixing.pfnUnloadResourceBinary(pstResource);
}

void SndManager_UnloadSndDataBinary(SndData* pstData) {
    if (s_stMixing.pfnUnloadSndDataBinary && pstData) s_stMixing.pfnUnloadSndDataBinary(pstData);
}
