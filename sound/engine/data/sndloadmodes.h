// The map, bank and package load modes as far as the project needs them.
//
// The map mode is in sndmaps.h, the bank mode in sndbank.h, the package mode in sndpackage.h.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndbank.h"
#include "sound/engine/data/sndproject.h"

bool SND_fn_bInitDataLoadSnd_Map();
bool SND_fn_bDesInitDataLoadSnd_Map();
bool SND_fn_bInitDataLoadSnd_Package();
bool SND_fn_bDesInitDataLoadSnd_Package();
// Whether the map state is prepared (started and not ended).
bool SND_fn_bIsMapStatePrepared();

_tduRefRes SND_fn_pGetBinRes_Map(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Map(uint32_t ulId);
_tduRefRes SND_fn_pGetBinRes_Package(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Package(uint32_t ulId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Map(uint32_t ulEditorId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Package(uint32_t ulEditorId);
