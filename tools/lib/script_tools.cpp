#include "tools/lib/script_tools.h"

#include <cstdio>

#include "animation/actormgr.h"
#include "animation/animdb.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "animation/library/kinema.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/material/matmgr.h"
#include "render/scene/lightmgr.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scrfx.h"
#include "render/shader/shadermgr.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os_thread.h"
#include "sdk/os/os_time.h"
#include "sdk/vi/vi.h"
#include "sound/engine/output/sndoutput.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tools/lib/game_memory.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/scene.h"
#include "workout/script.h"
#include "workout/script_words.h"

namespace {

constexpr int kSceneBlockSize = 0x100000;
constexpr int kScriptBlockSize = 0x40000;
// The sound block as the workout has it, which holds the front end's event list.
constexpr int kSoundBlock = 19;
constexpr int kSoundBlockSize = 0x100000;
constexpr const char* kAnimTable = "data/gamedata/skelAnims.txt";
// The animation library's blocks as the workout has them: the phase's block, which also holds the
// actors' geometry, and the auxiliary block.
constexpr int kAnimBlock = 16;
constexpr int kAnimBlockSize = 0xA00000;
constexpr int kAnimAuxBlock = 25;
constexpr int kAnimAuxBlockSize = 0x100000;
// Loose actor and motion files are read into block 2.
constexpr int kLooseFileBlock = 2;
constexpr int kLooseFileBlockSize = 0x200000;
constexpr const char* kCoachPath = "data/actors/models/Nerya_Grey/Nerya.xac";
constexpr const char* kBallPath = "data/gamedata/models/ball/ball.xac";

// The actors' scene graph (host memory; the nodes the actors make go with their block).
SceneGraphManager* s_poGraph = nullptr;

// The library restarted on empty blocks, the animation manager as the workout starts it (morphs
// on, for the coach's lip sync), and the coach and the ball loaded when the disc has them.
void ResetActors() {
    CCoachMgr::Finish();
    CAnimMgr::Finish();
    CActorMgr::Finish();
    CActorMgr::Init();
    if (Kinema::gKinema) CKNMMgr::Finish();
    {
        // Before the nodes' block is emptied: the root lets go of its children.
        HostAllocScope host;
        delete s_poGraph;
        s_poGraph = nullptr;
        CActorMgr::m_poSceneGraph = nullptr;
    }
    // The actors' and the scene's materials and shaders live in the blocks emptied here and in
    // ToolResetScriptWorld: the managers let go of them first, or a later load by name would
    // find the old ones.
    GEOM_MatMgr::Reset();
    GEOM_MatShaderMgr::Reset();
    const struct {
        int iBlock, iSize;
    } aoBlocks[] = {{kAnimBlock, kAnimBlockSize}, {kAnimAuxBlock, kAnimAuxBlockSize}, {kLooseFileBlock, kLooseFileBlockSize}};
    for (const auto& o : aoBlocks) {
        if (gpoMB[o.iBlock]) {
            MemBlockReset(o.iBlock);
            continue;
        }
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(o.iBlock, o.iSize, nullptr, MEM_POLICY_LIST_FF, nullptr);
    }
    CKNMMgr::Init(kAnimBlock, kAnimAuxBlock);
    {
        HostAllocScope host;
        s_poGraph = new SceneGraphManager("tools");
    }
    CActorMgr::m_poSceneGraph = s_poGraph;
    CAnimMgr::Init(kAnimBlock);
    CAnimMgr::m_bEnableMorphs = true;
    CAnimMgr::m_bInExercises = true;
    CMemBlockScope block(kAnimBlock);
    for (const char* szPath : {kCoachPath, kBallPath})
        if (CPAKFileMgr::bExists(szPath)) CActorMgr::iLoadActor(szPath, nullptr, false);
}

// "a,b,c" of the values up to the last one that is not 0 (at least minCount of them).
template <typename T>
std::string List(const T* values, int count, int minCount, const char* format) {
    int n = count;
    while (n > minCount && values[n - 1] == 0) --n;
    std::string s;
    char buffer[48];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, format, values[i]);
        if (i) s += ",";
        s += buffer;
    }
    return s;
}

// " name=values", unless there are none.
void Field(std::string& s, const char* name, const std::string& values) {
    if (!values.empty()) s += std::string(" ") + name + "=" + values;
}

// The script plays its music alone: no workout songs, the clock stopped (the signals answer true)
// until the script's music command starts it.
void ResetMusicClock() {
    CSongMgr::m_uiMaxSongs = 0;
    CQVZMusicMgr::m_bPlayFirstSong = false;
    CQVZMusicMgr::m_bLoading = false;
    CQVZMusicMgr::StopMusic();
    CQVZMusicMgr::m_fMusicBeatTime = 0.0f;
    CQVZMusicMgr::m_iBarCount = 0;
}

// The retraces due by dt pass, so that the sound output (the engine's refills and the host's
// mix follow the retraces) keeps to the script's time; what is left of dt carries on. The time
// base moves with the retraces alone, so what has been heard by a frame is the same on every run
// at any speed of the machine.
OSTime s_llRetraceDue = 0;
void PassRetraces(float dt) {
    s_llRetraceDue += static_cast<OSTime>(static_cast<double>(dt) * OS_TIMER_CLOCK + 0.5);
    for (const OSTime llPeriod = VIHostTicksPerRetrace(); s_llRetraceDue >= llPeriod; s_llRetraceDue -= llPeriod)
        VIWaitForRetrace();
}

}  // namespace

void ToolResetScriptWorld() {
    s_llRetraceDue = 0;
    CPAKFileMgr::Init();
    CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
    CPAKFileMgr::m_bTryDiskFiles = true;
    if (CPAKFileMgr::bExists("data/pak0.pak")) CPAKFileMgr::AddPAKFile("data/pak0.pak");
    CSndSys::Finish();
    OSHostSetFixedStep(true);
    AIHostShutdown();  // the output's clock starts with the world
    if (!gpoMB[kSoundBlock]) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(kSoundBlock, kSoundBlockSize, nullptr, MEM_POLICY_LIST_FF, nullptr);
    }
    MemBlockReset(kSoundBlock);
    CSndSys::Init(kSoundBlock, "data/sound/velmora.bdel");
    CSndMixer::Init();
    // The output's thread waits for its first retrace, so that its refills fall on the same
    // retraces every run.
    while (CSndSys::m_bInitialized && SND_fn_bIsRenderThreadRunning() && VIHostWaitingThreads() == 0) OSYieldThread();
    if (!gpoMB[TOOL_SCENE_BLOCK]) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(TOOL_SCENE_BLOCK, kSceneBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    }
    // Made here so that loading a script does not announce a new block.
    if (!gpoMB[TOOL_SCRIPT_BLOCK]) {
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(TOOL_SCRIPT_BLOCK, kScriptBlockSize, nullptr, MEM_POLICY_LIFO, nullptr);
    }
    CSceneMgr::m_oScene.Finish();
    // After the camera paths, whose tracks the library allocated.
    ResetActors();
    {
        CMemBlockScope sceneBlock(TOOL_SCENE_BLOCK);
        CAnimDB::Finish();
        // The scene's light and render group joined their registries, whose arrays grew in this block.
        LightMgr::Reset();
        RenderGroupManager::Reset();
        MemBlockReset(TOOL_SCENE_BLOCK);
        CSceneMgr::m_oScene.bLoad("data/scenes/scene0/scene0", nullptr);
        if (CPAKFileMgr::bExists(kAnimTable)) CAnimDB::Load();
    }

    {
        // The coach's look-at slots go with the animation block, as its actor does.
        CMemBlockScope block(kAnimBlock);
        CCoachMgr::SetUp(CActorMgr::poGetSlot(TOOL_COACH_ACTOR) ? TOOL_COACH_ACTOR : -1);
    }
    g_iBallHandler = CActorMgr::poGetSlot(TOOL_BALL_ACTOR) ? TOOL_BALL_ACTOR : -1;
    CQVZSndMgr::Init();
    ResetMusicClock();
    CScrFXMgr::Stop();
    CScreenFilter::SetColor(0);
    CSceneMgr::m_poAutoCamera->Init();
    CScript::Init(TOOL_SCRIPT_BLOCK);
    CScript::Clear(true);
}

bool ToolInitScriptWorld(const std::string& discDir, std::string& error) {
    if (!discDir.empty()) {
        HostAllocScope host;
        if (!DVDHostSetRoot(discDir, error)) return false;
    }
    ToolInitGameMemory();
    ToolResetScriptWorld();
    return true;
}

bool ToolScriptFrame(float dt, const std::function<void()>& beforeScript) {
    PassRetraces(dt);
    CActorMgr::Update(dt);
    CSndSys::Update(dt);
    CSndMixer::Update(dt);
    CQVZSndMgr::Update(dt);
    CQVZMusicMgr::Update(dt);
    CSceneMgr::m_poAutoCamera->Update(dt);
    if (beforeScript) beforeScript();
    const bool busy = CScript::bUpdate(dt);
    CScrFXMgr::Update(dt);
    return busy;
}

std::string ToolPlayingChannels() {
    bool animation = false;
    for (int h : CScript::m_aaiActiveHandlers[SCH_ANIMATION]) animation |= CAnimMgr::bIsPlayingAnimation(h);
    const CAnimCamera* camera = CSceneMgr::m_poAutoCamera;
    const bool travel = camera->poGetSequence() && camera->fGetTime() < camera->poGetSequence()->m_fDuration;
    const long musicLine = CQVZSndMgr::m_S32LineEventRequest[7] != -1 ? CQVZSndMgr::m_S32LineEvent[7] : -1;
    const bool music = musicLine != -1 && musicLine == CScript::m_aaiActiveHandlers[SCH_MUSIC][0];
    const struct {
        bool on;
        const char* name;
    } channels[] = {{animation, "animation"},
                    {CQVZSndMgr::bIsVoicePlaying(), "speech"},
                    {travel, "travelling"},
                    {music, "music"},
                    {CScrFXMgr::bIsPlaying(), "fx"}};
    std::string s;
    for (const auto& c : channels)
        if (c.on) s += std::string(" ") + c.name;
    return s;
}

const char* ScriptCommandName(int command) {
    const char* word = szScrCommandWord(command);
    return word ? word : "?";
}
const char* ScriptChannelName(int channel) {
    if (channel == SCH_TIMER) return "-";
    const char* word = szScrChannelWord(channel);
    return word ? word : "?";
}
const char* ScriptVariableName(int variable) {
    const char* word = szScrVariableWord(variable);
    return word ? word : "?";
}

std::string DescribeScriptInst(const TScrInst& inst, bool resolved) {
    std::string s = std::string(ScriptCommandName(inst.m_iCommand)) + " " + ScriptChannelName(inst.m_iChannel);
    if (inst.m_iCommand == SCMD_SET) {
        s += std::string(" var=") + ScriptVariableName(inst.m_aiArgs[0]);
        Field(s, "ints", List(inst.m_aiArgs + 1, TScrInst::NUM_ARGS - 1, 0, "%d"));
        Field(s, "reals", List(inst.m_afArgs + 1, TScrInst::NUM_ARGS - 1, 0, "%g"));
        return s;
    }
    const bool starts = inst.m_iCommand == SCMD_START || inst.m_iCommand == SCMD_APPEND;
    if (!resolved && starts && inst.m_szResource[0]) s += std::string(" resource=\"") + inst.m_szResource + "\"";
    if (inst.m_szName[0]) s += std::string(" name=\"") + inst.m_szName + "\"";
    if (inst.m_szWaitTarget[0]) s += std::string(" target=\"") + inst.m_szWaitTarget + "\"";
    if (resolved && starts) s += " handles=" + List(inst.m_aiHandles, TScrInst::NUM_HANDLES, 2, "%d");
    Field(s, "ints", List(inst.m_aiArgs, TScrInst::NUM_ARGS, 0, "%d"));
    Field(s, "reals", List(inst.m_afArgs, TScrInst::NUM_ARGS, 0, "%g"));
    return s;
}
