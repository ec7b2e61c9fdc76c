// The workout music player and its beat and bar tracking.
// Stand-in until the workout music is built: a clock at the fixed tempo raises the beat signal
// once per beat and the bar signal every fourth beat while music plays; no song is loaded.
#pragma once

class CQVZMusicMgr {
public:
    static constexpr int BEATS_PER_BAR = 4;

    // Stopped: no music, signals as without music.
    static void Init(int iMemBlock0, int iMemBlock1, int iReserved);
    // Advances the clock; the signals hold for the frame in which their beat or bar falls.
    static void Update(float fDeltaT);
    // Music plays: the beat is signalled now and the beat time and bar count start again.
    static void StartMusic(const char* szName);
    static void StopMusic();
    // true while no music plays; otherwise whether a beat (a bar) fell in this frame.
    static bool bBeatSignal();
    static bool bBarSignal();

    // The tempo in beats per minute.
    static float fGetBPMs() { return m_fMusicBPMs; }

    static float m_fMusicBPMs;
    static bool m_bMusicPlaying;
    static int m_iBarCount;
    static int m_iCurBeat;  // beat within the bar, 0 to 3

private:
    static float m_fBeatTime;  // seconds since the last beat
    static bool m_bBeat;
    static bool m_bBar;
};
