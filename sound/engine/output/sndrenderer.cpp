/*
 * Connects the mixing graph to the console's audio through one global renderer. A pull takes the
 * tool lock, asks the child for interleaved 16-bit stereo, splits it into two planes, then runs
 * the hardware stream tools and the queued callbacks. Samples on hardware voices are forwarded to
 * the sample functions. Stream tools sit both in an array, walked at every pull, and in a handle
 * table that answers callers. The format must be set before the renderer becomes global, and the
 * output is stopped before the renderer is deleted.
 */
#include "sound/engine/output/sndrenderer.h"

#include <algorithm>
#include <cstring>

#include "sdk/os/os_alloc.h"
#include "sdk/sc/sc.h"
#include "sdk/ax/ax.h"
#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndtransition.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/output/sndhwstream.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndoutputhooks.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/output/sndsamplemem.h"
#include "sound/engine/output/sndsubblockhw.h"

namespace {

// The most frames one GetData call handles. The interleave buffer is sized from it: 2 channels *
// 512 frames * 2 bytes = 2048 bytes.
constexpr uint32_t kMixFrames = 512;
constexpr uint32_t kZeroLoopBytes = 1312;
constexpr uint32_t kZeroLoopCleared = 1280;

// Also marks that the renderer is in use: while it is set, SetOutputFormat and a second
// Create_RConsoleFamily are refused.
RConsoleFamily* g_pConsoleRenderer = nullptr;
// Allocated by RConsole's constructor and freed by its destructor; null means the allocation
// failed or no console renderer exists.
void* s_pvZeroLoop = nullptr;

const _tdstOcclusionPreset* pstRendererPreset() {
    return g_pConsoleRenderer ? g_pConsoleRenderer->GetOccObstPresets() : nullptr;
}

// Called by the data side on unloading, so it filters by kind first; UnLoadRes then leaves
// streamed samples alone.
void vOutputUnload(_tdstBlockResourceMem* pstMem) {
    if (pstMem->ulKind == SND_E_RES_SAMPLE && g_pConsoleRenderer) g_pConsoleRenderer->UnLoadRes(pstMem, 0);
}

}  // namespace

// ---- CAudioRenderer

CAudioRenderer::CAudioRenderer() = default;
CAudioRenderer::~CAudioRenderer() = default;

// The format is checked before anything is stored, so a refused child leaves the renderer as it
// was.
int32_t CAudioRenderer::AddChild(CTool* pChild) {
    if (!pChild || m_pChild) return -1;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    if (!IsInputFormatValid(stFormat)) return -1;
    m_pChild = pChild;
    ++m_ulNbChildren;
    return GetChildID();
}

// The old child has to go first, because AddChild refuses while one is connected. When the new one
// is refused, the old one is put back; a null child is refused too, so this cannot be used to
// disconnect.
int32_t CAudioRenderer::ChangeChild(CTool* pChild, int32_t lId) {
    CTool* pOld = m_pChild;
    if (!RemoveChild(lId)) return 0;
    if (AddChild(pChild) < 0) {
        AddChild(pOld);
        return 0;
    }
    return 1;
}

// Only forgets the pointer; the tool itself is not deleted here.
int32_t CAudioRenderer::RemoveChild(int32_t lId) {
    if (!m_pChild || lId != GetChildID()) return 0;
    m_pChild = nullptr;
    --m_ulNbChildren;
    return 1;
}

int32_t CAudioRenderer::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (stFormat.ulDataType == 0 || stFormat.ulChannels < 1 || stFormat.ulChannels > 2) return 0;
    m_stFormat = stFormat;
    return 1;
}

float CAudioRenderer::GetVolumeAttenuationFromRollOff(const _SoundParam& stParam, const _SND_tdstVectorFloat& stAt) const {
    const _SND_tdstVectorFloat stD = {stParam.stPosition.x - stAt.x, stParam.stPosition.y - stAt.y,
                                      stParam.stPosition.z - stAt.z};
    const float fDistance = SND_fn_fPseudoNormeVectorSnd(&stD);
    // The flag makes the sound's own roll-off record count instead of the call that takes distance
    // alone.
    if (stParam.ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF) return SND_fn_fDistanceToVolumeEx(fDistance, &stParam.stRollOff);
    return SND_fn_fDistanceToVolume(fDistance);
}

// ---- RConsoleFamily

RConsoleFamily::RConsoleFamily() {
    // A failed allocation is tolerated: GetData tests the pointer and gives silence.
    m_pswInterleave = static_cast<int16_t*>(ZorvExt::Memory::Alloc(2 * kMixFrames * sizeof(int16_t), 32, "Renderer"));
}

RConsoleFamily::~RConsoleFamily() {
    // Tools that nobody removed are owned here; each voice is stopped before its tool is deleted.
    for (uint32_t i = 0; i < m_ulNbTools; ++i) {
        m_apoTools[i]->StopVoice();
        ZorvExt::Memory::Delete(m_apoTools[i]);
    }
    m_ulNbTools = 0;
    ZorvExt::Memory::Free(m_pswInterleave);
}

int32_t RConsoleFamily::AddChild(CTool* pChild) { return CAudioRenderer::AddChild(pChild) < 0 ? -1 : 0; }

int32_t RConsoleFamily::RemoveChild(int32_t lId) { return lId == 0 ? CAudioRenderer::RemoveChild(0) : 0; }

int32_t RConsoleFamily::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const { return stFormat == m_stFormat; }

bool RConsoleFamily::IsAudioModeHWSupported(_SND_tdeAudioMode eMode) const {
    return eMode == SND_E_AUDIO_MONO || eMode == SND_E_AUDIO_STEREO || eMode == SND_E_AUDIO_SURROUND;
}

// Tools are told surround or stereo only; any other mode is reported as stereo.
_SND_tdeAudioMode RConsoleFamily::GetAudioModeForTool() const {
    return m_eMode == SND_E_AUDIO_SURROUND ? SND_E_AUDIO_SURROUND : SND_E_AUDIO_STEREO;
}

uint32_t RConsoleFamily::GetMaxAudibleVoices() const { return static_cast<uint32_t>(SND_fn_lGetNbVoiceWishedSample()); }

// Entry 0 describes the sample voices and entry 1 the hardware streams, matching the ids of
// GetHwModuleId. The limits are refreshed at each call, and the array handed out belongs to the
// renderer, so it must not be freed or used after the renderer is gone.
void RConsoleFamily::GetHwModuleInfo(_tdstHwModuleInfo** ppstInfo, uint32_t* pulCount) {
    m_astModules[0].ulMaxVoices = GetMaxAudibleVoices();
    m_astModules[1].ulMaxVoices = SND_fn_ulGetMaxNbHWStreams();
    if (ppstInfo) *ppstInfo = m_astModules;
    if (pulCount) *pulCount = 2;
}

int32_t RConsoleFamily::GetSpeakerBusAngle(_tdeSpeaker eSpeaker) const {
    if (eSpeaker == SND_E_SPEAKER_1 || eSpeaker == SND_E_SPEAKER_2) return SND_E_ANGLE_45;
    if (eSpeaker == SND_E_SPEAKER_3 || eSpeaker == SND_E_SPEAKER_4) return SND_E_ANGLE_135;
    return SND_E_ANGLE_0;
}

// Builds the tool in steps and undoes them on failure, so neither the array nor the handle table
// keeps a tool that did not connect. The result is a handle number carried in a pointer type and
// must not be dereferenced.
void* RConsoleFamily::GetNewHWStreamTool(CTool* pSource, _tdstBlockResourceMem* pstRes, int32_t lValue, int32_t lTrack,
                                    const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) {
    if (!pSource || !pstRes) {
        SND_fn_vDisplayErrorEx(8, "Invalid Pointer");
        return nullptr;
    }
    // With all 32 places taken nothing is allocated, and the call fails as if memory had run out.
    auto* pTool = m_ulNbTools < kMaxTools ? ZorvExt::Memory::New<CHWStreamToolCommon>() : nullptr;
    if (!pTool) {
        SND_fn_vDisplayErrorEx(8, "Could not allocate memory");
        return nullptr;
    }
    pTool->UpdateRes(pstRes);
    if (!pTool->ConnectToolPath(pSource, pstRes, lValue, static_cast<uint32_t>(lTrack), stParam, oChain)) {
        pTool->StopVoice();
        ZorvExt::Memory::Delete(pTool);
        return nullptr;
    }
    const uint32_t ulHandle = m_oToolHandles.Add(pTool);
    if (!ulHandle) {
        pTool->StopVoice();
        ZorvExt::Memory::Delete(pTool);
        return nullptr;
    }
    // Entered last, once the tool is connected and has a handle, so the processing loop meets only
    // complete tools.
    m_apoTools[m_ulNbTools++] = pTool;
    return reinterpret_cast<void*>(static_cast<intptr_t>(ulHandle));
}

// A mono sample qualifies when it is positioned or has the remote flag; with any other channel
// count only the aux send flag counts. Without parameters the position test is skipped.
bool RConsoleFamily::IsResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) const {
    if (!pstRes) return false;
    SND_tdstSampleView o{const_cast<_tdstBlockResourceMem*>(pstRes)};
    const bool bMono = o.Channels() == 1;
    if (bMono && pstParam && !(pstParam->ulFlags & SND_C_PARAM_FLAG_NO_POSITION)) return true;
    if (bMono && o.Flag(SND_C_SMP_REMOTE)) return true;
    return o.Flag(SND_C_SMP_AUX_SEND);
}

bool RConsoleFamily::RemoveHWStreamTool(void* pvTool) {
    // Taking the handle out of the table first makes it dead for later calls. An unknown handle
    // gives null, is reported, and the loop below does not run.
    CHWStreamToolCommon* pTool = m_oToolHandles.Remove(reinterpret_cast<intptr_t>(pvTool));
    if (!pTool) SND_fn_vReportDeadHandle("stream tool", reinterpret_cast<intptr_t>(pvTool));
    for (uint32_t i = 0; pTool && i < m_ulNbTools; ++i) {
        if (m_apoTools[i] != pTool) continue;
        m_apoTools[i]->StopVoice();
        ZorvExt::Memory::Delete(m_apoTools[i]);
        // Closes the gap and keeps the order: with three tools, removing index 0 moves 1 and 2
        // down to 0 and 1, and the count becomes 2.
        for (uint32_t k = i; k + 1 < m_ulNbTools; ++k) m_apoTools[k] = m_apoTools[k + 1];
        --m_ulNbTools;
        return true;
    }
    return false;
}

bool RConsoleFamily::SetParamHWStreamTool(void* pvTool, _SoundParam* pstParam, const ZORVFXCHAININFO&) {
    CHWStreamToolCommon* pTool = m_oToolHandles.Find(reinterpret_cast<intptr_t>(pvTool), "stream tool");
    return pTool && pstParam && pTool->SetParam(pstParam, GetPositionFormatForRenderer());
}

bool RConsoleFamily::UpdateResHWStreamTool(void* pvTool, _tdstBlockResourceMem* pstRes) {
    CHWStreamToolCommon* pTool = m_oToolHandles.Find(reinterpret_cast<intptr_t>(pvTool), "stream tool");
    return pTool && pTool->UpdateRes(pstRes);
}

int32_t RConsoleFamily::GetHWStreamToolStatus(void* pvTool) const {
    const CHWStreamToolCommon* pTool = m_oToolHandles.Find(reinterpret_cast<intptr_t>(pvTool), "stream tool");
    return pTool ? static_cast<int32_t>(pTool->GetStatus()) : SND_E_HWSTREAM_STOPPED;
}

void RConsoleFamily::ProcessHWStreamTool() {
    // The list is the tool lock's; each voice call takes the mixer's lock itself. What a tool
    // pulls is heard after its own ring's delay.
    for (uint32_t i = 0; i < m_ulNbTools; ++i)
        if (m_apoTools[i]->IsValid()) {
            // Set before Process, since it applies to the data the tool pulls during that call.
            SND_fn_vSetPullLatency(SND_fn_fLatencyOrConsole(m_apoTools[i]->GetLatency()));
            m_apoTools[i]->Process();
        }
    // Withdraws the last tool's latency, which would otherwise still be set for later pulls.
    SND_fn_vSetPullLatency(-1.0f);
}

SndReal RConsoleFamily::GetLatency() const {
    const SndReal r = SND_fn_rGetOutputLatency();
    return r >= 0 ? r : SND_C_CONSOLE_LATENCY;
}

void RConsoleFamily::Synchro() { SND_fn_vSynchroSample(); }

void RConsoleFamily::SetMicroParam(_MicroParam* pstParam) {
    // The copy below takes the record as raw words, so a change of its size must stop the build.
    static_assert(sizeof(_MicroParam) == sizeof m_aulMicro, "twelve words");
    if (pstParam)
        std::memcpy(m_aulMicro, pstParam, sizeof m_aulMicro);
    else
        std::memset(m_aulMicro, 0, sizeof m_aulMicro);
}

void RConsoleFamily::SetEffect(int32_t lId) { SND_fn_vSetEffectSample(lId); }

bool RConsoleFamily::LoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) {
    // The big-endian word at offset 0x30 picks the path: not zero means conversion, zero the plain
    // binary load. The disc record must therefore hold at least 0x34 bytes.
    if (SND_ulReadBE32(pucDisk + 0x30)) return ConvertRes(pucDisk, pstMem, ulExtraSize);
    return SND_fn_bLoadResBinarySample(pucDisk, pstMem, ulExtraSize);
}

bool RConsoleFamily::ConvertRes(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) {
    return SND_fn_bConvertResDiskToMemSample(pucDisk, pstMem, ulExtraSize);
}

void RConsoleFamily::UnLoadRes(_tdstBlockResourceMem* pstMem, int32_t) {
    if (pstMem && !IsResStreamed(pstMem)) SND_fn_vUnLoadResSample(pstMem);
}

// Calls the ordinary load directly and then hands out a running number. The first success gives 1,
// and a failed load uses up no number.
int32_t RConsoleFamily::ASyncLoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) {
    if (!LoadResBinary(pucDisk, pstMem, ulExtraSize)) return -1;
    return static_cast<int32_t>(++m_ulAsyncLoads);
}

int32_t RConsoleFamily::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    // The global is set once creation has succeeded this far, so the format cannot change while
    // the output runs.
    if (g_pConsoleRenderer || !CAudioRenderer::SetOutputFormat(stFormat) || stFormat.ulDataType != SND_C_TOOL_DATA_S16)
        return 0;
    m_ulFrameBytes = 2 * stFormat.ulChannels;
    return 1;
}

// The right plane starts at the limited frame count, so callers should ask for at most 512 frames
// to find it where they expect it.
void RConsoleFamily::GetData(int16_t* pswOut, uint32_t ulFrames) {
    ulFrames = std::min(ulFrames, kMixFrames);
    auto zero = [&] { std::memset(pswOut, 0, 2 * ulFrames * sizeof(int16_t)); };
    if (!m_pChild || !m_pswInterleave) return zero();
    _SND_tdstToolBufferSample stRequest{ulFrames, m_pswInterleave};
    uint32_t ulCount = 0;
    const int32_t lStatus = m_pChild->GetDataSample(&stRequest, &ulCount, this);
    switch (lStatus) {
        case SND_C_TOOL_DATA:
        case SND_C_TOOL_END_OF_DATA:
        case SND_C_TOOL_END_APPROACHING:
        case SND_C_TOOL_NOT_READY: {
            // The tool may have pointed the request at a buffer of its own instead of filling the
            // one offered.
            const auto* psw = static_cast<const int16_t*>(stRequest.pvBuffer ? stRequest.pvBuffer : m_pswInterleave);
            // Keeps the copy inside the planes if a tool reports more frames than were asked for.
            ulCount = std::min(ulCount, ulFrames);
            // With 512 frames, frame 3 goes from psw[6] to pswOut[3] and from psw[7] to
            // pswOut[515].
            for (uint32_t k = 0; k < ulCount; ++k) {
                pswOut[k] = psw[2 * k];
                pswOut[ulFrames + k] = psw[2 * k + 1];
            }
            // A short block is padded in both planes: 100 frames of 512 clear 100 to 511 on the
            // left and 612 to 1023 on the right.
            std::fill(pswOut + ulCount, pswOut + ulFrames, 0);
            std::fill(pswOut + ulFrames + ulCount, pswOut + 2 * ulFrames, 0);
            return;
        }
        default:
            // 1 to 3: silence; an error: silence too, never the last block again.
            return zero();
    }
}

// The voice number returned is what the calls below take. The position format follows the audio
// mode at the time of each call, here and in SetParam.
int32_t RConsoleFamily::Play(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam) {
    return SND_fn_lPlaySample(pstRes, pstParam, GetPositionFormatForRenderer(), 0);
}
bool RConsoleFamily::SetParam(int32_t lVoice, _SoundParam* pstParam) {
    return SND_fn_bSetParamSample(lVoice, pstParam, GetPositionFormatForRenderer());
}
bool RConsoleFamily::TestIsPlaying(int32_t lVoice) { return SND_fn_bTestIsPlayingSample(lVoice); }
float RConsoleFamily::GetPos(int32_t lVoice) { return SND_fn_fGetPosSample(lVoice); }
void RConsoleFamily::Stop(int32_t lVoice) { SND_fn_vStopSample(lVoice); }
void RConsoleFamily::Pause(int32_t lVoice) { SND_fn_vPauseSample(lVoice); }
void RConsoleFamily::Resume(int32_t lVoice) { SND_fn_vResumeSample(lVoice); }

SndReal RConsoleFamily::GetResLength(const _tdstBlockResourceMem* pstRes) const {
    SND_tdstSampleView o{const_cast<_tdstBlockResourceMem*>(pstRes)};
    if (!o.Rate()) return 0;
    // Seconds in 16.16: 48000 samples at 32000 Hz give 98304, which is 1.5. The shift is done in
    // 64 bits because long samples would overflow 32; a rate of zero has already returned.
    return static_cast<SndReal>((static_cast<int64_t>(o.Word(SND_C_SMPW_LENGTH)) << 16) / o.Rate());
}

void RConsoleFamily::GetResOutputFormat(const _tdstBlockResourceMem* pstRes, _SND_tdstToolFormat& stFormat) const {
    SND_tdstSampleView o{const_cast<_tdstBlockResourceMem*>(pstRes)};
    stFormat = {SND_C_TOOL_DATA_S16, o.Channels(), o.Rate()};
}

uint32_t RConsoleFamily::GetResNbChannels(const _tdstBlockResourceMem* pstRes) const {
    return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Channels();
}
bool RConsoleFamily::IsResStreamed(const _tdstBlockResourceMem* pstRes) const {
    return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Flag(SND_C_SMP_STREAMED);
}
bool RConsoleFamily::IsResLooping(const _tdstBlockResourceMem* pstRes) const {
    return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Flag(SND_C_SMP_LOOP);
}
bool RConsoleFamily::IsResPlayedByTools(const _tdstBlockResourceMem* pstRes) const {
    return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Flag(SND_C_SMP_SW_MIXING);
}
// Any word other than zero counts as module 1.
uint32_t RConsoleFamily::GetHwModuleId(const _tdstBlockResourceMem* pstRes) const {
    return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Word(SND_C_SMPW_HWMODULE) ? 1 : 0;
}
_tdePositionFormat RConsoleFamily::GetPositionFormatForRenderer() const {
    return m_eMode == SND_E_AUDIO_SURROUND ? SND_E_POSITION_PAN_SURROUND : SND_E_POSITION_PAN;
}

// ---- RConsole

RConsole::RConsole() {
    // A console set to mono starts as stereo here as well; only surround is told apart.
    m_eMode = SCGetSoundMode() == SC_SOUND_MODE_SURROUND ? SND_E_AUDIO_SURROUND : SND_E_AUDIO_STEREO;
    if (!s_pvZeroLoop) {
        s_pvZeroLoop = SND_fn_pvAllocSampleMemory(kZeroLoopBytes);
        if (s_pvZeroLoop) std::memset(s_pvZeroLoop, 0, kZeroLoopCleared);
    }
}

RConsole::~RConsole() {
    SND_fn_vFreeSampleMemory(s_pvZeroLoop);
    s_pvZeroLoop = nullptr;
}

// Mono is never switched on here: the call just confirms that the console is already set to it. On
// a mono console stereo and surround are refused, with the mode left unchanged.
bool RConsole::SetAudioModeHW(_SND_tdeAudioMode eMode) {
    const bool bMonoConsole = SCGetSoundMode() == SC_SOUND_MODE_MONO;
    switch (eMode) {
        case SND_E_AUDIO_MONO: return bMonoConsole;
        case SND_E_AUDIO_STEREO:
            if (bMonoConsole) return false;
            m_eMode = SND_E_AUDIO_STEREO;
            AXSetMode(AX_MODE_STEREO);
            return true;
        case SND_E_AUDIO_SURROUND:
            if (bMonoConsole) return false;
            m_eMode = SND_E_AUDIO_SURROUND;
            AXSetMode(AX_MODE_DPL2);
            return true;
        default: return false;
    }
}

// The allocator passed in is not used; the call only sets up the rings of the hardware-tool
// voices.
bool RConsole::InitSoundMemoryAllocator(_tdstSoundMemoryAllocator*) {
    InitHWStreamToolBuffer();
    return true;
}

// ---- The one renderer

uint32_t SND_fn_ulGetZeroLoopNibble() { return s_pvZeroLoop ? OSCachedToPhysical(s_pvZeroLoop) * 2 + 2 : 0; }

int32_t Create_RConsoleFamily(CAudioRenderer** ppOut, const _SND_tdstToolFormat& stFormat, _SND_tdstInitStruct* pstInit) {
    if (!ppOut || g_pConsoleRenderer || !(stFormat == SND_C_MIXER_FORMAT)) return -1;
    RConsole* p = ZorvExt::Memory::New<RConsole>();
    if (!p) return -1;
    // The constructor cannot report a failed zero-loop allocation, so it is checked here, before
    // anything is started or hooked.
    if (!p->SetOutputFormat(stFormat) || !s_pvZeroLoop) {
        ZorvExt::Memory::Delete(p);
        return -1;
    }
    // Set before the output starts, because GetDataRenderer gives only zeros without it, and after
    // SetOutputFormat, which refuses once it is set.
    g_pConsoleRenderer = p;
    SND_fn_eInitSample(pstInit);
    SND_fn_vInstallOutputDataHooks(vOutputUnload);
    SND_fn_vInstallSubBlockHWHooks();
    SND_fn_vSetRendererOccObstPresetsHook(pstRendererPreset);
    *ppOut = p;
    return 0;
}

void Destroy_RConsoleFamily(CAudioRenderer** ppRenderer) {
    if (ppRenderer && *ppRenderer) {
        // The hooks go first, so the data side no longer calls into a renderer that is being taken
        // down.
        SND_fn_vInstallOutputDataHooks(nullptr);
        SND_fn_vSetSubBlockHWHooks(nullptr);
        SND_fn_vSetRendererOccObstPresetsHook(nullptr);
        // Stops the render thread and the voices while the renderer still exists; deleting it
        // first would leave them using a freed object and a freed zero-loop buffer.
        SND_fn_vDesInitSample();
        ZorvExt::Memory::Delete(*ppRenderer);
        *ppRenderer = nullptr;
    }
    g_pConsoleRenderer = nullptr;
}

RConsoleFamily* SND_fn_pGetRenderer() { return g_pConsoleRenderer; }

const _tdstOcclusionPreset* SND_fn_pstGetRendererOccObstPresets() { return pstRendererPreset(); }

void GetDataRenderer(int16_t* pswOut, uint32_t ulFrames) {
    SND_CToolLockScope tool;
    if (!g_pConsoleRenderer) {
        std::memset(pswOut, 0, 2 * ulFrames * sizeof(int16_t));
        return;
    }
    g_pConsoleRenderer->GetData(pswOut, ulFrames);
    // Runs after the mix in the same locked pass, even when the mix itself was silence.
    g_pConsoleRenderer->ProcessHWStreamTool();
    // The transition callbacks queued inside the mix, with the tool lock still held.
    SND_fn_vSendCallback();
}
