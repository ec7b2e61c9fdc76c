/*
 * Keeps an actor's morph targets as owned pointers in one array, found by linear search, and
 * builds from them a parallel array of weights for an actor instance. Init pairs the two by
 * position and copies the IDs, so it has to run again after the setup's list changes.
 */
#include "animation/library/pmorphsetup.h"

#include <strings.h>

#include "animation/library/pmorphtarget.h"

namespace Kinema {

PMorphSetup::~PMorphSetup() {
    for (unsigned int i = 0; i < mMorphTargets.GetLength(); ++i) delete mMorphTargets[i];
}

void PMorphSetup::AddMorphTarget(PMorphTarget* target) {
    // Nulls are kept out because the searches and Clone dereference the entries unchecked.
    if (target) mMorphTargets.Add(target);
}

PMorphTarget* PMorphSetup::FindMorphTargetByID(unsigned int id) const {
    for (unsigned int i = 0; i < mMorphTargets.GetLength(); ++i)
        if (mMorphTargets[i]->GetID() == id) return mMorphTargets[i];
    return nullptr;
}

PMorphTarget* PMorphSetup::FindMorphTargetByNameNoCase(const char* name) const {
    for (unsigned int i = 0; i < mMorphTargets.GetLength(); ++i)
        if (strcasecmp(mMorphTargets[i]->GetName(), name ? name : "") == 0) return mMorphTargets[i];
    return nullptr;
}

PMorphSetup* PMorphSetup::Clone() const {
    PMorphSetup* clone = new PMorphSetup();
    if (!clone) return nullptr;
    for (unsigned int i = 0; i < mMorphTargets.GetLength(); ++i) clone->AddMorphTarget(mMorphTargets[i]->Clone());
    return clone;
}

void PMorphSetupInstance::Init(const PMorphSetup* setup) {
    if (!setup) return;
    const unsigned int n = setup->GetNumMorphTargets();
    const unsigned int before = mMorphTargets.GetLength();
    if (!mMorphTargets.Resize(n)) return;
    // Runs just for added entries: growing from 2 to 5 fills 2 to 4, while shrinking skips the
    // loop.
    for (unsigned int i = before; i < n; ++i) mMorphTargets[i] = MorphTarget{kNone, 0.0f, false};
    for (unsigned int i = 0; i < n; ++i) mMorphTargets[i].mID = setup->GetMorphTarget(i)->GetID();
}

unsigned int PMorphSetupInstance::FindMorphTargetIndexByID(unsigned int id) const {
    for (unsigned int i = 0; i < mMorphTargets.GetLength(); ++i)
        if (mMorphTargets[i].mID == id) return i;
    return kNone;
}

}  // namespace Kinema
