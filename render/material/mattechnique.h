// Techniques and passes. A technique is one way of drawing a material: its passes in order and
// the flags by which objects using it are put into render groups (solid or transparent, casting
// shadows, casting reflections). A pass is one draw of the geometry with a complete render
// state: blending, alpha test, depth, fog, colour masks, culling, the material colours, its
// texture units on consecutive slots and one shader. Both are only read once built, except the
// technique's pass cursor.
#pragma once
#include "foundation/dynarray.h"
#include "render/display/displaycontext.h"
#include "render/material/matalloc.h"

class GEOM_MatShaderConsole;
class GEOM_MatTexUnit;

class GEOM_MatPass : public GEOM_MatBlockObject {
public:
    static constexpr int NAME_SIZE = 64;

    GEOM_MatPass() = default;
    GEOM_MatPass(const GEOM_MatPass&) = delete;
    GEOM_MatPass& operator=(const GEOM_MatPass&) = delete;

    // Applies the pass to gDC, in this order: blend mode (when it differs from the context's),
    // alpha test with its function and reference, depth write, depth test, fog, colour masks,
    // culling (flipped while GEOM_MatMgr::m_bCullFlipping is set, unless the pass is locked),
    // unit i bound to slot i, ambient and diffuse colours to the context and the specular one to
    // the lights, then the shader. A pass without shader keeps the stages set before it.
    void MakeCurrent();
    // Names are cut to 63 characters.
    void SetShaderName(const char* szName);
    void AddTexUnit(GEOM_MatTexUnit* poUnit) { m_aoTexUnits.iAdd(poUnit); }
    int iGetNbTexUnits() const { return m_aoTexUnits.iGetNbElem(); }
    GEOM_MatTexUnit* poGetTexUnit(int i) const;

    GEOM_MatShaderConsole* m_poShader = nullptr;
    char m_szShaderName[NAME_SIZE] = "";
    E3D_EBlendMode m_eBlendMode = E3D_BM_COPY;
    int m_iAlphaFunc = E3D_AF_ALWAYS;
    float m_fAlphaRef = 0.0f;
    bool m_bDepthWrite = true;
    bool m_bColorWrite = true;  // stored only
    bool m_bDepthTest = true;
    bool m_bFogDisabled = true;
    // 0 the front faces, 1 the back faces, 2 both, 3 none (the file's words; the display
    // context's numbers are the other way round).
    int m_iCullMode = 1;
    MEM_DynamicArray<GEOM_MatTexUnit*> m_aoTexUnits{0, 10};
    bool m_bLighting = false;  // read by the renderer, not applied here
    E3D_Color m_oAmbient{0.5f, 0.5f, 0.5f, 1.0f};
    E3D_Color m_oDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
    E3D_Color m_oSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_abColorMask[4] = {true, true, true, true};  // red, green, blue, alpha
    float m_fShininess = 25.0f;  // read by the renderer
    bool m_bOpaque = true;       // the blend mode is COPY
    bool m_bCullLock = false;
};

class GEOM_MatTechnique : public GEOM_MatBlockObject {
public:
    GEOM_MatTechnique() = default;
    GEOM_MatTechnique(const GEOM_MatTechnique&) = delete;
    GEOM_MatTechnique& operator=(const GEOM_MatTechnique&) = delete;

    // Appends; the technique stays solid only while every pass is opaque.
    void AddPass(GEOM_MatPass* poPass);
    // Solid again from the passes (true without passes).
    void UpdateSolid();
    // The passes in order, then null, and again from the first: a renderer calls it until it
    // gives null (one that stops early must still drain it).
    GEOM_MatPass* poGetNextPass();
    int iGetNbPasses() const { return m_aoPasses.iGetNbElem(); }
    GEOM_MatPass* poGetPass(int i) const;

    float m_fLODDistance = 0.0f;  // stored only
    int m_iLODIndex = 0;          // stored only
    MEM_DynamicArray<GEOM_MatPass*> m_aoPasses{0, 10};
    unsigned int m_uiNextPass = 0;
    bool m_bSolid = true;
    bool m_bCastsShadows = true;
    bool m_bCastsReflections = true;
};
