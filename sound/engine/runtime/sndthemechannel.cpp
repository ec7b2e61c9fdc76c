/*
 * Runs the themes of one channel on a single transition voice, where parts are announced ahead of
 * being heard. Play and TransitToNextPart announce: they move m_pCurrentTheme and m_pNextPart and
 * put an entry at the head of m_lstPartInfo. EffectiveTransition follows when a part has been
 * heard out: it takes the oldest entry from the tail and moves m_pPlayingTheme and m_pCurrentPart.
 * A replaced theme therefore waits in m_lstFinishedThemes until its request learns that it is
 * over, and it must not be deleted while an entry still names it. Track fades are timed against
 * the end of the announced part.
 */
#include "sound/engine/runtime/sndthemechannel.h"

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/engine/runtime/sndplay.h"

namespace {

const _tdstBlockResourceMem* pRes(const CThemePart* p) { return p ? p->GetRefRes().GetNativePtr() : nullptr; }
_tduRefRes hRes(const CThemePart* p) { return p ? p->GetRefRes() : _tduRefRes::NullRef(); }

}  // namespace

CThemeChannel::CThemeChannel(int32_t lId, int32_t bLinkable) : m_lId(lId), m_bLinkable(bLinkable) {}

CThemeChannel::~CThemeChannel() {
    if (m_hVoice != -1) SND_fn_vStopTransitionSnd(m_hVoice);
    // The entries go first, because ReapOrphans spares an orphan that one of them still names.
    // Finished themes that are not orphans are taken off the list here, not deleted.
    m_lstPartInfo.RemoveAll();
    ReapOrphans();
    m_lstFinishedThemes.RemoveAll();
}

void CThemeChannel::DestroyThemes() {
    m_lstPartInfo.RemoveAll();
    // Both themes are gathered into the finished list without duplicates, so that the loop below
    // deletes each theme once.
    for (CTheme* t : {m_pCurrentTheme, m_pNextTheme})
        if (t && !IsFinished(t)) m_lstFinishedThemes.AddTail(t);
    while (!m_lstFinishedThemes.IsEmpty()) Destroy(m_lstFinishedThemes.RemoveHead());
    m_pCurrentTheme = m_pNextTheme = m_pPlayingTheme = m_pPreviousTheme = nullptr;
}

// ---- Themes on the channel

bool CThemeChannel::IsFinished(const CTheme* t) const {
    return m_lstFinishedThemes.Find(const_cast<CTheme*>(t)) != nullptr;
}

// Marks the theme as replaced or over without stopping it: its announced parts can still be heard,
// and IsPlaying stays true until Stop or the end of its last part. Null and repeated calls are
// harmless.
void CThemeChannel::Finish(CTheme* t) {
    if (t && !IsFinished(t)) m_lstFinishedThemes.AddTail(t);
}

bool CThemeChannel::IsThemeUsed(const CTheme* t) const {
    return t && (t == m_pCurrentTheme || t == m_pNextTheme || IsFinished(t));
}

// Orphans sit in the finished list too, so they also keep the channel.
bool CThemeChannel::CanDelete() const { return !m_pCurrentTheme && !m_pNextTheme && m_lstFinishedThemes.IsEmpty(); }

void CThemeChannel::RemoveFirstPartInfo(const CTheme* t) {
    // The search starts at the head, so the entry removed is the theme's most recently announced
    // one.
    for (auto* p = m_lstPartInfo.GetHeadNode(); p; p = p->pNext)
        if (p->data.pTheme == t) {
            m_lstPartInfo.RemoveAt(p);
            return;
        }
}

bool CThemeChannel::IsNamedByPartInfo(const CTheme* t) const {
    for (auto* p = m_lstPartInfo.GetHeadNode(); p; p = p->pNext)
        if (p->data.pTheme == t) return true;
    return false;
}

// Ends the channel's hold on a theme whose request is over. The caller must not use the pointer
// afterwards, since the theme is either deleted or left to ReapOrphans.
void CThemeChannel::Drop(CTheme* t) {
    if (auto* p = m_lstFinishedThemes.Find(t)) m_lstFinishedThemes.RemoveAt(p);
    if (m_pCurrentTheme == t) m_pCurrentTheme = nullptr;
    if (m_pNextTheme == t) m_pNextTheme = nullptr;
    if (m_pPreviousTheme == t) m_pPreviousTheme = nullptr;
    if (m_pPlayingTheme == t) m_pPlayingTheme = nullptr;
    // EffectiveTransition will still reach the theme through that entry, so deleting it now would
    // leave a dangling pointer. It was taken off the finished list above, so adding it again makes
    // no duplicate.
    if (IsNamedByPartInfo(t)) {
        // Its request has ended, but an announced part still names it.
        t->m_bOrphan = true;
        t->Stop();
        m_lstFinishedThemes.AddTail(t);
        return;
    }
    Destroy(t);
}

void CThemeChannel::Destroy(CTheme* t) {
    // The parts die with their theme, so the channel's pointers to them are cleared while Owns can
    // still be asked.
    if (t->Owns(m_pNextPart)) m_pNextPart = nullptr;
    if (t->Owns(m_pCurrentPart)) m_pCurrentPart = nullptr;
    ZorvExt::Memory::Delete(t);
}

void CThemeChannel::ReapOrphans() {
    for (auto* p = m_lstFinishedThemes.GetHeadNode(); p;) {
        // Read before RemoveAt, which takes the node away.
        auto* pNext = p->pNext;
        CTheme* t = p->data;
        if (t->m_bOrphan && !IsNamedByPartInfo(t)) {
            m_lstFinishedThemes.RemoveAt(p);
            // Drop cleared this pointer, but EffectiveTransition sets it again when an orphan's
            // announced part becomes the one heard.
            if (m_pPlayingTheme == t) m_pPlayingTheme = nullptr;
            if (m_pPreviousTheme == t) m_pPreviousTheme = nullptr;
            Destroy(t);
        }
        p = pNext;
    }
}

// Unlike a plain Drop, this removes the theme's entries first, so the theme is destroyed at once
// and never becomes an orphan.
void CThemeChannel::Forget(CTheme* t) {
    while (IsNamedByPartInfo(t)) RemoveFirstPartInfo(t);
    Drop(t);
}

// Nothing more will be announced, but the voice is not stopped, so the parts already handed to it
// can play out.
void CThemeChannel::End() {
    if (m_pCurrentTheme) Finish(m_pCurrentTheme);
    m_pCurrentTheme = nullptr;
    m_eState = E_ENDED;
}

// The offset is gathered when a change is chosen and held until EffectiveTransition gives it to
// the new theme. An unknown length (-1.0) makes the whole offset unknown.
void CThemeChannel::ApplyOffset(float fOffset) { m_fPosOffset = fOffset == -1.0f ? -1.0f : m_fPosOffset + fOffset; }

// ---- Choosing and announcing

void CThemeChannel::SetNextTheme(CTheme* t, const _SoundParam* sp) {
    // Kept as a copy because the notifications pushed later read the object, event and request
    // from it.
    m_stParam = *sp;
    // This switch slot carries the list position to start from, with SND_C_THEME_NO_PART for none.
    const uint32_t ulStart = static_cast<uint32_t>(sp->alSwitchValue[31]);
    if (!m_pCurrentTheme) {
        m_pCurrentTheme = t;
        t->SetStartingPartIdx(ulStart);
        return;
    }
    // A single theme can wait. The one pushed out is given the ended position, so its request is
    // told so at its next SetParam or IsThemePlaying.
    if (m_pNextTheme) {
        m_pNextTheme->SetCumulPos(-2.0f);
        Finish(m_pNextTheme);
    }
    m_pNextTheme = t;
    // The fade concerns the theme being left, which is still m_pCurrentTheme here.
    if (m_pCurrentTheme->GetTransitionType() == SND_C_THEME_TRANSITION_SYNCHRONISED) StartFadeOut();
    t->SetStartingPartIdx(ulStart);
}

CThemePart* CThemeChannel::GetNextPart(int32_t& reKind) {
    // The caller's kind is left as it was.
    if (m_eState == E_ENDED) return nullptr;
    CTheme* cur = m_pCurrentTheme;
    if (!cur) {
        reKind = E_ENDED;
        return nullptr;
    }
    const bool bSync = cur->GetTransitionType() == SND_C_THEME_TRANSITION_SYNCHRONISED;
    CThemePart* pOutro = cur->GetOuttroPart();
    if (m_pNextTheme) {
        const uint32_t ulStart = m_pNextTheme->GetStartingPartIdx();
        float fOffset = 0.0f;
        if (ulStart == SND_C_THEME_NO_PART) {
            if (bSync) {
                // A synchronised change goes on at the matching place: with 2 as the current
                // theme's played part, the new one enters at part 3, or at part 0 if its list is
                // shorter than that.
                CThemePart* p = m_pNextTheme->GetPartFromIdx(cur->GetNbPlayedPart() + 1, fOffset);
                ApplyOffset(fOffset);
                reKind = E_SYNCHRONISED;
                return p;
            }
            // The outro goes before the change, once: when it is the part last announced, the new
            // theme follows.
            if (pOutro && m_pNextPart != pOutro) {
                reKind = E_OUTRO;
                return pOutro;
            }
            reKind = E_CHANGE;
            return m_pNextTheme->GetFirstPart();
        }
        CThemePart* pCandidate = m_pNextTheme->GetPartFromIdx(ulStart, fOffset);
        if (!bSync && pOutro && m_pNextPart != pOutro) {
            reKind = E_OUTRO;
            return pOutro;
        }
        // Applied after the outro test, so that an outro played first does not add the offset now
        // and again at the real change.
        ApplyOffset(fOffset);
        reKind = bSync ? E_SYNCHRONISED : E_CHANGE;
        return pCandidate;
    }
    // Nothing has been announced yet, so the theme opens with its first part.
    if (!m_pNextPart) {
        reKind = E_PLAYING;
        return cur->GetFirstPart();
    }
    if (CThemePart* p = cur->GetNextPart(m_pNextPart)) {
        reKind = E_PLAYING;
        return p;
    }
    // The list has no further part: an outro not yet played closes the theme, otherwise it ends
    // here.
    if (cur->IsOuttroPlayed() || !pOutro) {
        reKind = E_ENDED;
        return nullptr;
    }
    reKind = E_OUTRO;
    return pOutro;
}

intptr_t CThemeChannel::Play(_SoundParam* sp, int32_t lPriority, int32_t lPlayArg, const ZORVFXCHAININFO& oChain) {
    CTheme* cur = m_pCurrentTheme;
    if (!cur) return -1;
    // Kept for EffectiveTransition, which has no request parameters of its own.
    m_stWaveMarkerParams = {reinterpret_cast<intptr_t>(sp->pObjectType), sp->pObject};
    CThemePart* pFirst;
    const uint32_t ulStart = cur->GetStartingPartIdx();
    if (ulStart != SND_C_THEME_NO_PART) {
        float fOffset = 0.0f;
        pFirst = cur->GetPartFromIdx(ulStart, fOffset);
        cur->SetNbPlayedPart(ulStart);
        ApplyOffset(fOffset);
    } else {
        pFirst = cur->GetFirstPart();
    }
    // An empty playlist cannot start.
    if (!pFirst) return -1;
    int32_t eKind = m_eState;
    // Called for the kind it reports; the part it returns is not used, since pFirst is what gets
    // announced.
    GetNextPart(eKind);
    m_eState = eKind;
    if (eKind == E_SYNCHRONISED) StartFadeOut();
    // A first request opens the voice with no following part; a later one keeps the voice and
    // queues its first part behind what is playing.
    if (m_hVoice == -1) {
        m_hVoice = SND_fn_lPlayTransitionSnd(cur->GetThemeRefRes(), pFirst->GetRefRes(), _tduRefRes::NullRef(), sp, lPriority,
                                             lPlayArg, this, oChain);
        if (m_hVoice == -1) return -1;
        PushResourceNotification(cur->GetResource());
        PushResourceNotification(cur->GetResource(), pRes(pFirst));
    } else {
        // A refusal means that the voice is gone, so its handle is forgotten.
        if (!SND_fn_bSetParamTransitionSnd(m_hVoice, sp, oChain)) {
            m_hVoice = -1;
            return -1;
        }
        if (!SND_fn_bSetNextTransitionSnd(m_hVoice, pFirst->GetRefRes())) {
            End();
            return m_hVoice;
        }
    }
    m_lstPartInfo.AddHead({pFirst, cur});
    m_pPlayingTheme = cur;
    cur->SetPlaying(true);
    // The part heard and the part announced are the same until the next announcement.
    m_pNextPart = m_pCurrentPart = pFirst;
    return m_hVoice;
}

void CThemeChannel::TransitToNextPart() {
    int32_t eKind = m_eState;
    CThemePart* p = GetNextPart(eKind);
    if (!p) {
        End();
        return;
    }
    if (!m_pCurrentTheme) return;
    switch (eKind) {
        case E_CHANGE:
        case E_SYNCHRONISED: {
            // The played count must be set before the themes are exchanged below, since a
            // synchronised change derives it from the theme being left.
            const uint32_t ulStart = m_pNextTheme->GetStartingPartIdx();
            if (ulStart != SND_C_THEME_NO_PART)
                m_pNextTheme->SetNbPlayedPart(ulStart);
            else if (eKind == E_SYNCHRONISED)
                m_pNextTheme->SetNbPlayedPart(m_pCurrentTheme->GetNbPlayedPart() + 1);
            m_pNextPart = p;
            m_pPreviousTheme = m_pCurrentTheme;
            // The old theme is finished but not stopped, as its last part is still being heard;
            // EffectiveTransition stops it.
            Finish(m_pCurrentTheme);
            m_pCurrentTheme = m_pNextTheme;
            m_pNextTheme = nullptr;
            break;
        }
        case E_OUTRO:
            // Recorded so that GetNextPart reports the end after the outro and does not offer it
            // again.
            m_pCurrentTheme->SetPartOuttroToPlayed();
            m_pNextPart = p;
            break;
        default: m_pNextPart = p; break;
    }
    if (SND_fn_bSetNextTransitionSnd(m_hVoice, p->GetRefRes())) {
        // The announced part is now a new one, so a fade that was put off can be timed against its
        // end by SynchroTheme.
        m_bWaitNextPart = 0;
        m_lstPartInfo.AddHead({p, m_pCurrentTheme});
    } else {
        End();
    }
}

void CThemeChannel::EffectiveTransition() {
    if (m_lstPartInfo.IsEmpty()) return;
    m_pCurrentPart = m_pNextPart;
    // The tail is the part that has just ended, and the entry before it is the one now being
    // heard.
    auto* pOldest = m_lstPartInfo.GetTailNode();
    CTheme* t = pOldest->data.pTheme;
    t->EffectiveTransition(m_hVoice, pOldest->data.pPart, m_stWaveMarkerParams);
    PushResourceNotification(t->GetResource(), pRes(m_pCurrentPart));
    if (auto* pNewer = pOldest->pPrev) {
        CTheme* t2 = pNewer->data.pTheme;
        // The new part belongs to another theme, so the change has become audible.
        if (t2 != t) {
            // This comes before the old theme stops; FadeTheme already names the current theme, so
            // the fade in uses the new theme's values.
            if (m_bTracksFadedOut) StartFadeIn();
            t->Stop();
            m_pPlayingTheme = t2;
            t2->SetPlaying(true);
            // Lets the new theme's position count from its own beginning: entered after 22.5
            // seconds of parts, it starts at 22.5 and not at 0.
            if (m_fPosOffset != 0.0f) {
                t2->SetCumulPos(m_fPosOffset);
                m_fPosOffset = 0.0f;
            }
        }
    }
    m_lstPartInfo.RemoveAt(pOldest);
    m_bImminent = 0;
    // The removed entry may have been the last to name an orphan. That orphan can be t itself, so
    // nothing may use t after this call.
    ReapOrphans();
}

// ---- Track fades

const _tdstBlockResourceMem* CThemeChannel::MultiTrackPart() const {
    // Null for any other kind of part, which turns the track fades into no-ops.
    const _tdstBlockResourceMem* r = pRes(m_pNextPart);
    return r && r->ulKind == SND_E_RES_MULTITRACK ? r : nullptr;
}

// The theme whose fades and mask apply: the current one (the one changed to), else the one heard.
const _tdstBlockResourceMem* CThemeChannel::FadeTheme() const {
    const CTheme* t = m_pCurrentTheme ? m_pCurrentTheme : m_pPlayingTheme;
    return t ? t->GetResource() : nullptr;
}

// The time left to the part's end in what the voice pulls: a fade started now acts on what is
// pulled now, heard one latency after the position the voice reports, so that the fade ends where
// the change is heard.
SndReal CThemeChannel::Remaining() const {
    const float fLength = SND_fn_fGetLengthSnd(hRes(m_pNextPart));
    const float fPos = SND_fn_fGetPosTransitionSnd(m_hVoice);
    // A position or length that is unknown, or a voice that has ended, counts as no time left.
    if (fPos == -1.0f || fPos == -2.0f || fLength == -1.0f) return 0;
    // With a length of 30, a position of 20 and a latency of 0.5 seconds, 9.5 remain.
    const SndReal r = SND_fn_rConvertFloatTimeToRealTime(fLength) - SND_fn_rConvertFloatTimeToRealTime(fPos) -
                      SND_fn_rConvertFloatTimeToRealTime(SND_fn_fGetLatencyTransitionSnd(m_hVoice));
    return r > 0 ? r : 0;
}

void CThemeChannel::FadeMaskedTracks(SndReal rDuration) {
    const _tdstBlockResourceMem* pPart = MultiTrackPart();
    const _tdstBlockResourceMem* pTheme = FadeTheme();
    if (!pPart || !pTheme) return;
    const SND_tdstSxdLink& l = SND_Sxd();
    // The multitrack functions are optional links; without them there are no tracks and the loop
    // does nothing.
    const uint32_t n = l.pfnGetMultiTrackNbTracks ? l.pfnGetMultiTrackNbTracks(pPart) : 0;
    const uint32_t ulChannel = l.pfnGetMultiTrackChannel ? l.pfnGetMultiTrackChannel(pPart) : 0;
    const uint32_t ulMask = pTheme->aulKindWords[SND_C_THMW_TRACK_MASK];
    const int32_t eCurve = static_cast<int32_t>(pTheme->aulKindWords[SND_C_THMW_FADE_OUT_CURVE]);
    // The mask has 32 bits, so the bound also keeps the shift valid. A mask of 5 fades tracks 0
    // and 2.
    for (uint32_t i = 0; i < n && i < 32; ++i)
        if (ulMask & (1u << i)) SND_fn_vStartIndexFadeSnd(SND_C_VOLUME_MIN_DB, rDuration, eCurve, static_cast<int32_t>(i), ulChannel);
    // Tells EffectiveTransition to bring the tracks back when the change is heard.
    m_bTracksFadedOut = 1;
}

void CThemeChannel::StartFadeOut() {
    if (!MultiTrackPart() || !FadeTheme()) return;
    const _tdstBlockResourceMem* pTheme = FadeTheme();
    const SndReal rFadeOut = static_cast<SndReal>(pTheme->aulKindWords[SND_C_THMW_FADE_OUT_DURATION]);
    if (pTheme->aulKindWords[SND_C_THMW_FADE_OUT_AT_ONCE]) {
        FadeMaskedTracks(rFadeOut);
        return;
    }
    const SndReal rRemaining = Remaining();
    // With 9.5 seconds left and a fade of 2, SynchroTheme starts it later. With 1 second left
    // there is no room for the full fade: if a part is announced, the fade waits for the one after
    // it, otherwise it is shortened to that second.
    if (rRemaining > rFadeOut) {
        m_bFadeOutPending = 1;
    } else if (!m_lstPartInfo.IsEmpty()) {
        m_bFadeOutPending = 1;
        // Holds SynchroTheme back until TransitToNextPart has announced the next part.
        m_bWaitNextPart = 1;
    } else {
        FadeMaskedTracks(rRemaining);
    }
}

void CThemeChannel::StartFadeIn() {
    const _tdstBlockResourceMem* pPart = MultiTrackPart();
    const _tdstBlockResourceMem* pTheme = FadeTheme();
    if (!pPart || !pTheme) return;
    const SND_tdstSxdLink& l = SND_Sxd();
    const uint32_t n = l.pfnGetMultiTrackNbTracks ? l.pfnGetMultiTrackNbTracks(pPart) : 0;
    const uint32_t ulChannel = l.pfnGetMultiTrackChannel ? l.pfnGetMultiTrackChannel(pPart) : 0;
    const uint32_t ulMask = pTheme->aulKindWords[SND_C_THMW_TRACK_MASK];
    const SndReal rFadeIn = static_cast<SndReal>(pTheme->aulKindWords[SND_C_THMW_FADE_IN_DURATION]);
    const int32_t eCurve = static_cast<int32_t>(pTheme->aulKindWords[SND_C_THMW_FADE_IN_CURVE]);
    for (uint32_t i = 0; i < n && i < 32; ++i)
        SND_fn_vStartIndexFadeSnd(0, ulMask & (1u << i) ? rFadeIn : 0, eCurve, static_cast<int32_t>(i), ulChannel);
    m_bTracksFadedOut = 0;
}

void CThemeChannel::SynchroTheme() {
    ReapOrphans();
    if (!m_bFadeOutPending || m_bWaitNextPart) return;
    const _tdstBlockResourceMem* pTheme = FadeTheme();
    if (!pTheme) return;
    const SndReal rRemaining = Remaining();
    // Too early: asked again at each update until the time left no longer exceeds the fade's
    // duration.
    if (rRemaining > static_cast<SndReal>(pTheme->aulKindWords[SND_C_THMW_FADE_OUT_DURATION])) return;
    // The time left is used and not the configured duration, so a fade of 2 seconds noticed at 1.9
    // still ends with the part.
    FadeMaskedTracks(rRemaining);
    m_bFadeOutPending = 0;
}

// ---- Request operations

void CThemeChannel::Stop(CTheme* pTheme) {
    if (m_hVoice != 0 && m_hVoice != -1) SND_fn_vStopTransitionSnd(m_hVoice);
    m_hVoice = -1;
    m_pPlayingTheme = nullptr;
    // The themes share the voice, so stopping one request ends the current and the waiting theme
    // alike.
    for (CTheme* t : {m_pCurrentTheme, m_pNextTheme})
        if (t) {
            t->Stop();
            Finish(t);
        }
    m_pCurrentTheme = m_pNextTheme = nullptr;
    // Emptied before Drop, which then destroys the theme instead of keeping it as an orphan.
    m_lstPartInfo.RemoveAll();
    if (IsFinished(pTheme)) {
        pTheme->Stop();
        Drop(pTheme);
    }
    m_eState = E_ENDED;
    ReapOrphans();
}

bool CThemeChannel::UsesResource(uint32_t ulId) const {
    const auto uses = [ulId](const CTheme* t) {
        const _tdstBlockResourceMem* r = t ? t->GetResource() : nullptr;
        if (!r) return false;
        if (r->ulId == ulId) return true;
        const _tdstBlockResourceMem* pOutro = SND_fn_hGetThemeOutro(r).GetNativePtr();
        if (pOutro && pOutro->ulId == ulId) return true;
        // The whole part table is searched, not the playlist, so an entry skipped when the
        // playlist was made still counts as used.
        for (uint32_t i = 0; i < SND_fn_ulGetThemeEntryCount(r); ++i) {
            const _tdstBlockResourceMem* pPart = SND_fn_hGetThemeEntry(r, i).GetNativePtr();
            if (pPart && pPart->ulId == ulId) return true;
        }
        return false;
    };
    if (uses(m_pCurrentTheme) || uses(m_pNextTheme) || uses(m_pPlayingTheme)) return true;
    // A finished theme may still be heard, so its resources are in use as well.
    for (auto* p = m_lstFinishedThemes.GetHeadNode(); p; p = p->pNext)
        if (uses(p->data)) return true;
    return false;
}

// The themes are stopped but, orphans aside, not deleted: each waits in the finished list until
// its own request drops it.
void CThemeChannel::StopAll() {
    if (m_hVoice != -1) SND_fn_vStopTransitionSnd(m_hVoice);
    m_hVoice = -1;
    for (CTheme* t : {m_pCurrentTheme, m_pNextTheme}) Finish(t);
    m_pCurrentTheme = m_pNextTheme = m_pPlayingTheme = nullptr;
    for (auto* p = m_lstFinishedThemes.GetHeadNode(); p; p = p->pNext) p->data->Stop();
    m_lstPartInfo.RemoveAll();
    m_eState = E_ENDED;
    ReapOrphans();
}

void CThemeChannel::Pause() {
    if (m_hVoice != -1) SND_fn_vPauseTransitionSnd(m_hVoice);
}

void CThemeChannel::Resume() {
    if (m_hVoice != -1) SND_fn_vResumeTransitionSnd(m_hVoice);
}

bool CThemeChannel::IsThemePlaying(CTheme* t, const CWaveMarkerParams& stMarkers) {
    if (!t) return false;
    // A key of -1 asks for no markers.
    if (stMarkers.lKey != -1) t->GetWaveMarkerOccurenceList(m_hVoice, stMarkers);
    // A theme that waits its turn counts as playing, and so does a replaced one that is still
    // heard.
    if (!IsFinished(t) || t->IsPlaying()) return true;
    RemoveFirstPartInfo(t);
    Drop(t);
    return false;
}

bool CThemeChannel::SetParam(CTheme* t, _SoundParam* sp, const _MultiLayerParam*, const ZORVFXCHAININFO& oChain) {
    // False tells the caller that the theme is over and that its pointer is no longer valid.
    if (IsFinished(t) && !t->IsPlaying()) {
        RemoveFirstPartInfo(t);
        Drop(t);
        return false;
    }
    // The voice takes its parameters from the theme being heard; the others are kept without
    // touching it.
    if (t != m_pPlayingTheme) return true;
    if (m_hVoice != -1 && SND_fn_bSetParamTransitionSnd(m_hVoice, sp, oChain)) return true;
    // The voice has ended: every theme of the channel ends with it (a queued one could never be
    // heard), and no announced part will be taken over any more.
    m_hVoice = -1;
    // This empties the announced parts, so the Drop that follows destroys the theme directly.
    StopAll();
    Drop(t);
    return false;
}

float CThemeChannel::GetPosTheme(const CTheme* t) const {
    // A theme that is not being heard reports its stored position, which is -2.0 once it has
    // ended.
    if (t != m_pPlayingTheme || !t) return t ? t->GetPos() : -1.0f;
    if (m_hVoice == -1) return -1.0f;
    float fPos = SND_fn_fGetPosTransitionSnd(m_hVoice);
    const float fLength = SND_fn_fGetLengthSnd(hRes(m_pCurrentPart));
    // Until EffectiveTransition has added the part's length, the voice may run past its end: 12.3
    // in a part of 12 seconds counts as 12.
    if (m_pCurrentPart && fLength < fPos) fPos = fLength;
    // The theme's own position holds the parts before this one: 12 seconds into a part that
    // follows 22.5 gives 34.5.
    return fPos + t->GetPos();
}

bool CThemeChannel::GetWaveMarkerOccurenceList(const CWaveMarkerParams& stMarkers) const {
    return SND_fn_vGetWaveMarkerOccurenceListSnd(m_hVoice, stMarkers);
}

// ---- Notifications

void CThemeChannel::PushResourceNotification(const _tdstBlockResourceMem* pstTheme) {
    // A theme without the notification flag is silent, and so is a null one.
    if (!pstTheme || !pstTheme->aulKindWords[SND_C_THMW_NOTIFY]) return;
    CMultipleDataSubject<_SND_tdstResourcePlayInfoOccurence>* pSubject = SND_tdResourcePlaySubjects::Find(m_stParam.pObjectType);
    if (!pSubject) {
        SND_fn_vDisplayErrorEx(8, "Notifying resource found but no Resource Notification callback defined.");
        return;
    }
    // The closing -1 marks a theme's own notification; a part's carries the id of its theme there.
    pSubject->Push({pstTheme->ulId, m_stParam.pObject, m_stParam.ulEventId, m_stParam.lRequestId,
                    pstTheme->aulKindWords[SND_C_THMW_NOTIFY_ID], -1});
}

void CThemeChannel::PushResourceNotification(const _tdstBlockResourceMem* pstTheme, const _tdstBlockResourceMem* pstPart) {
    // Kinds other than sample and multitrack are left out before their kind words are read as
    // notification words.
    if (!pstTheme || !pstPart || (pstPart->ulKind != SND_E_RES_SAMPLE && pstPart->ulKind != SND_E_RES_MULTITRACK)) return;
    if (!pstPart->aulKindWords[SND_C_RESW_NOTIFY]) return;
    CMultipleDataSubject<_SND_tdstResourcePlayInfoOccurence>* pSubject = SND_tdResourcePlaySubjects::Find(m_stParam.pObjectType);
    if (!pSubject) {
        SND_fn_vDisplayErrorEx(8, "Notifying resource found but no Resource Notification callback defined.");
        return;
    }
    pSubject->Push({pstPart->ulId, m_stParam.pObject, m_stParam.ulEventId, m_stParam.lRequestId,
                    pstPart->aulKindWords[SND_C_RESW_NOTIFY_ID], static_cast<int32_t>(pstTheme->ulId)});
}
