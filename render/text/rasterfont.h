// Raster text: lines of 8-bit text drawn from a bitmap font on a 640 x 480 virtual screen,
// whatever the frame buffer's size, as alpha-blended textured triangles through gDC.
//
// A font is one texture holding 256 glyphs in a 16 x 16 grid of equal cells (code c in column
// c mod 16 and row c div 16, row 0 at the top), and a widths file: the font's name without its
// extension, with ".ini", whose section "Char Widths" gives each code's width in texels under the
// key "0" to "255" (a missing key: the cell width; no file: every width is the cell width). The
// visible part of a glyph is centred in its cell.
//
// In a text, a backslash followed by a digit d switches the colour to fColors[d] for the rest of
// the text; a backslash followed by any other byte changes nothing, and both bytes are skipped;
// a backslash as the last byte ends the text. A line feed goes back to the start x, one cell
// height (times gfRowSpaceScale, not scaled) lower. Every other byte is a glyph.
//
// The module works on one current font and one scale; a caller that changes them puts them back.
#pragma once
#include "render/display/displaycontext.h"

class CTex;

class CRasterFont {
public:
    CRasterFont();

    // Loads the glyph texture of that name through the texture manager and the widths file
    // beside it. Without the texture, the warning "NAME font not found" and the font stays
    // without a texture (its widths and cells as they were).
    void Init(const char* szName);

    CTex* m_poTexture;     // null while not loaded; owned by the texture manager
    int m_aiWidths[256];   // advance and visible width of each code, in texels
    int m_iCellWidth;      // texture width / 16
    int m_iCellHeight;     // texture height / 16
};

extern CRasterFont goRasterFont;    // the default font
extern CRasterFont* gpoRasterFont;  // the current font
extern float gfScaling;             // glyph size and advance factor, 1 at first
extern float gfRowSpaceScale;       // line advance factor
extern const char* const RASTER_DEFAULT_FONT;
// The escape colours, by the digit after a backslash.
extern const E3D_Color fColors[10];

// Makes the default font current and loads RASTER_DEFAULT_FONT into it (once more after a
// warning when it is missing); the row space back to 1. The argument is not used: drawing goes
// through gDC.
void RASTER_Init(E3D_CDisplayContext* poDC);
// null: the default font.
void RASTER_SetFont(CRasterFont* poFont);
CRasterFont* RASTER_poGetCurrentRasterFont();
void RASTER_SetScaling(float fScaling);

// A batch of texts: RASTER_Begin, texts drawn with bBeginEnd false, RASTER_End. Begin pushes
// and resets the texture, model-view and projection matrices (positions are then device
// coordinates), resets the render state, switches depth test off, texturing and alpha blending
// on, makes the font's texture current and opens a triangle list; End closes it and pops the
// matrices.
void RASTER_Begin();
void RASTER_End();
// Draws szText with its top-left corner at (fX, fY): pixels of the virtual screen, or character
// cells of the current font when bInPixels is false. Nothing at all without a font texture.
void RASTER_TextXY(float fX, float fY, const char* szText, const E3D_Color& roColor, bool bBeginEnd,
                   bool bInPixels);
// The same in white.
void RASTER_TextXY(float fX, float fY, const char* szText, bool bBeginEnd, bool bInPixels);

// Width in pixels of the first iLength bytes of szText (negative: all of it; never past its
// end): the sum of their widths, escapes and line feeds included, times the scale, truncated.
int RASTER_iGetTextLen(const char* szText, int iLength);
// The current font's cell height times the scale, truncated.
int RASTER_iGetCurFontHeight();
