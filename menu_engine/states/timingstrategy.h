// How a template area's timeline follows the widget that shows it: four stateless strategies,
// each named by its type record, which is how packages and the timing property choose one.
//   operation                  no change      tick              sync                  event triggered
//   PropagatePlaying           nothing        nothing           SetPlaying            SetPlaying
//   PropagateTime (set)        forced only    nothing           SetTime               forced only
//   PropagateTime (elapsed)    nothing        Tick(elapsed)     SetTime(time)         Tick(elapsed)
//   StartPlayingOnStateChange  false          true              false                 true
// The time-state forms serve widgets that share one template area and keep their own copy of its
// timeline: the copy is loaded into the area (tick, sync), the area moves, and the copy takes
// the area's state back.
#pragma once
#include "menu_engine/core/memory.h"
#include "menu_engine/core/objecttype.h"

namespace sorvo {

class Area;
class ConstVisitor;
class Visitor;
struct AreaTimeState;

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
    // The base does nothing and answers false.
    virtual void PropagatePlaying(Area* poArea, bool bPlaying) const;
    virtual bool PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const;
    virtual bool PropagateTime(Area* poArea, unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) const;
    virtual bool PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int uiTime, unsigned int uiElapsed,
                               bool bExecuteActions) const;
    virtual bool StartPlayingOnStateChange() const = 0;
    virtual void Accept(Visitor& roVisitor) = 0;
    virtual void Accept(ConstVisitor& roVisitor) const = 0;
};

#define SORVO_TIMING_ACCEPTS_                                        \
public:                                                              \
    void Accept(::sorvo::Visitor& roVisitor) override;               \
    void Accept(::sorvo::ConstVisitor& roVisitor) const override;

// "No time change": the area keeps its own time unless one is imposed.
class NoTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(NoTimingStrategy, TimingStrategy)
    SORVO_TIMING_ACCEPTS_
public:
    bool PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const override;
    bool StartPlayingOnStateChange() const override { return false; }
};

// "Independent time": each user of the area runs its own clock by elapsed time.
class TickTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(TickTimingStrategy, TimingStrategy)
    SORVO_TIMING_ACCEPTS_
public:
    bool PropagateTime(Area* poArea, unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) const override;
    bool PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int uiTime, unsigned int uiElapsed,
                       bool bExecuteActions) const override;
    bool StartPlayingOnStateChange() const override { return true; }
};

// "Synchronized with page": the parent's time and playing state, every time.
class SyncTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(SyncTimingStrategy, TimingStrategy)
    SORVO_TIMING_ACCEPTS_
public:
    void PropagatePlaying(Area* poArea, bool bPlaying) const override;
    bool PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const override;
    bool PropagateTime(Area* poArea, unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) const override;
    bool PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int uiTime, unsigned int uiElapsed,
                       bool bExecuteActions) const override;
    bool StartPlayingOnStateChange() const override { return false; }
};

// "Event triggered": the parent's playing state and imposed times; otherwise the area advances
// only while it plays itself.
class EventTriggeredTimingStrategy : public TimingStrategy {
    SORVO_OBJECT(EventTriggeredTimingStrategy, TimingStrategy)
    SORVO_TIMING_ACCEPTS_
public:
    void PropagatePlaying(Area* poArea, bool bPlaying) const override;
    bool PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const override;
    bool PropagateTime(Area* poArea, unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) const override;
    bool PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int uiTime, unsigned int uiElapsed,
                       bool bExecuteActions) const override;
    bool StartPlayingOnStateChange() const override { return true; }
};

#undef SORVO_TIMING_ACCEPTS_

}  // namespace sorvo
