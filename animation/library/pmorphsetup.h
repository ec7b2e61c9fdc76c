// Kinema::PMorphSetup: the morph targets of an actor for one level of detail (owned), and
// Kinema::PMorphSetupInstance: an actor instance's weight for each of them.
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
    // Room for n targets in all (never shrinks, adds none).
    void ReserveMorphTargets(unsigned int n) { mMorphTargets.Reserve(n); }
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

class PMorphSetupInstance {
public:
    static constexpr unsigned int kNone = 0xFFFFFFFFu;

    struct MorphTarget {
        unsigned int mID;  // the target's ID, kNone while not bound
        float mWeight;
        bool mIsManual;  // the game sets this weight itself; the morph layers leave it alone
    };

    PMorphSetupInstance() : mMorphTargets(205) {}

    // Nothing for a null setup. Otherwise one entry per target of the setup, entry i taking target
    // i's ID; entries already there keep their weight and manual flag, new ones start at 0.
    void Init(const PMorphSetup* setup);
    unsigned int GetNumMorphTargets() const { return mMorphTargets.GetLength(); }
    MorphTarget& GetMorphTarget(unsigned int index) { return mMorphTargets[index]; }
    const MorphTarget& GetMorphTarget(unsigned int index) const { return mMorphTargets[index]; }
    // The index of the first entry with that ID, or kNone.
    unsigned int FindMorphTargetIndexByID(unsigned int id) const;

private:
    KCore::Array<MorphTarget> mMorphTargets;
};

}  // namespace Kinema
