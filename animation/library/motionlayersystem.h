// Kinema::MotionLayerSystem: the motion system that plays motions as a stack of layers ordered by
// priority.
//
// Stand-in until the layer system is built: it has no layers, so its update leaves the pose
// alone.
#pragma once

#include "animation/library/motionsystem.h"

namespace Kinema {

class MotionLayerSystem : public MotionSystem {
public:
    explicit MotionLayerSystem(ActorInstance* actorInstance) : MotionSystem(actorInstance) {}

    unsigned int GetType() const override { return 1; }
    const char* GetTypeString() const override { return "MotionLayerSystem"; }
    void Update(float timeDelta, bool updateNodes) override;
};

}  // namespace Kinema
