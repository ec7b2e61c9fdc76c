/*
 * Sets up the screen model that shows the player's camera picture and steps its glow, sweep clock
 * and reward effects. Init loads the model before the effects, because they are placed at a node
 * inside it, and fetches the change poses last. Update then runs the effects and the glow and
 * hands the result to the model's shader. A missing model leaves a negative actor handle, which
 * the later calls test before they touch the model.
 */
#include "vision/vscreen.h"

#include <cstdio>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/knmmgr.h"
#include "foundation/error.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "vision/camera.h"
#include "vision/vscreenfx.h"

int (*CGVirtualScreen::m_pfiWorkoutState)() = nullptr;
int CGVirtualScreen::m_iFloorHandler = -1;
SceneNode* CGVirtualScreen::m_poPlayerCamSceneNode = nullptr;
GEOM_MatTexUnitManual* CGVirtualScreen::m_poPlayerCamTexture = nullptr;
CTex* CGVirtualScreen::m_poCamTexture = nullptr;
MTH_CPoint4 CGVirtualScreen::m_oMsgCustomParam{0.0f, 0.0f, 0.0f, 0.0f};
int CGVirtualScreen::m_iMsgState = 0;
int CGVirtualScreen::m_iAnimExit = -1;
float CGVirtualScreen::m_fBurnInSweepTime = 0.0f;
bool CGVirtualScreen::m_bBurnInSweeping = false;
int CGVirtualScreen::m_aoChangeAnimations[NUM_CHANGE_POSES] = {-1, -1, -1};

namespace {

const MTH_CPoint3 kErrorColour(0.967f, 0.216f, 0.463f);
const MTH_CPoint3 kCorrectionColour(0.643f, 0.831f, 0.667f);

}  // namespace

SceneNode* poNewScreenNode() {
    SceneGraphManager* poGraph = CActorMgr::m_poSceneGraph;
    SceneNode* poRoot = poGraph ? poGraph->GetRootSceneNode() : nullptr;
    return poRoot ? poRoot->poCreateChildSceneNode(MTH_CPoint3(0.0f, 0.0f, 0.0f), MTH_Quaternion::Unitary) : nullptr;
}

void CGVirtualScreen::Init() {
    m_oMsgCustomParam = MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f);
    m_iMsgState = 0;
    CTexMgr::m_bTextureSharing = true;
    // The camera material is only borrowed from C2DCamMgr, so it has to exist before Init runs;
    // without it both pointers stay null.
    m_poPlayerCamTexture = C2DCamMgr::m_poCamMat;
    m_poCamTexture = m_poPlayerCamTexture ? m_poPlayerCamTexture->m_poTexture : nullptr;

    SceneGraphManager* poGraph = CActorMgr::m_poSceneGraph;
    m_poPlayerCamSceneNode = poNewScreenNode();
    m_iFloorHandler = m_poPlayerCamSceneNode ? CActorMgr::iLoadActor(MODEL_PATH, m_poPlayerCamSceneNode, true) : -1;
    if (m_iFloorHandler >= 0) CActorMgr::poGetActorModel(m_iFloorHandler)->SetMaterial(MATERIAL_NAME, MATERIAL_FOLDER, -1, 0);

    // A null anchor is passed on as it is, and the effects are then built around the origin.
    Node* poAnchor = m_poPlayerCamSceneNode ? m_poPlayerCamSceneNode->poFindNodeByName(ANCHOR_NODE) : nullptr;
    if (m_iFloorHandler >= 0 && !poAnchor) ERR_Notice("%s: no node %s", MODEL_PATH, ANCHOR_NODE);
    CVirtualScreenFX::Init(poGraph, static_cast<SceneNode*>(poAnchor));

    m_bBurnInSweeping = false;
    m_fBurnInSweepTime = 0.0f;
    m_iAnimExit = -1;
    CTexMgr::m_bTextureSharing = true;
    // Setting up the effects may have left their spline helper as the animation manager's current
    // actor, so the screen model is selected again before its poses are loaded.
    CAnimMgr::SetActor(m_iFloorHandler);
    for (int i = 0; i < NUM_CHANGE_POSES; ++i) {
        char szPath[CAnimMgr::NAME_SIZE];
        // The file numbers start at 1: index 0 loads VS_anim_01.xsm and index 2 loads
        // VS_anim_03.xsm.
        std::snprintf(szPath, sizeof szPath, CHANGE_POSE_PATH, i + 1);
        m_aoChangeAnimations[i] = CAnimMgr::iLoadAnimation(szPath);
    }
}

void CGVirtualScreen::Update(bool, float fDeltaT) {
    CVirtualScreenFX::Update(fDeltaT);
    // The glow is stepped before the shader parameters are set, so a change of message shows in
    // the same frame.
    UpdateMessages(fDeltaT);
    if (CAnimatedModel* poModel = m_iFloorHandler >= 0 ? CActorMgr::poGetActorModel(m_iFloorHandler) : nullptr) {
        poModel->SetShaderParameter(SHADER_PARAM_CUSTOM2, m_oMsgCustomParam);
        poModel->SetShaderParameter(SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 0.0f, 0.0f, 0.0f));
    }
    if (m_bBurnInSweeping) {
        m_fBurnInSweepTime += fDeltaT;
        // Only the flag ends here; the model keeps the pose it was given.
        if (m_fBurnInSweepTime > SWEEP_TIME) m_bBurnInSweeping = false;
    }
}

void CGVirtualScreen::UpdateMessages(float fDeltaT) {
    MTH_CPoint4& roGlow = m_oMsgCustomParam;
    // The colour is left alone while the intensity falls, so the glow fades in the colour of the
    // last message. From full intensity this takes 0.4 s (1 / 2.5).
    if (m_iMsgState == 0) {
        if (roGlow.w > 0.0f) {
            roGlow.w -= GLOW_FALL * fDeltaT;
            if (roGlow.w < 0.0f) roGlow.w = 0.0f;
        }
        return;
    }
    // With a value other than 0, 1 or 2 the glow stays frozen as it is.
    if (m_iMsgState != 1 && m_iMsgState != 2) return;
    const MTH_CPoint3& roColour = m_iMsgState == 1 ? kErrorColour : kCorrectionColour;
    roGlow.x = roColour.x;
    roGlow.y = roColour.y;
    roGlow.z = roColour.z;
    // At 60 frames per second a step is 25.5 / 60 = 0.425, so the glow goes 0.425, 0.85, 1 and is
    // full on the third frame. A switch between states 1 and 2 changes the colour at once and
    // keeps the intensity.
    if (roGlow.w < 1.0f) {
        roGlow.w += GLOW_RISE * fDeltaT;
        if (roGlow.w > 1.0f) roGlow.w = 1.0f;
    }
}

void CGVirtualScreen::PlayLastFrame(int iAnim) {
    CAnimMgr::SetActor(m_iFloorHandler);
    CKNMMgr::m_bUseOsMemory = true;
    // The current block is parked in m_uiMemBlockBuffer while the auxiliary one takes its place,
    // and is put back after the call. There is one such buffer, so these swaps must not be nested.
    CKNMMgr::m_uiMemBlockBuffer = CKNMMgr::m_uiMemBlock;
    CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockAux;
    CAnimMgr::PlayAnimLastFrame(iAnim);
    CKNMMgr::m_uiMemBlock = CKNMMgr::m_uiMemBlockBuffer;
    CKNMMgr::m_bUseOsMemory = false;
}

void CGVirtualScreen::TriggerBurnInSweep() {
    if (bWorkoutAtEnd()) return;
    m_fBurnInSweepTime = 0.0f;
    m_bBurnInSweeping = true;
    // The draw is made even when no model or pose is loaded, so the shared random generator
    // advances by the same amount either way. The sweep clock runs in that case too.
    const int iPose = CVirtualScreenFX::iRand(NUM_CHANGE_POSES);
    if (m_iFloorHandler >= 0 && m_aoChangeAnimations[iPose] >= 0) PlayLastFrame(m_aoChangeAnimations[iPose]);
}

void CGVirtualScreen::Show() {
    if (bWorkoutAtEnd()) return;
    CAM2D::Enable();
    CAM2D::Enable();
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Show();
}

void CGVirtualScreen::Hide() {
    // The drop to 0 fires no burst, but a later rise to level 1 or more counts as a new step and
    // does.
    CVirtualScreenFX::SetCurrentStreakLevel(0.0f);
    CAM2D::Disable();
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Hide();
}

void CGVirtualScreen::MoveAway() {
    if (m_iFloorHandler >= 0 && m_iAnimExit >= 0) PlayLastFrame(m_iAnimExit);
}

void CGVirtualScreen::Finish() {
    m_poPlayerCamSceneNode = nullptr;
    m_poPlayerCamTexture = nullptr;
    m_poCamTexture = nullptr;
    CVirtualScreenFX::Finish();
}
