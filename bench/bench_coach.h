// The builder's coach as the workout's actor table holds her, for the benchmarks: her skeleton
// written to DIR/coach.xac with DIR mounted as the disc, then loaded through CActorMgr and given
// her meshes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/library/actor.h"
#include "foundation/memblock.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/actor_scene.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/pak_writer.h"

// False with a message.
inline bool BenchWriteCoachDisc(const std::filesystem::path& disc, std::string& error) {
    bool written = false;
    {
        // The coach built only to be written out is the benchmark's own memory, not the game's.
        HostAllocScope host;
        std::unique_ptr<Kinema::Actor> skeleton(coach::BuildCoach());
        written = skeleton && WriteBytesFile((disc / "coach.xac").string(),
                                             animfile::WriteActorFile(*skeleton, KCore::Endian::ENDIAN_LITTLE, false).bytes,
                                             error);
        if (!written && error.empty()) error = "the coach cannot be built";
    }
    return written && ActorSceneMountDisc(disc.string(), {}, error);
}

// The scene started and the disc written and mounted; false with a message.
inline bool BenchStartCoachScene(ActorScene& scene, const std::filesystem::path& disc, std::string& error) {
    if (!scene.Start(error)) return false;
    CMemBlockScope block(ACTOR_SCENE_MAIN_BLOCK);
    return BenchWriteCoachDisc(disc, error);
}

// Null when she cannot be set up.
inline CAnimatedModel* BenchLoadCoach(ActorScene& scene) {
    CAnimatedModel* model = CActorMgr::poGetActorModel(scene.Load("coach.xac"));
    if (!model || !model->bSetUpActor(coach::BuildCoach(), "coach.xac", scene.Graph().GetRootSceneNode()))
        return nullptr;
    return model;
}
