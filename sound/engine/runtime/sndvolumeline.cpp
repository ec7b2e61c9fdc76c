#include "sound/engine/runtime/sndvolumeline.h"

SndReal SND_fn_rGetSoundVolumeLineVolume(void*) { return 0; }

void SND_fn_vGetVolumeChanges(const ASSOCIATION_DESCRIPTION_*, SndReal* prType, SndReal* prObject, SndReal* prRequest) {
    *prType = *prObject = *prRequest = 0;
}

void desinit_volume_lines() {}
