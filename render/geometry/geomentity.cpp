/*
 * Builds entities out of geometry parts, sorts their instances into render groups and draws them.
 * AddGeomGroupAsLOD wraps each part of a group in an instance and stores the set as one level of
 * detail; SetCurrentLOD copies one level's pointers into m_aoCurrent. Grouping, drawing, locking
 * and the material and parameter setters work on that current list alone. UpdateRenderGroup files
 * the instances by the traits of their technique, and GeomSimpleInstance::Render draws one
 * instance pass by pass.
 */
#include "render/geometry/geomentity.h"

#include "render/display/displaycontext.h"
#include "render/geometry/simple.h"
#include "render/material/mat.h"
#include "render/material/matmgr.h"
#include "render/material/mattechnique.h"
#include "render/scene/graphcamera.h"
#include "render/scene/lightmgr.h"
#include "render/scene/node.h"
#include "render/scene/rendergroup.h"
#include "render/shader/shader.h"
#include "render/shader/shadermgr.h"

// ---- Instances ----------------------------------------------------------------------------------------------

float GeomSimpleInstance::fGetSquaredDepth(GraphCamera* poCamera) {
    Node* poNode = m_poOwner ? m_poOwner->poGetParentNode() : nullptr;
    if (!poNode || !poCamera) return 0.0f;
    const MTH_CPoint3 d = poNode->oGetWorldPosition() - poCamera->roGetPosition();
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

void GeomSimpleInstance::Render() {
    if (!m_poMaterial || !gDC) return;
    MTH_CMat4x4 oWorld;
    if (m_poOwner) {
        oWorld = m_poOwner->roGetNodeWorldTransform();
    } else {
        oWorld.Identity();
    }
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->MultMatrix(E3D_MM_MODELVIEW, oWorld);
    // The object matrix and the instance's parameters are shared statics, so they are set for this
    // instance before any pass is made current.
    GEOM_MatShaderMgr::m_oObjectMatrix = oWorld;
    GEOM_MatShaderMgr::m_poRenderableShaderParams = poGetShaderParameters();

    Node* poNode = m_poOwner ? m_poOwner->poGetParentNode() : nullptr;
    const MTH_CPoint3 oPosition = poNode ? poNode->oGetWorldPosition() : MTH_CPoint3(0.0f, 0.0f, 0.0f);

    GEOM_MatTechnique* poTechnique = m_poMaterial->poGetSuitableTechnique(0.0f, false);
    bool bFirst = true;
    // The cursor is walked to its end every time, so the next draw starts at the first pass.
    while (GEOM_MatPass* poPass = poTechnique ? poTechnique->poGetNextPass() : nullptr) {
        if (GEOM_MatMgr::m_bUseShadowMaterial) {
            // Shadow mode draws the geometry once, however many passes the technique has: a
            // three-pass material is drawn on the first and the other two only advance the cursor.
            if (!bFirst) continue;
            gDC->BlendMode(E3D_BM_COPY);
            gDC->Disable(E3D_S_DEPTH_WRITE);
            gDC->Disable(E3D_S_DEPTH_TEST);
            gDC->Disable(E3D_S_FOG);
            if (GEOM_MatMgr::m_poShadowShader) GEOM_MatMgr::m_poShadowShader->SetAsCurrent();
        } else {
            // Lights are chosen by their closeness to the parent node's world position, or to the
            // origin without one. An unlit pass, or a scene with no lights, turns lighting off so
            // that the state of an earlier draw does not carry over.
            if (poPass->m_bLighting && LightMgr::iGetNbLights() > 0)
                LightMgr::iBindClosestLights(oPosition, poPass->m_fShininess);
            else
                gDC->Disable(E3D_S_LIGHTING);
            poPass->MakeCurrent();
        }
        if (m_poGeometry) m_poGeometry->CleanRender();
        bFirst = false;
    }
    gDC->PopMatrix(E3D_MM_MODELVIEW);
}

// ---- Entities -----------------------------------------------------------------------------------------------

GeomEntity::GeomEntity(const char* szName) { SetName(szName); }

// An instance can join several groups. A plain solid goes to RG_SOLIDS alone; a solid that casts
// shadows goes to the shadow casters and the combined caster group but not to RG_SOLIDS; a
// transparent one that casts shadows goes to RG_TRANSPARENT and the shadow casters. Instances
// without a material or a suitable technique join none.
void GeomEntity::UpdateRenderGroup() {
    if (!m_bRenderEnabled) return;
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) {
        GeomSimpleInstance* poInstance = *m_aoCurrent.poGetAt(i);
        if (!poInstance || !poInstance->m_poMaterial) continue;
        GEOM_MatTechnique* poTechnique = poInstance->m_poMaterial->poGetSuitableTechnique(0.0f, false);
        if (!poTechnique) continue;
        const bool bSolid = poTechnique->m_bSolid;
        const bool bShadows = poTechnique->m_bCastsShadows, bReflections = poTechnique->m_bCastsReflections;
        poInstance->SetTransparency(!bSolid);
        if (!m_bCustomGroup) {
            if (bSolid && !bShadows && !bReflections) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_SOLIDS);
            if (!bSolid) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_TRANSPARENT);
            if (bShadows) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_SHADOWCASTERS);
            if (bReflections) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_REFLECTIONCASTERS);
            if (bSolid && (bShadows || bReflections))
                RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_SHADOWREFLECTIONCASTERS);
        } else {
            // The custom group stands in for the solid, transparent and combined caster groups;
            // the separate shadow and reflection groups are still filled.
            RenderGroupManager::AddToGroup(poInstance, m_iCustomGroup);
            if (bShadows) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_SHADOWCASTERS);
            if (bReflections) RenderGroupManager::AddToGroup(poInstance, RenderGroupManager::RG_REFLECTIONCASTERS);
        }
    }
}

// A level out of range leaves the current list as it was. Only pointers are copied, so the
// instances are shared with the level's own list, and a part added to that list later would not
// show up until the level is selected again.
void GeomEntity::SetCurrentLOD(unsigned int uiLOD) {
    if (uiLOD >= m_uiNbLODs) return;
    MEM_DynamicArray<GeomSimpleInstance*>* poLOD = m_aoLODs.poGetAt(static_cast<int>(uiLOD));
    if (!poLOD) return;
    m_aoCurrent.Reset();
    for (int i = 0; i < poLOD->iGetNbElem(); ++i) m_aoCurrent.iAdd(*poLOD->poGetAt(i));
}

GeomSimpleInstance* GeomEntity::poGetGeomSimpleInstance(unsigned int i) {
    if (i >= static_cast<unsigned int>(m_aoCurrent.iGetNbElem())) return nullptr;
    return *m_aoCurrent.poGetAt(static_cast<int>(i));
}

GEOM_Simple* GeomEntity::poGetGeomSimple(unsigned int i) {
    GeomSimpleInstance* poInstance = poGetGeomSimpleInstance(i);
    return poInstance ? poInstance->m_poGeometry : nullptr;
}

// Reads any level without making it current, unlike poGetGeomSimpleInstance, whose index refers to
// the current list.
GeomSimpleInstance* GeomEntity::poGetLODInstance(unsigned int uiLOD, int i) {
    if (uiLOD >= m_uiNbLODs) return nullptr;
    MEM_DynamicArray<GeomSimpleInstance*>* poLOD = m_aoLODs.poGetAt(static_cast<int>(uiLOD));
    if (!poLOD || i < 0 || i >= poLOD->iGetNbElem()) return nullptr;
    return *poLOD->poGetAt(i);
}

int GeomEntity::iGetNbLODInstances(unsigned int uiLOD) {
    if (uiLOD >= m_uiNbLODs) return 0;
    MEM_DynamicArray<GeomSimpleInstance*>* poLOD = m_aoLODs.poGetAt(static_cast<int>(uiLOD));
    return poLOD ? poLOD->iGetNbElem() : 0;
}

void GeomEntity::SetShaderParameter(eShaderParamIndex eIndex, const MTH_CPoint4& v) {
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) (*m_aoCurrent.poGetAt(i))->SetShaderParameter(eIndex, v);
}

// Replaces the material of the current level's instances only; the geometry's own material and the
// other levels keep theirs. Groups already filled are not re-sorted, so a change of transparency
// or casting counts from the next UpdateRenderGroup.
void GeomEntity::SetCascadedMaterial(GEOM_Mat* poMaterial) {
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) (*m_aoCurrent.poGetAt(i))->m_poMaterial = poMaterial;
}

// Pairs with UnlockBuffers, which walks the current list again. The level must not change between
// the two calls, or the unlock would reach different geometry and leave this one locked.
void GeomEntity::LockBuffers() {
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) {
        GEOM_Simple* poGeometry = (*m_aoCurrent.poGetAt(i))->m_poGeometry;
        if (!poGeometry) continue;
        poGeometry->pfLockPntLst();
        poGeometry->pfLockNrmLst();
        poGeometry->pfLockMapLst();
    }
}

void GeomEntity::UnlockBuffers() {
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) {
        GEOM_Simple* poGeometry = (*m_aoCurrent.poGetAt(i))->m_poGeometry;
        if (!poGeometry) continue;
        poGeometry->UnLockPntLst();
        poGeometry->UnLockNrmLst();
        poGeometry->UnLockMapLst();
    }
}

// Draws at once, past the render groups and the m_bRenderEnabled test that UpdateRenderGroup
// makes.
void GeomEntity::ForceRender() {
    for (int i = 0; i < m_aoCurrent.iGetNbElem(); ++i) (*m_aoCurrent.poGetAt(i))->Render();
}

// ---- Factory ------------------------------------------------------------------------------------------------

GeomEntity* GeomEntityManager::poCreateEmptyGeomEntity(const char* szName) { return new GeomEntity(szName); }

void GeomEntityManager::AddGeomGroupAsLOD(GeomEntity* poEntity, GEOM_CompositeGeometry* poGroup) {
    if (!poEntity || !poGroup) return;
    // The count before the addition is the index of the new level: the first group becomes level
    // 0, the second level 1.
    const unsigned int uiLOD = poEntity->m_uiNbLODs;
    poEntity->m_aoLODs.iAdd(MEM_DynamicArray<GeomSimpleInstance*>(0, 10));
    MEM_DynamicArray<GeomSimpleInstance*>* poLOD = poEntity->m_aoLODs.poGetAt(static_cast<int>(uiLOD));
    if (!poLOD) return;
    ++poEntity->m_uiNbLODs;
    for (int i = 0; i < poGroup->m_iNbParts; ++i) {
        GeomSimpleInstance* poInstance = new GeomSimpleInstance;
        if (!poInstance) break;
        poInstance->m_poGeometry = poGroup->poGetPart(i);
        // The instance starts with the part's material but holds its own pointer, which is what
        // lets SetCascadedMaterial change one entity without touching the geometry.
        poInstance->m_poMaterial = poInstance->m_poGeometry->m_poMaterial;
        poInstance->m_poOwner = poEntity;
        poLOD->iAdd(poInstance);
    }
    // Only the first level sets the bounding box and becomes current. This has to follow the loop,
    // since SetCurrentLOD copies the list as it stands.
    if (uiLOD == 0) {
        const float* b = poGroup->m_afBox;
        // The box array interleaves its corners: elements 1, 3 and 5 make the first point, 0, 2
        // and 4 the second.
        poEntity->m_oLocalAABB = BV_AxisAligned(MTH_CPoint3(b[1], b[3], b[5]), MTH_CPoint3(b[0], b[2], b[4]));
        poEntity->SetCurrentLOD(0);
    }
}
