/*
 * Shares a limited number of hardware voices among a larger set of playing voices. The list is
 * kept sorted, most deserving first; Add and SetParam only place a voice in it, and Synchro walks
 * it, hands out the budget and switches voices in or out through the function table given to Init.
 * A voice that fails or stops is marked finished and stays listed until TestIsPlaying, SetParam,
 * Remove or DesInit deletes it. Init must succeed before voices can be added.
 */
#include "sound/engine/mixing/sndvirtual.h"

#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/runtime/snd3d.h"

CVirtualPlayer::~CVirtualPlayer() { DesInit(); }

bool CVirtualPlayer::Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices) {
    // One module as large as the total, so the module limit refuses nothing that the total would
    // let in.
    const _tdstHwModuleInfo stOne = {ulMaxVoices};
    return Init(pstFunc, ulMaxVoices, &stOne, 1);
}

bool CVirtualPlayer::Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices, const _tdstHwModuleInfo* pstInfo,
                          uint32_t ulCount) {
    // Checked before DesInit, so an incomplete table leaves a running player untouched.
    // pfnGetHwModuleId is not demanded, since ModuleOf uses module 0 without it.
    if (!pstFunc || !pstFunc->pfnSwitchToAudible || !pstFunc->pfnSwitchToVirtual || !pstFunc->pfnSetParam ||
        !pstFunc->pfnPause || !pstFunc->pfnResume || !pstFunc->pfnGetPos || !pstFunc->pfnTestIsPlaying ||
        !pstFunc->pfnIsVirtualisable)
        return false;
    // Comes before the new table is stored, because audible voices must be stopped through the
    // functions that started them. It also empties the list, which SetHwModuleInfo requires.
    DesInit();
    m_pstFunc = pstFunc;
    m_bInit = true;
    if (SetHwModuleInfo(pstInfo, ulCount, ulMaxVoices)) return true;
    m_bInit = false;
    return false;
}

void CVirtualPlayer::DesInit() {
    while (!m_oVoices.IsEmpty()) {
        Voice* pv = m_oVoices.GetHeadNode()->data;
        if (pv->eState == SND_E_VIRT_AUDIBLE && m_pstFunc) m_pstFunc->pfnSwitchToVirtual(pv->hHw, pv->pvVoice, true);
        // Delete unlinks the voice, which moves the loop on. It reads the module table for audible
        // voices, so the table is freed only after the loop.
        Delete(pv);
    }
    ZorvExt::Memory::Free(m_pstModules);
    m_pstModules = nullptr;
    m_ulNbModules = 0;
    ZorvExt::Memory::Free(m_pstScratch);
    m_pstScratch = nullptr;
    m_ulScratchTracks = 0;
    m_ulUsed = 0;
    m_bInit = false;
}

bool CVirtualPlayer::SetHwModuleInfo(const _tdstHwModuleInfo* pstInfo, uint32_t ulCount, uint32_t ulMaxVoices) {
    // Each voice holds an index into the module table, so the table cannot be exchanged while
    // voices exist.
    if (!m_oVoices.IsEmpty() || !pstInfo || !ulCount) return false;
    auto* pst = static_cast<Module*>(ZorvExt::Memory::Alloc(ulCount * static_cast<uint32_t>(sizeof(Module))));
    if (!pst) return false;
    for (uint32_t i = 0; i < ulCount; ++i) pst[i] = {pstInfo[i].ulMaxVoices, 0};
    ZorvExt::Memory::Free(m_pstModules);
    m_pstModules = pst;
    m_ulNbModules = ulCount;
    m_ulMax = ulMaxVoices;
    m_ulUsed = 0;
    return true;
}

void CVirtualPlayer::SetAudibilityFunction(tdfnAudibility pfn) { m_pfnAudibility = pfn; }

CVirtualPlayer::Voice* CVirtualPlayer::Find(int32_t hVoice) const {
    for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext)
        if (p->data->hHandle == hVoice) return p->data;
    return nullptr;
}

int32_t CVirtualPlayer::GetState(int32_t hVoice) const {
    const Voice* pv = Find(hVoice);
    return pv ? pv->eState : -1;
}

// A module id with no entry (asked before the renderer's modules are installed) counts
// against module 0.
uint32_t CVirtualPlayer::ModuleOf(_tdstBlockResourceMem* pstRes, void* pvVoice) const {
    const uint32_t ul = m_pstFunc->pfnGetHwModuleId ? m_pstFunc->pfnGetHwModuleId(pstRes, pvVoice) : 0;
    return ul < m_ulNbModules ? ul : 0;
}

void CVirtualPlayer::Delete(Voice* pv) {
    if (auto* pNode = m_oVoices.Find(pv)) m_oVoices.RemoveAt(pNode);
    if (pv->eState == SND_E_VIRT_AUDIBLE) {
        // The counts are unsigned, so the subtraction stops at 0. A voice already marked finished
        // gives nothing back here; Synchro recounts from zero anyway.
        m_ulUsed -= m_ulUsed >= pv->ulNbHw ? pv->ulNbHw : m_ulUsed;
        Module& m = m_pstModules[pv->ulModule];
        m.ulUsed -= m.ulUsed >= pv->ulNbHw ? pv->ulNbHw : m.ulUsed;
    }
    ZorvExt::Memory::Free(pv->pstParams);
    ZorvExt::Memory::Delete(pv);
}

// The parameters, the audibility (the lowest over the tracks, from 0 dB) and the chain.
void CVirtualPlayer::Store(Voice& v, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain) {
    if (v.pstParams != pstParams)
        ZorvExt::Memory::MemCopy(v.pstParams, pstParams, v.ulNbTracks * static_cast<uint32_t>(sizeof(_SoundParam)));
    const tdfnAudibility pfn = m_pfnAudibility ? m_pfnAudibility : SND_fn_rGetNormeSxd;
    // Tracks at -3 and -12 dB give -12; values above 0 leave the result at 0.
    v.rAudibility = 0;
    for (uint32_t i = 0; i < v.ulNbTracks; ++i) {
        const SndReal r = pfn(&v.pstParams[i]);
        if (r < v.rAudibility) v.rAudibility = r;
    }
    // When the chain cannot be copied, the voice goes on with a default-constructed one.
    if (&v.oChain != &oChain && !v.oChain.CopyFrom(oChain)) v.oChain.CopyFrom(ZORVFXCHAININFO());
}

// At equal priority and audibility the later voice wins. Voices equal in all three give false both
// ways.
bool CVirtualPlayer::ComesAhead(const Voice& a, const Voice& b) {
    if (a.lPriority != b.lPriority) return a.lPriority > b.lPriority;
    if (a.rAudibility != b.rAudibility) return a.rAudibility > b.rAudibility;
    return a.lSequence > b.lSequence;
}

// Put back before the first voice that does not come ahead of it; left where it is when that is
// where it would go back (every voice before it comes ahead of it, the next does not).
void CVirtualPlayer::Resort(Voice* pv) {
    auto* pAt = m_oVoices.GetHeadNode();
    while (pAt && pAt->data != pv && ComesAhead(*pAt->data, *pv)) pAt = pAt->pNext;
    if (pAt && pAt->data == pv && (!pAt->pNext || !ComesAhead(*pAt->pNext->data, *pv))) return;
    if (auto* pNode = m_oVoices.Find(pv)) m_oVoices.RemoveAt(pNode);
    auto* p = m_oVoices.GetHeadNode();
    while (p && ComesAhead(*p->data, *pv)) p = p->pNext;
    if (p)
        m_oVoices.InsertBefore(p, pv);
    else
        m_oVoices.AddTail(pv);
}

int32_t CVirtualPlayer::Add(_tdstBlockResourceMem* pstRes, void* pvVoice, uint32_t ulNbParams, const _SoundParam* pstParams,
                            int32_t lPriority, int32_t lQuiet, const ZORVFXCHAININFO& oChain) {
    if (!m_bInit || !pvVoice || !ulNbParams || !pstParams) return -1;
    Voice* pv = ZorvExt::Memory::New<Voice>();
    if (!pv) return -1;
    pv->pstParams = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(ulNbParams * sizeof(_SoundParam), alignof(_SoundParam)));
    // Linked at the tail first, so that a failure shows before the rest is set up; Resort moves it
    // to its place below.
    if (!pv->pstParams || !m_oVoices.AddTail(pv)) {
        ZorvExt::Memory::Free(pv->pstParams);
        ZorvExt::Memory::Delete(pv);
        return -1;
    }
    pv->ulNbTracks = ulNbParams;
    pv->hHw = SND_C_VIRT_NO_HW;
    pv->pvVoice = pvVoice;
    pv->lPriority = lPriority;
    pv->lQuiet = lQuiet;
    pv->pstRes = pstRes;
    const uint32_t ulNeeded = SndManager::GetNbHWVoice(pstRes);
    // A voice reported as needing none counts as one, otherwise it would use up no budget.
    pv->ulNbHw = ulNeeded ? ulNeeded : 1;
    pv->bPaused = false;
    Store(*pv, pstParams, oChain);
    // Lowering every stored number by the same amount keeps the voices in order, except that those
    // clamped to 0 tie. The new voice is numbered after this.
    if (m_lSequence >= SND_C_VIRT_SEQ_LIMIT) {
        for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext) {
            const int32_t l = p->data->lSequence - SND_C_VIRT_SEQ_REBASE;
            p->data->lSequence = l < 0 ? 0 : l;
        }
        m_lSequence = SND_C_VIRT_SEQ_REBASE;
    }
    pv->lSequence = m_lSequence++;
    pv->ulModule = ModuleOf(pstRes, pvVoice);
    pv->hHandle = m_lNextHandle;
    // The wrap goes back to 1, which keeps handles positive and -1 free as the failure answer.
    m_lNextHandle = m_lNextHandle == 0x7FFFFFFF ? 1 : m_lNextHandle + 1;
    // Needs the priority, audibility and sequence set above, as ComesAhead compares them. The
    // voice then waits for Synchro to start it.
    Resort(pv);
    pv->eState = SND_E_VIRT_WAITING;
    return pv->hHandle;
}

void CVirtualPlayer::SwitchToAudible(Voice& v) {
    const intptr_t hHw =
        m_pstFunc->pfnSwitchToAudible(v.pvVoice, v.pstRes, v.pstParams, v.lPriority, v.lQuiet, v.oChain);
    v.hHw = hHw;
    v.eState = hHw == -1 ? SND_E_VIRT_FINISHED : SND_E_VIRT_AUDIBLE;
}

void CVirtualPlayer::SwitchToVirtual(Voice& v, bool bStop) {
    // A voice already virtual is not switched again. A waiting one is, with SND_C_VIRT_NO_HW as
    // its handle.
    if (v.eState != SND_E_VIRT_VIRTUAL) m_pstFunc->pfnSwitchToVirtual(v.hHw, v.pvVoice, bStop);
    v.eState = bStop ? SND_E_VIRT_FINISHED : SND_E_VIRT_VIRTUAL;
}

void CVirtualPlayer::Remove(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv) return;
    if (pv->eState == SND_E_VIRT_AUDIBLE) {
        m_pstFunc->pfnSwitchToVirtual(pv->hHw, pv->pvVoice, true);
        Delete(pv);  // still counted as audible: its hardware voices are given back
        return;
    }
    Delete(pv);
}

void CVirtualPlayer::Pause(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv) return;
    // Remembered for voices that are not audible too: Synchro does not start a paused voice, while
    // an audible one that is paused keeps its claim.
    pv->bPaused = true;
    if (pv->eState == SND_E_VIRT_AUDIBLE) m_pstFunc->pfnPause(pv->hHw, pv->pvVoice);
}

void CVirtualPlayer::Resume(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv) return;
    pv->bPaused = false;
    if (pv->eState == SND_E_VIRT_AUDIBLE) m_pstFunc->pfnResume(pv->hHw, pv->pvVoice);
}

float CVirtualPlayer::GetPos(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv || pv->eState != SND_E_VIRT_AUDIBLE) return -1.0f;
    return m_pstFunc->pfnGetPos(pv->hHw, pv->pvVoice);
}

// Waiting and virtual voices count as playing without the hardware being asked. An answer of false
// for a listed voice also deletes it, so its handle is dead afterwards.
bool CVirtualPlayer::TestIsPlaying(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv) return false;
    if (pv->eState == SND_E_VIRT_AUDIBLE && !m_pstFunc->pfnTestIsPlaying(pv->hHw, pv->pvVoice)) pv->eState = SND_E_VIRT_FINISHED;
    if (pv->eState != SND_E_VIRT_FINISHED) return true;
    Delete(pv);
    return false;
}

// False means that the handle is unknown, the parameters are null or the voice has just been
// deleted. pstParams must hold as many entries as were given to Add.
bool CVirtualPlayer::SetParam(int32_t hVoice, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain) {
    Voice* pv = Find(hVoice);
    if (!pv || !pstParams) return false;
    if (pv->eState == SND_E_VIRT_AUDIBLE) {
        // The switch gets a copy it may change, in buffers kept from call to call.
        _SoundParam* pstCopy = ScratchParams(pv->ulNbTracks);
        bool bOk = pstCopy && m_oScratchChain.CopyFrom(oChain);
        if (bOk) {
            ZorvExt::Memory::MemCopy(pstCopy, pstParams, pv->ulNbTracks * static_cast<uint32_t>(sizeof(_SoundParam)));
            bOk = m_pstFunc->pfnSetParam(pv->hHw, pv->pvVoice, pstCopy, m_oScratchChain);
        } else {
            bOk = m_pstFunc->pfnSetParam(pv->hHw, pv->pvVoice, pv->pstParams, pv->oChain);  // no room: the old ones
        }
        if (!bOk) pv->eState = SND_E_VIRT_FINISHED;
    }
    if (pv->eState == SND_E_VIRT_FINISHED) {
        Delete(pv);
        return false;
    }
    Store(*pv, pstParams, oChain);
    // The new audibility may change the voice's rank; the budget follows at the next Synchro.
    Resort(pv);
    return true;
}

// Only grows, and does not keep the contents: requests for 2, 6 and 4 tracks allocate twice. After
// a failed allocation the size is 0, so the next call tries again.
_SoundParam* CVirtualPlayer::ScratchParams(uint32_t ulNbTracks) {
    if (ulNbTracks > m_ulScratchTracks) {
        ZorvExt::Memory::Free(m_pstScratch);
        m_pstScratch = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(ulNbTracks * sizeof(_SoundParam), alignof(_SoundParam)));
        m_ulScratchTracks = m_pstScratch ? ulNbTracks : 0;
    }
    return m_pstScratch;
}

void CVirtualPlayer::ClearUses() {
    m_ulUsed = 0;
    for (uint32_t i = 0; i < m_ulNbModules; ++i) m_pstModules[i].ulUsed = 0;
}

// With a limit of 32 and 31 in use, a voice needing 2 is refused while a later one needing 1 still
// fits. The quiet test applies only to voices with lQuiet set.
bool CVirtualPlayer::Fits(const Voice& v) const {
    const Module& m = m_pstModules[v.ulModule];
    const bool bQuiet = v.lQuiet && v.rAudibility <= SND_C_VIRT_QUIET_DB;
    return m_ulUsed + v.ulNbHw <= m_ulMax && m.ulUsed + v.ulNbHw <= m.ulMax && !bQuiet;
}

void CVirtualPlayer::Claim(const Voice& v) {
    m_ulUsed += v.ulNbHw;
    m_pstModules[v.ulModule].ulUsed += v.ulNbHw;
}

// Two walks in the order: the voices that keep their claim and the others pushed out (stopped
// when they cannot be resumed), then the voices in the budget made audible.
void CVirtualPlayer::Synchro() {
    // All the pushing out is done before the first start, so hardware voices are released before
    // others are taken. With a limit of 2, single voices A and B audible and C new at the head,
    // the first walk pushes B out and the second starts C.
    if (!m_bInit) return;
    ClearUses();
    for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext) {
        Voice& v = *p->data;
        if (v.eState == SND_E_VIRT_FINISHED) continue;
        if (Fits(v))
            Claim(v);
        else
            SwitchToVirtual(v, !m_pstFunc->pfnIsVirtualisable(v.pvVoice, v.pstRes));
    }
    ClearUses();
    for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext) {
        Voice& v = *p->data;
        if (v.eState == SND_E_VIRT_FINISHED || !Fits(v)) continue;
        if (v.eState != SND_E_VIRT_AUDIBLE && !v.bPaused) SwitchToAudible(v);
        // Claimed only once audible: a failed start or a paused voice without hardware leaves its
        // room to the voices behind it.
        if (v.eState == SND_E_VIRT_AUDIBLE) Claim(v);
    }
}
