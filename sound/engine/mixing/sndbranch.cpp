/*
 * Builds and controls the chain of tools that one sound passes through: decoder, pitch shifter,
 * volume and pan, fader, effects. Each tool is the child of the one after it, so a pull on the
 * last tool travels back to the source attached to the decoder. UpdateBranchPath stores the
 * formats, makes or adapts the tools and links them. To reuse a path, SetBranch first unlinks it
 * and drops the tools that no longer fit, and UpdateBranchPath then links it again. The remaining
 * calls go to the tool concerned and mostly do nothing when it is missing.
 */
#include "sound/engine/mixing/sndbranch.h"

#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndreal.h"
#include "sound/engine/data/sndvolume.h"
#include "sound/engine/mixing/sndtransition.h"

BranchPath::BranchPath() = default;

BranchPath::~BranchPath() { DestroyPath(); }

// Visits the tools from the source side to the output side and skips those not made, so it also
// works on a partly built path.
template <typename Fn>
void BranchPath::ForEachTool(Fn fn) const {
    CTool* apTools[] = {m_pDecoder, m_pPitch, m_pVolPan, m_pFader, m_pEffects};
    for (CTool* pTool : apTools)
        if (pTool) fn(pTool);
}

bool BranchPath::IsFormatValid(const _SND_tdstToolFormat& stFormat) {
    return stFormat.ulDataType == SND_C_TOOL_DATA_S16 && (stFormat.ulChannels == 1 || stFormat.ulChannels == 2);
}

bool BranchPath::SetInputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!IsFormatValid(stFormat)) return false;
    m_stInput = stFormat;
    return true;
}

bool BranchPath::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!IsFormatValid(stFormat)) return false;
    m_stOutput = stFormat;
    return true;
}

bool BranchPath::UpdateBranchPath(const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput, uint32_t ulZip,
                                  const SND_tdhToolResource& hResource) {
    // The formats and ulZip are stored first because CreateBranch reads them from the members when
    // it makes the decoder and the pitch shifter.
    if (!SetInputFormat(stInput) || !SetOutputFormat(stOutput)) return false;
    m_ulZip = ulZip;
    return CreateBranch(hResource, stOutput);
}

namespace {

// Makes the tool when missing, else gives it the format: false on failure.
template <typename T, typename Make>
bool Prepare(T*& pTool, const _SND_tdstToolFormat& stFormat, Make fnMake) {
    // The two calls report success in opposite ways: the create functions return 0,
    // SetOutputFormat returns non-zero.
    if (!pTool) return fnMake(&pTool) == 0;
    return pTool->SetOutputFormat(stFormat) != 0;
}

}  // namespace

bool BranchPath::CreateBranch(const SND_tdhToolResource& hResource, const _SND_tdstToolFormat& stOutput) {
    // The pitch shifter keeps the source's channels but delivers the output frequency. A mono
    // 22050 Hz source for a stereo 48000 Hz output is mono 48000 Hz here and becomes stereo only
    // at the volume and pan tool.
    const _SND_tdstToolFormat stPitch = {stOutput.ulDataType, m_stInput.ulChannels, stOutput.ulFrequency};
    const bool bMade =
        Prepare(m_pDecoder, m_stInput,
                [&](TDecoder** pp) { return Create_TDecoder(pp, m_ulZip, m_stInput, hResource); }) &&
        Prepare(m_pPitch, stPitch, [&](TPitchShifter** pp) { return Create_TPitchShifter(pp, stPitch); }) &&
        Prepare(m_pVolPan, stOutput, [&](TVolPan** pp) { return Create_TVolPan(pp, stOutput); }) &&
        Prepare(m_pFader, stOutput, [&](TFader** pp) { return Create_TFader(pp, stOutput); }) &&
        Prepare(m_pEffects, stOutput, [&](TEffectChain** pp) { return Create_TEffectChain(pp, stOutput); });
    // The chain of conditions stops at the first failure, so some tools may exist and others not;
    // the whole path is destroyed.
    if (!bMade) return CreateBranch_Failure();
    // Linking adds children without removing earlier ones, so tools that are reused must have been
    // unlinked by SetBranch.
    m_lFaderIndex = m_pEffects->AddChild(m_pFader);
    m_lVolPanIndex = m_pFader->AddChild(m_pVolPan);
    if (m_pPitch) {
        m_lPitchIndex = m_pVolPan->AddChild(m_pPitch);
        m_lDecoderIndex = m_pPitch->AddChild(m_pDecoder);
    } else {
        // Without a pitch shifter the decoder takes its place under the volume and pan tool. Its
        // index goes into m_lPitchIndex, the one SetBranch uses to remove that tool's child.
        m_lPitchIndex = m_pVolPan->AddChild(m_pDecoder);
    }
    if (m_lVolPanIndex != 0 || m_lPitchIndex != 0) return CreateBranch_Failure();
    return true;
}

// Returns false so that CreateBranch can clean up and report failure in one statement.
bool BranchPath::CreateBranch_Failure() {
    DestroyPath();
    return false;
}

void BranchPath::DestroyPath() {
    Destroy_TDecoder(&m_pDecoder);
    Destroy_TPitchShifter(&m_pPitch);
    Destroy_TVolPan(&m_pVolPan);
    Destroy_TFader(&m_pFader);
    Destroy_TEffectChain(&m_pEffects);
    m_lFaderIndex = m_lVolPanIndex = m_lDecoderIndex = m_lPitchIndex = -1;
}

void BranchPath::ResetTools(const SND_tdhToolResource& hResource) {
    ForEachTool([&](CTool* pTool) {
        pTool->Reset();
        pTool->SetResource(hResource);
    });
}

// Prepares an existing path for another sound: unlinks the tools, resets them and drops those that
// cannot be reused. On success the tools are left unlinked, and UpdateBranchPath has to follow
// before the path can be pulled. On failure the path is destroyed.
bool BranchPath::SetBranch(const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput, uint32_t ulZip,
                           const SND_tdhToolResource& hResource) {
    struct Link {
        CTool* pParent;
        int32_t lIndex;
    } astLinks[] = {{m_pPitch, m_lDecoderIndex}, {m_pVolPan, m_lPitchIndex}, {m_pFader, m_lVolPanIndex},
                    {m_pEffects, m_lFaderIndex}};
    for (const Link& stLink : astLinks) {
        // A missing or childless parent is passed over, so a path that was never linked gets
        // through. A link that cannot be removed destroys the path.
        if (stLink.pParent && stLink.pParent->GetNbChildren() && !stLink.pParent->RemoveChild(stLink.lIndex)) {
            DestroyPath();
            return false;
        }
    }
    m_lFaderIndex = m_lVolPanIndex = m_lDecoderIndex = m_lPitchIndex = -1;
    ResetTools(hResource);
    // The decoder was made for one ulZip value, so another value needs a new one. m_ulZip itself
    // is updated later, by UpdateBranchPath.
    if (ulZip != m_ulZip) Destroy_TDecoder(&m_pDecoder);
    // The comparison needs the previous input format, so it has to come before SetInputFormat
    // overwrites it.
    if (stInput.ulChannels != m_stInput.ulChannels && m_pPitch) Destroy_TPitchShifter(&m_pPitch);
    if (!SetOutputFormat(stOutput) || !SetInputFormat(stInput)) {
        DestroyPath();
        return false;
    }
    return true;
}

// The source hangs under the decoder, the first tool of the chain. Without a decoder, adding gives
// -1 and removing gives 0.
int32_t BranchPath::AddChild(CTool* pSource) { return m_pDecoder ? m_pDecoder->AddChild(pSource) : -1; }
int32_t BranchPath::RemoveChild(int32_t lIndex) { return m_pDecoder ? m_pDecoder->RemoveChild(lIndex) : 0; }

CTool* BranchPath::GetLastTool() const {
    if (m_pEffects) return m_pEffects;
    if (m_pFader) return m_pFader;
    if (m_pVolPan) return m_pVolPan;
    return m_pDecoder;
}

void SND_fn_vPrivateParamToGains(const _PrivateSoundParam& stParam, uint32_t ulChannels, uint8_t ucPan,
                                 int32_t& lLastSurroundAngle, SndReal& rLeft, SndReal& rRight) {
    // Starting from zero means that a position format handled by no branch below gives silence on
    // both sides.
    rLeft = rRight = 0;
    // Mono output has no position: both gains are the volume alone, converted from decibels to
    // linear.
    if (ulChannels == 1) {
        rLeft = rRight = SND_fn_rConvertdB2LinearFractionnal(stParam.rVolume);
    } else if (stParam.ePositionFormat == SND_E_POSITION_PAN) {
        SndReal rLeftDb = 0, rRightDb = 0;
        SND_fn_vVolPanToVolLR(stParam.rVolume, ucPan, &rLeftDb, &rRightDb);
        rLeft = SND_fn_rConvertdB2LinearFractionnal(rLeftDb);
        rRight = SND_fn_rConvertdB2LinearFractionnal(rRightDb);
    } else if (stParam.ePositionFormat == SND_E_POSITION_ANGLE) {
        // The new angle is worked out from the previous one and stored back, so the caller has to
        // keep one such variable per sound and pass it each time.
        const int32_t lAngle = SND_fn_lSoundAngleToSurroundAngle(lLastSurroundAngle, stParam.lAngle);
        lLastSurroundAngle = lAngle;
        const SndReal rVolume = SND_fn_rConvertdB2LinearFractionnal(stParam.rVolume);
        // The coefficient is scaled by 65536 before the multiplication, so 0.5 becomes 32768.
        rLeft = SND_fn_rMulRealRealSnd(static_cast<SndReal>(65536.0f * SND_fn_fGetSurroundLtCoef(lAngle)), rVolume);
        rRight = SND_fn_rMulRealRealSnd(static_cast<SndReal>(65536.0f * SND_fn_fGetSurroundRtCoef(lAngle)), rVolume);
    }
}

void BranchPath::SetPrivateSndParam(const _PrivateSoundParam* pstParam) {
    if (!pstParam) return;
    if (m_pVolPan) {
        SndReal rLeft = 0, rRight = 0;
        // Passing the member lets the surround angle carry on from the last call; without a volume
        // and pan tool it does not advance.
        SND_fn_vPrivateParamToGains(*pstParam, m_stOutput.ulChannels, pstParam->ucPan, m_lLastSurroundAngle, rLeft, rRight);
        m_pVolPan->SetVolPan(rLeft, rRight);
    }
    if (m_pPitch) m_pPitch->SetPitch(pstParam->rPitch);
}

void BranchPath::SetUserEffectParams(const ZORVFXCHAININFO& oInfo) {
    if (m_pEffects) m_pEffects->UpdateZorvFXChainInfos(oInfo);
}

void BranchPath::SetOccObstParams(const _SND_tdstOccObstParam*) {
    if (!m_pEffects) return;
    m_pEffects->SaveOccObstPropreties();
    m_pEffects->ApplyOccObstPropreties();
}

float BranchPath::GetPos() const {
    const float fPos = GetPulledPos();
    // -1 and -2 are special results and are returned as they are; the subtraction and clamp below
    // would turn them into 0.
    if (fPos == -1.0f || fPos == -2.0f) return fPos;
    // What was pulled is heard only after the renderer's latency: a pulled position of 1.5 with a
    // latency of 0.25 gives 1.25. Early in a sound the difference can be negative and is held at
    // 0.
    const float fHeard = fPos - SND_fn_fGetRendererLatency();
    return fHeard < 0.0f ? 0.0f : fHeard;
}

void BranchPath::SetPos(SndReal rSeconds) {
    if (m_pDecoder) m_pDecoder->SetPos(rSeconds);
}

void BranchPath::GetFinalVolume(SndReal& rLeft, SndReal& rRight) const {
    if (!m_pVolPan) {
        // With no tool to change the volume, both sides report full gain.
        rLeft = rRight = SND_C_REAL_ONE;
        return;
    }
    m_pVolPan->GetEffectiveVolPan(rLeft, rRight);
}

void BranchPath::StartFade(SndReal rDuration, _SND_tdeFadeType eCurve, SndReal rTarget) {
    if (m_pFader) m_pFader->StartFade(rDuration, eCurve, rTarget);
}

void BranchPath::InitFadeVolume(SndReal rDb) {
    if (m_pFader) m_pFader->InitFadeVolume(rDb);
}

void BranchPath::GetFadeInfos(SND_tdstFadeInfo_* pstInfo) const {
    if (m_pFader)
        m_pFader->GetFadeInfos(pstInfo);
    else
        *pstInfo = SND_tdstFadeInfo_{};
}

void BranchPath::SetFadeInfos(const SND_tdstFadeInfo_* pstInfo) {
    if (m_pFader) m_pFader->SetFadeInfos(pstInfo);
}

void BranchPath::Pause() const {
    ForEachTool([](CTool* pTool) { pTool->Pause(); });
}

void BranchPath::Resume() const {
    ForEachTool([](CTool* pTool) { pTool->Resume(); });
}

int32_t Create_BranchPath(BranchPath** ppBranch, const _SND_tdstToolFormat& stInput, const _SND_tdstToolFormat& stOutput,
                          uint32_t ulZip, const SND_tdhToolResource& hResource) {
    // An existing branch is updated in place, so the pointer has to be null or valid on entry.
    if (!*ppBranch) *ppBranch = ZorvExt::Memory::New<BranchPath>();
    if (!*ppBranch) return -1;
    if (!(*ppBranch)->UpdateBranchPath(stInput, stOutput, ulZip, hResource)) {
        // This also destroys a branch the caller passed in, and leaves its pointer null.
        Destroy_BranchPath(ppBranch);
        return -1;
    }
    return 0;
}

void Destroy_BranchPath(BranchPath** ppBranch) {
    if (!ppBranch || !*ppBranch) return;
    ZorvExt::Memory::Delete(*ppBranch);
    *ppBranch = nullptr;
}
