// Notifications for the game: occurrences queued per object type while the engine lock is held
// (a resource that starts to play), collected at the end of the per-frame update's locked part
// and delivered to the type's callbacks after the lock is released, so that a callback may call
// the engine.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndwavemarker.h"
#include "sound/engine/data/zorvcontainers.h"

// A resource that asked to be notified started to play. The object is a pointer of the game:
// a wider slot than the record's other words.
struct _SND_tdstResourcePlayInfoOccurence {
    uint32_t ulResourceId;
    void* pObject;
    uint32_t ulEventId;
    int32_t lRequestId;
    uint32_t ulNotificationId;
    int32_t lThemeId;  // the theme the resource plays in; -1 when it plays alone
};

// Occurrences in order, in one engine-heap array (copied element by element: an occurrence may
// own a name).
template <typename T>
class CPendingList {
public:
    CPendingList() = default;
    CPendingList(const CPendingList&) = delete;
    CPendingList& operator=(const CPendingList&) = delete;
    ~CPendingList() {
        for (uint32_t i = 0; i < m_ulSize; ++i) m_pItems[i].~T();
        ZorvExt::Memory::Free(m_pItems);
    }
    // False when there is no memory (the list unchanged).
    bool PushBack(const T& oItem) {
        if (m_ulSize == m_ulCapacity) {
            const uint32_t ulCapacity = m_ulCapacity + (m_ulCapacity / 2 ? m_ulCapacity / 2 : 1);
            T* pItems = static_cast<T*>(ZorvExt::Memory::Alloc(ulCapacity * static_cast<uint32_t>(sizeof(T)), alignof(T)));
            if (!pItems) return false;
            for (uint32_t i = 0; i < m_ulSize; ++i) {
                new (pItems + i) T(m_pItems[i]);
                m_pItems[i].~T();
            }
            ZorvExt::Memory::Free(m_pItems);
            m_pItems = pItems;
            m_ulCapacity = ulCapacity;
        }
        new (m_pItems + m_ulSize) T(oItem);
        ++m_ulSize;
        return true;
    }
    bool IsEmpty() const { return m_ulSize == 0; }
    uint32_t Size() const { return m_ulSize; }
    const T* Begin() const { return m_pItems; }

private:
    T* m_pItems = nullptr;
    uint32_t m_ulSize = 0;
    uint32_t m_ulCapacity = 0;
};

// The occurrences of one object type not yet delivered, and the callbacks they go to (one per
// distinct callback).
template <typename T>
class CMultipleDataSubject {
public:
    typedef void (*Callback)(unsigned long ulCount, const T* pstFirst);

    ~CMultipleDataSubject() { ZorvExt::Memory::Delete(m_pPending); }

    bool AddObserver(Callback pfn) {
        if (m_oObservers.Find(pfn) != m_oObservers.End()) return true;
        return m_oObservers.PushBack(pfn);
    }
    void DestroyObservers() {
        while (!m_oObservers.IsEmpty()) m_oObservers.PopBack();
    }
    // Queued until the next collection; false when there is no memory (the occurrence is lost).
    bool Push(const T& stOccurrence) {
        if (!m_pPending) m_pPending = ZorvExt::Memory::New<CPendingList<T>>();
        return m_pPending && m_pPending->PushBack(stOccurrence);
    }
    // The pending occurrences, now the caller's; null when none is pending.
    CPendingList<T>* PrepareNotification() {
        CPendingList<T>* p = m_pPending;
        m_pPending = nullptr;
        if (p && p->IsEmpty()) {
            ZorvExt::Memory::Delete(p);
            return nullptr;
        }
        return p;
    }
    // Each callback once with (count, first); then the list is freed.
    void Notify(CPendingList<T>* pList) {
        if (!pList) return;
        for (const Callback* p = m_oObservers.Begin(); p != m_oObservers.End(); ++p)
            if (*p && !pList->IsEmpty()) (*p)(pList->Size(), pList->Begin());
        ZorvExt::Memory::Delete(pList);
    }

private:
    ZorvVector<Callback> m_oObservers;
    CPendingList<T>* m_pPending = nullptr;
};

// The subjects of one kind of occurrence, by object type, in key order: made empty at engine
// start (the render thread queues into them and must never be the one to make them), deleted at
// engine shutdown.
template <typename T>
class CTypedMultipleDataSubject {
public:
    typedef ZorvMap<uintptr_t, CMultipleDataSubject<T>*> SubjectMap;
    typedef ZorvMap<uintptr_t, CPendingList<T>*> CollectedMap;

    // Null only when there is no memory.
    static SubjectMap* Instance() {
        if (!s_pMap) s_pMap = ZorvExt::Memory::New<SubjectMap>();
        return s_pMap;
    }
    static bool Exists() { return s_pMap != nullptr; }
    static void DeleteInstance() {
        if (!s_pMap) return;
        for (uint32_t i = 0; i < s_pMap->Size(); ++i) ZorvExt::Memory::Delete((*s_pMap)[i].value);
        ZorvExt::Memory::Delete(s_pMap);
        s_pMap = nullptr;
    }
    // The key's subject replaced by one for the callback (null: none, its pending occurrences
    // dropped). The subject that is delivering lives on until its delivery ends. False when
    // there is no memory (the key then has no subject).
    static bool Register(void* pKey, typename CMultipleDataSubject<T>::Callback pfn) {
        SubjectMap* pMap = Instance();
        if (!pMap) return false;
        const uintptr_t ulKey = reinterpret_cast<uintptr_t>(pKey);
        if (CMultipleDataSubject<T>* const* pp = pMap->Find(ulKey)) {
            CMultipleDataSubject<T>* pOld = *pp;
            pMap->Erase(ulKey);
            if (pOld == s_pDelivering)
                s_bRetireDelivering = true;
            else
                Retire(pOld);
        }
        if (!pfn) return true;
        CMultipleDataSubject<T>* pNew = ZorvExt::Memory::New<CMultipleDataSubject<T>>();
        if (pNew && pNew->AddObserver(pfn) && pMap->Insert(ulKey, pNew)) return true;
        Retire(pNew);
        return false;
    }
    // The subject of the object type, null when it has none.
    static CMultipleDataSubject<T>* Find(void* pKey) {
        CMultipleDataSubject<T>* const* pp = s_pMap ? s_pMap->Find(reinterpret_cast<uintptr_t>(pKey)) : nullptr;
        return pp ? *pp : nullptr;
    }
    // Under the lock: every subject's pending list, in key order; null when nothing is pending.
    static CollectedMap* Collect() {
        CollectedMap* pCollected = nullptr;
        for (uint32_t i = 0; s_pMap && i < s_pMap->Size(); ++i) {
            CPendingList<T>* pList = (*s_pMap)[i].value->PrepareNotification();
            if (!pList) continue;
            if (!pCollected) pCollected = ZorvExt::Memory::New<CollectedMap>();
            if (!pCollected || !pCollected->Insert((*s_pMap)[i].key, pList)) ZorvExt::Memory::Delete(pList);
        }
        return pCollected;
    }
    // Without the lock: each list to its subject, looked up again (a list whose subject has gone
    // is freed unseen); then the collected map is freed.
    static void Deliver(CollectedMap* pCollected) {
        if (!pCollected) return;
        for (uint32_t i = 0; i < pCollected->Size(); ++i) {
            CMultipleDataSubject<T>* pSubject = Find(reinterpret_cast<void*>((*pCollected)[i].key));
            if (!pSubject) {
                ZorvExt::Memory::Delete((*pCollected)[i].value);
                continue;
            }
            s_pDelivering = pSubject;
            pSubject->Notify((*pCollected)[i].value);
            s_pDelivering = nullptr;
            if (s_bRetireDelivering) Retire(pSubject);
            s_bRetireDelivering = false;
        }
        ZorvExt::Memory::Delete(pCollected);
    }

private:
    static void Retire(CMultipleDataSubject<T>* pSubject) {
        if (!pSubject) return;
        pSubject->DestroyObservers();
        ZorvExt::Memory::Delete(pSubject);
    }

    static inline SubjectMap* s_pMap = nullptr;
    static inline CMultipleDataSubject<T>* s_pDelivering = nullptr;
    static inline bool s_bRetireDelivering = false;
};

typedef CTypedMultipleDataSubject<_SND_tdstResourcePlayInfoOccurence> SND_tdResourcePlaySubjects;
typedef CTypedMultipleDataSubject<_SND_tdstWaveMarkerOccurence> SND_tdWaveMarkerSubjects;

// The game's wave-marker callback of an object type: a new one replaces the one before, null
// removes it and drops what is pending for that type. Under the engine lock.
void SND_fn_vRegisterWaveMarkerCallback(void* pObjectType,
                                        void (*pfnCallback)(unsigned long ulCount, const _SND_tdstWaveMarkerOccurence* pstFirst));
// Both subject maps, made at engine start and deleted at shutdown.
void SND_fn_vInitNotificationSubjects();
void SND_fn_vDesInitNotificationSubjects();
