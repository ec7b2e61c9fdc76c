// Requests of the events that drive other events: a switch plays the element chosen by a value
// the game gives per object, a multi-event plays its members together, a stop-and-go stops some
// requests of the object and then plays its go event (by default once they have faded out).
#include <cstdio>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndsoundparam.h"

namespace {

// Event words: a switch's dynamic flag, parameter and default event (then its table); a
// stop-and-go's go-at-once and stop-all flags.
constexpr uint32_t kSwitchParam = 3;
constexpr uint32_t kGoAtOnce = 6, kStopAll = 7;
constexpr uint32_t kSwitchValueAt = 8;  // in a switch element: atomic id, a loader word, the value

// The index is the form in which event words and multi-event tables store their references, so
// this turns such a word into a handle the engine can resolve.
SNDObjectHandle hOfIndex(uint32_t ulIndex) { return SNDObjectHandle(ObjectInfoHandle(ulIndex)); }

// Records the requests of the object and type the stop-and-go waits for; 1 when it recorded one.
int32_t GetStopAssoForStopNGo(ASSOCIATION_DESCRIPTION_* a) {
    // With the stop-all word set, the stop reference is ignored and each living request of this
    // object and type is waited for.
    const bool bAll = a->pEvent->Word(kStopAll) != 0;
    const uint32_t ulStop = a->pEvent->Word(SND_C_EVTW_REF);
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext) {
        if (p->bDead || p->pObject != a->pObject || p->pType != a->pType) continue;
        // Without stop-all only requests of the referenced event count. A zero reference matches
        // nothing, so the list stays empty, 0 is returned and CreateAssoStopNGo starts the go
        // event at once.
        if (!bAll && (!ulStop || p->hEvent.GetIndex() != ulStop)) continue;
        // A node holds the request's id and not its address, so the list stays valid when the
        // waited-for request is destroyed first. The nodes belong to the stop-and-go and are
        // released by FreeStopList.
        auto* n = static_cast<SND_tdstStopNode*>(ZorvExt::Memory::Alloc(sizeof(SND_tdstStopNode), 8, "STOPNGO"));
        if (!n) {
            // A partly built list is dropped as a whole. The 0 sends the caller down the immediate
            // path, as if there were nothing to wait for.
            FreeStopList(a);
            SND_fn_vDisplayError(10, "Cannot launch StopNGo event correctly, out of memory.");
            return 0;
        }
        *n = {p->lRequestId, nullptr};
        (a->stStopList.pLast ? a->stStopList.pLast->pNext : a->stStopList.pFirst) = n;
        // Nodes are appended at the tail: for the first one pLast is still null, so the line above
        // sets pFirst; later ones hang on the previous tail's pNext. pLast must move only after
        // that.
        a->stStopList.pLast = n;
        ++a->stStopList.lCount;
    }
    return a->stStopList.lCount ? 1 : 0;
}

// The stop part: the request's fade-in argument, above 0, serves as the fade-out.
void ProcessStopOfStopNGo(ASSOCIATION_DESCRIPTION_* a, float fDuration, int32_t eType) {
    // GetRequestFade fills both values from the event and the request's own fade arguments.
    // Stop-all takes precedence over the stop reference; with neither set nothing is stopped.
    SndReal rFade;
    int32_t eCurve;
    GetRequestFade(a->pEvent, fDuration, eType, &rFade, &eCurve);
    if (a->pEvent->Word(kStopAll))
        StopAllSoundWithFade(a->pObject, a->pType, rFade, eCurve, nullptr, 0);
    else if (a->pEvent->Word(SND_C_EVTW_REF))
        StopSoundEventWithFade(a->pObject, a->pType, a->pEvent->Word(SND_C_EVTW_REF), rFade, eCurve);
}

}  // namespace

// Takes each node off the head before freeing it, so pNext is read while the node still exists.
// The list is left empty, which makes a second call harmless.
void FreeStopList(ASSOCIATION_DESCRIPTION_* a) {
    while (SND_tdstStopNode* n = a->stStopList.pFirst) {
        a->stStopList.pFirst = n->pNext;
        ZorvExt::Memory::Free(n);
    }
    a->stStopList = {nullptr, nullptr, 0};
}

// Asks the switch callback of the object's type for the value of the event's parameter. An unknown
// type or a type without a callback gives 0, which is then looked up like a real value and can
// match an element whose value is 0.
int32_t GetSwitchEventValue(void* pObject, void* pType, const _SND_tdstBlockEvent* e) {
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(pType);
    const auto pfn = t ? t->second.m_stRetSoundObject.pfnRetSwitch : nullptr;
    return pfn ? pfn(pObject, static_cast<int32_t>(e->Word(kSwitchParam))) : 0;
}

// Searches the table in order and takes the first element whose value matches, so a duplicate
// value further on is never reached. The default event is used only when no element matches or
// there is no table. A matching element that is not loaded gives a null handle and an error, not
// the default.
SNDObjectHandle GetSwitchEventElement(const _SND_tdstBlockEvent* e, int32_t lValue) {
    uint32_t ulCount = 0;
    const uint8_t* pucTable =
        SND_fn_pucGetEventTable(const_cast<_SND_tdstBlockEvent*>(e), e->pucTables, &ulCount);
    for (uint32_t i = 0; pucTable && i < ulCount; ++i) {
        const uint8_t* puc = pucTable + i * SND_C_EVT_SWITCH_ELEMENT_SIZE;
        // The table is read in its stored big-endian form. The value sits 8 bytes into the
        // element, after the atomic id and the loader word.
        if (SND_lReadBE32(puc + kSwitchValueAt) != lValue) continue;
        const uint32_t ulAtomicId = SND_ulReadBE32(puc);
        // The lookup uses only the low 28 bits of the id: 0x5000012A is searched as 0x12A. The
        // error message below prints the id with all its bits.
        SNDObjectHandle h = SND_fn_hGetSoundEventHandleFromEditorId(ulAtomicId & 0x0FFFFFFF);
        const _SND_tdstBlockEvent* pElement = h.IsNull() ? nullptr : SNDObjectHandle::EventReference(h).GetNativePtr();
        if (!pElement) {
            char sz[96];
            std::snprintf(sz, sizeof(sz), "SwitchEvent 0x%x trying to play an unloaded sound event 0x%x.", e->GetEditorId(),
                          ulAtomicId);
            SND_fn_vDisplayError(8, sz);
            return SNDObjectHandle();
        }
        return h;
    }
    return hOfIndex(e->Word(SND_C_EVTW_SWITCH_REF));
}

// Creates a parent request for the switch and one child for the chosen element. Value and element
// are settled before AllocAsso, so a switch with nothing to play returns 0 with no request to
// undo.
int32_t CreateAssoSwitch(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                         float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                         ASSOCIATION_DESCRIPTION_** ppAsso) {
    *ppAsso = nullptr;
    const _SND_tdstBlockEvent* e = SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    const int32_t lValue = GetSwitchEventValue(pObject, pType, e);
    const SNDObjectHandle hElement = GetSwitchEventElement(e, lValue);
    if (hElement.IsNull()) return 0;
    ASSOCIATION_DESCRIPTION_* a = AllocAsso(lChannel, pObject, pType, hEvent);
    if (!a) return 0;
    // The value that chose the element is kept with the request, so the choice can later be
    // compared with a newly asked value.
    a->lSwitchValue = lValue;
    if (!CreateAsso(lChannel, pObject, pType, hElement, lReserved, fFadeInDuration, eFadeInType, ulStartingPartIdx, pParam,
                    &a->pChild)) {
        KillAndDestroyAsso(a);
        return 0;
    }
    // CreateAsso can succeed without giving a request, since a stop or volume event is finished
    // once it has run. The parent then takes its parameters from the caller instead of from the
    // child.
    if (a->pChild)
        a->stParam = a->pChild->stParam;
    else
        InitAssoParam(a, pParam);
    *ppAsso = a;
    return 1;
}

// Starts each member as a child request, all or nothing: the first member that is unloaded or
// fails ends the whole request with 0. Members that give no request are accepted and simply not
// linked.
int32_t CreateAssoMultiEvent(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                             float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                             ASSOCIATION_DESCRIPTION_** ppAsso) {
    *ppAsso = nullptr;
    ASSOCIATION_DESCRIPTION_* a = AllocAsso(lChannel, pObject, pType, hEvent);
    if (!a) return 0;
    uint32_t ulCount = 0;
    const uint8_t* pucTable = SND_fn_pucGetEventTable(a->pEvent, a->pEvent->pucTables, &ulCount);
    bool bFirst = true;
    for (uint32_t i = 0; pucTable && i < ulCount; ++i) {
        // Unlike a switch table, this one holds plain 4-byte reference words read with
        // SND_ulLoadWord, not atomic ids: member 3 is at byte 12.
        const uint32_t ulRef = SND_ulLoadWord(pucTable + 4 * i);
        const SNDObjectHandle hMember = hOfIndex(ulRef);
        const _SND_tdstBlockEvent* m = hMember.IsNull() ? nullptr : SNDObjectHandle::EventReference(hMember).GetNativePtr();
        if (!m) {
            char sz[96];
            std::snprintf(sz, sizeof(sz), "MultiEvent 0x%x trying to play an unloaded sound event 0x%x.",
                          a->pEvent->GetEditorId(), ulRef);
            SND_fn_vDisplayError(8, sz);
            // The children linked so far hang on the parent, so handing over the parent is enough
            // here.
            KillAndDestroyAsso(a);
            return 0;
        }
        ASSOCIATION_DESCRIPTION_* c = nullptr;
        if (!CreateAsso(lChannel, pObject, pType, hMember, lReserved, fFadeInDuration, eFadeInType, ulStartingPartIdx, pParam,
                        &c)) {
            KillAndDestroyAsso(a);
            return 0;
        }
        if (!c) continue;  // a stop, stop-all, effect or volume member has done its work
        // The parent's parameters are those of the first member that gave a request. bFirst stays
        // true when none did, and the parameters are then initialised after the loop.
        if (bFirst) a->stParam = c->stParam;
        bFirst = false;
        // The child is put at the tail of the parent's list, which keeps table order. pList names
        // the list the child is now in and has to agree with the links and the count.
        c->pPrev = a->stChildren.pLast;
        c->pNext = nullptr;
        (a->stChildren.pLast ? a->stChildren.pLast->pNext : a->stChildren.pFirst) = c;
        a->stChildren.pLast = c;
        c->pList = &a->stChildren;
        ++a->stChildren.lCount;
    }
    if (bFirst) InitAssoParam(a, pParam);
    *ppAsso = a;
    return 1;
}

int32_t CreateAssoStopNGo(int32_t lChannel, void* pObject, void* pType, const SNDObjectHandle& hEvent, int32_t lReserved,
                          float fFadeInDuration, int32_t eFadeInType, uint32_t ulStartingPartIdx, _SoundParam* pParam,
                          ASSOCIATION_DESCRIPTION_** ppAsso) {
    *ppAsso = nullptr;
    const _SND_tdstBlockEvent* e = SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    // If the event stores the default fade, only the engine's default fade-out decides: zero means
    // at once, and the go-at-once word is not consulted. With an explicit fade, either a zero
    // duration or that word skips the wait.
    const SndReal rFade = static_cast<SndReal>(e->Word(SND_C_EVTW_STOPGO_FADE_DUR));
    const bool bAtOnce = rFade == SND_C_FADE_DEFAULT ? SND_fn_rGetDefaultEventFadeOutDur() == 0
                                                     : rFade == 0 || e->Word(kGoAtOnce) != 0;
    ASSOCIATION_DESCRIPTION_* a = AllocAsso(lChannel, pObject, pType, hEvent);
    if (!a) return 0;
    InitAssoParam(a, pParam);
    // The requests to wait for are recorded before the stop is issued, because the recording
    // passes over dead ones. This path returns the request without a child: the go event is not
    // created here, and the stop list tells what it still waits for.
    if (!bAtOnce && GetStopAssoForStopNGo(a)) {
        ProcessStopOfStopNGo(a, fFadeInDuration, eFadeInType);
        *ppAsso = a;
        return 1;
    }
    // The stop comes before the go event is created, so a stop-all on the same object and type
    // cannot catch the new child.
    ProcessStopOfStopNGo(a, fFadeInDuration, eFadeInType);
    // The go event starts without a fade-in, as the request's fade arguments have already served
    // for the stop.
    if (!CreateAsso(lChannel, pObject, pType, hOfIndex(e->Word(SND_C_EVTW_GO_REF)), lReserved, 0.0f, 0, ulStartingPartIdx, pParam,
                    &a->pChild)) {
        KillAndDestroyAsso(a);
        return 0;
    }
    if (a->pChild) a->stParam = a->pChild->stParam;
    *ppAsso = a;
    return 1;
}
