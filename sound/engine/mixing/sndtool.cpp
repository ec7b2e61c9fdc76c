/*
 * Supplies the default behaviour that concrete tools inherit. A bare tool answers sample and byte
 * pulls with an error and reports no position; its state moves between playing and paused, while
 * finished is left only through Reset. The single-child tool accepts a child only after checking
 * its output format, and passes position calls down to it. Sources refuse children altogether, and
 * both sources and decoders are destroyed through the function stored in the object.
 */
#include "sound/engine/mixing/sndtool.h"

#include <string>

#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndpackage.h"

namespace {
constexpr SndReal kRealMinusOne = -SND_C_REAL_ONE;
}

void _SND_tdstToolSourceFormat::GetStreamFileName(sndCString& oName) const {
    oName = SND_GetStreamedObjectFileName(ObjectInfoHandle(ulStreamData).GetId()).c_str();
}

uint32_t _SND_tdstToolSourceFormat::GetStreamingOffset() const {
    return SND_GetStreamedObjectOffset(ObjectInfoHandle(ulStreamData).GetId(), ulStreamOffset);
}

CTool::~CTool() = default;

// The frequency is not checked: {1, 2, 32000} passes, the initial {0, 0, 0} fails on its data
// type, and {1, 2, 0} passes.
int32_t CTool::IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType != 0 && (stFormat.ulChannels == 1 || stFormat.ulChannels == 2);
}

int32_t CTool::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!IsOutputFormatValid(stFormat)) return 0;
    m_stFormat = stFormat;
    return 1;
}

void CTool::SetVolFade(SndReal) {}
void CTool::SetPosByte(uint32_t) {}
SndReal CTool::GetPosByte(void*) { return kRealMinusOne; }
void CTool::SetPos(SndReal) {}
float CTool::GetPos() const { return -1.0f; }
int32_t CTool::GetLatency() { return 0; }

void CTool::Pause() {
    if (m_lState == SND_C_TOOL_PLAYING) m_lState = SND_C_TOOL_STATE_PAUSED;
}

void CTool::Resume() {
    if (m_lState == SND_C_TOOL_STATE_PAUSED) m_lState = SND_C_TOOL_PLAYING;
}

int32_t CTool::IsDone() const { return m_lState == SND_C_TOOL_STATE_FINISHED; }

int32_t CTool::GetDataByte(_SND_tdstToolBufferByte*, uint32_t*, void*, int32_t) { return SND_C_TOOL_ERROR; }
int32_t CTool::GetDataSample(_SND_tdstToolBufferSample*, uint32_t*, void*) { return SND_C_TOOL_ERROR; }
void CTool::Reset() { m_lState = SND_C_TOOL_PLAYING; }

// On false neither output is written, so the pull that asked must still set its own count and
// status.
bool CTool::AnswersAtOnce(uint32_t* pulCount, int32_t* plStatus) const {
    if (m_lState == SND_C_TOOL_STATE_FINISHED) {
        *plStatus = SND_C_TOOL_FINISHED;
    } else if (m_lState == SND_C_TOOL_STATE_PAUSED) {
        *plStatus = SND_C_TOOL_PAUSED;
    } else {
        return false;
    }
    *pulCount = 0;
    return true;
}

// The format is tested before anything is stored, so a refused child leaves the tool unchanged.
// OnChildAdded runs last, when the child is already attached.
int32_t CSingleChildTool::AddChild(CTool* pChild) {
    if (!pChild || m_pChild) return -1;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    if (!IsInputFormatValid(stFormat)) return -1;
    m_pChild = pChild;
    ++m_ulNbChildren;
    OnChildAdded(stFormat);
    return 0;
}

int32_t CSingleChildTool::ChangeChild(CTool* pChild, int32_t lId) {
    // Saved first because RemoveChild clears m_pChild, and a refused replacement (null included)
    // needs the old one back. The restore runs through AddChild, so OnChildAdded is called again
    // for the old child.
    CTool* pPrevious = m_pChild;
    if (!RemoveChild(lId)) return 0;
    if (AddChild(pChild) < 0) {
        AddChild(pPrevious);
        return 0;
    }
    return 1;
}

int32_t CSingleChildTool::RemoveChild(int32_t lId) {
    if (lId != 0 || !m_pChild) return 0;
    m_pChild = nullptr;
    --m_ulNbChildren;
    return 1;
}

void CSingleChildTool::SetPos(SndReal rSeconds) {
    if (m_pChild) m_pChild->SetPos(rSeconds);
}

float CSingleChildTool::GetPos() const { return m_pChild ? m_pChild->GetPos() : -1.0f; }

CInterval::CInterval(float fLeft, float fRight, const tdeIntervalState& eState, int32_t& lValid)
    : m_fLeft(fLeft), m_fRight(fRight), m_eState(eState) {
    // The bounds are stored even when they are reversed; IsInside is then false for every x.
    lValid = fLeft <= fRight ? 1 : 0;
}

bool CInterval::IsLeftOpened() const { return m_eState == SND_E_INTERVAL_OPEN || m_eState == SND_E_INTERVAL_OPEN_LEFT; }

bool CInterval::IsRightOpened() const {
    return m_eState == SND_E_INTERVAL_OPEN || m_eState == SND_E_INTERVAL_OPEN_RIGHT;
}

// For 1.0 to 2.0 open on the left only, 1.0 is outside and 2.0 inside.
bool CInterval::IsInside(float x) const {
    const bool bAfterLeft = IsLeftOpened() ? x > m_fLeft : x >= m_fLeft;
    const bool bBeforeRight = IsRightOpened() ? x < m_fRight : x <= m_fRight;
    return bAfterLeft && bBeforeRight;
}

int32_t CSource::AddChild(CTool*) { return -1; }
int32_t CSource::ChangeChild(CTool*, int32_t) { return 0; }
int32_t CSource::RemoveChild(int32_t) { return 0; }
int32_t CSource::IsInputFormatValid(const _SND_tdstToolFormat&) const { return 0; }

void Destroy_Source(CSource** ppSource) {
    if (ppSource && *ppSource) (*ppSource)->GetDestroyFunction()(ppSource);
}

void Destroy_TDecoder(TDecoder** ppDecoder) {
    if (ppDecoder && *ppDecoder) (*ppDecoder)->GetDestroyFunction()(ppDecoder);
}
