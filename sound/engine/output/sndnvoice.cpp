/*
 * Plays one sound on one or two mixer voices, two when it is stereo, and turns decibels, pan,
 * pitch and occlusion into the mixer's own parameters. Two sources are served: a non-zero m_ulEnd
 * means a ring of 16-bit samples given by SetAddress, otherwise ADPCM data in sample memory.
 * Create acquires and programs the mixer voices, StartVoice runs them, SetParam refreshes them,
 * and StopVoice or the end of the sample gives them back. SND_CIrqScope keeps interrupts off while
 * the state flags and the mixer voices are used together, since the mixer can take a voice away.
 */
#include "sound/engine/output/sndnvoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sdk/os/os_alloc.h"
#include "sdk/os/os_thread.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndrenderer.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/output/sndsamplemem.h"

namespace {

constexpr uint32_t kAcquirePriority = 30;
constexpr uint32_t kRatioMin = 0x80;
constexpr uint32_t kRatioMax = 0x40000;
constexpr uint32_t kRingHalf = 8192;
constexpr SndReal kFloorDb = -96 * 65536;

SND_tdfnRemoteSpeakerCallback s_pfnRemoteSpeaker = nullptr;

void Split(uint32_t ul, uint16_t& hi, uint16_t& lo) {
    hi = static_cast<uint16_t>(ul >> 16);
    lo = static_cast<uint16_t>(ul);
}

uint16_t Volume(int32_t l) { return static_cast<uint16_t>(std::clamp(l, 0, 0xFFFF)); }

bool IsNeutral(const _tdstOcclusionPreset& p) { return p.fLowPassCutoffHz == SND_C_LPF_NEUTRAL_HZ && p.fHWLevelDb == 0.0f; }

void ClampPreset(_tdstOcclusionPreset& p) {
    p.fLowPassCutoffHz = std::clamp(p.fLowPassCutoffHz, 0.0f, SND_C_LPF_NEUTRAL_HZ);
    p.fHWLevelDb = std::clamp(p.fHWLevelDb, -96.0f, 6.0f);
}

// A material's preset at an amount: the cutoff moved towards 16000 Hz by 1 - amount^0.1, the
// level scaled by the amount.
_tdstOcclusionPreset AtAmount(const _tdstOcclusionPreset& p, float fAmount) {
    _tdstOcclusionPreset r = p;
    // Example: amount 0.5 gives 0.5^0.1 = 0.933, so a cutoff of 1000 Hz moves 0.067 of the way, to
    // about 2005 Hz, while a level of -20 dB halves to -10. A negative amount counts as 0 here, as
    // its fractional power would not be a number.
    const float fMove = 1.0f - std::pow(std::max(fAmount, 0.0f), 0.1f);
    r.fLowPassCutoffHz = p.fLowPassCutoffHz + (SND_C_LPF_NEUTRAL_HZ - p.fLowPassCutoffHz) * fMove;
    r.fHWLevelDb = p.fHWLevelDb * fAmount;
    return r;
}

}  // namespace

// The saved level is what makes scopes nest: Pause can call StopVoice, and interrupts come back
// when the outermost scope ends.
SND_CIrqScope::SND_CIrqScope() : m_iLevel(OSDisableInterrupts()) {}
SND_CIrqScope::~SND_CIrqScope() { OSRestoreInterrupts(m_iLevel); }

void SND_fn_vSetRemoteSpeakerCallback(SND_tdfnRemoteSpeakerCallback pfnCallback) { s_pfnRemoteSpeaker = pfnCallback; }

NVoice::NVoice() : m_pvRing(nullptr), m_hOccTimer(SND_C_INVALID_TIMER) { Destroy(); }

// Frees the ring and the timer but merely forgets the mixer voices, so these must have been
// released first. Clearing m_ulEnd also turns a ring voice back into a sample voice.
void NVoice::Destroy() {
    if (m_pvRing) SND_fn_vFreeSampleMemory(m_pvRing);
    if (m_hOccTimer != SND_C_INVALID_TIMER) SND_fn_vDestroyTimer(m_hOccTimer);
    m_bUsed = m_bHWValid = m_bPaused = false;
    m_pstFirst = m_pstSecond = nullptr;
    m_pstRes = nullptr;
    m_ulStartFrame = m_ulStart = m_ulEnd = 0;
    m_pvRing = nullptr;
    m_bRemote = m_bPair = false;
    m_pfnCallback = nullptr;
    m_bOccInit = m_bOccChanged = false;
    m_stOccCurrent = m_stOccFrom = m_stOccTarget = _tdstOcclusionPreset{0, 0.0f, 0.0f, 0.0f};
    m_hOccTimer = SND_C_INVALID_TIMER;
    m_ulOccMaterials = 0;
    m_fOccTotal = 0.0f;
    m_fObstruction = 0.0f;
    m_bLpfOn = m_bObstructionChanged = false;
}

void NVoice::SetAddress(uint32_t ulStart, uint32_t ulEnd, void* pvRing) {
    m_ulStart = ulStart;
    m_ulEnd = ulEnd;
    m_pvRing = pvRing;
}

bool NVoice::Create(AXVoiceCallback pfnCallback, _tdstBlockResourceMem* pstRes, uint32_t ulChannels) {
    if (m_hOccTimer != SND_C_INVALID_TIMER) SND_fn_vDestroyTimer(m_hOccTimer);
    m_hOccTimer = SND_C_INVALID_TIMER;
    // Occlusion left from the previous sound could otherwise start a transition. Clearing m_bLpfOn
    // makes the next filter update write the whole filter block to the newly acquired voice.
    m_bOccInit = m_bOccChanged = m_bLpfOn = m_bObstructionChanged = false;
    m_stOccCurrent = m_stOccFrom = m_stOccTarget = _tdstOcclusionPreset{0, 0.0f, 0.0f, 0.0f};
    m_ulOccMaterials = 0;
    m_fOccTotal = m_fObstruction = 0.0f;
    if (ulChannels == 0) ulChannels = pstRes ? SND_tdstSampleView{pstRes}.Channels() : 1;
    // A sample voice reads the sound data from sample memory.
    if (pstRes && m_ulEnd == 0 && !SND_fn_ulGetSampleDataPhysical(pstRes)) return false;
    SND_CIrqScope irq;
    m_pfnCallback = pfnCallback;
    m_pstFirst = AXAcquireVoice(kAcquirePriority, pfnCallback, 0);
    if (!m_pstFirst) return false;
    m_bPair = ulChannels == 2;
    if (m_bPair) {
        m_pstSecond = AXAcquireVoice(kAcquirePriority, pfnCallback, 0);
        if (!m_pstSecond) {
            AXFreeVoice(m_pstFirst);
            m_pstFirst = nullptr;
            m_bUsed = m_bHWValid = m_bPair = false;
            return false;
        }
    }
    // The voice counts as paused until StartVoice. The mixer state is still stopped, and without
    // the flag IsPlaying could take that for a finished sound and release it.
    m_bPaused = m_bUsed = true;
    m_pstRes = pstRes;
    m_bHWValid = true;
    SetAXVoiceParams();
    return true;
}

void NVoice::SetSampleVoice(AXVPB* v, uint32_t ulChannel) {
    SND_tdstSampleView o{m_pstRes};
    const uint8_t* pucHeader = o.Header(ulChannel);
    // ADPCM addresses count nibbles, hence twice the byte address: byte 0x100 is nibble 0x200.
    // Playback starts at base + 2 because the first two nibbles of a frame hold its header, not
    // samples. The base is kept in the resource for GetPos.
    const uint32_t ulBase = 2 * SND_fn_ulGetSampleDataPhysical(m_pstRes) + SND_fn_ulChannelDataNibble(o, ulChannel);
    o.Word(SND_C_SMPW_START0 + ulChannel) = ulBase;
    const bool bLoop = o.Flag(SND_C_SMP_LOOP);
    AXPBADDR a{};
    a.format = AX_PB_FORMAT_ADPCM;
    a.loopFlag = bLoop ? 1 : 0;
    Split(bLoop ? ulBase + SND_fn_ulHeaderLoopStart(pucHeader) : SND_fn_ulGetZeroLoopNibble(), a.loopAddressHi,
          a.loopAddressLo);
    Split(ulBase + SND_fn_ulHeaderEnd(pucHeader), a.endAddressHi, a.endAddressLo);
    Split(ulBase + 2, a.currentAddressHi, a.currentAddressLo);
    // For a sample voice this holds just the upper 16 bits of the start address, the form
    // IsOutside compares with; for a ring voice it is a byte address.
    if (ulChannel == 0) m_ulStart = (ulBase + 2) >> 16;
    AXSetVoiceAddr(v, &a);
    AXPBADPCM stAdpcm;
    AXHostReadAdpcm(pucHeader + 16, &stAdpcm);
    AXSetVoiceAdpcm(v, &stAdpcm);
    AXPBADPCMLOOP stLoop;
    AXHostReadAdpcmLoop(pucHeader + 56, &stLoop);
    AXSetVoiceAdpcmLoop(v, &stLoop);
    AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
}

void NVoice::SetAXVoiceParams() {
    SND_CIrqScope irq;
    const AXPBVE stVe{32767, 0};
    AXVPB* apst[2] = {m_pstFirst, m_pstSecond};
    for (AXVPB* v : apst)
        if (v) AXSetVoiceVe(v, &stVe);
    if (m_ulEnd != 0) {
        // A ring of 16-bit samples, addressed in samples; a pair splits it in two halves.
        auto ring = [](AXVPB* v, uint32_t ulFrom, uint32_t ulTo) {
            AXPBADDR a{};
            a.format = AX_PB_FORMAT_PCM16;
            a.loopFlag = 1;
            Split(ulFrom / 2, a.loopAddressHi, a.loopAddressLo);
            Split(ulFrom / 2, a.currentAddressHi, a.currentAddressLo);
            Split(ulTo / 2, a.endAddressHi, a.endAddressLo);
            AXSetVoiceAddr(v, &a);
            AXSetVoiceSrcType(v, AX_SRC_TYPE_NONE);
            AXHostSetClearPlayed(v, TRUE);
        };
        if (m_bPair) {
            // The end address is the last sample, not the one after it: a half of 8192 bytes ends
            // at offset 8190.
            ring(m_pstFirst, m_ulStart, m_ulStart + kRingHalf - 2);
            ring(m_pstSecond, m_ulStart + kRingHalf, m_ulEnd);
        } else {
            ring(m_pstFirst, m_ulStart, m_ulEnd);
        }
        return;
    }
    SetSampleVoice(m_pstFirst, 0);
    if (m_bPair) SetSampleVoice(m_pstSecond, 1);
}

bool NVoice::StartVoice() {
    SND_CIrqScope irq;
    if (!m_pstFirst) {
        m_bUsed = m_bHWValid = false;
        return false;
    }
    m_bPaused = false;
    // Starts the grace period during which IsPlaying and SetParam do not look at the mixer state.
    m_ulStartFrame = SND_GetAudioFrameCount();
    AXSetVoiceState(m_pstFirst, AX_PB_STATE_RUN);
    if (m_pstSecond) AXSetVoiceState(m_pstSecond, AX_PB_STATE_RUN);
    return true;
}

void NVoice::AddOcclusionToVolume(_SoundParam* pstParam) const {
    // Example: -6 dB with an occlusion of -10 dB gives -16 dB. The sum is made in 64 bits, and a
    // positive preset level cannot lift it above 0 dB. The result goes into the caller's
    // parameter, so passing the same one again without resetting its volume adds the level again.
    const auto lLevel = static_cast<int64_t>(m_stOccCurrent.fHWLevelDb * 65536.0f);
    pstParam->rVolume = static_cast<SndReal>(std::clamp<int64_t>(pstParam->rVolume + lLevel, kFloorDb, 0));
}

void NVoice::ApplyMix(const AXPBMIX& stMix, const AXPBRMTMIX& stRmt) {
    if (m_bRemote) AXSetVoiceRmtOn(m_pstFirst, 1);
    if (!m_bPair) {
        AXSetVoiceMix(m_pstFirst, &stMix);
        AXSetVoiceRmtMix(m_pstFirst, &stRmt);
        return;
    }
    // The first voice carries left and the second right; surround, the aux B sends and vAuxCL are
    // dropped, and the remote mix goes to the first voice alone.
    AXPBMIX stLeft = stMix, stRight = stMix;
    for (AXPBMIX* p : {&stLeft, &stRight}) p->vS = p->vAuxBL = p->vAuxBR = p->vAuxBS = p->vAuxCL = 0;
    stLeft.vR = 0;
    stRight.vL = 0;
    AXSetVoiceMix(m_pstFirst, &stLeft);
    AXSetVoiceRmtMix(m_pstFirst, &stRmt);
    AXSetVoiceMix(m_pstSecond, &stRight);
}

bool NVoice::Play(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam, _tdePositionFormat eFormat) {
    if (!Create(SND_fn_cbVoiceDestroyed, pstRes)) return false;
    SND_CIrqScope irq;
    SaveOccObstPropreties(&pstParam->stOccObst);
    ApplyOccObstPropreties(0);
    AddOcclusionToVolume(pstParam);
    _PrivateSoundParam stPriv{};
    SND_fn_vSndParToPrivSndPar(pstParam, &stPriv, eFormat);
    AXPBMIX stMix{};
    AXPBRMTMIX stRmt{};
    uint32_t ulRatio = 0;
    // GetRemoteSpeakerFlags runs as an argument and so sets m_bRemote before SetVolPanPitch and
    // ApplyMix read it. The rate is 0 because a sample brings its own pitch.
    SetVolPanPitch(pstRes, stPriv, stMix, stRmt, ulRatio, GetRemoteSpeakerFlags(pstRes, pstParam), 0);
    AXPBSRC stSrc{};
    Split(ulRatio, stSrc.ratioHi, stSrc.ratioLo);
    AXSetVoiceSrc(m_pstFirst, &stSrc);
    if (m_bPair) AXSetVoiceSrc(m_pstSecond, &stSrc);
    ApplyMix(stMix, stRmt);
    return StartVoice();
}

bool NVoice::SetParam(_SoundParam* pstParam, _tdePositionFormat eFormat, uint32_t ulRate) {
    SND_CIrqScope irq;
    if (!m_bUsed) return false;
    if (!m_bHWValid) {
        m_bUsed = false;
        return false;
    }
    bool bPlaying = true, bApply = true;
    if (!m_bPaused) {
        // The unsigned difference stays right when the frame counter wraps. Within the grace
        // period occlusion is still tracked, but mix and pitch are left as they were.
        if (SND_GetAudioFrameCount() - m_ulStartFrame > SND_C_VOICE_START_FRAMES)
            bPlaying = TestAndModifyPlayingState();
        else
            bApply = false;
    }
    if (!bPlaying) return false;
    SaveOccObstPropreties(&pstParam->stOccObst);
    ApplyOccObstPropreties(0);
    AddOcclusionToVolume(pstParam);
    if (!bApply) return true;
    _PrivateSoundParam stPriv{};
    SND_fn_vSndParToPrivSndPar(pstParam, &stPriv, m_bPair ? SND_E_POSITION_PAN : eFormat);
    AXPBMIX stMix{};
    AXPBRMTMIX stRmt{};
    uint32_t ulRatio = 0;
    SetVolPanPitch(m_pstRes, stPriv, stMix, stRmt, ulRatio, GetRemoteSpeakerFlags(m_pstRes, pstParam), ulRate);
    // 0x18000 becomes 1 + 32768 / 65535, about 1.5. Just the ratio is written, so the resampler
    // keeps its history, whereas Play writes the whole block.
    const float fRatio = static_cast<float>(ulRatio >> 16) + static_cast<float>(ulRatio & 0xFFFF) / 65535.0f;
    AXSetVoiceSrcRatio(m_pstFirst, fRatio);
    if (m_pstSecond) AXSetVoiceSrcRatio(m_pstSecond, fRatio);
    ApplyMix(stMix, stRmt);
    return true;
}

bool NVoice::IsAuxASend(const _tdstBlockResourceMem* pstRes) {
    if (pstRes && pstRes->ulKind == SND_E_RES_THEME) pstRes = SndManager::GetFirstThemePart(pstRes);
    if (!pstRes) return false;
    if (pstRes->ulKind == SND_E_RES_SAMPLE)
        return SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Flag(SND_C_SMP_AUX_SEND);
    return pstRes->ulKind == SND_E_RES_MULTITRACK && pstRes->aulKindWords[SND_C_MTW_HWSTREAM] != 0;
}

void NVoice::SetVolPanPitch(const _tdstBlockResourceMem* pstRes, const _PrivateSoundParam& stPriv, AXPBMIX& stMix,
                            AXPBRMTMIX& stRmt, uint32_t& ulRatio, uint32_t ulRemotes, uint32_t ulRate) {
    const bool bSample = pstRes && pstRes->ulKind == SND_E_RES_SAMPLE;
    SND_tdstSampleView o{const_cast<_tdstBlockResourceMem*>(pstRes)};
    const bool bAux = IsAuxASend(pstRes);
    uint8_t ucPan = stPriv.ucPan;
    if (m_bPair && bSample && !o.Flag(SND_C_SMP_STEREO_PAN)) ucPan = 64;
    stMix = AXPBMIX{};
    stRmt = AXPBRMTMIX{};
    int32_t lLeft = 0, lRight = 0, lSurround = 0, lAuxCL = 0;
    if (stPriv.ePositionFormat == SND_E_POSITION_PAN || stPriv.ePositionFormat == SND_E_POSITION_PAN_SURROUND) {
        SndReal rLeft = 0, rRight = 0;
        SND_fn_vVolPanToVolLR(stPriv.rVolume, ucPan, &rLeft, &rRight);
        lLeft = SND_fn_lConvertDb2LinearVolume(rLeft, 16);
        lRight = SND_fn_lConvertDb2LinearVolume(rRight, 16);
    }
    if (!SND_IsOutputStereo()) lLeft = lRight = (lLeft + lRight) / 2;
    if (stPriv.ePositionFormat == SND_E_POSITION_PAN_SURROUND) {
        const int32_t s = std::min<int32_t>(stPriv.ucSurroundPan, 128);
        // The rear shares are taken before the front ones are scaled down. With s = 32 a left
        // level of 32768 splits into 8192 surround and 24576 front.
        lAuxCL = (lRight * s) >> 7;
        lSurround = (lLeft * s) >> 7;
        lRight = (lRight * (128 - s)) >> 7;
        lLeft = (lLeft * (128 - s)) >> 7;
    }
    stMix.vL = Volume(lLeft);
    stMix.vR = Volume(lRight);
    stMix.vS = Volume(lSurround);
    stMix.vAuxCL = Volume(lAuxCL);
    if (bAux) {
        stMix.vAuxAL = stMix.vL;
        stMix.vAuxAR = stMix.vR;
        stMix.vAuxAS = stMix.vS;
        stMix.vAuxBS = stMix.vAuxCL;
    }
    if (m_bRemote) {
        // The remote fields are walked as an array of four 16-bit values per remote: bit 2 of
        // ulRemotes sets indices 8 and 10. Remotes get the left level, and the main mix is then
        // emptied so that the sound leaves the speakers.
        uint16_t* pu = &stRmt.vMain0;
        for (int r = 0; r < AX_MAX_REMOTES; ++r)
            if (ulRemotes & (1u << r)) pu[4 * r] = pu[4 * r + 2] = Volume(lLeft);
        stMix = AXPBMIX{};
    }
    // A sample multiplies the pitch by its stored ratio. Otherwise the rate counts against the
    // mixer's 32000 Hz: pitch 1.0 at 48000 Hz is 65536 * 48000 / 32000 = 98304, or 1.5. Higher
    // pitches would overflow 32 bits, hence the 64-bit product, and a ratio of 0 is raised to the
    // minimum.
    uint64_t ullRatio;
    if (bSample)
        ullRatio = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(stPriv.rPitch, static_cast<SndReal>(o.Word(SND_C_SMPW_PITCH))));
    else
        ullRatio = static_cast<uint64_t>(std::max<SndReal>(stPriv.rPitch, 0)) * ulRate / 32000;
    ulRatio = static_cast<uint32_t>(std::clamp<uint64_t>(ullRatio, kRatioMin, kRatioMax));
}

uint32_t NVoice::GetRemoteSpeakerFlags(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) {
    m_bRemote = false;
    uint32_t ulRemotes = 0;
    const bool bFlag = pstRes && pstRes->ulKind == SND_E_RES_SAMPLE &&
                       SND_tdstSampleView{const_cast<_tdstBlockResourceMem*>(pstRes)}.Flag(SND_C_SMP_REMOTE);
    // Remote output needs all three: the sample's flag, an installed callback and its consent.
    // m_bRemote is decided afresh on each call.
    if (bFlag && s_pfnRemoteSpeaker && pstParam && s_pfnRemoteSpeaker(pstParam, &ulRemotes)) m_bRemote = true;
    return m_bRemote ? ulRemotes : 0;
}

void NVoice::SetParam(_tdeChannel eChannel) {
    SND_CIrqScope irq;
    if (!m_pstFirst) return;
    AXPBMIX stMix{};
    if (SND_IsOutputStereo() && eChannel == SND_E_CHANNEL_LEFT) {
        stMix.vL = 32767;
    } else if (SND_IsOutputStereo() && eChannel == SND_E_CHANNEL_RIGHT) {
        stMix.vR = 32767;
    } else {
        stMix.vL = stMix.vR = 16383;
    }
    AXSetVoiceMix(m_pstFirst, &stMix);
}

void NVoice::SetPriority(uint32_t ulPriority) {
    SND_CIrqScope irq;
    if (m_pstFirst) AXSetVoicePriority(m_pstFirst, ulPriority);
}

uint32_t NVoice::GetCurrentAddress() const {
    SND_CIrqScope irq;
    // Ring voices count in 16-bit samples, so doubling gives bytes. For a pair this is the
    // position in the left half, the same half the stream tool's write address moves in.
    return m_pstFirst ? AXGetVoiceCurrentAddr(m_pstFirst) * 2 : 0;
}

void NVoice::SetSrcType(uint32_t ulType) {
    SND_CIrqScope irq;
    if (m_pstFirst) AXSetVoiceSrcType(m_pstFirst, ulType);
    if (m_pstSecond) AXSetVoiceSrcType(m_pstSecond, ulType);
}

bool NVoice::SetResource(_tdstBlockResourceMem* pstRes) {
    m_pstRes = pstRes;
    return true;
}

void NVoice::Release() {
    if (m_pstFirst) AXFreeVoice(m_pstFirst);
    if (m_pstSecond) AXFreeVoice(m_pstSecond);
    m_pstFirst = m_pstSecond = nullptr;
    m_bUsed = m_bHWValid = false;
}

bool NVoice::TestAndModifyPlayingState() {
    SND_CIrqScope irq;
    // The mixer stops a voice at the end of its sample. Pause uses the same state, so SetParam and
    // IsPlaying rule out m_bPaused before they come here.
    if (m_pstFirst && m_pstFirst->pb.state == AX_PB_STATE_STOP) Release();
    return m_bUsed;
}

bool NVoice::IsPlaying() {
    SND_CIrqScope irq;
    if (!m_bUsed) return false;
    if (!m_pstFirst || (m_bPair && !m_pstSecond)) {
        m_bUsed = false;
        return false;
    }
    if (m_bPaused) return true;
    if (SND_GetAudioFrameCount() - m_ulStartFrame <= SND_C_VOICE_START_FRAMES) return true;
    return TestAndModifyPlayingState();
}

void NVoice::StopVoice() {
    SND_CIrqScope irq;
    if (m_bHWValid) {
        for (AXVPB* v : {m_pstFirst, m_pstSecond})
            if (v) AXSetVoiceState(v, AX_PB_STATE_STOP);
        Release();
    }
    m_bUsed = false;
}

bool NVoice::IsOutside() const {
    if (!m_pstRes || m_ulEnd != 0) return false;
    const AXPBADDR& a = m_pstFirst->pb.addr;
    const uint32_t ulCur = AXGetVoiceCurrentAddr(m_pstFirst);
    const uint32_t ulEnd = static_cast<uint32_t>(a.endAddressHi) << 16 | a.endAddressLo;
    return (ulCur >> 16) < m_ulStart || (!a.loopFlag && ulCur >= ulEnd);
}

void NVoice::Pause() {
    SND_CIrqScope irq;
    if (!m_bUsed || !m_bHWValid || !m_pstFirst) return;
    // A sound that has already finished is released instead of paused, since Resume would run it
    // from outside its data.
    if (IsOutside()) {
        StopVoice();
        return;
    }
    m_bPaused = true;
    for (AXVPB* v : {m_pstFirst, m_pstSecond})
        if (v) AXSetVoiceState(v, AX_PB_STATE_STOP);
}

void NVoice::Resume() {
    SND_CIrqScope irq;
    if (!m_bUsed || !m_bHWValid || !m_bPaused || !m_pstFirst) return;
    if (IsOutside()) {
        StopVoice();
        return;
    }
    AXSetVoiceState(m_pstFirst, AX_PB_STATE_RUN);
    if (m_bPair && m_pstSecond) AXSetVoiceState(m_pstSecond, AX_PB_STATE_RUN);
    m_bPaused = false;
}

float NVoice::GetPos() {
    SND_CIrqScope irq;
    if (!m_bHWValid || !m_pstFirst || !m_pstRes) return -1.0f;
    SND_tdstSampleView o{m_pstRes};
    const uint32_t ulBase = o.Word(SND_C_SMPW_START0);
    const uint32_t ulCur = AXGetVoiceCurrentAddr(m_pstFirst);
    if (ulCur < ulBase || o.Rate() == 0) return -2.0f;
    // 16 nibbles hold 14 samples, hence 7/8: 64000 nibbles are 56000 samples, 1.75 s at 32000 Hz.
    // Of the error values above, -1 means no voice or resource, -2 an address below the base or a
    // zero rate.
    return static_cast<float>((ulCur - ulBase) * 7u / 8u) / static_cast<float>(o.Rate());
}

bool NVoice::InvalidateVoice(void* pvLost) {
    SND_CIrqScope irq;
    if (!pvLost || (pvLost != m_pstFirst && pvLost != m_pstSecond)) return false;
    // The lost voice is just forgotten, as it is no longer ours to free; its partner is freed,
    // because half a pair must not go on. m_bUsed stays set until SetParam, IsPlaying or StopVoice
    // clears it.
    if (pvLost == m_pstSecond) {
        m_pstSecond = nullptr;
        if (m_pstFirst) AXFreeVoice(m_pstFirst);
        m_pstFirst = nullptr;
    } else {
        m_pstFirst = nullptr;
        if (m_bPair && m_pstSecond) AXFreeVoice(m_pstSecond);
        m_pstSecond = nullptr;
    }
    m_bHWValid = false;
    return true;
}

void NVoice::SaveOccObstPropreties(const _SND_tdstOccObstParam* pstOcc) {
    if (!pstOcc) return;
    _tdstOcclusionPreset stResult{0, 0.0f, 0.0f, SND_C_LPF_NEUTRAL_HZ};
    float fTotal = 0.0f;
    uint32_t ulMaterials = 0;
    const uint32_t ulLayers = std::min(pstOcc->ulNbEntries, SND_C_MAX_OCC_ENTRIES);
    for (uint32_t l = 0; l < ulLayers; ++l) {
        const _SND_tdstOccObstEntry& e = pstOcc->a_stEntries[l];
        _tdstOcclusionPreset stLayer{0, 0.0f, 0.0f, SND_C_LPF_NEUTRAL_HZ};
        bool bFirst = true;
        for (uint32_t i = 0; i < std::min(e.ulNbItems, SND_C_MAX_OCC_ITEMS); ++i) {
            const _SND_tdstOccObstItem& it = e.a_stItems[i];
            if (it.lMaterialId == SND_C_OCC_MATERIAL_NONE) continue;
            const _tdstOcclusionPreset* p = it.lMaterialId == SND_C_OCC_MATERIAL_RENDERER
                                                ? SND_fn_pstGetRendererOccObstPresets()
                                                : SND_fn_pstGetOcclusionPresetFromId(it.lMaterialId);
            if (!p) {
                SND_fn_vDisplayErrorEx(8, "Invalid occlusion material Id.");
                // Leaves without touching the stored state, so an unknown id keeps the occlusion
                // of the last call.
                return;
            }
            fTotal += it.fAmount;
            ++ulMaterials;
            const _tdstOcclusionPreset m = AtAmount(*p, it.fAmount);
            // Within a layer the lowest cutoff wins and the levels add, so 4000 Hz at -6 dB with
            // 1000 Hz at -4 dB makes 1000 Hz at -10 dB.
            if (bFirst) {
                stLayer.fLowPassCutoffHz = m.fLowPassCutoffHz;
                stLayer.fHWLevelDb = m.fHWLevelDb;
                bFirst = false;
            } else {
                stLayer.fLowPassCutoffHz =
                    std::clamp(std::min(stLayer.fLowPassCutoffHz, m.fLowPassCutoffHz), 0.0f, SND_C_LPF_NEUTRAL_HZ);
                stLayer.fHWLevelDb += m.fHWLevelDb;
            }
        }
        // The first layer is taken whole and its weight is not read. Each later one is blended
        // over the result: -8 dB with -16 dB at weight 0.25 makes -10 dB.
        if (l == 0) {
            stResult = stLayer;
        } else {
            const float f = e.fWeight;
            stResult.fLowPassCutoffHz = stResult.fLowPassCutoffHz * (1.0f - f) + stLayer.fLowPassCutoffHz * f;
            stResult.fHWLevelDb = stResult.fHWLevelDb * (1.0f - f) + stLayer.fHWLevelDb * f;
        }
    }
    ClampPreset(stResult);
    const bool bDiffers = stResult.fLowPassCutoffHz != m_stOccTarget.fLowPassCutoffHz ||
                          stResult.fHWLevelDb != m_stOccTarget.fHWLevelDb || !m_bOccInit;
    // No change is reported while both the current and the new state are neutral, which spares the
    // filter. Create leaves the current cutoff at 0, so the first call after it counts as a
    // change.
    bool bChanged = bDiffers && !(IsNeutral(m_stOccCurrent) && IsNeutral(stResult));
    if (pstOcc->fObstruction != m_fObstruction) m_bObstructionChanged = true;
    m_fObstruction = pstOcc->fObstruction;
    float fPerMaterial = std::fabs(fTotal - m_fOccTotal);
    // Two materials going from a total of 0.4 to 1.2 give 0.8 / 2 = 0.4, above 0.3, so the change
    // is spread over time. With no transition running, smaller steps with the same number of
    // materials are taken at once.
    if (ulMaterials) fPerMaterial /= static_cast<float>(ulMaterials);
    if (m_bOccInit && bChanged && (ulMaterials != m_ulOccMaterials || fPerMaterial > 0.3f)) {
        if (m_hOccTimer == SND_C_INVALID_TIMER)
            m_hOccTimer = SND_fn_hCreateTimer();
        else
            SND_fn_vResetTimer(m_hOccTimer);
        // Starting from the current value, not the old target, avoids a jump when one transition
        // is interrupted by another.
        m_stOccFrom = m_stOccCurrent;
    }
    m_stOccTarget = stResult;
    if (m_hOccTimer != SND_C_INVALID_TIMER) {
        float t = SND_fn_fGetCurrentTime(m_hOccTimer) / SND_C_OCCLUSION_TRANSITION;
        if (t > 1.0f) {
            SND_fn_vDestroyTimer(m_hOccTimer);
            m_hOccTimer = SND_C_INVALID_TIMER;
            t = 1.0f;
        }
        m_stOccCurrent.fLowPassCutoffHz = m_stOccFrom.fLowPassCutoffHz * (1.0f - t) + stResult.fLowPassCutoffHz * t;
        m_stOccCurrent.fHWLevelDb = m_stOccFrom.fHWLevelDb * (1.0f - t) + stResult.fHWLevelDb * t;
        bChanged = true;
    } else if (bChanged) {
        m_stOccCurrent = stResult;
    }
    ClampPreset(m_stOccCurrent);
    m_bOccChanged = bChanged;
    m_bOccInit = true;
    m_ulOccMaterials = ulMaterials;
    m_fOccTotal = fTotal;
}

void NVoice::ApplyOccObstPropreties(int32_t lForce) {
    SND_CIrqScope irq;
    if (!lForce && !m_bOccChanged && !m_bObstructionChanged) return;
    // Obstruction 0 leaves 16000 Hz, 0.5 gives about 1071 Hz and 1 gives 0. The lower of this and
    // the occlusion cutoff wins.
    const float fObstruction =
        SND_C_LPF_NEUTRAL_HZ * (1.0f - std::pow(std::clamp(m_fObstruction, 0.0f, 1.0f), 0.1f));
    const float fCutoff = std::min(fObstruction, m_stOccCurrent.fLowPassCutoffHz);
    AXVPB* apst[2] = {m_pstFirst, m_pstSecond};
    if (fCutoff >= 0.0f && fCutoff <= SND_C_LPF_NEUTRAL_HZ) {
        AXPBLPF stLpf{AX_PB_LPF_ON, 0, 0, 0};
        AXGetLpfCoefs(static_cast<uint16_t>(fCutoff), &stLpf.a0, &stLpf.b0);
        for (AXVPB* v : apst) {
            if (!v) continue;
            // With the filter already on, just the coefficients are written; writing the whole
            // block would reset its stored last output and could click.
            if (m_bLpfOn)
                AXSetVoiceLpfCoefs(v, stLpf.a0, stLpf.b0);
            else
                AXSetVoiceLpf(v, &stLpf);
        }
        m_bLpfOn = true;
    } else if (m_bLpfOn) {
        const AXPBLPF stOff{AX_PB_LPF_OFF, 0, 32767, 0};
        for (AXVPB* v : apst)
            if (v) AXSetVoiceLpf(v, &stOff);
        m_bLpfOn = false;
    }
    // Both flags are used up here, so the next call does nothing until SaveOccObstPropreties finds
    // a change or the caller forces it.
    m_bObstructionChanged = false;
    m_bOccChanged = false;
}
