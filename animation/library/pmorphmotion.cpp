/*
 * Keeps the weight curves of a morph motion, finds them by target ID and derives the motion's
 * length from their last keys. Slots may be null after SetNumSubMotions, so the loops here
 * tolerate that. UpdatePhonemeInfluenceStatus has to run after phoneme sets change, because the
 * morph layer pass relies on the stored flag.
 */
#include "animation/library/pmorphmotion.h"

#include "animation/library/localpose.h"

namespace Kinema {

PMorphMotion::PMorphMotion(const char* name) : Motion(name), mSubMotions(302), mHasPhonemeInfluence(false) {}

PMorphMotion::~PMorphMotion() {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
}

void PMorphMotion::MakeLoopable(float fadeTime) {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        if (!mSubMotions[i]) continue;
        CompressedFloatKeyTrack& track = mSubMotions[i]->GetKeyTrack();
        const unsigned short n = track.GetNumKeys();
        if (n == 0 || n == 0xFFFF) continue;  // no key, or no room for one more
        const float end = track.GetLastTime() + fadeTime;
        // The value is copied out before the track is resized, and it stays in storage form, so
        // the closing key matches the first one exactly.
        const auto first = track.GetKey(0).GetStorageValue();
        // With three keys, the last at 2.0, and a fadeTime of 0.5, the new key gets index 3 and
        // time 2.5.
        if (!track.SetNumKeys(static_cast<unsigned short>(n + 1))) continue;
        track.SetStorageKey(n, end, first);
        track.Init();  // starts the track at 0 and re-initialises the interpolator
    }
    UpdateMaxTime();
}

void PMorphMotion::Update(const LocalPose* inPose, LocalPose* outPose, MotionInstance*) {
    if (outPose->GetNumTransforms() != inPose->GetNumTransforms())
        outPose->SetNumTransforms(inPose->GetNumTransforms(), true);
    // Both counts bound the loop, so if the output pose could not be resized only the transforms
    // that fit are copied.
    for (unsigned int i = 0; i < inPose->GetNumTransforms() && i < outPose->GetNumTransforms(); ++i)
        (*outPose)[i] = (*inPose)[i];
}

void PMorphMotion::UpdateMaxTime() {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i) {
        if (!mSubMotions[i]) continue;
        const CompressedFloatKeyTrack& track = mSubMotions[i]->GetKeyTrack();
        if (track.GetNumKeys() && track.GetLastTime() > mMaxTime) mMaxTime = track.GetLastTime();
    }
}

void PMorphMotion::UpdatePhonemeInfluenceStatus() {
    mHasPhonemeInfluence = false;
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i)
        if (mSubMotions[i] && mSubMotions[i]->GetPhonemeSets()) mHasPhonemeInfluence = true;
}

void PMorphMotion::AddSubMotion(PMorphSubMotion* subMotion) {
    if (subMotion) mSubMotions.Add(subMotion);
}

void PMorphMotion::SetNumSubMotions(unsigned int n) {
    // Going from five entries to three deletes entries 3 and 4 before their pointers are dropped;
    // when the list grows, this loop does not run.
    for (unsigned int i = n; i < mSubMotions.GetLength(); ++i) delete mSubMotions[i];
    mSubMotions.Resize(n);
}

unsigned int PMorphMotion::FindSubMotionByID(unsigned int targetID) const {
    for (unsigned int i = 0; i < mSubMotions.GetLength(); ++i)
        if (mSubMotions[i] && mSubMotions[i]->GetID() == targetID) return i;
    return 0xFFFFFFFFu;
}

}  // namespace Kinema
