// Converts between 16-bit interleaved samples (data type 1) and floats stored channel after
// channel (data type 3): 16-bit to float multiplies by 1/32767, float to 16-bit by 32767 with
// truncation toward zero and saturation at the 16-bit limits. The result lies in the converter's
// own buffer and the request's address is pointed at it; a float-to-16-bit converter given a
// partner writes into the address its partner replaced (the buffer of the chain's caller)
// instead. A child already in the converter's data type passes through untouched.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndtool.h"

class TConverter : public CSingleChildTool {
public:
    enum eMode : int32_t { E_NONE = 0, E_S16_TO_F32 = 1, E_F32_TO_S16 = 2, E_NO_CHILD = 3 };

    TConverter() = default;
    ~TConverter() override;

    // Data type 1 or 3, 1 or 2 channels.
    int32_t IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // Data type 1 or 3 with the converter's channels and frequency; sets the conversion mode.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    void SetVolFade(SndReal) override {}
    float GetPos() const override { return -1.0f; }

    void SetPartner(TConverter* pPartner) { m_pPartner = pPartner; }
    eMode GetMode() const { return m_eMode; }
    // The address the last request carried before this converter pointed it at its result.
    void* GetReplacedBuffer() const { return m_pvReplaced; }

private:
    bool GrowBuffer(uint32_t ulBytes);

    mutable eMode m_eMode = E_NO_CHILD;
    void* m_pvBuffer = nullptr;
    uint32_t m_ulBufferBytes = 0;
    TConverter* m_pPartner = nullptr;
    void* m_pvReplaced = nullptr;
};

int32_t Create_TConverter(TConverter** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TConverter(TConverter** ppConverter);

// One sample each way (shared with the tests).
float SND_fn_fS16ToFloat(int16_t s);
int16_t SND_fn_sFloatToS16(float f);
