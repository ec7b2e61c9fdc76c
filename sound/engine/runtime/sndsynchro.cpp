/*
 * Runs the sound runtime's per-frame update: under the API lock it steps the timers, passes on the
 * microphones' parameters, walks the global request list and collects the notifications, which go
 * out after unlocking. For each live request the walk runs the object stage, or reuses the
 * previous result, then SetParamAsso picks the update by kind. Switch, stop-and-go and multi
 * requests pass the record down to their children until a play request adds its event stage and
 * fades and hands it to its voice. Callers take a return of 0 to mean that the request has ended.
 */
#include "sound/engine/runtime/sndsynchro.h"

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndsoundparam.h"
#include "sound/engine/runtime/sndvolumeline.h"

namespace {

bool s_bRunning = false;
// The last object stage of the walk, shared by the requests on the same channel, object and type.
_SoundParam s_stShared;
bool s_bShared = false;
int32_t s_lSharedChannel = -1;
void* s_pSharedObject = nullptr;
void* s_pSharedType = nullptr;

// Works on a local copy, so this event's volume and fades do not reach the next request that uses
// the same record.
int32_t SetParamAssoPlay(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    _SoundParam stLocal = *sp;
    GetEventParam(a, &stLocal, IsAssoDynamic(a));
    if (!SetVolFadeOut(a, &stLocal)) return 0;
    SetVolFadeIn(a, &stLocal);
    UpdateVolFadeOutForPause(a, &stLocal);
    UpdateVolFadeInForResume(a, &stLocal);
    // Paused with no pause fade left: the voice is sent nothing and the request lives on. While a
    // pause fade still runs, the voice keeps getting the faded volume.
    if (a->lPauseCount >= 1 && a->stPauseFade.hTimer == SND_C_INVALID_TIMER) return 1;
    if (!SND_fn_bSetParamSnd(a->hPlay, &stLocal, &gs_stMLParam, *SND_Sxd().pstNoFXChain)) {
        // The voice did not take the parameters, so its handle is dropped before the request is
        // torn down.
        a->hPlay = SND_C_NO_VOICE_SND;
        KillAndDestroyAsso(a);
        return 0;
    }
    // Resumed only after the parameters are set, so the voice restarts with this frame's values.
    if (a->bResumePending) {
        SND_fn_vResumeSnd(a->hPlay);
        a->bResumePending = 0;
    }
    return 1;
}

// The pause fades of a parent request on the record it passes down.
void vPauseFades(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    UpdateVolFadeOutForPause(a, sp);
    UpdateVolFadeInForResume(a, sp);
}

bool bPausedWithoutFade(const ASSOCIATION_DESCRIPTION_* a) {
    return a->lPauseCount >= 1 && a->stPauseFade.hTimer == SND_C_INVALID_TIMER;
}

// A child just created inside the update may have stopped its own parent (a stop or stop-all
// element of the same object): then it goes too.
int32_t lKeepChild(ASSOCIATION_DESCRIPTION_*& a, ASSOCIATION_DESCRIPTION_*& rChild) {
    if (!a->bDead) return 1;
    KillAndDestroyAsso(rChild);
    a = nullptr;
    return 0;
}

// A child's update; a dead child ends the parent, a live one resumes when the parent did.
int32_t lUpdateOnlyChild(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    vPauseFades(a, sp);
    if (!SetParamAsso(a->pChild, sp)) {
        KillAndDestroyAsso(a);
        return 0;
    }
    if (a->bResumePending) {
        ResumeAssoRecursif(a->pChild);
        a->bResumePending = 0;
    }
    return 1;
}

int32_t SetParamAssoSwitch(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    // With word 2 at zero the value is not read again and the current branch plays on.
    if (a->pEvent && a->pEvent->aulWords[2]) {
        const int32_t lValue = GetSwitchEventValue(a->pObject, a->pType, a->pEvent);
        if (lValue != a->lSwitchValue) {
            if (a->pChild) {
                // The old branch goes into its teardown as an unpaused request, with no pause fade
                // pending.
                a->pChild->lPauseCount = 0;
                ClearAssoFade(a->pChild->stPauseFade);
                KillAndDestroyAsso(a->pChild);
            }
            vPauseFades(a, sp);
            // lSwitchValue is left as it was, so the change is seen again next update. If the
            // value goes from 1 to 2 during a pause, the old branch ends now and branch 2 is
            // created by the first update after the pause.
            if (bPausedWithoutFade(a)) return 1;  // the new branch starts later
            const SNDObjectHandle hElement = GetSwitchEventElement(a->pEvent, lValue);
            if (hElement.IsNull() || !CreateAsso(a->lChannel, a->pObject, a->pType, hElement, 0, 0.0f, 0, 4095, sp, &a->pChild)) {
                KillAndDestroyAsso(a);
                return 0;
            }
            if (!lKeepChild(a, a->pChild)) return 0;
            a->lSwitchValue = lValue;
            return 1;
        }
    }
    if (!a->pChild) return 1;
    return lUpdateOnlyChild(a, sp);
}

// Waits until the requests it stopped are gone, then creates the go element; from then on it only
// updates that child.
int32_t SetParamAssoStopNGo(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    if (a->pChild) return lUpdateOnlyChild(a, sp);
    // One survivor is enough to wait: with ids 12 and 15 listed, 12 gone and 15 still found, the
    // go element has to wait for a later update.
    for (const SND_tdstStopNode* n = a->stStopList.pFirst; n; n = n->pNext)
        if (GetAsso(n->lRequestId)) return 1;
    if (a->lPauseCount >= 1) return 1;
    FreeStopList(a);
    vPauseFades(a, sp);
    const SNDObjectHandle hGo(ObjectInfoHandle(a->pEvent->aulWords[SND_C_EVTW_GO_REF]));
    if (!CreateAsso(a->lChannel, a->pObject, a->pType, hGo, 0, 0.0f, 0, 0, sp, &a->pChild)) {
        KillAndDestroyAsso(a);
        return 0;
    }
    return lKeepChild(a, a->pChild);
}

int32_t SetParamAssoMultiEvent(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    vPauseFades(a, sp);
    for (ASSOCIATION_DESCRIPTION_* c = a->stChildren.pFirst; c;) {
        // Read before the update, because a child that ends may leave the list.
        ASSOCIATION_DESCRIPTION_* pNext = c->pNext;
        // Each child gets its own copy, so one child's fades do not change what its siblings
        // receive. The result is ignored: the empty list below is what ends the parent.
        _SoundParam stCopy = *sp;
        ASSOCIATION_DESCRIPTION_* q = c;
        SetParamAsso(q, &stCopy);
        c = pNext;
    }
    if (a->bResumePending) {
        ResumeAssoRecursif(a);
        a->bResumePending = 0;
    }
    if (a->stChildren.pFirst) return 1;
    KillAndDestroyAsso(a);
    return 0;
}

void vWalk() {
    SND_tdstAssoList& l = SND_Sound3d_PrivateMethods::GetGlobalAssocList();
    SND_Sound3d_PrivateMethods::BeginWalk();
    s_bShared = false;
    // Requests ended during the walk stay linked (marked) until its end: the next one read is
    // never freed under it.
    for (ASSOCIATION_DESCRIPTION_* p = l.pFirst; p;) {
        ASSOCIATION_DESCRIPTION_* pNext = p->pNext;
        if (p->bDead) {
            p = pNext;
            continue;
        }
        // Asked only while the request is dynamic and has an object. Once the answer is 0,
        // bDynamic stays 0 and the game is not asked again here.
        if (p->bDynamic && p->pObject != SND_C_NO_OBJECT) p->bDynamic = IsChannelActive(p->lChannel, p->pObject, p->pType);
        // Only the last computed result is kept, so sharing works between neighbours: requests for
        // objects A, A, B, A on one channel and type run the object stage three times.
        if (!s_bShared || p->lChannel != s_lSharedChannel || p->pObject != s_pSharedObject || p->pType != s_pSharedType) {
            p->stParam.lNbMicros = SND_fn_lGetNbSoundMicros();
            p->stParam.ulEventId = p->pEvent ? p->pEvent->GetEditorId() : 0;
            p->stParam.pObject = p->pObject;
            p->stParam.pObjectType = p->pType;
            p->stParam.lRequestId = p->lRequestId;
            // Writes into the request's own record, which still holds the values stored by its
            // last successful update; a request that is not dynamic goes on with those.
            GetObjectParam(p->lChannel, p->pObject, p->pType, &p->stParam, IsAssoDynamic(p));
            s_stShared = p->stParam;
            s_bShared = true;
            s_lSharedChannel = p->lChannel;
            s_pSharedObject = p->pObject;
            s_pSharedType = p->pType;
        }
        // The shared record may carry the identity of the request that filled it, so these fields
        // are set again for each one.
        s_stShared.pObject = p->pObject;
        s_stShared.pObjectType = p->pType;
        s_stShared.lRequestId = p->lRequestId;
        s_stShared.ulEventId = p->pEvent ? p->pEvent->GetEditorId() : 0;
        ASSOCIATION_DESCRIPTION_* q = p;
        // The update may end the request or null q, so the record is stored only for one that is
        // still alive.
        if (SetParamAsso(q, &s_stShared) && q && !q->bDead) q->stParam = s_stShared;
        p = pNext;
    }
    SND_Sound3d_PrivateMethods::EndWalk();
}

}  // namespace

// An unregistered type, or one without the callback, counts as active. An answer of 0 also kills
// the sounds of that channel and object.
int32_t IsChannelActive(int32_t lChannel, void* pObject, void* pType) {
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(pType);
    if (!t || !t->second.m_stRetSoundChannel.pfnIsChannelActive) return 1;
    const int32_t b = t->second.m_stRetSoundChannel.pfnIsChannelActive(pObject, lChannel);
    if (!b) SND_fn_vKillSoundChannel(lChannel, pObject, pType);
    return b;
}

int32_t SetParamAsso(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    switch (a->eKind) {
        case SND_E_ASSO_PLAY: return SetParamAssoPlay(a, sp);
        case SND_E_ASSO_SWITCH: return SetParamAssoSwitch(a, sp);
        case SND_E_ASSO_STOP_AND_GO: return SetParamAssoStopNGo(a, sp);
        case SND_E_ASSO_MULTI: return SetParamAssoMultiEvent(a, sp);
        default: return 0;
    }
}

void SND_fn_vSynchroSoundRuntime() {
    SND_tdWaveMarkerSubjects::CollectedMap* pMarkers = nullptr;
    SND_tdResourcePlaySubjects::CollectedMap* pPlays = nullptr;
    {
        SND_CApiLockScope oLock;
        SND_fn_vSynchroTimer();
        // A nested call reports error 3 but still runs, then restores the flag to true for the
        // outer update.
        const bool bWasRunning = s_bRunning;
        if (bWasRunning) SND_fn_vDisplayError(3, "");
        s_bRunning = true;
        for (MICRO_DESCRIPTION_* m = SND_fn_pGetFirstSoundMicro(); m; m = m->pNext) {
            _MicroParam stParam;
            GetMicroParam(m, &stParam);
            SND_fn_vSetMicroParamSxdMic(m->hMicroSxd, &stParam);
        }
        vWalk();
        // Collected after the walk and still under the lock, into local pointers that delivery
        // uses once it is released.
        pMarkers = SND_tdWaveMarkerSubjects::Collect();
        pPlays = SND_tdResourcePlaySubjects::Collect();
        SND_fn_vSynchroSnd();
        s_bRunning = bWasRunning;
    }
    // The game's callbacks run without the lock.
    SND_tdWaveMarkerSubjects::Deliver(pMarkers);
    SND_tdResourcePlaySubjects::Deliver(pPlays);
}
