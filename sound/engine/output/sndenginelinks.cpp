/*
 * Hands the mixing side a constant table of function pointers, so that it can drive the renderer
 * without linking to the output library. Many slots forward to CAudioRenderer, the voice ones cast
 * to RConsoleFamily first, and a group reads sample resources through SND_tdstSampleView without
 * touching a renderer. The two slots that get a tool but no renderer fetch the current one from
 * SND_fn_pGetRenderer. Installing the table also installs the second one, and both must be in
 * place before anything calls through them.
 */
#include "sound/engine/output/sndenginelinks.h"

#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/mixing/sndrendererlink.h"
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/output/sndhwstream.h"
#include "sound/engine/output/sndrenderer.h"

namespace {

// The static cast has no run-time check, so it holds only for a renderer that really is an
// RConsoleFamily, such as one from this table's own create slot.
RConsoleFamily* R(CAudioRenderer* p) { return static_cast<RConsoleFamily*>(p); }
// SND_tdstSampleView takes a non-const resource because its words can be assigned through it; the
// slots that use this cast just read.
_tdstBlockResourceMem* Mut(const _tdstBlockResourceMem* p) { return const_cast<_tdstBlockResourceMem*>(p); }

// Slots are filled by position, so their order must match the fields of SND_tdstRendererLink.
// Stop, Pause and Resume share one signature, and swapping them would still compile.
const SND_tdstRendererLink kLink = {
    Create_RConsoleFamily,
    Destroy_RConsoleFamily,
    [](CAudioRenderer* p, CTool* pChild) { return p->AddChild(pChild); },
    [](CAudioRenderer* p, int32_t lId) { return p->RemoveChild(lId); },
    [](CAudioRenderer* p, _SND_tdstToolFormat& st) { p->GetOutputFormat(st); },
    [](CAudioRenderer* p) { return static_cast<int32_t>(p->GetAudioModeForTool()); },
    [](CAudioRenderer* p) { return p->GetMaxAudibleVoices(); },
    [](CAudioRenderer* p) { return p->IsHWUserEffectsSupported(); },
    [](CAudioRenderer* p) { return p->IsHWOccObstSupported(); },
    [](CAudioRenderer* p, CTool* pSource, _tdstBlockResourceMem* pstRes, int32_t lPriority, int32_t lOutput,
       const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) {
        return p->GetNewHWStreamTool(pSource, pstRes, lPriority, lOutput, stParam, oChain);
    },
    [](CAudioRenderer* p, void* pvTool) { return p->RemoveHWStreamTool(pvTool); },
    [](CAudioRenderer* p, void* pvTool, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain) {
        return p->SetParamHWStreamTool(pvTool, pstParam, oChain);
    },
    [](void* pvTool) {
        // The fallback 4 is SND_E_HWSTREAM_STOPPED: a null tool, or no renderer at all, reads as a
        // stream that has stopped.
        const RConsoleFamily* p = SND_fn_pGetRenderer();
        return pvTool && p ? p->GetHWStreamToolStatus(pvTool) : 4;
    },
    [](void* pvTool) {
        const RConsoleFamily* p = SND_fn_pGetRenderer();
        CHWStreamToolCommon* pTool = pvTool && p ? p->GetHWStreamTool(pvTool) : nullptr;
        return pTool ? pTool->GetLatency() : SndReal{-1};
    },
    [](CAudioRenderer* p) { return p->GetHwModuleIdHWStreamTool(); },
    [](CAudioRenderer* p, const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) {
        return p->IsResHWStreamToolCompatible(pstRes, pstParam);
    },
    [](CAudioRenderer* p) { p->Synchro(); },
    [](CAudioRenderer* p, _RollOffParam* pst) { p->SetDefaultRollOff(pst); },
    [](CAudioRenderer* p, _MicroParam* pst) { p->SetMicroParam(pst); },
    [](CAudioRenderer* p) { p->DestroyMicro(); },
    [](CAudioRenderer* p, int32_t lId) { p->SetEffect(lId); },
    [](CAudioRenderer* p, _tdstHwModuleInfo** ppst, uint32_t* pul) { p->GetHwModuleInfo(ppst, pul); },
    [](CAudioRenderer* p) { return p->PostInitEngineConf(); },
    [](CAudioRenderer* p) { p->PostDesInitEngineConf(); },
    [](CAudioRenderer* p, _tdstSoundMemoryAllocator* pst) { return p->InitSoundMemoryAllocator(pst); },
    [](CAudioRenderer* p) { return p->GetLatency(); },
    [](CAudioRenderer* p, _tdstBlockResourceMem* pstRes, _SoundParam* pstParam) { return R(p)->Play(pstRes, pstParam); },
    [](CAudioRenderer* p, int32_t lVoice) { R(p)->Stop(lVoice); },
    [](CAudioRenderer* p, int32_t lVoice) { R(p)->Pause(lVoice); },
    [](CAudioRenderer* p, int32_t lVoice) { R(p)->Resume(lVoice); },
    [](CAudioRenderer* p, int32_t lVoice, _SoundParam* pst) { return R(p)->SetParam(lVoice, pst); },
    [](CAudioRenderer* p, int32_t lVoice) { return R(p)->GetPos(lVoice); },
    [](CAudioRenderer* p, int32_t lVoice) { return R(p)->TestIsPlaying(lVoice); },
    [](const _tdstBlockResourceMem* pst) { return SND_tdstSampleView{Mut(pst)}.Flag(SND_C_SMP_SW_MIXING); },
    [](const _tdstBlockResourceMem* pst) { return SND_tdstSampleView{Mut(pst)}.Flag(SND_C_SMP_LOOP); },
    [](const uint8_t* pucDisk) {
        return SND_IsAtomicStreamedSoundDataId(SND_ulReadBE32(pucDisk + SND_C_RESOURCE_DISK_SNDDATA));
    },
    [](const _tdstBlockResourceMem* pst) -> SndReal {
        SND_tdstSampleView o{Mut(pst)};
        // Length over rate in 16.16 fixed point: 48000 at a rate of 32000 gives 98304, which is
        // 1.5. The widening to 64 bits keeps the shift from overflowing, and a zero rate gives 0
        // instead of a division by zero.
        return o.Rate() ? static_cast<SndReal>((static_cast<int64_t>(o.Word(SND_C_SMPW_LENGTH)) << 16) / o.Rate()) : 0;
    },
    [](const _tdstBlockResourceMem* pst, _SND_tdstToolFormat& st) {
        SND_tdstSampleView o{Mut(pst)};
        // Reports 16-bit samples whatever the resource stores, the one data type
        // CHWStreamTool::ConnectToolPath accepts.
        st = {SND_C_TOOL_DATA_S16, o.Channels(), o.Rate()};
    },
    [](const _tdstBlockResourceMem* pst) { return SND_tdstSampleView{Mut(pst)}.Channels(); },
    [](const _tdstBlockResourceMem* pst) { return SND_tdstSampleView{Mut(pst)}.Word(SND_C_SMPW_HWMODULE) ? 1u : 0u; },
    [](uint32_t ulChannels) { return ulChannels; },
    [](CAudioRenderer* p, const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtra) {
        return p->ASyncLoadResBinary(pucDisk, pstMem, ulExtra);
    },
    [](CAudioRenderer* p, void* pvLoad) { return p->TestASyncLoadResBinary(pvLoad); },
    [](CAudioRenderer* p, _tdstBlockResourceMem* pstMem, int32_t lFree) { p->UnLoadRes(pstMem, lFree); },
    [](CAudioRenderer* p) { return p->IsSpeakerBusSupportedByHW(); },
    [](CAudioRenderer* p, _tdeSpeaker eSpeaker) { return p->GetSpeakerBusAngle(eSpeaker); },
    [](CAudioRenderer* p, void* pvTool, _tdstBlockResourceMem* pstRes) { return R(p)->UpdateResHWStreamTool(pvTool, pstRes); },
};

}  // namespace

void SND_fn_vInstallEngineLinks() {
    // kLink has static storage, so the pointer handed over stays valid for the whole run.
    SND_fn_vSetRendererLink(&kLink);
    SND_fn_vInstallSxdLink();
}
