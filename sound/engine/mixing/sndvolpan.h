// Volume and pan: left and right gains (engine reals, 1.0 = full) times the fade gain the fader
// above sets, applied as 2.14 integer gains; a mono child under a stereo tool becomes stereo.
// Results saturate at the 16-bit limits (gains above 1.0 come from levels above 0 dB). A child
// with more channels than the tool's output is refused.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndtool.h"

class TVolPan : public CSingleChildTool {
public:
    TVolPan() = default;

    // Stores the format; the output frame is 2 x channels bytes.
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    // The tool's data type and frequency, and no more channels than its output.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // The fade gain := the linear value of the level.
    void SetVolFade(SndReal rDb) override;

    // Requested gains (engine reals).
    void SetVolPan(SndReal rLeft, SndReal rRight);
    void GetVolPan(SndReal& rLeft, SndReal& rRight) const;
    // The gains last applied: the requested ones times the fade gain.
    void GetEffectiveVolPan(SndReal& rLeft, SndReal& rRight) const;

protected:
    void OnChildAdded(const _SND_tdstToolFormat& stChildFormat) override;
    // Mono child, mono output.
    void m_fn_MonoToMono(int32_t* plIn, int32_t* plOut, uint32_t ulFrames);

    uint32_t m_ulChildFrameBytes = 2;
    uint32_t m_ulOutFrameBytes = 0;
    uint32_t m_ulChildChannels = 1;
    SndReal m_rFadeGain = SND_C_REAL_ONE;
    SndReal m_rEffectiveLeft = SND_C_REAL_ONE;
    SndReal m_rEffectiveRight = SND_C_REAL_ONE;
    int32_t m_lGainLeft = 16384;  // 2.14
    int32_t m_lGainRight = 16384;
    SndReal m_rLeft = SND_C_REAL_ONE;
    SndReal m_rRight = SND_C_REAL_ONE;
};

class TVolPanGeneric : public TVolPan {
public:
    ~TVolPanGeneric() override;
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;

private:
    _SND_tdstToolBufferSample m_stInput = {0, nullptr};
    uint32_t m_ulInputBytes = 0;
};

int32_t Create_TVolPan_PlatformSpecific(TVolPan** ppOut);
int32_t Create_TVolPan(TVolPan** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TVolPan(TVolPan** ppVolPan);
