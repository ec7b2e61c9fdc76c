// The camera screens on the console layer: the camera-error screen when the library does not
// start, the camera-required screen when no camera answers at start or the camera is lost, in the
// message language; how each ends on the host; what they change and give back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
#include "tests/sdk/fake_v4l2.h"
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

// A webcam's faults through the game's camera layer, on a fake V4L2 device: none there, held by
// another program, refusing its formats, unplugged while streaming: the camera-required screen,
// gone once the webcam answers again, and the reason told once; calls a signal interrupts and a
// picture cut short: no screen and nothing told. YUYV and MJPEG webcams give the picture painted.
TEST_F(CamScreens, AWebcamsFaultsGiveTheCameraScreenAndTheirReasonOnce) {
    using fakev4l2::FakeDevice;
    static FakeDevice* s_poDevice = nullptr;
    static std::vector<std::string> s_reasons;
    struct Case {
        const char* what;
        u32 format;
        std::function<void(FakeDevice&)> before;  // at the start
        std::function<void(FakeDevice&)> streaming;  // once the first frame came
        int screen;  // 0 none, 2 not there at the start, 3 lost
        void (*back)(FakeDevice&);  // on the screen's third pass
        const char* reason;
    };
    const Case cases[] = {
        {"no webcam", V4L2_PIX_FMT_YUYV, [](FakeDevice& d) { d.plugged = false; }, nullptr, 2, nullptr,
         "/dev/video-fake: no camera connected"},
        {"in use by another program", V4L2_PIX_FMT_YUYV, [](FakeDevice& d) { d.openError = EBUSY; }, nullptr, 3,
         [](FakeDevice& d) { d.openError = 0; },
         "/dev/video-fake: the camera is in use by another program (Device or resource busy)"},
        {"formats refused", V4L2_PIX_FMT_YUYV, [](FakeDevice& d) { d.formatError = EINVAL; }, nullptr, 3,
         [](FakeDevice& d) { d.formatError = 0; },
         "/dev/video-fake: the camera refuses to send YUYV or MJPEG pictures (Invalid argument)"},
        {"unplugged while streaming", V4L2_PIX_FMT_YUYV, nullptr, [](FakeDevice& d) { d.plugged = false; }, 3,
         [](FakeDevice& d) { d.plugged = true; }, "/dev/video-fake: unplugged"},
        {"interrupted calls", V4L2_PIX_FMT_YUYV, [](FakeDevice& d) { d.interrupts = 3; },
         [](FakeDevice& d) { d.interrupts = 2; }, 0, nullptr, nullptr},
        {"a short picture", V4L2_PIX_FMT_YUYV, nullptr, [](FakeDevice& d) { d.shortBy = 100; }, 0, nullptr, nullptr},
        {"mjpeg", V4L2_PIX_FMT_MJPEG, nullptr, nullptr, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device;
        device.formats = {c.format};
        device.sizes = {{320, 240}};
        device.picture = [](u32 format, u32 w, u32 h) {
            return format == V4L2_PIX_FMT_YUYV ? fakev4l2::Halves(w, h, 60, 180) : fakev4l2::JpegHalves(w, h, 60, 180);
        };
        if (c.before) c.before(device);
        s_poDevice = fakev4l2::s_device = &device;
        s_reasons.clear();
        CAMHostSetV4L2Calls(&fakev4l2::kFakeCalls);
        CAMHostTellReasons([](const char* sz) { s_reasons.push_back(sz); });
        Start("v4l2:/dev/video-fake");
        const std::vector<uint8_t> expected = Screen(RVL_Messages::ms_szUSBCameraNotConnected);
        static void (*s_pfBack)(FakeDevice&) = nullptr;
        s_pfBack = c.back;
        s_pfEnd = [](size_t n) {
            if (n != 3) return;
            if (s_pfBack) s_pfBack(*s_poDevice);
            else VIHostSetRetraceLimit(VIGetRetraceCount() + 2);
        };
        // The start's probes; then the game's frames: its connection check and camera update.
        const int iStart = ExitCode([] { CAM2D::CheckConnection(); });
        if (c.screen == 2) {
            EXPECT_EQ(iStart, OS_EXIT_OK);
        } else {
            EXPECT_EQ(iStart, -1);
            CAM2D::Init();
            bool bStreamed = false;
            for (int i = 0; i < 40; ++i) {
                device.ready = 1;
                EXPECT_EQ(ExitCode([] {
                              CAM2D::CheckConnection();
                              CAM2D::Update(0, 1.0f / 30.0f);
                          }),
                          -1)
                    << i;
                if (!CAM2D::bIsNewFrame(0)) continue;
                std::vector<unsigned char> rgba(320 * 240 * 4);
                CAM2D::GetImage(0, rgba.data());
                if (!bStreamed && c.streaming) c.streaming(device);
                bStreamed = true;
                // Mirrored: the camera's right half (180) on the picture's left. Grey 60 and 180
                // are the YUYV luma, or the JPEG's grey (luma in video range); each luma converts
                // to 288 (Y - 16) / 256.
                const bool jpeg = c.format == V4L2_PIX_FMT_MJPEG;
                auto grey = [jpeg](int g) { return (288 * ((jpeg ? 16 + g * 219 / 255 : g) - 16) + 128) >> 8; };
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(rgba[4 * (120 * 320 + 40) + k], grey(180), 2);
                    EXPECT_NEAR(rgba[4 * (120 * 320 + 280) + k], grey(60), 2);
                }
            }
            EXPECT_TRUE(bStreamed);
            EXPECT_GT(staticCam.m_iHandle, 0) << "the camera is open at the end";
        }
        if (c.screen) {
            EXPECT_TRUE(s_shown == expected);
            EXPECT_GE(s_seen.size(), 3u);
        } else {
            EXPECT_TRUE(s_seen.empty());
        }
        EXPECT_EQ(s_reasons, c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{});
        CAMHostTellReasons(nullptr);
        camrig::Reset();
        CAMHostSetV4L2Calls(nullptr);
        fakev4l2::s_device = nullptr;
        VIHostSetRetraceLimit(-1);
    }
}

}  // namespace
