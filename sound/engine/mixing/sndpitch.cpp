/*
 * Resamples 16-bit frames pulled from one child by moving through them in 4096ths of a frame.
 * Pitch and frequency ratio are folded into one step whenever either changes. From step and phase
 * GetDataSample works out how many input frames a pull needs, puts the kept history in front of
 * what the child delivers, and hands the buffer to a sample loop. The output format must be set
 * before a child is added, since the ratio is taken then.
 */
#include "sound/engine/mixing/sndpitch.h"

#include <cstring>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"

namespace {

constexpr int32_t kOne = 4096;  // 4.12
constexpr uint32_t kErrorDynamicParameters = 29;

// The mask needs lOne to be a power of two: with 4096, 8192 passes as whole and 6144 (1.5) does
// not.
bool IsQuarterHalfOrWhole(int32_t lValue, int32_t lOne) {
    return lValue == lOne / 4 || lValue == lOne / 2 || (lValue & (lOne - 1)) == 0;
}

// Pitch times ratio, at least one 4096th: the input always moves on.
int32_t StepOf(int32_t lPitch, SndReal rRatio) {
    // A 4.12 pitch times a 16.16 ratio stays 4.12: 6144 (1.5) at a ratio of 0.5 gives 3072 (0.75).
    const int32_t lStep = SND_fn_rMulRealRealSnd(lPitch, rRatio);
    return lStep < 1 ? 1 : lStep;
}

}  // namespace

TPitchShifter::~TPitchShifter() { ZorvExt::Memory::Free(m_psInput); }

int32_t TPitchShifter::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == m_stFormat.ulDataType && stFormat.ulChannels == m_stFormat.ulChannels;
}

int32_t TPitchShifter::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!CTool::SetOutputFormat(stFormat)) return 0;
    m_ulChannels = stFormat.ulChannels;
    m_ulFrameBytes = 2 * stFormat.ulChannels;
    return 1;
}

void TPitchShifter::OnChildAdded(const _SND_tdstToolFormat& stChildFormat) {
    m_rRatio = SND_fn_rDivRealRealSnd(static_cast<SndReal>(stChildFormat.ulFrequency),
                                      static_cast<SndReal>(m_stFormat.ulFrequency));
    // Judged on the ratio alone; Process tests the step itself again, so a pitch that makes it
    // fractional still interpolates.
    m_eChangeMode = IsQuarterHalfOrWhole(m_rRatio, SND_C_REAL_ONE) ? E_PITCH_INTEGER_ALLOWED : E_PITCH_NOT_INTEGER;
    m_lStep = StepOf(m_lPitch, m_rRatio);
}

int32_t TPitchShifter::SetPitchChangingMode(e_PitchChangeMode eMode) {
    if (eMode != E_PITCH_INTEGER_ALLOWED) {
        m_eChangeMode = eMode;
        return 1;
    }
    m_eChangeMode = IsQuarterHalfOrWhole(m_lStep, kOne) ? E_PITCH_INTEGER_ALLOWED : E_PITCH_NOT_INTEGER;
    return m_eChangeMode == E_PITCH_INTEGER_ALLOWED;
}

void TPitchShifter::Reset() {
    CTool::Reset();
    m_lPhase = 0;
    m_bFirstPull = true;
}

void TPitchShifter::SetInterpolationMode(e_PitchInterpolationMode eMode) { m_eInterpolation = eMode; }

void TPitchShifter::SetPitch(SndReal rPitch) {
    double p = rPitch / 65536.0;
    if (p > 128.0 || p < 0.008) {
        SND_fn_vDisplayError(kErrorDynamicParameters, "");
        p = p > 128.0 ? 128.0 : 0.008;
    }
    m_lPitch = static_cast<int32_t>(kOne * p + 0.5);
    m_lStep = StepOf(m_lPitch, m_rRatio);
    // Only switches the whole-number mode off; it stays off until SetPitchChangingMode or a new
    // child allows it again.
    if (m_lStep != kOne) m_eChangeMode = E_PITCH_NOT_INTEGER;
}

bool TPitchShifter::GrowInput(uint32_t ulBytes) {
    if (ulBytes <= m_ulInputBytes) return true;
    // Allocated before the old buffer is freed, so a failure leaves that one usable. The contents
    // are not carried over, which is why GetDataSample grows first and lays the history in
    // afterwards.
    void* pv = ZorvExt::Memory::Alloc(ulBytes, 4);
    if (!pv) return false;
    ZorvExt::Memory::Free(m_psInput);
    m_psInput = static_cast<int16_t*>(pv);
    m_ulInputBytes = ulBytes;
    return true;
}

void TPitchShifterGeneric::KeepHistory(uint32_t ulFrames) {
    for (uint32_t c = 0; c < m_ulChannels; ++c) {
        if (ulFrames >= 2) {
            m_asOlder[c] = m_psInput[(ulFrames - 2) * m_ulChannels + c];
            m_asNewer[c] = m_psInput[(ulFrames - 1) * m_ulChannels + c];
        } else {
            m_asOlder[c] = m_asNewer[c];
            m_asNewer[c] = m_psInput[c];
        }
    }
}

uint32_t TPitchShifterGeneric::Process(_SND_tdstToolBufferSample* pstRequest) {
    // Picking frames needs a phase of 0. A phase left by a fractional step survives whole steps,
    // so those keep interpolating.
    if (m_lPhase == 0 && (m_lStep & (kOne - 1)) == 0 && m_eChangeMode == E_PITCH_INTEGER_ALLOWED)
        return ProcessSamples_PitchIsAnInteger(pstRequest);
    if ((m_lStep == kOne / 2 || m_lStep == kOne / 4) && m_eChangeMode == E_PITCH_INTEGER_ALLOWED &&
        m_eInterpolation == E_INTERPOLATION_SPECIAL)
        return ProcessSamples_PitchIsSpecialCase(pstRequest);
    return ProcessSamples_PitchNotAnInteger(pstRequest);
}

int32_t TPitchShifterGeneric::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    if (m_lStep == kOne) {
        // Frames passed straight through are not recorded, so the history would be out of date
        // once the step changes.
        m_bFirstPull = true;
        return m_pChild->GetDataSample(pstRequest, pulCount, this);
    }
    const uint32_t ulRequest = pstRequest->ulCount;
    const uint64_t ullEnd = static_cast<uint64_t>(m_lPhase) + static_cast<uint64_t>(m_lStep) * ulRequest;
    // Whole frames up to the end position, one for the frame there, and another when the end falls
    // between two. Phase 0, step 6144 and 3 frames end at 18432 (4.5): 4 + 1 + 1 = 6 input frames,
    // 0 to 5.
    const uint64_t ullNeed = (ullEnd >> 12) + 1 + ((ullEnd & (kOne - 1)) ? 1 : 0);
    // Room for the most any phase can need, so that steady pulls of one size never grow it.
    const uint64_t ullMost = ((static_cast<uint64_t>(kOne - 1) + static_cast<uint64_t>(m_lStep) * ulRequest) >> 12) + 2;
    if (ullMost * m_ulFrameBytes > 0x7FFFFFFFu || !GrowInput(static_cast<uint32_t>(ullMost * m_ulFrameBytes)))
        return *pulCount = 0, SND_C_TOOL_ERROR;
    const uint32_t ulNeed = static_cast<uint32_t>(ullNeed);

    uint32_t ulHistory = 0;
    if (!m_bFirstPull) {
        // With a phase the next output lies between the two kept frames, without one exactly on
        // the newer. After an end at 4.5, frames 4 and 5 are reused; after 6.0, frame 6 alone.
        ulHistory = m_lPhase != 0 ? 2 : 1;
        for (uint32_t c = 0; c < m_ulChannels; ++c) {
            if (ulHistory == 2) {
                m_psInput[c] = m_asOlder[c];
                m_psInput[m_ulChannels + c] = m_asNewer[c];
            } else {
                m_psInput[c] = m_asNewer[c];
            }
        }
    }
    // Very small steps can live on the history: phase 100, step 33 and 10 frames end at 430 and
    // need 2 frames, both already kept, so the child is not pulled.
    const uint32_t ulWanted = ulNeed > ulHistory ? ulNeed - ulHistory : 0;
    uint32_t ulGot = 0;
    lStatus = SND_C_TOOL_DATA;
    if (ulWanted > 0) {
        m_stInput = {ulWanted, m_psInput + ulHistory * m_ulChannels};
        lStatus = m_pChild->GetDataSample(&m_stInput, &ulGot, this);
        if (ulGot > ulWanted) ulGot = ulWanted;
    }
    if (lStatus == SND_C_TOOL_SILENCE) {
        *pulCount = ulRequest;
        return lStatus;
    }
    // An end of data that still filled the request is handled like ordinary data; a short one is
    // partial.
    const bool bFull = lStatus == SND_C_TOOL_DATA || lStatus == SND_C_TOOL_END_APPROACHING ||
                       (lStatus == SND_C_TOOL_END_OF_DATA && ulGot == ulWanted);
    const bool bPartial = lStatus == SND_C_TOOL_PAUSED || lStatus == SND_C_TOOL_FINISHED ||
                          lStatus == SND_C_TOOL_END_OF_DATA || lStatus == SND_C_TOOL_NOT_READY;
    if (bFull) {
        // Frames a child did not deliver are silence.
        std::memset(m_psInput + (ulHistory + ulGot) * m_ulChannels, 0, (ulWanted - ulGot) * m_ulFrameBytes);
        KeepHistory(ulNeed);
        m_bFirstPull = false;
        *pulCount = Process(pstRequest);
        return lStatus;
    }
    if (!bPartial) {
        *pulCount = ulGot;
        return lStatus;
    }
    if (ulGot == 0) {
        *pulCount = 0;
        return lStatus;
    }
    // Cut to what the delivered frames cover, less one for the interpolation's second frame: 10
    // frames from phase 0 at step 6144 give 40960 / 6144 = 6, then 5, the last reading frames 6
    // and 7.
    uint64_t ullFrames = (static_cast<uint64_t>(ulGot) * kOne - static_cast<uint64_t>(m_lPhase)) / m_lStep;
    if (ullFrames != 0) --ullFrames;
    // Never more than asked for, and never a read past the input buffer.
    if (ullFrames > ulRequest) ullFrames = ulRequest;
    while (ullFrames > 0 && ((m_lPhase + (ullFrames - 1) * m_lStep) >> 12) + 1 >= ulNeed) --ullFrames;
    KeepHistory(ulHistory + ulGot);
    m_bFirstPull = false;
    _SND_tdstToolBufferSample stPart = {static_cast<uint32_t>(ullFrames), pstRequest->pvBuffer};
    *pulCount = ullFrames ? Process(&stPart) : 0;
    return lStatus;
}

uint32_t TPitchShifterGeneric::ProcessSamples_PitchIsAnInteger(_SND_tdstToolBufferSample* pstRequest) {
    const uint32_t ulStep = static_cast<uint32_t>(m_lStep) >> 12;
    int16_t* psOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    for (uint32_t i = 0; i < pstRequest->ulCount; ++i)
        for (uint32_t c = 0; c < m_ulChannels; ++c) psOut[i * m_ulChannels + c] = m_psInput[i * ulStep * m_ulChannels + c];
    return pstRequest->ulCount;
}

// Half and quarter steps get plain linear interpolation too.
uint32_t TPitchShifterGeneric::ProcessSamples_PitchIsSpecialCase(_SND_tdstToolBufferSample* pstRequest) {
    return ProcessSamples_PitchNotAnInteger(pstRequest);
}

uint32_t TPitchShifterGeneric::ProcessSamples_PitchNotAnInteger(_SND_tdstToolBufferSample* pstRequest) {
    int16_t* psOut = static_cast<int16_t*>(pstRequest->pvBuffer);
    uint64_t ullPhase = static_cast<uint64_t>(m_lPhase);
    for (uint32_t i = 0; i < pstRequest->ulCount; ++i) {
        const uint32_t k = static_cast<uint32_t>(ullPhase >> 12);
        const int32_t f = static_cast<int32_t>(ullPhase & (kOne - 1));
        const int16_t* psA = m_psInput + k * m_ulChannels;
        const int16_t* psB = psA + m_ulChannels;
        // Samples 100 and 200 at f = 1024 give 100 + 25 = 125. The result lies between both
        // samples, so it fits 16 bits.
        for (uint32_t c = 0; c < m_ulChannels; ++c)
            psOut[i * m_ulChannels + c] = static_cast<int16_t>(psA[c] + (((psB[c] - psA[c]) * f) >> 12));
        ullPhase += static_cast<uint64_t>(m_lStep);
    }
    // Only the fraction is kept, as the history covers the whole frames: 18432 leaves 2048.
    m_lPhase = static_cast<int32_t>(ullPhase & (kOne - 1));
    return pstRequest->ulCount;
}

int32_t Create_TPitch_PlatformSpecific(TPitchShifter** ppOut) {
    *ppOut = ZorvExt::Memory::New<TPitchShifterGeneric>();
    return *ppOut ? 0 : -1;
}

int32_t Create_TPitchShifter(TPitchShifter** ppOut, const _SND_tdstToolFormat& stFormat) {
    if (Create_TPitch_PlatformSpecific(ppOut) < 0) return -1;
    // A refused format destroys the new tool before -1 is returned.
    if (!(*ppOut)->SetOutputFormat(stFormat)) {
        Destroy_TPitchShifter(ppOut);
        return -1;
    }
    return 0;
}

void Destroy_TPitchShifter(TPitchShifter** ppPitchShifter) { SND_fn_vDestroyTool(ppPitchShifter); }
