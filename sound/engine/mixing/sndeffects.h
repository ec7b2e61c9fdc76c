// User effects: processing objects the game supplies, identified by an effect id and made
// through a registry of create and destroy callbacks. A chain of them is a tool: it converts its
// input to floats (one block per channel), runs the effects in order and converts back; with no
// effect enabled it passes its child through untouched. The game registers no effect; the
// machinery serves whoever does.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"
#include "sound/engine/data/zorvcontainers.h"
#include "sound/engine/mixing/sndconverter.h"
#include "sound/engine/mixing/sndtool.h"

// One effect of a chain: its id and the argument its callbacks receive.
struct ZORVFXINIT {
    uint32_t ulEffectId;
    uint32_t ulArgument;
};

// A parameter value: its type, then the value.
struct ZORVFXPARAMINFO {
    uint32_t ulType;
    union {
        int32_t lValue;
        float fValue;
    };
};

// One effect's settings: enabled, and parameter values in ascending parameter id. At most
// ZORVFXINFO::kMaxParams parameters.
struct ZORVFXINFO {
    static constexpr uint32_t kMaxParams = 32;
    struct Param {
        uint8_t ubId;
        ZORVFXPARAMINFO stValue;
    };
    uint8_t bEnabled = 1;
    uint32_t ulNbParams = 0;
    Param astParams[kMaxParams];
    // Sets a parameter (an id already there takes the new value); false when full.
    bool SetParam(uint8_t ubId, const ZORVFXPARAMINFO& stValue);
};

// A chain's description as it travels with a request: the effects in order, their settings in
// the same order, and what changed since it was last handed down.
struct ZORVFXCHAININFO {
    ZorvVector<ZORVFXINIT*> oEffects;
    ZorvVector<ZORVFXINFO> oInfos;
    uint8_t bChainChanged = 0;
    uint8_t bParamsChanged = 0;
    uint8_t bParamsChanged2 = 0;
    // Copies another description; false (this one emptied) when there is no room.
    bool CopyFrom(const ZORVFXCHAININFO& oOther);
    void ResetEffectUpdate() { bChainChanged = bParamsChanged = bParamsChanged2 = 0; }
};

// What an effect processes, in place.
struct ZORVFRAMEBUFDATA {
    uint8_t ubReserved;  // 0
    uint8_t ubChannels;
    uint32_t ulSampleRate;
    uint32_t ulFrames;
    float* pfSamples;
};

// The sample layout an effect may ask for: interleaved, converted before and after processing.
constexpr uint32_t ZORV_FX_LAYOUT_INTERLEAVED = 2;

class IZorvEffect {
public:
    // The layout wanted: ZORV_FX_LAYOUT_INTERLEAVED, or anything else for the chain's blocks.
    virtual void GetSampleLayout(uint32_t* pulLayout) = 0;
    // Negative for failure.
    virtual int32_t SetParam(uint8_t ubId, uint32_t ulType, const void* pvValue) = 0;
    // The enabled flag changed.
    virtual void OnEnableChanged() = 0;
    virtual void Process(ZORVFRAMEBUFDATA* pstData) = 0;

protected:
    ~IZorvEffect() = default;
};

struct ZORVFXREGISTER {
    SndResult (*pfnCreate)(uint32_t ulArgument, IZorvEffect*& pEffect);
    SndResult (*pfnDestroy)(uint32_t ulArgument, IZorvEffect* pEffect);
};

// The registry of effects by id (one instance, made on first use).
class CEffectManager {
public:
    static CEffectManager& Get();
    ~CEffectManager();

    // An id registered again takes the new callbacks. False when there is no room.
    bool RegisterEffect(uint32_t ulEffectId, const ZORVFXREGISTER& stRegister);
    // False when the id is not registered.
    bool UnregisterEffect(uint32_t ulEffectId);
    bool IsEffectRegistered(uint32_t ulEffectId) const;
    // SND_C_OK or the create callback's status; SND_C_E_FAIL for an unknown id.
    SndResult CreateRegisteredEffect(const ZORVFXINIT& stInit, IZorvEffect*& pEffect);
    SndResult DestroyRegisteredEffect(const ZORVFXINIT& stInit, IZorvEffect*& pEffect);

private:
    CEffectManager() = default;
    ZorvMap<uint32_t, ZORVFXREGISTER> m_oRegistry;
};

// One effect as a tool: floats in, floats out.
class TEffect : public CSingleChildTool {
public:
    TEffect() = default;
    ~TEffect() override;

    // Data type 3, 1 or 2 channels.
    int32_t IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // The tool's own format.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    void SetVolFade(SndReal) override {}
    float GetPos() const override { return -1.0f; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;

    // Creates the effect through the registry: SND_C_OK or SND_C_E_FAIL.
    SndResult SetZorvEffect(const ZORVFXINIT& stInit);
    int32_t SetParam(uint8_t ubId, const ZORVFXPARAMINFO& stValue);
    bool IsEnabled() const { return m_bEnabled != 0; }
    // Tells the effect when the flag changes.
    void SetEnabled(bool bEnabled);

private:
    IZorvEffect* m_pEffect = nullptr;
    ZORVFXINIT m_stInit = {0, 0};
    uint8_t m_bEnabled = 1;
};

int32_t Create_TEffect(TEffect** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TEffect(TEffect** ppEffect);

// Builds, connects and sets the effects of one chain.
class CEffectPath {
public:
    explicit CEffectPath(const _SND_tdstToolFormat& stFloatFormat) : m_stFloatFormat(stFloatFormat) {}
    ~CEffectPath();
    CEffectPath(const CEffectPath&) = delete;
    CEffectPath& operator=(const CEffectPath&) = delete;

    void SetFloatFormat(const _SND_tdstToolFormat& stFormat) { m_stFloatFormat = stFormat; }
    // Makes the effects and connects them after the source. On failure no effect is left and
    // there is no source: the failure status.
    SndResult SetFXChain(const ZorvVector<ZORVFXINIT*>& oEffects, CTool* pSource);
    // Parameters and enabled flags; SND_C_E_FAIL when an effect refuses a parameter.
    SndResult SetFXInfos(const ZorvVector<ZORVFXINFO>& oInfos);
    void RemoveAllEffects();
    // The last effect, or the source without effects.
    CTool* GetLastTool() const;
    TEffect* GetFirstEffect() const { return m_oEffects.IsEmpty() ? nullptr : m_oEffects[0]; }
    // No effect enabled (also with none).
    bool IsDisabled() const;
    void Reset();

private:
    SndResult FillChainArray(const ZorvVector<ZORVFXINIT*>& oEffects);

    _SND_tdstToolFormat m_stFloatFormat;
    CTool* m_pSource = nullptr;
    int32_t m_lSourceId = -1;
    ZorvVector<TEffect*> m_oEffects;
};

class TEffectChain : public CSingleChildTool {
public:
    TEffectChain();
    ~TEffectChain() override;

    // The input converter takes the child.
    int32_t AddChild(CTool* pChild) override;
    int32_t RemoveChild(int32_t lId) override;
    // The chain's data type, channels and frequency.
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // Data type 1 or 3, 1 or 2 channels.
    int32_t IsOutputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    // The first call builds the two converters.
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    // Passed on to the tool below (a fader above a branch reaches the branch's fader).
    void SetVolFade(SndReal rDb) override {
        if (m_pChild) m_pChild->SetVolFade(rDb);
    }
    void SetPos(SndReal) override {}
    float GetPos() const override { return -1.0f; }
    int32_t GetDataSample(_SND_tdstToolBufferSample* pstRequest, uint32_t* pulCount, void* pvCaller) override;
    void Reset() override;

    // Applies a description: 1, or 0 when the output could not be connected again.
    int32_t SetZorvFXChainInfos(const ZORVFXCHAININFO& oInfo);
    // Applies what changed.
    int32_t UpdateZorvFXChainInfos(const ZORVFXCHAININFO& oInfo);
    void SaveOccObstPropreties() {}
    int32_t ApplyOccObstPropreties() { return 1; }
    const CEffectPath& GetPath() const { return m_oPath; }

private:
    int32_t m_lInputId = -1;
    TConverter* m_pInput = nullptr;
    CEffectPath m_oPath;
    TConverter* m_pOutput = nullptr;
    uint8_t m_bChanged = 1;
    ZORVFXCHAININFO m_oInfo;
};

int32_t Create_TEffectChain(TEffectChain** ppOut, const _SND_tdstToolFormat& stFormat);
void Destroy_TEffectChain(TEffectChain** ppChain);
