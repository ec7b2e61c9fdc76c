// Kinema::LocalSpaceController: changes the local pose of some nodes of an actor instance by code,
// playing as a mixing motion layer.
//
// Stand-in until local-space controllers are built: an owned object the instance destroys.
#pragma once

#include "animation/core/memory.h"

namespace Kinema {

class LocalSpaceController {
public:
    KCORE_MEMORY_CATEGORY(304)

    virtual ~LocalSpaceController() {}
};

}  // namespace Kinema
