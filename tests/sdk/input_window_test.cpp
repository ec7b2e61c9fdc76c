// The window's devices as the remotes: synthetic keyboard and mouse events and a virtual game
// controller on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "sdk/host/display.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad_host.h"

namespace {

std::vector<Uint16> s_rumbles;
int s_powers = 0;

class InputWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The dummy window never has the focus, without which SDL drops controller input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string error;
        ASSERT_TRUE(HostDisplayInit(false, error)) << error;
    }
    static void TearDownTestSuite() { HostDisplayShutdown(); }

    void SetUp() override {
        WPADHostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
        WPADBindings bindings;
        std::string error;
        ASSERT_TRUE(WPADHostParseBindings(WPADHostDefaultBindingsText(), "defaults", bindings, error)) << error;
        WPADHostUseWindow(bindings);
        KPADInit();
        KPADEnableDPD(0);
        Retrace();
    }
    void TearDown() override {
        WPADHostReset();
        OSSetPowerCallback(nullptr);
        OSHostSetResetButton(false);
    }

    static void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    // One retrace; the newest sample of remote 0 (or a status with dev_type 0xEE when none).
    KPADStatus Retrace(int chan = 0) {
        VIWaitForRetrace();
        KPADStatus buf[KPAD_MAX_READ_BUFS];
        if (KPADRead(chan, buf, KPAD_MAX_READ_BUFS) == 0) {
            KPADStatus none{};
            none.dev_type = 0xEE;
            return none;
        }
        return buf[0];
    }
};

TEST_F(InputWindow, KeysAndMouseButtonsAreRemoteZeroAndShortPressesAreNotLost) {
    Key(SDL_SCANCODE_RETURN, true);
    EXPECT_EQ(Retrace().hold, static_cast<u32>(WPAD_BUTTON_A));
    EXPECT_EQ(Retrace().hold, static_cast<u32>(WPAD_BUTTON_A));
    Key(SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(Retrace().hold, 0u);
    // Down and up between two retraces: held in one sample.
    Key(SDL_SCANCODE_P, true);
    Key(SDL_SCANCODE_P, false);
    const KPADStatus s = Retrace();
    EXPECT_EQ(s.hold, static_cast<u32>(WPAD_BUTTON_PLUS));
    EXPECT_EQ(s.trig, static_cast<u32>(WPAD_BUTTON_PLUS));
    EXPECT_EQ(Retrace().hold, 0u);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    EXPECT_EQ(Retrace().hold, static_cast<u32>(WPAD_BUTTON_B));
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_REMOTE);
}

TEST_F(InputWindow, TheMousePointsAndIsNotDetectedOutsideTheWindow) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 480;
    e.motion.y = 120;
    SDL_PushEvent(&e);
    KPADStatus s = Retrace();
    EXPECT_EQ(s.dpd_valid_fg, 1);
    EXPECT_FLOAT_EQ(s.pos.x, 0.5f);
    EXPECT_FLOAT_EQ(s.pos.y, -0.5f);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&e);
    s = Retrace();
    EXPECT_EQ(s.dpd_valid_fg, 0);
    EXPECT_FLOAT_EQ(s.pos.x, 0.5f);
}

TEST_F(InputWindow, ConsoleKeysActAtOnceAndUnplugTogglesRemoteZero) {
    s_powers = 0;
    OSSetPowerCallback([] { ++s_powers; });
    Key(SDL_SCANCODE_F5, true);
    Retrace();
    EXPECT_EQ(OSGetResetButtonState(), TRUE);
    Key(SDL_SCANCODE_F5, false);
    Key(SDL_SCANCODE_F8, true);
    Retrace();
    EXPECT_EQ(OSGetResetButtonState(), FALSE);
    EXPECT_EQ(s_powers, 1);
    Key(SDL_SCANCODE_F9, true);
    EXPECT_EQ(Retrace().dev_type, 0xEE);  // no sample: unplugged
    u32 type = 0;
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NO_CONTROLLER);
    Key(SDL_SCANCODE_F9, false);
    Key(SDL_SCANCODE_F9, true);
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_REMOTE);
    // Disconnected by the game, the remote comes back when a button is pressed.
    WPADDisconnect(0);
    EXPECT_EQ(Retrace().dev_type, 0xEE);
    EXPECT_EQ(Retrace().dev_type, 0xEE);
    Key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_REMOTE);
}

TEST_F(InputWindow, GameControllersAreRemotesWithANunchukAndRumble) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.Rumble = [](void*, Uint16 low, Uint16) {
        s_rumbles.push_back(low);
        return 0;
    };
    s_rumbles.clear();
    const int first = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(first, 0) << SDL_GetError();
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_NUNCHUK);
    const int second = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(second, 0) << SDL_GetError();
    EXPECT_EQ(Retrace(1).dev_type, WPAD_DEV_NUNCHUK);

    // Start is plus, the left shoulder the Nunchuk's C, on remote 0; A on remote 1.
    SDL_Joystick* js0 = SDL_JoystickOpen(first);
    SDL_Joystick* js1 = SDL_JoystickOpen(second);
    SDL_JoystickSetVirtualButton(js0, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(js0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualButton(js1, SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(Retrace().hold, static_cast<u32>(WPAD_BUTTON_PLUS | WPAD_BUTTON_C));
    EXPECT_EQ(Retrace(1).hold, static_cast<u32>(WPAD_BUTTON_A));

    // The right stick moves the pointer from the centre.
    SDL_JoystickSetVirtualAxis(js0, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    const KPADStatus s = Retrace();
    EXPECT_GT(s.pos.x, 0.0f);
    EXPECT_LT(s.pos.x, 0.1f);

    WPADControlMotor(0, 1);
    WPADControlMotor(0, 0);
    ASSERT_EQ(s_rumbles.size(), 2u);
    EXPECT_GT(s_rumbles[0], 0);
    EXPECT_EQ(s_rumbles[1], 0);

    // Unplugged mid-run: remote 1 is gone, remote 0 is a plain remote again.
    SDL_JoystickClose(js1);
    SDL_JoystickClose(js0);
    SDL_JoystickDetachVirtual(second);
    Retrace();
    u32 type = 0;
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    SDL_JoystickDetachVirtual(first);
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_REMOTE);
}

}  // namespace
