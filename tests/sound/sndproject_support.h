// The sound project's tests: the engine's data side started as the engine starts it (error
// display, configuration, table of contents, the runtime's and mixing side's operations), objects
// from the project's writer (tools/lib/sound_objects.h) loaded from memory, and everything ended
// after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sound/engine/data/sndatomic.h"
#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/snddirs.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndproject.h"
#include "sound/engine/data/sndtoc.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/runtime/sndruntimedata.h"
#include "tests/sound/sndfoundation_support.h"
#include "tools/lib/sound_engine_host.h"
#include "tools/lib/sound_objects.h"

namespace so = sound_objects;

// Drops every explicit load still counted, so that nothing outlives the manager.
inline void SndUnloadAllObjects() {
    SND_ObjectManagerBase* manager = SND_ObjectManagerBase::InstanceIfAny();
    for (bool again = true; manager && again;) {
        again = false;
        const ZorvVector<ObjectInfo>& infos = manager->GetInfos();
        for (uint32_t i = 1; i < infos.Size(); ++i)
            if (infos[i].m_ulId && infos[i].GetLoadCount()) {
                SND_UnloadAtomicObject(infos[i].m_ulId);
                again = true;
                break;
            }
    }
}

class SndProjectTest : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_eInitEngineConf();
        SND_fn_bInitSndToc();
        SND_fn_vInstallRuntimeDataHooks();
        ASSERT_TRUE(sound_engine_host::StartMixing(false));
    }
    void TearDown() override {
        UnloadAll();
        SND_fn_bDesInitDataLoadSnd();
        SND_ObjectManagerBase::ReleaseInstance();
        SND_ObjectManagerBase::SetObjectFactory(nullptr);
        SND_fn_vDesInitSndToc();
        SND_fn_vDesInitEngineConf();
        SND_fn_vDesInitSndData();
        SND_fn_vSetRuntimeDataHooks(nullptr);
        SND_fn_vSetMixingDataHooks(nullptr);
        SND_fn_vSetSoundMemoryAllocatorHook(nullptr);
        sound_engine_host::StopMixing();
        SndFoundationTest::TearDown();
    }

    // Drops every explicit load still counted, so that nothing outlives the manager.
    static void UnloadAll() { SndUnloadAllObjects(); }
    // One explicit load of the image.
    static SNDObjectHandle Load(uint32_t id, const so::Bytes& image) {
        return SND_LoadAtomicObject(id, image.data(), static_cast<uint32_t>(image.size()));
    }
    static SNDObjectHandle LoadEvent(uint32_t id, const so::Event& event) {
        return Load(id, so::Bao(so::kEventKind, so::EventBody(event)));
    }
    static SNDObjectHandle LoadResource(uint32_t id, const so::Resource& resource) {
        return Load(id, so::Bao(so::kResourceKind, so::ResourceBody(resource)));
    }
    static SNDObjectHandle LoadTone(uint32_t id) { return Load(id, so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01))); }
    static bool Loaded(const SNDObjectHandle& handle) { return handle.GetObjectHandle().GetObjectInternal() != nullptr; }
    // Loads the project settings from the body and activates them; the handle is dropped, the
    // load kept. → SND_fn_bInitDataLoadSnd's answer.
    static int32_t Activate(const so::Bytes& projectBody) {
        SNDObjectHandle project = Load(so::kProjectId, so::Bao(so::kProjectKind, projectBody));
        return SND_fn_bInitDataLoadSnd(project);
    }
    static int32_t Activate(const so::Project& project = so::Project()) { return Activate(so::ProjectBody(project)); }
    // The engine's report of a code and detail, as the debug text shows it.
    static std::string Report(uint32_t code, const std::string& detail) {
        return std::string("ERROR: ") + SND_fn_szGetErrorCategorySnd(code) + " -- " + detail + "\n";
    }
};
