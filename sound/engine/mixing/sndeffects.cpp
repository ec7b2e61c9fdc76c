/*
 * Runs game-supplied effects inside a tree of tools that pull samples from their children.
 * CEffectManager maps effect ids to create and destroy callbacks, a TEffect wraps one created
 * effect and lets it process floats in place, CEffectPath links the TEffects in order, and
 * TEffectChain sets that path between two converters. A request goes from the output converter
 * through the last effect down to the first, then to the input converter and the child; the
 * samples are worked on as the calls return. SetOutputFormat has to come first, since it makes the
 * converters that AddChild and SetZorvFXChainInfos need.
 */
#include "sound/engine/mixing/sndeffects.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndthread.h"

namespace {

constexpr uint32_t kErrorFatal = 0;

// Maps a source's status for a chain or an effect: -1 and 9 up fail, 2 and 4 finish the tool.
int32_t MapSourceStatus(int32_t lStatus, const _SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount,
                        int32_t* plState) {
    // Silence covers the whole request, so the count becomes the full number asked for, whatever
    // the source wrote there.
    if (lStatus == SND_C_TOOL_SILENCE) {
        *pulCount = pstRequest->ulCount;
    } else if (lStatus <= SND_C_TOOL_ERROR || lStatus > SND_C_TOOL_SILENT_END_APPROACHING) {
        *pulCount = 0;
        // All failing statuses are folded into one error value with no frames, so callers need to
        // compare against a single code.
        return SND_C_TOOL_ERROR;
    } else if (lStatus == SND_C_TOOL_FINISHED || lStatus == SND_C_TOOL_END_OF_DATA) {
        *plState = SND_C_TOOL_STATE_FINISHED;
    }
    return lStatus;
}

// Blocks of channels to frames of interleaved channels and back, through a copy.
bool Reorder(float* pfSamples, uint32_t ulFrames, uint32_t ulChannels, bool bToInterleaved) {
    // Mono has the same order in both layouts, so it needs no copy and cannot fail for lack of
    // memory.
    if (ulChannels < 2 || ulFrames == 0) return true;
    const uint32_t ulBytes = ulFrames * ulChannels * sizeof(float);
    float* pfCopy = static_cast<float*>(ZorvExt::Memory::Alloc(ulBytes, 4));
    if (!pfCopy) return false;
    // Both layouts occupy the same buffer, so rearranging without a copy would overwrite values
    // still to be read.
    std::memcpy(pfCopy, pfSamples, ulBytes);
    for (uint32_t c = 0; c < ulChannels; ++c)
        for (uint32_t i = 0; i < ulFrames; ++i) {
            // With 2 channels and 3 frames, L0 L1 L2 R0 R1 R2 becomes L0 R0 L1 R1 L2 R2: for c = 1
            // and i = 0, the value at 1 * 3 + 0 = 3 goes to 0 * 2 + 1 = 1.
            if (bToInterleaved)
                pfSamples[i * ulChannels + c] = pfCopy[c * ulFrames + i];
            else
                pfSamples[c * ulFrames + i] = pfCopy[i * ulChannels + c];
        }
    ZorvExt::Memory::Free(pfCopy);
    return true;
}

}  // namespace

// The search stops at the first id not below ubId, which is both where a match would sit and where
// a new entry belongs.
bool ZORVFXINFO::SetParam(uint8_t ubId, const ZORVFXPARAMINFO& stValue) {
    uint32_t i = 0;
    while (i < ulNbParams && astParams[i].ubId < ubId) ++i;
    if (i < ulNbParams && astParams[i].ubId == ubId) {
        astParams[i].stValue = stValue;
        return true;
    }
    // Tested after the match, so a full table still takes new values for the ids it holds.
    if (ulNbParams == kMaxParams) return false;
    // Inserting id 4 into 2, 5, 9 stops at i = 1 and moves 3 - 1 = 2 entries up one slot; the
    // ranges overlap, hence memmove.
    std::memmove(astParams + i + 1, astParams + i, (ulNbParams - i) * sizeof(Param));
    astParams[i] = Param{ubId, stValue};
    ++ulNbParams;
    return true;
}

// Copies the ZORVFXINIT pointers, not the objects behind them, so those objects must outlive the
// use of either description.
bool ZORVFXCHAININFO::CopyFrom(const ZORVFXCHAININFO& oOther) {
    while (!oEffects.IsEmpty()) oEffects.PopBack();
    while (!oInfos.IsEmpty()) oInfos.PopBack();
    // Room for both lists is secured before anything is pushed, so a failure cannot leave effects
    // without their settings. The change flags then keep their earlier values.
    if (!oEffects.Reserve(oOther.oEffects.Size()) || !oInfos.Reserve(oOther.oInfos.Size())) return false;
    for (uint32_t i = 0; i < oOther.oEffects.Size(); ++i) oEffects.PushBack(oOther.oEffects[i]);
    for (uint32_t i = 0; i < oOther.oInfos.Size(); ++i) oInfos.PushBack(oOther.oInfos[i]);
    bChainChanged = oOther.bChainChanged;
    bParamsChanged = oOther.bParamsChanged;
    bParamsChanged2 = oOther.bParamsChanged2;
    return true;
}

CEffectManager& CEffectManager::Get() {
    static CEffectManager s_oManager;
    return s_oManager;
}

CEffectManager::~CEffectManager() {
    // Leftover registrations are only reported; none of their callbacks is run.
    if (m_oRegistry.Size() != 0)
        SND_fn_vDisplayError(kErrorFatal, "CEffectManager::~CEffectManager() -> Not all effects have been unregistered");
}

bool CEffectManager::RegisterEffect(uint32_t ulEffectId, const ZORVFXREGISTER& stRegister) {
    SND_CToolLockScope oLock;
    return m_oRegistry.Insert(ulEffectId, stRegister);
}

bool CEffectManager::UnregisterEffect(uint32_t ulEffectId) {
    SND_CToolLockScope oLock;
    return m_oRegistry.Erase(ulEffectId);
}

bool CEffectManager::IsEffectRegistered(uint32_t ulEffectId) const { return m_oRegistry.Find(ulEffectId) != nullptr; }

SndResult CEffectManager::CreateRegisteredEffect(const ZORVFXINIT& stInit, IZorvEffect*& pEffect) {
    const ZORVFXREGISTER* pstRegister = m_oRegistry.Find(stInit.ulEffectId);
    if (!pstRegister) {
        char szText[96];
        std::snprintf(szText, sizeof szText, "Could not create effect, this Effect ID (%d), has not beent registered",
                      static_cast<int>(stInit.ulEffectId));
        SND_fn_vDisplayError(kErrorFatal, szText);
        return SND_C_E_FAIL;
    }
    // The callback receives the argument but not the id, so one callback registered under several
    // ids can tell them apart only by ulArgument.
    return pstRegister->pfnCreate(stInit.ulArgument, pEffect);
}

SndResult CEffectManager::DestroyRegisteredEffect(const ZORVFXINIT& stInit, IZorvEffect*& pEffect) {
    if (!pEffect) return SND_C_E_FAIL;
    // The id is looked up again here, so an effect has to stay registered until its last instance
    // is destroyed; otherwise no destroy callback is found.
    const ZORVFXREGISTER* pstRegister = m_oRegistry.Find(stInit.ulEffectId);
    if (!pstRegister) {
        char szText[96];
        std::snprintf(szText, sizeof szText, "Could not destroy effect, this Effect ID (%d), has not been registered",
                      static_cast<int>(stInit.ulEffectId));
        SND_fn_vDisplayError(kErrorFatal, szText);
        return SND_C_E_FAIL;
    }
    return pstRegister->pfnDestroy(stInit.ulArgument, pEffect);
}

TEffect::~TEffect() {
    // m_stInit still holds the id and argument of the creation, so the destroy callback is found
    // under the same id.
    if (m_pEffect) CEffectManager::Get().DestroyRegisteredEffect(m_stInit, m_pEffect);
}

int32_t TEffect::IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return stFormat.ulDataType == SND_C_TOOL_DATA_F32 && (stFormat.ulChannels == 1 || stFormat.ulChannels == 2);
}

int32_t TEffect::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const { return stFormat == m_stFormat; }

// FillChainArray calls this once on each fresh tool. m_pEffect is set only after the callback
// reports success and gives an object, so a failed creation leaves the destructor nothing to hand
// back.
SndResult TEffect::SetZorvEffect(const ZORVFXINIT& stInit) {
    m_stInit = stInit;
    IZorvEffect* pEffect = nullptr;
    if (CEffectManager::Get().CreateRegisteredEffect(stInit, pEffect) != SND_C_OK || !pEffect) return SND_C_E_FAIL;
    m_pEffect = pEffect;
    return SND_C_OK;
}

int32_t TEffect::SetParam(uint8_t ubId, const ZORVFXPARAMINFO& stValue) {
    if (!m_pEffect) return -1;
    // lValue and fValue share storage, so this address serves both; ulType tells the effect how to
    // read it.
    return m_pEffect->SetParam(ubId, stValue.ulType, &stValue.lValue);
}

void TEffect::SetEnabled(bool bEnabled) {
    // A new tool starts enabled, so an effect first hears of the flag when it is disabled.
    if (IsEnabled() == bEnabled) return;
    m_bEnabled = bEnabled ? 1 : 0;
    if (m_pEffect) m_pEffect->OnEnableChanged();
}

int32_t TEffect::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    lStatus = MapSourceStatus(m_pChild->GetDataSample(pstRequest, pulCount, this), pstRequest, pulCount, &m_lState);
    // The effect is not run for silence or an error. A finishing status that still carries frames
    // goes on to Process, so the last block is treated too.
    if (lStatus == SND_C_TOOL_SILENCE || lStatus == SND_C_TOOL_ERROR || !m_bEnabled || !m_pEffect || *pulCount == 0)
        return lStatus;
    ZORVFRAMEBUFDATA stData = {0, static_cast<uint8_t>(m_stFormat.ulChannels), m_stFormat.ulFrequency, *pulCount,
                               static_cast<float*>(pstRequest->pvBuffer)};
    uint32_t ulLayout = 0;
    m_pEffect->GetSampleLayout(&ulLayout);
    const bool bConvert = ulLayout == ZORV_FX_LAYOUT_INTERLEAVED;
    // Without memory for the copy the effect is skipped for this block, and the samples go on
    // unprocessed in their block layout.
    if (bConvert && !Reorder(stData.pfSamples, stData.ulFrames, stData.ubChannels, true)) return lStatus;
    m_pEffect->Process(&stData);
    if (bConvert) Reorder(stData.pfSamples, stData.ulFrames, stData.ubChannels, false);
    return lStatus;
}

int32_t Create_TEffect(TEffect** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TEffect>(ppOut, stFormat);
}
void Destroy_TEffect(TEffect** ppEffect) { SND_fn_vDestroyTool(ppEffect); }

CEffectPath::~CEffectPath() { RemoveAllEffects(); }

// m_pSource is kept, so GetLastTool answers the source afterwards; SetFXChain clears it separately
// on failure.
void CEffectPath::RemoveAllEffects() {
    for (uint32_t i = 0; i < m_oEffects.Size(); ++i) Destroy_TEffect(&m_oEffects[i]);
    while (!m_oEffects.IsEmpty()) m_oEffects.PopBack();
    m_lSourceId = -1;
}

SndResult CEffectPath::FillChainArray(const ZorvVector<ZORVFXINIT*>& oEffects) {
    if (!m_oEffects.Reserve(oEffects.Size())) return SND_C_E_FAIL;
    // Empty slots come first so that each effect can be stored at its own index, the one
    // SetFXInfos uses to find its settings. A failure returns with the effects built so far still
    // in the list, for SetFXChain to remove.
    for (uint32_t i = 0; i < oEffects.Size(); ++i) m_oEffects.PushBack(nullptr);
    for (uint8_t i = 0; i < oEffects.Size(); ++i) {
        const ZORVFXINIT* pstInit = oEffects[i];
        if (!pstInit || !CEffectManager::Get().IsEffectRegistered(pstInit->ulEffectId)) return SND_C_E_FAIL;
        TEffect* pEffect = nullptr;
        if (Create_TEffect(&pEffect, m_stFloatFormat) < 0) return SND_C_E_FAIL;
        const SndResult lResult = pEffect->SetZorvEffect(*pstInit);
        if (lResult != SND_C_OK) {
            // The tool is not in the list yet, so RemoveAllEffects could not reach it.
            Destroy_TEffect(&pEffect);
            return lResult;
        }
        m_oEffects[i] = pEffect;
    }
    return SND_C_OK;
}

SndResult CEffectPath::SetFXChain(const ZorvVector<ZORVFXINIT*>& oEffects, CTool* pSource) {
    RemoveAllEffects();
    m_pSource = pSource;
    SndResult lResult = FillChainArray(oEffects);
    // Each effect reads from the one before: with three, 2 pulls from 1 and 1 from 0. Effect 0 has
    // no predecessor and is joined to the source below.
    for (uint32_t i = 1; lResult == SND_C_OK && i < m_oEffects.Size(); ++i) {
        m_oEffects[i]->RemoveChild(0);
        if (m_oEffects[i]->AddChild(m_oEffects[i - 1]) < 0) lResult = SND_C_E_FAIL;
    }
    if (lResult == SND_C_OK && !m_oEffects.IsEmpty() && pSource) {
        m_lSourceId = m_oEffects[0]->AddChild(pSource);
        if (m_lSourceId < 0) lResult = SND_C_E_FAIL;
    }
    if (lResult != SND_C_OK) {
        // Nothing half-built stays: the chain reads its input converter directly.
        RemoveAllEffects();
        // With no effects and no source, GetLastTool gives null, and SetZorvFXChainInfos then
        // connects the input converter itself.
        m_pSource = nullptr;
    }
    return lResult;
}

// Settings and effects are paired by position; whichever list is longer has its surplus ignored.
SndResult CEffectPath::SetFXInfos(const ZorvVector<ZORVFXINFO>& oInfos) {
    for (uint8_t i = 0; i < oInfos.Size() && i < m_oEffects.Size(); ++i) {
        TEffect* pEffect = m_oEffects[i];
        if (!pEffect) continue;
        const ZORVFXINFO& stInfo = oInfos[i];
        for (uint32_t p = 0; p < stInfo.ulNbParams; ++p)
            if (pEffect->SetParam(stInfo.astParams[p].ubId, stInfo.astParams[p].stValue) < 0) {
                SND_fn_vDisplayErrorEx(kErrorFatal, "CEffectPath::SetFXParams -> Problem setting parameters", 3);
                return SND_C_E_FAIL;
            }
        // Set after the parameters, so an effect enabled here already has its values. A refused
        // parameter returns earlier, leaving this flag and all later effects as they were.
        pEffect->SetEnabled(stInfo.bEnabled != 0);
    }
    return SND_C_OK;
}

CTool* CEffectPath::GetLastTool() const {
    for (uint32_t i = m_oEffects.Size(); i > 0; --i)
        if (m_oEffects[i - 1]) return m_oEffects[i - 1];
    return m_pSource;
}

bool CEffectPath::IsDisabled() const {
    // An empty path counts as disabled, which makes the chain read its child directly.
    for (uint32_t i = 0; i < m_oEffects.Size(); ++i)
        if (m_oEffects[i] && m_oEffects[i]->IsEnabled()) return false;
    return true;
}

void CEffectPath::Reset() {
    for (uint32_t i = 0; i < m_oEffects.Size(); ++i)
        if (m_oEffects[i]) m_oEffects[i]->Reset();
}

TEffectChain::TEffectChain() : m_oPath(_SND_tdstToolFormat{SND_C_TOOL_DATA_F32, 0, 0}) {}

TEffectChain::~TEffectChain() {
    // The effects go while the input converter that the first of them reads from still exists.
    m_oPath.RemoveAllEffects();
    Destroy_TConverter(&m_pOutput);
    Destroy_TConverter(&m_pInput);
}

int32_t TEffectChain::IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const {
    return (stFormat.ulDataType == SND_C_TOOL_DATA_S16 || stFormat.ulDataType == SND_C_TOOL_DATA_F32) &&
           (stFormat.ulChannels == 1 || stFormat.ulChannels == 2);
}

int32_t TEffectChain::IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const { return stFormat == m_stFormat; }

int32_t TEffectChain::SetOutputFormat(const _SND_tdstToolFormat& stFormat) {
    if (!IsOutputFormatValid(stFormat)) return 0;
    // Only the sample type differs: for 16-bit stereo at 48000 Hz the effects work on float stereo
    // at 48000 Hz.
    const _SND_tdstToolFormat stFloat = {SND_C_TOOL_DATA_F32, stFormat.ulChannels, stFormat.ulFrequency};
    if (!m_pOutput) {
        if (Create_TConverter(&m_pOutput, stFormat) < 0) return 0;
        if (Create_TConverter(&m_pInput, stFloat) < 0) {
            // Both converters exist or neither does, so a test of one pointer elsewhere stands for
            // the pair.
            Destroy_TConverter(&m_pOutput);
            return 0;
        }
        m_lInputId = m_pOutput->AddChild(m_pInput);
        m_pOutput->SetPartner(m_pInput);
    } else if (!m_pOutput->SetOutputFormat(stFormat) || !m_pInput->SetOutputFormat(stFloat)) {
        return 0;
    }
    m_oPath.SetFloatFormat(stFloat);
    m_stFormat = stFormat;
    return 1;
}

int32_t TEffectChain::AddChild(CTool* pChild) {
    if (!pChild || m_pChild || !m_pInput) return -1;
    _SND_tdstToolFormat stFormat;
    pChild->GetOutputFormat(stFormat);
    // The child must match the chain's own format exactly, because with all effects disabled its
    // samples are handed out without conversion.
    if (!IsInputFormatValid(stFormat) || m_pInput->AddChild(pChild) < 0) return -1;
    m_pChild = pChild;
    ++m_ulNbChildren;
    return 0;
}

int32_t TEffectChain::RemoveChild(int32_t lId) {
    // m_pChild is cleared only once the input converter has let the child go, so the two stay in
    // step.
    if (!m_pChild || !m_pInput->RemoveChild(lId)) return 0;
    m_pChild = nullptr;
    --m_ulNbChildren;
    return 1;
}

int32_t TEffectChain::SetZorvFXChainInfos(const ZORVFXCHAININFO& oInfo) {
    if (!m_pOutput) return 0;
    // The chain keeps its own description, so that a later change of parameters can be merged into
    // it without a rebuild.
    m_oInfo.CopyFrom(oInfo);
    if (m_oPath.SetFXChain(m_oInfo.oEffects, m_pInput) == SND_C_OK) m_oPath.SetFXInfos(m_oInfo.oInfos);
    // A rebuild changes which tool is last, so the output is connected anew each time, to the last
    // effect or, without effects, to the input converter.
    m_pOutput->RemoveChild(0);
    CTool* pLast = m_oPath.GetLastTool();
    m_lInputId = m_pOutput->AddChild(pLast ? pLast : m_pInput);
    return m_lInputId < 0 ? 0 : 1;
}

int32_t TEffectChain::UpdateZorvFXChainInfos(const ZORVFXCHAININFO& oInfo) {
    // m_bChanged starts at 1 and Reset sets it again, so the next update builds the whole chain
    // even if the description reports no change.
    if (!oInfo.bChainChanged && !m_bChanged) {
        if (!oInfo.bParamsChanged && !oInfo.bParamsChanged2) return 1;
        for (uint32_t i = 0; i < oInfo.oInfos.Size(); ++i) {
            _snd_assert(i < m_oInfo.oInfos.Size(), ERR_FILE, __LINE__);
            if (i < m_oInfo.oInfos.Size()) m_oInfo.oInfos[i] = oInfo.oInfos[i];
        }
        m_oPath.SetFXInfos(m_oInfo.oInfos);
        return 1;
    }
    m_bChanged = 0;
    return SetZorvFXChainInfos(oInfo);
}

int32_t TEffectChain::GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void*) {
    int32_t lStatus = SND_C_TOOL_DATA;
    if (AnswersAtOnce(pulCount, &lStatus)) return lStatus;
    if (!m_pChild) return *pulCount = 0, SND_C_TOOL_ERROR;
    // With no effect enabled both converters are bypassed, which saves the trip through floats;
    // m_pChild is kept beside the converter's own link for this.
    CTool* pSource = m_oPath.IsDisabled() ? m_pChild : static_cast<CTool*>(m_pOutput);
    return MapSourceStatus(pSource->GetDataSample(pstRequest, pulCount, this), pstRequest, pulCount, &m_lState);
}

void TEffectChain::Reset() {
    CTool::Reset();
    m_bChanged = 1;
    if (m_pInput) m_pInput->Reset();
    if (m_pOutput) m_pOutput->Reset();
    m_oPath.Reset();
}

int32_t Create_TEffectChain(TEffectChain** ppOut, const _SND_tdstToolFormat& stFormat) {
    return SND_fn_lCreateTool<TEffectChain>(ppOut, stFormat);
}
void Destroy_TEffectChain(TEffectChain** ppChain) { SND_fn_vDestroyTool(ppChain); }
