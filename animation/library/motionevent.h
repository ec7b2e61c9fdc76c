// Motion events: time-stamped events of a motion (start and end time, type, parameter text),
// the global registry of event types, and the handler that receives fired events and the state
// changes of motions and motion instances.
#pragma once

#include "animation/core/array.h"
#include "animation/core/kstring.h"
#include "animation/core/memory.h"

namespace Kinema {

class Actor;
class ActorInstance;
class Motion;
class MotionInstance;
struct PlayBackInfo;

struct MotionEvent {
    float mStartTime;
    float mEndTime;  // equal to the start time for an instant event
    unsigned int mEventTypeID;
    unsigned int mParameterIndex;  // into the table's parameter texts
};

// Embedded in every motion: its distinct parameter texts and its events sorted by start time.
class MotionEventTable {
public:
    MotionEventTable() : mParameters(308), mEvents(308) {}

    // Adds an event of a registered type (looked up by name ignoring case); an unregistered type
    // is logged as a warning and nothing is added.
    void AddEvent(float startTime, float endTime, const char* typeName, const char* parameter);
    void AddEvent(float time, const char* typeName, const char* parameter) { AddEvent(time, time, typeName, parameter); }

    // Fires, through the installed handler, the events met between two times in the order of
    // playback. Forward (start <= end): each event's start s with start <= s < end, then its end
    // e (when it differs from s) with start <= e < end; the walk stops at the first event
    // starting after `end`. Backward: from the last event, its end e (as the start) with end < e
    // <= start, then its start s (as the end); the walk stops at the first event starting below
    // `end`.
    void ProcessEvents(float startTime, float endTime, ActorInstance* actorInstance, MotionInstance* motionInstance) const;

    unsigned int GetNumEvents() const { return mEvents.GetLength(); }
    const MotionEvent& GetEvent(unsigned int i) const { return mEvents[i]; }
    unsigned int GetNumParameters() const { return mParameters.GetLength(); }
    const char* GetParameter(unsigned int i) const { return mParameters[i].AsChar(); }

private:
    KCore::Array<KCore::String> mParameters;
    KCore::Array<MotionEvent> mEvents;
};

// Receives fired events and state changes. The base logs each fired event in one line and
// does nothing else.
class MotionEventHandler {
public:
    KCORE_MEMORY_CATEGORY(308)

    virtual ~MotionEventHandler() {}
    // "Kinema: *** Motion event START|END at time ... has been triggered" with the type's ID and
    // registered name, the parameter, the actor's name and the motion's name.
    virtual void ProcessEvent(float time, unsigned int eventTypeID, const char* parameter, ActorInstance* actorInstance,
                              MotionInstance* motionInstance, bool isEventStart);
    // Loads the skeletal motion file of that name through the importer (LoadSkeletalMotionByName),
    // stores it through `out` (when given) and returns it; null when it cannot be loaded.
    virtual Motion* LoadMotion(ActorInstance* actorInstance, const char* name, Motion** out, PlayBackInfo* info);
    virtual void OnPlayMotion(Motion* motion, PlayBackInfo* info) {}
    virtual void OnStartMotionInstance(MotionInstance* motionInstance, PlayBackInfo* info) {}
    virtual void OnDeleteMotionInstance(MotionInstance* motionInstance) {}
    virtual void OnDeleteMotion(Motion* motion) {}
    virtual void OnStop(MotionInstance* motionInstance) {}
    virtual void OnHasLooped(MotionInstance* motionInstance) {}
    virtual void OnHasReachedMaxNumLoops(MotionInstance* motionInstance) {}
    virtual void OnHasReachedMaxPlayTime(MotionInstance* motionInstance) {}
    virtual void OnIsFrozenAtLastFrame(MotionInstance* motionInstance) {}
    virtual void OnChangedPauseState(MotionInstance* motionInstance) {}
    virtual void OnChangedActiveState(MotionInstance* motionInstance) {}
    virtual void OnStartBlending(MotionInstance* motionInstance) {}
    virtual void OnStopBlending(MotionInstance* motionInstance) {}
    virtual void OnQueueMotionInstance(MotionInstance* motionInstance, PlayBackInfo* info) {}
    virtual void OnDeleteActor(Actor* actor) {}
    virtual void OnDeleteActorInstance(ActorInstance* actorInstance) {}
};

// The registry of event types and the current handler.
class MotionEventManager {
public:
    KCORE_MEMORY_CATEGORY(308)
    static constexpr unsigned int kNone = 0xFFFFFFFFu;

    // No types; a default handler owned by the manager.
    MotionEventManager();
    ~MotionEventManager();

    // With id kNone: the ID of a type of that name (any case), or a new type under the last ID + 1
    // when free, else the smallest unused ID. With an explicit id: that id, or kNone when the name
    // is registered under another ID or the ID belongs to another name.
    unsigned int RegisterEventType(const char* name, unsigned int id = kNone);
    // The ID of the first type of that name ignoring case, or kNone.
    unsigned int FindEventID(const char* name) const;
    bool HasEventType(const char* name) const { return FindEventID(name) != kNone; }
    unsigned int GetNumEventTypes() const { return mEventTypes.GetLength(); }
    // The name of the type at a position ("" when empty) and the position of an ID (or kNone).
    const char* GetEventTypeString(unsigned int index) const { return mEventTypes[index].mName.AsChar(); }
    unsigned int FindEventTypeIndex(unsigned int id) const;

    MotionEventHandler* GetMotionEventHandler() const { return mHandler; }
    // Installs a handler the caller keeps owning; the current one is deleted when asked and owned.
    void SetMotionEventHandler(MotionEventHandler* handler, bool deleteCurrent);

private:
    struct EventType {
        KCore::String mName;
        unsigned int mID;
    };

    MotionEventHandler* mHandler;
    KCore::Array<EventType> mEventTypes;
    bool mOwnsHandler;
};

// The installed handler; null while the library is not started.
MotionEventHandler* CurrentMotionEventHandler();

}  // namespace Kinema
