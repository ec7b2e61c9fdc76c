#include "sound/engine/mixing/snddecoder.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndresource.h"

const int16_t g_a_wImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int8_t g_a_cImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {
constexpr uint32_t kImaInputPerChannel = 512;
constexpr int32_t kStrict = 1;

int16_t wLoad16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

uint32_t ulResourceId(const SND_tdhToolResource& h) {
    const _tdstBlockResourceMem* p = h.GetNativePtr();
    return p ? p->ulId : 0;
}

float fPosition(int32_t lState, uint32_t ulFrames, uint32_t ulFrequency) {
    if (lState == SND_C_TOOL_STATE_FINISHED) return -2.0f;
    return ulFrequency ? static_cast<float>(ulFrames) / static_cast<float>(ulFrequency) : 0.0f;
}

template <typename T>
void vDestroyDecoder(TDecoder** pp) {
    T* p = static_cast<T*>(*pp);
    SND_fn_vDestroyTool(&p);
    *pp = nullptr;
}

template <typename T>
int32_t lCreateDecoder(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (SND_fn_lCreateTool<T>(ppOut, stFormat) < 0) return -1;
    (*ppOut)->SetResource(hResource);
    return 0;
}
}  // namespace

int16_t SND_fn_wImaDecodeNibble(SND_tdstImaChannel& stChannel, uint32_t ulCode) {
    const int32_t lStep = g_a_wImaStepTable[stChannel.ubStepIndex];
    int32_t lIndex = stChannel.ubStepIndex + g_a_cImaIndexTable[ulCode & 15];
    stChannel.ubStepIndex = static_cast<uint8_t>(lIndex < 0 ? 0 : lIndex > 88 ? 88 : lIndex);
    const int32_t lDiff = (lStep * (2 * static_cast<int32_t>(ulCode & 7) + 1)) >> 3;
    int32_t lSample = stChannel.wPredicted + ((ulCode & 8) ? -lDiff : lDiff);
    lSample = lSample < -32768 ? -32768 : lSample > 32767 ? 32767 : lSample;
    stChannel.wPredicted = static_cast<int16_t>(lSample);
    return stChannel.wPredicted;
}

// ---- PCM ----

TPCM::TPCM() : TDecoder(vDestroyDecoder<TPCM>) {}

int32_t TPCM::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == SND_C_TOOL_DATA_BYTES;
}

int32_t TPCM::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!CTool::SetOutputFormat(stFormat)) return 0;
    m_ulChannels = stFormat.ulChannels;
    return 1;
}

int32_t TPCM::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    *pulCount = 0;
    if (!m_pChild || !m_ulChannels) return SND_C_TOOL_ERROR;
    const uint32_t ulFrameBytes = 2 * m_ulChannels;
    // Little-endian data is the host's own order: decoded in place.
    _SND_tdstToolBufferByte stBytes = {pstRequest->ulCount * ulFrameBytes, pstRequest->pvBuffer};
    uint32_t ulBytes = 0;
    lStatus = m_pChild->GetDataByte(&stBytes, &ulBytes, this, kStrict);
    if (ulBytes > stBytes.ulCount) ulBytes = stBytes.ulCount;
    *pulCount = ulBytes / ulFrameBytes;
    if (lStatus == SND_C_TOOL_END_OF_DATA) m_lState = SND_C_TOOL_STATE_FINISHED;
    m_ulPosition += *pulCount;
    return lStatus;
}

void TPCM::SetPos(SndReal rSeconds) {
    const uint32_t ulFrames = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(rSeconds, static_cast<SndReal>(m_stFormat.ulFrequency)));
    m_ulPosition = ulFrames;
    if (m_pChild) m_pChild->SetPosByte(ulFrames * 2 * m_ulChannels);
}

float TPCM::GetPos() const { return fPosition(m_lState, m_ulPosition, m_stFormat.ulFrequency); }

void TPCM::Reset() {
    CTool::Reset();
    m_ulPosition = 0;
}

// ---- IMA ADPCM ----

TImaAdpcm::TImaAdpcm() : TDecoder(vDestroyDecoder<TImaAdpcm>) {}

TImaAdpcm::~TImaAdpcm() { ZorvExt::Memory::Free(m_pucInput); }

bool TImaAdpcm::AllocInput() {
    const uint32_t ulSize = kImaInputPerChannel * (m_ulChannels ? m_ulChannels : 1);
    uint8_t* p = static_cast<uint8_t*>(ZorvExt::Memory::Realloc(m_pucInput, ulSize));
    if (!p) return false;
    m_pucInput = p;
    m_ulInputCapacity = ulSize;
    return true;
}

int32_t TImaAdpcm::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == SND_C_TOOL_DATA_BYTES;
}

int32_t TImaAdpcm::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!CTool::SetOutputFormat(stFormat)) return 0;
    m_ulChannels = stFormat.ulChannels;
    m_ulChannelMode = m_ulChannels == 2 ? 1 : 0;
    return 1;
}

void TImaAdpcm::SetPos(SndReal) {}

float TImaAdpcm::GetPos() const { return fPosition(m_lState, m_ulPosition, m_stFormat.ulFrequency); }

void TImaAdpcm::Reset() {
    CTool::Reset();
    if (m_pChild) RemoveChild(0);
    m_ulChannels = 0;
    m_ulPosition = 0;
    m_ulPcmLeft = SND_C_IMA_PCM_FRAMES;
    m_bHeaderRead = 0;
    m_bPending = 0;
    m_bEndPending = 0;
}

int32_t TImaAdpcm::Refuse(const char* szFormat) {
    char sz[96];
    std::snprintf(sz, sizeof sz, szFormat, ulResourceId(m_hResource));
    SND_fn_vDisplayErrorEx(8, sz);
    m_lState = SND_C_TOOL_STATE_FINISHED;
    return SND_C_TOOL_ERROR;
}

// The final sample, as a whole frame: on both channels of a stereo resource.
void TImaAdpcm::WriteFinal(int16_t* pwOut, uint32_t& ulCount) {
    const int16_t w = wLoad16(m_aucHeader + 26);
    for (uint32_t c = 0; c < m_ulChannels; ++c) pwOut[ulCount * m_ulChannels + c] = w;
    ++ulCount;
}

int32_t TImaAdpcm::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    static const char* const kVersion = "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x%x).";
    static const char* const kHeader = "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x%x).";
    int32_t lStatus = SND_C_TOOL_DATA;
    uint32_t ulCount = 0;
    *pulCount = 0;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    const uint32_t R = pstRequest->ulCount;
    if (R == 0) return SND_C_TOOL_DATA;
    if (!m_pChild || !m_ulChannels) return SND_C_TOOL_ERROR;
    int16_t* pwOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    const uint32_t ch = m_ulChannels;

    if (m_bEndPending) {
        if (m_bPending) {
            pwOut[ulCount++] = m_wPending;
            m_bPending = 0;
        }
        if (m_bHeaderRead && m_aucHeader[24] == 1) {
            if (ulCount + 1 > R) {
                *pulCount = ulCount;
                m_ulPosition += ulCount;
                return SND_C_TOOL_DATA;
            }
            WriteFinal(pwOut, ulCount);
        }
        m_lState = SND_C_TOOL_STATE_FINISHED;
        m_bEndPending = 0;
        *pulCount = ulCount;
        m_ulPosition += ulCount;
        return SND_C_TOOL_END_OF_DATA;
    }

    // What to ask: the header once, the PCM frames left, the codes of the rest.
    const uint32_t ulBefore = m_ulPcmLeft + (m_bPending ? 1 : 0);
    uint32_t ulCoded = R > ulBefore ? R - ulBefore : 0;
    bool bOdd = false;
    if (ch == 1 && (ulCoded & 1)) {
        ++ulCoded;
        bOdd = true;
    }
    const uint32_t ulCodedBytes = ch == 1 ? ulCoded / 2 : ulCoded;
    const uint32_t ulPcmFrames = R < m_ulPcmLeft ? R : m_ulPcmLeft;
    const uint32_t ulPcmBytes = ulPcmFrames * 2 * ch;
    const uint32_t ulHeaderBytes = m_bHeaderRead ? 0 : SND_C_IMA_HEADER_SIZE;
    const uint32_t ulWanted = ulHeaderBytes + ulPcmBytes + ulCodedBytes;

    if (ulWanted > m_ulInputCapacity) {
        uint8_t* p = static_cast<uint8_t*>(ZorvExt::Memory::Realloc(m_pucInput, ulWanted));
        if (!p) {
            SND_fn_vDisplayErrorEx(10, "IMA input buffer is not valid.");
            m_lState = SND_C_TOOL_STATE_FINISHED;
            return SND_C_TOOL_ERROR;
        }
        m_pucInput = p;
        m_ulInputCapacity = ulWanted;
    }

    uint32_t ulGot = 0;
    if (ulWanted) {
        _SND_tdstToolBufferByte stBytes = {ulWanted, m_pucInput};
        lStatus = m_pChild->GetDataByte(&stBytes, &ulGot, this, kStrict);
        if (ulGot > ulWanted) ulGot = ulWanted;
    }
    const bool bData = lStatus == SND_C_TOOL_DATA || lStatus == SND_C_TOOL_END_OF_DATA ||
                       lStatus == SND_C_TOOL_END_APPROACHING;
    uint32_t ulUsed = 0;
    if (bData) {
        if (!m_bHeaderRead) {
            if (ulGot < SND_C_IMA_HEADER_SIZE) return Refuse(kHeader);
            std::memcpy(m_aucHeader, m_pucInput, SND_C_IMA_HEADER_SIZE);
            if (m_aucHeader[0] != SND_C_IMA_VERSION) return Refuse(kVersion);
            if (m_aucHeader[12] != m_ulChannelMode) return Refuse(kHeader);
            for (uint32_t c = 0; c < ch; ++c) {
                m_astChannel[c].wPredicted = wLoad16(m_aucHeader + 16 + 4 * c);
                m_astChannel[c].ubStepIndex = m_aucHeader[18 + 4 * c];
                // A step index beyond the table would read past it.
                if (m_astChannel[c].ubStepIndex > 88) return Refuse(kHeader);
            }
            m_bHeaderRead = 1;
            ulUsed = SND_C_IMA_HEADER_SIZE;
        }
        const uint32_t ulPcmGot = (ulGot - ulUsed < ulPcmBytes ? ulGot - ulUsed : ulPcmBytes) / (2 * ch);
        std::memcpy(pwOut, m_pucInput + ulUsed, ulPcmGot * 2 * ch);
        ulUsed += ulPcmBytes < ulGot - ulUsed ? ulPcmBytes : ulGot - ulUsed;
        ulCount += ulPcmGot;
        m_ulPcmLeft -= ulPcmGot;
        if (lStatus == SND_C_TOOL_END_OF_DATA) m_lState = SND_C_TOOL_STATE_FINISHED;
    } else if (lStatus != SND_C_TOOL_NOT_READY) {
        m_lState = SND_C_TOOL_STATE_FINISHED;
    }
    if (!bData) {
        m_ulPosition += ulCount;
        *pulCount = ulCount;
        return lStatus;
    }

    if (m_bPending) {
        pwOut[ulCount++] = m_wPending;
        m_bPending = 0;
    }
    // Codes after whole PCM frames only: a PCM part cut short leaves nothing to decode.
    uint32_t ulCodes = m_ulPcmLeft && ulPcmBytes ? 0 : ulGot - ulUsed;
    const uint8_t* puc = m_pucInput + ulUsed;
    const bool bSetAside = bOdd && ulCodes > 0;
    if (bSetAside) --ulCodes;
    if (ch == 1) {
        for (uint32_t i = 0; i < ulCodes; ++i) {
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] >> 4);
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] & 15);
        }
        if (bSetAside) {
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[ulCodes] >> 4);
            m_wPending = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[ulCodes] & 15);
            m_bPending = 1;
        }
    } else {
        for (uint32_t i = 0; i < ulCodes; ++i, ++ulCount) {
            pwOut[2 * ulCount] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] >> 4);
            pwOut[2 * ulCount + 1] = SND_fn_wImaDecodeNibble(m_astChannel[1], puc[i] & 15);
        }
    }

    if (lStatus == SND_C_TOOL_END_OF_DATA) {
        bool bFits = true;
        if (m_bPending) {
            if (ulCount + 1 <= R) {
                pwOut[ulCount++] = m_wPending;
                m_bPending = 0;
            } else {
                bFits = false;
            }
        }
        if (bFits && m_aucHeader[24] == 1) {
            if (ulCount + 1 <= R) WriteFinal(pwOut, ulCount);
            else bFits = false;
        }
        if (!bFits) {
            m_bEndPending = 1;
            m_lState = SND_C_TOOL_PLAYING;
            lStatus = SND_C_TOOL_DATA;
        }
    }
    m_ulPosition += ulCount;
    *pulCount = ulCount;
    return lStatus;
}

int32_t Create_TPCM(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource) {
    return lCreateDecoder<TPCM>(ppOut, stFormat, hResource);
}

int32_t Create_TImaAdpcm(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (lCreateDecoder<TImaAdpcm>(ppOut, stFormat, hResource) < 0) return -1;
    if (!static_cast<TImaAdpcm*>(*ppOut)->AllocInput()) {
        Destroy_TDecoder(ppOut);
        return -1;
    }
    return 0;
}
