/*
 * Fades a controller's weight towards a target and keeps the mask of nodes it may change.
 * SetWeight either jumps or stores a signed speed, and UpdateWeight then has to be called with the
 * elapsed time until the target is reached. The mask starts all false, so nodes must be switched
 * on before the controller can blend them.
 */
#include "animation/library/worldspacecontroller.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/node.h"

namespace Kinema {

WorldSpaceController::WorldSpaceController(ActorInstance* instance)
    : mNodeMask(101), mActorInstance(instance), mWeight(0.0f), mTargetWeight(0.0f), mWeightSpeed(0.0f), mFading(false) {
    const unsigned int numNodes = instance ? instance->GetActor()->GetNumNodes() : 0;
    mNodeMask.Resize(numNodes);
    for (unsigned int i = 0; i < mNodeMask.GetLength(); ++i) mNodeMask[i] = false;
}

void WorldSpaceController::SetWeight(float weight, float blendTime) {
    if (blendTime == 0.0f) {
        mWeight = mTargetWeight = weight;
        mWeightSpeed = 0.0f;
        mFading = false;
        if (mWeight < 1e-5f) OnFullyDeactivated();
        if (mWeight > 0.99999f) OnFullyActivated();
        return;
    }
    mTargetWeight = weight;
    mFading = true;
    // Measured from the current weight, so a fade can be redirected without a jump: from 0.25 to 1
    // in 1.5 s gives 0.5 per second.
    mWeightSpeed = (weight - mWeight) / blendTime;
}

void WorldSpaceController::UpdateWeight(float timeDelta) {
    if (!mFading) return;
    mWeight += mWeightSpeed * timeDelta;
    // The sign of the speed tells from which side the target is approached, and an overshoot is
    // set back to it. A speed of 0, from a fade to the weight already held, takes the else branch
    // and ends at the first update.
    if (mWeightSpeed > 0.0f) {
        if (mWeight < mTargetWeight) return;
        mWeight = mTargetWeight;
        mFading = false;
        if (mTargetWeight > 0.999999f) OnFullyActivated();
    } else {
        if (mWeight > mTargetWeight) return;
        mWeight = mTargetWeight;
        mFading = false;
        if (mTargetWeight < 1e-5f) OnFullyDeactivated();
    }
}

void WorldSpaceController::RecursiveSetNodeMask(unsigned int node, bool value) {
    const Actor* actor = mActorInstance->GetActor();
    if (node >= mNodeMask.GetLength() || node >= actor->GetNumNodes()) return;
    mNodeMask[node] = value;
    const Node* n = actor->GetNode(node);
    for (unsigned int c = 0; c < n->GetNumChildNodes(); ++c) RecursiveSetNodeMask(n->GetChildIndex(c), value);
}

void WorldSpaceController::CopyBaseClassWeightSettings(WorldSpaceController* source) {
    // The mask and the instance are not copied. A fade under way goes on in the copy from the same
    // weight at the same speed.
    mWeight = source->mWeight;
    mTargetWeight = source->mTargetWeight;
    mFading = source->mFading;
    mWeightSpeed = source->mWeightSpeed;
}

}  // namespace Kinema
