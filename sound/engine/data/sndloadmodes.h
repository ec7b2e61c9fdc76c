// The map, bank and package load modes as far as the project needs them.
//
// Stand-in until those modes are built: the map and bank modes only record that their state was
// prepared and ended, the bank-set list keeps its count, and their lookups answer the null
// reference; the package mode does not start.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndproject.h"

bool SND_fn_bInitDataLoadSnd_Map();
bool SND_fn_bDesInitDataLoadSnd_Map();
bool SND_fn_bInitDataLoadSnd_Bank();
bool SND_fn_bDesInitDataLoadSnd_Bank();
bool SND_fn_bInitDataLoadSnd_Package();
bool SND_fn_bDesInitDataLoadSnd_Package();
// Whether the map or the bank state is prepared (started and not ended).
bool SND_fn_bIsMapStatePrepared();
bool SND_fn_bIsBankStatePrepared();

// The project's bank sets (48-byte records); an empty table empties the list.
void SND_fn_vSetBankSetList(const SND_tdstProjectTable& stBankSets);
int32_t SND_fn_lGetNbBankSets();

_tduRefRes SND_fn_pGetBinRes_Map(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Map(uint32_t ulId);
_tduRefRes SND_fn_pGetBinRes_Bank(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Bank(uint32_t ulId);
_tduRefRes SND_fn_pGetBinRes_Package(uint32_t ulId);
_tduRefEvt SND_fn_pGetBinEvent_Package(uint32_t ulId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Map(uint32_t ulEditorId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Bank(uint32_t ulEditorId);
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Package(uint32_t ulEditorId);
