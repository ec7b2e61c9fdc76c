// Kinema::RepositioningLayerPass: the layer pass that moves the actor instance by how far the
// actor's repositioning node travelled in the playing motions, keeping the node in place.
//
// Each update the node's travel since the previous update is measured in every layer that drives
// it (from the bottom layer up, a loop in the update bridged once), blended by the layers' weights
// (additive layers add), scaled by the instance's scale, turned by the node's ancestors' and the
// instance's rotations and added to the instance's position; the node goes back to its bind-pose
// position. Only the position bit (Actor::REPOSITION_POSITION) of the actor's mask is acted on.
#pragma once

#include "animation/core/array.h"
#include "animation/library/layerpass.h"

namespace Kinema {

class MotionInstance;
struct LocalTransform;

class RepositioningLayerPass : public LayerPass {
public:
    enum { TYPE_ID = 2 };
    static constexpr unsigned int kNoNode = 0xFFFFFFFFu;

    explicit RepositioningLayerPass(MotionLayerSystem* layerSystem)
        : LayerPass(layerSystem), mAncestors(301), mCachedNode(kNoNode) {}
    unsigned int GetType() const override { return TYPE_ID; }
    void Process() override;

    // out's position = the node's position at time a minus at time b in the instance's motion (out
    // the identity when the motion cannot compute single nodes); out's rotation is kept.
    void CalcRelativeTransform(MotionInstance* instance, unsigned int node, float a, float b, LocalTransform* out);

    // The repositioning node's ancestors, root first.
    const KCore::Array<unsigned int>& GetAncestors() const { return mAncestors; }

private:
    KCore::Array<unsigned int> mAncestors;
    unsigned int mCachedNode;
};

}  // namespace Kinema
