// Drawing of raster text: two triangles a glyph, in device coordinates under identity matrices.
#include "render/display/displaycontext.h"
#include "render/display/drawntexts.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/tex.h"

const E3D_Color fColors[10] = {
    E3D_Color(0.0f, 0.0f, 0.0f, 1.0f), E3D_Color(1.0f, 1.0f, 1.0f, 1.0f), E3D_Color(0.0f, 0.0f, 1.0f, 1.0f),
    E3D_Color(0.0f, 1.0f, 0.0f, 1.0f), E3D_Color(0.0f, 0.0f, 1.0f, 1.0f), E3D_Color(1.0f, 1.0f, 0.0f, 1.0f),
    E3D_Color(1.0f, 0.0f, 1.0f, 1.0f), E3D_Color(0.0f, 1.0f, 1.0f, 1.0f), E3D_Color(1.0f, 0.5f, 0.0f, 1.0f),
    E3D_Color(0.5f, 0.5f, 0.5f, 1.0f),
};

namespace {

// The matrices a text run sets, in the order they are pushed, reset and popped.
constexpr E3D_EMatrixMode kModes[] = {E3D_MM_TEXTURE, E3D_MM_MODELVIEW, E3D_MM_PROJECTION};

// The current font when it has a texture to draw with.
CRasterFont* poDrawableFont() {
    if (!gpoRasterFont || !gpoRasterFont->m_poTexture || !gpoRasterFont->m_poTexture->m_poImage) return nullptr;
    return gpoRasterFont;
}

void SetUp(CRasterFont& roFont) {
    for (E3D_EMatrixMode eMode : kModes) gDC->PushMatrix(eMode);
    for (E3D_EMatrixMode eMode : kModes) gDC->LoadIdentity(eMode);
    gDC->ResetContext();
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Enable(E3D_S_TEXTURE);
    gDC->BlendMode(E3D_BM_ALPHA);
    roFont.m_poTexture->MakeCurrent();
    gDC->BeginTriangle();
}

void TearDown() {
    gDC->EndTriangle();
    for (E3D_EMatrixMode eMode : kModes) gDC->PopMatrix(eMode);
}

// A pixel of the virtual screen as a device coordinate, at the pixel's centre.
float fDeviceX(int iPixel) { return 2.0f * (static_cast<float>(iPixel) + 0.5f) / 640.0f - 1.0f; }
float fDeviceY(int iPixel) { return 1.0f - 2.0f * (static_cast<float>(iPixel) + 0.5f) / 480.0f; }

void Corner(const E3D_Color& roColor, float fU, float fV, int iX, int iY) {
    gDC->Color(roColor);
    gDC->TexCoord(fU, fV);
    gDC->Vertex2f(fDeviceX(iX), fDeviceY(iY));
}

// Draws code c with its top-left corner at (fX, fY); returns the advance.
float fGlyph(const CRasterFont& roFont, unsigned char c, float fX, float fY, const E3D_Color& roColor) {
    E3D_TextureDesc* poImage = roFont.m_poTexture->m_poImage;
    const float fTexWidth = static_cast<float>(poImage->uiWidth());
    const float fTexHeight = static_cast<float>(poImage->uiHeight());
    const int iWidth = roFont.m_aiWidths[c];
    const float fAdvance = gfScaling * static_cast<float>(iWidth);
    const float fHeight = gfScaling * static_cast<float>(roFont.m_iCellHeight);

    const float fUL = static_cast<float>(c % 16) * 0.0625f + 0.5f / fTexWidth +
                      0.5f * static_cast<float>(roFont.m_iCellWidth - iWidth) / fTexWidth;
    const float fVT = static_cast<float>(c / 16) * 0.0625f + 0.5f / fTexHeight;
    const float fUR = fUL + static_cast<float>(iWidth) / fTexWidth;
    const float fVB = fVT + static_cast<float>(roFont.m_iCellHeight) / fTexHeight;

    const int iLeft = static_cast<int>(fX), iRight = static_cast<int>(fX + fAdvance);
    const int iTop = static_cast<int>(fY), iBottom = static_cast<int>(fY + fHeight);
    Corner(roColor, fUL, fVT, iLeft, iTop);
    Corner(roColor, fUR, fVT, iRight, iTop);
    Corner(roColor, fUR, fVB, iRight, iBottom);
    Corner(roColor, fUL, fVT, iLeft, iTop);
    Corner(roColor, fUR, fVB, iRight, iBottom);
    Corner(roColor, fUL, fVB, iLeft, iBottom);
    return fAdvance;
}

}  // namespace

void RASTER_Begin() {
    if (CRasterFont* poFont = poDrawableFont()) SetUp(*poFont);
}

void RASTER_End() {
    if (poDrawableFont()) TearDown();
}

void RASTER_TextXY(float fX, float fY, const char* szText, const E3D_Color& roColor, bool bBeginEnd,
                   bool bInPixels) {
    CRasterFont* poFont = poDrawableFont();
    if (!poFont || !gDC) return;
    if (bBeginEnd) SetUp(*poFont);
    DRAWNTEXT_Begin(szText);
    E3D_Color oColor = roColor;
    if (!bInPixels) {
        fX *= static_cast<float>(poFont->m_iCellWidth);
        fY *= static_cast<float>(poFont->m_iCellHeight);
    }
    const float fStartX = fX;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : ""); *p; ++p) {
        if (*p == '\\') {
            // An escape: a digit picks a colour, any other byte is skipped with the backslash; a
            // backslash at the end ends the text.
            const unsigned char d = *++p;
            if (!d) break;
            if (d >= '0' && d <= '9') oColor = fColors[d - '0'];
        } else if (*p == '\n') {
            fX = fStartX;
            fY += static_cast<float>(poFont->m_iCellHeight) * gfRowSpaceScale;
        } else {
            fX += fGlyph(*poFont, *p, fX, fY, oColor);
        }
    }
    DRAWNTEXT_End();
    if (bBeginEnd) TearDown();
}

void RASTER_TextXY(float fX, float fY, const char* szText, bool bBeginEnd, bool bInPixels) {
    RASTER_TextXY(fX, fY, szText, E3D_Color(1.0f, 1.0f, 1.0f, 1.0f), bBeginEnd, bInPixels);
}
