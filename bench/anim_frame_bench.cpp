// BM_AnimFrame: one frame of the coach as the workout plays it through the animation manager
// (CActorMgr::Update of 1/60 s): the coach's actor with its geometry, "wave"
// looping from a motion file, the lip-sync morph motion replayed whenever it ends, a timed manual
// morph (smile); motion sampling and blending, matrices, skinning (run as a drawn frame runs it,
// before the vertices are read), morphs and the scene nodes placed. Time per frame in microseconds, on one core, and x_budget: that time over the
// frame's budget of 500 us.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/softskin.h"
#include "foundation/memblock.h"
#include "render/scene/scenegraphmgr.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/script_tools.h"

namespace {

void WriteFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A disc with the coach (as the script world loads it), "wave" and the lip-sync motion; empty
// when the libraries cannot start.
std::string WriteDisc() {
    char templ[] = "/tmp/fc_anim_frame_XXXXXX";
    if (!mkdtemp(templ)) return "";
    const std::string dir = templ;
    coach::LibraryScope libraries;
    if (!libraries.IsStarted()) return "";
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    WriteFile(dir, "data/actors/models/Nerya_Grey/Nerya.xac",
              animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes);
    std::unique_ptr<Kinema::SkeletalMotion> wave(coach::BuildMotion("wave"));
    WriteFile(dir, "data/actors/anims/wave.xsm",
              animfile::WriteSkeletalMotionFile(*wave, KCore::Endian::ENDIAN_LITTLE, "wave").bytes);
    WriteFile(dir, "data/actors/anims/lipsync/hello.xpm",
              animfile::WriteLipSyncFile(KCore::Endian::ENDIAN_LITTLE, 1.5f).bytes);
    return dir;
}

void BM_AnimFrame(benchmark::State& state) {
    const std::string disc = WriteDisc();
    std::string error;
    // The world is made in the game's blocks on every run (a run before this one left the
    // thread's memory with the host), so that emptying them lets go of all of it.
    OSHostSetGameThread(true);
    bool bWorld = !disc.empty() && ToolInitScriptWorld(disc, error);
    // The actor file holds the skeleton: the coach's model is given the coach built in memory,
    // with its meshes, skinning and morph targets, in the phase's block.
    if (bWorld && CActorMgr::poGetSlot(TOOL_COACH_ACTOR)) {
        CMemBlockScope block(16);
        bWorld = CActorMgr::poGetActorModel(TOOL_COACH_ACTOR)
                     ->bSetUpActor(coach::BuildCoach(), "data/actors/models/Nerya_Grey/Nerya.xac",
                                   CActorMgr::m_poSceneGraph->GetRootSceneNode());
    }
    // The benchmark's own memory stays with the host; the game's calls run in its blocks.
    OSHostSetGameThread(false);
    if (!bWorld) {
        state.SkipWithError(("the coach's world cannot be set up: " + error).c_str());
        return;
    }
    if (!CActorMgr::poGetSlot(TOOL_COACH_ACTOR)) {
        state.SkipWithError("the coach cannot be loaded");
        return;
    }
    CAnimMgr::SetActor(TOOL_COACH_ACTOR);
    const int wave = CAnimMgr::iLoadAnimation("data/actors/anims/wave");
    const int lips = CAnimMgr::iLoadMorph("data/actors/anims/lipsync/hello");
    if (wave < 0 || lips < 0) {
        state.SkipWithError("the motions cannot be loaded");
        return;
    }
    CAnimMgr::SetNumLoops(-1);
    CAnimMgr::PlayAnimation(wave);
    CAnimMgr::iRegisterManualMorph("mesh_morph_smile");
    CAnimMgr::bSetManualMorph("mesh_morph_smile", 0.5f, 2.0f);
    CActorMgr::Update(1.0f / 60.0f);
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        if (!CAnimMgr::bIsPlayingMorph(lips)) CAnimMgr::PlayMorph(lips, true);
        CActorMgr::Update(1.0f / 60.0f);
        Kinema::SoftSkinDeformer::SkinPending();  // as a drawn frame does before it reads the vertices
    }
    // The processor time per frame over the 500 us budget (below 1: within it).
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["x_budget"] = seconds / static_cast<double>(state.iterations()) / 500e-6;
    std::system(("rm -rf '" + disc + "'").c_str());
}
BENCHMARK(BM_AnimFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
