// Decoders: a resource's encoded bytes, pulled from the source below (data type 2), become 16-bit
// samples at the resource's own rate and channel count (data type 1).
//
// PCM: 16-bit little-endian samples, channels interleaved.
// IMA ADPCM: a 28-byte header (version 5 at 0; channel mode at 12, 1 stereo; per channel the
// predicted sample, little-endian, and the step index at 16/18 and 20/22; the final-sample flag
// at 24 and that sample at 26), the first 10 frames as PCM, then 4-bit codes: mono two samples a
// byte, high nibble first; stereo one frame a byte, high nibble left.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndtool.h"

constexpr uint32_t SND_C_IMA_HEADER_SIZE = 28;
constexpr uint32_t SND_C_IMA_PCM_FRAMES = 10;
constexpr uint8_t SND_C_IMA_VERSION = 5;

extern const int16_t g_a_wImaStepTable[89];
extern const int8_t g_a_cImaIndexTable[16];

// One channel's IMA state, and the decoding of one code (the true product, not shift-and-add).
struct SND_tdstImaChannel {
    int16_t wPredicted;
    uint8_t ubStepIndex;
};
int16_t SND_fn_wImaDecodeNibble(SND_tdstImaChannel& stChannel, uint32_t ulCode);

class TPCM : public TDecoder {
public:
    TPCM();
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    void SetPos(SndReal rSeconds) override;
    float GetPos() const override;
    void Reset() override;

private:
    uint32_t m_ulChannels = 0;
    uint32_t m_ulPosition = 0;
};

class TImaAdpcm : public TDecoder {
public:
    TImaAdpcm();
    ~TImaAdpcm() override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    void SetPos(SndReal rSeconds) override;
    float GetPos() const override;
    void Reset() override;
    // 512 bytes a channel; false without memory.
    bool AllocInput();

private:
    int32_t Refuse(const char* szFormat);
    void WriteFinal(int16_t* pwOut, uint32_t& ulCount);

    uint32_t m_ulChannels = 0;
    uint32_t m_ulPosition = 0;
    uint32_t m_ulPcmLeft = SND_C_IMA_PCM_FRAMES;
    uint8_t* m_pucInput = nullptr;
    uint32_t m_ulInputCapacity = 0;
    uint32_t m_ulChannelMode = 0;
    SND_tdstImaChannel m_astChannel[2] = {};
    uint8_t m_aucHeader[SND_C_IMA_HEADER_SIZE] = {};
    int16_t m_wPending = 0;
    int32_t m_bPending = 0;
    int32_t m_bHeaderRead = 0;
    int32_t m_bEndPending = 0;
};

// Ogg Vorbis over libogg and libvorbis: the source is read 512 bytes at a time; samples are the
// floats times 32767.0, truncated toward zero and clamped, interleaved. A stream whose channels
// or rate differ from the resource's is refused. At the end of the data the decoder answers 4
// with no frames from then on; it is finished only after a header failure.
class TOggVorbis : public TDecoder {
public:
    TOggVorbis();
    ~TOggVorbis() override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    // Back to the start of the data: the decoder starts over from the headers.
    void SetPos(SndReal rSeconds) override;
    float GetPos() const override;
    void Reset() override;
    static int32_t IsOggVorbisSupported() { return 1; }

private:
    // 1 ready, 0 refused (reported), 6 the source is not ready: resume at the next pull.
    int32_t InitTool();
    // 512 bytes from the source into the sync layer; the source's status.
    int32_t ReadSource(uint32_t* pulRead);
    int32_t Refuse(const char* szText);
    void FreeStreamData();

    int32_t m_bReady = 0;
    int32_t m_bFirstHeader = 0;
    int32_t m_bRequestPending = 0;
    int32_t m_lEndState = 0;     // 0 nothing seen, 1 the source said 5, 2 passed on
    int32_t m_lSourceState = 0;  // 0 delivering, 1 end of data seen, 2 end answered
    char* m_pcRequest = nullptr;
    uint32_t m_ulPosition = 0;
    uint32_t m_ulBytesRead = 0;
    uint32_t m_ulHeaderPackets = 0;
    int32_t m_bPacketOut = 0;
    int32_t m_bSyncInit = 0;
    int32_t m_bStreamInit = 0;
    int32_t m_bDspInit = 0;
    struct Library;
    Library* m_pstLib = nullptr;
};

// Construct, take the resource, set the output format: 0, or -1 (nothing left made).
int32_t Create_TPCM(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource);
int32_t Create_TImaAdpcm(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource);
int32_t Create_TOggVorbis(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource);
// The compression type's decoder (1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis): 0, or -1; another type is
// reported (code 24) and gives -1.
int32_t Create_TDecoder(TDecoder** ppOut, uint32_t ulCompression, const _SND_tdstToolFormat& stFormat,
                        const SND_tdhToolResource& hResource);
