#include "sound/engine/runtime/sndasso.h"

#include <new>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"

namespace {

SND_tdstAssoList s_AssociationList = {nullptr, nullptr, 0};
int32_t s_lNextRequestId = 1;  // kept across restarts

void vUnlink(ASSOCIATION_DESCRIPTION_* p) {
    SND_tdstAssoList* l = p->pList;
    if (!l) return;
    (p->pPrev ? p->pPrev->pNext : l->pFirst) = p->pNext;
    (p->pNext ? p->pNext->pPrev : l->pLast) = p->pPrev;
    --l->lCount;
    p->pNext = p->pPrev = nullptr;
    p->pList = nullptr;
}

void vDestroyTimer(SND_tdhTimer& h) {
    if (h != SND_C_INVALID_TIMER) SND_fn_vDestroyTimer(h);
    h = SND_C_INVALID_TIMER;
}

}  // namespace

SND_tdstAssoList& SND_Sound3d_PrivateMethods::GetGlobalAssocList() { return s_AssociationList; }

ASSOCIATION_DESCRIPTION_* AllocAsso(int32_t eKind, void* pObject, void* pType) {
    if (s_AssociationList.lCount >= SND_C_MAX_ASSOCIATIONS) {
        SND_fn_vDisplayError(21, "");
        return nullptr;
    }
    void* pv = ZorvExt::Memory::Alloc(sizeof(ASSOCIATION_DESCRIPTION_), 8, "ASSO");
    if (!pv) return nullptr;
    ASSOCIATION_DESCRIPTION_* p = new (pv) ASSOCIATION_DESCRIPTION_();
    p->pEvent = nullptr;
    p->pObject = pObject;
    p->pType = pType;
    p->lRequestId = s_lNextRequestId++;
    p->eKind = eKind;
    p->lVoice = -1;
    p->hPlay = -1;
    p->rDetune = SND_C_REAL_ONE;
    p->stFadeIn.hTimer = p->stFadeOut.hTimer = p->stPauseFade.hTimer = SND_C_INVALID_TIMER;
    p->stVolumeChange.hTimer = SND_C_INVALID_TIMER;
    p->bDynamic = 1;
    p->stParam.alSwitchValue[31] = 4095;
    return p;
}

void AddAsso(SND_tdstAssoList* l, ASSOCIATION_DESCRIPTION_* p) {
    vUnlink(p);
    ASSOCIATION_DESCRIPTION_* pAfter = nullptr;
    for (ASSOCIATION_DESCRIPTION_* q = l->pFirst; q; q = q->pNext)
        if (q->pObject == p->pObject && q->pType == p->pType) {
            pAfter = q;
            break;
        }
    if (!pAfter) pAfter = l->pLast;
    p->pPrev = pAfter;
    p->pNext = pAfter ? pAfter->pNext : l->pFirst;
    (p->pNext ? p->pNext->pPrev : l->pLast) = p;
    (pAfter ? pAfter->pNext : l->pFirst) = p;
    p->pList = l;
    ++l->lCount;
}

void DestroyAsso(ASSOCIATION_DESCRIPTION_* p) {
    if (!p) return;
    vUnlink(p);
    DestroyAsso(p->pChild);
    while (p->stChildren.pFirst) DestroyAsso(p->stChildren.pFirst);
    vDestroyTimer(p->stFadeIn.hTimer);
    vDestroyTimer(p->stFadeOut.hTimer);
    vDestroyTimer(p->stPauseFade.hTimer);
    vDestroyTimer(p->stVolumeChange.hTimer);
    p->~ASSOCIATION_DESCRIPTION_();
    ZorvExt::Memory::Free(p, 8);
}

void init_association() { s_AssociationList = {nullptr, nullptr, 0}; }

void PauseAsso(ASSOCIATION_DESCRIPTION_* p) { ++p->lPauseCount; }
void ResumeAsso(ASSOCIATION_DESCRIPTION_* p) {
    if (p->lPauseCount > 0 && --p->lPauseCount == 0) p->bResumePending = 1;
}

void fn_vKillAllSoundObjectTypesWithFade(SndReal, int32_t, void*) {
    while (s_AssociationList.pFirst) DestroyAsso(s_AssociationList.pFirst);
}
