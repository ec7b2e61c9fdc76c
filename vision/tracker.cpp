// Stand-in until camera vision is built.
#include "vision/tracker.h"

#include <cstddef>

#include "foundation/cmdbinder.h"
#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "sdk/wpad/wpad_host.h"
#include "vision/tracker_script.h"

int CTracker::m_eError = 0;
int CTracker::m_eBadPerformanceBodyPart = 0;
bool CTracker::m_bPlayerHasFixedError = false;
bool CTracker::m_bReadyToFixError = false;
int CTracker::m_eState = 0;
float CTracker::m_fExercisePerformance = 0.8f;
float CTracker::m_fPlayerAreaRatio = 1.0f;
CExercise* CTracker::m_poExercise = nullptr;
CTex* CTracker::m_poCamTexture = nullptr;
CAnimatedModel* CTracker::m_poCoachModel = nullptr;
SceneGraphManager* CTracker::m_poGraph = nullptr;
float CTracker::m_fScriptTime = 0.0f;
float CTracker::m_fCameraDeltaT = 0.0f;

namespace {

constexpr unsigned int PRESS_RETRACES = 2;
const TTrackerScript* s_poScript = nullptr;
size_t s_uiNextKey = 0;
size_t s_uiNextPress = 0;
int s_iScriptState = 0;         // the state the script gives; m_eState holds 1 after a clear
float s_fClearStateLeft = 0.0f;  // seconds state 1 still holds after a clear

void Apply(const TTrackerScriptKey& k) {
    if (k.uiSet & TTrackerScriptKey::SET_PERFORMANCE) CTracker::m_fExercisePerformance = k.fPerformance;
    if (k.uiSet & TTrackerScriptKey::SET_STATE) s_iScriptState = k.iState;
    if (k.uiSet & TTrackerScriptKey::SET_AREA) CTracker::m_fPlayerAreaRatio = k.fAreaRatio;
    if (k.uiSet & TTrackerScriptKey::SET_ERROR) CTracker::m_eError = k.iError;
    if (k.uiSet & TTrackerScriptKey::SET_PART) CTracker::m_eBadPerformanceBodyPart = k.iBodyPart;
    if (k.uiSet & TTrackerScriptKey::SET_FIXED) CTracker::m_bPlayerHasFixedError = k.bFixed;
}

// Holds the remote button bound to the command for a moment, as a player would press it.
void Press(const char* szCommand) {
    const TCommandProps* po = goCmdBinder.poFind(szCommand);
    const unsigned int uiButton = po ? IPT_uiRemoteButton(po->m_iInput) : 0;
    if (uiButton)
        WPADHostPress(0, uiButton, PRESS_RETRACES);
    else
        scr_printf("Tracker script: no remote button is bound to %s\n", szCommand);
}

}  // namespace

void CTracker::HostSetScript(const TTrackerScript* poScript) { s_poScript = poScript; }

void CTracker::Init() {
    m_eError = 0;
    m_eBadPerformanceBodyPart = 0;
    m_bPlayerHasFixedError = false;
    m_bReadyToFixError = false;
    m_eState = 0;
    m_fExercisePerformance = 0.8f;
    m_fPlayerAreaRatio = 1.0f;
    m_poExercise = nullptr;
    m_fScriptTime = 0.0f;
    m_fCameraDeltaT = 0.0f;
    s_uiNextKey = 0;
    s_uiNextPress = 0;
    s_iScriptState = 0;
    s_fClearStateLeft = 0.0f;
}

void CTracker::Init(CTex* poCamTexture, CAnimatedModel* poCoachModel, SceneGraphManager* poGraph) {
    m_poCamTexture = poCamTexture;
    m_poCoachModel = poCoachModel;
    m_poGraph = poGraph;
    Init();
}

void CTracker::Finish() {
    m_poExercise = nullptr;
    m_poCamTexture = nullptr;
    m_poCoachModel = nullptr;
    m_poGraph = nullptr;
}

void CTracker::Update(bool bNewFrame, float fDeltaT) {
    m_fCameraDeltaT = bNewFrame ? 0.0f : m_fCameraDeltaT + fDeltaT;
    if (fDeltaT > 0.0f) m_fScriptTime += fDeltaT;
    if (s_poScript) {
        for (; s_uiNextKey < s_poScript->keys.size() && s_poScript->keys[s_uiNextKey].fTime <= m_fScriptTime;
             ++s_uiNextKey)
            Apply(s_poScript->keys[s_uiNextKey]);
        for (; s_uiNextPress < s_poScript->presses.size() &&
               s_poScript->presses[s_uiNextPress].fTime <= m_fScriptTime;
             ++s_uiNextPress)
            Press(s_poScript->presses[s_uiNextPress].command.c_str());
    }
    if (s_fClearStateLeft > 0.0f && fDeltaT > 0.0f) s_fClearStateLeft -= fDeltaT;
    m_eState = s_fClearStateLeft > 0.0f ? 1 : s_iScriptState;
}

void CTracker::SetNewExercise(CExercise* poExercise) { m_poExercise = poExercise; }

void CTracker::ClearError(float) {
    m_eError = 0;
    m_bPlayerHasFixedError = false;
    m_bReadyToFixError = false;
    m_eState = 1;
    s_fClearStateLeft = CLEAR_STATE_TIME;
}
