/*
 * Moves a volume in decibels from one level to another over a set time and hands it to the child,
 * which delivers the samples; none is changed here. StartFade or SetFadeInfos sets up the ramp,
 * each GetDataSample works out one level for the whole request and counts the frames down, and
 * InitFadeVolume drops the ramp for a fixed level. The countdown depends on the format's
 * frequency, so the format must be set before a fade is started or restored.
 */
#include "sound/engine/mixing/sndfader.h"

#include "sound/engine/data/sndreal.h"

void TFader::InitFadeVolume(SndReal rDb) {
    m_rTargetDb = rDb;
    m_bRunning = false;
}

void TFader::StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTargetDb) {
    if (rDuration == 0) {
        InitFadeVolume(rTargetDb);
        return;
    }
    m_rDuration = rDuration;
    m_eCurve = eCurve;
    // Without a running fade, m_rCurrentDb may lag behind a level just set by InitFadeVolume, so
    // the start comes from the target. An interrupted fade continues from the level it had
    // reached.
    if (!m_bRunning) m_rCurrentDb = m_rTargetDb;
    m_rStartDb = m_rCurrentDb;
    m_lFramesLeft = SND_fn_rMulRealRealSnd(rDuration, static_cast<SndReal>(m_stFormat.ulFrequency));
    m_rTargetDb = rTargetDb;
    m_bRunning = true;
}

SndReal TFader::Progress() const {
    const SndReal lTotal = SND_fn_rMulRealRealSnd(static_cast<SndReal>(m_stFormat.ulFrequency), m_rDuration);
    // A fade of no length in frames counts as complete, which also avoids a division by zero.
    if (lTotal <= 0) return SND_C_REAL_ONE;
    return SND_C_REAL_ONE - SND_fn_rDivRealRealSnd(m_lFramesLeft, lTotal);
}

int32_t TFader::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    if (m_bRunning) {
        m_rCurrentDb = fn_rGetVolFadeAttenuationFromTo(Progress(), m_eCurve, m_rStartDb, m_rTargetDb);
        m_lFramesLeft -= static_cast<int32_t>(pstRequest->ulCount);
        // With 1000 frames left and requests of 512, the count goes to 488, then to -24, and the
        // third request gets the target level.
        if (m_lFramesLeft < 0) m_bRunning = false;
    } else {
        m_rCurrentDb = m_rTargetDb;
    }
    SndReal rVolume = m_rCurrentDb;
    if (m_rOffsetDb != 0) rVolume += m_rOffsetDb;
    // Set before the pull, so that the level is in place for the block about to be read.
    m_pChild->SetVolFade(rVolume);
    lStatus = m_pChild->GetDataSample(pstRequest, pulCount, this);
    if (lStatus == SND_C_TOOL_END_OF_DATA || lStatus == SND_C_TOOL_FINISHED) m_lState = SND_C_TOOL_STATE_FINISHED;
    return lStatus;
}

void TFader::GetFadeInfos(SND_tdstFadeInfo_* pstInfo) const {
    // The seven words of the fade; a multitrack path's list stays as it is.
    pstInfo->rProgress = m_bRunning ? Progress() : 0;
    pstInfo->eCurve = m_eCurve;
    pstInfo->rDuration = m_rDuration;
    pstInfo->rStartDb = m_rStartDb;
    pstInfo->rTargetDb = m_rTargetDb;
    pstInfo->bRunning = m_bRunning ? 1 : 0;
    pstInfo->rCurrentDb = m_rCurrentDb;
}

void TFader::SetFadeInfos(const SND_tdstFadeInfo_* pstInfo) {
    m_bRunning = pstInfo->bRunning != 0;
    m_eCurve = pstInfo->eCurve;
    m_rDuration = pstInfo->rDuration;
    m_rStartDb = pstInfo->rStartDb;
    m_rTargetDb = pstInfo->rTargetDb;
    m_rCurrentDb = pstInfo->rCurrentDb;
    // Duration and progress are in units of 1/65536: 32768 (half a second) with progress 16384 at
    // 48000 Hz gives 0.5 * 0.75 * 48000 = 18000 frames.
    m_lFramesLeft = static_cast<int32_t>((pstInfo->rDuration / 65536.0f) * (1.0f - pstInfo->rProgress / 65536.0f) *
                                         static_cast<float>(m_stFormat.ulFrequency));
}

int32_t Create_TFader(TFader** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TFader>(ppOut, stFormat);
}
void Destroy_TFader(TFader** ppFader) { SND_fn_vDestroyTool(ppFader); }
