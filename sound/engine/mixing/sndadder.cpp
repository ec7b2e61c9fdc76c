/*
 * Mixes the 16-bit blocks of several child tools into one block. Children sit in a doubly linked
 * list, and each change of that list picks the mixing procedure for its new length, which
 * GetDataSample then calls through a member pointer. The procedures fetch frames through
 * PullChild, which also folds the child's status into the adder's and feeds the smoothing state.
 * Ramps left by stopped children gather in a pending tail, added after the mix. SetOutputFormat
 * has to come before pulls and before SetSmoothEnds, since the channel count and frame size come
 * from it.
 */
#include "sound/engine/mixing/sndadder.h"

#include <cmath>
#include <cstring>

#include "sound/engine/data/sndmem.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamps a 32-bit sum to the 16-bit range, so that 40000 gives 32767 where a plain cast would wrap
// to a negative sample.
int16_t Saturate(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// Grows a buffer that only grows; false (buffer and size kept) when there is no room.
bool GrowBuffer(void** ppvBuffer, uint32_t* pulBytes, uint32_t ulBytes) {
    if (ulBytes <= *pulBytes) return true;
    // The new block is obtained before the old one is released, so a failure leaves the old one
    // usable. Nothing is copied over: after growth the former contents are gone, and callers have
    // to fill the buffer again.
    void* pv = ZorvExt::Memory::Alloc(ulBytes, 4);
    if (!pv) return false;
    ZorvExt::Memory::Free(*ppvBuffer);
    *ppvBuffer = pv;
    *pulBytes = ulBytes;
    return true;
}

}  // namespace

// Frees the records but not the tools they point to; the adder does not own its children.
TAdder::~TAdder() {
    while (m_pHead) {
        CHILDADDER_* pNext = m_pHead->pNext;
        ZorvExt::Memory::Free(m_pHead);
        m_pHead = pNext;
    }
    ZorvExt::Memory::Free(m_stScratch.pvBuffer);
    ZorvExt::Memory::Free(m_stAccumulator.pvBuffer);
    // The tail lies in the same block as the gains, so this frees both, and m_plTail must not be
    // freed by itself.
    ZorvExt::Memory::Free(m_plRamp);
}

// Puts the gains and the tail in one block: at 48000 Hz in stereo, 144 gains followed by 288 tail
// samples. A second call changes nothing and returns true. More than two channels are refused
// because a record keeps a last frame of two samples, and a rate too low for even one ramp frame
// is refused as well.
bool TAdder::SetSmoothEnds() {
    if (m_plRamp || !m_ulChannels || m_ulChannels > 2) return m_plRamp != nullptr;
    const uint32_t ulFrames = SND_fn_ulEndRampFrames(m_stFormat.ulFrequency);
    if (!ulFrames) return false;
    int32_t* pl = static_cast<int32_t*>(ZorvExt::Memory::Alloc((ulFrames + ulFrames * m_ulChannels) * sizeof(int32_t), 4));
    if (!pl) return false;
    for (uint32_t k = 0; k < ulFrames; ++k) pl[k] = SND_fn_lEndRampGain(k, ulFrames);
    std::memset(pl + ulFrames, 0, ulFrames * m_ulChannels * sizeof(int32_t));
    m_plRamp = pl;
    m_plTail = pl + ulFrames;
    m_ulRampFrames = ulFrames;
    m_ulTailFrames = 0;
    return true;
}

// Adds to the tail instead of replacing it, so children that stop close together share it. A last
// sample of 10000 under a gain of 16384 adds 5000. The length goes back to the full ramp, which
// relies on AddTail having zeroed the entries past the frames still pending.
void TAdder::StartTail(const int16_t* psLast) {
    for (uint32_t k = 0; k < m_ulRampFrames; ++k)
        for (uint32_t c = 0; c < m_ulChannels; ++c) m_plTail[k * m_ulChannels + c] += (psLast[c] * m_plRamp[k]) >> 15;
    m_ulTailFrames = m_ulRampFrames;
}

void TAdder::NoteChildPull(CHILDADDER_* pRecord, int32_t lChild, bool bMixed, const _SND_tdstToolBufferSample& stChild,
                           uint32_t ulGot, uint32_t ulRequest) {
    if (lChild == SND_C_TOOL_PAUSED) {
        // Only the first paused pull starts a ramp: bSounding is cleared just below, so a child
        // that stays paused does not add another one each pull. bFadeIn stays set until the child
        // delivers frames again.
        if (pRecord->bSounding) {
            StartTail(pRecord->asLast);
            pRecord->bFadeIn = 1;
        }
        pRecord->bSounding = 0;
        return;
    }
    // Requiring ulGot to be non-zero also protects the last-frame lookup at the end, which indexes
    // ulGot - 1.
    const bool bData = bMixed && ulGot && (lChild == SND_C_TOOL_DATA || lChild == SND_C_TOOL_END_APPROACHING ||
                                            lChild == SND_C_TOOL_END_OF_DATA || lChild == SND_C_TOOL_NOT_READY);
    if (!bData) {
        pRecord->bSounding = 0;
        return;
    }
    int16_t* ps = static_cast<int16_t*>(stChild.pvBuffer);
    // The rising gain is the complement of the falling ramp, 32768 minus its gain. It is applied
    // in place, before the mixing procedure reads these samples.
    if (pRecord->bFadeIn) {
        const uint32_t n = ulGot < m_ulRampFrames ? ulGot : m_ulRampFrames;
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t c = 0; c < m_ulChannels; ++c) {
                int16_t& s = ps[k * m_ulChannels + c];
                s = static_cast<int16_t>((s * (32768 - m_plRamp[k])) >> 15);
            }
        pRecord->bFadeIn = 0;
    }
    // A child that ran out inside the pull has ended by itself.
    pRecord->bSounding = ulGot == ulRequest;
    // Taken after the fade-in, so a later ramp starts from the level that went into the mix and
    // not from the child's raw sample.
    for (uint32_t c = 0; c < m_ulChannels; ++c) pRecord->asLast[c] = ps[(ulGot - 1) * m_ulChannels + c];
}

// Runs after the mixing procedure and also when the adder has no child, so the ramp of the last
// child removed is still heard.
void TAdder::AddTail(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, int32_t* plStatus) {
    if (!m_ulTailFrames) return;
    const uint32_t ulRequest = pstRequest->ulCount;
    int16_t* ps = static_cast<int16_t*>(pstRequest->pvBuffer);
    // With these statuses the buffer may hold no valid samples, so it is zeroed and the answer
    // becomes a full block of data for the tail to land on.
    if (*plStatus == SND_C_TOOL_SILENCE || *plStatus == SND_C_TOOL_PAUSED || *plStatus == SND_C_TOOL_FINISHED) {
        std::memset(ps, 0, ulRequest * m_ulFrameBytes);
        *plStatus = SND_C_TOOL_DATA;
        *pulCount = ulRequest;
    } else if (*plStatus < 0) {
        // On a negative status the tail stays pending, whole, for a later pull.
        return;
    }
    const uint32_t n = m_ulTailFrames < ulRequest ? m_ulTailFrames : ulRequest;
    // The tail can outlast what the children gave. With 100 frames delivered, 144 pending and 512
    // requested, frames 100 to 143 are zeroed and the count becomes 144.
    if (*pulCount < n) {
        std::memset(ps + *pulCount * m_ulChannels, 0, (n - *pulCount) * m_ulFrameBytes);
        *pulCount = n;
    }
    for (uint32_t i = 0; i < n * m_ulChannels; ++i) ps[i] = Saturate(ps[i] + m_plTail[i]);
    // What is left moves to the front.
    const uint32_t ulLeft = m_ulTailFrames - n;
    std::memmove(m_plTail, m_plTail + n * m_ulChannels, ulLeft * m_ulChannels * sizeof(int32_t));
    // The vacated end must be zero because StartTail adds onto every entry. With 144 frames
    // pending and 100 used, 44 move to the front and the 100 behind them are cleared.
    std::memset(m_plTail + ulLeft * m_ulChannels, 0, n * m_ulChannels * sizeof(int32_t));
    m_ulTailFrames = ulLeft;
}

int32_t TAdder::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!CTool::SetOutputFormat(stFormat)) return 0;
    m_ulChannels = stFormat.ulChannels;
    // Two bytes for each 16-bit sample, so a stereo frame takes 4.
    m_ulFrameBytes = 2 * stFormat.ulChannels;
    return 1;
}

int32_t TAdder::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == m_stFormat.ulDataType && stFormat.ulFrequency == m_stFormat.ulFrequency;
}

// Appends a record and returns its id, or -1 for a null tool, a different data type or frequency,
// or no memory. The id advances only on success. The record holds a bare pointer, so the tool has
// to stay alive until it is removed or replaced.
int32_t TAdder::AddChild(CTool* pChild) {
    if (!pChild) return -1;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    if (!IsInputFormatValid(stFormat)) return -1;
    CHILDADDER_* pRecord = static_cast<CHILDADDER_*>(ZorvExt::Memory::Alloc(sizeof(CHILDADDER_), 4));
    if (!pRecord) return -1;
    *pRecord = CHILDADDER_{pChild, m_lNextId, stFormat, nullptr, m_pTail, this, {0, 0}, 0, 0};
    if (m_pTail)
        m_pTail->pNext = pRecord;
    else
        m_pHead = pRecord;
    m_pTail = pRecord;
    ++m_ulNbRecords;
    ++m_ulNbChildren;
    ChooseProcedure();
    return m_lNextId++;
}

// Swaps the tool behind an id while keeping its place in the list and its smoothing state. The
// format is read again here because pulls compare the channel count of this stored copy, not the
// tool's current one.
int32_t TAdder::ChangeChild(CTool* pChild, int32_t lId) {
    if (!pChild) return 0;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    if (!IsInputFormatValid(stFormat)) return 0;
    CHILDADDER_* pRecord = Find(lId);
    if (!pRecord) return 0;
    pRecord->pTool = pChild;
    pRecord->stFormat = stFormat;
    ChooseProcedure();
    return 1;
}

int32_t TAdder::RemoveChild(int32_t lId) {
    CHILDADDER_* pRecord = Find(lId);
    if (!pRecord) return 0;
    // Has to run before the record is freed, since the last frame is stored in it.
    if (m_plRamp && pRecord->bSounding) StartTail(pRecord->asLast);
    (pRecord->pPrevious ? pRecord->pPrevious->pNext : m_pHead) = pRecord->pNext;
    (pRecord->pNext ? pRecord->pNext->pPrevious : m_pTail) = pRecord->pPrevious;
    ZorvExt::Memory::Free(pRecord);
    --m_ulNbRecords;
    --m_ulNbChildren;
    ChooseProcedure();
    return 1;
}

CHILDADDER_* TAdder::Find(int32_t lId) const {
    for (CHILDADDER_* p = m_pHead; p; p = p->pNext)
        if (p->lId == lId) return p;
    return nullptr;
}

// Has to follow every change of m_ulNbRecords. An empty list gets MixOneChild as well, which copes
// with a null head.
void TAdder::ChooseProcedure() {
    if (m_ulNbRecords < 2)
        m_pfnMix = &TAdder::MixOneChild;
    else if (m_ulNbRecords == 2)
        m_pfnMix = &TAdder::MixTwoChildren;
    else
        m_pfnMix = &TAdder::MixThreeAndMore;
}

// Statuses are folded in list order, each result being the input for the next child.
// END_APPROACHING followed by DATA stays END_APPROACHING, so one child near its end is enough to
// report it. The two silent end statuses fold like their audible counterparts but keep the frames
// out of the mix. An unknown status leaves the adder's unchanged.
int32_t TAdder::FoldChildStatus(int32_t lAdder, int32_t lChild, bool* pbMixed) {
    *pbMixed = true;
    switch (lChild) {
        case SND_C_TOOL_ERROR:
            return SND_C_TOOL_ERROR;
        case SND_C_TOOL_DATA:
        case SND_C_TOOL_PAUSED:
            return lAdder == SND_C_TOOL_END_APPROACHING || lAdder == SND_C_TOOL_ERROR ? lAdder : SND_C_TOOL_DATA;
        case SND_C_TOOL_FINISHED:
            return lAdder == 1 ? SND_C_TOOL_FINISHED : lAdder;
        case SND_C_TOOL_SILENCE:
            *pbMixed = false;
            return SND_C_TOOL_DATA;
        case SND_C_TOOL_END_OF_DATA:
            return lAdder == 1 || lAdder == 2 ? SND_C_TOOL_END_OF_DATA : lAdder;
        case SND_C_TOOL_END_APPROACHING:
            return SND_C_TOOL_END_APPROACHING;
        case SND_C_TOOL_NOT_READY:
            return lAdder == 1 ? SND_C_TOOL_NOT_READY : lAdder;
        case SND_C_TOOL_SILENT_END:
            *pbMixed = false;
            return lAdder == 1 || lAdder == 2 ? SND_C_TOOL_END_OF_DATA : lAdder;
        case SND_C_TOOL_SILENT_END_APPROACHING:
            *pbMixed = false;
            return SND_C_TOOL_END_APPROACHING;
        default:
            return lAdder;
    }
}

bool TAdder::PullChild(CHILDADDER_* pRecord, _SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount,
                       int32_t* plStatus) {
    *pulCount = 0;
    // The child may replace the buffer pointer in the request, so the address it was asked to fill
    // is kept for comparison.
    void* pvAsked = pstRequest->pvBuffer;
    const int32_t lChild = pRecord->pTool->GetDataSample(pstRequest, pulCount, this);
    bool bMixed = false;
    *plStatus = FoldChildStatus(*plStatus, lChild, &bMixed);
    // Later copies and sums trust this count, and a larger one would run past buffers sized for
    // the request.
    if (*pulCount > pstRequest->ulCount) *pulCount = pstRequest->ulCount;
    // A child that answered with its own buffer (a converter) is copied where it was asked to write.
    if (bMixed && pstRequest->pvBuffer != pvAsked && pstRequest->pvBuffer) {
        std::memmove(pvAsked, pstRequest->pvBuffer, *pulCount * m_ulFrameBytes);
        pstRequest->pvBuffer = pvAsked;
    }
    // Comes after the copy, so that a fade-in alters the samples at the requested address and not
    // the child's own buffer.
    if (m_plRamp) NoteChildPull(pRecord, lChild, bMixed, *pstRequest, *pulCount, pstRequest->ulCount);
    return bMixed;
}

int32_t TAdder::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_SILENCE;
    if (!m_pHead) {
        *pulCount = pstRequest->ulCount;
    } else {
        // An answer given here skips both the children and the tail, so neither advances.
        if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
        lStatus = (this->*m_pfnMix)(pstRequest, pulCount);
        // The mixing procedures zero what the children did not fill, so a data answer can claim
        // the whole request. Other statuses keep the real count, which tells where the sound
        // stops.
        if (lStatus == SND_C_TOOL_DATA) *pulCount = pstRequest->ulCount;
    }
    AddTail(pstRequest, pulCount, &lStatus);
    return lStatus;
}

int32_t TAdder::MixOneChild(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount) {
    const uint32_t ulRequest = pstRequest->ulCount;
    if (!m_pHead) {
        *pulCount = ulRequest;
        return SND_C_TOOL_SILENCE;
    }
    if (m_pHead->stFormat.ulChannels != m_ulChannels) return SND_C_TOOL_ERROR;
    int32_t lStatus = 1;
    uint32_t ulGot = 0;
    // The child gets a copy of the request, so the caller's own pointer survives if the child
    // replaces it.
    _SND_tdstToolBufferSample stChild = *pstRequest;
    if (!PullChild(m_pHead, &stChild, &ulGot, &lStatus)) {
        *pulCount = ulRequest;
        return SND_C_TOOL_SILENCE;
    }
    // Silences the rest of the block: with 300 of 512 stereo frames delivered, 848 bytes are
    // cleared from byte 1200 on.
    std::memset(static_cast<uint8_t*>(pstRequest->pvBuffer) + ulGot * m_ulFrameBytes, 0,
                (ulRequest - ulGot) * m_ulFrameBytes);
    *pulCount = ulGot;
    return lStatus;
}

bool TAdder::GrowScratch(uint32_t ulBytes) {
    if (!GrowBuffer(&m_stScratch.pvBuffer, &m_ulScratchBytes, ulBytes)) return false;
    m_stScratch.ulCount = m_ulScratchBytes / m_ulFrameBytes;
    return true;
}

bool TAdder::GrowAccumulator(uint32_t ulBytes) {
    if (!GrowBuffer(&m_stAccumulator.pvBuffer, &m_ulAccumulatorBytes, ulBytes)) return false;
    // Accumulator samples take 32 bits, so each frame needs twice the bytes of an output frame.
    m_stAccumulator.ulCount = m_ulAccumulatorBytes / (2 * m_ulFrameBytes);
    return true;
}

template <typename TMix>
int32_t TAdder::PullEveryChild(_SND_tdstToolBufferSample* pstRequest, void* pvFirst, uint32_t* pulCount, TMix fnMix) {
    const uint32_t ulRequest = pstRequest->ulCount;
    int32_t lStatus = 1;
    bool bFirst = true;
    uint32_t ulCount = 0;
    for (CHILDADDER_* p = m_pHead; p; p = p->pNext) {
        // Ends the pull at once: children earlier in the list have already advanced, later ones
        // are not asked.
        if (p->stFormat.ulChannels != m_ulChannels) return *pulCount = 0, SND_C_TOOL_ERROR;
        uint32_t ulGot = 0;
        _SND_tdstToolBufferSample stChild = {ulRequest, bFirst ? pvFirst : m_stScratch.pvBuffer};
        // A child kept out has still had its status folded, and leaves pvFirst free for the next
        // one.
        if (!PullChild(p, &stChild, &ulGot, &lStatus)) continue;
        fnMix(bFirst, static_cast<const int16_t*>(stChild.pvBuffer), ulGot * m_ulChannels);
        bFirst = false;
        // The longest child sets the length; a shorter one adds nothing past its end.
        if (ulGot > ulCount) ulCount = ulGot;
    }
    if (bFirst) {
        *pulCount = ulRequest;
        return SND_C_TOOL_SILENCE;
    }
    *pulCount = ulCount;
    return lStatus;
}

int32_t TAdder::MixTwoChildren(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount) {
    const uint32_t ulSamples = pstRequest->ulCount * m_ulChannels;
    // Done before any pull, so running out of memory costs the children no frames.
    if (!GrowScratch(pstRequest->ulCount * m_ulFrameBytes)) return SND_C_TOOL_ERROR;
    int16_t* psOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    // The first child that takes part wrote into the caller's buffer; later ones add with saturation.
    return PullEveryChild(pstRequest, psOut, pulCount, [&](bool bFirst, const int16_t* psIn, uint32_t n) {
        // The remainder is zeroed because the second child may deliver more frames than the first
        // and would otherwise add onto old buffer contents.
        if (bFirst)
            std::memset(psOut + n, 0, (ulSamples - n) * sizeof(int16_t));
        else
            for (uint32_t i = 0; i < n; ++i) psOut[i] = Saturate(psOut[i] + psIn[i]);
    });
}

int32_t TAdder::MixThreeAndMore(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount) {
    const uint32_t ulRequest = pstRequest->ulCount;
    if (!GrowScratch(ulRequest * m_ulFrameBytes) || !GrowAccumulator(2 * ulRequest * m_ulFrameBytes))
        return SND_C_TOOL_ERROR;
    const uint32_t ulSamples = ulRequest * m_ulChannels;
    int32_t* plAcc = static_cast<int32_t*>(m_stAccumulator.pvBuffer);
    // Every child into the scratch buffer, summed in 32 bits without a limit.
    const int32_t lStatus =
        PullEveryChild(pstRequest, m_stScratch.pvBuffer, pulCount, [&](bool bFirst, const int16_t* psIn, uint32_t n) {
            if (bFirst) {
                // Assigning instead of adding discards the sums of the previous pull.
                for (uint32_t i = 0; i < n; ++i) plAcc[i] = psIn[i];
                std::memset(plAcc + n, 0, (ulSamples - n) * sizeof(int32_t));
            } else {
                for (uint32_t i = 0; i < n; ++i) plAcc[i] += psIn[i];
            }
        });
    // No child took part, so the accumulator still holds old sums and must not reach the output.
    if (lStatus == SND_C_TOOL_SILENCE) return lStatus;
    // Limited once, at the end.
    int16_t* psOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    const uint32_t n = *pulCount * m_ulChannels;
    // Limiting only here keeps sums exact: 30000 + 10000 - 15000 gives 25000, while limiting after
    // each addition would give 17767.
    for (uint32_t i = 0; i < n; ++i) psOut[i] = Saturate(plAcc[i]);
    std::memset(psOut + n, 0, (ulSamples - n) * sizeof(int16_t));
    return lStatus;
}

int32_t SND_fn_lEndRampGain(uint32_t k, uint32_t ulFrames) {
    // Using k + 1 over ulFrames + 1 leaves out both full gain and zero, so each ramp frame is a
    // real step between them. Three frames give 27969, 16384 and 4799.
    return k >= ulFrames ? 0 : static_cast<int32_t>(std::lround(16384.0 * (1.0 + std::cos(kPi * (k + 1) / (ulFrames + 1)))));
}

int32_t Create_TAdder(TAdder** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TAdder>(ppOut, stFormat);
}
void Destroy_TAdder(TAdder** ppAdder) { SND_fn_vDestroyTool(ppAdder); }
