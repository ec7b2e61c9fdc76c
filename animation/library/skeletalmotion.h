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
    // How far toward the pose values a node is blended when the allowed error lies between the
    // node's error scaled (0) and unscaled (1): a cosine ease; 0 when the two are within 0.00001.
    float CalcMotionLODBlendWeight(float allowedError, float importance, float errorScale) const;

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
    // Each node of the actor (or of the instance's start node's sub-tree, depth first) is linked
    // to the first sub-motion of its name, or of its mirror partner's name when the instance plays
    // mirrored; the others keep no link.
    void CreateMotionLinks(Actor* actor, MotionInstance* instance) override;
    // The pose at the instance's time for every enabled node: unlinked nodes pass `inPose`
    // through; linked nodes animated at the instance's motion LOD level are sampled (at full
    // quality, from the pose values, or blended between them by the motion LOD error allowed),
    // then retargeted and mirrored as the instance asks. Counts the rotation key-cache hits.
    void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) override;
    // One node at any time, without LOD or key caches; an unlinked node takes the actor
    // instance's current transform.
    void CalcNodeTransform(MotionInstance* instance, LocalTransform* out, Actor* actor, unsigned int node, float time,
                           bool enableRetargeting) override;
    // The latest last-key time of the sub-motions' tracks (0 without keys).
    void UpdateMaxTime() override;
    // Each track with keys gains a copy of its first key at its last key's time + fadeTime.
    void MakeLoopable(float fadeTime) override;
    // Each sub-motion takes the bind-pose position of the actor's node of its name.
    void SetRetargetSource(Actor* actor) override;
    // Measures each sub-motion's error: the farthest its node or a descendant moves in the world
    // from the bind pose, sampled every timeStep (once at 0 for a step not above 0).
    void InitMotionLOD(Actor* actor, float timeStep) override;
    void CalcMotionLODStats(Actor* actor, float maxError, float errorScale, bool clampToMotion,
                            MotionLODStats* stats) override;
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
