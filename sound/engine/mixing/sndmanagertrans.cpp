// The tool-voice manager's transition voices (themes played by a theme path), the queue of
// transition callbacks and the wave markers of voices.
#include <cstdio>
#include <new>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndthemepath.h"

namespace {

// The two %d take the resource number and the group number, in that order, as vReportPart passes
// them.
const char* const kFirstNotTools =
    "Theme only support resource part using tool software mixing, hardware resources are not supported.(resource %d from "
    "the group %d)";
const char* const kNextNotTools =
    "Theme only support resource part using tool software mixing, hardware resources are not supported. (resource %d "
    "from the group %d)";
const char* const kOtherTracks =
    "you are trying to transit on a theme containing 3D multitrack with a different track combinaison. (resource %d from "
    "the group %d)";

// The id carries the resource number in its low 16 bits and the group in its high 16 bits, so
// 0x00030007 is reported as resource 7 from the group 3. snprintf cuts a longer message to the 192
// bytes of the buffer and still terminates it.
void vReportPart(const char* szFormat, const _tdstBlockResourceMem* pstPart) {
    char sz[192];
    std::snprintf(sz, sizeof sz, szFormat, static_cast<int>(pstPart->ulId & 0xFFFF), static_cast<int>(pstPart->ulId >> 16));
    SND_fn_vDisplayError(32, sz);
}

// A sample must be mixed by the tools; the other kinds always are.
bool bIsToolMixedPart(const _tdstBlockResourceMem* pstPart) {
    return pstPart->ulKind != SND_E_RES_SAMPLE || SndManager::IsResourcePlayedByTools(pstPart);
}

// The 3D multitrack the part plays: itself, or a theme's first part; null for anything else.
const _tdstBlockResourceMem* pst3DMultiTrackOf(const _tdstBlockResourceMem* pstPart) {
    // A theme is replaced by its first part before the test, so the kind checked below is that of
    // the part; the pointer is tested again because a theme may yield none.
    if (pstPart && pstPart->ulKind == SND_E_RES_THEME) pstPart = SndManager::GetFirstThemePart(pstPart);
    return pstPart && pstPart->ulKind == SND_E_RES_MULTITRACK && SndManager::IsMultiTrack3D(pstPart) ? pstPart : nullptr;
}

// Both 3D multitracks place their tracks alike, track by track.
bool bSameTracks(const _tdstBlockResourceMem* pstA, const _tdstBlockResourceMem* pstB) {
    // Equal counts come first, so that each index of the loop is asked of both multitracks. Two
    // multitracks without tracks compare as equal.
    if (pstA->aulKindWords[SND_C_MTW_NBTRACKS] != pstB->aulKindWords[SND_C_MTW_NBTRACKS]) return false;
    for (uint32_t t = 0; t < pstA->aulKindWords[SND_C_MTW_NBTRACKS]; ++t) {
        _tdstMultiTrackElement stA, stB;
        // A track that can't be read on either side counts as a difference, so the caller refuses
        // the transition.
        if (!SND_fn_bGetMultiTrackElement(pstA, t, &stA) || !SND_fn_bGetMultiTrackElement(pstB, t, &stB) ||
            stA.ul3DMode != stB.ul3DMode)
            return false;
    }
    return true;
}

// The loop point is in seconds, as 16.16 fixed point: 24000 frames at 48000 Hz give (24000 << 16)
// / 48000 = 32768, half a second. The shift is done in 64 bits because 32768 frames would already
// overflow a signed 32-bit value. A resource that isn't a sample, or a rate of zero, gives 0.
SndReal rLoopPointOf(const VOICE* pVoice) {
    _tdstBlockResourceMem* pstRes = pVoice->hResource.GetNativePtr();
    if (!pstRes || pstRes->ulKind != SND_E_RES_SAMPLE) return 0;
    const SND_tdstSampleView o{pstRes};
    if (!o.Rate()) return 0;
    return static_cast<SndReal>((static_cast<int64_t>(o.Word(SND_C_SMPW_LOOP_FRAMES)) << 16) / o.Rate());
}

// Only a tool voice of type 2 holds a ThemePath in pPath, so the type must be checked before the
// cast. The result can still be null, as CreateThemeVoice sets pPath only once the path exists.
ThemePath* pThemePathOf(const VOICE* pVoice) {
    if (!pVoice || !pVoice->bPlayedByTools || pVoice->stToolVoice.eType != 2) return nullptr;
    return static_cast<ThemePath*>(pVoice->stToolVoice.pPath);
}

const _tdstWaveMarkerList* pstMarkersOf(const _tdstBlockResourceMem* pstRes) {
    if (!pstRes || (pstRes->ulKind != SND_E_RES_SAMPLE && pstRes->ulKind != SND_E_RES_MULTITRACK)) return nullptr;
    return &pstRes->stWaveMarkers;
}

}  // namespace

// ---- Transition voices

intptr_t SndManager::PlayTransition(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam,
                                    int32_t lPriority, int32_t lPlayArg, void* pvCallback, const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    if (!m_bInit || !pstParam) return SND_C_NO_VOICE;
    const SND_tdhToolResource hThemeT(hTheme), hFirstT(hFirst), hNextT(hNext);
    const _tdstBlockResourceMem* pstFirst = hFirstT.GetNativePtr();
    if (!pstFirst || !hThemeT.GetNativePtr()) return SND_C_NO_VOICE;
    if (!bIsToolMixedPart(pstFirst)) {
        vReportPart(kFirstNotTools, pstFirst);
        return SND_C_NO_VOICE;
    }
    // The next part is optional: a null hNext skips this check and the theme starts with its first
    // part alone. A next part that is given must pass the same test as the first, before any voice
    // is created.
    if (hNextT.GetNativePtr() && !bIsToolMixedPart(hNextT.GetNativePtr())) {
        vReportPart(kNextNotTools, hNextT.GetNativePtr());
        return SND_C_NO_VOICE;
    }
    VOICE* pVoice = CreateVoice(hThemeT, pstParam);
    if (!pVoice) return SND_C_NO_VOICE;
    _tdstToolVoice& st = pVoice->stToolVoice;
    _SoundParam* pstOutputs = AllocateSoundParamForEachPathOutput(pstParam, pVoice);
    ZORVFXCHAININFO* poChains = CreateZorvFXChainInfoArray(st, oChain);
    _SoundParam* pstHw = nullptr;
    bool bOk = pstOutputs && poChains && CreateThemeVoice(pVoice, hThemeT, hFirstT, hNextT, pstOutputs, pvCallback, poChains);
    // With at least one hardware stream the voice is handed to the virtual player; with software
    // outputs only it is connected directly in the other branch.
    if (bOk && st.ulNbHWStreamOutput) {
        pstHw = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(st.ulNbHWStreamOutput * sizeof(_SoundParam), alignof(_SoundParam)));
        bOk = pstHw != nullptr;
        // The parameters of the hardware outputs are packed together: with outputs software,
        // hardware, hardware, pstHw[0] takes pstOutputs[1] and pstHw[1] takes pstOutputs[2].
        // ulNbHWStreamOutput must equal the number of outputs whose bSoftware is false, since
        // pstHw has room for just that many.
        for (uint32_t i = 0, k = 0; bOk && i < st.ulNbOutput; ++i)
            if (!st.pOutput[i].bSoftware) pstHw[k++] = pstOutputs[i];
        if (bOk) {
            pVoice->hVirtualVoice = m_oVirtualPlayer.Add(hThemeT.GetNativePtr(), pVoice, st.ulNbHWStreamOutput, pstHw,
                                                         lPriority, lPlayArg, oChain);
            bOk = pVoice->hVirtualVoice != -1;
            st.eState = 2;
        }
    } else if (bOk) {
        bOk = ConnectToolVoice(st, hFirstT.GetNativePtr(), nullptr, lPriority, oChain);
    }
    ZorvExt::Memory::Free(pstOutputs);
    ZorvExt::Memory::Free(pstHw);
    FreeZorvFXChainInfoArray(poChains);
    if (!bOk) {
        // The virtual player was given pVoice, so its entry has to go before the voice is deleted.
        // An Add that failed left -1 and there is nothing to remove.
        if (pVoice->hVirtualVoice != -1) m_oVirtualPlayer.Remove(pVoice->hVirtualVoice);
        DeleteVoice(pVoice);
        return SND_C_NO_VOICE;
    }
    return pVoice->hHandle;
}

// Builds one format and one parameter set per output, then creates the path from them. On success
// the path is stored in the voice; on failure pPath is left as it was and the caller deletes the
// voice. The two arrays are temporary and are released either way.
bool SndManager::CreateThemeVoice(VOICE* pVoice, const SND_tdhToolResource& hTheme, const SND_tdhToolResource& hFirst,
                                  const SND_tdhToolResource& hNext, _SoundParam* pstParams, void* pvCallback,
                                  const ZORVFXCHAININFO* pstChains) {
    _tdstToolVoice& st = pVoice->stToolVoice;
    if (st.eType != 2) return false;
    const uint32_t n = st.ulNbOutput;
    auto* pstFormats = static_cast<_SND_tdstToolFormat*>(ZorvExt::Memory::Alloc(n * sizeof(_SND_tdstToolFormat)));
    auto* pstPathParams = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(n * sizeof(_SoundParam), alignof(_SoundParam)));
    bool bOk = pstFormats && pstPathParams;
    for (uint32_t i = 0; bOk && i < n; ++i) {
        pstPathParams[i] = pstParams[i];
        // A software output is produced in the manager's own mixing format and keeps the caller's
        // parameters.
        if (st.pOutput[i].bSoftware) {
            pstFormats[i] = m_stOutputFormat;
            continue;
        }
        // A hardware output is produced as 16-bit data with the channels and frequency of the
        // theme. Its pitch, volume and pan become fixed values in the copy only, so pstParams
        // still holds the caller's values, which PlayTransition hands to the virtual player.
        _tdstToolFormatPCM stPcm = {0, 0};
        GetResOutputFormat(hTheme.GetNativePtr(), &stPcm);
        pstFormats[i] = {SND_C_TOOL_DATA_S16, stPcm.ulChannels, stPcm.ulFrequency};
        pstPathParams[i].rPitch = 0x10000;
        pstPathParams[i].rVolume = 0;
        pstPathParams[i].ucPan = 64;
    }
    ThemePath* pPath = nullptr;
    bOk = bOk && Create_ThemePath(&pPath, pstFormats, hFirst, hNext, pstPathParams, pstChains, n) == 0;
    if (bOk) {
        pPath->SetCallbackParameter(pvCallback);
        st.pPath = pPath;
    }
    ZorvExt::Memory::Free(pstFormats);
    ZorvExt::Memory::Free(pstPathParams);
    return bOk;
}

// Every check comes before the path is touched, so a refused part leaves the voice playing as it
// was.
bool SndManager::SetNextTransition(void* pvVoice, _tduRefRes hNext) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return false;
    VOICE* pVoice = FindVoice(pvVoice);
    const SND_tdhToolResource hNextT(hNext);
    const _tdstBlockResourceMem* pstNext = hNextT.GetNativePtr();
    if (!pVoice || !pstNext) return false;
    if (!bIsToolMixedPart(pstNext)) {
        vReportPart(kNextNotTools, pstNext);
        return false;
    }
    ThemePath* pPath = pThemePathOf(pVoice);
    if (!pPath) return false;
    // The outputs were created with the voice and aren't rebuilt here, so the new part must need
    // exactly as many as the path has.
    if (GetNbPathOutput(pstNext) != pPath->GetNbOutputs()) {
        vReportPart(kOtherTracks, pstNext);
        return false;
    }
    // Only a next part that is a 3D multitrack is compared. It needs a 3D multitrack as the
    // current part too, with the same 3D mode on each track.
    if (const _tdstBlockResourceMem* pstNext3D = pst3DMultiTrackOf(pstNext)) {
        const _tdstBlockResourceMem* pstNow3D = pst3DMultiTrackOf(pPath->GetCurrentPart().GetNativePtr());
        if (!pstNow3D || !bSameTracks(pstNow3D, pstNext3D)) {
            vReportPart(kOtherTracks, pstNext);
            return false;
        }
    }
    if (!pPath->SetNextTransition(hNextT)) return false;
    // From here hResource names the queued part, even while an earlier one is still heard;
    // MarkerListOf therefore asks the path of a theme voice and not this handle.
    pVoice->hResource = hNextT;
    const SND_tdstRendererLink& r = SND_Renderer();
    _tdstToolVoice& st = pVoice->stToolVoice;
    // Connected hardware streams are told of the new resource; software outputs, and streams whose
    // connection is -1, are passed over.
    for (uint32_t i = 0; i < st.ulNbOutput; ++i)
        if (!st.pOutput[i].bSoftware && st.pOutput[i].hConnection != -1 && r.pfnUpdateResHWStreamTool)
            r.pfnUpdateResHWStreamTool(m_pRenderer, reinterpret_cast<void*>(st.pOutput[i].hConnection),
                                       const_cast<_tdstBlockResourceMem*>(pstNext));
    return true;
}

// The callback is set on the ThemePath class and not on one voice, so it is shared by the theme
// voices. Before initialisation the call does nothing.
void SndManager::SetImminentCallbackTransition(void (*pfn)(void*)) {
    SND_CToolLockScope oLock;
    if (m_bInit) ThemePath::SetImminentTransitionCallback(pfn);
}

void SndManager::SetEffectiveCallbackTransition(void (*pfn)(void*)) {
    SND_CToolLockScope oLock;
    if (m_bInit) ThemePath::SetEffectiveTransitionCallback(pfn);
}

// ---- Wave markers

bool SndManager::IsWaveMarkerToCheck(const _tdstBlockResourceMem* pstRes) {
    if (!pstRes) return false;
    // A theme is checked whatever its parts hold, because the part being played, and its marker
    // list with it, changes during playback.
    if (pstRes->ulKind == SND_E_RES_THEME) return true;
    const _tdstWaveMarkerList* pstList = pstMarkersOf(pstRes);
    return pstList && pstList->ulCount;
}

const _tdstWaveMarkerList* SndManager::RetrieveWaveMarkerListFromResource(void* pvVoice) {
    SND_CToolLockScope oLock;
    return MarkerListOf(m_bInit ? FindVoice(pvVoice) : nullptr);
}

const _tdstWaveMarkerList* SndManager::MarkerListOf(const VOICE* pVoice) const {
    if (!pVoice) return nullptr;
    if (pVoice->bPlayedByTools && pVoice->stToolVoice.eType == 2) {
        const ThemePath* pPath = pThemePathOf(pVoice);
        if (!pPath) return nullptr;
        // While the path has changed part but the change isn't heard yet, the listener still hears
        // the previous part, so its markers are the ones that apply.
        const bool bLeft = pPath->IsChangeNotHeard() && !pPath->GetPreviousPart().IsNull();
        return pstMarkersOf((bLeft ? pPath->GetPreviousPart() : pPath->GetCurrentPart()).GetNativePtr());
    }
    return pstMarkersOf(pVoice->hResource.GetNativePtr());
}

SndReal SndManager::GetPrevPos(void* pvVoice) {
    SND_CToolLockScope oLock;
    VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr;
    // An unknown voice, or a manager not initialised, answers -65536, which keeps it apart from
    // position 0.
    return pVoice ? pVoice->lPrevPos : -65536;
}

void SndManager::SetPrevPos(void* pvVoice, SndReal rPos) {
    SND_CToolLockScope oLock;
    if (VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr) pVoice->lPrevPos = rPos;
}

SndReal SndManager::GetLoopPointPos(void* pvVoice) {
    SND_CToolLockScope oLock;
    VOICE* pVoice = m_bInit ? FindVoice(pvVoice) : nullptr;
    return pVoice ? rLoopPointOf(pVoice) : -65536;
}

bool SndManager::GetWaveMarkerOccurenceList(void* pvVoice, float fPos, const CWaveMarkerParams& stParams,
                                            const _tdstWaveMarkerList* pstList) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return false;
    return ScanWaveMarkers(FindVoice(pvVoice), fPos, stParams, pstList);
}

bool SndManager::ScanWaveMarkers(VOICE* pVoice, float fPos, const CWaveMarkerParams& stParams,
                                 const _tdstWaveMarkerList* pstList) {
    // Having nothing to scan counts as success, a null voice included; false is left for a scan
    // that fails.
    if (!pVoice || !pVoice->bWaveMarkerToCheck || !pstList || !pstList->ulCount) return true;
    // A virtual voice built from tools answers no position, but it keeps its path unheard and
    // unmoved and goes on from there: the markers it has passed stay passed.
    if (fPos == -1.0f && IsKeptVirtual(*pVoice)) return true;
    const _tdstBlockResourceMem* pstRes = pVoice->hResource.GetNativePtr();
    SND_tdstWaveMarkerCursor stCursor;
    // The cursor takes the last position in and brings the new one out, so successive calls
    // continue from where the previous scan stopped. It is written back even when the scan fails.
    stCursor.rPrevPos = pVoice->lPrevPos;
    stCursor.bLooping = pstRes && IsResourceLooping(pstRes);
    stCursor.rLoopPoint = stCursor.bLooping ? rLoopPointOf(pVoice) : 0;
    const bool bOk = SND_fn_bScanWaveMarkers(pstList, fPos, stParams, &stCursor);
    pVoice->lPrevPos = stCursor.rPrevPos;
    return bOk;
}

// Finishes the part just left: its markers from lPrevPos to its end are reported, then lPrevPos
// returns to 0 so that the new part is scanned from its start. If the report fails, lPrevPos stays
// where it was.
bool SndManager::GetWaveMarkerOccurenceListTransition(void* pvVoice, const CWaveMarkerParams& stParams) {
    SND_CToolLockScope oLock;
    if (!m_bInit) return false;
    VOICE* pVoice = FindVoice(pvVoice);
    if (!pVoice) return false;
    if (!pVoice->bWaveMarkerToCheck) return true;
    const ThemePath* pPath = pThemePathOf(pVoice);
    const _tdstBlockResourceMem* pstLeft = pPath ? pPath->GetPreviousPart().GetNativePtr() : nullptr;
    if (!pstLeft) return false;
    // A silence has no marker list and would be refused below, so it is handled first and only
    // resets the position.
    if (pstLeft->ulKind == SND_E_RES_SILENCE) {
        pVoice->lPrevPos = 0;
        return true;
    }
    const _tdstWaveMarkerList* pstList = pstMarkersOf(pstLeft);
    if (!pstList) return false;
    // Nobody wants the markers of key -1: nothing to report.
    if (stParams.lKey != -1 && !SND_fn_bRetrieveWaveMarkersInsideTimeInterval(pstList, pVoice->lPrevPos, SND_C_REAL_END_OF_RESOURCE,
                                                                             SND_E_INTERVAL_CLOSED, stParams)) {
        SND_fn_vDisplayError(0, "");
        return false;
    }
    pVoice->lPrevPos = 0;
    return true;
}

void SndManager::ReportWaveMarkers(VOICE* pVoice, float fPos, const CWaveMarkerParams& stParams) {
    if (stParams.lKey == -1 || !pVoice->bWaveMarkerToCheck) return;
    ScanWaveMarkers(pVoice, fPos, stParams, MarkerListOf(pVoice));
}
