/*
 * Runs the coach's presentation and the body scan as numbered steps that page ticks advance. A
 * step queues script statements and the steps that must follow them look at the script's last
 * result on later ticks, so speech, camera and screen stay in order without blocking the menu. The
 * presentation leaves the screen presented and zoomed with capture on, even when the page is left
 * early, because the scan page builds on that state. The scan then advances the body scan and the
 * virtual screen side by side, waits for both, and replaces its own page with the next one.
 */
#include "menus/actions/bodyscanactions.h"

#include "foundation/error.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "render/scene/scenenode.h"
#include "vision/camera.h"
#include "vision/morphscan.h"
#include "vision/mvscreen.h"
#include "vision/shapeselectormat.h"
#include "vision/visionhooks.h"
#include "workout/game.h"
#include "workout/profile.h"
#include "workout/script.h"

namespace SorvoCorvane {

SORVO_DEFINE_TYPE(ActionMenuGenericPresentation, sorvo::Action);
SORVO_DEFINE_TYPE(ActionVScreenPresentation, ActionMenuGenericPresentation);
SORVO_DEFINE_TYPE(ActionMorphScanPresentation, sorvo::Action);
SORVO_DEFINE_TYPE(ActionMorphScan, ActionMenuGenericPresentation);
SORVO_DEFINE_TYPE(ActionMorphScanSetBackButton, sorvo::Action);

namespace {

using H = KelvrinActionHelper;

// Subtitles: no title, the adjust title, the body-scan title; never a footer here.
constexpr int TITLE_NONE = 0;
constexpr int TITLE_ADJUST = 1;
constexpr int TITLE_BODYSCAN = 2;
constexpr int FOOTER_NONE = 0;

constexpr int CAMERA_B = 1;

// Appends the statements in order.
template <size_t N>
void Script(const char* const (&aszLines)[N]) {
    // The statement is passed as an argument to "%s", so a percent sign inside it is not read as a
    // format.
    for (const char* szLine : aszLines) CScript::bScriptCmd(false, ERR_FILE, __LINE__, "%s", szLine);
}

void CameraToB() {
    if (ActionCamera::ms_pfnRequestCamera) ActionCamera::ms_pfnRequestCamera(CAMERA_B, true, false);
}

void SetCoachInCentre(bool bCentre) {
    if (CVisionHooks::ms_pfnSetCoachInCenter) CVisionHooks::ms_pfnSetCoachInCenter(bCentre);
}

// Null without the hook. Steps 3 and 4 of the scan read null as a finished scan, so the sequence
// can still reach the next page.
CMorphScan* poBodyScan() { return CVisionHooks::ms_pfnBodyScan ? CVisionHooks::ms_pfnBodyScan() : nullptr; }

void ShowPlayerPicture(bool bShow) {
    SceneNode* poNode = CMVirtualScreen::m_poPlayerCamSceneNode;
    if (!poNode) return;
    if (bShow) poNode->Show();
    else poNode->Hide();
}

}  // namespace

void (*ActionMenuGenericPresentation::ms_pfnLaunchSpecialAnim)(const char*) = nullptr;
bool (*ActionMenuGenericPresentation::ms_pfnIsCoachReady)() = nullptr;

// Reads the stored result of the last update and does not look into the queue itself.
bool ActionMenuGenericPresentation::bScriptIdle() { return !CScript::m_bLastUpdateReturnValue; }

void ActionMenuGenericPresentation::SetSubtitles(int iTitle, int iFooter) {
    if (CVisionHooks::ms_pfnSetSubtitle) CVisionHooks::ms_pfnSetSubtitle(iTitle, iFooter);
}

bool ActionVScreenPresentation::OnEnter() {
    CMVirtualScreen::Reset();
    C2DCamMgr::ReInit();
    // The screen's presentation toggles the capture on: off first, as the scan page left by its
    // back button mid-scan leaves it on.
    if (C2DCamMgr::m_bCapturing) C2DCamMgr::Pause();
    // OnExit leaves LAST_STEP here, so without this reset a second visit to the page would present
    // nothing.
    m_iStep = 0;
    SetSubtitles(TITLE_NONE, FOOTER_NONE);
    return false;
}

bool ActionVScreenPresentation::OnTick(unsigned int) {
    // Step 0 starts at once; each later step waits for the statements queued before it. While the
    // first speech plays, m_iStep stays 1 and the tick changes nothing.
    if (m_iStep >= LAST_STEP || (m_iStep > 0 && !bScriptIdle())) return true;
    switch (m_iStep) {
        case 0:
            Script({"set coach_smile_weight=0.4 coach_weight_change_time=100.0"});
            // The camera request goes out in this tick, while the statements above and below it
            // are only queued.
            CameraToB();
            Script({"wait 1.3", "start speech 'S_ProfScreen_01'", "wait speech", "wait 0.8",
                    "set coach_head_look_at_camera=0", "wait 0.5"});
            break;
        case 1:
            Script({"set coach_head_look_at_camera=0"});
            CMVirtualScreen::StartPresentation();
            // This wait delays the speech queued after it; the special motion below is launched
            // directly and does not wait for it.
            Script({"wait 2.7"});
            if (ms_pfnLaunchSpecialAnim) ms_pfnLaunchSpecialAnim(PRESENTING_ANIM);
            Script({"start speech 'S_ProfScreen_02'", "wait speech", "set coach_head_look_at_camera=1", "wait 1.5",
                    "start speech 'S_ProfScreen_03'", "wait speech", "wait 1.5", "start speech 'S_ProfScreen_04'",
                    "wait speech", "wait 1.5"});
            break;
        case 2:
            CMVirtualScreen::Zoom();
            break;
        case 3:
            Script({"start speech 'S_ProfScreen_05'", "wait speech", "wait 3.0"});
            break;
        default:
            break;
    }
    // From here on m_iStep is the number of the next step to run, which is how OnExit knows what
    // has been done.
    ++m_iStep;
    return true;
}

bool ActionVScreenPresentation::OnExit() {
    // Left early, the screen's part of the presentation is done at once: presented (which turns
    // the camera's capture on, for the scan to come) and zoomed (which sets the coach aside, for
    // the position page's skip button).
    if (m_iStep < PRESENTED) CMVirtualScreen::StartPresentation();
    // Left with m_iStep at 2, the presentation has run and only the zoom is made up; left at 0 or
    // 1, both are, in the order the ticks would have used.
    if (m_iStep < ZOOM_DONE) CMVirtualScreen::Zoom();
    m_iStep = LAST_STEP;
    return false;
}

bool ActionMorphScanPresentation::OnEnter() {
    // Hidden until the first Execute has asked whether the coach is ready.
    H::SetElementVisible(H::GetParamElement(*this, "Skip_button"), false);
    ActionMenuGenericPresentation::SetSubtitles(TITLE_NONE, FOOTER_NONE);
    return false;
}

bool ActionMorphScanPresentation::Execute(sorvo::ActionIOState*, bool&) {
    const bool bReady = ActionMenuGenericPresentation::ms_pfnIsCoachReady && ActionMenuGenericPresentation::ms_pfnIsCoachReady();
    if (bReady) ActionMenuGenericPresentation::SetSubtitles(TITLE_ADJUST, FOOTER_NONE);
    H::SetElementVisible(H::GetParamElement(*this, "Skip_button"), bReady);
    return false;
}

const char* ActionMorphScan::szNextPage() {
    // Needs a current profile, as its challenge count decides the page: 0 gives FIRST_PAGE, 1 or
    // more gives CHALLENGE_PAGE.
    const CProfile* poProfile = H::GetCurrentProfile();
    return poProfile->m_iTotalPhysChal > 0 ? CHALLENGE_PAGE : FIRST_PAGE;
}

bool ActionMorphScan::OnEnter() {
    // A returning challenger gets here the reset, zoom and camera that the presentation page gives
    // otherwise. The profile's count is read only when a challenge is running.
    if (CGame::bIsPhysicalChallenge(-1) && H::GetCurrentProfile()->m_iTotalPhysChal > 0) {
        CMVirtualScreen::Reset();
        ShowPlayerPicture(true);
        CMVirtualScreen::Zoom();
        CameraToB();
        C2DCamMgr::Pause();
    }
    m_iStep = 0;
    SetSubtitles(TITLE_BODYSCAN, FOOTER_NONE);
    return false;
}

bool ActionMorphScan::OnTick(unsigned int uiElapsed) {
    // Milliseconds to seconds: 16 becomes 0.016.
    const float dt = static_cast<float>(uiElapsed) / 1000.0f;
    SorvoManager* poHost = SorvoManager::GetSingleton();
    // Set ahead of the switch so that the request is repeated on every tick, also after the last
    // step.
    if (poHost) poHost->m_iScanDisplay = 1;
    CMorphScan* poScan = poBodyScan();
    // Each case names its successor itself, because steps 3 and 4 stay for many ticks.
    switch (m_iStep) {
        case 0:
            SetCoachInCentre(true);
            Script({"start speech 'S_ProfMorphoScan'", "wait speech", "wait 1.0", "start speech 'S_ProfMorphoScanA'",
                    "wait speech", "wait 1.0"});
            m_iStep = 1;
            break;
        case 1:
            if (!bScriptIdle()) break;
            Script({"start speech 'S_ProfMorphoScanB'", "wait speech", "wait 1.0"});
            m_iStep = 2;
            break;
        case 2:
            if (!bScriptIdle()) break;
            SetCoachInCentre(false);
            // The screen's scan and the body scan start in the same tick, so step 3 can advance
            // them together.
            CMVirtualScreen::StartMorphScan();
            if (poScan) poScan->StartMorphScan(true);
            m_iStep = 3;
            break;
        case 3: {
            // Read before Update below, so the screen learns of the scan's end on the following
            // tick. Without a scan object the screen alone decides when the step ends.
            const bool bDone = !poScan || poScan->m_bScanDone;
            if (bDone && CMVirtualScreen::m_bIsFinished) {
                m_iStep = 4;
                break;
            }
            if (poScan) poScan->Update(dt);
            CMVirtualScreen::UpdateForMorphScan(bDone, dt);
            break;
        }
        case 4: {
            if (!poScan) {
                m_iStep = 5;
                break;
            }
            // Both results are stored before they are combined, so the screen is still updated
            // while the model is unfinished. The rectangle is read after the model's update and so
            // belongs to this tick.
            const bool bModel = poScan->UpdateForAppearModel(dt);
            const float* af = poScan->m_afAppearRect;
            const bool bScreen = CMVirtualScreen::UpdateForAppearModel(MTH_CPoint4(af[0], af[1], af[2], af[3]), dt);
            if (poScan->bLaunchSpeech())
                Script({"start speech 'S_ProfMorphoScanC'", "wait speech", "wait 2.0",
                        "append speech 'S_ProfMorphoScanD'"});
            // The script is not waited for here or in step 5, so the page can change while the
            // coach is still commenting.
            if (bModel && bScreen) {
                if (poHost) poHost->GetShapeSelector().CheckModel();
                m_iStep = 5;
            }
            break;
        }
        case 5: {
            sorvo::Page* poPage = sorvo::cast<sorvo::Page>(H::FindPage(szNextPage()));
            // The next page is looked up before the pop: if it or the host is missing, the current
            // page stays on the stack, yet the picture is hidden, the camera closed and the
            // sequence ended all the same.
            if (poPage && poHost) {
                poHost->PopPage(true, 0, false);
                poHost->PushPage(poPage, false, 0);
            }
            ShowPlayerPicture(false);
            C2DCamMgr::Finish();
            m_iStep = LAST_STEP;
            break;
        }
        default:
            break;
    }
    return true;
}

bool ActionMorphScanSetBackButton::Execute(sorvo::ActionIOState*, bool&) {
    const CMorphScan* poScan = poBodyScan();
    // Without a scan object nothing counts as done, so the button is shown.
    H::SetElementVisible(H::GetParamElement(*this, "Back_button"), !(poScan && poScan->m_bScanDone));
    return false;
}

// The shared base class gets no factory, as it only serves the two sequences.
#define SORVO_BODYSCAN_ACTION_FACTORY_(Class) \
    sorvo::Action* Class::CreateObject() { return new Class; }
SORVO_BODYSCAN_ACTION_FACTORY_(ActionVScreenPresentation)
SORVO_BODYSCAN_ACTION_FACTORY_(ActionMorphScanPresentation)
SORVO_BODYSCAN_ACTION_FACTORY_(ActionMorphScan)
SORVO_BODYSCAN_ACTION_FACTORY_(ActionMorphScanSetBackButton)
#undef SORVO_BODYSCAN_ACTION_FACTORY_

void InstallBodyScanActions() {
    // The strings are the names of the registry's rows and must match them exactly.
    ActionRegister::SetFactory("VScreenPresentation", ActionVScreenPresentation::CreateObject);
    ActionRegister::SetFactory("MorphScanPresentation", ActionMorphScanPresentation::CreateObject);
    ActionRegister::SetFactory("MorphScan", ActionMorphScan::CreateObject);
    ActionRegister::SetFactory("MorphScanSetBackButton", ActionMorphScanSetBackButton::CreateObject);
}

}  // namespace SorvoCorvane
