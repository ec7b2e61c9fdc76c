#include "animation/library/motioninstance.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"

namespace Kinema {

MotionInstance::MotionInstance(Motion* motion, ActorInstance* actorInstance, unsigned int)
    : mMotionLinks(307), mNodeWeights(300), mMotion(motion), mActorInstance(actorInstance), mBlendMode(0), mFlags(0x2E60) {
    const unsigned int n = actorInstance ? actorInstance->GetActor()->GetNumNodes() : 0;
    if (n && mMotionLinks.Resize(n))
        for (unsigned int i = 0; i < n; ++i) mMotionLinks[i] = kNoLink;
}

}  // namespace Kinema
