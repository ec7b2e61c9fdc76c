// Kinema::PMorphLayerPass: the layer pass that blends the morph weights of the playing motions
// into the actor instance's morph setup instance.
//
// Stand-in until morph motions are played: its pass changes nothing.
#pragma once

#include "animation/library/layerpass.h"

namespace Kinema {

class PMorphLayerPass : public LayerPass {
public:
    enum { TYPE_ID = 1 };

    explicit PMorphLayerPass(MotionLayerSystem* layerSystem) : LayerPass(layerSystem) {}
    unsigned int GetType() const override { return TYPE_ID; }
    void Process() override {}
};

}  // namespace Kinema
