// The material manager: loads ".mat" files (render/material/matfile.h) into materials and keeps
// each loaded material in a table of 256 entries, so that asking again for the same file gives
// the same object; makes empty registered materials for code that builds its own; and holds the
// global material state others switch: cull flipping (the mirrored reflection pass), the shadow
// material (one shader drawn instead of every pass while shadow casters are drawn) and the shadow
// colour. Reset lets go of every material.
#pragma once
#include "render/display/displaycontext.h"

class GEOM_Mat;
class GEOM_MatTechnique;
class GEOM_MatShaderConsole;

class GEOM_MatMgr {
public:
    static constexpr int MAX_MATERIALS = 256;
    static constexpr int KEY_SIZE = 67;
    static constexpr int MAX_KEY_LENGTH = KEY_SIZE - 1;

    struct EMaterialTag {
        GEOM_Mat* m_poMaterial = nullptr;
        int m_iGroup = 0;
        bool m_bUsed = false;
        char m_szKey[KEY_SIZE] = "";  // the path the material was registered under
    };

    // The material of the file "DIR/NAME.mat". A material registered under that key (any case)
    // is given without reading anything. bLoad: read that file and load the shaders and textures
    // it names (false: read the file whose whole path is szDir, shaders and textures left out).
    // bRegister: enter the new material in the table; with the table full it is given back
    // unregistered, with a message. Null when the file has no technique (or does not exist), and
    // with a message when the name is over 63 characters or the key over 66, or when the file
    // counts more techniques or passes (16), texture units of a pass (8) or frames (256) than a
    // material holds.
    static GEOM_Mat* poLoadMaterial(const char* szName, const char* szDir, bool bLoad, bool bRegister);
    // An empty material, registered under "DIR/NAME.ini" (bIniKey) or DIR; the same refusals.
    static GEOM_Mat* poCreateMaterial(const char* szName, const char* szDir, bool bIniKey);
    // A technique without passes (it draws nothing), the same one for the life of the program.
    static GEOM_MatTechnique* poGetBlankTechnique();
    // On only when a shadow shader is set.
    static void EnableShadowMaterial(bool bEnable) { m_bUseShadowMaterial = bEnable && m_poShadowShader != nullptr; }
    static void SetShadowShader(GEOM_MatShaderConsole* poShader) { m_poShadowShader = poShader; }
    static void SetShadowColor(E3D_Color oColor) { m_oShadowColor = oColor; }
    // Cull flipping, the shadow material and shader back to off; every registered material
    // destroyed and its entry freed.
    static void Reset();

    static EMaterialTag m_aLoadedMaterials[MAX_MATERIALS];
    static int m_iCurrentGroup;
    static GEOM_MatTechnique* m_poBlankTechnique;
    static bool m_bCullFlipping;
    // Set by the scene graph's visibility pass at every frame; nothing reads it.
    static bool m_bNewFrame;
    static bool m_bUseShadowMaterial;
    static GEOM_MatShaderConsole* m_poShadowShader;
    // Kept where the shader settings read it (GEOM_MatShaderMgr::ms_oShadowColor).
    static E3D_Color& m_oShadowColor;
};
