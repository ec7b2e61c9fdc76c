/*
 * Combines the poses of motion layers node by node. Blend picks the mixed or the non-mixed path
 * from the motion instance, and both paths walk the actor instance's enabled nodes and hand each
 * one to the plain or the additive blend of a single transform. The source is this pose, the
 * layer's pose is dest, and the result goes to out, which Blend sets to this pose so that layers
 * pile up in place. Nodes that are not enabled are neither read nor written, so out keeps its old
 * values for them.
 */
#include "animation/library/localpose.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motioninstance.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"

namespace Kinema {

namespace {

typedef KCore::TQuaternion<float> Quat;

// The rotation of the plain blend for 0 < w < 1.
Quat BlendRotation(const Quat& a, const Quat& b, float w) {
    // Negating the weight of b has the effect of negating b, which is the same rotation, so the
    // blend takes the shorter way round.
    const float wb = a.Dot(b) < 0.0f ? -w : w;
    return (a * (1.0f - w) + b * wb).Normalize();
}

// The node's share of the layer weight.
float NodeWeight(const MotionInstance* instance, unsigned int node, float weight) {
    const KCore::Array<unsigned char>& table = instance->GetNodeWeights();
    // The test for a missing link matters to the non-mixed path only, since BlendMixed skips such
    // nodes before asking for a weight.
    if (table.IsEmpty() || instance->GetMotionLink(node) == MotionInstance::kNoLink) return weight;
    // A table shorter than the node list counts the missing nodes in full.
    if (node >= table.GetLength()) return weight;
    // A byte of 255 keeps the whole layer weight. A byte of 128 with a layer weight of 0.5 gives
    // about 0.251.
    return weight * (table[node] / 255.0f);
}

}  // namespace

void LocalPose::SetNumTransforms(unsigned int count, bool freeExtraMemory) {
    // An unchanged length skips the resize, but the capacity can still be cut below.
    if (count != mTransforms.GetLength()) mTransforms.Resize(count);
    if (freeExtraMemory) mTransforms.Shrink();
}

void LocalPose::CopyTo(LocalPose* dest, ActorInstance* actorInstance) const {
    // Nodes that are not enabled are not copied, so after this call dest holds its earlier or
    // newly created transforms for them.
    if (dest->GetNumTransforms() != GetNumTransforms()) dest->SetNumTransforms(GetNumTransforms(), true);
    const unsigned int n = actorInstance->GetNumEnabledNodes();
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned short node = actorInstance->GetEnabledNode(i);
        (*dest)[node] = mTransforms[node];
    }
}

// Passing this pose as out is possible because each node's result depends on the same node of the
// two poses and on no other node.
void LocalPose::Blend(LocalPose* dest, float weight, MotionInstance* instance) {
    if (instance->GetMixMode())
        BlendMixed(dest, weight, instance, this);
    else
        BlendNonMixed(dest, weight, instance, this);
}

void LocalPose::BlendTransform(const LocalTransform& a, const LocalTransform& b, float w, LocalTransform* out) {
    if (w >= 1.0f) {
        *out = b;
    } else if (w <= 0.0f) {
        *out = a;
    } else {
        // The result is built in full before it is stored, because out may be the same object as a
        // or b; an in-place Blend passes a and out as one transform.
        const LocalTransform result(a.mPosition * (1.0f - w) + b.mPosition * w, BlendRotation(a.mRotation, b.mRotation, w));
        *out = result;
    }
}

void LocalPose::BlendTransformAdditive(TransformData* transformData, Node* node, const LocalTransform& source,
                                       const LocalTransform& dest, float w, LocalTransform* out) {
    if (w <= 0.0f) {
        *out = source;
        return;
    }
    // The bind-pose transform is what dest is measured against, so a layer that equals the bind
    // pose adds nothing.
    const LocalTransform& org = transformData->GetOrgTransforms()[node->GetNodeIndex()];
    // For a partial weight the rotation is first blended from the bind pose toward dest. The step
    // from the bind pose to that target is then the weighted difference, which is multiplied onto
    // source. For positions, source 5, bind 1, dest 3 and w 0.5 give 5 + (3 - 1) * 0.5 = 6.
    const Quat target = w >= 1.0f ? dest.mRotation : BlendRotation(org.mRotation, dest.mRotation, w);
    const LocalTransform result(source.mPosition + (dest.mPosition - org.mPosition) * w,
                                (source.mRotation * (org.mRotation.Inverse() * target)).Normalize());
    *out = result;
}

void LocalPose::BlendNonMixed(LocalPose* dest, float weight, MotionInstance* instance, LocalPose* out) {
    ActorInstance* actorInstance = instance->GetActorInstance();
    const unsigned int n = actorInstance->GetNumEnabledNodes();
    const unsigned short* nodes = actorInstance->GetEnabledNodes();
    // Additive mode is tested first, so it also covers the case with a weight table, which
    // NodeWeight applies per node. Nothing is resized here, so out must already hold every enabled
    // node.
    if (instance->GetBlendMode() == MotionInstance::BLEND_ADDITIVE) {
        Actor* actor = actorInstance->GetActor();
        TransformData* data = &actorInstance->GetTransformData();
        for (unsigned int i = 0; i < n; ++i)
            BlendTransformAdditive(data, actor->GetNode(nodes[i]), mTransforms[nodes[i]], (*dest)[nodes[i]],
                                   NodeWeight(instance, nodes[i], weight), &(*out)[nodes[i]]);
        return;
    }
    // Weights differ per node here, so the shortcuts for a full or zero layer weight below cannot
    // be used; BlendTransform makes that choice for each node.
    if (!instance->GetNodeWeights().IsEmpty()) {
        for (unsigned int i = 0; i < n; ++i)
            BlendTransform(mTransforms[nodes[i]], (*dest)[nodes[i]], NodeWeight(instance, nodes[i], weight),
                           &(*out)[nodes[i]]);
        return;
    }
    if (weight >= 1.0f) {
        // At full weight this pose is not read, so out takes the length of dest, even when out is
        // this pose.
        if (out->GetNumTransforms() != dest->GetNumTransforms()) out->SetNumTransforms(dest->GetNumTransforms(), true);
        for (unsigned int i = 0; i < n; ++i) (*out)[nodes[i]] = (*dest)[nodes[i]];
    } else if (weight > 0.0f) {
        for (unsigned int i = 0; i < n; ++i)
            BlendTransform(mTransforms[nodes[i]], (*dest)[nodes[i]], weight, &(*out)[nodes[i]]);
    } else if (out != this) {
        // With a weight of zero or less this pose is the result. In place there is nothing to do,
        // so only a different out is sized and filled.
        if (out->GetNumTransforms() != GetNumTransforms()) out->SetNumTransforms(GetNumTransforms(), true);
        for (unsigned int i = 0; i < n; ++i) (*out)[nodes[i]] = mTransforms[nodes[i]];
    }
}

void LocalPose::BlendMixed(LocalPose* dest, float weight, MotionInstance* instance, LocalPose* out) {
    ActorInstance* actorInstance = instance->GetActorInstance();
    const unsigned int n = actorInstance->GetNumEnabledNodes();
    const unsigned short* nodes = actorInstance->GetEnabledNodes();
    const bool additive = instance->GetBlendMode() == MotionInstance::BLEND_ADDITIVE;
    Actor* actor = actorInstance->GetActor();
    TransformData* data = &actorInstance->GetTransformData();
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned short node = nodes[i];
        // An unlinked node is left alone in out. When called from Blend, out is this pose, so the
        // result of the layers below shows through.
        if (instance->GetMotionLink(node) == MotionInstance::kNoLink) continue;
        const float w = NodeWeight(instance, node, weight);
        if (additive)
            BlendTransformAdditive(data, actor->GetNode(node), mTransforms[node], (*dest)[node], w, &(*out)[node]);
        else
            BlendTransform(mTransforms[node], (*dest)[node], w, &(*out)[node]);
    }
}

}  // namespace Kinema
