// Disc errors: the screens by drive status until the drive recovers, RESET and POWER on them,
// what they restore, the idle function's drive watch, and the test read of a file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/main.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_nand.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/mtx/mtx.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/console_fixture.h"
#include "tests/support/golden.h"
#include "tests/support/nand_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The drive's statuses by retrace (0: the drive's own again), and the pictures shown at the
// retraces asked for.
std::vector<std::pair<u32, s32>> s_schedule;
std::vector<u32> s_grabAt;
std::vector<std::vector<uint8_t>> s_grabbed;
std::vector<bool> s_dimmingAt;
int s_iPre = 0, s_iPost = 0;

void OnRetrace(u32 uiRetrace) {
    HostAllocScope host;
    for (const auto& s : s_schedule) {
        if (s.first != uiRetrace) continue;
        if (s.second == DVD_STATE_END)
            DVDHostClearDriveStatus();
        else
            DVDHostSetDriveStatus(s.second);
    }
    for (u32 at : s_grabAt)
        if (at == uiRetrace) {
            s_grabbed.push_back(ConsoleFixture::Shown());
            s_dimmingAt.push_back(VIHostIsDimming());
        }
}

class DvdError : public ConsoleFixture {
protected:
    void Start(const std::string& script = "") {
        ConsoleFixture::Start(script);
        s_schedule.clear();
        s_grabAt.clear();
        s_grabbed.clear();
        s_dimmingAt.clear();
        s_iPre = s_iPost = 0;
        RVL_DvdError::RegisterDvdErrorPreCallback([] { ++s_iPre; });
        RVL_DvdError::RegisterDvdErrorPostCallback([] { ++s_iPost; });
        VISetPostRetraceCallback(OnRetrace);
    }
    void TearDown() override {
        VISetPostRetraceCallback(nullptr);
        ConsoleFixture::TearDown();
    }
    // The screen for a message (null: black), drawn as the error screen draws it.
    static std::vector<uint8_t> Expected(const char* szMessage) {
        const GXRenderModeObj* m = VIHostGetRenderMode();
        RVL_Screen::PaintScreen(false, m->efbHeight, 0.0f, 0.0f, m->fbWidth, 0, 0, 0, 255, true);
        if (szMessage) RVL_Screen::DrawMessage(GXColor{0, 0, 0, 0}, szMessage, RVL_Messages::ms_szGameName);
        RVL_Screen::SwapBuffers(1, 1, 0);
        VIWaitForRetrace();
        return Shown();
    }
};

// The message language here (English, NTSC) is 7.
TEST_F(DvdError, ScreensByDriveStatusUntilTheDriveIsIdle) {
    const char* const kFatal = RVL_Messages::ms_szDvdFatal[7];
    const char* const kReading = RVL_Messages::ms_szDvdReadingDisc[7];
    const char* const kNoDisc = RVL_Messages::ms_szDvdNoDisc[7];
    const char* const kWrong = RVL_Messages::ms_szDvdWrongDisc[7];
    const char* const kRetry = RVL_Messages::ms_szDvdRetry[7];
    const struct {
        std::vector<s32> statuses;  // one every 4 retraces, then idle
        std::vector<const char*> screens;  // shown 2 retraces into each
    } cases[] = {
        {{-1}, {kFatal}},
        {{4, 1}, {kNoDisc, kReading}},
        {{6, 2, 7, 12}, {kWrong, kWrong, kWrong, kWrong}},
        {{11}, {kRetry}},
        {{7, 2, 12, 4}, {nullptr, nullptr, nullptr, kNoDisc}},
        {{3, 5, 8, 9, 10, 13}, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {{5, 6, 5}, {nullptr, kWrong, nullptr}},
    };
    Start();
    ASSERT_NE(Expected(kNoDisc), Expected(nullptr));
    for (const auto& c : cases) {
        Start();
        std::vector<std::vector<uint8_t>> oExpected;
        for (const char* sz : c.screens) oExpected.push_back(Expected(sz));
        const u32 uiStart = VIGetRetraceCount();
        DVDHostSetDriveStatus(c.statuses[0]);
        for (size_t i = 0; i < c.statuses.size(); ++i) {
            if (i > 0) s_schedule.push_back({uiStart + 4 * static_cast<u32>(i), c.statuses[i]});
            s_grabAt.push_back(uiStart + 4 * static_cast<u32>(i) + 2);
        }
        const u32 uiEnd = uiStart + 4 * static_cast<u32>(c.statuses.size());
        s_schedule.push_back({uiEnd, DVD_STATE_END});
        EXPECT_EQ(ExitCode([&] { RVL_DvdError::DvdError(c.statuses[0]); }), -1);
        EXPECT_EQ(VIGetRetraceCount(), uiEnd) << c.statuses[0];
        ASSERT_EQ(s_grabbed.size(), oExpected.size()) << c.statuses[0];
        for (size_t i = 0; i < oExpected.size(); ++i)
            EXPECT_TRUE(s_grabbed[i] == oExpected[i]) << "status " << c.statuses[i] << " (case " << c.statuses[0] << ")";
        EXPECT_EQ(s_iPre, 1);
        EXPECT_EQ(s_iPost, 1);
        EXPECT_EQ(RVL_DvdError::ms_iDisplayingDvdError, 0);
    }
}

TEST_F(DvdError, IdleStatusesReturnAtOnce) {
    for (s32 iStatus : {0, 1, 2}) {
        Start();
        const u32 uiBefore = VIGetRetraceCount();
        RVL_DvdError::DvdError(iStatus);
        EXPECT_EQ(VIGetRetraceCount(), uiBefore);
        EXPECT_EQ(s_iPre, 0);
    }
}

TEST_F(DvdError, ResetAndPowerLeaveUnlessTheErrorIsFatal) {
    const struct {
        s32 status;
        const char* script;
        int code;  // 0: nothing until the watchdog
    } cases[] = {
        {DVD_STATE_RETRY, "at 10 console reset\n", OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_NO_DISK, "at 10 console reset for 20\n", OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_RETRY, "at 10 console power\n", OS_EXIT_SHUTDOWN},
        {DVD_STATE_FATAL_ERROR, "at 10 console reset\n", 0},
        {DVD_STATE_FATAL_ERROR, "at 10 console power\n", 0},
    };
    for (const auto& c : cases) {
        Start(c.script);
        VIHostSetRetraceLimit(50);
        DVDHostSetDriveStatus(c.status);
        EXPECT_EQ(ExitCode([&] { RVL_DvdError::DvdError(c.status); }), c.code) << c.script;
        if (c.code) {
            EXPECT_LT(VIGetRetraceCount(), 40u) << c.script;
            EXPECT_TRUE(VIHostIsBlack()) << c.script;
        }
    }
    // Held on the screen, RESET does not act until it is released.
    Start("at 10 console reset for 30\n");
    s_schedule.push_back({38, DVD_STATE_END});
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    EXPECT_EQ(ExitCode([] { RVL_DvdError::DvdError(DVD_STATE_NO_DISK); }), -1);
}

// Dimming, the icon's permission, the projection and the home menu's prohibition are as they
// were; during the screen the menu is prohibited and dimming is on.
TEST_F(DvdError, EverythingIsAsBeforeAfterwards) {
    for (int iProhibited : {0, 1}) {
        Start();
        RVL_Dimming::Disable();
        RVL_Home::EnableShowProhibitedIcon(false);
        RVL_Home::SetProhibited(iProhibited);
        Mtx44 m;
        C_MTXOrtho(m, 10.0f, -10.0f, -20.0f, 20.0f, 1.0f, 100.0f);
        GXSetProjection(m, GX_ORTHOGRAPHIC);
        f32 afBefore[7], afAfter[7];
        GXGetProjectionv(afBefore);
        static int s_iProhibitedDuring;
        s_iProhibitedDuring = -1;
        RVL_DvdError::RegisterDvdErrorPreCallback([] {});
        s_schedule.push_back({VIGetRetraceCount() + 8, DVD_STATE_END});
        s_grabAt.push_back(VIGetRetraceCount() + 4);
        VISetPreRetraceCallback([](u32) { s_iProhibitedDuring = RVL_Home::ms_iHomeProhibited; });
        DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
        RVL_DvdError::CheckDvdError();
        VISetPreRetraceCallback(nullptr);
        EXPECT_EQ(s_iProhibitedDuring, 1);
        ASSERT_EQ(s_dimmingAt.size(), 1u);
        EXPECT_TRUE(s_dimmingAt[0]);
        EXPECT_FALSE(RVL_Dimming::bEnabled());
        EXPECT_FALSE(VIHostIsDimming());
        EXPECT_FALSE(RVL_Home::bIsEnabledShowProhibitedIcon());
        EXPECT_EQ(RVL_Home::ms_iHomeProhibited, iProhibited);
        GXGetProjectionv(afAfter);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(afAfter[i], afBefore[i]) << i;
    }
}

// HOME held during the screen shows the prohibited icon; when the menu was allowed before, the
// screen ends only once the icon has gone, though HOME is still held.
TEST_F(DvdError, AnIconStillShowingIsMadeToLeave) {
    Start("at 5 remote 0 hold home\n");
    s_schedule.push_back({30, DVD_STATE_END});
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    EXPECT_EQ(ExitCode([] { RVL_DvdError::DvdError(DVD_STATE_NO_DISK); }), -1);
    EXPECT_EQ(RVL_Home::ms_iHomeProhibitedState, 0);
    EXPECT_EQ(RVL_Home::ms_iHomeProhibitedForceExit, 0);
    EXPECT_TRUE(RVL_Control::bIsAnyHomePressed());
    EXPECT_GE(VIGetRetraceCount(), 30u + 15u);  // a fade out of 250 ms
    EXPECT_LE(VIGetRetraceCount(), 30u + 17u);
    EXPECT_EQ(RVL_Home::ms_iHomeProhibited, 0);
    EXPECT_EQ(s_iPost, 1);

    // The fatal screen does not allow the icon.
    Start("at 5 remote 0 hold home\n");
    s_schedule.push_back({30, DVD_STATE_END});
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(ExitCode([] { RVL_DvdError::DvdError(DVD_STATE_FATAL_ERROR); }), -1);
    EXPECT_EQ(VIGetRetraceCount(), 30u);
    EXPECT_TRUE(RVL_Home::bIsEnabledShowProhibitedIcon());
}

TEST_F(DvdError, TryFileReadsAFileOfTheDiscAndTouchesNothingForAnother) {
    Start();
    m_disc->Write("data/probe.bin", std::string(100, 'x'));
    m_disc->Write("data/tiny.bin", "abc");
    const u32 uiBefore = DVDHostDriveAccesses();
    EXPECT_FALSE(RVL_DvdError::bTryFile("data/absent.bin"));
    EXPECT_FALSE(RVL_DvdError::bTryFile("../outside"));
    EXPECT_EQ(DVDHostDriveAccesses(), uiBefore);
    EXPECT_FALSE(RVL_DvdError::bTryFile("data"));  // a folder: it cannot be opened
    EXPECT_TRUE(RVL_DvdError::bTryFile("/DATA/probe.bin"));
    EXPECT_GT(DVDHostDriveAccesses(), uiBefore);
    EXPECT_EQ(RVL_DvdError::ms_iBytesRead, 32);
    EXPECT_TRUE(RVL_DvdError::bTryFile("data/tiny.bin"));
    EXPECT_EQ(RVL_DvdError::ms_iBytesRead, 3);
    // A drive error is waited out on its screen; a busy drive by retraces.
    for (s32 iStatus : {DVD_STATE_RETRY, DVD_STATE_BUSY}) {
        const u32 uiStart = VIGetRetraceCount();
        DVDHostSetDriveStatus(iStatus);
        s_schedule = {{uiStart + 6, DVD_STATE_END}};
        EXPECT_TRUE(RVL_DvdError::bTryFile("data/probe.bin"));
        EXPECT_EQ(VIGetRetraceCount(), uiStart + 6);
        EXPECT_EQ(RVL_DvdError::ms_iBytesRead, 32);
    }
    EXPECT_EQ(s_iPre, 1);
}

// The idle function reads the drive once a second of the time base (from every wait of the
// game), and the next frame's checks show the screen.
TEST_F(DvdError, TheIdleFunctionWatchesTheDriveOnceASecond) {
    Start();
    DVDHostSetDriveStatus(DVD_STATE_WRONG_DISK);
    const u32 uiStart = VIGetRetraceCount();
    while (VIGetRetraceCount() < uiStart + 60) VIWaitForRetrace();
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 0);
    VIWaitForRetrace();
    VIWaitForRetrace();
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 1);
    s_schedule = {{VIGetRetraceCount() + 10, DVD_STATE_END}};
    EXPECT_EQ(RunTo(VIGetRetraceCount() + 20), -1);
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 0);
    EXPECT_EQ(s_iPre, 1);
    EXPECT_EQ(s_iPost, 1);

    // A disc poll is a wait too; an error gone by the next frame shows nothing.
    OSHostAdvanceTime(OSSecondsToTicks(static_cast<OSTime>(2)));
    DVDHostSetDriveStatus(DVD_STATE_RETRY);
    DVDGetDriveStatus();
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 1);
    DVDHostClearDriveStatus();
    EXPECT_EQ(RunTo(VIGetRetraceCount() + 2), -1);
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 0);
    EXPECT_EQ(s_iPre, 1);

    // So is a flash-storage call.
    NandFixture nand;
    OSHostAdvanceTime(OSSecondsToTicks(static_cast<OSTime>(2)));
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    int iExists = -1;
    EXPECT_EQ(RVL_Nand::bFileExists("banner.bin", &iExists), 0);
    EXPECT_EQ(RVL_DvdError::ms_iDvdError, 1);
    DVDHostClearDriveStatus();
}

// ---- The program ----------------------------------------------------------------------------

// A drive without its disc from pass 60 for 240 retraces: at retrace 200 the no-disc screen,
// in English, or in French with French settings.
TEST_F(DvdError, ProgramShowsTheNoDiscScreenInTheConsoleLanguage) {
    TempDir work;
    CommandResult r;
    work.Write("fr.ini", "language = french\n");
    RVL_Messages::RegisterGameName(MAIN_szGameName);
    const struct {
        const char* settings;
        int language;
    } cases[] = {{"", 7}, {" --settings fr.ini", 8}};
    for (const auto& c : cases) {
        Start();
        const std::vector<uint8_t> oExpected = Expected(RVL_Messages::ms_szDvdNoDisc[c.language]);
        std::string error;
        ASSERT_TRUE(HostWritePng(work / "expected.png", oExpected.data(), 640, 480, error)) << error;
        const std::string shot = work / "shot.png";
        r = RunCommand("cd " + work.Path() + " && " + FC_FITCOACH + " --disc " + DemoDiscPath() + " --nand " +
                       (work / "nand") + c.settings + " --headless --disc-fault 4@60+240 --frames r210 --screenshot r200:" +
                       shot);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(HostReadPng(shot, rgba, w, h, error)) << error;
        EXPECT_TRUE(FrameMatchesGolden(rgba, w, h, work / "expected.png", std::string(FC_BINARY_DIR) + "/dvderror_nodisc.png"))
            << c.settings;
    }
    RVL_Messages::RegisterGameName("");
}

}  // namespace
