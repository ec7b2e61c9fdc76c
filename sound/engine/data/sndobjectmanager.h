// The sound object manager: the one table of the sound engine's atomic objects (events,
// resources, sound data, the project settings), named by atomic identifier (sndatomicid.h) and
// reached through handles.
//
// An entry (ObjectInfo) holds the identifier, the object (null while it is not loaded), a
// reference count for the handles that name the entry and a load count for explicit loads.
// Entry 0 is never used, so that index 0 is the null handle. The rules:
// - a handle holds one reference while it lives; taking, copying or dereferencing a handle never
//   loads anything;
// - LoadObject counts one load, building the object through the object factory at the first;
//   DecLoadCountAndUnloadIfNecessary drops one and unloads the object at the last, even while
//   handles still name it (they then see a null object);
// - an object loaded without a load count (registered from memory, or loaded for references
//   only) is unloaded when its last reference goes;
// - an entry whose two counts are 0 is freed at once; the entry freed last is the first reused.
// Before an object is unloaded, every request that plays it is stopped (the runtime's hook below),
// then the factory destroys it, unless its type word says the factory did not build it.
//
// A caller's fault is reported as a failed check through the engine's assertion report ("ASSERT:
// in file ObjectManagerBase at line 315;") and changes nothing: an index outside the table or of
// a free entry, a release or a load drop at 0, a count at its limit (16,777,215 references, 255
// loads: the reference or the load is refused), an unregistered identifier. A table that cannot
// grow is reported (code 10) and gives the null handle.
//
// Threads: the manager and the handles of this header expect the caller to hold the engine API
// lock (sndthread.h); SNDObjectHandle (sndobjecthandle.h) takes it itself. Handles are 32-bit
// indexes, so they stay valid while the table grows; an ObjectInfo pointer is valid only until
// the next operation that may register an object.
#pragma once

#include <cstdint>
#include <utility>

#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/sndobjectfactory.h"
#include "sound/engine/data/sndtypes.h"
#include "sound/engine/data/zorvcontainers.h"

// The objects the handles name; the load modes and the runtime define them.
struct ZORVObject;           // any object
struct _SND_tdstBlockEvent;  // kind 1
struct _tdstBlockResourceMem;  // kind 2
struct SndData;              // kind 3: the sound data's bytes
struct _tdstProjectDesc;     // kind 4

// One entry of the table; {0, null, 0, 0} when free.
struct ObjectInfo {
    uint32_t m_ulId;
    void* m_pvObject;
    uint32_t m_ulCounts;  // reference count in the upper 24 bits, load count in the lower 8
    uint32_t m_ulType;    // the type word

    uint32_t GetRefCount() const { return m_ulCounts >> 8; }
    uint32_t GetLoadCount() const { return m_ulCounts & 0xFF; }
    void* GetObjectInternal() const { return m_pvObject; }
};

// A counted handle: one reference on its entry while it lives.
class ObjectInfoHandle {
public:
    ObjectInfoHandle() = default;
    // Adds a reference to the entry at the index (none for 0); a refused reference (see the
    // header's comment) gives the null handle.
    explicit ObjectInfoHandle(uint32_t ulIndex);
    ObjectInfoHandle(const ObjectInfoHandle& oOther) : ObjectInfoHandle(oOther.m_ulIndex) {}
    ObjectInfoHandle(ObjectInfoHandle&& oOther) noexcept : m_ulIndex(oOther.m_ulIndex) { oOther.m_ulIndex = 0; }
    // Counts the new entry, then releases the old one; the same entry changes nothing.
    ObjectInfoHandle& operator=(const ObjectInfoHandle& oOther);
    ObjectInfoHandle& operator=(ObjectInfoHandle&& oOther) noexcept;
    ~ObjectInfoHandle() { Release(); }

    uint32_t GetIndex() const { return m_ulIndex; }
    bool IsNull() const { return m_ulIndex == 0; }
    // The entry; null for the null handle.
    const ObjectInfo* GetObjectInfo() const;
    // Its identifier; 0 for the null handle.
    uint32_t GetId() const;
    // Its object; null while it is not loaded.
    void* GetObjectInternal() const;
    // Drops the reference; the handle is null afterwards.
    void Release();
    // Drops one explicit load of the entry, unloading its object at the last (nothing for null).
    void DecLoadCountAndUnloadIfNecessary() const;

    bool operator==(const ObjectInfoHandle& oOther) const { return m_ulIndex == oOther.m_ulIndex; }
    bool operator!=(const ObjectInfoHandle& oOther) const { return m_ulIndex != oOther.m_ulIndex; }

protected:
    uint32_t m_ulIndex = 0;
};

// The typed counted handle.
template <typename T>
class ObjectHandle : public ObjectInfoHandle {
public:
    ObjectHandle() = default;
    explicit ObjectHandle(uint32_t ulIndex) : ObjectInfoHandle(ulIndex) {}
    explicit ObjectHandle(const ObjectInfoHandle& oOther) : ObjectInfoHandle(oOther) {}
    explicit ObjectHandle(ObjectInfoHandle&& oOther) : ObjectInfoHandle(std::move(oOther)) {}

    // The object; null while it is not loaded.
    T* GetNativePtr() const { return static_cast<T*>(GetObjectInternal()); }
    T* operator->() const { return GetNativePtr(); }
};

// The same single index without constructors, copies or destructor, so that it can sit in
// unions and inside loaded objects: whoever stores one counts its reference with AddRef and
// drops it with ReleaseRef. A plain copy counts nothing.
template <typename T>
struct UnionFriendlyObjectHandle {
    uint32_t m_ulIndex;

    static UnionFriendlyObjectHandle FromIndex(uint32_t ulIndex) { return UnionFriendlyObjectHandle{ulIndex}; }
    static UnionFriendlyObjectHandle Null() { return UnionFriendlyObjectHandle{0}; }

    uint32_t GetIndex() const { return m_ulIndex; }
    bool IsNull() const { return m_ulIndex == 0; }
    // A refused reference leaves the handle null.
    void AddRef();
    // The handle is null afterwards.
    void ReleaseRef();
    T* GetNativePtr() const;
    T* operator->() const { return GetNativePtr(); }
};

class SND_ObjectManagerBase {
public:
    static constexpr uint32_t MaxRefCount = 0xFFFFFF;
    static constexpr uint32_t MaxLoadCount = 255;

    // An entry found by get(): its index, or the table size for an unregistered identifier.
    class const_iterator {
    public:
        const_iterator(const SND_ObjectManagerBase* poManager, uint32_t ulIndex) : m_poManager(poManager), m_ulIndex(ulIndex) {}
        uint32_t GetIndex() const { return m_ulIndex; }
        uint32_t GetLoadCount() const { return m_poManager->m_Infos[m_ulIndex].GetLoadCount(); }
        uint32_t GetRefCount() const { return m_poManager->m_Infos[m_ulIndex].GetRefCount(); }
        bool operator==(const const_iterator& o) const { return m_ulIndex == o.m_ulIndex; }
        bool operator!=(const const_iterator& o) const { return m_ulIndex != o.m_ulIndex; }

    private:
        const SND_ObjectManagerBase* m_poManager;
        uint32_t m_ulIndex;
    };

    // The manager, made at the first call (entry 0 in place). Takes no lock.
    static SND_ObjectManagerBase* Instance();
    // The manager when there is one; never makes it.
    static SND_ObjectManagerBase* InstanceIfAny();
    // Ends the manager: reports every entry still in use (code 0, identifiers ascending) and
    // frees the table without unloading what it holds. Nothing when there is none.
    static void ReleaseInstance();

    // The factory every manager uses from now on; null gives back the built-in one, which builds
    // nothing, destroys nothing and finds every dependency loaded. Not owned.
    static void SetObjectFactory(ZorvObjectFactory* poFactory);
    static ZorvObjectFactory& GetObjectFactory();

    // A handle to the entry of the identifier, registering it (with the object, when given) if
    // new. The null identifier gives the null handle. Never loads.
    ObjectInfoHandle GetObjectInfoHandle(uint32_t ulId, void* pvObject);
    ObjectInfoHandle GetObjectHandle(uint32_t ulId) { return GetObjectInfoHandle(ulId, nullptr); }
    template <typename T>
    ObjectHandle<T> GetObjectHandle(uint32_t ulId) {
        return ObjectHandle<T>(GetObjectInfoHandle(ulId, nullptr));
    }
    // A handle to the entry of a registered identifier; otherwise the null handle.
    ObjectInfoHandle GetObjectHandleNoCreate(uint32_t ulId);
    // Registers the entry's identifier (new ones take all four fields), stores its object when
    // given and the entry has none, and its type word when lSetType; → a handle to it. An
    // identifier already there keeps its counts and its object.
    ObjectInfoHandle RegisterObjectInfo(const ObjectInfo& oInfo, int32_t lSetType);

    // One explicit load of the identifier, from the image (a whole object file) when given, else
    // from wherever the factory finds it. → the entry's handle also when the load failed (its
    // object is then null).
    ObjectInfoHandle LoadObject(uint32_t ulId, const void* pvImage, uint32_t ulSize);
    // Builds the object through the factory and registers it without a load count, so that it
    // lives as long as references hold it. → null handle when the factory fails.
    ObjectInfoHandle LoadObjectInternal(uint32_t ulId);
    // Registers an object built in memory under a new identifier of the factory.
    ObjectInfoHandle CreateObjectInternal(void* pvObject, uint32_t ulType);
    template <typename T>
    ObjectHandle<T> CreateObject(void* pvObject, uint32_t ulType) {
        return ObjectHandle<T>(CreateObjectInternal(pvObject, ulType));
    }
    // Stops what plays the object, destroys it and clears the entry's object; counts unchanged.
    void UnloadObjectInternal(uint32_t ulId);
    // Frees the entry of an identifier whose two counts are 0.
    void ReuseObjectInfo(uint32_t ulId);
    // 0 when the object is loaded and, with lCheckDependencies, what it depends on too
    // (the factory's answer); 0x80004005 otherwise; 0x80070057 for lCheckStreamedFiles without
    // lCheckDependencies. An unregistered identifier leaves no entry behind.
    SndResult VerifyObject(uint32_t ulId, int32_t lCheckDependencies, int32_t lCheckStreamedFiles);

    // The entry of a registered identifier, or end().
    const_iterator get(uint32_t ulId) const;
    const_iterator end() const { return const_iterator(this, m_Infos.Size()); }

    // One load of the entry, building its object at the first. The caller holds a handle on it.
    // → 0; 0x80004005 when the factory fails (load count unchanged) or the count is at its limit.
    SndResult IncLoadCountAndLoadIfNecessary(uint32_t ulIndex);
    void DecLoadCountAndUnloadIfNecessary(uint32_t ulIndex);

    // Reference counting of every handle kind (no manager, or an index outside the table or of
    // a free entry, is reported and counts nothing). Adding never loads; → false when refused.
    static bool IncRefCountAndLoadIfNecessary(uint32_t ulIndex);
    static void DecRefCountAndUnloadIfNecessary(uint32_t ulIndex);
    // The entry at the index; null (reported) outside the table.
    static const ObjectInfo* GetObjectInfo(uint32_t ulIndex);

    // The table as it is (tools, tests).
    const ZorvVector<ObjectInfo>& GetInfos() const { return m_Infos; }
    const ZorvVector<uint32_t>& GetReusableInfoIndex() const { return m_ReusableInfoIndex; }
    uint32_t GetNbRegistered() const { return m_InfoIndexMap.Size(); }

private:
    SND_ObjectManagerBase();
    ~SND_ObjectManagerBase();
    SND_ObjectManagerBase(const SND_ObjectManagerBase&) = delete;
    SND_ObjectManagerBase& operator=(const SND_ObjectManagerBase&) = delete;

    // The entry of a live index (in the table, not entry 0); reported null otherwise.
    ObjectInfo* pGetEntry(uint32_t ulIndex);
    // The index of a registered identifier; 0 when it is not.
    uint32_t ulFind(uint32_t ulId) const;
    // Room for a new entry in the table, the reusable list and the map.
    bool bReserveNewEntry();
    void ReportEntriesInUse() const;

    ZorvVector<ObjectInfo> m_Infos;
    ZorvVector<uint32_t> m_ReusableInfoIndex;
    ZorvMap<uint32_t, uint32_t> m_InfoIndexMap;
};

// The number of live managers (0 or 1).
extern int32_t g_ObjectManagerInstances;

// The runtime's SND_StopOnAtomicUnload (stops every request that uses the object; quiet 0 reports
// each stop), installed when the engine starts. Without it nothing is stopped.
typedef void (*SND_tdfnStopOnAtomicUnload)(uint32_t ulId, int32_t lQuiet);
void SND_fn_vSetStopOnAtomicUnloadHook(SND_tdfnStopOnAtomicUnload pfnStop);

// A failed check of the manager: reported through _snd_assert, then the operation goes on.
void _zorv_snd_assert(const char* szCheck);

template <typename T>
void UnionFriendlyObjectHandle<T>::AddRef() {
    if (m_ulIndex && !SND_ObjectManagerBase::IncRefCountAndLoadIfNecessary(m_ulIndex)) m_ulIndex = 0;
}

template <typename T>
void UnionFriendlyObjectHandle<T>::ReleaseRef() {
    if (m_ulIndex) SND_ObjectManagerBase::DecRefCountAndUnloadIfNecessary(m_ulIndex);
    m_ulIndex = 0;
}

template <typename T>
T* UnionFriendlyObjectHandle<T>::GetNativePtr() const {
    const ObjectInfo* poInfo = m_ulIndex ? SND_ObjectManagerBase::GetObjectInfo(m_ulIndex) : nullptr;
    return poInfo ? static_cast<T*>(poInfo->m_pvObject) : nullptr;
}
