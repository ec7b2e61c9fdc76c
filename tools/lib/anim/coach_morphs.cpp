/*
 * Turns short hand-written lists of time and weight keys into morph motions. BuildMorphMotion
 * picks a builder by name, the builder adds one sub-motion per target through AddTrack, and the
 * motion's phoneme status and length are updated once all tracks are in place.
 */
#include "tools/lib/anim/coach_morphs.h"

#include "animation/core/compressed.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphtarget.h"
#include "tools/lib/anim/coach.h"

namespace coach {

namespace {

struct Key {
    float time, weight;
};

// The target's name becomes the sub-motion's ID. Keys are stored in the order given, so callers
// list them by rising time.
void AddTrack(Kinema::PMorphMotion* motion, const char* target, unsigned int phonemeSets, const std::vector<Key>& keys) {
    auto* sub = new Kinema::PMorphSubMotion();
    if (!sub) return;
    sub->SetID(Kinema::GenerateID(target));
    sub->SetPoseWeight(0.0f);
    sub->SetPhonemeSets(phonemeSets);
    Kinema::CompressedFloatKeyTrack& track = sub->GetKeyTrack();
    if (track.SetNumKeys(static_cast<unsigned short>(keys.size()))) {
        for (unsigned short k = 0; k < keys.size(); ++k) track.SetKey(k, keys[k].time, keys[k].weight);
        track.SetInterpolator(new Kinema::LinearInterpolator<float, KCore::TCompressedFloat<float, unsigned short>>());
        track.Init();
    }
    motion->AddSubMotion(sub);
}

Kinema::PMorphMotion* Blink() {
    auto* motion = new Kinema::PMorphMotion("blink");
    if (motion) AddTrack(motion, kMorphBlink, 0, {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.2f, 0.0f}, {2.0f, 0.0f}});
    return motion;
}

// Four syllables: closed lips (M, B, P) then an open vowel, 0.3 s each.
Kinema::PMorphMotion* Speak() {
    auto* motion = new Kinema::PMorphMotion("speak");
    if (!motion) return nullptr;
    const float lips[4] = {1.0f, 0.8f, 1.0f, 0.6f}, vowel[4] = {1.0f, 0.7f, 0.9f, 0.5f};
    std::vector<Key> mbp, aa;
    for (int s = 0; s < 4; ++s) {
        // For the second syllable t is 0.3: the lips peak at 0.8 at 0.4 s and open by 0.5 s, just
        // as the vowel reaches 0.7. The next syllable's zero key at 0.6 s closes the vowel.
        const float t = 0.3f * s;
        mbp.insert(mbp.end(), {{t, 0.0f}, {t + 0.1f, lips[s]}, {t + 0.2f, 0.0f}});
        aa.insert(aa.end(), {{t, 0.0f}, {t + 0.1f, 0.0f}, {t + 0.2f, vowel[s]}});
    }
    // No syllable follows the last one, so these keys bring its vowel back from 0.5 at 1.1 s to
    // zero and give both tracks the same end.
    mbp.push_back({1.2f, 0.0f});
    aa.push_back({1.2f, 0.0f});
    AddTrack(motion, kMorphMBP, Kinema::PMorphTarget::PHONEMESET_M_B_P_X, mbp);
    AddTrack(motion, kMorphAA, Kinema::PMorphTarget::PHONEMESET_AA_AO_OW, aa);
    // Copied after the closing key, so the jaw has the vowel's timing at 60 percent of its weight.
    std::vector<Key> jaw = aa;
    for (Key& k : jaw) k.weight *= 0.6f;
    AddTrack(motion, kMorphJaw, 0, jaw);
    return motion;
}

}  // namespace

const std::vector<std::string>& MorphMotionNames() {
    static const std::vector<std::string> names = {"blink", "speak"};
    return names;
}

Kinema::PMorphMotion* BuildMorphMotion(const std::string& name) {
    if (!Kinema::gKinema) return nullptr;
    Kinema::PMorphMotion* motion = name == "blink" ? Blink() : name == "speak" ? Speak() : nullptr;
    if (!motion) return nullptr;
    motion->UpdatePhonemeInfluenceStatus();
    motion->UpdateMaxTime();
    return motion;
}

}  // namespace coach
