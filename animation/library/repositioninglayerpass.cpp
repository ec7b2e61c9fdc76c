/*
 * Turns the travel of one node in the playing motions into movement of the whole actor instance.
 * Process caches the node's ancestors, gets the travel of the layers through
 * CalcRelativeTransform, blends it from the bottom layer up, then scales and rotates the result
 * before adding it to the instance's position. It reads the ancestors' current local rotations, so
 * those must be up to date when it runs. Finally it puts the node back at its bind position.
 */
#include "animation/library/repositioninglayerpass.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localtransform.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionlayersystem.h"
#include "animation/library/node.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

}  // namespace

void RepositioningLayerPass::CalcRelativeTransform(MotionInstance* instance, unsigned int node, float a, float b,
                                                   LocalTransform* out) {
    Motion* motion = instance->GetMotion();
    // A motion that cannot compute one node alone yields no travel, so its layer still takes part
    // in the blend with a zero step.
    if (!motion || !motion->GetSupportsCalcNodeTransform()) {
        *out = LocalTransform();
        return;
    }
    Actor* actor = mLayerSystem->GetActorInstance()->GetActor();
    const bool retarget = instance->GetRetargetEnabled();
    LocalTransform atA, atB;
    motion->CalcNodeTransform(instance, &atA, actor, node, a, retarget);
    motion->CalcNodeTransform(instance, &atB, actor, node, b, retarget);
    out->mPosition = atA.mPosition - atB.mPosition;
}

void RepositioningLayerPass::Process() {
    ActorInstance* actorInstance = mLayerSystem->GetActorInstance();
    Actor* actor = actorInstance->GetActor();
    const Node* repositioning = actor->GetRepositioningNode();
    const unsigned int numInstances = mLayerSystem->GetNumMotionInstances();
    if (!repositioning || actor->GetRepositioningMask() == 0 || numInstances == 0) return;
    const unsigned int node = actor->GetRepositioningNodeIndex();
    if (node >= actorInstance->GetTransformData().GetNumTransforms()) return;

    // The chain is rebuilt only when the node index changes; new parents under the same index are
    // not noticed.
    if (node != mCachedNode) {
        mAncestors.Clear(true);
        mAncestors.Reserve(4);
        const unsigned int numNodes = actor->GetNumNodes();
        // A parent chain longer than the node count is a loop: it ends there.
        for (unsigned int parent = repositioning->GetParentIndex();
             parent < numNodes && mAncestors.GetLength() < numNodes; parent = actor->GetNode(parent)->GetParentIndex())
            mAncestors.Insert(0, parent);
        mCachedNode = node;
    }

    Vec3 total;
    // The last motion instance is the bottom layer. Testing before the decrement lets the unsigned
    // index reach 0 without wrapping.
    for (unsigned int i = numInstances; i-- > 0;) {
        MotionInstance* instance = mLayerSystem->GetMotionInstance(i);
        if (!instance || node >= instance->GetMotionLinks().GetLength() ||
            instance->GetMotionLink(node) == MotionInstance::kNoLink)
            continue;
        const float w = instance->GetWeight();
        float previous = instance->GetLastCurrentTime();
        Vec3 d;
        // A paused layer has zero travel but is still blended: with weight 0.25 it cuts the travel
        // from below to 75 percent.
        if (!instance->IsPaused()) {
            LocalTransform step;
            const float maxTime = instance->GetMotion() ? instance->GetMotion()->GetMaxTime() : 0.0f;
            // Splits the step at the loop so the jump between end and start is not counted.
            // Playing forward in a 2 second motion from 1.8 to 0.3, it adds the travel from 1.8 to
            // 2, then from 0 to 0.3. Playing backward from 0.2 to 1.7, it goes from 0.2 to 0, then
            // from 2 to 1.7.
            if (instance->HasLooped() && !instance->GetRepositionAfterLoop()) {
                if (instance->GetPassedTime() >= 0.0f) {
                    CalcRelativeTransform(instance, node, maxTime, previous, &step);
                    previous = 0.0f;
                } else {
                    CalcRelativeTransform(instance, node, 0.0f, previous, &step);
                    previous = maxTime;
                }
                d += step.mPosition;
            }
            CalcRelativeTransform(instance, node, instance->GetCurrentTime(), previous, &step);
            d += step.mPosition;
        }
        // With a bottom travel of 4 at weight 1 and a layer above with travel 8 at weight 0.25,
        // normal blending gives 4 * 0.75 + 8 * 0.25 = 5, and additive gives 4 + 2 = 6.
        if (i == numInstances - 1)
            total = d * w;
        else if (instance->GetBlendMode() == MotionInstance::BLEND_ADDITIVE)
            total += d * w;
        else
            total = total * (1.0f - w) + d * w;
    }
    const Vec3& scale = actorInstance->GetLocalScale();
    total = Vec3(total.x * scale.x, total.y * scale.y, total.z * scale.z);

    // Without the position bit neither the instance nor the node is changed.
    if (!(actor->GetRepositioningMask() & Actor::REPOSITION_POSITION)) return;
    const LocalTransform* locals = actorInstance->GetTransformData().GetLocalTransforms();
    Quat rotation;
    const unsigned int numTransforms = actorInstance->GetTransformData().GetNumTransforms();
    for (unsigned int i = 0; i < mAncestors.GetLength(); ++i)
        if (mAncestors[i] < numTransforms) rotation = locals[mAncestors[i]].mRotation * rotation;
    rotation = actorInstance->GetLocalRot() * rotation;
    actorInstance->SetLocalPos(actorInstance->GetLocalPos() + rotation * total);
    TransformData& data = actorInstance->GetTransformData();
    // The travel is now in the instance's position; leaving it in the node as well would show it
    // twice.
    data.SetLocalPos(node, data.GetOrgTransforms()[node].mPosition);
}

}  // namespace Kinema
