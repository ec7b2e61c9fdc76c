// The compliance checker: the settings of each phase's row, the home-menu handlers it puts in
// front of the game's, the per-frame checks and the unsupported-extension screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/console_fixture.h"

namespace {

// What the services were asked, -1 when not at all.
int s_iCursor = -1, s_iMute = -1;
// A counter and not a flag, so that a test can tell one check per frame from several.
int s_iCameraChecks = 0;
std::string s_sound, s_camera;  // "s" silenced, "b" back; "-" paused, "+" resumed
int s_iGamePre = 0, s_iGamePost = 0;
// Filled by the debug sinks that some tests install. Forget() does not clear it, so those tests do
// so themselves.
std::string s_debug;

// The services are plain function pointers, which only lambdas without captures convert to; that
// is why the recorded values are file-level variables. Members not set here stay null.
TTRCServices RecordingServices() {
    TTRCServices s = {};
    s.pfCursor = [](bool b) { s_iCursor = b ? 1 : 0; };
    s.pfSaveSystemMute = [](int i) { s_iMute = i; };
    s.pfHomeSound = [](bool b) {
        // The services are called from within game code, so the scope is opened before the test's
        // own string can grow.
        HostAllocScope host;
        s_sound += b ? "s" : "b";
    };
    s.pfCheckCamera = [] { ++s_iCameraChecks; };
    s.pfCameraCapture = [](bool b) {
        HostAllocScope host;
        s_camera += b ? "+" : "-";
    };
    return s;
}

// GamePre and GamePost play the game's home-menu handlers. Their counters show that the checker
// passes each call on exactly once.
int GamePre() {
    ++s_iGamePre;
    return 1;
}
void GamePost(int) { ++s_iGamePost; }

class Trc : public ConsoleFixture {
protected:
    void SetUp() override {
        // The fixed time step is switched on before the console is set up and off again after
        // everything else, so no part of a test runs at another pace.
        OSHostSetFixedStep(true);
        ConsoleFixture::SetUp();
    }
    // The sink and the retrace callback go first, since they write to this file's variables. The
    // checker's state is static and must be reset: SetupForState ignores the state it is already
    // in, so one left over could turn the next test's first call into nothing.
    void TearDown() override {
        ERR_SetDebugSink(nullptr);
        VISetPostRetraceCallback(nullptr);
        ConsoleFixture::TearDown();
        CTRCChecker::HostReset();
        OSHostSetFixedStep(false);
    }
    // The recording services are put in once the console is running. Tests that call Start in a
    // loop rely on the clearing here to begin each round with nothing recorded.
    void Start(const std::string& script = "") {
        ConsoleFixture::Start(script);
        CTRCChecker::SetServices(RecordingServices());
        Forget();
        s_iGamePre = s_iGamePost = 0;
    }
    static void Forget() {
        s_iCursor = s_iMute = -1;
        s_iCameraChecks = 0;
        s_sound.clear();
        s_camera.clear();
    }
    // Both handlers must be the checker's; one alone counts as not installed.
    static bool bOwnHandlers() {
        return RVL_Home::ms_pvPreCallback == CTRCChecker::PreHomeCallback &&
               RVL_Home::ms_pvPostCallback == CTRCChecker::PostHomeCallback;
    }
};

// ---- Rows ----------------------------------------------------------------------------------------

constexpr int X = -1;  // not touched: the value from before stays

struct Row {
    int state;
    // X in the cursor and mute columns is the same -1 the recorders hold when they were not asked,
    // so those two are compared directly. For the other columns X means the value of the baseline.
    int pointer, warn, cursor, msgs, home, handlers, icon, dimming, mute;
};

// Sets every setting to v (0 or 1), the handlers to the checker's own for 1 and the game's for 0.
void Baseline(int v) {
    // The game's handlers are registered before the state is set, so that the checker finds them
    // as the ones to keep behind its own.
    RVL_Home::RegisterHomePreCallback(GamePre);
    RVL_Home::RegisterHomePostCallback(GamePost);
    // States 8 and 9 are used for their handlers only: 8 puts the checker's in front, 9 leaves the
    // game's. The settings these rows also change are overwritten by the lines that follow.
    CTRCChecker::SetupForState(v ? 8 : 9);
    for (unsigned int ch = 0; ch < RVL_Control::NB_CHANNELS; ++ch) RVL_Control::SetDPDState(ch, v);
    RVL_Control::WarnAboutDisconnection(v);
    CTRCChecker::m_bEnableErrorMsgs = v;
    RVL_Home::SetProhibited(v);
    RVL_Home::EnableShowProhibitedIcon(v);
    CTRCChecker::m_bBurnInEnabled = v;
    if (v)
        RVL_Dimming::Enable();
    else
        RVL_Dimming::Disable();
    CTRCChecker::m_eState = -7;  // a state no row is for, so that every row applies
}

TEST_F(Trc, EveryRowAppliesItsSettingsAndLeavesTheDashesAlone) {
    const Row rows[] = {
        // state  ptr warn cur msgs home hand icon dim mute
        {0, 0, 1, 0, 1, 0, 0, 1, 1, 0},
        {1, 0, 0, 0, 0, 1, 0, X, X, 0},
        {2, X, X, X, X, X, X, X, X, X},
        {3, 0, 0, 0, 0, 1, 0, 0, 1, 0},
        {4, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {5, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {6, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {7, 0, 1, 0, 1, 0, 0, 1, 1, 0},
        {8, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {9, 0, 1, 0, 1, 0, 0, 1, 1, 0},
        {10, 0, 0, 0, 1, 0, 0, 1, 1, 0},
        {11, 1, 0, 1, 1, 0, 1, 1, 0, 1},
        {12, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {13, 0, 1, 0, 1, 0, 0, 1, 1, 0},
        {14, 0, 1, 0, 1, 0, 0, 1, 1, 0},  // above 13: the default row
        {250, 0, 1, 0, 1, 0, 0, 1, 1, 0},
    };
    Start();
    for (const Row& r : rows) {
        // Each row runs once over all zeros and once over all ones. A setting that is wrongly
        // forced to 0 is seen only over ones, and one wrongly forced to 1 only over zeros.
        for (int v : {0, 1}) {
            Baseline(v);
            // The baseline goes through a state of its own and may ask for cursor and mute, so the
            // records are cleared just before the row under test.
            Forget();
            CTRCChecker::SetupForState(r.state);
            const std::string where = "state " + std::to_string(r.state) + " from " + std::to_string(v);
            auto expected = [v](int cell) { return cell == X ? v : cell; };
            EXPECT_EQ(CTRCChecker::m_eState, r.state) << where;
            EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], static_cast<unsigned>(expected(r.pointer))) << where;
            // Only the first remote ever gets the pointer from a row. State 8 over ones, for
            // example, leaves remote 0 at 1 and turns the others off; a row with a dash leaves all
            // of them as they were.
            for (int ch = 1; ch < RVL_Control::NB_CHANNELS; ++ch)
                EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[ch], static_cast<unsigned>(r.pointer == X ? v : 0))
                    << where << " remote " << ch;
            EXPECT_EQ(RVL_Control::s_uiWarnAboutDisconnection, static_cast<unsigned>(expected(r.warn))) << where;
            EXPECT_EQ(s_iCursor, r.cursor) << where;
            EXPECT_EQ(CTRCChecker::m_bEnableErrorMsgs, expected(r.msgs) == 1) << where;
            EXPECT_EQ(RVL_Home::ms_iHomeProhibited, expected(r.home)) << where;
            EXPECT_EQ(bOwnHandlers(), expected(r.handlers) == 1) << where;
            // It is not enough that the checker's handler is gone: the game's own must be back in
            // place, not null.
            if (expected(r.handlers) == 0) {
                EXPECT_EQ(RVL_Home::ms_pvPreCallback, GamePre) << where;
            }
            EXPECT_EQ(RVL_Home::bIsEnabledShowProhibitedIcon(), expected(r.icon) == 1) << where;
            EXPECT_EQ(CTRCChecker::m_bBurnInEnabled, expected(r.dimming) == 1) << where;
            EXPECT_EQ(RVL_Dimming::bEnabled(), expected(r.dimming) == 1) << where;
            EXPECT_EQ(s_iMute, r.mute) << where;
        }
    }
}

TEST_F(Trc, TheSameStateTwiceChangesNothingEvenAfterOthersChangedTheSettings) {
    Start();
    s_debug.clear();
    ERR_SetDebugSink([](const char* sz) {
        HostAllocScope host;
        s_debug += sz;
    });
    CTRCChecker::SetupForState(11);
    // Others change the cursor, the dimming and the pointer meanwhile.
    Forget();
    RVL_Dimming::Enable();
    RVL_Control::SetDPDState(0, 0);
    // The second call returns without applying the row, so dimming stays on although state 11
    // turns it off, and the pointer stays off although 11 turns it on. The trace has one line for
    // the same reason.
    CTRCChecker::SetupForState(11);
    EXPECT_EQ(s_iCursor, -1);
    EXPECT_EQ(s_iMute, -1);
    EXPECT_TRUE(RVL_Dimming::bEnabled());
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 0u);
    EXPECT_EQ(s_debug, "TRC state 0 -> 11\n");
}

TEST_F(Trc, TraceTellsEachChange) {
    Start();
    s_debug.clear();
    ERR_SetDebugSink([](const char* sz) {
        HostAllocScope host;
        s_debug += sz;
    });
    // 12 comes twice in a row, so seven calls give six lines. Going back from 12 to 11 counts as a
    // change like any other.
    for (int s : {1, 10, 11, 12, 12, 11, 13}) CTRCChecker::SetupForState(s);
    EXPECT_EQ(s_debug, "TRC state 0 -> 1\nTRC state 1 -> 10\nTRC state 10 -> 11\nTRC state 11 -> 12\n"
                       "TRC state 12 -> 11\nTRC state 11 -> 13\n");
}

// ---- Home-menu handlers ------------------------------------------------------------------------------

TEST_F(Trc, TheCheckersHandlersGoInFrontOnceAndTheGamesComeBackAt13) {
    Start("at 10 remote 0 press home\nat 30 remote 0 press b\n");
    RVL_Home::RegisterHomePreCallback(GamePre);
    RVL_Home::RegisterHomePostCallback(GamePost);
    // States 8, 11 and 12 all use the checker's handlers. Moving between them must not save those
    // as the old ones, or the game's would be lost and the checker's would call themselves.
    for (int s : {8, 11, 12, 11, 12}) {
        CTRCChecker::SetupForState(s);
        EXPECT_TRUE(bOwnHandlers()) << s;
        EXPECT_EQ(CTRCChecker::m_pfOldPreCallback, GamePre) << s;
        EXPECT_EQ(CTRCChecker::m_pfOldPostCallback, GamePost) << s;
    }
    // The menu: the game's handlers once each, the sound silenced and given back.
    EXPECT_EQ(RunTo(50), -1);
    EXPECT_EQ(s_iGamePre, 1);
    EXPECT_EQ(s_iGamePost, 1);
    EXPECT_EQ(s_sound, "sb");
    // Leaving these states hands the game's handlers back and clears the saved pointers, so a
    // later installation starts fresh.
    CTRCChecker::SetupForState(13);
    EXPECT_EQ(RVL_Home::ms_pvPreCallback, GamePre);
    EXPECT_EQ(RVL_Home::ms_pvPostCallback, GamePost);
    EXPECT_EQ(CTRCChecker::m_pfOldPreCallback, nullptr);
    EXPECT_EQ(CTRCChecker::m_pfOldPostCallback, nullptr);
}

// With no game handler registered before, the checker's handlers must not end up chained to
// themselves when 11 follows 8.
TEST_F(Trc, WithoutGameHandlersTheCheckersAreInstalledOnceAndRemovedAgain) {
    Start("at 10 remote 0 press home\nat 30 remote 0 press b\n");
    for (int s : {8, 11, 12}) CTRCChecker::SetupForState(s);
    EXPECT_TRUE(bOwnHandlers());
    // Null is a valid thing to have saved: the menu below must open and close without a handler to
    // pass the call on to.
    EXPECT_EQ(CTRCChecker::m_pfOldPreCallback, nullptr);
    EXPECT_EQ(RunTo(50), -1);
    EXPECT_EQ(s_sound, "sb");
    CTRCChecker::SetupForState(13);
    // The handlers go back to null, exactly as they were before state 8.
    EXPECT_EQ(RVL_Home::ms_pvPreCallback, nullptr);
    EXPECT_EQ(RVL_Home::ms_pvPostCallback, nullptr);
}

TEST_F(Trc, DimmingIsOffWhileThePlayerExercisesAndOnWhenThePointerIsUsed) {
    Start();
    for (int s : {10, 11, 12, 11, 12}) {
        CTRCChecker::SetupForState(s);
        // The order goes back and forth between 11 and 12, so dimming has to be switched in both
        // directions. The checker's flag and the dimming itself must agree each time.
        EXPECT_EQ(RVL_Dimming::bEnabled(), s != 11) << s;
        EXPECT_EQ(CTRCChecker::m_bBurnInEnabled, s != 11) << s;
    }
}

TEST_F(Trc, WithoutAMuteServiceTheRestOfTheRowStillApplies) {
    Start();
    TTRCServices s = RecordingServices();
    // A missing service only skips its own cell of the row. The checks that follow cover settings
    // of several kinds: cursor, handlers, dimming and pointer.
    s.pfSaveSystemMute = nullptr;
    CTRCChecker::SetServices(s);
    CTRCChecker::SetupForState(11);
    EXPECT_EQ(s_iMute, -1);
    EXPECT_EQ(s_iCursor, 1);
    EXPECT_TRUE(bOwnHandlers());
    EXPECT_FALSE(RVL_Dimming::bEnabled());
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u);
}

// ---- Per-frame checks ----------------------------------------------------------------------------------

TEST_F(Trc, TheCameraIsCheckedFromState5On) {
    Start();
    for (int s : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 20, -1}) {
        // The state is written directly instead of through SetupForState, so no row is applied and
        // only the per-frame check is tested. Values outside the table take part too: 20 is
        // checked, 0 and -1 are not.
        CTRCChecker::m_eState = s;
        s_iCameraChecks = 0;
        CTRCChecker::bLoop(0.0f);
        EXPECT_EQ(s_iCameraChecks, s >= 5 ? 1 : 0) << s;
    }
}

// ---- The unsupported-extension screen --------------------------------------------------------------

struct Seen {
    u32 retrace;
    bool effects;
    int prohibited;
};
std::vector<Seen> s_seen;

// While the screen is up the program stays inside a single Frame() call and the test's loop cannot
// look at anything. The retrace callback still runs, so it records the settings from there.
void OnRetrace(u32 uiRetrace) {
    HostAllocScope host;
    s_seen.push_back({uiRetrace, gPeriphController.poGetPeripheral(0)->bAreEffectsEnabled(), RVL_Home::ms_iHomeProhibited});
}

// The screen's frame: black, the text in the message language (English here).
std::vector<uint8_t> UnsupportedScreen() {
    const GXRenderModeObj* m = VIHostGetRenderMode();
    RVL_Screen::SetFontSize(0);
    RVL_Screen::PaintScreen(false, m->efbHeight, 0.0f, 0.0f, m->fbWidth, 0, 0, 0, 255, true);
    RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", RVL_Messages::ms_szControllerUnsupportedExternal[7]);
    RVL_Screen::SwapBuffers(1, 1, 0);
    VIWaitForRetrace();
    return ConsoleFixture::Shown();
}

TEST_F(Trc, APadExtensionOrAnUnsupportedExtensionOnRemote0HoldsTheProgramUntilItIsTakenOff) {
    for (const char* kind : {"classic", "unsupported"}) {
        // The extension comes at retrace 10 and goes at 100. Both kinds must behave alike, so the
        // whole test runs once for each.
        Start(std::string("at 10 remote 0 connect ") + kind + "\nat 100 remote 0 connect remote\n");
        CTRCChecker::SetupForState(12);
        s_seen.clear();
        VISetPostRetraceCallback(OnRetrace);
        u32 uiEntered = 0, uiLeft = 0;
        EXPECT_EQ(ExitCode([&] {
                      while (VIGetRetraceCount() < 120) {
                          const u32 before = VIGetRetraceCount();
                          Frame();
                          // A normal frame advances the counter by one. A jump such as from 11 to
                          // 101 means that this Frame() held the program; !uiEntered keeps the
                          // first such jump.
                          if (VIGetRetraceCount() > before + 1 && !uiEntered) {
                              uiEntered = before;
                              uiLeft = VIGetRetraceCount();
                          }
                      }
                  }),
                  -1);
        // Removed before the checks and before the next round, so that s_seen no longer grows
        // while it is read.
        VISetPostRetraceCallback(nullptr);
        // Up from the frame after the extension came until the frame after it left.
        EXPECT_GE(uiEntered, 10u) << kind;
        EXPECT_LE(uiEntered, 13u) << kind;
        EXPECT_GE(uiLeft, 100u) << kind;
        EXPECT_LE(uiLeft, 103u) << kind;
        // One pause followed by one resume: the camera must not be stopped again on every frame of
        // the screen.
        EXPECT_EQ(s_camera, "-+") << kind;
        size_t during = 0;
        for (const Seen& s : s_seen) {
            // Leaves out the retraces around entering and those from 100 on, where the settings
            // are just changing.
            if (s.retrace <= uiEntered + 1 || s.retrace >= 100) continue;
            ++during;
            EXPECT_FALSE(s.effects) << kind << " " << s.retrace;
            EXPECT_EQ(s.prohibited, 1) << kind << " " << s.retrace;
        }
        // Makes sure that the loop above checked something: even when entered at 13, about 85
        // retraces are left between 15 and 99.
        EXPECT_GT(during, 80u) << kind;
        // Effects must be back on every slot, not just on the remote that had the extension.
        for (int i = 0; i < IPT_PeripheralControllerNGC::NB_SLOTS; ++i)
            EXPECT_TRUE(gPeriphController.poGetPeripheral(i)->bAreEffectsEnabled()) << kind;
        EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0) << kind;
        EXPECT_FALSE(CTRCChecker::m_bSupportedController) << kind;
    }
}

TEST_F(Trc, TheUnsupportedExtensionScreenShowsTheMessage) {
    Start("at 10 remote 0 connect classic\nat 60 remote 0 connect remote\n");
    // Drawn before state 12 is set and before the extension arrives at 10, so the reference cannot
    // come from the checker's own screen.
    const std::vector<uint8_t> expected = UnsupportedScreen();
    CTRCChecker::SetupForState(12);
    std::vector<uint8_t> shown;
    EXPECT_EQ(ExitCode([&] {
                  while (VIGetRetraceCount() < 40) Frame();
                  shown = Shown();
              }),
              -1);
    EXPECT_TRUE(shown == expected);
}

TEST_F(Trc, NoUnsupportedExtensionScreenWithoutMessagesOrOnAnotherRemote) {
    // The first two cases are states whose rows turn the error messages off. The third has the
    // extension on a remote that is not watched, and the stick is an extension the program
    // accepts.
    const struct {
        const char* script;
        int state;
    } cases[] = {
        {"at 10 remote 0 connect classic\n", 1},  // start-up: no messages
        {"at 10 remote 0 connect unsupported\n", 3},
        {"at 10 remote 1 connect classic\n", 12},
        {"at 10 remote 0 connect stick\n", 12},
    };
    for (const auto& c : cases) {
        Start(c.script);
        CTRCChecker::SetupForState(c.state);
        EXPECT_EQ(ExitCode([] {
                      while (VIGetRetraceCount() < 40) {
                          const u32 before = VIGetRetraceCount();
                          Frame();
                          // Each frame may take exactly one retrace, which shows that nothing held
                          // the program. An ASSERT here leaves only the lambda; the loop over the
                          // cases goes on.
                          ASSERT_EQ(VIGetRetraceCount(), before + 1);
                      }
                  }),
                  -1)
            << c.script;
        EXPECT_EQ(s_camera, "") << c.script;
    }
}

// HOME pressed on the screen brings the prohibited icon; when the extension goes, the screen
// stays black until the icon has gone.
TEST_F(Trc, AfterTheScreenAPendingProhibitedIconIsSentAway) {
    Start("at 10 remote 0 connect classic\nat 30 remote 0 press home\nat 40 remote 0 connect remote\n");
    CTRCChecker::SetupForState(12);
    // A lambda passed as a plain callback cannot capture, so the flag is static; being static it
    // keeps its value and is set to false by hand.
    static bool s_bIconSeen;
    s_bIconSeen = false;
    int iIconAfter = -1;
    u32 uiLeft = 0;
    // The icon comes and goes while Frame() holds the program, so it can only be seen from the
    // retrace callback. The flag stays set once the icon has been there.
    VISetPostRetraceCallback([](u32) { s_bIconSeen = s_bIconSeen || RVL_Home::ms_iHomeProhibitedState != 0; });
    EXPECT_EQ(ExitCode([&] {
                  while (VIGetRetraceCount() < 90) {
                      const u32 before = VIGetRetraceCount();
                      Frame();
                      if (VIGetRetraceCount() > before + 1) {
                          uiLeft = VIGetRetraceCount();
                          // Read straight after the held frame returns, when the icon must already
                          // be gone.
                          iIconAfter = RVL_Home::ms_iHomeProhibitedState;
                      }
                  }
              }),
              -1);
    EXPECT_TRUE(s_bIconSeen);
    EXPECT_EQ(iIconAfter, 0);
    // Out once the icon has ended its fade-in (from 30) and faded out (250 ms), not after the
    // second it is otherwise shown.
    EXPECT_GT(uiLeft, 40u);
    // At 60 frames a second 250 ms are 15 frames: from 30, the fade-in ends at about 45 and the
    // fade-out at about 60, with 8 frames to spare. Showing the icon for its full second would
    // take until after 100.
    EXPECT_LT(uiLeft, 30u + 15u + 15u + 8u);
    // The HOME press only brought up the icon; the menu itself must not have opened, and HOME is
    // allowed again as state 12 wants it.
    EXPECT_FALSE(RVL_Home::bIsInHome());
    EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0);
}

}  // namespace
