// Container resources (sequence, switch, random, multilayer): each input is a resource record and
// its variable data, loaded as each of the four kinds over three silences, played by a request on
// an object whose switch values and multilayer parameters move, and updated a few frames.
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndtype.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"

namespace so = sound_objects;

namespace {

// Shared by the update loop, which advances it, and the three callbacks below, whose answers
// change from frame to frame only through it.
int g_frame = 0;

// For a `p` of zero or more the answer cycles through 0 to 3: `p` = 3 gives 3, 0, 1, 2, 3, 0 over
// the six frames.
int32_t Switch(void*, int32_t p) { return (g_frame + p) % 4; }
// Steps of 0.5 from -0.5 to 1.5 for a `p` of zero or more, so values fall on both sides of the 0
// to 1 span of the seed graphs. With `p` = 0 the six frames give -0.5, 0.5, 1.5, 0, 1, -0.5.
float Parameter(void*, int32_t p) { return static_cast<float>((g_frame * 7 + p) % 5) * 0.5f - 0.5f; }
// Flips every frame, and neighbouring flags are opposite, so layers are switched both on and off
// during one request.
int32_t Flag(void*, int32_t f) { return (g_frame + f) & 1; }

}  // namespace

FUZZ_SEEDS(seeds) {
    so::SequenceLoop loop;
    loop.on = true;
    loop.start = 1;
    loop.end = 2;
    loop.count = 1;
    seeds.Add("sequence.bin", so::ResourceBody(so::SequenceResource(0x20000010, {0x20000001, 0x20000002, 0x20000003}, loop)));
    seeds.Add("random.bin", so::ResourceBody(so::RandomResource(0x20000010, {{0x20000001, 0.5}, {0x20000002, 0.25, true}}, 0.25)));
    seeds.Add("shuffle.bin", so::ResourceBody(so::RandomResource(0x20000010, {{0x20000001, 0.5}, {0x20000003, 0.5}}, 0, false, true)));
    seeds.Add("switch.bin", so::ResourceBody(so::SwitchResource(0x20000010, 3, 2, true, {{0x20000001, 1}, {0x20000002, 2}})));
    const so::MultiLayerGraph volume{0, 3, {{0.0f, -96.0f}, {1.0f, 0.0f}}};
    const so::MultiLayerGraph pan{2, 4, {{0.0f, 0.0f}, {0.5f, 200.0f}, {1.0f, 64.0f}}};
    seeds.Add("multilayer.bin",
              so::ResourceBody(so::MultiLayerResource(0x20000010, {so::MultiLayer{0x20000001, 2, false, {volume, pan}},
                                                                   so::MultiLayer{0x20000002, -1, true, {}}})));
}

FUZZ_TARGET(data, size) {
    // Dropped before the engine starts; the check also guarantees that the words overwritten at 0
    // and 4 exist.
    if (size < 124) return;
    SND_fn_vInitErrorSnd(nullptr);
    if (!sound_engine_host::StartEngine(false)) return;
    std::string error;
    if (sound_engine_host::Start(so::Project(), error)) {
        // The silences take the ids the seeds refer to, 0x20000001 to 0x20000003, and are loaded
        // before any container that may name them.
        for (uint32_t n = 1; n <= 3; ++n)
            sound_engine_host::Load(0x20000000 | n, so::Bao(so::kResourceKind, so::ResourceBody(so::SilenceResource(0x20000000 | n, 0.02f))));
        _SND_tdstAllRetSoundObject callbacks{};
        callbacks.pfnRetSwitch = Switch;
        callbacks.pfnRetMultiLayerParameter = Parameter;
        callbacks.pfnRetMultiLayerActivationFlag = Flag;
        void* type = SND_fn_hAddSoundObjectType(&callbacks, nullptr);
        // Each round works on a fresh copy of the input with its id and kind words replaced, so
        // the kind a seed was written as doesn't limit it to one loader.
        for (uint32_t kind : {2u, 3u, 4u, 7u}) {
            std::vector<uint8_t> body(data, data + size);
            so::PutWord(body, 0, 0x20000010 + kind);
            so::PutWord(body, 4, kind);
            // Ids differ by kind because earlier rounds are not unloaded until the engine stops:
            // kind 7 gives resource 0x20000017 and event 0x10000017.
            const uint32_t resource = 0x20000010 + kind, event = 0x10000010 + kind;
            if (!sound_engine_host::Load(resource, so::Bao(so::kResourceKind, body))) continue;
            so::Event e = so::PlayEvent(event & 0xFFFF, resource);
            e.words[5] = 0;
            e.words[13] = e.words[14] = 1;
            e.words[21] = e.words[22] = e.words[23] = e.words[24] = 0xFFFFFFFF;
            if (!sound_engine_host::Load(event, so::Bao(so::kEventKind, so::EventBody(e)))) continue;
            const SNDObjectHandle handle = SND_GetAtomicObject(event);
            // The object is only a non-null token: the callbacks above ignore their first
            // argument.
            const int32_t request = SND_fn_lSendSoundRequest(reinterpret_cast<void*>(1), type, handle, 0, 0.0f, 0, 4095);
            for (g_frame = 0; g_frame < 6; ++g_frame) SND_fn_vSynchroSound();
            SND_fn_vStopSoundRequest(request);
        }
    }
    // Reached when `Start` fails too; only a failed `StartEngine` returns without this teardown.
    sound_engine_host::Stop();
    sound_engine_host::StopEngine();
}
