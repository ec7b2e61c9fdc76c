#include "tools/lib/game_memory.h"

#include "app/main.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"

namespace {
// More than the game's 0x2B3333: a test program loads the whole front end again for each test,
// and the LIFO block keeps what an earlier test freed below a later allocation.
constexpr int kPersistentBlockSize = 0x380000;
constexpr int kArchiveBlockSize = 0x2800000;  // MEM2 keeps room for the menu engine's block after it
}  // namespace

void ToolInitGameMemory() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    // A tool shows nothing: retrace waits pass at once.
    OSHostSetFixedStep(true);
    MAIN_InitConsole();
    MEMSys_ForceSuperBlock(0);
    MemBlockInit(1, kPersistentBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    MEMSys_ForceSuperBlock(1);
    MemBlockInit(TOOL_ARCHIVE_BLOCK, kArchiveBlockSize, nullptr, MEM_POLICY_LIST_FF, nullptr);
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    OSHostSetGameThread(true);
}

void ToolInitDisplayMemory() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    ToolInitGameMemory();
    // Both in MEM2: the tools' set-up leaves little room in MEM1.
    MEMSys_ForceSuperBlock(1);
    if (!gpoMB[2]) MemBlockInit(2, 0x14CCCC, nullptr, MEM_POLICY_LIFO, nullptr);
    MemBlockInit(TOOL_DISPLAY_BLOCK, TOOL_DISPLAY_BLOCK_SIZE, "DISPLAY_CONTEXT_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr);
    MemBlockSet(1);
}
