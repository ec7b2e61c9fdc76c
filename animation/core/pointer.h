// KCore::Pointer: shared owning pointer through a reference counter.
//
// Constructing from an object creates a counter (memory category 6) holding it with a count of
// 1; copies raise the new counter before lowering the old one, so self-assignment is safe; the
// object is deleted with its last reference.
#pragma once

#include "animation/core/memory.h"

namespace KCore {

template <typename T>
class ReferenceCounter {
public:
    virtual ~ReferenceCounter() {}
    virtual void IncRefCount() = 0;
    virtual void DecRefCount() = 0;
    virtual int GetRefCount() const = 0;
    virtual T* GetPointer() const = 0;
    virtual void DestroyRef() = 0;
};

template <typename T>
class PointerReferenceCounter : public ReferenceCounter<T> {
public:
    KCORE_MEMORY_CATEGORY(6)

    explicit PointerReferenceCounter(T* object) : mCount(1), mObject(object) {}
    ~PointerReferenceCounter() override { delete mObject; }
    void IncRefCount() override { ++mCount; }
    void DecRefCount() override {
        if (--mCount == 0) DestroyRef();
    }
    int GetRefCount() const override { return mCount; }
    T* GetPointer() const override { return mObject; }
    void DestroyRef() override { delete this; }

private:
    int mCount;
    T* mObject;
};

template <typename T>
class Pointer {
public:
    Pointer() : mCounter(nullptr) {}
    // Takes ownership of the object (a null object gives an empty pointer). When no counter can
    // be had the object is deleted and the pointer stays empty.
    explicit Pointer(T* object) : mCounter(nullptr) {
        if (!object) return;
        mCounter = new PointerReferenceCounter<T>(object);
        if (!mCounter) delete object;
    }
    Pointer(const Pointer& other) : mCounter(other.mCounter) {
        if (mCounter) mCounter->IncRefCount();
    }
    Pointer& operator=(const Pointer& other) {
        if (other.mCounter) other.mCounter->IncRefCount();
        ReferenceCounter<T>* old = mCounter;
        mCounter = other.mCounter;
        if (old) old->DecRefCount();
        return *this;
    }
    virtual ~Pointer() { Release(); }

    void Release() {
        ReferenceCounter<T>* old = mCounter;
        mCounter = nullptr;
        if (old) old->DecRefCount();
    }
    T* GetPointer() const { return mCounter ? mCounter->GetPointer() : nullptr; }
    T* operator->() const { return GetPointer(); }
    T& operator*() const { return *GetPointer(); }
    int GetRefCount() const { return mCounter ? mCounter->GetRefCount() : 0; }
    bool IsNull() const { return GetPointer() == nullptr; }
    bool operator==(const Pointer& o) const { return GetPointer() == o.GetPointer(); }

private:
    ReferenceCounter<T>* mCounter;
};

}  // namespace KCore
