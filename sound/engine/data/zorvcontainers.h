// The object manager's containers: a growable array and a map ordered by key, both in the engine
// heap. They hold plain values, moved as bytes. Growth that finds no memory is a result (false),
// never an exception, and leaves the container as it was; a caller that reserves room first can
// then add without a failure point.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sound/engine/data/sndmem.h"

template <typename T>
class ZorvVector {
    static_assert(std::is_trivially_copyable<T>::value, "ZorvVector moves its elements as bytes");

public:
    ZorvVector() = default;
    ~ZorvVector() { ZorvExt::Memory::Free(m_pData); }
    ZorvVector(const ZorvVector&) = delete;
    ZorvVector& operator=(const ZorvVector&) = delete;

    uint32_t Size() const { return m_ulSize; }
    uint32_t Capacity() const { return m_ulCapacity; }
    bool IsEmpty() const { return m_ulSize == 0; }
    T& operator[](uint32_t i) { return m_pData[i]; }
    const T& operator[](uint32_t i) const { return m_pData[i]; }
    T* Begin() { return m_pData; }
    T* End() { return m_pData + m_ulSize; }
    const T* Begin() const { return m_pData; }
    const T* End() const { return m_pData + m_ulSize; }
    T& Back() { return m_pData[m_ulSize - 1]; }

    // Room for at least ulCapacity elements.
    bool Reserve(uint32_t ulCapacity) {
        if (ulCapacity <= m_ulCapacity) return true;
        if (ulCapacity > kMaxElements) return false;
        void* pv = ZorvExt::Memory::Realloc(m_pData, ulCapacity * static_cast<uint32_t>(sizeof(T)),
                                            ZorvExt::Memory::AlignOf<T>());
        if (!pv) return false;
        m_pData = static_cast<T*>(pv);
        m_ulCapacity = ulCapacity;
        return true;
    }
    // Room for one more element; a full array grows to max(size + 1, capacity * 1.5).
    bool ReserveOneMore() {
        if (m_ulSize < m_ulCapacity) return true;
        const uint64_t ullGrown = static_cast<uint64_t>(m_ulCapacity) + m_ulCapacity / 2;
        const uint64_t ullWanted = ullGrown > m_ulSize + 1ull ? ullGrown : m_ulSize + 1ull;
        return Reserve(static_cast<uint32_t>(ullWanted < kMaxElements ? ullWanted : kMaxElements));
    }
    bool PushBack(const T& value) { return Insert(m_ulSize, value); }
    // Before element i (i <= size).
    bool Insert(uint32_t i, const T& value) {
        if (!ReserveOneMore()) return false;
        std::memmove(m_pData + i + 1, m_pData + i, (m_ulSize - i) * static_cast<uint32_t>(sizeof(T)));
        m_pData[i] = value;
        ++m_ulSize;
        return true;
    }
    void PopBack() { --m_ulSize; }
    void Erase(uint32_t i) {
        std::memmove(m_pData + i, m_pData + i + 1, (m_ulSize - i - 1) * static_cast<uint32_t>(sizeof(T)));
        --m_ulSize;
    }
    // The first element equal to the value, or End().
    const T* Find(const T& value) const {
        const T* p = Begin();
        while (p != End() && !(*p == value)) ++p;
        return p;
    }

private:
    // The engine heap takes 32-bit sizes.
    static constexpr uint32_t kMaxElements = 0x7FFFFFFFu / sizeof(T);

    T* m_pData = nullptr;
    uint32_t m_ulSize = 0;
    uint32_t m_ulCapacity = 0;
};

// Keys to values in ascending key order: the pairs sorted in one array, found by bisection.
template <typename K, typename V>
class ZorvMap {
public:
    struct Pair {
        K key;
        V value;
    };

    uint32_t Size() const { return m_oPairs.Size(); }
    // Pair i in ascending key order.
    const Pair& operator[](uint32_t i) const { return m_oPairs[i]; }
    // The value of the key, null when the key is not in the map.
    const V* Find(const K& key) const {
        const uint32_t i = LowerBound(key);
        return i < m_oPairs.Size() && m_oPairs[i].key == key ? &m_oPairs[i].value : nullptr;
    }
    // Room for one more key, so that the next Insert of a new key cannot fail.
    bool ReserveOneMore() { return m_oPairs.ReserveOneMore(); }
    // Maps the key to the value (a key already there takes the new value).
    bool Insert(const K& key, const V& value) {
        const uint32_t i = LowerBound(key);
        if (i < m_oPairs.Size() && m_oPairs[i].key == key) {
            m_oPairs[i].value = value;
            return true;
        }
        return m_oPairs.Insert(i, Pair{key, value});
    }
    // False when the key is not in the map.
    bool Erase(const K& key) {
        const uint32_t i = LowerBound(key);
        if (i == m_oPairs.Size() || !(m_oPairs[i].key == key)) return false;
        m_oPairs.Erase(i);
        return true;
    }

private:
    uint32_t LowerBound(const K& key) const {
        uint32_t lo = 0, hi = m_oPairs.Size();
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (m_oPairs[mid].key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    ZorvVector<Pair> m_oPairs;
};
