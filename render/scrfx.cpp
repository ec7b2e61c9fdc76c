/*
 * Blends one packed colour into another over time and lays the result over the screen. Fade stores
 * the two ends, each Update works out the colour between them and hands it to the filter, and
 * Render draws the filter. All state is static, so a new Fade replaces the running one.
 */
#include "render/scrfx.h"

#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"

float CScreenFilter::m_fAlpha = 0.0f;
unsigned int CScreenFilter::m_uiColor = 0;

bool CScrFXMgr::m_bEnabled = false;
float CScrFXMgr::m_fDuration = 0.0f;
float CScrFXMgr::m_fElapsedTime = 0.0f;
CScrFXMgr::TColor CScrFXMgr::o3DInitialColor = {0, 0, 0, 0};
CScrFXMgr::TColor CScrFXMgr::o3DFinalColor = {0, 0, 0, 0};
CScrFXMgr::TColor CScrFXMgr::o3DCurrentColor = {0, 0, 0, 0};

namespace {

float fByte(unsigned int uiColor, int iShift) { return static_cast<float>((uiColor >> iShift) & 0xFFu) / 255.0f; }
// The fraction is cut, not rounded: 0.5 gives 127.5 and is stored as 127.
unsigned int uiByte(float f, int iShift) { return (static_cast<unsigned int>(f * 255.0f) & 0xFFu) << iShift; }

CScrFXMgr::TColor oUnpack(unsigned int uiColor) {
    return {fByte(uiColor, 0), fByte(uiColor, 8), fByte(uiColor, 16), fByte(uiColor, 24)};
}
unsigned int uiPack(const CScrFXMgr::TColor& roColor) {
    return uiByte(roColor.r, 0) | uiByte(roColor.g, 8) | uiByte(roColor.b, 16) | uiByte(roColor.a, 24);
}

}  // namespace

void CScreenFilter::Render() {
    if (!(m_fAlpha > 0.0f) || !gDC) return;
    gDC->ResetContext();
    gDC->Enable(E3D_S_BLEND);
    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Disable(E3D_S_DEPTH_WRITE);
    gDC->BlendMode(E3D_BM_ALPHA);
    RenderQUAD(nullptr, 0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 1.0f, 1.0f, m_uiColor, m_fAlpha);
}

void CScrFXMgr::Fade(unsigned int uiFrom, unsigned int uiTo, float fDuration) {
    m_fDuration = fDuration;
    m_fElapsedTime = 0.0f;
    o3DInitialColor = oUnpack(uiFrom);
    o3DFinalColor = oUnpack(uiTo);
    m_bEnabled = true;
}

void CScrFXMgr::Update(float fDeltaT) {
    if (!m_bEnabled) return;
    m_fElapsedTime += fDeltaT;
    // This test comes before the division, so a duration of 0 ends the fade at once instead of
    // dividing by zero.
    if (m_fElapsedTime >= m_fDuration) {
        m_fElapsedTime = 0.0f;
        o3DCurrentColor = o3DFinalColor;
        // The setters below still run this time; later calls return early, so the filter keeps the
        // final colour until something else changes it.
        m_bEnabled = false;
    } else {
        // With a duration of 2 and 0.5 elapsed, t is 0.25: alpha going from 0 to 1 stands at 0.25
        // and packs as 63.
        const float t = m_fElapsedTime / m_fDuration;
        const TColor& a = o3DInitialColor;
        const TColor& b = o3DFinalColor;
        o3DCurrentColor = {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b), a.a + t * (b.a - a.a)};
    }
    CScreenFilter::SetAlpha(o3DCurrentColor.a);
    CScreenFilter::SetColor(uiPack(o3DCurrentColor));
}

unsigned int CScrFXMgr::uiCurrentColor() { return uiPack(o3DCurrentColor); }
