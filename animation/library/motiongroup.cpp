/*
 * Owns a set of motion instances, runs their clocks together and blends their poses into one. A
 * member is fully set up before it is stored; the parent instance's update then drives the
 * members, and Output reads the weights those updates left behind. The group reaches the actor
 * instance and a scratch pose through its parent, so it has to be linked before members are added.
 */
#include "animation/library/motiongroup.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localpose.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"

namespace Kinema {

MotionGroup::~MotionGroup() {
    for (unsigned int i = 0; i < mMembers.GetLength(); ++i) delete mMembers[i];
}

MotionInstance* MotionGroup::AddMotion(Motion* motion, PlayBackInfo* info, unsigned int startNode) {
    if (!motion || !mParent) return nullptr;
    ActorInstance* actorInstance = mParent->GetActorInstance();
    auto* member = new MotionInstance(motion, actorInstance, startNode);
    if (!member) return nullptr;
    member->InitFromPlayBackInfo(info ? *info : PlayBackInfo());
    motion->CreateMotionLinks(actorInstance->GetActor(), member);
    if (!mMembers.Add(member)) {
        delete member;
        return nullptr;
    }
    // Raises the container's time left at once; its next clock step recomputes the value from the
    // members.
    if (member->GetTimeLeft() > mParent->mTimeLeft) mParent->mTimeLeft = member->GetTimeLeft();
    return member;
}

void MotionGroup::Update(float timeDelta) {
    for (unsigned int i = 0; i < mMembers.GetLength(); ++i) mMembers[i]->Update(timeDelta);
}

void MotionGroup::Output(const LocalPose* in, LocalPose* out) {
    float total = 0.0f;
    for (unsigned int i = 0; i < mMembers.GetLength(); ++i) total += mMembers[i]->GetWeight();
    // Members of no weight give no pose: the layer passes its input on, rather than a pose of
    // zero positions that would take the whole actor to the origin.
    if (total < 0.0001f) {
        const unsigned int n = out->GetNumTransforms() < in->GetNumTransforms() ? out->GetNumTransforms()
                                                                                : in->GetNumTransforms();
        for (unsigned int j = 0; j < n; ++j) (*out)[j] = (*in)[j];
        return;
    }
    // Weights 0.6 and 0.2 sum to 0.8, so f is 1.25 and the shares become 0.75 and 0.25.
    const float f = 1.0f / total;
    // This pose belongs to the actor and is overwritten for each member, so neither in nor out may
    // be the same pose.
    LocalPose& temp = mParent->GetActorInstance()->GetActor()->GetLocalPose(2);
    if (temp.GetNumTransforms() != in->GetNumTransforms()) temp.SetNumTransforms(in->GetNumTransforms(), true);
    for (unsigned int i = 0; i < mMembers.GetLength(); ++i) {
        MotionInstance* member = mMembers[i];
        const float w = f * member->GetWeight();
        member->GetMotion()->Update(in, &temp, member);
        const unsigned int n = out->GetNumTransforms() < temp.GetNumTransforms() ? out->GetNumTransforms()
                                                                                 : temp.GetNumTransforms();
        for (unsigned int j = 0; j < n; ++j) {
            LocalTransform& o = (*out)[j];
            LocalTransform& s = temp[j];
            // The first member assigns instead of adding, so out needs no clearing beforehand.
            if (i == 0) {
                s.mRotation.Normalize();
                o.mPosition = s.mPosition * w;
                o.mRotation = s.mRotation * w;
                continue;
            }
            o.mPosition += s.mPosition * w;
            // q and -q describe the same rotation; without the flip, two similar rotations of
            // opposite sign would cancel out in the sum.
            if (o.mRotation.Dot(s.mRotation) < 0.0f) s.mRotation = -s.mRotation;
            o.mRotation = o.mRotation + s.mRotation * w;
        }
    }
    for (unsigned int j = 0; j < out->GetNumTransforms(); ++j) (*out)[j].mRotation.Normalize();
}

}  // namespace Kinema
