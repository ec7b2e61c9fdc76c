// The console's memory hooks of the menu engine: engine memory comes from the engine's block
// whichever block is selected, and the selection is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/memorycorvane.h"

namespace {

// Creates two memory blocks, selects the one that is not the engine's, then allocates through the
// engine's functions and checks where the memory came from and that the selection has not moved.
// Error text is gathered in a string that the tests inspect. Both tests call InitializeSorvoMemory
// before allocating, since the fixture only creates the blocks.
constexpr int kEngineBlock = 17;
constexpr int kOtherBlock = 2;

std::string g_errors;
void KeepError(char* message) { g_errors += message; }

class SorvoMemory : public ::testing::Test {
protected:
    void SetUp() override {
        MemBlockHostUseHeaps(0x400000, 0x400000);
        ASSERT_NE(MemBlockInit(kOtherBlock, 0x10000, nullptr, MEM_POLICY_LIFO, nullptr), 0);
        // The engine's block has only 0x1000 bytes, so the later request for 0x2000 cannot fit.
        ASSERT_NE(MemBlockInit(kEngineBlock, 0x1000, "LOOP_SORVO_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr), 0);
        MemBlockSet(kOtherBlock);
        g_errors.clear();
        gErrorCallback = KeepError;
    }
    void TearDown() override {
        sorvo::g_pfnSorvoAlloc = savedAlloc;
        sorvo::g_pfnSorvoFree = savedFree;
        gErrorCallback = DefaultErrorCallback;
        MemBlockHostReset();
    }
    // These initialisers run when the fixture is constructed, before a test installs its own
    // hooks, so TearDown can put the earlier ones back.
    sorvo::AllocFunction savedAlloc = sorvo::g_pfnSorvoAlloc;
    sorvo::FreeFunction savedFree = sorvo::g_pfnSorvoFree;
};

TEST_F(SorvoMemory, EngineMemoryComesFromTheEngineBlockAndTheSelectionStays) {
    sorvo::InitializeSorvoMemory(kEngineBlock);
    EXPECT_EQ(sorvo::guiSorvoMemBlock, static_cast<unsigned int>(kEngineBlock));
    // Measured after initialisation, so that only the allocations made below count in the
    // comparison at the end.
    const unsigned int freeBefore = MemBlockFree(kEngineBlock);
    void* p = sorvo::Malloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemGetPointerBlock(p), kEngineBlock);
    EXPECT_EQ(MemBlockGet(), kOtherBlock);
    {
        // The length forces the string to allocate. The inner scope destroys it before the free
        // space is compared.
        const sorvo::BasicString<char> name("a name longer than the string's own room");
        EXPECT_EQ(MemGetPointerBlock(name.c_str()), kEngineBlock);
    }
    sorvo::Free(p);
    EXPECT_EQ(MemBlockFree(kEngineBlock), freeBefore) << "both given back";
    EXPECT_EQ(sorvo::CallBackSorvoMalloc(0, "tag"), nullptr);
    EXPECT_EQ(MemBlockGet(), kOtherBlock);
    sorvo::CallBackSorvoFree(nullptr);
    EXPECT_EQ(g_errors, "");
}

TEST_F(SorvoMemory, AFullBlockReportsAndGivesNothing) {
    sorvo::InitializeSorvoMemory(kEngineBlock);
    EXPECT_EQ(sorvo::Malloc(0x2000), nullptr);
    EXPECT_NE(g_errors.find("Out of memory"), std::string::npos) << g_errors;
    EXPECT_EQ(MemBlockGet(), kOtherBlock);
}

}  // namespace
