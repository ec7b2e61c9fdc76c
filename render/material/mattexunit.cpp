#include "render/material/mattexunit.h"

#include <algorithm>
#include <cstdio>

#include "foundation/deltatime.h"
#include "foundation/error.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/gx/gx.h"

// ---- Plain units --------------------------------------------------------------------------------------------

void GEOM_MatTexUnit::SetName(const char* szName) {
    std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : "");
}

void GEOM_MatTexUnit::ApplySettings(CTex* poTex) const {
    poTex->m_eMagFilter = static_cast<E3D_EMagFilter>(m_iMagFilter);
    poTex->m_eMinFilter = static_cast<E3D_EMinFilter>(m_iMinFilter);
    poTex->m_eSWrapMode = static_cast<E3D_EWrapMode>(m_iWrapU);
    poTex->m_eTWrapMode = static_cast<E3D_EWrapMode>(m_iWrapV);
}

void GEOM_MatTexUnit::Bind(int iSlot) {
    // A texture made at run time ("(...)") may be made after the material naming it was loaded.
    if (!m_poTexture && m_szName[0] == '(') m_poTexture = CTexMgr::poFindShared(m_szName);
    if (!m_poTexture) return;
    ApplySettings(m_poTexture);
    m_poTexture->MakeCurrentTo(iSlot);
}

// ---- Render targets -----------------------------------------------------------------------------------------

bool GEOM_MatTexUnitManual::bInit(const char* szName, int iWidth, int iHeight, unsigned int uiFormat,
                                  unsigned int uiLevels) {
    if (m_bValid) {
        warning_expanded("GEOM_MatTexUnitManual", __LINE__,
                         "GEOM_MatTexUnitManual: Valid texture asked to be reinitialized.");
        return false;
    }
    CTex* poTex = CTexMgr::poCreate(szName, static_cast<unsigned short>(iWidth), static_cast<unsigned short>(iHeight),
                                    uiFormat, uiLevels);
    // A texture the display context could give no descriptor cannot be a target.
    if (!poTex || !poTex->m_poImage) return false;
    m_poTexture = poTex;
    m_pucImage = poTex->m_poImage->pucImage();
    m_bValid = true;
    return true;
}

bool GEOM_MatTexUnitManual::bStartBaking(E3D_TransferRectSource, bool) {
    if (m_bLocked) {
        warning_expanded(ERR_FILE, __LINE__,
                         "GEOM_MatTexUnitManual: Locked manual texture asked to be baked. (bEndBaking not called?)");
        return false;
    }
    if (!m_bValid || !gDC) {
        warning_expanded(ERR_FILE, __LINE__, "GEOM_MatTexUnitManual: Invalid manual texture asked to be baked.");
        return false;
    }
    m_bLocked = true;
    // A picture baked before from the same drawing is copied again rather than drawn.
    GXHostSetCopyReuse(GX_TRUE);
    m_oSavedViewport = gDC->roViewport();
    const int iWidth = m_poTexture->usWidth(), iHeight = m_poTexture->usHeight();
    gDC->Viewport(0, 0, iWidth, iHeight);
    gDC->Scissor(0, 0, iWidth, iHeight);
    return true;
}

bool GEOM_MatTexUnitManual::bEndBaking(bool bClear, E3D_TransferRectSource eSource, bool) {
    if (!m_bLocked) {
        warning_expanded(ERR_FILE, __LINE__,
                         "GEOM_MatTexUnitManual: Unlocked texture baking asked to be ended (bStartBaking not called?)");
        return false;
    }
    const int iWidth = m_poTexture->usWidth(), iHeight = m_poTexture->usHeight();
    E3D_TextureDesc* poImage = m_poTexture->m_poImage;
    gDC->TransferRect(0, 0, iWidth, iHeight, 0, 0, iWidth, iHeight, poImage, bClear, eSource);
    GXHostSetCopyReuse(GX_FALSE);
    if (bClear) {
        gDC->ClearBuffer(3);
        if (poImage->ePixelFormat() == E3D_PF_GRAY8) {
            // The area black under the reset state, as a plain opaque quad over it would leave it.
            gDC->ResetContext();
            gDC->Disable(E3D_S_DEPTH_TEST);
            gDC->Disable(E3D_S_DEPTH_WRITE);
            GXHostFillEfb(0, 0, static_cast<u16>(iWidth), static_cast<u16>(iHeight), GXColor{0, 0, 0, 255});
        }
    }
    gDC->Viewport(m_oSavedViewport);
    gDC->Scissor(m_oSavedViewport);
    m_bLocked = false;
    return true;
}

void GEOM_MatTexUnitManual::Clear(const E3D_Color& oColor) {
    if (!m_bValid || !gDC) return;
    const float fWidth = m_poTexture->usWidth(), fHeight = m_poTexture->usHeight();
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->PushMatrix(E3D_MM_PROJECTION);
    gDC->LoadIdentity(E3D_MM_MODELVIEW);

    // One flat stage giving the white constant.
    GXSetNumTevStages(1);
    GXSetNumTexGens(1);
    GXSetNumIndStages(0);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_TEX1, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 255});
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);

    // Switching texturing off (when it was on) makes the stage pass the vertex colour.
    gDC->BlendMode(E3D_BM_COPY);
    gDC->Disable(E3D_S_TEXTURE);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Ortho(0.0f, fWidth, fHeight, 0.0f, -10.0f, 10.0f);

    static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    gDC->BeginQuad();
    for (const auto& c : kCorners) {
        gDC->Color(oColor);
        gDC->TexCoord(c[0], c[1]);
        gDC->Vertex(c[0] * fWidth, c[1] * fHeight, 1.0f);
    }
    gDC->EndQuad();

    gDC->PopMatrix(E3D_MM_PROJECTION);
    gDC->PopMatrix(E3D_MM_MODELVIEW);
}

void GEOM_MatTexUnitManual::Bind(int iSlot) {
    if (m_bLocked) return;
    if (!m_bValid) {
        warning_expanded("GEOM_MatTexUnitManual", __LINE__,
                         "GEOM_MatTexUnitManual: Invalid manual texture asked to be bound.");
        return;
    }
    // A bake leaves the texture in the hardware's layout, valid: marking it changed would have
    // the bind convert it a second time.
    m_bNeedsInvalidate = false;
    GEOM_MatTexUnit::Bind(iSlot);
}

// ---- Flip-books ---------------------------------------------------------------------------------------------

int GEOM_MatTexUnitAnimated::iCurrentFrame() const {
    const int n = m_aoFrames.iGetNbElem();
    if (n == 0 || !(m_fCycleTime > 0.0f)) return -1;
    int iFrame;
    if (!m_bPingPong) {
        iFrame = static_cast<int>(n * (m_fTime / m_fCycleTime));
    } else if (m_fTime / m_fCycleTime < 0.5f) {
        iFrame = static_cast<int>(n * (2.0f * m_fTime / m_fCycleTime));
    } else {
        iFrame = (n - 1) - static_cast<int>(n * (2.0f * (m_fTime - 0.5f * m_fCycleTime) / m_fCycleTime));
    }
    return std::clamp(iFrame, 0, n - 1);
}

void GEOM_MatTexUnitAnimated::Bind(int iSlot) {
    if (m_aoFrames.iGetNbElem() == 0 || !(m_fCycleTime > 0.0f)) return;
    m_fTime += gfDeltaT;
    if (m_fTime >= m_fCycleTime) m_fTime = 0.0f;
    CTex* const* ppoFrame = m_aoFrames.poGetAt(iCurrentFrame());
    CTex* poFrame = ppoFrame ? *ppoFrame : nullptr;
    if (!poFrame) return;
    // The frame's pixels have not changed: it is bound as it is (marking it changed would have
    // the bind convert the already converted image again).
    ApplySettings(poFrame);
    poFrame->MakeCurrentTo(iSlot);
}
