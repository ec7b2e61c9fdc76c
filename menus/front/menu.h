// The menu phase: the front end of the game. Init (under the loading screen) makes the phase's six
// memory blocks, starts the sound front end, loads the menu scene with the coach, makes the menu
// host with its packages and the menu camera; bLoop runs one frame (first frame time 0, frame
// times clamped to 0.1 s) through the phase's states: the fade-in, the coach's welcome or the
// welcome movie, the menus running with the start page, and the fade to black that ends the
// phase when a menu action starts a workout; Finish tears it down and ends the blocks.
//
// Each step of the set-up, the frame and the shutdown is named to the step sink
// (foundation/steplog.h) as it runs.
#pragma once

#include "vision/morphscan.h"

class CMenu {
public:
    // The phase's states; 2, 6, 7 and 8 are never entered.
    enum : int {
        STATE_NONE = 0,
        STATE_START = 1,
        STATE_MOVIE_START = 3,
        STATE_MOVIE = 4,
        STATE_RUNNING = 5,
        STATE_WORKOUT = 9,
        STATE_FADING_OUT = 10,
        STATE_DONE = 11
    };
    // The phase's memory blocks in the order they are made.
    static constexpr int NUM_BLOCKS = 6;
    struct TBlock {
        int iIndex;
        const char* szName;
        unsigned int uiSize;
        int iPolicy;
    };
    static const TBlock aoBlocks[NUM_BLOCKS];
    // The order the blocks are ended in.
    static const int aiEndOrder[NUM_BLOCKS];

    static constexpr float MAX_FRAME_TIME = 0.1f;

    static void Init();
    // The menu host, the menu camera, the front-end packages and the page a workout's end opens.
    static void InitSorvo(int iEngineBlock, int i3DBlock);
    // One frame; false once the state is STATE_DONE.
    static bool bLoop(float fDeltaT);
    static void Update(float fDeltaT);
    static void Render();
    static void Finish();

    // True while a movie covers the screen: one plays, without alpha blending, or with it while
    // more of it is left than its fade time (a fade time of -1 never covers).
    static bool bInVideo();
    static int PickAWelcomeVideo();
    static bool bIsCoachReady() { return !m_bCoachInCenter; }
    static CMorphScan* poGetMorphScan() { return &m_oMorphScan; }

    // Title and footer texts of the topmost page: title 0 hides "Titol_animation", 1 and 2 show a
    // text in it; footer 0 hides "Footer_animation", 3 to 5 show a text; other values and missing
    // elements change nothing.
    enum SubTitleEnum { ST_NONE = 0, ST_ADJUST = 1, ST_BODYSCAN = 2, ST_SILHOUETTE = 3, ST_INPROGRESS = 4, ST_ANALYZING = 5 };
    static void SetCurrentPageSubtitle(int eTitle, int eFooter);

    // The profile to play (--profile), chosen as the start page's profile buttons choose one once
    // that page has entered; null for a guest. The text stays the caller's.
    static void HostSetProfile(const char* szName) { ms_szHostProfile = szName; }

    static int m_eState;
    static int m_eNextState;
    static int m_ePrevState;
    static unsigned int m_uiFrame;
    static float m_fTime;
    static bool m_bStartPagePushed;
    // Set when the travel out of the welcome movie starts; never cleared, so a program run starts
    // it once.
    static bool m_TransitionStarted;
    static bool m_bCoachInCenter;
    static CMorphScan m_oMorphScan;

private:
    static void Step(float fDeltaT);
    static void StartMenus(bool bSpeech);
    static void ChooseHostProfile();
    static const char* ms_szHostProfile;
    static bool ms_bProfileChosen;
};
