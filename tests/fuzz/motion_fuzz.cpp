// Skeletal motion files played: a motion read by the game's importer, linked to the coach's nodes
// and sampled on an instance of it, as a plain layer and as a mirrored, backward mixing layer at
// other motion LOD levels, then stopped and faded out.
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/kinema.h"
#include "animation/library/localtransform.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

// The libraries start afresh now and then, so that the names the library keeps from every motion
// read do not pile up.
constexpr int kInputsPerStart = 512;

// The libraries with the importer, and the coach registered with the actor manager.
struct Stage {
    animfile::ImportScope scope;
    std::unique_ptr<Kinema::Actor> coach;

    Stage() {
        if (!scope.IsStarted()) return;
        coach::Options options;
        options.levels = 1;
        options.morphs = false;
        coach.reset(coach::BuildCoach(options));
        if (coach) Kinema::gKinema->GetActorManager()->RegisterMasterActor(coach.get(), 0);
    }
    ~Stage() {
        if (coach) Kinema::gKinema->GetActorManager()->UnregisterMasterActor(coach.get());
    }
};

Kinema::Actor* Coach(bool mayRestart) {
    static std::unique_ptr<Stage> s_stage;
    static int s_inputs = 0;
    if (!s_stage || (mayRestart && s_inputs++ % kInputsPerStart == 0)) {
        s_stage.reset();
        s_stage.reset(new Stage);
    }
    return s_stage->coach.get();
}

}  // namespace

FUZZ_SEEDS(seeds) {
    if (!Coach(false)) return;
    for (const char* name : {"wave", "walk"}) {
        std::unique_ptr<Kinema::SkeletalMotion> motion(coach::BuildMotion(name));
        if (!motion) continue;
        seeds.Add(std::string(name) + "_le.xsm",
                  animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_LITTLE, name).bytes);
        seeds.Add(std::string(name) + "_be.xsm",
                  animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_BIG, name).bytes);
    }
}

FUZZ_TARGET(data, size) {
    Kinema::Actor* actor = Coach(true);
    if (!actor) return;
    // The load owns the motion and goes after the instance whose layers play it.
    const animfile::AnimLoad load(std::vector<uint8_t>(data, data + size), animfile::FILE_MOTION);
    if (!load.motion) return;
    std::unique_ptr<Kinema::ActorInstance> instance(Kinema::gKinema->GetActorManager()->CreateInstance(actor, 0));
    if (!instance) return;
    Kinema::MotionSystem* system = instance->GetMotionSystem();
    Kinema::PlayBackInfo plain;
    plain.mBlendInTime = 0.0f;
    Kinema::PlayBackInfo mixed;
    mixed.mMix = true;
    mixed.mMirrorMotion = true;
    mixed.mPlayMode = Kinema::PlayBackInfo::PLAYMODE_BACKWARD;
    mixed.mPriorityLevel = 1;
    mixed.mNumLoops = 2;
    mixed.mRetarget = true;
    system->PlayMotion(load.motion, &plain);
    system->PlayMotion(load.motion, &mixed);
    for (int i = 0; i < 8; ++i) {
        instance->SetMotionLODLevel(static_cast<unsigned int>(i % 3));
        instance->UpdateTransformations(i < 4 ? 1.0f / 60.0f : 0.7f, true);
    }
    Kinema::LocalTransform transform;
    for (unsigned int i = 0; i < system->GetNumMotionInstances(); ++i) {
        Kinema::MotionInstance* layer = system->GetMotionInstance(i);
        if (layer->GetMotion() != load.motion) continue;
        for (unsigned int node = 0; node < actor->GetNumNodes(); node += 7)
            load.motion->CalcNodeTransform(layer, &transform, actor, node, 0.5f, true);
    }
    system->StopAllMotions();
    instance->UpdateTransformations(1.0f, true);
}
