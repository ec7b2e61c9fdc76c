// The sound engine's configuration: the active sound project's settings that the runtime and the
// mixing side read while they play, and the facts of the platform.
//
// The store is a set of globals. SND_fn_eInitEngineConf (engine start) sets it up with every value
// cleared; the project's activation fills it through the setters; SND_fn_vDesInitEngineConf
// (engine shutdown) frees its lists (sndconflists.h) and marks it not set up.
// - Guarded values: their setters do nothing while the store is not set up, and each value keeps a
//   set flag; its getter answers 0 unless the store is set up and the value was set. The streaming
//   prefetch length answers only once the number of streams has been set.
// - Default fades and the binary-mode flag are plain values, always stored, never cleared: they
//   survive shutdown and the next project overwrites them.
// Setters run under the engine API lock that the project's activation holds; the getters are read
// by code that holds the API lock or the tool-graph lock. SND_fn_bIsProjectLocalised takes the API
// lock itself.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"
#include "sound/engine/data/sndvolume.h"

// Platform numbers; this console is 7.
typedef int32_t _tdePlatform;
constexpr _tdePlatform SND_E_PLATFORM_CURRENT = 7;

_tdePlatform SND_fn_eGetCurrentPlatform();
// The memory alignment of a platform's sound data: 64 for 1, 32 for 3 and 7, 0 for the others
// (0: the caller uses 4).
uint32_t SND_fn_ulGetPlatformMemoryAlignment(_tdePlatform ePlatform);

// Life cycle. → 1; clears the values and their set flags unless the store is already set up.
int32_t SND_fn_eInitEngineConf();
void SND_fn_vDesInitEngineConf();
bool SND_fn_bIsEngineConfInitialised();

// Guarded setters.
void SND_fn_vSetStreamingPrefetchBufferLength(SndReal rSeconds);
void SND_fn_vSetNumberOfStreams(uint32_t ulStreams);
void SND_fn_vEnableReverb(int32_t lEnabled);
void SND_fn_vSetMaxNbHWStreams(uint32_t ulStreams);
void SND_fn_vSetProjectLocalised(int32_t lLocalised);
// Stored only: nothing here reads them (other consoles' settings, and the obstruction
// low-frequency ratio).
void SND_fn_vSetObstructionLFRatio(float fRatio);
void SND_fn_vSetNumberOfIOPVoices(uint32_t ulVoices);
void SND_fn_vSetMaxIOPMemory(uint32_t ulBytes);
void SND_fn_vSetNbPacketsHWStreamsXB(uint32_t ulPackets);
void SND_fn_vSetStereoFrontVolume(int32_t lVolume);
void SND_fn_vSetStereoRearVolume(int32_t lVolume);
void SND_fn_vSetPSPMaxNbAtrac3Voices(uint32_t ulVoices);
void SND_fn_vSetPSPMaxNbAtrac3PlusVoices(uint32_t ulVoices);

// Guarded getters (0 unless set up and set).
uint32_t SND_fn_ulGetNumberOfStreams();
// 0 unless the number of streams has been set too.
SndReal SND_fn_rGetStreamingPrefetchBufferLength();
int32_t SND_fn_bIsReverbEnabled();
uint32_t SND_fn_ulGetMaxNbHWStreams();
// Takes the engine API lock.
int32_t SND_fn_bIsProjectLocalised();

// Event names kept in binary mode: a plain flag.
void SND_fn_vSupportEventNameInBinaryMode(int32_t lSupported);
int32_t SND_fn_bIsEventNameInBinaryModeEnabled();
// The remote editing link is never enabled here: 0.
int32_t SND_PrivateIsZorvRemoteEnabled();

// Default fades: durations in engine-real seconds, fade curves (sndvolume.h). The indexed fades
// serve the music themes, the event fades the play, stop-and-go and volume-change requests.
void SND_fn_vSetDefaultIndexedFadeInDur(SndReal rSeconds);
void SND_fn_vSetDefaultTypeOfIndFadeIn(_SND_tdeFadeType eCurve);
void SND_fn_vSetDefaultIndexedFadeOutDur(SndReal rSeconds);
void SND_fn_vSetDefaultTypeOfIndFadeOut(_SND_tdeFadeType eCurve);
void SND_fn_vSetDefaultFadeOutDur(SndReal rSeconds);       // stored only
void SND_fn_vSetDefaultTypeOfFadeOut(_SND_tdeFadeType eCurve);  // stored only
void SND_fn_vSetDefaultEventFadeInDur(SndReal rSeconds);
void SND_fn_vSetDefaultTypeOfEvtFadeIn(_SND_tdeFadeType eCurve);
void SND_fn_vSetDefaultEventFadeOutDur(SndReal rSeconds);
void SND_fn_vSetDefaultTypeOfEvtFadeOut(_SND_tdeFadeType eCurve);
void SND_fn_vSetDefaultEventFadeChangeVolumeDur(SndReal rSeconds);
void SND_fn_vSetDefaultTypeOfEvtFadeChangeVolume(_SND_tdeFadeType eCurve);

SndReal SND_fn_rGetDefaultIndexedFadeInDur();
_SND_tdeFadeType SND_fn_eGetDefaultIndexedFadeInType();
SndReal SND_fn_rGetDefaultIndexedFadeOutDur();
_SND_tdeFadeType SND_fn_eGetDefaultIndexedFadeOutType();
SndReal SND_fn_rGetDefaultEventFadeInDur();
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeInType();
SndReal SND_fn_rGetDefaultEventFadeOutDur();
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeOutType();
SndReal SND_fn_rGetDefaultEventFadeChangeVolumeDur();
_SND_tdeFadeType SND_fn_eGetDefaultEventFadeChangeVolumeType();

// The project's sound memory allocator block (kind, then two blocks of offset and size), passed
// through to the mixing side unread.
struct _tdstSoundMemoryAllocator;
// Hands the block to the mixing side and returns its answer (nonzero on success); 0 while the
// mixing side has installed no allocator (it is not started).
int32_t SND_fn_eInitSoundMemoryAllocator(_tdstSoundMemoryAllocator* pstAllocator);
// The mixing side's SND_fn_eInitSoundMemoryAllocatorSxd, installed when it starts; null removes it.
typedef int32_t (*SND_tdfnInitSoundMemoryAllocator)(_tdstSoundMemoryAllocator* pstAllocator);
void SND_fn_vSetSoundMemoryAllocatorHook(SND_tdfnInitSoundMemoryAllocator pfnInit);
