// Kinema::MotionInstance: one playing copy of a motion on one actor instance: its clock (time,
// speed, direction, loops), its weight and the fade of that weight, its layer priority and
// options, and the per-node links that map the actor's nodes onto the motion's data.
//
// The motion layer system updates every instance each frame and removes those that faded out
// (MotionLayerSystem); every state change is reported to the motion event handler. An instance
// whose motion group has members is a group container: it has no motion and its output is the
// blend of its members.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"
#include "animation/core/vector.h"
#include "animation/library/motiongroup.h"
#include "animation/library/playbackinfo.h"

namespace Kinema {

class ActorInstance;
class Motion;

class MotionInstance {
public:
    KCORE_MEMORY_CATEGORY(300)
    static constexpr unsigned short kNoLink = 0xFFFF;
    static constexpr unsigned int kForever = PlayBackInfo::kForever;
    enum EFlags : unsigned short {
        FLAG_PAUSED = 0x0001,
        FLAG_STOPPING = 0x0002,
        FLAG_BLENDING = 0x0004,
        FLAG_MIX = 0x0008,
        FLAG_REPOSITIONAFTERLOOP = 0x0010,
        FLAG_CANOVERWRITE = 0x0020,
        FLAG_DELETEONZEROWEIGHT = 0x0040,
        FLAG_RETARGET = 0x0080,
        FLAG_FREEZEATLASTFRAME = 0x0100,
        FLAG_ENABLEMOTIONEVENTS = 0x0200,
        FLAG_ACTIVE = 0x0400,
        FLAG_CONSTRUCTED = 0x0800,  // nothing reads it
        FLAG_FROZEN = 0x1000,
        FLAG_BLENDOUTBEFOREENDED = 0x2000,
        FLAG_MIRROR = 0x4000,
    };
    enum EBlendMode : unsigned int { BLEND_OVERWRITE = PlayBackInfo::BLEND_OVERWRITE, BLEND_ADDITIVE = PlayBackInfo::BLEND_ADDITIVE };
    // The time between the end of a motion and the events fired across it.
    static constexpr float kEventEpsilon = 0.00001f;

    // Links and key caches sized to the actor's nodes, all none; time 0, weight 0 fading to 1,
    // speed 1, blend-out 0.3 s, looping forever, flags 0x2E60.
    MotionInstance(Motion* motion, ActorInstance* actorInstance, unsigned int startNode);
    // Tells the handler, then destroys the group's members.
    ~MotionInstance();

    // Copies the options (all but play now) and fades the weight to the target over the
    // blend-in time; backward play starts at the motion's end. The time is otherwise kept.
    void InitFromPlayBackInfo(const PlayBackInfo& info);
    // One frame when active: the group's members, the weight fade, then unless paused the clock
    // and the events the clock passed.
    void Update(float timeDelta);
    // Advances the clock by the play direction and speed, wrapping, counting loops or freezing
    // at the last frame.
    void UpdateTime(float timeDelta);
    // The clock on the motion's last frame in the play direction (its end forward, its start
    // backward), the events on the way fired; with finite loops and freezing at the last frame,
    // the loops used up and the clock held there as a step past the end would.
    void JumpToLastFrame();
    // Fades to the target (clamped to 0..1) over blendTime, or sets it at once when blendTime
    // is not above 0.
    void SetWeight(float targetWeight, float blendTime);
    // Fades out over the blend-out time (or the given time) and marks the instance stopping.
    void Stop();
    void Stop(float blendOutTime);
    void SetActive(bool active);
    void Pause();
    void UnPause();
    // Loops used up (finite loops) or maximum play time reached.
    bool HasEnded() const;
    // The clock back to 0 with no loop played and no time passed, neither frozen nor stopping.
    void Rewind();

    Motion* GetMotion() const { return mMotion; }
    ActorInstance* GetActorInstance() const { return mActorInstance; }
    MotionGroup& GetMotionGroup() { return mMotionGroup; }
    // The sub-motion driving a node, kNoLink for none.
    unsigned short GetMotionLink(unsigned int node) const { return mMotionLinks[node]; }
    KCore::Array<unsigned short>& GetMotionLinks() { return mMotionLinks; }
    // The rotation track's cached key per node (KeyTrack::GetValueAtTime).
    unsigned short* GetKeyCaches() { return mKeyCaches.GetPtr(); }
    // One weight byte per node (255 = full); empty unless the owner fills it.
    KCore::Array<unsigned char>& GetNodeWeights() { return mNodeWeights; }
    const KCore::Array<unsigned char>& GetNodeWeights() const { return mNodeWeights; }

    float GetCurrentTime() const { return mCurrentTime; }
    void SetCurrentTime(float time) { mCurrentTime = time; }
    float GetLastCurrentTime() const { return mLastCurrentTime; }
    float GetPassedTime() const { return mPassedTime; }
    float GetTotalPlayTime() const { return mTotalPlayTime; }
    float GetTimeLeft() const { return mTimeLeft; }
    float GetMaxPlayTime() const { return mMaxPlayTime; }
    float GetBlendOutTime() const { return mBlendOutTime; }
    float GetPlaySpeed() const { return mPlaySpeed; }
    void SetPlaySpeed(float speed) { mPlaySpeed = speed; }
    float GetWeight() const { return mWeight; }
    float GetTargetWeight() const { return mTargetWeight; }
    float GetWeightDelta() const { return mWeightDelta; }
    float GetEventWeightThreshold() const { return mEventWeightThreshold; }
    float GetRetargetRootOffset() const { return mRetargetRootOffset; }
    const KCore::TVector3<float>& GetMirrorPlaneNormal() const { return mMirrorPlaneNormal; }
    unsigned int GetKeyCacheHits() const { return mKeyCacheHits; }
    unsigned int GetKeyCacheMisses() const { return mKeyCacheMisses; }
    void SetKeyCacheStats(unsigned int hits, unsigned int misses) {
        mKeyCacheHits = hits;
        mKeyCacheMisses = misses;
    }
    unsigned int GetNumLoops() const { return mLoopCount; }
    unsigned int GetMaxLoops() const { return mMaxLoops; }
    unsigned int GetPriorityLevel() const { return mPriorityLevel; }
    unsigned int GetStartNodeIndex() const { return mStartNode; }
    unsigned int GetRetargetRootIndex() const { return mRetargetRootNode; }
    unsigned int GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(unsigned int mode) { mBlendMode = mode; }
    unsigned int GetPlayMode() const { return mPlayMode; }
    unsigned short GetFlags() const { return mFlags; }

    bool IsPaused() const { return Has(FLAG_PAUSED); }
    bool IsStopping() const { return Has(FLAG_STOPPING); }
    bool IsBlending() const { return Has(FLAG_BLENDING); }
    bool IsActive() const { return Has(FLAG_ACTIVE); }
    bool IsFrozen() const { return Has(FLAG_FROZEN); }
    bool GetMixMode() const { return Has(FLAG_MIX); }
    void SetMixMode(bool mix) { Set(FLAG_MIX, mix); }
    bool GetRepositionAfterLoop() const { return Has(FLAG_REPOSITIONAFTERLOOP); }
    bool GetCanOverwrite() const { return Has(FLAG_CANOVERWRITE); }
    bool GetDeleteOnZeroWeight() const { return Has(FLAG_DELETEONZEROWEIGHT); }
    bool GetRetargetEnabled() const { return Has(FLAG_RETARGET); }
    bool GetFreezeAtLastFrame() const { return Has(FLAG_FREEZEATLASTFRAME); }
    void SetFreezeAtLastFrame(bool freeze) { Set(FLAG_FREEZEATLASTFRAME, freeze); }
    bool GetMotionEventsEnabled() const { return Has(FLAG_ENABLEMOTIONEVENTS); }
    bool GetBlendOutBeforeEnded() const { return Has(FLAG_BLENDOUTBEFOREENDED); }
    bool GetMirrorMotion() const { return Has(FLAG_MIRROR); }
    // The loop count changed in the last update.
    bool HasLooped() const { return mLoopCount != mPrevLoopCount; }

private:
    MotionInstance(const MotionInstance&) = delete;
    MotionInstance& operator=(const MotionInstance&) = delete;

    bool Has(unsigned short flag) const { return (mFlags & flag) != 0; }
    void Set(unsigned short flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }
    // Whether the motion's events may fire now.
    bool MayFireEvents() const;
    void FireEvents(float from, float to);
    // Used-up loops held at the last frame (forward: the motion's end, backward: its start); the
    // events up to there fire once, when the clock first stops. Returns that time.
    float HoldLastFrame(bool forward);
    // The longest time left of the group's members (a group container has no motion).
    float GroupTimeLeft() const;

    KCore::Array<unsigned short> mMotionLinks;
    KCore::Array<unsigned short> mKeyCaches;
    float mCurrentTime;
    float mPassedTime;
    float mBlendOutTime;
    float mPlaySpeed;
    float mTargetWeight;
    float mWeight;
    float mWeightDelta;
    float mLastCurrentTime;
    float mTotalPlayTime;
    float mMaxPlayTime;
    float mRetargetRootOffset;
    float mEventWeightThreshold;
    float mTimeLeft;
    KCore::Array<unsigned char> mNodeWeights;
    KCore::TVector3<float> mMirrorPlaneNormal;
    unsigned int mKeyCacheHits;
    unsigned int mKeyCacheMisses;
    unsigned int mLoopCount;
    unsigned int mMaxLoops;
    unsigned int mPrevLoopCount;
    unsigned int mPriorityLevel;
    unsigned int mStartNode;
    unsigned int mRetargetRootNode;
    Motion* mMotion;
    ActorInstance* mActorInstance;
    unsigned int mBlendMode;
    unsigned short mFlags;
    unsigned int mPlayMode;
    MotionGroup mMotionGroup;

    friend class MotionGroup;
};

}  // namespace Kinema
