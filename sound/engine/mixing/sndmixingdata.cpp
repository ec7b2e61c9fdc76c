#include "sound/engine/mixing/sndmixingdata.h"

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/runtime/snd3d.h"
#include "sound/engine/mixing/sndsource.h"

namespace {

int32_t ePostInitEngineConf() { return SND_fn_bInitSourceModule(); }
void vPostDesInitEngineConf() { SND_fn_vDesInitSourceModule(); }
void vUnloadResourceBinary(_tdstBlockResourceMem*) {}
void vUnloadSndDataBinary(SndData*) {}
int32_t eInitSoundMemoryAllocatorSxd(_tdstSoundMemoryAllocator*) { return 1; }

// What the parameter conversion reads of a sample: its kind and channels.
bool bGetResourceChannels(const _tdstBlockResourceMem* pstResource, int32_t, SND_tdstResourceChannels* pstOut) {
    SND_tdstSampleInfo stInfo;
    if (!SND_fn_bGetSampleInfo(pstResource, &stInfo)) return false;
    *pstOut = {SND_E_RES_SAMPLE, stInfo.ulChannels, false};
    return true;
}

}  // namespace

void SND_fn_vInstallMixingDataHooks() {
    static const SND_tdstMixingDataHooks s_stHooks = {ePostInitEngineConf, vPostDesInitEngineConf, vUnloadResourceBinary,
                                                     vUnloadSndDataBinary};
    SND_fn_vSetMixingDataHooks(&s_stHooks);
    SND_fn_vSetSoundMemoryAllocatorHook(eInitSoundMemoryAllocatorSxd);
    SND_fn_vSetResourceChannelsHook(bGetResourceChannels);
}
