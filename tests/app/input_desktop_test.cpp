// The window's mouse as the game's pointer, through the remote layer, the input records and the
// pointer cursor, on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/deltatime.h"
#include "foundation/peripheral.h"
#include "platform/rvl_control.h"
#include "render/cursor.h"
#include "sdk/host/display.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kButtonA = 7;  // the A button's input in the records

class InputDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(HostDisplayInit(false, error)) << error;
        WPADHostReset();
        VIHostReset();
        RVL_Control::HostReset();
        OSHostSetFixedStep(true);
        WPADBindings bindings;
        std::vector<std::string> warnings;
        ASSERT_TRUE(WPADHostParseBindings(WPADHostDefaultBindingsText(), "defaults", bindings, error, warnings));
        WPADHostUseWindow(bindings);
        RVL_Control::Init();
        RVL_Control::SetDPDState(0, 1);
        m_controller.Initialize();
        m_controller.SetInput(0, &gaInput[0]);
        gfDeltaT = kFrame;
        // The cursor as the menus set it up: shown, fading when still.
        CCursor::m_bEnabled = true;
        CCursor::m_bVisible = true;
        CCursor::m_bHandleCursorOut = false;
        CCursor::m_bInactivityCheck = true;
        CCursor::m_fInactivityTime = 0.0f;
        CCursor::m_fMaxInactivityTime = 10.0f;
        CCursor::m_fAlpha = 1.0f;
    }
    void TearDown() override {
        CCursor::m_bInactivityCheck = false;
        CCursor::m_fAlpha = 0.0f;
        WPADHostReset();
        RVL_Control::HostReset();
        HostDisplayShutdown();
    }
    // One frame of the game: a retrace, the input step, the cursor.
    void Frame() {
        VIWaitForRetrace();
        m_controller.Step();
        CCursor::Update(kFrame);
    }
    static void Push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        if (type == SDL_MOUSEMOTION) e.motion.x = 300, e.motion.y = 200;
        SDL_PushEvent(&e);
    }
    IPT_PeripheralControllerNGC m_controller;
};

// A remote on a table fades out and its clicks go nowhere; a mouse held still in the window is a
// remote in a hand: after twelve seconds still, the pointer is still shown (the pages take a
// click from a pointer at least half shown) and a quick click counts.
TEST_F(InputDesktop, AMouseHeldStillKeepsThePointerShownAndItsClickCounts) {
    Push(SDL_MOUSEMOTION);
    Frame();
    float lowest = 1.0f;
    for (int i = 0; i < 12 * 60; ++i) {
        Frame();
        lowest = std::min(lowest, CCursor::m_fAlpha);
    }
    EXPECT_GE(lowest, 0.5f);
    Push(SDL_MOUSEBUTTONDOWN);
    Push(SDL_MOUSEBUTTONUP);
    VIWaitForRetrace();  // the frame takes two retraces
    Frame();
    EXPECT_EQ(gaInput[0].m_aucPressed[kButtonA], 1);
    Frame();
    EXPECT_EQ(gaInput[0].m_aucReleased[kButtonA], 1);
}

}  // namespace
