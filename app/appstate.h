// Application states and the main loop's pass.
#pragma once

enum EAppState {
    APP_STATE_NONE = 0,
    APP_STATE_INTROINIT = 1,
    APP_STATE_INTROLOOP = 2,
    APP_STATE_INTROFINISH = 3,
    APP_STATE_MENULOADSCR_INIT0 = 4,
    APP_STATE_MENULOADSCR_INIT1 = 5,
    APP_STATE_MENULOADSCR_LOOP = 6,
    APP_STATE_MENULOADSCR_FINISH = 7,
    APP_STATE_GAMELOADSCR_INIT = 8,
    APP_STATE_GAMELOADSCR_LOOP = 9,
    APP_STATE_GAMELOADSCR_FINISH = 10,
    APP_STATE_MENUINIT = 16,
    APP_STATE_MENULOOP = 17,
    APP_STATE_MENUFINISH = 18,
    APP_STATE_GAMEINIT = 19,
    APP_STATE_GAMELOOP = 20,
    APP_STATE_GAMEFINISH = 21,
    APP_STATE_AUTOMATED_TEST_GAME = 31,
    APP_STATE_AUTOMATED_TEST_MENU = 32,
    APP_STATE_AUTOMATED_TEST_INTRO = 33,
    APP_STATE_AUTOMATED_TEST_MENU_AND_GAME = 34,
};

extern int geAppState;
extern int geFirstAppState;

// One pass of the application: frame time, input step, dispatch on geAppState.
void MAIN_ProcessState();
// The INI name of a start state to its value (exact, case-sensitive); 0 for any other text.
EAppState MAIN_eString2AppState(const char* szName);
// A readable name of a state for the debug text.
const char* MAIN_szAppStateName(int eState);
