/*
 * Pulls 16-bit samples from a single child tool, scales them by left and right gains and writes
 * them to the caller's buffer. The output format is set at creation, and the child's channel count
 * is noted when the child is added; together they select the stereo, mono-to-stereo or mono path.
 * The setters touch no samples: GetDataSample combines their values once per block, so a change is
 * heard from the next block that carries data.
 */
#include "sound/engine/mixing/sndvolpan.h"

#include <cstring>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"

namespace {

// The product is taken in 64 bits so that it cannot overflow before the shift. With 16384 as 1.0,
// a sample of 20000 at gain 32768 (2.0) gives 40000, held at 32767.
int16_t Scale(int32_t lSample, int32_t lGain) {
    const int64_t v = (static_cast<int64_t>(lSample) * lGain) >> 14;
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

}  // namespace

int32_t TVolPan::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!CTool::SetOutputFormat(stFormat)) return 0;
    m_ulOutFrameBytes = 2 * stFormat.ulChannels;
    return 1;
}

int32_t TVolPan::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    // Two channels under a mono output must be refused: the stereo path writes two samples per
    // frame, twice what a mono buffer holds.
    return stFormat.ulDataType == m_stFormat.ulDataType && stFormat.ulFrequency == m_stFormat.ulFrequency &&
           (stFormat.ulChannels == 1 || stFormat.ulChannels == 2) && stFormat.ulChannels <= m_stFormat.ulChannels;
}

void TVolPan::OnChildAdded(const _SND_tdstToolFormat& stChildFormat) {
    m_ulChildChannels = stChildFormat.ulChannels;
    m_ulChildFrameBytes = 2 * stChildFormat.ulChannels;
}

void TVolPan::SetVolFade(SndReal rDb) { m_rFadeGain = SND_fn_rConvertdB2LinearFractionnal(rDb); }

void TVolPan::SetVolPan(SndReal rLeft, SndReal rRight) {
    m_rLeft = rLeft;
    m_rRight = rRight;
}

void TVolPan::GetVolPan(SndReal& rLeft, SndReal& rRight) const {
    rLeft = m_rLeft;
    rRight = m_rRight;
}

void TVolPan::GetEffectiveVolPan(SndReal& rLeft, SndReal& rRight) const {
    rLeft = m_rEffectiveLeft;
    rRight = m_rEffectiveRight;
}

void TVolPan::m_fn_MonoToMono(int32_t* plIn, int32_t* plOut, uint32_t ulFrames) {
    const int16_t* psIn = reinterpret_cast<const int16_t*>(plIn);
    int16_t* psOut = reinterpret_cast<int16_t*>(plOut);
    // A gain of 16384 returns each sample unchanged, so a plain copy gives the same result.
    // Otherwise the left gain alone scales the mono signal.
    if (m_lGainLeft == 16384 && m_lGainRight == 16384) {
        std::memcpy(psOut, psIn, ulFrames * sizeof(int16_t));
        return;
    }
    for (uint32_t i = 0; i < ulFrames; ++i) psOut[i] = Scale(psIn[i], m_lGainLeft);
}

TVolPanGeneric::~TVolPanGeneric() { ZorvExt::Memory::Free(m_stInput.pvBuffer); }

int32_t TVolPanGeneric::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    const uint32_t ulRequest = pstRequest->ulCount;
    const uint32_t ulBytes = ulRequest * m_ulChildFrameBytes;
    // The input buffer only grows. The new block is obtained before the old one is freed, so a
    // failed allocation leaves the old buffer and its size valid.
    if (ulBytes > m_ulInputBytes) {
        void* pv = ZorvExt::Memory::Alloc(ulBytes, 4);
        if (!pv) return *pulCount = 0, SND_C_TOOL_ERROR;
        ZorvExt::Memory::Free(m_stInput.pvBuffer);
        m_stInput.pvBuffer = pv;
        m_ulInputBytes = ulBytes;
    }
    _SND_tdstToolBufferSample stInput = {ulRequest, m_stInput.pvBuffer};
    uint32_t ulGot = 0;
    lStatus = m_pChild->GetDataSample(&stInput, &ulGot, this);
    // Silence covers the whole request, but nothing is written to the output buffer; the caller
    // has to act on the status.
    if (lStatus == SND_C_TOOL_SILENCE) {
        *pulCount = ulRequest;
        return lStatus;
    }
    // The last block may still carry frames, so the state changes here while those frames are
    // scaled and returned with the ending status.
    if (lStatus == SND_C_TOOL_END_OF_DATA || lStatus == SND_C_TOOL_FINISHED) m_lState = SND_C_TOOL_STATE_FINISHED;
    if (ulGot > ulRequest) ulGot = ulRequest;
    if (ulGot == 0) {
        *pulCount = 0;
        return lStatus;
    }
    if (m_rFadeGain == SND_C_REAL_ONE) {
        m_rEffectiveLeft = m_rLeft;
        m_rEffectiveRight = m_rRight;
    } else {
        m_rEffectiveLeft = SND_fn_rMulRealRealSnd(m_rLeft, m_rFadeGain);
        m_rEffectiveRight = SND_fn_rMulRealRealSnd(m_rRight, m_rFadeGain);
    }
    // From 16.16 to 2.14: left 0.5 (32768) with fade 0.5 gives 16384, then 4096, and a sample of
    // 20000 becomes 5000.
    m_lGainLeft = m_rEffectiveLeft >> 2;
    m_lGainRight = m_rEffectiveRight >> 2;
    const int16_t* psIn = static_cast<const int16_t*>(stInput.pvBuffer);
    int16_t* psOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    if (m_ulChildChannels == 2) {
        for (uint32_t i = 0; i < ulGot; ++i) {
            psOut[2 * i] = Scale(psIn[2 * i], m_lGainLeft);
            psOut[2 * i + 1] = Scale(psIn[2 * i + 1], m_lGainRight);
        }
    } else if (m_stFormat.ulChannels == 2) {
        for (uint32_t i = 0; i < ulGot; ++i) {
            psOut[2 * i] = Scale(psIn[i], m_lGainLeft);
            psOut[2 * i + 1] = Scale(psIn[i], m_lGainRight);
        }
    } else {
        m_fn_MonoToMono(reinterpret_cast<int32_t*>(const_cast<int16_t*>(psIn)), reinterpret_cast<int32_t*>(psOut), ulGot);
    }
    *pulCount = ulGot;
    return lStatus;
}

int32_t Create_TVolPan_PlatformSpecific(TVolPan** ppOut) {
    *ppOut = ZorvExt::Memory::New<TVolPanGeneric>();
    return *ppOut ? 0 : -1;
}

int32_t Create_TVolPan(TVolPan** ppOut, const _SND_tdstToolFormat& stFormat) {
    if (Create_TVolPan_PlatformSpecific(ppOut) < 0) return -1;
    // A refused format destroys the new tool, so a caller that gets -1 has nothing to release.
    if (!(*ppOut)->SetOutputFormat(stFormat)) {
        Destroy_TVolPan(ppOut);
        return -1;
    }
    return 0;
}

void Destroy_TVolPan(TVolPan** ppVolPan) { SND_fn_vDestroyTool(ppVolPan); }
