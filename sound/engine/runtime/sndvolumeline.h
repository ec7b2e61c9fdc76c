// Volume lines and volume changes.
//
// Minimal body until the volumes are built: every line and every change is at 0 dB and there is
// nothing to release.
#pragma once

#include "sound/engine/data/sndtypes.h"

struct ASSOCIATION_DESCRIPTION_;

// The current volume of a line (dB).
SndReal SND_fn_rGetSoundVolumeLineVolume(void* hLine);
// The current (fading) values of the type's, the object's and the request's volume changes.
void SND_fn_vGetVolumeChanges(const ASSOCIATION_DESCRIPTION_* pAsso, SndReal* prType, SndReal* prObject,
                              SndReal* prRequest);
// Engine shutdown: every line destroyed.
void desinit_volume_lines();
