/*
 * Keeps a single on-screen cursor in static members, driven by the pointer values of input record
 * 0. Update reads the pointer, moves the centre unless the pointer is out, and advances the
 * animation clock and the opacity; Render draws from what Update left. The centre lives in a 640
 * by 480 space and is mapped to the viewport only when drawn, while the sprite's size and offset
 * are not scaled with the viewport. Without a texture in m_poTex, Offset does nothing and Render
 * skips the sprite.
 */
#include "render/cursor.h"

#include <cmath>
#include <cstring>

#include "foundation/cmdbinder.h"
#include "foundation/fastmath.h"
#include "foundation/peripheral.h"
#include "platform/rvl_control.h"
#include "render/display/displaycontext.h"
#include "render/display/screenquad/screenquad.h"
#include "render/texture/manager/texmgr.h"

CTex* CCursor::m_poDefTex = nullptr;
CTex* CCursor::m_poTex = nullptr;
CTex* CCursor::m_poOutTex = nullptr;
MTH_CPoint3 CCursor::m_oCenter(320.0f, 240.0f, 0.0f);
MTH_CPoint3 CCursor::m_oOldCenter(320.0f, 240.0f, 0.0f);
MTH_CPoint3 CCursor::m_oRealCenter(0.0f, 0.0f, 0.0f);
MTH_CPoint3 CCursor::m_oOfs(0.0f, 0.0f, 0.0f);
TCursorOffset CCursor::m_eOffset = 0;
float CCursor::m_fScale = 1.0f;
int CCursor::CUR_XFRAMES = 1;
int CCursor::CUR_YFRAMES = 1;
// Seconds that each frame stays up, not the length of the whole cycle.
float CCursor::CUR_PERIOD = 1.0f;
float CCursor::m_fTime = 0.0f;
bool CCursor::m_bEnabled = true;
bool CCursor::m_bVisible = true;
float CCursor::m_fAlpha = 0.0f;
bool CCursor::m_bInactivityCheck = false;
float CCursor::m_fInactivityTime = 0.0f;
float CCursor::m_fMaxInactivityTime = 10.0f;
bool CCursor::m_bHandleCursorOut = true;
bool CCursor::m_bCursorOut = false;
float CCursor::m_fVptX = 0.0f;
float CCursor::m_fVptY = 0.0f;
float CCursor::m_fVptW = 640.0f;
float CCursor::m_fVptH = 480.0f;
bool gbShowPointer = false;

namespace {

constexpr float kHalfPi = 1.5707963f;

int iWidthOf(CTex* poTex) { return poTex->m_poImage ? static_cast<int>(poTex->m_poImage->uiWidth()) : poTex->usWidth(); }
int iHeightOf(CTex* poTex) {
    return poTex->m_poImage ? static_cast<int>(poTex->m_poImage->uiHeight()) : poTex->usHeight();
}

// Half the size of one frame of the sprite at the scale.
float fHalfWidth() { return CCursor::m_fScale * 0.5f * static_cast<float>(iWidthOf(CCursor::m_poTex) / CCursor::CUR_XFRAMES); }
// Frames are cut in whole pixels: a height of 100 over 3 rows gives 33, so 16.5 at scale 1.
// Callers check m_poTex first, as it is used here unchecked.
float fHalfHeight() {
    return CCursor::m_fScale * 0.5f * static_cast<float>(iHeightOf(CCursor::m_poTex) / CCursor::CUR_YFRAMES);
}

// The first remote's pointer in input record 0: x and -y.
void ReadPointer(float& x, float& y) {
    std::memcpy(&x, gaInput[0].m_aucDown + IPT_INPUT_POINTER, sizeof x);
    std::memcpy(&y, gaInput[0].m_aucDown + IPT_INPUT_POINTER + 4, sizeof y);
}

}  // namespace

void CCursor::Init() {
    m_poDefTex = CTexMgr::poLoad("data/others/cursor/default", true);
    m_poTex = m_poDefTex;
    m_poOutTex = CTexMgr::poLoad("data/others/cursor/out", true);
    m_oCenter = m_oOldCenter = MTH_CPoint3(320.0f, 240.0f, 0.0f);
    m_oOfs = MTH_CPoint3(0.0f, 0.0f, 0.0f);
    m_fTime = 0.0f;
    m_bEnabled = true;
    m_fScale = 1.0f;
    m_bVisible = true;
    m_bCursorOut = false;
    CUR_XFRAMES = CUR_YFRAMES = 1;
    CUR_PERIOD = 1.0f;
}

// Does not touch m_oOfs, which was computed at the scale of the last Offset call; call Offset
// again for it to follow.
void CCursor::Scale(float fScale) { m_fScale = fScale < 0.0f ? 0.0f : (fScale > 2.0f ? 2.0f : fScale); }

void CCursor::Offset(TCursorOffset eOffset, float fX, float fY) {
    if (!m_poTex) return;
    const float hx = fHalfWidth(), hy = fHalfHeight();
    switch (eOffset) {
        case 1: m_oOfs = MTH_CPoint3(0.0f, 0.0f, 0.0f); break;
        // Render subtracts the offset, so a negative one moves the sprite right and down. With a
        // half size of 16 the left edge lands at px + 16 - 16, exactly on the pointer.
        case 2: m_oOfs = MTH_CPoint3(-hx, -hy, 0.0f); break;
        case 3: m_oOfs = MTH_CPoint3(-hx, 0.0f, 0.0f); break;
        case 4: m_oOfs = MTH_CPoint3(hx, 0.0f, 0.0f); break;
        case 5: m_oOfs = MTH_CPoint3(0.0f, -hy, 0.0f); break;
        case 6: m_oOfs = MTH_CPoint3(0.0f, hy, 0.0f); break;
        case 7: m_oOfs = MTH_CPoint3(-hx, hy, 0.0f); break;
        case 8: m_oOfs = MTH_CPoint3(hx, hy, 0.0f); break;
        case 9: m_oOfs = MTH_CPoint3(fX * m_fScale, fY * m_fScale, 0.0f); break;
        default: break;  // 0 and above 9: unchanged
    }
    m_eOffset = eOffset;
}

void CCursor::UpdateCoords(float) {
    float x = 0.0f, y = 0.0f;
    ReadPointer(x, y);
    m_oOldCenter = m_oCenter;
    // Maps -1 to 1 onto the whole space, with y turned to grow downwards: x 0.5 gives 480, y 0.5
    // gives 120.
    m_oCenter = MTH_CPoint3(320.0f * (1.0f + x), 240.0f * (1.0f - y), 0.0f);
    m_oRealCenter = MTH_CPoint3(x, -y, 0.0f);
}

void CCursor::Update(float fDeltaT) {
    float x = 0.0f, y = 0.0f;
    ReadPointer(x, y);
    m_bCursorOut = !RVL_Control::bDetectableDPD(0) || std::fabs(x) > 1.0f || std::fabs(y) > 1.0f;
    // While out-handling is on, an absent pointer leaves the cursor where it was last seen.
    if (m_bEnabled && (!m_bHandleCursorOut || !m_bCursorOut)) UpdateCoords(fDeltaT);
    if (goCmdBinder.bJustPressed("ToggleShowCursor")) gbShowPointer = !gbShowPointer;

    if (m_bInactivityCheck) {
        const float dx = m_oCenter.x - m_oOldCenter.x, dy = m_oCenter.y - m_oOldCenter.y;
        if (std::sqrt(dx * dx + dy * dy) <= 0.1f) {
            m_fInactivityTime += fDeltaT;
            if (m_fInactivityTime > m_fMaxInactivityTime) m_fInactivityTime = m_fMaxInactivityTime;
        } else {
            m_fInactivityTime = 0.0f;
        }
    }
    m_fTime += fDeltaT;
    m_fAlpha += m_bVisible ? fDeltaT : -fDeltaT;

    float f = 1.0f;
    const float h = 0.5f * m_fMaxInactivityTime;
    // The factor falls from 1 to 0 over the second half of the waiting time: with a maximum of 10
    // it is 1 at 5 s, about 0.71 at 7.5 s and 0 at 10 s. Without the cap above, the sine would go
    // negative.
    if (m_bInactivityCheck && m_fInactivityTime > h) f = fSin(kHalfPi * (m_fInactivityTime - h) / h + kHalfPi);
    const float fClamped = m_fAlpha < 0.0f ? 0.0f : (m_fAlpha > 1.0f ? 1.0f : m_fAlpha);
    // The dimmed value is where the next Update starts, so a cursor that moves again fades in from
    // there instead of jumping to full opacity.
    m_fAlpha = fClamped * f;
}

void CCursor::Render() {
    if (!m_bEnabled || !(m_fAlpha > 0.0f) || !gDC) return;
    const float px = m_fVptX + m_oCenter.x * m_fVptW / 640.0f;
    const float py = m_fVptY + m_oCenter.y * m_fVptH / 480.0f;

    gDC->Disable(E3D_S_DEPTH_TEST);
    gDC->Enable(E3D_S_BLEND);
    gDC->BlendMode(E3D_BM_ALPHA);
    if (m_poTex) {
        m_poTex->m_eMinFilter = E3D_MINF_LINEAR;
        m_poTex->m_eMagFilter = E3D_MAGF_LINEAR;
        const int iFrames = CUR_XFRAMES * CUR_YFRAMES;
        // Frames run along a row, then down: on a 4 by 2 sheet with period 0.1, time 0.55 gives
        // frame 5, which is column 1, row 1.
        const int n = iFrames > 0 ? static_cast<int>(m_fTime / CUR_PERIOD) % iFrames : 0;
        const float fU = static_cast<float>(n % CUR_XFRAMES) / static_cast<float>(CUR_XFRAMES);
        const float fV = static_cast<float>(n / CUR_XFRAMES) / static_cast<float>(CUR_YFRAMES);
        const float hx = fHalfWidth(), hy = fHalfHeight();
        const float cx = px - m_oOfs.x, cy = py - m_oOfs.y;
        RenderQUAD(m_poTex, cx - hx, cy - hy, cx + hx - 1.0f, cy + hy - 1.0f, fU, fV,
                   fU + 1.0f / static_cast<float>(CUR_XFRAMES), fV + 1.0f / static_cast<float>(CUR_YFRAMES), 0xFFFFFF,
                   m_fAlpha);
    }
    if (gbShowPointer) {
        // Both squares cover the same 6 by 6 area, so the black shows through as long as m_fAlpha
        // is below 1.
        RenderQUAD(nullptr, px - 3.0f, py - 3.0f, px + 3.0f, py + 3.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0x000000, 1.0f);
        RenderQUAD(nullptr, px - 3.0f, py - 3.0f, px + 3.0f, py + 3.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFF, m_fAlpha);
    }
    // Sets fixed states rather than the earlier ones: whatever draws next finds blending off and
    // the depth test on.
    gDC->Disable(E3D_S_BLEND);
    gDC->Enable(E3D_S_DEPTH_TEST);
}
