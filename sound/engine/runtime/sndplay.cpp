/*
 * Gives each playing resource a slot in a fixed table and a handle, and routes calls on that
 * handle to the player for the resource's kind. A container row is tried first, then the sample,
 * multitrack or silence row of the link from SND_Sxd. Transition voices share the slots but have
 * their own link. A play reserves a slot, starts the player, then ties the two together. The slot
 * is freed by a stop, a failed play, or a parameter update or playing test that returns false.
 * SND_fn_eInitSnd has to run first, as it marks the slots free.
 */
#include "sound/engine/runtime/sndplay.h"

#include <cstdio>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndcontainer.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndthemechannel.h"

namespace {

// A slot is free, reserved (taken, with hPlayer still -1) or tied to a player. bPlaying can also
// drop to 0 while the slot stays taken, when its resource is about to be unloaded.
SND_tdstVoiceSnd voice_snd[SND_C_NB_VOICES_SND];
SndHandleTable<SND_tdstVoiceSnd, SND_C_HANDLE_VOICE_SND, 9> s_oSlots;
// Result of the link's init; only the value 1 makes SND_fn_vDesInitSnd call the link's shutdown.
int32_t g_eInitSxd = 0;
bool g_bInitDone = false;
int32_t g_currentEffectId = 0;

constexpr SndReal kMinVolume = SND_C_VOLUME_MIN_DB;

// The operations of a kind (kinds 1 and 9 share the sample row); null for kinds without a player.
const SND_tdstSxdRow* pRow(uint32_t ulKind) {
    const SND_tdstSxdLink& l = SND_Sxd();
    switch (ulKind) {
        case SND_E_RES_SAMPLE:
        case 9: return &l.stSample;
        case SND_E_RES_MULTITRACK: return &l.stMultiTrack;
        case SND_E_RES_SILENCE: return &l.stSilence;
        default: return nullptr;
    }
}

SND_tdstVoiceSnd* pSlot(intptr_t hVoice) { return s_oSlots.Find(hVoice, "voice"); }

void* pvPlayer(const SND_tdstVoiceSnd* p) { return reinterpret_cast<void*>(p->hPlayer); }

// A null resource gives 0, outside the valid kinds 1 to 8, so pRow has no player for it.
uint32_t ulKindOf(const SND_tdstVoiceSnd* p) {
    const _tdstBlockResourceMem* r = p->tdResource.GetNativePtr();
    return r ? r->ulKind : 0;
}

const SND_tdstContainerRow* pContainer(const SND_tdstVoiceSnd* p) { return SND_fn_pGetContainerRow(ulKindOf(p)); }

// Takes the first free slot by linear search. Null, with error 23, when every slot is in use or
// the handle table gives no handle. The caller must finish with lAssociate, which either completes
// the slot or frees it.
SND_tdstVoiceSnd* pReserve() {
    for (SND_tdstVoiceSnd& s : voice_snd)
        if (s.bFree) {
            // The handle is obtained before the slot is marked taken, so a failure here leaves the
            // slot free.
            s.hHandle = s_oSlots.Add(&s);
            if (!s.hHandle) break;
            s.ulSignature = SND_C_VOICE_SND_SIGNATURE;
            s.bPlaying = 1;
            s.bFree = 0;
            s.bReserving = 1;
            s.hPlayer = -1;
            return &s;
        }
    SND_fn_vDisplayError(23, "");
    return nullptr;
}

// Does not stop the player: callers do that first or know that it has ended. hPlayer and bPlaying
// keep their old values, so code that walks the array must test bFree before trusting them.
void vRelease(SND_tdstVoiceSnd* p) {
    s_oSlots.Remove(p->hHandle);
    p->hHandle = 0;
    p->ulSignature = 0;
    p->bFree = 1;
    p->tdResource = _tduRefRes::NullRef();
}

// Second half of a play. A player of -1 means that the start failed: the reserved slot goes back
// and the caller gets SND_C_NO_VOICE_SND instead of a handle.
intptr_t lAssociate(SND_tdstVoiceSnd* p, intptr_t hPlayer, _tduRefRes hRes, int32_t bTransition) {
    if (hPlayer == -1) {
        vRelease(p);
        return SND_C_NO_VOICE_SND;
    }
    p->hPlayer = hPlayer;
    p->tdResource = hRes;
    p->bPlaying = 1;
    p->bFree = 0;
    p->bReserving = 0;
    p->bTransition = bTransition;
    p->bPaused = 0;
    return p->hHandle;
}

// The resource's own volume added, at least -96 dB.
void vAddDynamicVolume(const _tdstBlockResourceMem* r, _SoundParam* sp) {
    if (!r || !sp) return;
    // Summed in 64 bits so that two large values cannot wrap before the clamp. A request at -90 dB
    // with a resource at -10 dB ends at -96 dB, not -100.
    const int64_t ll = static_cast<int64_t>(sp->rVolume) + r->rDynamicVolume;
    sp->rVolume = ll < kMinVolume ? kMinVolume : ll > INT32_MAX ? INT32_MAX : static_cast<SndReal>(ll);
}

// A sample or multitrack that asks for it: its play queued for the game under the request's
// object type.
void vPushResourceNotification(const _tdstBlockResourceMem* r, const _SoundParam* sp) {
    if (!r->aulKindWords[SND_C_RESW_NOTIFY]) return;
    CMultipleDataSubject<_SND_tdstResourcePlayInfoOccurence>* pSubject = SND_tdResourcePlaySubjects::Find(sp->pObjectType);
    // Without a registered subject the game is not told, but the sound is already playing and
    // carries on.
    if (!pSubject) {
        SND_fn_vDisplayErrorEx(8, "Notifying resource found but no Resource Notification callback defined.");
        return;
    }
    pSubject->Push({r->ulId, sp->pObject, sp->ulEventId, sp->lRequestId, r->aulKindWords[SND_C_RESW_NOTIFY_ID], -1});
}

}  // namespace

SND_tdstVoiceSnd* SND_fn_pGetVoiceSlotsSnd() { return voice_snd; }

SND_tdstVoiceSnd* SND_fn_pGetVoiceSlotSnd(intptr_t hVoice) { return s_oSlots.Get(hVoice); }

// Kind 9 is outside this range although pRow has a row for it, so SND_fn_lPlaySnd refuses it with
// error 24.
bool SND_fn_bIsValidResTypeSnd(uint32_t ulKind) { return ulKind >= 1 && ulKind <= 8; }

intptr_t SND_fn_lPlaySnd(_tduRefRes hRes, int32_t lChannel, _SoundParam* sp, int32_t lPriority, int32_t lPlayArg,
                         const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (!r || !r->ulLoaded) {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "The sound resource 0x%x is not loaded.", r ? r->ulId : 0u);
        SND_fn_vDisplayErrorEx(8, sz);
        return SND_C_NO_VOICE_SND;
    }
    // Reserved before the player starts: with no slot left, nothing is started that no handle
    // could stop later.
    SND_tdstVoiceSnd* p = pReserve();
    if (!p) return SND_C_NO_VOICE_SND;
    // Changes the caller's parameters in place. They must be built afresh for each call, or the
    // resource's volume would be added again every time.
    vAddDynamicVolume(r, sp);
    // Stays -1 for an invalid kind or one without a player, so lAssociate at the end frees the
    // slot on those paths too.
    intptr_t h = -1;
    const SND_tdstSxdRow* row = pRow(r->ulKind);
    const SND_tdstContainerRow* c = SND_fn_pGetContainerRow(r->ulKind);
    if (r->ulKind < 1 || r->ulKind > 8)
        SND_fn_vDisplayError(24, "");
    else if (c)
        h = c->pfnPlay(lChannel, hRes, sp, lPriority, lPlayArg, pstML, oChain);
    else if (row && row->pfnPlay)
        h = row->pfnPlay(hRes, sp, lPriority, lPlayArg, oChain);
    // Queued only once the player has really started, so the game never hears of a play that
    // failed.
    if (h != -1 && (r->ulKind == SND_E_RES_SAMPLE || r->ulKind == SND_E_RES_MULTITRACK)) vPushResourceNotification(r, sp);
    return lAssociate(p, h, hRes, 0);
}

// False means that the voice is over: the slot is freed here and the handle must not be used
// again. That covers a player that refuses the update as well as a voice already stopped for an
// unload.
bool SND_fn_bSetParamSnd(intptr_t hVoice, _SoundParam* sp, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree) return false;
    bool b = false;
    if (p->bPlaying) {
        vAddDynamicVolume(p->tdResource.GetNativePtr(), sp);
        const SND_tdstSxdRow* row = pRow(ulKindOf(p));
        if (const SND_tdstContainerRow* c = pContainer(p))
            b = c->pfnSetParam(pvPlayer(p), sp, pstML, oChain);
        else
            b = row && row->pfnSetParam && row->pfnSetParam(pvPlayer(p), sp, pstML, oChain);
    }
    if (!b) vRelease(p);
    return b;
}

bool SND_fn_bTestIsPlayingSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree) return false;
    const SND_tdstSxdRow* row = pRow(ulKindOf(p));
    const SND_tdstContainerRow* c = pContainer(p);
    // bPlaying is tested first so that a player already stopped for an unload is not asked again.
    // As with a parameter update, a false result frees the slot.
    const bool b = p->bPlaying && (c ? c->pfnTestIsPlaying(pvPlayer(p), stMarkers)
                                     : row && row->pfnTestIsPlaying && row->pfnTestIsPlaying(pvPlayer(p), stMarkers));
    if (!b) vRelease(p);
    return b;
}

bool SND_fn_vGetWaveMarkerOccurenceListSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p) return false;
    const uint32_t ulKind = ulKindOf(p);
    // These kinds succeed without asking a player, and nothing is added to the markers.
    if (ulKind == SND_E_RES_SILENCE || ulKind == 9) return true;
    if (const SND_tdstContainerRow* c = SND_fn_pGetContainerRow(ulKind)) return c->pfnGetWaveMarkers(pvPlayer(p), stMarkers);
    if (ulKind != SND_E_RES_SAMPLE && ulKind != SND_E_RES_MULTITRACK) return false;
    return SND_Sxd().pfnGetWaveMarkerOccurenceList && SND_Sxd().pfnGetWaveMarkerOccurenceList(pvPlayer(p), stMarkers);
}

// Frees the slot even if the player was stopped earlier or its row has no stop operation, so the
// handle is dead afterwards in every case.
void SND_fn_vStopSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree) return;
    const SND_tdstSxdRow* row = pRow(ulKindOf(p));
    const SND_tdstContainerRow* c = pContainer(p);
    if (p->bPlaying && c)
        c->pfnStop(pvPlayer(p));
    else if (p->bPlaying && row && row->pfnStop)
        row->pfnStop(pvPlayer(p));
    vRelease(p);
}

void SND_fn_vPauseSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying) return;
    // The flag is set even when the player's row has no pause operation.
    p->bPaused = 1;
    const SND_tdstSxdRow* row = pRow(ulKindOf(p));
    if (const SND_tdstContainerRow* c = pContainer(p))
        c->pfnPause(pvPlayer(p));
    else if (row && row->pfnPause)
        row->pfnPause(pvPlayer(p));
}

void SND_fn_vResumeSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying) return;
    p->bPaused = 0;
    const SND_tdstSxdRow* row = pRow(ulKindOf(p));
    if (const SND_tdstContainerRow* c = pContainer(p))
        c->pfnResume(pvPlayer(p));
    else if (row && row->pfnResume)
        row->pfnResume(pvPlayer(p));
}

// -1.0 stands for no position: unknown handle, stopped voice, or a player that cannot tell.
float SND_fn_fGetPosSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying) return -1.0f;
    if (const SND_tdstContainerRow* c = pContainer(p)) return c->pfnGetPos(pvPlayer(p));
    const SND_tdstSxdRow* row = pRow(ulKindOf(p));
    return row && row->pfnGetPos ? row->pfnGetPos(pvPlayer(p)) : -1.0f;
}

// Works from the resource alone, so no voice has to be playing. -1.0 when the kind is invalid or
// has no length operation.
float SND_fn_fGetLengthSnd(_tduRefRes hRes) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    const uint32_t ulKind = r ? r->ulKind : 0;
    if (!SND_fn_bIsValidResTypeSnd(ulKind)) {
        SND_fn_vDisplayError(24, "");
        return -1.0f;
    }
    if (const SND_tdstContainerRow* c = SND_fn_pGetContainerRow(ulKind)) return c->pfnGetLength(hRes);
    const SND_tdstSxdRow* row = pRow(ulKind);
    return row && row->pfnGetLength ? row->pfnGetLength(hRes) : -1.0f;
}

// Returns 1 or 2 when the resource has exactly that many channels and 3 for everything else: a
// null resource, another kind, a failed lookup, or a count such as 6.
int32_t SND_fn_tdeGetResourceMaxNbChannel(const _tdstBlockResourceMem* r) {
    if (!r || (r->ulKind != SND_E_RES_SAMPLE && r->ulKind != SND_E_RES_MULTITRACK && r->ulKind != 9)) return 3;
    SND_tdstResourceChannels st = {0, 0, false};
    if (!SND_fn_bGetResourceChannels(r, -1, &st)) return 3;
    return st.ulChannels == 1 || st.ulChannels == 2 ? static_cast<int32_t>(st.ulChannels) : 3;
}

bool SND_fn_bIsResourceLoadedSnd(const _tdstBlockResourceMem* r) { return r && r->ulLoaded; }

void SND_fn_vStopBeforeUnLoadResRuntime(_tdstBlockResourceMem* r) {
    // Shutdown does not clear the slots, so they may still show players as running; without this
    // test those players would be called after the link has gone.
    if (!g_bInitDone || !r) return;
    for (SND_tdstVoiceSnd& s : voice_snd) {
        // Transition voices are left alone here, as are slots already stopped by an earlier call.
        if (s.bFree || s.tdResource.GetNativePtr() != r || !s.bPlaying || s.bTransition) continue;
        char sz[1024];
        std::snprintf(sz, sizeof(sz),
                      "WARNING: Resource 0x%x needed to be stopped because an unload needs to be done. The gamedata should be "
                      "modified so that never happens again.",
                      r->ulId);
        SND_fn_vDisplayError(8, sz);
        const SND_tdstSxdRow* row = pRow(r->ulKind);
        if (const SND_tdstContainerRow* c = SND_fn_pGetContainerRow(r->ulKind))
            c->pfnStop(pvPlayer(&s));
        else if (row && row->pfnStop)
            row->pfnStop(pvPlayer(&s));
        // The slot stays taken so that the owner's handle still resolves. The owner's next
        // parameter update or playing test sees 0 here, returns false and frees it.
        s.bPlaying = 0;
    }
}

void SND_fn_vSetEffectSnd(int32_t lId) {
    if (SND_Sxd().pfnSetEffect) SND_Sxd().pfnSetEffect(lId);
    // Remembered even when the link has no effect operation, so the getter reports the last id
    // asked for.
    g_currentEffectId = lId;
}

int32_t SND_fn_lGetCurrentEffectSnd() { return g_currentEffectId; }
void SND_fn_vResetEffectRuntime() { g_currentEffectId = 0; }

void SND_fn_vSynchroSnd() {
    if (SND_Sxd().pfnSynchro) SND_Sxd().pfnSynchro();
    SND_fn_vSynchroTheme();
}

void SND_fn_vChangeTrackVolumeSnd(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, uint32_t ulChannel) {
    if (SND_Sxd().pfnChangeTrackVolume)
        SND_Sxd().pfnChangeTrackVolume(rVolume, rDuration, eFadeType, lTrack, static_cast<int32_t>(ulChannel));
}

void SND_fn_vStartIndexFadeSnd(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, uint32_t ulChannel) {
    if (SND_Sxd().pfnStartIndexFade)
        SND_Sxd().pfnStartIndexFade(rVolume, rDuration, eFadeType, lTrack, static_cast<int32_t>(ulChannel));
}

// ---- Transition voices

namespace {

// True when the part cannot be used, after reporting it. A null reference counts as not loaded and
// is reported with id 0.
bool bReportUnloadedPart(const char* szFormat, _tduRefRes hRes) {
    const _tdstBlockResourceMem* r = hRes.GetNativePtr();
    if (r && r->ulLoaded) return false;
    char sz[112];
    std::snprintf(sz, sizeof(sz), szFormat, r ? r->ulId : 0u);
    SND_fn_vDisplayError(8, sz);
    return true;
}

bool bIsPart(const _tdstBlockResourceMem* r) {
    return r && (r->ulKind == SND_E_RES_SAMPLE || r->ulKind == SND_E_RES_MULTITRACK || r->ulKind == SND_E_RES_SILENCE);
}

const SND_tdstSxdTransitionLink& rTransition() { return SND_Sxd().stTransition; }

}  // namespace

// Plays the first part of a theme through the transition link, with the next part handed over in
// advance. Both load checks come before the reservation, so their early returns have no slot to
// give back.
intptr_t SND_fn_lPlayTransitionSnd(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* sp, int32_t lPriority,
                                   int32_t lPlayArg, void* pvUser, const ZORVFXCHAININFO& oChain) {
    if (bReportUnloadedPart("Play fails, first resource 0x%x of transition voice is not loaded.", hFirst)) return SND_C_NO_VOICE_SND;
    // A null next part is allowed here: there is then nothing to check.
    if (!hNext.IsNull() && bReportUnloadedPart("Play fails, next resource 0x%x of transition voice is not loaded.", hNext))
        return SND_C_NO_VOICE_SND;
    SND_tdstVoiceSnd* p = pReserve();
    if (!p) return SND_C_NO_VOICE_SND;
    intptr_t h = -1;
    if (!bIsPart(hFirst.GetNativePtr())) {
        SND_fn_vDisplayError(24, "");
    } else {
        // The theme's volume and the part's are added in turn, each sum clamped. From 0 dB, a
        // theme at -60 and a part at -50 give -60, then -96 instead of -110.
        vAddDynamicVolume(hTheme.GetNativePtr(), sp);
        vAddDynamicVolume(hFirst.GetNativePtr(), sp);
        if (rTransition().pfnPlay) h = rTransition().pfnPlay(hTheme, hFirst, hNext, sp, lPriority, lPlayArg, pvUser, oChain);
    }
    // The final 1 sets bTransition, which keeps SND_fn_vStopBeforeUnLoadResRuntime away from this
    // slot.
    return lAssociate(p, h, hFirst, 1);
}

// Hands the following part to a running transition voice. The slot's resource moves to that part
// on every path past the handle check, even when the result is false.
bool SND_fn_bSetNextTransitionSnd(intptr_t hVoice, _tduRefRes hNext) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p) return false;
    const _tdstBlockResourceMem* pCurrent = p->tdResource.GetNativePtr();
    if (!bIsPart(pCurrent)) {
        SND_fn_vDisplayError(24, "");
        p->tdResource = hNext;
        return false;
    }
    const _tdstBlockResourceMem* pNext = hNext.GetNativePtr();
    if (pNext && pCurrent->ulKind == SND_E_RES_MULTITRACK && pNext->ulKind == SND_E_RES_MULTITRACK &&
        SND_Sxd().pfnGetMultiTrackChannel && SND_Sxd().pfnGetMultiTrackChannel(pCurrent) != SND_Sxd().pfnGetMultiTrackChannel(pNext)) {
        char sz[128];
        std::snprintf(sz, sizeof(sz),
                      "SetNextTransition fails, next resource 0x%x does not have the same Multitrack Channel than the current one.",
                      pNext->ulId);
        SND_fn_vDisplayError(8, sz);
    }
    bool b = false;
    // Unlike at the start of the voice, a null part is reported as not loaded and gives false.
    if (!bReportUnloadedPart("SetNextTransition fails, next resource 0x%x is not loaded.", hNext))
        b = rTransition().pfnSetNext && rTransition().pfnSetNext(pvPlayer(p), hNext);
    // From here on, parameter updates add this part's volume, and the next call compares its
    // successor with this part.
    p->tdResource = hNext;
    return b;
}

// Same contract as SND_fn_bSetParamSnd: false frees the slot and ends the handle.
bool SND_fn_bSetParamTransitionSnd(intptr_t hVoice, _SoundParam* sp, const ZORVFXCHAININFO& oChain) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree) return false;
    bool b = false;
    if (p->bPlaying) {
        vAddDynamicVolume(p->tdResource.GetNativePtr(), sp);
        b = rTransition().pfnSetParam && rTransition().pfnSetParam(pvPlayer(p), sp, oChain);
    }
    if (!b) vRelease(p);
    return b;
}

void SND_fn_vStopTransitionSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree) return;
    if (p->bPlaying && rTransition().pfnStop) rTransition().pfnStop(pvPlayer(p));
    vRelease(p);
}

void SND_fn_vPauseTransitionSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying) return;
    p->bPaused = 1;
    if (rTransition().pfnPause) rTransition().pfnPause(pvPlayer(p));
}

void SND_fn_vResumeTransitionSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying) return;
    p->bPaused = 0;
    if (rTransition().pfnResume) rTransition().pfnResume(pvPlayer(p));
}

float SND_fn_fGetPosTransitionSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying || !rTransition().pfnGetPos) return -1.0f;
    return rTransition().pfnGetPos(pvPlayer(p));
}

// Falls back to 0.0 rather than the -1.0 used for positions, so an unknown latency reads as none.
float SND_fn_fGetLatencyTransitionSnd(intptr_t hVoice) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying || !rTransition().pfnGetLatency) return 0.0f;
    return rTransition().pfnGetLatency(pvPlayer(p));
}

bool SND_fn_bGetWaveMarkerOccurenceListTransitionSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers) {
    SND_tdstVoiceSnd* p = pSlot(hVoice);
    if (!p || p->bFree || !p->bPlaying || !rTransition().pfnGetWaveMarkerOccurenceList) return false;
    return rTransition().pfnGetWaveMarkerOccurenceList(pvPlayer(p), stMarkers);
}

// One callback for the whole link, not one per voice; ignored when the link has no such operation.
void SND_fn_vSetImminentCallbackTransitionSnd(void (*pfn)(void*)) {
    if (rTransition().pfnSetImminentCallback) rTransition().pfnSetImminentCallback(pfn);
}

void SND_fn_vSetEffectiveCallbackTransitionSnd(void (*pfn)(void*)) {
    if (rTransition().pfnSetEffectiveCallback) rTransition().pfnSetEffectiveCallback(pfn);
}

void SND_fn_vSetDefaultRollOffSnd(_RollOffParam* pst) {
    // The engine and the link each hold a default roll-off, so both are set here to keep them
    // equal.
    SND_fn_vSetDefaultRollOff(pst);
    if (SND_Sxd().pfnSetDefaultRollOff) SND_Sxd().pfnSetDefaultRollOff(pst);
}

int32_t SND_fn_eInitSnd(_SND_tdstInitStruct* pstInit) {
    // Clears whatever an earlier session left behind. pReserve takes only slots with bFree set, so
    // no play can succeed before this loop has run.
    for (SND_tdstVoiceSnd& s : voice_snd) s = {1, 0, 0, 0, 0, -1, _tduRefRes::NullRef(), 0, 0};
    s_oSlots.Reset();
    const SND_tdstSxdLink& l = SND_Sxd();
    // Without an init operation the result is 0, and the link's shutdown is then skipped as well.
    g_eInitSxd = l.pfnInit ? l.pfnInit(pstInit) : 0;
    // Passes on the engine's current default after the link's init, so both sides start with the
    // same distances.
    if (l.pfnSetDefaultRollOff) {
        _RollOffParam st;
        SND_fn_vGetDefaultRollOff(&st);
        l.pfnSetDefaultRollOff(&st);
    }
    SND_fn_vInitTheme();
    SND_fn_vInitSeq();
    g_bInitDone = true;
    return g_eInitSxd;
}

void SND_fn_vDesInitSnd() {
    // Reverse order of the init: sequences, themes, then the link, so the first two can still
    // reach their players while they shut down.
    SND_fn_vDesInitSeq();
    SND_fn_vDesInitTheme();
    if (g_eInitSxd == 1 && SND_Sxd().pfnDesInit) SND_Sxd().pfnDesInit();
    g_eInitSxd = 0;
    g_bInitDone = false;
}
