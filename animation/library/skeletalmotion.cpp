#include "animation/library/skeletalmotion.h"

#include "animation/library/kinema.h"

namespace Kinema {

SkeletalSubMotion::SkeletalSubMotion(const char* name)
    : mRotTrack(nullptr), mPosTrack(nullptr), mMotionLODMaxError(FLT_MAX), mID(GenerateID(name)) {}

SkeletalSubMotion::~SkeletalSubMotion() {
    delete mPosTrack;
    delete mRotTrack;
}

const char* SkeletalSubMotion::GetName() const { return NameOfID(mID); }

Vector3KeyTrack* SkeletalSubMotion::CreatePosTrack() {
    if (!mPosTrack) mPosTrack = new Vector3KeyTrack();
    return mPosTrack;
}

QuaternionKeyTrack* SkeletalSubMotion::CreateRotTrack() {
    if (!mRotTrack) mRotTrack = new QuaternionKeyTrack();
    return mRotTrack;
}

SkeletalMotion::SkeletalMotion(const char* name) : Motion(name), mSubMotions(303) {}

SkeletalMotion::~SkeletalMotion() {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
}

void SkeletalMotion::CreateMotionLinks(Actor*, MotionInstance*) {}
void SkeletalMotion::Update(const LocalPose*, LocalPose*, MotionInstance*) {}
void SkeletalMotion::MakeLoopable(float) {}

void SkeletalMotion::UpdateMaxTime() {
    float maxTime = 0.0f;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        const SkeletalSubMotion* sub = mSubMotions[i];
        if (!sub) continue;
        if (sub->GetPosTrack() && sub->GetPosTrack()->GetNumKeys() && sub->GetPosTrack()->GetLastTime() > maxTime)
            maxTime = sub->GetPosTrack()->GetLastTime();
        if (sub->GetRotTrack() && sub->GetRotTrack()->GetNumKeys() && sub->GetRotTrack()->GetLastTime() > maxTime)
            maxTime = sub->GetRotTrack()->GetLastTime();
    }
    mMaxTime = maxTime;
}

void SkeletalMotion::UpdateMotionLODMaxError() {
    float largest = 0.0f;
    unsigned int unmeasured = 0, counted = 0;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        if (!mSubMotions[i]) continue;
        ++counted;
        const float e = mSubMotions[i]->GetMotionLODMaxError();
        if (e < 0.0f) ++unmeasured;
        else if (e < FLT_MAX && e > largest) largest = e;
    }
    const bool allUnmeasured = unmeasured == counted;
    if (allUnmeasured || (unmeasured && largest <= 0.0001f)) largest = 100000.0f;
    mMaxMotionLODError = largest;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i)
        if (mSubMotions[i] && mSubMotions[i]->GetMotionLODMaxError() < 0.0f) mSubMotions[i]->SetMotionLODMaxError(largest);
    mMaxAcceptableError = largest;
}

void SkeletalMotion::AddSubMotion(SkeletalSubMotion* subMotion) {
    if (subMotion) mSubMotions.Add(subMotion);
}

void SkeletalMotion::SetNumSubMotions(unsigned int n) {
    for (unsigned int i = n; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
    mSubMotions.Resize(n);
}

}  // namespace Kinema
