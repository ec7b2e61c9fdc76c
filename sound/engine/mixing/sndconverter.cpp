/*
 * Pulls samples from one child into the caller's request, then rewrites them in the other layout
 * when the data types differ. The input format check chooses the mode that GetDataSample acts on,
 * so it has to run before the first pull. A converted result is handed over by changing the
 * request's address, so a caller must read pvBuffer again after the pull. A result in the
 * converter's own buffer lasts until the next conversion.
 */
#include "sound/engine/mixing/sndconverter.h"

#include "sound/engine/data/sndmem.h"

float SND_fn_fS16ToFloat(int16_t s) { return static_cast<float>(s) * 3.051851e-5f; }

int16_t SND_fn_sFloatToS16(float f) {
    const float fScaled = f * 32767.0f;
    // The comparison is negated so that NaN, which fails every ordered comparison, lands here too.
    // For ordinary values 0.5 becomes 16383 and -1.5 saturates to -32768.
    if (!(fScaled > -32768.0f)) return fScaled != fScaled ? 0 : -32768;  // NaN gives 0
    if (fScaled >= 32767.0f) return 32767;
    return static_cast<int16_t>(static_cast<int32_t>(fScaled));
}

TConverter::~TConverter() { ZorvExt::Memory::Free(m_pvBuffer); }

int32_t TConverter::IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return (stFormat.ulDataType == SND_C_TOOL_DATA_S16 || stFormat.ulDataType == SND_C_TOOL_DATA_F32) &&
           (stFormat.ulChannels == 1 || stFormat.ulChannels == 2);
}

int32_t TConverter::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    if ((stFormat.ulDataType != SND_C_TOOL_DATA_S16 && stFormat.ulDataType != SND_C_TOOL_DATA_F32) ||
        stFormat.ulChannels != m_stFormat.ulChannels || stFormat.ulFrequency != m_stFormat.ulFrequency)
        return 0;
    // The mode is recorded from inside a const check, hence the mutable member; a refused format
    // has returned by now and leaves the earlier mode in force.
    if (stFormat.ulDataType == m_stFormat.ulDataType)
        m_eMode = E_NONE;
    else
        m_eMode = stFormat.ulDataType == SND_C_TOOL_DATA_S16 ? E_S16_TO_F32 : E_F32_TO_S16;
    return 1;
}

bool TConverter::GrowBuffer(uint32_t ulBytes) {
    if (ulBytes <= m_ulBufferBytes) return true;
    // Allocating before freeing keeps the old buffer and its size valid when memory runs out. The
    // old contents are not copied, because a conversion writes every sample it returns.
    void* pv = ZorvExt::Memory::Alloc(ulBytes, 4);
    if (!pv) return false;
    ZorvExt::Memory::Free(m_pvBuffer);
    m_pvBuffer = pv;
    m_ulBufferBytes = ulBytes;
    return true;
}

int32_t TConverter::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    lStatus = m_pChild->GetDataSample(pstRequest, pulCount, this);
    if (lStatus == SND_C_TOOL_SILENCE) {
        *pulCount = pstRequest->ulCount;
        return lStatus;
    }
    if (lStatus == SND_C_TOOL_ERROR) return lStatus;
    if (lStatus < SND_C_TOOL_ERROR || lStatus > SND_C_TOOL_SILENT_END_APPROACHING) {
        *pulCount = 0;
        return SND_C_TOOL_ERROR;
    }
    if (lStatus == SND_C_TOOL_FINISHED || lStatus == SND_C_TOOL_END_OF_DATA) m_lState = SND_C_TOOL_STATE_FINISHED;
    if (m_eMode != E_S16_TO_F32 && m_eMode != E_F32_TO_S16) return lStatus;

    const uint32_t ulChannels = m_stFormat.ulChannels;
    const uint32_t ulFrames = *pulCount < pstRequest->ulCount ? *pulCount : pstRequest->ulCount;
    if (m_eMode == E_S16_TO_F32) {
        if (!GrowBuffer(pstRequest->ulCount * ulChannels * 4)) return *pulCount = 0, SND_C_TOOL_ERROR;
        const int16_t* psIn = static_cast<const int16_t*>(pstRequest->pvBuffer);
        float* pfOut = static_cast<float*>(m_pvBuffer);
        // The channels are packed by the frames delivered, not by the frames requested: if 100 of
        // 256 stereo frames arrive, the right channel starts at index 100.
        for (uint32_t c = 0; c < ulChannels; ++c)
            for (uint32_t i = 0; i < ulFrames; ++i) pfOut[c * ulFrames + i] = SND_fn_fS16ToFloat(psIn[i * ulChannels + c]);
        m_pvReplaced = pstRequest->pvBuffer;
        pstRequest->pvBuffer = m_pvBuffer;
        return lStatus;
    }
    int16_t* psOut = nullptr;
    // The child has been pulled by now, so a partner further up the chain has already recorded the
    // address it replaced during this same request.
    if (m_pPartner && m_pPartner->GetReplacedBuffer()) {
        psOut = static_cast<int16_t*>(m_pPartner->GetReplacedBuffer());
    } else {
        if (!GrowBuffer(pstRequest->ulCount * ulChannels * 2)) return *pulCount = 0, SND_C_TOOL_ERROR;
        psOut = static_cast<int16_t*>(m_pvBuffer);
    }
    const float* pfIn = static_cast<const float*>(pstRequest->pvBuffer);
    for (uint32_t c = 0; c < ulChannels; ++c)
        for (uint32_t i = 0; i < ulFrames; ++i) psOut[i * ulChannels + c] = SND_fn_sFloatToS16(pfIn[c * ulFrames + i]);
    m_pvReplaced = pstRequest->pvBuffer;
    pstRequest->pvBuffer = psOut;
    return lStatus;
}

int32_t Create_TConverter(TConverter** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TConverter>(ppOut, stFormat);
}
void Destroy_TConverter(TConverter** ppConverter) { SND_fn_vDestroyTool(ppConverter); }
