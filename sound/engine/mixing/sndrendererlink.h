// What the tool-voice manager calls of the audio renderer. The renderer lives in the output
// library, which links above this one, so the output fills this table when the engine starts
// (SND_fn_vInstallEngineLinks, sound/engine/output/sndenginelinks.h). Without the table the
// renderer cannot be made and every resource question answers as for an unknown resource.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"
#include "sound/engine/mixing/sndeffects.h"
#include "sound/engine/mixing/sndtool.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/runtime/sndparam.h"

class CAudioRenderer;
struct _tdstBlockResourceMem;
struct _tdstSoundMemoryAllocator;

// A hardware module: how many voices it plays.
struct _tdstHwModuleInfo {
    uint32_t ulMaxVoices;
};

struct SND_tdstRendererLink {
    // The one renderer: 0 made, -1 refused; destroying clears the pointer.
    int32_t (*pfnCreate)(CAudioRenderer** ppOut, const _SND_tdstToolFormat& stFormat, _SND_tdstInitStruct* pstInit);
    void (*pfnDestroy)(CAudioRenderer** ppRenderer);
    // The master tool: its child id, -1 refused; removal 1 done.
    int32_t (*pfnAddChild)(CAudioRenderer* pRenderer, CTool* pChild);
    int32_t (*pfnRemoveChild)(CAudioRenderer* pRenderer, int32_t lId);
    void (*pfnGetOutputFormat)(CAudioRenderer* pRenderer, _SND_tdstToolFormat& stFormat);
    int32_t (*pfnGetAudioModeForTool)(CAudioRenderer* pRenderer);
    uint32_t (*pfnGetMaxAudibleVoices)(CAudioRenderer* pRenderer);
    bool (*pfnIsHWUserEffectsSupported)(CAudioRenderer* pRenderer);
    bool (*pfnIsHWOccObstSupported)(CAudioRenderer* pRenderer);
    // Hardware stream tools: a tool fed by a path's output; null refused.
    void* (*pfnGetNewHWStreamTool)(CAudioRenderer* pRenderer, CTool* pSource, _tdstBlockResourceMem* pstRes,
                                   int32_t lPriority, int32_t lOutput, const _SoundParam& stParam,
                                   const ZORVFXCHAININFO& oChain);
    bool (*pfnRemoveHWStreamTool)(CAudioRenderer* pRenderer, void* pvTool);
    bool (*pfnSetParamHWStreamTool)(CAudioRenderer* pRenderer, void* pvTool, _SoundParam* pstParam,
                                    const ZORVFXCHAININFO& oChain);
    // 0 prepared, 2 playing, 3 ending, 4 stopped.
    int32_t (*pfnGetHWStreamToolStatus)(void* pvTool);
    // What the tool pulls now is heard that much later (16.16 seconds); -1 without a measure.
    SndReal (*pfnGetHWStreamToolLatency)(void* pvTool);
    uint32_t (*pfnGetHwModuleIdHWStreamTool)(CAudioRenderer* pRenderer);
    bool (*pfnIsResHWStreamToolCompatible)(CAudioRenderer* pRenderer, const _tdstBlockResourceMem* pstRes,
                                           const _SoundParam* pstParam);
    void (*pfnSynchro)(CAudioRenderer* pRenderer);
    void (*pfnSetDefaultRollOff)(CAudioRenderer* pRenderer, _RollOffParam* pstRollOff);
    void (*pfnSetMicroParam)(CAudioRenderer* pRenderer, _MicroParam* pstParam);
    void (*pfnDestroyMicro)(CAudioRenderer* pRenderer);
    void (*pfnSetEffect)(CAudioRenderer* pRenderer, int32_t lId);
    void (*pfnGetHwModuleInfo)(CAudioRenderer* pRenderer, _tdstHwModuleInfo** ppstInfo, uint32_t* pulCount);
    bool (*pfnPostInitEngineConf)(CAudioRenderer* pRenderer);
    void (*pfnPostDesInitEngineConf)(CAudioRenderer* pRenderer);
    bool (*pfnInitSoundMemoryAllocator)(CAudioRenderer* pRenderer, _tdstSoundMemoryAllocator* pstAllocator);
    SndReal (*pfnGetLatency)(CAudioRenderer* pRenderer);
    // Samples on hardware voices: a voice number, -1 none.
    int32_t (*pfnPlay)(CAudioRenderer* pRenderer, _tdstBlockResourceMem* pstRes, _SoundParam* pstParam);
    void (*pfnStop)(CAudioRenderer* pRenderer, int32_t lVoice);
    void (*pfnPause)(CAudioRenderer* pRenderer, int32_t lVoice);
    void (*pfnResume)(CAudioRenderer* pRenderer, int32_t lVoice);
    bool (*pfnSetParam)(CAudioRenderer* pRenderer, int32_t lVoice, _SoundParam* pstParam);
    float (*pfnGetPos)(CAudioRenderer* pRenderer, int32_t lVoice);
    bool (*pfnTestIsPlaying)(CAudioRenderer* pRenderer, int32_t lVoice);
    // A sample record's answers (no renderer needed).
    bool (*pfnIsResPlayedByTools)(const _tdstBlockResourceMem* pstRes);
    bool (*pfnIsResLooping)(const _tdstBlockResourceMem* pstRes);
    bool (*pfnIsResStreamedDisk)(const uint8_t* pucDisk);
    SndReal (*pfnGetResLength)(const _tdstBlockResourceMem* pstRes);
    void (*pfnGetResOutputFormat)(const _tdstBlockResourceMem* pstRes, _SND_tdstToolFormat& stFormat);
    uint32_t (*pfnGetResNbChannels)(const _tdstBlockResourceMem* pstRes);
    uint32_t (*pfnGetHwModuleId)(const _tdstBlockResourceMem* pstRes);
    // Hardware voices for that many channels.
    uint32_t (*pfnGetNbHWVoice)(uint32_t ulChannels);
    // Sample loading: a load handle (-1 refused), its test (3 loaded), the release.
    int32_t (*pfnASyncLoadResBinary)(CAudioRenderer* pRenderer, const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem,
                                     uint32_t ulExtraSize);
    int32_t (*pfnTestASyncLoadResBinary)(CAudioRenderer* pRenderer, void* pvLoad);
    void (*pfnUnLoadRes)(CAudioRenderer* pRenderer, _tdstBlockResourceMem* pstMem, int32_t lFreeData);
    // Loudspeaker buses: whether the hardware places them, and the angle (_SND_tdeAngle) of a
    // loudspeaker when it does not.
    bool (*pfnIsSpeakerBusSupportedByHW)(CAudioRenderer* pRenderer);
    int32_t (*pfnGetSpeakerBusAngle)(CAudioRenderer* pRenderer, _tdeSpeaker eSpeaker);
    // A hardware stream tool told that its voice plays another resource (a theme's next part).
    bool (*pfnUpdateResHWStreamTool)(CAudioRenderer* pRenderer, void* pvTool, _tdstBlockResourceMem* pstRes);
};

// Copies the table; null removes it.
void SND_fn_vSetRendererLink(const SND_tdstRendererLink* pstLink);
// The table (all null until the output installs it).
const SND_tdstRendererLink& SND_Renderer();
