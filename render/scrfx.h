// Full-screen colour fades: the screen filter (one quad over the picture, drawn last in a
// phase's frame) and the fade that drives it. Packed colours hold red in the lowest byte and
// alpha in the highest.
#pragma once

class CScreenFilter {
public:
    static void SetAlpha(float fAlpha) { m_fAlpha = fAlpha; }
    static void SetColor(unsigned int uiColor) { m_uiColor = uiColor; }
    static void On() { m_fAlpha = 1.0f; }
    static void Off() { m_fAlpha = 0.0f; }
    // One untextured, alpha-blended quad over the 640 x 480 screen space without depth test or
    // writes; nothing at alpha 0.
    static void Render();

    static float m_fAlpha;  // 0: not drawn
    static unsigned int m_uiColor;
};

class CScrFXMgr {
public:
    // A colour unpacked into red, green, blue and alpha from 0 to 1.
    struct TColor {
        float r, g, b, a;
    };

    // Starts a fade; the filter changes at the next Update.
    static void Fade(unsigned int uiFrom, unsigned int uiTo, float fDuration);
    // Advances the running fade and gives the filter its colour.
    static void Update(float fDeltaT);
    static bool bIsPlaying() { return m_bEnabled; }
    static unsigned int uiCurrentColor();
    static void Start() { CScreenFilter::On(); }
    static void Stop() {
        CScreenFilter::Off();
        m_bEnabled = false;
    }

    static bool m_bEnabled;
    static float m_fDuration;
    static float m_fElapsedTime;
    static TColor o3DInitialColor;
    static TColor o3DFinalColor;
    static TColor o3DCurrentColor;
};
