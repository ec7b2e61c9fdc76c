// Stand-in until the workout music is built.
#include "sound/game/musicmgr.h"

#include <cmath>

#include "foundation/error.h"
#include "foundation/random.h"

// The first song of style 0, the first six of style 1 and the first three of style 2 are the
// songs the demo disc carries.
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

unsigned int CSongMgr::m_uiStyle = 0;
unsigned int CSongMgr::m_uiMaxSongs = 0;
unsigned int CSongMgr::m_uiPlayList[CSongMgr::PLAYLIST_SIZE] = {};
unsigned int CSongMgr::m_uiCurrent = 0;
unsigned int CSongMgr::m_uiHistory[CSongMgr::MAX_HISTORY] = {NO_SONG, NO_SONG, NO_SONG, NO_SONG};
unsigned int CSongMgr::m_uiNumHistorySongs = 0;

float CQVZMusicMgr::m_fMusicBPMs = 128.0f;
bool CQVZMusicMgr::m_bMusicPlaying = false;
int CQVZMusicMgr::m_iBarCount = 0;
int CQVZMusicMgr::m_iCurBeat = 0;
float CQVZMusicMgr::m_fBeatTime = 0.0f;
bool CQVZMusicMgr::m_bBeat = false;
bool CQVZMusicMgr::m_bBar = false;
int CQVZMusicMgr::m_iBarsToSynchro = 0;
bool CQVZMusicMgr::m_bSongHasChanged = false;
int CQVZMusicMgr::m_iCurrentSong = 0;
int CQVZMusicMgr::m_iStyle = 0;

namespace {
const char* const kSongs[CQVZMusicMgr::NUM_SONGS] = {"Morning Run", "Steady Pulse", "Open Road", "Slow Tide"};

int iBarsToSynchro() {
    if (!CQVZMusicMgr::m_bMusicPlaying) return 0;
    const int iInPhrase = CQVZMusicMgr::m_iBarCount % CQVZMusicMgr::SYNCHRO_BARS;
    return iInPhrase == 0 ? 0 : CQVZMusicMgr::SYNCHRO_BARS - iInPhrase;
}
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

}  // namespace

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


void CQVZMusicMgr::Init(int, int, int iPlaySongs) {
    m_fMusicBPMs = 128.0f;
    m_bSongHasChanged = false;
    m_iCurrentSong = 0;
    m_iStyle = 0;
    StopMusic();
    if (iPlaySongs) StartMusic(kSongs[0]);
}

const char* CQVZMusicMgr::szGetCurrentSongName() { return kSongs[m_iCurrentSong]; }

void CQVZMusicMgr::AdvanceOneTrack(bool bPrevious) {
    m_iCurrentSong = (m_iCurrentSong + (bPrevious ? NUM_SONGS - 1 : 1)) % NUM_SONGS;
    m_bSongHasChanged = true;
    StartMusic(kSongs[m_iCurrentSong]);
}

void CQVZMusicMgr::SetStyle(int iStyle) {
    m_iStyle = iStyle;
    AdvanceOneTrack(false);
}

void CQVZMusicMgr::Update(float fDeltaT) {
    m_bSongHasChanged = false;
    // A frame time that is not a finite positive number moves nothing.
    if (!m_bMusicPlaying || !(fDeltaT > 0.0f) || !std::isfinite(fDeltaT)) return;
    m_bBeat = m_bBar = false;
    const float fBeatLength = 60.0f / m_fMusicBPMs;
    m_fBeatTime += fDeltaT;
    while (m_fBeatTime >= fBeatLength) {
        m_fBeatTime -= fBeatLength;
        m_bBeat = true;
        m_iCurBeat = (m_iCurBeat + 1) % BEATS_PER_BAR;
        if (m_iCurBeat == 0) {
            m_bBar = true;
            ++m_iBarCount;
        }
    }
    m_iBarsToSynchro = iBarsToSynchro();
}

void CQVZMusicMgr::StartMusic(const char*) {
    m_bMusicPlaying = true;
    m_bBeat = true;
    m_bBar = false;
    m_fBeatTime = 0.0f;
    m_iBarCount = 0;
    m_iCurBeat = 0;
    m_iBarsToSynchro = 0;
}

void CQVZMusicMgr::StopMusic() {
    m_bMusicPlaying = false;
    m_bBeat = m_bBar = false;
    m_fBeatTime = 0.0f;
    m_iBarCount = 0;
    m_iCurBeat = 0;
    m_iBarsToSynchro = 0;
}

bool CQVZMusicMgr::bBeatSignal() { return !m_bMusicPlaying || m_bBeat; }
bool CQVZMusicMgr::bBarSignal() { return !m_bMusicPlaying || m_bBar; }
