// The tracker's lifecycle and the script that replaces its results in repeatable runs.
#include "vision/tracker.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "foundation/cmdbinder.h"
#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "render/camera/debugcam.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/wpad/wpad_host.h"
#include "vision/tracker_script.h"

// Holds the results the game reads and decides who writes them: the scoring, or a script that
// replaces it for repeatable runs. The scoring's entry points here run through Scored, which in a
// scripted run lends the shared static results to the scoring and then puts the script's back.
// Update then moves the script clock on, applies the keys and presses that are due and publishes
// the script's results. Init must come before a script is played, since it rewinds the clock and
// both script positions.
int CTracker::m_eError = 0;
int CTracker::m_eBadPerformanceBodyPart = 0;
bool CTracker::m_bPlayerHasFixedError = false;
bool CTracker::m_bReadyToFixError = false;
int CTracker::m_eState = 0;
float CTracker::m_fExercisePerformance = 0.0f;
float CTracker::m_fPlayerAreaRatio = 0.0f;
CExercise* CTracker::m_poExercise = nullptr;
CTex* CTracker::m_poCamTexture = nullptr;
CAnimatedModel* CTracker::m_poCoachModel = nullptr;
SceneGraphManager* CTracker::m_poGraph = nullptr;
float CTracker::m_fScriptTime = 0.0f;
float CTracker::m_fCameraDeltaT = 0.0f;
CTex* CTracker::m_apoOperation1[2] = {nullptr, nullptr};
CTex* CTracker::m_apoOperation2[2] = {nullptr, nullptr};
CTex* CTracker::m_apoOperation[2] = {nullptr, nullptr};
CTex* CTracker::m_apoPrevOperation[2] = {nullptr, nullptr};
CTex* CTracker::m_apoDeltaRender[2] = {nullptr, nullptr};
CTex* CTracker::m_poCoachCamTexture = nullptr;

namespace {

constexpr unsigned int PRESS_RETRACES = 2;
const TTrackerScript* s_poScript = nullptr;
// Index of the first key not yet applied; it only moves forward until Init rewinds it, so each key
// takes effect once per run.
size_t s_uiNextKey = 0;
size_t s_uiNextPress = 0;
float s_fClearStateLeft = 0.0f;  // seconds state 1 still holds after a clear in a scripted run

// The results the game reads, as the scoring leaves them and as the script gives them.
struct TResults {
    int eError = 0;
    int ePart = 0;
    bool bFixed = false;
    bool bReady = false;
    int eState = 0;
    float fPerformance = 0.0f;
    float fAreaRatio = 0.0f;

    // The values are matched by position, so this list must keep the order of the fields above; a
    // field added there also belongs here and in Give.
    static TResults Take() {
        return {CTracker::m_eError, CTracker::m_eBadPerformanceBodyPart, CTracker::m_bPlayerHasFixedError,
                CTracker::m_bReadyToFixError, CTracker::m_eState, CTracker::m_fExercisePerformance,
                CTracker::m_fPlayerAreaRatio};
    }
    void Give() const {
        CTracker::m_eError = eError;
        CTracker::m_eBadPerformanceBodyPart = ePart;
        CTracker::m_bPlayerHasFixedError = bFixed;
        CTracker::m_bReadyToFixError = bReady;
        CTracker::m_eState = eState;
        CTracker::m_fExercisePerformance = fPerformance;
        CTracker::m_fPlayerAreaRatio = fAreaRatio;
    }
};
TResults s_oScored;    // the scoring's own results while a script replaces them
TResults s_oScripted;  // the script's results; eState is the script's state
// Kept apart from the published state so that the hold after a clear can show 1 without losing the
// script's own state.
int s_iScriptState = 0;

TResults ScriptStart() {
    TResults o;
    o.fPerformance = 0.8f;
    o.fAreaRatio = 1.0f;
    return o;
}

// Only the fields flagged in uiSet change; the others keep what earlier keys or a clear left. The
// state goes to s_iScriptState instead of ro, because Update works out the published state
// afterwards.
void Apply(const TTrackerScriptKey& k, TResults& ro) {
    if (k.uiSet & TTrackerScriptKey::SET_PERFORMANCE) ro.fPerformance = k.fPerformance;
    if (k.uiSet & TTrackerScriptKey::SET_STATE) s_iScriptState = k.iState;
    if (k.uiSet & TTrackerScriptKey::SET_AREA) ro.fAreaRatio = k.fAreaRatio;
    if (k.uiSet & TTrackerScriptKey::SET_ERROR) ro.eError = k.iError;
    if (k.uiSet & TTrackerScriptKey::SET_PART) ro.ePart = k.iBodyPart;
    if (k.uiSet & TTrackerScriptKey::SET_FIXED) ro.bFixed = k.bFixed;
}

// Holds the remote button bound to the command for a moment, as a player would press it.
void Press(const char* szCommand) {
    const TCommandProps* po = goCmdBinder.poFind(szCommand);
    // 0 stands for both an unknown command and one whose input is no remote button; either way the
    // press is reported and dropped.
    const unsigned int uiButton = po ? IPT_uiRemoteButton(po->m_iInput) : 0;
    if (uiButton)
        WPADHostPress(0, uiButton, PRESS_RETRACES);
    else
        scr_printf("Tracker script: no remote button is bound to %s\n", szCommand);
}

// Runs a step of the scoring on its own results while a script replaces them for the game.
// Without a script the scoring's faults are the game's: each change of fault is traced.
template <typename F>
void Scored(F&& fStep) {
    if (!s_poScript) {
        const int eError = CTracker::m_eError;
        fStep();
        // Only the fault number is compared: going from 3 to 4 prints one new fault line and no
        // cleared line, and a new body part under the same fault prints nothing.
        if (CTracker::m_eError == eError) return;
        if (CTracker::m_eError)
            scr_printf("Tracker: fault %d part %d at %.2f s\n", CTracker::m_eError, CTracker::m_eBadPerformanceBodyPart,
                       CTracker::m_fExerciseTime);
        else
            scr_printf("Tracker: fault cleared at %.2f s\n", CTracker::m_fExerciseTime);
        return;
    }
    // The swap lets the scoring continue from its own last results, so scripted values never feed
    // back into it. Only the fields of TResults are swapped; other statics, such as the exercise
    // energy, stay the scoring's in a scripted run too.
    s_oScripted = TResults::Take();
    s_oScored.Give();
    fStep();
    s_oScored = TResults::Take();
    s_oScripted.Give();
}

// The coach picture's texture goes with the phase's block: the unit forgets it.
void ForgetCoachPicture() {
    GEOM_MatTexUnitManual& ro = CTracker::m_oCoachCamUnit;
    ro.m_poTexture = nullptr;
    ro.m_pucImage = nullptr;
    ro.m_bValid = ro.m_bLocked = false;
    CTracker::m_poCoachCamTexture = nullptr;
    CTracker::m_bCoachPictureBaked = false;
}

CTex* poImage(const char* szFormat, int i) {
    char sz[32];
    std::snprintf(sz, sizeof sz, szFormat, i);
    return CTexMgr::poCreate(sz, CTracker::OPERATION_WIDTH, CTracker::OPERATION_HEIGHT, TEX_PF_RGBA32, 1);
}

}  // namespace

// Only the pointer is kept, so the script must outlive its use here. The clock and positions are
// not touched until Init.
void CTracker::HostSetScript(const TTrackerScript* poScript) { s_poScript = poScript; }

void CTracker::Init() {
    Scored([] {
        std::memset(m_apucDelta, 0, sizeof m_apucDelta);
        m_fExercisePerformance = 0.0f;
        m_fExerciseEnergy = 0.0f;
        m_fEnergySpeed = 0.0f;
        m_fCameraFPS = 0.0f;
        m_fCameraDeltaT = 0.0f;
        m_fExerciseTime = 0.0f;
        m_fImmuneTime = 0.0f;
        m_fInvalidMovingGroupTimer = 0.0f;
        m_iFailingZone = -1;
        m_fBPM = BPM;
        m_oCameraFPSAverager.Init(0.0f, 0.1f);
        m_oHitsAverager.Init(0.0f, 0.1f);
        m_oEnergySpeedAverager.Init(0.0f, 0.1f);
        for (MTH_CAverager& ro : m_aoMovingGroupSpeedAverager) ro.Init(0.0f, 0.1f);
        m_poExercise = nullptr;
        m_oExercise = TTrackerExercise();
    });
    m_fScriptTime = 0.0f;
    s_uiNextKey = 0;
    s_uiNextPress = 0;
    s_fClearStateLeft = 0.0f;
    s_iScriptState = 0;
    if (s_poScript) {
        // A scripted run starts from performance 0.8, area ratio 1 and everything else 0, whatever
        // the reset above left for the scoring.
        s_oScripted = ScriptStart();
        s_oScripted.Give();
    }
}

void CTracker::Init(CTex* poCamTexture, CAnimatedModel* poCoachModel, SceneGraphManager* poGraph) {
    m_poCamTexture = poCamTexture;
    m_poCoachModel = poCoachModel;
    m_poGraph = poGraph;
    for (int i = 0; i < 2; ++i) {
        // Index 0 gives "Operation 0" and "Operation prev 0", index 1 the same names ending in 1.
        // The current and previous pointers start on separate images, so a comparison never reads
        // one picture twice.
        m_apoOperation1[i] = poImage("Operation %d", i);
        m_apoOperation2[i] = poImage("Operation prev %d", i);
        m_apoOperation[i] = m_apoOperation1[i];
        m_apoPrevOperation[i] = m_apoOperation2[i];
    }
    // Pointers from an earlier set-up are dropped before bInit; if that fails, m_poCoachCamTexture
    // stays null.
    ForgetCoachPicture();
    if (m_oCoachCamUnit.bInit(COACH_TEXTURE, OPERATION_WIDTH, OPERATION_HEIGHT, TEX_PF_RGBA32, 1))
        m_poCoachCamTexture = m_oCoachCamUnit.m_poTexture;
    MTH_CPoint3 oEye(10.0f, -400.0f, 100.0f), oTarget(0.0f, 0.0f, 0.0f);
    roCoachCamera().Init(oEye, oTarget, COACH_CAMERA_FOV, 4.0f / 3.0f);
    Init();
}

// Only pointers are dropped; no texture is released here. The results and the script's position
// stay as they are until the next Init.
void CTracker::Finish() {
    m_poExercise = nullptr;
    m_poCamTexture = nullptr;
    m_poCoachModel = nullptr;
    m_poGraph = nullptr;
    for (int i = 0; i < 2; ++i)
        m_apoOperation1[i] = m_apoOperation2[i] = m_apoOperation[i] = m_apoPrevOperation[i] = m_apoDeltaRender[i] =
            nullptr;
    ForgetCoachPicture();
}

void CTracker::Update(bool bNewFrame, float fDeltaT) {
    Scored([&] { UpdateScoring(bNewFrame, fDeltaT); });
    // A zero or negative step leaves the clock standing, yet keys already due, such as one at time
    // 0, are still applied below.
    if (fDeltaT > 0.0f) m_fScriptTime += fDeltaT;
    if (!s_poScript) return;
    // Scored has just put the script's results back, so this picks up last frame's values and the
    // keys build on them.
    TResults o = TResults::Take();
    // Keys must be sorted by time, as the loop stops at the first one not yet due: with times 1,
    // 3, 2 the last waits until 3. When several fall due in one frame they apply in order, and the
    // later one wins on a shared field.
    for (; s_uiNextKey < s_poScript->keys.size() && s_poScript->keys[s_uiNextKey].fTime <= m_fScriptTime; ++s_uiNextKey)
        Apply(s_poScript->keys[s_uiNextKey], o);
    for (; s_uiNextPress < s_poScript->presses.size() && s_poScript->presses[s_uiNextPress].fTime <= m_fScriptTime;
         ++s_uiNextPress)
        Press(s_poScript->presses[s_uiNextPress].command.c_str());
    if (s_fClearStateLeft > 0.0f && fDeltaT > 0.0f) s_fClearStateLeft -= fDeltaT;
    // With steps of 0.25 s the 1 s hold shows state 1 for three updates after a clear, and the
    // fourth brings it to 0 and the script's state back. A state key due meanwhile is remembered
    // and appears then.
    o.eState = s_fClearStateLeft > 0.0f ? 1 : s_iScriptState;
    o.Give();
}

void CTracker::ClearError(float fImmunity) {
    Scored([&] { ClearScoring(fImmunity); });
    if (!s_poScript) return;
    // The scoring has cleared its own results above; these lines clear the script's copy. The
    // fault stays 0 until a later key sets one, while the body part, performance and area ratio
    // are kept.
    m_eError = 0;
    m_bPlayerHasFixedError = false;
    m_bReadyToFixError = false;
    m_eState = 1;
    s_fClearStateLeft = CLEAR_STATE_TIME;
}

void CTracker::SetNewExercise(CExercise* poExercise) {
    // Whatever starting the exercise does to the results stays with the scoring while a script
    // plays, and the script clock runs on.
    Scored([&] { StartExercise(poExercise); });
}
