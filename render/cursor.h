// The on-screen pointer: follows the first remote's pointer in the 640 x 480 screen space, fades
// in when shown and out when hidden, and away after a time without movement.
#pragma once
#include "foundation/maths.h"

class CTex;

// Where the position lies on the sprite: 0 unchanged, 1 centre, 2 top-left corner, 3 left edge,
// 4 right edge, 5 top edge, 6 bottom edge, 7 bottom-left corner, 8 bottom-right corner, 9 a
// given point.
typedef int TCursorOffset;

class CCursor {
public:
    // Loads the sprites; position (320, 240), offset (0, 0), enabled, visible, scale 1.
    static void Init();
    static void Update(float fDeltaT);
    static void Render();
    // The position from the first remote's pointer: (320 (1 + x), 240 (1 - y)).
    static void UpdateCoords(float fDeltaT);
    static void Enable() { m_bEnabled = true; }
    static void Disable() { m_bEnabled = false; }
    static void Visible(bool bVisible) { m_bVisible = bVisible; }
    static void InactivityCheck(bool bCheck) { m_bInactivityCheck = bCheck; }
    // Clamped to 0 to 2.
    static void Scale(float fScale);
    // Nothing without the sprite; kinds above 9 leave the offset.
    static void Offset(TCursorOffset eOffset, float fX, float fY);
    static float fGetX() { return m_oCenter.x; }
    static float fGetY() { return m_oCenter.y; }

    static CTex* m_poDefTex;
    static CTex* m_poTex;
    static CTex* m_poOutTex;
    static MTH_CPoint3 m_oCenter;
    static MTH_CPoint3 m_oOldCenter;
    static MTH_CPoint3 m_oRealCenter;
    static MTH_CPoint3 m_oOfs;
    static TCursorOffset m_eOffset;
    static float m_fScale;
    static int CUR_XFRAMES;
    static int CUR_YFRAMES;
    static float CUR_PERIOD;
    static float m_fTime;
    static bool m_bEnabled;
    static bool m_bVisible;
    static float m_fAlpha;
    static bool m_bInactivityCheck;
    static float m_fInactivityTime;
    static float m_fMaxInactivityTime;
    static bool m_bHandleCursorOut;
    static bool m_bCursorOut;
    static float m_fVptX, m_fVptY, m_fVptW, m_fVptH;
};

// Debug marker on the pointer ("ToggleShowCursor").
extern bool gbShowPointer;
