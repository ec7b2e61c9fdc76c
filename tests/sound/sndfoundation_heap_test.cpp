// The engine heap: the C runtime's, outside the game's memory blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/memblock.h"
#include "sdk/os/alloc_scope.h"
#include "sound/engine/data/sndmem.h"
#include "tests/support/game_disc.h"

namespace {

using namespace ZorvExt::Memory;

TEST(SndHeap, EngineMemoryLivesOutsideTheGameBlocksEvenOnTheGameThread) {
    TestUseGameMemory();
    OSHostSetGameThread(true);
    void* p = Alloc(64, 8, "_NO_TAG_", "sndmem.h", 1);
    // Switched back before the first assertion, so a failure cannot leave this thread marked as
    // the game's for later tests.
    OSHostSetGameThread(false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemGetPointerBlock(p), -1) << "a phase ending its blocks keeps the engine's objects";
    ZorvExt_Memory_SetMemBlock(19);
    EXPECT_EQ(ZorvExt_Memory_GetMemBlock(), 19u);
    Free(p);
    Free(nullptr);
    Uninit();
}

TEST(SndHeap, ReallocationKeepsTheBytesAndAFailedOneKeepsTheBlock) {
    char* p = static_cast<char*>(Alloc(4));
    ASSERT_NE(p, nullptr);
    MemSet(p, 'a', 4);
    p = static_cast<char*>(Realloc(p, 4096));
    ASSERT_NE(p, nullptr);
    // Three bytes take the terminator along, so the check below reads the four kept bytes and the
    // new ones as one string.
    MemCopy(p + 4, "bc", 3);
    EXPECT_STREQ(p, "aaaabc");
    HostFailAllocationsAfter(1);
    void* q = Alloc(8);
    EXPECT_NE(q, nullptr) << "the one allocation still allowed";
    // A failed reallocation returns null and leaves the old block with the caller. Assigning the
    // result straight to p would lose it, so p is kept, compared and freed below.
    EXPECT_EQ(Realloc(p, 1 << 20), nullptr);
    EXPECT_EQ(Alloc(8), nullptr);
    // -1 lifts the limit, which would otherwise go on failing allocations after this test.
    HostFailAllocationsAfter(-1);
    EXPECT_STREQ(p, "aaaabc");
    Free(p);
    Free(q);
    EXPECT_EQ(Max<unsigned long>(3, 9), 9ul);
    EXPECT_EQ(AlignOf<double>(), 4u);
}

}  // namespace
