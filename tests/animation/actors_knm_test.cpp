// The animation memory hooks: block selection and its state stack, where the hooks allocate,
// reallocate and free, host heap memory no block owns, and the fatal error of a block that cannot
// serve the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animation/core/system.h"
#include "animation/knmmgr.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"

namespace {

// Three different blocks, so the block number of a pointer tells which selection served the
// allocation.
constexpr unsigned int kMain = 16;
constexpr unsigned int kMotion = 22;
constexpr unsigned int kAux = 25;
constexpr unsigned int kNone = CKNMMgr::NO_BLOCK;

// The callbacks set in SetUp capture nothing, so they reach the running test's texts through these
// two pointers.
std::vector<std::string>* s_errors = nullptr;
std::string* s_debug = nullptr;

// Gives each test three new blocks of 0x40000 bytes (256 KB) and collects error and debug text in
// members. An error is recorded instead of ending the run, which lets a test look at what happens
// after a fatal one.
class KnmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToolInitDisplayMemory();
        OSHostSetGameThread(false);
        for (unsigned int b : {kMain, kMotion, kAux}) {
            // A block still present under this number is ended first, so the test starts with a
            // newly initialised one.
            if (gpoMB[b]) MemBlockEnd(static_cast<int>(b), nullptr);
            MEMSys_ForceSuperBlock(1);
            ASSERT_TRUE(MemBlockInit(static_cast<int>(b), 0x40000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        }
        MEMSys_ForceSuperBlock(-1);
        MemBlockSet(1);
        s_errors = &errors;
        s_debug = &debug;
        m_savedCallback = gErrorCallback;
        gErrorCallback = [](char* szMessage) { s_errors->push_back(szMessage); };
        ERR_SetDebugSink([](const char* szText) { *s_debug += szText; });
    }
    void TearDown() override {
        // Has to come before the blocks end, because the library's global objects live in the main
        // block.
        CKNMMgr::Finish();
        ERR_SetDebugSink(nullptr);
        gErrorCallback = m_savedCallback;
        for (unsigned int b : {kMain, kMotion, kAux}) MemBlockEnd(static_cast<int>(b), nullptr);
        MemBlockSet(1);
    }
    static void* Alloc(unsigned long size, unsigned short alignment = 4) {
        return CKNMMgr::Alloc(size, 7, alignment, 0, "file", 1);
    }
    static void* Realloc(void* p, unsigned long size) { return CKNMMgr::Realloc(p, size, 7, 4, 0, "file", 1); }
    // The number of the block that owns the pointer, or -1 when none does.
    static int Block(const void* p) { return MemGetPointerBlock(p); }

    std::vector<std::string> errors;
    std::string debug;
    TErrorCallback m_savedCallback = nullptr;
};

TEST_F(KnmTest, BlockSelectionAndStateStack) {
    CKNMMgr::Init(kMain, kAux);
    // kNone makes no choice of its own: the main block given to Init stays selected.
    CKNMMgr::SetMemBlock(kNone);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kMain);

    // The auxiliary block while loading, the main block kept.
    CKNMMgr::UseOsMemory(kNone);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kAux);
    EXPECT_EQ(CKNMMgr::m_uiMemBlockBuffer, kMain);
    EXPECT_TRUE(CKNMMgr::m_bUseOsMemory);
    CKNMMgr::UseMainMemory(kNone);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kMain);
    EXPECT_FALSE(CKNMMgr::m_bUseOsMemory);

    // A pop brings back the flag only.
    CKNMMgr::PushState();
    // The push saved a false flag. This call sets the flag and selects the motion block; the pop
    // then restores false but leaves the motion block selected.
    CKNMMgr::UseOsMemory(kMotion);
    CKNMMgr::PopState();
    EXPECT_FALSE(CKNMMgr::m_bUseOsMemory);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kMotion);
    EXPECT_EQ(CKNMMgr::m_iCurrentStackPtr, 0);
}

TEST_F(KnmTest, StateStackIsGuardedAtEight) {
    CKNMMgr::Init(kMain, kAux);
    // Fills the eight slots with the flag false, so a true value turning up later could only come
    // from the extra push.
    for (int i = 0; i < CKNMMgr::STATE_STACK_SIZE; ++i) CKNMMgr::PushState();
    CKNMMgr::UseOsMemory(kNone);
    // The ninth push is refused: the pointer stays at 8 and the true flag is not stored, so the
    // eight pops below end on false.
    CKNMMgr::PushState();
    EXPECT_EQ(CKNMMgr::m_iCurrentStackPtr, CKNMMgr::STATE_STACK_SIZE);
    EXPECT_NE(debug.find("the state stack is full"), std::string::npos);
    for (int i = 0; i < CKNMMgr::STATE_STACK_SIZE; ++i) CKNMMgr::PopState();
    EXPECT_FALSE(CKNMMgr::m_bUseOsMemory);
    CKNMMgr::UseOsMemory(kNone);
    // A pop on the empty stack changes neither the pointer nor the flag, which is why the flag is
    // set to true just before.
    CKNMMgr::PopState();
    EXPECT_EQ(CKNMMgr::m_iCurrentStackPtr, 0);
    EXPECT_TRUE(CKNMMgr::m_bUseOsMemory);
    EXPECT_NE(debug.find("the state stack is empty"), std::string::npos);
}

TEST_F(KnmTest, AllocationsGoToTheSelectedBlockAndLeaveTheGamesBlock) {
    CKNMMgr::Init(kMain, kAux);
    // The game's current block is neither the main nor the auxiliary one, so an allocation that
    // switched blocks without switching back would show in the MemBlockGet check below.
    MemBlockSet(kMotion);
    void* p = Alloc(100, 16);
    EXPECT_EQ(Block(p), static_cast<int>(kMain));
    // Every size rounded to the block's 32 bytes: 64-bit pointers and vectors stay aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Alloc(20, 4)) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Alloc(20, 16)) % 16, 0u);
    CKNMMgr::UseOsMemory(kNone);
    void* q = Alloc(100);
    EXPECT_EQ(Block(q), static_cast<int>(kAux));
    EXPECT_EQ(MemBlockGet(), static_cast<int>(kMotion));
    CKNMMgr::Free(p);
    CKNMMgr::Free(q);
    EXPECT_TRUE(errors.empty());
}

TEST_F(KnmTest, ReallocOfNullUsesTheAllocationBlockAndOfBlockMemoryTheAuxiliaryBlock) {
    CKNMMgr::Init(kMain, kAux);
    unsigned char* p = static_cast<unsigned char*>(Alloc(100));
    // The cast wraps at 256: index 37 gives 259, stored as 3. Neighbouring bytes differ, so
    // shifted contents would be noticed.
    for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i * 7);
    CKNMMgr::UseOsMemory(kMotion);
    // Null: where Alloc allocates, the motion block, not the auxiliary block.
    EXPECT_EQ(Block(Realloc(nullptr, 32)), static_cast<int>(kMotion));
    const unsigned int mainFree = MemBlockFree(kMain);
    // The motion block is selected, yet memory that already belongs to a block moves to the
    // auxiliary one while the OS memory flag is set.
    unsigned char* q = static_cast<unsigned char*>(Realloc(p, 300));
    ASSERT_EQ(Block(q), static_cast<int>(kAux));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7)) << i;
    EXPECT_GT(MemBlockFree(kMain), mainFree);  // the old allocation went back
    CKNMMgr::UseMainMemory(kNone);
    // With the flag cleared the same call moves memory back to the main block, here while
    // shrinking it from 300 to 50 bytes.
    EXPECT_EQ(Block(Realloc(q, 50)), static_cast<int>(kMain));
}

TEST_F(KnmTest, FreeReturnsBlockMemoryAndIgnoresNullAndAllOnes) {
    CKNMMgr::Init(kMain, kAux);
    // Compared for equality after the free, so any bookkeeping taken with the 4000 bytes has to
    // come back too.
    const unsigned int before = MemBlockFree(kMain);
    void* p = Alloc(4000);
    EXPECT_LT(MemBlockFree(kMain), before);
    CKNMMgr::UseOsMemory(kNone);
    CKNMMgr::Free(p);  // found by its address, whatever is selected
    EXPECT_EQ(MemBlockFree(kMain), before);
    CKNMMgr::Free(nullptr);
    CKNMMgr::Free(reinterpret_cast<void*>(~static_cast<uintptr_t>(0)));
    EXPECT_TRUE(debug.empty()) << debug;
    EXPECT_TRUE(errors.empty());
}

TEST_F(KnmTest, MemoryNoBlockOwnsIsHostHeapKnownByItsRegistry) {
    CKNMMgr::Init(kMain, kAux);
    // The count is compared with this starting value, as the registry may already hold entries.
    const int hosts = CKNMMgr::iGetNbHostAllocations();
    // Not from any block nor from the registry: the warning, fresh memory.
    char unknown[16] = "abc";
    char* p = static_cast<char*>(Realloc(unknown, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(debug.find("CKnmMgr::Free: Cannot realloc pointer (memory not from heap) [0x"), std::string::npos);
    EXPECT_EQ(Block(p), -1);
    EXPECT_EQ(CKNMMgr::iGetNbHostAllocations(), hosts + 1);
    // The registry gives the size: the contents move.
    std::strcpy(p, "kept over the move");
    // The count stays at hosts + 1: the old entry leaves the registry as the new one enters.
    char* q = static_cast<char*>(Realloc(p, 4096));
    EXPECT_STREQ(q, "kept over the move");
    EXPECT_EQ(CKNMMgr::iGetNbHostAllocations(), hosts + 1);
    CKNMMgr::Free(q);
    EXPECT_EQ(CKNMMgr::iGetNbHostAllocations(), hosts);
    // The Realloc above logged the same words; without clearing them the last check would pass
    // even if Free said nothing.
    debug.clear();
    CKNMMgr::Free(unknown);
    EXPECT_NE(debug.find("Cannot realloc pointer"), std::string::npos);
}

TEST_F(KnmTest, ABlockThatCannotServeIsAFatalErrorNeverANull) {
    CKNMMgr::Init(kMain, kAux);
    // 0x100000 is 1048576 bytes, four times the size of the whole block, so the request cannot
    // fit.
    void* p = Alloc(0x100000);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot give 1048576 bytes"), std::string::npos) << errors[0];
    EXPECT_NE(p, nullptr);  // should the error callback return
    CKNMMgr::Free(p);
    CKNMMgr::SetMemBlock(30);  // no such block
    // Emptied so that index 0 below is the error of the missing block, not the one about the size.
    errors.clear();
    void* q = Alloc(16);
    EXPECT_NE(q, nullptr);
    CKNMMgr::Free(q);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no memory block (30)"), std::string::npos) << errors[0];
}

TEST_F(KnmTest, TheLibraryAllocatesInTheSelectedBlock) {
    CKNMMgr::Init(kMain, kAux);
    ASSERT_NE(KCore::gKCore, nullptr);
    ASSERT_NE(Kinema::gKinema, nullptr);
    EXPECT_EQ(Block(KCore::gKCore), static_cast<int>(kMain));
    EXPECT_EQ(Block(Kinema::gKinema), static_cast<int>(kMain));
    CKNMMgr::UseOsMemory(kMotion);
    // A plain new on a library class passes through the hooks, so the object lands in the block
    // selected at that moment.
    Kinema::Actor* actor = new Kinema::Actor("loaded while the motion block is selected");
    EXPECT_EQ(Block(actor), static_cast<int>(kMotion));
    delete actor;
    CKNMMgr::UseMainMemory(kNone);
    EXPECT_TRUE(errors.empty());
}

TEST_F(KnmTest, FinishForgetsTheBlocksButKeepsTheBuffer) {
    // The first main block differs from the second one below, so a buffer left over from the first
    // round can be told from a newly written one.
    CKNMMgr::Init(kMotion, kAux);
    // Copies the main block, kMotion, into the buffer; UseMainMemory then selects it again without
    // clearing the buffer.
    CKNMMgr::UseOsMemory(kNone);
    CKNMMgr::UseMainMemory(kNone);
    // Leaves one state on the stack, so the zero checked after Finish is a real reset.
    CKNMMgr::PushState();
    CKNMMgr::Finish();
    EXPECT_EQ(KCore::gKCore, nullptr);
    EXPECT_EQ(Kinema::gKinema, nullptr);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kNone);
    EXPECT_EQ(CKNMMgr::m_uiMemBlockAux, kNone);
    EXPECT_EQ(CKNMMgr::m_iCurrentStackPtr, 0);
    CKNMMgr::Init(kMain, kAux);
    EXPECT_EQ(CKNMMgr::m_uiMemBlockBuffer, kMotion);
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, kMain);
}

}  // namespace
