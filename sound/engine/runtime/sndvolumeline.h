// Volume lines, volume changes and the request fades.
//
// Four volumes in dB act on every playing request: its type's volume line, its type's volume
// change, the change of its object within the type and the request's own change. A change glides
// from its start to its target along a fade curve. A play request adds its fade-in, its fade-out
// and its pause fades on top. Everything here runs under the engine API lock.
#pragma once

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtypes.h"
#include "sound/engine/runtime/sndtype.h"

struct ASSOCIATION_DESCRIPTION_;
struct _SoundParam;

// 0: the current (fading) value of a change; 1: its target.
enum _SND_tdeVolumeValueType : int32_t { SND_E_VOLUME_CURRENT = 0, SND_E_VOLUME_TARGET = 1 };

// The volume change of one object within a type; at most one per object and type.
struct tdstVolumeChanged_ {
    void* pObject;
    SND_tdstVolumeChange stChange;
    int32_t lReserved;
    tdstVolumeChanged_* pNext;
    tdstVolumeChanged_* pPrev;
    SND_tdstObjectVolumeList* pList;
};

// A new line at 0 dB (its handle), or null when the heap is exhausted.
void* SND_fn_hAddSoundVolumeLine();
// The line's volume := dB (16.16, truncated toward zero); a null handle does nothing.
void SND_fn_vSetSoundVolumeLine(void* hLine, float fDb);
// The current volume of a line (dB); 0 for a null handle.
SndReal SND_fn_rGetSoundVolumeLineVolume(void* hLine);
// The number of lines.
int32_t SND_fn_lGetNbSoundVolumeLines();
// Engine shutdown: every line destroyed.
void desinit_volume_lines();

// The current values of the type's, the object's and the request's volume changes.
void SND_fn_vGetVolumeChanges(ASSOCIATION_DESCRIPTION_* pAsso, SndReal* prType, SndReal* prObject, SndReal* prRequest);

// Volume changes: seconds of exactly 0.0 change at once.
void ChangeVolumeForType(void* pType, SndReal rVolume);
void ChangeVolumeForTypeWithFade(void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType);
void ChangeVolumeForObject(void* pObject, void* pType, SndReal rVolume);
void ChangeVolumeForObjectWithFade(void* pObject, void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType);
// The change's volume in dB, 0 without one. Reading a fade that is over ends it.
SndReal GetDynamicVolumeForType(void* pType, _SND_tdeVolumeValueType eValue);
SndReal GetDynamicVolumeForObject(void* pObject, void* pType, _SND_tdeVolumeValueType eValue);
SndReal GetDynamicVolumeForRequest(int32_t lRequestId, _SND_tdeVolumeValueType eValue);
// The object's record of the type, or null.
tdstVolumeChanged_* FindObjectVolumeStructure(void* pObject, void* pType);

// Per-object records: deleted for a whole type, for one object, or one record.
void ResetVolumeForObjectType(void* pType);
void ResetVolumeForObject(void* pObject, void* pType);
void DeleteVolumeStructure(tdstVolumeChanged_* pRecord);
// A new request keeps its object's record; a type-wide kill marks its requests so that the last
// one on an object deletes the record; a type without requests loses its records at once.
void ResurectObjectVolumeStructure(void* pObject, void* pType);
void PrepareToDeleteObjectVolumeStructureForType(void* pType);
void DeleteObjectVolumeStructure(ASSOCIATION_DESCRIPTION_* pAsso);
// The type's last event (its editor id).
void SetLastEventForSoundObjectType(void* pType, const SNDObjectHandle& hEvent);

// The request fades, added to the record's volume in this order by the update of a play request.
// The fade-out answers 0 when it has ended (and destroyed) the request, which is then null.
int32_t SetVolFadeOut(ASSOCIATION_DESCRIPTION_*& rAsso, _SoundParam* pstParam);
// The fade-in waits until the voice has started, then follows the curve; at its end the timer goes.
void SetVolFadeIn(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);
// Pause fades (state 2: out before a pause, which then pauses the voices; 1: in after a resume).
void UpdateVolFadeOutForPause(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);
void UpdateVolFadeInForResume(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);
