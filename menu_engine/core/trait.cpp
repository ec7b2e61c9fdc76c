/*
 * Defines the invalid object pointer, the timing strategies by index and the counting of shared
 * byte buffers. A DataPtr to bytes reaches its count through the DataPtrManager functions, which
 * forward to the PointerManager singleton while there is one.
 */
#include "menu_engine/core/trait.h"

#include <cstdint>

namespace sorvo {

EngineObject* const Trait<EngineObject*>::InvalidValue = reinterpret_cast<EngineObject*>(~static_cast<uintptr_t>(0));

const TimingStrategy::ObjectTypeInfo* Trait<const TimingStrategy::ObjectTypeInfo*>::GetEnumeratedValue(int iIndex) {
    switch (iIndex) {
        case 0: return NoTimingStrategy::Type;
        case 1: return TickTimingStrategy::Type;
        case 2: return SyncTimingStrategy::Type;
        case 3: return EventTriggeredTimingStrategy::Type;
        default: return nullptr;
    }
}

void PointerManager::IncreaseReference(void* pvBuffer) {
    if (pvBuffer) ++m_oReferences[pvBuffer];
}

void PointerManager::DecreaseReference(void* pvBuffer) {
    const auto it = m_oReferences.find(pvBuffer);
    if (it == m_oReferences.end()) return;
    if (it->second > 1) {
        --it->second;
        return;
    }
    // A count of 2 drops to 1 above, and a count of 1 ends here, so no entry stays at 0. An entry
    // left behind would give a later buffer at the same address a stale count.
    m_oReferences.erase(it);
    Free(pvBuffer);
}

unsigned int PointerManager::GetReferenceCount(const void* pvBuffer) const {
    const auto it = m_oReferences.find(const_cast<void*>(pvBuffer));
    return it == m_oReferences.end() ? 0 : it->second;
}

void DataPtrManager<unsigned char>::IncreaseReference(unsigned char* pucBuffer) {
    if (PointerManager* poManager = PointerManager::S()) poManager->IncreaseReference(pucBuffer);
}

void DataPtrManager<unsigned char>::DecreaseReference(unsigned char* pucBuffer) {
    if (PointerManager* poManager = PointerManager::S()) poManager->DecreaseReference(pucBuffer);
}

}  // namespace sorvo
