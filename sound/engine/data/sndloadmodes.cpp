#include "sound/engine/data/sndloadmodes.h"

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndmaps.h"

// The map records hold raw records, not the object manager's objects (sndmaps.h): the typed
// references stay null; the index checks and their reports are made all the same.
_tduRefRes SND_fn_pGetBinRes_Map(uint32_t ulId) {
    fn_pstGetBinResMem_Map(ulId);
    return _tduRefRes::NullRef();
}
_tduRefEvt SND_fn_pGetBinEvent_Map(uint32_t) { return _tduRefEvt::NullRef(); }
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Map(uint32_t) { return SNDObjectHandle(); }

// The package mode (started and ended in sndpackage.cpp) reaches its objects as the atomic mode.
_tduRefRes SND_fn_pGetBinRes_Package(uint32_t ulId) { return SND_fn_pGetBinRes_Atomic(ulId); }
_tduRefEvt SND_fn_pGetBinEvent_Package(uint32_t ulId) { return SND_fn_pGetBinEvent_Atomic(ulId); }
SNDObjectHandle SND_fn_hGetSoundEventHandleFromEditorId_Package(uint32_t ulEditorId) {
    return SND_fn_hGetSoundEventHandleFromEditorId_Atomic(ulEditorId);
}
