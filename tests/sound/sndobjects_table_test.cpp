// The object table: identifiers, entries made and freed by the handles that name them, reuse of
// freed entries, union-friendly handles, lent objects, the report of the manager's end, and the
// faults of callers, which are reported and change nothing.
#include <functional>
#include <string>
#include <vector>

#include "sound/engine/data/sndatomicid.h"
#include "sound/engine/data/zorvcontainers.h"
#include "tests/sound/sndobjects_support.h"

namespace {

using SndObjectTable = SndObjectsTest;

TEST(SndAtomicIds, KindsEditorIdsAndTheInMemoryHeadOfStreamedData) {
    // The top four bits are the kind and the low 28 the editor's number. The head of streamed data
    // is the same number under the in-memory kind: 0x50000042 has editor number 0x42 and head
    // 0x30000042. The head is computed for every kind, not just for streamed data.
    const struct {
        uint32_t id;
        uint32_t editor;
        bool memory;
        bool streamed;
        uint32_t head;
    } cases[] = {
        {0x10000123, 0x123, false, false, 0x30000123},
        {0x2ABCDEF0, 0xABCDEF0, false, false, 0x3ABCDEF0},
        {0x30000001, 0x1, true, false, 0x30000001},
        {0x4FFFFFFF, 0xFFFFFFF, false, false, 0x3FFFFFFF},
        {0x50000042, 0x42, false, true, 0x30000042},
        {0x00000007, 0x7, false, false, 0x30000007},  // made in memory
        {0xF0000000, 0x0, false, false, 0x30000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(SND_GetEditorIdFromAtomicId(c.id), c.editor);
        EXPECT_EQ(SND_IsAtomicMemorySoundDataId(c.id), c.memory);
        EXPECT_EQ(SND_IsAtomicStreamedSoundDataId(c.id), c.streamed);
        EXPECT_EQ(SND_GetMemoryAtomicIdFromStreamId(c.id), c.head);
    }
    // The references' kind constants are the identifiers' kind bits.
    EXPECT_EQ(SNDObjectHandle::EventReference::Kind, 268435456u);
    EXPECT_EQ(_tduRefRes::Kind, 536870912u);
    EXPECT_EQ((CObjectUFReference<SndData, SND_E_ADOT_SNDDATA>::Kind), 805306368u);
    EXPECT_EQ((CObjectReference<_tdstProjectDesc, SND_E_ADOT_PROJECT>::Kind), 1073741824u);
}

TEST(SndObjectContainers, TheArrayGrowsByHalfAndTheMapKeepsItsKeysInOrder) {
    ZorvVector<uint32_t> oVector;
    std::vector<uint32_t> oCapacities;
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_TRUE(oVector.PushBack(i));
        // Notes a capacity only when it differs from the last one, so the list shows each growth
        // step once.
        if (oCapacities.empty() || oCapacities.back() != oVector.Capacity()) oCapacities.push_back(oVector.Capacity());
    }
    // Each step adds half the capacity, rounded down, but at least one: 1 grows to 2, 3 to 4, 9 to
    // 13 and 19 to 28.
    EXPECT_EQ(oCapacities, (std::vector<uint32_t>{1, 2, 3, 4, 6, 9, 13, 19, 28}));
    // Makes the next allocation fail. The setting outlasts the vector, so it is taken back with -1
    // before the map needs memory.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    ZorvVector<uint32_t> oFull;
    EXPECT_FALSE(oFull.PushBack(1));
    // A refused element must not be counted, or a reader would step into storage that does not
    // exist.
    EXPECT_EQ(oFull.Size(), 0u);
    ZorvExt::Memory::HostFailAllocationsAfter(-1);

    ZorvMap<uint32_t, uint32_t> oMap;
    // The keys go in out of order, so the ascending walk below comes from the map and not from the
    // insertions.
    for (uint32_t ulKey : {0x30000005u, 0x10000001u, 0x40000000u, 0x10000002u, 0x20000009u}) ASSERT_TRUE(oMap.Insert(ulKey, ulKey & 0xFF));
    // Four keys remain after the erase. A second entry for this key would show up in the walk as a
    // duplicate.
    ASSERT_TRUE(oMap.Insert(0x10000002u, 77));  // a key already there takes the new value
    EXPECT_TRUE(oMap.Erase(0x20000009u));
    EXPECT_FALSE(oMap.Erase(0x20000009u));
    std::vector<uint32_t> oKeys;
    for (uint32_t i = 0; i < oMap.Size(); ++i) oKeys.push_back(oMap[i].key);
    EXPECT_EQ(oKeys, (std::vector<uint32_t>{0x10000001u, 0x10000002u, 0x30000005u, 0x40000000u}));
    ASSERT_NE(oMap.Find(0x10000002u), nullptr);
    EXPECT_EQ(*oMap.Find(0x10000002u), 77u);
    EXPECT_EQ(oMap.Find(0x10000003u), nullptr);
}

TEST_F(SndObjectTable, AHandleOnAnUnknownIdentifierMakesAnEntryThatItsReleaseFreesForReuseLastFreedFirst) {
    EXPECT_EQ(Manager().GetInfos().Size(), 1u) << "entry 0 is made with the manager";
    std::vector<ObjectInfoHandle> oHandles;
    // Each unknown identifier takes the next index. Entry 0 is reserved, so an index of 0 can
    // stand for the null handle.
    for (uint32_t ulId : {0x10000001u, 0x10000002u, 0x10000003u}) oHandles.push_back(Manager().GetObjectHandle(ulId));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(oHandles[i].GetIndex(), i + 1) << "entry 0 is never used";
        EXPECT_EQ(oHandles[i].GetId(), 0x10000001u + i);
        EXPECT_EQ(oHandles[i].GetObjectInternal(), nullptr) << "taking a handle never loads";
        EXPECT_EQ(oHandles[i].GetObjectInfo()->GetRefCount(), 1u);
    }
    EXPECT_EQ(m_oFactory.m_iBuilds, 0);
    EXPECT_TRUE(Manager().GetObjectHandle(SND_C_ATOMIC_NULL_ID).IsNull());

    // Freed as index 1 and then index 3. The list keeps that order and is used from its end.
    oHandles[0].Release();
    oHandles[2].Release();
    EXPECT_EQ(Entry(0x10000001u), nullptr);
    EXPECT_EQ(Entry(0x10000003u), nullptr);
    EXPECT_EQ(Reusable(), (std::vector<uint32_t>{1, 3}));
    // A reference into the table is valid only until the table grows. It is read in full here,
    // before new entries are made.
    const ObjectInfo& oFreed = Manager().GetInfos()[3];
    // All four words are cleared, so the next identifier to take the entry inherits no object,
    // count or type.
    EXPECT_EQ(oFreed.m_ulId, 0u);
    EXPECT_EQ(oFreed.m_pvObject, nullptr);
    EXPECT_EQ(oFreed.m_ulCounts, 0u);
    EXPECT_EQ(oFreed.m_ulType, 0u);

    // The list {1, 3} gives 3 first and then 1. Once it is empty, the third identifier gets index
    // 4 at the end of the table.
    ObjectInfoHandle oNext = Manager().GetObjectHandle(0x20000001u);
    EXPECT_EQ(oNext.GetIndex(), 3u) << "the index freed last comes back first";
    ObjectInfoHandle oAfter = Manager().GetObjectHandle(0x20000002u);
    EXPECT_EQ(oAfter.GetIndex(), 1u);
    ObjectInfoHandle oNew = Manager().GetObjectHandle(0x20000003u);
    EXPECT_EQ(oNew.GetIndex(), 4u) << "the table grows once nothing is left to reuse";
    EXPECT_TRUE(Reusable().empty());
    // An unknown identifier gives the null handle and no entry, so the number registered below is
    // unaffected.
    EXPECT_EQ(Manager().GetObjectHandleNoCreate(0x20000009u).GetIndex(), 0u) << "looked up only";
    EXPECT_EQ(Manager().GetObjectHandleNoCreate(0x20000001u).GetIndex(), 3u);
    // 0x10000002 is still held, and the three new identifiers join it.
    EXPECT_EQ(Manager().GetNbRegistered(), 4u);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectTable, TwoHandlesOnOneIdentifierShareAnEntryFreedOnlyWhenBothAreGoneAndNothingIsLoaded) {
    ObjectInfoHandle oFirst = Manager().GetObjectHandle(0x10000010u);
    // The typed and the plain handle go by the same index, so they compare equal and count on the
    // same entry.
    ObjectHandle<_SND_tdstBlockEvent> oSecond = Manager().GetObjectHandle<_SND_tdstBlockEvent>(0x10000010u);
    EXPECT_EQ(oFirst, oSecond);
    EXPECT_EQ(Entry(0x10000010u)->GetRefCount(), 2u);
    {
        ObjectInfoHandle oCopy = oFirst;
        ObjectInfoHandle oAssigned;
        oAssigned = oSecond;
        // Assigning to itself must not lose the reference or count it twice; the total stays at 4,
        // for the two outer handles and the two in this block.
        oAssigned = oAssigned;  // to itself: nothing changes
        EXPECT_EQ(Entry(0x10000010u)->GetRefCount(), 4u);
    }
    EXPECT_EQ(Entry(0x10000010u)->GetRefCount(), 2u);
    oFirst.Release();
    ASSERT_NE(Entry(0x10000010u), nullptr);
    // An explicit load keeps the entry after the last handle.
    Manager().LoadObject(0x10000010u, nullptr, 0);
    // Assigning an empty handle gives up the last reference. The entry stays with 0 references and
    // 1 load, because it is freed only when both counts are 0.
    oSecond = ObjectHandle<_SND_tdstBlockEvent>();
    ASSERT_NE(Entry(0x10000010u), nullptr);
    EXPECT_EQ(Entry(0x10000010u)->GetRefCount(), 0u);
    EXPECT_EQ(Entry(0x10000010u)->GetLoadCount(), 1u);
    // The temporary handle holds a reference while the load is dropped. The object is freed by the
    // drop, the entry by the temporary's release.
    Manager().GetObjectHandleNoCreate(0x10000010u).DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Entry(0x10000010u), nullptr) << "no reference and no load left";
    EXPECT_EQ(m_oFactory.m_iFrees, 1);
    EXPECT_EQ(Reusable(), std::vector<uint32_t>{1});
}

TEST_F(SndObjectTable, AUnionFriendlyCopyKeepsTheEntryOnlyWithItsOwnReference) {
    UnionFriendlyObjectHandle<ZORVObject> oLoose;
    {
        ObjectInfoHandle oHandle = Manager().GetObjectHandle(0x20000020u);
        // Takes over the index alone. Once the counted handle is gone the index is stale, so this
        // copy must be neither released nor used.
        oLoose = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(oHandle.GetIndex());
        EXPECT_EQ(Entry(0x20000020u)->GetRefCount(), 1u) << "the copy counts nothing";
    }
    EXPECT_EQ(Entry(0x20000020u), nullptr) << "a copy made without AddRef does not keep the entry";

    _tduRefRes oHeld;
    {
        ObjectInfoHandle oHandle = Manager().GetObjectHandle(0x20000021u);
        oHeld = _tduRefRes::FromIndex(oHandle.GetIndex());
        // The reference has to be added while the counted handle still keeps the entry; after the
        // block there would be nothing left to count on.
        oHeld.AddRef();
    }
    ASSERT_NE(Entry(0x20000021u), nullptr);
    EXPECT_EQ(Entry(0x20000021u)->GetRefCount(), 1u);
    // Counted and union-friendly references assign into each other.
    CObjectReference<_tdstBlockResourceMem, SND_E_ADOT_RESOURCE> oCounted = oHeld;
    // One reference is the union-friendly handle's own, the other was added by the counted one on
    // construction.
    EXPECT_EQ(Entry(0x20000021u)->GetRefCount(), 2u);
    _tduRefRes oCopy = _tduRefRes::NullRef();
    // Assigning to the union-friendly side copies the index without counting. This copy therefore
    // owes no release, and the count stays at 2.
    oCopy = oCounted;
    EXPECT_EQ(oCopy, oHeld);
    EXPECT_EQ(Entry(0x20000021u)->GetRefCount(), 2u);
    // The counted side gives up its reference when it is overwritten, which brings the count back
    // to 1.
    oCounted = _tduRefRes::NullRef();
    EXPECT_TRUE(oCounted.IsNull());
    EXPECT_EQ(Entry(0x20000021u)->GetRefCount(), 1u);
    // Matches the AddRef above. It drops the last reference, frees the entry and leaves the handle
    // null.
    oHeld.ReleaseRef();
    EXPECT_TRUE(oHeld.IsNull());
    EXPECT_EQ(Entry(0x20000021u), nullptr);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectTable, ObjectsRegisteredFromMemoryLeaveWithTheirLastReferenceAndOnlyTheFactorysOwnAreFreed) {
    // The type word decides who frees the object. The sound data kind goes back to the factory
    // whatever the low bits are; the lent marker and an event's type leave the object with its
    // owner.
    const struct {
        uint32_t type;
        bool freed;
    } cases[] = {
        {SND_C_ATOMIC_LENT_SNDDATA, false},  // lent sound data
        {0x10000001u, false},
        {SND_E_ADOT_SNDDATA, true},
        {0x30000003u, true},
        {0x30000002u, true},
    };
    uint32_t ulExpectedId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CountingFactory::s_oLog.clear();
        uint32_t ulType = 0;
        // Called on the factory itself, so the manager knows nothing of 0x30000100. It sees the
        // object first when CreateObject registers it.
        void* pvObject = m_oFactory.LoadObject(0x30000100u, ulType);  // an object the factory holds
        // Frees are compared with this value because the total keeps growing over the passes.
        const int iFrees = m_oFactory.m_iFrees;
        uint32_t ulId = 0;
        {
            ObjectHandle<SndData> oData = Manager().CreateObject<SndData>(pvObject, c.type);
            ulId = oData.GetId();
            // The entry of the previous pass is free by now, but its identifier is not given out
            // again: the five passes get 1 to 5.
            EXPECT_EQ(ulId, ulExpectedId++) << "identifiers made in memory count up from 1, kind 0";
            EXPECT_EQ(static_cast<void*>(oData.GetNativePtr()), pvObject);
            EXPECT_EQ(Entry(ulId)->m_ulType, c.type);
            // An object registered from memory has no explicit load and lives by its handles
            // alone, so the end of this block removes it.
            EXPECT_EQ(Entry(ulId)->GetLoadCount(), 0u);
        }
        EXPECT_EQ(Entry(ulId), nullptr);
        EXPECT_EQ(m_oFactory.m_iFrees - iFrees, c.freed ? 1 : 0);
        EXPECT_EQ(m_oFactory.bHolds(pvObject), !c.freed);
        char szStop[48];
        std::snprintf(szStop, sizeof szStop, "stop 0x%08x quiet 0", ulId);
        EXPECT_EQ(Log()[1], szStop) << "what plays it is stopped either way";
        // The manager left this object alone, so it is given back to the factory here.
        if (!c.freed) m_oFactory.UnloadObject(0x30000100u, pvObject, SND_E_ADOT_SNDDATA);
    }
}

TEST_F(SndObjectTable, ARegisteredIdentifierKeepsItsObjectAndCountsAndItsTypeOnlyChangesWhenAsked) {
    // Only the addresses are used, so the values are never set.
    int aiObjects[2];
    // Registers the object with a type of 0, which the next registration must leave alone.
    ObjectInfoHandle oFirst = Manager().GetObjectInfoHandle(0x40000001u, &aiObjects[0]);
    EXPECT_EQ(oFirst.GetObjectInternal(), &aiObjects[0]);
    // Type words of objects the factory does not hold (it is never asked to free them).
    ObjectInfoHandle oSame = Manager().RegisterObjectInfo(ObjectInfo{0x40000001u, &aiObjects[0], 0, 0x40000001u}, 0);
    EXPECT_EQ(Entry(0x40000001u)->m_ulType, 0u);
    EXPECT_EQ(Take(), "");
    // Three rules in one call: the other object is refused with a report, the counts word 0x500
    // (five references, no load) is ignored, and the type still changes because the last argument
    // is 1.
    ObjectInfoHandle oOther = Manager().RegisterObjectInfo(ObjectInfo{0x40000001u, &aiObjects[1], 0x500, 0x40000005u}, 1);
    EXPECT_EQ(Take(), kAssert) << "another object for a registered identifier";
    EXPECT_EQ(oOther, oFirst);
    const ObjectInfo* poEntry = Entry(0x40000001u);
    EXPECT_EQ(poEntry->m_pvObject, &aiObjects[0]) << "never replaced";
    // The three handles on the entry are oFirst, oSame and oOther.
    EXPECT_EQ(poEntry->GetRefCount(), 3u) << "only the new handle counts";
    EXPECT_EQ(poEntry->GetLoadCount(), 0u);
    EXPECT_EQ(poEntry->m_ulType, 0x40000005u);
    EXPECT_TRUE(Manager().RegisterObjectInfo(ObjectInfo{0, &aiObjects[1], 0, 0}, 1).IsNull());
    EXPECT_EQ(Take(), kAssert) << "the null identifier is never registered";
}

TEST_F(SndObjectTable, EndingTheManagerReportsWhatIsStillInUseInAscendingOrderWithoutUnloadingIt) {
    // References held past the end (union-friendly, so that nothing drops them afterwards).
    for (uint32_t ulId : {0x30000002u, 0x30000002u, 0x20000001u})
        UnionFriendlyObjectHandle<ZORVObject>::FromIndex(Manager().GetObjectHandle(ulId).GetIndex()).AddRef();
    // Two loads whose handles are dropped at once, so this entry must be reported with RefCount 0
    // and LoadCount 2.
    Manager().LoadObject(0x10000005u, nullptr, 0);
    Manager().LoadObject(0x10000005u, nullptr, 0);
    // Leaves a free entry in the table, which the report must pass over.
    Manager().GetObjectHandle(0x20000003u);  // freed again at once
    EXPECT_EQ(Take(), "");
    // The fixture's pointer still names the ended manager, so Manager() must not be called from
    // here on; the static functions are used instead.
    SND_ObjectManagerBase::ReleaseInstance();
    EXPECT_EQ(SND_ObjectManagerBase::InstanceIfAny(), nullptr);
    EXPECT_EQ(g_ObjectManagerInstances, 0);
    const std::string kPrefix = "ERROR: Sound Engine Fatal Error -- ";
    // The general message comes once, then one line per entry in use. They are ordered by
    // identifier, although 0x30000002 was registered first and 0x10000005 last.
    EXPECT_EQ(Take(), kPrefix +
                          "The Reference counter or load counter of some atomic objects is greater than zero!\nYou should "
                          "release and unload all handles to Zorv objects prior to calling SND_fn_bDesInitDataLoadSnd.\n" +
                          kPrefix + "Atomic Object 0x10000005 should have its internal counters to zero (RefCount = 0, LoadCount = 2)\n\n" +
                          kPrefix + "Atomic Object 0x20000001 should have its internal counters to zero (RefCount = 1, LoadCount = 0)\n\n" +
                          kPrefix + "Atomic Object 0x30000002 should have its internal counters to zero (RefCount = 2, LoadCount = 0)\n\n");
    EXPECT_EQ(m_oFactory.m_iFrees, 0) << "nothing is unloaded";
    // The event's object still belongs to the factory, whose destructor deletes it.
    EXPECT_EQ(m_oFactory.m_oLive.size(), 1u);

    // A manager whose entries are all free ends quietly.
    SND_ObjectManagerBase::Instance()->GetObjectHandle(0x10000001u);
    // Instance() made a new manager, because the first one was gone.
    EXPECT_EQ(g_ObjectManagerInstances, 1);
    SND_ObjectManagerBase::ReleaseInstance();
    // Ending a manager that does not exist is allowed and reports nothing; the fixture's TearDown
    // does so again.
    SND_ObjectManagerBase::ReleaseInstance();
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(g_ObjectManagerInstances, 0);
}

TEST_F(SndObjectTable, IndexesOutsideTheTableStaleAndDoubledReleasesAreReportedAndChangeNothing) {
    // Sets up the entries that the cases misuse: one held but not loaded, one loaded but not held,
    // and one freed.
    ObjectInfoHandle oKept = Manager().GetObjectHandle(0x10000001u);
    Manager().LoadObject(0x10000003u, nullptr, 0);
    ObjectInfoHandle oFreed = Manager().GetObjectHandle(0x10000002u);
    const uint32_t ulFreedIndex = oFreed.GetIndex();
    oFreed.Release();
    EXPECT_EQ(Reusable(), std::vector<uint32_t>{ulFreedIndex});
    Take();
    // The saved table includes the reusable list, so the cases also prove that no index is added
    // to it or taken from it.
    const std::vector<uint64_t> oBefore = Table();

    UnionFriendlyObjectHandle<ZORVObject> oStale = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(ulFreedIndex);
    // Making a union-friendly handle checks nothing. The report comes when it is first used.
    UnionFriendlyObjectHandle<ZORVObject> oOutside = UnionFriendlyObjectHandle<ZORVObject>::FromIndex(1000);
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a handle on an index outside the table", [] { EXPECT_TRUE(ObjectInfoHandle(1000).IsNull()); }},
        {"a handle on a free entry", [&] { EXPECT_TRUE(ObjectInfoHandle(ulFreedIndex).IsNull()); }},
        {"a reference added outside the table",
         [&] {
             // AddRef turns a refused handle null, so each case works on a copy and the originals
             // keep their bad index.
             UnionFriendlyObjectHandle<ZORVObject> o = oOutside;
             o.AddRef();
             EXPECT_TRUE(o.IsNull());
         }},
        {"a reference added to a free entry",
         [&] {
             // The index lies inside the table but its entry is free. Counting here would revive
             // an entry that the reusable list still offers to the next identifier.
             UnionFriendlyObjectHandle<ZORVObject> o = oStale;
             o.AddRef();
             EXPECT_TRUE(o.IsNull());
         }},
        {"a release outside the table", [&] { UnionFriendlyObjectHandle<ZORVObject>(oOutside).ReleaseRef(); }},
        {"a release of a free entry", [&] { UnionFriendlyObjectHandle<ZORVObject>(oStale).ReleaseRef(); }},
        {"a release of a loaded entry no handle holds",
         [&] { UnionFriendlyObjectHandle<ZORVObject>::FromIndex(Manager().get(0x10000003u).GetIndex()).ReleaseRef(); }},
        {"the object of an index outside the table", [&] { EXPECT_EQ(oOutside.GetNativePtr(), nullptr); }},
        {"a load drop of an entry with no load", [&] { oKept.DecLoadCountAndUnloadIfNecessary(); }},
        {"a load of an index outside the table",
         [&] { EXPECT_EQ(Manager().IncLoadCountAndLoadIfNecessary(1000), SND_C_E_FAIL); }},
        {"a load of a free entry",
         [&] { EXPECT_EQ(Manager().IncLoadCountAndLoadIfNecessary(ulFreedIndex), SND_C_E_FAIL); }},
        {"a load drop of index 0", [&] { Manager().DecLoadCountAndUnloadIfNecessary(0); }},
        {"an unload of an unregistered identifier", [&] { Manager().UnloadObjectInternal(0x10000002u); }},
        {"a reuse of an unregistered identifier", [&] { Manager().ReuseObjectInfo(0x10000002u); }},
        {"a reuse of an entry in use", [&] { Manager().ReuseObjectInfo(0x10000001u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        // The whole text is compared, so each misuse gives exactly one report.
        EXPECT_EQ(Take(), kAssert);
        // A second release must not list the index twice, or two identifiers would end up sharing
        // one entry.
        EXPECT_EQ(Table(), oBefore);
    }
}

TEST_F(SndObjectTable, HandlesThatOutliveTheManagerAreReportedAndTouchNothing) {
    ObjectInfoHandle oHandle = Manager().GetObjectHandle(0x10000001u);
    // Holds the index without a reference of its own; AddRef is tried only after the manager has
    // ended.
    _tduRefRes oHeld = _tduRefRes::FromIndex(oHandle.GetIndex());
    SND_ObjectManagerBase::ReleaseInstance();
    // Discards the report on the handle still in use, so that each check below sees one
    // operation's report.
    Take();
    EXPECT_EQ(oHandle.GetObjectInternal(), nullptr);
    EXPECT_EQ(Take(), kAssert);
    oHandle.DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Take(), kAssert);
    oHeld.AddRef();
    EXPECT_TRUE(oHeld.IsNull());
    EXPECT_EQ(Take(), kAssert);
    // There is no count left to lower, so the release can only report.
    oHandle.Release();
    EXPECT_EQ(Take(), kAssert);
    // Instance() makes a manager when there is none. A handle that used it here would apply its
    // old index to a new, unrelated table.
    EXPECT_EQ(SND_ObjectManagerBase::InstanceIfAny(), nullptr) << "no manager is made behind the caller's back";
}

TEST_F(SndObjectTable, ATableThatCannotGrowGivesTheNullHandleAndLosesNothing) {
    std::vector<ObjectInfoHandle> oHandles;
    // Fills the table up to its capacity, with at least three handles, so the next new identifier
    // cannot be registered without an allocation.
    for (uint32_t ulId = 0x10000001u; oHandles.size() < 3 || Manager().GetInfos().Size() < Manager().GetInfos().Capacity(); ++ulId)
        oHandles.push_back(Manager().GetObjectHandle(ulId));
    const std::vector<uint64_t> oBefore = Table();
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_TRUE(Manager().GetObjectHandle(0x20000001u).IsNull());
    EXPECT_EQ(Take(), "ERROR: Cannot allocate memory for sound data -- The atomic object table cannot grow.\n");
    // The load stops at the missing entry. The factory is never asked, so no object is built that
    // nothing could hold.
    EXPECT_TRUE(Manager().LoadObject(0x20000001u, nullptr, 0).IsNull());
    EXPECT_EQ(Take(), "ERROR: Cannot allocate memory for sound data -- The atomic object table cannot grow.\n");
    // The failure must leave no half-made entry behind and must not disturb the existing ones.
    EXPECT_EQ(Table(), oBefore);
    EXPECT_EQ(m_oFactory.m_iBuilds, 0);
    // Freeing and reusing entries needs no memory.
    oHandles[1].Release();
    // Index 1 is freed after index 2, so it is the one the next identifier gets, although
    // allocations still fail.
    oHandles[0].Release();
    EXPECT_EQ(Manager().GetObjectHandle(0x20000002u).GetIndex(), 1u);
    // Allocations are allowed again before the test ends, because the setting is not tied to this
    // manager.
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(Take(), "");
}

}  // namespace
