// The object factory: what turns an atomic identifier into a live engine object for the object
// manager (sndobjectmanager.h), destroys it again and tells whether what it depends on is loaded.
// The load modes implement it and install one with SND_ObjectManagerBase::SetObjectFactory; the
// manager calls it under the engine API lock.
//
// The base keeps the two things every factory shares: the identifiers it makes for objects built
// in memory (1, 2, 3, ...: kind 0) and the image registered for the next load (one load at a
// time, cleared when the manager's LoadObject that registered it ends).
#pragma once

#include <cstdint>

class ZorvObjectFactory {
public:
    virtual ~ZorvObjectFactory() = default;

    // Builds the object of the identifier, from the image registered for it when there is one;
    // sets ulType to the object's type word. Null when it cannot (ulType is then not read).
    virtual void* LoadObject(uint32_t ulId, uint32_t& ulType) = 0;
    // Destroys an object it built. The manager never hands it an object whose type word is not
    // the factory's own (SND_bIsFactoryOwnedType).
    virtual void UnloadObject(uint32_t ulId, void* pvObject, uint32_t ulType) = 0;
    // Whether everything the loaded object depends on is loaded too (with lCheckStreamedFiles,
    // also that the files of the streamed data it plays exist).
    virtual bool VerifyDependencies(uint32_t ulId, int32_t lCheckStreamedFiles) = 0;

    // The next identifier for an object built in memory.
    uint32_t GenerateUniqueId(void* /*pvObject*/) { return m_ulNextUniqueId++; }
    // The image (a whole object file, header included) to build the identifier from at its next load.
    void RegisterNextLoadData(uint32_t ulId, const void* pvImage, uint32_t ulSize) {
        m_ulLoadId = ulId;
        m_pvLoadImage = pvImage;
        m_ulLoadSize = ulSize;
    }
    void ClearNextLoadData() { RegisterNextLoadData(0, nullptr, 0); }
    // The image registered for the identifier; null when none is.
    const void* GetNextLoadData(uint32_t ulId, uint32_t* pulSize) const {
        if (!m_pvLoadImage || ulId != m_ulLoadId) return nullptr;
        if (pulSize) *pulSize = m_ulLoadSize;
        return m_pvLoadImage;
    }

private:
    uint32_t m_ulNextUniqueId = 1;
    uint32_t m_ulLoadId = 0;
    const void* m_pvLoadImage = nullptr;
    uint32_t m_ulLoadSize = 0;
};
