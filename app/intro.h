// The intro: the strap screen (a still picture the player may skip) and then three movies, before
// the first loading screen.
//
// A small state machine: a setup state chooses a picture or a movie with its timings and the
// state that follows it, then hands over to the generic states that fade a picture in, hold it
// and fade it out (17, 18, 19, then 16), or start, play and end a movie (4, 5, 6). The sequence
// is 0, 1, 7 (strap), 10 (logo movie), 12 (second movie), 11 (camera tutorial), 20 (done). The
// phase lives in memory block 6 and texture group 10; the compliance checker goes 3 (Init),
// 4 (1.5 s into the strap), 5 (the first movie), 6 (Finish).
#pragma once

class CTex;

class CIntroMgr {
public:
    enum EIntroState {
        STATE_START = 0,
        STATE_START2 = 1,
        STATE_MOVIE_START = 4,
        STATE_MOVIE_PLAYING = 5,
        STATE_MOVIE_END = 6,
        STATE_SETUP_STRAP = 7,
        STATE_SETUP_LOGO = 10,
        STATE_SETUP_TUTORIAL = 11,
        STATE_SETUP_SECOND = 12,
        STATE_SCREEN_END = 16,
        STATE_FADE_IN = 17,
        STATE_HOLD = 18,
        STATE_FADE_OUT = 19,
        STATE_DONE = 20,
    };

    static void Init();
    // One frame (the step at most 0.02 s); false once the intro is over.
    static bool bLoop(float fDeltaT);
    static void Finish();
    static void Update(float fDeltaT);
    static void Render();

    static int m_eState;
    static int m_eNextState;
    static int m_ePrevState;
    static unsigned int m_uiFrame;
    static CTex* m_poTex;
    static const char* m_szVideoFilename;
    static bool m_bSkipWithAny;
    static float m_fFadeInTime;
    static float m_fFadeOutTime;
    static float m_fScreenTime;
    static float m_fInputTime;
    static float m_fPHInputTime;
    static int m_eFNState;
    static float m_fGlobalTime;
    static float m_fTime;
    static float m_fFactor;
    static int m_iForceVSync;

private:
    static void SetupScreen(const char* szPicture, float fFadeIn, float fHold, float fFadeOut, float fInputTime,
                            bool bSkipWithAny, float fPHInputTime);
    static void SetupMovie(const char* szMovie, float fInputTime);
    static void UpdateScreen(float fDeltaT);
    static void UpdateMovie(float fDeltaT);
    static bool bSkipPressed();
};
