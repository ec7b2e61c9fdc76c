#include "tests/support/workout_run.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/event_handlers.h"
#include "app/loop.h"
#include "app/main.h"
#include "foundation/cmdbinder.h"
#include "foundation/peripheral.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "menus/actions/gameflowactions.h"
#include "menus/menuingame.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "render/display/dc_ngcgx.h"
#include "render/display/displaycontext.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/ai/ai.h"
#include "sound/game/sndmgr.h"
#include "tests/support/golden.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/script_tools.h"
#include "vision/camera.h"
#include "vision/camresource.h"
#include "vision/tracker.h"
#include "workout/game.h"
#include "workout/script.h"
#include "workout/workoutmgr.h"

namespace {

WorkoutRun* s_poRun = nullptr;

constexpr unsigned int kCameraBlock = 4;

// The archive of a run's own workout file, added before the game data so that its "game.ini"
// is the one read.
const char kCustomArchive[] = "data/test/custom.pak";
const char kCustomGameIni[] =
    "[General]\n"
    "InitialGameState = WORKOUT\n"
    "CustomWorkout = true\n"
    "CustomWorkoutFile = data/test/workout.ini\n";

// Once per process: the memory as start-up lays it out and the demo disc with its base archive
// in the persistent block. Nothing is drawn: there is no display context.
void PrepareOnce() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    OSHostSetFixedStep(true);
    MAIN_InitConsole();
    std::string error;
    ASSERT_TRUE(DVDHostSetRoot(DemoDiscPath(), error)) << error;
    MEMSys_ForceSuperBlock(0);
    MemBlockInit(1, 0x2B3333, nullptr, MEM_POLICY_LIFO, nullptr);
    // The work block the game's loads and growing arrays pass through.
    MemBlockInit(2, 0x14CCCC, nullptr, MEM_POLICY_LIFO, nullptr);
    MEMSys_ForceSuperBlock(1);
    MemBlockSet(1);
    OSHostSetGameThread(true);
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = 1;
    CPAKFileMgr::m_bTryDiskFiles = false;
    CPAKFileMgr::AddPAKFile(CLanguageMgr::szProcessLanguageString("data/pak0.pak"));
    // The remotes and the input controller as start-up sets them up, and the debug commands.
    RVL_Control::Init();
    gPeriphController.Initialize();
    for (int i = 0; i < IPT_PeripheralControllerNGC::NB_SLOTS; ++i) {
        gPeriphController.SetInput(i, &gaInput[i]);
        gPeriphController.poGetPeripheral(i)->SetVariable(&gaInput[i]);
    }
    goCmdBinder.Init("data/others/debug/debugcmds.bnd", 0);
    // The game-flow actions the in-workout pages run, as start-up installs them.
    SorvoCorvane::InstallGameFlowActions();
    OSHostSetGameThread(false);
    gDC = nullptr;
}

void RecordDebug(const char* szText) {
    if (!s_poRun) return;
    HostAllocScope host;
    s_poRun->debug += szText;
    if (std::strncmp(szText, "Change State: ", 14) != 0) return;
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, "%8.2f  %.*s", static_cast<double>(CGame::m_fTime),
                  static_cast<int>(std::strcspn(szText, "\n")), szText);
    s_poRun->lines.push_back(szLine);
}

void RecordError(char* szMessage) {
    if (!s_poRun) return;
    HostAllocScope host;
    s_poRun->errors.push_back(szMessage);
}

}  // namespace

WorkoutRun::WorkoutRun() { PrepareOnce(); }

WorkoutRun::~WorkoutRun() { End(); }

const TempDir* WorkoutRun::RunDisc() {
    static TempDir s_oDisc;
    static const bool s_bCopied = CopyDemoDisc(s_oDisc.Path());
    return s_bCopied ? &s_oDisc : nullptr;
}

bool WorkoutRun::Begin(const WorkoutRunSetup& setup, std::string& error) {
    if (!bParseTrackerScript(setup.script, "script", m_script, error)) return false;
    s_poRun = this;
    ERR_SetDebugSink(RecordDebug);
    gErrorCallback = RecordError;

    // The same start for every run: time base, calendar, both random generators, an idle input.
    OSHostSetTime(OSSecondsToTicks(static_cast<OSTime>(1000)));
    OSHostSetCalendarBase(setup.year, setup.month, setup.day);
    std::srand(1);
    ControllerConnectCallback(0, 0, 0);
    CTracker::HostSetScript(&m_script);
    CMenuInGame::HostSetScript(&m_script);

    CProfile& p = CGame::m_oCurrentProfile;
    p.m_bVisitor = setup.guest ? 1 : 0;
    p.m_eTodayWhim = setup.whim;
    p.m_iWorkoutLength = setup.length;
    p.m_iTotalWorkouts = setup.totalWorkouts;
    p.m_iTotalPhysChal = setup.totalPhysChal;
    p.m_bStep = p.m_bStabilityBall = p.m_bHandWeights = setup.equipped ? 1 : 0;
    if (setup.profile) setup.profile(p);

    m_customWorkout = !setup.workoutFile.empty() || !setup.gameIni.empty();
    if (m_customWorkout) {
        std::vector<uint8_t> bytes;
        const std::string ini = setup.gameIni.empty() ? std::string(kCustomGameIni) : setup.gameIni;
        const std::vector<PakEntry> files = {
            {"data/gamedata/game.ini", std::vector<uint8_t>(ini.begin(), ini.end())},
            {"data/test/workout.ini", std::vector<uint8_t>(setup.workoutFile.begin(), setup.workoutFile.end())}};
        if (!BuildPak(files, PakOptions(), bytes, error)) return false;
        // A copy of the demo disc takes the run's archive.
        const TempDir* poDisc = RunDisc();
        if (!poDisc) {
            error = "the demo disc cannot be copied";
            return false;
        }
        poDisc->Write(kCustomArchive, std::string(bytes.begin(), bytes.end()));
        if (!DVDHostSetRoot(poDisc->Path(), error)) return false;
        OSHostSetGameThread(true);
        CPAKFileMgr::m_iMemBlock = 1;
        const bool bAdded = CPAKFileMgr::AddPAKFile(kCustomArchive);
        OSHostSetGameThread(false);
        if (!bAdded) {
            error = "the run's workout archive cannot be read";
            return false;
        }
    }

    // The camera device as start-up makes it, the camera ignored (as "IgnoreCamera" in "QVZ2.ini"
    // asks): the pump takes no frame and no camera screen comes up.
    if (!CAM2D::m_poCam2DDevice) C2DCamMgr::Create(kCameraBlock);
    staticCam.m_bIgnoreCamera = true;

    TInitParams oParams{0, setup.gameParam};
    m_menuAlloc = sorvo::g_pfnSorvoAlloc;
    m_menuFree = sorvo::g_pfnSorvoFree;
    OSHostSetGameThread(true);
    CLoop::bInit(oParams);
    OSHostSetGameThread(false);
    // No audio device: the sound output's frames are due by the time base, so that the coach's
    // lines last as long as they are spoken.
    AIHostShutdown();
    AIHostCapture(nullptr, nullptr);
    m_running = true;
    frames = 0;
    return true;
}

bool WorkoutRun::Frame(float dt) {
    if (!m_running) return false;
    // A frame of a retrace or more ends with a retrace (which moves the time base by one
    // period), so that the remotes give a sample.
    const OSTime llTicks = dt > 0.0f ? static_cast<OSTime>(dt * static_cast<float>(OS_TIMER_CLOCK) + 0.5f) : 0;
    const OSTime llPeriod = VIHostTicksPerRetrace();
    OSHostAdvanceTime(llTicks >= llPeriod ? llTicks - llPeriod : llTicks);
    if (llTicks >= llPeriod)
        VIWaitForRetrace();
    else
        AIHostRetrace();  // the sound output's frames due by the time base
    gfDeltaT = dt;
    OSHostSetGameThread(true);
    gPeriphController.Step();
    const bool bGoOn = CLoop::bLoop(dt);
    OSHostSetGameThread(false);
    ++frames;
    return bGoOn;
}

bool WorkoutRun::RunToEnd(long maxFrames) {
    for (long i = 0; i < maxFrames; ++i)
        if (!Frame()) return true;
    return false;
}

bool WorkoutRun::RunUntilState(int state, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (!Frame()) return false;
        if (CGame::m_iState == state) return true;
    }
    return false;
}

void WorkoutRun::End() {
    if (!m_running) return;
    OSHostSetGameThread(true);
    CLoop::Finish();
    if (m_customWorkout) CPAKFileMgr::DelPAKFile(kCustomArchive);
    OSHostSetGameThread(false);
    m_running = false;
    // The phase's menu block is gone: the engine's hooks go back to what the test had.
    sorvo::g_pfnSorvoAlloc = m_menuAlloc;
    sorvo::g_pfnSorvoFree = m_menuFree;
    CTracker::HostSetScript(nullptr);
    CMenuInGame::HostSetScript(nullptr);
    ERR_SetDebugSink(nullptr);
    s_poRun = nullptr;
    // What the workout stored (history, calendar, challenge entries) goes with the run.
    CProfile& p = CGame::m_oCurrentProfile;
    p.m_bVisitor = 1;
    p.SetToDefaults();
    p.m_iCreditType = p.m_iCreditLength = p.m_iCreditDaysAgo = 0;
}

std::string WorkoutRun::Trace(const WorkoutRunSetup& setup, long maxFrames) {
    WorkoutRun run;
    std::string error;
    EXPECT_TRUE(run.Begin(setup, error)) << error;
    return run.TraceToEnd(maxFrames);
}

std::string WorkoutRun::TraceToEnd(long maxFrames, const std::function<void()>& afterFrame) {
    std::string text;
    bool bDone = false;
    for (long i = 0; i < maxFrames && !bDone; ++i) {
        const size_t before = lines.size();
        bDone = !Frame();
        // The exercise each entry into an exercise starts.
        if (lines.size() > before && CGame::m_iState == GS_WORKOUT_EXERCISE) {
            const CExercise* e = CWorkoutMgr::poGetCurExercise();
            lines.back() += std::string("  [") + (e ? e->m_szName : "rest slot") + "]";
        }
        if (afterFrame) afterFrame();
    }
    lines.push_back(bDone ? "phase over after " + std::to_string(frames) + " frames"
                          : "phase still running after " + std::to_string(frames) + " frames");
    for (const std::string& line : lines) text += line + "\n";
    EXPECT_TRUE(errors.empty()) << errors.front();
    return text;
}

namespace {

// A duration as the file gives it: 20, 33.75.
std::string Decimal(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

std::string WorkoutFileText(const std::vector<WorkoutFileEntry>& entries) {
    std::string text = "[Workout]\nNumExercises = " + std::to_string(entries.size()) + "\nIndexOffset = 0\n";
    for (size_t i = 0; i < entries.size(); ++i)
        text += "\n[Exercise" + std::to_string(i + 1) + "]\nName = " + entries[i].name +
                "\nDuration = " + Decimal(entries[i].duration) + "\nRest = " + std::to_string(entries[i].rest) + "\n";
    return text;
}

std::string DebugWithoutActorLoads(std::string text) {
    const std::string line = "CAnimatedModel: direct Disk File not found, loading from disknodes or pakfiles...\n";
    for (size_t at; (at = text.find(line)) != std::string::npos;) text.erase(at, line.size());
    for (size_t at; (at = text.find(" font not found")) != std::string::npos;) {
        const size_t begin = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
        const size_t end = std::min(text.find('\n', at), text.size() - 1);
        text.erase(begin, end + 1 - begin);
    }
    return text;
}

void ExpectGolden(const std::string& name, const std::string& text) {
    EXPECT_TRUE(BytesMatchGolden(text, std::string(FC_SOURCE_DIR) + "/tests/workout/golden/" + name));
}

std::vector<std::string> QueuedStatements() {
    std::vector<std::string> out;
    for (int i = 0; i < CScript::m_iNumScriptInst; ++i) {
        const TScrInst& inst = *CScript::poGetInst(i);
        char sz[320];
        if (inst.m_iCommand == SCMD_WAIT && inst.m_iChannel == SCH_TIMER)
            std::snprintf(sz, sizeof sz, "wait %g", static_cast<double>(inst.m_afArgs[0]));
        else
            std::snprintf(sz, sizeof sz, "%s %s%s%s", ScriptCommandName(inst.m_iCommand),
                          ScriptChannelName(inst.m_iChannel), inst.m_szResource[0] ? " " : "", inst.m_szResource);
        out.push_back(sz);
    }
    return out;
}

void ExpectStatements(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    std::string all;
    for (const std::string& statement : actual) all += "\n  " + statement;
    ASSERT_EQ(actual.size(), expected.size()) << all;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(fnmatch(expected[i].c_str(), actual[i].c_str(), 0), 0) << expected[i] << " ?" << all;
}

void ClearCoachScript() {
    CQVZSndMgr::StopVoice();
    CScript::Clear(true);
}

WorkoutRunDisplay::WorkoutRunDisplay() {
    if (!gpoMB[TOOL_DISPLAY_BLOCK]) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(TOOL_DISPLAY_BLOCK, TOOL_DISPLAY_BLOCK_SIZE, "DISPLAY_CONTEXT_MEMORY_BLOCK", MEM_POLICY_LIST_FF,
                     nullptr);
    }
    m_poDC = new DC_NgcGX;
    m_poDC->Init(reinterpret_cast<void*>(static_cast<intptr_t>(TOOL_DISPLAY_BLOCK)));
    gDC = m_poDC;
}

WorkoutRunDisplay::~WorkoutRunDisplay() {
    gDC = nullptr;
    delete m_poDC;
}
