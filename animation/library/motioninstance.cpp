/*
 * Runs the clock, weight fade and loop count of one playing motion and fires the events the clock
 * passes. An instance is constructed, given its options by InitFromPlayBackInfo and then stepped
 * by Update, which records the old time and loop count, moves the fade, advances the clock and
 * compares old with new to find the stretch of events. State changes are reported through
 * whichever handler is installed at that moment. An instance without a motion has no clock
 * position of its own and takes its time left from its group members.
 */
#include "animation/library/motioninstance.h"

#include <cmath>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motion.h"
#include "animation/library/motionevent.h"

namespace Kinema {

// The initial flags 0x2E60 are 0x2000 + 0x0800 + 0x0400 + 0x0200 + 0x0040 + 0x0020: blend out
// before the end, constructed, active, events enabled, delete on zero weight and can overwrite.
MotionInstance::MotionInstance(Motion* motion, ActorInstance* actorInstance, unsigned int startNode)
    : mMotionLinks(307),
      mKeyCaches(307),
      mCurrentTime(0.0f),
      mPassedTime(0.0f),
      mBlendOutTime(0.3f),
      mPlaySpeed(1.0f),
      mTargetWeight(1.0f),
      mWeight(0.0f),
      mWeightDelta(0.0f),
      mLastCurrentTime(0.0f),
      mTotalPlayTime(0.0f),
      mMaxPlayTime(0.0f),
      mRetargetRootOffset(0.0f),
      mEventWeightThreshold(0.0f),
      mTimeLeft(0.0f),
      mNodeWeights(300),
      mMirrorPlaneNormal(1.0f, 0.0f, 0.0f),
      mKeyCacheHits(0),
      mKeyCacheMisses(0),
      mLoopCount(0),
      mMaxLoops(kForever),
      mPrevLoopCount(0),
      mPriorityLevel(0),
      mStartNode(startNode),
      mRetargetRootNode(PlayBackInfo::kNone),
      mMotion(motion),
      mActorInstance(actorInstance),
      mBlendMode(BLEND_OVERWRITE),
      mFlags(0x2E60),
      mPlayMode(PlayBackInfo::PLAYMODE_FORWARD) {
    const unsigned int n = actorInstance ? actorInstance->GetActor()->GetNumNodes() : 0;
    // Links and key caches are sized together or both left empty, so their lengths agree even when
    // one allocation fails.
    if (n && mMotionLinks.Resize(n) && mKeyCaches.Resize(n)) {
        for (unsigned int i = 0; i < n; ++i) mMotionLinks[i] = mKeyCaches[i] = kNoLink;
    } else {
        mMotionLinks.Clear(true);
        mKeyCaches.Clear(true);
    }
    mMotionGroup.LinkToMotionInstance(this);
}

MotionInstance::~MotionInstance() {
    // Runs while the group's members still exist; they are destroyed after this body and then
    // report their own deletion.
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnDeleteMotionInstance(this);
}

void MotionInstance::InitFromPlayBackInfo(const PlayBackInfo& info) {
    mBlendOutTime = info.mBlendOutTime;
    mPlaySpeed = info.mPlaySpeed;
    mMaxLoops = info.mNumLoops;
    mBlendMode = info.mBlendMode;
    mPriorityLevel = info.mPriorityLevel;
    mPlayMode = info.mPlayMode;
    mEventWeightThreshold = info.mEventWeightThreshold;
    mMaxPlayTime = info.mMaxPlayTime;
    mRetargetRootOffset = info.mRetargetRootOffset;
    mRetargetRootNode = info.mRetargetRootIndex;
    mMirrorPlaneNormal = info.mMirrorPlaneNormal;
    Set(FLAG_MIX, info.mMix);
    Set(FLAG_REPOSITIONAFTERLOOP, info.mRepositionAfterLoop);
    Set(FLAG_CANOVERWRITE, info.mCanOverwrite);
    Set(FLAG_DELETEONZEROWEIGHT, info.mDeleteOnZeroWeight);
    Set(FLAG_RETARGET, info.mRetarget);
    Set(FLAG_FREEZEATLASTFRAME, info.mFreezeAtLastFrame);
    Set(FLAG_ENABLEMOTIONEVENTS, info.mEnableMotionEvents);
    Set(FLAG_BLENDOUTBEFOREENDED, info.mBlendOutBeforeEnded);
    Set(FLAG_MIRROR, info.mMirrorMotion);
    // Comes after the options are copied because it may call the handler, which can then read them
    // from this instance.
    SetWeight(info.mTargetWeight, info.mBlendInTime);
    const float maxTime = mMotion ? mMotion->GetMaxTime() : GroupTimeLeft();
    // Both times move together so that the jump to the end does not look like a stretch of
    // playback.
    if (mPlayMode == PlayBackInfo::PLAYMODE_BACKWARD && mMotion) mCurrentTime = mLastCurrentTime = maxTime;
    mTimeLeft = maxTime;
}

float MotionInstance::GroupTimeLeft() const {
    float longest = 0.0f;
    for (unsigned int i = 0; i < mMotionGroup.GetNumMembers(); ++i)
        if (mMotionGroup.GetMember(i)->GetTimeLeft() > longest) longest = mMotionGroup.GetMember(i)->GetTimeLeft();
    return longest;
}

bool MotionInstance::HasEnded() const {
    // With a limit of 2 loops the instance ends on the second wrap. A maximum play time of 0 or
    // less means no limit.
    return (mMaxLoops != kForever && mLoopCount >= mMaxLoops) || (mMaxPlayTime > 0.0f && mCurrentTime >= mMaxPlayTime);
}

void MotionInstance::Rewind() {
    // Weight, fade and time left are not touched, and the clock goes to 0 in either play
    // direction.
    mCurrentTime = mLastCurrentTime = mPassedTime = mTotalPlayTime = 0.0f;
    mLoopCount = mPrevLoopCount = 0;
    Set(FLAG_FROZEN, false);
    Set(FLAG_STOPPING, false);
}

void MotionInstance::SetWeight(float targetWeight, float blendTime) {
    mTargetWeight = targetWeight < 0.0f ? 0.0f : targetWeight > 1.0f ? 1.0f : targetWeight;
    MotionEventHandler* handler = CurrentMotionEventHandler();
    if (blendTime > 0.0f) {
        // Change per second: from 0.2 to 1 over 0.4 s gives 2. A call during a fade aims anew from
        // the current weight without a second OnStartBlending.
        mWeightDelta = (mTargetWeight - mWeight) / blendTime;
        if (!IsBlending()) {
            Set(FLAG_BLENDING, true);
            if (handler) handler->OnStartBlending(this);
        }
    } else {
        mWeight = mTargetWeight;
        mWeightDelta = 0.0f;
        if (IsBlending()) {
            Set(FLAG_BLENDING, false);
            if (handler) handler->OnStopBlending(this);
        }
    }
}

void MotionInstance::Stop() {
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnStop(this);
    SetWeight(0.0f, mBlendOutTime);
    // Set last, so a handler called from the two lines above still sees IsStopping as false.
    Set(FLAG_STOPPING, true);
}

void MotionInstance::Stop(float blendOutTime) {
    // The new time replaces the stored one, so later calls without an argument use it too.
    mBlendOutTime = blendOutTime;
    Stop();
}

void MotionInstance::SetActive(bool active) {
    if (active == IsActive()) return;
    Set(FLAG_ACTIVE, active);
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnChangedActiveState(this);
}

void MotionInstance::Pause() {
    if (IsPaused()) return;
    Set(FLAG_PAUSED, true);
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnChangedPauseState(this);
}

void MotionInstance::UnPause() {
    if (!IsPaused()) return;
    Set(FLAG_PAUSED, false);
    if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnChangedPauseState(this);
}

bool MotionInstance::MayFireEvents() const {
    // The motion test also protects FireEvents, which uses mMotion unchecked. A threshold of 0
    // lets events fire even at weight 0.
    return mMotion && GetMotionEventsEnabled() && mWeight >= mEventWeightThreshold;
}

void MotionInstance::FireEvents(float from, float to) {
    mMotion->GetEventTable().ProcessEvents(from, to, mActorInstance, this);
}

void MotionInstance::Update(float timeDelta) {
    if (!IsActive()) return;
    // Comes before the pause test, so members keep advancing while their container is paused.
    mMotionGroup.Update(timeDelta);
    // Both old values are taken before the early returns below, so a paused step does not report
    // the previous step's loop again.
    mPrevLoopCount = mLoopCount;
    mLastCurrentTime = mCurrentTime;
    if (IsBlending()) {
        mWeight += mWeightDelta * timeDelta;
        // The sign of the delta tells which side the target is reached from. At weight 0.9 and 2
        // per second, a step of 0.1 gives 1.1, which is then set to the target of 1.
        if ((mWeightDelta >= 0.0f && mWeight >= mTargetWeight) || (mWeightDelta < 0.0f && mWeight <= mTargetWeight)) {
            mWeight = mTargetWeight;
            Set(FLAG_BLENDING, false);
            if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnStopBlending(this);
        }
    }
    if (IsPaused()) return;
    const bool wasFrozen = IsFrozen();
    UpdateTime(timeDelta);
    // The update that freezes the clock fired the rest of the motion's events already.
    if (!wasFrozen && IsFrozen()) return;
    if (mCurrentTime == mLastCurrentTime || !MayFireEvents()) return;
    const float maxTime = mMotion->GetMaxTime();
    const bool forward = mPlayMode != PlayBackInfo::PLAYMODE_BACKWARD;
    float start = mLastCurrentTime;
    // For a length of 1 and a forward step from 0.9 to 0.1, this fires 0.9 to 1.00001 and then 0
    // to 0.1. The epsilon brings in events placed exactly on the end, which the half-open range
    // would leave out.
    if (HasLooped()) {
        // The stretch before the wrap, then on from the other end.
        if (forward)
            FireEvents(mLastCurrentTime, maxTime + kEventEpsilon);
        else
            FireEvents(mLastCurrentTime, -kEventEpsilon);
        start = forward ? 0.0f : maxTime;
    }
    // After the final wrap the stretch from the other end is not fired, since the instance has
    // finished playing.
    if (!HasEnded()) FireEvents(start, mCurrentTime);
}

float MotionInstance::HoldLastFrame(bool forward) {
    const float maxTime = mMotion->GetMaxTime();
    // One below the limit keeps HasEnded from reporting used-up loops. With a limit of 3 the count
    // stays at 2, and the next step past the end raises it to 3 and comes back here.
    mLoopCount = mMaxLoops - 1;
    mPassedTime = 0.0f;
    if (!IsFrozen()) {
        // Relies on mCurrentTime still holding the time before the step; callers store the
        // returned time afterwards.
        if (MayFireEvents()) FireEvents(mCurrentTime, forward ? maxTime + kEventEpsilon : -kEventEpsilon);
        Set(FLAG_FROZEN, true);
        if (MotionEventHandler* handler = CurrentMotionEventHandler()) handler->OnIsFrozenAtLastFrame(this);
    }
    return forward ? maxTime : 0.0f;
}

void MotionInstance::JumpToLastFrame() {
    if (!mMotion) return;
    const bool forward = mPlayMode != PlayBackInfo::PLAYMODE_BACKWARD;
    const float end = forward ? mMotion->GetMaxTime() : 0.0f;
    mPrevLoopCount = mLoopCount;
    mLastCurrentTime = mCurrentTime;
    if (GetFreezeAtLastFrame() && mMaxLoops != kForever) {
        mCurrentTime = HoldLastFrame(forward);
    } else {
        // No epsilon here: an event exactly on the end is left for the next step, which starts
        // from there. The frozen branch needs it because that clock stays put.
        if (MayFireEvents() && mCurrentTime != end) FireEvents(mCurrentTime, end);
        mCurrentTime = end;
    }
    mTimeLeft = 0.0f;
}

void MotionInstance::UpdateTime(float timeDelta) {
    MotionEventHandler* handler = CurrentMotionEventHandler();
    if (!mMotion) {
        mPassedTime = timeDelta * mPlaySpeed;
        mTotalPlayTime += std::fabs(timeDelta);
        mTimeLeft = GroupTimeLeft();
        return;
    }
    const float maxTime = mMotion->GetMaxTime();
    const bool forever = mMaxLoops == kForever;
    bool looped = false;
    // Used-up loops either wrap (the layer system then stops the instance) or hold the end.
    auto lastLoop = [&](float wrapped, bool forward) {
        if (!GetFreezeAtLastFrame()) return wrapped;
        // Holding the end is not a loop, so OnHasLooped is not called for it.
        looped = false;
        return HoldLastFrame(forward);
    };
    float t;
    if (mPlayMode != PlayBackInfo::PLAYMODE_BACKWARD) {
        mPassedTime = timeDelta * mPlaySpeed;
        mTotalPlayTime += std::fabs(timeDelta);
        t = mCurrentTime + mPassedTime;
        // A length of 2 and a time of 5 give 1. The guard avoids fmod by zero, which yields NaN.
        const float wrapped = maxTime > 0.0f ? std::fmod(t, maxTime) : 0.0f;
        // A time exactly on the end does not wrap yet. A step that passes several lengths still
        // counts as one loop.
        if (t > maxTime) {
            looped = true;
            ++mLoopCount;
            if (forever || mLoopCount < mMaxLoops) {
                Set(FLAG_FROZEN, false);
                t = wrapped;
            } else {
                t = lastLoop(wrapped, true);
            }
        }
        // Backward steps wrap into the motion (fmod keeps a huge step from taking forever).
        if (forever && maxTime > 0.0f && t < 0.0f) {
            // With a length of 2, a time of -0.5 stays -0.5 after fmod and becomes 1.5. This wrap
            // does not change the loop count.
            t = std::fmod(t, maxTime);
            if (t < 0.0f) t += maxTime;
        }
        if (t < 0.0f) t = 0.0f;
        mCurrentTime = t;
        mTimeLeft = maxTime - t;
    } else {
        mPassedTime = -(timeDelta * mPlaySpeed);
        mTotalPlayTime += std::fabs(timeDelta);
        t = mCurrentTime + mPassedTime;
        if (t < 0.0f) {
            looped = true;
            ++mLoopCount;
            if (forever || mLoopCount < mMaxLoops) {
                Set(FLAG_FROZEN, false);
                // With a length of 2, a time of -0.3 becomes 1.7.
                t += maxTime;
            } else {
                t = lastLoop(t + maxTime, false);
            }
        }
        if (forever)
            while (t > maxTime) t = 2.0f * maxTime - t;
        if (t < 0.0f) t = 0.0f;
        mCurrentTime = t;
        // Backward play ends at 0, so the clock itself is the time left.
        mTimeLeft = t;
    }
    // Called once the clock and time left are final, but before Update fires the events around the
    // wrap.
    if (looped && handler) handler->OnHasLooped(this);
}

}  // namespace Kinema
