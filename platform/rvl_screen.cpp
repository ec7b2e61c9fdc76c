/*
 * Ends frames and draws quads and ROM-font text directly with GX. SwapBuffers closes a frame: it
 * issues a draw-done token, waits for it, copies the picture to the current external buffer, shows
 * it and turns to the other buffer. Text is drawn inside a TextFrame, which sets up a pixel space
 * through InitCaption and puts the drawing state back when its scope ends. The state it gives back
 * sits in the single slots s_pm, s_vp and attr_list, so text frames cannot nest. Init has to run
 * first, because text is skipped while s_FontData is null.
 */
#include "platform/rvl_screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_system.h"
#include "sdk/demo/demo.h"
#include "sdk/mtx/mtx.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"

const u8* RVL_Screen::s_FontData = nullptr;
u8 RVL_Screen::s_bFontSize = 0;
u8 RVL_Screen::ms_u8AspectRatio = 0;
// 1 lets PaintScreen open the scissor to the whole frame, where it then stays; 0 keeps the
// caller's scissor, which clips the quad.
u8 RVL_Screen::ms_bAutoSetScissor = 1;
// 1 from the issue of a draw-done token until DrawDoneCallback or WaitForDrawDone clears it;
// volatile because the callback runs from an interrupt.
volatile int RVL_Screen::ms_iInDrawDone = 0;
// Raised when SwapBuffers issues a token and lowered once a waiting call has shown the frame, so
// it stays 1 after a call without bWait.
volatile int RVL_Screen::ms_iDrawDoneDone = 0;
int RVL_Screen::ms_gxPixelFmt = 0;
int RVL_Screen::ms_aiTextX[kMaxTextLines];
int RVL_Screen::ms_aiTextY[kMaxTextLines];
GXColor RVL_Screen::ms_axTextColor[kMaxTextLines];
int RVL_Screen::ms_aiTextSize[kMaxTextLines];
char RVL_Screen::ms_aszTextLines[kMaxTextLines][256];
int RVL_Screen::ms_iNbTextLines = 0;
f32 RVL_Screen::s_pm[7];
f32 RVL_Screen::s_vp[6];
GXVtxDescList RVL_Screen::attr_list[GX_MAX_VTXDESCLIST_SZ];

// Holds n + 1, which leaves 0 free to mean no request: ForceVSync(1) stores 2, the one value on
// which WaitForRetrace waits.
unsigned int RVL_SyncMngr::ms_uiForcedVSync = 0;
// Mirrors what Enable or Disable last told VI, and starts at 1 without a call.
u8 RVL_Dimming::m_bEnabled = 1;

namespace {

constexpr GXColor kWhite = {255, 255, 255, 255};
constexpr int kLineStep = 32;

int Width() { return RVL_RenderMode::s_pgxRMode->fbWidth; }
int Height() { return RVL_RenderMode::s_pgxRMode->efbHeight; }

bool IsWhite(GXColor c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// The baseline of a text whose box starts at y: y + L x S / N with the ROM font's line
// spacing L and native size N (its header's 16-bit fields at bytes 14 and 16) and its size S.
int Baseline(int y) {
    // The fields are put together byte by byte, high byte first, whatever the byte order of the
    // machine. With L 30, N 24 and a font size of 12, a box at y 100 gets its baseline at 100 + 30
    // * 12 / 24 = 115. s_FontData must not be null here; the drawing functions check it
    // beforehand.
    const u8* h = RVL_Screen::s_FontData;
    const int L = (h[14] << 8) | h[15], N = (h[16] << 8) | h[17];
    // A native size of 0 would divide by zero, so the top of the box serves as the baseline.
    return N ? y + L * DEMOGetROMFontSize() / N : y;
}

// Clamps instead of wrapping, so that a far-off coordinate stays on its own side: 40000 becomes
// 32767, where a plain cast would give -25536.
s16 ToS16(int v) { return static_cast<s16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// The box of a text: the ROM font's measure, reduced for the small font when asked.
void Box(const char* szText, bool bReduce, int& w, int& h) {
    w = DEMOGetRFTextWidth(szText);
    h = DEMOGetRFTextHeight(szText);
    if (bReduce) {
        // Both results are cut, not rounded: a box of 100 by 24 becomes 66 by 9.
        w = static_cast<int>(w / 1.5);
        h = static_cast<int>(h / 2.5);
    }
}

// The glyphs of a text whose box starts at (x, y), in the ROM font (size 0) or the small font.
void Glyphs(int x, int y, int iSize, const char* szText) {
    // Set for each text, because drawing a background leaves the font type opaque.
    DEMOSetFontType(DEMO_FONT_BLENDED);
    if (iSize == 0)
        DEMORFPrintf(ToS16(x), ToS16(Baseline(y)), 0, "%s", szText);
    else
        DEMOPrintf(ToS16(x), ToS16(Baseline(y)), 0, "%s", szText);
}

// One text at (x, y) with its box (w, h) and, when asked, its background.
void OneText(int x, int y, GXColor oColor, const char* szText, bool bBackground, int iSize, int w, int h) {
    if (bBackground) {
        DEMOSetFontType(DEMO_FONT_OPAQUE);
        // The small font's background starts 26 pixels lower, since its glyphs stand on the same
        // ROM-font baseline below y.
        RVL_Screen::DrawRectangle(x, iSize == 0 ? y : y + 26, w, h, oColor);
    }
    Glyphs(x, y, iSize, szText);
}

// The drawing state around text: set up, and put back afterwards.
class TextFrame {
public:
    // InitCaption saves the projection, viewport and vertex descriptors but not the cull mode,
    // which is therefore read here before it changes.
    TextFrame() {
        GXGetCullMode(&m_eCull);
        RVL_Screen::InitCaption(DEMO_FONT_BLENDED, Width(), Height());
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_FALSE);
        GXSetCullMode(GX_CULL_NONE);
        // Has to follow InitCaption, which turns depth writes on: the text neither tests the depth
        // buffer nor changes it.
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    }
    // Only the projection, viewport, vertex descriptors and cull mode return to the caller's
    // values. The rest goes to fixed defaults: one stage that modulates texture 0 by the vertex
    // colour, no blending, and a less-or-equal depth test with writes. A caller that uses other
    // settings must set them again after drawing text.
    ~TextFrame() {
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 0});
        GXSetChanMatColor(GX_COLOR0A0, kWhite);
        Mtx m;
        PSMTXIdentity(m);
        GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetAlphaUpdate(GX_FALSE);
        GXSetCullMode(GX_CULL_NONE);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXSetClipMode(GX_CLIP_ENABLE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
        const f32* vp = RVL_Screen::s_vp;
        GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
        GXSetProjectionv(RVL_Screen::s_pm);
        GXSetVtxDescv(RVL_Screen::attr_list);
        // Leaves the matrix slot that InitCaption selected, whichever one the caller had current.
        GXSetCurrentMtx(GX_PNMTX0);
        GXSetCullMode(m_eCull);
    }
    TextFrame(const TextFrame&) = delete;
    TextFrame& operator=(const TextFrame&) = delete;

private:
    GXCullMode m_eCull = GX_CULL_NONE;
};

}  // namespace

void RVL_Screen::Init() {
    s_FontData = DEMOInitROMFont();
    // From here on a finished token clears ms_iInDrawDone by itself.
    GXSetDrawDoneCallback(DrawDoneCallback);
    ms_u8AspectRatio = SCGetAspectRatio();
}

// Keeps the caller's projection, viewport, vertex descriptors and cull mode in locals, apart from
// the slots that text uses. Without bSetTev the caller's own stages colour the quad. A textured
// quad samples the texture the caller has loaded, and no texture coordinate generation is set up
// for it here.
void RVL_Screen::PaintScreen(bool bTextured, float fTop, float fBottom, float fLeft, float fRight, u8 r, u8 g, u8 b,
                             u8 a, bool bSetTev) {
    const f32 W = static_cast<f32>(Width()), H = static_cast<f32>(Height());
    f32 pm[7], vp[6];
    GXVtxDescList list[GX_MAX_VTXDESCLIST_SZ];
    GXCullMode eCull;
    GXGetProjectionv(pm);
    GXGetViewportv(vp);
    GXGetVtxDescv(list);
    GXGetCullMode(&eCull);

    Mtx m;
    PSMTXIdentity(m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    Mtx44 p;
    // y grows upward here and downward in the caption space, so a height used for text has to be
    // passed as H - y. The near plane of -1 keeps the quad's z of 0 inside the clip range.
    C_MTXOrtho(p, H, 0.0f, 0.0f, W, -1.0f, 255.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    GXSetViewport(0.0f, 0.0f, W, H, 0.0f, 1.0f);
    if (ms_bAutoSetScissor) GXSetScissor(0, 0, static_cast<u32>(W), static_cast<u32>(H));
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    if (bSetTev) {
        GXSetNumTevStages(1);
        if (bTextured) {
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        } else {
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
            GXSetNumTexGens(0);
        }
    }
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    if (bTextured) GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // Restoring the descriptors does not restore these formats: whoever draws with GX_VTXFMT0 next
    // must set its own.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    if (bTextured) GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    // Each row is x, y, s, t, going round from the top left; t is 0 at the top edge, so the first
    // row of the texture lies along fTop.
    const f32 corners[4][4] = {{fLeft, fTop, 0, 0}, {fRight, fTop, 1, 0}, {fRight, fBottom, 1, 1}, {fLeft, fBottom, 0, 1}};
    // The corners sent must match the count of 4, and each must supply exactly the attributes
    // described above, position first, then colour, then texture coordinate.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& c : corners) {
        GXPosition2f32(c[0], c[1]);
        GXColor4u8(r, g, b, a);
        if (bTextured) GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();

    GXSetViewport(vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]);
    GXSetProjectionv(pm);
    GXSetCullMode(eCull);
    GXSetVtxDescv(list);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Undoes the 0 set for the untextured quad, so that later textured drawing has its coordinate
    // again.
    if (!bTextured && bSetTev) GXSetNumTexGens(1);
}

// The height goes in as the top and 0 as the bottom, because PaintScreen measures y upward.
void RVL_Screen::FullScreen(bool bTextured, GXColor oColor, bool bSetTev) {
    PaintScreen(bTextured, static_cast<float>(Height()), 0.0f, 0.0f, static_cast<float>(Width()), oColor.r, oColor.g,
                oColor.b, oColor.a, bSetTev);
}

// A frame can end in two steps: a call with bWait 0 issues the token and returns, and a later call
// with bWait 1 waits and shows the picture. If the callback has cleared the flag by then, the
// later call issues a new token, with the same result. A call with bWait 0 while a token is
// pending issues nothing.
void RVL_Screen::SwapBuffers(u8 bWait, u8 bClear, u8 bDirectRetrace) {
    // Comes before the token, so that whatever the icon draws belongs to the frame being ended.
    if (RVL_Home::ms_iHomeProhibitedState != 0 ||
        (RVL_Home::ms_iHomeProhibited && RVL_Control::bIsAnyHomePressed() && RVL_Home::bIsEnabledShowProhibitedIcon()))
        RVL_Home::ShowProhibited();
    if (ms_iInDrawDone == 0) {
        // Raised before the token goes out: the callback may run at once, and a flag raised after
        // it would stay up.
        ms_iInDrawDone = 1;
        ms_iDrawDoneDone = 1;
        GXSetDrawDone();
        if (!bWait) return;
        WaitForDrawDone();
        AfterDrawDone(bClear, bDirectRetrace);
        ms_iDrawDoneDone = 0;
    } else if (bWait) {
        WaitForDrawDone();
        AfterDrawDone(bClear, bDirectRetrace);
        ms_iDrawDoneDone = 0;
    }
}

void RVL_Screen::DrawDoneCallback() { ms_iInDrawDone = 0; }

void RVL_Screen::WaitForDrawDone() {
    // The host's drawing is finished after the wait, and its draw-done interrupt has run when the
    // token was issued: a flag still set then has no callback to clear it (Init has not run).
    if (ms_iInDrawDone) GXWaitDrawDone();
    ms_iInDrawDone = 0;
}

void RVL_Screen::AfterDrawDone(u8 bClear, u8 bDirectRetrace) {
    GXCopyDisp(RVL_Xfb::s_pvCurrentFrameBuffer, bClear ? GX_TRUE : GX_FALSE);
    VISetNextFrameBuffer(RVL_Xfb::s_pvCurrentFrameBuffer);
    // The display is unblanked only when the first picture has been handed over, and only once.
    if (RVL_Xfb::s_bFirstFrame) {
        VISetBlack(FALSE);
        RVL_Xfb::s_bFirstFrame = 0;
    }
    // The new buffer and the end of blanking take effect at the first retrace after this flush.
    VIFlush();
    if (bDirectRetrace == 1)
        VIWaitForRetrace();
    else
        RVL_SyncMngr::WaitForRetrace();
    // Comes last, because the copy and VISetNextFrameBuffer above must name the same buffer.
    RVL_Xfb::SwapBuffers();
    // Vertices and textures may have been rewritten in memory since; the next frame must not read
    // old cache contents.
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
}

// The viewport, scissor and font size set here outlast the scope.
RVL_SystemScreenScope::RVL_SystemScreenScope() {
    GXGetProjectionv(m_afProjection);
    const GXRenderModeObj* poMode = RVL_RenderMode::s_pgxRMode;
    GXSetViewport(0.0f, 0.0f, poMode->fbWidth, poMode->efbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, poMode->fbWidth, poMode->efbHeight);
    RVL_Screen::SetFontSize(0);
}

void RVL_SystemScreenScope::Restore() {
    // After an explicit Restore, the destructor must not load the old projection over one set in
    // the meantime.
    if (m_bRestored) return;
    m_bRestored = true;
    GXSetProjectionv(m_afProjection);
}

void RVL_Screen::SetFontSize(int iSize) { s_bFontSize = static_cast<u8>(iSize); }
int RVL_Screen::iGetFontSize() { return s_bFontSize; }

// Overwrites the three shared slots: a second call before the first state is put back would save
// the caption's own state and lose the caller's.
void RVL_Screen::InitCaption(long lFontType, long lWidth, long lHeight) {
    GXGetProjectionv(s_pm);
    GXGetViewportv(s_vp);
    GXGetVtxDescv(attr_list);
    Mtx44 p;
    C_MTXOrtho(p, 0.0f, static_cast<f32>(lHeight), 0.0f, static_cast<f32>(lWidth), 0.0f, -100.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx m;
    PSMTXIdentity(m);
    // Uses the second matrix slot, so the caller's matrix in GX_PNMTX0 survives.
    GXLoadPosMtxImm(m, GX_PNMTX1);
    GXSetCurrentMtx(GX_PNMTX1);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetNumChans(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    // The stage takes the font texture alone, with no colour channel; the colour passed to the
    // text functions therefore serves only their backgrounds.
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    DEMOLoadFont(GX_TEXMAP0, GX_TEXMTX0, DEMO_FILTER_POINT);
    DEMOSetFontType(static_cast<s32>(lFontType));
}

void RVL_Screen::DrawMessage(const char* szLine1, const char* szLine2, const char* szLine3, const char* szLine4,
                             const char* szLine5, GXColor oColor) {
    if (!s_FontData) return;
    const char* const aszLines[5] = {szLine1, szLine2, szLine3, szLine4, szLine5};
    int n = 0;
    for (const char* sz : aszLines)
        if (sz) ++n;
    // Null lines take no space. Three lines in a height of 480 start at (480 - 96) / 2 = 192, then
    // 224 and 256.
    int y = (Height() - kLineStep * n) / 2;
    TextFrame oFrame;
    for (const char* sz : aszLines) {
        if (!sz) continue;
        // The box is the ROM font's, whatever the font size, and always has its background.
        int w, h;
        Box(sz, false, w, h);
        const int x = (Width() - w) / 2;
        DEMOSetFontType(DEMO_FONT_OPAQUE);
        DrawRectangle(x, y, w, h, oColor);
        Glyphs(x, y, s_bFontSize, sz);
        y += kLineStep;
    }
}

void RVL_Screen::DrawMessage(GXColor oColor, const char* szFormat, ...) {
    char szText[256];
    va_list ap;
    va_start(ap, szFormat);
    const int iFormatted = std::vsnprintf(szText, sizeof szText, szFormat ? szFormat : "", ap);
    va_end(ap);
    // A text too long for the buffer is cut and still drawn, as vsnprintf then returns the full
    // length; an empty text or a format error ends here.
    if (iFormatted <= 0) return;
    // Each line feed ends a line (and is dropped); the last character ends the last line.
    char szLines[256];
    // The split writes terminators over the line feeds, so it works on a copy and szText stays
    // whole for the single-line case.
    std::memcpy(szLines, szText, sizeof szLines);
    const int iLength = static_cast<int>(std::strlen(szLines));
    const char* aszLines[5] = {};
    int n = 0;
    char* pcStart = szLines;
    // An empty line between two line feeds counts and keeps its 32 pixels, while a line feed at
    // the very end starts no further line. Anything after the fifth line is dropped.
    for (int i = 0; i < iLength && n < 5; ++i) {
        if (szLines[i] == '\n') {
            szLines[i] = '\0';
            aszLines[n++] = pcStart;
            pcStart = szLines + i + 1;
        } else if (i == iLength - 1) {
            aszLines[n++] = pcStart;
        }
    }
    if (n == 1) aszLines[0] = szText;  // with its line feed, if it had one
    DrawMessage(aszLines[0], aszLines[1], aszLines[2], aszLines[3], aszLines[4], oColor);
}

// The width returned is the reduced one while the small font is current; the formatted version
// below measures with the ROM font in either size.
int RVL_Screen::DrawMessage(int x, int y, GXColor oColor, const char* szText, char bBackground) {
    if (!s_FontData || !szText) return 0;
    int w, h;
    Box(szText, s_bFontSize != 0, w, h);
    TextFrame oFrame;
    OneText(x, y, oColor, szText, bBackground != 0, s_bFontSize, w, h);
    return w;
}

int RVL_Screen::DrawMessage(int x, int y, GXColor oColor, int iSize, const char* szFormat, ...) {
    if (!s_FontData) return 0;
    char szText[256];
    va_list ap;
    va_start(ap, szFormat);
    std::vsnprintf(szText, sizeof szText, szFormat ? szFormat : "", ap);
    va_end(ap);
    int w, h;
    Box(szText, false, w, h);
    {
        TextFrame oFrame;
        OneText(x, y, oColor, szText, !IsWhite(oColor), iSize, w, h);
    }
    s_bFontSize = 0;
    return w;
}

int RVL_Screen::DrawMessageJustified(int x, int y, GXColor oColor, const char* szText, char bBackground,
                                     int iJustification) {
    if (!s_FontData || !szText) return 0;
    int w, h;
    Box(szText, s_bFontSize != 0, w, h);
    // Values other than 1 and 2 align left. With x 320 and a width of 101, 1 gives 219 and 2 gives
    // 269, cut from 269.5.
    int iLeft = x;
    if (iJustification == 1)
        iLeft = x - w;
    else if (iJustification == 2)
        iLeft = static_cast<int>(x - 0.5 * w);
    TextFrame oFrame;
    OneText(iLeft, y, oColor, szText, bBackground != 0, s_bFontSize, w, h);
    return w;
}

// Draws in the projection and matrix that are current, which is the caption space when text calls
// it. It leaves the channel and stage settings ready for text, not as the caller had them.
void RVL_Screen::DrawRectangle(int x, int y, int w, int h, GXColor oColor) {
    GXVtxDescList list[GX_MAX_VTXDESCLIST_SZ];
    GXGetVtxDescv(list);
    GXSetNumChans(1);
    // Material colour comes from the register with lighting off, so the vertices need no colour
    // and carry only a position.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetChanMatColor(GX_COLOR0A0, oColor);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3s16(ToS16(x), ToS16(y), 0);
    GXPosition3s16(ToS16(x + w), ToS16(y), 0);
    GXPosition3s16(ToS16(x + w), ToS16(y + h), 0);
    GXPosition3s16(ToS16(x), ToS16(y + h), 0);
    GXEnd();
    // The state the text drawing expects.
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetVtxDescv(list);
}

void RVL_Screen::ShowAllText() {
    // The counter may stand above the size of the arrays; the surplus is ignored.
    const int n = ms_iNbTextLines < kMaxTextLines ? ms_iNbTextLines : kMaxTextLines;
    for (int i = 0; i < n; ++i) {
        // DrawMessage below reads the current font size, which afterwards stays at that of the
        // last text.
        SetFontSize(ms_aiTextSize[i]);
        // Ends the text inside its own row even if it filled all 256 bytes.
        ms_aszTextLines[i][sizeof ms_aszTextLines[i] - 1] = '\0';
        DrawMessage(ms_aiTextX[i], ms_aiTextY[i], ms_axTextColor[i], ms_aszTextLines[i],
                    IsWhite(ms_axTextColor[i]) ? 0 : 1);
    }
    ms_iNbTextLines = 0;
}

void RVL_Xfb::SwapBuffers() {
    s_pvCurrentFrameBuffer = s_pvCurrentFrameBuffer != s_pvFrameBuffer1 ? s_pvFrameBuffer1 : s_pvFrameBuffer2;
}

void RVL_SyncMngr::ForceVSync(unsigned int n) { ms_uiForcedVSync = n + 1; }

void RVL_SyncMngr::WaitForRetrace() {
    if (ms_uiForcedVSync == 2) VIWaitForRetrace();
    // Cleared whether or not it waited, so a request lasts for one call.
    ms_uiForcedVSync = 0;
}

void RVL_Dimming::Enable() {
    VIEnableDimming(TRUE);
    m_bEnabled = 1;
}

void RVL_Dimming::Disable() {
    VIEnableDimming(FALSE);
    m_bEnabled = 0;
}

bool RVL_Dimming::bEnabled() { return m_bEnabled != 0; }
