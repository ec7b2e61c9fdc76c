/*
 * Brings the sound engine up and down for a tool, with the mixing side and the data side started
 * separately. StartMixing comes before Start, objects are then loaded from memory images, and Stop
 * comes before StopMixing. The state lives in the engine's globals rather than here, so each stop
 * function has to put back what its start function set.
 */
#include "tools/lib/sound_engine_host.h"

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndtoc.h"
#include "sdk/ai/ai.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/mixing/sndsxd.h"
#include "sound/engine/output/sndenginelinks.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/engine/runtime/sndinit.h"
#include "sound/engine/runtime/sndplay.h"
#include "sound/engine/runtime/sndruntimedata.h"

namespace sound_engine_host {

namespace so = sound_objects;

// The thread choice is a global switch set ahead of initialisation; StopMixing turns it back to
// true, so a run without threads does not carry over to the next start.
bool StartMixing(bool threads) {
    SND_fn_vHostSetOutputThreads(threads);
    SND_fn_vInstallEngineLinks();
    SND_fn_vInstallMixingDataHooks();
    return SND_fn_eInitSnd(nullptr) == 1;
}

void StopMixing() {
    SND_fn_vDesInitSnd();
    SndManager::ReleaseInstance();
    AIHostShutdown();
    SND_fn_vHostSetOutputThreads(true);
}

bool StartEngine(bool threads) {
    SND_fn_vHostSetOutputThreads(threads);
    SND_fn_vInstallEngineLinks();
    SND_fn_vInstallMixingDataHooks();
    return SND_fn_eInitSound(nullptr) == 1;
}

void StopEngine() {
    SND_fn_vDesInitSound();
    AIHostShutdown();
    SND_fn_vHostSetOutputThreads(true);
}

bool Start(const so::Project& project, std::string& error) {
    SND_fn_vInitErrorSnd(nullptr);
    SND_fn_eInitEngineConf();
    SND_fn_bInitSndToc();
    SND_fn_vInstallRuntimeDataHooks();
    SND_fn_vInstallMixingDataHooks();
    // The settings take the same path as other objects: written as an image and loaded under the
    // fixed project id, then activated.
    const so::Bytes image = so::Bao(so::kProjectKind, so::ProjectBody(project));
    SNDObjectHandle handle = SND_LoadAtomicObject(so::kProjectId, image.data(), static_cast<uint32_t>(image.size()));
    if (SND_fn_bInitDataLoadSnd(handle) != 1) {
        error = "the engine refused the project settings";
        return false;
    }
    return true;
}

// The load is not undone here; Stop unloads the object, and the pointer must not be used after
// that.
void* Load(uint32_t id, const so::Bytes& image) {
    SNDObjectHandle handle = SND_LoadAtomicObject(id, image.data(), static_cast<uint32_t>(image.size()));
    return handle.GetObjectHandle().GetObjectInternal();
}

void Stop() {
    SND_ObjectManagerBase* manager = SND_ObjectManagerBase::InstanceIfAny();
    // An unload may change the table being walked, so the scan starts over after each one and ends
    // when a full pass finds nothing loaded. The project is skipped here because it is unloaded
    // last, on its own.
    for (bool again = true; manager && again;) {
        again = false;
        const ZorvVector<ObjectInfo>& infos = manager->GetInfos();
        for (uint32_t i = 1; i < infos.Size(); ++i)
            if (infos[i].m_ulId && infos[i].GetLoadCount() && infos[i].m_ulId != so::kProjectId) {
                SND_UnloadAtomicObject(infos[i].m_ulId);
                again = true;
                break;
            }
    }
    SND_UnloadAtomicObject(so::kProjectId);
    SND_fn_bDesInitDataLoadSnd();
    SND_ObjectManagerBase::ReleaseInstance();
    SND_ObjectManagerBase::SetObjectFactory(nullptr);
    SND_fn_vDesInitSndToc();
    SND_fn_vDesInitEngineConf();
    SND_fn_vDesInitSndData();
    // The hooks are cleared only after the last unload; Start installs them again for the next
    // project.
    SND_fn_vSetRuntimeDataHooks(nullptr);
    SND_fn_vSetMixingDataHooks(nullptr);
    SND_fn_vSetSoundMemoryAllocatorHook(nullptr);
}

}  // namespace sound_engine_host
