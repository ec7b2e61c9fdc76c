// The workout music player and its beat and bar tracking.
// Stand-in until the workout music is built: a clock at the fixed tempo raises the beat signal
// once per beat and the bar signal every fourth beat while music plays; no song is loaded. The
// workout's songs are a list of titles: a synchronisation point falls every SYNCHRO_BARS bars
// from the start of a song, and a change of song restarts the clock.
//
// Songs are named by identifiers that name both their package "$LANG$/data/sound/music/NAME.pak"
// and their sound event; a style's play list draws 32 of them.
#pragma once


// One song of the table: its identifier, and the title shown (the name when null).
struct TSongEntry {
    const char* m_szName;
    const char* m_szTitle;
};

constexpr unsigned int MUSIC_NUM_STYLES = 3;
constexpr unsigned int MUSIC_MAX_SONGS = 45;
constexpr int MUSIC_NUM_LINES = 9;

// The songs of each style; a null name ends a style's list. Style 1 is the workout's, style 2 the
// cool-down's. Writable so that a test can shorten a style.
extern TSongEntry gsoFullSongList[MUSIC_NUM_STYLES][MUSIC_MAX_SONGS];
// The master-mix targets with the music on line 7 only (set 0) and on line 8 only (set 1).
extern const float gsafFadeOutMixVols[2][MUSIC_NUM_LINES];

// The play list: 32 songs of a style drawn from the shared generator, none drawn again while it
// is among the last picks (the last 4, fewer for a style of 4 songs: one fewer than the songs).
class CSongMgr {
public:
    static constexpr unsigned int PLAYLIST_SIZE = 32;
    static constexpr unsigned int MAX_HISTORY = 4;
    static constexpr unsigned int NO_SONG = ~0u;

    // The style's songs counted and the 32 slots drawn; m_uiCurrent is left alone. A style of 3
    // or more is refused ("Invalid Sylte Idx") and changes nothing. A style of 0 songs draws
    // nothing.
    static bool CreatePlayList(unsigned int uiStyle);
    // The number of songs of a style up to its first null name; 0 for a style out of range.
    static unsigned int uiCountSongs(unsigned int uiStyle);
    // The song of the slot (wrapped to 0..31).
    static unsigned int uiGetSong(unsigned int uiSlot) { return m_uiPlayList[uiSlot % PLAYLIST_SIZE]; }

    static unsigned int m_uiStyle;
    static unsigned int m_uiMaxSongs;
    static unsigned int m_uiPlayList[PLAYLIST_SIZE];
    static unsigned int m_uiCurrent;  // 0 to 31
    static unsigned int m_uiHistory[MAX_HISTORY];  // NO_SONG when empty
    static unsigned int m_uiNumHistorySongs;
};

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
    // A song of the table: its name or its title (the name when no title); null for an entry
    // past the style's songs. A style of 3 or more ("Invalid Sylte Idx") or a song of 45 or more
    // ("Invalid Song Number") is refused with null.
    static const char* szGetSongName(unsigned int uiStyle, unsigned int uiSong);
    static const char* szGetSongTitle(unsigned int uiStyle, unsigned int uiSong);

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
