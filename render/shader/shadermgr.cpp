/*
 * Keeps a list of loaded shaders in static storage, so all callers share the same state.
 * poLoadShader searches the list before it creates and appends a shader; UpdateTimes and
 * ReloadAllGroups then walk that list. A reload works on the shader objects in place, so pointers
 * handed out earlier stay good, whereas Reset deletes the objects and ends those pointers.
 */
#include "render/shader/shadermgr.h"

#include <strings.h>

#include <cstdio>

#include "foundation/cstr.h"

MEM_DynamicArray<GEOM_MatShaderMgr::GMS_ShaderTag> GEOM_MatShaderMgr::ms_aLoadedShaders(0, 10);
int GEOM_MatShaderMgr::m_iCurrentGroup = 0;
MTH_CPoint4* GEOM_MatShaderMgr::m_poRenderableShaderParams = nullptr;
MTH_CMat4x4 GEOM_MatShaderMgr::m_oObjectMatrix;
E3D_Color GEOM_MatShaderMgr::ms_oShadowColor;
E3D_Color GEOM_MatShaderMgr::ms_oSpecularColor(0.0f, 0.0f, 0.0f, 0.0f);
MTH_CPoint3 GEOM_MatShaderMgr::m_oEyePosition;
MTH_CPoint3 GEOM_MatShaderMgr::m_oEyeDirection;

GEOM_MatShaderConsole* GEOM_MatShaderMgr::poLoadShader(const char* szName) {
    if (!szName) szName = "";
    for (int i = 0; i < ms_aLoadedShaders.iGetNbElem(); ++i) {
        const GMS_ShaderTag* poTag = ms_aLoadedShaders.poGetAt(i);
        // m_bUsed is tested first because a blank tag holds a null shader pointer. Names that
        // agree in their first MAX_NAME_LENGTH characters count as the same shader.
        if (poTag->m_bUsed && !strncasecmp(poTag->m_poShader->szGetName(), szName, GEOM_MatShaderConsole::MAX_NAME_LENGTH))
            return poTag->m_poShader;
    }
    GEOM_MatShaderConsole* poShader = new GEOM_MatShaderConsole;
    poShader->LoadShader(!strcasecmp(szName, "*BASIC TEXTURE*") ? "stdmap" : szName);
    GMS_ShaderTag stTag;
    stTag.m_poShader = poShader;
    stTag.m_bUsed = true;
    stTag.m_iGroup = m_iCurrentGroup;
    ms_aLoadedShaders.iAdd(stTag);
    CStr::CompactFree();
    return poShader;
}

void GEOM_MatShaderMgr::ReloadAllGroups() {
    for (int i = 0; i < ms_aLoadedShaders.iGetNbElem(); ++i) {
        GEOM_MatShaderConsole* poShader = ms_aLoadedShaders.poGetAt(i)->m_poShader;
        if (!poShader) continue;
        poShader->Destroy();
        // From the blank layer: parsing over the old settings would append every UV animation
        // a second time.
        poShader->ResetSettings();
        // The name goes through a local copy, so LoadShader is not handed a pointer obtained from
        // the very shader it is filling.
        char szName[GEOM_MatShaderBase::NAME_SIZE];
        std::snprintf(szName, sizeof szName, "%s", poShader->szGetName());
        poShader->LoadShader(szName);
    }
}

void GEOM_MatShaderMgr::UpdateTimes(float fDeltaTime) {
    for (int i = 0; i < ms_aLoadedShaders.iGetNbElem(); ++i) {
        const GMS_ShaderTag* poTag = ms_aLoadedShaders.poGetAt(i);
        if (poTag->m_bUsed && poTag->m_poShader) poTag->m_poShader->Update(fDeltaTime);
    }
}

void GEOM_MatShaderMgr::Reset() {
    for (int i = 0; i < ms_aLoadedShaders.iGetNbElem(); ++i) {
        GMS_ShaderTag* poTag = ms_aLoadedShaders.poGetAt(i);
        if (!poTag->m_bUsed) continue;
        // The manager owns the shaders: callers must drop their pointers from poLoadShader before
        // this runs.
        delete poTag->m_poShader;
        *poTag = GMS_ShaderTag();
    }
    ms_aLoadedShaders.Reset();
    m_poRenderableShaderParams = nullptr;
}

void GEOM_MatShaderMgr::SetEyePositionDirection(MTH_CPoint3& roPosition, MTH_CPoint3& roDirection) {
    m_oEyePosition = roPosition;
    m_oEyeDirection = roDirection;
}
