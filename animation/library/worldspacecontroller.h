// Kinema::WorldSpaceController: changes an actor instance's pose in world space after its world
// matrices are built, with a fading weight.
//
// Stand-in until world-space controllers are built: an owned object the instance destroys.
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

class WorldSpaceController {
public:
    KCORE_MEMORY_CATEGORY(101)

    virtual ~WorldSpaceController() {}
};

}  // namespace Kinema
