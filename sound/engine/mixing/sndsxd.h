// The mixing side's entry points: what the event runtime and the data loading call. Each reaches
// the one tool-voice manager (made on first use) and calls one of its operations; the failure
// values of the manager (voice -1, false, -1.0 and -65536.0 positions) pass through.
//
// The data side's SND_fn_ePostInitEngineConf and SND_fn_vPostDesInitEngineConf (snddatahooks.h)
// reach SND_fn_ePostInitEngineConfSxd and SND_fn_vPostDesInitEngineConfSxd below.
#pragma once

#include <cstdint>

#include "sound/engine/mixing/sndmanager.h"

// ---- Start-up and shutdown
// 1 started; 0 when the microphones or the manager refuse (a second start refuses, the first kept).
int32_t SND_fn_eInitSxd(_SND_tdstInitStruct* pstInit);
void SND_fn_vDesInitSxd();
int32_t SND_fn_eInitSoundMemoryAllocatorSxd(_tdstSoundMemoryAllocator* pstAllocator);
int32_t SND_fn_ePostInitEngineConfSxd();
void SND_fn_vPostDesInitEngineConfSxd();
void SND_fn_vInitMultiTrackSxd();
void SND_fn_vDesInitMultiTrackSxd();
void SND_fn_vSynchroSxd();
// Installs the event runtime's table of these entry points (engine start).
void SND_fn_vInstallSxdLink();

// ---- Voices of samples (kinds 1 and 9), multitracks and silences
intptr_t SND_fn_lPlaySxd(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                         const ZORVFXCHAININFO& oChain);
void SND_fn_vPauseSxd(void* hVoice);
void SND_fn_vResumeSxd(void* hVoice);
void SND_fn_vStopSxd(void* hVoice);
bool SND_fn_bTestIsPlayingSxd(void* hVoice, const CWaveMarkerParams& stMarkers);
bool SND_fn_bSetParamSxd(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosSxd(void* hVoice);
float SND_fn_fGetLengthSxd(_tduRefRes hRes);

intptr_t SND_fn_lPlayMultiTrackSxd(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                                   const ZORVFXCHAININFO& oChain);
void SND_fn_vPauseMultiTrack(void* hVoice);
void SND_fn_vResumeMultiTrack(void* hVoice);
void SND_fn_vStopMultiTrack(void* hVoice);
bool SND_fn_bTestIsPlayingMultiTrack(void* hVoice, const CWaveMarkerParams& stMarkers);
bool SND_fn_bSetParamMultiTrack(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosMultiTrack(void* hVoice);
// The first track's samples over its frequency; -1.0 without a track.
float SND_fn_fGetLengthMultiTrack(_tduRefRes hRes);

intptr_t SND_fn_lPlaySilence(_tduRefRes hRes, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                             const ZORVFXCHAININFO& oChain);
void SND_fn_vPauseSilence(void* hVoice);
void SND_fn_vResumeSilence(void* hVoice);
void SND_fn_vStopSilence(void* hVoice);
bool SND_fn_bTestIsPlayingSilence(void* hVoice, const CWaveMarkerParams& stMarkers);
bool SND_fn_bSetParamSilence(void* hVoice, _SoundParam* pstParam, const void* pstMultiLayer, const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosSilence(void* hVoice);
float SND_fn_fGetLengthSilence(_tduRefRes hRes);

// The markers a voice passed; with key -1 none are wanted: true, nothing reported.
bool SND_fn_vGetWaveMarkerOccurenceListSxd(void* hVoice, const CWaveMarkerParams& stMarkers);

// ---- Transition voices: a theme's parts played back to back on one voice
intptr_t SND_fn_lPlayTransitionExSxd(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam,
                                     int32_t lPriority, int32_t lPlayArg, void* pvCallback, const ZORVFXCHAININFO& oChain);
bool SND_fn_bSetNextTransitionSxd(void* hVoice, _tduRefRes hNext);
bool SND_fn_bSetParamTransitionSxd(void* hVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain);
float SND_fn_fGetPosTransitionSxd(void* hVoice);
void SND_fn_vStopTransitionSxd(void* hVoice);
void SND_fn_vPauseTransitionSxd(void* hVoice);
void SND_fn_vResumeTransitionSxd(void* hVoice);
bool SND_fn_vGetWaveMarkerOccurenceListTransitionSxd(void* hVoice, const CWaveMarkerParams& stMarkers);
float SND_fn_fGetLatencyTransitionSxd(void* hVoice);
void SND_fn_vSetImminentCallbackTransitionSxd(void (*pfn)(void*));
void SND_fn_vSetEffectiveCallbackTransitionSxd(void (*pfn)(void*));

// ---- Multitrack channels and tracks
void SND_fn_vInitMTTrackVolumeArraySxd(_tdstMTTrackVolume* pstVolumes);
void SND_fn_vDesInitMTTrackVolumeArraySxd(_tdstMTTrackVolume* pstVolumes);
void SND_fn_vChangeTrackVolumeSxd(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel);
void SND_fn_vStartIndexFadeSxd(SndReal rVolume, SndReal rDuration, _SND_tdeFadeType eFade, int32_t lTrack, int32_t lChannel);

// ---- Resources
void* SND_fn_hASyncLoadResBinarySxd(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused, char* pcBase);
int32_t SND_fn_eTestAsyncLoadResBinarySxd(void* hLoad);
bool SND_fn_bLoadResBinaryMultiTrack(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused, char* pcBase);
bool SND_fn_bLoadResBinarySilence(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, char* pcUnused);
void SND_fn_vUnLoadResBinarySxd(_tdstBlockResourceMem* pstMem);
uint32_t SND_fn_ulGetResourceNbChannelSxd(_tdstBlockResourceMem* pstMem);
uint32_t SND_fn_ulGetNbHWVoiceSxd(_tdstBlockResourceMem* pstMem);
bool SND_fn_bIsResourceStreamedSxd(const uint8_t* pucSampleDisk);
bool SND_fn_bIsResourceStreamedMultiTrack(const uint8_t* pucMultiTrackDisk);

// ---- Renderer settings
void SND_fn_vSetDefaultRollOffSxd(_RollOffParam* pstRollOff);
void SND_fn_vSetEffectSxd(int32_t lId);
void SND_fn_vSetMicroParamSxd(void* hMicro, _MicroParam* pstParam);
void SND_fn_vDestroyMicroSxd(void* hMicro);
