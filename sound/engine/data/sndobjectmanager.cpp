/*
 * Keeps one table of counted objects and decides when an object is built, shared and unloaded and
 * when its slot is given back. Registration maps an identifier to a slot and returns a handle; a
 * load then has the installed factory build the object. When the counts run out, the unload path
 * calls the stop hook, clears the slot and lets the factory destroy the object. Factory and hook
 * are statics outside the manager, so they outlast any one instance. Both can call back into the
 * table, so slots are read again by index after such calls.
 */
#include "sound/engine/data/sndobjectmanager.h"

#include <cstdio>
#include <new>

#include "sound/engine/data/snderr.h"

int32_t g_ObjectManagerInstances = 0;

namespace {

// The two counts share one word, so adding 0x100 changes only the references and adding 1 only the
// loads: 0x302 means three references and two loads. The limits have to be checked before adding,
// or a carry would spill.
constexpr uint32_t kOneRef = 0x100;
constexpr uint32_t kOneLoad = 1;
constexpr ObjectInfo kFreeInfo = {0, nullptr, 0, 0};

// Builds nothing, so nothing of it is ever loaded or destroyed.
class NullObjectFactory : public ZorvObjectFactory {
public:
    void* LoadObject(uint32_t, uint32_t&) override { return nullptr; }
    void UnloadObject(uint32_t, void*, uint32_t) override {}
    bool VerifyDependencies(uint32_t, int32_t) override { return true; }
};

NullObjectFactory s_oNullFactory;
ZorvObjectFactory* s_poFactory = &s_oNullFactory;
SND_tdfnStopOnAtomicUnload s_pfnStopOnAtomicUnload = nullptr;

// The manager lives in static storage, so that making it never fails for want of memory.
alignas(SND_ObjectManagerBase) unsigned char s_aucManager[sizeof(SND_ObjectManagerBase)];
SND_ObjectManagerBase* s_poManager = nullptr;

}  // namespace

// The text handed in is not reported; it only tells the checks apart in this source. Control
// returns to the caller, which has to leave the operation by itself.
void _zorv_snd_assert(const char*) { _snd_assert(false, "ObjectManagerBase", 315); }

void SND_fn_vSetStopOnAtomicUnloadHook(SND_tdfnStopOnAtomicUnload pfnStop) { s_pfnStopOnAtomicUnload = pfnStop; }

// ---------------------------------------------------------------------------------------------
// Handles

ObjectInfoHandle::ObjectInfoHandle(uint32_t ulIndex) {
    // The index is stored only once the reference is counted, so a refused one leaves 0 and the
    // destructor has nothing to give back.
    if (ulIndex && SND_ObjectManagerBase::IncRefCountAndLoadIfNecessary(ulIndex)) m_ulIndex = ulIndex;
}

ObjectInfoHandle& ObjectInfoHandle::operator=(const ObjectInfoHandle& oOther) {
    if (oOther.m_ulIndex != m_ulIndex) {
        // The temporary counts the new entry first and, after the swap, carries the old index out
        // of scope and releases it. If the new reference is refused the temporary is null, and so
        // is this handle afterwards.
        ObjectInfoHandle oNew(oOther);
        std::swap(m_ulIndex, oNew.m_ulIndex);
    }
    return *this;
}

ObjectInfoHandle& ObjectInfoHandle::operator=(ObjectInfoHandle&& oOther) noexcept {
    // Swapping changes no counts. The old reference passes to the source handle and is released
    // when that one dies or is released, so the old object may outlive this assignment.
    if (&oOther != this) std::swap(m_ulIndex, oOther.m_ulIndex);
    return *this;
}

const ObjectInfo* ObjectInfoHandle::GetObjectInfo() const {
    return m_ulIndex ? SND_ObjectManagerBase::GetObjectInfo(m_ulIndex) : nullptr;
}

uint32_t ObjectInfoHandle::GetId() const {
    const ObjectInfo* poInfo = GetObjectInfo();
    return poInfo ? poInfo->m_ulId : 0;
}

void* ObjectInfoHandle::GetObjectInternal() const {
    const ObjectInfo* poInfo = GetObjectInfo();
    return poInfo ? poInfo->m_pvObject : nullptr;
}

void ObjectInfoHandle::Release() {
    if (m_ulIndex) SND_ObjectManagerBase::DecRefCountAndUnloadIfNecessary(m_ulIndex);
    m_ulIndex = 0;
}

void ObjectInfoHandle::DecLoadCountAndUnloadIfNecessary() const {
    if (!m_ulIndex) return;
    SND_ObjectManagerBase* poManager = SND_ObjectManagerBase::InstanceIfAny();
    if (!poManager) {
        _zorv_snd_assert("cond");
        return;
    }
    poManager->DecLoadCountAndUnloadIfNecessary(m_ulIndex);
}

// ---------------------------------------------------------------------------------------------
// The manager's life

SND_ObjectManagerBase::SND_ObjectManagerBase() { m_Infos.PushBack(kFreeInfo); }

SND_ObjectManagerBase::~SND_ObjectManagerBase() { ReportEntriesInUse(); }

SND_ObjectManagerBase* SND_ObjectManagerBase::Instance() {
    if (!s_poManager) {
        // Placement new builds the manager in the static buffer, so ReleaseInstance has to call
        // the destructor by hand, and a later call here can build a new manager in the same place.
        s_poManager = new (s_aucManager) SND_ObjectManagerBase;
        ++g_ObjectManagerInstances;
    }
    return s_poManager;
}

SND_ObjectManagerBase* SND_ObjectManagerBase::InstanceIfAny() { return s_poManager; }

void SND_ObjectManagerBase::ReleaseInstance() {
    if (!s_poManager) return;
    s_poManager->~SND_ObjectManagerBase();
    s_poManager = nullptr;
    --g_ObjectManagerInstances;
}

void SND_ObjectManagerBase::SetObjectFactory(ZorvObjectFactory* poFactory) {
    s_poFactory = poFactory ? poFactory : &s_oNullFactory;
}

ZorvObjectFactory& SND_ObjectManagerBase::GetObjectFactory() { return *s_poFactory; }

void SND_ObjectManagerBase::ReportEntriesInUse() const {
    // Slots minus the reusable ones minus entry 0, which is absent if the constructor got no
    // memory: 5 slots with 1 reusable leave 5 - 1 - 1 = 3 in use.
    const uint32_t ulInUse = m_Infos.Size() - m_ReusableInfoIndex.Size() - (m_Infos.IsEmpty() ? 0 : 1);
    if (ulInUse == 0) return;
    SND_fn_vDisplayErrorEx(0,
                           "The Reference counter or load counter of some atomic objects is greater than zero!\nYou "
                           "should release and unload all handles to Zorv objects prior to calling "
                           "SND_fn_bDesInitDataLoadSnd.");
    for (uint32_t i = 0; i < m_InfoIndexMap.Size(); ++i) {
        const ObjectInfo& oInfo = m_Infos[m_InfoIndexMap[i].value];
        char szLine[160];
        std::snprintf(szLine, sizeof szLine,
                      "Atomic Object 0x%x should have its internal counters to zero (RefCount = %d, LoadCount = %d)\n",
                      m_InfoIndexMap[i].key, static_cast<int>(oInfo.GetRefCount()), static_cast<int>(oInfo.GetLoadCount()));
        SND_fn_vDisplayErrorEx(0, szLine);
    }
}

// ---------------------------------------------------------------------------------------------
// Entries

ObjectInfo* SND_ObjectManagerBase::pGetEntry(uint32_t ulIndex) {
    // With 4 slots, indexes 1 to 3 pass. A free slot passes too, so the methods that add a count
    // also test its identifier.
    if (ulIndex == 0 || ulIndex >= m_Infos.Size()) {
        _zorv_snd_assert("cond");
        return nullptr;
    }
    return &m_Infos[ulIndex];
}

uint32_t SND_ObjectManagerBase::ulFind(uint32_t ulId) const {
    const uint32_t* pulIndex = m_InfoIndexMap.Find(ulId);
    // 0 can stand for not found because entry 0 is never put in the map.
    return pulIndex ? *pulIndex : 0;
}

SND_ObjectManagerBase::const_iterator SND_ObjectManagerBase::get(uint32_t ulId) const {
    const uint32_t ulIndex = ulFind(ulId);
    return ulIndex ? const_iterator(this, ulIndex) : end();
}

const ObjectInfo* SND_ObjectManagerBase::GetObjectInfo(uint32_t ulIndex) {
    if (!s_poManager) {
        _zorv_snd_assert("cond");
        return nullptr;
    }
    return s_poManager->pGetEntry(ulIndex);
}

// Room is reserved before an entry is changed, so the later inserts cannot stop halfway with a
// slot taken but no identifier mapped to it. When a reusable slot exists, only the map has to
// grow.
bool SND_ObjectManagerBase::bReserveNewEntry() {
    // Entry 0 first, when the manager was made without memory for it.
    if (m_Infos.IsEmpty()) m_Infos.PushBack(kFreeInfo);
    // The reusable list never outgrows the table, so freeing an entry never needs memory.
    const bool bRoom = !m_Infos.IsEmpty() && m_InfoIndexMap.ReserveOneMore() &&
                       (!m_ReusableInfoIndex.IsEmpty() ||
                        (m_Infos.ReserveOneMore() && m_ReusableInfoIndex.Reserve(m_Infos.Capacity())));
    if (!bRoom) SND_fn_vDisplayError(10, "The atomic object table cannot grow.");
    return bRoom;
}

ObjectInfoHandle SND_ObjectManagerBase::RegisterObjectInfo(const ObjectInfo& oInfo, int32_t lSetType) {
    if (oInfo.m_ulId == SND_C_ATOMIC_NULL_ID) {
        _zorv_snd_assert("cond");
        return ObjectInfoHandle();
    }
    uint32_t ulIndex = ulFind(oInfo.m_ulId);
    if (!ulIndex) {
        if (!bReserveNewEntry()) return ObjectInfoHandle();
        if (m_ReusableInfoIndex.IsEmpty()) {
            m_Infos.PushBack(oInfo);
            ulIndex = m_Infos.Size() - 1;
        } else {
            ulIndex = m_ReusableInfoIndex.Back();
            m_ReusableInfoIndex.PopBack();
            m_Infos[ulIndex] = oInfo;
        }
        m_InfoIndexMap.Insert(oInfo.m_ulId, ulIndex);
    }
    ObjectInfo& oEntry = m_Infos[ulIndex];
    if (oEntry.m_pvObject && oInfo.m_pvObject && oEntry.m_pvObject != oInfo.m_pvObject)
        _zorv_snd_assert(
            "m_Infos[targetInfoIndex].GetObjectInternal() == NULL || _Info.GetObjectInternal() == NULL || "
            "m_Infos[targetInfoIndex].GetObjectInternal() == _Info.GetObjectInternal()");
    else if (oInfo.m_pvObject)
        oEntry.m_pvObject = oInfo.m_pvObject;
    // Plain lookups pass 0 here, so their zero type word does not overwrite the type of a loaded
    // object.
    if (lSetType) oEntry.m_ulType = oInfo.m_ulType;
    return ObjectInfoHandle(ulIndex);
}

ObjectInfoHandle SND_ObjectManagerBase::GetObjectInfoHandle(uint32_t ulId, void* pvObject) {
    if (ulId == SND_C_ATOMIC_NULL_ID) return ObjectInfoHandle();
    return RegisterObjectInfo(ObjectInfo{ulId, pvObject, 0, 0}, 0);
}

ObjectInfoHandle SND_ObjectManagerBase::GetObjectHandleNoCreate(uint32_t ulId) {
    const uint32_t ulIndex = ulId == SND_C_ATOMIC_NULL_ID ? 0 : ulFind(ulId);
    return ulIndex ? ObjectInfoHandle(ulIndex) : ObjectInfoHandle();
}

void SND_ObjectManagerBase::ReuseObjectInfo(uint32_t ulId) {
    const uint32_t ulIndex = ulFind(ulId);
    if (!ulIndex) {
        _zorv_snd_assert("it != m_InfoIndexMap.End()");
        return;
    }
    if (m_Infos[ulIndex].m_ulCounts != 0) {
        _zorv_snd_assert("cond");
        return;
    }
    m_InfoIndexMap.Erase(ulId);
    if (m_ReusableInfoIndex.Find(ulIndex) != m_ReusableInfoIndex.End())
        _zorv_snd_assert("Dava::Find(m_ReusableInfoIndex.Begin(), m_ReusableInfoIndex.End(), index) == m_ReusableInfoIndex.End()");
    else
        m_ReusableInfoIndex.PushBack(ulIndex);
    // The zero identifier marks the slot as free, which is what the counting methods test to
    // refuse a stale index.
    m_Infos[ulIndex] = kFreeInfo;
}

// ---------------------------------------------------------------------------------------------
// Counting

bool SND_ObjectManagerBase::IncRefCountAndLoadIfNecessary(uint32_t ulIndex) {
    if (!s_poManager) {
        _zorv_snd_assert("cond");
        return false;
    }
    ObjectInfo* poEntry = s_poManager->pGetEntry(ulIndex);
    if (!poEntry) return false;
    if (poEntry->m_ulId == SND_C_ATOMIC_NULL_ID) {  // a free entry
        _zorv_snd_assert("cond");
        return false;
    }
    // One more reference at the limit would wrap the word: 0xFFFFFF05 + 0x100 gives 0x00000005, a
    // live entry that seems to have no references.
    if (poEntry->GetRefCount() >= MaxRefCount) {
        _zorv_snd_assert("m_refCount < MaxRefCount");
        return false;
    }
    poEntry->m_ulCounts += kOneRef;
    return true;
}

void SND_ObjectManagerBase::DecRefCountAndUnloadIfNecessary(uint32_t ulIndex) {
    if (!s_poManager) {
        _zorv_snd_assert("cond");
        return;
    }
    ObjectInfo* poEntry = s_poManager->pGetEntry(ulIndex);
    if (!poEntry) return;
    if (poEntry->GetRefCount() == 0) {
        _zorv_snd_assert("m_refCount > 0");
        return;
    }
    poEntry->m_ulCounts -= kOneRef;
    // Copied because the unload can free or reuse the slot, and the test below needs the
    // identifier it had.
    const uint32_t ulId = poEntry->m_ulId;
    if (poEntry->m_ulCounts == 0 && poEntry->m_pvObject) s_poManager->UnloadObjectInternal(ulId);
    // The unload may have released other entries; this one is looked at again.
    const ObjectInfo& oAfter = s_poManager->m_Infos[ulIndex];
    if (oAfter.m_ulId == ulId && oAfter.m_ulCounts == 0) s_poManager->ReuseObjectInfo(ulId);
}

// ---------------------------------------------------------------------------------------------
// Loads and unloads

SndResult SND_ObjectManagerBase::IncLoadCountAndLoadIfNecessary(uint32_t ulIndex) {
    ObjectInfo* poEntry = pGetEntry(ulIndex);
    if (!poEntry) return SND_C_E_FAIL;
    if (poEntry->m_ulId == SND_C_ATOMIC_NULL_ID) {  // a free entry
        _zorv_snd_assert("cond");
        return SND_C_E_FAIL;
    }
    ObjectInfoHandle oBuilt;  // held until the load is counted
    // An object already there (held by references only, or registered from memory) is counted,
    // not built a second time.
    if (poEntry->GetLoadCount() == 0 && !poEntry->m_pvObject) {
        oBuilt = LoadObjectInternal(poEntry->m_ulId);
        if (oBuilt.IsNull()) return SND_C_E_FAIL;
        // The factory may have registered other objects and grown the table, which would leave the
        // earlier pointer stale.
        poEntry = &m_Infos[ulIndex];
    }
    // At 255 the next load would carry into the references: 0x1FF + 1 = 0x200 reads as two
    // references and no loads.
    if (poEntry->GetLoadCount() >= MaxLoadCount) {
        _zorv_snd_assert("m_loadCount < MaxLoadCount");
        return SND_C_E_FAIL;
    }
    poEntry->m_ulCounts += kOneLoad;
    return SND_C_OK;
}

void SND_ObjectManagerBase::DecLoadCountAndUnloadIfNecessary(uint32_t ulIndex) {
    ObjectInfo* poEntry = pGetEntry(ulIndex);
    if (!poEntry) return;
    if (poEntry->GetLoadCount() == 0) {
        _zorv_snd_assert("m_loadCount > 0");
        return;
    }
    if (!poEntry->m_pvObject) _zorv_snd_assert("object");
    const uint32_t ulId = poEntry->m_ulId;
    // The last load is taken off only after the unload: while it stands the counts cannot reach 0,
    // so handles released by the stops or the factory cannot free the slot in the middle. With
    // counts 0x101 the object goes, 0x100 remains, and the entry lives on with a null object until
    // its handle is released.
    if (poEntry->GetLoadCount() == 1 && poEntry->m_pvObject) {
        UnloadObjectInternal(ulId);
        poEntry = &m_Infos[ulIndex];
        // A nested call may have dropped the last load itself, or the slot may now serve another
        // identifier; subtracting again would spoil its counts.
        if (poEntry->m_ulId != ulId || poEntry->GetLoadCount() == 0) return;
    }
    poEntry->m_ulCounts -= kOneLoad;
    if (poEntry->m_ulCounts == 0) ReuseObjectInfo(ulId);
}

ObjectInfoHandle SND_ObjectManagerBase::LoadObject(uint32_t ulId, const void* pvImage, uint32_t ulSize) {
    // The handle holds the entry during the load, as counting a load needs a live slot. After a
    // failed load, releasing it frees the entry if nothing else holds it.
    ObjectInfoHandle oHandle = GetObjectInfoHandle(ulId, nullptr);
    ZorvObjectFactory& oFactory = GetObjectFactory();
    if (pvImage) oFactory.RegisterNextLoadData(ulId, pvImage, ulSize);
    if (!oHandle.IsNull()) IncLoadCountAndLoadIfNecessary(oHandle.GetIndex());
    // Cleared even if the object was already there and no build took place, so that the image is
    // not left for a later load.
    if (pvImage) oFactory.ClearNextLoadData();
    return oHandle;
}

ObjectInfoHandle SND_ObjectManagerBase::LoadObjectInternal(uint32_t ulId) {
    ZorvObjectFactory& oFactory = GetObjectFactory();
    uint32_t ulType = 0;
    void* pvObject = oFactory.LoadObject(ulId, ulType);
    if (!pvObject) return ObjectInfoHandle();
    ObjectInfoHandle oHandle = RegisterObjectInfo(ObjectInfo{ulId, pvObject, 0, ulType}, 1);
    // An entry that could not take the object (no room, or another object there) gives it back.
    if (oHandle.GetObjectInternal() != pvObject) {
        if (SND_bIsFactoryOwnedType(ulType)) oFactory.UnloadObject(ulId, pvObject, ulType);
        return ObjectInfoHandle();
    }
    return oHandle;
}

ObjectInfoHandle SND_ObjectManagerBase::CreateObjectInternal(void* pvObject, uint32_t ulType) {
    // The returned handle holds the new entry's only reference, so discarding it at once runs the
    // unload path on the object.
    const uint32_t ulId = GetObjectFactory().GenerateUniqueId(pvObject);
    return RegisterObjectInfo(ObjectInfo{ulId, pvObject, 0, ulType}, 1);
}

void SND_ObjectManagerBase::UnloadObjectInternal(uint32_t ulId) {
    const uint32_t ulIndex = ulFind(ulId);
    if (!ulIndex) {
        _zorv_snd_assert("it != m_InfoIndexMap.End()");
        return;
    }
    if (!m_Infos[ulIndex].m_pvObject) return;
    if (s_pfnStopOnAtomicUnload) s_pfnStopOnAtomicUnload(ulId, 0);
    // The stops release handles, which may have unloaded the object already.
    ObjectInfo& oEntry = m_Infos[ulIndex];
    // Copied before the slot is cleared, because the factory needs the address and the type after
    // the entry has let go of the object.
    void* pvObject = oEntry.m_pvObject;
    const uint32_t ulType = oEntry.m_ulType;
    if (!pvObject || oEntry.m_ulId != ulId) return;
    // Cleared first, so that what the factory releases while it destroys never finds it again.
    oEntry.m_pvObject = nullptr;
    if (SND_bIsFactoryOwnedType(ulType)) GetObjectFactory().UnloadObject(ulId, pvObject, ulType);
}

SndResult SND_ObjectManagerBase::VerifyObject(uint32_t ulId, int32_t lCheckDependencies, int32_t lCheckStreamedFiles) {
    if (lCheckStreamedFiles && !lCheckDependencies) return SND_C_E_INVALIDARG;
    // An unknown identifier gets an entry here for the moment; the handle's destructor drops its
    // only reference at return and the slot is freed.
    ObjectInfoHandle oHandle = GetObjectInfoHandle(ulId, nullptr);
    if (!oHandle.GetObjectInternal()) return SND_C_E_FAIL;
    if (lCheckDependencies && !GetObjectFactory().VerifyDependencies(ulId, lCheckStreamedFiles)) return SND_C_E_FAIL;
    return SND_C_OK;
}
