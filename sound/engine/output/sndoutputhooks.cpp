/*
 * Hands the renderer's unload function to the data side as a hook record, and looks up a loaded
 * sound-data object's bytes by its handle.
 */
#include "sound/engine/output/sndoutputhooks.h"

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/data/sndobjectmanager.h"

void SND_fn_vInstallOutputDataHooks(SND_tdfnOutputUnload pfnUnload) {
    // A null function goes on as a null record.
    if (!pfnUnload) return SND_fn_vSetOutputDataHooks(nullptr);
    const SND_tdstOutputDataHooks stHooks = {pfnUnload};
    SND_fn_vSetOutputDataHooks(&stHooks);
}

const uint8_t* SND_fn_pucGetSndDataBytes(uint32_t ulHandle, uint32_t* pulSize) {
    const ObjectInfoHandle oData(ulHandle);
    void* pv = oData.GetObjectInternal();
    *pulSize = pv ? SND_fn_ulGetAtomicObjectDataSize(pv, SND_E_ADOT_SNDDATA) : 0;
    return static_cast<const uint8_t*>(pv);
}
