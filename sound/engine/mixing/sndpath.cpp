/*
 * Builds and runs the chains of tools that play one sound resource. A sample path feeds a source
 * into a branch, a silence path is a single virtual sample, and a looping path puts a one-shot
 * path behind a transition tool. The creation functions allocate a path, give it its formats and
 * resource, build the chain, then apply the first parameters; a failing step destroys the path and
 * returns -1. When a looping path's part ends, the transition tool calls back, and the same
 * one-shot is re-armed with the loop part. Positions are seconds, and -1 and -2 are status values
 * that must get through the latency arithmetic unchanged.
 */
#include "sound/engine/mixing/sndpath.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndmtpath.h"
#include "sound/engine/runtime/snd3d.h"

namespace {

const _tdstBlockResourceMem* ToolRecord(const SND_tdhToolResource& hResource) { return hResource.GetNativePtr(); }

// Copies the bits rather than converting the number: 0x3F800000 gives 1.0f. memcpy does this
// without breaking the aliasing rules, as a pointer cast would.
float FloatOf(uint32_t ulBits) {
    float f;
    std::memcpy(&f, &ulBits, sizeof f);
    return f;
}

// The tool-voice manager's position format for tool voices: stereo pan.
constexpr _tdePositionFormat kToolPositionFormat = SND_E_POSITION_PAN;

// Counts one reference on each sound-data object a source format names.
void TakeSourceRefs(ObjectInfoHandle (&aoRefs)[2], const _SND_tdstToolSourceFormat& stFormat) {
    // ulDataOrHeadKept has two meanings: for a streamed source it is a flag that a head is kept in
    // memory, otherwise it is the index of the sound-data object itself. Reading it without
    // testing ulStreamed first would take the flag 1 for an object index.
    if (stFormat.ulStreamed) {
        aoRefs[0] = ObjectInfoHandle(stFormat.ulStreamData);
        aoRefs[1] = stFormat.ulDataOrHeadKept ? ObjectInfoHandle(stFormat.ulHeadData) : ObjectInfoHandle();
    } else {
        aoRefs[0] = ObjectInfoHandle(stFormat.ulDataOrHeadKept);
        aoRefs[1] = ObjectInfoHandle();
    }
}

// Empty handles replace the held ones, which gives up both references. Doing this on handles that
// are already empty changes nothing.
void ReleaseRefs(ObjectInfoHandle (&aoRefs)[2]) {
    aoRefs[0] = ObjectInfoHandle();
    aoRefs[1] = ObjectInfoHandle();
}

// A streamed resource is read no faster than its stream: a pitch above 1.0 is reported, then 1.0.
void ClampStreamedPitch(SndReal& rPitch, const _tdstBlockResourceMem* pstResource, const char* szFormat) {
    // The pitch is compared first, so the resource is looked at just for pitches above 1.0. In
    // 16.16, 0x18000 (1.5) on a streamed sample becomes 0x10000, while a sample in memory keeps
    // it. szFormat must hold exactly one conversion, for the resource's id.
    if (rPitch <= SND_C_REAL_ONE || !SND_fn_bIsStreamedSample(pstResource)) return;
    char acText[160];
    std::snprintf(acText, sizeof acText, szFormat, pstResource->ulId);
    SND_fn_vDisplayErrorEx(29, acText);
    rPitch = SND_C_REAL_ONE;
}

// Applies the first output's parameters and effects as every path does once its chain is built.
void ApplyFirstParams(CPath* pPath, _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    // Null parameters skip the occlusion step as well, since its values lie inside the same
    // structure.
    if (pstParams) pPath->SetPublicSndParam(pstParams, 0);
    if (pstFx) pPath->SetUserEffectParams(*pstFx, 0);
    if (pstParams) pPath->SetOccObstParams(&pstParams->stOccObst);
}

}  // namespace

// False for a null record or another kind of resource, and *pstInfo is then left as it was, so
// callers must test the result before reading it.
bool SND_fn_bGetSampleInfo(const _tdstBlockResourceMem* pstResource, SND_tdstSampleInfo* pstInfo) {
    if (!pstResource || pstResource->ulKind != SND_E_RES_SAMPLE) return false;
    // The view takes a non-const pointer, hence the cast; the record is just read here.
    const SND_tdstSampleView o{const_cast<_tdstBlockResourceMem*>(pstResource)};
    pstInfo->ulRate = o.Rate();
    pstInfo->ulChannels = o.Channels();
    pstInfo->ulZip = o.Word(SND_C_SMPW_ZIP);
    pstInfo->ulLoop = o.Flag(SND_C_SMP_LOOP) ? 1 : 0;
    pstInfo->ulLoopBytes = o.Word(SND_C_SMPW_LOOP_BYTES);
    pstInfo->ulLoopFrames = o.Word(SND_C_SMPW_LOOP_FRAMES);
    // The tool source format: in memory its sound data; streamed the stream's, and a head kept in
    // memory when the runtime found its companion.
    const uint32_t ulData = o.Word(SND_C_RESW_SNDDATA);
    const bool bStreamed = o.Flag(SND_C_SMP_STREAMED);
    const bool bHead = bStreamed && o.Word(SND_C_RESW_COMPANION_FLAG) != 0;
    // The values are matched to the fields by position, so their order must follow the
    // structure's. A sample in memory starts {0, data, 0, 0, 0, 0}; a streamed one with a head
    // starts {1, 1, stream data, head data, head size, stream offset}.
    pstInfo->stSource = {bStreamed ? 1u : 0u,
                         bStreamed ? (bHead ? 1u : 0u) : ulData,
                         bStreamed ? ulData : 0u,
                         bHead ? o.Word(SND_C_RESW_COMPANION) : 0u,
                         bHead ? o.Word(SND_C_SMPW_HEAD_SIZE) : 0u,
                         bStreamed ? o.Word(SND_C_SMPW_STREAM_OFFSET) : 0u,
                         o.Word(SND_C_SMPW_BYTE_RATE),
                         o.Word(SND_C_SMPW_PLAY_BYTES),
                         o.Word(SND_C_SMPW_LENGTH)};
    return true;
}

// The duration is stored as the bits of a float in one of the record's kind words. Null and other
// kinds give 0.
float SND_fn_fGetSilenceDuration(const _tdstBlockResourceMem* pstResource) {
    if (!pstResource || pstResource->ulKind != SND_E_RES_SILENCE) return 0.0f;
    return FloatOf(pstResource->aulKindWords[SND_C_RESW_SILENCE_DURATION]);
}

bool SND_fn_bIsStreamedSample(const _tdstBlockResourceMem* pstResource) {
    SND_tdstSampleInfo stInfo;
    // stInfo is not initialized; the && keeps it from being read when the call has failed.
    return SND_fn_bGetSampleInfo(pstResource, &stInfo) && stInfo.stSource.ulStreamed;
}

// ---- CPath ----

CPath::~CPath() = default;

// The branch's rule applies to every path that does not override this, even one that has no
// branch.
bool CPath::IsFormatValid(const _SND_tdstToolFormat& stFormat) const { return BranchPath::IsFormatValid(stFormat); }

int32_t CPath::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    // A refused format leaves the earlier one in place.
    if (!IsFormatValid(stFormat)) return 0;
    m_stFormat = stFormat;
    return 1;
}

// One finished output is enough to end the path. Outputs without a tool are passed over, so a path
// whose chain is not built does not count as done.
bool CPath::IsDone() const {
    for (uint32_t i = 0; i < m_ulNbOutputs; ++i) {
        const CTool* pTool = GetLastTool(i);
        if (pTool && pTool->IsDone()) return true;
    }
    return false;
}

// ---- OneShotSAMPLEPath ----

OneShotSAMPLEPath::~OneShotSAMPLEPath() {
    ReleaseRefs(m_aoSourceRefs);
    DestroyPath();
}

// Must come before CreatePathAudible, which makes the source from the format stored here. The
// references keep the sound data named by the format held for as long as the path uses it.
void OneShotSAMPLEPath::TakeSourceFormat(const _SND_tdstToolSourceFormat& stFormat) {
    m_stSourceFormat = stFormat;
    TakeSourceRefs(m_aoSourceRefs, stFormat);
}

// Can run twice on one path: after a failed step, then again from the destructor.
void OneShotSAMPLEPath::DestroyPath() {
    Destroy_Source(&m_pSource);
    Destroy_Source(&m_pNextSource);
    Destroy_BranchPath(&m_pBranch);
    m_lChildIndex = -1;
}

bool OneShotSAMPLEPath::BranchInputFormat(_SND_tdstToolFormat& stInput, uint32_t& ulZip) const {
    SND_tdstSampleInfo stInfo;
    if (!SND_fn_bGetSampleInfo(ToolRecord(m_hResource), &stInfo)) return false;
    // The branch's input is declared as S16 whatever the sample's zip value, which is handed over
    // separately.
    stInput = {SND_C_TOOL_DATA_S16, stInfo.ulChannels, stInfo.ulRate};
    ulZip = stInfo.ulZip;
    return true;
}

// Makes what is missing and keeps what exists, so it serves both the first build and the end of
// SetResource. Each step runs only if those before it succeeded.
bool OneShotSAMPLEPath::CreatePathAudible() {
    _SND_tdstToolFormat stInput;
    uint32_t ulZip = 0;
    bool bOk = BranchInputFormat(stInput, ulZip);
    if (bOk && !m_pSource) bOk = Create_Source(&m_pSource, m_stSourceFormat, m_hResource) == 0;
    if (bOk) {
        // The two calls report success differently: the update returns true, the creation returns
        // 0.
        bOk = m_pBranch ? m_pBranch->UpdateBranchPath(stInput, m_stFormat, ulZip, m_hResource)
                        : Create_BranchPath(&m_pBranch, stInput, m_stFormat, ulZip, m_hResource) == 0;
    }
    if (bOk) {
        m_lChildIndex = m_pBranch->AddChild(m_pSource);
        // The source has to be the branch's first child; any other index counts as a failure.
        bOk = m_lChildIndex == 0;
    }
    // A half-built chain is not kept: the source goes too, even one that existed before the call.
    if (!bOk) DestroyPath();
    return bOk;
}

// Prepares the next part while the current one still plays. If both are streamed or both in
// memory, the present source takes the new format itself; otherwise a second source is made and
// waits in m_pNextSource until SetResource swaps it in. hResource matters just in that second
// case.
bool OneShotSAMPLEPath::PreSetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    if (!m_pSource) return false;
    if ((stFormat.ulStreamed != 0) == (m_stSourceFormat.ulStreamed != 0)) return m_pSource->PreSetResource(stFormat) != 0;
    Destroy_Source(&m_pNextSource);
    return Create_Source(&m_pNextSource, stFormat, hResource) == 0;
}

bool OneShotSAMPLEPath::SetResource(const _SND_tdstToolSourceFormat& stFormat, const SND_tdhToolResource& hResource) {
    // The source must leave the branch before it is destroyed or re-armed below, or the branch
    // would keep a child that has gone.
    if (m_pBranch && !m_pBranch->RemoveChild(m_lChildIndex)) {
        DestroyPath();
        return false;
    }
    m_lChildIndex = -1;
    // A source prepared by PreSetResource for the other kind of storage takes over here, and
    // ownership moves with the pointer.
    if (m_pNextSource) {
        Destroy_Source(&m_pSource);
        m_pSource = m_pNextSource;
        m_pNextSource = nullptr;
    }
    if (!m_pSource || !m_pSource->SetResource(stFormat, hResource)) {
        DestroyPath();
        return false;
    }
    // Must be set before BranchInputFormat, which reads the rate, channels and zip from
    // m_hResource and would otherwise describe the old resource.
    m_hResource = hResource;
    _SND_tdstToolFormat stInput;
    uint32_t ulZip = 0;
    if (m_pBranch && (!BranchInputFormat(stInput, ulZip) || !m_pBranch->SetBranch(stInput, m_stFormat, ulZip, hResource))) {
        DestroyPath();
        return false;
    }
    // The references to the old data are dropped once the source has moved to the new format.
    ReleaseRefs(m_aoSourceRefs);
    TakeSourceFormat(stFormat);
    // Puts the source back under the branch; the existing source and branch are reused.
    if (!CreatePathAudible()) return false;
    return true;
}

void OneShotSAMPLEPath::Pause() const {
    if (m_pSource) m_pSource->Pause();
    if (m_pBranch) m_pBranch->Pause();
}

void OneShotSAMPLEPath::Resume() const {
    if (m_pSource) m_pSource->Resume();
    if (m_pBranch) m_pBranch->Resume();
}

void OneShotSAMPLEPath::SetPos(SndReal rSeconds) {
    if (m_pBranch) m_pBranch->SetPos(rSeconds);
}

void OneShotSAMPLEPath::StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, void (*)(void*), void*) {
    if (m_pBranch) m_pBranch->StartFade(rDuration, eCurve, rTarget);
}

void OneShotSAMPLEPath::InitFadeVolume(SndReal rDb) {
    if (m_pBranch) m_pBranch->InitFadeVolume(rDb);
}

// -1 says that there is no chain to ask.
float OneShotSAMPLEPath::GetPos() { return m_pBranch ? m_pBranch->GetPos() : -1.0f; }

void OneShotSAMPLEPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const {
    if (m_pBranch) {
        m_pBranch->GetFinalVolume(rLeft, rRight);
    } else {
        rLeft = rRight = SND_C_REAL_ONE;
    }
}

CTool* OneShotSAMPLEPath::GetLastTool(uint32_t) const { return m_pBranch ? m_pBranch->GetLastTool() : nullptr; }

void OneShotSAMPLEPath::SetPublicSndParam(_SoundParam* pstParam, uint32_t) {
    if (!pstParam) return;
    // The caller's public parameters are converted into a zeroed private set, and the pitch is
    // clamped there, after the conversion that produces it.
    _PrivateSoundParam stPrivate = {};
    SND_fn_vBestConvertionForSndParToPrivSndPar(pstParam, &stPrivate, kToolPositionFormat, ToolRecord(m_hResource), -1);
    ClampStreamedPitch(stPrivate.rPitch, ToolRecord(m_hResource),
                       "Pitch factor cannot be greater than 1.0 for streamed resource 0x%x.\nPitch ratio will be clamp to 1.0)");
    if (m_pBranch) m_pBranch->SetPrivateSndParam(&stPrivate);
}

void OneShotSAMPLEPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) {
    if (m_pBranch) m_pBranch->SetUserEffectParams(oInfo);
}

void OneShotSAMPLEPath::SetOccObstParams(const _SND_tdstOccObstParam* pstParam) {
    if (m_pBranch) m_pBranch->SetOccObstParams(pstParam);
}

void OneShotSAMPLEPath::GetFadeInfos(SND_tdstFadeInfo_* pstInfo) {
    // Without a branch the caller still gets defined values, all zero.
    if (m_pBranch)
        m_pBranch->GetFadeInfos(pstInfo);
    else
        *pstInfo = SND_tdstFadeInfo_{};
}

void OneShotSAMPLEPath::SetFadeInfos(SND_tdstFadeInfo_* pstInfo) {
    if (m_pBranch) m_pBranch->SetFadeInfos(pstInfo);
}

// ---- OneShotSILENCEPath ----

OneShotSILENCEPath::~OneShotSILENCEPath() { Destroy_TVirtualSample(&m_pSilence); }

bool OneShotSILENCEPath::CreatePath(const SND_tdhToolResource& hResource) {
    m_hResource = hResource;
    const float fFrames = SND_fn_fGetSilenceDuration(ToolRecord(hResource)) * static_cast<float>(m_stFormat.ulFrequency);
    // 1.5 s at 48000 Hz gives 72000 frames. Converting a float that does not fit in 32 bits is
    // undefined, so negative, NaN and huge values become 0 frames; 4.0e9 lies just below 2^32.
    _SND_tdstLoopSampleInfo stInfo = {{0, 0, fFrames > 0.0f && fFrames < 4.0e9f ? static_cast<uint32_t>(fFrames) : 0, 0}};
    // Silence is made directly in the output's channels and rate, which is why SetOutputFormat
    // must come before this.
    const _SND_tdstToolFormat stFormat = {SND_C_TOOL_DATA_S16, m_stFormat.ulChannels, m_stFormat.ulFrequency};
    return Create_TVirtualSample(&m_pSilence, stFormat, stInfo, m_stFormat.ulFrequency) == 0;
}

bool OneShotSILENCEPath::SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource& hResource) {
    // The length is fixed when the tool is created, so a new resource needs a new tool; nothing is
    // carried over from the old one.
    Destroy_TVirtualSample(&m_pSilence);
    return CreatePath(hResource);
}

void OneShotSILENCEPath::Pause() const {
    if (m_pSilence) m_pSilence->Pause();
}

void OneShotSILENCEPath::Resume() const {
    if (m_pSilence) m_pSilence->Resume();
}

void OneShotSILENCEPath::SetPos(SndReal rSeconds) {
    if (m_pSilence) m_pSilence->SetPos(rSeconds);
}

void OneShotSILENCEPath::StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget, void (*)(void*), void*) {
    if (m_pSilence) m_pSilence->StartFade(rDuration, eCurve, rTarget);
}

void OneShotSILENCEPath::InitFadeVolume(SndReal rDb) {
    if (m_pSilence) m_pSilence->InitFadeVolume(rDb);
}

float OneShotSILENCEPath::GetPos() { return m_pSilence ? m_pSilence->GetPos() : -1.0f; }

void OneShotSILENCEPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t) const {
    rLeft = rRight = SND_C_REAL_ONE;
}

// ---- Heard positions ----

float CPath::GetPosHeardAfter(float fLatency) {
    // GetPos already has the renderer's latency taken off, so it is added back before the caller's
    // latency is subtracted: 2.0 s with latencies of 0.05 and 0.1 gives 1.95 s. Zero and the
    // negative status values return as they are, and the floor of 0 keeps a computed result from
    // looking like a status.
    const float fPos = GetPos();
    if (fPos <= 0.0f) return fPos;
    const float fHeard = fPos + SND_fn_fGetRendererLatency() - fLatency;
    return fHeard > 0.0f ? fHeard : 0.0f;
}

// The position reached by the data pulled from the chain, ahead of what is heard by the renderer's
// latency.
float OneShotPath::GetPulledPos() {
    const float fPos = GetPos();
    return fPos > 0.0f ? fPos + SND_fn_fGetRendererLatency() : fPos;
}

float OneShotPath::GetPosHeardAfter(float fLatency) {
    const float fPulled = GetPulledPos();
    // Exact comparison is right here: -1 and -2 are assigned codes, not computed positions.
    if (fPulled == -1.0f || fPulled == -2.0f) return fPulled;
    return fPulled > fLatency ? fPulled - fLatency : 0.0f;
}

// ---- LoopingPath ----

LoopingPath::~LoopingPath() {
    ReleaseRefs(m_aoLoopRefs);
    Destroy_Path(&m_pOneShot);
    Destroy_TTransition(&m_pTransition);
    // The loop part of an in-memory sample points into this data, so its handle goes after the
    // path that reads those bytes.
    m_oSampleData = ObjectInfoHandle();
}

bool LoopingPath::IsSample() const { return ToolRecord(m_hResource) && ToolRecord(m_hResource)->ulKind == SND_E_RES_SAMPLE; }

// Splits a sample at its loop point into an attack format and a loop format. Must run before
// CreatePath, which chooses the first part from them.
SndResult LoopingPath::Construct(const SND_tdhToolResource& hResource) {
    m_hResource = hResource;
    SND_tdstSampleInfo stInfo;
    if (!SND_fn_bGetSampleInfo(ToolRecord(hResource), &stInfo)) {
        // Not a sample: both parts are the resource as it stands, with no attack.
        m_stAttackFormat = m_stLoopFormat = {};
        SndManager::GetResourceToolSourceFormat(ToolRecord(hResource), &m_stLoopFormat);
        _tdstMultiTrackElement stTrack;
        if (SND_fn_bGetMultiTrackElement(ToolRecord(hResource), 0, &stTrack) && stTrack.ulFrequency)
            m_fLoopDuration = static_cast<float>(stTrack.ulNbSamples) / static_cast<float>(stTrack.ulFrequency);
        return SND_C_OK;
    }
    const _SND_tdstToolSourceFormat& stSource = stInfo.stSource;
    // The loop point may not lie past the data, and bytes and frames must agree on whether it is
    // the very end. This also keeps the unsigned subtractions below from wrapping.
    if (stInfo.ulLoopBytes > stSource.ulDataSize || stInfo.ulLoopFrames > stSource.ulNbSamples ||
        (stInfo.ulLoopBytes == stSource.ulDataSize) != (stInfo.ulLoopFrames == stSource.ulNbSamples)) {
        char acText[128];
        std::snprintf(acText, sizeof acText, "Loop point of resource 0x%x lies outside its data.", ToolRecord(hResource)->ulId);
        SND_fn_vDisplayErrorEx(13, acText);
        return SND_C_E_FAIL;
    }
    // With 100000 bytes, 50000 frames and a loop point at byte 20000, frame 10000, the attack gets
    // 20000 bytes and 10000 frames, the loop 80000 and 40000. At 40000 Hz they last 0.25 s and 1.0
    // s.
    m_stAttackFormat = stSource;
    m_stAttackFormat.ulDataSize = stInfo.ulLoopBytes;
    m_stAttackFormat.ulNbSamples = stInfo.ulLoopFrames;
    m_stLoopFormat = stSource;
    m_stLoopFormat.ulDataSize = stSource.ulDataSize - stInfo.ulLoopBytes;
    m_stLoopFormat.ulNbSamples = stSource.ulNbSamples - stInfo.ulLoopFrames;
    m_fAttackDuration = stInfo.ulRate ? static_cast<float>(stInfo.ulLoopFrames) / static_cast<float>(stInfo.ulRate) : 0.0f;
    m_fLoopDuration = stInfo.ulRate ? static_cast<float>(m_stLoopFormat.ulNbSamples) / static_cast<float>(stInfo.ulRate) : 0.0f;
    if (stSource.ulStreamed) {
        // A streamed loop part is the same stream read from further on, so it needs no object of
        // its own.
        m_stLoopFormat.ulStreamOffset += stInfo.ulLoopBytes;
        TakeSourceRefs(m_aoLoopRefs, m_stLoopFormat);
        return SND_C_OK;
    }
    // Held by the path itself, because the loop part is just a pointer into these bytes.
    m_oSampleData = ObjectInfoHandle(stSource.ulDataOrHeadKept);
    const ObjectInfo* pstData = m_oSampleData.GetObjectInfo();
    if (!pstData || !pstData->m_pvObject) return SND_C_E_FAIL;
    // The loop part: the same bytes from the loop point, lent, never copied.
    uint8_t* pucLoop = static_cast<uint8_t*>(pstData->m_pvObject) + stInfo.ulLoopBytes;
    // A source format names its data by object index, not by address, so the pointer to the loop
    // point needs an object of its own. Its index replaces the whole sample's below.
    m_aoLoopRefs[0] = SND_ObjectManagerBase::Instance()->CreateObjectInternal(pucLoop, SND_C_ATOMIC_LENT_SNDDATA);
    if (m_aoLoopRefs[0].IsNull()) return SND_C_E_FAIL;
    m_stLoopFormat.ulDataOrHeadKept = m_aoLoopRefs[0].GetIndex();
    return SND_C_OK;
}

bool LoopingPath::CreatePath(_SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    // A failure here or below leaves what was built so far in the members; Create_LoopingPath then
    // destroys the path.
    if (Create_TTransition(&m_pTransition, m_stFormat) < 0) return false;
    m_pTransition->SetImminentEndOfStreamingCallback(ImminentEndOfStreamingCallback, this);
    m_pTransition->SetEffectiveTransitionCallback(TransitionCallback, this);
    m_pTransition->SetEndOfFadeCallback(EndOfFadeCallback, this);
    // A loop point at byte 0 leaves no attack, and playback starts with the loop part.
    const _SND_tdstToolSourceFormat& stFirst = m_stAttackFormat.ulDataSize ? m_stAttackFormat : m_stLoopFormat;
    if (Create_OneShotPath(&m_pOneShot, stFirst, &m_stFormat, m_hResource, pstParams, pstFx) < 0) return false;
    m_lChildIndex = m_pTransition->AddChild(m_pOneShot->GetLastTool(0));
    if (m_lChildIndex < 0) return false;
    m_pTransition->SetLoopMode(true);
    // Counts the loop parts started: with an attack the first transition brings it to 1, without
    // one the loop is already in its first pass. GetPosHeardAfter relies on this.
    m_ulLoopPasses = m_stAttackFormat.ulDataSize ? 0 : 1;
    return true;
}

void LoopingPath::ImminentEndOfStreamingCallback(void* pvPath) {
    LoopingPath* pPath = static_cast<LoopingPath*>(pvPath);
    // One preparation per pass: the flag stays set until TransitionCallback clears it.
    if (!pPath->m_pOneShot || pPath->m_bLoopPrepared) return;
    // An empty handle is enough for a sample: its attack and loop formats come from one source
    // format, so the storage is the same and the one-shot's source takes the format without a
    // resource.
    pPath->m_pOneShot->PreSetResource(pPath->m_stLoopFormat, SND_tdhToolResource());
    pPath->m_bLoopPrepared = true;
}

void LoopingPath::TransitionCallback(void* pvPath) {
    LoopingPath* pPath = static_cast<LoopingPath*>(pvPath);
    TTransition* pTransition = pPath->m_pTransition;
    if (pPath->m_pOneShot) {
        // The old last tool is detached first, since SetResource may destroy the one-shot's chain.
        // The last tool is then asked for again rather than remembered, as it may be another one.
        pTransition->RemoveChild(pPath->m_lChildIndex);
        pPath->m_lChildIndex = -1;
        const bool bRearmed = pPath->m_pOneShot->SetResource(pPath->m_stLoopFormat, pPath->m_hResource);
        pTransition->Reset();
        // A part that cannot be played again ends the loop: the transition tool keeps no child
        // and is done once the old part has been heard.
        CTool* pLast = bRearmed ? pPath->m_pOneShot->GetLastTool(0) : nullptr;
        if (pLast) pPath->m_lChildIndex = pTransition->AddChild(pLast);
    }
    pPath->m_bLoopPrepared = false;
    pPath->m_bInLoop = true;
    ++pPath->m_ulLoopPasses;
}

void LoopingPath::Pause() const {
    if (m_pTransition) m_pTransition->Pause();
    if (m_pOneShot) m_pOneShot->Pause();
}

// The reverse order of Pause: the transition tool runs only while the one-shot below it runs.
void LoopingPath::Resume() const {
    if (m_pOneShot) m_pOneShot->Resume();
    if (m_pTransition) m_pTransition->Resume();
}

void LoopingPath::SetPos(SndReal rSeconds) {
    if (!m_pOneShot) return;
    // In the loop the one-shot's zero is the loop point, so the attack is taken off in 16.16: with
    // an attack of 0.25 s (16384), a request for 1.0 s (65536) becomes 49152, or 0.75 s.
    if (m_bInLoop) rSeconds -= static_cast<SndReal>(m_fAttackDuration * 65536.0f);
    m_pOneShot->SetPos(rSeconds);
}

float LoopingPath::GetPos() { return GetPosHeardAfter(SND_fn_fGetRendererLatency()); }

float LoopingPath::GetPosHeardAfter(float fLatency) {
    if (!m_pOneShot) return -1.0f;
    const float fPulled = m_pOneShot->GetPulledPos();
    if (fPulled == -1.0f || fPulled == -2.0f) return fPulled;
    // Take an attack of 0.25 s, a loop of 1.0 s, a latency of 0.1 s and 0.05 s pulled of the
    // current pass: 0.05 + 0.25 - 0.1 = 0.2. In the first pass that stands, as the attack's end is
    // still being heard. In the second it lies before the loop point, so one loop length is added:
    // 1.2 s, near the end of the pass before.
    float fHeard = fPulled + (m_bInLoop ? m_fAttackDuration : 0.0f) - fLatency;
    // Before the loop point once the loop has gone round: the passes before are still heard.
    for (uint32_t n = m_ulLoopPasses; n > 1 && fHeard < m_fAttackDuration && m_fLoopDuration > 0.0f; --n)
        fHeard += m_fLoopDuration;
    return fHeard > 0.0f ? fHeard : 0.0f;
}

void LoopingPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight, uint32_t ulOutput) const {
    if (m_pOneShot) {
        m_pOneShot->GetFinalVolume(rLeft, rRight, ulOutput);
    } else {
        rLeft = rRight = SND_C_REAL_ONE;
    }
}

// The transition tool decides, not the one-shot, whose part ends on each pass without ending the
// path.
bool LoopingPath::IsDone() const { return m_pTransition && m_pTransition->IsDone(); }

void LoopingPath::SetPublicSndParam(_SoundParam* pstParam, uint32_t) {
    if (!pstParam) return;
    // The pitch is clamped in the path's own copy, so the caller's structure keeps its value.
    m_stParams = *pstParam;
    ClampStreamedPitch(m_stParams.rPitch, ToolRecord(m_hResource),
                       "Pitch factor cannot be greater than 1.0 for streamed resources 0x%x.\nPitch ratio will be clamp to 1.0)");
    if (m_pOneShot) m_pOneShot->SetPublicSndParam(&m_stParams, 0);
}

void LoopingPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo, uint32_t) {
    if (m_pOneShot) m_pOneShot->SetUserEffectParams(oInfo, 0);
}

void LoopingPath::SetOccObstParams(const _SND_tdstOccObstParam* pstParam) {
    if (m_pOneShot) m_pOneShot->SetOccObstParams(pstParam);
}

void LoopingPath::SetTrackVolume(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    // Track volumes mean something for multitrack resources alone; for other kinds the call is
    // ignored.
    if (m_pOneShot && ToolRecord(m_hResource) && ToolRecord(m_hResource)->ulKind == SND_E_RES_MULTITRACK)
        m_pOneShot->SetTrackVolume(a, b, c, d, e);
}

void LoopingPath::IndexedFadeTrack(SndReal a, SndReal b, _SND_tdeFadeType c, SndReal d, SndReal e) {
    if (m_pOneShot && ToolRecord(m_hResource) && ToolRecord(m_hResource)->ulKind == SND_E_RES_MULTITRACK)
        m_pOneShot->IndexedFadeTrack(a, b, c, d, e);
}

// ---- Creation ----

void Destroy_Path(CPath** ppPath) {
    // Takes a null address or an already cleared pointer; clearing the pointer below makes a
    // second call harmless.
    if (!ppPath || !*ppPath) return;
    ZorvExt::Memory::Delete(*ppPath);
    *ppPath = nullptr;
}

// Chooses the path by the resource's kind. pstFormats is an array: a 3D multitrack gets it whole,
// the other kinds use its first entry.
int32_t Create_OneShotPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stSource,
                           const _SND_tdstToolFormat* pstFormats, const SND_tdhToolResource& hResource,
                           _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    const _tdstBlockResourceMem* pstResource = ToolRecord(hResource);
    if (!pstResource || !pstFormats) return -1;
    switch (pstResource->ulKind) {
        case SND_E_RES_SAMPLE: return Create_OneShotSAMPLEPath(ppOut, stSource, pstFormats[0], hResource, pstParams, pstFx);
        case SND_E_RES_SILENCE: return Create_OneShotSILENCEPath(ppOut, pstFormats[0], hResource, pstParams, pstFx);
        case SND_E_RES_MULTITRACK:
            if (SndManager::IsMultiTrack3D(pstResource)) {
                // The 3D creator wants a pointer of its own type, so the result goes through a
                // local and is copied out whether or not the creation succeeded.
                OneShotMULTITRACK3DPath* p3D = nullptr;
                const int32_t lResult = Create_OneShotMULTITRACK3DPath(&p3D, stSource, pstFormats, hResource, pstParams, pstFx);
                *ppOut = p3D;
                return lResult;
            }
            return Create_OneShotMULTITRACKPath(ppOut, stSource, pstFormats[0], hResource, pstParams, pstFx);
        default: return -1;
    }
}

int32_t Create_OneShotSAMPLEPath(OneShotPath** ppOut, const _SND_tdstToolSourceFormat& stSource,
                                 const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource,
                                 _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    if (!ToolRecord(hResource)) return -1;
    OneShotSAMPLEPath* pPath = ZorvExt::Memory::New<OneShotSAMPLEPath>();
    if (!pPath) return -1;
    bool bOk = pPath->SetOutputFormat(stFormat) != 0;
    if (bOk) {
        // Source format and resource must both be in place before CreatePathAudible, which reads
        // them from the path.
        pPath->TakeSourceFormat(stSource);
        pPath->SetPathResource(hResource);
        bOk = pPath->CreatePathAudible();
    }
    if (!bOk) {
        Destroy_Path(&pPath);
        return -1;
    }
    // Comes last because the path's setters do nothing until the branch exists.
    ApplyFirstParams(pPath, pstParams, pstFx);
    *ppOut = pPath;
    return 0;
}

int32_t Create_OneShotSILENCEPath(OneShotPath** ppOut, const _SND_tdstToolFormat& stFormat,
                                  const SND_tdhToolResource& hResource, _SoundParam* pstParams,
                                  const ZORVFXCHAININFO* pstFx) {
    if (!ToolRecord(hResource)) return -1;
    OneShotSILENCEPath* pPath = ZorvExt::Memory::New<OneShotSILENCEPath>();
    if (!pPath) return -1;
    if (!pPath->SetOutputFormat(stFormat) || !pPath->CreatePath(hResource)) {
        Destroy_Path(&pPath);
        return -1;
    }
    ApplyFirstParams(pPath, pstParams, pstFx);
    *ppOut = pPath;
    return 0;
}

int32_t Create_LoopingPath(LoopingPath** ppOut, const _SND_tdstToolFormat& stFormat, const SND_tdhToolResource& hResource,
                           _SoundParam* pstParams, const ZORVFXCHAININFO* pstFx) {
    if (!ToolRecord(hResource)) return -1;
    LoopingPath* pPath = ZorvExt::Memory::New<LoopingPath>();
    if (!pPath) return -1;
    // The order matters: Construct works out the two parts, SetOutputFormat gives the format for
    // the transition tool, and CreatePath uses both.
    if (pPath->Construct(hResource) != SND_C_OK || !pPath->SetOutputFormat(stFormat) ||
        !pPath->CreatePath(pstParams, pstFx)) {
        Destroy_Path(&pPath);
        return -1;
    }
    ApplyFirstParams(pPath, pstParams, pstFx);
    *ppOut = pPath;
    return 0;
}
