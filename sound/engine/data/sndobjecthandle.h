// Typed references to atomic objects, and SNDObjectHandle, the handle of the engine's public
// interface (sound events and any atomic object).
//
// CObjectReference counts its entry like an ObjectHandle; CObjectUFReference is union-friendly
// (a plain index, counted only by AddRef and ReleaseRef). K is the kind constant of T.
// Assignment between the two copies the index: a counted destination releases the entry it held
// and counts the new one, a union-friendly destination counts nothing.
//
// SNDObjectHandle takes the engine API lock around its construction, copy, assignment and
// destruction, so that any thread may hold, copy and drop one; its getters and the objects'
// other users expect the caller to hold the lock, as the object manager's operations do.
#pragma once

#include <cstdint>
#include <utility>

#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/sndobjectmanager.h"
#include "sound/engine/data/sndthread.h"

template <typename T, uint32_t K>
struct CObjectUFReference;

template <typename T, uint32_t K>
class CObjectReference {
public:
    static constexpr uint32_t Kind = K;

    CObjectReference() = default;
    explicit CObjectReference(const ObjectHandle<T>& oHandle) : m_oHandle(oHandle) {}
    explicit CObjectReference(ObjectHandle<T>&& oHandle) : m_oHandle(std::move(oHandle)) {}
    CObjectReference(const CObjectUFReference<T, K>& oOther) : m_oHandle(oOther.GetIndex()) {}  // NOLINT: counts it
    CObjectReference& operator=(const CObjectUFReference<T, K>& oOther) {
        if (oOther.GetIndex() != GetIndex()) m_oHandle = ObjectHandle<T>(oOther.GetIndex());
        return *this;
    }

    static CObjectReference NullRef() { return CObjectReference(); }
    void VerifyType() const {}
    T* GetNativePtr() const { return m_oHandle.GetNativePtr(); }
    T* operator->() const { return m_oHandle.GetNativePtr(); }
    const ObjectHandle<T>& GetHandle() const { return m_oHandle; }
    uint32_t GetIndex() const { return m_oHandle.GetIndex(); }
    bool IsNull() const { return m_oHandle.IsNull(); }
    bool operator==(const CObjectReference& o) const { return GetIndex() == o.GetIndex(); }
    bool operator!=(const CObjectReference& o) const { return GetIndex() != o.GetIndex(); }

private:
    ObjectHandle<T> m_oHandle;
};

template <typename T, uint32_t K>
struct CObjectUFReference {
    static constexpr uint32_t Kind = K;

    UnionFriendlyObjectHandle<T> m_oHandle;

    static CObjectUFReference NullRef() { return CObjectUFReference{UnionFriendlyObjectHandle<T>::Null()}; }
    static CObjectUFReference FromIndex(uint32_t ulIndex) {
        return CObjectUFReference{UnionFriendlyObjectHandle<T>::FromIndex(ulIndex)};
    }
    // Copies the index of a counted reference, counting nothing.
    CObjectUFReference& operator=(const CObjectReference<T, K>& oOther) {
        m_oHandle.m_ulIndex = oOther.GetIndex();
        return *this;
    }

    void AddRef() { m_oHandle.AddRef(); }
    void ReleaseRef() { m_oHandle.ReleaseRef(); }
    void VerifyType() const {}
    T* GetNativePtr() const { return m_oHandle.GetNativePtr(); }
    T* operator->() const { return m_oHandle.GetNativePtr(); }
    uint32_t GetIndex() const { return m_oHandle.GetIndex(); }
    bool IsNull() const { return m_oHandle.IsNull(); }
    bool operator==(const CObjectUFReference& o) const { return GetIndex() == o.GetIndex(); }
    bool operator!=(const CObjectUFReference& o) const { return GetIndex() != o.GetIndex(); }
};

// A resource reference passed by value.
typedef CObjectUFReference<_tdstBlockResourceMem, SND_E_ADOT_RESOURCE> _tduRefRes;

// Holds the engine API lock from its construction to its destruction; a derived class releases
// it at the end of its constructors and takes it again at the start of its destructor, so that
// its members are made and ended under the lock.
class SND_ThreadSafeClass {
protected:
    SND_ThreadSafeClass() { _Zorv_EnterCriticalSectionThreadSnd(); }
    SND_ThreadSafeClass(const SND_ThreadSafeClass&) { _Zorv_EnterCriticalSectionThreadSnd(); }
    ~SND_ThreadSafeClass() { _Zorv_QuitCriticalSectionThreadSnd(); }
    SND_ThreadSafeClass& operator=(const SND_ThreadSafeClass&) { return *this; }
};

class SNDObjectHandle : public SND_ThreadSafeClass {
public:
    typedef CObjectReference<_SND_tdstBlockEvent, SND_E_ADOT_EVENT> EventReference;

    SNDObjectHandle() { _Zorv_QuitCriticalSectionThreadSnd(); }
    explicit SNDObjectHandle(const ObjectInfoHandle& oHandle) : m_oHandle(oHandle) { _Zorv_QuitCriticalSectionThreadSnd(); }
    SNDObjectHandle(const EventReference& oEvent) : m_oHandle(oEvent.GetHandle()) {  // NOLINT: an event is a handle
        _Zorv_QuitCriticalSectionThreadSnd();
    }
    SNDObjectHandle(const SNDObjectHandle& oOther) : SND_ThreadSafeClass(oOther), m_oHandle(oOther.m_oHandle) {
        _Zorv_QuitCriticalSectionThreadSnd();
    }
    ~SNDObjectHandle() { _Zorv_EnterCriticalSectionThreadSnd(); }
    SNDObjectHandle& operator=(const SNDObjectHandle& oOther) {
        SND_CApiLockScope oLock;
        m_oHandle = oOther.m_oHandle;
        return *this;
    }
    // The typed event reference of the same entry (counted, under the lock).
    operator EventReference() const {  // NOLINT: a handle is an event
        SND_CApiLockScope oLock;
        return EventReference(ObjectHandle<_SND_tdstBlockEvent>(static_cast<const ObjectInfoHandle&>(m_oHandle)));
    }

    const ObjectHandle<ZORVObject>& GetObjectHandle() const { return m_oHandle; }
    uint32_t GetIndex() const { return m_oHandle.GetIndex(); }
    bool IsNull() const { return m_oHandle.IsNull(); }
    bool operator==(const SNDObjectHandle& o) const { return GetIndex() == o.GetIndex(); }
    bool operator!=(const SNDObjectHandle& o) const { return GetIndex() != o.GetIndex(); }

private:
    ObjectHandle<ZORVObject> m_oHandle;
};
