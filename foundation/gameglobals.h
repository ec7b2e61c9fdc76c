// Values the phases leave for the ones that follow.
#pragma once

class CGameGlobals {
public:
    // The kind of the next loading screen, set by the phase that ends: 1 after the intro, 2 after
    // the menus, 4 after a workout (0 at first: a screen without picture).
    static int m_oLoadScreenMode;
};
