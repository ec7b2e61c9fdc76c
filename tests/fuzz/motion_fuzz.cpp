// Skeletal motion files played: a motion read by the importer, linked to the coach's nodes and
// sampled on an instance of it, as a plain layer and as a mirrored, backward mixing layer at a
// lower motion LOD level, then stopped and faded out.
#include <memory>
#include <string>
#include <vector>

#include "animation/core/memoryfile.h"
#include "animation/import/importer.h"
#include "animation/import/install.h"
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
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace {
// The libraries, the importer and the coach (registered with the actor manager) for the whole run.
Kinema::Actor* Coach() {
    static std::unique_ptr<coach::LibraryScope> s_library;
    static Kinema::Actor* s_coach = nullptr;
    if (s_library) return s_coach;
    Kinema::InstallImporter();
    s_library.reset(new coach::LibraryScope);
    coach::Options options;
    options.levels = 1;
    options.morphs = false;
    s_coach = coach::BuildCoach(options);
    if (s_coach) Kinema::gKinema->GetActorManager()->RegisterMasterActor(s_coach, 0);
    return s_coach;
}
}  // namespace

FUZZ_SEEDS(seeds) {
    if (!Coach()) return;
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
    Kinema::Actor* actor = Coach();
    if (!actor) return;
    std::vector<unsigned char> bytes(data, data + size);
    KCore::MemoryFile file;
    if (!file.Open(bytes.data(), static_cast<unsigned int>(bytes.size()))) return;
    // The instance goes before the motion its layers play.
    std::unique_ptr<Kinema::SkeletalMotion> motion(Kinema::gKinema->GetImporter()->LoadSkeletalMotion(&file));
    if (!motion) return;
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
    system->PlayMotion(motion.get(), &plain);
    system->PlayMotion(motion.get(), &mixed);
    for (int i = 0; i < 8; ++i) {
        instance->SetMotionLODLevel(static_cast<unsigned int>(i % 3));
        instance->UpdateTransformations(i < 4 ? 1.0f / 60.0f : 0.7f, true);
    }
    Kinema::LocalTransform transform;
    for (unsigned int i = 0; i < system->GetNumMotionInstances(); ++i) {
        Kinema::MotionInstance* layer = system->GetMotionInstance(i);
        if (layer->GetMotion() != motion.get()) continue;
        for (unsigned int node = 0; node < actor->GetNumNodes(); node += 7)
            motion->CalcNodeTransform(layer, &transform, actor, node, 0.5f, true);
    }
    system->StopAllMotions();
    instance->UpdateTransformations(1.0f, true);
    instance.reset();
}
