/*
 * Decides how a parent's clock reaches an Area, with one strategy class for each way of doing it.
 * An area can be set to the absolute time, ticked by the elapsed time, or left alone unless the
 * time is forced. The overloads that take an AreaTimeState work on a caller's saved copy and write
 * the area's resulting state back into it. The manager hands out strategies by type and deletes
 * them when it is destroyed.
 */
#include "menu_engine/states/timingstrategy.h"

#include "menu_engine/document/area.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/timingstrategymanager.h"

namespace sorvo {

SORVO_DEFINE_ROOT_TYPE(TimingStrategy);
SORVO_DEFINE_TYPE(NoTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(TickTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(SyncTimingStrategy, TimingStrategy);
SORVO_DEFINE_TYPE(EventTriggeredTimingStrategy, TimingStrategy);

SORVO_DEFINE_ACCEPT(NoTimingStrategy)
SORVO_DEFINE_ACCEPT(TickTimingStrategy)
SORVO_DEFINE_ACCEPT(SyncTimingStrategy)
SORVO_DEFINE_ACCEPT(EventTriggeredTimingStrategy)

void TimingStrategy::PropagatePlaying(Area*, bool) const {}

// The base versions leave the area untouched and report false. This overload and the next differ
// only in whether the third argument is bool or unsigned int, so its exact type picks between
// forced time and elapsed time.
bool TimingStrategy::PropagateTime(Area*, unsigned int, bool, bool) const { return false; }

bool TimingStrategy::PropagateTime(Area*, unsigned int, unsigned int, bool) const { return false; }

bool TimingStrategy::PropagateTime(AreaTimeState&, Area*, unsigned int, unsigned int, bool) const { return false; }

namespace {

// A time imposed from above reaches the area; any other is refused.
bool SetForcedTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) {
    // Without bForced the call stops here with false and SetTime is not run.
    return bForced && poArea->SetTime(uiTime, bExecuteActions, true);
}

void SetPlayingOf(Area* poArea, bool bPlaying) { poArea->SetPlaying(bPlaying, false); }

// The area's state back into the caller's copy.
bool StoreTimeState(AreaTimeState& roState, const Area* poArea, bool bResult) {
    // The tick or time change is an argument of this call, so it has finished before this line
    // runs and the copy holds the state after the step.
    roState = poArea->GetTimeState();
    return bResult;
}

}  // namespace

bool NoTimingStrategy::PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const {
    return SetForcedTime(poArea, uiTime, bExecuteActions, bForced);
}

// Ignores the absolute time: with time 5000 and elapsed 16, the area is ticked by 16.
bool TickTimingStrategy::PropagateTime(Area* poArea, unsigned int, unsigned int uiElapsed, bool) const {
    return poArea->Tick(uiElapsed, true);
}

// Loads the saved state into the area, ticks it and saves it again. A saved time of 400 with 16
// elapsed means SetTime(400), then Tick(16); the result of SetTime is dropped.
bool TickTimingStrategy::PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int, unsigned int uiElapsed,
                                       bool bExecuteActions) const {
    SetPlayingOf(poArea, roState.m_bPlaying);
    poArea->SetTime(roState.m_uiTime, bExecuteActions, false);
    // Comes after SetTime so that the saved frame is the one in place when Tick starts.
    poArea->SetLastActionExecutedFrame(roState.m_iLastExecutedFrame);
    return StoreTimeState(roState, poArea, poArea->Tick(uiElapsed, true));
}

void SyncTimingStrategy::PropagatePlaying(Area* poArea, bool bPlaying) const { SetPlayingOf(poArea, bPlaying); }

bool SyncTimingStrategy::PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions, bool bForced) const {
    return poArea->SetTime(uiTime, bExecuteActions, bForced);
}

bool SyncTimingStrategy::PropagateTime(Area* poArea, unsigned int uiTime, unsigned int, bool bExecuteActions) const {
    return poArea->SetTime(uiTime, bExecuteActions, false);
}

// The saved time is not restored, because uiTime replaces it. The saved frame must be in place
// before SetTime, the step that is told whether to execute actions.
bool SyncTimingStrategy::PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int uiTime, unsigned int,
                                       bool bExecuteActions) const {
    SetPlayingOf(poArea, roState.m_bPlaying);
    poArea->SetLastActionExecutedFrame(roState.m_iLastExecutedFrame);
    return StoreTimeState(roState, poArea, poArea->SetTime(uiTime, bExecuteActions, false));
}

void EventTriggeredTimingStrategy::PropagatePlaying(Area* poArea, bool bPlaying) const {
    SetPlayingOf(poArea, bPlaying);
}

bool EventTriggeredTimingStrategy::PropagateTime(Area* poArea, unsigned int uiTime, bool bExecuteActions,
                                                 bool bForced) const {
    return SetForcedTime(poArea, uiTime, bExecuteActions, bForced);
}

bool EventTriggeredTimingStrategy::PropagateTime(Area* poArea, unsigned int, unsigned int uiElapsed, bool) const {
    return poArea->Tick(uiElapsed, true);
}

// Reads nothing from roState, which is purely an output here. A stopped area is not ticked and
// gives false, yet its state is still stored.
bool EventTriggeredTimingStrategy::PropagateTime(AreaTimeState& roState, Area* poArea, unsigned int,
                                                 unsigned int uiElapsed, bool) const {
    const bool bResult = poArea->IsPlaying() && poArea->Tick(uiElapsed, true);
    return StoreTimeState(roState, poArea, bResult);
}

TimingStrategyManager::~TimingStrategyManager() {
    delete m_poNo;
    delete m_poTick;
    delete m_poSync;
    delete m_poEventTriggered;
}

// Compares type pointers for identity, so a null, unknown or further derived type yields nullptr,
// which callers must handle.
TimingStrategy* TimingStrategyManager::GetTimingStrategy(const TimingStrategy::ObjectTypeInfo* poType) const {
    if (poType == NoTimingStrategy::Type) return MakeNoTimingStrategy();
    if (poType == TickTimingStrategy::Type) return MakeTickTimingStrategy();
    if (poType == SyncTimingStrategy::Type) return MakeSyncTimingStrategy();
    if (poType == EventTriggeredTimingStrategy::Type) return MakeEventTriggeredTimingStrategy();
    return nullptr;
}

}  // namespace sorvo
