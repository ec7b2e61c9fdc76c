// The coach script language: statements, resources, arguments, variables, files and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/sndsys.h"
#include "tests/support/script_disc.h"
#include "tests/support/sound_project.h"
#include "tests/support/test_support.h"
#include "tools/lib/cam_writer.h"
#include "tools/lib/event_list_writer.h"
#include "tools/lib/script_tools.h"
#include "workout/scene.h"
#include "workout/script.h"

namespace mvs_test {

namespace {

// Runs statements and whole script files through CScript and compares the stored TScrInst records,
// and the exact text of each refusal, with what the language allows. The fixture builds a small
// disc, starts the script world on it and routes the two reporting hooks here: messages sent to
// gErrorCallback land in g_errors, debug output in g_trace. The hooks are plain functions without
// a context argument, so these pointers lead them to the running fixture's members; SetUp fills
// them and TearDown clears them. The last tests run the fctool program instead and check its
// output and exit status.
std::vector<std::string>* g_errors = nullptr;
std::string* g_trace = nullptr;

// The error as the game reports it, without the parser's own source position.
void RecordError(char* message) {
    std::string s = message;
    // The search runs from the end, so only the last "(file: " is cut; the same text quoted
    // earlier from a statement would stay. A message without the marker is kept whole.
    const size_t at = s.rfind("(file: ");
    g_errors->push_back(at == std::string::npos ? s : s.substr(0, at));
}
// Output is joined into one string, so a test can search for text that was sent in several calls,
// such as a banner of many lines.
void RecordTrace(const char* text) { g_trace->append(text); }

// Built from a range and not from a C string, so zero bytes inside a camera file are kept.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A disc with animations, lip-sync morphs, an event list and a camera path; the errors the
// parser reports are recorded instead of stopping the program.
class Mvs : public ::testing::Test {
protected:
    static constexpr const char* kCaller = "coach.cpp";
    static constexpr int kCallerLine = 42;

    // The disc files come first because ToolInitScriptWorld is given the finished disc. The hooks
    // are replaced only after the world has started, so errors and trace begin with what the test
    // itself causes.
    void SetUp() override {
        scriptdisc::WriteActors(disc);
        // The set covers each case of the reverse fallback: "Squat" exists only as "Squat_rev",
        // "Both" exists in both forms, and the others only under their plain name.
        for (const char* anim : {"Idle", "ExerIdles/IdleStandBreath_Rep", "Squat_rev", "Both", "Both_rev"})
            disc.Write(std::string("data/actors/anims/") + anim + ".xsm", scriptdisc::StillMotion(1.0f));
        disc.Write("data/actors/anims/lipsync/Hello.xpm", scriptdisc::LipSync());
        // The order matters: the tests expect ids counted from 0x10000001 in this sequence, so
        // Umbrella, the third name, is 0x10000003 and Birds, the fifth, is 0x10000005. Add new
        // events at the end. Only Hello has a lip-sync morph, and only Umbrella has a matching
        // "Stop_" event.
        WriteSoundEvents(disc, "data/sound/velmora.bdel", {"Hello", "NoLips", "Umbrella", "Stop_Umbrella", "Birds"});
        std::string error;
        disc.Write("data/common/cameras/workout.cam", Bytes(BuildCamFile(StillCamera(0, -400, 100, 0, 0, 100, 5))));
        // Written with 2 as the last argument, which the camera import refuses as an unsupported
        // version; the camera test relies on this.
        disc.Write("data/common/cameras/old.cam", Bytes(BuildCamFile(StillCamera(0, 0, 0, 0, 1, 0, 1), 2)));
        DVDHostReset();
        // The world in the game's blocks (an earlier test left the thread to the host).
        OSHostSetGameThread(true);
        ASSERT_TRUE(ToolInitScriptWorld(disc.Path(), error)) << error;
        OSHostSetGameThread(false);  // the test's own memory stays with the host
        g_errors = &errors;
        g_trace = &trace;
        // Saved before it is replaced, so that TearDown can give the next test the callback that
        // was in place.
        savedCallback = gErrorCallback;
        gErrorCallback = RecordError;
        ERR_SetDebugSink(RecordTrace);
    }
    // The hooks are taken out before the pointers are cleared, because RecordError and RecordTrace
    // use them without a null check.
    void TearDown() override {
        gErrorCallback = savedCallback;
        ERR_SetDebugSink(nullptr);
        g_errors = nullptr;
        g_trace = nullptr;
        DVDHostReset();
    }

    bool Cmd(const std::string& text, bool insert = false) {
        // The statement travels as an argument of "%s", so percent signs inside it are not read as
        // conversions. With insert set, the statement goes to the execution point and not to the
        // end of the script.
        return CScript::bScriptCmd(insert, kCaller, kCallerLine, "%s", text.c_str());
    }
    // The statement just added.
    const TScrInst& Last() const { return *CScript::poGetInst(CScript::m_iNumScriptInst - 1); }
    // Parses one statement that must be accepted.
    const TScrInst& Parsed(const std::string& text) {
        // This has to be EXPECT: the ASSERT macros return without a value, and this method returns
        // a reference. After a refused statement the test therefore goes on with whichever record
        // was last. The reference is to the stored record and not to a copy, so read it before
        // anything reuses the slot.
        EXPECT_TRUE(Cmd(text)) << text << (errors.empty() ? "" : ": " + errors.back());
        return Last();
    }
    // The message a rejected statement reports.
    std::string Rejected(const std::string& text) {
        // Clearing first makes sure the text comes from this statement and not from an earlier
        // one.
        errors.clear();
        EXPECT_FALSE(Cmd(text)) << text;
        // "(no error)" sets a refusal that reported nothing apart from one that reported an empty
        // message. When several were reported, the last is returned.
        return errors.empty() ? "(no error)" : errors.back();
    }
    std::string At() const { return std::string("Parse error in ") + kCaller + ", line 42: "; }

    // Writes a script file onto the disc and loads it.
    void LoadFile(const std::string& name, const std::string& text) {
        // The file is written before the disc root is set again, and both come before the load. A
        // failed ASSERT in here leaves only this helper, so the calling test still runs on.
        disc.Write(name, text);
        std::string error;
        {
            // The inner block ends the host allocation scope before CScript::Load, so the scope
            // covers only the setting of the root.
            HostAllocScope host;
            ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
        }
        CScript::Load(name.c_str(), true);
    }

    TempDir disc;
    std::vector<std::string> errors;
    std::string trace;
    TErrorCallback savedCallback = nullptr;
};

// ---- Commands, channels and waits ---------------------------------------------------------------

TEST_F(Mvs, CommandsAndChannelsAreMatchedInAnyCase) {
    // The last row shows that words after "stop music" are not examined, while the same kind of
    // trailing word after "wait speech" is an error in the next test.
    const struct {
        const char* text;
        int command, channel;
    } cases[] = {
        {"stop speech", SCMD_STOP, SCH_SPEECH},
        {"PAUSE Travelling", SCMD_PAUSE, SCH_TRAVELLING},
        {"continue ALL", SCMD_CONTINUE, SCH_ALL},
        {"next animation", SCMD_NEXT, SCH_ANIMATION},
        {"stop fx", SCMD_STOP, SCH_FX},
        {"stop hud", SCMD_STOP, SCH_HUD},
        {"pause avatar", SCMD_PAUSE, SCH_AVATAR},
        {"stop vscreen", SCMD_STOP, SCH_VSCREEN},
        {"stop ambience", SCMD_STOP, SCH_AMBIENCE},
        {"stop soundfx", SCMD_STOP, SCH_SOUNDFX},
        {"wait speech", SCMD_WAIT, SCH_SPEECH},
        {"wait travelling", SCMD_WAIT, SCH_TRAVELLING},
        {"wait music", SCMD_WAIT, SCH_MUSIC},
        {"wait all", SCMD_WAIT, SCH_ALL},
        {"wait Beat", SCMD_WAIT, SCH_BEAT},
        {"wait bar", SCMD_WAIT, SCH_BAR},
        {"stop music anything goes", SCMD_STOP, SCH_MUSIC},
    };
    for (const auto& c : cases) {
        const TScrInst& inst = Parsed(c.text);
        EXPECT_EQ(inst.m_iCommand, c.command) << c.text;
        EXPECT_EQ(inst.m_iChannel, c.channel) << c.text;
    }
    EXPECT_TRUE(errors.empty());
}

// The word after "wait" is tried as a channel or as a number. A number selects SCH_TIMER and is
// stored in m_afArgs[0]; a trailing "f" or ";" does not spoil it, and "wait;" gives 0 seconds.
TEST_F(Mvs, AWaitFollowedByANumberIsATimedWait) {
    const struct {
        const char* text;
        float seconds;
    } cases[] = {{"wait 0.5", 0.5f}, {"wait 2", 2.0f}, {"wait 3.0f", 3.0f}, {"wait 1.0;", 1.0f}, {"wait;", 0.0f}};
    for (const auto& c : cases) {
        const TScrInst& inst = Parsed(c.text);
        EXPECT_EQ(inst.m_iCommand, SCMD_WAIT) << c.text;
        EXPECT_EQ(inst.m_iChannel, SCH_TIMER) << c.text;
        EXPECT_FLOAT_EQ(inst.m_afArgs[0], c.seconds) << c.text;
    }
    // A wait on the animation channel may name the animation to wait for. The name is kept without
    // its quotes, and is empty when none was given.
    const TScrInst& anim = Parsed("wait animation \"Idle\"");
    EXPECT_EQ(anim.m_iChannel, SCH_ANIMATION);
    EXPECT_STREQ(anim.m_szWaitTarget, "Idle");
    EXPECT_STREQ(Parsed("wait animation").m_szWaitTarget, "");
    // A word that is neither a channel nor a number is reported as a bad value, not as a bad
    // channel, because the timed wait is the last reading tried.
    EXPECT_EQ(Rejected("wait soon"), At() + "Invalid argument value 'soon'.\n");
    EXPECT_EQ(Rejected("wait animation Idle"), At() + "Resource name 'Idle' must be between quotes \" \".\n");
    // Anything after the channel is read as the start of an argument, so the message asks for "="
    // before the extra word.
    EXPECT_EQ(Rejected("wait speech now"), At() + "Assignment symbol '=' expected before 'now'.\n");
}

TEST_F(Mvs, BeatAndBarAreChannelsOnlyAfterWait) {
    for (const char* text : {"start beat", "stop bar", "append beat 'x'", "pause bar"}) {
        // Four characters are enough for both names: "beat" fills them, and "bar" ends its text
        // here, so substr stops after three.
        const std::string word = std::string(text).substr(std::string(text).find(' ') + 1, 4);
        const std::string expected = At() + "Invalid channel'" + word.substr(0, word.find(' ')) + "'.\n";
        EXPECT_EQ(Rejected(text), expected) << text;
    }
    EXPECT_EQ(Rejected("start dance 'x'"), At() + "Invalid channel'dance'.\n");
    EXPECT_EQ(Rejected("jump animation 'Idle'"), At() + "Invalid command 'jump'.\n");
}

// ---- Resources --------------------------------------------------------------------------------------

TEST_F(Mvs, ResourceNamesMustBeQuotedAlike) {
    const std::string quotes = "' must be between quotes \" \".\n";
    // Tokens end at a blank, so a quoted name with a space is cut and 'Two is reported without its
    // closing quote. A single quote mark cannot open and close a name at once, a missing name
    // gives an empty token, and a ";" standing alone is taken as the name.
    const struct {
        const char* text;
        const char* token;
    } cases[] = {
        {"start animation Idle", "Idle"},
        {"start animation \"Idle'", "\"Idle'"},
        {"start animation 'Idle\"", "'Idle\""},
        {"start animation 'Two Words'", "'Two"},
        {"append speech '", "'"},
        {"start animation", ""},
        {"start music ;", ";"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rejected(c.text), At() + "Resource name '" + c.token + quotes) << c.text;
    // The quotes are checked and then dropped, so both styles store the same name.
    EXPECT_STREQ(Parsed("start animation \"Idle\"").m_szName, "Idle");
    EXPECT_STREQ(Parsed("start animation 'Idle'").m_szName, "Idle");
}

TEST_F(Mvs, AnimationsLoadUnderTheAnimationFolderWithTheReverseFallback) {
    // The stored name stays relative to the animation folder and has no extension; compare the
    // speech test, where the whole path is stored. m_aiArgs[1] is the play mode: 0 by default, 1
    // backward, 2 pingpong.
    const TScrInst& idle = Parsed("start animation 'ExerIdles/IdleStandBreath_Rep'");
    EXPECT_GE(idle.m_aiHandles[0], 0);
    EXPECT_STREQ(idle.m_szName, "ExerIdles/IdleStandBreath_Rep");
    EXPECT_EQ(idle.m_aiArgs[1], 0);

    // Only the "_rev" variant exists: it is loaded, recorded and played backward.
    const TScrInst& squat = Parsed("append animation 'Squat'");
    EXPECT_GE(squat.m_aiHandles[0], 0);
    EXPECT_STREQ(squat.m_szName, "Squat_rev");
    EXPECT_EQ(squat.m_aiArgs[1], 1);
    // A mode written in the statement wins over the backward mode that the fallback would choose.
    EXPECT_EQ(Parsed("start animation 'Squat' mode=pingpong").m_aiArgs[1], 2);

    // With both variants on the disc the plain name is taken, so the mode stays at 0.
    const TScrInst& both = Parsed("start animation 'Both'");
    EXPECT_STREQ(both.m_szName, "Both");
    EXPECT_EQ(both.m_aiArgs[1], 0);

    // The same path gives the same handle.
    const int handle = Parsed("start animation 'idle'").m_aiHandles[0];
    // The file on the disc is "Idle", so both spellings reach it only because the lookup ignores
    // case.
    EXPECT_EQ(Parsed("start animation 'IDLE'").m_aiHandles[0], handle);
}

// A missing animation is the one absent resource that stays out of the error callback when the
// statement comes from code: the command returns false, nothing is stored, and only the trace
// tells of it. In a file the same statement does count as an error.
TEST_F(Mvs, AMissingAnimationPrintsItsBannerAndIsNotReportedFromCode) {
    const int before = CScript::m_iNumScriptInst;
    EXPECT_FALSE(Cmd("start animation 'Nowhere'"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CScript::m_iNumScriptInst, before);
    const std::string stars = "*******************************************************************\n";
    // The whole banner is searched as one piece, so the number of star lines above and below the
    // message is part of what is checked.
    EXPECT_NE(trace.find(stars + stars + "*********** Animation 'data/actors/anims/Nowhere' not found\n" + stars + stars),
              std::string::npos)
        << trace;
}

TEST_F(Mvs, SpeechNeedsItsEventButNotItsLipSyncMorph) {
    // Handle 0 is the lip-sync morph and handle 1 the sound event. The stored name is the path of
    // the morph, and not the name written in the statement.
    const TScrInst& hello = Parsed("start speech 'Hello'");
    EXPECT_GE(hello.m_aiHandles[0], 0);
    EXPECT_EQ(hello.m_aiHandles[1], 0x10000001);
    EXPECT_STREQ(hello.m_szName, "data/actors/anims/lipsync/Hello");
    EXPECT_EQ(hello.m_aiArgs[0], 1);

    // The morph is missing, so handle 0 is -1, yet the line is accepted because its event exists.
    // The character and feeling arguments go to m_afArgs[0] and [1].
    const TScrInst& silent = Parsed("append speech \"NoLips\" character=2 feeling=1.5");
    EXPECT_EQ(silent.m_aiHandles[0], -1);
    EXPECT_EQ(silent.m_aiHandles[1], 0x10000002);
    EXPECT_FLOAT_EQ(silent.m_afArgs[0], 2.0f);
    EXPECT_FLOAT_EQ(silent.m_afArgs[1], 1.5f);

    // The quotes around the name come from the token itself, which keeps them; the message text
    // adds none.
    EXPECT_EQ(Rejected("start speech 'Missing'"), At() + "Resource 'Missing' not found.\n");
    EXPECT_EQ(Rejected("start speech 'Hello' mood=1"), At() + "Invalid argument 'mood'.\n");

    // With the sound off (its project not loaded, which was told) lines and music are kept, silent.
    CSndSys::Finish();
    // This is the same statement that was refused above. Once the sound system is finished no
    // event can be looked up, so the statement is stored with -1 in place of the id.
    EXPECT_EQ(Parsed("start speech 'Missing'").m_aiHandles[1], -1);
    EXPECT_EQ(Parsed("start music 'Silence'").m_aiHandles[0], -1);
}

TEST_F(Mvs, SoundEventsTakeTheirStopEventWhenThereIsOne) {
    // The lower-case name finds "Umbrella", and "Stop_" put before it finds the stop event, which
    // goes in handle 1. The words after the name are ignored, as music takes no arguments.
    const TScrInst& music = Parsed("start music 'umbrella' whatever tokens here");
    EXPECT_EQ(music.m_aiHandles[0], 0x10000003);
    EXPECT_EQ(music.m_aiHandles[1], 0x10000004);
    const TScrInst& birds = Parsed("append ambience 'Birds'");
    EXPECT_EQ(birds.m_aiHandles[0], 0x10000005);
    // There is no "Stop_Birds" in the list, and -1 records that.
    EXPECT_EQ(birds.m_aiHandles[1], -1);
    EXPECT_EQ(Parsed("start soundfx 'Hello'").m_aiHandles[0], 0x10000001);
    EXPECT_EQ(Rejected("start music 'Silence'"), At() + "Resource 'Silence' not found.\n");
}

TEST_F(Mvs, CameraPathsAreCachedInTheScene) {
    // Handles of camera paths are positions in this cache, so the tests below can tell from its
    // length whether a path was read again or reused.
    MEM_DynamicArray<CCamSequence>* cache = CSceneMgr::m_oScene.m_poCameraCache;
    ASSERT_NE(cache, nullptr);
    const TScrInst& first = Parsed("start travelling 'workout'");
    EXPECT_EQ(first.m_aiHandles[0], 0);
    EXPECT_STREQ(first.m_szName, "workout");
    EXPECT_EQ(first.m_aiArgs[1], 1);  // crossfade
    ASSERT_EQ(cache->iGetNbElem(), 1);
    EXPECT_STREQ(cache->poGetAt(0)->m_szName, "data/common/cameras/workout.cam");

    // The extension is added only when the name has none; the cache is searched in any case.
    EXPECT_EQ(Parsed("start travelling 'WORKOUT.cam' loop_type=1 smooth_in_time=2").m_aiHandles[0], 0);
    // The first integer is loop_type, and smooth_in_time is the first real.
    EXPECT_EQ(Last().m_aiArgs[0], 1);
    EXPECT_FLOAT_EQ(Last().m_afArgs[0], 2.0f);
    // Still one entry: the upper-case name with its extension led to the path already loaded.
    EXPECT_EQ(cache->iGetNbElem(), 1);

    // A failed import leaves its empty path in the cache.
    EXPECT_EQ(Rejected("start travelling 'nowhere'"), At() + "Resource 'nowhere' not found.\n");
    // The entry count grows even though the statement was refused, so a failed name uses up a
    // position and the next new path gets the one after it.
    EXPECT_EQ(cache->iGetNbElem(), 2);
    EXPECT_EQ(cache->poGetAt(1)->m_iKind, CCamSequence::KIND_EMPTY);
    EXPECT_EQ(Rejected("start travelling 'workout' crossfade=2"), At() + "Invalid argument value '2'.\n");
    // A path the camera cannot read is not found either.
    errors.clear();
    // Two messages are expected here, the first from the import and the second from the parser, so
    // Cmd is used directly; Rejected would return only the last.
    EXPECT_FALSE(Cmd("start travelling 'old'"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Unsupported version in 'data/common/cameras/old.cam', version 1 is required");
    EXPECT_EQ(errors[1], At() + "Resource 'old' not found.\n");
}

TEST_F(Mvs, FadesAreGreyLevels) {
    // The colour arguments share one stored level, m_aiArgs[0]: "r=40 g=80" leaves 80, and "b=255"
    // alone leaves 255. The time goes to m_afArgs[0], and the unknown word at the end is passed
    // over without an error.
    const TScrInst& in = Parsed("start fx 'fade_in' time=2 r=40 g=80 sparkle");
    EXPECT_EQ(in.m_aiHandles[0], 0);
    EXPECT_EQ(in.m_aiArgs[0], 80);
    EXPECT_FLOAT_EQ(in.m_afArgs[0], 2.0f);
    // Handle 0 tells which fade it is, 0 for fade_in and 1 for fade_out, and the name is matched
    // in any case.
    EXPECT_EQ(Parsed("append fx 'FADE_OUT' b=255").m_aiHandles[0], 1);
    EXPECT_EQ(Last().m_aiArgs[0], 255);
    EXPECT_EQ(Rejected("start fx 'fade_up'"), At() + "Resource 'fade_up' not found.\n");
    EXPECT_EQ(Rejected("start fx 'fade_in' r=256"), At() + "Invalid argument value '256'.\n");
}

TEST_F(Mvs, ChannelsWithoutResourcesCannotBeStarted) {
    // The step sets no code of its own: the message is that of the last error.
    EXPECT_EQ(Rejected("start music 'Silence'"), At() + "Resource 'Silence' not found.\n");
    // The refused music statement just before leaves the "not found" code behind, and each of
    // these repeats it with its own token 'x'. With another error before them the text would
    // differ, so the order of the two steps is part of the test.
    for (const char* text : {"start hud 'x'", "append avatar 'x'", "start vscreen 'x'", "append all 'x'"})
        EXPECT_EQ(Rejected(text), At() + "Resource 'x' not found.\n") << text;
}

// ---- Arguments -------------------------------------------------------------------------------------

TEST_F(Mvs, AnimationArgumentsHaveTheirDefaultsKindsAndRanges) {
    const TScrInst& plain = Parsed("start animation 'Idle'");
    // By position these are loops, mode, one that no argument here sets, mixing, appar and mirror.
    // A single loop is the default.
    const int ints[] = {1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(plain.m_aiArgs[i], ints[i]) << i;
    // The first four are blend_in_time, blend_out_time, speed and weight; the rest stay at zero
    // for an animation.
    const float reals[] = {0.3f, 0.3f, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(plain.m_afArgs[i], reals[i]) << i;

    // Names and word values are matched in any case, and several arguments sit on the edge of
    // their range: 0 and 3600 seconds for the blends, 0.001 for speed, 0 for weight and 5 for
    // appar.
    const TScrInst& all = Parsed(
        "START ANIMATION 'Idle' LOOPS=FOREVER blend_in_time=0.0 blend_out_time=3600 Mode=Backward speed=0.001 "
        "weight=0 mixing=1 appar=5 mirror=1");
    // "forever" is stored as -1. A script cannot write that number itself, since loops=-1 is among
    // the refused values below.
    EXPECT_EQ(all.m_aiArgs[0], -1);
    EXPECT_EQ(all.m_aiArgs[1], 1);
    EXPECT_EQ(all.m_aiArgs[3], 1);
    EXPECT_EQ(all.m_aiArgs[4], 5);
    EXPECT_EQ(all.m_aiArgs[5], 1);
    EXPECT_FLOAT_EQ(all.m_afArgs[0], 0.0f);
    EXPECT_FLOAT_EQ(all.m_afArgs[1], 3600.0f);
    EXPECT_FLOAT_EQ(all.m_afArgs[2], 0.001f);
    EXPECT_FLOAT_EQ(all.m_afArgs[3], 0.0f);

    EXPECT_EQ(Parsed("start animation 'Idle' loops=65535").m_aiArgs[0], 65535);
    // A whole number may be written with a decimal part of zero: 3.0 is stored as 3, while 2.5 is
    // refused below.
    EXPECT_EQ(Parsed("start animation 'Idle' loops=3.0").m_aiArgs[0], 3);

    // Most rows lie just outside a range or put a fraction where a whole number is needed. "nan"
    // deserves its place because it compares false with both limits, so a check that asks only
    // whether a value is below the minimum or above the maximum would let it through.
    const char* refused[] = {"loops=2.5",   "loops=-1",     "loops=70000",   "loops=many",     "mode=sideways",
                             "mode=1",      "speed=0",      "speed=100.5",   "weight=1.5",     "mixing=0.5",
                             "mixing=2",    "appar=6",      "appar=2.5",     "mirror=2",       "blend_in_time=-1",
                             "blend_out_time=3601", "speed=nan", "loops=inf"};
    for (const char* arg : refused) {
        // The message quotes only the part after "=", so that part is cut from the argument to
        // build the expected text.
        const std::string value = std::string(arg).substr(std::string(arg).find('=') + 1);
        EXPECT_EQ(Rejected(std::string("start animation 'Idle' ") + arg), At() + "Invalid argument value '" + value + "'.\n")
            << arg;
    }
    EXPECT_EQ(Rejected("start animation 'Idle' colour=3"), At() + "Invalid argument 'colour'.\n");
    EXPECT_EQ(Rejected("start animation 'Idle' loops 3"), At() + "Assignment symbol '=' expected before '3'.\n");
    // With no blank around it, the ";" is not seen as the end of the statement: loops is read as
    // 3, and ";speed" is then taken for the name of the next argument.
    EXPECT_EQ(Rejected("start animation 'Idle' loops=3;speed=2"), At() + "Invalid argument ';speed'.\n");
    // ";" ends the arguments: what follows is not read.
    EXPECT_FLOAT_EQ(Parsed("start animation 'Idle' loops=3 ; speed=2").m_afArgs[2], 1.0f);
}

TEST_F(Mvs, TravellingStopsAndResumesWithTheirSmoothTimes) {
    // These settings act while later statements are parsed: their values are copied into the
    // arguments of each travelling statement that does not give its own.
    ASSERT_TRUE(Cmd("set travelling_smooth_in_time=1.5"));
    ASSERT_TRUE(Cmd("set travelling_smooth_out_time=2.5"));
    // Stopping and pausing use only the smooth-out time, kept in m_afArgs[1], and continuing uses
    // only the smooth-in time, kept in m_afArgs[0]. That is why the opposite argument is refused
    // further down, while "start" fills both.
    EXPECT_FLOAT_EQ(Parsed("stop travelling").m_afArgs[1], 2.5f);
    EXPECT_FLOAT_EQ(Parsed("pause travelling smooth_out_time=4").m_afArgs[1], 4.0f);
    EXPECT_FLOAT_EQ(Parsed("continue travelling").m_afArgs[0], 1.5f);
    EXPECT_FLOAT_EQ(Parsed("continue travelling smooth_in_time=0").m_afArgs[0], 0.0f);
    EXPECT_EQ(Rejected("stop travelling smooth_in_time=1"), At() + "Invalid argument 'smooth_in_time'.\n");
    EXPECT_EQ(Rejected("continue travelling smooth_out_time=1"), At() + "Invalid argument 'smooth_out_time'.\n");
    const TScrInst& start = Parsed("start travelling 'workout'");
    EXPECT_FLOAT_EQ(start.m_afArgs[0], 1.5f);
    EXPECT_FLOAT_EQ(start.m_afArgs[1], 2.5f);
}

// ---- Variables -------------------------------------------------------------------------------------

TEST_F(Mvs, VariablesHaveTheirIdsKindsAndRanges) {
    const TScrInst& look = Parsed("set coach_head_look_at_camera=1");
    EXPECT_EQ(look.m_iCommand, SCMD_SET);
    // A set statement has no channel, so the field stays 0. m_aiArgs[0] holds the id of the
    // variable, and the value goes to m_aiArgs[1] for whole-number kinds or from m_afArgs[1] on
    // for real ones.
    EXPECT_EQ(look.m_iChannel, 0);
    EXPECT_EQ(look.m_aiArgs[0], SVAR_COACH_HEAD_LOOK_AT_CAMERA);
    EXPECT_EQ(look.m_aiArgs[1], 1);

    // From code only the first assignment counts.
    const TScrInst& smile = Parsed("set coach_smile_weight=0.4 coach_weight_change_time=100.0");
    EXPECT_EQ(smile.m_aiArgs[0], SVAR_COACH_SMILE_WEIGHT);
    // Only 0.4 is kept; the second assignment on the line is neither stored nor reported. In a
    // file the same text is an error, as SetInAFileNeedsItsSemicolon shows.
    EXPECT_FLOAT_EQ(smile.m_afArgs[1], 0.4f);

    // This variable takes seven values, stored in m_afArgs[1] to [7], and blanks may stand on
    // either side of a comma. The loop checks -1 to -6, and the last value, -96, is checked by
    // itself.
    const TScrInst& mix = Parsed("SET Mix_Sound_Amplitude = -1, -2,-3 ,-4,-5,-6,-96");
    EXPECT_EQ(mix.m_aiArgs[0], SVAR_MIX_SOUND_AMPLITUDE);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mix.m_afArgs[1 + i], -1.0f - i);
    EXPECT_FLOAT_EQ(mix.m_afArgs[7], -96.0f);
    EXPECT_EQ(Parsed("set avatar_enabled=1").m_aiArgs[1], 1);
    EXPECT_EQ(Parsed("set vscreen_enabled=0").m_aiArgs[0], SVAR_VSCREEN_ENABLED);

    // The rows take flags that are not 0 or 1, numbers outside their range, a word for a number,
    // an unknown name, and broken punctuation. In the last row the list ends after two of the
    // seven values, so a comma is missing before an empty token.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"set coach_smile_weight=1.5", "Invalid variable value '1.5'.\n"},
        {"set avatar_enabled=0.5", "Invalid variable value '0.5'.\n"},
        {"set coach_body_look_at_camera=2", "Invalid variable value '2'.\n"},
        {"set speech_sound_amplitude=-97", "Invalid variable value '-97'.\n"},
        {"set music_sound_amplitude=0.5", "Invalid variable value '0.5'.\n"},
        {"set amplitude_fade_time=loud", "Invalid variable value 'loud'.\n"},
        {"set coach_happy_weight=1", "Invalid variable 'coach_happy_weight'.\n"},
        {"set coach_smile_weight 0.5", "Assignment symbol '=' expected before '0.5'.\n"},
        {"set mix_sound_amplitude=-1,-2,-3 -4,-5,-6,-7", "Comma ',' expected before '-4'.\n"},
        {"set mix_sound_amplitude=-1,-2", "Comma ',' expected before ''.\n"},
    };
    for (const auto& c : refused) EXPECT_EQ(Rejected(c.text), At() + c.message) << c.text;
}

TEST_F(Mvs, ParseTimeVariablesActOnLaterStatementsUntilCleared) {
    ASSERT_TRUE(Cmd("set animation_blend_in_time=1.5"));
    ASSERT_TRUE(Cmd("set animation_blend_out_time=0"));
    ASSERT_TRUE(Cmd("set hud_fade_in_time=2"));
    // The value set above replaces the built-in 0.3, and an argument in the statement itself
    // replaces both, as 0.2 does two lines down.
    EXPECT_FLOAT_EQ(Parsed("start animation 'Idle'").m_afArgs[0], 1.5f);
    EXPECT_FLOAT_EQ(Last().m_afArgs[1], 0.0f);
    EXPECT_FLOAT_EQ(Parsed("start animation 'Idle' blend_in_time=0.2").m_afArgs[0], 0.2f);
    // Clearing the script also forgets the parse-time values, so the next animation is back at 0.3
    // for both blends.
    CScript::Clear(true);
    EXPECT_FLOAT_EQ(Parsed("start animation 'Idle'").m_afArgs[0], 0.3f);
    EXPECT_FLOAT_EQ(Last().m_afArgs[1], 0.3f);
}

// ---- Statements from code --------------------------------------------------------------------------

TEST_F(Mvs, StatementsFromCodeAreStampedAndAppended) {
    CScript::m_fGlobalTime = 12.5f;
    ASSERT_TRUE(Cmd("stop speech"));
    ASSERT_TRUE(Cmd("wait 1.0"));
    EXPECT_EQ(CScript::m_iNumScriptInst, 2);
    EXPECT_EQ(CScript::m_aoScript[0].m_iCommand, SCMD_STOP);
    EXPECT_EQ(CScript::m_aoScript[1].m_iCommand, SCMD_WAIT);
    // The time of queuing is the global time when the statement was added. The start time of -1
    // marks a statement that has not been started.
    EXPECT_FLOAT_EQ(CScript::m_aoScript[1].m_fQueuedTime, 12.5f);
    EXPECT_FLOAT_EQ(CScript::m_aoScript[1].m_fStartTime, -1.0f);
    // The clock is a static member and not part of the fixture, so it is put back by hand.
    CScript::m_fGlobalTime = 0.0f;
}

// "end" is complete and correct in a file, so from code it counts as ignored and not as a parse
// error: the call returns false, the callback stays silent, and a warning in the trace names the
// caller.
TEST_F(Mvs, EndFromCodeIsRefusedWithAWarning) {
    EXPECT_FALSE(Cmd("end"));
    EXPECT_FALSE(Cmd("end;"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CScript::m_iNumScriptInst, 0);
    EXPECT_NE(trace.find("WARNING: Script command 'end' ignored (coach.cpp, line 42).\n"), std::string::npos) << trace;
}

TEST_F(Mvs, TextWithoutAStatementIsRefused) {
    // Comments are skipped before the command is read, so all three texts leave an empty token,
    // and it is reported as an invalid command.
    EXPECT_EQ(Rejected(""), At() + "Invalid command ''.\n");
    EXPECT_EQ(Rejected("{ only a comment }"), At() + "Invalid command ''.\n");
    EXPECT_EQ(Rejected("-- only a comment"), At() + "Invalid command ''.\n");
    EXPECT_EQ(CScript::m_iNumScriptInst, 0);
}

TEST_F(Mvs, StatementTextIsNeverAFormat) {
    // The name passes through several formatted messages on its way to the callback. It has to
    // come back letter for letter; if it were ever used as a format, "%n" would write to memory.
    EXPECT_EQ(Rejected("start speech '%s%n%x'"), At() + "Resource '%s%n%x' not found.\n");
    errors.clear();
    // The caller's file name holds a conversion too, since it is also placed in the message.
    EXPECT_FALSE(CScript::bScriptCmd(false, "menu%s.cpp", 7, "%s", "start speech '%d'"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Parse error in menu%s.cpp, line 7: Resource '%d' not found.\n");
}

TEST_F(Mvs, CommentsComeOnlyBeforeAStatement) {
    EXPECT_EQ(Parsed("{ a\ncomment } -- another\n stop speech").m_iCommand, SCMD_STOP);
    // Inside a statement a brace has no special meaning, so "{" is read as the resource name and
    // fails the quote check.
    EXPECT_EQ(Rejected("start animation { x } 'Idle'"), At() + "Resource name '{' must be between quotes \" \".\n");
}

TEST_F(Mvs, InsertedStatementsGoBeforeAnInterruptedTimedWait) {
    ASSERT_TRUE(Cmd("stop speech"));
    ASSERT_TRUE(Cmd("wait 1.0"));
    ASSERT_TRUE(Cmd("stop music"));
    // The runtime has executed the wait and holds it, 0.4 s into it.
    CScript::m_iCurInst = 2;
    // State 1 with the timer as waiting channel describes a wait in progress: 0.4 of 1.0 seconds
    // have passed, and m_iCurInst already points behind the wait at index 1.
    CScript::m_iScriptState = 1;
    CScript::m_ucWaitingChannel = SCH_TIMER;
    CScript::m_fWaitMaxTime = 1.0f;
    CScript::m_fWaitTime = 0.4f;

    ASSERT_TRUE(Cmd("start speech 'Hello'", true));
    ASSERT_TRUE(Cmd("append speech 'NoLips'", true));
    EXPECT_EQ(CScript::m_iNumScriptInst, 5);
    // The interrupted wait counts as not yet run, so the execution point steps back from 2 to its
    // index, 1, and the waiting state is cleared. The first inserted statement therefore runs
    // next, and the wait starts again after both.
    EXPECT_EQ(CScript::m_iCurInst, 1);
    EXPECT_EQ(CScript::m_iScriptState, 0);
    EXPECT_FLOAT_EQ(CScript::m_fWaitTime, 0.0f);
    // The second insertion lands behind the first, so statements inserted one after another run in
    // the order they were given.
    const int order[][2] = {{SCMD_STOP, SCH_SPEECH}, {SCMD_START, SCH_SPEECH}, {SCMD_APPEND, SCH_SPEECH},
                            {SCMD_WAIT, SCH_TIMER},  {SCMD_STOP, SCH_MUSIC}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CScript::m_aoScript[i].m_iCommand, order[i][0]) << i;
        EXPECT_EQ(CScript::m_aoScript[i].m_iChannel, order[i][1]) << i;
    }
    // The wait keeps only what was left of it, 1.0 - 0.4 = 0.6 seconds, so the interruption does
    // not lengthen the total.
    EXPECT_FLOAT_EQ(CScript::m_aoScript[3].m_afArgs[0], 0.6f);

    // A rejected insertion leaves the script as it was.
    EXPECT_FALSE(Cmd("start speech 'Missing'", true));
    EXPECT_EQ(CScript::m_iNumScriptInst, 5);
    EXPECT_EQ(CScript::m_aoScript[3].m_iCommand, SCMD_WAIT);
}

TEST_F(Mvs, InsertedStatementsGoAtTheExecutionPointWhenNothingWaits) {
    ASSERT_TRUE(Cmd("stop speech"));
    ASSERT_TRUE(Cmd("stop music"));
    // One statement has run and none is waiting, so insertions go between "stop speech" and "stop
    // music", and the execution point stays at 1.
    CScript::m_iCurInst = 1;
    ASSERT_TRUE(Cmd("stop fx", true));
    ASSERT_TRUE(Cmd("stop hud", true));
    const int channels[] = {SCH_SPEECH, SCH_FX, SCH_HUD, SCH_MUSIC};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CScript::m_aoScript[i].m_iChannel, channels[i]) << i;
    EXPECT_EQ(CScript::m_iCurInst, 1);
}

// ---- Limits ------------------------------------------------------------------------------------------

TEST_F(Mvs, LongTokensStatementsAndPathsAreRefused) {
    // The opening quote counts as part of the token, so the message shows the quote and 254 of the
    // letters, 255 characters in all.
    const std::string longWord(256, 'w');
    EXPECT_EQ(Rejected("start animation '" + longWord + "'"),
              At() + "Token '" + ("'" + longWord).substr(0, 255) + "' is longer than 255 characters.\n");
    // Short enough for a token, at 242 characters with its quotes, but too long once the folder is
    // put before it. This reaches the path check and not the token check.
    const std::string name(240, 'n');
    EXPECT_EQ(Rejected("start animation '" + name + "'"),
              At() + "Resource path of '" + name + "' is longer than the longest path allowed.\n");
    EXPECT_EQ(Rejected("start speech '" + name + "'"),
              At() + "Resource path of '" + name + "' is longer than the longest path allowed.\n");
    const std::string camera(104, 'c');  // 124 characters with the folder, 128 with ".cam"
    EXPECT_EQ(Rejected("start travelling '" + camera + "'"),
              At() + "Resource path of '" + camera + "' is longer than the longest path allowed.\n");
    // The statement is 12 + 1100 = 1112 characters long. The message quotes only its first 255.
    const std::string statement = "stop speech " + std::string(1100, 'x');
    EXPECT_EQ(Rejected(statement),
              At() + "Statement '" + statement.substr(0, 255) + "' is longer than 1023 characters.\n");
    // Eleven characters to begin with, and two for each " x": 11 + 2 * 506 is exactly 1023, the
    // longest statement that fits. The extra words do no harm because "stop speech" does not read
    // them.
    std::string longest = "stop speech";
    while (longest.size() + 2 <= 1023) longest += " x";
    ASSERT_EQ(longest.size(), 1023u);
    EXPECT_TRUE(Cmd(longest));  // 1023 characters fit
}

TEST_F(Mvs, AtMost256StatementsWaitToBeExecuted) {
    for (int i = 0; i < CScript::MAX_INST; ++i) ASSERT_TRUE(Cmd("wait 1")) << i;
    // From code the message quotes the whole statement that found no room.
    EXPECT_EQ(Rejected("stop speech"), At() + "Script full before 'stop speech': at most 256 statements wait to be executed.\n");
    EXPECT_EQ(CScript::m_iNumScriptInst, 256);
    // The slots are used in a ring. With the statement in slot 0 executed, the new one is stored
    // there, while slot 1 still holds a wait that has not run.
    CScript::m_iCurInst = 1;  // one executed: its slot takes the next statement
    EXPECT_TRUE(Cmd("stop speech"));
    EXPECT_EQ(CScript::m_aoScript[0].m_iCommand, SCMD_STOP);
    EXPECT_EQ(CScript::m_aoScript[1].m_iCommand, SCMD_WAIT);
}

TEST_F(Mvs, AStatementWaitingInAChannelQueueKeepsItsSlot) {
    ASSERT_TRUE(Cmd("append music 'Umbrella'"));
    // Executed and queued behind what the channel plays.
    CScript::m_iCurInst = 1;
    // The queue of the music channel is set up by hand with two entries, at positions 0 and 1, and
    // both refer to the statement in slot 0.
    CScript::m_aaiPendingInst[SCH_MUSIC][0] = 0;
    CScript::m_aaiPendingInst[SCH_MUSIC][1] = 0;
    CScript::m_aiCurPendingIdx[SCH_MUSIC] = 0;
    CScript::m_aiPendingInstLast[SCH_MUSIC] = 1;
    // Starting at 1 adds 255 statements, which fills the slots together with the append. Slot 0
    // has been executed, but the queue still refers to it, so the next statement is refused;
    // overwriting it would change what the channel plays next.
    for (int i = 1; i < CScript::MAX_INST; ++i) ASSERT_TRUE(Cmd("wait 1")) << i;
    EXPECT_EQ(Rejected("wait 1"), At() + "Script full before 'wait 1': at most 256 statements wait to be executed.\n");
    // The queue is static state built by hand, so it is cleared here and not left for the next
    // test.
    CScript::Reinit(true);
}

TEST_F(Mvs, AtMost256StatementsWaitOnAChannel) {
    CScript::m_iCurInst = 0;
    CScript::m_aiPendingInstLast[SCH_SPEECH] = 249;  // 250 entries queued
    // Appends still waiting in the script count together with those already queued: 250 + 6 = 256
    // reaches the limit. A "start" is accepted even then, and so is an append to music, because
    // the limit holds for each channel separately.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(Cmd("append speech 'Hello'")) << i;
    ASSERT_TRUE(Cmd("start speech 'Hello'"));
    EXPECT_EQ(Rejected("append speech 'Hello'"),
              At() + "Queue full before 'append speech 'Hello'': at most 256 statements wait on a channel.\n");
    EXPECT_TRUE(Cmd("append music 'Umbrella'"));
    CScript::Reinit(true);
}

// ---- Files -------------------------------------------------------------------------------------------

// Parsing alone names the resources and loads nothing; the game's resolve step loads them (and
// refuses what is missing).
TEST_F(Mvs, ParsingNamesResourcesAndTheResolveStepLoadsThem) {
    const std::string text =
        "start animation 'Nowhere' loops=2;\nstart speech 'Missing';\nstart travelling 'far';\n"
        "start music 'Silence';\nstart animation 'Squat';\n";
    // Captureless lambdas become the plain function pointers that TTextParse wants, so this object
    // receives the results through the context pointer.
    struct Parse {
        std::vector<TScrInst> records;
        std::vector<std::string> messages;
    } parse;
    CScript::TTextParse calls = {CScript::MAX_INST, nullptr,
                                 [](void* p, const TScrInst& r) { static_cast<Parse*>(p)->records.push_back(r); },
                                 [](void* p, const char* m) { static_cast<Parse*>(p)->messages.push_back(m); },
                                 &parse};
    EXPECT_EQ(CScript::iParseText("named.mvs", text.data(), static_cast<int>(text.size()), calls), 0);
    ASSERT_EQ(parse.records.size(), 5u);
    const char* resources[] = {"Nowhere", "Missing", "far", "Silence", "Squat"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(parse.records[i].m_szResource, resources[i]);
        // Without a resolve step the handles stay 0, which is not the -1 that marks a resource
        // looked up and found absent.
        for (int h : parse.records[i].m_aiHandles) EXPECT_EQ(h, 0);
    }
    // The path of the morph is built from the name alone, so it is filled in even though no such
    // file exists.
    EXPECT_STREQ(parse.records[1].m_szName, "data/actors/anims/lipsync/Missing");
    EXPECT_STREQ(parse.records[4].m_szName, "Squat");  // the "_rev" variant is the resolve step's choice
    EXPECT_EQ(parse.records[0].m_aiArgs[0], 2);
    EXPECT_TRUE(trace.empty()) << trace;  // no missing-animation banner

    // Assigning a fresh object empties both lists but keeps the address, so the pointer held in
    // calls remains valid for the second pass.
    parse = Parse();
    calls.pfResolve = CScript::bResolveResource;
    // The return value is the number of errors. Of the five resources only "Squat" can be
    // resolved, through its "_rev" variant, so four are refused and one record is left.
    EXPECT_EQ(CScript::iParseText("named.mvs", text.data(), static_cast<int>(text.size()), calls), 4);
    ASSERT_EQ(parse.records.size(), 1u);
    EXPECT_STREQ(parse.records[0].m_szName, "Squat_rev");
    EXPECT_EQ(parse.messages[1], "Parse error in named.mvs, line 2: Resource 'Missing' not found.\n");
    EXPECT_NE(trace.find("Animation 'data/actors/anims/Nowhere' not found"), std::string::npos) << trace;
}

TEST_F(Mvs, AFileIsStoredFromSlotZeroUpToItsEnd) {
    // This statement must be gone afterwards: a load replaces the script and does not append to
    // it.
    ASSERT_TRUE(Cmd("stop music"));
    LoadFile("data/script/test_output.mvs",
             "{ The coach greets the player }\n"
             "set animation_blend_in_time=0.5;\n"
             "start animation 'Idle' loops=forever;\n"
             "start speech 'Hello';   -- says hello\n"
             "wait speech;\n"
             "start travelling \"workout\" smooth_in_time=1;\n"
             "end;\n"
             "this is never read\n");
    EXPECT_TRUE(errors.empty()) << errors[0];
    // The six include "set" and "end". Reading stops at "end;", otherwise the last line would have
    // produced an error.
    ASSERT_EQ(CScript::m_iNumScriptInst, 6);
    const int commands[] = {SCMD_SET, SCMD_START, SCMD_START, SCMD_WAIT, SCMD_START, SCMD_END};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CScript::m_aoScript[i].m_iCommand, commands[i]) << i;
    // The blend time comes from the set statement at the top of the same file, which shows that it
    // acts during parsing and not when the script runs.
    EXPECT_FLOAT_EQ(CScript::m_aoScript[1].m_afArgs[0], 0.5f);
    EXPECT_EQ(CScript::m_aoScript[1].m_aiArgs[0], -1);
    EXPECT_NE(trace.find("data/script/test_output.mvs : Ok!\n"), std::string::npos) << trace;
    EXPECT_EQ(CScript::m_iCurInst, 0);
}

TEST_F(Mvs, SetInAFileNeedsItsSemicolon) {
    LoadFile("data/script/set.mvs",
             "set coach_head_look_at_camera=1\n"
             "stop speech;\n"
             "set coach_smile_weight=0.4 coach_weight_change_time=100.0;\n"
             "set avatar_enabled=1;\n");
    // Each error of a file goes to the trace; the callback receives only the final count.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "2 parse errors found in data/script/set.mvs: Stopping execution.\n");
    EXPECT_NE(trace.find("Parse error in data/script/set.mvs, line 2: Semicolon ';' expected before 'stop'.\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("Parse error in data/script/set.mvs, line 3: Semicolon ';' expected before "
                         "'coach_weight_change_time'.\n"),
              std::string::npos)
        << trace;
    // Recovery resumes after the next ";": only the last statement is stored.
    ASSERT_EQ(CScript::m_iNumScriptInst, 1);
    EXPECT_EQ(CScript::m_aoScript[0].m_aiArgs[0], SVAR_AVATAR_ENABLED);
}

TEST_F(Mvs, FileErrorsAreCountedWithTheirLinesAndStopTheProgram) {
    LoadFile("data/script/errors.mvs",
             "\n"
             "{ two\n"
             "  lines }\n"
             "jump animation 'Idle';\n"
             "start hud 'x';\n"
             "start animation 'Nowhere';\n"
             "wait 2;\n");
    EXPECT_NE(trace.find("Parse error in data/script/errors.mvs, line 4: Invalid command 'jump'.\n"), std::string::npos)
        << trace;
    // Steps that set no code repeat the last message, with their own position.
    EXPECT_NE(trace.find("Parse error in data/script/errors.mvs, line 5: Invalid command ''x''.\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("*********** Animation 'data/actors/anims/Nowhere' not found\n"), std::string::npos);
    ASSERT_EQ(errors.size(), 1u);
    // The three are the unknown command, the hud statement and the missing animation, which does
    // count when it comes from a file.
    EXPECT_EQ(errors[0], "3 parse errors found in data/script/errors.mvs: Stopping execution.\n");
    // Parsing goes on after each error, so the valid wait at the end is still stored.
    ASSERT_EQ(CScript::m_iNumScriptInst, 1);
    EXPECT_EQ(CScript::m_aoScript[0].m_iCommand, SCMD_WAIT);
}

TEST_F(Mvs, EndNeedsItsSemicolonAndALastLoneWordIsDropped) {
    LoadFile("data/script/end.mvs", "end stop speech;\nstop music;\nend;\njunk junk junk");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(trace.find("line 1: Semicolon ';' expected before 'stop'.\n"), std::string::npos) << trace;
    // "end" without its semicolon does not end the file: it is dropped with the rest of its line,
    // and reading goes on. The two stored statements are "stop music" and the correct "end", and
    // the junk behind that is not read.
    ASSERT_EQ(CScript::m_iNumScriptInst, 2);
    EXPECT_EQ(CScript::m_aoScript[1].m_iCommand, SCMD_END);

    errors.clear();
    // The file breaks off after a single command word, which is dropped without an error.
    LoadFile("data/script/lone.mvs", "stop music;\nstop");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(CScript::m_iNumScriptInst, 1);
}

TEST_F(Mvs, CommentsSpanLinesDoNotNestAndNeedBlanksInsideTheirBraces) {
    LoadFile("data/script/comments.mvs",
             "{ outer { inner } stop music;\n"          // "}" closes at "inner }": stop music is read
             "{closed} stop speech; } stop fx;\n"        // no blanks: runs on to the "}" after stop speech
             "-- stop hud;\n"
             "stop all; wait speech -- not a comment inside a statement;\n");
    // In the last line "--" stands where an argument is expected and is reported as such. Recovery
    // then skips to the final ";", so the wait is not stored and three statements remain.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_NE(trace.find("line 4: Assignment symbol '=' expected before '--'.\n"), std::string::npos) << trace;
    ASSERT_EQ(CScript::m_iNumScriptInst, 3);
    EXPECT_EQ(CScript::m_aoScript[0].m_iChannel, SCH_MUSIC);
    EXPECT_EQ(CScript::m_aoScript[1].m_iChannel, SCH_FX);
    EXPECT_EQ(CScript::m_aoScript[2].m_iChannel, SCH_ALL);
}

TEST_F(Mvs, AnEmptyFileLoadsNothingAndSaysNothing) {
    ASSERT_TRUE(Cmd("stop music"));
    CScript::m_iCurInst = 1;
    LoadFile("data/script/empty.mvs", "");
    // Loading an empty file still clears the script and puts the execution point back to 0; it
    // just does not report success.
    EXPECT_EQ(CScript::m_iNumScriptInst, 0);
    EXPECT_EQ(CScript::m_iCurInst, 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(trace.find("Ok!"), std::string::npos) << trace;
}

TEST_F(Mvs, AMissingFileIsReported) {
    CScript::Load("data/script/none.mvs", true);
    ASSERT_EQ(errors.size(), 1u);
    // The message goes straight to the callback, without a position or an error count, since there
    // was nothing to parse.
    EXPECT_EQ(errors[0], "Can't load script file data/script/none.mvs.\n");
    EXPECT_EQ(CScript::m_iNumScriptInst, 0);
}

TEST_F(Mvs, AFileHoldsAtMost256Statements) {
    std::string text;
    for (int i = 0; i < 258; ++i) text += "wait 1;\n";
    LoadFile("data/script/long.mvs", text);
    EXPECT_EQ(CScript::m_iNumScriptInst, 256);
    EXPECT_NE(trace.find("line 257: Script full before 'wait': at most 256 statements wait to be executed.\n"),
              std::string::npos)
        << trace.substr(0, 300);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "2 parse errors found in data/script/long.mvs: Stopping execution.\n");
}

TEST_F(Mvs, ErrorMessagesOfEveryCode) {
    char out[CScript::ERROR_MSG_SIZE];
    std::snprintf(CScript::m_szParsedToken, sizeof CScript::m_szParsedToken, "tok");
    // The position in this table is the error code, so its order must follow the SPE codes, and a
    // new code needs its text here. The "not found" text has no quotes of its own because a
    // resource token normally brings them along.
    const char* texts[] = {"",
                           "Invalid command 'tok'.\n",
                           "Invalid channel'tok'.\n",
                           "Resource name 'tok' must be between quotes \" \".\n",
                           "Resource tok not found.\n",
                           "Invalid argument value 'tok'.\n",
                           "Invalid argument 'tok'.\n",
                           "Invalid variable value 'tok'.\n",
                           "Invalid variable 'tok'.\n",
                           "Semicolon ';' expected before 'tok'.\n",
                           "Comma ',' expected before 'tok'.\n",
                           "Assignment symbol '=' expected before 'tok'.\n"};
    // The bound is the last code in the table. Code 0 means no error and must give an empty
    // string, without even the position in front.
    for (int code = 0; code <= SPE_ASSIGNMENT_EXPECTED; ++code) {
        CScript::m_eParseError = code;
        CScript::GetErrorMsg(out, true, "f.cpp", 9);
        EXPECT_EQ(out, code ? std::string("Parse error in f.cpp, line 9: ") + texts[code] : std::string()) << code;
    }
}

}  // namespace

// ---- fctool mvs check ------------------------------------------------------------------------------

namespace {

TEST(MvsTool, TheDemoDiscScriptParses) {
    const CommandResult check =
        RunCommand(std::string(FC_FCTOOL) + " mvs check --disc " + DemoDiscPath() + " data/script/test_output.mvs");
    // The exit status tells the outcomes apart: 0 for a clean parse, 1 for parse errors and 2 for
    // a wrong command line, as the next test shows.
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("data/script/test_output.mvs : Ok!\n"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("ERROR"), std::string::npos) << check.out;
    // Records name their resources; nothing is loaded, so there are no handles.
    EXPECT_NE(check.out.find("start speech resource=\"DemoBye\" name=\"data/actors/anims/lipsync/DemoBye\" ints=1\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("start music resource=\"DemoSong\"\n"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("handles="), std::string::npos) << check.out;
    // The index before the bracket is left out of the search, so the length of the demo script may
    // change without breaking this.
    EXPECT_NE(check.out.find("] end -\n"), std::string::npos) << check.out;
}

TEST(MvsTool, StatementsAndFilesAreReportedAsTheGameReportsThem) {
    const CommandResult ok = RunCommand(std::string(FC_FCTOOL) + " mvs check --statement \"wait 3.0f\"");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "[0] wait - reals=3\n");

    // Errors go to standard error, the records to standard output.
    const CommandResult bad = RunCommand(std::string(FC_FCTOOL) + " mvs check --statement \"start animation Idle\"");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Parse error in fctool, line 1: Resource name 'Idle' must be between quotes \" \".\n");
    EXPECT_EQ(bad.out, "");

    TempDir dir;
    dir.Write("bad.mvs", "stop speech;\nset avatar_enabled=0.5;\n");
    const CommandResult file = RunCommand(std::string(FC_FCTOOL) + " mvs check " + (dir / "bad.mvs"));
    EXPECT_EQ(file.status, 1);
    // The message names the file without its folder, and the closing count lacks the game's
    // "Stopping execution", since the tool only reports.
    EXPECT_EQ(file.err, "Parse error in bad.mvs, line 2: Invalid variable value '0.5'.\n1 parse errors found in bad.mvs\n");
    // The first statement of the file is correct, yet no record is printed once the file has an
    // error.
    EXPECT_EQ(file.out, "");

    const CommandResult usage = RunCommand(std::string(FC_FCTOOL) + " mvs check");
    EXPECT_EQ(usage.status, 2);
}

}  // namespace

}  // namespace mvs_test
