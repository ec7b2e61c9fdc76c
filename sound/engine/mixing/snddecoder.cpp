/*
 * Turns the bytes of a child source into interleaved 16-bit frames, through one decoder each for
 * raw PCM, IMA ADPCM and Ogg Vorbis. A decoder is created by compression number, given its format
 * and resource, and then pulled through GetDataSample, which asks the child for bytes and writes
 * frames into the request's buffer. PCM lands there directly, ADPCM passes through an input buffer
 * of its own, and Vorbis passes through the sync buffer of libogg. Each decoder counts the frames
 * it has delivered in m_ulPosition, from which GetPos derives seconds, and marks itself finished
 * through m_lState.
 */
#include "sound/engine/mixing/snddecoder.h"

#include <cstdio>
#include <cstring>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndresource.h"

// Quantiser steps, growing by roughly a tenth per entry. A step index must stay within 0 to 88,
// which the decoding keeps by clamping and the header check enforces for the starting value.
const int16_t g_a_wImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The change of step index for a 4-bit code. Bit 3 is only the sign, so both halves are equal:
// magnitudes 0 to 3 shrink the step slowly, 4 to 7 enlarge it quickly.
const int8_t g_a_cImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace {
constexpr uint32_t kImaInputPerChannel = 512;
constexpr int32_t kStrict = 1;

// Assembles the value from single bytes, so p needs no alignment; the cast restores the sign, for
// example bytes 0x00 0x80 give -32768.
int16_t wLoad16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

uint32_t ulResourceId(const SND_tdhToolResource& h) {
    const _tdstBlockResourceMem* p = h.GetNativePtr();
    return p ? p->ulId : 0;
}

// A finished state outranks the frame count. Otherwise 22050 frames at 44100 Hz give 0.5, and a
// frequency of zero gives 0.0 instead of a division by zero.
float fPosition(int32_t lState, uint32_t ulFrames, uint32_t ulFrequency) {
    if (lState == SND_C_TOOL_STATE_FINISHED) return -2.0f;
    return ulFrequency ? static_cast<float>(ulFrames) / static_cast<float>(ulFrequency) : 0.0f;
}

// Each decoder's constructor hands its own instance of this function to TDecoder, so that a
// decoder held as a TDecoder pointer can be destroyed as its real type. The cast is valid only if
// *pp really is a T.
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

// Decodes one code and updates the channel's predictor and step index, so codes must arrive in
// stream order and each exactly once. From predictor 0 and index 0, code 7 uses step 7: 7 * 15 >>
// 3 gives sample 13, and the index moves to 8, so the next code uses step 16.
int16_t SND_fn_wImaDecodeNibble(SND_tdstImaChannel& stChannel, uint32_t ulCode) {
    const int32_t lStep = g_a_wImaStepTable[stChannel.ubStepIndex];
    int32_t lIndex = stChannel.ubStepIndex + g_a_cImaIndexTable[ulCode & 15];
    stChannel.ubStepIndex = static_cast<uint8_t>(lIndex < 0 ? 0 : lIndex > 88 ? 88 : lIndex);
    // Truncates once, after the whole product. The shift-and-add form of IMA truncates each term
    // and would give 11 instead of 13 for step 7 and code 7, so swapping the two changes the
    // decoded sound.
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
    // Only whole frames are counted: with stereo frames of 4 bytes, 1023 bytes count as 255
    // frames.
    if (ulBytes > stBytes.ulCount) ulBytes = stBytes.ulCount;
    *pulCount = ulBytes / ulFrameBytes;
    // The frames of this last read are still returned along with the end status; the finished
    // state concerns later calls.
    if (lStatus == SND_C_TOOL_END_OF_DATA) m_lState = SND_C_TOOL_STATE_FINISHED;
    m_ulPosition += *pulCount;
    return lStatus;
}

// Works out whole frames first and derives the byte offset from them, so the source always lands
// on a frame boundary: frame 1000 of a stereo resource is byte 4000.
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

// Needs the channel count, so it runs after the output format is set. A failed reallocation leaves
// the old buffer and its capacity in place. GetDataSample enlarges the buffer later if a request
// needs more.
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
    // The value that byte 12 of the resource header must match: 1 for stereo, otherwise 0.
    m_ulChannelMode = m_ulChannels == 2 ? 1 : 0;
    return 1;
}

// Leaves position and state alone: an ADPCM sample depends on the codes before it, so decoding
// cannot simply start at an arbitrary point.
void TImaAdpcm::SetPos(SndReal) {}

float TImaAdpcm::GetPos() const { return fPosition(m_lState, m_ulPosition, m_stFormat.ulFrequency); }

// Returns to the state before the header and unlinks the source. The channel count becomes 0, so
// GetDataSample answers with an error until a format is set and a source attached again. The input
// buffer is kept for reuse.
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

// szFormat must take exactly one unsigned argument, the resource id. The decoder is finished
// afterwards, so a bad header is reported once and not on each pull.
int32_t TImaAdpcm::Refuse(const char* szFormat) {
    char sz[96];
    std::snprintf(sz, sizeof sz, szFormat, ulResourceId(m_hResource));
    SND_fn_vDisplayErrorEx(8, sz);
    m_lState = SND_C_TOOL_STATE_FINISHED;
    return SND_C_TOOL_ERROR;
}

// The final sample, as a whole frame: on both channels of a stereo resource.
void TImaAdpcm::WriteFinal(int16_t* pwOut, uint32_t& ulCount) {
    // Writes one whole frame without a bounds check; both callers first make sure that the request
    // has room for it.
    const int16_t w = wLoad16(m_aucHeader + 26);
    for (uint32_t c = 0; c < m_ulChannels; ++c) pwOut[ulCount * m_ulChannels + c] = w;
    ++ulCount;
}

// The stream is a header, then SND_C_IMA_PCM_FRAMES raw frames, then 4-bit codes. A call computes
// the bytes it needs across all three parts, fetches them in one read and unpacks them in that
// order. Mono codes hold two frames per byte, so an odd request leaves one decoded sample in
// m_wPending for the next call. Samples that no longer fit when the source ends are owed through
// m_bEndPending.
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

    // The source has already ended and is not asked again; only the owed samples go out. A pending
    // sample exists in mono only, so it is stored without a channel factor.
    if (m_bEndPending) {
        if (m_bPending) {
            pwOut[ulCount++] = m_wPending;
            m_bPending = 0;
        }
        if (m_bHeaderRead && m_aucHeader[24] == 1) {
            // With a request of one frame and both samples owed, the pending one fills this call.
            // m_bEndPending stays set, so the final sample and the end status follow on the next.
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
    // A mono byte cannot be split, so an odd count is rounded up. A request of 101 frames with
    // nothing before it asks for 102 codes, or 51 bytes, and keeps the last sample. The next
    // request for 101 starts with that sample and needs 100 codes, or 50 bytes.
    if (ch == 1 && (ulCoded & 1)) {
        ++ulCoded;
        bOdd = true;
    }
    // A mono byte is two successive frames, a stereo byte is one frame with the left code in the
    // high half and the right code in the low half.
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
    // Nothing is wanted when the pending sample alone fills a one-frame request, so the source is
    // left alone.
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
            // The header must arrive whole in the first read that delivers data; a shorter
            // delivery is refused, not completed later.
            if (ulGot < SND_C_IMA_HEADER_SIZE) return Refuse(kHeader);
            std::memcpy(m_aucHeader, m_pucInput, SND_C_IMA_HEADER_SIZE);
            if (m_aucHeader[0] != SND_C_IMA_VERSION) return Refuse(kVersion);
            if (m_aucHeader[12] != m_ulChannelMode) return Refuse(kHeader);
            // Each channel has four bytes from offset 16: a 16-bit starting predictor, then the
            // step index. The left channel uses 16 to 18, the right 20 to 22.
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
        // Skips all the PCM bytes received, including a trailing part of a frame that ulPcmGot
        // does not count.
        ulUsed += ulPcmBytes < ulGot - ulUsed ? ulPcmBytes : ulGot - ulUsed;
        ulCount += ulPcmGot;
        m_ulPcmLeft -= ulPcmGot;
        if (lStatus == SND_C_TOOL_END_OF_DATA) m_lState = SND_C_TOOL_STATE_FINISHED;
    } else if (lStatus != SND_C_TOOL_NOT_READY) {
        // Only a source that is not ready may be asked again; another status without data ends the
        // decoder.
        m_lState = SND_C_TOOL_STATE_FINISHED;
    }
    if (!bData) {
        m_ulPosition += ulCount;
        *pulCount = ulCount;
        return lStatus;
    }

    // A pending sample comes from the last code of an earlier call, so it must go out before any
    // code decoded now.
    if (m_bPending) {
        pwOut[ulCount++] = m_wPending;
        m_bPending = 0;
    }
    // Codes after whole PCM frames only: a PCM part cut short leaves nothing to decode.
    uint32_t ulCodes = m_ulPcmLeft && ulPcmBytes ? 0 : ulGot - ulUsed;
    const uint8_t* puc = m_pucInput + ulUsed;
    // The last byte gives one frame now and one later. This also holds after a short read: if 40
    // of 51 bytes arrive, 39 bytes give 78 frames, the last gives the 79th, and its low half
    // waits.
    const bool bSetAside = bOdd && ulCodes > 0;
    if (bSetAside) --ulCodes;
    if (ch == 1) {
        for (uint32_t i = 0; i < ulCodes; ++i) {
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] >> 4);
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] & 15);
        }
        if (bSetAside) {
            pwOut[ulCount++] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[ulCodes] >> 4);
            // Decoded at once although it is delivered later, because the predictor and step index
            // must pass this code before the next byte is read.
            m_wPending = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[ulCodes] & 15);
            m_bPending = 1;
        }
    } else {
        for (uint32_t i = 0; i < ulCodes; ++i, ++ulCount) {
            pwOut[2 * ulCount] = SND_fn_wImaDecodeNibble(m_astChannel[0], puc[i] >> 4);
            pwOut[2 * ulCount + 1] = SND_fn_wImaDecodeNibble(m_astChannel[1], puc[i] & 15);
        }
    }

    // No later read will fetch the pending sample, so it is appended now if there is room,
    // followed by the final sample when header byte 24 is 1. Their order must not change.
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
            // Hides the end until the owed samples are out. If 100 requested frames are full and a
            // final sample remains, this call returns 100 frames as ordinary data, and the next
            // returns 1 frame with the end status.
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
    // The input buffer can only be sized now that the format is set. On failure the finished tool
    // is destroyed again, so the caller gets -1 and no half-built decoder.
    if (!static_cast<TImaAdpcm*>(*ppOut)->AllocInput()) {
        Destroy_TDecoder(ppOut);
        return -1;
    }
    return 0;
}

// ---- Ogg Vorbis ----

namespace {
constexpr uint32_t kOggRead = 512;
}

// The libogg and libvorbis states of one stream. Once set up, vd points to vi and vb points to vd,
// so the struct must stay at one address and must not be copied.
struct TOggVorbis::Library {
    ogg_sync_state oy;
    ogg_stream_state os;
    ogg_page og;
    ogg_packet op;
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
};

TOggVorbis::TOggVorbis() : TDecoder(vDestroyDecoder<TOggVorbis>) {}

TOggVorbis::~TOggVorbis() {
    FreeStreamData();
    ZorvExt::Memory::Delete(m_pstLib);
}

int32_t TOggVorbis::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == SND_C_TOOL_DATA_BYTES;
}

float TOggVorbis::GetPos() const { return fPosition(m_lState, m_ulPosition, m_stFormat.ulFrequency); }

// Goes back to the start whatever position is passed. Clearing m_bReady makes the next
// GetDataSample read the headers again, which is why the source is rewound to byte 0.
void TOggVorbis::SetPos(SndReal) {
    // Decoding restarts from the first page: the library states go with the old position.
    if (m_pChild) m_pChild->SetPosByte(0);
    FreeStreamData();
    m_lState = SND_C_TOOL_PLAYING;
    m_bReady = m_bFirstHeader = m_bRequestPending = 0;
    m_lEndState = m_lSourceState = 0;
    m_ulPosition = m_ulBytesRead = m_ulHeaderPackets = 0;
    m_bPacketOut = 0;
}

void TOggVorbis::Reset() {
    // Runs while the source is still attached, since SetPos rewinds it; after the removal there
    // would be nothing to rewind.
    SetPos(0);
    if (m_pChild) RemoveChild(0);
}

// Each flag tells whether its states were set up, so this can run at any stage of initialisation
// and more than once. The block is cleared before the DSP state and the info last, because each of
// them relies on the next.
void TOggVorbis::FreeStreamData() {
    if (!m_pstLib) return;
    if (m_bStreamInit) ogg_stream_clear(&m_pstLib->os);
    if (m_bSyncInit) ogg_sync_clear(&m_pstLib->oy);
    if (m_bDspInit) vorbis_block_clear(&m_pstLib->vb);
    if (m_bStreamInit) vorbis_comment_clear(&m_pstLib->vc);
    if (m_bDspInit) vorbis_dsp_clear(&m_pstLib->vd);
    if (m_bStreamInit) vorbis_info_clear(&m_pstLib->vi);
    m_bStreamInit = m_bSyncInit = m_bDspInit = 0;
    // Pointed into the sync buffer that has just been released.
    m_pcRequest = nullptr;
}

int32_t TOggVorbis::Refuse(const char* szText) {
    SND_fn_vDisplayErrorEx(13, szText);
    return 0;
}

// Moves up to 512 bytes from the source into libogg's buffer. When the source is not ready and
// gave nothing, the request stays open and the next call offers the same address again, without a
// new ogg_sync_buffer call that could move the buffer.
int32_t TOggVorbis::ReadSource(uint32_t* pulRead) {
    *pulRead = 0;
    if (!m_bRequestPending) m_pcRequest = ogg_sync_buffer(&m_pstLib->oy, kOggRead);
    if (!m_pcRequest || !m_pChild) {
        m_lSourceState = 1;
        return SND_C_TOOL_ERROR;
    }
    _SND_tdstToolBufferByte stBytes = {kOggRead, m_pcRequest};
    const int32_t lStatus = m_pChild->GetDataByte(&stBytes, pulRead, this, kStrict);
    if (*pulRead > kOggRead) *pulRead = kOggRead;
    if (lStatus == SND_C_TOOL_NOT_READY && !*pulRead) {
        m_bRequestPending = 1;
        return lStatus;
    }
    m_bRequestPending = 0;
    // m_lEndState is 0 with no end in sight, 1 when the approaching end is still to be announced,
    // and 2 when no announcement is due any more.
    if (lStatus == SND_C_TOOL_END_APPROACHING && m_lEndState == 0) m_lEndState = 1;
    // A source that delivers nothing more (end, error, finished) ends the data.
    if (lStatus == SND_C_TOOL_END_OF_DATA || !*pulRead) {
        m_lSourceState = 1;
        if (m_lEndState == 0) m_lEndState = 2;
    }
    ogg_sync_wrote(&m_pstLib->oy, static_cast<long>(*pulRead));
    m_ulBytesRead += *pulRead;
    return lStatus;
}

// Returns 1 when ready, 0 when the stream is refused, or the not-ready status. In the last case it
// is called again and resumes where it stopped, because m_bFirstHeader and m_ulHeaderPackets
// record the progress.
int32_t TOggVorbis::InitTool() {
    Library& L = *m_pstLib;
    uint32_t ulRead = 0;
    if (!m_bFirstHeader) {
        if (!m_bRequestPending) {
            m_ulPosition = 0;
            m_bPacketOut = 0;
            if (!m_bSyncInit) {
                ogg_sync_init(&L.oy);
                m_bSyncInit = 1;
            }
        }
        if (ReadSource(&ulRead) == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
        // The first page must be complete after this single read. A Vorbis stream starts with a
        // page that holds just the short identification header, which fits easily into 512 bytes.
        if (ogg_sync_pageout(&L.oy, &L.og) != 1) {
            // Fewer bytes than a read: too short to tell, refused without a message.
            return ulRead < kOggRead ? 0 : Refuse("Input does not appear to be an Ogg bitstream.");
        }
        ogg_stream_init(&L.os, ogg_page_serialno(&L.og));
        vorbis_info_init(&L.vi);
        vorbis_comment_init(&L.vc);
        // Set only after the stream, info and comment states all exist, since FreeStreamData
        // clears all three on this one flag.
        m_bStreamInit = 1;
        if (ogg_stream_pagein(&L.os, &L.og) < 0) return Refuse("Error reading first page of Ogg bitstream data.");
        if (ogg_stream_packetout(&L.os, &L.op) != 1) return Refuse("Error reading initial header packet.");
        if (vorbis_synthesis_headerin(&L.vi, &L.vc, &L.op) < 0)
            return Refuse("This Ogg bitstream does not contain Vorbis audio data.");
        m_bFirstHeader = 1;
        m_ulHeaderPackets = 0;
    }
    char acText[96];
    std::snprintf(acText, sizeof acText, "Corrupt secondary header in OggVorbis resource 0x%x.", ulResourceId(m_hResource));
    // The comment and setup headers remain. They may share a page or span several, so packets and
    // pages are taken in nested loops until both are counted.
    while (m_ulHeaderPackets < 2) {
        // Packets left on the current page first, then further pages.
        for (;;) {
            const int r = ogg_stream_packetout(&L.os, &L.op);
            if (r == 0) break;
            // A damaged second or third header would leave the decoder half set up.
            if (r < 0 || vorbis_synthesis_headerin(&L.vi, &L.vc, &L.op) < 0) return Refuse(acText);
            if (++m_ulHeaderPackets == 2) break;
        }
        if (m_ulHeaderPackets == 2) break;
        const int r = ogg_sync_pageout(&L.oy, &L.og);
        if (r == 1) {
            ogg_stream_pagein(&L.os, &L.og);
            continue;
        }
        // A negative result means that libogg skipped bytes to find a page again, so it is asked
        // once more before new data is read.
        if (r < 0) continue;
        if (ReadSource(&ulRead) == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
        if (!ulRead) return Refuse("End of file before finding all Vorbis headers!");
    }
    // The samples are interleaved with the stream's channel count into a buffer made for the
    // resource's: they must agree.
    if (static_cast<uint32_t>(L.vi.channels) != m_stFormat.ulChannels ||
        static_cast<uint32_t>(L.vi.rate) != m_stFormat.ulFrequency) {
        std::snprintf(acText, sizeof acText, "OggVorbis resource 0x%x: %d channels at %ld Hz, not as the resource says.",
                      ulResourceId(m_hResource), L.vi.channels, L.vi.rate);
        return Refuse(acText);
    }
    // Needs all three headers in vi, and the block needs the DSP state, so this order is fixed.
    vorbis_synthesis_init(&L.vd, &L.vi);
    vorbis_block_init(&L.vd, &L.vb);
    m_bDspInit = 1;
    m_bReady = 1;
    m_bRequestPending = 0;
    return 1;
}

// Tries the nearest supply first on each round: decoded samples, then packets of the current page,
// then buffered pages, and only then the source. Whatever was written before the source runs dry
// is returned with its count, and the library states carry the rest to the next call.
int32_t TOggVorbis::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    *pulCount = 0;
    if (!m_pChild) return SND_C_TOOL_ERROR;
    if (!m_pstLib) {
        m_pstLib = ZorvExt::Memory::New<Library>();
        if (!m_pstLib) return SND_C_TOOL_ERROR;
    }
    if (!m_bReady) {
        const int32_t r = InitTool();
        if (r == SND_C_TOOL_NOT_READY) return SND_C_TOOL_NOT_READY;
        if (r == 0) {
            FreeStreamData();
            m_lState = SND_C_TOOL_STATE_FINISHED;
            return SND_C_TOOL_ERROR;
        }
    }
    // m_lSourceState is 1 once the source has ended while buffered data may remain, and 2 once
    // that data is used up too.
    if (m_lSourceState == 2) return SND_C_TOOL_END_OF_DATA;
    Library& L = *m_pstLib;
    const uint32_t R = pstRequest->ulCount;
    const uint32_t ch = static_cast<uint32_t>(L.vi.channels);
    int16_t* pwOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    uint32_t ulWritten = 0;
    for (;;) {
        float** ppfPcm = nullptr;
        int n = 0;
        // vorbis_synthesis_pcmout does not consume anything; vorbis_synthesis_read does. With 1024
        // frames ready and 256 requested, the other 768 wait inside the library for the next call.
        while (ulWritten < R && (n = vorbis_synthesis_pcmout(&L.vd, &ppfPcm)) > 0) {
            const uint32_t ulTake = static_cast<uint32_t>(n) < R - ulWritten ? static_cast<uint32_t>(n) : R - ulWritten;
            for (uint32_t i = 0; i < ulTake; ++i)
                for (uint32_t c = 0; c < ch; ++c) {
                    // Decoded floats may exceed the range -1.0 to 1.0, so they are limited before
                    // the integer cast.
                    const float f = ppfPcm[c][i] * 32767.0f;
                    pwOut[(ulWritten + i) * ch + c] =
                        f >= 32767.0f ? 32767 : f <= -32768.0f ? -32768 : static_cast<int16_t>(static_cast<int32_t>(f));
                }
            vorbis_synthesis_read(&L.vd, static_cast<int>(ulTake));
            ulWritten += ulTake;
            m_ulPosition += ulTake;
        }
        if (ulWritten == R) {
            *pulCount = R;
            // The approaching end is announced once, together with a full buffer.
            if (m_lEndState == 1) {
                m_lEndState = 2;
                return SND_C_TOOL_END_APPROACHING;
            }
            return SND_C_TOOL_DATA;
        }
        if (m_bPacketOut) {
            const int r = ogg_stream_packetout(&L.os, &L.op);
            if (r == 0) {
                m_bPacketOut = 0;
                ogg_page_eos(&L.og);
            } else if (r > 0 && vorbis_synthesis(&L.vb, &L.op) == 0) {
                vorbis_synthesis_blockin(&L.vd, &L.vb);
            }
            continue;
        }
        const int r = ogg_sync_pageout(&L.oy, &L.og);
        if (r < 0) {
            SND_fn_vDisplayErrorEx(13, "Corrupt or missing data in OggVorbis bitstream.");
            continue;
        }
        if (r > 0) {
            ogg_stream_pagein(&L.os, &L.og);
            m_bPacketOut = 1;
            continue;
        }
        // Tested after the page search, so pages buffered before the source ended are decoded
        // first.
        if (m_lSourceState == 1) {
            m_lSourceState = 2;
            *pulCount = ulWritten;
            return SND_C_TOOL_END_OF_DATA;
        }
        uint32_t ulRead = 0;
        // A read that gets past this either added bytes or set m_lSourceState to 1, so the loop
        // cannot spin on an exhausted source.
        if (ReadSource(&ulRead) == SND_C_TOOL_NOT_READY) {
            *pulCount = ulWritten;
            return SND_C_TOOL_NOT_READY;
        }
    }
}

int32_t Create_TOggVorbis(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (!TOggVorbis::IsOggVorbisSupported()) return -1;
    return lCreateDecoder<TOggVorbis>(ppOut, stFormat, hResource);
}

int32_t Create_TDecoder(TDecoder** ppOut, uint32_t ulCompression, const _SND_tdstToolFormat& stFormat,
                        const SND_tdhToolResource& hResource) {
    *ppOut = nullptr;
    // *ppOut is already null here, so an unknown compression leaves the caller with a null pointer
    // and -1.
    switch (ulCompression) {
        case 1: return Create_TPCM(ppOut, stFormat, hResource);
        case 3: return Create_TImaAdpcm(ppOut, stFormat, hResource);
        case 4: return Create_TOggVorbis(ppOut, stFormat, hResource);
        default: {
            char acText[48];
            std::snprintf(acText, sizeof acText, "compression type %u", ulCompression);
            SND_fn_vDisplayErrorEx(24, acText);
            return -1;
        }
    }
}
