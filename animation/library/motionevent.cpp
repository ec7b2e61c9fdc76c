/*
 * Keeps a motion's events sorted by start time, hands those the clock passes to one handler, and
 * maps event type names to IDs. A type has to be registered before events of it are added, because
 * the table stores the ID found at that moment, not the name. A motion instance passes in a
 * stretch of time, and the table walks its events and calls the handler held by the manager. The
 * base handler goes back to the registry to turn the ID into a name for its log line.
 */
#include "animation/library/motionevent.h"

#include <cstring>

#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "animation/library/skeletalmotion.h"

namespace Kinema {

// Looked up afresh on each call, so a newly installed handler takes effect at once. The result is
// also null after null was installed, so callers have to test it.
MotionEventHandler* CurrentMotionEventHandler() {
    MotionEventManager* manager = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    return manager ? manager->GetMotionEventHandler() : nullptr;
}

void MotionEventTable::AddEvent(float startTime, float endTime, const char* typeName, const char* parameter) {
    if (!typeName) typeName = "";
    if (!parameter) parameter = "";
    MotionEventManager* manager = gKinema ? gKinema->GetMotionEventManager() : nullptr;
    const unsigned int typeID = manager ? manager->FindEventID(typeName) : MotionEventManager::kNone;
    if (typeID == MotionEventManager::kNone) {
        KCore::LogWarning(
            "MotionEventTable::AddEvent - *** WARNING: Event type '%s' has not yet been registered at the KNM event "
            "manager! Event will not be added! ***",
            typeName);
        return;
    }
    unsigned int parameterIndex = KCore::Array<KCore::String>::kNotFound;
    // Events with equal parameter texts share one entry and store the same index.
    for (unsigned int i = 0; i < mParameters.GetLength() && parameterIndex == KCore::Array<KCore::String>::kNotFound; ++i)
        if (mParameters[i].GetLength() == std::strlen(parameter) && mParameters[i].IsEqual(parameter)) parameterIndex = i;
    if (parameterIndex == KCore::Array<KCore::String>::kNotFound) {
        // Returning here keeps out an event whose index would have no text behind it.
        if (!mParameters.Add(KCore::String(parameter))) return;
        parameterIndex = mParameters.GetLength() - 1;
    }

    const MotionEvent event = {startTime, endTime, typeID, parameterIndex};
    const unsigned int n = mEvents.GetLength();
    // Events added in time order are appended without a search. At the end of the table an equal
    // start time goes behind the existing ones, elsewhere in front: with starts 1 and 2, a second
    // 2 is appended, but a second 1 becomes index 0.
    if (n == 0 || mEvents[n - 1].mStartTime <= startTime) {
        mEvents.Add(event);
    } else if (mEvents[0].mStartTime >= startTime) {
        mEvents.Insert(0, event);
    } else {
        for (unsigned int i = 0; i + 1 < n; ++i)
            if (mEvents[i].mStartTime <= startTime && mEvents[i + 1].mStartTime >= startTime) {
                mEvents.Insert(i + 1, event);
                return;
            }
        mEvents.Add(event);
    }
}

void MotionEventTable::ProcessEvents(float startTime, float endTime, ActorInstance* actorInstance,
                                     MotionInstance* motionInstance) const {
    MotionEventHandler* handler = CurrentMotionEventHandler();
    if (!handler) return;
    const float a = startTime, b = endTime;
    if (a <= b) {
        for (unsigned int i = 0; i < mEvents.GetLength(); ++i) {
            const MotionEvent& e = mEvents[i];
            // The table is sorted by start time, so the events after this one start beyond the
            // range as well.
            if (e.mStartTime > b) break;
            const char* parameter = GetParameter(e.mParameterIndex);
            // The range includes its start and excludes its end, so steps that share a boundary
            // fire an event once: a start at 0.5 is skipped by 0.4 to 0.5 and fired by 0.5 to 0.6.
            // Equal times fire nothing.
            if (a <= e.mStartTime && e.mStartTime < b)
                handler->ProcessEvent(e.mStartTime, e.mEventTypeID, parameter, actorInstance, motionInstance, true);
            // An instant event gets a START call and no END call.
            if (a <= e.mEndTime && e.mEndTime < b && e.mEndTime != e.mStartTime)
                handler->ProcessEvent(e.mEndTime, e.mEventTypeID, parameter, actorInstance, motionInstance, false);
        }
        return;
    }
    for (unsigned int i = mEvents.GetLength(); i-- > 0;) {
        const MotionEvent& e = mEvents[i];
        if (e.mStartTime < b) break;
        const char* parameter = GetParameter(e.mParameterIndex);
        // Backward, the range excludes its low end and includes its high end. Playback enters an
        // event through its end time, so that time is reported as the start.
        if (b < e.mEndTime && e.mEndTime <= a)
            handler->ProcessEvent(e.mEndTime, e.mEventTypeID, parameter, actorInstance, motionInstance, true);
        if (b < e.mStartTime && e.mStartTime <= a && e.mStartTime != e.mEndTime)
            handler->ProcessEvent(e.mStartTime, e.mEventTypeID, parameter, actorInstance, motionInstance, false);
    }
}

void MotionEventHandler::ProcessEvent(float time, unsigned int eventTypeID, const char* parameter,
                                      ActorInstance* actorInstance, MotionInstance* motionInstance, bool isEventStart) {
    const char* typeName = "<unknown>";
    if (MotionEventManager* manager = gKinema ? gKinema->GetMotionEventManager() : nullptr) {
        const unsigned int index = manager->FindEventTypeIndex(eventTypeID);
        if (index != MotionEventManager::kNone) typeName = manager->GetEventTypeString(index);
    }
    const char* actorName = actorInstance ? actorInstance->GetActor()->GetName() : "";
    const char* motionName = motionInstance && motionInstance->GetMotion() ? motionInstance->GetMotion()->GetName() : "";
    KCore::LOG("Kinema: *** Motion event %s at time %f of type ID %d ('%s') with parameters '%s' for actor '%s' on "
               "motion '%s' has been triggered",
               isEventStart ? "START" : "END", time, static_cast<int>(eventTypeID), typeName, parameter ? parameter : "",
               actorName, motionName);
}

Motion* MotionEventHandler::LoadMotion(ActorInstance*, const char* name, Motion** out, PlayBackInfo*) {
    // The actor instance and the info play no part here. A failed load also overwrites the
    // caller's pointer with null.
    Motion* motion = LoadSkeletalMotionByName(name);
    if (out) *out = motion;
    return motion;
}

MotionEventManager::MotionEventManager() : mHandler(new MotionEventHandler()), mEventTypes(308), mOwnsHandler(true) {}

MotionEventManager::~MotionEventManager() {
    if (mOwnsHandler) delete mHandler;
}

unsigned int MotionEventManager::FindEventID(const char* name) const {
    if (!name) return kNone;
    for (unsigned int i = 0; i < mEventTypes.GetLength(); ++i)
        if (mEventTypes[i].mName.IsEqualNoCase(name)) return mEventTypes[i].mID;
    return kNone;
}

unsigned int MotionEventManager::FindEventTypeIndex(unsigned int id) const {
    for (unsigned int i = 0; i < mEventTypes.GetLength(); ++i)
        if (mEventTypes[i].mID == id) return i;
    return kNone;
}

unsigned int MotionEventManager::RegisterEventType(const char* name, unsigned int id) {
    if (!name) name = "";
    const unsigned int existing = FindEventID(name);
    if (id == kNone) {
        if (existing != kNone) return existing;
        const unsigned int n = mEventTypes.GetLength();
        // Continues from the type registered last: after ID 7 comes 8. An empty registry, a sum
        // that reaches kNone or an ID already in use leads to the search from 0, so the first
        // automatic ID in an empty registry is 0.
        id = n ? mEventTypes[n - 1].mID + 1 : kNone;
        if (id == kNone || FindEventTypeIndex(id) != kNone) {
            id = 0;
            while (FindEventTypeIndex(id) != kNone) ++id;
        }
    } else {
        // Registering the same name with the same ID again succeeds and adds nothing.
        if (existing != kNone) return existing == id ? id : kNone;
        if (FindEventTypeIndex(id) != kNone) return kNone;
    }
    if (!mEventTypes.Add(EventType{KCore::String(name), id})) return kNone;
    return id;
}

void MotionEventManager::SetMotionEventHandler(MotionEventHandler* handler, bool deleteCurrent) {
    // The comparison keeps a handler that is installed again from being deleted while in use. The
    // manager gives up ownership in either case, so a default handler spared by deleteCurrent is
    // no longer deleted by the destructor.
    if (deleteCurrent && mOwnsHandler && mHandler != handler) delete mHandler;
    mHandler = handler;
    mOwnsHandler = false;
}

}  // namespace Kinema
