// The public parameters of one playing request, rebuilt every frame and handed down to the
// players and the mixing side, and the roll-off records they carry.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndtypes.h"

// A roll-off: distances in world units. -1.0 switches a distance off; -2.0 (private form, before
// conversion) stands for the engine default.
struct _RollOffParam {
    float fDistSatur;          // closer: full level
    float fDistBackGround;     // farther: heard as at this distance
    float fDistTransitLinear;  // from here the level falls linearly
    float fDistInaudible;      // from here: -96 dB
};
struct _SND_tdstRollOffParam {
    float fDistSatur;
    float fDistBackGround;
    float fDistTransitLinear;
    float fDistInaudible;
};
constexpr float SND_C_ROLLOFF_OFF = -1.0f;
constexpr float SND_C_ROLLOFF_DEFAULT = -2.0f;

// Flags of a request's parameters.
constexpr uint32_t SND_C_PARAM_FLAG_NO_POSITION = 1;  // also: no software occlusion (sndoccobst.h)
constexpr uint32_t SND_C_PARAM_FLAG_NO_DOPPLER = 2;
constexpr uint32_t SND_C_PARAM_FLAG_OWN_ROLLOFF = 4;

constexpr uint32_t SND_C_NB_SWITCH_VALUES = 32;
constexpr uint32_t SND_C_NB_TRACK_ENTRIES = 16;

struct _SND_tdstMultitrack3DPos {
    uint32_t ulCount;
    struct {
        _SND_tdstVectorFloat stPosition;
        uint32_t ulTrackId;
    } a_stTracks[SND_C_NB_TRACK_ENTRIES];
};

struct _SoundParam {
    SndReal rPitch;   // ratio, 1.0 unchanged
    SndReal rVolume;  // dB, never below -96
    uint8_t ucPan;    // 0 left, 64 centre, 128 right
    _SND_tdstVectorFloat stPosition;
    _SND_tdstVectorFloat stSpeed;
    uint32_t ulFlags;
    int32_t lNbMicros;
    _SND_tdstOccObstParam stOccObst;
    struct {
        void* hMicro;
        int32_t bLinked;
    } stMicroLink;
    _RollOffParam stRollOff;
    int32_t bSwitchValuesRead;
    int32_t alSwitchValue[SND_C_NB_SWITCH_VALUES];  // 31: the theme's starting part
    _SND_tdstMultitrack3DPos stMultitrack3DPos;
    struct {
        uint32_t ulCount;
        struct {
            _SND_tdstOccObstParam stOccObst;
            uint32_t ulTrackId;
        } a_stTracks[SND_C_NB_TRACK_ENTRIES];
    } stTrackOccObst;
    struct {
        uint32_t ulCount;
        struct {
            uint32_t ulTrackId;
            _RollOffParam stRollOff;
        } a_stTracks[SND_C_NB_TRACK_ENTRIES];
    } stTrackRollOff;
    void* pObject;
    void* pObjectType;
    int32_t lRequestId;
    uint32_t ulEventId;
};
