// How a template area's timeline follows the widget that shows it: four stateless strategies,
// each named by its type record, which is how packages and the timing property choose one.
// Stand-in until the timing strategies are built: the type records of the base and of the four
// strategies, without their operations.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class TimingStrategy {
    SORVO_HEAP_ALLOCATED
    SORVO_TYPE_RECORD(TimingStrategy, BaseObject::ObjectTypeInfo)
public:
    TimingStrategy() = default;
    TimingStrategy(const TimingStrategy&) = delete;
    TimingStrategy& operator=(const TimingStrategy&) = delete;

    virtual const BaseObject::ObjectTypeInfo* GetType() const { return Type; }
    virtual TimingStrategy* Cast(const BaseObject::ObjectTypeInfo* poType) { return poType == Type ? this : nullptr; }
    virtual const TimingStrategy* Cast(const BaseObject::ObjectTypeInfo* poType) const {
        return poType == Type ? this : nullptr;
    }
    virtual ~TimingStrategy() = default;
};

// The area keeps its own time: the parent changes nothing.
class NoTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(NoTimingStrategy, TimingStrategy)
};

// The area advances by each frame's elapsed time on its own.
class TickTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(TickTimingStrategy, TimingStrategy)
};

// The area's time is the page's.
class SyncTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(SyncTimingStrategy, TimingStrategy)
};

// The area starts playing when the widget's state changes.
class EventTriggeredTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(EventTriggeredTimingStrategy, TimingStrategy)
};

}  // namespace sorvo
