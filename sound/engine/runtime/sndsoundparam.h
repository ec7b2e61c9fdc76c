// The parameters of a playing request, built in two stages each frame: the object stage asks the
// game (through the request's object type) where the object is and what it hears; the event stage
// adds volume lines and changes, roll-off, pitch and detune, the extra coefficients, switch and
// multilayer values and occlusion. Also the event accessors used when a request is made.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbinevent.h"
#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/runtime/sndparam.h"

struct ASSOCIATION_DESCRIPTION_;

// Words of a loaded event that plays (types 1, 5, 6, 7, 9, 11, 12).
enum : uint32_t {
    SND_C_EVTW_PLAY_DETUNE = 3,     // play: detune range (real)
    SND_C_EVTW_PLAY_PITCH = 4,      // play: pitch (real)
    SND_C_EVTW_PLAY_FADE_DUR = 5,   // play: fade-in duration and curve
    SND_C_EVTW_PLAY_FADE_TYPE = 6,
    SND_C_EVTW_PLAY_ROLLOFF = 7,    // play: four floats
    SND_C_EVTW_EXTRA_COEF = 3,      // 5, 6, 7: A then B; 9: pitch, volume and pan pairs
    SND_C_EVTW_EXTRA_DETUNE = 5,    // 5, 6, 7
    SND_C_EVTW_EXTRA_ROLLOFF = 6,   // four floats
    SND_C_EVTW_EXTRA_FADE_DUR = 10,
    SND_C_EVTW_EXTRA_FADE_TYPE = 11,
    SND_C_EVTW_STOPGO_FADE_DUR = 4,
    SND_C_EVTW_STOPGO_FADE_TYPE = 5,
    SND_C_EVTW_DYNAMIC = 13,
    SND_C_EVTW_SWITCH_FLAG = 14,
    SND_C_EVTW_CHANNEL_VOICE = 15,
    SND_C_EVTW_DOPPLER = 16,
    SND_C_EVTW_POSITIONAL = 18,
    SND_C_EVTW_ML_PARAM_MASK = 21,
    SND_C_EVTW_ML_FLAG_MASK = 22,
    SND_C_EVTW_SWITCH_FIRST_MASK = 23,
    SND_C_EVTW_SWITCH_FRAME_MASK = 24,
};

// No object.
#define SND_C_NO_OBJECT (reinterpret_cast<void*>(static_cast<intptr_t>(-1)))

struct _MultiLayerParam {
    float afParam[32];
    uint32_t ulActivationFlags;
};
// Rebuilt before each multilayer use.
extern _MultiLayerParam gs_stMLParam;

// Object stage: nothing when not dynamic. A type never registered is left to the caller.
void GetObjectParam(int32_t lChannel, void* pObject, void* pObjectType, _SoundParam* pstParam, int32_t bDynamic);
void GetDynamicRollOff(void* pObject, void* pObjectType, _SoundParam* pstParam);
void GetEventStaticRolloffParams(const _SND_tdstBlockEvent* pstEvent, _RollOffParam* pstOut);
void GetStaticRolloff(const _SND_tdstBlockEvent* pstEvent, _SoundParam* pstParam);
// Event stage, on the request's own event.
void GetEventParam(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam, int32_t bDynamic);
void GetSwitchParam(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);
void GetMultiLayerParam(void* pObject, void* pObjectType, const _SND_tdstBlockEvent* pstEvent);
int32_t fn_bIsUsedParam(int32_t lIndex, uint32_t ulMask);
void fn_vSetMultiLayerFlag(int32_t lIndex, uint32_t* pulFlags, int32_t bOn);
void fn_vComputeRelToAbsCoord(const _SND_tdstVectorFloat* pstOrigin, const _SND_tdstVectorFloat* pstRelative,
                              const _SND_tdstVectorFloat* pstI, const _SND_tdstVectorFloat* pstJ,
                              const _SND_tdstVectorFloat* pstK, _SND_tdstVectorFloat* pstOut);

// Both stages for a request on the object itself, as the per-frame update runs them: false, with
// error 8, for a type the engine never gave or an event that is not loaded (nothing is written).
bool SND_fn_bComputeSoundParam(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);

// Creation accessors.
SndReal GetDeTune(const _SND_tdstBlockEvent* pstEvent);
uint32_t GetResHi(const _SND_tdstBlockEvent* pstEvent);  // the resource word, 0 for none
SndReal GetFadeDuration(const _SND_tdstBlockEvent* pstEvent);
int32_t GetTypeOfFade(const _SND_tdstBlockEvent* pstEvent);
int32_t GetCanahVoice(void* pObject, void* pObjectType, const _SND_tdstBlockEvent* pstEvent);
bool GetCanalVoiceRecursive(void* pObject, void* pObjectType, ASSOCIATION_DESCRIPTION_* pAsso, int32_t& lChannel);
