// Stand-in until the sound manager is built.
#include "sound/game/sndmgr.h"

#include "foundation/error.h"

long CQVZSndMgr::m_alLineEvents[CQVZSndMgr::NUM_LINES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
float CQVZSndMgr::m_fBPMs = 128.0f;
MTH_CPoint3 CQVZSndMgr::m_oVoicePos(0.0f, 0.0f, 0.0f);
MTH_CPoint3 CQVZSndMgr::m_oFoleyPos(0.0f, 0.0f, 0.0f);
float CQVZSndMgr::m_fVoiceTime = 0.0f;

namespace {
bool bValidLine(int eLine) { return eLine >= 0 && eLine < CQVZSndMgr::NUM_LINES; }
}  // namespace

void CQVZSndMgr::Init() {
    for (long& lEvent : m_alLineEvents) lEvent = -1;
    m_oFoleyPos = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_fVoiceTime = 0.0f;
    m_fBPMs = 128.0f;
}

void CQVZSndMgr::Finish() { Init(); }

void CQVZSndMgr::Update(float fDeltaT) {
    if (!bIsVoicePlaying() || !(fDeltaT > 0.0f)) return;
    m_fVoiceTime += fDeltaT;
    if (m_fVoiceTime >= VOICE_LENGTH) StopVoice();
}

void CQVZSndMgr::PlayVoice(long lEvent) {
    if (bIsVoicePlaying()) warning_expanded(ERR_FILE, __LINE__, "A coach voice is still playing");
    m_alLineEvents[VOICE_LINE] = lEvent;
    m_fVoiceTime = 0.0f;
}

void CQVZSndMgr::StopVoice() {
    m_alLineEvents[VOICE_LINE] = -1;
    m_fVoiceTime = 0.0f;
}

bool CQVZSndMgr::bIsVoicePlaying() { return m_alLineEvents[VOICE_LINE] != -1; }

void CQVZSndMgr::PlayMusic(long lEvent, int eLine) {
    PlayEvent(lEvent, eLine);
    m_fBPMs = 128.0f;
}

void CQVZSndMgr::PlayEvent(long lEvent, int eLine) {
    if (bValidLine(eLine)) m_alLineEvents[eLine] = lEvent;
}

void CQVZSndMgr::StopFoley() { m_alLineEvents[FOLEY_LINE] = -1; }

void CQVZSndMgr::PlayFoley(long lEvent, const MTH_CPoint3& roPosition) {
    StopFoley();
    m_alLineEvents[FOLEY_LINE] = lEvent;
    m_oFoleyPos = roPosition;
}
