#include "sound/engine/data/sndloadmodes.h"

namespace {

bool s_bMapPrepared = false;
bool s_bBankPrepared = false;
int32_t s_lNbBankSets = 0;

}  // namespace

bool SND_fn_bInitDataLoadSnd_Map() { return s_bMapPrepared = true; }
bool SND_fn_bDesInitDataLoadSnd_Map() {
    s_bMapPrepared = false;
    return true;
}
bool SND_fn_bInitDataLoadSnd_Bank() { return s_bBankPrepared = true; }
bool SND_fn_bDesInitDataLoadSnd_Bank() {
    s_bBankPrepared = false;
    return true;
}
bool SND_fn_bInitDataLoadSnd_Package() { return false; }
bool SND_fn_bDesInitDataLoadSnd_Package() { return true; }
bool SND_fn_bIsMapStatePrepared() { return s_bMapPrepared; }
bool SND_fn_bIsBankStatePrepared() { return s_bBankPrepared; }

void SND_fn_vSetBankSetList(const SND_tdstProjectTable& stBankSets) {
    s_lNbBankSets = stBankSets.pucData ? stBankSets.lCount : 0;
}
int32_t SND_fn_lGetNbBankSets() { return s_lNbBankSets; }

_tduRefRes SND_fn_pGetBinRes_Map(uint32_t) { return _tduRefRes::NullRef(); }
_tduRefEvt SND_fn_pGetBinEvent_Map(uint32_t) { return _tduRefEvt::NullRef(); }
_tduRefRes SND_fn_pGetBinRes_Bank(uint32_t) { return _tduRefRes::NullRef(); }
_tduRefEvt SND_fn_pGetBinEvent_Bank(uint32_t) { return _tduRefEvt::NullRef(); }
_tduRefRes SND_fn_pGetBinRes_Package(uint32_t) { return _tduRefRes::NullRef(); }
_tduRefEvt SND_fn_pGetBinEvent_Package(uint32_t) { return _tduRefEvt::NullRef(); }
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Map(uint32_t) { return SNDObjectHandle(); }
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Bank(uint32_t) { return SNDObjectHandle(); }
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Package(uint32_t) { return SNDObjectHandle(); }
