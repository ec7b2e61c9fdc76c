/*
 * Owns the root of the scene graph and runs the frame: it updates world transforms, sorts visible
 * objects into render groups and draws the groups in a fixed order, with the reflection and shadow
 * overlays in between. The overlay textures come from separate passes: an Init call makes the
 * target, RenderShadowPlane or RenderReflectionPlane bakes into it, and RenderScene lays it over
 * the solids. These passes share the static render groups, which I_CalculateVisibleObjects empties
 * and refills, so group contents last only until its next call.
 */
#include "render/scene/scenegraphmgr.h"

#include <strings.h>

#include <cmath>
#include <cstdio>

#include "foundation/error.h"
#include "render/camera/camera.h"
#include "render/display/displaycontext.h"
#include "render/display/gcndl.h"
#include "render/display/screenquad/screenquad.h"
#include "render/material/matmgr.h"
#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/rendergroup.h"
#include "render/scene/scenenode.h"
#include "render/shader/shadermgr.h"
#include "render/texture/manager/tex.h"
#include "sdk/gx/gx.h"

const E3D_Color SceneGraphManager::SHADOW_COLOR(0.95f, 0.86f, 0.99f, 0.8f);

namespace {

constexpr const char* kShadowTextureName = "(SceneManager-shadowTexture)";
constexpr const char* kReflectionTextureName = "(SceneManager-reflectionTexture)";
constexpr unsigned int kTargetFormat = 9;  // RGBA32
constexpr unsigned int kTargetLevels = 1;

// The depth pass's camera.
constexpr float kDepthFov = 60.0f;
// Casters nearer to the light's camera than this, or beyond kDepthFar, are clipped out of the
// depth texture.
constexpr float kDepthNear = 25.0f;
constexpr float kDepthFar = 2.5e5f;
constexpr float kDepthBias = 2.0f;

// The whole 640 x 480 overlay space, texture coordinates 0 to 1.
void ScreenQuad(CTex* poTexture, unsigned int uiColor, float fAlpha) {
    RenderQUAD(poTexture, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, uiColor, fAlpha);
}

// The target's area filled with a colour, untextured, before casters are drawn into it.
void ClearTarget(unsigned int uiColor) {
    // Without the test the quad covers the target whatever the depth buffer holds, and without the
    // write it cannot hide the casters drawn next. Neither state is switched back on here.
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    ScreenQuad(nullptr, uiColor, 1.0f);
}

// The set-up of both overlays, with their blend mode.
void BeginOverlay(GEOM_MatShaderConsole* poShader, CTex* poTexture, E3D_EBlendMode eBlend) {
    gDC->ResetContext();
    if (poShader) {
        poShader->SetAsCurrent();
        // An extra input for the shader, ignored when there is none; the baked texture itself is
        // passed to ScreenQuad.
        if (poTexture) poTexture->MakeCurrentTo(1);
    }
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_LIGHTING);
    gDC->Disable(E3D_S_LIGHTING);
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Disable(E3D_S_CULL_FACE);
    gDC->BlendMode(eBlend);
    gDC->Enable(E3D_S_TEXTURE);
}

}  // namespace

bool bPlanarShadowMatrix(const MTH_CPlane& oPlane, const MTH_CPoint4& oLight, MTH_CMat4x4& roMatrix) {
    const float p[4] = {oPlane.normal.x, oPlane.normal.y, oPlane.normal.z, oPlane.distance};
    const float l[4] = {oLight.x, oLight.y, oLight.z, oLight.w};
    const float fDot = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3];
    const float k = std::fabs(fDot);
    // Written this way round so that a NaN is refused as well as zero. roMatrix is left untouched
    // on false.
    if (!(k > 0.0f)) return false;
    // Each element is fDot on the diagonal minus light component i times plane component j, over
    // k. For the plane (0, 1, 0, 0) and the light (3, 10, 0, 0), fDot and k are 10: El(0, 1)
    // becomes -0.3 and row 1 is all zero, which removes the height.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) roMatrix.El(i, j) = ((i == j ? fDot : 0.0f) - p[j] * l[i]) / k;
    roMatrix.El(3, 3) = std::fabs(fDot - p[3] * l[3]);
    return true;
}

// ---- The graph ----------------------------------------------------------------------------------------------

SceneGraphManager::SceneGraphManager(const char* szName) {
    std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : "");
    // The root is kept apart from m_aoSceneNodes, so poGetSceneNode and DestroySceneNode do not
    // find it.
    m_poRoot = new SceneNode(this, "Root");
}

SceneGraphManager::~SceneGraphManager() {
    delete m_poRoot;
    m_aoSceneNodes.Reset();
}

SceneNode* SceneGraphManager::CreateSceneNode() {
    SceneNode* poNode = new SceneNode(this);
    m_aoSceneNodes.iAdd(poNode);
    return poNode;
}

SceneNode* SceneGraphManager::CreateSceneNode(const char* szName) {
    SceneNode* poNode = new SceneNode(this, szName);
    m_aoSceneNodes.iAdd(poNode);
    return poNode;
}

SceneNode* SceneGraphManager::poGetSceneNode(int i) const {
    SceneNode* const* ppoNode = m_aoSceneNodes.poGetAt(i);
    return ppoNode ? *ppoNode : nullptr;
}

void SceneGraphManager::DestroySceneNode(const char* szName) {
    if (!szName) return;
    for (int i = 0; i < m_aoSceneNodes.iGetNbElem(); ++i) {
        SceneNode* poNode = poGetSceneNode(i);
        if (strcasecmp(poNode->szGetName(), szName) != 0) continue;
        // A match is only taken off its parent; it is not deleted here and stays in
        // m_aoSceneNodes. The loop goes on, so every node with this name, ignoring case, is
        // detached.
        if (Node* poParent = poNode->poGetParent()) poParent->RemoveChild(poNode);
    }
}

void SceneGraphManager::UpdateCameraFromCorvane(Camera* poCamera) {
    if (m_poCurrentCamera) m_poCurrentCamera->UpdateFromCorvaneCamera(poCamera);
}

void SceneGraphManager::DestroyGraph() {
    m_aoSceneNodes.Reset();
    delete m_poRoot;
    LightMgr::Reset();
    RenderGroupManager::Reset();
    // The destructor deletes m_poRoot again, which is harmless on null, and RenderScene returns at
    // once without a root.
    m_poRoot = nullptr;
    GCNDL::Dispose();
}

// ---- Frame passes -------------------------------------------------------------------------------------------

void SceneGraphManager::I_UpdateSceneGraph() {
    if (m_poRoot) m_poRoot->I_UpdateNode(true, false);
}

void SceneGraphManager::I_CalculateVisibleObjects() {
    GEOM_MatMgr::m_bNewFrame = true;
    // Several passes in one frame come through here; without the clearing, renderables from an
    // earlier pass would be drawn again.
    RenderGroupManager::ClearGroups();
    if (m_poRoot) m_poRoot->I_CalculateVisibleObjects(m_poCurrentCamera);
}

void SceneGraphManager::I_RenderVisibleObjects() {
    I_CalculateVisibleObjects();
    // These groups are not sorted, so backward means last added first. The solids come before the
    // overlays because the overlays blend with what is already on the screen.
    RenderGroupManager::poGetGroup(RenderGroupManager::RG_SOLIDS)->Render(RenderGroup::RENDER_BACKWARD);
    if (m_bReflectionTextureReady) DrawReflectionTexture(m_fReflectionBlend, m_poReflectionShader, m_poReflectionTexture);
    if (m_bShadowTextureReady) DrawShadowTexture(nullptr, nullptr);
    // Drawn after the overlays, so that shadow and reflection do not tint these objects. The
    // groups of shadow casters and reflection casters, and custom groups, are not drawn in this
    // pass.
    RenderGroupManager::poGetGroup(RenderGroupManager::RG_SHADOWREFLECTIONCASTERS)->Render(RenderGroup::RENDER_BACKWARD);
    RenderGroupManager::poGetGroup(RenderGroupManager::RG_TRANSPARENT)->Render(RenderGroup::RENDER_BACKWARD);
    GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
}

void SceneGraphManager::I_RenderNodesAsAxis() {
    if (gDC) gDC->ResetContext();
    if (m_poRoot) m_poRoot->I_RenderDebugAxis(true);
}

void SceneGraphManager::RenderScene() {
    if (!m_poRoot || !gDC) return;
    // Must come first, as derived transforms are recomputed only in the update pass. The shadow,
    // reflection and depth passes do not run it and work with the transforms of the last one.
    I_UpdateSceneGraph();
    I_RenderVisibleObjects();
    if (m_bRenderNodeAxis) I_RenderNodesAsAxis();
}

void SceneGraphManager::RenderManualGroup(int iGroup) {
    I_CalculateVisibleObjects();
    // iGroup must be a fixed group or an index from CreateRenderGroup; the result is used without
    // a null check.
    RenderGroup* poGroup = RenderGroupManager::poGetGroup(iGroup);
    poGroup->Sort(m_poCurrentCamera);
    poGroup->Render(RenderGroup::RENDER_BACKWARD);
    GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
}

// ---- Shadow, reflection and depth passes --------------------------------------------------------------------

void SceneGraphManager::InitShadowTexture(int iWidth, int iHeight, const char* szShaderName) {
    GEOM_MatShaderConsole* poShader = GEOM_MatShaderMgr::poLoadShader(szShaderName ? szShaderName : "shadowcaster");
    if (!poShader || !poShader->bFileFound()) {
        warning_expanded(ERR_FILE, __LINE__,
                         "SceneGraphManager: Could not load shadow casting shader. Shadows will be disabled.");
        GEOM_MatMgr::SetShadowShader(nullptr);
        return;
    }
    GEOM_MatMgr::SetShadowShader(poShader);
    m_oShadowUnit.bInit(kShadowTextureName, iWidth, iHeight, kTargetFormat, kTargetLevels);
    m_oShadowUnit.m_iWrapU = m_oShadowUnit.m_iWrapV = 0;
    // RenderShadowPlane and DrawShadowTexture return at once while this is false, so a target that
    // could not be made simply gives no shadow.
    m_bShadowTextureReady = m_oShadowUnit.bIsValid();
}

void SceneGraphManager::InitReflectionTexture(int iWidth, int iHeight) {
    m_oReflectionUnit.bInit(kReflectionTextureName, iWidth, iHeight, kTargetFormat, kTargetLevels);
    m_oReflectionUnit.m_iWrapU = m_oReflectionUnit.m_iWrapV = 0;
    m_bReflectionTextureReady = m_oReflectionUnit.bIsValid();
}

void SceneGraphManager::RenderShadowPlane(const MTH_CPlane& oPlane) {
    if (!m_bShadowTextureReady || !gDC) return;
    Light* poLight = LightMgr::poGetClosestLight(MTH_CPoint3(0.0f, 0.0f, 0.0f), 0);
    if (!poLight || !poLight->poGetParentNode()) return;
    // The position is passed on with w = 0, so it acts as a direction from the origin. A light at
    // (0, 10, 0) casts straight down wherever the caster stands, and the plane's distance drops
    // out of the dot product.
    const MTH_CPoint3 p = poLight->poGetParentNode()->oGetWorldPosition();
    MTH_CMat4x4 oShadow;
    // A light in the plane flattens nothing: the texture keeps what it had.
    if (!bPlanarShadowMatrix(oPlane, MTH_CPoint4(p.x, p.y, p.z, 0.0f), oShadow)) return;

    // All early returns lie above this push; one added below it would have to pop the matrix
    // first.
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->MultMatrix(E3D_MM_MODELVIEW, oShadow);
    gDC->ResetContext();
    // Without casters the bake is the plain clear colour: one such bake is kept until casters come.
    I_CalculateVisibleObjects();
    RenderGroup* poCasters = RenderGroupManager::poGetGroup(RenderGroupManager::RG_SHADOWCASTERS);
    const bool bNoCasters = poCasters->iGetNbRenderables() == 0;
    // If casters are present in call 1 and gone in calls 2 and 3, call 1 bakes them, call 2 bakes
    // the clear colour over them and call 3 keeps that image, provided the bakes succeed with
    // pixel work.
    const bool bKeep = bNoCasters && m_bShadowTextureBaked && m_bShadowBakeEmpty;
    if (!bKeep && m_oShadowUnit.bStartBaking(E3D_TRS_COLOR, false)) {
        // White is neutral for the multiplying overlay: where no caster is drawn, the screen keeps
        // its colour.
        ClearTarget(0xFFFFFFFFu);
        GEOM_MatMgr::EnableShadowMaterial(true);
        GEOM_MatMgr::SetShadowColor(SHADOW_COLOR);
        poCasters->Render(RenderGroup::RENDER_FORWARD);
        GEOM_MatMgr::EnableShadowMaterial(false);
        const bool bBaked = m_oShadowUnit.bEndBaking(true, E3D_TRS_COLOR, false);
        // A bake without pixel work copied nothing: it is not kept.
        if (bBaked) m_bShadowBakeEmpty = bNoCasters && GXHostGetPixelWork();
        // Stays true after a failed bake, since the image from an earlier one can still be drawn.
        m_bShadowTextureBaked = bBaked || m_bShadowTextureBaked;
    }
    gDC->PopMatrix(E3D_MM_MODELVIEW);
    gDC->ClearBuffer(3);
}

// Not before the first bake: the texture then holds nothing to lay over the screen.
void SceneGraphManager::DrawShadowTexture(GEOM_MatShaderConsole* poShader, CTex* poTexture) {
    if (!m_bShadowTextureReady || !m_bShadowTextureBaked || !gDC) return;
    BeginOverlay(poShader, poTexture, E3D_BM_MULT);
    ScreenQuad(m_oShadowUnit.m_poTexture, 0xFFFFFFFFu, 1.0f);
}

void SceneGraphManager::RenderReflectionPlane(const MTH_CPoint3& oScale) {
    if (!m_bReflectionTextureReady || !gDC) return;
    gDC->ResetContext();
    // A mirroring scale such as (1, -1, 1) reverses the winding of triangles, so culling has to be
    // flipped with it. The flag is set whatever oScale holds, and is cleared at the end even if
    // baking did not start.
    GEOM_MatMgr::m_bCullFlipping = true;
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    MTH_CMat4x4 oMirror;
    oMirror.Scale(oScale);
    gDC->MultMatrix(E3D_MM_MODELVIEW, oMirror);
    if (m_oReflectionUnit.bStartBaking(E3D_TRS_COLOR, false)) {
        ClearTarget(0xFF000000u);
        RenderManualGroup(RenderGroupManager::RG_REFLECTIONCASTERS);
        m_oReflectionUnit.bEndBaking(true, E3D_TRS_COLOR, false);
    }
    gDC->PopMatrix(E3D_MM_MODELVIEW);
    GEOM_MatMgr::m_bCullFlipping = false;
}

void SceneGraphManager::DrawReflectionTexture(float fBlend, GEOM_MatShaderConsole* poShader, CTex* poTexture) {
    if (!m_bReflectionTextureReady || !gDC) return;
    BeginOverlay(poShader, poTexture, E3D_BM_ADD);
    // The same value in every channel dims the reflection evenly without tinting it.
    ScreenQuad(m_oReflectionUnit.m_poTexture, E3D_Color(fBlend, fBlend, fBlend, fBlend).uiRGBA(), fBlend);
}

void SceneGraphManager::RenderDepthTexture(Light* poLight, const MTH_CPoint3& oTarget) {
    if (!gDC || !poLight) return;
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->PushMatrix(E3D_MM_PROJECTION);
    // Declared before the camera, which is given its address, so that it is destroyed after it.
    GEOM_Frame oFrame;
    Camera oCamera;
    oCamera.SetViewFrame(&oFrame);
    oCamera.Perspective(kDepthFov, static_cast<float>(SCR_WIDTH) / static_cast<float>(SCR_HEIGHT), kDepthNear,
                        kDepthFar);
    // Up is the Z axis, so the light must not stand straight along Z from the target: up and view
    // direction would be parallel.
    oCamera.LookAt(poLight->oGetPosition(), oTarget, MTH_CPoint3(0.0f, 0.0f, 1.0f), kDepthFov);
    oCamera.PrepareDC(gDC);
    // Read back after PrepareDC has set up the light's view and before the pops below restore the
    // caller's matrices.
    gDC->GetMatrix(E3D_MM_MODELVIEW, LightMgr::m_oLightViewMatrix);
    gDC->GetMatrix(E3D_MM_PROJECTION, LightMgr::m_oLightProjectionMatrix);

    gDC->Enable(E3D_S_DEPTH_TEXTURE);
    gDC->DepthBiasLevel(kDepthBias);
    gDC->DepthBiasUnits(kDepthBias);
    // The same target as RenderShadowPlane uses, so a depth bake replaces the shadow image there.
    if (m_oShadowUnit.bStartBaking(E3D_TRS_COLOR, false)) {
        GEOM_MatMgr::EnableShadowMaterial(true);
        // The groups are not refilled here: these are the casters left by the last
        // I_CalculateVisibleObjects.
        RenderGroupManager::poGetGroup(RenderGroupManager::RG_SHADOWCASTERS)->Render(RenderGroup::RENDER_FORWARD);
        GEOM_MatMgr::EnableShadowMaterial(false);
        gDC->Disable(E3D_S_DEPTH_TEXTURE);
        // The console copies the depth here (source 8).
        m_oShadowUnit.bEndBaking(true, E3D_TRS_DEPTH, false);
    } else {
        // Both branches switch the state off, so it does not leak into later drawing when baking
        // fails to start.
        gDC->Disable(E3D_S_DEPTH_TEXTURE);
    }
    gDC->PopMatrix(E3D_MM_PROJECTION);
    gDC->PopMatrix(E3D_MM_MODELVIEW);
}
