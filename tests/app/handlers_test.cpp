// The game's console-event handlers: remote connections and the communication-interrupted
// screen, the home menu during play, disc errors, the camera's failure, and interruptions inside
// one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/appstate.h"
#include "app/event_handlers.h"
#include "foundation/deltatime.h"
#include "platform/console.h"
#include "platform/console_events.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx_regs.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tests/support/console_fixture.h"
#include "tests/support/camera_rig.h"
#include "workout/loadsave.h"

namespace handlers_test {

namespace {

// Distinct and above zero, so that a restored line can be told from a silent one and from its
// neighbours.
const float kLevels[SND_LINE_COUNT] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};

// A movie that plays: what was asked of it, in order ("p" pause, "u" resume, "e" paused at a
// disc error, "r" restored after one).
std::string s_movie;
// The answer of the first movie hook. Start sets it to true, so a test that wants no movie playing
// has to clear it after Start.
bool s_bMoviePlaying = true;
void MovieCall(const char* sz) {
    HostAllocScope host;
    s_movie += sz;
}
// The first hook answers without leaving a letter, so s_movie holds only what was done to the
// movie: "pu" for a pause and its resume, "er" for a disc error and its end.
const TMovieHooks kMovie = {[] { return s_bMoviePlaying; }, [] { MovieCall("p"); }, [] { MovieCall("u"); },
                            [] { MovieCall("e"); }, [] { MovieCall("r"); }};

// What a retrace inside a screen or a menu saw.
struct Seen {
    u32 retrace;
    bool home, dvd;
    float level0;
    bool eventsPaused, cameraOn, dimming;
    int controller;  // GetControllerState(0)
};
std::vector<Seen> s_seen;
std::vector<uint8_t> s_grabbed;
// The retrace whose displayed picture goes to s_grabbed. Start puts it back to 0, so a test sets
// it afterwards.
u32 s_uiGrabAt = 0;
// A test's own step in the retrace, the only place it can act while a screen or menu holds the
// main loop. It runs after the sample is stored, so what it changes shows from the next sample on.
void (*s_pfAtRetrace)(u32) = nullptr;

void OnRetrace(u32 uiRetrace) {
    HostAllocScope host;
    s_seen.push_back({uiRetrace, RVL_Home::bIsInHome(), RVL_DvdError::ms_iDisplayingDvdError != 0,
                      CSndMixer::m_oMFS[0].m_afCurVols[0], CSndSys::bEventsPaused(), camrig::bCapturing(),
                      RVL_Dimming::bEnabled(), GetControllerState(0)});
    if (uiRetrace == s_uiGrabAt) s_grabbed = ConsoleFixture::Shown();
    if (s_pfAtRetrace) s_pfAtRetrace(uiRetrace);
}

class Handlers : public ConsoleFixture {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        ConsoleFixture::SetUp();
    }
    void TearDown() override {
        // Removed before anything else is taken down, so that no later retrace samples
        // half-cleared state or runs the test's own step.
        VISetPostRetraceCallback(nullptr);
        // A test that ends early may leave the drive in error, which would reach the next test.
        DVDHostClearDriveStatus();
        ConsoleFixture::TearDown();
        CTRCChecker::HostReset();
        SetCommunicationInterruptedScreen(nullptr);
        g_oMovieHooks = TMovieHooks{};
        g_pLoadSave = nullptr;
        geAppState = 0;
        CSndSys::m_iEventsPaused = 0;
        camrig::Reset();
        SetControllerState(0, 0);
        OSHostSetFixedStep(false);
    }
    // The console as start-up leaves it, the checker in the state, a movie playing, the sound
    // at kLevels and the frame clock running in the workout.
    void Start(const std::string& script = "", int iState = 12) {
        // The handlers are registered anew after each start of the console. The checker is then
        // led through states 1 and 10 before iState, and the movie, sound and camera are set up
        // last, so that each test begins with all of them running.
        ConsoleFixture::Start(script);
        RVL_Reset::RegisterResetCallback(ResetCallback);
        RVL_Control::RegisterConnectCallback(ControllerConnectCallback);
        InstallConsoleServices();
        RVL_DvdError::RegisterDvdErrorPreCallback(DvdErrorPreCallback);
        RVL_DvdError::RegisterDvdErrorPostCallback(DvdErrorPostCallback);
        RVL_Home::RegisterHomePreCallback(PreHomeCallback);
        RVL_Home::RegisterHomePostCallback(PostHomeCallback);
        CTRCChecker::SetupForState(1);
        CTRCChecker::SetupForState(10);
        CTRCChecker::SetupForState(iState);
        g_oMovieHooks = kMovie;
        s_movie.clear();
        s_bMoviePlaying = true;
        CSndMixer::Set(kLevels, 0.0f, 0);
        CSndSys::m_iEventsPaused = 0;
        camrig::Open();
        SetControllerState(0, 0);
        geAppState = APP_STATE_GAMELOOP;
        // Reset and started only after the set-up above, whose time therefore stays out of the
        // first measured frame.
        goDeltaT.Reset();
        goDeltaT.On();
        s_seen.clear();
        s_grabbed.clear();
        s_uiGrabAt = 0;
        s_pfAtRetrace = nullptr;
        // Installed last, with s_seen empty and no step set, so the samples belong to this start
        // alone even where a test starts the console twice.
        VISetPostRetraceCallback(OnRetrace);
    }
    // Passes of the main loop up to the retrace; the longest frame time the clock measured.
    static float ClockedRunTo(u32 uiRetrace) {
        // Each pass closes the interval begun in the pass before, reads it and opens the next one
        // around Frame. A frame is thus measured one pass later, and the very last one is not
        // measured.
        float fLongest = 0.0f;
        EXPECT_EQ(ExitCode([&] {
                      while (VIGetRetraceCount() < uiRetrace) {
                          goDeltaT.Off();
                          fLongest = std::max(fLongest, goDeltaT.fGetElapsedTime());
                          goDeltaT.On();
                          Frame();
                      }
                  }),
                  -1);
        return fLongest;
    }
    static void ExpectSoundBack() {
        // The levels are compared exactly, as they should be the stored ones put back. The camera
        // is checked along with the sound because the screens and menus stop both.
        for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_oMFS[0].m_afCurVols[i], kLevels[i]) << "line " << i;
        EXPECT_FALSE(CSndSys::bEventsPaused());
        EXPECT_TRUE(camrig::bCapturing());
    }
    // The communication-interrupted screen as it draws itself, in the message language.
    static std::vector<uint8_t> InterruptedScreen(int eLanguage) {
        const GXRenderModeObj* m = VIHostGetRenderMode();
        // Draws the expected picture on the same console that the test then runs, so it has to be
        // called before the run. It uses up a retrace: the swapped buffer is read back only after
        // the wait.
        RVL_Screen::SetFontSize(0);
        RVL_Screen::PaintScreen(false, m->efbHeight, 0.0f, 0.0f, m->fbWidth, 0, 0, 0, 255, true);
        RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", RVL_Messages::ms_szControllerCommunicationInterrupted[eLanguage]);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        return Shown();
    }
    // Frames during which the game stood still inside a screen or a menu (a pass that took more
    // than one retrace): the retrace each began at.
    static std::vector<u32> Blocked(u32 uiRetrace) {
        std::vector<u32> blocked;
        EXPECT_EQ(ExitCode([&] {
                      while (VIGetRetraceCount() < uiRetrace) {
                          // A pass that begins at retrace 80 and ends at 81 is an ordinary frame.
                          // One that begins at 80 and ends at 200 was held by a screen, and 80 is
                          // recorded.
                          const u32 before = VIGetRetraceCount();
                          Frame();
                          if (VIGetRetraceCount() > before + 1) blocked.push_back(before);
                      }
                  }),
                  -1);
        return blocked;
    }
};

// ---- Connections ------------------------------------------------------------------------------------

TEST_F(Handlers, OnlyChannel0IsKeptAndOnlyItsPolledLossShowsTheScreen) {
    const struct {
        long channel, result;
        int polled;
        int* flag;  // set to 1 during the report
        int state;  // GetControllerState(0) afterwards
        // One row alone expects a screen: channel 0, result -1, polled, no flag up. The four
        // flagged rows still expect -1 to be stored, so a loss during the home menu, a disc error,
        // a reset or a shutdown is kept though no screen opens.
        int screens;
    } cases[] = {
        {1, -1, 1, nullptr, 0, 0},
        {2, -1, 1, nullptr, 0, 0},
        {3, -1, 0, nullptr, 0, 0},
        {3, 0, 1, nullptr, 0, 0},
        {0, 0, 1, nullptr, 0, 0},
        {0, -1, 0, nullptr, -1, 0},  // straight from the pad library: stored only
        {0, -1, 1, nullptr, -1, 1},
        {0, -1, 1, &RVL_Home::ms_iHome, -1, 0},
        {0, -1, 1, const_cast<int*>(&RVL_DvdError::ms_iDisplayingDvdError), -1, 0},
        {0, -1, 1, &RVL_Reset::ms_iResetting, -1, 0},
        {0, -1, 1, const_cast<int*>(&RVL_Reset::ms_iShutdown), -1, 0},
    };
    Start();
    SetCommunicationInterruptedScreen(nullptr);  // counted, not shown
    for (const auto& c : cases) {
        SetControllerState(0, 0);
        // The flag is up only around the report, so that no row changes the outcome of the next.
        // The screens are counted as a difference because the counter runs on from row to row.
        if (c.flag) *c.flag = 1;
        const int iBefore = g_iCommunicationInterruptedShown;
        ControllerConnectCallback(c.channel, c.result, c.polled);
        if (c.flag) *c.flag = 0;
        const std::string where = std::to_string(c.channel) + "," + std::to_string(c.result) + "," +
                                  std::to_string(c.polled) + (c.flag ? " flagged" : "");
        EXPECT_EQ(GetControllerState(0), c.state) << where;
        EXPECT_EQ(g_iCommunicationInterruptedShown - iBefore, c.screens) << where;
        // Whatever channels 1 to 3 report, their stored state stays 0.
        for (int ch = 1; ch < 4; ++ch) EXPECT_EQ(GetControllerState(ch), 0) << where;
    }
}

TEST_F(Handlers, TheInterruptedScreenStaysUntilTheRemoteIsBack) {
    Start("at 5 remote 0 connect remote\nat 20 remote 0 disconnect\nat 200 remote 0 connect remote\n");
    const std::vector<uint8_t> expected = InterruptedScreen(7);
    // Well inside the time the screen is up, from about 80 until the remote is back at 200.
    s_uiGrabAt = 150;
    // A second report while the screen is up returns at once.
    static u32 s_uiAfterSecond;
    // Static because the lambda below may capture nothing if it is to become a plain function
    // pointer. A static outlives the test, so it is set again here.
    s_uiAfterSecond = 0;
    s_pfAtRetrace = [](u32 uiRetrace) {
        if (uiRetrace != 160) return;
        ControllerConnectCallback(0, -1, 1);
        // Still 160 if the second report waited for no retrace. A screen opened within the first
        // one would have moved the count on.
        s_uiAfterSecond = VIGetRetraceCount();
    };
    const std::vector<u32> blocked = Blocked(260);
    // Polled as lost a second after it went (retrace 20 + 60), back at 200.
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_GE(blocked[0], 80u);
    EXPECT_LE(blocked[0], 83u);
    EXPECT_EQ(s_uiAfterSecond, 160u);
    ASSERT_FALSE(s_grabbed.empty());
    EXPECT_TRUE(s_grabbed == expected);
    for (const Seen& s : s_seen) {
        // The retrace just after the blocked pass began is left out, as the handler may still be
        // stopping the camera then. From 200 on the camera may run again.
        if (s.retrace > blocked[0] + 1 && s.retrace < 200) {
            EXPECT_FALSE(s.cameraOn) << s.retrace;
        }
    }
    EXPECT_TRUE(camrig::bCapturing());
    EXPECT_EQ(GetControllerState(0), 0);
    EXPECT_EQ(RVL_Control::s_a4iUnconnectedTime[0], 0u);
}

// HOME pressed as the remote comes back is taken by the screen's end and opens nothing.
TEST_F(Handlers, AfterTheScreenAPendingHomeIsProcessed) {
    Start("at 5 remote 0 connect remote\nat 20 remote 0 disconnect\nat 200 remote 0 connect remote\n"
          "at 201 remote 0 press home\n");
    const std::vector<u32> blocked = Blocked(260);
    // A home menu opened by the press would hold the loop too and add a second blocked pass.
    EXPECT_EQ(blocked.size(), 1u);
    for (const Seen& s : s_seen) EXPECT_FALSE(s.home) << s.retrace;
    EXPECT_FALSE(RVL_Control::bIsAnyHomeJustPressed());
}

// ---- The home menu --------------------------------------------------------------------------------

TEST_F(Handlers, TheHomeMenuDuringPlayStillsEverythingAndGivesItBack) {
    Start("at 5 remote 0 connect remote\nat 30 remote 0 press home\nat 150 remote 0 press b\n", 11);
    RVL_Dimming::Disable();  // the player exercises
    // The state the menu will change, set otherwise beforehand.
    GXSetNumTexGens(3);
    // These settings differ from the values expected after the menu, three texture coordinate
    // generators here against one there, so those checks cannot pass merely because nothing was
    // touched.
    GXSetCullMode(GX_CULL_BACK);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_OR, GX_LESS, 20);
    GXSetZCompLoc(GX_TRUE);
    GXSetNumChans(2);
    // The menu is up from about 30 to 150, some 120 retraces or two seconds. Had the clock run
    // through it, the longest frame would be near 2 s, far above the limit of 2.5 / 60, about
    // 0.042 s.
    const float fLongest = ClockedRunTo(200);

    size_t inMenu = 0;
    for (const Seen& s : s_seen) {
        if (!s.home) continue;
        ++inMenu;
        EXPECT_EQ(s.level0, 0.0f) << s.retrace;
        EXPECT_TRUE(s.eventsPaused) << s.retrace;
        EXPECT_FALSE(s.cameraOn) << s.retrace;
        EXPECT_TRUE(s.dimming) << s.retrace;
    }
    EXPECT_GT(inMenu, 100u);
    // One pause and one resume: a repeated pause would give "ppu", a forgotten resume "p".
    EXPECT_EQ(s_movie, "pu");
    ExpectSoundBack();
    EXPECT_FALSE(RVL_Dimming::bEnabled());
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u);
    for (int ch = 1; ch < 4; ++ch) EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[ch], 0u) << ch;
    // The menu's two seconds do not reach the frame clock.
    EXPECT_LT(fLongest, 2.5f / 60.0f);

    // The drawing state is not expected back as the test set it, but at fixed values. Both texture
    // coordinate generators are checked although only one is in use.
    const gx::Regs& r = gx::g_regs;
    EXPECT_EQ(r.numTexGens, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.texGen[i].func, GX_TG_MTX2x4) << i;
        EXPECT_EQ(r.texGen[i].src, GX_TG_TEX0 + i) << i;
        EXPECT_EQ(r.texGen[i].mtx, static_cast<u32>(GX_IDENTITY)) << i;
        EXPECT_EQ(r.texGen[i].postMtx, static_cast<u32>(GX_PTIDENTITY)) << i;
    }
    EXPECT_EQ(r.tev[0].texCoord, GX_TEXCOORD0);
    EXPECT_EQ(r.tev[0].texMap, GX_TEXMAP0);
    EXPECT_EQ(r.tev[0].channel, GX_COLOR0A0);
    EXPECT_EQ(r.numChans, 1);
    EXPECT_EQ(r.matColor[0].a, 255);
    EXPECT_EQ(r.ambColor[0].a, 0);
    EXPECT_EQ(r.blendType, GX_BM_NONE);
    EXPECT_EQ(r.blendSrc, GX_BL_ONE);
    EXPECT_EQ(r.blendDst, GX_BL_ONE);
    EXPECT_EQ(r.logicOp, GX_LO_NOOP);
    EXPECT_EQ(r.cullMode, GX_CULL_NONE);
    EXPECT_EQ(r.zEnable, GX_TRUE);
    EXPECT_EQ(r.zFunc, GX_LEQUAL);
    EXPECT_EQ(r.zUpdate, GX_TRUE);
    EXPECT_EQ(r.alphaComp0, GX_ALWAYS);
    EXPECT_EQ(r.alphaComp1, GX_ALWAYS);
    EXPECT_EQ(r.zBeforeTex, GX_FALSE);
}

TEST_F(Handlers, AMovieThatIsNotPlayingIsLeftAlone) {
    Start("at 5 remote 0 connect remote\nat 30 remote 0 press home\nat 60 remote 0 press b\n");
    // Cleared after Start, which sets it to true. The run then goes through both interruptions,
    // the home menu from 30 to about 60 and a disc error, and neither may leave a letter in
    // s_movie.
    s_bMoviePlaying = false;
    ClockedRunTo(100);
    RVL_DvdError::ms_iDvdError = 0;
    DVDHostSetDriveStatus(4);
    // Set before DvdError is called, because that call holds the game until the drive recovers and
    // only the retrace can bring this about.
    s_pfAtRetrace = [](u32 uiRetrace) {
        if (uiRetrace == 110) DVDHostClearDriveStatus();
    };
    RVL_DvdError::DvdError(4);
    EXPECT_EQ(s_movie, "");
    ExpectSoundBack();
}

// ---- Disc errors ----------------------------------------------------------------------------------

TEST_F(Handlers, ADiscErrorStopsTheFrameClockButInApplicationState0) {
    for (int state : {APP_STATE_GAMELOOP, APP_STATE_NONE}) {
        Start();
        // Set after Start, which puts the state to APP_STATE_GAMELOOP.
        geAppState = state;
        DVDHostSetDriveStatus(4);
        s_pfAtRetrace = [](u32 uiRetrace) {
            if (uiRetrace == 60) DVDHostClearDriveStatus();
            if (uiRetrace == 30) {
                EXPECT_TRUE(CSndSys::bEventsPaused());
                EXPECT_FALSE(camrig::bCapturing());
            }
        };
        EXPECT_EQ(ExitCode([] { RVL_DvdError::DvdError(4); }), -1);
        goDeltaT.Off();
        const float fSeconds = goDeltaT.fGetElapsedTime();
        // The error lasts until retrace 60. A clock left running measures about a second, so more
        // than 59 / 60; a stopped one stays below 1.5 / 60, or 0.025 s.
        if (state == APP_STATE_NONE)
            EXPECT_GT(fSeconds, 59.0f / 60.0f);
        else
            EXPECT_LT(fSeconds, 1.5f / 60.0f);
        // A disc error uses its own pair of hooks, not the "p" and "u" of the home menu, and does
        // so in both application states.
        EXPECT_EQ(s_movie, "er") << state;
        ExpectSoundBack();
    }
}

TEST_F(Handlers, TheCameraFailingPausesTheSoundAndTheMovieAndResetShutsTheCameraDown) {
    Start();
    // Called directly, with no screen to end it, so the sound and the movie stay paused when the
    // reset comes.
    CameraFatalError();
    EXPECT_TRUE(CSndSys::bEventsPaused());
    EXPECT_EQ(s_movie, "p");
    ResetCallback();
    EXPECT_EQ(CAM2D::m_poCam2DDevice, nullptr);
    EXPECT_EQ(staticCam.m_iHandle, -1);
    EXPECT_FALSE(staticCam.m_bLibraryStarted);
    CAMProbeInfo info;
    // The checks above read the game's own records; the probe asks the library itself, which
    // answers with this error once it is shut down.
    EXPECT_EQ(CAMProbe(0, &info), CAM_ERR_INVALID) << "the camera library still runs";
}

// On the host the camera screen ends when the camera is back: the game goes on where it was, the
// screen's time left out of the frame clock.
TEST_F(Handlers, TheCameraBackResumesTheSoundTheMovieAndTheFrameClock) {
    Start();
    goDeltaT.On();
    CameraFatalError();
    // Three seconds pass by hand while the camera is away. The limit of 0.01 s below is less than
    // a single frame of 1 / 60, about 0.017 s, so not even one frame of the wait may be counted.
    OSHostAdvanceTime(OSSecondsToTicks(static_cast<OSTime>(3)));
    CameraReconnected();
    goDeltaT.Off();
    EXPECT_LT(goDeltaT.fGetElapsedTime(), 0.01f);
    EXPECT_FALSE(CSndSys::bEventsPaused());
    EXPECT_EQ(s_movie, "pu");
}

// ---- Interruptions inside one another --------------------------------------------------------------

// A disc error during the home menu (started by a remote connecting in it), and remote 0 lost
// and back during that error: each gives back what it took, in order.
TEST_F(Handlers, ADisconnectionDuringADiscErrorDuringTheHomeMenuLeavesNothingHalfRestored) {
    // In the script's times, the menu opens at 30, remote 1 connects at 40 and raises the error
    // inside it, remote 0 goes at 60, the drive recovers at 200, remote 0 is connected again at
    // 220 and B at 240 closes the menu.
    Start("at 5 remote 0 connect remote\nat 30 remote 0 press home\nat 40 remote 1 connect remote\n"
          "at 60 remote 0 disconnect\nat 220 remote 0 connect remote\nat 240 remote 0 press b\n");
    RVL_Dimming::Disable();
    static bool s_bStarted;
    s_bStarted = false;
    RVL_Control::RegisterConnectCallback([](long lChannel, long lResult, int iPolled) {
        if (RVL_Home::bIsInHome() && lChannel == 1 && !s_bStarted) {
            // Set before DvdError, which does not return until retrace 200: reports arriving
            // meanwhile enter this callback again, and must not raise a second error.
            s_bStarted = true;
            DVDHostSetDriveStatus(4);
            RVL_DvdError::DvdError(4);
        }
        // The game's handler still gets each report. The one that raised the error reaches it only
        // after the error has ended, while those that arrive during the error go straight through.
        ControllerConnectCallback(lChannel, lResult, iPolled);
    });
    s_pfAtRetrace = [](u32 uiRetrace) {
        if (uiRetrace == 200) DVDHostClearDriveStatus();
    };
    const int iScreens = g_iCommunicationInterruptedShown;
    const float fLongest = ClockedRunTo(300);
    EXPECT_TRUE(s_bStarted);
    bool bLostInError = false;
    for (const Seen& s : s_seen) {
        if (s.dvd) {
            EXPECT_TRUE(s.home) << s.retrace;
            EXPECT_TRUE(s.eventsPaused) << s.retrace;
            EXPECT_FALSE(s.cameraOn) << s.retrace;
            // Shows that the loss was really reported while the error was up: gone at 60 and
            // polled as lost a second later, about 120, it falls before the drive recovers at 200.
            bLostInError = bLostInError || s.controller == -1;
        }
        if (s.home) {
            EXPECT_EQ(s.level0, 0.0f) << s.retrace;
        }
    }
    EXPECT_TRUE(bLostInError);
    // The loss is stored, but with the menu and the error up no interrupted screen may open.
    EXPECT_EQ(g_iCommunicationInterruptedShown, iScreens);
    EXPECT_EQ(GetControllerState(0), 0);
    // The menu pauses, the error pauses within it, the error restores, the menu resumes: the inner
    // interruption ends before the outer one.
    EXPECT_EQ(s_movie, "peru");
    ExpectSoundBack();
    EXPECT_FALSE(RVL_Dimming::bEnabled());
    EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0);
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u);
    EXPECT_LT(fLongest, 2.5f / 60.0f);
}

}  // namespace

}  // namespace handlers_test
