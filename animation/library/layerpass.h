// Kinema::LayerPass: a step the motion layer system runs after it has blended its layers in each
// update (morph weights, repositioning).
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

class MotionLayerSystem;

class LayerPass {
public:
    KCORE_MEMORY_CATEGORY(301)

    explicit LayerPass(MotionLayerSystem* layerSystem) : mLayerSystem(layerSystem) {}
    virtual ~LayerPass() {}
    virtual unsigned int GetType() const = 0;
    virtual void Process() = 0;

    MotionLayerSystem* GetLayerSystem() const { return mLayerSystem; }

protected:
    MotionLayerSystem* mLayerSystem;  // the owner

private:
    LayerPass(const LayerPass&) = delete;
    LayerPass& operator=(const LayerPass&) = delete;
};

}  // namespace Kinema
