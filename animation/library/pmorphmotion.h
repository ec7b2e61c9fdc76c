// Kinema::PMorphMotion: one weight curve per morph target, played like any other motion.
#pragma once

#include "animation/core/array.h"
#include "animation/library/keytrack.h"
#include "animation/library/motion.h"

namespace Kinema {

// The weight curve of one target: its keys (weights stored as 16-bit fractions of 1), the
// target's ID, the weight used when the curve has no keys, and the target's phoneme sets.
class PMorphSubMotion {
public:
    KCORE_MEMORY_CATEGORY(302)

    PMorphSubMotion() : mTargetID(0), mPoseWeight(0.0f), mPhonemeSets(0) {}

    CompressedFloatKeyTrack& GetKeyTrack() { return mKeyTrack; }
    const CompressedFloatKeyTrack& GetKeyTrack() const { return mKeyTrack; }
    unsigned int GetID() const { return mTargetID; }
    void SetID(unsigned int targetID) { mTargetID = targetID; }
    float GetPoseWeight() const { return mPoseWeight; }
    void SetPoseWeight(float weight) { mPoseWeight = weight; }
    unsigned int GetPhonemeSets() const { return mPhonemeSets; }
    void SetPhonemeSets(unsigned int sets) { mPhonemeSets = sets; }

private:
    CompressedFloatKeyTrack mKeyTrack;
    unsigned int mTargetID;
    float mPoseWeight;
    unsigned int mPhonemeSets;
};

class PMorphMotion : public Motion {
public:
    KCORE_MEMORY_CATEGORY(302)

    explicit PMorphMotion(const char* name);
    ~PMorphMotion() override;

    unsigned int GetType() const override { return MOTION_PMORPH; }
    const char* GetTypeString() const override { return "PMorphMotion"; }
    bool GetDoesOverwriteInNonMixMode() const override { return false; }
    void CreateMotionLinks(Actor* actor, MotionInstance* instance) override {}
    // Every track with keys gains a key at its last time + fadeTime with its first key's weight
    // and is moved to start at 0; then UpdateMaxTime.
    void MakeLoopable(float fadeTime) override;
    // The skeleton is left alone: the output pose is a copy of the input pose (the weights are
    // the morph layer pass's).
    void Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance* instance) override;
    // The larger of the current maximum time and every non-empty track's last key time.
    void UpdateMaxTime() override;
    // Whether any sub-motion has phoneme sets.
    void UpdatePhonemeInfluenceStatus();
    bool HasPhonemeInfluence() const { return mHasPhonemeInfluence; }

    // Sub-motions (the motion owns them).
    void AddSubMotion(PMorphSubMotion* subMotion);
    // Sizes the list; new entries are null until SetSubMotion (removed entries are deleted).
    void SetNumSubMotions(unsigned int n);
    void SetSubMotion(unsigned int index, PMorphSubMotion* subMotion) { mSubMotions[index] = subMotion; }
    unsigned int GetNumSubMotions() const { return mSubMotions.GetLength(); }
    PMorphSubMotion* GetSubMotion(unsigned int i) const { return mSubMotions[i]; }
    // The index of the first sub-motion driving a target, or 0xFFFFFFFF.
    unsigned int FindSubMotionByID(unsigned int targetID) const;

private:
    KCore::Array<PMorphSubMotion*> mSubMotions;
    bool mHasPhonemeInfluence;
};

}  // namespace Kinema
