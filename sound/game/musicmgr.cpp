// Stand-in until the workout music is built.
#include "sound/game/musicmgr.h"

#include <cmath>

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
}  // namespace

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
