/*
 * Connects the data side of the sound engine to the mixing side through hooks, so that the data
 * code can call the functions given here. The install function registers them, and the local
 * functions adapt calls to the signatures the hooks expect.
 */
#include "sound/engine/mixing/sndmixingdata.h"

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snddatahooks.h"
#include "sound/engine/mixing/sndpath.h"
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/mixing/sndwavemarkerlist.h"
#include "sound/engine/runtime/snd3d.h"

namespace {

// Samples are released by the output's own hook, which the data side calls first; their wave
// markers here.
void vUnloadResourceBinary(_tdstBlockResourceMem* pstResource) {
    if (pstResource->ulKind != SND_E_RES_SAMPLE)
        SND_fn_vUnLoadResBinarySxd(pstResource);
    else
        SND_fn_vFreeWaveMarkerList(&pstResource->stWaveMarkers);
}

void vUnloadSndDataBinary(SndData* pstData) { SndManager::UnloadSndDataBinary(pstData); }

// What the parameter conversion reads of a resource: a sample's channels, or a multitrack
// track's.
bool bGetResourceChannels(const _tdstBlockResourceMem* pstResource, int32_t lTrack, SND_tdstResourceChannels* pstOut) {
    // A sample answers with its own channel count and lTrack is ignored; only other resources are
    // looked up by track.
    SND_tdstSampleInfo stInfo;
    if (SND_fn_bGetSampleInfo(pstResource, &stInfo)) {
        *pstOut = {SND_E_RES_SAMPLE, stInfo.ulChannels, false};
        return true;
    }
    _tdstMultiTrackElement stTrack;
    // The sign is tested before the cast, since -1 would become track 4294967295.
    if (lTrack < 0 || !SND_fn_bGetMultiTrackElement(pstResource, static_cast<uint32_t>(lTrack), &stTrack)) return false;
    *pstOut = {SND_E_RES_MULTITRACK, stTrack.ulChannels, false};
    return true;
}

}  // namespace

void SND_fn_vInstallMixingDataHooks() {
    // The table is static because its address is handed over and has to stay valid after this
    // function returns.
    static const SND_tdstMixingDataHooks s_stHooks = {SND_fn_ePostInitEngineConfSxd, SND_fn_vPostDesInitEngineConfSxd,
                                                     vUnloadResourceBinary, vUnloadSndDataBinary};
    SND_fn_vSetMixingDataHooks(&s_stHooks);
    SND_fn_vSetSoundMemoryAllocatorHook(SND_fn_eInitSoundMemoryAllocatorSxd);
    SND_fn_vSetMTTrackVolumeArrayHooks(SND_fn_vInitMTTrackVolumeArraySxd, SND_fn_vDesInitMTTrackVolumeArraySxd);
    SND_fn_vSetResourceChannelsHook(bGetResourceChannels);
}
