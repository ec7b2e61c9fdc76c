// Volume lines, volume changes and the request fades.
//
// Minimal body until the volumes are built: every line and every change is at 0 dB, a volume
// change does nothing, there is nothing to release, and of the request fades only the fade-in
// runs.
#pragma once

#include "sound/engine/data/sndobjecthandle.h"
#include "sound/engine/data/sndtypes.h"

struct ASSOCIATION_DESCRIPTION_;
struct _SoundParam;

// The current volume of a line (dB).
SndReal SND_fn_rGetSoundVolumeLineVolume(void* hLine);
// The current (fading) values of the type's, the object's and the request's volume changes.
void SND_fn_vGetVolumeChanges(const ASSOCIATION_DESCRIPTION_* pAsso, SndReal* prType, SndReal* prObject,
                              SndReal* prRequest);
// Engine shutdown: every line destroyed.
void desinit_volume_lines();

// The per-object volume records of a request's object and type.
void ResurectObjectVolumeStructure(void* pObject, void* pType);
void DeleteObjectVolumeStructure(ASSOCIATION_DESCRIPTION_* pAsso);
void ChangeVolumeForTypeWithFade(void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType);
void ChangeVolumeForObjectWithFade(void* pObject, void* pType, SndReal rVolume, float fSeconds, int32_t eFadeType);
// The type's last event (its editor id).
void SetLastEventForSoundObjectType(void* pType, const SNDObjectHandle& hEvent);

// The request's fade-in added to the record's volume: the timer waits until the voice starts,
// then the curve's attenuation of the time elapsed; at its end the timer goes.
void SetVolFadeIn(ASSOCIATION_DESCRIPTION_* pAsso, _SoundParam* pstParam);
