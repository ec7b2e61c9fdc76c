// The shader manager: loads each shader once by name and shares it, advances the shaders'
// texture-coordinate animations every frame, re-reads every shader file on request, and
// carries the per-draw inputs that shader settings read (the drawn object's shader parameters).
#pragma once
#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/display/displaycontext.h"
#include "render/shader/shader.h"

class GEOM_MatShaderMgr {
public:
    struct GMS_ShaderTag {
        GEOM_MatShaderConsole* m_poShader = nullptr;
        bool m_bUsed = false;
        int m_iGroup = 0;
    };

    // The shader of that name (any case), loaded on the first request; never null. Every
    // request for "*BASIC TEXTURE*" makes a further shader from the file of "stdmap", named
    // "stdmap" (which a later request for "stdmap" finds).
    static GEOM_MatShaderConsole* poLoadShader(const char* szName);
    // Parses every listed shader's file again from the blank layer.
    static void ReloadAllGroups();
    static void UpdateTimes(float fDeltaTime);
    // Destroys every shader and forgets the list's storage (it goes with its memory block).
    static void Reset();
    static void SetEyePositionDirection(MTH_CPoint3& roPosition, MTH_CPoint3& roDirection);

    static MEM_DynamicArray<GMS_ShaderTag> ms_aLoadedShaders;
    static int m_iCurrentGroup;
    // The four shader-parameter vectors of the object being drawn, or null; vectors 2 and 3 are
    // those the shaders read ("tvk::CUSTOM1_*", "tvk::CUSTOM2_*").
    static MTH_CPoint4* m_poRenderableShaderParams;
    static MTH_CMat4x4 m_oObjectMatrix;
    // The colour shadow casters are drawn with (the sources "tvk::SHADOW_R" .. "tvk::SHADOW_A" of
    // the constant colours). The material manager owns the setting (GEOM_MatMgr::SetShadowColor)
    // and keeps it here, where the shader settings read it.
    static E3D_Color ms_oShadowColor;
    // The specular colour of the pass being drawn (the passes write it as
    // LightMgr::m_oCurrentSpecularColor; kept here, beside the other per-draw inputs).
    static E3D_Color ms_oSpecularColor;
    static MTH_CPoint3 m_oEyePosition;
    static MTH_CPoint3 m_oEyeDirection;
};
