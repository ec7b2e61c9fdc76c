/*
 * Turns motions and their play-back info into motion instances and owns those that play. The play
 * calls build an instance and pass it to Launch, which either starts it through the derived
 * class's StartMotion or parks it in the queue. Derived classes decide how layers are ordered and
 * blended, while lookup, removal and stopping work here on the shared list.
 */
#include "animation/library/motionsystem.h"

#include "animation/library/motion.h"
#include "animation/library/motionevent.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionqueue.h"

namespace Kinema {

MotionSystem::MotionSystem(ActorInstance* actorInstance)
    : mMotionInstances(301), mActorInstance(actorInstance), mMotionQueue(new MotionQueue(actorInstance, this)) {}

MotionSystem::~MotionSystem() {
    // Each instance leaves the list before it is deleted, so the list does not hold a pointer to a
    // destroyed instance.
    for (unsigned int i = mMotionInstances.GetLength(); i-- > 0;) {
        MotionInstance* instance = mMotionInstances[i];
        mMotionInstances.Remove(i);
        delete instance;
    }
    mMotionInstances.Clear(true);
    // The queue goes after the layers but inside this destructor, because its own destructor calls
    // RemoveMotionInstance on this system and so needs the list to exist.
    delete mMotionQueue;
    mMotionQueue = nullptr;
}

MotionInstance* MotionSystem::Launch(MotionInstance* instance, PlayBackInfo* info) {
    instance->InitFromPlayBackInfo(*info);
    if (info->mPlayNow) {
        StartMotion(instance, info);
        return instance;
    }
    // Without a queue the instance has no owner, so it is deleted and the caller gets null.
    if (!mMotionQueue) {
        delete instance;
        return nullptr;
    }
    // The queue stores a copy of the info, so the caller's may go away before the entry starts.
    mMotionQueue->AddEntry(instance, *info);
    instance->Pause();
    instance->SetActive(false);
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnQueueMotionInstance(instance, info);
    return instance;
}

MotionInstance* MotionSystem::PlayMotion(Motion* motion, PlayBackInfo* info) {
    if (!motion) return nullptr;
    PlayBackInfo defaults;
    if (!info) info = &defaults;
    // Called before the blend mode is read, so a handler that switches the info to additive also
    // gets mixing turned on.
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnPlayMotion(motion, info);
    if (info->mBlendMode == PlayBackInfo::BLEND_ADDITIVE) info->mMix = true;
    auto* instance = new MotionInstance(motion, mActorInstance, info->mStartNodeIndex);
    return instance ? Launch(instance, info) : nullptr;
}

MotionInstance* MotionSystem::PlayMotionGroup(Motion** motions, PlayBackInfo** infos, unsigned int count,
                                              PlayBackInfo* groupInfo) {
    if (count == 0) return nullptr;
    PlayBackInfo defaults;
    if (!groupInfo) groupInfo = &defaults;
    if (groupInfo->mBlendMode == PlayBackInfo::BLEND_ADDITIVE) groupInfo->mMix = true;
    // The null motion marks the instance as a container; its pose comes from the group members
    // added below.
    auto* instance = new MotionInstance(nullptr, mActorInstance, groupInfo->mStartNodeIndex);
    if (!instance) return nullptr;
    for (unsigned int i = 0; i < count; ++i)
        instance->GetMotionGroup().AddMotion(motions[i], infos ? infos[i] : nullptr, PlayBackInfo::kNone);
    // An empty container would hold the bind pose and, at full weight, remove every layer below.
    if (instance->GetMotionGroup().GetNumMembers() == 0) {
        delete instance;
        return nullptr;
    }
    return Launch(instance, groupInfo);
}

MotionInstance* MotionSystem::PlayMotionGroup(Motion* motion1, Motion* motion2, PlayBackInfo* info1,
                                              PlayBackInfo* info2, PlayBackInfo* groupInfo) {
    // The fixed-size overloads only pack their arguments into arrays, so the checks stay in the
    // array version.
    Motion* motions[] = {motion1, motion2};
    PlayBackInfo* infos[] = {info1, info2};
    return PlayMotionGroup(motions, infos, 2, groupInfo);
}

MotionInstance* MotionSystem::PlayMotionGroup(Motion* motion1, Motion* motion2, Motion* motion3, PlayBackInfo* info1,
                                              PlayBackInfo* info2, PlayBackInfo* info3, PlayBackInfo* groupInfo) {
    Motion* motions[] = {motion1, motion2, motion3};
    PlayBackInfo* infos[] = {info1, info2, info3};
    return PlayMotionGroup(motions, infos, 3, groupInfo);
}

MotionInstance* MotionSystem::PlayMotionGroup(Motion* motion1, Motion* motion2, Motion* motion3, Motion* motion4,
                                              PlayBackInfo* info1, PlayBackInfo* info2, PlayBackInfo* info3,
                                              PlayBackInfo* info4, PlayBackInfo* groupInfo) {
    Motion* motions[] = {motion1, motion2, motion3, motion4};
    PlayBackInfo* infos[] = {info1, info2, info3, info4};
    return PlayMotionGroup(motions, infos, 4, groupInfo);
}

bool MotionSystem::RemoveMotionInstance(MotionInstance* instance) {
    const unsigned int index = mMotionInstances.Find(instance);
    if (index == KCore::Array<MotionInstance*>::kNotFound) return false;
    mMotionInstances.Remove(index);
    delete instance;
    return true;
}

// Compares addresses without reading through the argument, so it can be asked about an instance
// that may already be deleted.
bool MotionSystem::HasMotionInstance(const MotionInstance* instance) const {
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i)
        if (mMotionInstances[i] == instance) return true;
    return false;
}

// Covers only the layers; instances waiting in the queue are not stopped and can still start
// later.
void MotionSystem::StopAllMotions() {
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i) mMotionInstances[i]->Stop();
}

// A container is not matched by the motions of its members, since its own motion is null; passing
// null therefore stops the containers.
void MotionSystem::StopAllMotions(Motion* motion) {
    for (unsigned int i = 0; i < mMotionInstances.GetLength(); ++i)
        if (mMotionInstances[i]->GetMotion() == motion) mMotionInstances[i]->Stop();
}

}  // namespace Kinema
