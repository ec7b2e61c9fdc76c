#include "animation/library/motionevent.h"

#include <cstring>

#include "animation/core/log.h"
#include "animation/library/kinema.h"

namespace Kinema {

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
    for (unsigned int i = 0; i < mParameters.GetLength() && parameterIndex == KCore::Array<KCore::String>::kNotFound; ++i)
        if (mParameters[i].GetLength() == std::strlen(parameter) && mParameters[i].IsEqual(parameter)) parameterIndex = i;
    if (parameterIndex == KCore::Array<KCore::String>::kNotFound) {
        if (!mParameters.Add(KCore::String(parameter))) return;
        parameterIndex = mParameters.GetLength() - 1;
    }

    const MotionEvent event = {startTime, endTime, typeID, parameterIndex};
    const unsigned int n = mEvents.GetLength();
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
        id = n ? mEventTypes[n - 1].mID + 1 : kNone;
        if (id == kNone || FindEventTypeIndex(id) != kNone) {
            id = 0;
            while (FindEventTypeIndex(id) != kNone) ++id;
        }
    } else {
        if (existing != kNone) return existing == id ? id : kNone;
        if (FindEventTypeIndex(id) != kNone) return kNone;
    }
    if (!mEventTypes.Add(EventType{KCore::String(name), id})) return kNone;
    return id;
}

void MotionEventManager::SetMotionEventHandler(MotionEventHandler* handler, bool deleteCurrent) {
    if (deleteCurrent && mOwnsHandler && mHandler != handler) delete mHandler;
    mHandler = handler;
    mOwnsHandler = false;
}

}  // namespace Kinema
