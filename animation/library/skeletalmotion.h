// Kinema::SkeletalMotion: the key-framed motion of a skeleton, one sub-motion per animated node
// with a position and a rotation key track.
#pragma once

#include "animation/core/array.h"
#include "animation/core/compressed.h"
#include "animation/core/quaternion.h"
#include "animation/core/vector.h"
#include "animation/library/keytrack.h"
#include "animation/library/motion.h"

namespace Kinema {

class SkeletalSubMotion {
public:
    KCORE_MEMORY_CATEGORY(303)

    // No tracks, identity pose and bind pose; the ID comes from the node name.
    explicit SkeletalSubMotion(const char* name);
    // Deletes the position track, then the rotation track.
    ~SkeletalSubMotion();

    // The empty track, made when there is none yet (null when it cannot be had).
    Vector3KeyTrack* CreatePosTrack();
    QuaternionKeyTrack* CreateRotTrack();
    Vector3KeyTrack* GetPosTrack() const { return mPosTrack; }
    QuaternionKeyTrack* GetRotTrack() const { return mRotTrack; }

    unsigned int GetID() const { return mID; }
    const char* GetName() const;
    const KCore::TQuaternion<float>& GetPoseRot() const { return mPoseRot; }
    void SetPoseRot(const KCore::TQuaternion<float>& rotation) { mPoseRot = rotation; }
    const KCore::TVector3<float>& GetPosePos() const { return mPosePos; }
    void SetPosePos(const KCore::TVector3<float>& position) { mPosePos = position; }
    const KCore::TVector3<float>& GetBindPosePos() const { return mBindPosePos; }
    void SetBindPosePos(const KCore::TVector3<float>& position) { mBindPosePos = position; }
    // Stored compressed (each component times 32767, truncated).
    KCore::TQuaternion<float> GetBindPoseRot() const { return mBindPoseRot.ToQuaternion(); }
    void SetBindPoseRot(const KCore::TQuaternion<float>& rotation) { mBindPoseRot.FromQuaternion(rotation); }
    // Negative: not measured.
    float GetMotionLODMaxError() const { return mMotionLODMaxError; }
    void SetMotionLODMaxError(float error) { mMotionLODMaxError = error; }

private:
    SkeletalSubMotion(const SkeletalSubMotion&) = delete;
    SkeletalSubMotion& operator=(const SkeletalSubMotion&) = delete;

    QuaternionKeyTrack* mRotTrack;
    Vector3KeyTrack* mPosTrack;
    KCore::TQuaternion<float> mPoseRot;
    KCore::TVector3<float> mPosePos;
    KCore::TVector3<float> mBindPosePos;
    KCore::TCompressedQuaternion<float, short> mBindPoseRot;
    float mMotionLODMaxError;
    unsigned int mID;
};

class SkeletalMotion : public Motion {
public:
    KCORE_MEMORY_CATEGORY(303)

    explicit SkeletalMotion(const char* name);
    ~SkeletalMotion() override;

    unsigned int GetType() const override { return MOTION_SKELETAL; }
    const char* GetTypeString() const override { return "SkeletalMotion"; }
    bool GetDoesOverwriteInNonMixMode() const override { return true; }
    bool GetSupportsCalcNodeTransform() const override { return true; }
    // Stand-ins until skeletal motions are played: nothing is linked or written.
    void CreateMotionLinks(Actor* actor, MotionInstance* instance) override;
    void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) override;
    void MakeLoopable(float fadeTime) override;
    // The latest last-key time of the sub-motions' tracks (0 without keys).
    void UpdateMaxTime() override;
    // The motion's error limits from its sub-motions'; unmeasured errors take the largest one
    // (100000 when none is usable).
    void UpdateMotionLODMaxError();

    // Sub-motions (the motion owns them).
    void AddSubMotion(SkeletalSubMotion* subMotion);
    // Sizes the list; new entries are null until SetSubMotion (removed entries are deleted).
    void SetNumSubMotions(unsigned int n);
    void SetSubMotion(unsigned int index, SkeletalSubMotion* subMotion) { mSubMotions[index] = subMotion; }
    unsigned int GetNumSubMotions() const { return mSubMotions.GetLength(); }
    SkeletalSubMotion* GetSubMotion(unsigned int i) const { return mSubMotions[i]; }

private:
    KCore::Array<SkeletalSubMotion*> mSubMotions;
};

}  // namespace Kinema
