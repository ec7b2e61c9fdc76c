// The resource player: 256 voice slots through which every resource a request plays goes to the
// player of its kind (samples, multitracks and silences to the mixing side), the resource's own
// volume added at every play and update, and the start and stop of the players and the mixing
// side.
//
// A voice handle names its slot from the play until the slot is released, and nothing after
// (sndhandles.h): a released slot's handle, or any other number, answers as a free slot, changes
// nothing and is reported (category 8). SND_C_NO_VOICE_SND is the failure value of every play.
// Sequences, switches, randoms and multilayers play through the container players
// (sndcontainer.h), themes through the theme manager (sndthemechannel.h): a theme request's
// player handle is its CTheme, the parts play on the channel's transition voice.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/runtime/sndparam.h"
#include "sound/engine/runtime/sndsxdlink.h"

struct _MultiLayerParam;
struct _tdstBlockResourceMem;

constexpr intptr_t SND_C_NO_VOICE_SND = -1;
constexpr uint32_t SND_C_NB_VOICES_SND = 256;
constexpr uint32_t SND_C_VOICE_SND_SIGNATURE = 0x04902385;

struct SND_tdstVoiceSnd {
    int32_t bFree;
    int32_t bPlaying;     // cleared when an unload stopped the player while the slot stays in use
    int32_t bReserving;
    int32_t bTransition;
    uint32_t ulSignature;
    intptr_t hPlayer;     // the kind player's handle, -1 until associated
    _tduRefRes tdResource;
    int32_t bPaused;
    uint32_t hHandle;     // the slot's voice handle from reservation until release, 0 otherwise
};

// The slot table (tests read it).
SND_tdstVoiceSnd* SND_fn_pGetVoiceSlotsSnd();
// The slot of a live voice handle; null for any other number, nothing reported.
SND_tdstVoiceSnd* SND_fn_pGetVoiceSlotSnd(intptr_t hVoice);

// Kinds 1 to 8.
bool SND_fn_bIsValidResTypeSnd(uint32_t ulKind);

intptr_t SND_fn_lPlaySnd(_tduRefRes hRes, int32_t lChannel, _SoundParam* pstParam, int32_t lPriority, int32_t lPlayArg,
                         const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
// False when the voice has ended (its slot is then released).
bool SND_fn_bSetParamSnd(intptr_t hVoice, _SoundParam* pstParam, const _MultiLayerParam* pstML, const ZORVFXCHAININFO& oChain);
bool SND_fn_bTestIsPlayingSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers);
bool SND_fn_vGetWaveMarkerOccurenceListSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers);
void SND_fn_vStopSnd(intptr_t hVoice);
void SND_fn_vPauseSnd(intptr_t hVoice);
void SND_fn_vResumeSnd(intptr_t hVoice);
// Seconds; -1.0 when not available.
float SND_fn_fGetPosSnd(intptr_t hVoice);
float SND_fn_fGetLengthSnd(_tduRefRes hRes);

// 1 or 2 for a sample, multitrack or kind-9 resource of that many channels; 3 otherwise.
int32_t SND_fn_tdeGetResourceMaxNbChannel(const _tdstBlockResourceMem* pstRes);
bool SND_fn_bIsResourceLoadedSnd(const _tdstBlockResourceMem* pstRes);

// Stops every ordinary voice that plays the resource (the slot stays in use until its owner's
// next update), with a warning for each.
void SND_fn_vStopBeforeUnLoadResRuntime(_tdstBlockResourceMem* pstRes);

void SND_fn_vSetEffectSnd(int32_t lId);
int32_t SND_fn_lGetCurrentEffectSnd();
void SND_fn_vResetEffectRuntime();
void SND_fn_vSynchroSnd();
void SND_fn_vSetDefaultRollOffSnd(_RollOffParam* pstRollOff);
// A track's volume, or a fade of it, in the multitrack voices of a channel.
void SND_fn_vChangeTrackVolumeSnd(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, uint32_t ulChannel);
void SND_fn_vStartIndexFadeSnd(SndReal rVolume, SndReal rDuration, int32_t eFadeType, int32_t lTrack, uint32_t ulChannel);

// Transition voices (theme parts back to back): a slot of its own that an unload never stops.
// The first part must be a sample, multitrack or silence; the user pointer reaches the imminent
// and effective transition callbacks.
intptr_t SND_fn_lPlayTransitionSnd(_tduRefRes hTheme, _tduRefRes hFirst, _tduRefRes hNext, _SoundParam* pstParam,
                                   int32_t lPriority, int32_t lPlayArg, void* pvUser, const ZORVFXCHAININFO& oChain);
// The part after the current one; from then on the slot's resource is that part.
bool SND_fn_bSetNextTransitionSnd(intptr_t hVoice, _tduRefRes hNext);
bool SND_fn_bSetParamTransitionSnd(intptr_t hVoice, _SoundParam* pstParam, const ZORVFXCHAININFO& oChain);
void SND_fn_vStopTransitionSnd(intptr_t hVoice);
void SND_fn_vPauseTransitionSnd(intptr_t hVoice);
void SND_fn_vResumeTransitionSnd(intptr_t hVoice);
float SND_fn_fGetPosTransitionSnd(intptr_t hVoice);
// What the voice pulls now is heard that much later (seconds); 0.0 without a voice.
float SND_fn_fGetLatencyTransitionSnd(intptr_t hVoice);
bool SND_fn_bGetWaveMarkerOccurenceListTransitionSnd(intptr_t hVoice, const CWaveMarkerParams& stMarkers);
void SND_fn_vSetImminentCallbackTransitionSnd(void (*pfn)(void*));
void SND_fn_vSetEffectiveCallbackTransitionSnd(void (*pfn)(void*));

// Start-up (every slot free, the mixing side started, the default roll-off handed to it) → the
// mixing side's answer; shutdown stops the mixing side when it started.
int32_t SND_fn_eInitSnd(_SND_tdstInitStruct* pstInit);
void SND_fn_vDesInitSnd();
