// The tools' display keeps its scratch picture in the host's memory: the game block current when
// it is first used may be emptied and handed out again without the display writing into it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "foundation/memblock.h"
#include "tools/lib/tool_display.h"

namespace {

constexpr int kBlock = 9;
constexpr int kBytes = 640 * 528 * 2;

TEST(ToolDisplayMemory, ItsClearsWriteNothingIntoAGameBlockEmptiedSince) {
    ToolDisplay display;
    if (!gpoMB[kBlock]) {
        MEMSys_ForceSuperBlock(1);
        ASSERT_TRUE(MemBlockInit(kBlock, 2 * kBytes, nullptr, MEM_POLICY_LIST_FF, nullptr));
        MEMSys_ForceSuperBlock(-1);
    }
    {
        CMemBlockScope block(kBlock);
        ToolDisplay::Clear(10, 20, 30);
    }
    MemBlockReset(kBlock);
    unsigned char* p = nullptr;
    {
        CMemBlockScope block(kBlock);
        p = static_cast<unsigned char*>(pAllocation(kBytes, __FILE__, __LINE__));
    }
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5a, kBytes);
    ToolDisplay::Clear(200, 100, 50);
    size_t changed = 0;
    for (int i = 0; i < kBytes; ++i) changed += p[i] != 0x5a;
    EXPECT_EQ(changed, 0u);
}

}  // namespace
