// The remote-controller layer over the host remote library, driven by input scripts one video
// retrace at a time (60 retraces a second).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "foundation/peripheral.h"
#include "platform/rvl_control.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"

namespace {

struct Report {
    u32 retrace;
    long channel, reason;
    int warning;
};
std::vector<Report> s_reports;

class InputRemotes : public ::testing::Test {
protected:
    void SetUp() override {
        WPADHostReset();
        RVL_Control::HostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
        OSHostSetTime(OSSecondsToTicks(static_cast<OSTime>(100)));
        s_reports.clear();
    }
    void TearDown() override {
        WPADHostReset();
        RVL_Control::HostReset();
    }
    // Plays the script (if any), then starts the layer with a callback that records reports.
    void Start(const std::string& script = "") {
        std::vector<WPADScriptEvent> events;
        std::string error;
        ASSERT_TRUE(WPADHostParseScript(script, "test", events, error)) << error;
        if (!script.empty()) WPADHostSetScript(events);
        RVL_Control::RegisterConnectCallback([](long ch, long reason, int warning) {
            HostAllocScope host;
            s_reports.push_back({VIGetRetraceCount(), ch, reason, warning});
        });
        RVL_Control::Init();
    }
    // Steps once a retrace until the retrace count is reached.
    void StepTo(u32 retrace) {
        while (VIGetRetraceCount() < retrace) {
            VIWaitForRetrace();
            RVL_Control::Step(0);
        }
    }
    // The retraces at which a report came, for one channel and kind of report.
    static std::vector<u32> When(long ch, long reason, int warning) {
        std::vector<u32> v;
        for (const Report& r : s_reports)
            if (r.channel == ch && r.reason == reason && r.warning == warning) v.push_back(r.retrace);
        return v;
    }
    static std::vector<u32> Range(u32 from, u32 to) {
        std::vector<u32> v;
        for (u32 r = from; r <= to; ++r) v.push_back(r);
        return v;
    }
};

TEST_F(InputRemotes, EveryEmptyChannelIsWarnedAboutOneSecondAfterInitOncePerStep) {
    Start();
    StepTo(70);
    // 60 retraces are exactly 1000 ms; the warning needs more.
    for (long ch = 1; ch < 4; ++ch) EXPECT_EQ(When(ch, -1, 1), Range(61, 70)) << ch;
    EXPECT_TRUE(When(0, -1, 1).empty());
    EXPECT_EQ(RVL_Control::lWhichDevice(0), WPAD_DEV_REMOTE);
    EXPECT_EQ(RVL_Control::lWhichDevice(1), WPAD_DEV_NOT_FOUND);
}

TEST_F(InputRemotes, AFirstConnectionAppliesThePointerStateAndDataFormats) {
    Start("at 5 remote 1 connect stick\n"
          "at 5 remote 2 connect classic\n"
          "at 5 remote 3 connect unsupported\n");
    RVL_Control::SetDPDState(0, 1);
    StepTo(1);
    EXPECT_EQ(WPADGetDataFormat(0), static_cast<u32>(WPAD_FMT_REMOTE));
    EXPECT_EQ(RVL_Control::s_a4iConnected[0], 1);
    EXPECT_EQ(RVL_Control::s_a4iUnconnectedTime[0], 0u);
    // The pointer switch completes a retrace later.
    EXPECT_EQ(WPADIsDpdEnabled(0), FALSE);
    StepTo(3);
    EXPECT_EQ(WPADIsDpdEnabled(0), TRUE);
    EXPECT_EQ(RVL_Control::uiGetDPDState(0), 1u);
    EXPECT_EQ(RVL_Control::sGetKPADStatus(0).dpd_valid_fg, 1);
    StepTo(5);
    EXPECT_EQ(WPADGetDataFormat(1), static_cast<u32>(WPAD_FMT_STICK));
    EXPECT_EQ(WPADGetDataFormat(2), static_cast<u32>(WPAD_FMT_CLASSIC));
    EXPECT_EQ(RVL_Control::lWhichDevice(3), WPAD_DEV_UNSUPPORTED);
    EXPECT_EQ(WPADIsDpdEnabled(1), FALSE);  // its wanted state is off
    // The library reported the connections as they happened.
    EXPECT_EQ(When(1, 0, 0), std::vector<u32>{5});
    EXPECT_EQ(When(2, 0, 0), std::vector<u32>{5});
}

TEST_F(InputRemotes, AMissingStickIsWarnedAfter200MsButNotWithin2SOfConnecting) {
    Start("at 200 remote 0 connect stick\n"
          "at 300 remote 0 connect remote\n"
          "at 400 remote 0 disconnect\n"
          "at 410 remote 0 connect remote\n");
    StepTo(600);
    const std::vector<u32> warned = When(0, 0, 1);
    std::vector<u32> expected = Range(122, 199);  // 2 s after the connection at retrace 1
    const std::vector<u32> second = Range(313, 399);  // 200 ms after the stick extension went away
    expected.insert(expected.end(), second.begin(), second.end());
    const std::vector<u32> third = Range(531, 600);  // 2 s after connecting again at 410
    expected.insert(expected.end(), third.begin(), third.end());
    EXPECT_EQ(warned, expected);
    EXPECT_EQ(When(0, -1, 0), std::vector<u32>{400});
    EXPECT_EQ(When(0, 0, 0), std::vector<u32>{410});
}

TEST_F(InputRemotes, AKindIsProbedOncePerRetrace) {
    Start();
    StepTo(2);
    RVL_Control::KindOfDevice(0);
    WPADDisconnect(0);
    RVL_Control::KindOfDevice(0);  // same retrace: the last probe answers
    EXPECT_EQ(RVL_Control::lWhichDevice(0), WPAD_DEV_REMOTE);
    EXPECT_EQ(RVL_Control::lGetLastProbe(0), WPAD_ERR_NONE);
    VIWaitForRetrace();
    RVL_Control::KindOfDevice(0);
    EXPECT_EQ(RVL_Control::lWhichDevice(0), WPAD_DEV_NOT_FOUND);
    EXPECT_EQ(RVL_Control::lGetLastProbe(0), WPAD_ERR_NO_CONTROLLER);
}

TEST_F(InputRemotes, PointerStateWhileChangingIsTheWantedOne) {
    Start();
    for (unsigned int wanted : {1u, 0u}) {
        RVL_Control::SetDPDState(0, wanted);
        RVL_Control::ControlDpdCallback(0, 0);  // a switch under way
        EXPECT_EQ(RVL_Control::s_a4sDPDCurrentState[0], 2u);
        EXPECT_EQ(RVL_Control::uiGetDPDState(0), wanted);
    }
    RVL_Control::SetDPDState(7, 1);  // beyond the channels: ignored
    EXPECT_EQ(RVL_Control::uiGetDPDState(7), 0u);
}

TEST_F(InputRemotes, CleanButtonsThenTwoStepsLeaveNoHomePending) {
    Start("at 10 remote 0 hold home\nat 10 remote 0 hold a\n");
    StepTo(10);
    EXPECT_TRUE(RVL_Control::bIsAnyHomeJustPressed());
    EXPECT_TRUE(RVL_Control::bIsAnyHomePressed());
    RVL_Control::SetHomeInputProcessed();
    StepTo(12);
    EXPECT_FALSE(RVL_Control::bIsAnyHomeJustPressed());  // held, not newly
    // Cleaned: the next step finds HOME (and A) held now and not before.
    RVL_Control::CleanButtons(-1);
    StepTo(13);
    EXPECT_TRUE(RVL_Control::bIsHomeJustPressed(0));
    EXPECT_TRUE(RVL_Control::sGetKPADStatus(0).hold & WPAD_BUTTON_A);
    EXPECT_FALSE(RVL_Control::sGetPreviousKPADStatus(0).hold & WPAD_BUTTON_A);
    StepTo(14);
    RVL_Control::SetHomeInputProcessed();
    StepTo(16);
    EXPECT_FALSE(RVL_Control::bIsAnyHomeJustPressed());
}

TEST_F(InputRemotes, NoNewSampleKeepsTheRecordAndSamplesOfAFrameAreAveraged) {
    RVL_Control::SetDPDState(0, 1);
    Start("at 20 remote 0 pointer 0.2 0.0\n"
          "at 21 remote 0 pointer 0.6 -0.4\n"
          "at 30 remote 0 nosamples 3\n"
          "at 30 remote 0 pointer 0.9 0.9\n"
          "at 30 remote 0 press b for 2\n");
    RVL_Control::SetDPDState(0, 1);
    StepTo(19);
    VIWaitForRetrace();
    VIWaitForRetrace();  // retraces 20 and 21 in one step
    RVL_Control::Step(0);
    EXPECT_FLOAT_EQ(RVL_Control::sGetKPADStatus(0).pos.x, 0.4f);
    EXPECT_FLOAT_EQ(RVL_Control::sGetKPADStatus(0).pos.y, -0.2f);
    StepTo(29);
    const KPADStatus before = RVL_Control::sGetKPADStatus(0);
    for (u32 r = 30; r <= 32; ++r) {
        StepTo(r);
        EXPECT_EQ(RVL_Control::sGetKPADStatus(0).pos.x, before.pos.x) << r;
        EXPECT_EQ(RVL_Control::sGetKPADStatus(0).hold, before.hold) << r;
        EXPECT_EQ(RVL_Control::sGetPreviousKPADStatus(0).pos.x, before.pos.x) << r;
    }
    StepTo(33);
    EXPECT_FLOAT_EQ(RVL_Control::sGetKPADStatus(0).pos.x, 0.9f);
    EXPECT_EQ(RVL_Control::sGetKPADStatus(0).hold, 0u);  // the press fell in the retraces without samples
}

TEST_F(InputRemotes, TheInputRecordsFollowTheScriptThroughTheController) {
    Start("at 10 remote 0 press a\n"
          "at 20 remote 0 error -3\n"
          "at 20 remote 0 hold b\n"
          "at 25 remote 0 error 0\n");
    IPT_PeripheralControllerNGC controller;
    IPT_Inputs record{};
    controller.Initialize();
    controller.SetInput(0, &record);
    gfDeltaT = 1.0f / 60.0f;
    auto frame = [&] {
        VIWaitForRetrace();
        controller.Step();
    };
    while (VIGetRetraceCount() < 9) frame();
    EXPECT_EQ(record.m_aucDown[7], 0);
    frame();  // 10
    EXPECT_EQ(record.m_aucPressed[7], 1);
    frame();  // 11: still held
    EXPECT_EQ(record.m_aucDown[7], 1);
    EXPECT_EQ(record.m_aucPressed[7], 0);
    frame();  // 12: let go after two retraces
    EXPECT_EQ(record.m_aucReleased[7], 1);
    while (VIGetRetraceCount() < 24) frame();
    EXPECT_EQ(record.m_aucDown[8], 0) << "a remote in error is not read";
    frame();  // 25: read again; B went down while the remote was in error
    EXPECT_EQ(record.m_aucDown[8], 1);
    EXPECT_EQ(record.m_aucPressed[8], 0);
}

}  // namespace
