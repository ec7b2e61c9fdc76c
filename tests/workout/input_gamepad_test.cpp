// A game controller plugged into the window pauses the workout with its start button, through
// the remotes, the input records and the command bindings of the demo disc.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>

#include <string>

#include "sdk/host/display.h"
#include "sdk/wpad/wpad_host.h"
#include "tests/support/workout_run.h"
#include "workout/game.h"

namespace {

TEST(InputGamepad, StartPausesTheWorkoutAndAnUnpluggedPadIsNoCrash) {
    WorkoutRun run;  // lays out the game's memory and the remotes first
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the dummy window has no focus
    std::string error;
    ASSERT_TRUE(HostDisplayInit(false, error)) << error;
    WPADBindings bindings;
    std::vector<std::string> warnings;
    ASSERT_TRUE(WPADHostParseBindings(WPADHostDefaultBindingsText(), "defaults", bindings, error, warnings)) << error;
    WPADHostUseWindow(bindings);

    WorkoutRunSetup setup;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 60));

    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* js = SDL_JoystickOpen(index);
    for (int i = 0; i < 10; ++i) run.Frame();
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);

    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 1);
    run.Frame();
    run.Frame();
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_START, 0);
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_PAUSE);

    // Pulled out mid-run: the workout goes on with the keyboard's remote.
    SDL_JoystickClose(js);
    SDL_JoystickDetachVirtual(index);
    for (int i = 0; i < 30; ++i) run.Frame();
    run.End();
    WPADHostReset();
    HostDisplayShutdown();
}

}  // namespace
