// The console layer's screen: the end of every frame, full-screen quads, rectangles and text
// with the ROM font for the system screens; retrace requests, screen dimming and the system
// messages in nine languages.
#pragma once
#include "sdk/gx/gx.h"

class RVL_Screen {
public:
    static void Init();
    // One quad in a space with x from 0 (left) to W and y from 0 (bottom) to H (top).
    static void PaintScreen(bool bTextured, float fTop, float fBottom, float fLeft, float fRight, u8 r, u8 g, u8 b,
                            u8 a, bool bSetTev);
    static void FullScreen(bool bTextured, GXColor oColor, bool bSetTev);
    // Ends the frame: waits for the drawing, copies it into the current external frame buffer
    // (clearing the embedded one with bClear), shows it and swaps the external buffers; waits
    // for a retrace when bDirectRetrace is 1, else only when one was forced.
    static void SwapBuffers(u8 bWait, u8 bClear, u8 bDirectRetrace);
    static void DrawDoneCallback();
    static void WaitForDrawDone();
    static void AfterDrawDone(u8 bClear, u8 bDirectRetrace);
    static void SetFontSize(int iSize);
    static int iGetFontSize();

    // Text, in pixels from the top left. Nothing is drawn without the ROM font.
    // A centred block of the non-null lines, 32 pixels apart, each on its background.
    static void DrawMessage(const char* szLine1, const char* szLine2, const char* szLine3, const char* szLine4,
                            const char* szLine5, GXColor oColor);
    // Formats (at most 255 characters) and draws the first five lines as a centred block.
    static void DrawMessage(GXColor oColor, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    // One text at (x, y) in the current font size; the width of its box.
    static int DrawMessage(int x, int y, GXColor oColor, const char* szText, char bBackground);
    // Formats and draws at (x, y) in the given font size (a background unless the colour is
    // opaque white); the width of the ROM font's box, 0 without the font. The font size is 0
    // afterwards.
    static int DrawMessage(int x, int y, GXColor oColor, int iSize, const char* szFormat, ...)
        __attribute__((format(printf, 5, 6)));
    // One text with its left edge at x (0), its right edge at x (1) or centred on x (2).
    static int DrawMessageJustified(int x, int y, GXColor oColor, const char* szText, char bBackground,
                                    int iJustification);
    static void DrawRectangle(int x, int y, int w, int h, GXColor oColor);
    static void InitCaption(long lFontType, long lWidth, long lHeight);
    // Draws the queued texts in order and empties the queue.
    static void ShowAllText();

    static const u8* s_FontData;
    static u8 s_bFontSize;
    static u8 ms_u8AspectRatio;  // non-zero for a 16:9 picture
    static u8 ms_bAutoSetScissor;
    static volatile int ms_iInDrawDone;
    static volatile int ms_iDrawDoneDone;
    static int ms_gxPixelFmt;

    static constexpr int kMaxTextLines = 100;
    static int ms_aiTextX[kMaxTextLines];
    static int ms_aiTextY[kMaxTextLines];
    static GXColor ms_axTextColor[kMaxTextLines];
    static int ms_aiTextSize[kMaxTextLines];
    static char ms_aszTextLines[kMaxTextLines][256];
    static int ms_iNbTextLines;

    static f32 s_pm[7];
    static f32 s_vp[6];
    static GXVtxDescList attr_list[GX_MAX_VTXDESCLIST_SZ];
};

// A system screen over the whole frame: the projection saved, the viewport and scissor on the
// whole render mode and the ROM font at size 0; the projection given back by Restore, or at the
// end of the scope.
class RVL_SystemScreenScope {
public:
    RVL_SystemScreenScope();
    ~RVL_SystemScreenScope() { Restore(); }
    RVL_SystemScreenScope(const RVL_SystemScreenScope&) = delete;
    RVL_SystemScreenScope& operator=(const RVL_SystemScreenScope&) = delete;
    void Restore();

private:
    f32 m_afProjection[7];
    bool m_bRestored = false;
};

class RVL_SyncMngr {
public:
    // The next retrace wait waits for a retrace when n is 1.
    static void ForceVSync(unsigned int n);
    static void WaitForRetrace();
    static unsigned int ms_uiForcedVSync;
};

class RVL_Dimming {
public:
    static void Enable();
    static void Disable();
    static bool bEnabled();
    static u8 m_bEnabled;
};

class RVL_Messages {
public:
    // The message language (0 to 8) from the console's language and TV format.
    static int eGetLanguage();
    static void RegisterGameName(const char* szName);

    static char ms_szGameName[256];
    // Each indexed by the message language; %s stands for the game name.
    static const char* const ms_szDvdNoDisc[9];
    static const char* const ms_szDvdWrongDisc[9];
    static const char* const ms_szDvdRetry[9];
    static const char* const ms_szDvdFatal[9];
    static const char* const ms_szDvdReadingDisc[9];
    static const char* const ms_szControllerCommunicationInterrupted[9];
    static const char* const ms_szControllerUnsupportedExternal[9];
    static const char* const ms_szUSBCameraNotConnected[9];
    static const char* const ms_szUSBCameraFatalError[9];
};
