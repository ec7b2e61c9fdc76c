// Kinema::PMorphSetup: the morph targets of an actor for one level of detail (owned).
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class PMorphTarget;

class PMorphSetup {
public:
    KCORE_MEMORY_CATEGORY(205)

    PMorphSetup() : mMorphTargets(205) {}
    ~PMorphSetup();

    // Appends a target; the setup owns it.
    void AddMorphTarget(PMorphTarget* target);
    unsigned int GetNumMorphTargets() const { return mMorphTargets.GetLength(); }
    PMorphTarget* GetMorphTarget(unsigned int i) const { return mMorphTargets[i]; }
    // The first target with that ID, or null.
    PMorphTarget* FindMorphTargetByID(unsigned int id) const;
    // The first target whose name equals the text ignoring case, or null.
    PMorphTarget* FindMorphTargetByNameNoCase(const char* name) const;
    // A setup holding a clone of each target, in order.
    PMorphSetup* Clone() const;

private:
    PMorphSetup(const PMorphSetup&) = delete;
    PMorphSetup& operator=(const PMorphSetup&) = delete;

    KCore::Array<PMorphTarget*> mMorphTargets;
};

}  // namespace Kinema
