// The areas cloned for duplicate area instances, by package.
// Stand-in until area duplication is built: it holds no clones, so removing a package's clones
// does nothing.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class Package;

class DuplicateAreaManager : public Singleton<DuplicateAreaManager> {
    SORVO_HEAP_ALLOCATED
public:
    // Destroys the clones made for the package's areas.
    void RemoveDuplicatedAreas(Package* poPackage) { (void)poPackage; }
};

}  // namespace sorvo
