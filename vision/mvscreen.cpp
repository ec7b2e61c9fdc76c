/*
 * Drives a screen model in the scene: its fade-in, the two phases of the body scan shown on it,
 * and the hand-over to the appearing body model. All state is static, so there is one screen, and
 * Init has to run first to load the actor, animations and materials used later. Steps turn timers
 * into fades and send them as shader parameters to two entities, the surface and the frame. One
 * scratch vector feeds both, so a value must be sent before its x is reused for the other. The
 * side phase of a scan starts the front phase itself, and a finished flag stops further steps.
 */
#include "vision/mvscreen.h"

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/animmgr.h"
#include "foundation/error.h"
#include "render/effects/psysmgr.h"
#include "render/geometry/geomentity.h"
#include "render/material/matmgr.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/camera.h"
#include "vision/morphscan.h"
#include "vision/movinggroup.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"
#include "vision/vscreen.h"

// The order must match the MAT_ indices: Init loads each name into the slot of the same number,
// and SetEntityMaterial picks the slot by index.
const char* const CMVirtualScreen::MATERIAL_NAMES[NUM_MATERIALS] = {
    "VScreenMorphScanAppear", "VScreenPreMorphScan_man", "VScreenMorphScan_man", "VScreenPreMorphScan",
    "VScreenMorphScan",       "vscreen",                 "vs_frame",             "vs_frame_scaling",
    "vs_frameMorphScan",      "vscreenfadein"};

// Called without a null check, so a replacement must be a real function.
void (*CMVirtualScreen::ms_pfnPlaySound)(const char*, int) = &CMVirtualScreen::PlaySoundEvent;
int CMVirtualScreen::m_iFloorHandler = -1;
SceneNode* CMVirtualScreen::m_poPlayerCamSceneNode = nullptr;
GEOM_MatTexUnitManual* CMVirtualScreen::m_poPlayerCamTexture = nullptr;
CTex* CMVirtualScreen::m_poCamTexture = nullptr;
int CMVirtualScreen::m_iAnimEnter = -1;
int CMVirtualScreen::m_iAnimExit = -1;
int CMVirtualScreen::m_iAnimZoom = -1;
int CMVirtualScreen::m_iAnimLastZoom = -1;
GEOM_Mat* CMVirtualScreen::m_apoMaterials[NUM_MATERIALS] = {};
unsigned int CMVirtualScreen::m_uiGender = 0;
// Scratch vector for both entities. Components not rewritten carry over from the previous send,
// whichever entity that was for.
MTH_CPoint4 CMVirtualScreen::m_oFxCustomParam{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oPosCustomParam{0.0f, 0.0f, 0.0f, 0.0f};
bool CMVirtualScreen::m_bInPresentation = false;
bool CMVirtualScreen::m_bIsInPose = false;
bool CMVirtualScreen::m_bGoingToSS = false;
bool CMVirtualScreen::m_bIsFinished = false;
bool CMVirtualScreen::m_bFrontSilhouette = false;
bool CMVirtualScreen::m_bPlayerIsInProfilePos = false;
bool CMVirtualScreen::m_bDecreasingSil = false;
bool CMVirtualScreen::m_bDecreasingBlurSil = false;
// Exactly 0 means the side phase has not captured the background yet; past 1 the closing fade
// runs.
float CMVirtualScreen::m_fTimerFrontSilhouette = 0.0f;
float CMVirtualScreen::m_fAlphaSilhouette = 0.0f;
float CMVirtualScreen::m_fAlphaBlueSilhouette = 0.0f;
float CMVirtualScreen::m_fAlphaBlurSilhouette = 1.0f;
float CMVirtualScreen::m_fProfileTimeOut = 0.0f;
float CMVirtualScreen::m_fFXWaveYOffset = 1.0f;
float CMVirtualScreen::m_fSilhouettePosition = 0.0f;
float CMVirtualScreen::m_fFXCounter = 0.0f;
float CMVirtualScreen::m_fFirstPartCurTime = 0.0f;
// With 4 s the frame is fully in at 1.2 s and the surface at 2 s; the rest holds the full picture.
float CMVirtualScreen::m_fFirstPartMaxTime = 4.0f;
bool CMVirtualScreen::m_bWhooshPlayed = false;
CTex* CMVirtualScreen::m_poFxTexture = nullptr;
int CMVirtualScreen::m_iPSys = -1;
// Copies of the last values sent: SHADER_PARAM_CUSTOM1 and CUSTOM2 of the surface, then CUSTOM2 of
// the frame.
MTH_CPoint4 CMVirtualScreen::m_oSurfaceParam2{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oSurfaceParam3{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oFrameParam3{0.0f, 0.0f, 0.0f, 0.0f};

namespace {

// Looked up by handle at each use; null while no actor is loaded, which the setters below accept
// as nothing to do.
CAnimatedModel* poScreen() {
    return CMVirtualScreen::m_iFloorHandler >= 0 ? CActorMgr::poGetActorModel(CMVirtualScreen::m_iFloorHandler) : nullptr;
}

}  // namespace

void CMVirtualScreen::PlaySoundEvent(const char* szName, int iLine) {
    CQVZSndMgr::PlayEvent(CSndSys::GetEventID(szName), iLine);
}

void CMVirtualScreen::SetEntityMaterial(int iMaterial, int iEntity) {
    CAnimatedModel* poModel = poScreen();
    if (poModel && m_apoMaterials[iMaterial]) poModel->SetMaterial(m_apoMaterials[iMaterial], -1, iEntity);
}

// The copy is stored even when there is no model. For the surface, any index other than
// SHADER_PARAM_CUSTOM1 lands in the second copy; for other entities only SHADER_PARAM_CUSTOM2 is
// kept.
void CMVirtualScreen::SetEntityParameter(int iEntity, int iIndex, const MTH_CPoint4& roValue) {
    if (iEntity == ENTITY_SURFACE) (iIndex == SHADER_PARAM_CUSTOM1 ? m_oSurfaceParam2 : m_oSurfaceParam3) = roValue;
    else if (iIndex == SHADER_PARAM_CUSTOM2) m_oFrameParam3 = roValue;
    CAnimatedModel* poModel = poScreen();
    GeomEntity* poEntity = poModel ? poModel->poGetEntity(iEntity) : nullptr;
    if (poEntity) poEntity->SetShaderParameter(static_cast<eShaderParamIndex>(iIndex), roValue);
}

void CMVirtualScreen::PlayLastFrame(int iAnim) {
    if (m_iFloorHandler < 0 || iAnim < 0) return;
    // The animation call takes no actor, so the screen has to be selected just before it.
    CAnimMgr::SetActor(m_iFloorHandler);
    CAnimMgr::PlayAnimLastFrame(iAnim);
}

// A failed load is reported and leaves a -1 handle or a null pointer, which the later calls test,
// so the screen may be partly or wholly absent.
void CMVirtualScreen::Init() {
    CTexMgr::m_bTextureSharing = true;
    m_poPlayerCamTexture = C2DCamMgr::m_poCamMat;
    m_poCamTexture = m_poPlayerCamTexture ? m_poPlayerCamTexture->m_poTexture : nullptr;

    m_poPlayerCamSceneNode = poNewScreenNode();
    m_iFloorHandler = m_poPlayerCamSceneNode ? CActorMgr::iLoadActor(MODEL_PATH, m_poPlayerCamSceneNode, true) : -1;
    if (m_iFloorHandler < 0) ERR_Notice("Virtual screen: couldn't load %s", MODEL_PATH);
    else poScreen()->SetMaterial(MATERIAL_NAMES[MAT_VSCREEN], FOLDER, -1, ENTITY_SURFACE);

    const char* const apszAnims[4] = {ANIM_ENTER, ANIM_EXIT, ANIM_ZOOM, ANIM_LAST_ZOOM};
    int* const apiAnims[4] = {&m_iAnimEnter, &m_iAnimExit, &m_iAnimZoom, &m_iAnimLastZoom};
    for (int i = 0; i < 4; ++i) {
        *apiAnims[i] = -1;
        if (m_iFloorHandler < 0) continue;
        CAnimMgr::SetActor(m_iFloorHandler);
        *apiAnims[i] = CAnimMgr::iLoadAnimation(apszAnims[i]);
        if (*apiAnims[i] < 0) ERR_Notice("Virtual screen: couldn't load %s", apszAnims[i]);
    }
    for (int i = 0; i < NUM_MATERIALS; ++i) {
        m_apoMaterials[i] = GEOM_MatMgr::poLoadMaterial(MATERIAL_NAMES[i], FOLDER, true, true);
        if (!m_apoMaterials[i]) ERR_Notice("Virtual screen: couldn't find %s material", MATERIAL_NAMES[i]);
    }

    m_bInPresentation = false;
    // The screen stays hidden until a presentation or a scan shows it.
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Hide();
    m_poFxTexture = CTexMgr::poLoad(FX_TEXTURE);
    m_bIsInPose = false;
    m_bGoingToSS = false;
    m_fFXCounter = 0.0f;
    m_fSilhouettePosition = 0.0f;

    SetEntityMaterial(MAT_FRAME_SCAN, ENTITY_FRAME);
    m_oFxCustomParam.x = 1.0f;
    // Goes to the whole model instead of through SetEntityParameter, so the stored copies do not
    // change.
    if (CAnimatedModel* poModel = poScreen()) poModel->SetShaderParameter(SHADER_PARAM_CUSTOM2, m_oFxCustomParam);

    m_iPSys = -1;
    if (m_iFloorHandler >= 0) {
        MTH_CPoint3 oPos = poScreen()->oGetBonePos(CENTRE_BONE);
        MTH_CPoint3 oDir(0.0f, 0.0f, 0.0f);
        m_iPSys = CPSysMgr::iAddPSys(PSYS_TYPE, oPos, oDir);
        // The particle system is created at the centre bone but left disabled; m_iPSys stays -1
        // when there is no screen.
        if (m_iPSys >= 0) CPSysMgr::Disable(m_iPSys);
    }
    CTexMgr::m_bTextureSharing = true;
}

void CMVirtualScreen::Finish() {
    m_poPlayerCamSceneNode = nullptr;
    m_poPlayerCamTexture = nullptr;
    m_poCamTexture = nullptr;
}

// Advances only the fade-in, and not while m_bIsInPose is set, which FrontScan does once the scan
// is complete. The scan and appear steps are separate calls.
void CMVirtualScreen::Update(bool, float fDeltaT) {
    if (!m_bIsInPose) UpdateShowPresentation(fDeltaT);
}

// Prepares the fade-in from zero and draws its first state at once. It may be called again after
// an earlier presentation, since the clock, the flags and the whoosh are all reset.
void CMVirtualScreen::StartPresentation() {
    m_oFxCustomParam = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f);
    m_bInPresentation = true;
    m_fFXCounter = 0.0f;
    m_bIsInPose = false;

    SetEntityMaterial(MAT_VSCREEN, ENTITY_SURFACE);
    m_oFxCustomParam.z = 1.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 0.0f, 0.0f, 0.0f));
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Show();

    TProfileBody oBody;
    CVisionHooks::GetProfileBody(&oBody);
    // Just the value 1 selects the man materials; any other profile value counts as 0.
    m_uiGender = oBody.iGender == 1 ? 1u : 0u;

    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
    PlayLastFrame(m_iAnimEnter);
    CAnimMgr::SetPlaySpeed(1.0f);
    // Must precede the update call below: left at 4 s by an earlier presentation, the clock would
    // make that call end this one immediately.
    m_fFirstPartCurTime = 0.0f;
    C2DCamMgr::Pause();

    // Replaces the plain material set above; UpdateShowPresentation puts the plain one back at the
    // end.
    SetEntityMaterial(MAT_VSCREEN_FADEIN, ENTITY_SURFACE);
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);

    // A zero step sends the starting values without moving the clock.
    UpdateShowPresentation(0.0f);
    m_bWhooshPlayed = false;
}

void CMVirtualScreen::UpdateShowPresentation(float fDeltaT) {
    if (!m_bInPresentation) return;
    if (m_iFloorHandler >= 0) CAnimMgr::SetActor(m_iFloorHandler);
    const float fT = m_fFirstPartMaxTime;
    float& rfC = m_fFirstPartCurTime;
    // The end is tested before the clock moves, so the step that reaches 4 s still sends full
    // values and the material is swapped one step later.
    if (rfC >= fT) {
        SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 0.0f, 0.0f, 0.0f));
        SetEntityMaterial(MAT_VSCREEN, ENTITY_SURFACE);
        m_bInPresentation = false;
        return;
    }
    rfC += fDeltaT;
    if (rfC > fT) rfC = fT;
    // Only the first half may start the whoosh: a long step that jumps from before WHOOSH_TIME to
    // 2.5 s plays none.
    if (rfC <= fT / 2.0f && !m_bWhooshPlayed && rfC > WHOOSH_TIME) {
        ms_pfnPlaySound(WHOOSH_SOUND, SOUND_LINE);
        m_bWhooshPlayed = true;
    }
    // Linear over the first half: at 1 s of 4 the surface gets 0.5.
    m_oFxCustomParam.x = rfC < fT / 2.0f ? rfC / (fT / 2.0f) : 1.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
    // The frame is faster, at 1 after 30% of the time: 0.6 s gives 0.5. x is overwritten only
    // after the surface got its own value.
    m_oFxCustomParam.x = rfC < 0.3f * fT ? rfC / (0.3f * fT) : 1.0f;
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
}

void CMVirtualScreen::Zoom() {
    PlayLastFrame(m_iAnimZoom);
    if (CVisionHooks::ms_pfnSetCoachInCenter) CVisionHooks::ms_pfnSetCoachInCenter(false);
}

void CMVirtualScreen::GoToLastFrame() { PlayLastFrame(m_iAnimLastZoom); }

void CMVirtualScreen::UpdateForShowModel(float) {
    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
}

// Starts from the centre bone, or from the origin without a model, and shifts it by the position
// parameter last stored.
MTH_CPoint3 CMVirtualScreen::oGetOffsetPos() {
    CAnimatedModel* poModel = poScreen();
    MTH_CPoint3 oPos = poModel ? poModel->oGetBonePos(CENTRE_BONE) : MTH_CPoint3(0.0f, 0.0f, 0.0f);
    // An x of exactly 1 skips the y shift too. An appear rectangle starting at pixel 320 of 640
    // stores 0.5, which adds 100 and cancels the fixed -100 below.
    if (m_oPosCustomParam.x != 1.0f) {
        oPos.x += 200.0f * m_oPosCustomParam.x;
        oPos.y += m_oPosCustomParam.y;
    }
    oPos.x -= 100.0f;
    oPos.z += 50.0f;
    return oPos;
}

// ---- The body scan ------------------------------------------------------------------------------------------

namespace {

CMorphScan* poBodyScan() { return CVisionHooks::ms_pfnBodyScan ? CVisionHooks::ms_pfnBodyScan() : nullptr; }

// Moves v toward target by step without passing it.
float fToward(float v, float target, float step) {
    if (v < target) return v + step > target ? target : v + step;
    if (v > target) return v - step < target ? target : v - step;
    return v;
}

// v up by step while below 1; true in the step that reaches 1 (v is then exactly 1).
bool bRiseToOne(float& v, float step) {
    // A value already at 1 reports false, so the event it triggers fires once per rise.
    if (v >= 1.0f) return false;
    v += step;
    if (v < 1.0f) return false;
    // Set exactly, because SideScan and FrontScan compare the value with == 1.0f.
    v = 1.0f;
    return true;
}

// v down by step while above 0, not below 0.
void FallToZero(float& v, float step) {
    if (v > 0.0f) v = v - step < 0.0f ? 0.0f : v - step;
}

bool bInProfileBand(const CMovingGroup* poGroup) {
    auto bInside = [](float x) { return x > 0.1f && x < 0.4f; };
    return poGroup && bInside(poGroup->m_oMin.x) && bInside(poGroup->m_oMax.x);
}

}  // namespace

void CMVirtualScreen::SetSubtitle(int iTitle, int iFooter) {
    if (CVisionHooks::ms_pfnSetSubtitle) CVisionHooks::ms_pfnSetSubtitle(iTitle, iFooter);
}

// The side phase carries the blur in x; the front phase needs x for the silhouette's position and
// uses y.
void CMVirtualScreen::SetSilhouetteFade(bool bBlurInY) {
    m_oFxCustomParam.z = m_fAlphaBlueSilhouette;
    // The floor is needed because SideScan can take the blur slightly below 0. Blue 0.5 with blur
    // 0.5 gives 0.25.
    const float fBlur = m_fAlphaBlueSilhouette * m_fAlphaBlurSilhouette;
    (bBlurInY ? m_oFxCustomParam.y : m_oFxCustomParam.x) = fBlur > 0.0f ? fBlur : 0.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
}

void CMVirtualScreen::Reset() {
    SetEntityMaterial(MAT_VSCREEN, ENTITY_SURFACE);
    m_oFxCustomParam.z = 1.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 0.0f, 0.0f, 0.0f));
    if (CMorphScan* poScan = poBodyScan()) poScan->Reset();
}

// Starts the side phase: every fade and timer returns to its start, the material follows the
// profile's gender, and the scanner is left waiting. ContinueMorphScan later moves it on to the
// pose search.
void CMVirtualScreen::StartMorphScan() {
    m_bIsFinished = m_bFrontSilhouette = m_bDecreasingSil = m_bDecreasingBlurSil = false;
    m_bPlayerIsInProfilePos = m_bGoingToSS = false;
    m_fTimerFrontSilhouette = m_fAlphaSilhouette = m_fAlphaBlueSilhouette = m_fProfileTimeOut = 0.0f;
    m_fAlphaBlurSilhouette = 1.0f;
    m_fFXWaveYOffset = 1.0f;
    m_oPosCustomParam = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f);

    TProfileBody oBody;
    CVisionHooks::GetProfileBody(&oBody);
    m_uiGender = oBody.iGender == 1 ? 1u : 0u;
    SetEntityMaterial(m_uiGender ? MAT_PRE_SCAN_MAN : MAT_PRE_SCAN_WOMAN, ENTITY_SURFACE);
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Show();

    m_oFxCustomParam.z = m_fAlphaBlueSilhouette;
    m_oFxCustomParam.x = 1.0f;
    // The frame is sent x = 1 before x is cleared for the surface's fades.
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oPosCustomParam);
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM2, m_oPosCustomParam);
    ms_pfnPlaySound(SIDE_SCAN_SOUND, SOUND_LINE);

    CScanner::m_bIsFemale = m_uiGender == 0;
    CScanner::m_fBMI = oBody.fBMI;
    CScanner::ResetTimers();
    CScanner::SetState(CScanner::STATE_WAITING);
    SetSubtitle(2, 3);
}

// Starts the front phase, called by SideScan when its last fade has reached 0. The fades restart
// from the same values as in StartMorphScan.
void CMVirtualScreen::ContinueMorphScan() {
    SetEntityMaterial(m_uiGender ? MAT_SCAN_MAN : MAT_SCAN_WOMAN, ENTITY_SURFACE);
    m_bFrontSilhouette = true;
    m_bIsInPose = false;
    m_fFXCounter = 0.0f;
    m_fFXWaveYOffset = 1.0f;
    m_fAlphaSilhouette = m_fAlphaBlueSilhouette = 0.0f;
    m_fAlphaBlurSilhouette = 1.0f;
    m_bDecreasingSil = m_bDecreasingBlurSil = false;
    m_oFxCustomParam.z = m_oFxCustomParam.y = 0.0f;
    // The parameter goes to the whole model below, bypassing SetEntityParameter, so the surface's
    // copy is updated by hand.
    m_oSurfaceParam2 = m_oFxCustomParam;
    if (CAnimatedModel* poModel = poScreen()) poModel->SetShaderParameter(SHADER_PARAM_CUSTOM1, m_oFxCustomParam);

    CScanner::ResetTimers();
    CScanner::SetState(CScanner::STATE_POSE);
    if (CScanner::m_fScanAxis <= 0.25f) CScanner::ChangeScanAxis();
    m_fSilhouettePosition = 0.75f;
    // Stored after the possible axis change above, so that CMorphScan does not take that change
    // for a failed attempt.
    if (CMorphScan* poScan = poBodyScan()) poScan->m_fLastScanAxis = CScanner::m_fScanAxis;
    ms_pfnPlaySound(SIDE_SCAN_SOUND, SOUND_LINE);
    SetSubtitle(2, 3);
}

// Sends the wave height and silhouette alpha, then runs the current phase. The alpha sent is the
// one the previous step computed, as the phase runs afterwards.
void CMVirtualScreen::UpdateForMorphScan(bool bScanComplete, float fDeltaT) {
    if (m_bIsFinished) return;
    float& rfWave = m_fFXWaveYOffset;
    if (!m_bFrontSilhouette) {
        // Follows the side timer: 0.88 at 0 s, 0 at 1.1 s.
        rfWave = 0.8f - 0.8f * (m_fTimerFrontSilhouette - 0.1f);
    } else if (CScanner::m_bValidMovingGroup) {
        // With a valid group the wave only falls: progress 0.5 lowers it to 0.4, and a later drop
        // in progress does not raise it.
        const float fLow = 0.8f - 0.8f * CScanner::fIsFinished();
        if (rfWave > fLow) rfWave = fLow;
    } else if (rfWave < 1.0f) {
        // Without a group it climbs back by 0.2 a second, so from 0.4 to 1 takes 3 s.
        rfWave += 0.2f * fDeltaT;
    }
    m_oPosCustomParam = MTH_CPoint4(m_fAlphaSilhouette, -rfWave, m_oPosCustomParam.z - 0.02f * fDeltaT, m_oPosCustomParam.w);
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM2, m_oPosCustomParam);
    if (m_bFrontSilhouette) FrontScan(bScanComplete, fDeltaT);
    else SideScan(fDeltaT);
}

// Fades the silhouette in, waits for the player to stand in profile, captures the background, then
// fades everything out and starts the front phase. The opening fades run independently of the
// wait, until the timer passes 1 s.
void CMVirtualScreen::SideScan(float fDeltaT) {
    float& rfBlue = m_fAlphaBlueSilhouette;
    float& rfBlur = m_fAlphaBlurSilhouette;
    // Read before the timer advances, so the step that crosses 1 s still counts as early.
    const bool bLate = m_fTimerFrontSilhouette > 1.0f;
    if (!bLate) {
        // Blue rises for 1 s, the blur then falls for 2 s, and after that the silhouette falls for
        // another 2 s.
        if (!m_bDecreasingSil) {
            if (bRiseToOne(rfBlue, fDeltaT)) m_bDecreasingBlurSil = true;
            if (m_bDecreasingBlurSil) {
                if (rfBlur > 0.0f) {
                    FallToZero(rfBlur, 0.5f * fDeltaT);
                } else {
                    rfBlur = 0.0f;
                    m_bDecreasingSil = true;
                }
            }
            m_fAlphaSilhouette = rfBlue;
        }
        if (m_bDecreasingSil) FallToZero(m_fAlphaSilhouette, 0.5f * fDeltaT);
        SetSilhouetteFade(false);
    }

    m_fProfileTimeOut += fDeltaT;
    if (!m_bPlayerIsInProfilePos) {
        // The timeout lets the scan go on without a profile. The count then stays above the limit,
        // so the wait for stillness below is skipped as well.
        if (m_fProfileTimeOut > PROFILE_TIMEOUT) m_bPlayerIsInProfilePos = true;
        if (bInProfileBand(CScanner::m_poValidMovingGroup)) {
            m_bPlayerIsInProfilePos = true;
            // Restarts the count, so a player found in profile gets a full new timeout in which to
            // become still.
            m_fProfileTimeOut = 0.0f;
        }
        if (m_bPlayerIsInProfilePos) SetSubtitle(2, 4);
        // Repeated in each waiting step, so the scanner's timers start from zero once the profile
        // is accepted.
        CScanner::ResetTimers();
        return;
    }
    // The timer moves on below, so a positive step makes this capture happen once.
    if (m_fTimerFrontSilhouette == 0.0f) {
        // The empty half of the room once the player stands still in profile.
        if (CScanner::m_poValidMovingGroup && m_fProfileTimeOut < PROFILE_TIMEOUT) return;
        CScanner::CaptureBackground(CScanner::m_poBackground, CScanner::m_poOperation, nullptr, false);
        CScanner::m_bUpdateTracker = false;
        ms_pfnPlaySound(FIGURE_SOUND, SOUND_LINE);
    }
    m_fTimerFrontSilhouette += fDeltaT;
    if (!bLate) return;

    if (rfBlur <= 0.0f) {
        // Blue at exactly 1 means the closing flash has not started. 0.99 marks it as started, so
        // this branch is not taken again: the blur falls for 2 s, then blue for about 1 s.
        if (rfBlue == 1.0f) {
            rfBlur = 1.0f;
            rfBlue = 0.99f;
            SetSubtitle(0, 0);
        } else {
            FallToZero(rfBlue, fDeltaT);
            if (rfBlue <= 0.0f) ContinueMorphScan();
        }
    } else {
        rfBlur -= 0.5f * fDeltaT;
    }
    SetSilhouetteFade(false);
}

// Until the scan completes, the silhouette follows the scan zone while the fades play; afterwards
// a quick flash and fade-out lead to m_bIsFinished. The position stays in x, as the closing call
// writes only y and z.
void CMVirtualScreen::FrontScan(bool bScanComplete, float fDeltaT) {
    float& rfBlue = m_fAlphaBlueSilhouette;
    float& rfBlur = m_fAlphaBlurSilhouette;
    m_bIsInPose = bScanComplete;
    if (!bScanComplete) {
        // An axis of 0.75 with a zone 0.2 wide gives the target 0.65, approached at 0.5 a second;
        // once there, x is -1.3.
        const float fTarget = CScanner::m_fScanAxis - 0.5f * CScanner::m_fScanZoneWidth;
        m_fSilhouettePosition = fToward(m_fSilhouettePosition, fTarget, 0.5f * fDeltaT);
        m_oFxCustomParam.x = -2.0f * m_fSilhouettePosition;
        if (!m_bDecreasingSil) {
            if (bRiseToOne(rfBlue, fDeltaT)) m_bDecreasingBlurSil = true;
            // The rise must stand first in the condition. Blue reaches 1 in the same step and has
            // just set the blur flag, so with the tests swapped the alpha would stop short of 1
            // and the test for 1 below would never hold.
            if (bRiseToOne(m_fAlphaSilhouette, fDeltaT) && !m_bDecreasingBlurSil) m_bDecreasingSil = true;
            if (m_bDecreasingBlurSil) {
                FallToZero(rfBlur, 0.5f * fDeltaT);
                if (rfBlur <= 0.0f && m_fAlphaSilhouette == 1.0f) m_bDecreasingSil = true;
            }
        }
        if (m_bDecreasingSil) FallToZero(m_fAlphaSilhouette, 0.5f * fDeltaT);
    } else {
        SetSubtitle(2, 4);
        if (rfBlur <= 0.0f) {
            // Reached only if blue had fully risen. A scan that completes earlier gets no flash or
            // sound: the blur runs out, blue falls from where it was, and the scan finishes.
            if (rfBlue == 1.0f) {
                ms_pfnPlaySound(FIGURE_SOUND, SOUND_LINE);
                rfBlur = 1.0f;
                rfBlue = 0.99f;
                if (C2DCamMgr::m_bCapturing) C2DCamMgr::Pause();
            } else {
                FallToZero(rfBlue, 5.0f * fDeltaT);
                // UpdateForMorphScan now returns at once until StartMorphScan clears the flag.
                if (rfBlue <= 0.0f) m_bIsFinished = true;
            }
        } else {
            FallToZero(rfBlur, 1.5f * fDeltaT);
        }
    }
    SetSilhouetteFade(true);
}

// Places the model's picture on the surface and fades the frame out, timed by m_fFXCounter, which
// it reads but does not advance. True once the counter is past 0.3.
bool CMVirtualScreen::UpdateForAppearModel(const MTH_CPoint4& roRect, float fDeltaT) {
    // Runs in each call while the counter is 0, so y stays at 0.9 until the counter moves.
    if (m_fFXCounter == 0.0f) {
        SetEntityMaterial(MAT_APPEAR, ENTITY_SURFACE);
        m_oFxCustomParam.y = 0.9f;
        SetSubtitle(2, 5);
    }
    m_oPosCustomParam = roRect;
    // An all-zero rectangle means there is none yet; nothing is sent and the caller has to try
    // again.
    if (roRect.x == 0.0f && roRect.y == 0.0f && roRect.z == 0.0f && roRect.w == 0.0f) return false;
    // From 640 x 480 pixels to fractions: (320, 240, 160, 120) becomes (0.5, 0.51, 0.25, 0.25).
    m_oPosCustomParam = MTH_CPoint4(roRect.x / 640.0f, roRect.y / 480.0f + 0.01f, roRect.z / 640.0f, roRect.w / 480.0f);
    // The appear material places the model's picture by the rectangle.
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM2, m_oPosCustomParam);

    const float c = m_fFXCounter;
    // Holds 1 up to 0.6, drops to 0.9 just after, and falls by 2.5 a second: 0.4 at 0.8, and 0
    // from 0.96 on.
    float fFrame = c <= 0.6f ? 1.0f : 0.9f - 2.5f * (c - 0.6f);
    m_oFxCustomParam.x = fFrame < 0.0f ? 0.0f : (fFrame > 1.0f ? 1.0f : fFrame);
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
    FallToZero(m_oFxCustomParam.y, 0.5f * fDeltaT);
    // x now carries the counter for the surface; the frame has already been sent its own value.
    m_oFxCustomParam.x = c;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
    if (c <= 0.3f) return false;
    m_bGoingToSS = true;
    return true;
}
