/*
 * Lets the player pick a part of the body model with the pointer and turns the model in quarter
 * turns. Init finds the model and loads the materials; Enable must then switch the picker on
 * before Update or Render do anything. Update casts a ray from the scene camera through the
 * pointer, and the name of the nearest mesh hit becomes the part pointed at, or the selected one
 * when A is pressed. ChangeMaterials turns those two names into materials and sounds. Without a
 * model or scene node the methods that need one do nothing.
 */
#include "vision/shapeselectormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/actormgr.h"
#include "animation/animatedmodel.h"
#include "animation/library/softskin.h"
#include "foundation/error.h"
#include "foundation/peripheral.h"
#include "render/cursor.h"
#include "render/display/displaycontext.h"
#include "render/geometry/geomentity.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "vision/morphscan.h"
#include "vision/visionhooks.h"

namespace {

constexpr int kInputA = 7;  // the remote's A button in the input records
const MTH_CPoint3 kEye(-60.0f, -375.0f, 160.0f);
const MTH_CPoint3 kTarget(-60.0f, 0.0f, 100.0f);
const MTH_CPoint3 kUp(0.0f, 1.0f, 0.0f);

// A null name becomes an empty one, and a name longer than the buffer is cut.
void CopyName(char* szOut, const char* szName) { std::snprintf(szOut, CShapeSelectorMat::NAME_SIZE, "%s", szName ? szName : ""); }

MTH_CPoint3 Sub(const MTH_CPoint3& a, const MTH_CPoint3& b) { return MTH_CPoint3(a.x - b.x, a.y - b.y, a.z - b.z); }
float Dot(const MTH_CPoint3& a, const MTH_CPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MTH_CPoint3 Cross(const MTH_CPoint3& a, const MTH_CPoint3& b) {
    return MTH_CPoint3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Axis(const MTH_CPoint3& p, int i) { return i == 0 ? p.x : i == 1 ? p.y : p.z; }

// A material that does not load is returned as null after the notice; SetMaterial ignores null, so
// the mesh then keeps the look it has.
GEOM_Mat* poLoadReported(const char* szName) {
    GEOM_Mat* poMaterial = GEOM_MatMgr::poLoadMaterial(szName, CShapeSelectorMat::MATERIAL_FOLDER, true, true);
    if (!poMaterial) ERR_Notice("ShapeSelectorMat: Couldn't find %s material", szName);
    return poMaterial;
}

}  // namespace

CShapeSelectorMat::CShapeSelectorMat() {
    m_oRayOrigin = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_oRayDir = MTH_CPoint3(1.0f, 0.0f, 0.0f);
    m_bEnabled = false;
    m_poBaseMaterial = nullptr;
    for (int p = 0; p < NUM_PARTS; ++p) {
        // The names are filled here too, so iGetPart can compare them before Init.
        std::snprintf(m_aszPartNames[p], sizeof m_aszPartNames[p], "%s", cMeshShapeSelector::PART_NAMES[p]);
        m_apoSelectedMaterials[p] = m_apoOverMaterials[p] = nullptr;
    }
    m_poModel = nullptr;
    m_poNode = nullptr;
    m_poSceneGraph = nullptr;
    m_oViewport.Set(0, 0, 640, 480);
    m_oCamera.SetViewFrame(&m_oCameraFrame);
    m_iSelected = m_iSuggested = NO_PART;
    m_szSelectedName[0] = m_szOverName[0] = m_szLastClicked[0] = m_szLastRolledOver[0] = '\0';
    m_poHighlighted = nullptr;
    // Ready from the start, or the first quarter turn would be refused.
    m_bReady = true;
    m_bRotating = false;
    m_bPositive = true;
    m_iAngle = m_iTargetAngle = 0;
    m_oNearest.szName[0] = '\0';
    m_oNearest.fDistance = 0.0f;
}

void CShapeSelectorMat::SetUpCamera() {
    const int iHeight = m_oViewport.bottom - m_oViewport.top;
    // A viewport without height would divide by zero, so the standard aspect is used for it.
    const float fAspect = iHeight ? static_cast<float>(m_oViewport.right - m_oViewport.left) / static_cast<float>(iHeight) : ASPECT;
    m_oCamera.Perspective(FOV, fAspect, NEAR_PLANE, FAR_PLANE);
    m_oCamera.LookAt(kEye, kTarget, kUp, FOV);
}

void CShapeSelectorMat::Init(SceneGraphManager* poSceneGraph) {
    m_poSceneGraph = poSceneGraph;
    // Comes first: the node set up below and the meshes in Reset are the ones found here.
    CheckModel();
    // A highlight kept from an earlier model would point at an instance that is no longer the one
    // shown.
    m_poHighlighted = nullptr;
    if (m_poNode) {
        m_poNode->SetPosition(0.0f, 0.0f, 0.0f);
        m_poNode->SetScale(1.0f, 1.0f, 1.0f);
    }
    SetUpCamera();
    m_poBaseMaterial = GEOM_MatMgr::poLoadMaterial(BASE_MATERIAL, MATERIAL_FOLDER, true, true);
    if (!m_poBaseMaterial) ERR_Notice("ShapeSelectorMat: Couldn't find MeshShapeSelector material");
    for (int p = 0; p < NUM_PARTS; ++p) {
        std::snprintf(m_aszPartNames[p], sizeof m_aszPartNames[p], "%s", cMeshShapeSelector::PART_NAMES[p]);
        char szName[32];
        std::snprintf(szName, sizeof szName, "%s_selected", m_aszPartNames[p]);
        m_apoSelectedMaterials[p] = poLoadReported(szName);
        std::snprintf(szName, sizeof szName, "%s_over", m_aszPartNames[p]);
        m_apoOverMaterials[p] = poLoadReported(szName);
    }
    m_iSuggested = m_iSelected = NO_PART;
    // Last, because it puts the base material just loaded on the meshes.
    Reset();
}

// Puts the node back in place while it is still known, then forgets model and node; nothing is
// deleted here.
void CShapeSelectorMat::Finish() {
    if (m_poNode) {
        m_poNode->SetPosition(0.0f, 0.0f, 0.0f);
        m_poNode->SetScale(1.0f, 1.0f, 1.0f);
    }
    SetUpCamera();
    m_oRayOrigin = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_oRayDir = MTH_CPoint3(1.0f, 0.0f, 0.0f);
    m_bEnabled = false;
    m_poSceneGraph = nullptr;
    m_poModel = nullptr;
    m_poNode = nullptr;
    m_poHighlighted = nullptr;
}

// Looks the model up anew through the body-scan hook. Without a hook, a body or a valid current
// model both pointers become null, which the other methods test for.
void CShapeSelectorMat::CheckModel() {
    cMeshShapeSelector* poBody = CVisionHooks::ms_pfnBodyScan ? CVisionHooks::ms_pfnBodyScan() : nullptr;
    const bool bValid = poBody && poBody->bIsModelValid(poBody->m_iCurrentModel);
    const int iActor = bValid ? poBody->m_aiActor[poBody->m_iCurrentModel] : -1;
    m_poModel = bValid ? CActorMgr::poGetActorModel(iActor) : nullptr;
    m_poNode = bValid ? CActorMgr::poGetActorSceneNode(iActor) : nullptr;
}

void CShapeSelectorMat::SetMaterial(GeomSimpleInstance* poInstance, GEOM_Mat* poMaterial) {
    // Keeps the instance's material when the wanted one is missing. The instance itself is not
    // tested, so callers must pass one that exists.
    if (!poMaterial) return;
    CTexMgr::m_bTextureSharing = true;
    poInstance->m_poMaterial = poMaterial;
    CTexMgr::m_bTextureSharing = true;
}

// ChangeMaterials plays its sounds through this pointer, which starts at PlaySoundEvent.
void (*CShapeSelectorMat::ms_pfnPlaySound)(const char*, int) = &CShapeSelectorMat::PlaySoundEvent;

void CShapeSelectorMat::PlaySoundEvent(const char* szName, int iLine) { CQVZSndMgr::PlayEvent(CSndSys::GetEventID(szName), iLine); }

// Puts the base material on all named meshes, whether or not they are parts. The names of the last
// clicked and last rolled-over parts stay, so the same part does not sound again straight after a
// reset.
void CShapeSelectorMat::Reset() {
    m_szSelectedName[0] = m_szOverName[0] = '\0';
    m_iSelected = NO_PART;
    if (!m_poModel) return;
    for (int e = 0; e < m_poModel->iGetNbEntities(); ++e) {
        GeomEntity* poEntity = m_poModel->poGetEntity(e);
        for (int i = 0; poEntity && i < poEntity->iGetNbCurrentInstances(); ++i) {
            GeomSimpleInstance* poInstance = poEntity->poGetGeomSimpleInstance(static_cast<unsigned int>(i));
            if (poInstance && poInstance->m_poGeometry && poInstance->m_poGeometry->m_szName)
                SetMaterial(poInstance, m_poBaseMaterial);
        }
    }
}

// The comparison is exact, including case; null and names that are no part give -1.
int CShapeSelectorMat::iGetPart(const char* szName) const {
    for (int p = 0; szName && p < NUM_PARTS; ++p)
        if (std::strcmp(szName, m_aszPartNames[p]) == 0) return p;
    return -1;
}

void CShapeSelectorMat::SuggestPart(int iPart) {
    // The unsigned comparison also turns away negative part numbers.
    if (!m_poModel || static_cast<unsigned int>(iPart) >= static_cast<unsigned int>(NUM_PARTS)) return;
    CopyName(m_szSelectedName, m_aszPartNames[iPart]);
    // With the same name as selected and as pointed at, ChangeMaterials takes its selected branch:
    // the part gets the selected look, and the click sounds if it was not the last one clicked.
    CopyName(m_szOverName, m_aszPartNames[iPart]);
    const int iIndex = iGetPart(m_szSelectedName);
    m_iSuggested = iIndex < 0 ? NO_PART : iIndex;
    m_iSelected = m_iSuggested;
    ChangeMaterials();
}

// Switching on or off drops a turn under way and sets the counted angle to 0; the node's
// orientation is not touched here.
void CShapeSelectorMat::Enable(bool bEnable) {
    m_bEnabled = bEnable;
    m_bReady = true;
    m_bRotating = false;
    m_bPositive = true;
    m_iAngle = 0;
}

void CShapeSelectorMat::StartQuarterTurn(float fAngle) {
    // A turn in progress is finished first: requests made meanwhile are dropped, not queued.
    if (!m_bReady) return;
    m_bReady = false;
    m_bRotating = true;
    // Just the sign of fAngle counts; the turn is 90 degrees whatever its size.
    m_bPositive = fAngle > 0.0f;
    if (m_bPositive) {
        m_iTargetAngle = m_iAngle + 90;
        // Angle and target move by a full turn together, so the distance stays 90: from 360 the
        // target 450 becomes 90 and the angle 0.
        if (m_iTargetAngle > 360) m_iTargetAngle -= 360, m_iAngle -= 360;
    } else {
        m_iTargetAngle = m_iAngle - 90;
        // Likewise backwards: from 0 the target -90 becomes 270 and the angle 360.
        if (m_iTargetAngle < 0) m_iTargetAngle += 360, m_iAngle += 360;
    }
}

void CShapeSelectorMat::Update(float fDeltaT) {
    if (!m_bEnabled || !m_poNode) return;
    // The node is updated before the picking, which reads the entities' world transforms.
    m_poNode->I_UpdateNode(true, true);
    UpdateSelection(fDeltaT);
    if (!m_bRotating) return;
    const int iRemaining = m_bPositive ? m_iTargetAngle - m_iAngle : m_iAngle - m_iTargetAngle;
    float f = 1.0f;
    // Slows the end of the turn: with half of TURN_SLOWDOWN left the factor is 0.57. The added
    // 0.07 keeps the step from shrinking to nothing near the target.
    if (iRemaining <= TURN_SLOWDOWN) f = 0.07f + static_cast<float>(iRemaining) / static_cast<float>(TURN_SLOWDOWN);
    // The step is per call and fDeltaT does not enter, so the turn's duration follows the frame
    // rate.
    const float fStep = static_cast<float>(TURN_STEP) * f;
    // Whole degrees, the fraction cut off: 100 + 2.5 gives 102 and 100 - 2.5 gives 97. A forward
    // step below 1 would leave the angle where it is.
    m_iAngle = static_cast<int>(static_cast<float>(m_iAngle) + (m_bPositive ? fStep : -fStep));
    if (m_bPositive ? m_iAngle >= m_iTargetAngle : m_iAngle <= m_iTargetAngle) {
        // The last step may overshoot, so the angle is set to the target; this keeps it at
        // multiples of 90 between turns.
        m_iAngle = m_iTargetAngle;
        m_bRotating = false;
        m_bReady = true;
    }
    // A quaternion takes half the angle: 90 degrees about z gives (0, 0, 0.707, 0.707).
    const float fHalf = 0.5f * static_cast<float>(m_iAngle) * DEG_TO_RAD;
    m_poNode->SetOrientation(MTH_Quaternion(0.0f, 0.0f, std::sin(fHalf), std::cos(fHalf)));
}

void CShapeSelectorMat::UpdateSelection(float) {
    if (!m_poModel) return;
    // The old highlight is taken off before the new test, so it also disappears when the pointer
    // has left the model and the method returns early.
    if (m_poHighlighted) {
        SetMaterial(m_poHighlighted, m_poBaseMaterial);
        m_poHighlighted = nullptr;
    }
    const int cx = static_cast<int>(CCursor::fGetX()), cy = static_cast<int>(CCursor::fGetY());
    m_szOverName[0] = '\0';
    // The model stands in the menu scene, drawn by the scene camera over the whole picture, which
    // the pointer's 640 x 480 spans too: the page's frame around it does not shift the pointer.
    const MTH_CPoint2 oPoint(static_cast<float>(cx) / 640.0f, static_cast<float>(cy) / 480.0f);
    Camera* poCamera = CVisionHooks::ms_pfnSceneCamera ? CVisionHooks::ms_pfnSceneCamera() : nullptr;
    if (!poCamera) return;
    GetCameraToViewportRay(oPoint, *poCamera);
    // An empty name means no hit so far; the first hit is then accepted at any distance.
    m_oNearest.szName[0] = '\0';
    m_oNearest.fDistance = 0.0f;
    for (int e = 0; e < m_poModel->iGetNbEntities(); ++e)
        CheckPrimitiveIntersection(m_poModel->poGetEntity(e), m_oRayOrigin, m_oRayDir, &m_oNearest);
    CopyName(m_szOverName, m_oNearest.szName);
    const int iPart = iGetPart(m_szOverName);
    // Nothing or no part under the pointer: the selection and its material stay as they are.
    if (iPart < 0) return;
    // The name is copied before ChangeMaterials runs, so the part shows its selected look in the
    // same frame.
    if (gaInput[0].m_aucPressed[kInputA]) {
        m_iSelected = iPart;
        CopyName(m_szSelectedName, m_szOverName);
    }
    ChangeMaterials();
    SetUpCamera();
}

// Tests the ray against the triangles of one entity in world space and updates poHit when a nearer
// one is found. Called for one entity after another with the same poHit, it leaves the nearest hit
// of the whole model.
void CShapeSelectorMat::CheckPrimitiveIntersection(GeomEntity* poEntity, const MTH_CPoint3& roOrigin,
                                                   const MTH_CPoint3& roDir, THit* poHit) {
    if (!poEntity || !poHit) return;
    // The points are read here, outside drawing: skins left for the draw are completed first.
    Kinema::SoftSkinDeformer::SkinPending();
    MTH_CMat4x4 oWorld = poEntity->roGetNodeWorldTransform();
    for (int k = 0; k < poEntity->iGetNbCurrentInstances(); ++k) {
        GeomSimpleInstance* poInstance = poEntity->poGetGeomSimpleInstance(static_cast<unsigned int>(k));
        GEOM_Simple* poGeometry = poInstance ? poInstance->m_poGeometry : nullptr;
        if (!poGeometry || poGeometry->m_eFaceType != E3D_FT_TRIANGLES || poGeometry->m_iNbIndices <= 0 ||
            !poGeometry->m_pusIndices)
            continue;
        const float* pfPoints = poGeometry->pfLockPntLst();
        if (!pfPoints) continue;
        const int iTriangles = poGeometry->m_iNbIndices / 3;
        for (int j = 0; j < iTriangles; ++j) {
            const unsigned short* pusTri = poGeometry->m_pusIndices + 3 * j;
            // Indices beyond the vertex list would read outside the locked points.
            if (pusTri[0] >= poGeometry->m_iNbVertices || pusTri[1] >= poGeometry->m_iNbVertices ||
                pusTri[2] >= poGeometry->m_iNbVertices)
                continue;
            MTH_CPoint3 a(pfPoints[3 * pusTri[0]], pfPoints[3 * pusTri[0] + 1], pfPoints[3 * pusTri[0] + 2]);
            MTH_CPoint3 b(pfPoints[3 * pusTri[1]], pfPoints[3 * pusTri[1] + 1], pfPoints[3 * pusTri[1] + 2]);
            MTH_CPoint3 c(pfPoints[3 * pusTri[2]], pfPoints[3 * pusTri[2] + 1], pfPoints[3 * pusTri[2] + 2]);
            // Taken from the untransformed corners, which the next lines overwrite.
            const MTH_CPoint3 n = Cross(Sub(b, a), Sub(c, a));
            oWorld.MultVec3(a, a);
            oWorld.MultVec3(b, b);
            oWorld.MultVec3(c, c);
            // The fourth component 0 keeps the world matrix's translation out of the direction.
            MTH_CPoint4 oNormal(n.x, n.y, n.z, 0.0f), oWorldNormal;
            oWorld.MultVec4(oNormal, oWorldNormal);
            MTH_CPoint3 N(oWorldNormal.x, oWorldNormal.y, oWorldNormal.z);
            const float fLength = std::sqrt(Dot(N, N));
            // A triangle without area has no normal, and dividing by its length would fail.
            if (fLength <= 0.0f) continue;
            N = MTH_CPoint3(-N.x / fLength, -N.y / fLength, -N.z / fLength);
            // Only triangles facing the ray: edge-on ones and those seen from behind are skipped.
            const float d = Dot(N, roDir);
            if (!(d < -EPSILON)) continue;
            // The ray's direction has length 1, so t is a world distance and can be compared
            // between meshes. A negative t lies behind the origin.
            const float t = Dot(N, Sub(a, roOrigin)) / d;
            if (t < 0.0f) continue;
            // Picks two axes for a flat test by dropping the one where the normal is largest, so
            // the projected triangle does not collapse to a line. A normal along z leaves y and x.
            int i = 1, jAxis = 2;
            if (std::fabs(N.y) > std::fabs(N.z)) {
                if (std::fabs(N.y) > std::fabs(N.x)) i = 0;
            } else if (std::fabs(N.z) > std::fabs(N.x)) {
                jAxis = 0;
            }
            const MTH_CPoint3 h(t * roDir.x + roOrigin.x, t * roDir.y + roOrigin.y, t * roDir.z + roOrigin.z);
            const float bu = Axis(b, i) - Axis(a, i), bv = Axis(b, jAxis) - Axis(a, jAxis);
            const float cu = Axis(c, i) - Axis(a, i), cv = Axis(c, jAxis) - Axis(a, jAxis);
            const float hu = Axis(h, i) - Axis(a, i), hv = Axis(h, jAxis) - Axis(a, jAxis);
            // Weights of the hit point along the two edges, scaled by the doubled area: with b at
            // (4, 0), c at (0, 4) and the hit at (1, 1) they are 4 and 4 of 16, and a sum of 8 is
            // inside.
            const float alpha = hu * cv - cu * hv, beta = bu * hv - hu * bv, area = bu * cv - cu * bv;
            // A little slack at the edges, so that a ray between two neighbouring triangles is not
            // lost. The area's sign follows the winding after projection, hence the mirrored
            // comparisons.
            const float tol = -EPSILON * area;
            if (area > 0.0f) {
                if (alpha < tol || beta < tol || alpha + beta > area - tol) continue;
            } else if (alpha > tol || beta > tol || alpha + beta < area - tol) {
                continue;
            }
            // The nearest hit along the ray wins, whatever the mesh order.
            if (poHit->szName[0] && t >= poHit->fDistance) continue;
            // A mesh without a name cannot be picked and does not hide what lies behind it.
            if (!poGeometry->m_szName) continue;
            CopyName(poHit->szName, poGeometry->m_szName);
            poHit->fDistance = t;
        }
        // Pairs with the lock above; the triangle loop leaves no other way out, and a return added
        // there would skip this.
        poGeometry->UnLockPntLst();
    }
}

// Sets the picking ray from a point given as fractions of the picture, y downwards. The centre
// (0.5, 0.5) gives x and y 0, straight ahead along the view's negative z.
void CShapeSelectorMat::GetCameraToViewportRay(const MTH_CPoint2& roPoint, Camera& roCamera) {
    MTH_CMat4x4 P;
    roCamera.GetProjectionMatrix(P);
    const float x = (2.0f * roPoint.x - 1.0f) / P.m[0];
    const float y = (1.0f - 2.0f * roPoint.y) / P.m[5];
    const float f = roCamera.fGetFar();
    MTH_CMat4x4 oView;
    if (GEOM_Frame* poFrame = roCamera.poGetViewFrame()) oView = poFrame->m_oMatrix;
    else oView.Identity();
    MTH_CMat4x4 oInverse;
    oView.Inverse(oInverse);
    // The inverse of the view matrix carries the camera's world position in its translation.
    m_oRayOrigin = MTH_CPoint3(oInverse.m[12], oInverse.m[13], oInverse.m[14]);
    MTH_CPoint3 oFar;
    oInverse.MultVec3(MTH_CPoint3(x * f, y * f, -f), oFar);
    MTH_CPoint3 oDir = Sub(oFar, m_oRayOrigin);
    const float fLength = std::sqrt(Dot(oDir, oDir));
    // Length 1 is what makes t a distance in the intersection test.
    if (fLength > 0.0f) oDir = MTH_CPoint3(oDir.x / fLength, oDir.y / fLength, oDir.z / fLength);
    m_oRayDir = oDir;
}

// Runs again each frame the pointer is on a part, so it sets all named meshes from the two names
// and sounds only on a change.
void CShapeSelectorMat::ChangeMaterials() {
    if (!m_poModel) return;
    const int iOver = iGetPart(m_szOverName);
    for (int e = 0; e < m_poModel->iGetNbEntities(); ++e) {
        GeomEntity* poEntity = m_poModel->poGetEntity(e);
        for (int i = 0; poEntity && i < poEntity->iGetNbCurrentInstances(); ++i) {
            GeomSimpleInstance* poInstance = poEntity->poGetGeomSimpleInstance(static_cast<unsigned int>(i));
            const char* szName = poInstance && poInstance->m_poGeometry ? poInstance->m_poGeometry->m_szName : nullptr;
            if (!szName) continue;
            if (iOver >= 0 && std::strcmp(szName, m_szOverName) == 0) {
                if (std::strcmp(m_szSelectedName, m_szOverName) == 0) {
                    SetMaterial(poInstance, m_apoSelectedMaterials[iOver]);
                    // Compared with the last part clicked, so holding the pointer on the selected
                    // part does not repeat the sound.
                    if (std::strcmp(m_szLastClicked, m_szOverName) != 0) {
                        ms_pfnPlaySound(CLICK_SOUND, SOUND_LINE);
                        CopyName(m_szLastClicked, m_szOverName);
                    }
                } else {
                    SetMaterial(poInstance, m_apoOverMaterials[iOver]);
                    // Remembered so that the next UpdateSelection can put the base material back.
                    m_poHighlighted = poInstance;
                    if (std::strcmp(m_szLastRolledOver, m_szOverName) != 0) {
                        ms_pfnPlaySound(ROLLOVER_SOUND, SOUND_LINE);
                        CopyName(m_szLastRolledOver, m_szOverName);
                    }
                }
                continue;
            }
            // A part keeps a material of its own (one whose name carries the part's, such as the
            // weight's transparent one) and the selected part keeps its look; the picker's over
            // and selected materials of a part no longer selected go back to the base.
            if (std::strcmp(szName, m_szSelectedName) == 0) continue;
            GEOM_Mat* poCurrent = poInstance->m_poMaterial;
            const char* szCurrent = poCurrent ? poCurrent->szGetName() : nullptr;
            const int iPart = iGetPart(szName);
            // The picker's own materials also carry the part's name, so they are told apart by
            // pointer; otherwise the name test below would keep them on for good.
            const bool bPickerOwn = iPart >= 0 && (poCurrent == m_apoOverMaterials[iPart] || poCurrent == m_apoSelectedMaterials[iPart]);
            if (szCurrent && std::strstr(szCurrent, szName) && !bPickerOwn) continue;
            SetMaterial(poInstance, m_poBaseMaterial);
        }
    }
}

void CShapeSelectorMat::SetViewport(const E3D_CRect& roRect) {
    m_oViewport = roRect;
    // The aspect comes from the viewport, so the camera has to be set up again.
    SetUpCamera();
}

// Draws no meshes: it hands the picker's camera to the display context under its own viewport and
// then restores the previous one for whatever is drawn next.
void CShapeSelectorMat::Render(bool) {
    if (!m_bEnabled || !gDC) return;
    gDC->ResetContext();
    const E3D_CRect oPrevious = gDC->roViewport();
    gDC->Viewport(m_oViewport);
    m_oCamera.PrepareDC(gDC);
    gDC->Viewport(oPrevious);
}
