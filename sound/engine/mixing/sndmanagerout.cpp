// The tool-voice manager's outputs: how many a voice has, which feed hardware stream tools, and
// the parameters of each.
#include <new>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/runtime/snd3d.h"

namespace {


// The multitrack whose tracks place a voice's outputs: a 3D multitrack, or a theme's first part
// when that is one.
const _tdstBlockResourceMem* pst3DMultiTrack(const _tdstBlockResourceMem* pstRes) {
    // A theme is judged by its first part alone. Null, or a theme without parts, ends as null
    // here, and the callers then treat the resource as having a single output.
    if (pstRes && pstRes->ulKind == SND_E_RES_THEME) pstRes = SndManager::GetFirstThemePart(pstRes);
    return pstRes && pstRes->ulKind == SND_E_RES_MULTITRACK && SndManager::IsMultiTrack3D(pstRes) ? pstRes : nullptr;
}

// The loudspeaker of a sample, or of a theme's first part when that is a sample; none (7) for
// anything else or a value that names no loudspeaker.
uint32_t ulSampleSpeaker(const _tdstBlockResourceMem* pstRes) {
    if (pstRes && pstRes->ulKind == SND_E_RES_THEME) pstRes = SndManager::GetFirstThemePart(pstRes);
    if (!pstRes || pstRes->ulKind != SND_E_RES_SAMPLE) return SND_C_SMP_NO_SPEAKER;
    const uint32_t ul = pstRes->aulKindWords[SND_C_SMPW_SPEAKER];
    return ul <= static_cast<uint32_t>(SND_E_SPEAKER_FRONT) ? ul : SND_C_SMP_NO_SPEAKER;
}

// Field i here takes float i of a track record's roll-off, and the default pass at the end of
// UpdateSoundParam walks the same table. The order must stay that of the record, or distances
// would land in the wrong fields.
float _RollOffParam::*const kRollOffFields[4] = {&_RollOffParam::fDistSatur, &_RollOffParam::fDistBackGround,
                                                 &_RollOffParam::fDistTransitLinear, &_RollOffParam::fDistInaudible};

}  // namespace

namespace {

// The array's count lies in a header before its first entry.
constexpr size_t kChainHeader = alignof(ZORVFXCHAININFO) > sizeof(uint32_t) ? alignof(ZORVFXCHAININFO) : sizeof(uint32_t);

}  // namespace

// The header and the entries share one block: with an alignment of 8, the count lies at byte 0 and
// entry 0 at byte 8. The returned pointer is that of entry 0, not the start of the block, so it
// cannot be handed to the allocator's Free directly.
ZORVFXCHAININFO* SndManager::CreateZorvFXChainInfoArray(const _tdstToolVoice& st, const ZORVFXCHAININFO& oChain) const {
    const uint32_t n = st.ulNbOutput ? st.ulNbOutput : 1;
    auto* puc = static_cast<uint8_t*>(
        ZorvExt::Memory::Alloc(static_cast<uint32_t>(kChainHeader + n * sizeof(ZORVFXCHAININFO)), alignof(ZORVFXCHAININFO)));
    if (!puc) return nullptr;
    *reinterpret_cast<uint32_t*>(puc) = n;
    auto* p = reinterpret_cast<ZORVFXCHAININFO*>(puc + kChainHeader);
    // All entries are constructed before the first copy, so a copy that fails halfway can still go
    // through the ordinary free, which destroys all n of them.
    for (uint32_t i = 0; i < n; ++i) new (p + i) ZORVFXCHAININFO();
    const SND_tdstRendererLink& r = SND_Renderer();
    const bool bHWEffects = m_pRenderer && r.pfnIsHWUserEffectsSupported(m_pRenderer);
    bool bOk = true;
    for (uint32_t i = 0; i < n; ++i) {
        // A voice whose output array is not there yet counts as software here, so its entry gets
        // the chain.
        const bool bHWOutput = st.pOutput && i < st.ulNbOutput && !st.pOutput[i].bSoftware;
        // CopyFrom stands before bOk, so the remaining copies still run after a failure. An entry
        // skipped for a hardware output stays as default-constructed.
        if (!(bHWEffects && bHWOutput)) bOk = p[i].CopyFrom(oChain) && bOk;
    }
    if (!bOk) {
        FreeZorvFXChainInfoArray(p);
        return nullptr;
    }
    return p;
}

void SndManager::FreeZorvFXChainInfoArray(ZORVFXCHAININFO* p) {
    if (!p) return;
    // Steps back to the header for the count and the block's real start. A pointer that did not
    // come from CreateZorvFXChainInfoArray would give a meaningless count.
    uint8_t* puc = reinterpret_cast<uint8_t*>(p) - kChainHeader;
    for (uint32_t i = *reinterpret_cast<uint32_t*>(puc); i-- > 0;) p[i].~ZORVFXCHAININFO();
    ZorvExt::Memory::Free(puc);
}

// One placed track is enough to give every track its own output: four tracks of which one is
// positioned make 4 outputs, while four tracks all of mode 3 make 1.
uint32_t SndManager::GetNbPathOutput(const _tdstBlockResourceMem* pstRes) {
    const _tdstBlockResourceMem* pstMT = pst3DMultiTrack(pstRes);
    const uint32_t ul = pstMT ? pstMT->aulKindWords[SND_C_MTW_NBTRACKS] : 1;
    return ul ? ul : 1;
}

bool SndManager::IsResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) const {
    const SND_tdstRendererLink& r = SND_Renderer();
    if (!pstRes || !m_pRenderer || !r.pfnGetNewHWStreamTool) return false;
    switch (pstRes->ulKind) {
        case SND_E_RES_SAMPLE: return r.pfnIsResHWStreamToolCompatible(m_pRenderer, pstRes, pstParam);
        case SND_E_RES_MULTITRACK: {
            _tdstMultiTrackElement st;
            // One mono placed track is enough for a yes; which tracks really qualify is settled
            // track by track in IsMultitrackResHWStreamToolCompatible. The loop ends at the first
            // index without a track.
            for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(pstRes, i, &st); ++i)
                if (st.Is3DTrack() && st.ulChannels == 1) return true;
            return pstRes->aulKindWords[SND_C_MTW_HWSTREAM] != 0;
        }
        case SND_E_RES_THEME: return IsThemeHWStreamToolCompatible(*this, pstRes, pstParam);
        default: return false;
    }
}

// The record's hardware stream word speaks for the whole multitrack: when set, a stereo or
// unplaced track passes too. When it is 0, only a placed mono track does. The kind is not tested
// here, so a theme must first be reduced to its multitrack part, as IsHWStreamOutput does.
bool SndManager::IsMultitrackResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam*,
                                                       uint32_t ulTrack) const {
    if (!pstRes || !m_pRenderer || !SND_Renderer().pfnGetNewHWStreamTool) return false;
    _tdstMultiTrackElement st;
    if (SND_fn_bGetMultiTrackElement(pstRes, ulTrack, &st) && st.Is3DTrack() && st.ulChannels == 1) return true;
    return pstRes->aulKindWords[SND_C_MTW_HWSTREAM] != 0;
}

// Uses the same test as GetNbPathOutput, so for a 3D multitrack the output index is also the track
// index. For other resources the index plays no part.
bool SndManager::IsHWStreamOutput(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam, uint32_t ulOutput) const {
    const _tdstBlockResourceMem* pstMT = pst3DMultiTrack(pstRes);
    return pstMT ? IsMultitrackResHWStreamToolCompatible(pstMT, pstParam, ulOutput) : IsResHWStreamToolCompatible(pstRes, pstParam);
}

_SoundParam* SndManager::AllocateSoundParamForEachPathOutput(const _SoundParam* pstParam, const VOICE* pVoice) const {
    // The size comes from the voice's own output count, so that count must be set before this is
    // called; 0 still gives one block.
    const uint32_t n = pVoice->stToolVoice.ulNbOutput ? pVoice->stToolVoice.ulNbOutput : 1;
    auto* pst = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(n * sizeof(_SoundParam), alignof(_SoundParam)));
    if (!pst) return nullptr;
    const _tdstBlockResourceMem* pstRes = pVoice->hResource.GetNativePtr();
    for (uint32_t i = 0; i < n; ++i) ConvertPublicToPrivateSoundParam(pstParam, pstRes, i, &pst[i]);
    return pst;
}

void SndManager::ConvertPublicToPrivateSoundParam(const _SoundParam* pstPublic, const _tdstBlockResourceMem* pstRes,
                                                  uint32_t ulOutput, _SoundParam* pstPrivate) const {
    *pstPrivate = *pstPublic;
    UpdateSoundParam(pstRes, ulOutput, pstPrivate);
}

// Works in three steps whose order matters: the position, then the source of the roll-off, then
// the replacement of default markers in whatever roll-off was chosen.
void SndManager::UpdateSoundParam(const _tdstBlockResourceMem* pstRes, uint32_t ulOutput, _SoundParam* p) const {
    const SND_tdstRendererLink& r = SND_Renderer();
    const bool bBusByHW = m_pRenderer && r.pfnIsSpeakerBusSupportedByHW && r.pfnIsSpeakerBusSupportedByHW(m_pRenderer);
    auto vAtSpeaker = [&](uint32_t ulSpeaker) {
        const _tdeSpeaker eSpeaker = static_cast<_tdeSpeaker>(ulSpeaker);
        // When the hardware handles the loudspeaker bus, the sound is put at the microphone and no
        // angle is worked out.
        if (bBusByHW) {
            p->stPosition = SND_GetMicroPosition();
            return;
        }
        const int32_t lAngle = m_pRenderer && r.pfnGetSpeakerBusAngle ? r.pfnGetSpeakerBusAngle(m_pRenderer, eSpeaker) : 0;
        p->stPosition = SND_GetSpeakerPositionFromAngle(static_cast<_SND_tdeAngle>(lAngle), eSpeaker);
        p->ulFlags |= SND_C_PARAM_FLAG_OWN_ROLLOFF;
    };
    const _tdstBlockResourceMem* pstMT = pst3DMultiTrack(pstRes);
    _tdstMultiTrackElement st;
    if (!pstMT) {
        // A sample (or a theme's first part) pinned to a loudspeaker sits there with its roll-off.
        const uint32_t ulSpeaker = ulSampleSpeaker(pstRes);
        // An unpinned sample leaves with its parameters unchanged, default roll-off markers
        // included.
        if (ulSpeaker == SND_C_SMP_NO_SPEAKER) return;
        vAtSpeaker(ulSpeaker);
        p->ulFlags &= ~SND_C_PARAM_FLAG_NO_POSITION;
        // Set again because vAtSpeaker returns before setting it when the hardware handles the
        // bus.
        p->ulFlags |= SND_C_PARAM_FLAG_OWN_ROLLOFF;
        p->stRollOff = SND_GetSpeakerRolloff();
        return;
    }
    p->ulFlags |= SND_C_PARAM_FLAG_NO_DOPPLER;
    if (!SND_fn_bGetMultiTrackElement(pstMT, ulOutput, &st)) return;
    const uint32_t m = st.ul3DMode;
    // Tracks of modes 0 to 2 are placed even if the caller asked for no position, so the test
    // below lets them all through.
    if (m <= 2) p->ulFlags &= ~SND_C_PARAM_FLAG_NO_POSITION;
    if (!(p->ulFlags & SND_C_PARAM_FLAG_NO_POSITION)) {
        if (m == 0) {
            vAtSpeaker(st.ulSpeaker);
        } else if (m == 1) {
            // For this mode ulSpeaker is the number of a user bus. The callback gets the address
            // of x and writes three floats from there, so the components of the position must lie
            // side by side.
            if (m_pfnUserBusCallback)
                m_pfnUserBusCallback(static_cast<int32_t>(st.ulSpeaker), &p->stPosition.x);
            else
                SND_fn_vDisplayError(24, "User Bus call back is not registered please use SND_fn_vSetRetUserBusCallBack() function");
        } else if (m == 2) {
            // Entries are matched by track id, not by their place in the list, and the first match
            // wins. Without a match the track keeps the voice's common position; the second bound
            // keeps an oversized count inside the array.
            const auto& pos = p->stMultitrack3DPos;
            for (uint32_t i = 0; i < pos.ulCount && i < SND_C_NB_TRACK_ENTRIES; ++i)
                if (pos.a_stTracks[i].ulTrackId == ulOutput) {
                    p->stPosition = pos.a_stTracks[i].stPosition;
                    break;
                }
            const auto& occ = p->stTrackOccObst;
            for (uint32_t i = 0; i < occ.ulCount && i < SND_C_NB_TRACK_ENTRIES; ++i)
                if (occ.a_stTracks[i].ulTrackId == ulOutput) {
                    p->stOccObst = occ.a_stTracks[i].stOccObst;
                    break;
                }
        } else if (m == 3) {
            p->ulFlags |= SND_C_PARAM_FLAG_NO_POSITION;
        }
    }
    if (m == 3) return;
    if (m == 0) {
        p->stRollOff = SND_GetSpeakerRolloff();
    } else if (st.ulOwnRollOff) {
        for (uint32_t i = 0; i < 4; ++i) p->stRollOff.*kRollOffFields[i] = st.afRollOff[i];
    } else {
        const auto& list = p->stTrackRollOff;
        for (uint32_t i = 0; i < list.ulCount && i < SND_C_NB_TRACK_ENTRIES; ++i)
            if (list.a_stTracks[i].ulTrackId == ulOutput) {
                p->stRollOff = list.a_stTracks[i].stRollOff;
                break;
            }
    }
    _RollOffParam stDefault;
    SND_fn_vGetDefaultRollOff(&stDefault);
    bool bAllOff = true;
    // Fields are replaced one by one, so a roll-off may mix its own distances with default ones.
    // The off test comes after the replacement, so a default that is itself off counts as off.
    for (uint32_t i = 0; i < 4; ++i) {
        float& f = p->stRollOff.*kRollOffFields[i];
        if (f == SND_C_ROLLOFF_DEFAULT) f = stDefault.*kRollOffFields[i];
        bAllOff = bAllOff && f == SND_C_ROLLOFF_OFF;
    }
    // One field that is not off is enough to set the flag. It is not cleared otherwise, so a flag
    // set earlier survives.
    if (!bAllOff) p->ulFlags |= SND_C_PARAM_FLAG_OWN_ROLLOFF;
}
