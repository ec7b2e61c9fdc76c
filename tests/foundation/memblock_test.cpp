/*
 * Exercises a block memory system from the bottom up: carving 4096-byte-rounded pieces out of two
 * super blocks, a table of slots with a current index, and the stack, list and watched policies
 * that serve requests inside a slot. Table tests go through the slot functions, where a release
 * finds its owner by address, while policy tests drive a block directly over a private buffer. The
 * fixture diverts debug text and errors into two globals, and the Take functions empty them, so an
 * expectation covers only what was written since the previous Take. Reported errors return here
 * instead of ending the program, so a test can check the result of a refused call and what it left
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/main.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/memblock_lifo.h"
#include "foundation/memblock_list.h"
#include "foundation/memblock_mw.h"
#include "platform/rvl_mem.h"
#include "sdk/mem/mem.h"
#include "sdk/memwatch/memwatch.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tests/support/misuse_reports.h"

namespace {

// With both super blocks empty, the smaller first one is the tighter fit, so an unforced request
// that fits both is carved from super block 0.
constexpr unsigned int kMem1 = 4u << 20;
constexpr unsigned int kMem2 = 8u << 20;

std::string g_text;                  // debug text written since the last Take
std::vector<std::string> g_errors;   // error messages, without their location

void CaptureText(const char* szText) { g_text += szText; }
// Cuts the message at the last "(file: " so that expectations do not depend on source positions. A
// line break before that marker stays, which is why some expected messages end in one. Without a
// marker, rfind gives npos and substr keeps the whole message.
void CaptureError(char* szMessage) {
    std::string s = szMessage;
    g_errors.push_back(s.substr(0, s.rfind("(file: ")));
}

// Swapping with a fresh string hands the text out and leaves the global empty in one step, so a
// second call straight after returns an empty string.
std::string TakeText() {
    std::string s;
    s.swap(g_text);
    return s;
}
std::vector<std::string> TakeErrors() {
    std::vector<std::string> v;
    v.swap(g_errors);
    return v;
}
using Errors = std::vector<std::string>;

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
unsigned char* Bytes(void* p) { return static_cast<unsigned char*>(p); }

// Reads block memory whatever its poisoning.
MEM_NO_ASAN bool AllBytesAre(const void* p, size_t n, unsigned char value) {
    // The volatile view makes the loop load each byte from memory, so the compiler cannot answer
    // from what it knows of an earlier memset. A length of 0 gives true.
    const volatile unsigned char* b = static_cast<const volatile unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != value) return false;
    return true;
}

// The block system over two small heaps, with debug text and errors captured (errors return).
class MemBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        // The heaps are chosen before anything touches the block system, because its first use
        // builds the super blocks from them.
        MemBlockHostUseHeaps(kMem1, kMem2);
        g_text.clear();
        g_errors.clear();
        ERR_SetDebugSink(CaptureText);
        // With this callback a reported error returns into the code under test, which must then
        // give null or 0 by itself. The default callback ends the process, as the death test for
        // running out of memory expects.
        gErrorCallback = CaptureError;
    }
    void TearDown() override {
        // The blocks go while the capturing callback is still installed, so an error reported
        // during the reset cannot end the test program.
        MemBlockHostReset();
        ERR_SetDebugSink(nullptr);
        gErrorCallback = DefaultErrorCallback;
        OSHostSetGameThread(false);
        // Tests that route operator new and delete into the blocks leave these callbacks set. They
        // are process-wide, so they are cleared here before the next test runs.
        RVL_Mem::s_pvNewCallback = RVL_Mem::s_pvDeleteCallback = nullptr;
    }
    static MEM_Block_LIFO* Lifo(int slot) { return static_cast<MEM_Block_LIFO*>(gpoMB[slot]); }
    // The cast is unchecked, so the slot must hold a block made with one of the list policies.
    static MEM_Block_LIST* List(int slot) { return static_cast<MEM_Block_LIST*>(gpoMB[slot]); }
};

// A policy object over a buffer of its own.
template <class Policy>
struct Standalone {
    // aligned_alloc wants a size that is a multiple of the alignment, so the allocation is rounded
    // up while Init still gets the exact size: 176 allocates 4096 bytes but makes a block of 176.
    // The page-aligned start makes offsets from the buffer predictable, such as 32 for the first
    // stack allocation.
    explicit Standalone(unsigned int size, const char* name = "T")
        : buffer(static_cast<unsigned char*>(std::aligned_alloc(4096, (size + 4095) / 4096 * 4096))) {
        block.Init(buffer, size, name);
    }
    // The buffer belongs to this object and the policy only borrows it, so End runs while the
    // memory still exists and the free comes last.
    ~Standalone() {
        block.End();
        std::free(buffer);
    }
    unsigned char* buffer;
    Policy block;
};

// ---- Super blocks --------------------------------------------------------------------------------

using MemSuperBlocks = MemBlocks;

TEST_F(MemSuperBlocks, CapacityIsTheHeapLess64KbAndTheAlignmentSlack) {
    MEMSys_Init();
    // For heaps of 4 MB and 8 MB the text says 4032 and 8128 KBytes, the configured sizes less 64
    // KB. The alignment slack is not part of these figures; it shows up only in the capacities
    // compared below.
    EXPECT_EQ(TakeText(), "MEM1 Free allocation space " + std::to_string((kMem1 - 0x10000) / 1024) +
                              " KBytes\nMEM2 Free allocation space " + std::to_string((kMem2 - 0x10000) / 1024) +
                              " KBytes\n");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        MEMHeapHandle heap = MemBlockHostHeap(k);
        const uintptr_t heapSize = Addr(MEMGetHeapEndAddress(heap)) - Addr(MEMGetHeapStartAddress(heap));
        // The base is what the heap handed out and the start is the next 4096 boundary above it.
        // The bytes between them are lost, so they must come off the capacity, or the last carving
        // could run past the end of the heap's allocation.
        const uintptr_t base = Addr(MEMSys_gapucSuperBlockBase[k]);
        const uintptr_t start = Addr(MEMSys_gapucSuperBlock[k]);
        EXPECT_EQ(start % 4096, 0u);
        ASSERT_GT(start, base) << "the heap handed out an aligned start; the slack goes untested";
        EXPECT_EQ(static_cast<uintptr_t>(MEMSys_aiMAXMEM[k]), heapSize - 0x10000 - (start - base));
        // Every carving stays inside what the heap handed out.
        EXPECT_LE(start + MEMSys_aiMAXMEM[k], base + MEMGetSizeForMBlockExpHeap(MEMSys_gapucSuperBlockBase[k]));
    }
}

TEST_F(MemSuperBlocks, AnExactlyFilledSuperBlockIsRefused) {
    MEMSys_Init();
    MEMSys_ForceSuperBlock(0);
    MEMSys_aiMAXMEM[0] = 0x100000;
    TakeText();
    // The room left must stay above 0.
    EXPECT_EQ(MEMSys_pAllocBlock(0x100000), nullptr);
    // Requests are rounded up to 4096 before the fit is tested. 0x100000 - 4095 becomes 0x100000
    // and leaves exactly 0, which is refused as "0 bytes more", while 0x100001 becomes 0x101000
    // and lacks 4096. One page less than the capacity is the largest request that passes, and it
    // leaves 4 Kb.
    EXPECT_EQ(MEMSys_pAllocBlock(0x100000 - 4095), nullptr);
    EXPECT_EQ(MEMSys_pAllocBlock(0x100001), nullptr);
    const std::string needs = "MEMSys: Unable to fit blocksize into superblocks. Needs ";
    EXPECT_EQ(TakeErrors(), (Errors{needs + "0 bytes more.\n", needs + "0 bytes more.\n", needs + "4096 bytes more.\n"}));
    void* p = MEMSys_pAllocBlock(0x100000 - 4096);
    EXPECT_EQ(Bytes(p), MEMSys_gapucSuperBlock[0]);
    EXPECT_EQ(TakeText(), "SuperBlock 0 free space 4 Kb.\n");
    // One byte is rounded to 4096 and would use up the last page exactly, so that page can never
    // be handed out.
    EXPECT_EQ(MEMSys_pAllocBlock(1), nullptr);
    EXPECT_EQ(TakeErrors(), Errors{needs + "0 bytes more.\n"});
}

TEST_F(MemSuperBlocks, TheTighterFitIsChosenMem1OnATieAndAForcedOneWhenItFits) {
    // A force of -1 leaves the choice open, and an expected value of -1 means the request is
    // refused. In the last case 5 MB would fit the 8 MB super block, but forcing is strict and
    // does not fall back to it.
    const struct {
        unsigned int mem1, mem2;
        int force;
        int size;
        int expected;
    } cases[] = {
        {kMem1, kMem2, -1, 4096, 0},             // MEM1 has less room left
        {kMem1, kMem2, -1, 5 << 20, 1},          // only MEM2 fits
        {kMem2, kMem1, -1, 4096, 1},             // now MEM2 is the tighter
        {kMem1, kMem1, -1, 4096, 0},             // a tie goes to MEM1
        {kMem1, kMem2, 1, 4096, 1},              // forced
        {kMem1, kMem2, 2, 4096, 0},              // a non-existent super block changes nothing
        {kMem1, kMem2, 0, 5 << 20, -1},          // forced, and it does not fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mem1 << " " << c.mem2 << " force " << c.force << " size " << c.size);
        MemBlockHostUseHeaps(c.mem1, c.mem2);
        // Initialising again starts the carving over: the block count is 1 after the single
        // request of every case that succeeds. The force is set afterwards, for each case anew.
        MEMSys_Init();
        MEMSys_ForceSuperBlock(c.force);
        void* p = MEMSys_pAllocBlock(c.size);
        if (c.expected < 0) {
            EXPECT_EQ(p, nullptr);
            // This takes the one expected error out, so the check after the branches can demand an
            // empty list for refused and served cases alike.
            EXPECT_EQ(TakeErrors().size(), 1u);
        } else {
            EXPECT_EQ(Bytes(p), MEMSys_gapucSuperBlock[c.expected]);
            EXPECT_EQ(MEMSys_gauiLastBlock[c.expected], 1u);
        }
        EXPECT_TRUE(TakeErrors().empty());
    }
}

TEST_F(MemSuperBlocks, The33rdCarvingOfOneSuperBlockIsRefused) {
    MEMSys_Init();
    MEMSys_ForceSuperBlock(1);
    // Each request of 100 bytes uses a whole page, so 32 of them take 131072 bytes of a super
    // block of nearly 8 MB. The next refusal therefore comes from the limit on records, not from
    // lack of room.
    for (int i = 0; i < MEMSYS_MAX_BLOCKS; ++i) ASSERT_NE(MEMSys_pAllocBlock(100), nullptr) << i;
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[1], 32u * 4096);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(MEMSys_pAllocBlock(100), nullptr);
    EXPECT_EQ(TakeErrors(), Errors{"MEMSys: Maximum number of blocks allocated\n"});
    // The other super block still carves.
    MEMSys_ForceSuperBlock(0);
    EXPECT_NE(MEMSys_pAllocBlock(100), nullptr);
}

TEST_F(MemSuperBlocks, AHoleBelowALiveBlockIsReusedOnlyWhenEverythingAboveIsGone) {
    MEMSys_Init();
    MEMSys_ForceSuperBlock(0);
    void* a = MEMSys_pAllocBlock(8000);  // rounded to 8192
    void* b = MEMSys_pAllocBlock(4096);
    EXPECT_EQ(Bytes(b) - Bytes(a), 8192);
    // The first block leaves a hole of 8192 bytes under a live one, so the carving pointer stays
    // at 8192 + 4096 = 12288 and both records remain. Releasing the upper block then drops the
    // pointer past both at once, back to 0.
    MEMSys_FreeBlock(a);
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[0], 12288u);
    EXPECT_EQ(MEMSys_gauiLastBlock[0], 2u);
    MEMSys_FreeBlock(Bytes(b) + 1);  // held by no record: ignored
    EXPECT_EQ(MEMSys_gauiLastBlock[0], 2u);
    MEMSys_FreeBlock(b);
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[0], 0u);
    EXPECT_EQ(MEMSys_gauiLastBlock[0], 0u);
    EXPECT_EQ(MEMSys_pAllocBlock(4096), a);
}

// ---- The block table ----------------------------------------------------------------------------

using MemBlockTable = MemBlocks;

TEST_F(MemBlockTable, FirstUseCreatesTheCurrentConstructorsBlock) {
    EXPECT_EQ(MemBlockGet(), -1);
    // The first allocation sets the system up by itself: the current index goes from -1 to 0 and
    // slot 0 gets its 131072 bytes. Sizes of 0 or below give null and count as no error.
    void* p = pAllocation(16, "t.cpp", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemBlockGet(), 0);
    EXPECT_EQ(MemGetPointerBlock(p), 0);
    EXPECT_EQ(gpoMB[0]->uiSize(), 0x20000u);
    EXPECT_EQ(Addr(p) % 32, 0u);
    EXPECT_EQ(pAllocation(0, "t.cpp", 2), nullptr);
    EXPECT_EQ(pAllocation(-5, "t.cpp", 3), nullptr);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(MemBlockTable, ReportsNameEveryBlockInUse) {
    // Initialising any slot also brings up slot 0, which is why it appears in the reports. Slots 2
    // and 4 get no name here and are printed under built-in ones, while slot 5 shows the name it
    // was given.
    ASSERT_EQ(MemBlockInit(2, 4096, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    ASSERT_EQ(MemBlockInit(4, 8192, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    ASSERT_EQ(MemBlockInit(5, 4096, "LOADSCR_MEMORY_BLOCK", MEM_POLICY_LIFO, nullptr), 1);
    MemBlockSet(5);
    // A stack allocation has a 4-byte link word below it and starts on a 32-byte boundary, so the
    // first one begins at 32 and ends at 132. Of 4096 bytes that leaves the 3964 reported as free.
    pAllocation(100, "t.cpp", 1);  // 32 to 132
    TakeText();
    MemPrintUsed(-1);
    EXPECT_EQ(TakeText(),
              "USED MEMORY IN MEMSYS_CONSTRUCTORS_BLOCK: (00000) OF (131072)\n"
              "USED MEMORY IN MEMSYS_REALLOC_BLOCK: (00000) OF (04096)\n"
              "USED MEMORY IN MEMSYS_VOLATILE_BLOCK1: (00000) OF (08192)\n"
              "USED MEMORY IN LOADSCR_MEMORY_BLOCK: (00132) OF (04096)\n"
              "\nMAX USED MEMORY: (00132) OF (147456)\n\n");
    MemPrintFree(5);
    EXPECT_EQ(TakeText(), "\nFREE MEMORY IN LOADSCR_MEMORY_BLOCK: (03964) OF (04096)\n");
    // An empty slot and an index outside the table both print nothing, and they raise no error
    // either.
    MemPrintUsed(7);
    MemPrintAbsMaxUsed(7);
    MemPrintFree(40);
    EXPECT_EQ(TakeText(), "");
}

TEST_F(MemBlockTable, OutOfMemoryReportsEveryBlockThenTheRequest) {
    ASSERT_EQ(MemBlockInit(5, 4096, "TEST", MEM_POLICY_LIFO, nullptr), 1);
    MemBlockSet(5);
    ASSERT_NE(pAllocation(100, "t.cpp", 1), nullptr);
    TakeText();
    // The totals include slot 0: 131072 + 4096 = 135168 bytes in all, and 135168 - 132 = 135036
    // free. The reports and the request go to the debug text, whereas the final message goes to
    // the error callback, so the two are checked separately.
    EXPECT_EQ(pAllocation(5000, "loader.cpp", 77), nullptr);
    EXPECT_EQ(TakeText(),
              "ABS MAX USED MEMORY IN MEMSYS_CONSTRUCTORS_BLOCK: (00000) OF (131072)\n"
              "ABS MAX USED MEMORY IN TEST: (00132) OF (04096)\n"
              "\nABS MAX USED MEMORY: (00132) OF (135168)\n\n"
              "FREE MEMORY IN MEMSYS_CONSTRUCTORS_BLOCK: (131072) OF (131072)\n"
              "FREE MEMORY IN TEST: (03964) OF (04096)\n"
              "\nMAX FREE MEMORY: (135036) OF (135168)\n\n"
              "\nBLOCK TEST: Size: 4096, Needed 5000, Available 3964\n");
    EXPECT_EQ(TakeErrors(), Errors{"Out of memory; block TEST file loader.cpp line 77\n"});
}

using MemBlockTableDeathTest = MemBlocks;

TEST_F(MemBlockTableDeathTest, OutOfMemoryStopsTheProgram) {
    gErrorCallback = DefaultErrorCallback;
    // EXPECT_EXIT compares its pattern with what the child process writes to stderr, so the
    // capturing sink has to be out of the way. The statement runs in that child, and the blocks it
    // creates never exist in the parent.
    ERR_SetDebugSink(nullptr);
    EXPECT_EXIT(
        {
            MemBlockInit(5, 4096, "TEST", MEM_POLICY_LIFO, nullptr);
            MemBlockSet(5);
            pAllocation(5000, "loader.cpp", 77);
        },
        ::testing::ExitedWithCode(OS_EXIT_PANIC), "ERROR: Out of memory; block TEST file loader\\.cpp line 77\n");
}

TEST_F(MemBlockTable, WrongIndicesAndEmptySlotsAreReported) {
    MemBlockInitializeSystem();
    // Captureless lambdas convert to plain function pointers, so each case is one call with its
    // message. An out-of-range index is reported at once, but making the empty slot 7 current is
    // accepted, and only the allocation or reallocation that follows reports it. Resetting an
    // empty slot is silent.
    const struct {
        void (*call)();
        const char* error;  // null: nothing
    } cases[] = {
        {[] { MemBlockSet(33); }, "Setting wrong memory block\n"},
        {[] { MemBlockSet(-1); }, "Setting wrong memory block\n"},
        {[] { MemBlockReset(40); }, "Resetting wrong memory block\n"},
        {[] { MemBlockInit(33, 4096, nullptr, MEM_POLICY_LIFO, nullptr); }, "Initializing wrong memory block\n"},
        {[] { MemBlockEnd(-2, nullptr); }, "Destroying wrong memory block\n"},
        {[] { MemBlockEnd(7, nullptr); }, "Trying to end a NULL memory block"},
        {[] { MemBlockFree(7); }, "Trying to get the free size of a NULL memory block"},
        {[] { MemBlockReset(7); }, nullptr},
        {[] { MemBlockInit(7, 0, nullptr, MEM_POLICY_LIFO, nullptr); }, "Invalid block initialization"},
        {[] { MemBlockSet(7), pAllocation(10, "t.cpp", 1); }, "Trying to allocate on a NULL memory block"},
        {[] { MemBlockSet(7), pRealloc(gpoMB[0]->pBase(), 10); }, "Trying to reallocate on a NULL memory block"},
    };
    for (const auto& c : cases) {
        c.call();
        EXPECT_EQ(TakeErrors(), c.error ? Errors{c.error} : Errors{});
        EXPECT_EQ(gpoMB[7], nullptr);
        // Some cases leave the empty slot 7 current, so slot 0 is made current again before the
        // next one.
        MemBlockSet(0);
    }
}

TEST_F(MemBlockTable, InitOnALiveSlotIsRefusedAndKeepsTheBlock) {
    ASSERT_EQ(MemBlockInit(6, 4096, "FIRST", MEM_POLICY_LIFO, nullptr), 1);
    MemBlockSet(6);
    void* p = pAllocation(64, "t.cpp", 1);
    std::memset(p, 0x42, 64);
    // The sum over both super blocks catches a carving in either of them. It must not change,
    // since the refusal has to come before any memory is taken for the second block.
    const unsigned int carved = MEMSys_gauiSuperBlockPointer[0] + MEMSys_gauiSuperBlockPointer[1];
    EXPECT_EQ(MemBlockInit(6, 8192, "SECOND", MEM_POLICY_LIST_FF, nullptr), 0);
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[0] + MEMSys_gauiSuperBlockPointer[1], carved);
    EXPECT_STREQ(MemBlockName(6), "FIRST");
    EXPECT_EQ(gpoMB[6]->uiSize(), 4096u);
    EXPECT_EQ(MemGetPointerBlock(p), 6);
    EXPECT_TRUE(AllBytesAre(p, 64, 0x42));
}

TEST_F(MemBlockTable, EndedSlotsAreCreatedAgainWithTheirMemoryBack) {
    MEMSys_ForceSuperBlock(1);
    ASSERT_EQ(MemBlockInit(9, 0x10000, "A", MEM_POLICY_LIST_FF, nullptr), 1);
    const unsigned int carved = MEMSys_gauiSuperBlockPointer[1];
    // This block is the topmost carving of super block 1, so ending it lowers the pointer by its
    // full 0x10000 bytes, and the slot can be initialised again, even with another policy.
    MemBlockEnd(9, nullptr);
    EXPECT_EQ(gpoMB[9], nullptr);
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[1], carved - 0x10000);
    ASSERT_EQ(MemBlockInit(9, 0x10000, "B", MEM_POLICY_LIFO, nullptr), 1);
    EXPECT_STREQ(MemBlockName(9), "B");
    // With a caller's release function, the buffer goes there instead.
    static void* s_released = nullptr;
    // The buffer address is read before the end, because the slot is null afterwards. The release
    // function only records the pointer, so nothing returns to the super block and its pointer
    // stays where it was.
    void* buffer = gpoMB[9]->pBuffer();
    MemBlockEnd(9, [](void* p) -> void* { return s_released = p; });
    EXPECT_EQ(s_released, buffer);
    EXPECT_EQ(MEMSys_gauiSuperBlockPointer[1], carved);
}

TEST_F(MemBlockTable, The256thPushPassesThe257thOverflows) {
    MemBlockInitializeSystem();
    MemBlockInit(3, 4096, nullptr, MEM_POLICY_LIFO, nullptr);
    for (int i = 0; i < MEM_BLOCK_STACK_DEPTH; ++i) {
        // Even pushes save slot 0 and odd ones slot 3, so the popping loop can check order as well
        // as depth. The refused push must store nothing: the first pop has to give 3, from push
        // number 255, although 0 was current when the overflow came.
        MemBlockSet(i % 2 ? 3 : 0);
        MemBlockPush();
    }
    EXPECT_TRUE(TakeErrors().empty());
    MemBlockSet(0);
    MemBlockPush();
    EXPECT_EQ(TakeErrors(), Errors{"Push memory block index overflow"});
    for (int i = MEM_BLOCK_STACK_DEPTH - 1; i >= 0; --i) {
        MemBlockPop();
        ASSERT_EQ(MemBlockGet(), i % 2 ? 3 : 0) << i;
    }
    // A pop on the empty stack is reported and leaves the current index as it was.
    MemBlockPop();
    EXPECT_EQ(TakeErrors(), Errors{"Pop memory block index underflow"});
    EXPECT_EQ(MemBlockGet(), 0);
}

TEST_F(MemBlockTable, ReleaseGoesToTheOwnerWhateverIsCurrent) {
    ASSERT_EQ(MemBlockInit(3, 4096, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    ASSERT_EQ(MemBlockInit(4, 4096, nullptr, MEM_POLICY_LIST_FF, nullptr), 1);
    MemBlockSet(3);
    void* a = pAllocation(100, "t.cpp", 1);
    MemBlockSet(4);
    void* b = pAllocation(100, "t.cpp", 2);
    EXPECT_EQ(MemGetPointerBlock(a), 3);
    EXPECT_EQ(MemGetPointerBlock(b), 4);
    // The end of a block's area counts as inside it.
    EXPECT_EQ(MemGetPointerBlock(Bytes(gpoMB[3]->pBase()) + gpoMB[3]->uiSize()), 3);
    EXPECT_EQ(MemGetPointerBlock(nullptr), -1);
    // Slot 0 is current during the releases, so they can only reach slots 3 and 4 by looking up
    // the owner of the address. The lookup must not change the current index.
    MemBlockSet(0);
    vFreeing(a);
    vFreeing(b);
    vFreeing(nullptr);
    EXPECT_EQ(MemBlockGet(), 0);
    EXPECT_EQ(gpoMB[3]->uiUsed(), 0u);
    // An empty list block still counts its descriptor table as used: 4096 bytes give 40
    // descriptors of 16 bytes, so 640. The single descriptor left covers the whole free data area.
    EXPECT_EQ(gpoMB[4]->uiUsed(), List(4)->uiCapacity() * 16);
    EXPECT_EQ(static_cast<MEM_Block_LIST*>(gpoMB[4])->uiCount(), 1u);
    int local = 0;
    vFreeing(&local);
    EXPECT_EQ(TakeErrors(), Errors{"Trying to free a pointer that doesn't belong to any memory block"});
}

TEST_F(MemBlockTable, AlignedAllocationUsesItsAlignmentOnce) {
    MemBlockInit(3, 0x4000, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockSet(3);
    // Powers of two are honoured, even below the default, while 3, 0 and -8 fall back to 32. The
    // global alignment must be 32 again after every call, or later plain allocations would inherit
    // the special one.
    const struct {
        int alignment;
        uintptr_t expected;
    } cases[] = {{4096, 4096}, {4, 4}, {64, 64}, {3, 32}, {0, 32}, {-8, 32}};
    for (const auto& c : cases) {
        void* p = pAlignAlloc(c.alignment, 10);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Addr(p) % c.expected, 0u) << c.alignment;
        EXPECT_EQ(giMEMALIGNMENT, 32);
    }
}

// ---- Reallocation --------------------------------------------------------------------------------

TEST_F(MemBlockTable, ReallocCopiesOnlyTheOldAllocationThroughTheScratchBlock) {
    // Slot 2 is the scratch block that holds the contents while the old allocation is released and
    // the new one is made. It must exist before a stack or list block reallocates, and it must be
    // empty again afterwards.
    ASSERT_EQ(MemBlockInit(2, 0x4000, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    for (TMemAllocPolicies policy : {MEM_POLICY_LIFO, MEM_POLICY_LIST_FF}) {
        SCOPED_TRACE(policy);
        ASSERT_EQ(MemBlockInit(5, 0x4000, nullptr, policy, nullptr), 1);
        MemBlockSet(5);
        unsigned char* p = Bytes(pAllocation(10, "t.cpp", 1));
        unsigned char* q = Bytes(pAllocation(100, "t.cpp", 2));
        std::memset(p, 'A', 10);
        std::memset(q, 'B', 100);
        // The second allocation starts 32 bytes above the first under both policies. A copy of the
        // new length, 1000, would read into it and carry its 'B' bytes along, so the copy length
        // has to come from the old allocation.
        unsigned char* r = Bytes(pRealloc(p, 1000));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(MemGetPointerBlock(r), 5);
        EXPECT_TRUE(AllBytesAre(r, 10, 'A'));
        // Nothing of the allocation that followed the old one is copied.
        for (int i = 10; i < 1000; ++i) ASSERT_NE(r[i], 'B') << i;
        // Shrinking keeps the first bytes.
        unsigned char* s = Bytes(pRealloc(r, 4));
        EXPECT_TRUE(AllBytesAre(s, 4, 'A'));
        EXPECT_EQ(gpoMB[2]->uiUsed(), 0u);
        EXPECT_EQ(MemBlockGet(), 5);
        EXPECT_TRUE(TakeErrors().empty());
        // The slot must be ended before the next pass, since initialising a live slot is refused.
        MemBlockEnd(5, nullptr);
    }
}

TEST_F(MemBlockTable, ReallocGrowsTheTopOfAStackInPlace) {
    MemBlockInit(2, 0x4000, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockInit(5, 0x1000, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockSet(5);
    void* p = pAllocation(1000, "t.cpp", 1);
    std::memset(p, 7, 1000);
    // 3000 bytes fit only once the old copy is gone.
    void* q = pRealloc(p, 3000);
    // The old allocation lies at 32 to 1032. Were it still live, the new one would start at 1056,
    // so an equal address shows that the old one is released first while its contents wait in slot
    // 2.
    EXPECT_EQ(q, p);
    EXPECT_TRUE(AllBytesAre(q, 1000, 7));
    EXPECT_EQ(pRealloc(nullptr, 0), nullptr);
    EXPECT_TRUE(TakeErrors().empty());
    // A pointer that is not a live allocation is reported and nothing moves.
    EXPECT_EQ(pRealloc(Bytes(q) + 8, 100), nullptr);
    EXPECT_EQ(TakeErrors(), Errors{"Trying to free a pointer that is not a live allocation of block (unnamed)"});
}

// For sizes that outside data decide: no room gives null without the report, and the caller refuses
// the data; a quiet reallocation that fails frees what it was given.
TEST_F(MemBlockTable, QuietAllocationsGiveNullWithoutTheReport) {
    ASSERT_EQ(MemBlockInit(2, 0x4000, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    for (TMemAllocPolicies policy : {MEM_POLICY_LIFO, MEM_POLICY_LIST_FF}) {
        SCOPED_TRACE(policy);
        ASSERT_EQ(MemBlockInit(5, 0x2000, nullptr, policy, nullptr), 1);
        MemBlockSet(5);
        // The free size is measured rather than assumed to be 0x2000, because a list block gives
        // part of its memory to its table.
        const unsigned int emptyFree = MemBlockFree(5);
        TakeText();
        EXPECT_EQ(pTryAllocation(0x3000), nullptr);
        unsigned char* p = Bytes(pTryAllocation(100));
        ASSERT_NE(p, nullptr);
        std::memset(p, 'A', 100);
        unsigned char* q = Bytes(pTryRealloc(p, 1000));
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(AllBytesAre(q, 100, 'A'));
        // 0x3000 exceeds slot 5 but not the scratch block, and the 0x5000 below exceeds both, so
        // failure is tried at each limit. In both cases the caller must treat the old pointer as
        // gone, because it has been freed.
        EXPECT_EQ(pTryRealloc(q, 0x3000), nullptr);
        EXPECT_EQ(MemBlockFree(5), emptyFree) << "the failed growth freed the old allocation";
        // Larger than the scratch block too.
        EXPECT_EQ(pTryRealloc(pTryAllocation(16), 0x5000), nullptr);
        EXPECT_EQ(MemBlockFree(5), emptyFree);
        EXPECT_TRUE(TakeErrors().empty());
        EXPECT_EQ(TakeText(), "");
        MemBlockEnd(5, nullptr);
    }
}

// ---- operator new and delete --------------------------------------------------------------------

TEST_F(MemBlockTable, NewAndDeleteGoThroughTheCurrentBlock) {
    MemBlockInit(3, 4096, nullptr, MEM_POLICY_LIST_BF, nullptr);
    MemBlockSet(3);
    RVL_Mem::s_pvNewCallback = RVL_Mem::s_pvDeleteCallback = NewDeleteCallback;
    // The flag is on only around the operators under test. gtest and the captured strings use
    // operator new as well, and their allocations must stay out of the counted block.
    OSHostSetGameThread(true);
    // A request of 0 bytes gives null here, unlike the standard operator new, which returns a
    // pointer that is not null.
    void* zero = ::operator new(0, std::nothrow);
    int* p = new int[8];
    OSHostSetGameThread(false);
    EXPECT_EQ(zero, nullptr);
    EXPECT_EQ(MemGetPointerBlock(p), 3);
    // The current slot changes between new and delete, so the array finds its way back to slot 3
    // by address alone. One remaining descriptor proves that it arrived.
    MemBlockSet(0);
    OSHostSetGameThread(true);
    delete[] p;
    delete static_cast<int*>(nullptr);
    OSHostSetGameThread(false);
    EXPECT_EQ(static_cast<MEM_Block_LIST*>(gpoMB[3])->uiCount(), 1u);
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- Stack policy ---------------------------------------------------------------------------------

using MemLifo = MemBlocks;

TEST_F(MemLifo, OutOfOrderReleaseReclaimsNothingUntilTheTopIsFreed) {
    // Three allocations of 100 bytes, aligned to 32: at 32, 160 and 288 (link words 4 bytes below).
    const struct {
        int order[3];
        unsigned int used[3];  // after each release
    } cases[] = {
        {{0, 1, 2}, {388, 388, 0}},
        {{1, 2, 0}, {388, 156, 0}},
        {{2, 0, 1}, {284, 284, 0}},
        {{1, 0, 2}, {388, 388, 0}},
    };
    for (const auto& c : cases) {
        Standalone<MEM_Block_LIFO> s(4096);
        MEM_Block_LIFO& b = s.block;
        void* p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = b.pAllocate(100, 32);
            // The fill pattern makes the clearing visible: the bytes between the new top and the
            // old one must read as zero after a release.
            std::memset(p[i], 0xEE, 100);
        }
        EXPECT_EQ(Bytes(p[0]) - s.buffer, 32);
        EXPECT_EQ(Bytes(p[2]) - s.buffer, 288);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << c.order[0] << c.order[1] << c.order[2] << " step " << k);
            const unsigned int before = b.uiUsed();
            b.Free(p[c.order[k]]);
            EXPECT_EQ(b.uiUsed(), c.used[k]);
            EXPECT_EQ(b.uiTop(), c.used[k]);
            EXPECT_EQ(b.uiFree(), 4096 - c.used[k]);
            // Released bytes are cleared.
            if (c.used[k] < before) {
                EXPECT_TRUE(AllBytesAre(s.buffer + c.used[k], before - c.used[k], 0));
            }
        }
        EXPECT_EQ(b.uiLast(), 0u);
        EXPECT_EQ(b.uiMaxUsed(), 388u);
        EXPECT_TRUE(TakeErrors().empty());
    }
}

TEST_F(MemLifo, ARequestEndingExactlyAtTheBlockEndFails) {
    Standalone<MEM_Block_LIFO> s(4096);
    // From offset 32 this request would end at 4096 exactly, and an end equal to the size is
    // refused. One byte less ends at 4095 and leaves 1 free. At this level a refusal is just null,
    // and the out-of-memory report belongs to the table above.
    EXPECT_EQ(s.block.pAllocate(4096 - 32, 32), nullptr);
    void* p = s.block.pAllocate(4096 - 33, 32);
    EXPECT_EQ(Bytes(p), s.buffer + 32);
    EXPECT_EQ(s.block.uiFree(), 1u);
    EXPECT_EQ(s.block.pAllocate(1, 1), nullptr);  // top + 4 reaches the size
    EXPECT_EQ(s.block.pAllocate(0, 32), nullptr);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(MemLifo, DoubleAndForeignReleasesAreReportedAndChangeNothing) {
    Standalone<MEM_Block_LIFO> s(4096, "STACK");
    MEM_Block_LIFO& b = s.block;
    void* a = b.pAllocate(100, 32);
    void* c = b.pAllocate(100, 32);
    void* d = b.pAllocate(100, 32);
    // The middle allocation stays on the stack as a marked entry because a live one lies above it.
    // That is how a second release can be told apart from a foreign pointer. Once it has been
    // popped, as happens to the top one below, the same mistake is reported as not being a live
    // allocation.
    b.Free(c);
    const unsigned int used = b.uiUsed();
    const struct {
        void* p;
        const char* error;
    } cases[] = {
        {c, "Trying to free an already freed pointer"},
        {Bytes(a) + 4, "Trying to free a pointer that is not a live allocation of block STACK"},
        {s.buffer, "Trying to free a pointer that is not a live allocation of block STACK"},
        {Bytes(d) + 200, "Trying to free a pointer that is not a live allocation of block STACK"},
        {nullptr, "Trying to free a NULL pointer"},
    };
    for (const auto& k : cases) {
        b.Free(k.p);
        EXPECT_EQ(TakeErrors(), Errors{k.error});
        EXPECT_EQ(b.uiUsed(), used);
    }
    b.Free(d);
    EXPECT_EQ(b.uiUsed(), 156u);  // c went with d, down to its link word
    b.Free(d);                   // popped: no longer on the stack
    EXPECT_EQ(TakeErrors(), Errors{"Trying to free a pointer that is not a live allocation of block STACK"});
    b.Free(a);
    EXPECT_EQ(b.uiUsed(), 0u);
}

TEST_F(MemLifo, UnusableWithoutABuffer) {
    MEM_Block_LIFO b;
    EXPECT_EQ(b.Init(nullptr, 100, "X"), 0);
    EXPECT_EQ(b.pAllocate(10, 32), nullptr);
    EXPECT_EQ(TakeErrors(),
              (Errors{"Invalid block initialization", "Unable to allocate in a not initialized memory block"}));
}

// ---- List policy -------------------------------------------------------------------------------------

using MemList = MemBlocks;

TEST_F(MemList, TheTableTakesOnePercentOfTheSizeAsDescriptors) {
    const struct {
        unsigned int size;
        // The descriptor count is the size divided by 100, rounded down: 199 gives 1 and 200 gives
        // 2. At 16 bytes each, 1048576 bytes give 10485 descriptors and a table of 167760 bytes,
        // which leaves the 880816 checked at the end.
        unsigned int capacity;
    } cases[] = {{1048576, 10485}, {199, 1}, {200, 2}, {100, 1}, {0x280000, 26214}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Standalone<MEM_Block_LIST_FF> s(c.size);
        const unsigned int table = c.capacity * 16;
        EXPECT_EQ(s.block.uiCapacity(), c.capacity);
        EXPECT_EQ(Bytes(s.block.pBase()) - s.buffer, table);
        EXPECT_EQ(s.block.pBuffer(), s.buffer);
        EXPECT_EQ(s.block.uiSize(), c.size);
        EXPECT_EQ(s.block.uiUsed(), table);
        EXPECT_EQ(s.block.uiFree(), c.size - table > table ? c.size - 2 * table : 0u);
    }
    Standalone<MEM_Block_LIST_FF> mib(1048576);
    EXPECT_EQ(mib.block.uiSize() - mib.block.uiUsed(), 880816u);
}

TEST_F(MemList, WithOneDescriptorOnlyTheWholeDataAreaFits) {
    Standalone<MEM_Block_LIST_FF> s(176);  // capacity 1, data area 160
    // Serving 32 of the 160 bytes would split the area and need a second descriptor, so it fails
    // despite the room. 150 is rounded to 160 and takes the area whole. A block of 16 bytes has
    // room for no descriptor at all, and Init refuses it.
    EXPECT_EQ(s.block.pAllocate(32, 32), nullptr);
    void* p = s.block.pAllocate(150, 32);
    EXPECT_EQ(p, s.block.pBase());
    s.block.Free(p);
    Standalone<MEM_Block_LIST_FF> tiny(16);
    EXPECT_EQ(tiny.block.pBase(), nullptr);
    EXPECT_EQ(TakeErrors(), Errors{"Invalid block initialization"});
}

// Chunks of 96, 32, 64, 32, 32 and 32 bytes, the first, third and fifth freed again.
template <class Policy>
void LayOutHoles(Policy& b) {
    // The chunks start at 0, 96, 128, 192, 224 and 256. The ones kept separate the holes, so these
    // cannot merge: 96 bytes at 0, 64 at 128, 32 at 224, and the rest of the area from 288 on.
    void* p[6];
    const unsigned int sizes[6] = {96, 32, 64, 32, 32, 32};
    for (int i = 0; i < 6; ++i) p[i] = b.pAllocate(sizes[i], 32);
    for (int i : {0, 2, 4}) b.Free(p[i]);
}

TEST_F(MemList, FirstFitTakesTheHighestChunkBestFitTheTightest) {
    const struct {
        bool best;
        uintptr_t offsets[3];  // of three requests of 32, 32 and 64 bytes
    } cases[] = {
        {false, {288, 320, 352}},  // the free rest of the area comes first in the table
        {true, {224, 128, 0}},     // an exact fit, then the smallest remainder, then 96 over the rest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best ? "best fit" : "first fit");
        Standalone<MEM_Block_LIST_FF> ff(4096);
        Standalone<MEM_Block_LIST_BF> bf(4096);
        // Casting one arm to the base class gives both arms the same type, so the reference binds
        // to the chosen block itself and not to a copy.
        MEM_Block_LIST& b = c.best ? static_cast<MEM_Block_LIST&>(bf.block) : ff.block;
        if (c.best)
            LayOutHoles(bf.block);
        else
            LayOutHoles(ff.block);
        const unsigned int requests[3] = {32, 32, 64};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Bytes(b.pAllocate(requests[i], 32)) - Bytes(b.pBase()), c.offsets[i]) << i;
    }
}

TEST_F(MemList, FreeingBetweenTwoFreeChunksLeavesOneDescriptor) {
    Standalone<MEM_Block_LIST_BF> s(4096);
    MEM_Block_LIST& b = s.block;
    void* p[4];
    for (void*& q : p) q = b.pAllocate(64, 32);
    EXPECT_EQ(b.uiCount(), 5u);
    b.Free(p[0]);
    b.Free(p[2]);
    EXPECT_EQ(b.uiCount(), 5u);
    // Four chunks and the free rest make five descriptors. The middle release joins three into one
    // of 3 * 64 = 192 bytes, leaving three. The table runs from the highest address down: the rest
    // is entry 0, the last chunk entry 1 and the merged one entry 2.
    b.Free(p[1]);
    EXPECT_EQ(b.uiCount(), 3u);
    const MEM_ListDescriptor merged = b.Descriptor(2);
    EXPECT_EQ(merged.uiState, 0u);
    EXPECT_EQ(merged.uiSize, 192u);
    EXPECT_EQ(merged.pucAddress, p[0]);
    EXPECT_EQ(b.uiFindPointer(Bytes(p[3])), 1u);
    // Freeing the last one merges with the rest above it and the chunk below.
    b.Free(p[3]);
    EXPECT_EQ(b.uiCount(), 1u);
    EXPECT_EQ(b.Descriptor(0).uiSize, 4096u - 40 * 16);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(MemList, DoubleAndForeignReleasesAreReported) {
    AllowMisuseReports allowed;
    Standalone<MEM_Block_LIST_FF> s(4096);
    MEM_Block_LIST& b = s.block;
    void* p = b.pAllocate(64, 32);
    void* q = b.pAllocate(64, 32);
    b.pAllocate(64, 32);
    // The neighbours on both sides are live, so the released chunk keeps a descriptor of its own
    // and the second release finds it marked free. An address inside a chunk matches no descriptor
    // and is reported as invalid instead.
    b.Free(q);
    const unsigned int used = b.uiUsed();
    b.Free(q);
    b.Free(Bytes(p) + 16);
    b.Free(nullptr);
    EXPECT_EQ(TakeErrors(), (Errors{"MEMMgr: Already freed pointer", "MEMMgr: Invalid pointer to free",
                                    "Trying to free a NULL pointer"}));
    EXPECT_EQ(b.uiUsed(), used);
}

TEST_F(MemList, ATableFullOfDescriptorsStillTakesExactFits) {
    Standalone<MEM_Block_LIST_BF> s(400);  // capacity 4: at most 3 descriptors
    MEM_Block_LIST& b = s.block;
    void* a = b.pAllocate(32, 32);
    void* c = b.pAllocate(32, 32);
    EXPECT_EQ(b.uiCount(), 3u);
    // The data area is 400 - 64 = 336 bytes, and 272 of them are still free, but splitting them
    // would need a fourth descriptor. A released chunk of exactly the right size needs no split,
    // so that request succeeds.
    EXPECT_EQ(b.pAllocate(32, 32), nullptr);
    b.Free(a);
    EXPECT_EQ(b.pAllocate(32, 32), a);
    EXPECT_NE(c, nullptr);
}

// Three thousand requests and releases in a mixed order, the table checked after each: its chunks
// lie one below the other over the whole data area, no two free ones side by side, the allocated
// ones exactly the live requests; and each request took the chunk its policy names in the table
// as it stood (the first free one that fits, or the tightest, an exact fit first).
template <class Policy>
void CheckMixedRequests(bool best) {
    Standalone<Policy> s(1 << 18);
    MEM_Block_LIST& b = s.block;
    struct Live {
        unsigned char* p;
        unsigned int size;
    };
    std::vector<Live> live;
    // A fixed seed gives the same sequence on every run, so a failing step can be reproduced. The
    // unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        if (live.empty() || next() % 100 < 55) {
            const unsigned int size = 1 + next() % 400, rounded = (size + 31) / 32 * 32;
            // The expected chunk is worked out before the call, since the allocation changes the
            // table. The strict comparison keeps the first of several equally tight chunks, which
            // is the one at the highest address. When nothing fits the expectation stays null, and
            // the block must then refuse too.
            unsigned char* expected = nullptr;
            unsigned int tightest = ~0u;
            for (unsigned int i = 0; i < b.uiCount(); ++i) {
                const MEM_ListDescriptor d = b.Descriptor(i);
                if (d.uiState != 0 || d.uiSize < rounded) continue;
                if (!best) {
                    expected = d.pucAddress;
                    break;
                }
                if (d.uiSize < tightest) tightest = d.uiSize, expected = d.pucAddress;
                if (d.uiSize == rounded) break;
            }
            unsigned char* p = Bytes(b.pAllocate(size, 32));
            ASSERT_EQ(p, expected);
            if (p) live.push_back({p, rounded});
        } else {
            const size_t k = next() % live.size();
            b.Free(live[k].p);
            // Moving the last entry into the gap avoids shifting the others, as the order of the
            // live list does not matter.
            live[k] = live.back();
            live.pop_back();
        }
        unsigned int allocated = 0;
        for (unsigned int i = 0; i < b.uiCount(); ++i) {
            const MEM_ListDescriptor d = b.Descriptor(i);
            if (i + 1 < b.uiCount()) {
                const MEM_ListDescriptor below = b.Descriptor(i + 1);
                ASSERT_EQ(below.pucAddress + below.uiSize, d.pucAddress) << i;
                ASSERT_FALSE(d.uiState == 0 && below.uiState == 0) << i;
            } else {
                ASSERT_EQ(d.pucAddress, Bytes(b.pBase()));
            }
            // The state is 0 for a free chunk and 1 for an allocated one, so the sum is the number
            // of allocated chunks. Together with the lookups below, it shows that the table holds
            // the live requests and no others.
            allocated += d.uiState;
        }
        ASSERT_EQ(allocated, live.size());
        for (const Live& l : live) {
            const unsigned int i = b.uiFindPointer(l.p);
            ASSERT_LT(i, b.uiCount());
            // The list keeps the size rounded up to 32, not the size asked for: a request of 1
            // byte is recorded as 32, and one of 400 as 416.
            ASSERT_EQ(b.Descriptor(i).uiSize, l.size);
            ASSERT_EQ(b.uiAllocationSize(l.p), l.size);
        }
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(MemList, MixedRequestsAndReleasesKeepTheTableInAddressOrder) {
    // A failed ASSERT leaves only the helper, so the best-fit run still takes place when the
    // first-fit run fails.
    CheckMixedRequests<MEM_Block_LIST_FF>(false);
    CheckMixedRequests<MEM_Block_LIST_BF>(true);
}

TEST_F(MemList, ResetKeepsTheAbsoluteMaximumOnly) {
    MemBlockInit(11, 0x10000, "MENU_SOUND_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    MemBlockSet(11);
    pAllocation(1000, "t.cpp", 1);
    const unsigned int table = List(11)->uiCapacity() * 16;
    // 1000 bytes are rounded to 1024, and the table of 655 * 16 = 10480 bytes comes on top. The
    // reset brings the ordinary maximum down to the table alone, while the absolute one keeps
    // 11504.
    EXPECT_EQ(gpoMB[11]->uiMaxUsed(), 1024 + table);
    MemBlockReset(11);
    EXPECT_EQ(gpoMB[11]->uiUsed(), table);
    EXPECT_EQ(gpoMB[11]->uiMaxUsed(), table);
    EXPECT_EQ(gpoMB[11]->uiAbsMaxUsed(), 1024 + table);
    EXPECT_EQ(List(11)->uiCount(), 1u);
}

// ---- Watched policy ------------------------------------------------------------------------------

TEST_F(MemBlockTable, AWatchedBlockServesThroughTheChecker) {
    ASSERT_EQ(MemBlockInit(4, 4096, "WATCHED", MEM_POLICY_MW, nullptr), 1);
    MemBlockSet(4);
    char* p = static_cast<char*>(pAllocation(10, "t.cpp", 1));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "watched!!", 10);
    // The buffer comes from the checker and not from the carved arena, so an address range cannot
    // tell who owns it. The lookup still has to find slot 4.
    EXPECT_FALSE(OSHostIsArenaAddress(p));
    EXPECT_EQ(MemGetPointerBlock(p), 4);
    // Slot 2 is not initialised in this test, so a watched block must be able to reallocate
    // without it.
    char* q = static_cast<char*>(pRealloc(p, 100));
    EXPECT_STREQ(q, "watched!!");
    // Through operator new and delete, whatever is current at release.
    RVL_Mem::s_pvNewCallback = RVL_Mem::s_pvDeleteCallback = NewDeleteCallback;
    OSHostSetGameThread(true);
    int* n = new int(5);
    OSHostSetGameThread(false);
    EXPECT_TRUE(mwHostOwns(n));
    MemBlockSet(0);
    OSHostSetGameThread(true);
    delete n;
    OSHostSetGameThread(false);
    EXPECT_FALSE(mwHostOwns(n));
    // A damaged guard makes the buffer unknown to the block, and is reported.
    q[100] = 0;
    EXPECT_EQ(MemGetPointerBlock(q), -1);
    EXPECT_NE(TakeText().find("MEMWATCH: damaged buffer"), std::string::npos);
    q[100] = 0x5A;
    EXPECT_EQ(MemGetPointerBlock(q), 4);
    // What is left at the end is reported and released.
    MemBlockEnd(4, nullptr);
    EXPECT_NE(TakeText().find("MEMWATCH: unfreed 100 bytes"), std::string::npos);
    EXPECT_FALSE(mwHostOwns(q));
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- Poisoning ---------------------------------------------------------------------------------------

#if defined(FC_ASAN) && FC_ASAN
using MemPoisonDeathTest = MemBlocks;

TEST_F(MemPoisonDeathTest, AccessOutsideAnAllocationStopsTheProgram) {
    MemBlockInit(3, 4096, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockInit(4, 4096, nullptr, MEM_POLICY_LIST_FF, nullptr);
    const struct {
        const char* what;
        int slot;
        // Under the stack policy, 13 bytes at offset 32 end at 45, and the next allocation starts
        // at 64 with its link word at 60, which is index 28. In the list block the table ends
        // right below the first chunk, so index -8 falls into it. The volatile pointer keeps the
        // compiler from dropping reads whose result is unused.
        void (*access)(volatile char* p);  // p: 13 bytes, followed by another allocation
    } cases[] = {
        {"stack: one past the end", 3, [](volatile char* p) { p[13] = 1; }},
        {"stack: the next allocation's link word", 3, [](volatile char* p) { p[28] = 1; }},
        {"stack: before the first allocation", 3, [](volatile char* p) { (void)p[-1]; }},
        {"stack: after release", 3, [](volatile char* p) { vFreeing(const_cast<char*>(p)); (void)p[0]; }},
        {"list: one past the end", 4, [](volatile char* p) { p[13] = 1; }},
        {"list: the table", 4, [](volatile char* p) { (void)p[-8]; }},
        {"list: after release", 4, [](volatile char* p) { vFreeing(const_cast<char*>(p)); (void)p[5]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemBlockSet(c.slot);
        volatile char* p = static_cast<char*>(pAllocation(13, "t.cpp", 1));
        void* next = pAllocation(13, "t.cpp", 2);
        p[0] = p[12] = 1;  // the allocation itself is usable
        // The access runs in a child process, so even the cases that release the allocation leave
        // it live in the parent. That is why both releases below still succeed, and they empty the
        // block so that the next case again gets the first position.
        EXPECT_DEATH(c.access(p), "use-after-poison");
        vFreeing(next);
        vFreeing(const_cast<char*>(p));
        EXPECT_TRUE(TakeErrors().empty());
    }
}
#endif

}  // namespace
