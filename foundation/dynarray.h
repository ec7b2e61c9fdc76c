// MEM_DynamicArray: the growable array of the memory blocks.
//
// The storage is taken from the current memory block and remembers that block and the
// application context it was made in; using it in a later context is reported (arrays made in
// blocks 0 and 1 outlive every phase and are exempt). The array never frees its storage on its
// own: it goes with its block. Growth adds a fixed step of elements, bouncing the elements
// through the scratch block 2 so that an array on top of a last-in-first-out block grows in
// place. Checks report through check_expanded (no effect unless the debug sink is on); an
// access out of range or an add that cannot get storage fails safely instead.
#pragma once

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/error.h"
#include "foundation/memblock.h"

// Elements are moved by copying their bytes. Trivially copyable types tolerate that; another
// type that does may opt in by specialising this trait.
template <class T>
struct MEM_BitwiseMovable : std::is_trivially_copyable<T> {};

template <class T>
class MEM_DynamicArray {
    static_assert(MEM_BitwiseMovable<T>::value, "dynamic array elements are moved by copying their bytes");

public:
    static constexpr int kDefaultStep = 10;
    static constexpr int kScratchBlock = 2;

    explicit MEM_DynamicArray(int iCapacity = 0, int iStep = kDefaultStep) { Init(iCapacity, iStep); }
    ~MEM_DynamicArray() {
        CheckContext();
        Reset();
    }

    // Sets the capacity and the grow step; a capacity above 0 makes the storage at once.
    void Init(int iCapacity, int iStep) {
        check_expanded(m_pData == nullptr, ERR_FILE, __LINE__, "Dynamic array initialization is only allowed once");
        if (m_pData) return;
        check_expanded(iStep >= 1, ERR_FILE, __LINE__, "Bad block size for dynamic array");
        m_iStep = iStep >= 1 ? iStep : kDefaultStep;
        m_iCapacity = 0;
        m_iCount = 0;
        if (iCapacity > 0) bCreate(iCapacity);
    }

    // Appends a copy of the item; returns its index, or -1 when no storage could be had.
    int iAdd(const T& item) {
        CheckContext();
        const T* pItem = &item;
        if (m_iCount >= m_iCapacity) {
            // The item may live in the storage that is about to move.
            const bool bInside = m_pData && pItem >= m_pData && pItem < m_pData + m_iCapacity;
            const int iInside = bInside ? static_cast<int>(pItem - m_pData) : 0;
            if (m_iCapacity > 0)
                bGrow();
            else
                bCreate(m_iStep);
            if (bInside) pItem = m_pData ? m_pData + iInside : nullptr;
        }
        if (!m_pData || !pItem || m_iCount >= m_iCapacity) {
            check_expanded(false, ERR_FILE, __LINE__, "Bad dynamic array conditions, possible memory smashing?");
            return -1;
        }
        new (static_cast<void*>(m_pData + m_iCount)) T(*pItem);
        return m_iCount++;
    }

    // Address of element iIndex; null when the index is not that of an element.
    T* poGetAt(int iIndex) {
        CheckContext();
        if (iIndex < 0 || iIndex >= m_iCount) {
            check_expanded(false, ERR_FILE, __LINE__, "Invalid dynamic array index");
            return nullptr;
        }
        return m_pData + iIndex;
    }
    const T* poGetAt(int iIndex) const { return const_cast<MEM_DynamicArray*>(this)->poGetAt(iIndex); }

    int iGetNbElem() const { return m_iCount; }
    int iGetCapacity() const { return m_iCapacity; }
    T* poData() { return m_pData; }
    int iGetBlock() const { return m_iBlock; }
    int iGetContext() const { return m_iContext; }

    // Removes element iIndex, the later ones moving down one place.
    void RemoveAt(int iIndex) {
        if (iIndex < 0 || iIndex >= m_iCount) {
            check_expanded(false, ERR_FILE, __LINE__, "Invalid dynamic array index");
            return;
        }
        std::memmove(static_cast<void*>(m_pData + iIndex), static_cast<const void*>(m_pData + iIndex + 1),
                     static_cast<size_t>(m_iCount - iIndex - 1) * sizeof(T));
        --m_iCount;
    }

    // Count 0; the storage stays.
    void DeleteAll() { m_iCount = 0; }

    // Forgets the storage without freeing it: it goes with its memory block.
    void Reset() {
        m_pData = nullptr;
        m_iCapacity = 0;
        m_iCount = 0;
        m_iContext = -1;
        m_iBlock = -1;
    }

    // The context rule: storage made in the current context, or in block 0 or 1.
    bool bContextValid() const {
        return !m_pData || m_iContext == static_cast<int>(ApplicationContextGet()) || m_iBlock == 0 || m_iBlock == 1;
    }

private:
    void CheckContext() const {
        check_expanded(bContextValid(), ERR_FILE, __LINE__,
                       "Dynamic array allocated in a different application context detected");
    }

    // Storage for iCount elements in the current block; null when it cannot be had.
    static T* pAllocate(int iCount) {
        if (iCount <= 0 || static_cast<long long>(iCount) * sizeof(T) > INT_MAX) return nullptr;
        return static_cast<T*>(pAllocation(static_cast<int>(iCount * sizeof(T)), ERR_FILE, __LINE__));
    }

    bool bCreate(int iCapacity) {
        m_pData = pAllocate(iCapacity);
        check_expanded(m_pData != nullptr, ERR_FILE, __LINE__, "Unable to create dynamic array");
        if (!m_pData) return false;
        m_iCapacity = iCapacity;
        m_iContext = static_cast<int>(ApplicationContextGet());
        m_iBlock = MemBlockGet();
        return true;
    }

    bool bGrow() {
        if (m_iCapacity > INT_MAX - m_iStep) return false;
        const int iBlock = MemBlockGet();
        warnif_expanded(iBlock != m_iBlock, ERR_FILE, __LINE__,
                        "Dynamic array growing in a different memory block than it was created");
        const size_t bytes = static_cast<size_t>(m_iCapacity) * sizeof(T);
        MemBlockSet(kScratchBlock);
        void* pTemp = pAllocation(static_cast<int>(bytes), ERR_FILE, __LINE__);
        MemBlockSet(iBlock);
        check_expanded(pTemp != nullptr, ERR_FILE, __LINE__, "Could not reallocate dynamic array");
        if (!pTemp) return false;
        std::memcpy(pTemp, static_cast<void*>(m_pData), bytes);
        vFreeing(m_pData);
        // The old storage is gone: take the larger one, or the old size again when that fails.
        int iCapacity = m_iCapacity + m_iStep;
        T* pNew = pAllocate(iCapacity);
        check_expanded(pNew != nullptr, ERR_FILE, __LINE__, "Could not reallocate dynamic array");
        if (!pNew) {
            iCapacity = m_iCapacity;
            pNew = pAllocate(iCapacity);
        }
        if (pNew) {
            std::memcpy(static_cast<void*>(pNew), pTemp, bytes);
            m_pData = pNew;
            m_iCapacity = iCapacity;
        } else {
            Reset();
        }
        MemBlockSet(kScratchBlock);
        vFreeing(pTemp);
        MemBlockSet(iBlock);
        return pNew != nullptr && iCapacity > m_iCount;
    }

    int m_iCapacity = 0;
    int m_iStep = kDefaultStep;
    T* m_pData = nullptr;
    int m_iCount = 0;
    int m_iContext = -1;
    int m_iBlock = -1;
};

// An array's own bytes can move: it only points at its storage.
template <class T>
struct MEM_BitwiseMovable<MEM_DynamicArray<T>> : std::true_type {};
