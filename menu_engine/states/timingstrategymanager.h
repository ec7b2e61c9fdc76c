// The registry of timing strategies, an engine singleton.
// Stand-in until the timing strategies are built: the engine makes and deletes it; it holds
// nothing yet.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/singleton.h"

namespace sorvo {

class TimingStrategyManager : public Singleton<TimingStrategyManager> {
    SORVO_HEAP_ALLOCATED
};

}  // namespace sorvo
