// The workout music player and its beat and bar tracking.
// Stand-in until the workout music is built: a clock at the fixed tempo raises the beat signal
// once per beat and the bar signal every fourth beat while music plays; no song is loaded. The
// workout's songs are a list of titles: a synchronisation point falls every SYNCHRO_BARS bars
// from the start of a song, and a change of song restarts the clock.
#pragma once

class CQVZMusicMgr {
public:
    static constexpr int BEATS_PER_BAR = 4;
    static constexpr int SYNCHRO_BARS = 8;
    static constexpr int NUM_SONGS = 4;

    // Stopped: no music, signals as without music. With iPlaySongs non-zero the first song of the
    // list starts playing.
    static void Init(int iMemBlock0, int iMemBlock1, int iPlaySongs);
    // Advances the clock; the signals hold for the frame in which their beat or bar falls. A song
    // change is over at the first update after it.
    static void Update(float fDeltaT);
    // Music plays: the beat is signalled now and the beat time and bar count start again.
    static void StartMusic(const char* szName);
    static void StopMusic();
    // true while no music plays; otherwise whether a beat (a bar) fell in this frame.
    static bool bBeatSignal();
    static bool bBarSignal();

    // The tempo in beats per minute.
    static float fGetBPMs() { return m_fMusicBPMs; }
    // The title of the song of the list.
    static const char* szGetCurrentSongName();
    // The next song of the list (bPrevious: the previous one) starts; a song change is in
    // progress.
    static void AdvanceOneTrack(bool bPrevious);
    // A style of songs (2: the calm songs) and a change of song.
    static void SetStyle(int iStyle);

    static float m_fMusicBPMs;
    static bool m_bMusicPlaying;
    static int m_iBarCount;
    static int m_iCurBeat;         // beat within the bar, 0 to 3
    static int m_iBarsToSynchro;   // bars left to the next synchronisation point; 0 without music
    static bool m_bSongHasChanged;  // a song change is in progress
    static int m_iCurrentSong;     // index in the list
    static int m_iStyle;

private:
    static float m_fBeatTime;  // seconds since the last beat
    static bool m_bBeat;
    static bool m_bBar;
};
