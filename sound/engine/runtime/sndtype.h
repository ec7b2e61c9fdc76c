// Sound object types: the game's callbacks for the objects of one type, its volume line and the
// runtime state kept per type, in a map ordered by handle. The default type (handle 0) is
// registered at engine start; the game registers its own after it.
#pragma once

#include <cstdint>
#include <map>

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/data/sndtypes.h"
#include "sound/engine/runtime/sndparam.h"

// The game's object callbacks, 13 slots in this order.
struct _SND_tdstAllRetSoundObject {
    void (*pfnRetPos)(void* pObject, _SND_tdstVectorFloat* pstOut);
    void (*pfnRetMultitrack3DPos)(void* pObject, _SND_tdstMultitrack3DPos* pstOut);
    void (*pfnRetSpeed)(void* pObject, _SND_tdstVectorFloat* pstOut);
    void (*pfnRetExtraCoef)(void* pObject, SNDObjectHandle oEvent, float* pfPitch, float* pfPan, float* pfVolume);
    int32_t (*pfnRetSwitch)(void* pObject, int32_t lParameter);
    float (*pfnRetMultiLayerParameter)(void* pObject, int32_t lParameter);
    int32_t (*pfnRetMultiLayerActivationFlag)(void* pObject, int32_t lFlag);
    int32_t (*pfnRetOccObst)(void* pObject, _SND_tdstOccObstParam* pstOut);
    int32_t (*pfnRetTrackOccObst)(void* pObject, void* pstTrackOccObst);  // _SoundParam::stTrackOccObst
    int32_t (*pfnRetMicroLink)(void* pObject, void* hMicro);
    void (*pfnRetVectorI)(void* pObject, _SND_tdstVectorFloat* pstOut);
    void (*pfnRetVectorJ)(void* pObject, _SND_tdstVectorFloat* pstOut);
    void (*pfnRetVectorK)(void* pObject, _SND_tdstVectorFloat* pstOut);
};

// Sub-emitters of an object (channels).
struct _SND_tdstAllRetSoundChannel {
    void (*pfnRetChannelPos)(void* pObject, int32_t lChannel, _SND_tdstVectorFloat* pstOut);
    void (*pfnRetChannelSpeed)(void* pObject, int32_t lChannel, _SND_tdstVectorFloat* pstOut);
    int32_t (*pfnIsChannelActive)(void* pObject, int32_t lChannel);  // null: always active
    int32_t bChannelAbsolute;  // 0: relative to the object's axes I, J, K
};

// What a per-track roll-off callback fills.
struct SND_tdstTrackRollOffs {
    uint32_t ulCount;
    struct {
        _SND_tdstRollOffParam stRollOff;
        uint32_t ulTrackId;
    } a_stTracks[SND_C_NB_TRACK_ENTRIES];
};

// A volume change in progress: start and target volume, state, timer, duration, offset, curve.
struct SND_tdstVolumeChange {
    SndReal rStart;
    SndReal rTarget;
    int32_t lState;
    SND_tdhTimer hTimer;  // SND_C_INVALID_TIMER: none
    SndReal rDuration;
    SndReal rTimeOffset;
    int32_t eFadeType;
};

// Per-object volume records of a type.
struct tdstVolumeChanged_;
struct SND_tdstObjectVolumeList {
    tdstVolumeChanged_* pFirst;
    tdstVolumeChanged_* pLast;
    int32_t lCount;
};

class CTypeObjectInfos;
typedef std::map<uint32_t, CTypeObjectInfos> SND_tdTypeMap;
typedef SND_tdTypeMap::value_type SND_tdTypeEntry;

class CTypeObjectInfos {
public:
    CTypeObjectInfos();
    CTypeObjectInfos(const CTypeObjectInfos& oOther);
    ~CTypeObjectInfos();
    CTypeObjectInfos& operator=(const CTypeObjectInfos&) = delete;

    _SND_tdstAllRetSoundObject m_stRetSoundObject;
    _SND_tdstAllRetSoundChannel m_stRetSoundChannel;
    void* m_hVolumeLine;
    void (*m_pfnRetInfo)(void* pObject, char* szBuffer, int32_t lSize);
    int32_t (*m_pfnRetDynamicRollOff)(void* pObject, _SND_tdstRollOffParam* pstOut, SND_tdTypeEntry* pstType);
    int32_t (*m_pfnRetTrackRollOff)(void* pObject, SND_tdstTrackRollOffs* pstOut, SND_tdTypeEntry* pstType);
    void (*m_pfnRetSpeakerFlags)(void* pObject, uint32_t ulEventEditorId, uint32_t* pulFlags, SND_tdTypeEntry* pstType);
    uint32_t m_ulLastEventEditorId;  // 0xFFFFFFFF: none
    SND_tdstVolumeChange m_stVolumeChange;
    SND_tdstObjectVolumeList m_stObjectVolumes;
};

// The callbacks that stand in for those the game leaves out (slots 1 and 8 have none).
extern const _SND_tdstAllRetSoundObject g_astTypeObjectSoundInfosDefault;
extern const _SND_tdstAllRetSoundChannel g_astChannelSoundInfosDefault;
void fn_rRetObjectSoundSndVectorFloatDefault(void* pObject, _SND_tdstVectorFloat* pstOut);
void fn_vRetObjectSoundExtraCoefDefault(void* pObject, SNDObjectHandle oEvent, float* pfPitch, float* pfPan, float* pfVolume);
int32_t fn_lRetObjectSoundSwitchDefault(void* pObject, int32_t lParameter);
float fn_fRetObjectSoundMultiLayerParameterDefault(void* pObject, int32_t lParameter);
int32_t fn_bRetObjectSoundMultiLayerActivationFlagDefault(void* pObject, int32_t lFlag);
int32_t fn_vRetObjectSoundOccObstDefault(void* pObject, _SND_tdstOccObstParam* pstOut);
int32_t fn_bRetObjectSoundMicroLinkDefault(void* pObject, void* hMicro);
void fn_vRetObjectSoundVectorIDefault(void* pObject, _SND_tdstVectorFloat* pstOut);
void fn_vRetObjectSoundVectorJDefault(void* pObject, _SND_tdstVectorFloat* pstOut);
void fn_vRetObjectSoundVectorKDefault(void* pObject, _SND_tdstVectorFloat* pstOut);
void fn_rRetChannelSoundSndVectorFloatDefault(void* pObject, int32_t lChannel, _SND_tdstVectorFloat* pstOut);

// Copies the table and fills its empty slots (but 1 and 8) with the defaults; a null source
// gives the defaults.
void fn_vUpdateTypeObjectSoundInfos(_SND_tdstAllRetSoundObject* pstDst, const _SND_tdstAllRetSoundObject* pstSrc);

// Registers a type (takes the API lock) → its handle: the number of types registered before it.
void* SND_fn_hAddSoundObjectType(const _SND_tdstAllRetSoundObject* pstCallbacks, void* hVolumeLine);
// Sets the information callback of a registered type other than the default one; anything else
// is ignored.
void SND_fn_vSetRetInfoSoundObjectType(void* hType, void (*pfnInfo)(void*, char*, int32_t));
// 1 when the handle is registered; never inserts. The caller holds the API lock.
int32_t IsValidType(void* hType);
// The record of a registered type, null for any other handle (nothing is inserted). The caller
// holds the API lock.
SND_tdTypeEntry* SND_fn_pFindSoundObjectType(void* hType);
// The map, in ascending handle order; emptied at shutdown.
SND_tdTypeMap& SND_fn_rGetTypeObjectSoundInfosMap();
// Engine start: registers the default type (handle 0).
void init_object_type();
// Engine shutdown: destroys every type; the next start numbers them from 0 again.
void SND_fn_vDestroyAllSoundObjectTypes();
