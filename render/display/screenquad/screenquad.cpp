/*
 * Turns a rectangle in 640 x 480 coordinates into one quad drawn under identity matrices. The
 * overloads that take a texture rectangle expand it into four (u, v) pairs and pass on to the
 * overloads that take an array, and these end in DrawQuad. DrawQuad pushes both matrices, draws,
 * and pops them again, so the caller's matrices survive the call.
 */
#include "render/display/screenquad/screenquad.h"

#include "render/display/displaycontext.h"
#include "render/texture/manager/tex.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"

namespace {

// Draws the quad with Vertex2f (bZ false) or at fZ.
void DrawQuad(CTex* poTex, float fX0, float fY0, float fX1, float fY1, const float* pfUV, unsigned int uiColor,
              float fAlpha, bool bZ, float fZ) {
    if (!gDC) return;
    // Each byte is scaled from 0-255 to 0-1: for 0x0000FF80, red is 128 / 255 = 0.502, green 1 and
    // blue 0.
    auto channel = [uiColor](int iShift) { return static_cast<float>((uiColor >> iShift) & 0xFF) / 255.0f; };
    const E3D_Color oColor(channel(0), channel(8), channel(16), fAlpha);
    if (poTex) {
        gDC->Enable(E3D_S_TEXTURE);
        poTex->MakeCurrent();
    } else {
        gDC->Disable(E3D_S_TEXTURE);
    }
    gDC->PushMatrix(E3D_MM_MODELVIEW);
    gDC->PushMatrix(E3D_MM_PROJECTION);
    gDC->LoadIdentity(E3D_MM_MODELVIEW);
    gDC->LoadIdentity(E3D_MM_PROJECTION);
    // An identity matrix of orthographic type leaves x, y and z as they are, so the vertices below
    // are already given in clip space.
    Mtx44 mIdentity;
    PSMTX44Identity(mIdentity);
    GXSetProjection(mIdentity, GX_ORTHOGRAPHIC);

    const float afCorners[4][2] = {{fX0, fY0}, {fX0, fY1}, {fX1, fY1}, {fX1, fY0}};
    gDC->BeginQuad();
    for (int i = 0; i < 4; ++i) {
        // x 0, 320, 640 become -1, 0, 1, and y 0, 240, 480 become 1, 0, -1: y changes sign because
        // it runs down in the 640 x 480 space and up in clip space.
        const float fX = 2.0f * afCorners[i][0] / 640.0f - 1.0f;
        const float fY = 1.0f - 2.0f * afCorners[i][1] / 480.0f;
        gDC->Color(oColor);
        gDC->TexCoord(pfUV[2 * i], pfUV[2 * i + 1]);
        if (bZ)
            gDC->Vertex(fX, fY, fZ);
        else
            gDC->Vertex2f(fX, fY);
    }
    gDC->EndQuad();

    gDC->PopMatrix(E3D_MM_MODELVIEW);
    gDC->PopMatrix(E3D_MM_PROJECTION);
    if (!poTex) gDC->Enable(E3D_S_TEXTURE);
}

// The four corners' (u, v) for the texture rectangle (ua, va)-(ub, vb).
void CornerUV(float fUA, float fVA, float fUB, float fVB, float* pfUV) {
    // Must follow the corner order of afCorners, or the image is twisted: (0, 0)-(1, 1) gives (0,
    // 0), (0, 1), (1, 1), (1, 0).
    const float af[8] = {fUA, fVA, fUA, fVB, fUB, fVB, fUB, fVA};
    for (int i = 0; i < 8; ++i) pfUV[i] = af[i];
}

}  // namespace

void RenderQUAD(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float* pfUV, unsigned int uiColor,
                float fAlpha) {
    DrawQuad(poTex, fX0, fY0, fX1, fY1, pfUV, uiColor, fAlpha, false, 0.0f);
}

void RenderQUADZ(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float* pfUV, unsigned int uiColor,
                 float fAlpha, float fZ) {
    DrawQuad(poTex, fX0, fY0, fX1, fY1, pfUV, uiColor, fAlpha, true, fZ);
}

void RenderQUAD(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float fUA, float fVA, float fUB, float fVB,
                unsigned int uiColor, float fAlpha) {
    float afUV[8];
    CornerUV(fUA, fVA, fUB, fVB, afUV);
    RenderQUAD(poTex, fX0, fY0, fX1, fY1, afUV, uiColor, fAlpha);
}

void RenderQUADZ(CTex* poTex, float fX0, float fY0, float fX1, float fY1, float fUA, float fVA, float fUB,
                 float fVB, unsigned int uiColor, float fAlpha, float fZ) {
    float afUV[8];
    CornerUV(fUA, fVA, fUB, fVB, afUV);
    RenderQUADZ(poTex, fX0, fY0, fX1, fY1, afUV, uiColor, fAlpha, fZ);
}
