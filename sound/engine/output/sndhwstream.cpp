/*
 * Pulls 16-bit blocks from a tool chain and writes them into the ring of a hardware-tool voice,
 * ahead of where it reads. ConnectToolPath checks the source, sizes the rings and reserves the
 * voice; Process, called again and again, then asks how many blocks fit, pulls each one into the
 * aligned work buffer, smooths it and copies it over. The first Process call also starts the
 * voice. Two positions move together: a logical one that decides when the end has been heard, and
 * the physical write address in the voice's ring.
 */
#include "sound/engine/output/sndhwstream.h"

#include <algorithm>
#include <cstring>

#include "sdk/os/os_alloc.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/mixing/sndadder.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndrenderer.h"

namespace {

constexpr uint32_t kPiece = 1024;  // bytes per channel and block
constexpr uint32_t kFrames = 512;

}  // namespace

void* CHWStreamTool::ConnectToolPath(CTool* pSource, _tdstBlockResourceMem* pstRes, int32_t lValue, uint32_t,
                                     const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) {
    if (!pSource || m_pSource) return nullptr;
    _SND_tdstToolFormat stFormat;
    pSource->GetOutputFormat(stFormat);
    if (stFormat.ulDataType != SND_C_TOOL_DATA_S16 || stFormat.ulChannels < 1 || stFormat.ulChannels > 2) return nullptr;
    m_ulChannels = stFormat.ulChannels;
    m_ulRate = stFormat.ulFrequency;
    m_pSource = pSource;
    m_pstRes = pstRes;
    m_lValue = lValue;
    m_ulFrameBytes = 2 * m_ulChannels;
    // Stereo at 32000 Hz gives 4 * 32000 / 1000 = 128 bytes per millisecond. CreateAllBuffers
    // divides by it and reads the channel count and the resource, so these fields are set before
    // the call.
    m_fBytesPerMs = static_cast<float>(m_ulFrameBytes) * static_cast<float>(m_ulRate) / 1000.0f;
    if (!CreateAllBuffers(0, stParam, oChain)) {
        // Clearing the source lets a later connect try again; left set, it would be refused as
        // already connected.
        m_pSource = nullptr;
        return nullptr;
    }
    m_eStatus = SND_E_HWSTREAM_PREPARED;
    return this;
}

bool CHWStreamTool::HasReachTheEndOfCircularBuffer(uint32_t ulProjected) {
    // A projected position below the last one means the logical ring wrapped. GetNbGetData asks
    // for fewer blocks than the ring holds, so one call cannot go a whole round unnoticed.
    if (ulProjected < m_ulLastProjected) ++m_ulWraps;
    return m_ulWraps > 0;
}

bool CHWStreamTool::Process() {
    if (!m_pSource) return false;
    uint32_t n;
    switch (static_cast<int32_t>(m_eStatus)) {
        case SND_E_HWSTREAM_PREPARED: n = GetInitialNbGetData(); break;
        case SND_E_HWSTREAM_PLAYING:
        case SND_E_HWSTREAM_ENDING: n = GetNbGetData(); break;
        case SND_E_HWSTREAM_STOPPED:
        case 5: return true;
        default: return false;
    }
    // Where the write position will stand after all n blocks. It is the same for each block of the
    // loop, so a wrap is counted once per call.
    const uint32_t ulProjected = (m_ulWritePos + n * m_ulBlock) % m_ulRing;
    for (uint32_t i = 0; i < n; ++i) {
        if (!LockBuffer()) return false;
        _SND_tdstToolBufferSample stRequest{};
        SetToolDataBuffer(stRequest);
        auto* puc = static_cast<uint8_t*>(stRequest.pvBuffer);
        // The status can change inside the loop: blocks after the one that ended the source, or
        // after the stop, are still written, as silence.
        if (m_eStatus == SND_E_HWSTREAM_ENDING || m_eStatus == SND_E_HWSTREAM_STOPPED) {
            std::memset(puc, 0, m_ulBlock);
            const bool bWrapped = HasReachTheEndOfCircularBuffer(ulProjected);
            const bool bReached = ulProjected >= m_ulEndPos;
            // Example, mono ring of 16384: the source ends at 14336 with n = 3, so the projection
            // is 1024 and the end 15360. The stop comes when the projection reaches 15360 or
            // wraps. With n = 1 the projection equals the end, m_bPastEnd is set, and it must wrap
            // and come back to the end first.
            if ((m_bPastEnd && bWrapped && bReached) || (!m_bPastEnd && (bReached || bWrapped)) || m_ulWraps > 1)
                m_eStatus = SND_E_HWSTREAM_STOPPED;
            m_ulLastProjected = ulProjected;
        } else {
            uint32_t ulCount = 0;
            const int32_t lStatus = m_pSource->GetDataSample(&stRequest, &ulCount, this);
            const uint32_t ulBytes = std::min(ulCount, kFrames) * m_ulFrameBytes;
            switch (lStatus) {
                // A source that is done without having said its end (a damaged stream) ends too.
                case SND_C_TOOL_FINISHED:
                case SND_C_TOOL_END_OF_DATA:
                    // A source that ends within the first blocks starts the voice here, because
                    // the status leaves PREPARED and the start after the loop is skipped.
                    if (m_eStatus == SND_E_HWSTREAM_PREPARED && !PlayHWStreamTool()) return false;
                    m_ulEndPos = (m_ulWritePos + m_ulBlock) % m_ulRing;
                    m_eStatus = SND_E_HWSTREAM_ENDING;
                    m_ulLastProjected = ulProjected;
                    if (ulProjected >= m_ulEndPos) m_bPastEnd = true;
                    std::memset(puc + ulBytes, 0, m_ulBlock - ulBytes);
                    break;
                case SND_C_TOOL_PAUSED:
                case SND_C_TOOL_NOT_READY: std::memset(puc + ulBytes, 0, m_ulBlock - ulBytes); break;
                case SND_C_TOOL_SILENCE:
                case SND_C_TOOL_SILENT_END:
                case SND_C_TOOL_SILENT_END_APPROACHING: std::memset(puc, 0, m_ulBlock); break;
                default: break;
            }
            // A tool that answered with its own buffer: its frames are what plays.
            if (stRequest.pvBuffer != puc && stRequest.pvBuffer) std::memmove(puc, stRequest.pvBuffer, ulBytes);
            SmoothBlock(reinterpret_cast<int16_t*>(puc), ulBytes / m_ulFrameBytes, lStatus);
        }
        if (!CopyToolDataBufferInHWBuffer()) {
            UnLockBuffer();
            return false;
        }
        if (!UnLockBuffer()) return false;
        m_ulWritePos = (m_ulWritePos + m_ulBlock) % m_ulRing;
    }
    if (m_eStatus == SND_E_HWSTREAM_PREPARED) {
        if (!PlayHWStreamTool()) return false;
        m_eStatus = SND_E_HWSTREAM_PLAYING;
    }
    return true;
}

void CHWStreamTool::SmoothBlock(int16_t* ps, uint32_t ulFrames, int32_t lStatus) {
    const uint32_t ulRamp = SND_fn_ulEndRampFrames(m_ulRate);
    if (ulFrames && m_bFadeIn) {
        for (uint32_t k = 0; k < ulFrames && k < ulRamp; ++k)
            for (uint32_t c = 0; c < m_ulChannels; ++c) {
                int16_t& s = ps[k * m_ulChannels + c];
                // Gains have 15 fraction bits, 32768 being unity: with an end gain of 8192 a
                // sample of 1000 becomes 1000 * 24576 >> 15 = 750.
                s = static_cast<int16_t>((s * (32768 - SND_fn_lEndRampGain(k, ulRamp))) >> 15);
            }
        m_bFadeIn = false;
    }
    if (ulFrames) {
        // Taken after the fade-in, so a ramp down starts from the level really written.
        for (uint32_t c = 0; c < m_ulChannels; ++c) m_asLast[c] = ps[(ulFrames - 1) * m_ulChannels + c];
        m_bSounding = true;
    }
    // Silence after the delivered frames while the source pauses: a ramp down from its last frame.
    if (ulFrames < kFrames && (lStatus == SND_C_TOOL_PAUSED || lStatus == SND_C_TOOL_NOT_READY)) {
        if (m_bSounding)
            for (uint32_t k = 0; ulFrames + k < kFrames && k < ulRamp; ++k)
                for (uint32_t c = 0; c < m_ulChannels; ++c)
                    ps[(ulFrames + k) * m_ulChannels + c] =
                        static_cast<int16_t>((m_asLast[c] * SND_fn_lEndRampGain(k, ulRamp)) >> 15);
        // With m_bSounding cleared, further empty blocks stay silent instead of repeating the
        // ramp, while m_bFadeIn waits for the source to return.
        m_bFadeIn = m_bFadeIn || m_bSounding;
        m_bSounding = false;
    } else if (ulFrames < kFrames) {
        m_bSounding = false;
    }
}

CHWStreamToolCommon::~CHWStreamToolCommon() { ZorvExt::Memory::Free(m_pvDataAlloc); }

bool CHWStreamToolCommon::CreateAllBuffers(uint32_t, const _SoundParam&, const ZORVFXCHAININFO&) {
    NVoice* pVoice = SND_GetNextAvailableHWToolVoice();
    if (!pVoice) return false;
    m_ulBlock = m_ulChannels * kPiece;
    m_ulRing = SND_C_HW_TOOL_RING / m_ulChannels / kPiece * m_ulBlock;
    m_fRingMs = static_cast<float>(m_ulRing) / m_fBytesPerMs;
    if (!m_pvDataAlloc) {
        m_pvDataAlloc = ZorvExt::Memory::Alloc(m_ulBlock + 32, 32, "HWStreamTool");
        if (!m_pvDataAlloc) return false;
        m_pswData = reinterpret_cast<int16_t*>(OSRoundUp32B(m_pvDataAlloc));
    }
    if (!pVoice->Create(SND_fn_cbHWToolVoiceDestroyed, m_pstRes, m_ulChannels)) return false;
    m_pVoice = pVoice;
    // Create leaves ring voices without rate conversion, so linear conversion is set afterwards.
    m_pVoice->SetSrcType(AX_SRC_TYPE_LINEAR);
    m_ulHWWrite = m_pVoice->GetStartAddress();
    return true;
}

bool CHWStreamToolCommon::PlayHWStreamTool() { return m_pVoice && m_pVoice->StartVoice(); }

void CHWStreamToolCommon::SetToolDataBuffer(_SND_tdstToolBufferSample& stRequest) {
    stRequest.ulCount = kFrames;
    stRequest.pvBuffer = m_pswData;
}

bool CHWStreamToolCommon::CopyToolDataBufferInHWBuffer() {
    if (!m_pVoice) return false;
    const uint32_t ulStart = m_pVoice->GetStartAddress();
    auto* pucRing = static_cast<uint8_t*>(OSPhysicalToCached(ulStart));
    if (!pucRing) return false;
    const uint32_t ulOffset = m_ulHWWrite - ulStart;
    SND_CIrqScope irq;  // the mixer reads (and clears) the ring
    if (m_ulChannels == 1) {
        std::memcpy(pucRing + ulOffset, m_pswData, kPiece);
        m_ulHWWrite += kPiece;
        if (m_ulHWWrite >= ulStart + SND_C_HW_TOOL_RING) m_ulHWWrite = ulStart;
        return true;
    }
    auto* pswLeft = reinterpret_cast<int16_t*>(pucRing + ulOffset);
    // Right samples go half a ring further on, at the same offset as the left, so one write
    // address serves both mixer voices.
    auto* pswRight = reinterpret_cast<int16_t*>(pucRing + SND_C_HW_TOOL_RING / 2 + ulOffset);
    for (uint32_t k = 0; k < kFrames; ++k) {
        pswLeft[k] = m_pswData[2 * k];
        pswRight[k] = m_pswData[2 * k + 1];
    }
    m_ulHWWrite += kPiece;
    if (m_ulHWWrite >= ulStart + SND_C_HW_TOOL_RING / 2) m_ulHWWrite = ulStart;
    return true;
}

uint32_t CHWStreamToolCommon::GetReadPos() { return m_pVoice ? m_pVoice->GetCurrentAddress() : 0; }

uint32_t CHWStreamToolCommon::GetNbGetData() {
    // Room from the write address round to the read address. Mono, read 1024 and write 3072 bytes
    // into the ring: -2048 + 16384 = 14336, so 14 blocks. Equal addresses count as a full ring and
    // ask for nothing.
    int64_t l = static_cast<int64_t>(GetReadPos()) - m_ulHWWrite;
    if (l < 0) l += SND_C_HW_TOOL_RING / m_ulChannels;
    return l > static_cast<int64_t>(kPiece) ? static_cast<uint32_t>(l / kPiece) : 0;
}

SndReal CHWStreamToolCommon::GetLatency() {
    if (!m_pVoice || m_eStatus == SND_E_HWSTREAM_PREPARED || m_eStatus == SND_E_HWSTREAM_STOPPED) return -1;
    const uint32_t ulStart = m_pVoice->GetStartAddress(), ulRing = SND_C_HW_TOOL_RING / m_ulChannels;
    const uint32_t ulRead = GetReadPos();
    if (ulRead < ulStart || ulRead >= ulStart + ulRing) return -1;
    int64_t l = static_cast<int64_t>(m_ulHWWrite) - ulRead;
    if (l < 0) l += ulRing;
    // Bytes of one channel halved are frames: 4096 bytes ahead make 2048 frames.
    return SND_fn_rGetRingLatency(static_cast<uint32_t>(l / 2), m_ulRate);
}

bool CHWStreamToolCommon::SetParam(_SoundParam* pstParam, _tdePositionFormat eFormat) {
    return m_pVoice && m_pVoice->SetParam(pstParam, eFormat, m_ulRate);
}

bool CHWStreamToolCommon::UpdateRes(_tdstBlockResourceMem* pstRes) {
    m_pstRes = pstRes;
    return !m_pVoice || m_pVoice->SetResource(pstRes);
}

void CHWStreamToolCommon::StopVoice() {
    if (m_pVoice) {
        m_pVoice->StopVoice();
        // Clearing follows the stop, and the full ring is wiped, both stereo halves included, so
        // that no old samples sound when the ring is used again.
        if (void* pv = OSPhysicalToCached(m_pVoice->GetStartAddress())) {
            SND_CIrqScope irq;
            std::memset(pv, 0, SND_C_HW_TOOL_RING);
        }
    }
    m_eStatus = SND_E_HWSTREAM_STOPPED;
}

bool CHWStreamToolCommon::IsValid() { return m_pVoice && m_pVoice->IsPlaying(); }
