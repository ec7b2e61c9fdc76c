// Stand-in until the timing strategies are built.
#include "menu_engine/states/timingstrategy.h"

namespace sorvo {

SORVO_DEFINE_ROOT_TYPE(TimingStrategy);
SORVO_DEFINE_TYPE(NoTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(TickTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(SyncTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(EventTriggeredTimingStrategy, TimingStrategy);

}  // namespace sorvo
