// Sound objects (".bao" images): each input is built as the project settings, an event and a
// resource (its kind word set to each), activated and checked as the engine does, then unloaded.
#include <vector>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"

namespace so = sound_objects;

FUZZ_SEEDS(seeds) {
    so::Project project;
    project.reverbs = {{1, {{1, 2, 3, 4, 5, 6}}}};
    project.channels = {{"Music", 2}};
    project.textures = {{0, 0x20000001, 1.0f, 0.0f}};
    project.bankSetElements = {1};
    project.tocCounts[3] = 1;
    seeds.Add("project.bao", so::Bao(so::kProjectKind, so::ProjectBody(project)));
    seeds.Add("play.bao", so::Bao(so::kEventKind, so::EventBody(so::PlayEvent(1, 0x20000001))));
    // Of the two events named here, the target loads only 0x10000001, so the dependency check also
    // meets an absent one.
    seeds.Add("multi.bao", so::Bao(so::kEventKind, so::EventBody(so::MultiEvent(2, {0x10000001, 0x10000002}))));
    seeds.Add("switch.bao", so::Bao(so::kEventKind, so::EventBody(so::SwitchEvent(3, 0x10000001, {{0x10000004, 1}}))));
    seeds.Add("sample.bao", so::Bao(so::kResourceKind, so::ResourceBody(so::SampleResource(1, 0x50000001, 0x30000001, {{"m", 1.0f}}))));
    seeds.Add("theme.bao", so::Bao(so::kResourceKind, so::ResourceBody(so::ContainerResource(2, 5, {0x20000001}, 0x20000002))));
}

FUZZ_TARGET(data, size) {
    SND_fn_vInitErrorSnd(nullptr);
    SND_fn_eInitEngineConf();
    SND_fn_bInitSndToc();
    SND_fn_vInstallRuntimeDataHooks();
    sound_engine_host::StartMixing(false);
    std::vector<uint8_t> image(data, data + size);
    // `kinds` and `ids` are parallel: entry i of one belongs to entry i of the other, and the
    // project has to stay first for the `i == 0` step.
    const uint32_t kinds[] = {so::kProjectKind, so::kEventKind, so::kResourceKind};
    const uint32_t ids[] = {so::kProjectId, 0x10000001, 0x20000001};
    for (int i = 0; i < 3; ++i) {
        // The kind word occupies bytes 32 to 35, hence the 36. A shorter image is passed on as it
        // is, and the same buffer serves all three rounds.
        if (image.size() >= 36) so::PutWord(image, 32, kinds[i]);
        SNDObjectHandle handle = SND_LoadAtomicObject(ids[i], image.data(), static_cast<uint32_t>(image.size()));
        // The handle isn't tested, so a refused image takes this path too. The event is checked in
        // the second round, before 0x20000001 is loaded in the third, so an event that names it is
        // checked without it.
        if (i == 0) SND_fn_bInitDataLoadSnd(handle);
        SND_VerifyAtomicDependenciesBeforePlay(handle);
        SND_IsLoadedAtomicObject(ids[i], 1, 0);
    }
    // Repeated until the answer is no longer `SND_C_OK`, so an id held several times is let go
    // completely.
    for (uint32_t id : ids)
        while (SND_UnloadAtomicObject(id) == SND_C_OK) {
        }
    // The data is shut down before the object manager, table and configuration are; mixing,
    // started last, is also stopped last.
    SND_fn_bDesInitDataLoadSnd();
    SND_ObjectManagerBase::ReleaseInstance();
    SND_fn_vDesInitSndToc();
    SND_fn_vDesInitEngineConf();
    sound_engine_host::StopMixing();
}
