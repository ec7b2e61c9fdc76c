/*
 * Folds the motion layers of an actor instance into one weight per morph target, stored in its
 * morph setup instance. Process clears the weights it may change, then lets each layer blend with
 * what the layers below it left behind, asking MotionWeight for the value when the layer plays a
 * morph motion. Entries marked manual are filtered out in one place, the entryOf lookup.
 */
#include "animation/library/pmorphlayerpass.h"

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionlayersystem.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"

namespace Kinema {

float PMorphLayerPass::MotionWeight(const PMorphMotion& motion, const MotionInstance& instance,
                                    const PMorphTarget& target, float current) {
    const float time = instance.GetCurrentTime();
    if (!target.GetPhonemeSets()) {
        const unsigned int index = motion.FindSubMotionByID(target.GetID());
        // Returning the current weight makes the caller's blend cancel out, so in mix mode a
        // missing curve changes nothing. Otherwise 0 pulls the weight down: at layer weight 0.25,
        // a weight of 0.8 becomes 0.6.
        if (index == 0xFFFFFFFFu) return instance.GetMixMode() ? current : 0.0f;
        const PMorphSubMotion* sub = motion.GetSubMotion(index);
        const CompressedFloatKeyTrack& track = sub->GetKeyTrack();
        return track.GetNumKeys() ? track.GetValueAtTime(time) : sub->GetPoseWeight();
    }
    if (!motion.HasPhonemeInfluence()) return 0.0f;
    float sum = 0.0f;
    unsigned int count = 0;
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const PMorphSubMotion* sub = motion.GetSubMotion(i);
        // The sets are bit masks and one shared bit is enough. Curves without keys are left out of
        // the average, and their pose weight is not used here.
        if (!sub || !(sub->GetPhonemeSets() & target.GetPhonemeSets()) || !sub->GetKeyTrack().GetNumKeys()) continue;
        sum += sub->GetKeyTrack().GetValueAtTime(time);
        ++count;
    }
    return count ? sum / count : 0.0f;
}

void PMorphLayerPass::Process() {
    ActorInstance* actorInstance = mLayerSystem->GetActorInstance();
    Actor* actor = actorInstance->GetActor();
    const unsigned int lod = actorInstance->GetLODLevel();
    if (lod >= actor->GetNumMorphSetupEntries()) return;
    const PMorphSetup* setup = actor->GetMorphSetup(lod).GetPointer();
    if (!setup) return;
    PMorphSetupInstance& weights = actorInstance->GetMorphSetupInstance();
    const unsigned int numTargets = setup->GetNumMorphTargets();

    // The entry of target t, or null for none or a manual one.
    auto entryOf = [&](unsigned int t) -> PMorphSetupInstance::MorphTarget* {
        const unsigned int e = weights.FindMorphTargetIndexByID(setup->GetMorphTarget(t)->GetID());
        if (e == PMorphSetupInstance::kNone || weights.GetMorphTarget(e).mIsManual) return nullptr;
        return &weights.GetMorphTarget(e);
    };
    // The blend below reads the old weight, so without this reset the previous result would leak
    // into the new one.
    for (unsigned int t = 0; t < numTargets; ++t)
        if (PMorphSetupInstance::MorphTarget* entry = entryOf(t)) entry->mWeight = 0.0f;

    // The last layer is the bottom one. If it has weight 1 and value 0.8, and the layer above has
    // weight 0.5 and value 0.2, the result is 0.5 x 0.2 + 0.5 x 0.8 = 0.5.
    for (unsigned int i = mLayerSystem->GetNumMotionInstances(); i-- > 0;) {
        const MotionInstance* layer = mLayerSystem->GetMotionInstance(i);
        const Motion* motion = layer->GetMotion();
        if (!motion) continue;
        const float w = layer->GetWeight();
        const bool morph = motion->GetType() == MOTION_PMORPH;
        for (unsigned int t = 0; t < numTargets; ++t) {
            PMorphSetupInstance::MorphTarget* entry = entryOf(t);
            if (!entry) continue;
            if (morph)
                entry->mWeight = w * MotionWeight(*static_cast<const PMorphMotion*>(motion), *layer,
                                                  *setup->GetMorphTarget(t), entry->mWeight) +
                                 (1.0f - w) * entry->mWeight;
            else
                entry->mWeight *= 1.0f - w;
        }
    }
}

}  // namespace Kinema
