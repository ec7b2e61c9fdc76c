#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/appstate.h"
#include "app/loadscr.h"
#include "app/main.h"
#include "foundation/gameglobals.h"
#include "menus/front/menu.h"
#include "workout/game.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "platform/rvl_mem.h"
#include "platform/rvl_system.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/png.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"

namespace {

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Lays out memory afresh for a render mode of the given frame-buffer width.
void LayOutMemory(uint16_t fbWidth) {
    OSHostResetArenas();
    RVL_RenderMode::s_gxRModeObj = GXNtsc480IntDf;
    RVL_RenderMode::s_gxRModeObj.fbWidth = fbWidth;
    RVL_RenderMode::s_pgxRMode = &RVL_RenderMode::s_gxRModeObj;
    MAIN_InitMemory(-1, -1, nullptr);
}

class StartupMemory : public ::testing::Test {
protected:
    void TearDown() override {
        MemBlockHostReset();
        RVL_Mem::s_bMemInitialized = 0;
        OSHostResetArenas();
    }
};

TEST_F(StartupMemory, FrameBuffersTakeRoundedWidthTimes528LinesTimesTwoBytes) {
    const struct {
        uint16_t width;
        uintptr_t bytes;
    } cases[] = {{640, 675840}, {608, 642048}, {600, 642048}};
    for (const auto& c : cases) {
        LayOutMemory(c.width);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(Addr(RVL_Xfb::s_pvFrameBuffer1) % 32, 0u);
        EXPECT_EQ(Addr(RVL_Xfb::s_pvFrameBuffer2) - Addr(RVL_Xfb::s_pvFrameBuffer1), c.bytes);
        EXPECT_EQ(RVL_Xfb::s_pvCurrentFrameBuffer, RVL_Xfb::s_pvFrameBuffer2);
        // The OS heap region starts right after the second buffer.
        EXPECT_GE(Addr(RVL_Mem::s_a10pvHeapDown[0]), Addr(RVL_Xfb::s_pvFrameBuffer2) + c.bytes);
    }
}

TEST_F(StartupMemory, HeapsCoverBothBanks) {
    LayOutMemory(640);
    const uintptr_t osRegionStart = Addr(RVL_Xfb::s_pvFrameBuffer2) + 675840;
    EXPECT_EQ(Addr(RVL_Mem::s_a10pvHeapUp[0]) - osRegionStart, 0x700000u);
    EXPECT_EQ(RVL_Mem::s_hTheHeap, RVL_Mem::s_a10hHeap[0]);
    EXPECT_EQ(__OSCurrHeap, RVL_Mem::s_hTheHeap);
    EXPECT_EQ(RVL_Fifo::s_iFifoSize, 0x80000);

    // Expanded heap 0 runs from the OS heap's end to the top of MEM1.
    EXPECT_EQ(Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[0]), Addr(RVL_Mem::s_a10pvHeapUp[0]));
    EXPECT_EQ(Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[0]) + RVL_Mem::s_a10mhMEMHeapSize[0],
              Addr(OSHostBankEnd(0)));
    // MEM2: heap 1 all but the top 0x19000 bytes, heap 2 those (the MEM2 top is 32-aligned).
    EXPECT_EQ(Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[1]) + RVL_Mem::s_a10mhMEMHeapSize[1],
              Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[2]));
    EXPECT_EQ(RVL_Mem::s_a10mhMEMHeapSize[2], 102400u);
    EXPECT_EQ(Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[2]) + 102400u, Addr(OSHostBankEnd(1)));
    // Nothing is left in the arenas.
    EXPECT_EQ(OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi());
    EXPECT_EQ(OSGetMEM2ArenaLo(), OSGetMEM2ArenaHi());
    EXPECT_EQ(RVL_Mem::s_pvNewCallback, &NewDeleteCallback);
    EXPECT_EQ(RVL_Mem::s_pvDeleteCallback, &NewDeleteCallback);
}

TEST_F(StartupMemory, RemoteAllocatorUsesTheTopOfMem2) {
    LayOutMemory(640);
    void* p = WPADAllocator(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(Addr(p), Addr(RVL_Mem::s_a10mhMEMHeapStartingAddr[2]));
    EXPECT_LT(Addr(p), Addr(OSHostBankEnd(1)));
    EXPECT_EQ(WPADFreeer(p), 1);
}

TEST_F(StartupMemory, NewWithoutABlockUsesTheOsHeapAndDeleteReturnsIt) {
    LayOutMemory(640);
    const long freeBefore = OSCheckHeap(RVL_Mem::s_hTheHeap);
    OSHostSetGameThread(true);
    int* p = new int[1000];
    OSHostSetGameThread(false);
    EXPECT_TRUE(OSHostHeapContains(RVL_Mem::s_hTheHeap, p));
    EXPECT_LT(OSCheckHeap(RVL_Mem::s_hTheHeap), freeBefore);
    OSHostSetGameThread(true);
    delete[] p;
    OSHostSetGameThread(false);
    EXPECT_EQ(OSCheckHeap(RVL_Mem::s_hTheHeap), freeBefore);
}

TEST_F(StartupMemory, NewWithABlockSelectedUsesItAndDeleteReturnsMemoryToItsOwner) {
    LayOutMemory(640);
    RVL_Mem::s_bMemInitialized = 1;  // laid out: the block system takes its super blocks from here
    RVL_Mem::InstallBlockHeaps();
    MemBlockHostReset();
    const long osFree = OSCheckHeap(RVL_Mem::s_hTheHeap);
    OSHostSetGameThread(true);
    int* early = new int(3);  // before any block exists: the OS heap
    OSHostSetGameThread(false);
    EXPECT_TRUE(OSHostHeapContains(RVL_Mem::s_hTheHeap, early));

    MEMSys_ForceSuperBlock(1);
    ASSERT_EQ(MemBlockInit(5, 0x10000, "TEST", MEM_POLICY_LIFO, nullptr), 1);
    MemBlockSet(5);
    OSHostSetGameThread(true);
    int* p = new int[1000];
    OSHostSetGameThread(false);
    EXPECT_EQ(MemGetPointerBlock(p), 5);
    EXPECT_EQ(MemBlockFree(5), 0x10000u - 32 - 4000);

    // Released with other blocks selected, each goes back to its owner.
    MemBlockSet(0);
    OSHostSetGameThread(true);
    delete[] p;
    delete early;
    OSHostSetGameThread(false);
    EXPECT_EQ(MemBlockFree(5), 0x10000u);
    EXPECT_EQ(OSCheckHeap(RVL_Mem::s_hTheHeap), osFree);
    EXPECT_EQ(MemBlockGet(), 0);
}

TEST_F(StartupMemory, HostCodeOnTheGameThreadKeepsItsOwnMemory) {
    LayOutMemory(640);
    OSHostSetGameThread(true);
    int* p = nullptr;
    {
        HostAllocScope host;
        p = new int(7);
    }
    OSHostSetGameThread(false);
    EXPECT_FALSE(OSHostIsArenaAddress(p));
    delete p;
}

using StartupMemoryDeathTest = StartupMemory;

TEST_F(StartupMemoryDeathTest, Mem1HeapFailurePanics) {
    EXPECT_EXIT(
        {
            OSHostResetArenas();
            // Room for the frame buffers and the OS heap only.
            char* lo = static_cast<char*>(OSGetMEM1ArenaLo());
            OSSetMEM1ArenaHi(lo + 2 * 675840 + 0x700000 + 64);
            MAIN_InitMemory(-1, -1, nullptr);
        },
        ::testing::ExitedWithCode(OS_EXIT_PANIC), "MEM1 heap allocation error\\.");
}

TEST_F(StartupMemoryDeathTest, Mem2HeapFailurePanics) {
    EXPECT_EXIT(
        {
            OSHostResetArenas();
            char* lo = static_cast<char*>(OSGetMEM2ArenaLo());
            OSSetMEM2ArenaHi(lo + 0x19000);
            MAIN_InitMemory(-1, -1, nullptr);
        },
        ::testing::ExitedWithCode(OS_EXIT_PANIC), "MEM2 heap allocation error\\.");
}

TEST(StartupRenderMode, ChosenFromTvFormatAndSettings) {
    // PAL with EuRGB60 on and no component cable: 60 Hz interlaced; off: PAL 528 at 50 Hz.
    SCHostSettings saved = SCHostGetSettings();
    SCHostSettings& s = SCHostGetSettings();
    const struct {
        u32 format;
        u8 progressive, eurgb60;
        u32 dtv;
        VITVMode mode;
        u16 efbHeight;
        unsigned freq;
    } cases[] = {
        {VI_PAL, 0, 1, 0, VI_TVMODE_EURGB60_INT, 480, 60},
        {VI_PAL, 0, 0, 0, VI_TVMODE_PAL_INT, 528, 50},
        {VI_NTSC, 1, 0, 0, VI_TVMODE_NTSC_INT, 480, 60},
        {VI_NTSC, 1, 0, 1, VI_TVMODE_NTSC_PROG, 480, 60},
        {VI_EURGB60, 1, 1, 1, VI_TVMODE_EURGB60_PROG, 480, 60},
        {VI_MPAL, 0, 0, 0, VI_TVMODE_MPAL_INT, 480, 60},
    };
    for (const auto& c : cases) {
        s.tvFormat = c.format;
        s.progressive = c.progressive;
        s.eurgb60 = c.eurgb60;
        s.dtvStatus = c.dtv;
        RVL_System::InitRenderMode(nullptr, 0);
        EXPECT_EQ(RVL_RenderMode::s_pgxRMode->viTVmode, c.mode);
        EXPECT_EQ(RVL_RenderMode::s_pgxRMode->efbHeight, c.efbHeight);
        EXPECT_EQ(RVL_RenderMode::s_uiRModeFreq, c.freq);
    }
    SCHostGetSettings() = saved;
}

TEST(StartupStateNames, ExactCaseSensitiveNames) {
    const struct {
        const char* name;
        int state;
    } cases[] = {
        {"APP_STATE_INTROINIT", 1},
        {"APP_STATE_GAMELOADSCR_INIT", 8},
        {"APP_STATE_MENULOADSCR_INIT0", 4},
        {"APP_STATE_AUTOMATED_TEST_GAME", 31},
        {"APP_STATE_AUTOMATED_TEST_MENU", 32},
        {"APP_STATE_AUTOMATED_TEST_INTRO", 33},
        {"APP_STATE_AUTOMATED_TEST_MENU_AND_GAME", 34},
        {"APP_STATE_NONE", 0},
        {"app_state_introinit", 0},
        {"APP_STATE_MENULOADSCR_INIT1", 0},
        {"APP_STATE_GAMELOADSCR_INIT ", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MAIN_eString2AppState(c.name), c.state) << (c.name ? c.name : "(null)");
}

class StartupFirstState : public ::testing::Test {
protected:
    void SetUp() override {
        geFirstAppState = 0;
        // The file is opened through the archive manager, which needs the memory blocks.
        ToolInitGameMemory();
        OSHostSetGameThread(false);
        CPAKFileMgr::Init();
    }
    void UseDisc(const std::string& ini) {
        if (!ini.empty()) disc.Write("QVZ2.ini", ini);
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    }
    TempDir disc;
};

TEST_F(StartupFirstState, ReadsTheIniWithLooseFilesOnOnlyWhileReading) {
    UseDisc("[General]\nInitialState = APP_STATE_GAMELOADSCR_INIT\n");
    CPAKFileMgr::m_bTryDiskFiles = false;
    MAIN_ReadFirstAppState();
    EXPECT_EQ(geFirstAppState, APP_STATE_GAMELOADSCR_INIT);
    EXPECT_FALSE(CPAKFileMgr::m_bTryDiskFiles);
    CPAKFileMgr::m_bTryDiskFiles = true;
    geFirstAppState = 0;
    MAIN_ReadFirstAppState();
    EXPECT_EQ(geFirstAppState, APP_STATE_GAMELOADSCR_INIT);
    EXPECT_TRUE(CPAKFileMgr::m_bTryDiskFiles);
    CPAKFileMgr::m_bTryDiskFiles = false;
}

TEST_F(StartupFirstState, MissingOrUnacceptedGivesTheIntro) {
    const char* inis[] = {
        "",  // no file at all
        "[General]\nInitialState = APP_STATE_NONE\n",
        "[General]\nInitialState = app_state_gameloadscr_init\n",
        "[Other]\nInitialState = APP_STATE_GAMELOADSCR_INIT\n",
        "InitialState = APP_STATE_GAMELOADSCR_INIT\n",
        "[General\nInitialState APP_STATE_GAMELOADSCR_INIT\n\x01\xff",
    };
    for (const char* ini : inis) {
        TempDir d;
        if (*ini) d.Write("QVZ2.ini", ini);
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(d.Path(), error));
        CPAKFileMgr::Init();  // forgets the loose file cached by the case before
        geFirstAppState = 0;
        MAIN_ReadFirstAppState();
        EXPECT_EQ(geFirstAppState, 0) << ini;
    }
}

TEST(StartupStateMachine, OneTransitionPerPassThroughTheWholeCycle) {
    // The workout phase runs in the console's memory with a 60 Hz frame clock. With no disc its
    // data are missing (reported, not fatal here) and its workout logic starts in the menus
    // state, so the phase only fades in and out. The intro shows its strap screen without a
    // picture for its 21 s and skips its three missing movies.
    OSHostSetFixedStep(true);
    MAIN_InitConsole();
    const TErrorCallback savedCallback = gErrorCallback;
    gErrorCallback = [](char*) {};
    geAppState = APP_STATE_NONE;
    std::vector<int> seen;
    int workoutPasses = 0, introPasses = 0, menuPasses = 0, loadScrMode = -1, loadScrBackground = -2;
    for (int i = 0; i < 3000 && seen.size() < 20; ++i) {
        OSHostSetGameThread(true);
        MAIN_ProcessState();
        OSHostSetGameThread(false);
        OSHostAdvanceTime(VIHostTicksPerRetrace());
        if (geAppState == APP_STATE_GAMELOOP) ++workoutPasses;
        // After half a second of menus a page starts a workout, as the game-state action does,
        // for a player whose fitness test is due.
        if (geAppState == APP_STATE_MENULOOP && ++menuPasses == 30) {
            CGame::m_oCurrentProfile.m_bVisitor = 0;
            CGame::m_oCurrentProfile.m_iTotalWorkouts = 9;
            CGame::m_oCurrentProfile.m_iTotalPhysChal = 1;
            CMenu::m_ePrevState = CMenu::m_eState;
            CMenu::m_eState = CMenu::m_eNextState = CMenu::STATE_WORKOUT;
        }
        // The workout's loading screen after such menus shows background 01.
        if (geAppState == APP_STATE_GAMELOADSCR_LOOP && loadScrMode < 0) {
            loadScrMode = CGameGlobals::m_oLoadScreenMode;
            loadScrBackground = CLoadScr::m_iBackground;
        }
        if (geAppState == APP_STATE_INTROLOOP) ++introPasses;
        if (seen.empty() || seen.back() != geAppState) seen.push_back(geAppState);
    }
    gErrorCallback = savedCallback;
    // The workout phase lasts its 3 s fade-out, the menus half a second and their 3 s fade to
    // black.
    const std::vector<int> expected = {1, 2, 3, 4, 16, 6, 7, 17, 18, 8, 19, 9, 10, 20, 21, 5, 16, 6, 7, 17};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(loadScrMode, 2);
    EXPECT_EQ(loadScrBackground, 1);
    EXPECT_GT(workoutPasses, 3 * 60);
    EXPECT_LT(workoutPasses, 3 * 60 + 10);
    EXPECT_GT(introPasses, 21 * 60);
    EXPECT_LT(introPasses, 21 * 60 + 20);
}

TEST(StartupStateMachine, StatesWithoutActionStay) {
    for (int state : {11, 12, 15, 22, 25, 31, 34, 100, -3}) {
        geAppState = state;
        MAIN_ProcessState();
        MAIN_ProcessState();
        EXPECT_EQ(geAppState, state);
    }
}

// ---- The program itself ----------------------------------------------------------------------

class StartupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyDemoDisc(disc.Path()));
    }
    std::string Run(const std::string& args) {
        return std::string(FC_FITCOACH) + " --disc " + disc.Path() + " --nand " + (nand / "nand") + " " + args;
    }
    TempDir disc, nand, out;
};

TEST_F(StartupProgram, HeadlessRunWalksTheStatesAndWritesAScreenshot) {
    const std::string shot = out / "f.png";
    CommandResult r = RunCommand(Run("--headless --frames 100 --trace --screenshot 30:" + shot));
    ASSERT_EQ(r.status, 0) << r.err;
    // The demo disc starts in the workout's loading screen (which fades out for a second), and
    // the workout begins.
    for (const char* line : {"App state: APP_STATE_GAMELOADSCR_INIT -> APP_STATE_GAMEINIT",
                             "App state: APP_STATE_GAMELOADSCR_FINISH -> APP_STATE_GAMELOOP",
                             "Change State: Unknown -> GS_WORKOUT_INTRO"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// A damaged base archive ends the game at once with one line saying which and why (before, a
// later and unrelated error stopped it); with the debug text on, the same line ends it.
TEST_F(StartupProgram, ADamagedBaseArchiveEndsTheGameInOneLine) {
    std::filesystem::resize_file(disc / "data/pak0.pak", 5000);
    CommandResult r = RunCommand(Run("--headless --frames 600"));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("ERROR: Archive data/pak0.pak refused: its payload size ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" does not fit its file of 5000 bytes (file: persistant.cpp line: "), std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    r = RunCommand(Run("--headless --frames 600 --trace"));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("\nERROR: Archive data/pak0.pak refused: its payload size "), std::string::npos) << r.err;
}

TEST_F(StartupProgram, TwoFixedRunsPrintTheSameTrace) {
    CommandResult a = RunCommand(Run("--headless --frames 30 --trace --seed 5"));
    CommandResult b = RunCommand(Run("--headless --frames 30 --trace --seed 5"));
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.err, b.err);
}

TEST_F(StartupProgram, BadHostFoldersAreReportedBeforeTheGameStarts) {
    CommandResult r = RunCommand(std::string(FC_FITCOACH) + " --headless --frames 1 --disc " + (disc / "missing"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;

    nand.Write("file", "x");
    r = RunCommand(std::string(FC_FITCOACH) + " --headless --frames 1 --disc " + disc.Path() + " --nand " +
                   (nand / "file/sub"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("flash storage"), std::string::npos) << r.err;

    r = RunCommand(std::string(FC_FITCOACH) + " --frames x");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--frames"), std::string::npos);
}

// What cannot start says so in one line before the game starts, exit code 2: no display for a
// window (SDL would fall back to showing nothing, for ever), a folder that is no game disc, a
// flash storage folder that is a file.
TEST_F(StartupProgram, AStartThatCannotBeUsedIsOneLineAndExitCode2) {
    out.Write("empty/.keep", "");
    nand.Write("file", "x");
    // No X11 display, no Wayland socket.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=" + (out / "empty") + " ";
    const std::string noRuntimeFolder = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR ";
    const struct {
        std::string command;
        std::string line;
    } cases[] = {
        {noDisplay + Run("--frames 5"),
         "fitcoach: no display: neither an X11 nor a Wayland display answers; --headless runs without a window\n"},
        // Nothing from a library before it.
        {noRuntimeFolder + Run("--frames 5"),
         "fitcoach: no display: neither an X11 nor a Wayland display answers; --headless runs without a window\n"},
        {std::string(FC_FITCOACH) + " --headless --frames 5 --disc " + (out / "empty") + " --nand " + (nand / "nand"),
         "fitcoach: " + (out / "empty") + " is not a game disc: data/pak0.pak missing\n"},
        {std::string(FC_FITCOACH) + " --headless --frames 5 --disc " + disc.Path() + " --nand " + (nand / "file"),
         "fitcoach: the flash storage folder '" + (nand / "file") + "' is a file, not a folder (--nand names a folder)\n"},
    };
    for (const auto& c : cases) {
        const CommandResult r = RunCommand(c.command);
        EXPECT_EQ(r.status, 2) << c.command;
        EXPECT_EQ(r.err, c.line) << c.command;
    }
}

TEST_F(StartupProgram, TheStartOptionWinsOverTheStartFileAndBadValuesAreRefused) {
    // The demo disc starts at the workout's loading screen.
    CommandResult r = RunCommand(Run("--headless --frames 3 --trace --start APP_STATE_INTROINIT"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("App state: APP_STATE_INTROINIT -> APP_STATE_INTROLOOP"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("APP_STATE_GAMELOADSCR"), std::string::npos) << r.err;

    const struct {
        const char* args;
        const char* message;
    } refused[] = {
        {"--start APP_STATE_GAMELOOP", "--start: 'APP_STATE_GAMELOOP' is not a start state"},
        {"--workout missing.ini", "--workout: cannot read missing.ini"},
    };
    for (const auto& c : refused) {
        r = RunCommand(Run(std::string("--headless --frames 3 ") + c.args));
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(StartupProgram, MissingStartFileStartsTheIntro) {
    std::filesystem::remove(disc / "QVZ2.ini");
    CommandResult r = RunCommand(Run("--headless --frames 3 --trace"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("App state: APP_STATE_NONE -> APP_STATE_INTROINIT"), std::string::npos) << r.err;
}

}  // namespace
