// The game's actor table.
//
// BM_ActorsUpdate: CActorMgr::Update of one frame (1/60 s) with the coach in the table, set up as
// the workout sets it up (the animation library on the game's blocks 16 and 25, the actor loaded
// through CActorMgr::iLoadActor, then given the coach built in memory so that it has its meshes),
// playing the looping "breathe" with its head and eyes following a point: the motion layers,
// matrices, morph and skinning deformers (the skinning run as a drawn frame runs it, before the
// vertices are read), the scene nodes placed and the fades. Reports the time
// per actor and frame (us_per_actor; the tools' main block holds one coach with its meshes).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/softskin.h"
#include "animation/lookatctrl.h"
#include "bench/bench_coach.h"
#include "foundation/memblock.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/pak_writer.h"

namespace {

namespace fs = std::filesystem;

void BM_ActorsUpdate(benchmark::State& state) {
    const int actors = static_cast<int>(state.range(0));
    const fs::path disc = fs::temp_directory_path() / ("fc_actors_bench_" + std::to_string(::getpid()));
    std::string error;
    {
        ActorScene scene;
        // The coach's skeleton as a file the table loads.
        if (!BenchStartCoachScene(scene, disc, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Everything made on this thread goes into the main block, as the workout's actors do.
        CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
        std::unique_ptr<Kinema::SkeletalMotion> breathe(coach::BuildMotion("breathe"));
        std::vector<std::unique_ptr<CLookAtController>> looks;
        for (int i = 0; i < actors; ++i) {
            CAnimatedModel* model = BenchLoadCoach(scene);
            if (!model || !breathe) {
                state.SkipWithError("the coach cannot be set up");
                break;
            }
            Kinema::PlayBackInfo info;
            info.mBlendInTime = 0.0f;
            model->poGetActorInstance()->GetMotionSystem()->PlayMotion(breathe.get(), &info);
            looks.push_back(std::make_unique<CLookAtController>());
            looks.back()->Init(model);
            looks.back()->AffectBone("Long_Head", CLookAtController::EC_HEAD, 0.3f, 1.0f);
            looks.back()->AffectBone("New_right_eye", CLookAtController::EC_R_EYE, 2.0f, 1.0f);
            looks.back()->AffectBone("New_left_eye", CLookAtController::EC_L_EYE, 2.0f, 1.0f);
            looks.back()->Activate();
            looks.back()->SetTargetPoint(KCore::TVector3<float>(-150.0f, -400.0f, 170.0f));
        }
        for (int i = 0; i < 60 && !state.error_occurred(); ++i) CActorMgr::Update(ACTOR_SCENE_STEP);
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            CActorMgr::Update(ACTOR_SCENE_STEP);
            Kinema::SoftSkinDeformer::SkinPending();  // as a drawn frame does before it reads the vertices
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (state.iterations() > 0)
            state.counters["us_per_actor"] = seconds * 1e6 / static_cast<double>(state.iterations()) / actors;
        for (auto& look : looks) look->Finish();
        CActorMgr::Finish();
    }
    std::error_code ec;
    fs::remove_all(disc, ec);
}
BENCHMARK(BM_ActorsUpdate)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
