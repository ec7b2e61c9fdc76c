/*
 * Keeps the volumes in dB that the engine adds to a request and moves them along timed fades, all
 * in 16.16 fixed point. Volume lines live in a private list and are reached through handles, while
 * volume changes sit in the type entry, in per-object records hung on the type, or in the request.
 * There is no central tick: rRead computes a fade from its timer when somebody asks, and the read
 * that finds it over also ends it. The request fades at the end are applied to the sound
 * parameters on update, and may kill or pause the request. Except for adding and setting a line,
 * the functions take no lock themselves.
 */
#include "sound/engine/runtime/sndvolumeline.h"

#include <new>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndplay.h"

namespace {

// A node owned by s_stLines; callers hold its handle, not its address. rVolume is dB in 16.16 and
// starts at 0.
struct tdstVolumeLine {
    SndReal rVolume;
    tdstVolumeLine* pNext;
    tdstVolumeLine* pPrev;
};

struct {
    tdstVolumeLine* pFirst;
    tdstVolumeLine* pLast;
    int32_t lCount;
} s_stLines = {nullptr, nullptr, 0};
// Maps handles to the nodes in s_stLines, so a node must be in both or in neither.
SndHandleTable<tdstVolumeLine, SND_C_HANDLE_VOLUME_LINE> s_oLineHandles;

// Takes the handle by reference and invalidates it, so a second call on the same field does
// nothing.
void vDestroyTimer(SND_tdhTimer& h) {
    if (h != SND_C_INVALID_TIMER) SND_fn_vDestroyTimer(h);
    h = SND_C_INVALID_TIMER;
}

// Stops a running fade: timer, state and fade fields cleared.
void vStopFade(SND_tdstVolumeChange& c) {
    // rStart and rTarget are left alone: with lState at 0, rRead answers rTarget, so a stopped
    // change holds its target.
    vDestroyTimer(c.hTimer);
    c.lState = 0;
    c.rDuration = 0;
    c.rTimeOffset = 0;
    c.eFadeType = 0;
}

// Converts to 16.16, truncating toward zero: 1.5 gives 98304. It serves dB values as well as
// seconds, so -6.0 dB gives -393216.
SndReal rSeconds(float fSeconds) { return static_cast<SndReal>(fSeconds * 65536.0f); }

// The change's value; *pbOver is set when this read ended its fade.
SndReal rRead(SND_tdstVolumeChange& c, _SND_tdeVolumeValueType eValue, bool* pbOver) {
    *pbOver = false;
    // A target read returns before the timer is looked at, so it can't end a fade.
    if (c.lState == 0 || eValue == SND_E_VOLUME_TARGET) return c.rTarget;
    const SndReal rElapsed = SND_fn_rGetCurrentTime(c.hTimer) + c.rTimeOffset;
    // The strict comparison keeps the progress below 1 and sends a fade of zero length to its end
    // instead of into a division by zero.
    if (rElapsed < c.rDuration)
        return fn_rGetVolFadeAttenuationFromTo(SND_fn_rDivRealRealSnd(rElapsed, c.rDuration),
                                               static_cast<_SND_tdeFadeType>(c.eFadeType), c.rStart, c.rTarget);
    vStopFade(c);
    // Both ends now agree on the settled value. Later reads take the early return, so *pbOver is
    // true for one read per fade.
    c.rStart = c.rTarget;
    *pbOver = true;
    return c.rTarget;
}

// Starts a fade from rStart to rTarget over the seconds.
void vStartFade(SND_tdstVolumeChange& c, SndReal rStart, SndReal rTarget, float fSeconds, int32_t eCurve) {
    // The old timer goes first, because its handle is overwritten below and could not be destroyed
    // afterwards.
    vDestroyTimer(c.hTimer);
    c.rStart = rStart;
    c.rTarget = rTarget;
    c.rDuration = rSeconds(fSeconds);
    c.rTimeOffset = 0;
    c.eFadeType = eCurve;
    // Any nonzero state makes rRead treat the fade as running. From -6 dB to 0 dB gives 1; falling
    // or equal ends give 2.
    c.lState = rStart < rTarget ? 1 : 2;
    c.hTimer = SND_fn_hCreateTimer();
}

CTypeObjectInfos* pTypeInfos(void* pType) {
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(pType);
    return t ? &t->second : nullptr;
}

// Appends a record to the type's list, or returns null when memory runs out. The back pointer
// pList lets DeleteVolumeStructure unlink it without looking up the type.
tdstVolumeChanged_* pNewRecord(void* pObject, SND_tdstObjectVolumeList& l) {
    void* pv = ZorvExt::Memory::Alloc(sizeof(tdstVolumeChanged_), 8, "VOLCHG");
    if (!pv) return nullptr;
    tdstVolumeChanged_* r = new (pv) tdstVolumeChanged_();
    r->pObject = pObject;
    // Marks the record as having no timer, so the first vStopFade or vStartFade on it has nothing
    // to destroy.
    r->stChange.hTimer = SND_C_INVALID_TIMER;
    r->pPrev = l.pLast;
    (l.pLast ? l.pLast->pNext : l.pFirst) = r;
    l.pLast = r;
    r->pList = &l;
    ++l.lCount;
    return r;
}

SndReal rAddClamped(SndReal rVolume, SndReal rAdd) {
    // The sum is formed in 64 bits, so two very low volumes can't wrap round to a loud one before
    // the floor is applied. Only the lower end is limited.
    const int64_t ll = static_cast<int64_t>(rVolume) + rAdd;
    return ll < SND_C_VOLUME_MIN_DB ? SND_C_VOLUME_MIN_DB : static_cast<SndReal>(ll);
}

}  // namespace

// ---- Volume lines

void* SND_fn_hAddSoundVolumeLine() {
    SND_CApiLockScope oLock;
    void* pv = ZorvExt::Memory::Alloc(sizeof(tdstVolumeLine), 8, "VOLLINE");
    if (!pv) return nullptr;
    tdstVolumeLine* p = new (pv) tdstVolumeLine();
    const uint32_t ulHandle = s_oLineHandles.Add(p);
    // A handle of 0 means the table took no entry. The node is not linked yet, so freeing it
    // undoes everything.
    if (!ulHandle) {
        ZorvExt::Memory::Free(p, 8);
        return nullptr;
    }
    p->pPrev = s_stLines.pLast;
    (s_stLines.pLast ? s_stLines.pLast->pNext : s_stLines.pFirst) = p;
    s_stLines.pLast = p;
    ++s_stLines.lCount;
    return reinterpret_cast<void*>(static_cast<intptr_t>(ulHandle));
}

void SND_fn_vSetSoundVolumeLine(void* hLine, float fDb) {
    SND_CApiLockScope oLock;
    if (tdstVolumeLine* p = s_oLineHandles.Find(reinterpret_cast<intptr_t>(hLine), "volume line")) p->rVolume = rSeconds(fDb);
}

SndReal SND_fn_rGetSoundVolumeLineVolume(void* hLine) {
    const tdstVolumeLine* p = s_oLineHandles.Find(reinterpret_cast<intptr_t>(hLine), "volume line");
    return p ? p->rVolume : 0;
}

int32_t SND_fn_lGetNbSoundVolumeLines() { return s_stLines.lCount; }

void desinit_volume_lines() {
    while (tdstVolumeLine* p = s_stLines.pFirst) {
        // The head moves on before the node is freed, since pNext can't be read afterwards.
        s_stLines.pFirst = p->pNext;
        ZorvExt::Memory::Free(p, 8);
    }
    s_stLines = {nullptr, nullptr, 0};
    // The table's entries point at the nodes just freed, so it has to be emptied together with the
    // list.
    s_oLineHandles.Reset();
}

// ---- Volume changes

SndReal GetDynamicVolumeForType(void* pType, _SND_tdeVolumeValueType eValue) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    bool bOver;
    return t ? rRead(t->m_stVolumeChange, eValue, &bOver) : 0;
}

tdstVolumeChanged_* FindObjectVolumeStructure(void* pObject, void* pType) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return nullptr;
    for (tdstVolumeChanged_* r = t->m_stObjectVolumes.pFirst; r; r = r->pNext)
        if (r->pObject == pObject) return r;
    return nullptr;
}

SndReal GetDynamicVolumeForObject(void* pObject, void* pType, _SND_tdeVolumeValueType eValue) {
    tdstVolumeChanged_* r = FindObjectVolumeStructure(pObject, pType);
    if (!r) return 0;
    bool bOver;
    const SndReal rValue = rRead(r->stChange, eValue, &bOver);
    // A fade that ended at 0 dB leaves a record that says the same as no record, so it is dropped.
    // Pointers to the record obtained before this call may therefore dangle.
    if (bOver && rValue == 0) DeleteVolumeStructure(r);
    return rValue;
}

SndReal GetDynamicVolumeForRequest(int32_t lRequestId, _SND_tdeVolumeValueType eValue) {
    ASSOCIATION_DESCRIPTION_* a = GetAsso(lRequestId);
    bool bOver;
    return a ? rRead(a->stVolumeChange, eValue, &bOver) : 0;
}

// Not a pure query: each read can end a fade, and the object read can delete the object's record.
void SND_fn_vGetVolumeChanges(ASSOCIATION_DESCRIPTION_* a, SndReal* prType, SndReal* prObject, SndReal* prRequest) {
    bool bOver;
    *prType = GetDynamicVolumeForType(a->pType, SND_E_VOLUME_CURRENT);
    *prObject = GetDynamicVolumeForObject(a->pObject, a->pType, SND_E_VOLUME_CURRENT);
    *prRequest = rRead(a->stVolumeChange, SND_E_VOLUME_CURRENT, &bOver);
}

void ChangeVolumeForType(void* pType, SndReal rVolume) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return;
    vStopFade(t->m_stVolumeChange);
    t->m_stVolumeChange.rStart = rVolume;
    t->m_stVolumeChange.rTarget = rVolume;
}

void ChangeVolumeForTypeWithFade(void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return;
    if (fSeconds == 0.0f) {
        ChangeVolumeForType(pType, rVolume);
        return;
    }
    SND_tdstVolumeChange& c = t->m_stVolumeChange;
    bool bOver;
    const SndReal rCurrent = rRead(c, SND_E_VOLUME_CURRENT, &bOver);
    // A new fade starts where the old one stands: a fade from 0 to -12 dB interrupted at -5 dB
    // goes on from -5 dB. If the read above ended the old fade, lState is 0 and its target is the
    // start.
    vStartFade(c, c.lState ? rCurrent : c.rTarget, rVolume, fSeconds, eFadeType);
}

void ChangeVolumeForObject(void* pObject, void* pType, SndReal rVolume) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return;
    // 0 dB is expressed by having no record, so the record is removed, along with any fade in it.
    if (rVolume == 0) {
        ResetVolumeForObject(pObject, pType);
        return;
    }
    tdstVolumeChanged_* r = FindObjectVolumeStructure(pObject, pType);
    if (!r) r = pNewRecord(pObject, t->m_stObjectVolumes);
    if (!r) {
        SND_fn_vDisplayError(10, "Cannot change volume for object, out of memory.");
        return;
    }
    vStopFade(r->stChange);
    r->stChange.rStart = r->stChange.rTarget = rVolume;
}

void ChangeVolumeForObjectWithFade(void* pObject, void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return;
    if (fSeconds == 0.0f) {
        ChangeVolumeForObject(pObject, pType, rVolume);
        return;
    }
    // The value is read before the record is looked up, because this read may delete the record.
    // In the other order r could point to freed memory.
    const SndReal rCurrent = GetDynamicVolumeForObject(pObject, pType, SND_E_VOLUME_CURRENT);
    tdstVolumeChanged_* r = FindObjectVolumeStructure(pObject, pType);
    // With the target already equal no new fade starts: the change settles on it at once, cutting
    // short a fade still under way.
    if (r && r->stChange.rTarget == rVolume) {
        ChangeVolumeForObject(pObject, pType, rVolume);
        return;
    }
    // Without a record rCurrent is 0, so the new one fades from 0 dB.
    if (!r) r = pNewRecord(pObject, t->m_stObjectVolumes);
    if (!r) {
        SND_fn_vDisplayError(10, "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory.");
        return;
    }
    vStartFade(r->stChange, rCurrent, rVolume, fSeconds, eFadeType);
}

// ---- Per-object records

void DeleteVolumeStructure(tdstVolumeChanged_* r) {
    // The timer is released first, as its handle is lost with the record.
    vDestroyTimer(r->stChange.hTimer);
    SND_tdstObjectVolumeList* l = r->pList;
    (r->pPrev ? r->pPrev->pNext : l->pFirst) = r->pNext;
    (r->pNext ? r->pNext->pPrev : l->pLast) = r->pPrev;
    --l->lCount;
    // The record was built by placement new in raw memory, so its destructor is run by hand before
    // the block is freed.
    r->~tdstVolumeChanged_();
    ZorvExt::Memory::Free(r, 8);
}

void ResetVolumeForObjectType(void* pType) {
    CTypeObjectInfos* t = pTypeInfos(pType);
    if (!t) return;
    while (t->m_stObjectVolumes.pFirst) DeleteVolumeStructure(t->m_stObjectVolumes.pFirst);
}

void ResetVolumeForObject(void* pObject, void* pType) {
    if (tdstVolumeChanged_* r = FindObjectVolumeStructure(pObject, pType)) DeleteVolumeStructure(r);
}

void ResurectObjectVolumeStructure(void* pObject, void* pType) {
    // Dead requests are unmarked too, so none left from an earlier kill can take the record away
    // from the new request.
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext)
        if (p->pObject == pObject && p->pType == pType) p->bDeleteObjectVolume = 0;
}

void PrepareToDeleteObjectVolumeStructureForType(void* pType) {
    bool bAny = false;
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext)
        if (!p->bDead && p->pType == pType) {
            p->bDeleteObjectVolume = 1;
            bAny = true;
        }
    // Dead requests don't count. With no live one marked, the records are deleted here rather than
    // left to a departing request.
    if (!bAny) ResetVolumeForObjectType(pType);
}

void DeleteObjectVolumeStructure(ASSOCIATION_DESCRIPTION_* a) {
    if (!a->bDeleteObjectVolume) return;
    tdstVolumeChanged_* r = FindObjectVolumeStructure(a->pObject, a->pType);
    if (!r) return;
    // Another live request on the same object and type keeps the record. With A and B both marked,
    // A leaves and finds B, so nothing happens; once A is gone or dead, B finds nobody and deletes
    // it.
    for (ASSOCIATION_DESCRIPTION_* p = SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst; p; p = p->pNext)
        if (p != a && !p->bDead && p->pObject == a->pObject && p->pType == a->pType) return;
    DeleteVolumeStructure(r);
}

void SetLastEventForSoundObjectType(void* pType, const SNDObjectHandle& hEvent) {
    SND_tdTypeEntry* t = SND_fn_pFindSoundObjectType(pType);
    const _SND_tdstBlockEvent* e = hEvent.IsNull() ? nullptr : SNDObjectHandle::EventReference(hEvent).GetNativePtr();
    // A null event stores 0xFFFFFFFF as the id.
    if (t) t->second.m_ulLastEventEditorId = e ? e->GetEditorId() : 0xFFFFFFFF;
}

// ---- Request fades

int32_t SetVolFadeOut(ASSOCIATION_DESCRIPTION_*& a, _SoundParam* sp) {
    // Other kinds also answer 0, but with the request untouched, so 0 alone does not mean it was
    // destroyed.
    if (a->eKind != SND_E_ASSO_PLAY) return 0;
    SND_tdstAssoFade& f = a->stFadeOut;
    SndReal rDuration = f.rDuration;
    _SND_tdeFadeType eCurve = static_cast<_SND_tdeFadeType>(f.eFadeType);
    // The default marker replaces duration and curve together, in local copies; the stored fade
    // keeps the marker and picks up the current defaults at each update.
    if (rDuration == SND_C_FADE_DEFAULT) {
        rDuration = SND_fn_rGetDefaultEventFadeOutDur();
        eCurve = SND_fn_eGetDefaultEventFadeOutType();
    }
    if (f.hTimer == SND_C_INVALID_TIMER) return 1;
    const SndReal rElapsed = SND_fn_rGetCurrentTime(f.hTimer) - f.rTimeOffset;
    if (rElapsed >= rDuration) {
        vDestroyTimer(f.hTimer);
        f.rTimeOffset = 0;
        // The request is taken by reference and is gone after this call, so neither a nor f may be
        // used again.
        KillAndDestroyAsso(a);
        return 0;
    }
    // The curve is read by the time remaining: 0.5 s into a 2 s fade the ratio is 1.5 / 2 = 0.75,
    // and it falls toward 0.
    sp->rVolume = rAddClamped(sp->rVolume, fn_rGetVolFadeAttenuation(SND_fn_rDivRealRealSnd(rDuration - rElapsed, rDuration), eCurve));
    return 1;
}

void SetVolFadeIn(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    SND_tdstAssoFade& f = a->stFadeIn;
    if (f.hTimer == SND_C_INVALID_TIMER) return;
    if (f.bWaitForStart) {
        const float fPos = GetPosAssoPlay(a);
        // A position of exactly 0 keeps the timer waiting, while -1 releases it just as a positive
        // position does. The code below still runs during the wait, so the voice is already
        // attenuated when it starts.
        if (fPos == -1.0f || fPos > 0.0f) {
            SND_fn_vResumeTimer(f.hTimer);
            f.bWaitForStart = 0;
        }
    }
    SndReal rDuration = f.rDuration;
    _SND_tdeFadeType eCurve = static_cast<_SND_tdeFadeType>(f.eFadeType);
    if (rDuration == SND_C_FADE_DEFAULT) {
        rDuration = SND_fn_rGetDefaultEventFadeInDur();
        eCurve = SND_fn_eGetDefaultEventFadeInType();
    }
    const SndReal rElapsed = SND_fn_rGetCurrentTime(f.hTimer) + f.rTimeOffset;
    // Testing the duration first keeps zero out of the division below. Without a timer, later
    // updates return at the top and leave the volume alone.
    if (rDuration <= 0 || rElapsed >= rDuration) {
        vDestroyTimer(f.hTimer);
        f.rTimeOffset = 0;
        return;
    }
    // Here the ratio is the elapsed part and rises: 0.5 s into a 2 s fade gives 0.25.
    sp->rVolume = rAddClamped(sp->rVolume, fn_rGetVolFadeAttenuation(SND_fn_rDivRealRealSnd(rElapsed, rDuration), eCurve));
}

void UpdateVolFadeOutForPause(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    SND_tdstAssoFade& f = a->stPauseFade;
    if (f.lState < 2) return;
    const SndReal rElapsed = SND_fn_rGetCurrentTime(f.hTimer) + f.rTimeOffset;
    if (rElapsed < f.rDuration) {
        sp->rVolume = rAddClamped(sp->rVolume, fn_rGetVolFadeAttenuation(SND_fn_rDivRealRealSnd(f.rDuration - rElapsed, f.rDuration),
                                                                         static_cast<_SND_tdeFadeType>(f.eFadeType)));
        return;
    }
    // The fade is cleared before the pause, which comes only now so that the fade-out can be heard
    // first.
    ClearAssoFade(f);
    PauseAssoRecursif(a);
}

void UpdateVolFadeInForResume(ASSOCIATION_DESCRIPTION_* a, _SoundParam* sp) {
    SND_tdstAssoFade& f = a->stPauseFade;
    // State 2 belongs to the fade-out before a pause and is left to UpdateVolFadeOutForPause.
    if (f.lState == 0 || f.lState == 2) return;
    const SndReal rElapsed = SND_fn_rGetCurrentTime(f.hTimer) + f.rTimeOffset;
    if (rElapsed < f.rDuration) {
        sp->rVolume = rAddClamped(sp->rVolume, fn_rGetVolFadeAttenuation(SND_fn_rDivRealRealSnd(rElapsed, f.rDuration),
                                                                         static_cast<_SND_tdeFadeType>(f.eFadeType)));
        return;
    }
    ClearAssoFade(f);
}
