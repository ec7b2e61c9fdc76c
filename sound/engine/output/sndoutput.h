// The audio output: the start and stop of the console's audio, the render thread that moves the
// software mix into two looping stream voices, the audio-frame counter, the reverb of auxiliary
// bus A, the remote speakers' feed, and the two arrays of hardware voices (32 sample voices for
// samples in memory, 32 for the hardware stream tools) with the sample operations the renderer
// forwards to.
//
// The render thread refills the stream rings and then waits for the next video retrace (headless,
// the virtual clock's retrace, so runs repeat exactly). A refill takes the engine API lock (never
// blocking on it: a busy lock skips the pass) and pulls each 512-frame block under the tool lock,
// always in that order. The thread stops by a flag, a wake-up of its retrace wait and a join; it
// never waits for the API lock, so the join may happen under it. Played ring pieces are cleared by
// the mixer, so a late refill is heard as silence. The voice-loss callbacks only set atomics.
#pragma once

#include <cstdint>

#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndresource.h"
#include "sound/engine/output/sndnvoice.h"
#include "sound/engine/runtime/sndparam.h"

constexpr uint32_t SND_C_NB_HW_VOICES = 32;
constexpr uint32_t SND_C_STREAM_RING = 6144;      // bytes per side
constexpr uint32_t SND_C_STREAM_PIECE = 1024;     // bytes per side and block
constexpr uint32_t SND_C_OUTPUT_BLOCK = 512;      // frames
constexpr uint32_t SND_C_HW_TOOL_RING = 16384;    // bytes
constexpr uint32_t SND_C_SPEAKER_SAMPLES = 40;
constexpr int64_t SND_C_SPEAKER_PERIOD_NS = 6666667;

// Start-up: console sound mode, mixer, callbacks, stream voices, render thread, speaker alarm;
// → 1. Shutdown in the order of the console: thread, alarm, mixer, voices.
int32_t SND_fn_eInitSample(_SND_tdstInitStruct* pstInit);
void SND_fn_vDesInitSample();
bool SND_fn_bIsSampleInit();

// The sample voices: a handle of the voice's play (its index 0-31 and a serial, sndhandles.h) or
// -1. The handle of an earlier play of the same voice names nothing: it is reported (category 8)
// and answers as a voice that is not valid.
int32_t SND_fn_lPlaySample(_tdstBlockResourceMem* pstRes, _SoundParam* pstParam, _tdePositionFormat eFormat, int32_t lUnused);
bool SND_fn_bSetParamSample(int32_t lVoice, _SoundParam* pstParam, _tdePositionFormat eFormat);
bool SND_fn_bTestIsPlayingSample(int32_t lVoice);
void SND_fn_vStopSample(int32_t lVoice);
void SND_fn_vPauseSample(int32_t lVoice);
void SND_fn_vResumeSample(int32_t lVoice);
float SND_fn_fGetPosSample(int32_t lVoice);
int32_t SND_fn_lGetNbVoiceWishedSample();
void SND_fn_vSynchroSample();
bool SND_IsOutputStereo();
uint32_t SND_GetAudioFrameCount();
NVoice* SND_GetSampleVoice(int32_t lVoice);
NVoice* SND_GetNextAvailableHWToolVoice();
NVoice* SND_GetHWToolVoice(uint32_t ulIndex);
// Rings of the hardware-tool voices, for the configured number of hardware streams (at most 32).
void InitHWStreamToolBuffer();
// Reverb preset of the configuration (0 while running: off).
void SND_fn_vSetEffectSample(int32_t lId);
bool SND_fn_bIsReverbRunning();
float SND_fn_fGetReverbTime();

// Loading of samples that play on hardware voices.
bool SND_fn_bLoadResScriptSample();
bool SND_fn_bLoadResBinarySample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize);
void SND_fn_vUnLoadResSample(_tdstBlockResourceMem* pstMem);
// The physical byte address of the sample's sound data in sample memory, copied there at the
// first need; 0 (with a message) when the data are missing, shorter than the channels need or
// there is no room.
uint32_t SND_fn_ulGetSampleDataPhysical(_tdstBlockResourceMem* pstRes);
// The nibble address a non-looping sample voice gives as its loop (the zero-loop buffer + 2).
uint32_t SND_fn_ulGetZeroLoopNibble();

// The mixer's callbacks.
void SND_fn_cbVoiceDestroyed(void* pvLost);
void SND_fn_cbHWToolVoiceDestroyed(void* pvLost);

// ---- Parts of the output run by hand (tests, the tools) ------------------------------------
// One refill pass as the render thread runs it (API lock taken).
void fn_v_updateStreamBuffer();
// One pass of the remote speakers' feed, as the alarm runs it.
void UpdateSpeaker();
// Where the speakers' feed reads and sends (default: the mixer's remote outputs and the remote
// library); null goes back to them.
struct SND_tdstSpeakerPorts {
    bool (*pfnReady)();
    bool (*pfnConnected)(int32_t lRemote);
    int32_t (*pfnGetSamples)(int32_t lRemote, int16_t* pswOut, int32_t lCount);
    bool (*pfnSpeakerOn)(int32_t lRemote);
    void (*pfnSend)(int32_t lRemote, const uint8_t* pucData, int32_t lBytes);
    int32_t (*pfnAdvance)(int32_t lCount);
};
void SND_fn_vHostSetSpeakerPorts(const SND_tdstSpeakerPorts* pstPorts);
// The write position's offset in the rings, and the stream voices.
uint32_t SND_fn_ulGetStreamWriteOffset();
NVoice* SND_GetStreamVoice(int iSide);
// The refills' block count since start-up.
uint64_t SND_fn_ullGetRefillBlocks();
// The host's measured output latency (16.16 seconds): what the renderer pulls now is heard after
// the frames queued in the rings ahead of the left stream voice and what the host has mixed but
// not let out yet. -1 while the output has no measure (not started, not refilled yet, or its
// voice lost).
SndReal SND_fn_rGetOutputLatency();
// The same for a ring of its own: ulQueuedFrames at ulRate frames a second, then the host's delay.
SndReal SND_fn_rGetRingLatency(uint32_t ulQueuedFrames, uint32_t ulRate);
// Host: whether the render thread runs; the alarm and thread can be left out (tests that drive
// refills and speakers by hand).
bool SND_fn_bIsRenderThreadRunning();
void SND_fn_vHostSetOutputThreads(bool bThreads);
