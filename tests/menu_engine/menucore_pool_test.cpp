// The menu engine's memory: the hooks, the recurrent and census pools, the pooled classes'
// new and delete, the pool manager, and what happens when counts or memory run short.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorypool.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::MemoryPoolImpl;

// Five ints are already a multiple of four bytes and more than the eight-byte minimum, so a pool
// keeps the size at 20. The address steps and block sizes expected below rest on that number.
struct Payload {
    int values[5];  // 20 bytes
};

// A value class with a recurrent pool and one with a census pool, as engine classes declare them.
struct RecurrentValue {
    // The one int makes this class smaller than the eight bytes a pool slot needs at least, so its
    // pool works with rounded-up slots.
    SORVO_POOLED(RecurrentValue)
    int iValue = 0;
};
struct CensusObject {
    SORVO_POOLED(CensusObject)
    virtual ~CensusObject() = default;
    // Index 5 is the last field; the census count test writes it to touch the far end of each
    // object it gets.
    int aiFields[6] = {};
};
// A derived class that has no pool of its own inherits its base's new and delete.
struct LargerCensusObject : CensusObject {
    // These 64 bytes push the class past the size of CensusObject, so the inherited operator new
    // is asked for more than one of the pool's slots can hold.
    char acMore[64] = {};
};

// The tag given here decides the text that GetRecurrentTag returns for the class. The census
// definition below takes no tag, because its chunks are asked for by explicit AllocateChunk calls.
SORVO_DEFINE_RECURRENT_POOL(RecurrentValue, sorvo::pooltag::SPECIFIC_TYPE);
SORVO_DEFINE_CENSUS_POOL(CensusObject);

// Which chunk (0 = oldest) holds the object, -1 for none.
int ChunkIndexOf(const MemoryPoolImpl& pool, const void* p) {
    std::vector<const MemoryPoolImpl::Chunk*> chunks;
    // The pool links its chunks from newest to oldest, so inserting each one at the front turns
    // the order round and index 0 becomes the oldest.
    for (const MemoryPoolImpl::Chunk* c = pool.GetNewestChunk(); c; c = c->m_poOlder) chunks.insert(chunks.begin(), c);
    // Addresses are compared as integers because the language gives no dependable order for
    // pointers into different blocks. The begin is inside the chunk and the end is one past it, so
    // a pointer equal to the end belongs to no chunk.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    for (size_t i = 0; i < chunks.size(); ++i)
        if (reinterpret_cast<uintptr_t>(chunks[i]->m_pucBegin) <= a && a < reinterpret_cast<uintptr_t>(chunks[i]->m_pucEnd))
            return static_cast<int>(i);
    return -1;
}

// Runs first without a test heap, so the global hooks must still be the dummies. A test that left
// its own hooks installed would make the two assertions stop here.
TEST(MenuMemory, DummyHooksGiveNothingAndInstalledHooksSeeEveryRequest) {
    ASSERT_EQ(sorvo::g_pfnSorvoAlloc, &sorvo::DummyMalloc);
    ASSERT_EQ(sorvo::g_pfnSorvoFree, &sorvo::DummyFree);
    EXPECT_EQ(sorvo::Malloc(16), nullptr);
    EXPECT_EQ(sorvo::Malloc(16, "tagged"), nullptr);
    sorvo::Free(nullptr);
    // A new-expression skips the constructor on null only if the operator new is declared
    // non-throwing. Otherwise the initialiser of iValue would write through a null pointer here.
    EXPECT_EQ(new RecurrentValue, nullptr) << "a pooled class without memory yields null";
    {
        // The inner scope ends the heap's life before the last check, which looks at the hooks
        // after its destructor has run.
        MenuTestHeap heap;
        void* p = sorvo::Malloc(24, "tag");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.SizeOf(p), 24u);
        sorvo::Free(p);
        sorvo::Free(nullptr);
        EXPECT_EQ(heap.Requests(), 1);
        EXPECT_EQ(heap.Frees(), 1);
        // Cut to 32 bits this size would be 0 and look like a harmless request. The request count
        // staying at 1 shows that it was refused before the hook was called.
        EXPECT_EQ(sorvo::Malloc(uint64_t{1} << 32), nullptr) << "beyond 32 bits never reaches the hook";
        EXPECT_EQ(heap.Requests(), 1);
    }
    EXPECT_EQ(sorvo::g_pfnSorvoAlloc, &sorvo::DummyMalloc) << "the test heap gives the hooks back";
}

TEST(MenuMemory, AContainerWithoutMemoryStopsTheProgramWithAMessage) {
    // The statement ends the process, so gtest runs it in a child and matches the exit code and
    // the error output. 100 ints of four bytes make 400 bytes, above the limit of 256, and that is
    // the number in the message.
    EXPECT_EXIT(
        {
            MenuTestHeap heap;
            heap.RefuseAbove(256);
            sorvo::Vector<int> values;
            values.reserve(100);
        },
        ::testing::ExitedWithCode(3), "Menu engine: out of memory \\(400 bytes\\)");
}

TEST(MenuMemory, ObjectSizesRoundUpToFourAndHoldALinkWord) {
    struct Row {
        size_t size;
        unsigned int expected;
    };
    // A free slot holds the link to the next free one, so nothing goes below 8 bytes: 1 and 4 both
    // give 8. Above that the size goes up to the next multiple of four, as 9 to 12 and 21 to 24,
    // and a multiple such as 20 stays.
    const Row rows[] = {{1, 8}, {4, 8}, {8, 8}, {9, 12}, {12, 12}, {13, 16}, {20, 20}, {21, 24}, {100, 100}};
    for (const Row& row : rows) {
        // The size is settled by the constructor, so the pool needs neither Initialize nor a heap
        // here.
        MemoryPoolImpl pool(row.size, 32, nullptr);
        EXPECT_EQ(pool.GetObjectSize(), row.expected) << "size " << row.size;
    }
    EXPECT_EQ(sorvo::MemoryPool<Payload>(32, nullptr).GetObjectSize(), 20u);
}

TEST(MenuMemory, ARecurrentPoolDrainsItsNewestChunkFirst) {
    MenuTestHeap heap;
    sorvo::MemoryPool<Payload> pool(32, "tag");
    pool.Initialize();
    std::vector<void*> objects;
    // Initialize makes no chunk by itself. The first request adds one of 32 slots, the
    // granularity, and the other 31 requests fit into it.
    for (int i = 0; i < 32; ++i) objects.push_back(pool.AllocateObject());
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(static_cast<char*>(objects[i]) - static_cast<char*>(objects[i - 1]), 20) << "lowest address first";
    objects.push_back(pool.AllocateObject());
    ASSERT_EQ(pool.GetChunkCount(), 2u) << "the 33rd live object adds a chunk";
    EXPECT_EQ(pool.GetNewestChunk()->m_uiObjectCount, 32u);
    EXPECT_EQ(ChunkIndexOf(pool, objects[32]), 1);
    // A slot freed in the first chunk is used again only once the second is full.
    pool.FreeObject(objects[5]);
    // Object 32 took one of the second chunk's 32 slots, which leaves 31. Were the oldest chunk
    // searched first, objects[5] would come back on the first pass instead of after the loop.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(ChunkIndexOf(pool, pool.AllocateObject()), 1) << i;
    EXPECT_EQ(pool.AllocateObject(), objects[5]);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.UnInitialize();
}

TEST(MenuMemory, TheLastObjectFreedIsTheFirstHandedOut) {
    MenuTestHeap heap;
    // A granularity of 32 makes a recurrent pool and 0 a census pool. Both must reuse slots in the
    // same last-in, first-out order.
    for (unsigned int granularity : {32u, 0u}) {
        sorvo::MemoryPool<Payload> pool(granularity, nullptr);
        pool.Initialize();
        ASSERT_TRUE(pool.AllocateChunk(8, nullptr));
        void* a = pool.AllocateObject();
        void* b = pool.AllocateObject();
        // This object keeps the used count above zero while a and b are both free. Without it the
        // census pool would release the chunk at the second FreeObject, and there would be no free
        // slots left to test.
        void* keep = pool.AllocateObject();
        pool.FreeObject(a);
        pool.FreeObject(b);
        EXPECT_EQ(pool.AllocateObject(), b) << "granularity " << granularity;
        EXPECT_EQ(pool.AllocateObject(), a) << "granularity " << granularity;
        pool.FreeObject(a);
        pool.FreeObject(b);
        pool.FreeObject(keep);
        // Freeing the last object has already released the census chunk, so this call matters for
        // the recurrent pool and must do no harm on a pool with no chunks.
        pool.FreeEmptyChunks();
        EXPECT_EQ(pool.GetChunkCount(), 0u);
        pool.UnInitialize();
    }
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(MenuMemory, ACensusChunkGoesWithItsLastObjectARecurrentOneWaitsForFreeEmptyChunks) {
    struct Row {
        unsigned int granularity;
        unsigned int chunksAfterLastFree;
    };
    // The two rows differ only in granularity: the census pool drops to 0 chunks with the last
    // free, while the recurrent pool keeps its 1 empty chunk for later requests.
    for (const Row& row : {Row{0, 0}, Row{32, 1}}) {
        MenuTestHeap heap;
        sorvo::MemoryPool<Payload> pool(row.granularity, nullptr);
        pool.Initialize();
        ASSERT_TRUE(pool.AllocateChunk(3, nullptr));
        void* objects[3] = {pool.AllocateObject(), pool.AllocateObject(), pool.AllocateObject()};
        // The slots are freed out of order, and after two of the three the chunk must still be
        // there for either kind. Only the used count reaching zero may release it, not the freeing
        // of a particular slot.
        pool.FreeObject(objects[1]);
        pool.FreeObject(objects[0]);
        EXPECT_EQ(pool.GetChunkCount(), 1u) << "granularity " << row.granularity;
        pool.FreeObject(objects[2]);
        EXPECT_EQ(pool.GetChunkCount(), row.chunksAfterLastFree) << "granularity " << row.granularity;
        EXPECT_EQ(heap.LiveBlocks(), 2u * row.chunksAfterLastFree) << "a chunk is its block and its record";
        pool.FreeEmptyChunks();
        EXPECT_EQ(pool.GetChunkCount(), 0u);
        EXPECT_EQ(heap.LiveBlocks(), 0u);
        pool.UnInitialize();
    }
}

TEST(MenuMemory, FreeEmptyChunksKeepsTheChunksInUseInOrder) {
    MenuTestHeap heap;
    sorvo::MemoryPool<Payload> pool(32, nullptr);
    pool.Initialize();
    std::vector<void*> held;
    for (int chunk = 0; chunk < 4; ++chunk) {
        ASSERT_TRUE(pool.AllocateChunk(2, nullptr));
        // Requests go to the newest chunk first, so this object lies in the chunk just added.
        // Chunks 1 and 3 keep theirs, while chunks 0 and 2 are left empty.
        void* p = pool.AllocateObject();
        if (chunk == 1 || chunk == 3)
            held.push_back(p);
        else
            pool.FreeObject(p);
    }
    // The call has to unlink the oldest chunk and one between two chunks in use. The survivors
    // move from positions 1 and 3 to 0 and 1, with the older one still first.
    pool.FreeEmptyChunks();
    ASSERT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_TRUE(pool.ContainsObject(held[0]));
    EXPECT_TRUE(pool.ContainsObject(held[1]));
    EXPECT_EQ(ChunkIndexOf(pool, held[0]), 0);
    EXPECT_EQ(ChunkIndexOf(pool, held[1]), 1);
    pool.FreeObject(held[0]);
    pool.FreeObject(held[1]);
    pool.FreeEmptyChunks();
    pool.UnInitialize();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// FreeObject silently skips null and foreign addresses, so memory that AllocateObject took from
// the heap has to go back through sorvo::Free instead.
TEST(MenuMemory, PointersOfNoChunkAreIgnored) {
    MenuTestHeap heap;
    sorvo::MemoryPool<Payload> pool(0, nullptr);
    pool.Initialize();
    ASSERT_TRUE(pool.AllocateChunk(2, nullptr));
    void* inside = pool.AllocateObject();
    Payload outside;
    pool.FreeObject(nullptr);
    pool.FreeObject(&outside);
    EXPECT_FALSE(pool.ContainsObject(&outside));
    EXPECT_FALSE(pool.ContainsObject(nullptr));
    EXPECT_TRUE(pool.ContainsObject(inside));
    // A foreign pointer that lowered this count would bring it to 0, and a census pool would then
    // release the chunk while an object is still in it.
    EXPECT_EQ(pool.GetNewestChunk()->m_uiUsedCount, 1u);
    pool.FreeObject(inside);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    pool.UnInitialize();
}

// The pooled classes' new and delete, with the pools as the engine leaves them between tests.
class PooledClasses : public ::testing::Test {
protected:
    // The two pools are static and outlive each test, so they are initialised anew every time. The
    // fixture's heap already exists by now, as members are built before SetUp runs.
    void SetUp() override {
        for (MemoryPoolImpl* pool : {static_cast<MemoryPoolImpl*>(&RecurrentValue::ms_pool),
                                     static_cast<MemoryPoolImpl*>(&CensusObject::ms_pool)})
            pool->Initialize();
    }
    // The empty chunks are given back before UnInitialize and while the heap's hooks are still
    // installed. The census pool is also disabled again, because a successful AllocateChunk
    // enables it and the next test expects to find it off.
    void TearDown() override {
        RecurrentValue::ms_pool.FreeEmptyChunks();
        RecurrentValue::ms_pool.UnInitialize();
        CensusObject::ms_pool.FreeEmptyChunks();
        CensusObject::ms_pool.UnInitialize();
        CensusObject::ms_pool.Enable(false);
        EXPECT_EQ(m_heap.BadFrees(), 0);
    }
    MenuTestHeap m_heap;
};

// A recurrent pool is enabled from the start and needs no AllocateChunk call: the first new adds a
// chunk of 32. After the delete the empty chunk stays, so GetNewestChunk can still be read.
TEST_F(PooledClasses, ARecurrentClassGrowsItsPoolByItself) {
    EXPECT_TRUE(RecurrentValue::ms_pool.IsEnabled());
    EXPECT_STREQ(RecurrentValue::ms_pool.GetRecurrentTag(), "SpecificType<ClassType> recurrent AllocateChunk");
    RecurrentValue* value = new RecurrentValue;
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(RecurrentValue::ms_pool.ContainsObject(value));
    EXPECT_EQ(RecurrentValue::ms_pool.GetNewestChunk()->m_uiObjectCount, 32u);
    delete value;
    EXPECT_EQ(RecurrentValue::ms_pool.GetNewestChunk()->m_uiUsedCount, 0u);
}

// A census pool starts disabled, and neither being initialised nor a refused count of 0 changes
// that. The class's delete must then tell by the address that the object belongs to no chunk and
// pass it to the heap.
TEST_F(PooledClasses, ADisabledCensusPoolSendsObjectsToTheHeap) {
    EXPECT_FALSE(CensusObject::ms_pool.IsEnabled());
    EXPECT_FALSE(CensusObject::ms_pool.AllocateChunk(0, nullptr));
    EXPECT_FALSE(CensusObject::ms_pool.IsEnabled()) << "a count of 0 leaves the pool disabled";
    CensusObject* object = new CensusObject;
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(CensusObject::ms_pool.ContainsObject(object));
    EXPECT_TRUE(m_heap.IsLive(object)) << "from sorvo::Malloc";
    const int frees = m_heap.Frees();
    delete object;
    EXPECT_EQ(m_heap.Frees(), frees + 1) << "back through sorvo::Free";
    EXPECT_FALSE(m_heap.IsLive(object));
}

TEST_F(PooledClasses, AnObjectDeletedAfterItsPoolWasDisabledReturnsToItsChunk) {
    ASSERT_TRUE(CensusObject::ms_pool.AllocateChunk(2, nullptr));
    EXPECT_TRUE(CensusObject::ms_pool.IsEnabled());
    CensusObject* first = new CensusObject;
    CensusObject* second = new CensusObject;
    // Disabling affects only new objects; the chunk and the two objects in it stay. Delete
    // therefore has to go by the address, not by the enabled flag, or first would be handed to the
    // heap as if it were a block of its own.
    CensusObject::ms_pool.Enable(false);
    CensusObject* later = new CensusObject;
    EXPECT_TRUE(CensusObject::ms_pool.ContainsObject(first));
    EXPECT_FALSE(CensusObject::ms_pool.ContainsObject(later));
    const int frees = m_heap.Frees();
    delete first;
    EXPECT_EQ(m_heap.Frees(), frees) << "to the chunk, not to the heap";
    EXPECT_EQ(CensusObject::ms_pool.GetNewestChunk()->m_uiUsedCount, 1u);
    delete later;
    // This is the chunk's last object, so the chunk's block and record go with it and no live
    // blocks remain.
    delete second;
    EXPECT_EQ(CensusObject::ms_pool.GetChunkCount(), 0u);
    EXPECT_EQ(m_heap.LiveBlocks(), 0u);
}

TEST_F(PooledClasses, ADerivedClassLargerThanThePoolsObjectsTakesHeapMemory) {
    ASSERT_TRUE(CensusObject::ms_pool.AllocateChunk(4, nullptr));
    // The inherited operator new receives the size of the derived class and compares it with the
    // slot size. Placed in a slot, acMore would run over the neighbouring objects, so the request
    // goes to the heap even though four slots are free.
    CensusObject* larger = new LargerCensusObject;
    ASSERT_NE(larger, nullptr);
    EXPECT_FALSE(CensusObject::ms_pool.ContainsObject(larger));
    EXPECT_EQ(m_heap.SizeOf(larger), sizeof(LargerCensusObject));
    delete larger;
    EXPECT_EQ(CensusObject::ms_pool.GetNewestChunk()->m_uiUsedCount, 0u);
}

// A package's census counts: whatever the count, every object handed out is backed by memory.
TEST_F(PooledClasses, CensusCountsNeverHandOutMemoryThatIsNotThere) {
    struct Row {
        const char* what;
        unsigned int census;
        int made;
        int fromChunk;
    };
    // With 64-bit pointers an object takes 32 bytes. A census of 0x10000000 then needs 0x200000000
    // bytes, whose low 32 bits are 0, while 0x01000000 needs 512 MiB, which fits in 32 bits but
    // exceeds the limit set below. For a census of 2 and five objects, two come from the chunk and
    // three from the heap.
    const Row rows[] = {
        {"exact", 3, 3, 3},
        {"fewer than the objects made", 2, 5, 2},
        {"zero", 0, 2, 0},
        {"no room for count x size in 32 bits", 0x10000000u, 2, 0},
        {"larger than the hook grants", 0x01000000u, 2, 0},
    };
    m_heap.RefuseAbove(1 << 20);
    for (const Row& row : rows) {
        // The result is ignored on purpose: in the last three rows no chunk is made, and
        // Enable(true) then leaves an enabled pool with nothing in it. Each new must still find
        // memory on the heap.
        CensusObject::ms_pool.AllocateChunk(row.census, nullptr);
        CensusObject::ms_pool.Enable(true);
        std::vector<CensusObject*> objects;
        int fromChunk = 0;
        for (int i = 0; i < row.made; ++i) {
            CensusObject* object = new CensusObject;
            ASSERT_NE(object, nullptr) << row.what;
            object->aiFields[5] = i;  // written whole: the sanitizer sees any object without memory
            fromChunk += CensusObject::ms_pool.ContainsObject(object);
            EXPECT_TRUE(CensusObject::ms_pool.ContainsObject(object) || m_heap.IsLive(object)) << row.what;
            objects.push_back(object);
        }
        EXPECT_EQ(fromChunk, row.fromChunk) << row.what;
        // Objects from the chunk and from the heap are deleted in one mixed run, and each must
        // find its own way back. Emptying the chunk releases it, so both counts below are zero.
        for (CensusObject* object : objects) delete object;
        EXPECT_EQ(CensusObject::ms_pool.GetChunkCount(), 0u) << row.what;
        EXPECT_EQ(m_heap.LiveBlocks(), 0u) << row.what;
        CensusObject::ms_pool.Enable(false);
    }
}

TEST(MenuMemory, ACensusPoolWithoutRoomInItsNewestChunkFallsBackToMalloc) {
    MenuTestHeap heap;
    sorvo::MemoryPool<Payload> pool(0, nullptr);
    pool.Initialize();
    void* beforeAnyChunk = pool.AllocateObject();
    ASSERT_NE(beforeAnyChunk, nullptr);
    EXPECT_EQ(heap.SizeOf(beforeAnyChunk), 20u);
    ASSERT_TRUE(pool.AllocateChunk(1, nullptr));
    // Two chunks of one slot each: the newest serves one request, and the next goes to Malloc
    // although the older slot is free. A recurrent pool differs here, as it does return to older
    // chunks.
    ASSERT_TRUE(pool.AllocateChunk(1, nullptr));
    void* fromNewest = pool.AllocateObject();
    void* pastTheCount = pool.AllocateObject();
    EXPECT_EQ(ChunkIndexOf(pool, fromNewest), 1);
    EXPECT_EQ(ChunkIndexOf(pool, pastTheCount), -1) << "the older chunk's room is not looked at";
    EXPECT_TRUE(heap.IsLive(pastTheCount));
    EXPECT_EQ(pool.GetNewestChunk()->m_pvFreeHead, nullptr);
    // Both blocks came from Malloc and lie in no chunk, so FreeObject would ignore them and they
    // would stay live.
    sorvo::Free(beforeAnyChunk);
    sorvo::Free(pastTheCount);
    pool.FreeObject(fromNewest);
    pool.FreeEmptyChunks();
    pool.UnInitialize();
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST(MenuMemory, AChunkThatCannotBeMadeIsNotAddedAndThePoolStaysAsItWas) {
    struct Row {
        const char* what;
        unsigned int count;
        int refuseFrom;  // requests counted from the chunk's own
        unsigned int refuseAbove;
        bool initialized;
    };
    // At 20 bytes an object, 0x40000000 of them need 0x500000000 bytes, whose low 32 bits are 0,
    // so an unchecked product would ask for an empty block. A chunk makes two requests, first its
    // block and then its record, which is why refuseFrom is 1 or 2; 0 leaves that limit unset.
    const Row rows[] = {
        {"count x size beyond 32 bits", 0x40000000u, 0, 0, true},
        {"block refused", 100, 1, 0, true},
        {"record refused", 100, 2, 0, true},
        {"block larger than the hook grants", 100000, 0, 1000, true},
        {"before Initialize", 4, 0, 0, false},
    };
    for (const Row& row : rows) {
        for (bool enabled : {false, true}) {
            MenuTestHeap heap;
            sorvo::MemoryPool<Payload> pool(0, nullptr);
            if (row.initialized) {
                pool.Initialize();
                ASSERT_TRUE(pool.AllocateChunk(2, nullptr));
            }
            // The successful AllocateChunk above has enabled the pool, so the flag is set
            // afterwards. Both values are tried because a failed call must neither switch the pool
            // on nor off.
            pool.Enable(enabled);
            const void* newest = pool.GetNewestChunk();
            const size_t live = heap.LiveBlocks();
            // Counting from the requests already made leaves the first chunk's two out of the
            // reckoning: 1 hits the new chunk's block, and 2 lets the block through and hits its
            // record.
            if (row.refuseFrom) heap.RefuseFrom(heap.Requests() + row.refuseFrom);
            heap.RefuseAbove(row.refuseAbove);
            EXPECT_FALSE(pool.AllocateChunk(row.count, nullptr)) << row.what;
            EXPECT_EQ(pool.GetNewestChunk(), newest) << row.what;
            EXPECT_EQ(pool.GetChunkCount(), row.initialized ? 1u : 0u) << row.what;
            EXPECT_EQ(pool.IsEnabled(), enabled) << row.what;
            EXPECT_EQ(heap.LiveBlocks(), live) << row.what << ": a block granted before the refusal is given back";
            EXPECT_EQ(heap.BadFrees(), 0) << row.what;
            pool.UnInitialize();
        }
    }
}

TEST(MenuMemory, ARecurrentPoolThatCannotGrowHandsOutHeapMemoryOrNothing) {
    MenuTestHeap heap;
    sorvo::MemoryPool<Payload> pool(32, nullptr);
    pool.Initialize();
    heap.RefuseAbove(100);  // a chunk of 32 objects is refused, one object is not
    // A chunk of 32 objects needs 640 bytes and is refused, while the single object of 20 bytes
    // stays under the limit. The pool falls back to the heap and remains without a chunk.
    void* object = pool.AllocateObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_TRUE(heap.IsLive(object));
    // From the next request on everything is refused, so both the chunk and the single object fail
    // and null is the only answer left.
    heap.RefuseFrom(heap.Requests() + 1);
    EXPECT_EQ(pool.AllocateObject(), nullptr);
    sorvo::Free(object);
    pool.UnInitialize();
}

TEST(MenuMemory, TheManagerInitialisesInListOrderAndFreesOnlyEmptyChunksAtTheEnd) {
    MenuTestHeap heap;
    sorvo::MemoryPoolList list;
    sorvo::MemoryPool<Payload> recurrent(32, "recurrent");
    sorvo::MemoryPool<Payload> busy(32, "busy");
    sorvo::MemoryPool<Payload> census(0, nullptr);
    list.Add(&recurrent);
    list.Add(&busy);
    list.Add(&census);
    list.Add(&recurrent);  // already in the list: stays where it is
    ASSERT_EQ(list.GetFirst(), &recurrent);
    EXPECT_EQ(recurrent.GetNext(), &busy);
    EXPECT_EQ(busy.GetNext(), &census);
    EXPECT_EQ(census.GetNext(), nullptr);

    // Initialising through the list also gives each recurrent pool its first chunk, which a pool's
    // own Initialize does not do.
    list.Initialize();
    EXPECT_EQ(recurrent.GetChunkCount(), 1u);
    EXPECT_EQ(recurrent.GetNewestChunk()->m_uiObjectCount, 32u);
    EXPECT_EQ(census.GetChunkCount(), 0u) << "census pools wait for a package";
    EXPECT_FALSE(census.IsEnabled());
    void* held = busy.AllocateObject();
    ASSERT_TRUE(census.AllocateChunk(5, nullptr));
    void* censusHeld = census.AllocateObject();

    const int frees = heap.Frees();
    // The address is taken now because the pool forgets its chunks in UnInitialize and could not
    // be asked for it afterwards.
    const void* busyBlock = busy.GetNewestChunk()->m_pucBegin;
    // Only the chunk of the first pool is empty, which accounts for the two frees. The other two
    // pools lose sight of their chunks, but the memory stays valid for the objects still held in
    // it.
    list.UnInitialize();
    EXPECT_EQ(heap.Frees(), frees + 2) << "the empty chunk's block and record only";
    EXPECT_TRUE(heap.IsLive(busyBlock)) << "a chunk in use is dropped, not freed";
    EXPECT_TRUE(heap.IsLive(held));
    EXPECT_TRUE(heap.IsLive(censusHeld));
    for (MemoryPoolImpl* pool : {&recurrent, &busy, &census}) {
        EXPECT_FALSE(pool->IsInitialized());
        EXPECT_EQ(pool->GetChunkCount(), 0u);
    }
    EXPECT_EQ(heap.BadFrees(), 0);
}

// No object is made between the calls, so every chunk the engine's pools took at Initialize is
// empty and must be back on the heap at the end.
TEST(MenuMemory, TheEnginesPoolManagerHoldsTheEnginesPools) {
    MenuTestHeap heap;
    sorvo::MemoryPoolManager::Initialize();
    sorvo::MemoryPoolManager::FreeEmptyPoolChunks();
    sorvo::MemoryPoolManager::UnInitialize();
    for (MemoryPoolImpl* pool = sorvo::MemoryPoolManager::GetList().GetFirst(); pool; pool = pool->GetNext())
        EXPECT_FALSE(pool->IsInitialized());
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

}  // namespace
