// The camera screens on the console layer: the camera-error screen when the library does not
// start, the camera-required screen when no camera answers at start or the camera is lost, in the
// message language; how each ends on the host; what they change and give back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "tests/support/camera_rig.h"
#include "tests/support/console_fixture.h"
#include "vision/camera.h"

namespace {

// What the screen's passes saw, and how the run is ended from outside (at a pass, from 1).
struct Seen {
    u32 retrace;
    bool dimming, iconShown;
    int prohibited;
};
std::vector<Seen> s_seen;
std::vector<uint8_t> s_shown;
OSTime s_firstRetraceTime = 0;
void (*s_pfEnd)(size_t) = nullptr;
int s_fatal = 0, s_back = 0;

void OnRetrace(u32 uiRetrace) {
    if (s_seen.empty()) {
        s_shown = ConsoleFixture::Shown();
        s_firstRetraceTime = OSGetTime();
    }
    s_seen.push_back({uiRetrace, RVL_Dimming::bEnabled(), RVL_Home::bIsEnabledShowProhibitedIcon(),
                      RVL_Home::ms_iHomeProhibited});
    if (s_pfEnd) s_pfEnd(s_seen.size());
}

class CamScreens : public ConsoleFixture {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        ConsoleFixture::SetUp();
    }
    void TearDown() override {
        VISetPostRetraceCallback(nullptr);
        ConsoleFixture::TearDown();
        camrig::Reset();
        SCHostGetSettings() = SCHostSettings();
        OSHostSetFixedStep(false);
    }
    // The console started, the device made on the source, the screen's state set otherwise.
    void Start(const char* source) {
        ConsoleFixture::Start();
        camrig::Make(source);
        RVL_Reset::RegisterResetCallback(C2DCamMgr::Destroy);
        CStaticCamResource::InstallFatalErrorCb([] { ++s_fatal; });
        CStaticCamResource::InstallReconnectedCb([] { ++s_back; });
        RVL_Dimming::Disable();
        RVL_Home::SetProhibited(0);
        RVL_Home::EnableShowProhibitedIcon(true);
        s_seen.clear();
        s_shown.clear();
        s_pfEnd = nullptr;
        s_fatal = s_back = 0;
        VISetPostRetraceCallback(OnRetrace);
    }
    // The screen as it draws itself, in the current message language.
    static std::vector<uint8_t> Screen(const char* const (&texts)[9]) {
        const VIRetraceCallback pfSeen = VISetPostRetraceCallback(nullptr);
        const GXRenderModeObj* m = VIHostGetRenderMode();
        RVL_Screen::SetFontSize(0);
        RVL_Screen::PaintScreen(false, m->efbHeight, 0.0f, 0.0f, m->fbWidth, 0, 0, 0, 255, true);
        RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, "%s", texts[RVL_Messages::eGetLanguage()]);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        VISetPostRetraceCallback(pfSeen);
        return Shown();
    }
    static void ExpectGivenBack() {
        EXPECT_FALSE(RVL_Dimming::bEnabled());
        EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0);
        EXPECT_TRUE(RVL_Home::bIsEnabledShowProhibitedIcon());
    }
    static void ExpectScreenState() {
        ASSERT_FALSE(s_seen.empty());
        for (const Seen& s : s_seen) {
            EXPECT_TRUE(s.dimming) << s.retrace;
            EXPECT_FALSE(s.iconShown) << s.retrace;
            EXPECT_EQ(s.prohibited, 1) << s.retrace;
        }
        EXPECT_EQ(s_fatal, 1);
    }
};

// RESET, POWER and the run's limits (frames, retraces; a closed window ends a pass the same way)
// end the screens that stay.
TEST_F(CamScreens, TheScreensThatStayEndAsTheConsoleOrTheRunDoes) {
    const struct {
        const char* what;
        const char* source;
        const char* fault;  // null: none
        bool fatalText;
        void (*end)(size_t);
        int exitCode;
    } cases[] = {
        {"start fails, RESET", "synth:still", "init-error@0", true,
         [](size_t n) { OSHostSetResetButton(n == 3); }, OS_EXIT_RESTART},
        {"never ready, the frame limit", "synth:still", "init-busy@0", true,
         [](size_t n) {
             if (n == 3) VIHostSetFrameLimit(VIHostFrameCount() + 2);
         },
         OS_EXIT_OK},
        {"no camera, POWER", "none", nullptr, false,
         [](size_t n) {
             if (n == 3) OSHostPressPower();
         },
         OS_EXIT_SHUTDOWN},
        {"no camera, the retrace limit", "none", nullptr, false,
         [](size_t n) {
             if (n == 3) VIHostSetRetraceLimit(VIGetRetraceCount() + 2);
         },
         OS_EXIT_OK},
    };
    for (const auto& c : cases) {
        Start(c.source);
        if (c.fault) {
            CAMHostFault fault{};
            ASSERT_TRUE(CAMHostParseFault(c.fault, fault));
            CAMHostScheduleFault(fault);
        }
        const std::vector<uint8_t> expected =
            Screen(c.fatalText ? RVL_Messages::ms_szUSBCameraFatalError : RVL_Messages::ms_szUSBCameraNotConnected);
        s_pfEnd = c.end;
        const OSTime start = OSGetTime();
        EXPECT_EQ(ExitCode([] { CAM2D::CheckConnection(); }), c.exitCode) << c.what;
        VIHostSetFrameLimit(-1);
        EXPECT_TRUE(s_shown == expected) << c.what;
        EXPECT_GE(s_seen.size(), 3u) << c.what;
        ExpectScreenState();
        // Twenty start attempts 16 ms apart, or 240 probes.
        const OSTime waited = c.fault ? (std::string(c.fault) == "init-busy@0" ? 20 : 0) : 240;
        EXPECT_EQ(s_firstRetraceTime - start - VIHostTicksPerRetrace(),
                  waited * OSMillisecondsToTicks(static_cast<OSTime>(16)))
            << c.what;
        EXPECT_EQ(s_back, 0);
    }
}

// The camera lost, in every message language: the camera-required screen until it is back, then
// the game goes on with the camera open and everything the screen changed given back.
TEST_F(CamScreens, ALostCameraShowsItsScreenInTheMessageLanguageUntilItIsBack) {
    const struct {
        u8 language;
        u32 tvFormat;
    } languages[] = {
        {SC_LANG_SPANISH, VI_PAL}, {SC_LANG_ENGLISH, VI_PAL}, {SC_LANG_FRENCH, VI_PAL},
        {SC_LANG_ITALIAN, VI_PAL}, {SC_LANG_GERMAN, VI_PAL},  {SC_LANG_DUTCH, VI_PAL},
        {SC_LANG_SPANISH, VI_NTSC}, {SC_LANG_ENGLISH, VI_NTSC}, {SC_LANG_FRENCH, VI_NTSC},
    };
    for (int slot = 0; slot < 9; ++slot) {
        SCHostGetSettings().language = languages[slot].language;
        SCHostGetSettings().tvFormat = languages[slot].tvFormat;
        ASSERT_EQ(RVL_Messages::eGetLanguage(), slot);
        Start("synth:still");
        const std::vector<uint8_t> expected = Screen(RVL_Messages::ms_szUSBCameraNotConnected);
        camrig::Start();
        // Unplugged for three passes: 21 failed probes in a row show the screen.
        CAMHostFault fault{CAM_FAULT_UNPLUG, 0, 3};
        CAMHostScheduleFault(fault);
        for (int i = 0; i < 20; ++i) CAM2D::CheckConnection();
        EXPECT_TRUE(s_seen.empty()) << slot;
        EXPECT_EQ(ExitCode([] { CAM2D::CheckConnection(); }), -1) << slot;
        EXPECT_TRUE(s_shown == expected) << "language " << slot;
        ExpectScreenState();
        EXPECT_EQ(VIHostFrameCount(), 3) << "passes of the screen, " << slot;
        ExpectGivenBack();
        EXPECT_EQ(s_back, 1);
        EXPECT_GT(staticCam.m_iHandle, 0) << slot;
        EXPECT_EQ(staticCam.m_iFailedProbes, 0);
        CAM2D::CheckConnection();
        EXPECT_EQ(VIHostFrameCount(), 3) << "the screen came again";
    }
}

// Opens that fail 21 times in a row show the screen; it ends once the camera opens again.
TEST_F(CamScreens, OpensThatKeepFailingShowTheScreenUntilTheCameraOpens) {
    Start("synth:still");
    camrig::Start();
    CAMHostFault fault{CAM_FAULT_GET, 0, 1};
    CAMHostScheduleFault(fault);
    fault = {CAM_FAULT_PROBE, 0, 1};
    CAMHostScheduleFault(fault);
    CAM2D::Update(0, 0.0f);
    ASSERT_EQ(staticCam.m_iHandle, -1);
    fault = {CAM_FAULT_OPEN, 0, 24};
    CAMHostScheduleFault(fault);
    for (int i = 0; i < 20; ++i) CAM2D::Update(0, 0.0f);
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(ExitCode([] { CAM2D::Update(0, 0.0f); }), -1);
    // Three more failed opens on the screen, the fourth succeeds.
    EXPECT_EQ(VIHostFrameCount(), 3);
    ExpectScreenState();
    ExpectGivenBack();
    EXPECT_GT(staticCam.m_iHandle, 0);
    EXPECT_EQ(staticCam.m_iFailedOpens, 0);
    EXPECT_EQ(s_back, 1);
}

// A camera that comes back while paused stays closed until the pause ends.
TEST_F(CamScreens, ACameraBackDuringAPauseOpensWhenThePauseEnds) {
    Start("synth:still");
    camrig::Start();
    CAM2D::Disable();
    CAMHostFault fault{CAM_FAULT_UNPLUG, 0, 2};
    CAMHostScheduleFault(fault);
    for (int i = 0; i < 21; ++i) CAM2D::CheckConnection();
    EXPECT_EQ(VIHostFrameCount(), 2);
    EXPECT_EQ(staticCam.m_iHandle, -1);
    EXPECT_EQ(staticCam.m_iDisableCount, 1);
    CAM2D::Enable();
    EXPECT_GT(staticCam.m_iHandle, 0);
}

// The screen that retries (no caller asks for it): each pass reopens the camera, closing an open
// one first; the screen ends once the camera opens.
TEST_F(CamScreens, ARetryingScreenEndsOnceTheCameraOpens) {
    Start("synth:still");
    camrig::Start();
    static std::string s_debug;
    s_debug.clear();
    ERR_SetDebugSink([](const char* szText) {
        HostAllocScope host;
        s_debug += szText;
    });
    CAMHostFault fault{CAM_FAULT_OPEN, 0, 2};
    CAMHostScheduleFault(fault);
    EXPECT_EQ(ExitCode([] { staticCam.ShowDisconnectMessage(1, true); }), -1);
    ERR_SetDebugSink(nullptr);
    EXPECT_EQ(VIHostFrameCount(), 2);
    EXPECT_GT(staticCam.m_iHandle, 0);
    EXPECT_NE(s_debug.find("Close the camera before openning it!\n"), std::string::npos);
    ExpectGivenBack();
    EXPECT_EQ(s_back, 0) << "only a camera back after it was lost is told";
}

}  // namespace
