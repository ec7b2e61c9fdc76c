// Hardware samples: a resource's disc record and its channel headers, converted as the loader
// converts them and, when accepted, played on hardware voices over sample data in sample memory
// (the mixer bounds-checks every address it reads).
#include <cstring>
#include <vector>

#include "sdk/ai/ai.h"
#include "sdk/ax/ax.h"
#include "sdk/os/os_alloc.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/output/sndrenderer.h"
#include "sound/engine/output/sndsample.h"
#include "sound/engine/output/sndsamplemem.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_objects.h"

namespace {

// Splits each input into a fixed-size disc record and the extra bytes behind it, and lets the
// renderer convert them. A record that is accepted, mixed in hardware and small enough is played
// on a voice, with sample data made from the same input. Teardown then runs backwards: the
// resource is unloaded before its memory is freed, and the renderer goes last. This constant is
// both the size of the sample buffer and the largest data size a record may claim.
constexpr uint32_t kDataBytes = 16384;

// The wave is a sawtooth: sample 0 is -10000, sample 206 is 9982, and sample 207 wraps to -9921.
// Only the resource body is returned; the encoded data is dropped, because the target fills sample
// memory itself.
std::vector<uint8_t> Seed(bool stereo, bool loop, bool stereoPan) {
    sound_objects::HwSample s;
    for (int i = 0; i < 3000; ++i) s.left.push_back(static_cast<int16_t>((i * 97) % 20000 - 10000));
    if (stereo) s.right = s.left;
    s.loop = loop;
    s.stereoPan = stereoPan;
    s.auxSend = loop;
    sound_objects::Resource r;
    sound_objects::Bytes data;
    sound_objects::HwSampleObjects(0x20000001, 0x30000001, s, r, data);
    return sound_objects::ResourceBody(r);
}

}  // namespace

FUZZ_SEEDS(seeds) {
    seeds.Add("mono.bin", Seed(false, false, false));
    seeds.Add("stereo_loop.bin", Seed(true, true, true));
    seeds.Add("stereo.bin", Seed(true, false, false));
}

FUZZ_TARGET(data, size) {
    // A shorter input would make the subtraction for the extra size wrap around.
    if (size < SND_C_RESOURCE_DISK_SIZE) return;
    SND_fn_vHostSetOutputThreads(false);
    CAudioRenderer* renderer = nullptr;
    if (Create_RConsoleFamily(&renderer, SND_C_MIXER_FORMAT, nullptr) < 0) return;
    const auto extra = static_cast<uint32_t>(size - SND_C_RESOURCE_DISK_SIZE);
    // One block holds the structure and its extra bytes; the memset clears the first part and the
    // memcpy fills the rest.
    auto* res = static_cast<_tdstBlockResourceMem*>(ZorvExt::Memory::Alloc(sizeof(_tdstBlockResourceMem) + extra));
    std::memset(res, 0, sizeof *res);
    res->ulExtraSize = extra;
    std::memcpy(res->pucExtra(), data + SND_C_RESOURCE_DISK_SIZE, extra);
    void* sound = nullptr;
    // The order matters: the record's fields are looked at only once the load has succeeded.
    if (static_cast<RConsoleFamily*>(renderer)->LoadResBinary(data, res, extra) && res->ulKind == 1 &&
        !SND_tdstSampleView{res}.Flag(SND_C_SMP_SW_MIXING) && SND_tdstSampleView{res}.Word(SND_C_SMPW_DATA_BYTES) <= kDataBytes) {
        // The sound data: the input's bytes again, as many as the record says it has.
        sound = SND_fn_pvAllocSampleMemory(kDataBytes);
        // Fills the whole buffer whatever size the record claims, starting again at data[0] when
        // the input runs out.
        for (uint32_t i = 0; sound && i < kDataBytes; ++i) static_cast<uint8_t*>(sound)[i] = data[i % size];
        if (sound) SND_tdstSampleView{res}.Word(SND_C_SMPW_COPY) = OSCachedToPhysical(sound);
        _SoundParam param{};
        // The last input byte sets the pitch, from 0x10000 for 0 to 0x4FC00 for 255.
        param.rPitch = 0x10000 + static_cast<SndReal>(data[size - 1]) * 0x400;
        param.ucPan = data[size / 2];
        param.ulFlags = SND_C_PARAM_FLAG_NO_POSITION;
        const int32_t voice = sound ? SND_fn_lPlaySample(res, &param, SND_E_POSITION_PAN, 0) : -1;
        if (voice >= 0) {
            s16 out[2 * AX_IN_SAMPLES_PER_FRAME];
            for (int f = 0; f < 8; ++f) AXHostMixFrame(out);
            SND_fn_bSetParamSample(voice, &param, SND_E_POSITION_PAN);
            SND_fn_fGetPosSample(voice);
            SND_fn_vPauseSample(voice);
            SND_fn_vResumeSample(voice);
            for (int f = 0; f < 4; ++f) AXHostMixFrame(out);
            SND_fn_bTestIsPlayingSample(voice);
            SND_fn_vStopSample(voice);
        }
        // The buffer belongs to this function, so its address is taken out of the record before
        // the unload.
        SND_tdstSampleView{res}.Word(SND_C_SMPW_COPY) = 0;
        static_cast<RConsoleFamily*>(renderer)->UnLoadRes(res, 0);
    }
    SND_fn_vFreeSampleMemory(sound);
    ZorvExt::Memory::Free(res);
    Destroy_RConsoleFamily(&renderer);
    AIHostShutdown();
    SND_fn_vHostSetOutputThreads(true);
}
