// Start-up and shutdown of the event runtime, the engine's version, pausing and resuming all.
#include "sound/engine/mixing/sndmanager.h"
#include "sound/engine/mixing/sndmixingdata.h"
#include "sound/engine/output/sndenginelinks.h"
#include "sound/engine/output/sndoutput.h"
#include "sdk/ai/ai.h"
#include "sound/engine/data/snddatahooks.h"
#include "tests/sound/sndengine_support.h"
#include "tests/support/test_support.h"

namespace sndengine {
namespace {

// Starts, stops and pauses the engine and reads its version, mostly with counting callbacks in
// place of the mixing side. Tests compare the counters in s_calls, which SetUp resets, with the
// engine's own started state, its type map and its request and microphone lists. Shutdown has to
// bring all of these back to empty so that a second start behaves like the first. The last two
// tests use the real mixing side and the command-line tool, each over several passes.
struct VersionCase {
    const char* text;
    int32_t major, minor, patch;
    const char* message;  // expected in the report, or null for none
};

TEST_F(SndEngineTest, VersionStringsParseAsTheEngineReadsThem) {
    // The major and minor numbers count only once the dot after them is reached, while the last
    // number needs none: "12.3" gives 12, 0, 0 and "7" gives 0, 0, 0. In "M1.2.3" only the major
    // number is lost.
    const VersionCase cases[] = {
        {"27.1.0", 27, 1, 0, nullptr},
        {"12.3", 12, 0, 0, nullptr},
        {"7", 0, 0, 0, nullptr},
        {"M1.2.3", 0, 2, 3, "Sound engine version cannot begin with the character 'M'."},
        {"-4.5.6x", -4, 5, 6, nullptr},
        // 20 characters: only the first 15 ("10.2.0000000001") are read.
        {"10.2.000000000123456", 10, 2, 1, nullptr},
    };
    // This test does not start the engine, so error reporting is set up by hand.
    SND_fn_vInitErrorSnd(nullptr);
    for (const VersionCase& c : cases) {
        Take();
        // -1 is expected from no case, so an output that is not written shows up even where 0 is
        // the answer.
        int32_t major = -1, minor = -1, patch = -1;
        fn_vGetSoundEngineVersionFromString(&major, &minor, &patch, c.text);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(patch, c.patch) << c.text;
        const std::string trace = Take();
        if (c.message) {
            // Longer strings are left out of the silence check below, since only their first 15
            // characters are read.
            EXPECT_NE(trace.find(c.message), std::string::npos) << c.text << ": " << trace;
        } else if (std::strlen(c.text) <= 15) {
            EXPECT_EQ(trace, "") << c.text;
        }
    }
    int32_t major = 0, minor = 0, patch = 0;
    SND_fn_vGetSoundEngineVersion(&major, &minor, &patch);
    // Puts the three numbers in one comparison: 27 * 10000 + 1 * 100 + 0 = 270100.
    EXPECT_EQ(major * 10000 + minor * 100 + patch, 270100);
}

TEST_F(SndEngineTest, StartAndStopFollowTheMixingSide) {
    EXPECT_FALSE(SND_fn_bIsSoundEngineStarted());
    ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
    EXPECT_TRUE(SND_fn_bIsSoundEngineStarted());
    EXPECT_TRUE(SND_fn_bIsSoundMixingStarted());
    EXPECT_EQ(s_calls.inits, 1);
    EXPECT_EQ(s_calls.rollOffs, 1);  // the default roll-off handed down
    EXPECT_EQ(IsValidType(Handle(0)), 1);
    // The one entry is the default type 0, which start-up registers itself.
    EXPECT_EQ(SND_fn_rGetTypeObjectSoundInfosMap().size(), 1u);

    SND_fn_vDesInitSound();
    EXPECT_FALSE(SND_fn_bIsSoundEngineStarted());
    EXPECT_EQ(s_calls.desinits, 1);
    EXPECT_EQ(s_calls.releases, 1);
    EXPECT_TRUE(SND_fn_rGetTypeObjectSoundInfosMap().empty());
    // A second shutdown does nothing.
    SND_fn_vDesInitSound();
    // The counts stay at one. TearDown relies on this, as it shuts down again after tests that
    // have already done so.
    EXPECT_EQ(s_calls.desinits, 1);
    EXPECT_EQ(s_calls.releases, 1);
}

TEST_F(SndEngineTest, FailedMixingSideLeavesTheEngineStarted) {
    // The installed callback reads this when it is called, so it must be set before the start.
    s_calls.initAnswer = 0;
    EXPECT_EQ(SND_fn_eInitSound(nullptr), 0);
    EXPECT_TRUE(SND_fn_bIsSoundEngineStarted());
    EXPECT_FALSE(SND_fn_bIsSoundMixingStarted());
    EXPECT_EQ(s_calls.rollOffs, 1);  // handed down whatever the mixing side answered
    // Types and requests are still served.
    void* type = SND_fn_hAddSoundObjectType(nullptr, nullptr);
    // Handle 0 is taken by the default type, so the first one handed out is 1.
    EXPECT_EQ(type, Handle(1));
    SND_fn_vDesInitSound();
    EXPECT_FALSE(SND_fn_bIsSoundEngineStarted());
    EXPECT_EQ(s_calls.desinits, 0);  // the mixing side never started
    // The manager's release is called even though the mixing side never started, unlike its
    // shutdown callback.
    EXPECT_EQ(s_calls.releases, 1);
}

TEST_F(SndEngineTest, TypesAreNumberedAgainAfterARestart) {
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
        EXPECT_EQ(IsValidType(Handle(0)), 1) << pass;
        // The second pass must give 1 to 9 again: shutdown empties the map and numbering starts
        // over.
        for (uintptr_t n = 1; n <= 9; ++n) EXPECT_EQ(SND_fn_hAddSoundObjectType(nullptr, nullptr), Handle(n)) << pass;
        SND_fn_vDesInitSound();
    }
}

TEST_F(SndEngineTest, ShutdownEndsRequestsAndMicrophones) {
    ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
    Event ev(SND_E_EVT_PLAY);
    // One request without an object and one with, so that both kinds are seen to end.
    Request(ev, SND_C_NO_OBJECT, Handle(0));
    Request(ev, Handle(5), Handle(0));
    ASSERT_NE(SND_fn_pCreateSoundMicro(), nullptr);
    ASSERT_NE(SND_fn_pCreateSoundMicro(), nullptr);
    EXPECT_EQ(SND_fn_lGetNbMicroSxdMic(), 2);
    SND_fn_vDesInitSound();
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, 0);
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst, nullptr);
    // The runtime's own microphone list and the count handed to the mixing side are kept
    // separately, and both must reach zero.
    EXPECT_EQ(SND_fn_lGetNbSoundMicros(), 0);
    EXPECT_EQ(SND_fn_lGetNbMicroSxdMic(), 0);
    EXPECT_EQ(SND_fn_pGetFirstSoundMicro(), nullptr);
}

TEST_F(SndEngineTest, PauseAndResumeAllCountOnEveryRequest) {
    Event ev(SND_E_EVT_PLAY);
    ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
    ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(7), Handle(0));
    ASSOCIATION_DESCRIPTION_* b = Request(ev, Handle(8), Handle(0));
    SND_fn_vPauseAllSoundObjectTypes();
    SND_fn_vPauseAllSoundObjectTypes();
    SND_fn_vResumeAllSoundObjectTypes();
    // Pauses are counted, not switched: 1 + 1 - 1 leaves one, so the request is still paused.
    EXPECT_EQ(a->lPauseCount, 1);
    EXPECT_EQ(b->lPauseCount, 1);
    SND_fn_vResumeAllSoundObjectTypes();
    EXPECT_EQ(a->lPauseCount, 0);
    // Resuming is only marked here, when the count reaches 0; the first resume left it at 1.
    EXPECT_EQ(a->bResumePending, 1);
    // The requests end here, so a and b must not be read afterwards.
    SND_fn_vDesInitSound();
    SND_fn_vPauseAllSoundObjectTypes();  // stopped: no request, no effect
    EXPECT_FALSE(SND_fn_bIsSoundEngineStarted());
}

// The real mixing side: the links installed first, the tool-voice manager made at start-up and
// deleted at shutdown.
TEST_F(SndEngineTest, RealMixingSideStartsAndItsManagerIsReleased) {
    // A setting of the whole process, turned back on at the end of the test.
    SND_fn_vHostSetOutputThreads(false);
    // Replaces the counting callbacks that SetUp installed.
    SND_fn_vInstallEngineLinks();
    SND_fn_vInstallMixingDataHooks();
    // Two passes show that a start after a release makes a new manager.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(SND_fn_eInitSound(nullptr), 1) << pass;
        EXPECT_NE(SndManager::InstanceIfAny(), nullptr);
        SND_fn_vDesInitSound();
        EXPECT_EQ(SndManager::InstanceIfAny(), nullptr) << pass;
    }
    // The TearDown of SndEngineTest itself removes only the link, so the data hooks are taken out
    // here.
    SND_fn_vSetMixingDataHooks(nullptr);
    AIHostShutdown();
    SND_fn_vHostSetOutputThreads(true);
}

// The render command starts and stops the engine for each pass; every pass gives the same output.
TEST(SndEngineCommand, RenderRestartsTheEngineAndRepeatsItself) {
    TempDir dir;
    dir.Write("s.txt", "at 0 tone 1 1000 -6\nat 0.1 fade 1 -30 0.05\nat 0.2 stop 1\n");
    const std::string fctool = FC_FCTOOL;
    const std::string base = fctool + " sound render " + (dir / "s.txt") + " --wav " + (dir / "o.wav") + " --seconds 0.3";
    CommandResult r = RunCommand(base + " --restarts 3");
    ASSERT_EQ(r.status, 0) << r.err;
    // A position of 0 asks for the version line at the very start of the output, not just
    // somewhere in it.
    EXPECT_EQ(r.out.find("sound engine 27.1.0\n"), 0u) << r.out;
    r = RunCommand(base + " --restarts 0");
    // 0 lies outside the accepted 1 to 100, so the command ends with status 2 and a message
    // instead of rendering.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "fctool sound render: --restarts takes a number from 1 to 100\n");
}

}  // namespace
}  // namespace sndengine
