#include "sound/engine/mixing/sndmixingdata.h"

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddatahooks.h"

namespace {

int32_t ePostInitEngineConf() { return 1; }
void vPostDesInitEngineConf() {}
void vUnloadResourceBinary(_tdstBlockResourceMem*) {}
void vUnloadSndDataBinary(SndData*) {}
int32_t eInitSoundMemoryAllocatorSxd(_tdstSoundMemoryAllocator*) { return 1; }

}  // namespace

void SND_fn_vInstallMixingDataHooks() {
    static const SND_tdstMixingDataHooks s_stHooks = {ePostInitEngineConf, vPostDesInitEngineConf, vUnloadResourceBinary,
                                                     vUnloadSndDataBinary};
    SND_fn_vSetMixingDataHooks(&s_stHooks);
    SND_fn_vSetSoundMemoryAllocatorHook(eInitSoundMemoryAllocatorSxd);
}
