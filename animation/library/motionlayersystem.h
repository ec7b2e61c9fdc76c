// Kinema::MotionLayerSystem: the motion system that plays motions as a stack of layers ordered by
// priority (a new instance goes on top of the layers of its own priority).
//
// Each update advances every layer, stops layers whose loops or play time ran out (fading them
// out so that the fade ends with the motion when asked), removes layers faded out to weight 0
// and, under a non-mixing layer at full weight, the layers it hides; starts a queued instance
// when due; then blends the layers from the bottom up over the bind pose into the actor
// instance's local transforms, and runs the layer passes (morph weights, then repositioning).
// Layers below weight 0.001 do not contribute.
#pragma once

#include "animation/core/array.h"
#include "animation/library/motionsystem.h"

namespace Kinema {

class LayerPass;
class RepositioningLayerPass;

class MotionLayerSystem : public MotionSystem {
public:
    enum { TYPE_ID = 1 };
    // Layers lighter than this are left out of the pose.
    static constexpr float kMinWeight = 0.001f;

    // Makes the morph layer pass and the repositioning pass.
    explicit MotionLayerSystem(ActorInstance* actorInstance);
    // Deletes the layer passes and the repositioning pass, then (as a motion system) the layers.
    ~MotionLayerSystem() override;

    unsigned int GetType() const override { return TYPE_ID; }
    const char* GetTypeString() const override { return "MotionLayerSystem"; }
    void Update(float timeDelta, bool updateNodes) override;
    MotionInstance* FindFirstNonMixingMotionInst() override;
    // Links the motion to the actor, puts the instance before the first layer of a lower or
    // equal priority, then unpauses, activates and fades it in as the info says.
    void StartMotion(MotionInstance* instance, PlayBackInfo* info) override;
    void ReserveMotionInstances(unsigned int n) override {
        MotionSystem::ReserveMotionInstances(n);
        mUpdateList.Reserve(n);
    }

    // Stops, removes and overwrites layers (the update's second step).
    void UpdateMotionTree();
    // Blends the active layers over the bind pose into the actor instance's local transforms.
    void UpdateNodes();
    // Removes (and deletes) the layers below the instance whose motion has the type of its
    // motion, from the bottom up; returns how many.
    unsigned int RemoveLayersBelow(MotionInstance* instance);

    unsigned int GetNumLayerPasses() const { return mLayerPasses.GetLength(); }
    LayerPass* GetLayerPass(unsigned int i) const { return mLayerPasses[i]; }
    RepositioningLayerPass* GetRepositioningLayerPass() const { return mRepositioningPass; }

private:
    KCore::Array<LayerPass*> mLayerPasses;
    RepositioningLayerPass* mRepositioningPass;
    KCore::Array<MotionInstance*> mUpdateList;  // the layers at the start of an update
};

}  // namespace Kinema
