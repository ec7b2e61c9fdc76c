// Kinema::MotionSystem: what plays motions on an actor instance and blends them into its local
// transforms; every actor instance owns one.
//
// Stand-in until motion systems are built: only the actor instance and the per-frame update,
// which the layer system implements.
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

class ActorInstance;

class MotionSystem {
public:
    KCORE_MEMORY_CATEGORY(301)

    explicit MotionSystem(ActorInstance* actorInstance) : mActorInstance(actorInstance) {}
    virtual ~MotionSystem() {}
    virtual unsigned int GetType() const = 0;
    virtual const char* GetTypeString() const = 0;
    // Advances the motions and, with updateNodes, blends them into the instance's local transforms.
    virtual void Update(float timeDelta, bool updateNodes) = 0;

    ActorInstance* GetActorInstance() const { return mActorInstance; }

private:
    MotionSystem(const MotionSystem&) = delete;
    MotionSystem& operator=(const MotionSystem&) = delete;

    ActorInstance* mActorInstance;
};

}  // namespace Kinema
