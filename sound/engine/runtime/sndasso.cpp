/*
 * Turns sound events into requests and keeps the global list of those still alive. A send checks
 * the engine, the object type and the event, has CreateAsso build a record by event type, and
 * links it with AddAsso; a play owns a voice, while composite events own one child or a list of
 * them. Stops, pauses and unload checks walk the list and go down into the children by kind.
 * Records end through KillAndDestroyAsso, which destroys at once, except that a listed record is
 * only marked while a walk is under way and freed by the sweep in the outermost EndWalk. BeginWalk
 * and EndWalk must therefore be paired, and code looking for a live request must skip marked ones.
 */
#include "sound/engine/runtime/sndasso.h"

#include <cstdio>
#include <new>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsoundparam.h"
#include "sound/engine/runtime/sndthemechannel.h"
#include "sound/engine/runtime/sndvolumeline.h"

namespace {

// Event words of the play types handed to the resource player: priority and the second play
// argument (the virtual player's quiet flag).
constexpr uint32_t kPlayPriority = 12;
constexpr uint32_t kPlayArg = 20;
// Immediate events: a stop's fade, a stop-all's fade, an effect's id, a volume change.
constexpr uint32_t kStopDuration = 3, kStopCurve = 4;
constexpr uint32_t kStopAllDuration = 2, kStopAllCurve = 3;
constexpr uint32_t kEffectId = 2;
constexpr uint32_t kVolWholeType = 2, kVolVolume = 3, kVolDuration = 4, kVolCurve = 5, kVolTrack = 6, kVolSet = 7;

// lCount holds the live requests alone: a marked one stays linked until the sweep but has already
// left the count, so the links can outnumber it.
SND_tdstAssoList s_AssociationList = {nullptr, nullptr, 0};
int32_t gs_lHandleCallback = 1;  // kept across restarts
int32_t s_lWalks = 0;  // walks under way (a re-entrant update nests one)
int32_t s_lDead = 0;  // marked during the walk

// Takes a record out of whichever list its pList names. A record in no list is left as it is, so
// unlinking twice does nothing.
void vUnlink(ASSOCIATION_DESCRIPTION_* p) {
    SND_tdstAssoList* l = p->pList;
    if (!l) return;
    (p->pPrev ? p->pPrev->pNext : l->pFirst) = p->pNext;
    (p->pNext ? p->pNext->pPrev : l->pLast) = p->pPrev;
    // KillAndDestroyAsso already took a marked record off the count; without this test it would be
    // subtracted twice.
    if (!p->bDead) --l->lCount;
    p->pNext = p->pPrev = nullptr;
    p->pList = nullptr;
}

// Resets the handle it is given, so a second call on the same field finds nothing to destroy.
void vDestroyTimer(SND_tdhTimer& h) {
    if (h != SND_C_INVALID_TIMER) SND_fn_vDestroyTimer(h);
    h = SND_C_INVALID_TIMER;
}

// The record was built by placement new in engine memory, so its destructor is called by hand
// before the block goes back. Unlinking comes first, while the neighbours can still be reached
// through it.
void vFree(ASSOCIATION_DESCRIPTION_* p) {
    vUnlink(p);
    p->~ASSOCIATION_DESCRIPTION_();
    ZorvExt::Memory::Free(p, 8);
}

void vDestroy(ASSOCIATION_DESCRIPTION_* p);

// Types outside the three composite ones are treated as plays, including the immediate ones, which
// get no record anyway.
int32_t lKindOfEvent(const _SND_tdstBlockEvent* e) {
    switch (e ? e->GetType() : 0) {
        case SND_E_EVT_SWITCH: return SND_E_ASSO_SWITCH;
        case SND_E_EVT_STOP_AND_GO: return SND_E_ASSO_STOP_AND_GO;
        case SND_E_EVT_MULTI: return SND_E_ASSO_MULTI;
        default: return SND_E_ASSO_PLAY;
    }
}

// Gives 0 when there is no object manager or the handle's index lies beyond its table.
uint32_t ulAtomicId(const SNDObjectHandle& h) {
    const SND_ObjectManagerBase* m = SND_ObjectManagerBase::InstanceIfAny();
    return m && h.GetIndex() < m->GetInfos().Size() ? m->GetInfos()[h.GetIndex()].m_ulId : 0;
}

// Names the event by its editor id when the block can be read, otherwise by the id the caller
// passes.
void vReportNotLoaded(const _SND_tdstBlockEvent* e, uint32_t ulId) {
    char sz[80];
    std::snprintf(sz, sizeof(sz), "Sound3D cannot play event 0x%x; event is not loaded.", e ? e->GetEditorId() : ulId);
    SND_fn_vDisplayError(8, sz);
}

const ZORVFXCHAININFO& rChain() { return *SND_Sxd().pstNoFXChain; }

// Builds a play request and starts its voice. Returns 1 with the record in *ppAsso, or 0 with null
// there; the record is not linked into a list here, that is left to the caller.
int32_t CreateAssoPlay(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, float fFadeInDuration,
                       int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam, ASSOCIATION_DESCRIPTION_** ppAsso) {
    *ppAsso = nullptr;
    const _SND_tdstBlockEvent* e = SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    const uint32_t ulRes = GetResHi(e);
    // Tested before the record is allocated, so this failure has nothing to undo. A resource index
    // of 0 means the event names none.
    if (!ulRes || !_tduRefRes::FromIndex(ulRes).GetNativePtr()) {
        char sz[80];
        std::snprintf(sz, sizeof(sz), "WARNING: Event 0x%x references an unloaded resource.", e->GetEditorId());
        SND_fn_vDisplayError(8, sz);
        return 0;
    }
    ASSOCIATION_DESCRIPTION_* a = AllocAsso(lChannel, pObject, pType, hEvent);
    if (!a) return 0;
    SndReal rDuration;
    int32_t eCurve;
    GetRequestFade(a->pEvent, fFadeInDuration, eFadeInType, &rDuration, &eCurve);
    InitAssoParam(a, pParam);
    // The record keeps its object stage's volume: a request that does not follow its object keeps
    // the record from frame to frame and adds the event stage (line, changes, fades) each frame.
    const SndReal rObjectVolume = a->stParam.rVolume;
    GetEventParam(a, &a->stParam, 1);
    // The last switch slot carries the starting part to the voice, in place of the value AllocAsso
    // put there.
    a->stParam.alSwitchValue[31] = static_cast<int32_t>(ulStartingPartIdx);
    // The voice starts from this copy, event stage included, before the record's volume is put
    // back. With an object volume of -6 dB and an event stage of -3 dB, the voice gets -9 and the
    // record keeps -6.
    _SoundParam stStart = a->stParam;
    a->stParam.rVolume = rObjectVolume;
    // The default marker is tested by itself because it is not a length; it is stored unresolved
    // in the fade.
    if (rDuration > 0 || rDuration == SND_C_FADE_DEFAULT) {
        a->stFadeIn.hTimer = SND_fn_hCreateTimer();
        a->stFadeIn.rDuration = rDuration;
        a->stFadeIn.eFadeType = eCurve;
        a->stFadeIn.rTimeOffset = 0;
        stStart.rVolume = SND_C_VOLUME_MIN_DB;  // the voice starts silent
    }
    a->hPlay = SND_fn_lPlaySnd(a->hResource, a->lVoice, &stStart, static_cast<int32_t>(a->pEvent->Word(kPlayPriority)),
                               static_cast<int32_t>(a->pEvent->Word(kPlayArg)), &gs_stMLParam, rChain());
    // The record is in no list yet, so this destroys it at once, even during a walk, along with
    // the fade-in timer made above.
    if (a->hPlay == SND_C_NO_VOICE_SND) {
        KillAndDestroyAsso(a);
        return 0;
    }
    // At position 0 the voice has not advanced yet. The timer is held and flagged, or the fade
    // would use up its time before there is anything to hear.
    if (a->stFadeIn.hTimer != SND_C_INVALID_TIMER && GetPosAssoPlay(a) == 0.0f) {
        a->stFadeIn.bWaitForStart = 1;
        SND_fn_vPauseTimer(a->stFadeIn.hTimer);
    }
    *ppAsso = a;
    return 1;
}

// Applies a volume change at once, without a record. The target is chosen in order: a track if one
// is named, else all objects of the type, else the one object.
void SendEventChangeVolume(void* pObject, void* pType, const _SND_tdstBlockEvent* e) {
    SndReal rDuration = static_cast<SndReal>(e->Word(kVolDuration));
    int32_t eCurve = static_cast<int32_t>(e->Word(kVolCurve));
    // The default duration brings the default curve with it; the event's own curve word is then
    // ignored.
    if (rDuration == SND_C_FADE_DEFAULT) {
        rDuration = SND_fn_rGetDefaultEventFadeChangeVolumeDur();
        eCurve = SND_fn_eGetDefaultEventFadeChangeVolumeType();
    }
    const SndReal rVolume = static_cast<SndReal>(e->Word(kVolVolume));
    // Durations are in 1/65536 of a second: 98304 gives 1.5. The type and object calls take
    // seconds, the track call the raw value.
    const float fSeconds = static_cast<float>(rDuration) / 65536.0f;
    // A track word of -1 means that the event names no track.
    if (static_cast<int32_t>(e->Word(kVolTrack)) != -1)
        SND_fn_vChangeTrackVolumeSnd(rVolume, rDuration, eCurve, static_cast<int32_t>(e->Word(kVolTrack)), e->Word(kVolSet));
    else if (e->Word(kVolWholeType))
        ChangeVolumeForTypeWithFade(pType, rVolume, fSeconds, eCurve);
    else
        ChangeVolumeForObjectWithFade(pObject, pType, rVolume, fSeconds, eCurve);
}

}  // namespace

// ---- The list and identifiers

void GetRequestFade(const _SND_tdstBlockEvent* e, float fDuration, int32_t eType, SndReal* prDuration, int32_t* peCurve) {
    // A positive duration from the request wins, with its curve: 0.5 s becomes 32768. Zero or less
    // means that the request asks for no fade of its own, and both values come from the event.
    if (fDuration > 0.0f) {
        *prDuration = static_cast<SndReal>(fDuration * 65536.0f);
        *peCurve = eType;
    } else {
        *prDuration = GetFadeDuration(e);
        *peCurve = GetTypeOfFade(e);
    }
}

// Fills the record's parameters from the caller's block, or, when there is none, from the object
// itself with the current number of microphones. The record must have an event, since its editor
// id is read at the end.
void InitAssoParam(ASSOCIATION_DESCRIPTION_* a, const _SoundParam* pParam) {
    if (pParam) {
        a->stParam = *pParam;
    } else {
        a->stParam.lNbMicros = SND_fn_lGetNbSoundMicros();
        GetObjectParam(a->lChannel, a->pObject, a->pType, &a->stParam, 1);
    }
    // Written in both cases: a copied block still carries the identity of the request it came
    // from.
    a->stParam.pObject = a->pObject;
    a->stParam.pObjectType = a->pType;
    a->stParam.lRequestId = a->lRequestId;
    a->stParam.ulEventId = a->pEvent->GetEditorId();
}

SND_tdstAssoList& SND_Sound3d_PrivateMethods::GetGlobalAssocList() { return s_AssociationList; }

// Returns the current id and moves on to the next. After -2 the next would be -1, the value a
// failed send returns, so the count goes back to 1; that also steps over 0.
int32_t SND_Sound3d_PrivateMethods::GenerateNewSoundHandle() {
    const int32_t l = gs_lHandleCallback;
    // The addition is unsigned because signed overflow is undefined: 2147483647 goes on to
    // -2147483648.
    gs_lHandleCallback = static_cast<int32_t>(static_cast<uint32_t>(gs_lHandleCallback) + 1u);
    if (gs_lHandleCallback == -1) gs_lHandleCallback = 1;
    return l;
}

void SND_Sound3d_PrivateMethods::SetNextSoundHandle(int32_t lNext) { gs_lHandleCallback = lNext; }

// From here to the matching EndWalk, listed requests are marked instead of freed, so a walk can
// keep its pointers across calls that stop sounds.
void SND_Sound3d_PrivateMethods::BeginWalk() { ++s_lWalks; }

// Ends one walk and, if it was the outermost, frees what was marked meanwhile.
void SND_Sound3d_PrivateMethods::EndWalk() {
    // With two walks nested, the inner end brings the count from 2 to 1 and leaves the marked
    // records for the outer one, which may still hold them.
    if (--s_lWalks > 0 || !s_lDead) return;
    // Destroying one may destroy others (a stop-and-go's waited-for requests): from the head again.
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p;) {
        if (!p->bDead) {
            p = p->pNext;
            continue;
        }
        // The walk count is 0 by now, so requests that this one takes with it are really freed and
        // not marked again.
        vDestroy(p);
        p = s_AssociationList.pFirst;
    }
    s_lDead = 0;
}

// Makes a record with a new request id, linked nowhere. Returns null when the list is full or
// memory runs out.
ASSOCIATION_DESCRIPTION_* AllocAsso(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent) {
    // The limit looks at the live requests of the global list; children are held by their parents
    // and do not count towards it.
    if (s_AssociationList.lCount >= SND_C_MAX_ASSOCIATIONS) {
        SND_fn_vDisplayError(21, "");
        return nullptr;
    }
    void* pv = ZorvExt::Memory::Alloc(sizeof(ASSOCIATION_DESCRIPTION_), 8, "ASSO");
    if (!pv) return nullptr;
    ASSOCIATION_DESCRIPTION_* p = new (pv) ASSOCIATION_DESCRIPTION_();
    p->hEvent = hEvent;
    p->pEvent = hEvent.IsNull() ? nullptr : SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    p->lChannel = lChannel;
    p->pObject = pObject;
    p->pType = pType;
    p->lRequestId = SND_Sound3d_PrivateMethods::GenerateNewSoundHandle();
    p->eKind = lKindOfEvent(p->pEvent);
    // A record without an event gets neutral values: voice -1, a detune of one and the null
    // resource.
    p->lVoice = p->pEvent ? GetCanahVoice(pObject, pType, p->pEvent) : -1;
    p->hPlay = SND_C_NO_VOICE_SND;
    p->rDetune = p->pEvent ? GetDeTune(p->pEvent) : SND_C_REAL_ONE;
    p->hResource = _tduRefRes::FromIndex(p->pEvent ? GetResHi(p->pEvent) : 0);
    p->lSwitchValue = -2;
    // Must be set before the record can be destroyed: vDestroy hands any handle other than the
    // invalid one to SND_fn_vDestroyTimer.
    p->stFadeIn.hTimer = p->stFadeOut.hTimer = p->stPauseFade.hTimer = SND_C_INVALID_TIMER;
    p->stVolumeChange.hTimer = SND_C_INVALID_TIMER;
    // Stays set until SND_fn_vKillSoundChannel clears it.
    p->bDynamic = 1;
    p->stParam.alSwitchValue[31] = 4095;
    return p;
}

// Links a record behind the first live one of the same object and type, or at the end if there is
// none, so an object's requests sit together. Adding A2 to A1 B1 gives A1 A2 B1; adding A3 then
// gives A1 A3 A2 B1.
void AddAsso(SND_tdstAssoList* l, ASSOCIATION_DESCRIPTION_* p) {
    // Keeps a record in one list at most. It comes before the search, which could otherwise find
    // the record itself and link it behind itself.
    vUnlink(p);
    ASSOCIATION_DESCRIPTION_* pAfter = nullptr;
    for (ASSOCIATION_DESCRIPTION_* q = l->pFirst; q; q = q->pNext)
        if (!q->bDead && q->pObject == p->pObject && q->pType == p->pType) {
            pAfter = q;
            break;
        }
    if (!pAfter) pAfter = l->pLast;
    p->pPrev = pAfter;
    // In an empty list there is nothing to follow, and the two lines below make the record both
    // first and last.
    p->pNext = pAfter ? pAfter->pNext : l->pFirst;
    (p->pNext ? p->pNext->pPrev : l->pLast) = p;
    (pAfter ? pAfter->pNext : l->pFirst) = p;
    p->pList = l;
    ++l->lCount;
}

// Looks through the global list alone, not into children, and treats a marked request as already
// gone.
ASSOCIATION_DESCRIPTION_* GetAsso(int32_t lRequestId) {
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p; p = p->pNext)
        if (!p->bDead && p->lRequestId == lRequestId) return p;
    return nullptr;
}

// Leaves rAsso as it was when it returns 0, so callers must test the result before using it.
int32_t GetAssoFromSoundRequest(int32_t lRequestId, ASSOCIATION_DESCRIPTION_*& rAsso) {
    if (!SND_fn_bIsSoundEngineStarted()) return 0;
    ASSOCIATION_DESCRIPTION_* p = GetAsso(lRequestId);
    if (p) rAsso = p;
    return p ? 1 : 0;
}

namespace {

// Stops the request's voice, its children and timers, and frees it.
void vDestroy(ASSOCIATION_DESCRIPTION_* p) {
    if (p->hPlay != SND_C_NO_VOICE_SND) SND_fn_vStopSnd(p->hPlay);
    p->hPlay = SND_C_NO_VOICE_SND;
    vDestroyTimer(p->stFadeIn.hTimer);
    vDestroyTimer(p->stFadeOut.hTimer);
    vDestroyTimer(p->stPauseFade.hTimer);
    p->lPauseCount = 0;
    p->bResumePending = 0;
    p->stPauseFade.lState = 0;
    vDestroyTimer(p->stVolumeChange.hTimer);
    // A waiting stop-and-go takes what it was fading out with it.
    while (SND_tdstStopNode* n = p->stStopList.pFirst) {
        p->stStopList.pFirst = n->pNext;
        // The node keeps an id instead of a pointer because that request may have ended on its
        // own; it is then simply not found.
        ASSOCIATION_DESCRIPTION_* q = GetAsso(n->lRequestId);
        if (q) KillAndDestroyAsso(q);
        ZorvExt::Memory::Free(n);
    }
    p->stStopList = {nullptr, nullptr, 0};
    // Accepts a null child, and clears the field in the parent.
    KillAndDestroyAsso(p->pChild);
    // Each child unlinks itself as it is freed, which moves pFirst on. Children are not in the
    // global list, so they are destroyed at once even during a walk; if they were only marked,
    // this loop would not end.
    while (p->stChildren.pFirst) {
        ASSOCIATION_DESCRIPTION_* c = p->stChildren.pFirst;
        KillAndDestroyAsso(c);
    }
    DeleteObjectVolumeStructure(p);
    vFree(p);
}

}  // namespace

// Ends a request and clears the caller's pointer, also when the record is only marked. Callers
// rely on this: a null afterwards tells them the request is gone. A null or already marked record
// is left alone.
void KillAndDestroyAsso(ASSOCIATION_DESCRIPTION_*& rAsso) {
    ASSOCIATION_DESCRIPTION_* p = rAsso;
    rAsso = nullptr;
    if (!p || p->bDead) return;
    // Only members of the global list wait for the sweep; children and records still being built
    // are destroyed right away.
    if (s_lWalks && p->pList == &s_AssociationList) {
        // The walk may hold it, its next one or one of its children: out of the count now, its
        // voices, children and record ended by the walk's sweep.
        p->bDead = 1;
        // Taken off now, so that AllocAsso can give the place to a new request before the sweep.
        --s_AssociationList.lCount;
        ++s_lDead;
        return;
    }
    vDestroy(p);
}

// A play needs both its own flag and the event's dynamic word. A switch or stop-and-go answers as
// its child does, or with its own flag while it has none. One dynamic child is enough for a
// multi-event, and an empty one is not dynamic.
int32_t IsAssoDynamic(const ASSOCIATION_DESCRIPTION_* p) {
    switch (p->eKind) {
        case SND_E_ASSO_PLAY: return p->bDynamic && p->pEvent && p->pEvent->Word(SND_C_EVTW_DYNAMIC) ? 1 : 0;
        case SND_E_ASSO_SWITCH:
        case SND_E_ASSO_STOP_AND_GO: return p->pChild ? IsAssoDynamic(p->pChild) : p->bDynamic;
        case SND_E_ASSO_MULTI:
            for (const ASSOCIATION_DESCRIPTION_* c = p->stChildren.pFirst; c; c = c->pNext)
                if (IsAssoDynamic(c)) return 1;
            return 0;
        default: return p->bDynamic;
    }
}

float GetPosAssoPlay(const ASSOCIATION_DESCRIPTION_* p) { return SND_fn_fGetPosSnd(p->hPlay); }

// ---- Creation

namespace {

// How many CreateAsso calls are nested at this moment; 0 between requests.
int32_t s_lCreateDepth = 0;

// Lasting events hand back a record through ppAsso. Immediate ones (a stop, a stop-all, an effect,
// a volume change) do their work here and return 1 with *ppAsso still null, which means success
// with nothing to keep.
int32_t CreateAssoOfType(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                         float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                         ASSOCIATION_DESCRIPTION_** ppAsso, const _SND_tdstBlockEvent* e) {
    switch (e->GetType()) {
        case SND_E_EVT_PLAY:
        case SND_E_EVT_EXTRA_PITCH:
        case SND_E_EVT_EXTRA_VOLUME:
        case SND_E_EVT_EXTRA_PAN:
        case SND_E_EVT_EXTRA_ALL:
            return CreateAssoPlay(lChannel, pObject, pType, hEvent, fFadeInDuration, eFadeInType, ulStartingPartIdx, pParam,
                                  ppAsso);
        case SND_E_EVT_STOP:
            StopSoundEventWithFade(pObject, pType, e->Word(SND_C_EVTW_REF), static_cast<SndReal>(e->Word(kStopDuration)),
                                   static_cast<int32_t>(e->Word(kStopCurve)));
            return 1;
        case SND_E_EVT_STOP_ALL:
            StopAllSoundWithFade(pObject, pType, static_cast<SndReal>(e->Word(kStopAllDuration)),
                                 static_cast<int32_t>(e->Word(kStopAllCurve)), nullptr, 0);
            return 1;
        case SND_E_EVT_EFFECT: SND_fn_vSetEffectSnd(static_cast<int32_t>(e->Word(kEffectId))); return 1;
        case SND_E_EVT_CHANGE_VOLUME: SendEventChangeVolume(pObject, pType, e); return 1;
        case SND_E_EVT_SWITCH:
            return CreateAssoSwitch(lChannel, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType, ulStartingPartIdx,
                                    pParam, ppAsso);
        case SND_E_EVT_STOP_AND_GO:
            return CreateAssoStopNGo(lChannel, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType,
                                     ulStartingPartIdx, pParam, ppAsso);
        case SND_E_EVT_MULTI:
            return CreateAssoMultiEvent(lChannel, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType,
                                        ulStartingPartIdx, pParam, ppAsso);
        default: SND_fn_vDisplayError(22, ""); return 0;
    }
}

}  // namespace

// Checks the event and the nesting depth, then builds by type. The result and *ppAsso must both be
// read: 0 is a failure, 1 with null an immediate event that has been carried out.
int32_t CreateAsso(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                   float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                   ASSOCIATION_DESCRIPTION_** ppAsso) {
    *ppAsso = nullptr;
    const _SND_tdstBlockEvent* e = SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    if (!e || !e->IsInitialised()) {
        vReportNotLoaded(e, 0);
        return 0;
    }
    // Events that contain one another (or themselves) end here.
    if (s_lCreateDepth >= SND_C_MAX_EVENT_DEPTH) {
        char sz[96];
        std::snprintf(sz, sizeof(sz), "Event 0x%x is nested more than %d events deep; it is not played.", e->GetEditorId(),
                      SND_C_MAX_EVENT_DEPTH);
        SND_fn_vDisplayError(8, sz);
        return 0;
    }
    // No return may be put between the two counter changes: a missed decrement would permanently
    // use up one level of the allowed depth.
    ++s_lCreateDepth;
    const int32_t b = CreateAssoOfType(lChannel, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType,
                                       ulStartingPartIdx, pParam, ppAsso, e);
    --s_lCreateDepth;
    return b;
}

// Returns the new request's id, or -1 when nothing was done. It takes no lock itself;
// SND_fn_lSendSoundRequest does so before calling it.
int32_t fn_lSendSoundRequestOnChannelWithFadeIn(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent,
                                                int32_t lReserved, float fFadeInDuration, int32_t eFadeInType,
                                                uint32_t ulStartingPartIdx) {
    if (!SND_fn_bIsSoundEngineStarted() || !SND_fn_bIsProjectInitialised() || hEvent.IsNull()) return -1;
    if (!IsValidType(pType)) {
        char sz[80];
        std::snprintf(sz, sizeof(sz), "Sound object type %lu was never registered.",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pType)));
        SND_fn_vDisplayError(8, sz);
        return -1;
    }
    ResurectObjectVolumeStructure(pObject, pType);
    int32_t lResult = -1;
    {
        const SNDObjectHandle::EventReference oEvent(hEvent);
        const _SND_tdstBlockEvent* e = oEvent.GetNativePtr();
        if (!e || !e->IsInitialised()) {
            vReportNotLoaded(e, ulAtomicId(hEvent));
        } else if (!SND_VerifyAtomicDependenciesBeforePlay(hEvent)) {
            char sz[112];
            std::snprintf(sz, sizeof(sz), "ERROR: Couldn't play Atomic Event 0x%08x as one of its dependencies are not loaded !",
                          ulAtomicId(hEvent));
            SND_fn_vDisplayError(8, sz);
        } else {
            ASSOCIATION_DESCRIPTION_* a = nullptr;
            if (CreateAsso(lChannel, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType, ulStartingPartIdx,
                           nullptr, &a)) {
                if (a) {
                    // Linked only once it is complete. Until then neither a stop nor GetAsso can
                    // find it, and a failed creation can be destroyed outright.
                    AddAsso(&s_AssociationList, a);
                    lResult = a->lRequestId;
                } else {
                    // An immediate event still gets an id, so the caller can tell it from a
                    // failure. No request carries that id, so SND_fn_bIsSoundRequestPlaying
                    // answers 0 for it.
                    lResult = SND_Sound3d_PrivateMethods::GenerateNewSoundHandle();
                }
            }
        }
    }
    // Reached after a failed creation too: this is the last event asked of the type, not the last
    // one heard.
    SetLastEventForSoundObjectType(pType, hEvent);
    return lResult;
}

// The locked way in for requests without a channel, which is what -1 stands for.
int32_t SND_fn_lSendSoundRequest(void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                                 float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx) {
    SND_CApiLockScope oLock;
    return fn_lSendSoundRequestOnChannelWithFadeIn(-1, pObject, pType, hEvent, lReserved, fFadeInDuration, eFadeInType,
                                                   ulStartingPartIdx);
}

// Answers whether the request is still alive, not whether it can be heard: a paused one counts as
// playing.
int32_t SND_fn_bIsSoundRequestPlaying(int32_t lRequestId) {
    SND_CApiLockScope oLock;
    if (lRequestId == -1) return 0;
    return GetAsso(lRequestId) ? 1 : 0;
}

// Stops no voice. It clears the dynamic flag of the first matching live request in list order and
// leaves any others; -1 is refused because it is shared by the requests without a channel.
void SND_fn_vKillSoundChannel(int32_t lChannel, void* pObject, void* pType) {
    SND_CApiLockScope oLock;
    if (lChannel == -1) return;
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p; p = p->pNext)
        if (!p->bDead && p->lChannel == lChannel && p->pObject == pObject && p->pType == pType) {
            p->bDynamic = 0;
            return;
        }
}

// ---- Engine start, pause, stops

void init_association() { s_AssociationList = {nullptr, nullptr, 0}; }

void desinit_association() {
    if (s_lWalks) {
        // Marked, still linked: the walk's sweep frees them.
        for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p; p = p->pNext) {
            // KillAndDestroyAsso clears the pointer it is given, and the loop still needs p to
            // reach the next record, which stays valid because it is only marked here.
            ASSOCIATION_DESCRIPTION_* q = p;
            KillAndDestroyAsso(q);
        }
        return;
    }
    // Takes the head each time, since one destruction can take others with it. A marked record
    // must go straight to vDestroy: KillAndDestroyAsso would ignore it and the loop would stay on
    // it.
    while (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst) {
        if (p->bDead)
            vDestroy(p);
        else
            KillAndDestroyAsso(p);
    }
}

void ClearAssoFade(SND_tdstAssoFade& f) {
    vDestroyTimer(f.hTimer);
    f.lState = 0;
    f.rDuration = 0;
    f.rTimeOffset = 0;
    f.eFadeType = 0;
}

namespace {

// Every child of a multi-event, the next one taken before the current is handed on.
template <typename Each>
void vEachChild(ASSOCIATION_DESCRIPTION_* p, const Each& each) {
    for (ASSOCIATION_DESCRIPTION_* c = p->stChildren.pFirst; c;) {
        // The callback may free the current child but not the one after it, whose address is
        // already held.
        ASSOCIATION_DESCRIPTION_* pNext = c->pNext;
        each(c);
        c = pNext;
    }
}

// Starts a fade-out, or shortens one under way when more of it is left than the new duration
// allows. A later stop can hasten the end but not put it off.
void vStartOrShortenFadeOut(ASSOCIATION_DESCRIPTION_* p, SndReal rDuration, int32_t eFadeType) {
    SND_tdstAssoFade& f = p->stFadeOut;
    if (f.hTimer == SND_C_INVALID_TIMER) {
        f.hTimer = SND_fn_hCreateTimer();
        f.rDuration = rDuration;
        f.rTimeOffset = 0;
    } else {
        // Both lengths may be the default marker, which has to become a real duration before the
        // two can be compared.
        const auto fSeconds = [](SndReal r) {
            return static_cast<double>(r == SND_C_FADE_DEFAULT ? SND_fn_rGetDefaultEventFadeOutDur() : r) / 65536.0;
        };
        const double d = fSeconds(f.rDuration);
        const double n = fSeconds(rDuration);
        const double t = static_cast<double>(SND_fn_rGetCurrentTime(f.hTimer)) / 65536.0;
        // What is left of the running fade: its length less the time since its offset.
        const double r = d - (t - static_cast<double>(f.rTimeOffset) / 65536.0);
        // Testing d also guards the division by it below.
        if (r > n && d > 0) {
            f.rDuration = static_cast<SndReal>(n * 65536.0);
            // Sets the offset so that the shorter fade goes on from the fraction already done. For
            // a 4 s fade 1 s in, cut to 2 s: 3 s are left, the offset is 1 - 2 * (1 - 3/4) = 0.5,
            // so 0.5 s of 2 count as done, a quarter as before, and 1.5 s remain.
            f.rTimeOffset = static_cast<SndReal>((t - n * (1.0 - r / d)) * 65536.0);
        }
    }
    // The new curve is taken even when the running fade keeps its length.
    f.eFadeType = eFadeType;
}

// A walk over the global list that stops what the test picks, from the head again whenever a
// stop destroyed a request (what it destroyed may include the next one).
template <typename Pick>
void vStopWalk(SndReal rDuration, int32_t eFadeType, const Pick& pick) {
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p;) {
        ASSOCIATION_DESCRIPTION_* pNext = p->pNext;
        if (p->bDead || !pick(p)) {
            p = pNext;
            continue;
        }
        ASSOCIATION_DESCRIPTION_* q = p;
        StopAssoWithFade(q, rDuration, eFadeType);
        // A null q means that the stop ended the request. Starting over may meet requests already
        // fading, but what is left of their fade is no longer than the duration asked, so their
        // length does not change.
        p = q ? pNext : s_AssociationList.pFirst;
    }
}

// The walk's stop of the requests of an event, down into the children; answers whether it
// destroyed the request.
void vStopEventRecursive(uint32_t ulEventIndex, SndReal rDuration, int32_t eFadeType, ASSOCIATION_DESCRIPTION_*& rAsso) {
    // A match is stopped whole, so its children need no look of their own; the descent goes on
    // only through requests of other events.
    if (rAsso->hEvent.GetIndex() == ulEventIndex) {
        StopAssoWithFade(rAsso, rDuration, eFadeType);
        return;
    }
    switch (rAsso->eKind) {
        case SND_E_ASSO_SWITCH:
        case SND_E_ASSO_STOP_AND_GO:
            // Passes the parent's own field, so a child that is destroyed leaves null there and
            // not a stale pointer.
            if (rAsso->pChild) vStopEventRecursive(ulEventIndex, rDuration, eFadeType, rAsso->pChild);
            break;
        case SND_E_ASSO_MULTI:
            vEachChild(rAsso, [&](ASSOCIATION_DESCRIPTION_* c) { vStopEventRecursive(ulEventIndex, rDuration, eFadeType, c); });
            break;
        default: break;
    }
}

}  // namespace

// With a duration, the stop travels down to the plays, which fade out while the records above them
// live on. With 0, the whole request ends now and rAsso becomes null.
void StopAssoWithFade(ASSOCIATION_DESCRIPTION_*& rAsso, SndReal rDuration, int32_t eFadeType) {
    ASSOCIATION_DESCRIPTION_* p = rAsso;
    if (!p || p->bDead) return;
    if (rDuration == 0) {
        KillAndDestroyAsso(rAsso);
        return;
    }
    switch (p->eKind) {
        case SND_E_ASSO_PLAY: vStartOrShortenFadeOut(p, rDuration, eFadeType); break;
        case SND_E_ASSO_SWITCH:
            if (p->pChild) StopAssoWithFade(p->pChild, rDuration, eFadeType);
            break;
        case SND_E_ASSO_STOP_AND_GO:
            // Without a child it is still waiting and has nothing to fade, so it is ended at once,
            // together with the requests in its stop list.
            if (p->pChild)
                StopAssoWithFade(p->pChild, rDuration, eFadeType);
            else
                KillAndDestroyAsso(rAsso);
            break;
        case SND_E_ASSO_MULTI:
            vEachChild(p, [&](ASSOCIATION_DESCRIPTION_* c) { StopAssoWithFade(c, rDuration, eFadeType); });
            break;
        default: break;
    }
}

// Takes seconds: 0.25 becomes 16384, and 0 ends the request without a fade. An id that is no
// longer alive is ignored.
void fn_vStopSoundRequestWithFade(int32_t lRequestId, float fDuration, int32_t eFadeType) {
    SND_CApiLockScope oLock;
    ASSOCIATION_DESCRIPTION_* p = GetAsso(lRequestId);
    if (p) StopAssoWithFade(p, static_cast<SndReal>(fDuration * 65536.0f), eFadeType);
}

void SND_fn_vStopSoundRequest(int32_t lRequestId) { fn_vStopSoundRequestWithFade(lRequestId, 0.0f, 0); }

// Without an exception array the request is to be stopped. The array holds request ids, and a
// request whose id is in it is spared.
int32_t IsAssoToStop(const ASSOCIATION_DESCRIPTION_* p, const int32_t* alExcept, uint32_t ulNbExcept) {
    if (!alExcept) return 1;
    for (uint32_t i = 0; i < ulNbExcept; ++i)
        if (alExcept[i] == p->lRequestId) return 0;
    return 1;
}

void StopAllSoundWithFade(void* pObject, void* pType, SndReal rDuration, int32_t eFadeType, const int32_t* alExcept,
                          uint32_t ulNbExcept) {
    vStopWalk(rDuration, eFadeType, [&](ASSOCIATION_DESCRIPTION_* p) {
        return p->pObject == pObject && p->pType == pType && IsAssoToStop(p, alExcept, ulNbExcept);
    });
}

void StopObjectTypeWithFade(void* pType, SndReal rDuration, int32_t eFadeType, const int32_t* alExcept, uint32_t ulNbExcept) {
    vStopWalk(rDuration, eFadeType,
              [&](ASSOCIATION_DESCRIPTION_* p) { return p->pType == pType && IsAssoToStop(p, alExcept, ulNbExcept); });
}

// Stops one event of an object, wherever it lies inside the object's requests. Object and type are
// compared on the listed request only, the event index on its children too; a destroyed request
// sends the walk back to the head, as in vStopWalk.
void StopSoundEventWithFade(void* pObject, void* pType, uint32_t ulEventIndex, SndReal rDuration, int32_t eFadeType) {
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p;) {
        ASSOCIATION_DESCRIPTION_* pNext = p->pNext;
        if (p->bDead || p->pObject != pObject || p->pType != pType) {
            p = pNext;
            continue;
        }
        ASSOCIATION_DESCRIPTION_* q = p;
        vStopEventRecursive(ulEventIndex, rDuration, eFadeType, q);
        p = q ? pNext : s_AssociationList.pFirst;
    }
}

void fn_vKillAllSoundObjectsWithFade(void* pType, float fDuration, int32_t eFadeType, const int32_t* alExcept,
                                     uint32_t ulNbExcept) {
    // Comes before the stop because, with a duration of 0, requests may be destroyed inside it,
    // and each of them calls DeleteObjectVolumeStructure as it goes.
    PrepareToDeleteObjectVolumeStructureForType(pType);
    StopObjectTypeWithFade(pType, static_cast<SndReal>(fDuration * 65536.0f), eFadeType, alExcept, ulNbExcept);
}

void fn_vKillAllSoundObjectTypesWithFade(float fDuration, int32_t eFadeType, const int32_t* alExcept, uint32_t ulNbExcept) {
    // The map's key is the type pointer kept as an integer, turned back into a pointer here.
    for (SND_tdTypeEntry& t : SND_fn_rGetTypeObjectSoundInfosMap())
        fn_vKillAllSoundObjectsWithFade(reinterpret_cast<void*>(static_cast<uintptr_t>(t.first)), fDuration, eFadeType,
                                        alExcept, ulNbExcept);
}

// ---- Pause and resume

void PauseAssoRecursif(ASSOCIATION_DESCRIPTION_* p) {
    // Goes down to the plays and pauses their voices. It keeps no count, so callers that nest
    // pauses should go through PauseAsso.
    switch (p->eKind) {
        case SND_E_ASSO_PLAY:
            if (p->hPlay != SND_C_NO_VOICE_SND) SND_fn_vPauseSnd(p->hPlay);
            break;
        case SND_E_ASSO_SWITCH:
        case SND_E_ASSO_STOP_AND_GO:
            if (p->pChild) PauseAssoRecursif(p->pChild);
            break;
        case SND_E_ASSO_MULTI: vEachChild(p, PauseAssoRecursif); break;
        default: break;
    }
}

void ResumeAssoRecursif(ASSOCIATION_DESCRIPTION_* p) {
    switch (p->eKind) {
        case SND_E_ASSO_PLAY:
            if (p->hPlay != SND_C_NO_VOICE_SND) SND_fn_vResumeSnd(p->hPlay);
            break;
        case SND_E_ASSO_SWITCH:
        case SND_E_ASSO_STOP_AND_GO:
            if (p->pChild) ResumeAssoRecursif(p->pChild);
            break;
        case SND_E_ASSO_MULTI: vEachChild(p, ResumeAssoRecursif); break;
        default: break;
    }
}

// Pauses are counted: two of them need two calls of ResumeAsso.
void PauseAsso(ASSOCIATION_DESCRIPTION_* p) {
    if (p->bDead) return;
    p->lPauseCount += 1;
    // A repeated pause has nothing more to do, unless a pause fade is running; that one is dropped
    // and the voices are paused at once.
    if (p->lPauseCount > 1 && p->stPauseFade.hTimer == SND_C_INVALID_TIMER) return;
    ClearAssoFade(p->stPauseFade);
    // A pause that arrives before a pending resume has been carried out cancels it.
    p->bResumePending = 0;
    PauseAssoRecursif(p);
}

// Takes back one pause. Surplus calls are ignored, so the count cannot fall below zero and swallow
// a later pause.
void ResumeAsso(ASSOCIATION_DESCRIPTION_* p) {
    if (p->bDead || p->lPauseCount == 0) return;
    if (--p->lPauseCount == 0) {
        // Only a flag: no voice is resumed in this call.
        p->bResumePending = 1;
        ClearAssoFade(p->stPauseFade);
    }
}

// ---- Unloading

void StopEventBeforeUnload(const SNDObjectHandle& hEvent) {
    // Ends the listed requests made from this event, with no fade since its data is about to go,
    // and reports each one.
    SND_CApiLockScope oLock;
    if (hEvent.IsNull()) return;
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p;) {
        ASSOCIATION_DESCRIPTION_* pNext = p->pNext;
        if (!p->bDead && p->hEvent.GetIndex() == hEvent.GetIndex()) {
            char sz[192];
            std::snprintf(sz, sizeof(sz),
                          "WARNING: Event 0x%x needed to be stopped because it is being unloaded. The gamedata should be "
                          "modified so that never happens again.",
                          p->pEvent ? p->pEvent->GetEditorId() : 0u);
            SND_fn_vDisplayError(8, sz);
            KillAndDestroyAsso(p);
        }
        p = pNext;
    }
    // The types remember their last event by editor id; those that name this one are reset, so
    // they do not refer to an event that is gone.
    const uint32_t ulEditorId = SND_fn_ulGetEditorIdFromSoundEventHandle(hEvent);
    for (SND_tdTypeEntry& t : SND_fn_rGetTypeObjectSoundInfosMap())
        if (t.second.m_ulLastEventEditorId == ulEditorId) t.second.m_ulLastEventEditorId = 0xFFFFFFFF;
}

namespace {

// Whether the sound-data reference (an object handle index) is loaded and is the atomic object,
// a sound data in memory (kind 3) or streamed (kind 5).
int32_t IsAtomicObjectRefencedBySndData(uint32_t ulData, uint32_t ulId) {
    const SND_ObjectManagerBase* m = SND_ObjectManagerBase::InstanceIfAny();
    // The top four bits of an atomic id are its kind: 0x30000012 >> 28 is 3.
    const uint32_t ulKind = ulId >> 28;
    if (!m || !ulData || ulData >= m->GetInfos().Size() || (ulKind != 3 && ulKind != 5)) return 0;
    const ObjectInfo& o = m->GetInfos()[ulData];
    // The table entry must hold an object as well as the right id; an entry whose object is absent
    // does not count as a reference.
    return o.GetObjectInternal() && o.m_ulId == ulId ? 1 : 0;
}

// Whether the event, or the resource it plays, is the atomic object.
int32_t IsAtomicObjectReferencedByEvent(const ASSOCIATION_DESCRIPTION_* p, uint32_t ulId) {
    if (p->hEvent.IsNull() || !p->pEvent) return 0;
    if (ulAtomicId(p->hEvent) == ulId) return 1;
    const uint32_t ulKind = ulId >> 28;
    // Only a resource (kind 2) or sound data can be reached through what an event plays; for other
    // kinds the event's own id, compared above, was the whole test.
    if (ulKind != 2 && ulKind != 3 && ulKind != 5) return 0;
    switch (p->pEvent->GetType()) {
        case SND_E_EVT_PLAY:
        case SND_E_EVT_EXTRA_PITCH:
        case SND_E_EVT_EXTRA_VOLUME:
        case SND_E_EVT_EXTRA_PAN:
        case SND_E_EVT_EXTRA_ALL: return IsAtomicObjectReferencedByResource(p->hResource, ulId);
        // Composite events play no resource themselves; IsAtomicObjectReferenced looks at their
        // children.
        default: return 0;
    }
}

}  // namespace

// Whether a resource is the atomic object, or uses it as its sound data. A resource that is not
// loaded uses nothing.
int32_t IsAtomicObjectReferencedByResource(const _tduRefRes& rResource, uint32_t ulId) {
    const _tdstBlockResourceMem* r = rResource.GetNativePtr();
    if (!r) return 0;
    if (ulId >> 28 == 2) return r->ulId == ulId ? 1 : 0;
    // The words read below are looked at for samples and multitracks alone; other kinds answer 0.
    if (r->ulKind != SND_E_RES_SAMPLE && r->ulKind != SND_E_RES_MULTITRACK) return 0;
    const uint32_t* w = r->aulKindWords;
    const SND_ObjectManagerBase* m = SND_ObjectManagerBase::InstanceIfAny();
    const uint32_t ulData = w[SND_C_RESW_SNDDATA];
    const bool bStreamed = m && ulData && ulData < m->GetInfos().Size() &&
                           SND_IsAtomicStreamedSoundDataId(m->GetInfos()[ulData].m_ulId);
    // Data that is not streamed is the resource's single sound reference, so that one comparison
    // settles it.
    if (!bStreamed) return IsAtomicObjectRefencedBySndData(ulData, ulId);
    if (SND_IsAtomicStreamedSoundDataId(ulId)) return IsAtomicObjectRefencedBySndData(ulData, ulId);
    // A streamed resource can also have a companion held in memory, which counts only when its
    // flag is set. Unloading either part therefore finds the resource.
    if (SND_IsAtomicMemorySoundDataId(ulId) && w[SND_C_RESW_COMPANION_FLAG])
        return IsAtomicObjectRefencedBySndData(w[SND_C_RESW_COMPANION], ulId);
    return 0;
}

// Asks the request's own event first, then its children, so a composite request counts as soon as
// one part of it uses the object.
int32_t IsAtomicObjectReferenced(const ASSOCIATION_DESCRIPTION_* p, uint32_t ulId) {
    switch (p->eKind) {
        case SND_E_ASSO_PLAY: return IsAtomicObjectReferencedByEvent(p, ulId);
        case SND_E_ASSO_SWITCH:
        case SND_E_ASSO_STOP_AND_GO:
            return IsAtomicObjectReferencedByEvent(p, ulId) || (p->pChild && IsAtomicObjectReferenced(p->pChild, ulId));
        case SND_E_ASSO_MULTI:
            if (IsAtomicObjectReferencedByEvent(p, ulId)) return 1;
            for (const ASSOCIATION_DESCRIPTION_* c = p->stChildren.pFirst; c; c = c->pNext)
                if (IsAtomicObjectReferenced(c, ulId)) return 1;
            return 0;
        default: return 0;
    }
}

// Stops the requests that use an atomic object about to be unloaded. bQuiet silences the warnings,
// not the stops.
void SND_StopOnAtomicUnload(uint32_t ulId, int32_t bQuiet) {
    for (ASSOCIATION_DESCRIPTION_* p = s_AssociationList.pFirst; p;) {
        ASSOCIATION_DESCRIPTION_* pNext = p->pNext;
        if (!p->bDead && IsAtomicObjectReferenced(p, ulId)) {
            if (!bQuiet) {
                char sz[256];
                std::snprintf(sz, sizeof(sz),
                              "WARNING: Atomic Event Object 0x%08x (editor id = 0x%08x) needed to be stopped because atomic "
                              "object 0x%8x is being unloaded.\nThe gamedata should be modified so that never happens again.",
                              ulAtomicId(p->hEvent), p->pEvent ? p->pEvent->GetEditorId() : 0u, ulId);
                SND_fn_vDisplayError(8, sz);
            }
            // The listed request goes as a whole, even when a single child uses the object.
            KillAndDestroyAsso(p);
        }
        p = pNext;
    }
    // A theme channel's voice reads its parts' records, which no request names.
    if ((ulId & SND_E_ADOT_MASK) == SND_E_ADOT_RESOURCE) SND_fn_vStopThemesBeforeUnload(ulId, bQuiet);
}
