// KCore::Array: the animation library's growable array.
//
// A data pointer, a length, a capacity and a 16-bit memory category handed to the allocation
// hooks. Storage grows through the reallocation hook, so elements must survive being moved
// byte-wise (every element type of the library does). Appending past the capacity reallocates
// to the new length + 1; removing never shrinks the storage. Access by index is unchecked.
#pragma once

#include <cstring>
#include <new>

#include "animation/core/memory.h"

namespace KCore {

template <typename T>
class Array {
public:
    static constexpr unsigned int kNotFound = 0xFFFFFFFFu;

    explicit Array(unsigned short category = 0) : mData(nullptr), mLength(0), mMaxLength(0), mMemCategory(category) {}
    Array(const Array& other) : mData(nullptr), mLength(0), mMaxLength(0), mMemCategory(other.mMemCategory) {
        CopyFrom(other);
    }
    Array& operator=(const Array& other) {
        if (this != &other) {
            Clear(true);
            CopyFrom(other);
        }
        return *this;
    }
    ~Array() { Clear(true); }

    T& operator[](unsigned int i) { return mData[i]; }
    const T& operator[](unsigned int i) const { return mData[i]; }
    T* GetPtr() { return mData; }
    const T* GetPtr() const { return mData; }
    T& GetLast() { return mData[mLength - 1]; }
    const T& GetLast() const { return mData[mLength - 1]; }
    unsigned int GetLength() const { return mLength; }
    unsigned int GetMaxLength() const { return mMaxLength; }
    bool IsEmpty() const { return mLength == 0; }
    unsigned short GetMemoryCategory() const { return mMemCategory; }
    void SetMemoryCategory(unsigned short category) { mMemCategory = category; }

    // Appends; false when the storage cannot grow.
    bool Add(const T& value) {
        if (mLength == mMaxLength) {
            if (IsInside(&value)) {  // the value would move with the storage
                const T copy(value);
                return Add(copy);
            }
            if (!Grow(mLength + 2)) return false;
        }
        ::new (static_cast<void*>(mData + mLength)) T(value);
        ++mLength;
        return true;
    }
    // Appends a default element.
    bool Add() {
        if (mLength == mMaxLength && !Grow(mLength + 2)) return false;
        ::new (static_cast<void*>(mData + mLength)) T();
        ++mLength;
        return true;
    }
    // Inserts before index (the later elements move up).
    bool Insert(unsigned int index, const T& value) {
        if (index >= mLength) return Add(value);
        const T copy(value);
        if (mLength == mMaxLength && !Grow(mLength + 2)) return false;
        std::memmove(static_cast<void*>(mData + index + 1), static_cast<const void*>(mData + index),
                     (mLength - index) * sizeof(T));
        ::new (static_cast<void*>(mData + index)) T(copy);
        ++mLength;
        return true;
    }
    // Removes the element at index; the later ones move down (order kept).
    void Remove(unsigned int index) {
        if (index >= mLength) return;
        mData[index].~T();
        std::memmove(static_cast<void*>(mData + index), static_cast<const void*>(mData + index + 1),
                     (mLength - index - 1) * sizeof(T));
        --mLength;
    }
    void RemoveLast() {
        if (mLength) Remove(mLength - 1);
    }
    // Destroys the elements beyond n or constructs new ones (storage grows to exactly n; a
    // length of 0 frees it).
    bool Resize(unsigned int n) {
        if (n == 0) {
            Clear(true);
            return true;
        }
        if (n > mMaxLength && !Grow(n)) return false;
        while (mLength > n) mData[--mLength].~T();
        while (mLength < n) ::new (static_cast<void*>(mData + mLength++)) T();
        return true;
    }
    // Grows the capacity to n; 0 frees an empty array's storage.
    bool Reserve(unsigned int n) {
        if (n == 0) {
            if (mLength == 0) Clear(true);
            return true;
        }
        return n <= mMaxLength || Grow(n);
    }
    // Cuts the capacity down to the length (frees it at length 0).
    void Shrink() {
        if (mLength == 0)
            Clear(true);
        else if (mMaxLength > mLength)
            Grow(mLength);
    }
    void Clear(bool freeMemory = true) {
        while (mLength) mData[--mLength].~T();
        if (freeMemory && mData) {
            Free(mData);
            mData = nullptr;
            mMaxLength = 0;
        }
    }
    unsigned int Find(const T& value) const {
        for (unsigned int i = 0; i < mLength; ++i)
            if (mData[i] == value) return i;
        return kNotFound;
    }
    bool Contains(const T& value) const { return Find(value) != kNotFound; }
    void Swap(unsigned int a, unsigned int b) {
        alignas(T) unsigned char tmp[sizeof(T)];
        std::memcpy(tmp, static_cast<const void*>(mData + a), sizeof(T));
        std::memcpy(static_cast<void*>(mData + a), static_cast<const void*>(mData + b), sizeof(T));
        std::memcpy(static_cast<void*>(mData + b), tmp, sizeof(T));
    }

private:
    bool IsInside(const T* p) const { return p >= mData && p < mData + mLength; }
    // Reallocates the storage to exactly n elements (n >= length).
    bool Grow(unsigned int n) {
        void* grown = Realloc(mData, static_cast<size_t>(n) * sizeof(T), mMemCategory);
        if (!grown) return false;
        mData = static_cast<T*>(grown);
        mMaxLength = n;
        return true;
    }
    void CopyFrom(const Array& other) {
        if (!other.mLength || !Grow(other.mLength)) return;
        for (unsigned int i = 0; i < other.mLength; ++i) ::new (static_cast<void*>(mData + i)) T(other.mData[i]);
        mLength = other.mLength;
    }

    T* mData;
    unsigned int mLength;
    unsigned int mMaxLength;
    unsigned short mMemCategory;
};

}  // namespace KCore
