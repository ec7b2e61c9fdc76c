// A test disc for the game-data readers: loose files under data/gamedata/ read through the
// archive manager, with errors and debug text recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/animdb.h"
#include "foundation/error.h"
#include "foundation/pakfile.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "workout/exercisedb.h"

class GameDataDisc : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ToolInitGameMemory();
        OSHostSetGameThread(false);  // the tests' own memory stays with the host
    }
    void SetUp() override {
        DVDHostReset();
        CPAKFileMgr::Init();
        m_savedArchiveBlock = CPAKFileMgr::m_iMemBlock;
        CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
        CPAKFileMgr::m_bTryDiskFiles = true;
        CPAKFileMgr::m_bLogging = false;
        s_self = this;
        ERR_SetDebugSink(TraceSink);
        ERR_SetNoticeSink(NoticeSink);  // notices reach the trace too
        m_savedCallback = gErrorCallback;
        gErrorCallback = RecordError;
    }
    void TearDown() override {
        CExerciseDB::Finish();
        CAnimDB::Finish();
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = m_savedArchiveBlock;  // the sound front end leaves its block there
        gErrorCallback = m_savedCallback;
        ERR_SetDebugSink(nullptr);
        ERR_SetNoticeSink(nullptr);
        s_self = nullptr;
    }
    // Writes data/gamedata/NAME on the disc; call Mount once every file is written.
    void WriteGameData(const std::string& name, const std::string& text) { disc.Write("data/gamedata/" + name, text); }
    void Mount() { MountFolder(disc.Path()); }
    // Mounts the demo disc (read only).
    void MountDemoDisc() { MountFolder(DemoDiscPath()); }
    // Forgets the archive manager's files and mounts an empty disc.
    void MountEmpty() {
        DVDHostReset();
        CPAKFileMgr::Init();
        MountFolder(empty.Path());
    }

    TempDir disc, empty;
    std::vector<std::string> errors;
    std::string trace;
    std::string notices;  // the lines told to the user (ERR_Notice), which also reach the trace

private:
    static void MountFolder(const std::string& folder) {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(folder, error)) << error;
    }
    static void TraceSink(const char* szText) { s_self->trace += szText; }
    static void NoticeSink(const char* szLine) { s_self->notices += szLine; }
    static void RecordError(char* szMessage) { s_self->errors.push_back(szMessage); }
    static inline GameDataDisc* s_self = nullptr;
    TErrorCallback m_savedCallback = nullptr;
    int m_savedArchiveBlock = 0;
};
