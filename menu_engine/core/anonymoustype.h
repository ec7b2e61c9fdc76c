// Reference-counted values: the counted base, its pointer and the type-erased value that carries
// every property value of the engine.
// Stand-in until the engine's values are built: the counted base and its pointer, and an empty
// value class.
#pragma once
#include "menu_engine/core/memory.h"

namespace sorvo {

// A count of references, 0 after construction. Releasing the last reference destroys the object.
class RefCounted {
    SORVO_HEAP_ALLOCATED
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

    void IncRefCount() { ++m_iRefCount; }
    // Decreases a count above 1; otherwise destroys the object.
    void DecRefCount() {
        if (m_iRefCount > 1)
            --m_iRefCount;
        else
            delete this;
    }
    bool IsShared() const { return m_iRefCount > 1; }
    int GetRefCount() const { return m_iRefCount; }

private:
    int m_iRefCount = 0;
};

// Holds one reference to a counted object (or none).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->IncRefCount();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).Swap(*this);
        return *this;
    }
    ~RefPtr() {
        if (m_p) m_p->DecRefCount();
    }

    bool IsValid() const { return m_p != nullptr; }
    T* GetPtr() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    void Swap(RefPtr& o) {
        T* p = m_p;
        m_p = o.m_p;
        o.m_p = p;
    }

private:
    T* m_p = nullptr;
};

// A value of some property type. Stand-in: no value class exists yet.
class AnonymousType : public RefCounted {};

}  // namespace sorvo
