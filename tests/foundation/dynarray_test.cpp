/*
 * Exercises the growing array on top of real memory blocks: where its storage comes from, when it
 * grows, and what happens at the limits. The fixture sets up the blocks and makes the phase block
 * current, because an array takes its storage from whichever block is current. Debug text goes to
 * s_trace and, where a test asks for it, error text to s_errors, so the tests can check reports as
 * well as results. Several tests switch the current block or move to the next application context
 * to see how an existing array reacts.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/dynarray.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "tests/support/misuse_reports.h"

namespace {

static_assert(MEM_BitwiseMovable<int*>::value && MEM_BitwiseMovable<MEM_DynamicArray<int>>::value,
              "plain data and arrays move bitwise");
// A string may hold a pointer into itself, which a bytewise move would leave pointing at the old
// place.
static_assert(!MEM_BitwiseMovable<std::string>::value, "a string does not");

constexpr int kPhaseBlock = 6;
constexpr int kTinyBlock = 7;

std::string s_trace;
void RecordingSink(const char* szText) { s_trace += szText; }
bool Traced(const char* szText) { return s_trace.find(szText) != std::string::npos; }

std::string s_errors;
// Returning from the callback lets the array carry on after an allocation error; the default
// callback ends the program instead.
void KeepGoing(char* szMessage) { s_errors += szMessage; }

struct TPoint {
    int x, y;
};

// Real memory blocks: 1 (persistent), 2 (scratch) and a phase block, the phase block current.
class DynamicArray : public ::testing::Test {
protected:
    void SetUp() override {
        // The heaps come first because the blocks are carved from them, and a block must exist
        // before it can be made current.
        MemBlockHostUseHeaps(0x1000000, 0x1000000);
        ASSERT_NE(MemBlockInit(1, 0x40000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
        ASSERT_NE(MemBlockInit(2, 0x40000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
        ASSERT_NE(MemBlockInit(kPhaseBlock, 0x40000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
        MemBlockSet(kPhaseBlock);
        s_trace.clear();
        s_errors.clear();
        ERR_SetDebugSink(RecordingSink);
    }
    void TearDown() override {
        ERR_SetDebugSink(nullptr);
        gErrorCallback = DefaultErrorCallback;
        MemBlockHostReset();
    }
};

// An array built without a capacity has no storage until the first iAdd, which makes room for 10;
// the eleventh element raises that to 20.
TEST_F(DynamicArray, GrowsByTenInPlaceOnTopOfAStackBlock) {
    MEM_DynamicArray<TPoint> a;
    EXPECT_EQ(a.iGetCapacity(), 0);
    EXPECT_EQ(a.poData(), nullptr);
    // Growth must leave the scratch block as it found it, so its free space is noted here and
    // compared after the array has grown.
    const unsigned int scratchFree = MemBlockFree(2);

    EXPECT_EQ(a.iAdd({0, 0}), 0);
    EXPECT_EQ(a.iGetCapacity(), 10);
    TPoint* storage = a.poData();
    EXPECT_EQ(MemGetPointerBlock(storage), kPhaseBlock);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(a.iAdd({i, -i}), i);
    EXPECT_EQ(a.iGetCapacity(), 10);

    EXPECT_EQ(a.iAdd({10, -10}), 10);
    EXPECT_EQ(a.iGetCapacity(), 20);
    // The old storage went back before the larger one was taken: same place, same block.
    EXPECT_EQ(a.poData(), storage);
    EXPECT_EQ(MemBlockFree(2), scratchFree);
    ASSERT_EQ(a.iGetNbElem(), 11);
    for (int i = 0; i < 11; ++i) {
        ASSERT_NE(a.poGetAt(i), nullptr);
        EXPECT_EQ(a.poGetAt(i)->x, i);
        EXPECT_EQ(a.poGetAt(i)->y, -i);
    }
    EXPECT_EQ(s_trace, "");
}

TEST_F(DynamicArray, CapacityAndStepFromTheConstructor) {
    MEM_DynamicArray<int> a(4, 3);
    EXPECT_EQ(a.iGetCapacity(), 4);
    EXPECT_EQ(a.iGetBlock(), kPhaseBlock);
    EXPECT_EQ(a.iGetContext(), static_cast<int>(ApplicationContextGet()));
    int capacities[12];
    for (int i = 0; i < 12; ++i) {
        a.iAdd(i);
        capacities[i] = a.iGetCapacity();
    }
    // The array starts at 4 and grows by 3 when full: the fifth element brings 7, the eighth 10
    // and the eleventh 13.
    const int expected[12] = {4, 4, 4, 4, 7, 7, 7, 10, 10, 10, 13, 13};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(capacities[i], expected[i]) << i;

    // A step below 1 is reported and the default step used.
    MEM_DynamicArray<int> b(0, 0);
    EXPECT_TRUE(Traced("Bad block size for dynamic array"));
    b.iAdd(1);
    EXPECT_EQ(b.iGetCapacity(), 10);

    // The storage exists once.
    s_trace.clear();
    // The second Init is refused as a whole: the capacity stays 13, not 50, and the 12 elements
    // remain.
    a.Init(50, 5);
    EXPECT_TRUE(Traced("Dynamic array initialization is only allowed once"));
    EXPECT_EQ(a.iGetCapacity(), 13);
    EXPECT_EQ(a.iGetNbElem(), 12);
}

TEST_F(DynamicArray, AccessOutsideTheElementsGivesNothing) {
    MEM_DynamicArray<int> a;
    EXPECT_EQ(a.poGetAt(0), nullptr);
    a.iAdd(5);
    a.iAdd(6);
    // The limit is the element count, not the capacity: with two elements in room for ten, index 2
    // has storage behind it and is still refused.
    for (int index : {-1, 2, 10, -100000}) {
        s_trace.clear();
        EXPECT_EQ(a.poGetAt(index), nullptr) << index;
        EXPECT_TRUE(Traced("CHECK: Invalid dynamic array index")) << index;
    }
    ASSERT_NE(a.poGetAt(1), nullptr);
    EXPECT_EQ(*a.poGetAt(1), 6);

    // Emptying keeps the storage; the old elements are out of reach.
    int* storage = a.poData();
    a.DeleteAll();
    EXPECT_EQ(a.poGetAt(0), nullptr);
    EXPECT_EQ(a.iAdd(9), 0);
    EXPECT_EQ(a.poData(), storage);
}

// An array in block 0 or 1 stays valid when the application context moves on, while one in another
// block is reported the first time it is checked in the new context.
TEST_F(DynamicArray, ArraysOfBlocksZeroAndOneOutliveTheirContext) {
    AllowMisuseReports allowed;
    const struct {
        int block;
        bool reported;
    } cases[] = {{0, false}, {1, false}, {kPhaseBlock, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        MemBlockSet(c.block);
        MEM_DynamicArray<int> a;
        a.iAdd(7);
        // Switching the current block afterwards doesn't affect the array, which remembers the
        // block it was made in.
        MemBlockSet(kPhaseBlock);
        EXPECT_EQ(a.iGetBlock(), c.block);
        EXPECT_TRUE(a.bContextValid());

        ApplicationContextNext();
        s_trace.clear();
        EXPECT_EQ(a.bContextValid(), !c.reported);
        // The rule only reports: the element is still there.
        ASSERT_NE(a.poGetAt(0), nullptr);
        EXPECT_EQ(*a.poGetAt(0), 7);
        EXPECT_EQ(Traced("Dynamic array allocated in a different application context detected"), c.reported);
        a.Reset();
    }
    // An array without storage is never reported.
    MEM_DynamicArray<int> empty;
    ApplicationContextNext();
    EXPECT_TRUE(empty.bContextValid());
}

// The destructor gives nothing back, so the free space returns only when the block is reset. The
// saved pointer is used just to ask which block it lies in.
TEST_F(DynamicArray, DestroyingLeavesTheStorageInItsBlock) {
    const unsigned int freeBefore = MemBlockFree(kPhaseBlock);
    void* storage = nullptr;
    {
        MEM_DynamicArray<double> a(32);
        storage = a.poData();
    }
    EXPECT_LT(MemBlockFree(kPhaseBlock), freeBefore);
    EXPECT_EQ(MemGetPointerBlock(storage), kPhaseBlock);
    MemBlockReset(kPhaseBlock);
    EXPECT_EQ(MemBlockFree(kPhaseBlock), freeBefore);
}

TEST_F(DynamicArray, GrowingInAnotherBlockMovesTheElementsThere) {
    MEM_DynamicArray<int> a(2, 2);
    a.iAdd(1);
    a.iAdd(2);
    // Both slots are taken, so the next iAdd must grow. It takes the storage from the block that
    // is current now, reports that, and leaves the current block as it was.
    MemBlockSet(1);
    EXPECT_EQ(a.iAdd(3), 2);
    EXPECT_TRUE(Traced("Dynamic array growing in a different memory block than it was created"));
    EXPECT_EQ(MemGetPointerBlock(a.poData()), 1);
    EXPECT_EQ(MemBlockGet(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(*a.poGetAt(i), i + 1);
}

// The argument refers to an element inside the storage that growth gives up. Its value has to be
// saved before that happens, or the new element could be read from memory already reused; {3, 4}
// must arrive intact.
TEST_F(DynamicArray, AddingOneOfItsOwnElementsWhileGrowing) {
    MEM_DynamicArray<TPoint> a(3, 1);
    a.iAdd({1, 2});
    a.iAdd({3, 4});
    a.iAdd({5, 6});
    // Spend the block so the storage cannot stay in place.
    ASSERT_NE(pAllocation(64, "test", 1), nullptr);
    EXPECT_EQ(a.iAdd(*a.poGetAt(1)), 3);
    EXPECT_EQ(a.poGetAt(3)->x, 3);
    EXPECT_EQ(a.poGetAt(3)->y, 4);
}

// The eleventh outer element makes the outer array grow while it holds ten inner arrays, so their
// storage pointers and counts must survive the move. The last element of inner array 11 is 11 *
// 100 + 11 = 1111, which is 11 * 101.
TEST_F(DynamicArray, NestedArrays) {
    MEM_DynamicArray<MEM_DynamicArray<int>> lods;
    for (int lod = 0; lod < 12; ++lod) {
        ASSERT_EQ(lods.iAdd(MEM_DynamicArray<int>()), lod);
        for (int i = 0; i <= lod; ++i) lods.poGetAt(lod)->iAdd(lod * 100 + i);
    }
    for (int lod = 0; lod < 12; ++lod) {
        ASSERT_EQ(lods.poGetAt(lod)->iGetNbElem(), lod + 1);
        EXPECT_EQ(*lods.poGetAt(lod)->poGetAt(lod), lod * 101);
    }
}

TEST_F(DynamicArray, NoStorageMeansNoElement) {
    // Errors that come back (never with the default callback) leave the array empty and usable.
    gErrorCallback = KeepGoing;
    // The first growth needs ten points of 8 bytes each, 80 in all, which a 64-byte block can't
    // supply.
    ASSERT_NE(MemBlockInit(kTinyBlock, 64, nullptr, MEM_POLICY_LIFO, nullptr), 0);
    MemBlockSet(kTinyBlock);
    MEM_DynamicArray<TPoint> a;
    EXPECT_EQ(a.iAdd({1, 1}), -1);
    EXPECT_EQ(a.iGetNbElem(), 0);
    EXPECT_EQ(a.poGetAt(0), nullptr);
    EXPECT_TRUE(Traced("Unable to create dynamic array"));
    EXPECT_NE(s_errors.find("Out of memory"), std::string::npos) << s_errors;

    // The failed attempt must not tie the array to the tiny block: with a larger one current, the
    // same array gets storage and starts at index 0.
    MemBlockSet(kPhaseBlock);
    EXPECT_EQ(a.iAdd({2, 2}), 0);
    EXPECT_EQ(a.poGetAt(0)->x, 2);
}

}  // namespace
