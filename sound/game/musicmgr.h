// The workout music: songs of a style's play list one after another, each for MAX_SONG_BARS
// bars, the next song's package loaded in the background halfway through into the memory block
// the song before left free, and a crossfade between music lines 7 and 8 at each change. Beside
// it a clock at a fixed 128 beats a minute flags the frames on which a beat or a bar begins and
// counts bars, for the coach script's waits, the workout logic and the automatic camera.
//
// Songs are named by identifiers that name both their package "$LANG$/data/sound/music/NAME.pak"
// and their sound event. A style with no song plays nothing and keeps the clock.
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
    static constexpr int MAX_SONG_BARS = 128;
    static constexpr int DELAY_LOAD_BARS = 64;
    static constexpr float BPMS = 128.0f;
    static constexpr float CROSSFADE_BEATS = 16.0f;
    static constexpr float FORCED_FADE_TIME = 1.0f;  // seconds

    // The style's play list, the first song's package loaded at once into the first block with
    // its events, the clock started. A style of 3 or more is refused.
    static void Init(int iMemBlock0, int iMemBlock1, int iStyle);
    // The first song started, the clock moved by dt, the song changed or the next package loaded
    // when their bar comes, the load in progress polled.
    static void Update(float fDeltaT);
    // The clock again from 0: signals live, the beat flagged, bar count 0.
    static void StartMusic(const char* szName);
    // The signals answer true again; beat 0, flags cleared.
    static void StopMusic();
    // true while the signals are not live; otherwise whether a beat (a bar) began this frame.
    static bool bBeatSignal();
    static bool bBarSignal();
    static float fGetBPMs() { return m_fMusicBPMs; }
    // The title of the song playing ("" without songs).
    static const char* szGetCurrentSongName();
    // A song of the table: its name or its title (the name when no title); null for an entry
    // past the style's songs. A style of 3 or more ("Invalid Sylte Idx") or a song of 45 or more
    // ("Invalid Song Number") is refused with null.
    static const char* szGetSongName(unsigned int uiStyle, unsigned int uiSong);
    static const char* szGetSongTitle(unsigned int uiStyle, unsigned int uiSong);
    // Skip to the next song of the play list (the previous one with bPrevious) with a 1 s fade;
    // ignored while a package loads. The new package never goes into the block of the song
    // playing: in a song's second half it takes the block of the next song, loaded and unplayed.
    static void AdvanceOneTrack(bool bPrevious);
    // Another style with a new play list; ignored while a package loads. The song playing goes
    // on until the style's first song comes in at its bar with a 1 s crossfade, so that the
    // music does not stop with the phase. A style of 3 or more is refused.
    static void SetStyle(int iStyle);

    static int m_iMemBlock[2];
    static int m_eSndLine[2];
    static unsigned int m_uiStyleIdx;
    static unsigned int m_uiSongPlaying;
    static unsigned int m_uiSongLoading;
    static unsigned int m_uiBlockToLoad;  // 0 or 1
    static unsigned int m_uiBlockPlaying;  // 0 or 1: the block of the song playing
    static unsigned int m_uiLineToPlay;   // 0 or 1
    static bool m_bLoading;
    static char m_szLoadingSong[256];  // the path of the package loading
    static int m_iBarsToChangeSong;
    static int m_iBarsToLoadSong;
    static int m_iFailedLoads;  // failed loads in a row
    static int m_iLoadRequest;  // the load queue's slot of the load in progress, -1 when refused
    static bool m_bPlayFirstSong;
    static bool m_bSongHasChanged;  // a song started this frame
    static bool m_bForceSongChange;
    static bool m_bMusicPlaying;  // the signals are live
    static float m_fMusicBPMs;
    static float m_fMusicBeatTime;  // seconds since the last beat
    static int m_iCurBeat;          // 0 to 3
    static int m_iBarCount;
    static int m_iSynchroBarCount;
    static int m_iBarsToSynchro;  // 0 on the frame the phrase boundary is crossed
    static bool m_bSyncBeat;
    static bool m_bSyncBar;

private:
    static void PlayNextSong();
    static void StartLoadingNextSong();
    static void LoadSlot();
    static void PollLoad();
    static void ForceSongChange();
};
