/*
 * Puts a pass's stored settings into the global display context and hands out a technique's passes
 * in order. MakeCurrent also reads the cull flip of GEOM_MatMgr and writes the specular colour
 * into GEOM_MatShaderMgr, so its outcome depends on state outside the pass. The pass cursor
 * belongs to the technique, so two walks over the same technique must not overlap.
 */
#include "render/material/mattechnique.h"

#include <cstdio>

#include "render/material/matmgr.h"
#include "render/material/mattexunit.h"
#include "render/shader/shader.h"
#include "render/shader/shadermgr.h"

namespace {

void Switch(E3D_ESetting eSetting, bool bOn) {
    if (bOn)
        gDC->Enable(eSetting);
    else
        gDC->Disable(eSetting);
}

}  // namespace

// ---- Passes -------------------------------------------------------------------------------------------------

void GEOM_MatPass::SetShaderName(const char* szName) {
    std::snprintf(m_szShaderName, sizeof m_szShaderName, "%s", szName ? szName : "");
}

GEOM_MatTexUnit* GEOM_MatPass::poGetTexUnit(int i) const {
    GEOM_MatTexUnit* const* ppoUnit = m_aoTexUnits.poGetAt(i);
    return ppoUnit ? *ppoUnit : nullptr;
}

void GEOM_MatPass::MakeCurrent() {
    if (!gDC) return;
    if (gDC->eBlendMode() != m_eBlendMode) gDC->BlendMode(m_eBlendMode);

    // ALWAYS lets every pixel through, so the test is switched off for it. Unlike the blend mode,
    // these states are set without comparing them first.
    Switch(E3D_S_ALPHA_TEST, m_iAlphaFunc != E3D_AF_ALWAYS);
    gDC->AlphaFunc(static_cast<E3D_EAlphaFunc>(m_iAlphaFunc));
    gDC->AlphaRef(m_fAlphaRef);

    Switch(E3D_S_DEPTH_WRITE, m_bDepthWrite);
    Switch(E3D_S_DEPTH_TEST, m_bDepthTest);
    Switch(E3D_S_FOG, !m_bFogDisabled);

    Switch(E3D_S_RED_WRITE, m_abColorMask[0]);
    Switch(E3D_S_GREEN_WRITE, m_abColorMask[1]);
    Switch(E3D_S_BLUE_WRITE, m_abColorMask[2]);
    Switch(E3D_S_ALPHA_WRITE, m_abColorMask[3]);

    // Without flipping the file's back faces are the display context's 0 and its front faces 1.
    const bool bFlip = GEOM_MatMgr::m_bCullFlipping && !m_bCullLock;
    if (m_iCullMode == 0 || m_iCullMode == 1) {
        gDC->Enable(E3D_S_CULL_FACE);
        // Mode 1 unflipped gives false != false, so E3D_CF_FRONT; flipped it gives false != true,
        // so E3D_CF_BACK. Mode 0 gives the opposite each time.
        const bool bContextBack = (m_iCullMode == 0) != bFlip;
        gDC->CullFaceMode(bContextBack ? E3D_CF_BACK : E3D_CF_FRONT);
    } else {
        gDC->Disable(E3D_S_CULL_FACE);
        gDC->CullFaceMode(static_cast<E3D_ECullFaceMode>(m_iCullMode));
    }

    for (int i = 0; i < m_aoTexUnits.iGetNbElem(); ++i)
        if (GEOM_MatTexUnit* poUnit = poGetTexUnit(i)) poUnit->Bind(i);

    gDC->GlobalAmbientColor(m_oAmbient);
    gDC->GlobalDiffuseColor(m_oDiffuse);
    GEOM_MatShaderMgr::ms_oSpecularColor = m_oSpecular;  // LightMgr::m_oCurrentSpecularColor

    if (m_poShader) m_poShader->SetAsCurrent();
}

// ---- Techniques ---------------------------------------------------------------------------------------------

void GEOM_MatTechnique::AddPass(GEOM_MatPass* poPass) {
    if (!poPass) return;
    m_aoPasses.iAdd(poPass);
    m_bSolid = m_bSolid && poPass->m_bOpaque;
}

void GEOM_MatTechnique::UpdateSolid() {
    m_bSolid = true;
    // The pass is used without a null test because AddPass refuses null and i stays within the
    // list.
    for (int i = 0; i < m_aoPasses.iGetNbElem(); ++i) m_bSolid = m_bSolid && poGetPass(i)->m_bOpaque;
}

GEOM_MatPass* GEOM_MatTechnique::poGetPass(int i) const {
    GEOM_MatPass* const* ppoPass = m_aoPasses.poGetAt(i);
    return ppoPass ? *ppoPass : nullptr;
}

GEOM_MatPass* GEOM_MatTechnique::poGetNextPass() {
    // With two passes the calls give pass 0, pass 1, null, then pass 0 again; only the null call
    // rewinds the cursor.
    if (m_uiNextPass < static_cast<unsigned int>(m_aoPasses.iGetNbElem())) return poGetPass(static_cast<int>(m_uiNextPass++));
    m_uiNextPass = 0;
    return nullptr;
}
