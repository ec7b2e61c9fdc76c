// Timed manual morph weights of a model: a registered morph target moves linearly from the
// weight its last change reached to a new one over a time; each update writes the value into the
// actor instance's morph setup instance as a manual weight, which the next frame's deformation
// uses.
#pragma once

namespace Kinema {
class ActorInstance;
}

class CManualMorphs {
public:
    static constexpr int MAX_MORPHS = 25;
    static constexpr int NAME_SIZE = 64;

    struct TEntry {
        char szName[NAME_SIZE];  // longer names are cut to NAME_SIZE - 1 characters
        float fElapsed;
        float fDuration;
        float fWeight;  // reached by the last completed change
        float fDelta;   // target weight minus fWeight
        bool bChanging;
    };

    // No entry.
    void Reset() { m_iCount = 0; }
    // Index of a new entry for the morph target (a name may be registered twice); -1 when
    // MAX_MORPHS are registered or the name is null.
    int iRegister(const char* szName);
    // Starts a change of the first entry of that name (any case) towards the weight over the
    // time; false when there is none.
    bool bSet(const char* szName, float fTargetWeight, float fTime);
    // The same on the entry at the index; false for an index that was not registered.
    bool bSet(int iIndex, float fTargetWeight, float fTime);
    // Advances every change and applies its value to the instance's morph target of the entry's
    // name (LOD 0). An entry whose target does not exist stops changing.
    void Update(float fDeltaT, Kinema::ActorInstance* poInstance);

    int iGetCount() const { return m_iCount; }
    const TEntry& roGetEntry(int iIndex) const { return m_aoEntries[iIndex]; }

private:
    TEntry m_aoEntries[MAX_MORPHS] = {};
    int m_iCount = 0;
};
