// Kinema::RepositioningLayerPass: the layer pass that moves the actor instance by how far the
// actor's repositioning node travelled in the playing motions, keeping the node in place.
//
// Stand-in until repositioning is built: its pass changes nothing.
#pragma once

#include "animation/library/layerpass.h"

namespace Kinema {

class RepositioningLayerPass : public LayerPass {
public:
    enum { TYPE_ID = 2 };

    explicit RepositioningLayerPass(MotionLayerSystem* layerSystem) : LayerPass(layerSystem) {}
    unsigned int GetType() const override { return TYPE_ID; }
    void Process() override {}
};

}  // namespace Kinema
