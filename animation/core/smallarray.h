// KCore::SmallArray: a data pointer and a 16-bit count; every size change reallocates the
// storage to exactly the new count (Category labels it for the allocation hooks). Elements
// must survive being moved byte-wise.
#pragma once

#include <cstring>
#include <new>

#include "animation/core/memory.h"

namespace KCore {

template <typename T, unsigned short Category = 0>
class SmallArray {
public:
    SmallArray() : mData(nullptr), mLength(0) {}
    SmallArray(const SmallArray& other) : mData(nullptr), mLength(0) { *this = other; }
    SmallArray& operator=(const SmallArray& other) {
        if (this == &other) return *this;
        Clear();
        if (other.mLength && Reallocate(other.mLength)) {
            for (unsigned int i = 0; i < other.mLength; ++i) ::new (static_cast<void*>(mData + i)) T(other.mData[i]);
            mLength = other.mLength;
        }
        return *this;
    }
    ~SmallArray() { Clear(); }

    T& operator[](unsigned int i) { return mData[i]; }
    const T& operator[](unsigned int i) const { return mData[i]; }
    T* GetPtr() { return mData; }
    const T* GetPtr() const { return mData; }
    unsigned short GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }

    // Sizes to n elements (new ones default-constructed); false when n does not fit 16 bits or
    // the storage cannot be had.
    bool Resize(unsigned int n) {
        if (n > 0xFFFF) return false;
        if (n == 0) {
            Clear();
            return true;
        }
        while (mLength > n) mData[--mLength].~T();
        if (!Reallocate(n)) return false;
        while (mLength < n) ::new (static_cast<void*>(mData + mLength++)) T();
        return true;
    }
    // Lowers the count without touching the storage.
    void Truncate(unsigned int n) {
        while (mLength > n) mData[--mLength].~T();
    }
    bool Add(const T& value) {
        if (mLength == 0xFFFF) return false;
        const T copy(value);
        if (!Reallocate(mLength + 1u)) return false;
        ::new (static_cast<void*>(mData + mLength)) T(copy);
        ++mLength;
        return true;
    }
    void Remove(unsigned int index) {
        if (index >= mLength) return;
        mData[index].~T();
        std::memmove(static_cast<void*>(mData + index), static_cast<const void*>(mData + index + 1),
                     (mLength - index - 1) * sizeof(T));
        --mLength;
        if (mLength == 0)
            Clear();
        else
            Reallocate(mLength);
    }
    void Clear() {
        while (mLength) mData[--mLength].~T();
        if (mData) {
            Free(mData);
            mData = nullptr;
        }
    }

private:
    bool Reallocate(unsigned int n) {
        void* grown = Realloc(mData, static_cast<size_t>(n) * sizeof(T), Category);
        if (!grown) return false;
        mData = static_cast<T*>(grown);
        return true;
    }

    T* mData;
    unsigned short mLength;
};

}  // namespace KCore
