// The theme manager and the resource player's theme row.
#include <cstdio>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndthread.h"
#include "sound/engine/runtime/sndcontainer_inl.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndthemechannel.h"

// Null before SND_fn_vInitTheme and after SND_fn_vDesInitTheme. The free functions and both
// callbacks test it, so a call outside that span fails or does nothing.
CThemeManager* g_pThemeManager = nullptr;

// Deleting a channel frees only its orphans, so DestroyThemes has to run first or the themes it
// still holds would leak.
CThemeManager::~CThemeManager() {
    while (!m_lstChannels.IsEmpty()) {
        CThemeChannel* p = m_lstChannels.RemoveHead();
        p->DestroyThemes();
        ZorvExt::Memory::Delete(p);
    }
}

// Compares addresses and never reads through the pointer, so the callbacks can pass a channel that
// may already be deleted.
bool CThemeManager::HasChannel(const CThemeChannel* pChannel) const {
    return pChannel && m_lstChannels.Find(const_cast<CThemeChannel*>(pChannel)) != nullptr;
}

void CThemeManager::Remove(CThemeChannel* pChannel) {
    if (auto* p = m_lstChannels.Find(pChannel)) m_lstChannels.RemoveAt(p);
    ZorvExt::Memory::Delete(pChannel);
}

// A null answer has two meanings, told apart by rbRefused: false means no channel has the id and
// PlayTheme makes one, true means the theme must not start. The id -1 never matches, so each theme
// played with it gets a channel of its own.
CThemeChannel* CThemeManager::FindThemeChannelById(int32_t lId, bool& rbRefused) const {
    rbRefused = false;
    if (lId == -1) return nullptr;
    for (auto* p = m_lstChannels.GetHeadNode(); p; p = p->pNext) {
        // The first match decides. New channels are added at the head, so an older one with the
        // same id is not looked at, even when the newest refuses.
        if (p->data->GetId() != lId) continue;
        if (p->data->IsLinkable()) return p->data;
        SND_fn_vDisplayError(29, "Hardware Stream Tool Themes are not linkable, new theme will not start");
        rbRefused = true;
        return nullptr;
    }
    return nullptr;
}

CThemeChannel* CThemeManager::FindThemeChannelByTheme(const CTheme* pTheme) const {
    for (auto* p = m_lstChannels.GetHeadNode(); p; p = p->pNext)
        if (p->data->IsThemeUsed(pTheme)) return p->data;
    return nullptr;
}

void CThemeManager::CleanThemeChannelList() {
    for (auto* p = m_lstChannels.GetHeadNode(); p;) {
        // Read before RemoveAt takes p off the list, as its link cannot be used afterwards.
        auto* pNext = p->pNext;
        if (p->data->CanDelete()) {
            ZorvExt::Memory::Delete(p->data);
            m_lstChannels.RemoveAt(p);
        }
        p = pNext;
    }
}

// Finds or makes the channel, gives it the theme, and starts the voice only when the channel is
// new or ended. On a channel already playing, the theme waits for a transition and its handle is
// returned at once, so a valid handle does not mean that the theme is heard yet.
intptr_t CThemeManager::PlayTheme(int32_t lChannelId, _tduRefRes hTheme, _SoundParam* sp, int32_t lPriority, int32_t lPlayArg,
                                  const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    bool bRefused = false;
    CThemeChannel* pChannel = FindThemeChannelById(lChannelId, bRefused);
    if (bRefused) return -1;
    // A channel that has ended while its last part is still heard gets a new one beside it.
    if (pChannel && pChannel->IsImminent() && pChannel->GetState() == CThemeChannel::E_ENDED) pChannel = nullptr;
    // Example: when channel 5 has ended but still sounds, a second channel 5 goes to the head.
    // Later requests for 5 find that one, while the old one stays listed until CanDelete lets it
    // go.
    if (!pChannel) {
        pChannel = ZorvExt::Memory::New<CThemeChannel>(lChannelId, 1);
        if (!pChannel) return -1;
        if (!m_lstChannels.AddHead(pChannel)) {
            ZorvExt::Memory::Delete(pChannel);
            return -1;
        }
    }
    CTheme* pTheme = ZorvExt::Memory::New<CTheme>(hTheme);
    if (!pTheme) {
        // A channel made just above would otherwise stay on the list with no theme; one that is
        // still in use is kept.
        if (pChannel->CanDelete()) Remove(pChannel);
        return -1;
    }
    // Has to precede Play, which starts the channel's current theme and is not given one.
    pChannel->SetNextTheme(pTheme, sp);
    const int32_t eState = pChannel->GetState();
    // In these two states no further part is coming, so no transition would pick the theme up. In
    // the others the callbacks bring it in.
    if ((eState == CThemeChannel::E_NEW || eState == CThemeChannel::E_ENDED) &&
        pChannel->Play(sp, lPriority, lPlayArg, oChain) == -1) {
        // The caller never gets this handle, so the theme must be destroyed here, and before
        // CanDelete is asked, since the channel still holds it.
        pChannel->Forget(pTheme);
        if (pChannel->CanDelete()) Remove(pChannel);
        return -1;
    }
    return reinterpret_cast<intptr_t>(pTheme);
}

void CThemeManager::StopTheme(CTheme* pTheme) {
    SND_CToolLockScope oLock;
    CThemeChannel* pChannel = FindThemeChannelByTheme(pTheme);
    if (!pChannel) return;
    // The whole channel stops, including any theme queued on it, and pTheme is no longer valid
    // after this call.
    pChannel->Stop(pTheme);
    if (pChannel->CanDelete()) Remove(pChannel);
}

void CThemeManager::PauseTheme(CTheme* pTheme) {
    SND_CToolLockScope oLock;
    // Acts on the voice that the channel's themes share, so the handle of a queued theme pauses
    // the one being heard.
    if (CThemeChannel* pChannel = FindThemeChannelByTheme(pTheme)) pChannel->Pause();
}

void CThemeManager::ResumeTheme(CTheme* pTheme) {
    SND_CToolLockScope oLock;
    if (CThemeChannel* pChannel = FindThemeChannelByTheme(pTheme)) pChannel->Resume();
}

float CThemeManager::GetPosTheme(const CTheme* pTheme) {
    SND_CToolLockScope oLock;
    const CThemeChannel* pChannel = FindThemeChannelByTheme(pTheme);
    return pChannel ? pChannel->GetPosTheme(pTheme) : -1.0f;
}

bool CThemeManager::IsThemePlaying(CTheme* pTheme, const CWaveMarkerParams& stMarkers) {
    SND_CToolLockScope oLock;
    CThemeChannel* pChannel = pTheme ? FindThemeChannelByTheme(pTheme) : nullptr;
    if (!pChannel) return false;
    // Kept in b because the cleaning may free pChannel: this query can end the last request on a
    // channel that StopAll stopped.
    const bool b = pChannel->IsThemePlaying(pTheme, stMarkers);
    CleanThemeChannelList();
    return b;
}

bool CThemeManager::SetParam(CTheme* pTheme, _SoundParam* sp, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain) {
    SND_CToolLockScope oLock;
    CThemeChannel* pChannel = pTheme ? FindThemeChannelByTheme(pTheme) : nullptr;
    if (!pChannel) return false;
    const bool b = pChannel->SetParam(pTheme, sp, pstML, oChain);
    CleanThemeChannelList();
    return b;
}

bool CThemeManager::GetWaveMarkerOccurenceList(CTheme* pTheme, const CWaveMarkerParams& stMarkers) {
    SND_CToolLockScope oLock;
    const CThemeChannel* pChannel = FindThemeChannelByTheme(pTheme);
    if (!pChannel) {
        SND_fn_vDisplayErrorEx(0, "Theme channel not found.");
        return false;
    }
    if (!pChannel->GetWaveMarkerOccurenceList(stMarkers)) {
        SND_fn_vDisplayErrorEx(0, "Failed to retrieve Wave Markers");
        return false;
    }
    return true;
}

void CThemeManager::SynchroTheme() {
    SND_CToolLockScope oLock;
    for (auto* p = m_lstChannels.GetHeadNode(); p; p = p->pNext) p->data->SynchroTheme();
}

void CThemeManager::StopChannelsUsing(uint32_t ulResourceId, int32_t bQuiet) {
    SND_CToolLockScope oLock;
    for (auto* p = m_lstChannels.GetHeadNode(); p; p = p->pNext) {
        // A channel without a voice is not reading the resource, so it is passed over without a
        // warning.
        if (!p->data->UsesResource(ulResourceId) || p->data->GetVoice() == -1) continue;
        if (!bQuiet) {
            char sz[1024];
            std::snprintf(sz, sizeof sz,
                          "WARNING: Resource 0x%x needed to be stopped because an unload needs to be done. The gamedata should be "
                          "modified so that never happens again.",
                          ulResourceId);
            SND_fn_vDisplayError(8, sz);
        }
        // The channel stays listed, which keeps this walk valid. A later query or StopTheme
        // removes it once CanDelete agrees.
        p->data->StopAll();
    }
}

void CThemeManager::ImminentTransitionCallBack(void* pv) {
    // Taken before the membership test, so that the channel cannot be deleted between HasChannel
    // and its use.
    SND_CToolLockScope oLock;
    auto* pChannel = static_cast<CThemeChannel*>(pv);
    if (!g_pThemeManager || !g_pThemeManager->HasChannel(pChannel)) return;
    // PlayTheme reads this flag together with E_ENDED to tell a channel whose last part still
    // sounds from one it can start again.
    pChannel->SetImminent();
    pChannel->TransitToNextPart();
}

void CThemeManager::EffectiveTransitionCallBack(void* pv) {
    SND_CToolLockScope oLock;
    auto* pChannel = static_cast<CThemeChannel*>(pv);
    if (!g_pThemeManager || !g_pThemeManager->HasChannel(pChannel)) return;
    pChannel->EffectiveTransition();
}

// ---- Start, end and the resource player's row

void SND_fn_vInitTheme() {
    // A second call keeps the existing manager and its channels, and only hands over the callbacks
    // again.
    if (!g_pThemeManager) g_pThemeManager = ZorvExt::Memory::New<CThemeManager>();
    SND_fn_vSetImminentCallbackTransitionSnd(CThemeManager::ImminentTransitionCallBack);
    SND_fn_vSetEffectiveCallbackTransitionSnd(CThemeManager::EffectiveTransitionCallBack);
}

void SND_fn_vDesInitTheme() {
    // The callbacks stay registered and take this same lock before they read the pointer, so one
    // that was waiting finds null and not a freed manager.
    SND_CToolLockScope oLock;
    ZorvExt::Memory::Delete(g_pThemeManager);
    g_pThemeManager = nullptr;
}

void SND_fn_vSynchroTheme() {
    if (g_pThemeManager) g_pThemeManager->SynchroTheme();
}

void SND_fn_vStopThemesBeforeUnload(uint32_t ulResourceId, int32_t bQuiet) {
    if (g_pThemeManager) g_pThemeManager->StopChannelsUsing(ulResourceId, bQuiet);
}

intptr_t SND_fn_lPlayTheme(int32_t lChannel, _tduRefRes hTheme, _SoundParam* sp, int32_t lPriority, int32_t lPlayArg,
                           const ZORVFXCHAININFO& oChain) {
    const _tdstBlockResourceMem* r = hTheme.GetNativePtr();
    // Every entry is checked before a channel or theme is made, so a refusal leaves nothing to
    // undo. A theme with no entries passes.
    for (uint32_t i = 0; i < SND_fn_ulGetThemeEntryCount(r); ++i) {
        const _tdstBlockResourceMem* pPart = SND_fn_hGetThemeEntry(r, i).GetNativePtr();
        if (!pPart || !pPart->ulLoaded) {
            SND_fn_vDisplayErrorEx(8, "One or more parts of Theme is not loaded.");
            return -1;
        }
    }
    return g_pThemeManager ? g_pThemeManager->PlayTheme(lChannel, hTheme, sp, lPriority, lPlayArg, oChain) : -1;
}

float SND_fn_fGetPosTheme(void* h) { return g_pThemeManager ? g_pThemeManager->GetPosTheme(static_cast<CTheme*>(h)) : -1.0f; }

namespace {

CTheme* pTheme(void* h) { return static_cast<CTheme*>(h); }

// The multi-layer parameter is dropped when a theme starts; only bSetParam forwards it.
intptr_t lPlay(int32_t lChannel, _tduRefRes hRes, _SoundParam* sp, int32_t lPriority, int32_t lPlayArg, const _MultiLayerParam*,
               const ZORVFXCHAININFO& oChain) {
    return SND_fn_lPlayTheme(lChannel, hRes, sp, lPriority, lPlayArg, oChain);
}
bool bSetParam(void* h, _SoundParam* sp, const _MultiLayerParam* ml, const ZORVFXCHAININFO& oChain) {
    return g_pThemeManager && g_pThemeManager->SetParam(pTheme(h), sp, ml, oChain);
}
bool bTestIsPlaying(void* h, const CWaveMarkerParams& wm) { return g_pThemeManager && g_pThemeManager->IsThemePlaying(pTheme(h), wm); }
bool bWaveMarkers(void* h, const CWaveMarkerParams& wm) {
    return g_pThemeManager && g_pThemeManager->GetWaveMarkerOccurenceList(pTheme(h), wm);
}
void vStop(void* h) {
    if (g_pThemeManager) g_pThemeManager->StopTheme(pTheme(h));
}
void vPause(void* h) {
    if (g_pThemeManager) g_pThemeManager->PauseTheme(pTheme(h));
}
void vResume(void* h) {
    if (g_pThemeManager) g_pThemeManager->ResumeTheme(pTheme(h));
}

}  // namespace

const SND_tdstContainerRow g_stThemeRow = {lPlay,  bSetParam, bTestIsPlaying,       bWaveMarkers,          vStop,
                                           vPause, vResume,   SND_fn_fGetPosTheme, SND_fn_fGetLengthTheme};
