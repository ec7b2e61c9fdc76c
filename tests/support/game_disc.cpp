/*
 * Prepares the process's memory once, then serves a temporary folder as the disc for as long as a
 * TestDisc lives.
 */
#include "tests/support/game_disc.h"

#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tools/lib/game_memory.h"

void TestUseGameMemory() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    ToolInitGameMemory();
    OSHostSetGameThread(false);
    // The forced super block applies to the MemBlockInit after it: block 2 (6 MB) goes to super
    // block 0, the work block (10 MB) to 1.
    MEMSys_ForceSuperBlock(0);
    MemBlockInit(2, 0x600000, nullptr, MEM_POLICY_LIFO, nullptr);
    MEMSys_ForceSuperBlock(1);
    MemBlockInit(TEST_WORK_BLOCK, 0xA00000, nullptr, MEM_POLICY_LIST_FF, nullptr);
    MemBlockSet(TEST_WORK_BLOCK);
}

TestDisc::TestDisc() {
    TestUseGameMemory();
    CPAKFileMgr::Init();
    CPAKFileMgr::m_bTryDiskFiles = true;
    std::string error;
    DVDHostSetRoot(m_dir.Path(), error);
}

TestDisc::~TestDisc() {
    CPAKFileMgr::Init();
    CPAKFileMgr::m_bTryDiskFiles = false;
}

void TestDisc::Write(const std::string& name, const std::string& bytes) {
    m_dir.Write(name, bytes);
    CPAKFileMgr::DeleteFile(name.c_str());
    std::string error;
    DVDHostSetRoot(m_dir.Path(), error);
}
