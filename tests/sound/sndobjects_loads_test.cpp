// Loads and unloads: explicit loads counted per entry, objects held by references only, the
// stops before an unload, failed builds, the checks of VerifyObject and the counts' limits.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/sound/sndobjects_support.h"

namespace {

using SndObjectLoads = SndObjectsTest;

constexpr uint32_t kEvent = 0x10000001u;

// Follows one entry through both of its counts. The plain handle and the two load handles each
// hold a reference, and each load adds one to the load count. The object lives by the load count
// here, the entry by both counts.
TEST_F(SndObjectLoads, TheLastUnloadDestroysTheObjectUnderTheHandlesAfterStoppingWhatPlaysIt) {
    ObjectHandle<_SND_tdstBlockEvent> oHeld = Manager().GetObjectHandle<_SND_tdstBlockEvent>(kEvent);
    ObjectInfoHandle oFirst = Manager().LoadObject(kEvent, nullptr, 0);
    ObjectInfoHandle oSecond = Manager().LoadObject(kEvent, nullptr, 0);
    EXPECT_EQ(oFirst, oHeld);
    EXPECT_EQ(oSecond, oHeld);
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 2u);
    // The factory answers with the identifier masked to its kind bits, so 0x10000001 gives the
    // event kind.
    EXPECT_EQ(Entry(kEvent)->m_ulType, SND_E_ADOT_EVENT) << "the kind the factory reported";
    EXPECT_EQ(m_oFactory.m_iBuilds, 1) << "built once";
    ASSERT_NE(oHeld.GetNativePtr(), nullptr);
    EXPECT_EQ(static_cast<void*>(oHeld.operator->()), oFirst.GetObjectInternal());

    // Only the load count moves. The handle keeps its reference, which is why the reference count
    // below is still 3 after both drops.
    oFirst.DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 1u);
    EXPECT_NE(oHeld.GetNativePtr(), nullptr) << "one load is left";
    EXPECT_EQ(m_oFactory.m_iFrees, 0);

    // The load count goes from 1 to 0, so the hook is told first and the factory frees second. In
    // the reverse order the runtime could still be playing an object already freed.
    oSecond.DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(oHeld.GetNativePtr(), nullptr) << "unloaded while handles still name it";
    EXPECT_EQ(oFirst.GetObjectInternal(), nullptr);
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 0u);
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 3u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"build 0x10000001", "stop 0x10000001 quiet 0", "free 0x10000001"}));

    // A load drop at 0 changes nothing; the entry goes with its last handle.
    oSecond.DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Take(), kAssert);
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 3u);
    // Both counts must be 0 before the entry goes. The loads are already gone, so the third
    // release is the one that removes it.
    oFirst.Release();
    oSecond.Release();
    oHeld.Release();
    EXPECT_EQ(Entry(kEvent), nullptr);
    EXPECT_EQ(m_oFactory.m_iFrees, 1);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectLoads, WithoutTheRuntimesHookNothingIsStoppedButTheObjectIsStillDestroyed) {
    SND_fn_vSetStopOnAtomicUnloadHook(nullptr);
    // The temporary handle lives to the end of the statement. It therefore keeps the entry through
    // the unload, and its own release then removes the entry.
    Manager().LoadObject(kEvent, nullptr, 0).DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Log(), (std::vector<std::string>{"build 0x10000001", "free 0x10000001"}));
    EXPECT_EQ(Entry(kEvent), nullptr);
}

TEST_F(SndObjectLoads, AFailedBuildLeavesTheEntryRegisteredWithoutObjectAndStillGivesTheHandle) {
    // The factory returns null for this identifier before it counts a build, so a failure shows in
    // the log but not in m_iBuilds.
    m_oFactory.m_oFailing.insert(kEvent);
    ObjectInfoHandle oHandle = Manager().LoadObject(kEvent, nullptr, 0);
    ASSERT_FALSE(oHandle.IsNull());
    EXPECT_EQ(oHandle.GetId(), kEvent);
    EXPECT_EQ(oHandle.GetObjectInternal(), nullptr);
    // A failed load adds no load count, so the caller owes no drop for it. The one reference is
    // that of the returned handle.
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 0u);
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 1u);
    EXPECT_EQ(Manager().IncLoadCountAndLoadIfNecessary(oHandle.GetIndex()), SND_C_E_FAIL);
    EXPECT_EQ(Manager().get(kEvent).GetLoadCount(), 0u);
    EXPECT_EQ(Take(), "") << "a failed build is the caller's to test, not a fault";
    // The failure is not remembered in the entry: the same index loads normally once the factory
    // can build the object.
    m_oFactory.m_oFailing.clear();
    EXPECT_EQ(Manager().IncLoadCountAndLoadIfNecessary(oHandle.GetIndex()), SND_C_OK);
    EXPECT_NE(oHandle.GetObjectInternal(), nullptr);
    // Balances the one load that succeeded; the two failed attempts left nothing to drop.
    oHandle.DecLoadCountAndUnloadIfNecessary();
}

TEST_F(SndObjectLoads, TheImageGivenToALoadIsTheFactorysForThatLoadOnly) {
    const unsigned char aucImage[48] = {};
    // The returned handles are dropped at once. The explicit loads alone keep these entries and
    // their objects.
    Manager().LoadObject(kEvent, aucImage, sizeof aucImage);
    Manager().LoadObject(0x10000002u, nullptr, 0);
    // The factory records the size it finds during its own call: 48 for the load that brought an
    // image, 0 for the one that brought none.
    EXPECT_EQ(m_oFactory.m_oImagesSeen, (std::vector<uint32_t>{48, 0}));
    EXPECT_EQ(m_oFactory.GetNextLoadData(kEvent, nullptr), nullptr) << "cleared when the load ends";
    Manager().LoadObject(0x10000003u, aucImage, sizeof aucImage);
    Manager().LoadObject(0x10000003u, aucImage, sizeof aucImage);  // loaded already: nothing built
    EXPECT_EQ(m_oFactory.m_oImagesSeen, (std::vector<uint32_t>{48, 0, 48}));
    // No build took place in the second load, yet its image must be cleared too. If it stayed, the
    // factory would later find a pointer to memory that the caller may have given up.
    EXPECT_EQ(m_oFactory.GetNextLoadData(0x10000003u, nullptr), nullptr);
    EXPECT_TRUE(Manager().LoadObject(SND_C_ATOMIC_NULL_ID, aucImage, sizeof aucImage).IsNull());
    // One build for each of the three identifiers; the repeated load and the null identifier add
    // none.
    EXPECT_EQ(m_oFactory.m_iBuilds, 3);
}

TEST_F(SndObjectLoads, ObjectsHeldByReferencesOnlyLeaveWithTheLastReferenceEvenInsideAnotherUnload) {
    // The event takes references to twelve resources while it is built: the table grows in the
    // middle of the event's load.
    std::vector<uint32_t>& oDeps = m_oFactory.m_oDependencies[kEvent];
    // Makes the identifiers 0x20000001 to 0x2000000C, none of which is registered yet.
    for (uint32_t i = 1; i <= 12; ++i) oDeps.push_back(0x20000000u + i);
    const uint32_t ulCapacity = Manager().GetInfos().Capacity();
    ObjectInfoHandle oEvent = Manager().LoadObject(kEvent, nullptr, 0);
    // Growing the array can move its entries. A pointer or reference to the event's entry kept
    // across the factory's call would then dangle, so the load has to find the entry by its index
    // afterwards.
    EXPECT_GT(Manager().GetInfos().Capacity(), ulCapacity);
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 1u);
    // The factory's own handle is gone again; the reference it added for the event's record
    // remains.
    EXPECT_EQ(Entry(0x20000001u)->GetRefCount(), 1u);
    EXPECT_EQ(Entry(0x20000001u)->m_pvObject, nullptr) << "a reference never loads";

    // Two of them loaded for the event's references alone, one of those also loaded explicitly.
    EXPECT_FALSE(Manager().LoadObjectInternal(0x20000001u).IsNull());
    EXPECT_FALSE(Manager().LoadObjectInternal(0x20000002u).IsNull());
    EXPECT_EQ(Entry(0x20000001u)->GetLoadCount(), 0u);
    EXPECT_EQ(Entry(0x20000001u)->GetRefCount(), 1u);
    ASSERT_NE(Entry(0x20000001u)->m_pvObject, nullptr);
    Manager().LoadObject(0x20000002u, nullptr, 0);
    EXPECT_EQ(Entry(0x20000002u)->GetLoadCount(), 1u);
    EXPECT_EQ(m_oFactory.m_iBuilds, 3) << "an object already there is counted, not built again";
    // The failed build leaves the third resource registered without an object. It must go later
    // without a stop or a free in the log.
    m_oFactory.m_oFailing.insert(0x20000003u);
    EXPECT_TRUE(Manager().LoadObjectInternal(0x20000003u).IsNull());
    // Drops the lines of the builds and of the failure, so that the next comparison sees the
    // unload only.
    CountingFactory::s_oLog.clear();

    // Freeing the event makes the factory release twelve references while the manager is still
    // inside the event's unload. Each release may free an entry and unload its object, so the
    // manager must bear being entered again here. The factory logs the event's free before it
    // releases anything, which puts the resource's stop and free after it.
    oEvent.DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop 0x10000001 quiet 0", "free 0x10000001", "stop 0x20000001 quiet 0",
                                               "free 0x20000001"}));
    EXPECT_EQ(Entry(0x20000001u), nullptr);
    ASSERT_NE(Entry(0x20000002u), nullptr) << "its explicit load keeps it";
    EXPECT_NE(Entry(0x20000002u)->m_pvObject, nullptr);
    EXPECT_EQ(Entry(0x20000003u), nullptr);
    // The event's object is gone but its entry stayed for this handle. Only the explicitly loaded
    // resource is registered afterwards.
    oEvent.Release();
    EXPECT_EQ(Manager().GetNbRegistered(), 1u);
    // The table has 14 entries: entry 0, the event and twelve resources. Entry 0 and 0x20000002
    // are not reusable, which leaves 12 indexes.
    EXPECT_EQ(Reusable().size(), Manager().GetInfos().Size() - 2);
    Manager().GetObjectHandleNoCreate(0x20000002u).DecLoadCountAndUnloadIfNecessary();
    EXPECT_EQ(Manager().GetNbRegistered(), 0u);
    // One free for each of the three builds.
    EXPECT_EQ(m_oFactory.m_iFrees, 3);
    EXPECT_TRUE(m_oFactory.m_oLive.empty());
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectLoads, VerifyObjectAsksTheFactoryAboutDependenciesAndLeavesNoEntryBehind) {
    ObjectInfoHandle oLoaded = Manager().LoadObject(kEvent, nullptr, 0);
    ObjectInfoHandle oEmpty = Manager().GetObjectHandle(0x10000002u);
    const std::vector<uint64_t> oBefore = Table();
    // Asking for streamed files without dependencies is an invalid argument whatever the
    // identifier, so that test comes before the lookup. An object that is not loaded fails before
    // the factory is asked.
    const struct {
        uint32_t id;
        int32_t dependencies;
        int32_t streamed;
        bool dependenciesLoaded;
        SndResult result;
        bool asked;
    } cases[] = {
        {kEvent, 0, 1, true, SND_C_E_INVALIDARG, false},
        {0x10000009u, 0, 1, true, SND_C_E_INVALIDARG, false},
        {kEvent, 0, 0, false, SND_C_OK, false},
        {kEvent, 1, 0, true, SND_C_OK, true},
        {kEvent, 1, 1, true, SND_C_OK, true},
        {kEvent, 1, 1, false, SND_C_E_FAIL, true},
        {0x10000002u, 0, 0, true, SND_C_E_FAIL, false},  // registered, not loaded
        {0x10000002u, 1, 1, true, SND_C_E_FAIL, false},
        {0x10000009u, 0, 0, true, SND_C_E_FAIL, false},  // not registered
        {0x10000009u, 1, 0, true, SND_C_E_FAIL, false},
        {SND_C_ATOMIC_NULL_ID, 0, 0, true, SND_C_E_FAIL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id << " " << c.dependencies << c.streamed);
        m_oFactory.m_bDependenciesLoaded = c.dependenciesLoaded;
        m_oFactory.m_oDependencyChecks.clear();
        EXPECT_EQ(Manager().VerifyObject(c.id, c.dependencies, c.streamed), c.result);
        // The factory must be asked exactly once, with the streamed flag passed on unchanged, or
        // not at all.
        std::vector<std::pair<uint32_t, int32_t>> oAsked;
        if (c.asked) oAsked.push_back({c.id, c.streamed});
        EXPECT_EQ(m_oFactory.m_oDependencyChecks, oAsked);
        EXPECT_EQ(Manager().get(0x10000009u), Manager().end());
    }
    // The unregistered identifier's passing entry went back to the reusable list.
    std::vector<uint64_t> oAfter = Table();
    // Table() gives four words per entry and then the reusable indexes. One added entry and its
    // index in the list make 4 + 1 = 5 more words; cutting them off leaves the three first entries
    // to compare.
    ASSERT_EQ(oAfter.size(), oBefore.size() + 5);
    oAfter.resize(oBefore.size());
    EXPECT_EQ(oAfter, oBefore);
    // Later lookups of unregistered identifiers took index 3 again, so the table grew only once.
    EXPECT_EQ(Reusable(), std::vector<uint32_t>{3});
    EXPECT_EQ(Take(), "");
}

TEST_F(SndObjectLoads, CountsAtTheirLimitsRefuseTheNextLoadOrReferenceWithAReport) {
    ObjectInfoHandle oHandle = Manager().GetObjectHandle(kEvent);
    // The returned handles are dropped in each pass, so only the load count climbs, up to the 255
    // that its eight bits can hold.
    for (int i = 0; i < 255; ++i) ASSERT_FALSE(Manager().LoadObject(kEvent, nullptr, 0).IsNull());
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 255u);
    EXPECT_EQ(Take(), "");
    ObjectInfoHandle oRefused = Manager().LoadObject(kEvent, nullptr, 0);
    EXPECT_EQ(oRefused, oHandle) << "the handle is still given";
    EXPECT_EQ(Take(), kAssert);
    // One more would carry out of the low eight bits into the reference count, which shares the
    // same word.
    EXPECT_EQ(Entry(kEvent)->GetLoadCount(), 255u);
    EXPECT_EQ(Entry(kEvent)->GetRefCount(), 2u);
    EXPECT_EQ(m_oFactory.m_iBuilds, 1);

    // An entry made with its reference count one below the limit (a new entry takes the counts
    // it is registered with); the new handle reaches it.
    int iObject = 0;
    constexpr uint32_t kData = 0x30000001u;
    // The counts word holds the references above the low eight bits and the loads in them:
    // 0xFFFFFE references and 7 loads. The returned handle brings the references to 0xFFFFFF, the
    // most that 24 bits hold.
    ObjectInfoHandle oTop = Manager().RegisterObjectInfo(ObjectInfo{kData, &iObject, (0xFFFFFEu << 8) | 7, SND_C_ATOMIC_LENT_SNDDATA}, 1);
    ASSERT_FALSE(oTop.IsNull());
    EXPECT_EQ(Entry(kData)->GetRefCount(), 0xFFFFFFu);
    const std::vector<uint64_t> oBefore = Table();
    const struct {
        const char* what;
        std::function<bool()> refused;
    } cases[] = {
        {"a copy", [&] { return ObjectInfoHandle(oTop).IsNull(); }},
        {"a lookup", [&] { return Manager().GetObjectHandle(kData).IsNull(); }},
        {"a union-friendly reference",
         [&] {
             // Making it from an index counts nothing, so the refusal comes from AddRef, which
             // also turns the handle null.
             UnionFriendlyObjectHandle<SndData> o = UnionFriendlyObjectHandle<SndData>::FromIndex(oTop.GetIndex());
             o.AddRef();
             return o.IsNull();
         }},
        {"an assignment",
         [&] {
             // The target already holds the event. The refused assignment must still give up that
             // reference, or the event's count would differ from the table saved before.
             ObjectInfoHandle o = Manager().GetObjectHandle(kEvent);
             o = oTop;
             return o.IsNull();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.refused());
        EXPECT_EQ(Take(), kAssert);
        EXPECT_EQ(Table(), oBefore) << "no count wraps";
    }
    EXPECT_EQ(oTop.GetObjectInternal(), &iObject);
}

}  // namespace
