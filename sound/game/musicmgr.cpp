#include "sound/game/musicmgr.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

#include "foundation/error.h"
#include "foundation/language.h"
#include "foundation/loadmgr.h"
#include "foundation/random.h"
#include "sound/game/qvzloadmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"

// The catalogue: the demo disc carries every song of it.
TSongEntry gsoFullSongList[MUSIC_NUM_STYLES][MUSIC_MAX_SONGS] = {
    {
        {"first_light", "First Light"},
    },
    {
        {"city_stride", "City Stride"},       {"pulse_lane", "Pulse Lane"},
        {"high_tide_run", "High Tide Run"},   {"copper_sky", "Copper Sky"},
        {"steady_climb", "Steady Climb"},     {"neon_park", "Neon Park"},
        {"morning_sprint", "Morning Sprint"}, {"iron_bridge", "Iron Bridge"},
        {"blue_hour", "Blue Hour"},           {"fast_lane", "Fast Lane"},
        {"red_canyon", "Red Canyon"},         {"rooftop_beat", "Rooftop Beat"},
        {"summit_push", "Summit Push"},       {"bright_wire", "Bright Wire"},
        {"tidal_drive", "Tidal Drive"},       {"open_circuit", "Open Circuit"},
        {"street_glow", "Street Glow"},       {"second_wind", "Second Wind"},
        {"gold_rush", "Gold Rush"},           {"harbor_lights", "Harbor Lights"},
        {"north_star", "North Star"},         {"pace_maker", "Pace Maker"},
        {"wild_orbit", "Wild Orbit"},         {"sky_ladder", "Sky Ladder"},
        {"quick_silver", "Quick Silver"},     {"long_stretch", "Long Stretch"},
        {"desert_wind", "Desert Wind"},       {"electric_field", "Electric Field"},
        {"high_gear", "High Gear"},           {"jungle_step", "Jungle Step"},
        {"power_line", "Power Line"},         {"storm_front", "Storm Front"},
        {"sunrise_drive", "Sunrise Drive"},   {"hill_repeat", "Hill Repeat"},
        {"river_run", "River Run"},           {"spark_plug", "Spark Plug"},
        {"urban_jump", "Urban Jump"},         {"final_mile", "Final Mile"},
        {"metro_line", "Metro Line"},         {"crystal_peak", "Crystal Peak"},
        {"good_motion", "Good Motion"},
    },
    {
        {"slow_river", "Slow River"},       {"evening_air", "Evening Air"},
        {"soft_landing", "Soft Landing"},   {"quiet_shore", "Quiet Shore"},
        {"warm_rain", "Warm Rain"},         {"still_water", "Still Water"},
        {"long_shadow", "Long Shadow"},     {"calm_harbor", "Calm Harbor"},
        {"drifting_cloud", "Drifting Cloud"}, {"night_garden", "Night Garden"},
        {"deep_breath", "Deep Breath"},     {"silver_moon", "Silver Moon"},
        {"easy_tide", "Easy Tide"},         {"lazy_wave", "Lazy Wave"},
        {"amber_glow", "Amber Glow"},       {"gentle_hill", "Gentle Hill"},
        {"feather_fall", "Feather Fall"},   {"low_sun", "Low Sun"},
        {"cool_meadow", "Cool Meadow"},     {"home_stretch", "Home Stretch"},
    },
};

const float gsafFadeOutMixVols[2][MUSIC_NUM_LINES] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
};

unsigned int CSongMgr::m_uiStyle = 0;
unsigned int CSongMgr::m_uiMaxSongs = 0;
unsigned int CSongMgr::m_uiPlayList[CSongMgr::PLAYLIST_SIZE] = {};
unsigned int CSongMgr::m_uiCurrent = 0;
unsigned int CSongMgr::m_uiHistory[CSongMgr::MAX_HISTORY] = {NO_SONG, NO_SONG, NO_SONG, NO_SONG};
unsigned int CSongMgr::m_uiNumHistorySongs = 0;

int CQVZMusicMgr::m_iMemBlock[2] = {-1, -1};
int CQVZMusicMgr::m_eSndLine[2] = {7, 8};
unsigned int CQVZMusicMgr::m_uiStyleIdx = 0;
unsigned int CQVZMusicMgr::m_uiSongPlaying = 0;
unsigned int CQVZMusicMgr::m_uiSongLoading = 0;
unsigned int CQVZMusicMgr::m_uiBlockToLoad = 0;
unsigned int CQVZMusicMgr::m_uiBlockPlaying = 0;
unsigned int CQVZMusicMgr::m_uiLineToPlay = 0;
bool CQVZMusicMgr::m_bLoading = false;
char CQVZMusicMgr::m_szLoadingSong[256] = {};
int CQVZMusicMgr::m_iBarsToChangeSong = CQVZMusicMgr::MAX_SONG_BARS;
int CQVZMusicMgr::m_iBarsToLoadSong = CQVZMusicMgr::DELAY_LOAD_BARS;
int CQVZMusicMgr::m_iFailedLoads = 0;
int CQVZMusicMgr::m_iLoadRequest = -1;
bool CQVZMusicMgr::m_bPlayFirstSong = false;
bool CQVZMusicMgr::m_bSongHasChanged = false;
bool CQVZMusicMgr::m_bForceSongChange = false;
bool CQVZMusicMgr::m_bMusicPlaying = false;
float CQVZMusicMgr::m_fMusicBPMs = CQVZMusicMgr::BPMS;
float CQVZMusicMgr::m_fMusicBeatTime = 0.0f;
int CQVZMusicMgr::m_iCurBeat = 0;
int CQVZMusicMgr::m_iBarCount = 0;
int CQVZMusicMgr::m_iSynchroBarCount = CQVZMusicMgr::SYNCHRO_BARS;
int CQVZMusicMgr::m_iBarsToSynchro = 0;
bool CQVZMusicMgr::m_bSyncBeat = false;
bool CQVZMusicMgr::m_bSyncBar = false;

namespace {

constexpr const char* kSongPath = "$LANG$/data/sound/music/%s.pak";

// Two middle dots and a blank, 25 times, before the load trace.
#define MUSIC_DOTS "\xC2\xB7\xC2\xB7 "
#define MUSIC_DOTS5 MUSIC_DOTS MUSIC_DOTS MUSIC_DOTS MUSIC_DOTS MUSIC_DOTS
#define MUSIC_DASHES5 "-- -- -- -- -- "

bool bValidStyle(unsigned int uiStyle) {
    check_expanded(uiStyle < MUSIC_NUM_STYLES, ERR_FILE, __LINE__, "Invalid Sylte Idx");
    return uiStyle < MUSIC_NUM_STYLES;
}

const TSongEntry* poGetSong(unsigned int uiStyle, unsigned int uiSong) {
    if (!bValidStyle(uiStyle)) return nullptr;
    check_expanded(uiSong < MUSIC_MAX_SONGS, ERR_FILE, __LINE__, "Invalid Song Number");
    if (uiSong >= MUSIC_MAX_SONGS) return nullptr;
    const TSongEntry& roSong = gsoFullSongList[uiStyle][uiSong];
    return roSong.m_szName ? &roSong : nullptr;
}

bool bInHistory(unsigned int uiSong) {
    for (unsigned int i = 0; i < CSongMgr::m_uiNumHistorySongs; ++i)
        if (CSongMgr::m_uiHistory[i] == uiSong) return true;
    return false;
}

// The pick joins the history of at most uiSize entries, the oldest leaving when it is full.
void Remember(unsigned int uiSong, unsigned int uiSize) {
    if (CSongMgr::m_uiNumHistorySongs == uiSize) {
        for (unsigned int i = 1; i < uiSize; ++i) CSongMgr::m_uiHistory[i - 1] = CSongMgr::m_uiHistory[i];
        --CSongMgr::m_uiNumHistorySongs;
    }
    CSongMgr::m_uiHistory[CSongMgr::m_uiNumHistorySongs++] = uiSong;
}

unsigned int uiWrapSlot(int iSlot) {
    const int n = static_cast<int>(CSongMgr::PLAYLIST_SIZE);
    return static_cast<unsigned int>(((iSlot % n) + n) % n);
}

bool bHasSongs() { return CSongMgr::m_uiMaxSongs > 0; }

}  // namespace

// ---- Play list ----------------------------------------------------------------------------

unsigned int CSongMgr::uiCountSongs(unsigned int uiStyle) {
    if (uiStyle >= MUSIC_NUM_STYLES) return 0;
    unsigned int n = 0;
    while (n < MUSIC_MAX_SONGS && gsoFullSongList[uiStyle][n].m_szName) ++n;
    return n;
}

// A style of exactly 4 songs keeps 3 picks: with 4 every song would be excluded and the draw
// would never end.
bool CSongMgr::CreatePlayList(unsigned int uiStyle) {
    if (!bValidStyle(uiStyle)) return false;
    m_uiStyle = uiStyle;
    m_uiMaxSongs = uiCountSongs(uiStyle);
    for (unsigned int& ruiSong : m_uiHistory) ruiSong = NO_SONG;
    m_uiNumHistorySongs = 0;
    const unsigned int uiHistorySize =
        m_uiMaxSongs < MAX_HISTORY ? 0 : (m_uiMaxSongs - 1 < MAX_HISTORY ? m_uiMaxSongs - 1 : MAX_HISTORY);
    const int iSongs = static_cast<int>(m_uiMaxSongs);
    for (unsigned int& ruiSlot : m_uiPlayList) {
        if (m_uiMaxSongs == 0) {
            ruiSlot = 0;
            continue;
        }
        unsigned int uiSong = static_cast<unsigned int>(FM_iRandomBelow(iSongs));
        if (uiHistorySize) {
            while (bInHistory(uiSong)) uiSong = static_cast<unsigned int>(FM_iRandomBelow(iSongs));
            Remember(uiSong, uiHistorySize);
        }
        ruiSlot = uiSong;
    }
    return true;
}

// ---- Songs --------------------------------------------------------------------------------

const char* CQVZMusicMgr::szGetSongName(unsigned int uiStyle, unsigned int uiSong) {
    const TSongEntry* poSong = poGetSong(uiStyle, uiSong);
    return poSong ? poSong->m_szName : nullptr;
}

const char* CQVZMusicMgr::szGetSongTitle(unsigned int uiStyle, unsigned int uiSong) {
    const TSongEntry* poSong = poGetSong(uiStyle, uiSong);
    if (!poSong) return nullptr;
    return poSong->m_szTitle ? poSong->m_szTitle : poSong->m_szName;
}

const char* CQVZMusicMgr::szGetCurrentSongName() {
    if (!bHasSongs()) return "";
    const char* szTitle = szGetSongTitle(m_uiStyleIdx, m_uiSongPlaying);
    return szTitle ? szTitle : "";
}

// ---- Player -------------------------------------------------------------------------------

void CQVZMusicMgr::Init(int iMemBlock0, int iMemBlock1, int iStyle) {
    if (!CSongMgr::CreatePlayList(static_cast<unsigned int>(iStyle))) return;
    CSongMgr::m_uiCurrent = 0;
    m_uiStyleIdx = static_cast<unsigned int>(iStyle);
    m_iMemBlock[0] = iMemBlock0;
    m_iMemBlock[1] = iMemBlock1;
    m_eSndLine[0] = 7;
    m_eSndLine[1] = 8;
    m_fMusicBPMs = BPMS;
    m_fMusicBeatTime = 0.0f;
    m_iCurBeat = 0;
    m_iSynchroBarCount = SYNCHRO_BARS;
    m_uiSongPlaying = CSongMgr::uiGetSong(0);
    m_uiSongLoading = 0;
    m_uiBlockToLoad = 0;
    m_uiBlockPlaying = 0;
    m_uiLineToPlay = 0;
    const char* szName = bHasSongs() ? szGetSongName(m_uiStyleIdx, m_uiSongPlaying) : nullptr;
    if (szName) {
        char szPath[sizeof m_szLoadingSong];
        std::snprintf(szPath, sizeof szPath, kSongPath, szName);
        CQVZLoadMgr::LoadFileSync(CLanguageMgr::szProcessLanguageString(szPath), m_iMemBlock[0], 1);
    }
    m_bLoading = false;
    m_szLoadingSong[0] = '\0';
    m_iFailedLoads = 0;
    m_iLoadRequest = -1;
    m_iBarsToChangeSong = MAX_SONG_BARS;
    m_iBarsToLoadSong = DELAY_LOAD_BARS;
    m_fMusicBeatTime = 0.0f;
    m_bMusicPlaying = true;
    m_bSyncBeat = true;
    m_bSyncBar = false;
    m_iBarCount = 0;
    m_bPlayFirstSong = bHasSongs();
    m_bForceSongChange = false;
    m_bSongHasChanged = false;
}

void CQVZMusicMgr::Update(float fDeltaT) {
    // A frame time that is not a finite number of seconds, or negative, counts nothing.
    if (!std::isfinite(fDeltaT) || fDeltaT < 0.0f) fDeltaT = 0.0f;
    m_bSongHasChanged = false;
    if (m_bPlayFirstSong) {
        const char* szName = szGetSongName(m_uiStyleIdx, m_uiSongPlaying);
        CQVZSndMgr::PlayMusic(szName ? CSndSys::GetEventID(szName) : -1, m_eSndLine[0]);
        m_bPlayFirstSong = false;
        m_bSongHasChanged = true;
    }

    // The beat is flagged on the frame before the one whose time would pass it.
    m_bSyncBeat = m_bSyncBar = false;
    m_fMusicBeatTime += fDeltaT;
    m_iBarsToSynchro = m_iSynchroBarCount - m_iBarCount % m_iSynchroBarCount;
    const float fBeatPeriod = 60.0f / m_fMusicBPMs;
    if (m_fMusicBeatTime + fDeltaT >= fBeatPeriod) {
        m_bSyncBeat = true;
        m_iCurBeat = (m_iCurBeat + 1) % BEATS_PER_BAR;
        if (m_iCurBeat == 0) {
            ++m_iBarCount;
            m_bSyncBar = true;
            if (m_iBarsToSynchro == 1) m_iBarsToSynchro = 0;
        }
        m_fMusicBeatTime -= fBeatPeriod;
    }
    if (!bHasSongs()) return;

    if (m_bSyncBar) --m_iBarsToChangeSong;
    if (m_iBarsToChangeSong <= 0 && m_bSyncBar && !m_bLoading) PlayNextSong();
    if (m_bSyncBar) --m_iBarsToLoadSong;
    if (m_iBarsToLoadSong <= 0) StartLoadingNextSong();
    if (m_bLoading) PollLoad();
}

// A forced change never frees the song playing: when the block toggled to is its block, the
// package goes into the other one, which holds a song loaded and never played.
void CQVZMusicMgr::StartLoadingNextSong() {
    m_uiBlockToLoad ^= 1u;
    if (m_bForceSongChange && m_uiBlockToLoad == m_uiBlockPlaying) m_uiBlockToLoad ^= 1u;
    if (!m_bForceSongChange) CSongMgr::m_uiCurrent = uiWrapSlot(static_cast<int>(CSongMgr::m_uiCurrent) + 1);
    m_iFailedLoads = 0;
    LoadSlot();
}

// The song of the current slot queued into the block to load, once that block is freed. The line
// not playing is stopped first: it is silent since its crossfade, or holds the song whose package
// is freed now or was freed by the load before, and a song must not lose its events while its line
// plays it.
void CQVZMusicMgr::LoadSlot() {
    m_uiSongLoading = CSongMgr::uiGetSong(CSongMgr::m_uiCurrent);
    CQVZSndMgr::StopLine(m_eSndLine[m_uiLineToPlay ^ 1u]);
    CQVZLoadMgr::Invalidate(m_iMemBlock[m_uiBlockToLoad]);
    const char* szName = szGetSongName(m_uiStyleIdx, m_uiSongLoading);
    char szPath[sizeof m_szLoadingSong];
    std::snprintf(szPath, sizeof szPath, kSongPath, szName ? szName : "");
    std::snprintf(m_szLoadingSong, sizeof m_szLoadingSong, "%s", CLanguageMgr::szProcessLanguageString(szPath));
    const int iRequest = CLoadMgr::m_iWritePos;
    m_iLoadRequest = CLoadMgr::LoadFile(m_szLoadingSong, m_iMemBlock[m_uiBlockToLoad], 1) ? iRequest : -1;
    scr_printf(MUSIC_DOTS5 MUSIC_DOTS5 MUSIC_DOTS5 MUSIC_DOTS5 MUSIC_DOTS5 ">> Loading song %s\n",
               szGetSongTitle(m_uiStyleIdx, m_uiSongLoading) ? szGetSongTitle(m_uiStyleIdx, m_uiSongLoading) : "");
    scr_printf("LoadLine %d PlayLine %d\n", static_cast<int>(m_uiBlockToLoad), static_cast<int>(m_uiLineToPlay));
    m_bLoading = true;
    m_iBarsToLoadSong = MAX_SONG_BARS;
}

// A failed load goes on with the next slot in the same block; the change then comes at the first
// bar after that load. A request the queue no longer holds (refused when queued) counts as
// failed, so that the player never waits for it for ever. After a whole play list of failures in
// a row the player stops trying until the next song's time.
// The state polled is the one of this load's own request: the oldest request of the same name
// may be the package the other block still holds (a style of one song loads one package into
// both blocks).
void CQVZMusicMgr::PollLoad() {
    int eState = LRS_EMPTY;
    if (m_iLoadRequest >= 0) {
        const TLoadRequest& roReq = CLoadMgr::m_oReq[m_iLoadRequest];
        if (strcasecmp(roReq.m_szName, m_szLoadingSong) == 0) eState = roReq.m_eState;
    }
    if (eState == LRS_LOADED) {
        m_bLoading = false;
        m_iFailedLoads = 0;
        return;
    }
    if (eState != LRS_FAILED && eState != LRS_EMPTY) return;
    if (++m_iFailedLoads >= static_cast<int>(CSongMgr::PLAYLIST_SIZE)) {
        m_bLoading = false;
        m_iFailedLoads = 0;
        m_bForceSongChange = false;
        m_iBarsToChangeSong = MAX_SONG_BARS;
        m_iBarsToLoadSong = DELAY_LOAD_BARS;
        return;
    }
    CSongMgr::m_uiCurrent = uiWrapSlot(static_cast<int>(CSongMgr::m_uiCurrent) + 1);
    LoadSlot();
    m_iBarsToChangeSong = 1;
}

void CQVZMusicMgr::PlayNextSong() {
    const float fBeatPeriod = 60.0f / m_fMusicBPMs;
    m_uiSongPlaying = m_uiSongLoading;
    m_uiBlockPlaying = m_uiBlockToLoad;
    m_uiLineToPlay ^= 1u;
    const char* szName = szGetSongName(m_uiStyleIdx, m_uiSongPlaying);
    CQVZSndMgr::PlayMusic(szName ? CSndSys::GetEventID(szName) : -1, m_eSndLine[m_uiLineToPlay]);
    scr_printf(MUSIC_DASHES5 MUSIC_DASHES5 MUSIC_DASHES5 MUSIC_DASHES5 MUSIC_DASHES5 ">> Playing song %s\n",
               szGetCurrentSongName());
    CSndMixer::Set(gsafFadeOutMixVols[m_uiLineToPlay],
                   m_bForceSongChange ? FORCED_FADE_TIME : CROSSFADE_BEATS * fBeatPeriod, 0);
    m_iBarsToChangeSong = MAX_SONG_BARS;
    m_iBarsToLoadSong = DELAY_LOAD_BARS;
    m_bForceSongChange = false;
    m_iBarCount = 0;
    m_bSongHasChanged = true;
}

// The slot's package loads at the next update and its song comes in on the second bar.
void CQVZMusicMgr::ForceSongChange() {
    m_bForceSongChange = true;
    m_iBarsToChangeSong = 2;
    m_iBarsToLoadSong = 0;
}

// The playing line goes to silence, every other line (the other music line too) to full.
void CQVZMusicMgr::AdvanceOneTrack(bool bPrevious) {
    if (m_bLoading || !bHasSongs()) return;
    CSongMgr::m_uiCurrent = uiWrapSlot(static_cast<int>(CSongMgr::m_uiCurrent) + (bPrevious ? -1 : 1));
    CSndMixer::Set(gsafFadeOutMixVols[m_uiLineToPlay ^ 1u], FORCED_FADE_TIME, 0);
    ForceSongChange();
}

// The song playing is not faded here: the change crossfades it into the style's first song.
void CQVZMusicMgr::SetStyle(int iStyle) {
    if (m_bLoading) return;
    if (!CSongMgr::CreatePlayList(static_cast<unsigned int>(iStyle))) return;
    CSongMgr::m_uiCurrent = 0;
    m_uiStyleIdx = static_cast<unsigned int>(iStyle);
    ForceSongChange();
}

// ---- Clock --------------------------------------------------------------------------------

void CQVZMusicMgr::StartMusic(const char*) {
    m_fMusicBeatTime = 0.0f;
    m_bMusicPlaying = true;
    m_bSyncBeat = true;
    m_iBarCount = 0;
}

void CQVZMusicMgr::StopMusic() {
    m_bMusicPlaying = false;
    m_iCurBeat = 0;
    m_bSyncBeat = m_bSyncBar = false;
}

bool CQVZMusicMgr::bBeatSignal() { return !m_bMusicPlaying || m_bSyncBeat; }
bool CQVZMusicMgr::bBarSignal() { return !m_bMusicPlaying || m_bSyncBar; }

#undef MUSIC_DASHES5
#undef MUSIC_DOTS5
#undef MUSIC_DOTS
