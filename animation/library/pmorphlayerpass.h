// Kinema::PMorphLayerPass: the layer pass that blends the morph weights of the playing motions
// into the actor instance's morph setup instance.
//
// Every non-manual weight of the setup of the instance's level of detail starts at 0; the layers
// are then visited from the bottom up. A morph motion at weight w moves each non-manual weight to
// w x v + (1 - w) x weight, v being its curve's weight at the layer's time (for a target with
// phoneme sets the average of the curves sharing a set); any other motion scales the non-manual
// weights by 1 - w. Manual weights are the game's and stay as they are.
#pragma once

#include "animation/library/layerpass.h"

namespace Kinema {

class MotionInstance;
class PMorphMotion;
class PMorphTarget;

class PMorphLayerPass : public LayerPass {
public:
    enum { TYPE_ID = 1 };

    explicit PMorphLayerPass(MotionLayerSystem* layerSystem) : LayerPass(layerSystem) {}
    unsigned int GetType() const override { return TYPE_ID; }
    void Process() override;

    // What a morph motion played by the instance asks of the target (v above); `current` is the
    // target's weight so far.
    static float MotionWeight(const PMorphMotion& motion, const MotionInstance& instance, const PMorphTarget& target,
                              float current);
};

}  // namespace Kinema
