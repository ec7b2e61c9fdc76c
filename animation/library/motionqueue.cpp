/*
 * Holds back motion instances and passes them to the motion system one at a time, timed so that
 * the next fade-in overlaps the end of the current motion. While only mixing layers play, there is
 * no motion to time against and the queue waits.
 */
#include "animation/library/motionqueue.h"

#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"

namespace Kinema {

MotionQueue::MotionQueue(ActorInstance* actorInstance, MotionSystem* motionSystem)
    : mEntries(309), mMotionSystem(motionSystem), mActorInstance(actorInstance) {}

MotionQueue::~MotionQueue() {
    for (unsigned int i = 0; i < mEntries.GetLength(); ++i)
        if (!mMotionSystem->RemoveMotionInstance(mEntries[i].mInstance)) delete mEntries[i].mInstance;
}

void MotionQueue::AddEntry(MotionInstance* instance, const PlayBackInfo& info) { mEntries.Add(Entry{instance, info}); }

void MotionQueue::StartFirst() {
    // Copied because the entry leaves the queue before StartMotion is given a pointer to its info.
    Entry entry = mEntries[0];
    mEntries.Remove(0);
    mMotionSystem->StartMotion(entry.mInstance, &entry.mPlayBackInfo);
}

void MotionQueue::Update() {
    if (mEntries.IsEmpty()) return;
    if (mMotionSystem->GetNumMotionInstances() == 0) {
        StartFirst();
        return;
    }
    const MotionInstance* top = mMotionSystem->FindFirstNonMixingMotionInst();
    if (!top) return;
    // With a blend-in of 0.3 and a blend-out of 0.2, the entry starts once 0.5 or less is left.
    const float lead = mEntries[0].mPlayBackInfo.mBlendInTime + top->GetBlendOutTime();
    // The last loop is judged by the time left in the play direction: a backward clock runs
    // towards 0, not towards the motion's length.
    if (top->IsStopping() || top->HasEnded() ||
        (top->GetMaxPlayTime() > 0.0f && top->GetCurrentTime() >= top->GetMaxPlayTime() - lead) ||
        (top->GetMaxLoops() != MotionInstance::kForever && top->GetNumLoops() == top->GetMaxLoops() - 1 &&
         top->GetTimeLeft() <= lead))
        StartFirst();
}

}  // namespace Kinema
