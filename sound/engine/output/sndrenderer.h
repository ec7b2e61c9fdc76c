// The audio renderer: the output end of the mixing graph and the engine's one gateway to the
// console's audio. The tool-voice manager connects its master tool (16-bit stereo at 32000 Hz)
// as the renderer's one child; the render thread pulls it 512 frames at a time through
// GetDataRenderer into two planes (all left samples, then all right ones). The renderer also
// answers the platform questions (latency 0.25 s, 32 voices, two hardware modules, speaker
// angles, occlusion support), loads and unloads the samples of hardware voices and hands out the
// hardware stream tools (sndhwstream.h).
//
// CAudioRenderer is the base with its defaults; RConsoleFamily the console family's renderer,
// RConsole this console's leaf, the only one ever made (Create_RConsoleFamily).
#pragma once

#include <cstdint>

#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/sndhandles.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/mixing/sndrendererlink.h"
#include "sound/engine/mixing/sndtool.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndparam.h"

enum _SND_tdeAudioMode : int32_t { SND_E_AUDIO_MONO = 0, SND_E_AUDIO_STEREO = 1, SND_E_AUDIO_2 = 2, SND_E_AUDIO_SURROUND = 3 };

struct _tdstSoundMemoryAllocator;
class CHWStreamToolCommon;

class CAudioRenderer {
public:
    CAudioRenderer();
    virtual ~CAudioRenderer();
    CAudioRenderer(const CAudioRenderer&) = delete;
    CAudioRenderer& operator=(const CAudioRenderer&) = delete;

    // The child's id, or -1 when one is there or its format is refused.
    virtual int32_t AddChild(CTool* pChild);
    virtual int32_t ChangeChild(CTool* pChild, int32_t lId);
    virtual int32_t RemoveChild(int32_t lId);
    virtual int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const = 0;
    virtual bool SetAudioModeHW(_SND_tdeAudioMode eMode) = 0;
    virtual bool IsAudioModeHWSupported(_SND_tdeAudioMode eMode) const = 0;
    virtual _SND_tdeAudioMode GetAudioModeForTool() const = 0;
    virtual void GetHwModuleInfo(_tdstHwModuleInfo** ppstInfo, uint32_t* pulCount) = 0;
    virtual bool IsSpeakerBusSupportedByHW() const = 0;
    virtual int32_t GetSpeakerBusAngle(_tdeSpeaker eSpeaker) const = 0;
    virtual SndReal GetLatency() const { return 0; }
    virtual SndReal GetMaxLatency() const { return GetLatency(); }
    virtual uint32_t GetMaxAudibleVoices() const = 0;
    virtual void SetMaxAudibleVoices(uint32_t) {}
    virtual void WaitForAsyncVoiceToTerminate() {}
    virtual bool IsHWUserEffectsSupported() const { return false; }
    virtual bool IsHWOccObstSupported() const { return false; }
    virtual const _tdstOcclusionPreset* GetOccObstPresets() const { return &m_stOccPreset; }
    virtual bool IsHWStreamToolSupported() const { return false; }
    virtual uint32_t GetHwModuleIdHWStreamTool() const { return 0; }
    virtual void* GetNewHWStreamTool(CTool*, _tdstBlockResourceMem*, int32_t, int32_t, const _SoundParam&,
                                     const ZORVFXCHAININFO&) {
        return nullptr;
    }
    virtual bool IsResHWStreamToolCompatible(const _tdstBlockResourceMem*, const _SoundParam*) const { return false; }
    virtual bool RemoveHWStreamTool(void*) { return false; }
    virtual bool SetParamHWStreamTool(void*, _SoundParam*, const ZORVFXCHAININFO&) { return false; }
    virtual bool UpdateResHWStreamTool(void*, _tdstBlockResourceMem*) { return false; }
    virtual void Synchro() = 0;
    virtual void SetDefaultRollOff(_RollOffParam* pstRollOff) = 0;
    virtual void SetDopplerFactor(int32_t lFactor) = 0;
    virtual void CreateMicro(_MicroParam* pstParam) = 0;
    virtual void SetMicroParam(_MicroParam* pstParam) = 0;
    virtual void DestroyMicro() = 0;
    virtual bool PostInitEngineConf() = 0;
    virtual void PostDesInitEngineConf() = 0;
    virtual void SetEffect(int32_t lId) = 0;
    virtual bool InitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator) = 0;
    virtual bool LoadResScript() = 0;
    // The disc record and the variable data behind the memory record.
    virtual bool LoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) = 0;
    virtual bool ConvertRes(const uint8_t*, _tdstBlockResourceMem*, uint32_t) { return true; }
    virtual void UnLoadRes(_tdstBlockResourceMem* pstMem, int32_t lUnused) = 0;
    virtual int32_t ASyncLoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) = 0;
    virtual int32_t TestASyncLoadResBinary(void* pvLoad) = 0;
    virtual int32_t GetChildID() const = 0;
    // Data type not 0 and 1 or 2 channels: stored, 1; else 0.
    virtual int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat);

    void GetOutputFormat(_SND_tdstToolFormat& stFormat) const { stFormat = m_stFormat; }
    _SND_tdeAudioMode GetAudioMode() const { return m_eMode; }
    CTool* GetChild() const { return m_pChild; }
    // Roll-off attenuation of the sound at a point (dB).
    float GetVolumeAttenuationFromRollOff(const _SoundParam& stParam, const _SND_tdstVectorFloat& stAt) const;

protected:
    CTool* m_pChild = nullptr;
    _SND_tdeAudioMode m_eMode = SND_E_AUDIO_STEREO;
    uint32_t m_ulNbChildren = 0;
    _SND_tdstToolFormat m_stFormat = {0, 0, 0};
    _tdstOcclusionPreset m_stOccPreset = {-1, 0.0f, 0.0f, 16000.0f};
};

class RConsoleFamily : public CAudioRenderer {
public:
    RConsoleFamily();
    ~RConsoleFamily() override;

    int32_t AddChild(CTool* pChild) override;
    int32_t RemoveChild(int32_t lId) override;
    int32_t IsInputFormatValid(const _SND_tdstToolFormat& stFormat) const override;
    bool IsAudioModeHWSupported(_SND_tdeAudioMode eMode) const override;
    _SND_tdeAudioMode GetAudioModeForTool() const override;
    void GetHwModuleInfo(_tdstHwModuleInfo** ppstInfo, uint32_t* pulCount) override;
    bool IsSpeakerBusSupportedByHW() const override { return false; }
    int32_t GetSpeakerBusAngle(_tdeSpeaker eSpeaker) const override;
    // The host's measured output latency; the console's 0.25 s while the output has no measure.
    SndReal GetLatency() const override;
    uint32_t GetMaxAudibleVoices() const override;
    const _tdstOcclusionPreset* GetOccObstPresets() const override { return &m_stOwnPreset; }
    bool IsHWStreamToolSupported() const override { return true; }
    uint32_t GetHwModuleIdHWStreamTool() const override { return 1; }
    void* GetNewHWStreamTool(CTool* pSource, _tdstBlockResourceMem* pstRes, int32_t lValue, int32_t lTrack,
                             const _SoundParam& stParam, const ZORVFXCHAININFO& oChain) override;
    bool IsResHWStreamToolCompatible(const _tdstBlockResourceMem* pstRes, const _SoundParam* pstParam) const override;
    bool RemoveHWStreamTool(void* pvTool) override;
    bool SetParamHWStreamTool(void* pvTool, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain) override;
    bool UpdateResHWStreamTool(void* pvTool, _tdstBlockResourceMem* pstRes) override;
    void Synchro() override;
    void SetDefaultRollOff(_RollOffParam*) override {}
    void SetDopplerFactor(int32_t) override {}
    void CreateMicro(_MicroParam*) override {}
    void SetMicroParam(_MicroParam* pstParam) override;
    void DestroyMicro() override {}
    bool PostInitEngineConf() override { return true; }
    void PostDesInitEngineConf() override {}
    void SetEffect(int32_t lId) override;
    bool LoadResScript() override { return true; }
    bool LoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) override;
    bool ConvertRes(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) override;
    void UnLoadRes(_tdstBlockResourceMem* pstMem, int32_t lUnused) override;
    int32_t ASyncLoadResBinary(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize) override;
    int32_t TestASyncLoadResBinary(void*) override { return 3; }
    int32_t GetChildID() const override { return 0; }
    int32_t SetOutputFormat(const _SND_tdstToolFormat& stFormat) override;
    virtual void ProcessHWStreamTool();

    // Left then right plane, `frames` each.
    void GetData(int16_t* pswOut, uint32_t ulFrames);

    // What the virtual voices call for samples on hardware voices.
    int32_t Play(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam);
    bool SetParam(int32_t lVoice, _SoundParam* pstParam);
    bool TestIsPlaying(int32_t lVoice);
    float GetPos(int32_t lVoice);
    void Stop(int32_t lVoice);
    void Pause(int32_t lVoice);
    void Resume(int32_t lVoice);
    SndReal GetResLength(const _tdstBlockResourceMem* pstRes) const;
    void GetResOutputFormat(const _tdstBlockResourceMem* pstRes, _SND_tdstToolFormat& stFormat) const;
    uint32_t GetResNbChannels(const _tdstBlockResourceMem* pstRes) const;
    bool IsResStreamed(const _tdstBlockResourceMem* pstRes) const;
    bool IsResLooping(const _tdstBlockResourceMem* pstRes) const;
    bool IsResPlayedByTools(const _tdstBlockResourceMem* pstRes) const;
    uint32_t GetHwModuleId(const _tdstBlockResourceMem* pstRes) const;
    _tdePositionFormat GetPositionFormatForRenderer() const;
    const uint32_t* GetMicroParamWords() const { return m_aulMicro; }
    // The live hardware stream tools.
    uint32_t GetNbHWStreamTools() const { return m_ulNbTools; }
    // The live tool of a stream tool handle (GetNewHWStreamTool's, sndhandles.h); null for any
    // other number, nothing reported.
    CHWStreamToolCommon* GetHWStreamTool(void* pvTool) const {
        return m_oToolHandles.Get(reinterpret_cast<intptr_t>(pvTool));
    }
    // The tool's status; 4 (stopped) for a handle that names no live tool, which is reported.
    int32_t GetHWStreamToolStatus(void* pvTool) const;

protected:
    static constexpr uint32_t kMaxTools = 32;
    uint32_t m_ulFrameBytes = 4;
    int16_t* m_pswInterleave = nullptr;  // 512 stereo frames
    uint32_t m_aulMicro[12] = {};
    _tdstOcclusionPreset m_stOwnPreset = {-1, 0.0f, 0.0f, 16000.0f};
    _tdstHwModuleInfo m_astModules[2] = {};
    CHWStreamToolCommon* m_apoTools[kMaxTools] = {};
    SndHandleTable<CHWStreamToolCommon, SND_C_HANDLE_HW_STREAM, 6> m_oToolHandles;
    uint32_t m_ulNbTools = 0;
    uint32_t m_ulAsyncLoads = 0;
};

class RConsole : public RConsoleFamily {
public:
    RConsole();
    ~RConsole() override;
    bool SetAudioModeHW(_SND_tdeAudioMode eMode) override;
    bool IsHWOccObstSupported() const override { return true; }
    bool InitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator) override;
};

// Only for {1, 2, 32000} and while no renderer exists: 0 with the renderer (the output started),
// else -1 and none.
int32_t Create_RConsoleFamily(CAudioRenderer** ppOut, const _SND_tdstToolFormat& stFormat, _SND_tdstInitStruct* pstInit);
void Destroy_RConsoleFamily(CAudioRenderer** ppRenderer);
RConsoleFamily* SND_fn_pGetRenderer();
// The render thread's pull: under the tool lock the mix, the hardware stream tools, the
// callbacks the tools queued. Zeros without a renderer.
void GetDataRenderer(int16_t* pswOut, uint32_t ulFrames);
// Material -1: the renderer's preset; null without a renderer.
const _tdstOcclusionPreset* SND_fn_pstGetRendererOccObstPresets();
