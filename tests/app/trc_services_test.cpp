// The compliance checker's services as start-up installs them: the save system's mute, the
// sound around the home menu and the camera.
#include <gtest/gtest.h>

#include "app/event_handlers.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "workout/loadsave.h"

namespace {

// The save-system pointer and the event pause count are statics that outlive a test, so TearDown
// puts them back by hand.
class TrcServices : public ::testing::Test {
protected:
    void SetUp() override {
        CTRCChecker::HostReset();
        InstallConsoleServices();
    }
    void TearDown() override {
        CTRCChecker::HostReset();
        // A test may have pointed this at a LoadSave on its own stack, which is gone by now.
        g_pLoadSave = nullptr;
        CSndSys::m_iEventsPaused = 0;
    }
};

TEST_F(TrcServices, WithoutTheSaveSystemTheMuteIsSkippedAndTheRestApplies) {
    g_pLoadSave = nullptr;
    CTRCChecker::SetupForState(8);
    EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u);
    EXPECT_TRUE(CTRCChecker::m_bOwnHandlers);
    EXPECT_TRUE(CTRCChecker::m_bEnableErrorMsgs);
    EXPECT_TRUE(RVL_Dimming::bEnabled());
}

TEST_F(TrcServices, TheSaveSystemMutesItsScreensInTheRowsThatSaySo) {
    LoadSave save;
    g_pLoadSave = &save;
    // The order matters: 12 turns the mute on just before 2, which has to leave it alone, and 1
    // then turns it off.
    for (int s : {4, 6, 8, 9, 11, 13, 12, 2, 1}) {
        const bool bBefore = save.bIsMuting();
        CTRCChecker::SetupForState(s);
        // Row 2 keeps whatever was there before the call; 4, 8, 11 and 12 mute, while 6, 9, 13 and
        // 1 unmute.
        const bool bExpected = s == 2 ? bBefore : s == 4 || s == 8 || s == 11 || s == 12;
        EXPECT_EQ(save.bIsMuting(), bExpected) << s;
    }
}

TEST_F(TrcServices, TheHomeMenuHandlersSilenceTheLinesAndPauseTheEventsThenGiveThemBack) {
    // The levels all differ and none is zero, so a line left silent or given another line's volume
    // shows up after PostHomeCallback.
    const float levels[SND_LINE_COUNT] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
    CSndMixer::Set(levels, 0.0f, 0);
    CTRCChecker::SetupForState(12);
    EXPECT_EQ(CTRCChecker::PreHomeCallback(), 1);
    for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_oMFS[0].m_afCurVols[i], 0.0f) << i;
    EXPECT_FALSE(CSndMixer::m_oMFS[0].m_bActive);  // at once
    EXPECT_TRUE(CSndSys::bEventsPaused());
    CTRCChecker::PostHomeCallback(0);
    for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_oMFS[0].m_afCurVols[i], levels[i]) << i;
    EXPECT_FALSE(CSndSys::bEventsPaused());
}

}  // namespace
