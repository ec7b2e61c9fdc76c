// The home menu opened over a flash-storage error screen: the pointer and dimming states are
// the screen's, and the sound both silenced comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_handlers.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "sdk/nand/nand.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"
#include "tests/support/console_fixture.h"
#include "tests/support/nand_fixture.h"
#include "tools/lib/save_messages.h"
#include "tests/support/camera_rig.h"
#include "workout/loadsave.h"
#include "workout/profile_record.h"

namespace {

// The levels all differ and none is zero, so a line left silent or given another line's level
// fails the exact comparison at the end of the test.
const float kLevels[SND_LINE_COUNT] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};

struct Seen {
    u32 retrace;
    bool home;
    int message;
    bool dimming;
    unsigned int pointer1;  // the wanted pointer state of remote 1
};
std::vector<Seen> s_seen;

void OnRetrace(u32 uiRetrace) {
    HostAllocScope host;
    const int iMessage = g_pLoadSave->iGetShownMessage();
    // Meanwhile the game changes the dimming and a pointer (the screen put them back itself).
    if (uiRetrace == 15 && iMessage >= 0) {
        // Both changes come before HOME is pressed at retrace 30, so the home menu finds values
        // that the storage screen did not set itself. They are made ahead of the push_back below,
        // so the sample of retrace 15 already holds them.
        RVL_Dimming::Disable();
        RVL_Control::SetDPDState(1, 1);
    }
    s_seen.push_back({uiRetrace, RVL_Home::bIsInHome(), iMessage, RVL_Dimming::bEnabled(),
                      RVL_Control::s_a4sDPDDesiredState[1]});
}

class HandlersNand : public ConsoleFixture {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        ConsoleFixture::SetUp();
    }
    void TearDown() override {
        // The callback goes first: OnRetrace reads through g_pLoadSave, which is set to null
        // below, and a retrace in between would follow a null pointer.
        VISetPostRetraceCallback(nullptr);
        NANDHostClearFaults();
        g_pLoadSave = nullptr;
        ConsoleFixture::TearDown();
        CTRCChecker::HostReset();
        CSndSys::m_iEventsPaused = 0;
        camrig::Reset();
        OSHostSetFixedStep(false);
    }
    void StartWith(const std::string& script) {
        ConsoleFixture::Start(script);
        for (int language = 0; language <= 8; ++language)
            m_disc->Write(SaveMessageFilePath(language), SaveMessageFileText(language));
    }
    // Fills a profile and its slot data from the name and seed and passes on the save's result.
    // The profile stays this method's own and is deleted whether or not the save worked; a name
    // too long for the field is cut.
    bool Save(const char* name, int seed) {
        TPlayerProfile* profile = new TPlayerProfile;
        std::snprintf(profile->m_szName, sizeof profile->m_szName, "%s", name);
        std::string data = SlotBytes(seed);
        const bool saved =
            save.bSaveGameProfile(profile, reinterpret_cast<unsigned char*>(&data[0]), static_cast<int>(data.size()));
        delete profile;
        return saved;
    }

    // Declared in this order, nand is built before save and destroyed after it.
    NandFixture nand;
    LoadSave save;
};

TEST_F(HandlersNand, TheHomeMenuOverAStorageScreenLeavesItsPointerAndDimmingAndTheSoundComesBack) {
    // The first start has no input: profile A must be stored without a fault before the second
    // start brings the script and the handlers.
    StartWith("");
    g_pLoadSave = &save;
    save.Init();
    save.BootUp();
    ASSERT_TRUE(Save("A", 1));

    // Retrace 0 again, the game's handlers in place, the pointer in use (the save screens mute).
    StartWith("at 30 remote 0 press home\nat 70 remote 0 press b\nat 100 remote 0 press a\n");
    RVL_Control::RegisterConnectCallback(ControllerConnectCallback);
    InstallConsoleServices();
    RVL_Home::RegisterHomePreCallback(PreHomeCallback);
    RVL_Home::RegisterHomePostCallback(PostHomeCallback);
    camrig::Open();
    CTRCChecker::SetupForState(10);
    CTRCChecker::SetupForState(12);
    ASSERT_TRUE(save.bIsMuting());
    CSndMixer::Set(kLevels, 0.0f, 0);
    RVL_Dimming::Disable();
    s_seen.clear();
    VISetPostRetraceCallback(OnRetrace);
    NANDHostFault fault;
    ASSERT_TRUE(NANDHostParseFault("maxblocks@write", fault));
    NANDHostScheduleFault(fault);
    // The script plays inside this call, which holds the game on the error screen: HOME at 30, B
    // at 70 and A at 100. The save still fails in the end.
    EXPECT_FALSE(Save("B", 2));
    VISetPostRetraceCallback(nullptr);

    size_t inHome = 0, afterHome = 0;
    bool bWasHome = false;
    for (const Seen& s : s_seen) {
        if (s.home) {
            ++inHome;
            EXPECT_FALSE(s.dimming) << s.retrace;
        } else if (bWasHome && s.message >= 0) {
            ++afterHome;
            EXPECT_FALSE(s.dimming) << s.retrace;
            EXPECT_EQ(s.pointer1, 1u) << s.retrace;
        }
        // Updated last, so afterHome counts only retraces that follow a home sample. With the menu
        // up from about 30 to 70 and the screen until about 100, the limits of 20 and 10 leave
        // room for fades.
        bWasHome = bWasHome || s.home;
    }
    EXPECT_GT(inHome, 20u);
    EXPECT_GT(afterHome, 10u);
    for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_oMFS[0].m_afCurVols[i], kLevels[i]) << "line " << i;
    EXPECT_FALSE(CSndSys::bEventsPaused());
    EXPECT_TRUE(camrig::bCapturing());
    EXPECT_FALSE(RVL_Dimming::bEnabled());
}

}  // namespace
