// The pitch shifter: resamples its child to its own frequency and applies the pitch, in 4.12
// fixed point (4096 = 1.0). The step is how far the input moves per output frame: pitch times
// the child's frequency over the tool's. A step of exactly 1.0 passes the child through; a whole
// step (with the whole-number mode) takes every n-th frame; every other step interpolates
// linearly. The phase (below 1.0 between pulls) and the last two input frames carry over from
// pull to pull, so blocks join without a seam.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndtool.h"

class TPitchShifter : public CSingleChildTool {
public:
    enum e_PitchChangeMode : int32_t { E_PITCH_NOT_INTEGER = 0, E_PITCH_INTEGER_ALLOWED = 1 };
    enum e_PitchInterpolationMode : int32_t { E_INTERPOLATION_SPECIAL = 0, E_INTERPOLATION_LINEAR = 1 };

    TPitchShifter() = default;
    ~TPitchShifter() override;

    // The child's data type and channels; any frequency.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    // Playing again, from no phase and no history.
    void Reset() override;

    // Mode 1 only when the step is 1/4, 1/2 or whole (else mode 0 and 0); any other mode: 1.
    virtual int32_t SetPitchChangingMode(e_PitchChangeMode eMode);
    virtual void SetInterpolationMode(e_PitchInterpolationMode eMode);
    // The pitch ratio (engine real), limited to 0.008 .. 128.0 with error 29 outside.
    virtual void SetPitch(SndReal rPitch);
    // Each fills the request from the input buffer and gives the frames written.
    virtual uint32_t ProcessSamples_PitchIsAnInteger(_SND_tdstToolBufferSample* pstRequest) = 0;
    virtual uint32_t ProcessSamples_PitchIsSpecialCase(_SND_tdstToolBufferSample* pstRequest) = 0;
    virtual uint32_t ProcessSamples_PitchNotAnInteger(_SND_tdstToolBufferSample* pstRequest) = 0;

    int32_t GetStep() const { return m_lStep; }
    int32_t GetPitch() const { return m_lPitch; }
    SndReal GetRatio() const { return m_rRatio; }
    int32_t GetPhase() const { return m_lPhase; }
    e_PitchChangeMode GetPitchChangingMode() const { return m_eChangeMode; }

protected:
    void OnChildAdded(const _SND_tdstToolFormat& stChildFormat) override;
    // The input buffer holds at least ulBytes; false when it cannot grow.
    bool GrowInput(uint32_t ulBytes);

    int32_t m_lStep = 4096;
    int32_t m_lPitch = 4096;
    SndReal m_rRatio = SND_C_REAL_ONE;
    uint32_t m_ulChannels = 0;
    int32_t m_lPhase = 0;
    e_PitchChangeMode m_eChangeMode = E_PITCH_INTEGER_ALLOWED;
    int16_t* m_psInput = nullptr;
    uint32_t m_ulInputBytes = 0;
    bool m_bFirstPull = true;
    uint32_t m_ulFrameBytes = 0;
    e_PitchInterpolationMode m_eInterpolation = E_INTERPOLATION_LINEAR;
};

class TPitchShifterGeneric : public TPitchShifter {
public:
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    uint32_t ProcessSamples_PitchIsAnInteger(_SND_tdstToolBufferSample* pstRequest) override;
    uint32_t ProcessSamples_PitchIsSpecialCase(_SND_tdstToolBufferSample* pstRequest) override;
    uint32_t ProcessSamples_PitchNotAnInteger(_SND_tdstToolBufferSample* pstRequest) override;

private:
    // Keeps the input frames at ulLast - 1 and ulLast as the history (ulLast 0: the newer moves
    // to the older and frame 0 becomes the newer).
    void KeepHistory(uint32_t ulLast);
    uint32_t Process(_SND_tdstToolBufferSample* pstRequest);

    int16_t m_asOlder[2] = {0, 0};
    int16_t m_asNewer[2] = {0, 0};
    _SND_tdstToolBufferSample m_stInput = {0, nullptr};
};

int32_t Create_TPitch_PlatformSpecific(TPitchShifter** ppOut);
int32_t Create_TPitchShifter(TPitchShifter** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TPitchShifter(TPitchShifter** ppPitchShifter);
