// The registry of timing strategies and the interpolation tables, both engine singletons.
// Stand-ins until the element states are built: the engine makes and deletes them; they hold
// nothing yet.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class TimingStrategyManager : public Singleton<TimingStrategyManager> {
    SORVO_HEAP_ALLOCATED
};

class Interpolator : public Singleton<Interpolator> {
    SORVO_HEAP_ALLOCATED
};

}  // namespace sorvo
