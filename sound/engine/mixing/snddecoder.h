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

// Construct, take the resource, set the output format: 0, or -1 (nothing left made).
int32_t Create_TPCM(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource);
int32_t Create_TImaAdpcm(TDecoder** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource);
