// Kinema::PlayBackInfo: the options a caller hands over when it starts a motion; the motion
// instance copies them (MotionInstance::InitFromPlayBackInfo). A new record has the defaults
// below; -1 in an unsigned field means all bits set.
#pragma once

#include "animation/core/vector.h"

namespace Kinema {

struct PlayBackInfo {
    static constexpr unsigned int kForever = 0xFFFFFFFFu;
    static constexpr unsigned int kNone = 0xFFFFFFFFu;
    enum EBlendMode : unsigned int { BLEND_OVERWRITE = 0, BLEND_ADDITIVE = 1 };
    enum EPlayMode : unsigned int { PLAYMODE_FORWARD = 0, PLAYMODE_BACKWARD = 1 };

    KCore::TVector3<float> mMirrorPlaneNormal{1.0f, 0.0f, 0.0f};  // the plane of mirrored playback
    float mBlendInTime = 0.3f;                                     // fade-in of the weight, s
    float mBlendOutTime = 0.3f;                                    // fade-out when stopped, s
    float mPlaySpeed = 1.0f;
    float mTargetWeight = 1.0f;          // what the weight fades in to
    float mEventWeightThreshold = 0.0f;  // events fire only while the weight is at least this
    float mMaxPlayTime = 0.0f;           // s; 0: unlimited
    float mRetargetRootOffset = 0.0f;    // height term of the retarget root node
    unsigned int mNumLoops = kForever;   // number of plays
    unsigned int mPriorityLevel = 0;     // higher plays on top
    unsigned int mStartNodeIndex = kNone;     // the node whose sub-tree is driven; none: the whole actor
    unsigned int mRetargetRootIndex = kNone;  // the node given the retarget height term
    unsigned int mBlendMode = BLEND_OVERWRITE;
    unsigned int mPlayMode = PLAYMODE_FORWARD;
    bool mMirrorMotion = false;
    bool mMix = false;                  // only the nodes the motion drives are blended
    bool mPlayNow = true;               // false: queued until the layer in front is about to end
    bool mRepositionAfterLoop = false;  // read by the repositioning pass
    bool mRetarget = false;             // apply the retarget offsets
    bool mFreezeAtLastFrame = false;    // hold the last frame when the loops are used up
    bool mEnableMotionEvents = true;
    bool mBlendOutBeforeEnded = true;   // the fade-out ends with the last loop
    bool mCanOverwrite = true;          // at full weight the layers below are removed
    bool mDeleteOnZeroWeight = true;    // removed once the weight reaches 0
};

}  // namespace Kinema
