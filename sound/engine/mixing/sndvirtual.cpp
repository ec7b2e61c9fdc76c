#include "sound/engine/mixing/sndvirtual.h"

#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndmanager.h"

CVirtualPlayer::~CVirtualPlayer() { DesInit(); }

bool CVirtualPlayer::Init(const _SND_tdstVirtFunc* pstFunc, uint32_t ulMaxVoices) {
    if (!pstFunc) return false;
    DesInit();
    m_pstFunc = pstFunc;
    m_ulMax = ulMaxVoices;
    m_ulUsed = 0;
    m_bInit = true;
    return true;
}

void CVirtualPlayer::DesInit() {
    while (!m_oVoices.IsEmpty()) {
        Voice* pv = m_oVoices.GetHeadNode()->data;
        if (pv->hHw != SND_C_VIRT_NO_HW && m_pstFunc) m_pstFunc->pfnSwitchToVirtual(pv->hHw, pv->pvVoice, true);
        Free(pv);
    }
    m_ulUsed = 0;
    m_bInit = false;
}

bool CVirtualPlayer::SetHwModuleInfo(const _tdstHwModuleInfo*, uint32_t, uint32_t ulMaxVoices) {
    if (!m_oVoices.IsEmpty()) return false;
    m_ulMax = ulMaxVoices;
    return true;
}

CVirtualPlayer::Voice* CVirtualPlayer::Find(int32_t hVoice) const {
    for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext)
        if (p->data->hHandle == hVoice) return p->data;
    return nullptr;
}

void CVirtualPlayer::Free(Voice* pv) {
    if (auto* pNode = m_oVoices.Find(pv)) m_oVoices.RemoveAt(pNode);
    if (pv->hHw != SND_C_VIRT_NO_HW && m_ulUsed >= pv->ulNbHw) m_ulUsed -= pv->ulNbHw;
    ZorvExt::Memory::Free(pv->pstParams);
    ZorvExt::Memory::Delete(pv);
}

// Within the budget: switched to audible. A voice the switch refuses has ended.
bool CVirtualPlayer::MakeAudible(Voice& v) {
    if (v.bPaused || v.bEnded || m_ulUsed + v.ulNbHw > m_ulMax) return false;
    const intptr_t hHw = m_pstFunc->pfnSwitchToAudible(v.pvVoice, v.pstRes, v.pstParams, v.lPriority, v.lPlayArg, v.oChain);
    if (hHw == -1) {
        v.bEnded = true;
        return false;
    }
    v.hHw = hHw;
    m_ulUsed += v.ulNbHw;
    return true;
}

int32_t CVirtualPlayer::Add(_tdstBlockResourceMem* pstRes, void* pvVoice, uint32_t ulNbParams, const _SoundParam* pstParams,
                            int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain) {
    if (!m_bInit || !pvVoice || !ulNbParams || !pstParams) return -1;
    Voice* pv = ZorvExt::Memory::New<Voice>();
    if (!pv) return -1;
    pv->pstParams = static_cast<_SoundParam*>(ZorvExt::Memory::Alloc(ulNbParams * sizeof(_SoundParam), alignof(_SoundParam)));
    if (!pv->pstParams || !pv->oChain.CopyFrom(oChain) || !m_oVoices.AddTail(pv)) {
        ZorvExt::Memory::Free(pv->pstParams);
        ZorvExt::Memory::Delete(pv);
        return -1;
    }
    ZorvExt::Memory::MemCopy(pv->pstParams, pstParams, ulNbParams * static_cast<uint32_t>(sizeof(_SoundParam)));
    pv->hHandle = m_lNextHandle;
    m_lNextHandle = m_lNextHandle == 0x7FFFFFFF ? 1 : m_lNextHandle + 1;
    pv->pvVoice = pvVoice;
    pv->pstRes = pstRes;
    pv->ulNbParams = ulNbParams;
    pv->lPriority = lPriority;
    pv->lPlayArg = lPlayArg;
    pv->hHw = SND_C_VIRT_NO_HW;
    const uint32_t ulNeeded = SndManager::GetNbHWVoice(pstRes);
    pv->ulNbHw = ulNeeded ? ulNeeded : 1;
    pv->bPaused = false;
    pv->bEnded = false;
    if (!MakeAudible(*pv) && !pv->bEnded && !m_pstFunc->pfnIsVirtualisable(pvVoice, pstRes)) pv->bEnded = true;
    return pv->hHandle;
}

void CVirtualPlayer::Remove(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv) return;
    if (pv->hHw != SND_C_VIRT_NO_HW) m_pstFunc->pfnSwitchToVirtual(pv->hHw, pv->pvVoice, true);
    Free(pv);
}

void CVirtualPlayer::Pause(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv || pv->bPaused) return;
    pv->bPaused = true;
    if (pv->hHw != SND_C_VIRT_NO_HW) m_pstFunc->pfnPause(pv->hHw, pv->pvVoice);
}

void CVirtualPlayer::Resume(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv || !pv->bPaused) return;
    pv->bPaused = false;
    if (pv->hHw != SND_C_VIRT_NO_HW) m_pstFunc->pfnResume(pv->hHw, pv->pvVoice);
    else MakeAudible(*pv);
}

float CVirtualPlayer::GetPos(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv || pv->hHw == SND_C_VIRT_NO_HW) return -1.0f;
    return m_pstFunc->pfnGetPos(pv->hHw, pv->pvVoice);
}

bool CVirtualPlayer::TestIsPlaying(int32_t hVoice) {
    Voice* pv = Find(hVoice);
    if (!pv || pv->bEnded) return false;
    if (pv->hHw == SND_C_VIRT_NO_HW) return true;
    return m_pstFunc->pfnTestIsPlaying(pv->hHw, pv->pvVoice);
}

bool CVirtualPlayer::SetParam(int32_t hVoice, const _SoundParam* pstParams, const ZORVFXCHAININFO& oChain) {
    Voice* pv = Find(hVoice);
    if (!pv || pv->bEnded || !pstParams) return false;
    ZorvExt::Memory::MemCopy(pv->pstParams, pstParams, pv->ulNbParams * static_cast<uint32_t>(sizeof(_SoundParam)));
    if (!pv->oChain.CopyFrom(oChain)) pv->oChain.CopyFrom(ZORVFXCHAININFO());
    if (pv->hHw == SND_C_VIRT_NO_HW) return true;
    return m_pstFunc->pfnSetParam(pv->hHw, pv->pvVoice, pv->pstParams, pv->oChain);
}

void CVirtualPlayer::Synchro() {
    if (!m_bInit) return;
    for (auto* p = m_oVoices.GetHeadNode(); p; p = p->pNext) {
        Voice& v = *p->data;
        if (v.hHw != SND_C_VIRT_NO_HW || v.bEnded || v.bPaused) continue;
        if (!MakeAudible(v) && !v.bEnded && !m_pstFunc->pfnIsVirtualisable(v.pvVoice, v.pstRes)) v.bEnded = true;
    }
}
