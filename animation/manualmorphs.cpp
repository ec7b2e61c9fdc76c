/*
 * Moves registered morph weights along linear ramps and writes them into an actor instance. bSet
 * starts a ramp, and Update, called with the frame time, computes each value and applies it.
 * Entries hold names and not targets, so the lookup is repeated at each step against the instance
 * passed in. A finished entry is skipped, leaving its last written weight in place.
 */
#include "animation/manualmorphs.h"

#include <strings.h>

#include <cstdio>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"

namespace {

// Writes the weight as a manual weight of the instance's target of that name; false when the
// actor has no such target.
bool bApply(Kinema::ActorInstance* poInstance, const char* szName, float fWeight) {
    if (!poInstance || !poInstance->GetActor()) return false;
    Kinema::Actor* poActor = poInstance->GetActor();
    if (poActor->GetNumMorphSetupEntries() == 0) return false;
    const Kinema::PMorphSetup* poSetup = poActor->GetMorphSetup(0).GetPointer();
    // Two lookups are needed: the actor's setup turns the name into an ID, and the instance's
    // setup turns that ID into the index of the weight to write.
    const Kinema::PMorphTarget* poTarget = poSetup ? poSetup->FindMorphTargetByNameNoCase(szName) : nullptr;
    if (!poTarget) return false;
    Kinema::PMorphSetupInstance& roSetup = poInstance->GetMorphSetupInstance();
    const unsigned int uiIndex = roSetup.FindMorphTargetIndexByID(poTarget->GetID());
    if (uiIndex == Kinema::PMorphSetupInstance::kNone) return false;
    roSetup.GetMorphTarget(uiIndex).mWeight = fWeight;
    roSetup.GetMorphTarget(uiIndex).mIsManual = true;
    return true;
}

}  // namespace

int CManualMorphs::iRegister(const char* szName) {
    if (!szName || m_iCount >= MAX_MORPHS) return -1;
    TEntry& roEntry = m_aoEntries[m_iCount];
    std::snprintf(roEntry.szName, sizeof roEntry.szName, "%s", szName);
    // The starting weight is taken as 0 and not read from an instance, so the first ramp begins at
    // 0.
    roEntry.fElapsed = roEntry.fDuration = roEntry.fWeight = roEntry.fDelta = 0.0f;
    roEntry.bChanging = false;
    return m_iCount++;
}

bool CManualMorphs::bSet(const char* szName, float fTargetWeight, float fTime) {
    if (!szName) return false;
    for (int i = 0; i < m_iCount; ++i)
        if (strcasecmp(m_aoEntries[i].szName, szName) == 0) return bSet(i, fTargetWeight, fTime);
    return false;
}

bool CManualMorphs::bSet(int iIndex, float fTargetWeight, float fTime) {
    if (iIndex < 0 || iIndex >= m_iCount) return false;
    TEntry& roEntry = m_aoEntries[iIndex];
    roEntry.fElapsed = 0.0f;
    roEntry.fDuration = fTime;
    // Measured from the last completed weight: a change begun while another is running starts from
    // there, not from the value in between.
    roEntry.fDelta = fTargetWeight - roEntry.fWeight;
    roEntry.bChanging = true;
    return true;
}

void CManualMorphs::Update(float fDeltaT, Kinema::ActorInstance* poInstance) {
    for (int i = 0; i < m_iCount; ++i) {
        TEntry& roEntry = m_aoEntries[i];
        if (!roEntry.bChanging) continue;
        float fValue;
        // The value is computed before time advances, so the first step writes the start weight. A
        // change from 0 to 1 over 1 s in steps of 0.5 s writes 0, 0.5 and then 1. A duration of 0
        // or less goes straight to the else branch, which also avoids dividing by zero.
        if (roEntry.fElapsed < roEntry.fDuration) {
            fValue = roEntry.fWeight + roEntry.fDelta * roEntry.fElapsed / roEntry.fDuration;
            roEntry.fElapsed += fDeltaT;
        } else {
            fValue = roEntry.fWeight + roEntry.fDelta;
            // The completed weight becomes the start of the next change.
            roEntry.fWeight = fValue;
            roEntry.bChanging = false;
        }
        // A null instance also ends the change. If that happens midway, fWeight still holds the
        // weight from before it.
        if (!bApply(poInstance, roEntry.szName, fValue)) roEntry.bChanging = false;
    }
}
