// Kinema::LocalPose: one local transform per node of an actor, indexed by node index, and the
// blends the motion layers use to combine poses.
//
// Every blend reads the actor instance's enabled-node list and touches those nodes only, in list
// order. Plain blend of a (source) toward b (dest) by w: w >= 1 gives b, w <= 0 gives a, otherwise
// positions are interpolated linearly and rotations normalised after a linear interpolation
// that takes b negated when the two point in opposite hemispheres. A node's weight is the layer
// weight times its byte in the motion instance's per-node weight table / 255 (1 when the table is
// empty or the node has no motion link).
#pragma once

#include "animation/core/array.h"
#include "animation/library/localtransform.h"

namespace Kinema {

class ActorInstance;
class MotionInstance;
class Node;
class TransformData;

class LocalPose {
public:
    LocalPose() : mTransforms(501) {}

    // Grows the storage to exactly count entries, new entries taking the identity rotation, or
    // lowers the length; with freeExtraMemory the capacity is then cut to the length.
    void SetNumTransforms(unsigned int count, bool freeExtraMemory);
    unsigned int GetNumTransforms() const { return mTransforms.GetLength(); }
    unsigned int GetMaxTransforms() const { return mTransforms.GetMaxLength(); }
    LocalTransform& operator[](unsigned int node) { return mTransforms[node]; }
    const LocalTransform& operator[](unsigned int node) const { return mTransforms[node]; }
    LocalTransform* GetTransforms() { return mTransforms.GetPtr(); }

    // Sizes dest to this pose's length and copies the enabled nodes' transforms into it.
    void CopyTo(LocalPose* dest, ActorInstance* actorInstance) const;
    // Blends this pose (the pose so far) toward dest (a layer's pose) in place: mixed when the
    // motion instance mixes, otherwise non-mixed.
    void Blend(LocalPose* dest, float weight, MotionInstance* instance);
    // The layer replaces every enabled node: additive mode adds its difference from the bind
    // pose; with a per-node weight table each node blends by its node weight; otherwise weight
    // >= 1 copies dest (out sized to it), <= 0 copies this pose into a different out.
    void BlendNonMixed(LocalPose* dest, float weight, MotionInstance* instance, LocalPose* out);
    // Only the enabled nodes the motion drives (a motion link) are blended, additively or
    // plainly by their node weight; the others keep what out holds. Nothing is resized.
    void BlendMixed(LocalPose* dest, float weight, MotionInstance* instance, LocalPose* out);

    // One node: dest read as a difference from the node's bind-pose transform in the transform
    // data, added on top of source by the weight (<= 0: source).
    static void BlendTransformAdditive(TransformData* transformData, Node* node, const LocalTransform& source,
                                       const LocalTransform& dest, float weight, LocalTransform* out);
    // The plain blend of a toward b.
    static void BlendTransform(const LocalTransform& a, const LocalTransform& b, float weight, LocalTransform* out);

private:
    KCore::Array<LocalTransform> mTransforms;
};

}  // namespace Kinema
