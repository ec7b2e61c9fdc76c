// Stand-in until the workout music is built.
#include "sound/game/musicmgr.h"

float CQVZMusicMgr::m_fMusicBPMs = 128.0f;
bool CQVZMusicMgr::m_bMusicPlaying = false;
int CQVZMusicMgr::m_iBarCount = 0;
int CQVZMusicMgr::m_iCurBeat = 0;
float CQVZMusicMgr::m_fBeatTime = 0.0f;
bool CQVZMusicMgr::m_bBeat = false;
bool CQVZMusicMgr::m_bBar = false;

void CQVZMusicMgr::Init(int, int, int) {
    m_fMusicBPMs = 128.0f;
    StopMusic();
}

void CQVZMusicMgr::Update(float fDeltaT) {
    if (!m_bMusicPlaying) return;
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
}

void CQVZMusicMgr::StartMusic(const char*) {
    m_bMusicPlaying = true;
    m_bBeat = true;
    m_bBar = false;
    m_fBeatTime = 0.0f;
    m_iBarCount = 0;
    m_iCurBeat = 0;
}

void CQVZMusicMgr::StopMusic() {
    m_bMusicPlaying = false;
    m_bBeat = m_bBar = false;
    m_fBeatTime = 0.0f;
    m_iBarCount = 0;
    m_iCurBeat = 0;
}

bool CQVZMusicMgr::bBeatSignal() { return !m_bMusicPlaying || m_bBeat; }
bool CQVZMusicMgr::bBarSignal() { return !m_bMusicPlaying || m_bBar; }
