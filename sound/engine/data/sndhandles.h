// Handles of engine records (voices, timers, streams, files, loads and others): 32-bit numbers that
// a table turns into the record. Any engine thread may use a handle: the table is looked up under
// its own lock.
//
// A handle carries its table's kind, the record's slot and the slot's serial when the record was
// added (bit 31 clear; bits 27 to 30 the kind; below them the serial, then the slot + 1 in the
// table's slot bits). The serial moves on when the record goes, so the handle of an ended record
// never names the record that takes its slot next, and a handle of another kind names nothing.
// 0, -1 and -2 are never handles. A slot whose serials are spent is retired; only when every slot
// is retired do they all start again, after more than a hundred million records.
#pragma once

#include <cstdint>
#include <mutex>

#include "sound/engine/data/sndmem.h"

// The kinds of handle, one per table.
enum : uint32_t {
    SND_C_HANDLE_TIMER = 1,
    SND_C_HANDLE_STREAM = 2,
    SND_C_HANDLE_FILE = 3,
    SND_C_HANDLE_VOICE_SXD = 4,  // a voice of the mixing side
    SND_C_HANDLE_VOICE_SND = 5,  // a voice slot of the resource player
    SND_C_HANDLE_LOAD_SND = 6,   // a resource load of the resource player
    SND_C_HANDLE_HW_STREAM = 7,  // a hardware stream tool of the renderer
    SND_C_HANDLE_HW_VOICE = 8,   // a hardware sample voice
    SND_C_HANDLE_MICRO = 9,      // a microphone of the mixing side
    SND_C_HANDLE_VOLUME_LINE = 10,
};

// The handle is none at all (0, -1 or -2, as a signed or a 32-bit unsigned number): callers
// accept it silently.
inline bool SND_fn_bIsNoHandle(int64_t llHandle) {
    return llHandle == 0 || llHandle == -1 || llHandle == -2 || llHandle == 0xFFFFFFFF || llHandle == 0xFFFFFFFE;
}

// Reports, with category 8, a handle that names no live record of the kind `szWhat` ("voice",
// "timer", ...): ended, never given out or of another kind. Nothing for a handle that is none.
void SND_fn_vReportDeadHandle(const char* szWhat, int64_t llHandle);

template <typename T, uint32_t ulKind, uint32_t ulSlotBits = 12, uint32_t ulSerialBits = 27 - ulSlotBits>
class SndHandleTable {
    static_assert(ulKind >= 1 && ulKind <= 15, "a kind fits four bits");
    static_assert(ulSlotBits >= 4 && ulSlotBits <= 16 && ulSerialBits >= 2 && ulSlotBits + ulSerialBits <= 27,
                  "the slot and the serial fit below the kind");

public:
    SndHandleTable() = default;
    SndHandleTable(const SndHandleTable&) = delete;
    SndHandleTable& operator=(const SndHandleTable&) = delete;
    ~SndHandleTable() { ZorvExt::Memory::Free(m_pstSlots); }

    // The record's new handle; 0 when the table cannot grow.
    uint32_t Add(T* poRecord) {
        std::lock_guard<std::mutex> oLock(m_oLock);
        uint32_t ulSlot = ulFindFree(m_ulFirstFree);
        if (ulSlot == m_ulSlots && !bGrow()) {
            if (!bRevive()) return 0;
            ulSlot = ulFindFree(0);
        }
        Slot& s = m_pstSlots[ulSlot];
        s.poRecord = poRecord;
        m_ulFirstFree = ulSlot + 1;
        ++m_ulLive;
        return ulHandleOf(ulSlot, s.ulSerial);
    }
    // The record of a live handle of this table, null for any other number.
    T* Get(int64_t llHandle) const {
        std::lock_guard<std::mutex> oLock(m_oLock);
        const Slot* s = pstSlotOf(llHandle);
        return s ? s->poRecord : nullptr;
    }
    // The same, reporting a handle that is not none and names no live record.
    T* Find(int64_t llHandle, const char* szWhat) const {
        T* poRecord = Get(llHandle);
        if (!poRecord) SND_fn_vReportDeadHandle(szWhat, llHandle);
        return poRecord;
    }
    // Forgets a live handle; its record, or null for any other number.
    T* Remove(int64_t llHandle) {
        std::lock_guard<std::mutex> oLock(m_oLock);
        Slot* s = const_cast<Slot*>(pstSlotOf(llHandle));
        if (!s) return nullptr;
        T* poRecord = s->poRecord;
        s->poRecord = nullptr;
        --m_ulLive;
        const uint32_t ulSlot = static_cast<uint32_t>(s - m_pstSlots);
        if (s->ulSerial == kMaxSerial) {
            s->ulSerial = kRetired;
        } else {
            ++s->ulSerial;
            if (ulSlot < m_ulFirstFree) m_ulFirstFree = ulSlot;
        }
        return poRecord;
    }
    // The live handles, in slot order, given to fn(handle, record) under the table's lock.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        std::lock_guard<std::mutex> oLock(m_oLock);
        for (uint32_t i = 0; i < m_ulSlots; ++i) {
            const Slot& s = m_pstSlots[i];
            if (s.poRecord) fn(ulHandleOf(i, s.ulSerial), s.poRecord);
        }
    }
    // Forgets every record (their handles end).
    void Reset() {
        std::lock_guard<std::mutex> oLock(m_oLock);
        for (uint32_t i = 0; i < m_ulSlots; ++i) {
            Slot& s = m_pstSlots[i];
            if (!s.poRecord) continue;
            s.poRecord = nullptr;
            s.ulSerial = s.ulSerial == kMaxSerial ? kRetired : s.ulSerial + 1;
        }
        m_ulFirstFree = 0;
        m_ulLive = 0;
    }
    uint32_t GetNbLive() const {
        std::lock_guard<std::mutex> oLock(m_oLock);
        return m_ulLive;
    }

private:
    static constexpr uint32_t kKindShift = 27;
    static constexpr uint32_t kSerialShift = ulSlotBits;
    static constexpr uint32_t kMaxSerial = (1u << ulSerialBits) - 1;
    static constexpr uint32_t kRetired = 0;
    static constexpr uint32_t kFirstSlots = 16;
    static constexpr uint32_t kMaxSlots = (1u << ulSlotBits) - 1;

    struct Slot {
        T* poRecord;
        uint32_t ulSerial;  // the serial of the record in the slot, or of the next one; 0 retired
    };

    static uint32_t ulHandleOf(uint32_t ulSlot, uint32_t ulSerial) {
        return ulKind << kKindShift | ulSerial << kSerialShift | (ulSlot + 1);
    }

    const Slot* pstSlotOf(int64_t llHandle) const {
        if (llHandle <= 0 || llHandle > 0x7FFFFFFF) return nullptr;
        const uint32_t ulHandle = static_cast<uint32_t>(llHandle);
        const uint32_t ulSlot = (ulHandle & kMaxSlots) - 1;
        const uint32_t ulSerial = ulHandle >> kSerialShift & kMaxSerial;
        if (ulHandle >> kKindShift != ulKind || ulSlot >= m_ulSlots) return nullptr;
        const Slot& s = m_pstSlots[ulSlot];
        return s.poRecord && s.ulSerial == ulSerial ? &s : nullptr;
    }

    uint32_t ulFindFree(uint32_t ulFrom) const {
        uint32_t ulSlot = ulFrom;
        while (ulSlot < m_ulSlots && (m_pstSlots[ulSlot].poRecord || m_pstSlots[ulSlot].ulSerial == kRetired)) ++ulSlot;
        return ulSlot;
    }

    bool bGrow() {
        if (m_ulSlots == kMaxSlots) return false;
        uint32_t ulSlots = m_ulSlots ? m_ulSlots * 2 : kFirstSlots;
        if (ulSlots > kMaxSlots) ulSlots = kMaxSlots;
        void* pv = ZorvExt::Memory::Realloc(m_pstSlots, ulSlots * static_cast<uint32_t>(sizeof(Slot)));
        if (!pv) return false;
        m_pstSlots = static_cast<Slot*>(pv);
        for (uint32_t i = m_ulSlots; i < ulSlots; ++i) m_pstSlots[i] = {nullptr, 1};
        m_ulFirstFree = m_ulSlots;
        m_ulSlots = ulSlots;
        return true;
    }

    // Every slot full or retired: the retired ones start again.
    bool bRevive() {
        bool bAny = false;
        for (uint32_t i = 0; i < m_ulSlots; ++i)
            if (m_pstSlots[i].ulSerial == kRetired) {
                m_pstSlots[i].ulSerial = 1;
                bAny = true;
            }
        return bAny;
    }

    mutable std::mutex m_oLock;
    Slot* m_pstSlots = nullptr;
    uint32_t m_ulSlots = 0;
    uint32_t m_ulFirstFree = 0;  // no free slot below it
    uint32_t m_ulLive = 0;
};

// Handles of a fixed array of N slots that live in place (the hardware voices): the same layout,
// the slot's serial moving on at every new use of the slot. The handle of an earlier use names
// nothing; that of the current use names the slot until its next use, also once it has ended.
template <uint32_t N, uint32_t ulKind>
class SndSlotSerials {
    static_assert(ulKind >= 1 && ulKind <= 15, "a kind fits four bits");
    static_assert(N >= 1 && N < 256, "slots in eight bits");

public:
    SndSlotSerials() {
        for (uint32_t& ul : m_aulSerials) ul = 1;
    }
    // A new use of the slot: its handle.
    uint32_t NewUse(uint32_t ulSlot) {
        uint32_t& ul = m_aulSerials[ulSlot];
        ul = ul == kMaxSerial ? 1 : ul + 1;
        return ulKind << kKindShift | ul << kSerialShift | (ulSlot + 1);
    }
    // The slot of the handle of a slot's current use; -1 for any other number.
    int32_t SlotOf(int64_t llHandle) const {
        if (llHandle <= 0 || llHandle > 0x7FFFFFFF) return -1;
        const uint32_t ulHandle = static_cast<uint32_t>(llHandle);
        const uint32_t ulSlot = (ulHandle & 0xFF) - 1;
        if (ulHandle >> kKindShift != ulKind || ulSlot >= N || m_aulSerials[ulSlot] != (ulHandle >> kSerialShift & kMaxSerial))
            return -1;
        return static_cast<int32_t>(ulSlot);
    }

private:
    static constexpr uint32_t kKindShift = 27;
    static constexpr uint32_t kSerialShift = 8;
    static constexpr uint32_t kMaxSerial = (1u << (kKindShift - kSerialShift)) - 1;

    uint32_t m_aulSerials[N];
};
