// The coach script runtime: channels, queues, waits, stops, variables and insertion, frame by
// frame. The timing cases run through "fctool mvs run" against golden traces; the rest run the
// runtime in the test.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/motioninstance.h"
#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/material/matmgr.h"
#include "render/scrfx.h"
#include "render/shader/shadermgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "tests/support/golden.h"
#include "tests/support/script_disc.h"
#include "tests/support/sound_project.h"
#include "tests/support/test_support.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/exercise_text.h"
#include "tools/lib/script_tools.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/scene.h"
#include "workout/script.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The disc the scripts play on: the coach and the ball, animations of their table lengths (Idle
// 1 s, Walk and Wave 0.5 s, Long 2 s, M1 to M8 1 s) with the coach standing still, the ball's
// "Idle_withBall", the lip-sync morph of "Hello", the events Hello, Song, Stop_Song and Birds,
// and the camera path "path" of 1 s.
void WriteRunDisc(const TempDir& disc) {
    scriptdisc::WriteActors(disc);
    std::vector<SkelAnimText> anims = {
        {"Idle", "Idle.anm", 1.0f}, {"Walk", "Walk.anm", 0.5f}, {"Wave", "Wave.anm", 0.5f}, {"Long", "Long.anm", 2.0f}};
    for (int i = 1; i <= 8; ++i) anims.push_back({"M" + std::to_string(i), "M" + std::to_string(i) + ".anm", 1.0f});
    for (const SkelAnimText& a : anims) disc.Write("data/actors/anims/" + a.name + ".xsm", scriptdisc::StillMotion(a.seconds));
    disc.Write("data/actors/anims/Idle_withBall.xsm", scriptdisc::StillMotion(1.0f));
    disc.Write("data/gamedata/skelAnims.txt", SkelAnimsText(anims));
    disc.Write("data/actors/anims/lipsync/Hello.xpm", scriptdisc::LipSync());
    WriteSoundEvents(disc, "data/sound/velmora.bdel", {"Hello", "Song", "Stop_Song", "Birds"});
    disc.Write("data/common/cameras/path.cam", Bytes(BuildCamFile(StillCamera(0, -400, 100, 0, 0, 100, 1))));
}

// ---- Golden traces of fctool mvs run ----------------------------------------------------------

// A line that must show in a frame of the trace.
struct FrameLine {
    int frame;
    const char* line;
};

struct RunCase {
    const char* name;
    const char* script;
    int frames;
    const char* dt;
    const char* extra;  // further options of the run
    std::vector<FrameLine> lines;
    std::vector<const char*> absent;  // texts that appear nowhere in the trace
};

const RunCase kRunCases[] = {
    {"start_drops_queue",
     "start animation 'Long';\n"
     "append animation 'Walk';\n"
     "append animation 'Wave';\n"
     "wait 0.5;\n"
     "start animation 'Idle';\n"
     "wait animation;\n"
     "end;\n",
     6,
     "0.4",
     "",
     {{1, "animation: queues #2 (2 waiting)"}, {2, "animation: drops 2 queued"}, {2, "animation: starts #4"}},
     {"starts #1", "starts #2"}},
    // Appends on idle channels start at once; behind a playing animation, in the frame after it
    // ends; ambience is never busy and takes one queued statement per frame. The script itself
    // is done from the first frame while the appends play.
    {"append",
     "append animation 'Walk';\n"
     "append animation 'Idle';\n"
     "append ambience 'Birds';\n"
     "append ambience 'Birds';\n"
     "append ambience 'Birds';\n"
     "end;\n",
     6,
     "0.4",
     "",
     {{1, "animation: starts #0 \"Walk\""},
      {1, "animation: queues #1 (1 waiting)"},
      {1, "ambience: starts #2"},
      {1, "-> done; playing: animation"},
      {2, "ambience: starts #3"},
      {2, "-> done; playing: animation"},
      {3, "animation: starts #1 \"Idle\""},
      {3, "ambience: starts #4"},
      {4, "ambience: ends #4"},
      {6, "animation: ends #1"}},
     {}},
    // 1.0 s in frames of 0.4 s ends in the third frame with 0.2 s over, which the next wait
    // counts: two waits of 0.5 s end one second later, like one of 1.0 s.
    {"timed_waits",
     "wait 1.0;\n"
     "set avatar_enabled=1;\n"
     "wait 0.5;\n"
     "wait 0.5;\n"
     "set avatar_enabled=0;\n"
     "end;\n",
     6,
     "0.4",
     "",
     {{1, "-> busy, waiting on timer 0.400 of 1.000"},
      {3, "wait timer: ends, 0.200 over"},
      {3, "#1 set avatar_enabled=1"},
      {3, "-> busy, waiting on timer 0.200 of 0.500"},
      {4, "wait timer: ends, 0.100 over"},
      {5, "wait timer: ends, 0.000 over"},
      {5, "#4 set avatar_enabled=0"}},
     {}},
    // Without music a beat wait ends at the next frame's check; with music on the frame before
    // the one whose time passes the next beat (0.469 s at 128 beats per minute: every other frame
    // of 0.25 s), and the bar when the beat in the bar comes round to 0 (the clock ran one beat
    // on the first frame, before the music started).
    {"beat_wait",
     "wait beat;\n"
     "start music 'Song';\n"
     "wait beat;\n"
     "wait bar;\n"
     "stop music;\n"
     "wait bar;\n"
     "end;\n",
     12,
     "0.25",
     "",
     {{1, "-> busy, waiting on beat"},
      {2, "wait beat: ends"},
      {2, "-> busy, waiting on beat; playing: music"},
      {3, "music: beat"},
      {3, "wait beat: ends"},
      {5, "music: beat"},
      {7, "music: bar"},
      {7, "wait bar: ends"},
      {7, "-> busy, waiting on bar"},
      {8, "wait bar: ends"}},
     {}},
    {"never_busy",
     "start ambience 'Birds';\n"
     "wait music;\n"
     "wait ambience;\n"
     "wait soundfx;\n"
     "wait hud;\n"
     "wait avatar;\n"
     "wait vscreen;\n"
     "wait speech;\n"
     "wait travelling;\n"
     "wait fx;\n"
     "wait animation;\n"
     "wait all;\n"
     "set avatar_enabled=1;\n"
     "end;\n",
     2,
     "0.4",
     "",
     {{1, "wait travelling: ends"}, {1, "wait all: ends"}, {1, "#12 set avatar_enabled=1"}, {1, "-> done"}},
     {}},
    // A named wait watches that animation (any case); a name no slot holds watches the channel.
    {"named_wait",
     "start animation 'Long';\n"
     "start animation 'Wave' mixing=1;\n"
     "wait animation 'wave';\n"
     "set avatar_enabled=1;\n"
     "wait animation 'Missing';\n"
     "set avatar_enabled=0;\n"
     "end;\n",
     10,
     "0.25",
     "",
     {{3, "wait animation: ends"},
      {3, "#3 set avatar_enabled=1"},
      {8, "-> busy, waiting on animation; playing: animation"},
      {9, "wait animation: ends"},
      {9, "#5 set avatar_enabled=0"}},
     {}},
    {"stop_all",
     "start fx 'fade_in' time=2.0 g=40;\n"
     "start animation 'Idle' loops=forever;\n"
     "start speech 'Hello';\n"
     "start travelling 'path' loop_type=1;\n"
     "start music 'Song';\n"
     "wait 0.5;\n"
     "stop all;\n"
     "end;\n",
     6,
     "0.4",
     "",
     {{1, "-> busy, waiting on timer 0.400 of 0.500; playing: animation speech travelling music fx"},
      {2, "#6 stop all"},
      // The coach's animation fades out over the next update.
      {2, "-> done; playing: animation travelling fx"},
      {3, "-> done; playing: fx"},
      {5, "-> done"}},
     {}},
    // Two statements inserted while a timed wait holds run first, in order; the wait then runs
    // the 0.6 s it had left and ends when it would have anyway.
    {"insert_during_wait",
     "start animation 'Idle' loops=forever;\n"
     "wait 1.0;\n"
     "set avatar_enabled=1;\n"
     "end;\n",
     4,
     "0.4",
     "--insert 2 \"start speech 'Hello'\" --insert 2 \"set coach_smile_weight=0.5\"",
     {{2, "wait timer: interrupted at #1, 0.600 to go"},
      {2, "#1 start speech"},
      {2, "#2 set coach_smile_weight=0.500"},
      {2, "#3 wait 0.600"},
      {2, "-> busy, waiting on timer 0.400 of 0.600"},
      {3, "wait timer: ends, 0.200 over"},
      {3, "#4 set avatar_enabled=1"}},
     {}},
    // After a full reinitialisation the first animation and camera path do not blend; after a
    // partial one they do.
    {"reinit_blend",
     "set animation_blend_in_time=0.5;\n"
     "set travelling_smooth_in_time=1.0;\n"
     "start animation 'Idle' blend_in_time=0.8;\n"
     "start travelling 'path';\n"
     "start animation 'Walk';\n"
     "start travelling 'path';\n"
     "end;\n",
     5,
     "0.4",
     "--reinit 3 keep --reinit 5 full",
     {{1, "animation: starts #2 \"Idle\" blend_in 0.000"},
      {1, "travelling: starts #3 \"path\" smooth_in 0.000"},
      {1, "animation: starts #4 \"Walk\" blend_in 0.500"},
      {1, "travelling: starts #5 \"path\" smooth_in 1.000"},
      {3, "animation: starts #2 \"Idle\" blend_in 0.800"},
      {3, "travelling: starts #3 \"path\" smooth_in 1.000"},
      {5, "animation: starts #2 \"Idle\" blend_in 0.000"},
      {5, "travelling: starts #3 \"path\" smooth_in 0.000"}},
     {}},
    {"mixing_limit",
     "start animation 'Long' loops=forever;\n"
     "start animation 'M1' mixing=1 loops=forever;\n"
     "start animation 'M2' mixing=1 loops=forever;\n"
     "start animation 'M3' mixing=1 loops=forever;\n"
     "start animation 'M4' mixing=1 loops=forever;\n"
     "start animation 'M5' mixing=1 loops=forever;\n"
     "start animation 'M6' mixing=1 loops=forever;\n"
     "start animation 'M7' mixing=1 loops=forever;\n"
     "start animation 'M8' mixing=1 loops=forever;\n"
     "end;\n",
     1,
     "0.4",
     "",
     {{1, "animation: starts #7 \"M7\""},
      {1, "ERROR: SCRIPT RUNTIME ERROR: Maximum number of mixing animations exceeded"},
      {1, "animation: no mixing slot for #8, not played"}},
     {"starts #8"}},
};

// The lines of frame n of a trace, up to the next frame.
std::string FrameText(const std::string& trace, int n) {
    const std::string head = "frame " + std::to_string(n) + " ";
    const size_t at = trace.find("\n" + head);
    if (at == std::string::npos) return "";
    const size_t end = trace.find("\nframe ", at + 1);
    return trace.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

TEST(MvsRun, TimingCasesMatchTheirGoldenTraces) {
    TempDir disc;
    WriteRunDisc(disc);
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".mvs";
        disc.Write(file, c.script);
        const std::string options =
            std::string("--frames ") + std::to_string(c.frames) + " --dt " + c.dt + (c.extra[0] ? " " : "") + c.extra;
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " mvs run " + disc / file + " " + options);
        EXPECT_EQ(r.err, "");
        // Only the mixing limit reports an error.
        EXPECT_EQ(r.status, std::string(c.name) == "mixing_limit" ? 1 : 0);
        for (const FrameLine& l : c.lines)
            EXPECT_NE(FrameText(r.out, l.frame).find(l.line), std::string::npos) << "frame " << l.frame << ": " << l.line
                                                                                 << "\n"
                                                                                 << r.out;
        for (const char* text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text;

        const std::string trace = "$ fctool mvs run " + file + " " + options + "\n" + c.script + "----\n" + r.out;
        const std::string path = std::string(FC_SOURCE_DIR) + "/tests/workout/golden/mvs_run_" + c.name + ".txt";
        EXPECT_TRUE(BytesMatchGolden(trace, path));
    }
}

TEST(MvsRun, RefusesBadOptions) {
    TempDir disc;
    WriteRunDisc(disc);
    disc.Write("a.mvs", "wait 1;\n");
    const std::string run = std::string(FC_FCTOOL) + " mvs run " + disc / "a.mvs";
    for (const char* options : {"", "--frames 3", "--dt 0.1", "--frames 0 --dt 0.1", "--frames 2 --dt -1",
                                "--frames 2 --dt 0.1 --insert 0 \"wait 1\"", "--frames 2 --dt 0.1 --reinit 1 half"}) {
        const CommandResult r = RunCommand(run + " " + options);
        EXPECT_EQ(r.status, 2) << options;
        EXPECT_NE(r.err.find("usage: fctool mvs"), std::string::npos) << options;
    }
    const CommandResult missing = RunCommand(std::string(FC_FCTOOL) + " mvs run " + disc / "none.mvs --frames 1 --dt 1");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.mvs does not exist"), std::string::npos);
    // A script that does not parse is reported on standard error, without debug prefixes, and not
    // run.
    disc.Write("bad.mvs", "start animation 'Nowhere';\nset avatar_enabled=0.5;\n");
    const CommandResult bad = RunCommand(std::string(FC_FCTOOL) + " mvs run " + disc / "bad.mvs --frames 1 --dt 1");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("\n*********** Animation 'data/actors/anims/Nowhere' not found\n"), std::string::npos)
        << bad.err;
    EXPECT_NE(bad.err.find("\nParse error in bad.mvs, line 2: Invalid variable value '0.5'.\n"
                           "2 parse errors found in bad.mvs: Stopping execution.\n"),
              std::string::npos)
        << bad.err;
    EXPECT_EQ(bad.err.find("debug:"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("ERROR"), std::string::npos) << bad.err;
}

// ---- The runtime in the test ---------------------------------------------------------------------

std::vector<std::string>* g_errors = nullptr;
std::string* g_debug = nullptr;
std::vector<int>* g_events = nullptr;

// The game code runs on the game thread: what the test keeps stays with the host.
void RecordError(char* message) {
    HostAllocScope host;
    g_errors->push_back(message);
}
void RecordDebug(const char* text) {
    HostAllocScope host;
    g_debug->append(text);
}
void RecordEvent(int event, int, int, float) {
    HostAllocScope host;
    g_events->push_back(event);
}

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        WriteRunDisc(disc);
        DVDHostReset();
        std::string error;
        OSHostSetGameThread(true);  // the world's memory goes to the game's blocks
        ASSERT_TRUE(ToolInitScriptWorld(disc.Path(), error)) << error;
        OSHostSetGameThread(false);  // the test's own memory stays with the host
        g_errors = &errors;
        g_debug = &debug;
        g_events = &events;
        savedCallback = gErrorCallback;
        gErrorCallback = RecordError;
        ERR_SetDebugSink(RecordDebug);
        CScript::m_pfTrace = RecordEvent;
    }
    void TearDown() override {
        CScript::m_pfTrace = nullptr;
        gErrorCallback = savedCallback;
        ERR_SetDebugSink(nullptr);
        g_errors = nullptr;
        g_debug = nullptr;
        g_events = nullptr;
        DVDHostReset();
    }

    // Adds the statements, one per line, each through bScriptCmd.
    void Script(const std::string& text, bool insert = false) {
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty()) { EXPECT_TRUE(CScript::bScriptCmd(insert, "test", 1, "%s", line.c_str())) << line; }
            at = end == std::string::npos ? text.size() : end + 1;
        }
    }
    // The world at rest again, on the same disc.
    static void Reset() {
        OSHostSetGameThread(true);
        ToolResetScriptWorld();
        OSHostSetGameThread(false);
    }
    bool Frame(float dt = 0.4f) { return ToolScriptFrame(dt); }
    // Frames until the script is done; their number, or -1 after max frames.
    int FramesToDone(float dt, int max = 50) {
        for (int i = 1; i <= max; ++i)
            if (!Frame(dt)) return i;
        return -1;
    }
    int Handle(const char* anim) {
        return CAnimMgr::iLoadAnimation((std::string("data/actors/anims/") + anim).c_str());
    }
    // Whether the statement has been executed.
    static bool Executed(int inst) { return CScript::poGetInst(inst)->m_fStartTime >= 0.0f; }
    // Seconds of 0.05 s frames until it is (within 4 s); -1 if it is not.
    float SecondsUntilExecuted(int inst) {
        for (int i = 1; i <= 80; ++i) {
            Frame(0.05f);
            if (Executed(inst)) return i * 0.05f;
        }
        return -1.0f;
    }
    bool Playing(const char* anim) { return CAnimMgr::bIsPlayingAnimation(Handle(anim)); }
    static long Event(int n) { return 0x10000000 + n; }  // Hello 1, Song 2, Stop_Song 3, Birds 4
    // The weight the coach's manual morph of that name moves to; -1 when it has none.
    static float ManualMorphTarget(const char* name) {
        const CManualMorphs& morphs = CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler)->roGetManualMorphs();
        for (int i = 0; i < morphs.iGetCount(); ++i)
            if (strcasecmp(morphs.roGetEntry(i).szName, name) == 0)
                return morphs.roGetEntry(i).fWeight + morphs.roGetEntry(i).fDelta;
        return -1.0f;
    }

    TempDir disc;
    std::vector<std::string> errors;
    std::string debug;
    std::vector<int> events;
    TErrorCallback savedCallback = nullptr;
};

// ---- Variables --------------------------------------------------------------------------------

TEST_F(Runtime, LookAtVariablesSwitchTheCoachBehaviours) {
    const struct {
        const char* statement;
        unsigned int behaviour;
    } cases[] = {
        {"set coach_body_look_at_camera=1", 4 | 1}, {"set coach_head_look_at_camera=1", 4 | 1 | 2},
        {"set coach_body_look_at_camera=0", 4 | 2}, {"set coach_head_look_at_camera=0", 4},
    };
    for (const auto& c : cases) {
        Script(c.statement);
        Frame();
        EXPECT_EQ(CCoachMgr::m_uiBehaviour, c.behaviour) << c.statement;
    }
}

// The amplitudes are levels in dB: the mix fades to the volumes the lines are then sent at.
TEST_F(Runtime, AmplitudesReachTheMixerAsOneTableWithTheFadeTime) {
    Script("set speech_sound_amplitude=-6\nset amplitude_fade_time=2.5\nset music_sound_amplitude=-3");
    Frame();
    auto level = [](int i) { return CSndMixer::fVolumeToDb(CSndMixer::m_oMFS[0].m_afTargetVols[i]); };
    EXPECT_NEAR(level(1), -6.0f, 1e-4f);
    EXPECT_NEAR(level(7), -3.0f, 1e-4f);
    EXPECT_EQ(CSndMixer::m_oMFS[0].m_fDuration, 2.5f);
    Script("set mix_sound_amplitude=-1,-2,-3,-4,-5,-6,-7\nset animation_sound_amplitude=-20\nset hud_sound_amplitude=-30");
    Frame();
    const float expected[9] = {0, -1, -2, -30, -4, -5, -20, -7, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(level(i), expected[i], 1e-4f) << "line " << i;
    // Reinitialisation: amplitudes 0, fade 1 s, morph change 0.5 s.
    CScript::Clear(false);
    Script("set ambience_sound_amplitude=-9");
    Frame();
    EXPECT_EQ(CSndMixer::m_oMFS[0].m_fDuration, 1.0f);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(level(i), i == 5 ? -9.0f : 0.0f, 1e-4f) << "line " << i;
    EXPECT_EQ(CScript::m_fRTVarWeightChangeTime, 0.5f);
}

TEST_F(Runtime, OnlyTheCoachsRegisteredMorphsTakeWeights) {
    Script("set coach_smile_weight=0.4\nset coach_wink_weight=1\nset coach_sad_weight=0.7\nset coach_open_weight=0.2\n"
           "set coach_weight_change_time=3");
    Frame();
    EXPECT_FLOAT_EQ(ManualMorphTarget("mesh_morph_smile"), 0.4f);
    EXPECT_FLOAT_EQ(ManualMorphTarget("mesh_morph_wink"), 1.0f);
    EXPECT_EQ(ManualMorphTarget("mesh_morph_blink"), 0.0f);
    EXPECT_EQ(ManualMorphTarget("sad"), -1.0f);
    EXPECT_EQ(CScript::m_fRTVarWeightChangeTime, 3.0f);
    Script("set avatar_enabled=1\nset vscreen_enabled=1");
    Frame();
    EXPECT_EQ(CScript::m_iRTVarAvatarEnabled, 1);
    EXPECT_EQ(CScript::m_iRTVarVScreenEnabled, 1);
}

// ---- Stop, pause, continue ------------------------------------------------------------------------

TEST_F(Runtime, StopsActOnTheirChannels) {
    const struct {
        const char* stop;
        const char* playing;  // after the stop and one more frame
        long musicLine;       // what the music line plays then
        bool musicClock;      // whether the beat tracking still runs
    } cases[] = {
        {"stop animation", " speech travelling music fx", Event(2), true},
        {"stop speech", " animation travelling music fx", Event(2), true},
        {"stop travelling", " animation speech music fx", Event(2), true},
        {"stop music", " animation speech travelling fx", Event(3), false},
        {"stop fx", " animation speech travelling music", Event(2), true},
        // Fades and the beat tracking go on.
        {"stop all", " fx", Event(3), true},
        {"next all", " animation speech travelling music fx", Event(2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        Reset();
        Script("start fx 'fade_in' time=5\nstart animation 'Idle' loops=forever\nstart speech 'Hello'\n"
               "start travelling 'path' loop_type=1\nstart music 'Song'");
        Frame();
        EXPECT_EQ(ToolPlayingChannels(), " animation speech travelling music fx");
        Script(c.stop);
        Frame();
        Frame();
        EXPECT_EQ(ToolPlayingChannels(), c.playing);
        EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[7], c.musicLine);
        EXPECT_EQ(CQVZMusicMgr::m_bMusicPlaying, c.musicClock);
    }
}

TEST_F(Runtime, StopAnimationWithoutAMainSlotStopsWhatTheCoachPlays) {
    Script("start animation 'Idle' loops=forever");
    Frame();
    CScript::Clear(true);  // forgets the slot, the coach plays on
    EXPECT_TRUE(Playing("Idle"));
    Script("stop all");
    Frame();
    EXPECT_TRUE(Playing("Idle"));  // "all" stops the animation only from its slot
    Script("stop animation");
    Frame();
    Frame();  // faded out over its blend-out time
    EXPECT_FALSE(Playing("Idle"));
}

TEST_F(Runtime, PauseAndContinueHoldTheCoachAndTheCamera) {
    Script("start travelling 'path'\npause all");
    Frame();
    EXPECT_TRUE(CCoachMgr::m_bPause);
    Frame();  // the pause eases out over 0 s: paused from the next update
    const float held = CSceneMgr::m_poAutoCamera->fGetTime();
    Frame();
    EXPECT_TRUE(CSceneMgr::m_poAutoCamera->bIsPaused());
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->fGetTime(), held);
    Script("continue speech\ncontinue travelling smooth_in_time=0");
    Frame();
    EXPECT_FALSE(CCoachMgr::m_bPause);
    Frame();
    EXPECT_GT(CSceneMgr::m_poAutoCamera->fGetTime(), held);
}

// ---- What starts play ----------------------------------------------------------------------------

TEST_F(Runtime, FadesRunFromAndToTheGreyLevel) {
    Script("start fx 'fade_in' time=2 r=40 g=80");
    Frame(0.0f);
    EXPECT_TRUE(CScrFXMgr::bIsPlaying());
    EXPECT_EQ(CScreenFilter::m_fAlpha, 0.0f);  // the filter is on and the fade begins transparent
    EXPECT_EQ(CScrFXMgr::m_fDuration, 2.0f);
    Frame(2.0f);
    EXPECT_FALSE(CScrFXMgr::bIsPlaying());
    EXPECT_EQ(CScreenFilter::m_uiColor, 0xFF505050u);
    EXPECT_EQ(CScreenFilter::m_fAlpha, 1.0f);
    Script("start fx 'fade_out' time=1 b=255");
    Frame(0.5f);
    EXPECT_EQ(CScreenFilter::m_uiColor & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_NEAR(CScreenFilter::m_fAlpha, 0.5f, 0.01f);
    Frame(0.5f);
    EXPECT_EQ(CScreenFilter::m_uiColor, 0x00FFFFFFu);
    EXPECT_EQ(CScreenFilter::m_fAlpha, 0.0f);
}

TEST_F(Runtime, SpeechPlaysTheVoiceUntilItEndsAndIgnoresFoley) {
    Script("start speech 'Hello'\nwait speech\nset avatar_enabled=1");
    CQVZSndMgr::PlayEvent(Event(4), CQVZSndMgr::FOLEY_LINE);
    Frame(0.5f);
    EXPECT_EQ(CQVZSndMgr::m_S32LineEventRequest[CQVZSndMgr::FOLEY_LINE], -1);  // breathing ends
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::VOICE_LINE], Event(1));
    EXPECT_TRUE(CAnimMgr::bIsPlayingMorph(CScript::m_aaiActiveHandlers[SCH_SPEECH][0]));
    EXPECT_EQ(CAnimMgr::m_oEventHandler.m_uiIgnoreMask, 0u);  // tested before the statements
    Frame(0.5f);
    EXPECT_EQ(CAnimMgr::m_oEventHandler.m_uiIgnoreMask, CMotionEventHandler::IGNORE_FOLEY);
    // The line (1 s, half of it played) ends by itself: the sound output keeps to the frames' time.
    const float end = SecondsUntilExecuted(2);
    EXPECT_GE(end, 0.4f);
    EXPECT_LE(end, 1.5f);
    EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
    EXPECT_EQ(CAnimMgr::m_oEventHandler.m_uiIgnoreMask, 0u);
}

TEST_F(Runtime, BallEquipmentPlaysTheBallsAnimation) {
    Script("start animation 'Idle' appar=3 speed=2");
    Frame();
    const TScrInst& idle = *CScript::poGetInst(0);
    ASSERT_NE(idle.m_aiHandles[1], -1);
    EXPECT_EQ(idle.m_aiHandles[1], Handle("Idle_withBall"));
    EXPECT_TRUE(Playing("Idle_withBall"));
    // On the ball, at the script's speed, without blending.
    const Kinema::MotionInstance* ball =
        CAnimMgr::poGetAnimRecord(idle.m_aiHandles[1])->poMotion->poGetMotionInstance();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetActorInstance(), CActorMgr::poGetActorModel(g_iBallHandler)->poGetActorInstance());
    EXPECT_EQ(ball->GetPlaySpeed(), 2.0f);
    EXPECT_EQ(ball->GetWeight(), 1.0f);
    EXPECT_EQ(ball->GetBlendOutTime(), 0.0f);
    // Without the ball's animation: the banner, and the coach plays regardless.
    Script("start animation 'Walk' appar=5");
    Frame();
    EXPECT_EQ(CScript::poGetInst(1)->m_aiHandles[1], -1);
    EXPECT_NE(debug.find("*********** Animation 'data/actors/anims/Walk_withBall' not found\n"), std::string::npos);
    EXPECT_NE(debug.find("Invalid animation asked to be played\n"), std::string::npos);
    EXPECT_TRUE(Playing("Walk"));
    // Other equipment: no ball.
    Script("start animation 'Wave' appar=4");
    Frame();
    EXPECT_EQ(CScript::poGetInst(2)->m_aiHandles[1], 0);
}

TEST_F(Runtime, MixingSlotsAreReusedOnceTheirAnimationEnds) {
    Script("start animation 'Long' loops=forever\nstart animation 'Wave' mixing=1\nstart animation 'Idle' mixing=1");
    Frame(0.25f);
    EXPECT_EQ(CScript::m_iMaxMixingAnims, 2);
    Frame(0.25f);
    Frame(0.25f);  // Wave (0.5 s) has ended, Idle plays on
    Script("start animation 'Walk' mixing=1");
    Frame(0.25f);
    EXPECT_EQ(CScript::m_aaiActiveHandlers[SCH_ANIMATION][1], Handle("Walk"));
    EXPECT_EQ(CScript::m_iMaxMixingAnims, 2);
    EXPECT_STREQ(CScript::m_aszAnimsNames[1], "Walk");
    for (int i = 0; i < 4; ++i) Frame(0.25f);  // Walk and Idle have ended
    // Each test drops the highest slot once it no longer plays; the main animation still plays.
    EXPECT_TRUE(CScript::bIsChannelPlaying(SCH_ANIMATION));
    EXPECT_EQ(CScript::m_iMaxMixingAnims, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Runtime, ATravelWhoseCameraPathLeftTheCacheDoesNotStart) {
    Script("start travelling 'path'");
    OSHostSetGameThread(true);
    MemBlockPush();
    MemBlockSet(TOOL_SCENE_BLOCK);
    CSceneMgr::m_oScene.bLoad("data/scenes/scene0/scene0", nullptr);  // a new, empty camera cache
    MemBlockPop();
    OSHostSetGameThread(false);
    Frame();
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->poGetSequence(), nullptr);
    EXPECT_EQ(CScript::m_aaiActiveHandlers[SCH_TRAVELLING][0], -1);
    EXPECT_NE(std::find(events.begin(), events.end(), STRACE_NO_CAMERA), events.end());
    EXPECT_EQ(debug.find("Travelling"), std::string::npos);
}

// A reset empties the blocks the world's actors and scene were made in: the material and shader
// managers let go of what was made there, and loading by name again makes new ones.
TEST_F(Runtime, AResetForgetsTheMaterialsAndShadersOfTheEmptiedBlocks) {
    auto counts = [] {
        int materials = 0;
        for (const GEOM_MatMgr::EMaterialTag& tag : GEOM_MatMgr::m_aLoadedMaterials) materials += tag.m_bUsed;
        return std::make_pair(materials, GEOM_MatShaderMgr::ms_aLoadedShaders.iGetNbElem());
    };
    auto make = [] {
        OSHostSetGameThread(true);
        MemBlockPush();
        MemBlockSet(TOOL_SCENE_BLOCK);
        const bool made = GEOM_MatMgr::poCreateMaterial("coat", "data/actors/models", false) &&
                          GEOM_MatShaderMgr::poLoadShader("stdmap_reset");
        MemBlockPop();
        OSHostSetGameThread(false);
        return made;
    };
    const auto atRest = counts();
    ASSERT_TRUE(make());
    ASSERT_NE(counts(), atRest);
    Reset();
    EXPECT_EQ(counts(), atRest);
    // Under the sanitizers the old entries would be read after their block was emptied.
    EXPECT_TRUE(make());
}

// ---- Waits ---------------------------------------------------------------------------------------

TEST_F(Runtime, WaitsThatCouldNeverEndDoEnd) {
    const struct {
        const char* script;
        int frames;  // of 0.4 s until the script is done
    } cases[] = {
        // The timer is idle once its wait has ended.
        {"wait 0.2\nwait all", 1},
        // Without a camera path the travelling channel is idle.
        {"wait travelling", 1},
        {"start travelling 'path'\nwait travelling", 4},
        {"start travelling 'path' loop_type=1\nstop travelling\nwait travelling", 2},
        // A negative wait lasts nothing and gives no time to the next one.
        {"wait -1\nwait 0.5", 2},
    };
    for (const auto& c : cases) {
        Reset();
        Script(c.script);
        EXPECT_EQ(FramesToDone(0.4f), c.frames) << c.script;
    }
}

TEST_F(Runtime, AbortingAWaitFreesTheScriptAndRestartsTheTimer) {
    Script("wait 1.0\nwait 1.0\nset avatar_enabled=1");
    Frame();
    Frame();  // 0.8 s into the first wait
    CScript::AbortWaitCmd(SCH_SPEECH);
    EXPECT_EQ(CScript::m_iScriptState, 1);
    CScript::AbortWaitCmd(SCH_TIMER);
    EXPECT_EQ(CScript::m_iScriptState, 0);
    EXPECT_EQ(CScript::m_fWaitTime, 0.0f);
    // The second wait runs its full second from the next frame.
    EXPECT_EQ(FramesToDone(0.4f), 3);
    // "all" aborts any wait.
    Script("start speech 'Hello'\nwait speech");
    Frame();
    CScript::AbortWaitCmd(SCH_ALL);
    EXPECT_FALSE(CScript::bUpdate(0.0f));
    EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());
}

TEST_F(Runtime, InsertionIntoAChannelWaitRunsTheWaitAgainAfterIt) {
    Script("start speech 'Hello'\nwait speech\nset avatar_enabled=1");
    Frame(0.5f);
    Script("set coach_smile_weight=0.5", true);  // becomes statement 1, the wait 2
    EXPECT_EQ(CScript::m_iScriptState, 0);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(ManualMorphTarget("mesh_morph_smile"), 0.5f);
    EXPECT_EQ(CScript::m_iScriptState, 1);  // on the speech again
    EXPECT_GE(SecondsUntilExecuted(3), 0.4f) << "once the line has ended";
}

// ---- Queues --------------------------------------------------------------------------------------

TEST_F(Runtime, ClearPendingKeepsWhatPlays) {
    Script("start animation 'Walk'\nappend animation 'Idle'\nappend speech 'Hello'");
    Frame();
    EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());  // appended on an idle channel: started at once
    CScript::ClearPending(SCH_ANIMATION);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Playing("Idle"));
    Script("append animation 'Wave'\nappend animation 'Idle'");
    Frame();
    CScript::ClearPending(SCH_ALL);
    EXPECT_EQ(CScript::m_aiPendingInstLast[SCH_ANIMATION], -1);
    EXPECT_TRUE(Playing("Wave"));
}

// A channel that never runs dry holds only what is still to play: appending one animation at a
// time behind the playing one goes on past the queue's 256 entries.
TEST_F(Runtime, AQueueThatNeverEmptiesDoesNotFill) {
    Script("start animation 'Walk'");
    for (int i = 0; i < 300; ++i) {
        Script("append animation 'Walk'");
        Frame(0.25f);
        Frame(0.25f);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(CScript::m_aiPendingInstLast[SCH_ANIMATION], 1);
    EXPECT_TRUE(Playing("Walk"));
}

TEST_F(Runtime, ReinitKeepsOrForgetsWhatTheChannelsPlay) {
    Script("start animation 'Idle' loops=forever\nstart travelling 'path'");
    Frame();
    CScript::Reinit(false);
    EXPECT_EQ(CScript::m_aaiActiveHandlers[SCH_ANIMATION][0], Handle("Idle"));
    EXPECT_TRUE(CScript::m_abChannelStarted[SCH_TRAVELLING]);
    EXPECT_EQ(CScript::m_iCurInst, 0);
    CScript::Reinit(true);
    EXPECT_EQ(CScript::m_aaiActiveHandlers[SCH_ANIMATION][0], -1);
    EXPECT_EQ(CScript::m_aaiActiveHandlers[SCH_TRAVELLING][0], -1);
    EXPECT_FALSE(CScript::m_abChannelStarted[SCH_ANIMATION]);
    EXPECT_FALSE(CScript::m_bLastUpdateReturnValue);
}

}  // namespace
