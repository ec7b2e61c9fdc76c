#include "sound/engine/mixing/sndsource.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"

namespace {
constexpr uint32_t kSetPosSlack = 500;
constexpr SndReal kRealFinished = -2 * SND_C_REAL_ONE;
constexpr SndReal kRealHalf = SND_C_REAL_ONE / 2;

void vDestroySMemory(CSource** pp) {
    SMemory* p = static_cast<SMemory*>(*pp);
    SND_fn_vDestroyTool(&p);
    *pp = nullptr;
}
}  // namespace

SMemory::SMemory() : CSource(vDestroySMemory) {}

int32_t SMemory::PreSetResource(const _SND_tdstToolSourceFormat&) { return 1; }

int32_t SMemory::SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource&) {
    Reset();
    m_oData = ObjectInfoHandle(stFormat.ulDataOrHeadKept);
    const ObjectInfo* pstInfo = m_oData.GetObjectInfo();
    if (!pstInfo || !pstInfo->m_pvObject) {
        char sz[64];
        std::snprintf(sz, sizeof sz, "Atomic object 0x%X has not been loaded!\n", m_oData.GetId());
        SND_fn_vDisplayError(20, sz);
        m_pucData = nullptr;
        m_ulSize = 0;
        return 0;
    }
    m_pucData = static_cast<const uint8_t*>(pstInfo->m_pvObject);
    // Never past the object's own bytes, whatever the format says.
    const uint32_t ulReal = SND_fn_ulGetAtomicObjectDataSize(pstInfo->m_pvObject, pstInfo->m_ulType);
    m_ulSize = stFormat.ulDataSize < ulReal ? stFormat.ulDataSize : ulReal;
    m_stSourceFormat = stFormat;
    m_stFormat.ulDataType = SND_C_TOOL_DATA_BYTES;
    m_ulPosition = 0;
    m_bEndApproaching = 0;
    m_ulThreshold = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(stFormat.ulByteRate), kRealHalf));
    return 1;
}

void SMemory::SetPosByte(uint32_t ulByte) {
    if (ulByte <= m_ulSize) {
        m_ulPosition = ulByte;
        m_lState = SND_C_TOOL_PLAYING;
    } else if (ulByte - m_ulSize <= kSetPosSlack) {
        m_ulPosition = m_ulSize;
    } else {
        SND_fn_vDisplayErrorEx(0, "");
    }
}

SndReal SMemory::GetPosByte(void*) {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? kRealFinished : static_cast<SndReal>(m_ulPosition);
}

int32_t SMemory::GetDataByte(_SND_tdstToolBufferByte* pstRequest, uint32_t* pulCount, void*, int32_t) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    *pulCount = 0;
    if (m_lState != SND_C_TOOL_PLAYING || !m_pucData) return SND_C_TOOL_ERROR;
    const uint32_t ulLeft = m_ulSize - m_ulPosition;
    const uint32_t ulCopy = pstRequest->ulCount < ulLeft ? pstRequest->ulCount : ulLeft;
    if (ulCopy) std::memcpy(pstRequest->pvBuffer, m_pucData + m_ulPosition, ulCopy);
    m_ulPosition += ulCopy;
    *pulCount = ulCopy;
    if (ulCopy < pstRequest->ulCount || m_ulPosition == m_ulSize) {
        m_lState = SND_C_TOOL_STATE_FINISHED;
        return SND_C_TOOL_END_OF_DATA;
    }
    if (!m_bEndApproaching && m_ulSize - m_ulPosition <= m_ulThreshold) {
        m_bEndApproaching = 1;
        return SND_C_TOOL_END_APPROACHING;
    }
    return SND_C_TOOL_DATA;
}

int32_t Create_SMemory(CSource** ppOut, const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    *ppOut = nullptr;
    SMemory* p = ZorvExt::Memory::New<SMemory>();
    if (!p) return -1;
    p->CTool::SetResource(hResource);
    if (!p->SetResource(stFormat, hResource)) {
        SND_fn_vDestroyTool(&p);
        return -1;
    }
    *ppOut = p;
    return 0;
}

int32_t TVirtualSample::SetLoopSampleInfo(const _SND_tdstLoopSampleInfo& stInfo) {
    m_ulLength = stInfo.aulWords[2];
    if (!m_ulLength || !m_ulInputFrequency) return 0;
    m_rDuration = SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulLength), static_cast<SndReal>(m_ulInputFrequency));
    return 1;
}

int32_t TVirtualSample::PreSetResource(const _SND_tdstToolSourceFormat&) { return 1; }
int32_t TVirtualSample::AddChild(CTool*) { return -1; }
int32_t TVirtualSample::ChangeChild(CTool*, int32_t) { return 0; }
int32_t TVirtualSample::RemoveChild(int32_t) { return 0; }
int32_t TVirtualSample::IsInputFormatValid(const _SND_tdstToolFormat&) const { return 0; }
void TVirtualSample::SetPos(SndReal rSeconds) { m_rPosition = rSeconds; }

float TVirtualSample::GetPos() const {
    return m_lState == SND_C_TOOL_STATE_FINISHED ? -2.0f : SND_fn_fConvertRealTimeToFloatTime(m_rPosition);
}

int32_t TVirtualSample::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    const uint32_t ulFrequency = m_stFormat.ulFrequency ? m_stFormat.ulFrequency : 1;
    const SndReal rStep = SND_fn_rDivRealRealSnd(static_cast<SndReal>(pstRequest->ulCount), static_cast<SndReal>(ulFrequency));
    if (m_rPosition + rStep > m_rDuration) {
        const SndReal rLeft = m_rDuration > m_rPosition ? m_rDuration - m_rPosition : 0;
        *pulCount = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(rLeft, static_cast<SndReal>(ulFrequency)));
        m_lState = SND_C_TOOL_STATE_FINISHED;
        m_rPosition = kRealFinished;
        m_bEndApproaching = 0;
        return SND_C_TOOL_SILENT_END;
    }
    m_rPosition += rStep;
    if (m_bFadeRunning) {
        m_rFadeLeft -= rStep;
        if (m_rFadeLeft <= 0) m_bFadeRunning = 0;
    }
    *pulCount = pstRequest->ulCount;
    if (m_rDuration - m_rPosition < m_rThreshold && !m_bEndApproaching) {
        m_bEndApproaching = 1;
        return SND_C_TOOL_SILENT_END_APPROACHING;
    }
    return SND_C_TOOL_SILENCE;
}

void TVirtualSample::StartFade(int32_t lDuration, int32_t, int32_t) {
    m_bFadeRunning = 1;
    m_rFadeLeft = lDuration;
}

void TVirtualSample::InitFadeVolume(int32_t) { m_bFadeRunning = 0; }
