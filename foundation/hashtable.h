// MEM_HashTable: a table from 32-bit key CRCs to values, in buckets of dynamic arrays.
//
// Only the key's CRC is kept, never the key: two keys with one CRC are one key. An entry goes to
// the bucket CRC mod the bucket count, at its end; a lookup answers the first entry of the bucket
// with an equal CRC, so the first of repeated keys wins. The bucket array comes from the current
// memory block (operator new) when the table is initialised; the buckets' storage, like every
// dynamic array's, goes with its block. A table used before Init reports an error and answers
// nothing.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/error.h"

template <class T>
class MEM_HashTable {
public:
    struct TEntry {
        unsigned int uiKey;
        T value;
    };
    using TBucket = MEM_DynamicArray<TEntry>;

    MEM_HashTable() = default;
    MEM_HashTable(int iNbBuckets, int iStep) { Init(iNbBuckets, iStep); }
    ~MEM_HashTable() { Finish(); }
    MEM_HashTable(const MEM_HashTable&) = delete;
    MEM_HashTable& operator=(const MEM_HashTable&) = delete;

    // Makes iNbBuckets empty buckets growing by iStep entries (a table already made stays).
    void Init(int iNbBuckets, int iStep) {
        if (m_poBuckets || iNbBuckets < 1) return;
        m_poBuckets = new TBucket[iNbBuckets];
        m_uiNbBuckets = static_cast<unsigned int>(iNbBuckets);
        for (unsigned int i = 0; i < m_uiNbBuckets; ++i) m_poBuckets[i].Init(0, iStep);
    }
    // Empties the buckets and frees the bucket array.
    void Finish() {
        delete[] m_poBuckets;
        m_poBuckets = nullptr;
        m_uiNbBuckets = 0;
    }

    // Appends the entry to its bucket; false when the table is not made or the bucket cannot grow.
    bool bAdd(unsigned int uiKey, const T& value) {
        if (!m_poBuckets) {
            error_expanded(ERR_FILE, __LINE__, "Attempting to add elements to a non initialized hash table");
            return false;
        }
        return m_poBuckets[uiKey % m_uiNbBuckets].iAdd(TEntry{uiKey, value}) >= 0;
    }
    // The value of the first entry with that key; null when there is none.
    const T* poGet(unsigned int uiKey) const {
        if (!m_poBuckets) {
            error_expanded(ERR_FILE, __LINE__, "Attempting to get elements from a non initialized hash table");
            return nullptr;
        }
        const TBucket& roBucket = m_poBuckets[uiKey % m_uiNbBuckets];
        for (int i = 0; i < roBucket.iGetNbElem(); ++i) {
            const TEntry* poEntry = roBucket.poGetAt(i);
            if (poEntry->uiKey == uiKey) return &poEntry->value;
        }
        return nullptr;
    }

    unsigned int uiGetNbBuckets() const { return m_uiNbBuckets; }
    // Bucket i; null when the table is not made or i is not a bucket.
    const TBucket* poGetBucket(unsigned int i) const { return m_poBuckets && i < m_uiNbBuckets ? &m_poBuckets[i] : nullptr; }

private:
    unsigned int m_uiNbBuckets = 0;
    TBucket* m_poBuckets = nullptr;
};
