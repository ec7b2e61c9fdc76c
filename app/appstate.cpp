/*
 * Drives the application as a state machine, with one state handled in each call of
 * MAIN_ProcessState. From the start it runs the intro once, then alternates between menu and game,
 * each reached through a loading screen. Each phase has an init, a loop and a finish state, and a
 * loop state is left when its bLoop returns false. geAppState carries the position from one call
 * to the next, and SetState changes and prints it.
 */
#include "app/appstate.h"

#include <cstring>

#include "app/intro.h"
#include "app/loadscr.h"
#include "app/loop.h"
#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "menus/front/menu.h"
#include "sdk/os/os.h"

int geAppState = APP_STATE_NONE;
int geFirstAppState = APP_STATE_NONE;

EAppState MAIN_eString2AppState(const char* szName) {
    // Only states that can be chosen as a start are listed, so the name of a loop or finish state
    // gives APP_STATE_NONE like any unknown text. The program's entry treats that value as a bad
    // option.
    static const struct {
        const char* szName;
        EAppState eState;
    } s_aNames[] = {
        {"APP_STATE_INTROINIT", APP_STATE_INTROINIT},
        {"APP_STATE_GAMELOADSCR_INIT", APP_STATE_GAMELOADSCR_INIT},
        {"APP_STATE_MENULOADSCR_INIT0", APP_STATE_MENULOADSCR_INIT0},
        {"APP_STATE_AUTOMATED_TEST_GAME", APP_STATE_AUTOMATED_TEST_GAME},
        {"APP_STATE_AUTOMATED_TEST_MENU", APP_STATE_AUTOMATED_TEST_MENU},
        {"APP_STATE_AUTOMATED_TEST_INTRO", APP_STATE_AUTOMATED_TEST_INTRO},
        {"APP_STATE_AUTOMATED_TEST_MENU_AND_GAME", APP_STATE_AUTOMATED_TEST_MENU_AND_GAME},
    };
    if (!szName) return APP_STATE_NONE;
    for (const auto& e : s_aNames)
        if (std::strcmp(szName, e.szName) == 0) return e.eState;
    return APP_STATE_NONE;
}

// Takes an int so that values outside the enumeration can be printed too: 12, for example, gives
// "(no name)". The result is never null and need not be freed.
const char* MAIN_szAppStateName(int eState) {
    switch (eState) {
        case APP_STATE_NONE: return "APP_STATE_NONE";
        case APP_STATE_INTROINIT: return "APP_STATE_INTROINIT";
        case APP_STATE_INTROLOOP: return "APP_STATE_INTROLOOP";
        case APP_STATE_INTROFINISH: return "APP_STATE_INTROFINISH";
        case APP_STATE_MENULOADSCR_INIT0: return "APP_STATE_MENULOADSCR_INIT0";
        case APP_STATE_MENULOADSCR_INIT1: return "APP_STATE_MENULOADSCR_INIT1";
        case APP_STATE_MENULOADSCR_LOOP: return "APP_STATE_MENULOADSCR_LOOP";
        case APP_STATE_MENULOADSCR_FINISH: return "APP_STATE_MENULOADSCR_FINISH";
        case APP_STATE_GAMELOADSCR_INIT: return "APP_STATE_GAMELOADSCR_INIT";
        case APP_STATE_GAMELOADSCR_LOOP: return "APP_STATE_GAMELOADSCR_LOOP";
        case APP_STATE_GAMELOADSCR_FINISH: return "APP_STATE_GAMELOADSCR_FINISH";
        case APP_STATE_MENUINIT: return "APP_STATE_MENUINIT";
        case APP_STATE_MENULOOP: return "APP_STATE_MENULOOP";
        case APP_STATE_MENUFINISH: return "APP_STATE_MENUFINISH";
        case APP_STATE_GAMEINIT: return "APP_STATE_GAMEINIT";
        case APP_STATE_GAMELOOP: return "APP_STATE_GAMELOOP";
        case APP_STATE_GAMEFINISH: return "APP_STATE_GAMEFINISH";
        case APP_STATE_AUTOMATED_TEST_GAME: return "APP_STATE_AUTOMATED_TEST_GAME";
        case APP_STATE_AUTOMATED_TEST_MENU: return "APP_STATE_AUTOMATED_TEST_MENU";
        case APP_STATE_AUTOMATED_TEST_INTRO: return "APP_STATE_AUTOMATED_TEST_INTRO";
        case APP_STATE_AUTOMATED_TEST_MENU_AND_GAME: return "APP_STATE_AUTOMATED_TEST_MENU_AND_GAME";
        default: return "(no name)";
    }
}

// Changes the state for the next pass only; the switch in MAIN_ProcessState has already chosen its
// case. The print comes first because it needs the old value.
static void SetState(int eNext) {
    scr_printf("App state: %s -> %s\n", MAIN_szAppStateName(geAppState), MAIN_szAppStateName(eNext));
    geAppState = eNext;
}

void MAIN_ProcessState() {
    // The clock is stopped to read the time since the last pass and started again before the
    // dispatch, so the work of this pass counts in the next frame time. Ticks run at a quarter of
    // the bus clock: OS_BUS_CLOCK / 4 of them make 1.0 second, a sixtieth of that about 0.0167.
    goDeltaT.Off();
    gfDeltaT = static_cast<float>(goDeltaT.m_uiElapsed) / static_cast<float>(OS_BUS_CLOCK / 4);
    goDeltaT.On();
    // Input is stepped before the dispatch, so the state handled below sees this pass's input.
    gPeriphController.Step();

    switch (geAppState) {
        case APP_STATE_NONE:
            SetState(APP_STATE_INTROINIT);
            break;
        case APP_STATE_INTROINIT:
            CIntroMgr::Init();
            SetState(APP_STATE_INTROLOOP);
            break;
        case APP_STATE_INTROLOOP:
            if (!CIntroMgr::bLoop(gfDeltaT)) SetState(APP_STATE_INTROFINISH);
            break;
        // The intro, menu and game all end in this order: their own Finish, then
        // ApplicationContextNext, then the next phase's loading screen in a later pass.
        case APP_STATE_INTROFINISH:
            CIntroMgr::Finish();
            ApplicationContextNext();
            SetState(APP_STATE_MENULOADSCR_INIT0);
            break;
        // The first is entered after the intro and the second after a game; both do the same work.
        case APP_STATE_MENULOADSCR_INIT0:
        case APP_STATE_MENULOADSCR_INIT1:
            // The loading screen is set up first and the menu in the next pass, since MENUINIT
            // already calls CLoadScr::Advance. Only then does the loading loop run, so the order
            // is 4 or 5, then 16, 6, 7 and 17.
            CLoadScr::Init();
            SetState(APP_STATE_MENUINIT);
            break;
        case APP_STATE_MENULOADSCR_LOOP:
            if (!CLoadScr::bLoop(gfDeltaT)) SetState(APP_STATE_MENULOADSCR_FINISH);
            break;
        case APP_STATE_MENULOADSCR_FINISH:
            CLoadScr::Finish();
            SetState(APP_STATE_MENULOOP);
            break;
        // The game follows the menu's pattern with its own states: 8, 19, 9, 10, then 20.
        case APP_STATE_GAMELOADSCR_INIT:
            CLoadScr::Init();
            SetState(APP_STATE_GAMEINIT);
            break;
        case APP_STATE_GAMELOADSCR_LOOP:
            if (!CLoadScr::bLoop(gfDeltaT)) SetState(APP_STATE_GAMELOADSCR_FINISH);
            break;
        case APP_STATE_GAMELOADSCR_FINISH:
            CLoadScr::Finish();
            SetState(APP_STATE_GAMELOOP);
            break;
        case APP_STATE_MENUINIT:
            CMenu::Init();
            CLoadScr::Advance();
            SetState(APP_STATE_MENULOADSCR_LOOP);
            break;
        case APP_STATE_MENULOOP:
            if (!CMenu::bLoop(gfDeltaT)) SetState(APP_STATE_MENUFINISH);
            break;
        case APP_STATE_MENUFINISH:
            CMenu::Finish();
            ApplicationContextNext();
            SetState(APP_STATE_GAMELOADSCR_INIT);
            break;
        case APP_STATE_GAMEINIT: {
            TInitParams oParams{};
            oParams.m_iGameParam = 0;
            CLoop::bInit(oParams);
            CLoadScr::Advance();
            SetState(APP_STATE_GAMELOADSCR_LOOP);
            break;
        }
        case APP_STATE_GAMELOOP:
            if (!CLoop::bLoop(gfDeltaT)) SetState(APP_STATE_GAMEFINISH);
            break;
        // Leads back to the menu, not to the intro, which closes the cycle.
        case APP_STATE_GAMEFINISH:
            CLoop::Finish();
            ApplicationContextNext();
            SetState(APP_STATE_MENULOADSCR_INIT1);
            break;
        // The state stays as it is, so later passes only measure time and step the input until
        // something outside this function sets geAppState.
        default:
            break;  // 11 to 15, the automated-test states and anything else: nothing
    }
}
