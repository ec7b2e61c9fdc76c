#include "animation/library/actorinstance.h"

#include "animation/library/actor.h"

namespace Kinema {

ActorInstance::ActorInstance(Actor* actor) : mEnabledNodes(402), mActor(actor), mLODLevel(0) {
    const unsigned int n = actor ? actor->GetNumNodes() : 0;
    mEnabledNodes.Reserve(n);
    for (unsigned int i = 0; i < n; ++i) mEnabledNodes.Add(static_cast<unsigned short>(i));
}

void ActorInstance::DisableNode(unsigned short node) {
    const unsigned int at = mEnabledNodes.Find(node);
    if (at != KCore::Array<unsigned short>::kNotFound) mEnabledNodes.Remove(at);
}

void ActorInstance::UpdateMeshDeformers(float timeDelta) {
    if (mActor) mActor->UpdateMeshDeformers(this, timeDelta);
}

}  // namespace Kinema
