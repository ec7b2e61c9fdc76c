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
#include "vision/visionhooks.h"
#include "vision/vscreen.h"

const char* const CMVirtualScreen::MATERIAL_NAMES[NUM_MATERIALS] = {
    "VScreenMorphScanAppear", "VScreenPreMorphScan_man", "VScreenMorphScan_man", "VScreenPreMorphScan",
    "VScreenMorphScan",       "vscreen",                 "vs_frame",             "vs_frame_scaling",
    "vs_frameMorphScan",      "vscreenfadein"};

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
MTH_CPoint4 CMVirtualScreen::m_oFxCustomParam{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oPosCustomParam{0.0f, 0.0f, 0.0f, 0.0f};
bool CMVirtualScreen::m_bInPresentation = false;
bool CMVirtualScreen::m_bIsInPose = false;
bool CMVirtualScreen::m_bGoingToSS = false;
float CMVirtualScreen::m_fSilhouettePosition = 0.0f;
float CMVirtualScreen::m_fFXCounter = 0.0f;
float CMVirtualScreen::m_fFirstPartCurTime = 0.0f;
float CMVirtualScreen::m_fFirstPartMaxTime = 4.0f;
bool CMVirtualScreen::m_bWhooshPlayed = false;
CTex* CMVirtualScreen::m_poFxTexture = nullptr;
int CMVirtualScreen::m_iPSys = -1;
MTH_CPoint4 CMVirtualScreen::m_oSurfaceParam2{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oSurfaceParam3{0.0f, 0.0f, 0.0f, 0.0f};
MTH_CPoint4 CMVirtualScreen::m_oFrameParam3{0.0f, 0.0f, 0.0f, 0.0f};

namespace {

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

void CMVirtualScreen::SetEntityParameter(int iEntity, int iIndex, const MTH_CPoint4& roValue) {
    if (iEntity == ENTITY_SURFACE) (iIndex == SHADER_PARAM_CUSTOM1 ? m_oSurfaceParam2 : m_oSurfaceParam3) = roValue;
    else if (iIndex == SHADER_PARAM_CUSTOM2) m_oFrameParam3 = roValue;
    CAnimatedModel* poModel = poScreen();
    GeomEntity* poEntity = poModel ? poModel->poGetEntity(iEntity) : nullptr;
    if (poEntity) poEntity->SetShaderParameter(static_cast<eShaderParamIndex>(iIndex), roValue);
}

void CMVirtualScreen::PlayLastFrame(int iAnim) {
    if (m_iFloorHandler < 0 || iAnim < 0) return;
    CAnimMgr::SetActor(m_iFloorHandler);
    CAnimMgr::PlayAnimLastFrame(iAnim);
}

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
    if (m_poPlayerCamSceneNode) m_poPlayerCamSceneNode->Hide();
    m_poFxTexture = CTexMgr::poLoad(FX_TEXTURE);
    m_bIsInPose = false;
    m_bGoingToSS = false;
    m_fFXCounter = 0.0f;
    m_fSilhouettePosition = 0.0f;

    SetEntityMaterial(MAT_FRAME_SCAN, ENTITY_FRAME);
    m_oFxCustomParam.x = 1.0f;
    if (CAnimatedModel* poModel = poScreen()) poModel->SetShaderParameter(SHADER_PARAM_CUSTOM2, m_oFxCustomParam);

    m_iPSys = -1;
    if (m_iFloorHandler >= 0) {
        MTH_CPoint3 oPos = poScreen()->oGetBonePos(CENTRE_BONE);
        MTH_CPoint3 oDir(0.0f, 0.0f, 0.0f);
        m_iPSys = CPSysMgr::iAddPSys(PSYS_TYPE, oPos, oDir);
        if (m_iPSys >= 0) CPSysMgr::Disable(m_iPSys);
    }
    CTexMgr::m_bTextureSharing = true;
}

void CMVirtualScreen::Finish() {
    m_poPlayerCamSceneNode = nullptr;
    m_poPlayerCamTexture = nullptr;
    m_poCamTexture = nullptr;
}

void CMVirtualScreen::Update(bool, float fDeltaT) {
    if (!m_bIsInPose) UpdateShowPresentation(fDeltaT);
}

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
    m_uiGender = oBody.iGender == 1 ? 1u : 0u;

    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_FRAME, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);
    PlayLastFrame(m_iAnimEnter);
    CAnimMgr::SetPlaySpeed(1.0f);
    m_fFirstPartCurTime = 0.0f;
    C2DCamMgr::Pause();

    SetEntityMaterial(MAT_VSCREEN_FADEIN, ENTITY_SURFACE);
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
    m_oFxCustomParam.x = 0.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM2, m_oFxCustomParam);

    UpdateShowPresentation(0.0f);
    m_bWhooshPlayed = false;
}

void CMVirtualScreen::UpdateShowPresentation(float fDeltaT) {
    if (!m_bInPresentation) return;
    if (m_iFloorHandler >= 0) CAnimMgr::SetActor(m_iFloorHandler);
    const float fT = m_fFirstPartMaxTime;
    float& rfC = m_fFirstPartCurTime;
    if (rfC >= fT) {
        SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, MTH_CPoint4(1.0f, 0.0f, 0.0f, 0.0f));
        SetEntityMaterial(MAT_VSCREEN, ENTITY_SURFACE);
        m_bInPresentation = false;
        return;
    }
    rfC += fDeltaT;
    if (rfC > fT) rfC = fT;
    if (rfC <= fT / 2.0f && !m_bWhooshPlayed && rfC > WHOOSH_TIME) {
        ms_pfnPlaySound(WHOOSH_SOUND, SOUND_LINE);
        m_bWhooshPlayed = true;
    }
    m_oFxCustomParam.x = rfC < fT / 2.0f ? rfC / (fT / 2.0f) : 1.0f;
    SetEntityParameter(ENTITY_SURFACE, SHADER_PARAM_CUSTOM1, m_oFxCustomParam);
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

MTH_CPoint3 CMVirtualScreen::oGetOffsetPos() {
    CAnimatedModel* poModel = poScreen();
    MTH_CPoint3 oPos = poModel ? poModel->oGetBonePos(CENTRE_BONE) : MTH_CPoint3(0.0f, 0.0f, 0.0f);
    if (m_oPosCustomParam.x != 1.0f) {
        oPos.x += 200.0f * m_oPosCustomParam.x;
        oPos.y += m_oPosCustomParam.y;
    }
    oPos.x -= 100.0f;
    oPos.z += 50.0f;
    return oPos;
}
