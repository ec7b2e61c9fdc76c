/*
 * Keeps one sound request per output line and lowers some lines while a voice speaks. Starting a
 * sound on a line first stops the request held there. A voice ends its duck in one of two ways: a
 * marker in the sound raises a flag that the next Update turns into a mixer reset, or Update finds
 * that the request is no longer playing. Init must therefore run before voices are played, and
 * Update regularly afterwards.
 */
#include "sound/game/sndmgr.h"

#include <cstring>

#include "foundation/error.h"
#include "sound/engine/data/sndwavemarker.h"
#include "sound/engine/runtime/sndasso.h"
#include "sound/engine/runtime/sndnotify.h"
#include "sound/game/sndmixer.h"
#include "sound/game/sndsys.h"

const float CQVZSndMgr::gsafDuckingVols[CQVZSndMgr::NUM_LINES] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 0.8f, 0.8f};
long CQVZSndMgr::m_S32LineEventRequest[CQVZSndMgr::NUM_LINES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
long CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::NUM_LINES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
bool CQVZSndMgr::m_bVoicePlaying = false;
long CQVZSndMgr::m_iVoicePos = -1;
MTH_CPoint3 CQVZSndMgr::m_oVoicePos(0.0f, 0.0f, 0.0f);
MTH_CPoint3 CQVZSndMgr::m_oFoleyPos(0.0f, 0.0f, 0.0f);
bool CQVZSndMgr::m_bPhraseEnded = false;

namespace {
constexpr const char* kEndOfPhrase = "SYMEOP";
constexpr long kVoiceTag = static_cast<long>(0x80000000u);
constexpr int kVoiceKind = 1;
constexpr long kListener = -1;

bool bValidLine(int eLine) { return eLine >= 0 && eLine < CQVZSndMgr::NUM_LINES; }
}  // namespace

void CQVZSndMgr::Init() {
    // The callback needs the voice line's handle, so the sound system has to be initialized first.
    // Without the callback, a duck lasts until Update sees the request finish.
    if (CSndSys::m_bInitialized) SND_fn_vRegisterWaveMarkerCallback(CSndSys::m_hOutputLine[VOICE_LINE], VoiceWaveMarkerCB);
    // Requests are forgotten here, not stopped; Finish is what stops them.
    for (int i = 0; i < NUM_LINES; ++i) m_S32LineEventRequest[i] = m_S32LineEvent[i] = -1;
    m_bVoicePlaying = false;
    m_bPhraseEnded = false;
    m_iVoicePos = -1;
    m_oVoicePos = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_oFoleyPos = MTH_CPoint3(0.0f, 0.0f, 0.0f);
}

// Callers must pass a valid line, since the index is not checked here. A line holding -1 is left
// alone, so repeated stops are harmless.
void CQVZSndMgr::StopRequest(int eLine) {
    if (m_S32LineEventRequest[eLine] == -1) return;
    CSndSys::StopEvent(m_S32LineEventRequest[eLine]);
    // Runs the sound system once, so that the stop has been handed on before a caller unloads the
    // event.
    CSndSys::Update(0.0f);
    m_S32LineEventRequest[eLine] = -1;
}

void CQVZSndMgr::Finish() {
    for (int i = 0; i < NUM_LINES; ++i) StopRequest(i);
    // Nothing speaks any more: a wait on the voice must not last past the phase.
    m_bVoicePlaying = false;
    m_bPhraseEnded = false;
}

void CQVZSndMgr::CreateVoice() { m_iVoicePos = CSndSys::AddWorldObject(m_oVoicePos, kVoiceTag, kVoiceKind); }

// Replaces any voice still held on the line. The warning does not end the call: the duck is set
// and the old voice is cut all the same.
void CQVZSndMgr::PlayVoice(long lEvent) {
    if (m_bVoicePlaying)
        warning_expanded("CQVZSndMgr", 171,
                         "\nTrying to play a new voice while playing the previous one\nPrevious sound resource with no ending "
                         "marker??\nDucking will not be performed\n");
    CSndMixer::Set(gsafDuckingVols, DUCK_TIME, 1);
    // Tests the request and not m_bVoicePlaying, because a voice whose end marker has passed still
    // holds its request and its event.
    if (m_S32LineEventRequest[VOICE_LINE] != -1) {
        StopRequest(VOICE_LINE);
        CSndSys::UnloadEvent(m_S32LineEvent[VOICE_LINE]);
    }
    m_bPhraseEnded = false;  // the duck just set belongs to this voice
    m_S32LineEvent[VOICE_LINE] = lEvent;
    // Until CreateVoice has run, m_iVoicePos is -1, the same value that PlayEvent passes as
    // kListener.
    m_S32LineEventRequest[VOICE_LINE] = CSndSys::PlayEvent(lEvent, VOICE_LINE, m_iVoicePos);
    CSndSys::Update(0.0f);
    m_bVoicePlaying = m_S32LineEventRequest[VOICE_LINE] != CSndSys::SND_FAILURE;
    if (!m_bVoicePlaying) CSndMixer::Reset(DUCK_TIME, 1);  // nothing speaks: no duck
}

void CQVZSndMgr::StopVoice() {
    if (m_S32LineEventRequest[VOICE_LINE] != -1) {
        StopRequest(VOICE_LINE);
        CSndSys::UnloadEvent(m_S32LineEvent[VOICE_LINE]);
    }
    CSndMixer::Reset(DUCK_TIME, 1);
    m_bVoicePlaying = false;
    m_bPhraseEnded = false;
}

bool CQVZSndMgr::bIsVoicePlaying() { return m_bVoicePlaying; }

// Sets no duck, and stops the line's previous event without unloading it. An invalid line changes
// nothing.
void CQVZSndMgr::PlayEvent(long lEvent, int eLine) {
    if (!bValidLine(eLine)) return;
    StopRequest(eLine);
    m_S32LineEvent[eLine] = lEvent;
    m_S32LineEventRequest[eLine] = CSndSys::PlayEvent(lEvent, eLine, kListener);
    CSndSys::Update(0.0f);  // the request starts this frame
}

void CQVZSndMgr::PlayMusic(long lEvent, int eLine) { PlayEvent(lEvent, eLine); }

void CQVZSndMgr::PlayFoley(long lEvent, const MTH_CPoint3& roPosition) {
    StopRequest(FOLEY_LINE);
    m_S32LineEvent[FOLEY_LINE] = lEvent;
    m_oFoleyPos = roPosition;
    m_S32LineEventRequest[FOLEY_LINE] = CSndSys::PlayEvent(lEvent, roPosition, FOLEY_LINE);
}

void CQVZSndMgr::StopFoley() { StopRequest(FOLEY_LINE); }

void CQVZSndMgr::StopLine(int eLine) {
    if (bValidLine(eLine)) StopRequest(eLine);
}

void CQVZSndMgr::Update(float) {
    if (m_iVoicePos != -1) CSndSys::UpdateWorldObject(m_iVoicePos, m_oVoicePos);
    // The marker callback only raises this flag; the mixer is reset here. The request is left
    // running, so any sound after the marker can play out.
    if (m_bPhraseEnded) {
        m_bPhraseEnded = false;
        CSndMixer::Reset(DUCK_TIME, 1);
    }
    const long lRequest = m_S32LineEventRequest[VOICE_LINE];
    // Covers voices without an end marker. After a marker m_bVoicePlaying is already false, so
    // this branch is skipped.
    if (m_bVoicePlaying && !SND_fn_bIsSoundRequestPlaying(static_cast<int32_t>(lRequest))) {
        StopRequest(VOICE_LINE);
        CSndSys::UnloadEvent(m_S32LineEvent[VOICE_LINE]);
        CSndMixer::Reset(DUCK_TIME, 1);
        m_bVoicePlaying = false;
    }
}

void CQVZSndMgr::VoiceWaveMarkerCB(unsigned long ulCount, const _SND_tdstWaveMarkerOccurence* pstFirst) {
    for (unsigned long i = 0; pstFirst && i < ulCount; ++i) {
        if (!pstFirst[i].szName || std::strcmp(pstFirst[i].szName, kEndOfPhrase) != 0) continue;
        // If one batch holds two end markers, the first clears m_bVoicePlaying and the second is
        // ignored here.
        if (!m_bVoicePlaying) continue;  // a phrase already ended or stopped
        m_bVoicePlaying = false;
        m_bPhraseEnded = true;
    }
}
