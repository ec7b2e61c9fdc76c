/*
 * Exposes the sound manager to the rest of the engine as plain functions and gathers most of them
 * into a link table of function pointers. Nearly every call fetches the single SndManager and
 * forwards its arguments; if there is no manager, it does nothing or returns a fixed failure
 * value. Samples, multitracks and silences each have their own set of voice functions, but all
 * three lead to the same manager calls. Resource functions use static members and need no
 * instance. SND_fn_vInstallSxdLink registers the table, through which the entries can then be
 * called.
 */
#include "sound/engine/mixing/sndsxd.h"

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndmixingdata.h"

namespace {

// The instance, made on first use; null only when it cannot be allocated.
SndManager* pMgr() { return SndManager::Instance(); }

}  // namespace

// ---- Start-up and shutdown

int32_t SND_fn_eInitSxd(_SND_tdstInitStruct* pstInit) {
    // The microphone part starts first, and if it fails the manager is not even created.
    if (SND_fn_eInitSxdMic(pstInit) != 1) return 0;
    static constexpr _SND_tdstToolFormat kFormat = {SND_C_TOOL_DATA_S16, 2, 32000};
    SndManager* p = pMgr();
    // Init reports success as 0, while this function reports it as 1, hence the comparison.
    return p && p->Init(kFormat, pstInit) == 0 ? 1 : 0;
}

void SND_fn_vDesInitSxd() {
    // As pMgr creates the manager on demand, calling this without an earlier start-up builds an
    // instance just to shut it down. Freeing the instance is a separate step,
    // SndManager::ReleaseInstance in the link table.
    if (SndManager* p = pMgr()) p->DesInit();
}

int32_t SND_fn_eInitSoundMemoryAllocatorSxd(_tdstSoundMemoryAllocator* pstAllocator) {
    SndManager* p = pMgr();
    // Without a manager this answers 0, the same as a refusal by the manager itself.
    return p && p->InitSoundMemoryAllocator(pstAllocator) ? 1 : 0;
}

int32_t SND_fn_ePostInitEngineConfSxd() {
    SndManager* p = pMgr();
    return p && p->PostInitEngineConf() ? 1 : 0;
}

void SND_fn_vPostDesInitEngineConfSxd() {
    if (SndManager* p = pMgr()) p->PostDesInitEngineConf();
}

// Multitrack voices run on the same manager as samples, so they have nothing of their own to set
// up or tear down.
void SND_fn_vInitMultiTrackSxd() {}
void SND_fn_vDesInitMultiTrackSxd() {}

void SND_fn_vSynchroSxd() {
    if (SndManager* p = pMgr()) p->Synchro();
}

// ---- Voices

intptr_t SND_fn_lPlaySxd(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                         const ZORVFXCHAININFO& oChain) {
    SndManager* p = pMgr();
    // SND_C_NO_VOICE covers a missing manager, so callers need only one test for a sound that did
    // not start.
    return p ? p->Play(hRes, pstParam, lPriority, lPlayArg, oChain) : SND_C_NO_VOICE;
}
void SND_fn_vPauseSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->Pause(hVoice);
}
void SND_fn_vResumeSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->Resume(hVoice);
}
void SND_fn_vStopSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->Stop(hVoice);
}
// False means either that the voice is not playing or that there is no manager; the caller cannot
// tell which.
bool SND_fn_bTestIsPlayingSxd(void* hVoice, const CWaveMarkerParams& stMarkers) {
    SndManager* p = pMgr();
    return p && p->TestIsPlaying(hVoice, &stMarkers);
}
// The unnamed pointer is dropped. The multitrack and silence versions pass their multi-layer
// argument here, so it has no effect for them either.
bool SND_fn_bSetParamSxd(void* hVoice, _SoundParam* pstParam, const void*, const ZORVFXCHAININFO& oChain) {
    SndManager* p = pMgr();
    return p && p->SetParam(hVoice, pstParam, oChain);
}
float SND_fn_fGetPosSxd(void* hVoice) {
    SndManager* p = pMgr();
    // The fixed -65536.0f stands for no manager and is not a position; SND_fn_fGetPosTransitionSxd
    // uses the same value.
    return p ? p->GetPos(hVoice) : -65536.0f;
}
// The length comes from the resource alone, so it can be asked without a voice or a manager
// instance.
float SND_fn_fGetLengthSxd(_tduRefRes hRes) { return SndManager::GetLengthSample(hRes.GetNativePtr()); }

intptr_t SND_fn_lPlayMultiTrackSxd(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                                   const ZORVFXCHAININFO& oChain) {
    // Nothing in the call marks it as a multitrack; the manager has only the resource to tell the
    // kinds apart.
    return SND_fn_lPlaySxd(hRes, pstParam, lPriority, lPlayArg, oChain);
}
void SND_fn_vPauseMultiTrack(void* hVoice) { SND_fn_vPauseSxd(hVoice); }
void SND_fn_vResumeMultiTrack(void* hVoice) { SND_fn_vResumeSxd(hVoice); }
void SND_fn_vStopMultiTrack(void* hVoice) { SND_fn_vStopSxd(hVoice); }
bool SND_fn_bTestIsPlayingMultiTrack(void* hVoice, const CWaveMarkerParams& stMarkers) {
    return SND_fn_bTestIsPlayingSxd(hVoice, stMarkers);
}
bool SND_fn_bSetParamMultiTrack(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain) {
    return SND_fn_bSetParamSxd(hVoice, pstParam, pstMultiLayer, oChain);
}
float SND_fn_fGetPosMultiTrack(void* hVoice) { return SND_fn_fGetPosSxd(hVoice); }

// Takes the length of the first element, index 0, for the whole multitrack: 96000 samples at 32000
// give 3.0 s. The answer is -1.0 when that element cannot be read or its frequency is 0, which
// also keeps the division valid.
float SND_fn_fGetLengthMultiTrack(_tduRefRes hRes) {
    _tdstMultiTrackElement st;
    if (!SND_fn_bGetMultiTrackElement(hRes.GetNativePtr(), 0, &st) || !st.ulFrequency) return -1.0f;
    return static_cast<float>(st.ulNbSamples) / static_cast<float>(st.ulFrequency);
}

intptr_t SND_fn_lPlaySilence(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                             const ZORVFXCHAININFO& oChain) {
    // A silence is started like any other voice; among the silence functions, only the length
    // below has its own calculation.
    return SND_fn_lPlaySxd(hRes, pstParam, lPriority, lPlayArg, oChain);
}
void SND_fn_vPauseSilence(void* hVoice) { SND_fn_vPauseSxd(hVoice); }
void SND_fn_vResumeSilence(void* hVoice) { SND_fn_vResumeSxd(hVoice); }
void SND_fn_vStopSilence(void* hVoice) { SND_fn_vStopSxd(hVoice); }
bool SND_fn_bTestIsPlayingSilence(void* hVoice, const CWaveMarkerParams& stMarkers) {
    return SND_fn_bTestIsPlayingSxd(hVoice, stMarkers);
}
bool SND_fn_bSetParamSilence(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain) {
    return SND_fn_bSetParamSxd(hVoice, pstParam, pstMultiLayer, oChain);
}
float SND_fn_fGetPosSilence(void* hVoice) { return SND_fn_fGetPosSxd(hVoice); }
float SND_fn_fGetLengthSilence(_tduRefRes hRes) { return SND_fn_fGetSilenceDuration(hRes.GetNativePtr()); }

// Returns a bool despite the v in its name. The position is read at the moment of the call and
// passed along with the markers, so the result depends on when it is made.
bool SND_fn_vGetWaveMarkerOccurenceListSxd(void* hVoice, const CWaveMarkerParams& stMarkers) {
    SndManager* p = pMgr();
    if (!p) return false;
    // A key of -1 skips the lookup and passes a null list; any other key fetches the marker list
    // from the voice's resource.
    const _tdstWaveMarkerList* pstList = stMarkers.lKey != -1 ? p->RetrieveWaveMarkerListFromResource(hVoice) : nullptr;
    return p->GetWaveMarkerOccurenceList(hVoice, p->GetPos(hVoice), stMarkers, pstList);
}

// ---- Transition voices

intptr_t SND_fn_lPlayTransitionExSxd(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam,
                                     int32_t lPriority, int32_t lPlayArg, void* pvCallback, const ZORVFXCHAININFO& oChain) {
    SndManager* p = pMgr();
    // Three resources go in together: the theme, the first part and the next one. The next one can
    // be replaced later with SND_fn_bSetNextTransitionSxd.
    return p ? p->PlayTransition(hTheme, hFirst, hNext, pstParam, lPriority, lPlayArg, pvCallback, oChain) : SND_C_NO_VOICE;
}
bool SND_fn_bSetNextTransitionSxd(void* hVoice, _tduRefRes hNext) {
    SndManager* p = pMgr();
    return p && p->SetNextTransition(hVoice, hNext);
}
bool SND_fn_bSetParamTransitionSxd(void* hVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain) {
    // Transition voices have their own manager calls throughout, so a handle from
    // SND_fn_lPlayTransitionExSxd belongs with the functions of this group and not with the
    // ordinary voice ones.
    SndManager* p = pMgr();
    return p && p->SetParamTransition(hVoice, pstParam, oChain);
}
float SND_fn_fGetPosTransitionSxd(void* hVoice) {
    SndManager* p = pMgr();
    return p ? p->GetPosTransition(hVoice) : -65536.0f;
}
void SND_fn_vStopTransitionSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->StopTransition(hVoice);
}
void SND_fn_vPauseTransitionSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->PauseTransition(hVoice);
}
void SND_fn_vResumeTransitionSxd(void* hVoice) {
    if (SndManager* p = pMgr()) p->ResumeTransition(hVoice);
}
bool SND_fn_vGetWaveMarkerOccurenceListTransitionSxd(void* hVoice, const CWaveMarkerParams& stMarkers) {
    SndManager* p = pMgr();
    return p && p->GetWaveMarkerOccurenceListTransition(hVoice, stMarkers);
}
float SND_fn_fGetLatencyTransitionSxd(void* hVoice) {
    SndManager* p = pMgr();
    // A missing manager gives a latency of 0.0, unlike the position above, which has a distinct
    // failure value.
    return p ? p->GetLatencyTransition(hVoice) : 0.0f;
}
void SND_fn_vSetImminentCallbackTransitionSxd(void (*pfn)(void*)) {
    // The callback is set on the manager without a voice handle, so it is not tied to one
    // transition. The same holds for the effective callback below.
    if (SndManager* p = pMgr()) p->SetImminentCallbackTransition(pfn);
}
void SND_fn_vSetEffectiveCallbackTransitionSxd(void (*pfn)(void*)) {
    if (SndManager* p = pMgr()) p->SetEffectiveCallbackTransition(pfn);
}

// ---- Multitrack channels and tracks

void SND_fn_vInitMTTrackVolumeArraySxd(_tdstMTTrackVolume* pstVolumes) {
    if (SndManager* p = pMgr()) p->InitMTTrackVolumeArray(pstVolumes);
}
void SND_fn_vDesInitMTTrackVolumeArraySxd(_tdstMTTrackVolume* pstVolumes) {
    if (SndManager* p = pMgr()) p->DesInitMTTrackVolumeArray(pstVolumes);
}
void SND_fn_vChangeTrackVolumeSxd(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel) {
    // Takes the same arguments as SND_fn_vStartIndexFadeSxd but reaches a different manager call,
    // so swapping the two would compile without complaint.
    if (SndManager* p = pMgr()) p->ChangeTrackVolume(rVolume, rDuration, eFade, lTrack, lChannel);
}
void SND_fn_vStartIndexFadeSxd(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel) {
    if (SndManager* p = pMgr()) p->IndexedFadeTrack(rVolume, rDuration, eFade, lTrack, lChannel);
}

// ---- Resources

void* SND_fn_hASyncLoadResBinarySxd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char*, char*) {
    // The load returns a number, which is widened to pointer size and carried as an opaque handle.
    // Do not dereference it; pass it to SND_fn_eTestAsyncLoadResBinarySxd. The two name arguments
    // are ignored.
    return reinterpret_cast<void*>(static_cast<intptr_t>(SndManager::ASyncLoadBinaryResourceSample(pucDisk, pstMem)));
}
int32_t SND_fn_eTestAsyncLoadResBinarySxd(void* hLoad) { return SndManager::TestASyncLoadBinaryResourceSample(hLoad); }
// Unlike the sample load, this answers with a plain success flag and gives no handle to poll.
bool SND_fn_bLoadResBinaryMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char*, char*) {
    return SndManager::LoadBinaryResourceMultiTrack(pucDisk, pstMem);
}
bool SND_fn_bLoadResBinarySilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char*) {
    return SndManager::LoadBinaryResourceSilence(pucDisk, pstMem);
}
void SND_fn_vUnLoadResBinarySxd(_tdstBlockResourceMem* pstMem) { SndManager::UnloadResourceBinary(pstMem); }
uint32_t SND_fn_ulGetResourceNbChannelSxd(_tdstBlockResourceMem* pstMem) { return SndManager::GetResourceNbChannel(pstMem); }
uint32_t SND_fn_ulGetNbHWVoiceSxd(_tdstBlockResourceMem* pstMem) { return SndManager::GetNbHWVoice(pstMem); }
// Works on the disc form of the resource, so the question can be asked before anything is loaded.
bool SND_fn_bIsResourceStreamedSxd(const uint8_t* pucDisk) { return SndManager::IsResourceStreamedSample(pucDisk); }
bool SND_fn_bIsResourceStreamedMultiTrack(const uint8_t* pucDisk) { return SndManager::IsResourceStreamedMultiTrack(pucDisk); }

// ---- Renderer settings

void SND_fn_vSetDefaultRollOffSxd(_RollOffParam* pstRollOff) {
    if (SndManager* p = pMgr()) p->SetDefaultRollOff(pstRollOff);
}
void SND_fn_vSetEffectSxd(int32_t lId) {
    if (SndManager* p = pMgr()) p->SetEffect(lId);
}
void SND_fn_vSetMicroParamSxd(void* hMicro, _MicroParam* pstParam) {
    // The microphone part is told first, and even when there is no manager.
    SND_fn_vSetMicroParamSxdMic(hMicro, pstParam);
    if (SndManager* p = pMgr()) p->SetMicroParam(hMicro, pstParam);
}
void SND_fn_vDestroyMicroSxd(void* hMicro) {
    // Same order as for the parameters: the microphone part lets go of the handle before the
    // manager does.
    SND_fn_vDestroyMicroSxdMic(hMicro);
    if (SndManager* p = pMgr()) p->DestroyMicro(hMicro);
}

// ---- Links

void SND_fn_vInstallSxdLink() {
    // Static because the table stores its address, which must stay valid after this function
    // returns.
    static const ZORVFXCHAININFO s_oNoFXChain;
    // The table is filled by position, so its order must follow SND_tdstSxdLink exactly. Pause,
    // resume and stop share one signature: exchanging two of them would compile and silently call
    // the wrong one.
    static const SND_tdstSxdLink s_stLink = {
        {SND_fn_lPlaySxd, SND_fn_vPauseSxd, SND_fn_vResumeSxd, SND_fn_vStopSxd, SND_fn_bTestIsPlayingSxd,
         SND_fn_bSetParamSxd, SND_fn_fGetPosSxd, SND_fn_fGetLengthSxd},
        {SND_fn_lPlayMultiTrackSxd, SND_fn_vPauseMultiTrack, SND_fn_vResumeMultiTrack, SND_fn_vStopMultiTrack,
         SND_fn_bTestIsPlayingMultiTrack, SND_fn_bSetParamMultiTrack, SND_fn_fGetPosMultiTrack, SND_fn_fGetLengthMultiTrack},
        {SND_fn_lPlaySilence, SND_fn_vPauseSilence, SND_fn_vResumeSilence, SND_fn_vStopSilence,
         SND_fn_bTestIsPlayingSilence, SND_fn_bSetParamSilence, SND_fn_fGetPosSilence, SND_fn_fGetLengthSilence},
        SND_fn_vGetWaveMarkerOccurenceListSxd,
        SND_fn_eInitSxd,
        SND_fn_vDesInitSxd,
        SND_fn_vSynchroSxd,
        SND_fn_bLoadResBinaryMultiTrack,
        SND_fn_bLoadResBinarySilence,
        SND_fn_vUnLoadResBinarySxd,
        SND_fn_vSetDefaultRollOffSxd,
        SND_fn_vSetEffectSxd,
        SndManager::ReleaseInstance,
        &s_oNoFXChain,
        {SND_fn_lPlayTransitionExSxd, SND_fn_bSetNextTransitionSxd, SND_fn_bSetParamTransitionSxd, SND_fn_fGetPosTransitionSxd,
         SND_fn_vStopTransitionSxd, SND_fn_vPauseTransitionSxd, SND_fn_vResumeTransitionSxd,
         SND_fn_vGetWaveMarkerOccurenceListTransitionSxd, SND_fn_vSetImminentCallbackTransitionSxd,
         SND_fn_vSetEffectiveCallbackTransitionSxd, SND_fn_fGetLatencyTransitionSxd},
        [](const _tdstBlockResourceMem* pstMem) { return pstMem->aulKindWords[SND_C_MTW_CHANNEL]; },
        [](SndReal rVolume, SndReal rDuration, int32_t eFade, int32_t lTrack, int32_t lChannel) {
            // The table carries the fade type as a plain integer, so this small wrapper casts it
            // back to the enum. Having no captures, it converts to an ordinary function pointer.
            SND_fn_vChangeTrackVolumeSxd(rVolume, rDuration, static_cast<_SND_tdeFadeType>(eFade), lTrack, lChannel);
        },
        [](SndReal rVolume, SndReal rDuration, int32_t eFade, int32_t lTrack, int32_t lChannel) {
            SND_fn_vStartIndexFadeSxd(rVolume, rDuration, static_cast<_SND_tdeFadeType>(eFade), lTrack, lChannel);
        },
        SND_fn_hASyncLoadResBinarySxd,
        SND_fn_eTestAsyncLoadResBinarySxd,
        [](const _tdstBlockResourceMem* pstMem) { return pstMem->aulKindWords[SND_C_MTW_NBTRACKS]; },
    };
    // Only the address is passed on, which is why the table is static. A repeated call registers
    // the same table again.
    SND_fn_vSetSxdLink(&s_stLink);
}
