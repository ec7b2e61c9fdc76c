// Multitrack and silence resources: the disc record and its variable data (the track records)
// filled into the loaded record as the mixing side loads them, then queried as the tool-voice
// manager queries them.
#include <cstring>
#include <vector>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndsxd.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_objects.h"

namespace so = sound_objects;

namespace {

// The frame count is fixed, so tracks of different rates differ in length: 64000 frames last 2 s
// at 32000 and about 1.33 s at 48000.
so::MultiTrackTrack Track(uint32_t channels, uint32_t mode3D, uint32_t rate) {
    so::MultiTrackTrack t;
    t.channels = channels;
    t.mode3D = mode3D;
    t.rate = rate;
    t.frames = 64000;
    return t;
}

// Gives back the reference held under the stored index, then zeroes the index so that the record
// no longer names something it has let go.
bool ReleaseRef(uint32_t& ref, bool, void*) {
    UnionFriendlyObjectHandle<ZORVObject>::FromIndex(ref).ReleaseRef();
    ref = 0;
    return true;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    seeds.Add("flat.bin", so::ResourceBody(so::MultiTrackResource(0x20000001, 0x30000001, {{Track(1, 3, 32000), Track(2, 3, 48000)}})));
    so::MultiTrack spatial{{Track(1, 2, 32000), Track(1, 0, 32000), Track(2, 2, 22050)}};
    spatial.streamed = 1;
    spatial.headKept = 1;
    spatial.headBytes = 256;
    seeds.Add("spatial_streamed.bin", so::ResourceBody(so::MultiTrackResource(0x20000002, 0x50000002, spatial)));
    seeds.Add("silence.bin", so::ResourceBody(so::SilenceResource(0x20000003, 1.5f)));
}

FUZZ_TARGET(data, size) {
    // Without a whole disc record there is nothing to load; the check also keeps the subtraction
    // for `extra` from wrapping.
    if (size < SND_C_RESOURCE_DISK_SIZE) return;
    SND_fn_vInitErrorSnd(nullptr);
    const auto extra = static_cast<uint32_t>(size - SND_C_RESOURCE_DISK_SIZE);
    // One block holds the record and its variable data, so the single `Free` at the end releases
    // both.
    auto* res = static_cast<_tdstBlockResourceMem*>(ZorvExt::Memory::Alloc(sizeof(_tdstBlockResourceMem) + extra));
    if (!res) return;
    // Clears the fixed part only; the tail is filled by the copy below. A size equal to the
    // record's leaves a tail of zero bytes.
    std::memset(res, 0, sizeof *res);
    res->ulExtraSize = extra;
    std::memcpy(res->pucExtra(), data + SND_C_RESOURCE_DISK_SIZE, extra);
    // The kind word decides the loader, as the runtime's loader does.
    const bool silence = SND_ulReadBE32(data + 4) == SND_E_RES_SILENCE;
    // Any kind other than silence goes to the multitrack loader, so that loader also meets kind
    // words it has to judge for itself.
    const bool loaded = silence ? SND_fn_bLoadResBinarySilence(data, res, nullptr)
                                : SND_fn_bLoadResBinaryMultiTrack(data, res, nullptr, nullptr);
    if (loaded) {
        // Marked loaded by hand before the queries, since the record was filled here directly and
        // not through a manager.
        res->ulLoaded = 1;
        _tdstToolFormatPCM format;
        SndManager::GetResOutputFormat(res, &format);
        _SND_tdstToolSourceFormat source;
        SndManager::GetResourceToolSourceFormat(res, &source);
        SndManager::IsResourceLooping(res);
        SndManager::IsMultiTrack3D(res);
        SND_fn_ulGetResourceNbChannelSxd(res);
        SND_fn_ulGetNbHWVoiceSxd(res);
        _tdstMultiTrackElement track;
        // The call is both the read and the end test: the walk stops at the first index it
        // refuses, so the body stays empty.
        for (uint32_t i = 0; SND_fn_bGetMultiTrackElement(res, i, &track); ++i) {
        }
        SND_fn_fGetSilenceDuration(res);
        SND_fn_vUnLoadResBinarySxd(res);
        // References are released only after the unload above, and only for multitracks;
        // `ReleaseRef` zeroes each index it is handed.
        if (res->ulKind == SND_E_RES_MULTITRACK) SND_fn_bForEachResourceReference(res, ReleaseRef, nullptr);
    }
    // Reads the disc bytes and not `res`, so it runs even for a record the loader refused.
    SND_fn_bIsResourceStreamedMultiTrack(data);
    ZorvExt::Memory::Free(res);
    // Both managers are dropped so that the next input doesn't start with this one's state.
    SND_ObjectManagerBase::ReleaseInstance();
    SndManager::ReleaseInstance();
}
