// Hardware stream tools: a tool chain's 16-bit output copied, 512 frames a block, into the ring of
// one hardware-tool voice (sndoutput.h), so that a voice built of software tools still gets the
// hardware voice's resampling, volume, low-pass filter, reverb send and remote-speaker routing.
//
// The tool writes ahead of the voice: 3 blocks before the voice starts, then what the voice has
// played. The voice's ring is 16384 bytes: a mono stream uses it whole, a stereo one as two
// 8192-byte halves (left, right), each on its own mixer voice. The logical ring the write and end
// positions count in is as many blocks as the voice's ring holds (16 mono, 8 stereo), so that the
// end has been heard when the writing has come round to it again.
// Statuses: 0 prepared (connected, voice not started), 2 playing, 3 ending (the source gave its
// last data), 4 stopped (at first, after the end has played round the ring, or after StopVoice).
//
// A source that pauses (or is not ready) while it sounds leaves a 3 ms ramp from its last frame
// down to the silence written after it, and comes back over 3 ms: no click in the ring.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndresource.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/mixing/sndtool.h"
#include "sound/engine/output/sndnvoice.h"
#include "sound/engine/runtime/sndparam.h"

enum _tdeHWStreamVoiceStatus : int32_t {
    SND_E_HWSTREAM_PREPARED = 0,
    SND_E_HWSTREAM_PLAYING = 2,
    SND_E_HWSTREAM_ENDING = 3,
    SND_E_HWSTREAM_STOPPED = 4,
};

class CHWStreamTool {
public:
    CHWStreamTool() = default;
    virtual ~CHWStreamTool() = default;
    CHWStreamTool(const CHWStreamTool&) = delete;
    CHWStreamTool& operator=(const CHWStreamTool&) = delete;

    virtual bool PrepareBufferParam(_SoundParam* pstParam) = 0;
    // Blocks the voice has played since they were written.
    virtual uint32_t GetNbGetData() = 0;
    virtual bool CreateAllBuffers(uint32_t ulValue, const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) = 0;
    virtual bool PlayHWStreamTool() = 0;
    virtual void SetToolDataBuffer(_SND_tdstToolBufferSample& stRequest) = 0;
    virtual bool CopyToolDataBufferInHWBuffer() = 0;
    virtual uint32_t GetReadPos() = 0;
    virtual bool LockBuffer() { return true; }
    virtual bool UnLockBuffer() { return true; }
    virtual uint32_t GetInitialNbGetData() { return 1; }

    // -1 (null) when the source is null, one is connected, or its format is not 16-bit mono or
    // stereo, or the buffers cannot be made; else the tool itself.
    void* ConnectToolPath(CTool* pSource, _tdstBlockResourceMem* pstRes, int32_t lValue, uint32_t ulTrack,
                          const _SoundParam& stParam, const ZORVFXCHAININFO& oChain);
    // One rendered block's work; false when the tool could not go on.
    bool Process();
    _tdeHWStreamVoiceStatus GetStatus() const { return m_eStatus; }
    uint32_t GetWritePos() const { return m_ulWritePos; }
    uint32_t GetBlockSize() const { return m_ulBlock; }

protected:
    // The projected position passed the end position (counting the wraps of the logical ring).
    bool HasReachTheEndOfCircularBuffer(uint32_t ulProjected);
    // The block pulled from the source (ulFrames delivered, the rest zero) made smooth at a
    // pause or a comeback.
    void SmoothBlock(int16_t* psBlock, uint32_t ulFrames, int32_t lStatus);

    uint32_t m_ulChannels = 0;
    uint32_t m_ulRate = 0;
    CTool* m_pSource = nullptr;
    _tdstBlockResourceMem* m_pstRes = nullptr;
    uint32_t m_ulWritePos = 0;
    uint32_t m_ulRing = 0;
    float m_fRingMs = 0.0f;
    uint32_t m_ulBlock = 0;
    uint32_t m_ulFrameBytes = 0;
    float m_fBytesPerMs = 0.0f;
    _tdeHWStreamVoiceStatus m_eStatus = SND_E_HWSTREAM_STOPPED;
    int32_t m_lValue = 0;
    uint32_t m_ulEndPos = 0;
    uint32_t m_ulLastProjected = 0;
    bool m_bPastEnd = false;
    uint32_t m_ulWraps = 0;
    int16_t m_asLast[2] = {0, 0};  // the last frame the source delivered
    bool m_bSounding = false;      // its last block was whole
    bool m_bFadeIn = false;        // it paused while sounding
};

class CHWStreamToolCommon : public CHWStreamTool {
public:
    CHWStreamToolCommon() = default;
    ~CHWStreamToolCommon() override;

    bool PrepareBufferParam(_SoundParam*) override { return false; }
    uint32_t GetNbGetData() override;
    bool CreateAllBuffers(uint32_t ulValue, const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) override;
    bool PlayHWStreamTool() override;
    void SetToolDataBuffer(_SND_tdstToolBufferSample& stRequest) override;
    bool CopyToolDataBufferInHWBuffer() override;
    uint32_t GetReadPos() override;
    bool LockBuffer() override { return m_pVoice != nullptr; }
    bool UnLockBuffer() override { return m_pVoice != nullptr; }
    uint32_t GetInitialNbGetData() override { return 3; }

    bool SetParam(_SoundParam* pstParam, _tdePositionFormat eFormat);
    bool UpdateRes(_tdstBlockResourceMem* pstRes);
    // Stops the voice, clears its ring; stopped.
    void StopVoice();
    bool IsValid();
    NVoice* GetVoice() const { return m_pVoice; }
    uint32_t GetHWWriteAddress() const { return m_ulHWWrite; }
    // The host's measured latency of what the tool pulls now (16.16 seconds): the frames written
    // ahead of its voice, then the host's delay; -1 before its voice plays.
    SndReal GetLatency();

private:
    NVoice* m_pVoice = nullptr;
    int16_t* m_pswData = nullptr;  // one block, 32-byte aligned
    void* m_pvDataAlloc = nullptr;
    uint32_t m_ulHWWrite = 0;  // physical byte address in the voice's ring
};
