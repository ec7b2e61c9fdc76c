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
        std::vector<std::string> warnings;
        ASSERT_TRUE(WPADHostParseBindings(WPADHostDefaultBindingsText(), "defaults", bindings, error, warnings))
            << error;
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

// Pressed and let go between two reads of several retraces: held in one read, let go in the next.
TEST_F(InputWindow, AClickWithinOneReadIsHeldInItAndLetGoInTheNext) {
    const SDL_EventType kinds[][2] = {{SDL_KEYDOWN, SDL_KEYUP}, {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}};
    for (const auto& kind : kinds) {
        for (SDL_EventType type : kind) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.scancode = SDL_SCANCODE_RETURN;
            if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
                e = SDL_Event{};
                e.type = type;
                e.button.button = SDL_BUTTON_LEFT;
            }
            SDL_PushEvent(&e);
        }
        KPADStatus buf[KPAD_MAX_READ_BUFS];
        for (int i = 0; i < 3; ++i) VIWaitForRetrace();
        ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 3);
        EXPECT_EQ(buf[0].hold, static_cast<u32>(WPAD_BUTTON_A)) << kind[0];
        EXPECT_EQ(buf[0].trig, static_cast<u32>(WPAD_BUTTON_A)) << kind[0];
        EXPECT_EQ(buf[0].release, 0u) << kind[0];
        VIWaitForRetrace();
        ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 1);
        EXPECT_EQ(buf[0].hold, 0u) << kind[0];
        EXPECT_EQ(buf[0].release, static_cast<u32>(WPAD_BUTTON_A)) << kind[0];
        VIWaitForRetrace();
        ASSERT_EQ(KPADRead(0, buf, KPAD_MAX_READ_BUFS), 1);
        EXPECT_EQ(buf[0].release, 0u) << kind[0];
    }
}

// The window shows the frame's picture (the letterbox band of a 16:9 picture on a 4:3 television,
// or the whole frame, 4:3 or 16:9) as large as it fits, unstretched; the pointer is where the
// mouse is on it, within a pixel, whatever the window's shape.
TEST_F(InputWindow, ThePointerIsWhereTheMouseIsOnThePictureInAnyWindow) {
    struct Rect {
        int x, y, w, h;
    };
    const Rect band{0, 60, 640, 360}, frame{0, 0, 640, 480};
    const struct {
        int windowW, windowH;
        float aspect;
        Rect picture;  // in the frame
        Rect shown;    // where the window shows it, worked out by hand
    } cases[] = {
        // The game's menus and workout on a 4:3 television: a 16:9 band.
        {1280, 720, 4.0f / 3.0f, band, {0, 0, 1280, 720}},
        {800, 600, 4.0f / 3.0f, band, {0, 75, 800, 450}},
        {1000, 500, 4.0f / 3.0f, band, {55, 0, 889, 500}},
        {500, 900, 4.0f / 3.0f, band, {0, 309, 500, 281}},
        // The home menu on a 4:3 television: the whole frame.
        {1280, 720, 4.0f / 3.0f, frame, {160, 0, 960, 720}},
        {800, 600, 4.0f / 3.0f, frame, {0, 0, 800, 600}},
        // A 16:9 television: the whole frame, shown 16:9.
        {800, 600, 16.0f / 9.0f, frame, {0, 75, 800, 450}},
        {1000, 500, 16.0f / 9.0f, frame, {55, 0, 889, 500}},
        {1280, 720, 16.0f / 9.0f, frame, {0, 0, 1280, 720}},
    };
    static std::vector<uint8_t> s_frame(640 * 480 * 2, 128);
    for (const auto& c : cases) {
        HostDisplayResize(c.windowW, c.windowH);
        int w = 0, h = 0;
        HostDisplayGetSize(w, h);
        ASSERT_EQ(w, c.windowW);
        ASSERT_EQ(h, c.windowH);
        HostDisplaySetPicture(s_frame.data(), c.picture.x, c.picture.y, c.picture.w, c.picture.h);
        HostDisplayPresent(s_frame.data(), 640, 480, false, false, c.aspect);
        for (const float f : {0.0f, 0.25f, 0.5f, 0.9f}) {
            const int mouseX = c.shown.x + static_cast<int>(f * c.shown.w);
            const int mouseY = c.shown.y + static_cast<int>((1.0f - f) * c.shown.h * 0.99f);
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = mouseX;
            e.motion.y = mouseY;
            SDL_PushEvent(&e);
            HostPollEvents();
            // Where the game puts a pointer at (x, y) across its picture.
            const HostInputState& in = HostGetInputState();
            const float drawnX = c.shown.x + in.pointerX * c.shown.w;
            const float drawnY = c.shown.y + in.pointerY * c.shown.h;
            EXPECT_NEAR(drawnX, mouseX + 0.5f, 1.0f) << c.windowW << "x" << c.windowH << " at " << f;
            EXPECT_NEAR(drawnY, mouseY + 0.5f, 1.0f) << c.windowW << "x" << c.windowH << " at " << f;
        }
    }
}

TEST_F(InputWindow, TheMousePointsAndIsNotDetectedOutsideTheWindow) {
    // A 4:3 frame, all picture, filling a 640 x 480 window.
    static std::vector<uint8_t> s_frame(640 * 480 * 2, 128);
    HostDisplayResize(640, 480);
    HostDisplaySetPicture(s_frame.data(), 0, 0, 640, 480);
    HostDisplayPresent(s_frame.data(), 640, 480, false, false, 4.0f / 3.0f);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 480;
    e.motion.y = 120;
    SDL_PushEvent(&e);
    KPADStatus s = Retrace();
    EXPECT_EQ(s.dpd_valid_fg, 1);
    EXPECT_NEAR(s.pos.x, 0.5f, 1.0f / 320.0f);
    EXPECT_NEAR(s.pos.y, -0.5f, 1.0f / 240.0f);
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&e);
    s = Retrace();
    EXPECT_EQ(s.dpd_valid_fg, 0);
    EXPECT_NEAR(s.pos.x, 0.5f, 1.0f / 320.0f);
}

// While the game takes typing, the keys that type give their characters instead of the remote's
// buttons; Return, modified keys and the same keys without typing press buttons.
bool s_typing = false;
TEST_F(InputWindow, WhileTheGameTakesTypingKeysTypeInsteadOfPressingButtons) {
    WPADHostSetTypingQuery([] { return s_typing; });
    struct Press {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        Uint16 mod;
        const char* text;  // the text the key gives, if any
    };
    const struct {
        bool typing;
        Press press;
        std::vector<u32> typed;
        u32 held;
    } cases[] = {
        {true, {SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, "z"}, {'z'}, 0},
        {true, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr}, {WPAD_HOST_BACKSPACE}, 0},
        {true, {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, " "}, {' '}, 0},
        {true, {SDLK_1, SDL_SCANCODE_1, KMOD_NONE, "1"}, {'1'}, 0},
        {true, {SDLK_e, SDL_SCANCODE_E, KMOD_NONE, "\xC3\xA9"}, {0xE9}, 0},
        {true, {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr}, {}, WPAD_BUTTON_A},
        {true, {SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL, nullptr}, {}, WPAD_BUTTON_Z},
        {false, {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, nullptr}, {}, WPAD_BUTTON_B},
        {false, {SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, "z"}, {}, WPAD_BUTTON_Z},
    };
    for (const auto& c : cases) {
        s_typing = c.typing;
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.press.sym;
        e.key.keysym.scancode = c.press.scancode;
        e.key.keysym.mod = c.press.mod;
        SDL_PushEvent(&e);
        if (c.press.text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            SDL_strlcpy(t.text.text, c.press.text, sizeof t.text.text);
            SDL_PushEvent(&t);
        }
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        EXPECT_EQ(Retrace().hold, c.held) << c.press.sym << " " << c.typing;
        std::vector<u32> typed(8);
        typed.resize(WPADHostTakeTyped(typed.data(), static_cast<u32>(typed.size())));
        EXPECT_EQ(typed, c.typed) << c.press.sym << " " << c.typing;
        Retrace();
    }
    s_typing = false;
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

TEST_F(InputWindow, GameControllersAreRemotesWithAStickAndRumble) {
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
    EXPECT_EQ(Retrace().dev_type, WPAD_DEV_STICK);
    const int second = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(second, 0) << SDL_GetError();
    EXPECT_EQ(Retrace(1).dev_type, WPAD_DEV_STICK);

    // Start is plus, the left shoulder the stick extension's C, on remote 0; A on remote 1.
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
