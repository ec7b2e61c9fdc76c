/*
 * Fills one request from successive children and works out from frame counts when each change
 * reaches the listener. GetDataSample measures the latency if a start is pending, then loops over
 * the child; OnChildStatus reads each answer and calls the owner, who may swap the child in the
 * middle of the loop. Only after the loop do CountHeard and CountFade move the counters by the
 * whole pull. The two latencies at the top are shared by all transitions, and the callbacks run
 * inside the pull.
 */
#include "sound/engine/mixing/sndtransition.h"

#include "sound/engine/data/sndreal.h"
#include "sound/engine/mixing/sndmanager.h"

namespace {

float s_fRendererLatency = 0.25f;
float s_fPullLatency = -1.0f;  // tool lock

bool IsEndApproaching(int32_t lStatus) {
    return lStatus == SND_C_TOOL_END_APPROACHING || lStatus == SND_C_TOOL_SILENT_END_APPROACHING;
}
bool IsEndOfData(int32_t lStatus) { return lStatus == SND_C_TOOL_END_OF_DATA || lStatus == SND_C_TOOL_SILENT_END; }

}  // namespace

float SND_fn_fGetRendererLatency() {
    if (s_fPullLatency >= 0) return s_fPullLatency;
    return SndManager::HasRenderer() ? SndManager::GetRendererLatency() : s_fRendererLatency;
}
void SND_fn_vSetRendererLatency(float fSeconds) { s_fRendererLatency = fSeconds < 0 ? 0 : fSeconds; }
// Not clamped like the setter above, since a negative value is what switches the pull latency off.
void SND_fn_vSetPullLatency(float fSeconds) { s_fPullLatency = fSeconds; }
bool SND_fn_bIsPullLatencySet() { return s_fPullLatency >= 0; }

TTransition::TTransition() = default;

int32_t TTransition::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    const int32_t lOk = CTool::SetOutputFormat(stFormat);
    if (lOk) m_ulFrameSize = 2 * stFormat.ulChannels;
    return lOk;
}

int32_t TTransition::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const { return stFormat == m_stFormat; }

// The latency becomes 16.16 and is multiplied by the plain integer rate, which gives whole frames:
// 0.25 s is 16384, and at 32000 Hz that makes 8000 frames.
int32_t TTransition::LatencyFrames() const {
    if (m_bLoopMode) return 0;
    const SndReal rLatency = static_cast<SndReal>(SND_fn_fGetRendererLatency() * 65536.0f);
    return SND_fn_rMulRealRealSnd(rLatency, static_cast<SndReal>(m_stFormat.ulFrequency));
}

int32_t TTransition::AddChild(CTool* pChild) {
    if (!pChild) return -1;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    if (stFormat.ulDataType != SND_C_TOOL_DATA_S16 || stFormat.ulChannels != m_stFormat.ulChannels ||
        stFormat.ulFrequency != m_stFormat.ulFrequency)
        return -1;
    // The wait is measured when the child is first pulled, at the latency of what pulls it then.
    m_bStartLatencyPending = true;
    // A replacement leaves the count at 1.
    if (!m_pChild) ++m_ulNbChildren;
    m_pChild = pChild;
    return 0;
}

int32_t TTransition::RemoveChild(int32_t) {
    if (!m_pChild) return 0;
    m_pChild = nullptr;
    --m_ulNbChildren;
    return 1;
}

void TTransition::Reset() { RemoveChild(0); }

int32_t TTransition::HeardLatencyFrames() const {
    if (m_bLoopMode) return 0;
    // The pull latency may be switched off again once the pull is over, so the value saved by the
    // last pull stands in for it here.
    const float f = m_bPulledByMix ? SND_fn_fGetRendererLatency() : m_fPullLatency;
    return SND_fn_rMulRealRealSnd(static_cast<SndReal>(f * 65536.0f), static_cast<SndReal>(m_stFormat.ulFrequency));
}

// Example at 32000 Hz: position 16000 counted with a latency of 8000, while the latency now is
// 4800, gives 19200 frames, or 0.6 s. During the start's wait the frames pulled so far take the
// place of the first two terms, and negative results become 0.
float TTransition::GetPos() const {
    if (m_bLoopMode) return -1.0f;
    if (m_lState == SND_C_TOOL_STATE_FINISHED) return -2.0f;
    if (!m_stFormat.ulFrequency) return 0.0f;
    int32_t lHeard = 0;
    if (!m_bStartCountdownActive)
        lHeard = m_lPosition + m_lCountedLatency - HeardLatencyFrames();
    else if (!m_bStartLatencyPending)
        lHeard = m_lStartPulled - HeardLatencyFrames();
    return static_cast<float>(lHeard > 0 ? lHeard : 0) / static_cast<float>(m_stFormat.ulFrequency);
}

void TTransition::StartFade(SndReal rDuration, _SND_tdeFadeType, SndReal) {
    m_bFadeRunning = true;
    m_lFadeElapsed = 0;
    // A duration of 2.0 (131072 in 16.16) at 32000 Hz gives 64000 frames.
    m_lFadeLength = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ulFrequency), rDuration);
}

void TTransition::Raise(int32_t lWhich) const {
    const Callback& stCallback = m_astCallbacks[lWhich];
    if (stCallback.pfn) stCallback.pfn(stCallback.pv);
}

void TTransition::OnChildStatus(int32_t& lStatus, uint32_t ulAt) {
    if (IsEndApproaching(lStatus)) {
        if (m_bLoopMode) m_bTransitionPending = false;
        // While the previous change is still unheard, the warning is held back and the status
        // turned into plain data; CountHeard raises it after the audible callback.
        if (m_bTransitionPending) {
            m_bImminentDeferred = true;
            lStatus = SND_C_TOOL_DATA;
        } else {
            Raise(E_IMMINENT);
            m_bImminentSignalled = true;
        }
    } else if (IsEndOfData(lStatus)) {
        // A child that ended without an early warning still gets its imminent callback before the
        // effective one.
        if (!m_bImminentSignalled) Raise(E_IMMINENT);
        m_bImminentSignalled = false;
        // The owner attaches the next child here.
        Raise(E_EFFECTIVE);
        m_bTransitionPending = true;
        // Heard one latency after the frame it happened at: the whole pull is counted off below.
        m_lChangeLatency = LatencyFrames();
        // Example: the child ends at frame 200 of a 512-frame pull with a latency of 8000. The
        // countdown starts at 8200, CountHeard takes 512 off, and the remaining 7688 plus the 312
        // frames after the end make 8000.
        m_lLatencyCountdown = m_lChangeLatency + static_cast<int32_t>(ulAt);
    } else if (lStatus == SND_C_TOOL_FINISHED) {
        m_bChildDone = true;
        // With a change still unheard the tool keeps playing; CountHeard finishes it when that
        // change is heard.
        if (!m_bTransitionPending) m_lState = SND_C_TOOL_STATE_FINISHED;
    }
}

void TTransition::CountHeard(uint32_t ulDelivered, uint32_t ulRequested) {
    if (m_bStartCountdownActive) {
        // Without a child nothing is delivered, yet what is pulled is heard (as silence).
        const int32_t lPulled = static_cast<int32_t>(m_pChild ? ulDelivered : ulRequested);
        m_lStartCountdown -= lPulled;
        m_lStartPulled += lPulled;
        if (m_lStartCountdown <= 0) {
            // The overshoot is already heard: 100 frames left and 512 pulled start the position at
            // 412.
            m_lPosition = -m_lStartCountdown;
            m_bStartCountdownActive = false;
        }
    } else if (m_bTransitionPending) {
        // The wait runs on requested frames, so it also elapses when the children deliver less.
        // Until it ends the position still belongs to the old part.
        m_lLatencyCountdown -= static_cast<int32_t>(ulRequested);
        if (m_lLatencyCountdown > 0) {
            m_lPosition += static_cast<int32_t>(ulRequested);
            return;
        }
        Raise(E_AUDIBLE);
        if (m_bImminentDeferred) {
            m_bImminentDeferred = false;
            Raise(E_IMMINENT);
            m_bImminentSignalled = true;
        }
        // Tested after the callbacks, so a child attached in one of them counts.
        if (m_bChildDone || !m_pChild) m_lState = SND_C_TOOL_STATE_FINISHED;
        m_bTransitionPending = false;
        m_lPosition = -m_lLatencyCountdown;
        m_lCountedLatency = m_lChangeLatency;
    } else {
        m_lPosition += static_cast<int32_t>(ulDelivered);
    }
}

void TTransition::CountFade(uint32_t ulRequested) {
    if (!m_bFadeRunning) return;
    m_lFadeElapsed += static_cast<int32_t>(ulRequested);
    // Without a child the fade ends at this pull, whatever its length.
    if (m_lFadeElapsed < m_lFadeLength && m_pChild) return;
    Raise(E_END_OF_FADE);
    m_bFadeRunning = false;
    m_bTransitionPending = false;
    // From here the tool behaves as at a first start: children are pulled again, and the next pull
    // measures a new wait.
    m_bChildDone = false;
    m_lPosition = 0;
    m_bStartLatencyPending = true;
    m_bStartCountdownActive = true;
}

int32_t TTransition::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_FINISHED;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    const uint32_t ulRequested = pstRequest->ulCount;
    uint8_t* pucOut = static_cast<uint8_t*>(pstRequest->pvBuffer);
    uint32_t ulDelivered = 0;
    m_bPulledByMix = !SND_fn_bIsPullLatencySet();
    m_fPullLatency = SND_fn_fGetRendererLatency();
    if (m_bStartLatencyPending) {
        // A handover also sets the pending flag through AddChild, but once the start's wait is
        // over its counters must stay as they are, so only the flag is cleared.
        if (m_bStartCountdownActive) {
            m_lStartCountdown = m_lCountedLatency = LatencyFrames();
            m_lStartPulled = 0;
        }
        m_bStartLatencyPending = false;
    }
    // A child that ends with nothing delivered, twice running, would spin here for ever.
    int32_t lEmptyEnds = 0;
    while (ulDelivered < ulRequested && !m_bChildDone && m_pChild && lEmptyEnds < 2) {
        _SND_tdstToolBufferSample stPart = {ulRequested - ulDelivered, pucOut + ulDelivered * m_ulFrameSize};
        uint32_t ulGot = 0;
        lStatus = m_pChild->GetDataSample(&stPart, &ulGot, this);
        // Keeps the write offset inside the buffer and the remaining count from wrapping below
        // zero.
        if (ulGot > stPart.ulCount) ulGot = stPart.ulCount;
        const bool bEnd = IsEndOfData(lStatus);
        lEmptyEnds = bEnd && ulGot == 0 ? lEmptyEnds + 1 : 0;
        OnChildStatus(lStatus, ulDelivered + ulGot);
        ulDelivered += ulGot;
        if (lStatus == SND_C_TOOL_ERROR || lStatus == SND_C_TOOL_NOT_READY) break;
        // A child that gives nothing without ending is asked again at the next pull.
        if (ulGot == 0 && !bEnd) break;
    }
    // The fade is counted second so that its reset of the position to 0 stands.
    CountHeard(ulDelivered, ulRequested);
    CountFade(ulRequested);
    // The caller sees neither the end of one child nor the wait for the last change as the end of
    // the tool.
    if (lStatus == SND_C_TOOL_FINISHED && m_bTransitionPending)
        lStatus = SND_C_TOOL_NOT_READY;
    else if (lStatus == SND_C_TOOL_END_OF_DATA && m_pChild)
        lStatus = SND_C_TOOL_DATA;
    *pulCount = lStatus == SND_C_TOOL_NOT_READY ? 0 : ulDelivered;
    return lStatus;
}

int32_t Create_TTransition(TTransition** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TTransition>(ppOut, stFormat);
}

void Destroy_TTransition(TTransition** ppTool) { SND_fn_vDestroyTool(ppTool); }
