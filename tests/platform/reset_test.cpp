// RESET and POWER: what the console's buttons do, when, and how the program ends (the exit
// codes of the host: 10 restart, 11 system menu, 12 power off, 13 data manager).
#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/console_fixture.h"

namespace {

int s_iResetCallbacks = 0;

class Reset : public ConsoleFixture {
protected:
    void Start(const std::string& script = "") {
        ConsoleFixture::Start(script);
        s_iResetCallbacks = 0;
        RVL_Reset::RegisterResetCallback([] { ++s_iResetCallbacks; });
    }
};

TEST_F(Reset, HeldResetDoesNothingUntilReleasedThenRestarts) {
    Start("at 10 console reset for 30\n");
    EXPECT_EQ(RunTo(40), -1);
    EXPECT_EQ(RVL_Reset::ms_iResetButtonPressed, 1);
    EXPECT_FALSE(RVL_Reset::bHasBeenPressedReset());
    EXPECT_EQ(RunTo(60), OS_EXIT_RESTART);
    EXPECT_LE(VIGetRetraceCount(), 42u);
    EXPECT_EQ(s_iResetCallbacks, 1);
    EXPECT_TRUE(RVL_Reset::bIsResetting());
    EXPECT_TRUE(VIHostIsBlack());
    EXPECT_EQ(OSGetIdleFunction(), nullptr);
    // An orderly end happens once.
    EXPECT_EQ(ExitCode([] { RVL_Reset::ResetSystem(2, 0); }), -1);
    EXPECT_EQ(s_iResetCallbacks, 1);
}

TEST_F(Reset, ReleaseWhileDeferredActsAtTheFirstFullCheckAfterwards) {
    Start("at 5 console reset\n");
    RVL_Reset::AvoidReset(1);
    EXPECT_EQ(RunTo(30), -1);
    EXPECT_TRUE(RVL_Reset::bHasBeenPressedReset());
    RVL_Reset::AvoidReset(0);
    EXPECT_EQ(ExitCode([] { RVL_Reset::CheckAboutResetButton(1); }), OS_EXIT_RESTART);
}

TEST_F(Reset, PressSeenOnlyByTheIdleFunctionActsAtTheNextFullCheck) {
    Start("at 5 console reset\n");
    EXPECT_EQ(ExitCode([] {
                  while (VIGetRetraceCount() < 20) VIWaitForRetrace();
              }),
              -1);
    EXPECT_TRUE(RVL_Reset::bHasBeenPressedReset());
    EXPECT_EQ(ExitCode([] { RVL_Reset::CheckAboutResetButton(0); }), -1);
    EXPECT_EQ(ExitCode([] { RVL_Reset::CheckAboutResetButton(1); }), OS_EXIT_RESTART);
}

TEST_F(Reset, PowerSwitchesOffUnlessDeferred) {
    Start("at 5 console power\n");
    EXPECT_EQ(RunTo(30), OS_EXIT_SHUTDOWN);

    Start("at 5 console power\n");
    RVL_Reset::AvoidReset(1);
    EXPECT_EQ(RunTo(30), -1);
    EXPECT_TRUE(RVL_Reset::bIsInShutdown());
    RVL_Reset::AvoidReset(0);
    EXPECT_EQ(RunTo(31), OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_iResetCallbacks, 1);
}

TEST_F(Reset, EachModeLeavesWithItsExitCode) {
    const struct {
        int mode, target, code;
    } cases[] = {
        {0, 0, OS_EXIT_RESTART},
        {1, 0, OS_EXIT_RETURN_TO_MENU},
        {1, 1, OS_EXIT_RETURN_TO_MENU},
        {1, 2, OS_EXIT_RETURN_TO_DATA_MANAGER},
        {2, 0, OS_EXIT_SHUTDOWN},
    };
    for (const auto& c : cases) {
        Start();
        EXPECT_EQ(ExitCode([&] { RVL_Reset::ResetSystem(c.mode, c.target); }), c.code) << c.mode << " " << c.target;
        EXPECT_EQ(s_iResetCallbacks, 1);
    }
}

// A restart needs the disc: without it the program returns to the system menu.
TEST_F(Reset, RestartWithoutTheDiscReturnsToTheSystemMenu) {
    static s32 s_iLater;
    const struct {
        s32 status;  // before the restart (0: the drive's own)
        s32 later;   // from the next retrace on (0: none)
        bool disc;   // what the disc check finds
        int code;
    } cases[] = {
        {0, 0, true, OS_EXIT_RESTART},
        {DVD_STATE_NO_DISK, 0, true, OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_COVER_OPEN, 0, true, OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_WRONG_DISK, 0, true, OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_MOTOR_STOPPED, 0, true, OS_EXIT_RETURN_TO_MENU},
        {DVD_STATE_RETRY, 0, true, OS_EXIT_RETURN_TO_MENU},
        {0, 0, false, OS_EXIT_RETURN_TO_MENU},
        // The cover closes; the drive then finds the wrong disc while the check waits.
        {DVD_STATE_COVER_CLOSED, DVD_STATE_WRONG_DISK, true, OS_EXIT_RETURN_TO_MENU},
        // The cover closes on the right disc.
        {DVD_STATE_COVER_CLOSED, DVD_STATE_END, true, OS_EXIT_RESTART},
    };
    for (const auto& c : cases) {
        Start();
        if (c.status) DVDHostSetDriveStatus(c.status);
        DVDHostSetDiscInDrive(c.disc);
        s_iLater = c.later;
        if (c.status == DVD_STATE_COVER_CLOSED)
            VISetPostRetraceCallback([](u32) {
                if (s_iLater == DVD_STATE_END)
                    DVDHostClearDriveStatus();
                else
                    DVDHostSetDriveStatus(s_iLater);
            });
        EXPECT_EQ(ExitCode([] { RVL_Reset::ResetSystem(0, 0); }), c.code) << c.status << " " << c.later << " " << c.disc;
        VISetPostRetraceCallback(nullptr);
    }
}

}  // namespace
