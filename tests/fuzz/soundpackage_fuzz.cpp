// Sound package files: each input is the package file "fuzz.pk" on a disc of its own, loaded
// through the package manager as the loader thread loads it, then what it loaded is unloaded.
#include <string>
#include <vector>

#include "sdk/dvd/dvd.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndpackage.h"
#include "sound/engine/data/sndstrmfile.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/sound_package.h"

namespace sp = sound_package;

FUZZ_SEEDS(seeds) {
    seeds.Add("sample.pk", sp::Write(sp::Sample(1)));
    seeds.Add("self.pk", sp::Write(sp::Sample(1, "fuzz.pk")));
    sp::Package streamed;
    streamed.streamed = {{0x50000001, "one.bin", 0, 16}, {0x50000002, "one.bin", 16, 16}, {0x50000001, "two.bin", 0, 8}};
    seeds.Add("streamed.pk", sp::Write(streamed));
}

FUZZ_TARGET(data, size) {
    FuzzHostFile("fuzz.pk", data, size);
    std::string error;
    DVDHostSetRoot(FuzzHostFolder(), error);
    SND_fn_vInitErrorSnd(nullptr);
    SND_fn_eInitEngineConf();
    SND_fn_bInitSndToc();
    SND_fn_vInstallRuntimeDataHooks();
    SND_fn_vInstallMixingDataHooks();
    SND_fn_bInitStreamAsyncSnd(2, 0.5f);
    SND_PackageManager::IdList ids, streamed;
    char name[] = "fuzz.pk";
    if (SND_PackageManager::Instance()->LoadPackageFile(name, ids, streamed) == 1)
        SND_PackageManager::Instance()->UnloadPackage(ids, streamed);
    SND_PackageManager::DestroyInstance();
    SND_ObjectManagerBase::ReleaseInstance();
    SND_fn_vDesInitStreamAsyncSnd();
    SND_fn_vDesInitSndToc();
    SND_fn_vDesInitEngineConf();
}
