// Handles of engine records (timers, streams): 32-bit numbers that a table turns into the
// record. Any engine thread may use a handle: the table is looked up under its own lock.
// A handle is the record's slot + 1, so 0 is never one, nor are -1 and -2 (the table stops short
// of them).
#pragma once

#include <cstdint>
#include <mutex>

#include "sound/engine/data/sndmem.h"

template <typename T>
class SndHandleTable {
public:
    // The record's new handle; 0 when the table cannot grow.
    uint32_t Add(T* poRecord) {
        std::lock_guard<std::mutex> oLock(m_oLock);
        uint32_t ulSlot = m_ulFirstFree;
        while (ulSlot < m_ulSlots && m_ppSlots[ulSlot]) ++ulSlot;
        if (ulSlot == m_ulSlots && !bGrow()) return 0;
        m_ppSlots[ulSlot] = poRecord;
        m_ulFirstFree = ulSlot + 1;
        return ulSlot + 1;
    }
    // The record of a live handle, null for any other number.
    T* Get(uint32_t ulHandle) const {
        std::lock_guard<std::mutex> oLock(m_oLock);
        return ulHandle >= 1 && ulHandle <= m_ulSlots ? m_ppSlots[ulHandle - 1] : nullptr;
    }
    // Forgets a live handle; its record, or null for any other number.
    T* Remove(uint32_t ulHandle) {
        std::lock_guard<std::mutex> oLock(m_oLock);
        if (ulHandle < 1 || ulHandle > m_ulSlots) return nullptr;
        T* poRecord = m_ppSlots[ulHandle - 1];
        m_ppSlots[ulHandle - 1] = nullptr;
        if (ulHandle - 1 < m_ulFirstFree) m_ulFirstFree = ulHandle - 1;
        return poRecord;
    }

private:
    static constexpr uint32_t kFirstSlots = 16;
    static constexpr uint32_t kMaxSlots = 0x1000000;  // far more records than the engine ever has

    bool bGrow() {
        const uint32_t ulSlots = m_ulSlots ? m_ulSlots * 2 : kFirstSlots;
        if (ulSlots > kMaxSlots) return false;
        void* pv = ZorvExt::Memory::Realloc(m_ppSlots, ulSlots * static_cast<uint32_t>(sizeof(T*)));
        if (!pv) return false;
        m_ppSlots = static_cast<T**>(pv);
        for (uint32_t i = m_ulSlots; i < ulSlots; ++i) m_ppSlots[i] = nullptr;
        m_ulSlots = ulSlots;
        return true;
    }

    mutable std::mutex m_oLock;
    T** m_ppSlots = nullptr;
    uint32_t m_ulSlots = 0;
    uint32_t m_ulFirstFree = 0;  // no free slot below it
};
