/*
 * Moves a music theme from part to part beneath one fixed transition tool per output. CreatePath
 * builds the first part's path and hangs its tools under the transition tools, whose callbacks
 * then drive the rest: the near-end callback builds the next path, the end-of-data callback swaps
 * it in output by output, and the audible callback reports the change once the outputs have been
 * heard. Outputs arrive separately, so m_pbTransited and m_ulHeard count them, and the old path
 * lives until the last one has let go of it. Parameters, formats and effects are kept per output
 * so that later parts can be built with them.
 */
#include "sound/engine/mixing/sndthemepath.h"

#include <new>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"

namespace {

// Value-initialises each element, so pointers start null, flags false and indices 0; cleanup after
// a partial CreatePath relies on this. Returns null when the allocation fails.
template <typename T>
T* AllocArray(uint32_t n) {
    T* p = static_cast<T*>(ZorvExt::Memory::Alloc(n * static_cast<uint32_t>(sizeof(T)), alignof(T)));
    if (p)
        for (uint32_t i = 0; i < n; ++i) new (p + i) T();
    return p;
}

// n must be the count given to AllocArray, since the destructors run by hand here. A null array is
// skipped, so arrays that were not allocated can be passed.
template <typename T>
void FreeArray(T*& p, uint32_t n) {
    if (!p) return;
    for (uint32_t i = 0; i < n; ++i) p[i].~T();
    ZorvExt::Memory::Free(p);
    p = nullptr;
}

}  // namespace

// Also runs after a CreatePath that stopped halfway, hence the test of m_ppTransitions inside the
// loop. The transition tools go before the array that holds them.
ThemePath::~ThemePath() {
    Destroy_Path(&m_pCurrentPath);
    Destroy_Path(&m_pNextPath);
    for (uint32_t i = 0; m_ppTransitions && i < m_ulNbOutputs; ++i) Destroy_TTransition(&m_ppTransitions[i]);
    FreeArray(m_ppTransitions, m_ulNbOutputs);
    FreeArray(m_pstRecords, m_ulNbOutputs);
    FreeArray(m_plChildIndex, m_ulNbOutputs);
    FreeArray(m_pstParams, m_ulNbOutputs);
    FreeArray(m_pstFormats, m_ulNbOutputs);
    FreeArray(m_pbTransited, m_ulNbOutputs);
    FreeArray(m_poFx, m_ulNbOutputs);
}

// Passes the whole stored arrays, one entry per output, so formats, parameters and effects must be
// filled in before the first call. A resource that reports no source format is tried with a zeroed
// one, leaving the decision to Create_OneShotPath.
OneShotPath* ThemePath::BuildPartPath(const SND_tdhToolResource& hPart) const {
    _SND_tdstToolSourceFormat stSource = {};
    if (!SndManager::GetResourceToolSourceFormat(hPart.GetNativePtr(), &stSource)) stSource = {};
    OneShotPath* pPath = nullptr;
    if (Create_OneShotPath(&pPath, stSource, m_pstFormats, hPart, m_pstParams, m_poFx) != 0) return nullptr;
    return pPath;
}

// Keeps the child index because Detach needs it to remove the same tool later. An index of -1
// means the tool was refused; CreatePath and SetNextTransition test for it.
void ThemePath::Attach(uint32_t ulOutput, OneShotPath* pPath) {
    m_plChildIndex[ulOutput] = m_ppTransitions[ulOutput]->AddChild(pPath->GetLastTool(ulOutput));
}

void ThemePath::Detach(uint32_t ulOutput) { m_ppTransitions[ulOutput]->RemoveChild(m_plChildIndex[ulOutput]); }

// Only the first part gets a path here; hSecond is just remembered until the near-end callback
// builds it. Zero outputs, null formats or a null first part are refused before anything is
// allocated.
bool ThemePath::CreatePath(const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hFirst,
                           const SND_tdhToolResource& hSecond, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    const uint32_t n = m_ulNbOutputs;
    if (!n || !pstFormats || hFirst.IsNull()) return false;
    m_hCurrent = hFirst;
    m_hResource = hFirst;
    m_hNext = hSecond;
    m_ppTransitions = AllocArray<TTransition*>(n);
    m_pstRecords = AllocArray<CallbackRecord>(n);
    m_plChildIndex = AllocArray<int32_t>(n);
    m_pstParams = AllocArray<_SoundParam>(n);
    m_pstFormats = AllocArray<_SND_tdstToolFormat>(n);
    m_pbTransited = AllocArray<bool>(n);
    m_poFx = AllocArray<ZORVFXCHAININFO>(n);
    if (!m_ppTransitions || !m_pstRecords || !m_plChildIndex || !m_pstParams || !m_pstFormats || !m_pbTransited || !m_poFx)
        return false;
    // Every output's format, parameters and effects are stored before any path is built, because
    // BuildPartPath hands over the full arrays. A refusal here returns with the arrays still
    // allocated, and the destructor releases them.
    for (uint32_t i = 0; i < n; ++i) {
        if (!IsFormatValid(pstFormats[i])) return false;
        m_pstFormats[i] = pstFormats[i];
        if (pstParams) m_pstParams[i] = pstParams[i];
        if (pstFx && !m_poFx[i].CopyFrom(pstFx[i])) return false;
    }
    SetOutputFormat(pstFormats[0]);
    m_pCurrentPath = BuildPartPath(hFirst);
    bool bOk = m_pCurrentPath != nullptr;
    for (uint32_t i = 0; bOk && i < n; ++i) {
        bOk = Create_TTransition(&m_ppTransitions[i], m_pstFormats[i]) == 0;
        if (!bOk) break;
        // The record tells a static callback which output called and on which theme; the tool
        // keeps its address, so m_pstRecords must stay in place while the tools live. The audible
        // callback only counts calls and therefore gets the theme itself.
        m_pstRecords[i] = {i, this};
        TTransition* p = m_ppTransitions[i];
        p->SetImminentEndOfStreamingCallback(ImminentTransitionCallback, &m_pstRecords[i]);
        p->SetEffectiveTransitionCallback(EffectiveTransitionCallback, &m_pstRecords[i]);
        p->SetEndOfFadeCallback(EndOfFadeCallback, &m_pstRecords[i]);
        p->SetAudibleTransitionCallback(AudibleTransitionCallback, this);
        Attach(i, m_pCurrentPath);
        bOk = m_plChildIndex[i] != -1;
        if (bOk) {
            // Passing the stored entry's own address skips the copy and only pushes the values to
            // the new path.
            SetPublicSndParam(&m_pstParams[i], i);
            SetUserEffectParams(m_poFx[i], i);
        }
    }
    if (!bOk) {
        // The transition tools go first, as they may still hold tools of the part path as
        // children.
        for (uint32_t i = 0; i < n; ++i) Destroy_TTransition(&m_ppTransitions[i]);
        Destroy_Path(&m_pCurrentPath);
    }
    return bOk;
}

bool ThemePath::SetNextTransition(const SND_tdhToolResource& hPart) {
    // Past the near-end point the callback that builds paths has already run, so a first next part
    // is built here. If a next part is set, the new one goes to m_hQueued and replaces whatever
    // was queued.
    if (m_bImminentPassed) {
        if (m_hNext.IsNull()) {
            m_hNext = hPart;
            if (!m_pNextPath) m_pNextPath = BuildPartPath(m_hNext);
        } else {
            m_hQueued = hPart;
        }
        return true;
    }
    // Before the near-end point nothing is built yet, so a later call simply replaces the earlier
    // choice.
    if (!m_hCurrent.IsNull()) {
        m_hNext = hPart;
        return true;
    }
    // The theme had ended: the part starts it again on every output.
    OneShotPath* pPath = BuildPartPath(hPart);
    if (!pPath) return false;
    uint32_t ulAttached = 0;
    for (; ulAttached < m_ulNbOutputs; ++ulAttached) {
        Attach(ulAttached, pPath);
        if (m_plChildIndex[ulAttached] == -1) break;
    }
    // The output that failed holds no child, so only those before it are detached: with a failure
    // at output 1, just output 0.
    if (ulAttached < m_ulNbOutputs) {
        // No output may keep a tool of the path deleted here.
        for (uint32_t i = 0; i < ulAttached; ++i) Detach(i);
        Destroy_Path(&pPath);
        return false;
    }
    m_pCurrentPath = pPath;
    m_hCurrent = hPart;
    m_hResource = hPart;
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) RefreshPublicParam(i);
    return true;
}

// Pushes one output's stored values to the current part's path; does nothing once the theme has
// ended. Occlusion and obstruction are taken from output 0's record whichever output is refreshed.
void ThemePath::RefreshPublicParam(uint32_t ulOutput) {
    if (!m_pCurrentPath || ulOutput >= m_ulNbOutputs) return;
    m_pCurrentPath->SetPublicSndParam(&m_pstParams[ulOutput], ulOutput);
    m_pCurrentPath->SetUserEffectParams(m_poFx[ulOutput], ulOutput);
    m_pCurrentPath->SetOccObstParams(&m_pstParams[0].stOccObst);
}

uint32_t ThemePath::CountTransited() const {
    uint32_t ul = 0;
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) ul += m_pbTransited[i] ? 1 : 0;
    return ul;
}

// Called per output. With two outputs the first call builds the next path and queues the notice;
// the second finds both done. m_bTransitionInProgress is raised even when no next part is known,
// so one given before the data ends can still follow.
void ThemePath::ImminentTransitionCallback(void* pvRecord) {
    ThemePath* pThis = pvRecord ? static_cast<CallbackRecord*>(pvRecord)->pPath : nullptr;
    if (!pThis) return;
    if (!pThis->m_hNext.IsNull() && !pThis->m_pNextPath) pThis->m_pNextPath = pThis->BuildPartPath(pThis->m_hNext);
    if (s_pfnImminent && !pThis->m_bImminentPassed && !pThis->m_bTransitionInProgress) {
        pThis->m_bTransitionInProgress = true;
        SND_fn_vAddCallBack(s_pfnImminent, pThis->m_pvCallbackParameter);
    }
    pThis->m_bImminentPassed = true;
}

void ThemePath::EffectiveTransitionCallback(void* pvRecord) {
    const CallbackRecord* pstRecord = static_cast<const CallbackRecord*>(pvRecord);
    if (pstRecord && pstRecord->pPath) pstRecord->pPath->OnEffective(pstRecord->ulOutput);
}

// Runs for each output as its data ends. ulTransited counts the outputs that moved before this
// one: with two outputs the first call sees 0 and shifts the part handles, the second sees 1 and,
// as 1 + 1 equals 2, retires the old path. A single output does both in one call.
void ThemePath::OnEffective(uint32_t i) {
    const uint32_t ulTransited = CountTransited();
    if (!m_hNext.IsNull() && m_bTransitionInProgress) {
        Detach(i);
        if (m_pNextPath) {
            if (m_pCurrentPath) {
                SND_tdstFadeInfo_ stFade = {};
                // Must be read while the old path still exists; the last output deletes it below.
                m_pCurrentPath->GetFadeInfos(&stFade);
                m_pNextPath->SetFadeInfos(&stFade);
                m_pNextPath->SetLastSurroundAngle(m_pCurrentPath->GetLastSurroundAngle());
            }
            if (ulTransited == 0) {
                m_hPrevious = m_hCurrent;
                m_hCurrent = m_hNext;
                m_hResource = m_hCurrent;
                m_hQueued = SND_tdhToolResource();
                m_bChangeNotHeard = true;
                m_ppTransitions[i]->Reset();
                Attach(i, m_pNextPath);
            }
            // Every output has now detached from the old path, so it can be deleted and the next
            // path takes its place. m_hNext is cleared only here because the outputs still to move
            // test it on entry.
            if (ulTransited + 1 == m_ulNbOutputs) {
                m_bTransitionInProgress = false;
                Destroy_Path(&m_pCurrentPath);
                m_pCurrentPath = m_pNextPath;
                m_pNextPath = nullptr;
                m_hNext = SND_tdhToolResource();
                if (m_ulNbOutputs > 1) {
                    m_ppTransitions[i]->Reset();
                    Attach(i, m_pCurrentPath);
                }
            } else {
                Attach(i, m_pNextPath);
            }
        } else {
            // The next part's path could not be built: this output goes silent.
            m_hPrevious = m_hCurrent;
            m_hCurrent = m_hNext;
            m_hResource = m_hCurrent;
            m_hNext = m_hQueued;
            m_hQueued = SND_tdhToolResource();
            m_bChangeNotHeard = true;
        }
        // A 3D multitrack refreshes from the moving output's own record; other parts use output
        // 0's.
        RefreshPublicParam(SndManager::IsMultiTrack3D(m_hCurrent.GetNativePtr()) ? i : 0);
    } else {
        // Nothing armed: the theme ends here.
        m_bTransitionInProgress = false;
        // The first output to end clears m_hCurrent, so without this test the second would
        // overwrite the previous part with null.
        if (!m_hCurrent.IsNull()) m_hPrevious = m_hCurrent;
        m_hNext = m_hCurrent = m_hQueued = m_hResource = SND_tdhToolResource();
        Detach(i);
        m_pbTransited[i] = true;
        if (CountTransited() == m_ulNbOutputs) Destroy_Path(&m_pCurrentPath);
    }
    m_pbTransited[i] = true;
    // Once all outputs have moved the flags start over, so the next change counts from 0 again.
    if (CountTransited() == m_ulNbOutputs)
        for (uint32_t k = 0; k < m_ulNbOutputs; ++k) m_pbTransited[k] = false;
    m_bImminentPassed = false;
}

void ThemePath::AudibleTransitionCallback(void* pvPath) {
    ThemePath* pThis = static_cast<ThemePath*>(pvPath);
    // With two outputs the first call counts to 1 and returns; the second reaches 2, resets the
    // count and queues the effective notice.
    if (!pThis || ++pThis->m_ulHeard < pThis->m_ulNbOutputs) return;
    pThis->m_ulHeard = 0;
    pThis->m_bChangeNotHeard = false;
    if (s_pfnEffective) SND_fn_vAddCallBack(s_pfnEffective, pThis->m_pvCallbackParameter);
}

void ThemePath::EndOfFadeCallback(void* pvRecord) {
    const CallbackRecord* pstRecord = static_cast<const CallbackRecord*>(pvRecord);
    if (pstRecord && pstRecord->pPath) pstRecord->pPath->OnEndOfFade();
}

// The first output whose fade ends clears the part handles and both paths for the whole theme.
void ThemePath::OnEndOfFade() {
    m_bImminentPassed = false;
    // Every output lets go of the part paths before they are deleted: the other outputs' fades
    // end later, and their transition tools would otherwise pull deleted tools.
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) Detach(i);
    Destroy_Path(&m_pCurrentPath);
    Destroy_Path(&m_pNextPath);
    m_hPrevious = m_hCurrent = m_hNext = m_hQueued = SND_tdhToolResource();
    const tdfnCallback pfn = m_pfnEndOfFade;
    void* const pv = m_pvEndOfFade;
    // Cleared before the call, so the other outputs' later fade ends do not call it again and a
    // fade started from inside the callback keeps its own. No member is touched after the call.
    m_pfnEndOfFade = nullptr;
    m_pvEndOfFade = nullptr;
    if (pfn) pfn(pv);
}

void ThemePath::Pause() const {
    if (m_pCurrentPath) m_pCurrentPath->Pause();
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) m_ppTransitions[i]->Pause();
}

void ThemePath::Resume() const {
    if (m_pCurrentPath) m_pCurrentPath->Resume();
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) m_ppTransitions[i]->Resume();
}

void ThemePath::SetPos(SndReal rSeconds) {
    if (m_pCurrentPath) m_pCurrentPath->SetPos(rSeconds);
}

// A new fade replaces the stored callback, so one still waiting is dropped. The part path gets no
// callback of its own, because the end is reported by the transition tools through
// EndOfFadeCallback.
void ThemePath::StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, tdfnCallback pfnEnd, void* pvEnd) {
    m_pfnEndOfFade = pfnEnd;
    m_pvEndOfFade = pvEnd;
    if (m_pCurrentPath) m_pCurrentPath->StartFade(rDuration, eCurve, rTarget, nullptr, nullptr);
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) m_ppTransitions[i]->StartFade(rDuration, eCurve, rTarget);
}

float ThemePath::GetPos() {
    float fPos = 0.0f;
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) {
        const float f = m_ppTransitions[i]->GetPos();
        if (f > fPos) fPos = f;
    }
    return fPos;
}

void ThemePath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const {
    rLeft = rRight = 0;
    if (m_pCurrentPath) m_pCurrentPath->GetFinalVolume(rLeft, rRight, ulOutput);
}

// Hands out the transition tool rather than the part's own last tool, so what is connected to the
// output stays the same when parts change.
CTool* ThemePath::GetLastTool(uint32_t ulOutput) const {
    return m_ppTransitions && ulOutput < m_ulNbOutputs ? m_ppTransitions[ulOutput] : nullptr;
}

// The stored copy is also what BuildPartPath gives to the parts that follow, so a change made now
// lasts beyond the current part.
void ThemePath::SetPublicSndParam(_SoundParam* pstParam, uint32_t ulOutput) {
    if (!pstParam || ulOutput >= m_ulNbOutputs) return;
    if (pstParam != &m_pstParams[ulOutput]) m_pstParams[ulOutput] = *pstParam;
    RefreshPublicParam(ulOutput);
}

void ThemePath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t ulOutput) {
    if (ulOutput >= m_ulNbOutputs) return;
    if (&oInfo != &m_poFx[ulOutput]) m_poFx[ulOutput].CopyFrom(oInfo);
    RefreshPublicParam(ulOutput);
}

// Reaches the next part too if its path is already built. Nothing is stored, so a path built later
// does not receive this call.
void ThemePath::SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    if (m_pCurrentPath) m_pCurrentPath->SetTrackVolume(a, b, c, d, e);
    if (m_pNextPath) m_pNextPath->SetTrackVolume(a, b, c, d, e);
}

void ThemePath::IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    if (m_pCurrentPath) m_pCurrentPath->IndexedFadeTrack(a, b, c, d, e);
    if (m_pNextPath) m_pNextPath->IndexedFadeTrack(a, b, c, d, e);
}

int32_t Create_ThemePath(ThemePath** ppOut, const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hFirst,
                         const SND_tdhToolResource& hSecond, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx,
                         uint32_t ulNbOutputs) {
    if (!ppOut || hFirst.IsNull()) return -1;
    ThemePath* pPath = ZorvExt::Memory::New<ThemePath>(ulNbOutputs);
    if (!pPath) return -1;
    // On failure the destructor frees whatever was built, and *ppOut is left unwritten.
    if (!pPath->CreatePath(pstFormats, hFirst, hSecond, pstParams, pstFx)) {
        Destroy_Path(&pPath);
        return -1;
    }
    *ppOut = pPath;
    return 0;
}
