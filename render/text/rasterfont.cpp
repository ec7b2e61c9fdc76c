/*
 * Loads a bitmap font whose texture is a grid of 16 by 16 glyph cells and measures text with it.
 * Init takes the cell size from the image and the character widths from an ini file beside it. The
 * measuring functions work on the current font, a global pointer that RASTER_Init or
 * RASTER_SetFont must set first; until then they return 0.
 */
#include "render/text/rasterfont.h"

#include <algorithm>
#include <cstdio>

#include "foundation/error.h"
#include "foundation/inifile.h"
#include "foundation/stringutils.h"
#include "render/texture/manager/texmgr.h"

namespace {

const char* const kWidthsSection = "Char Widths";

}  // namespace

CRasterFont goRasterFont;
CRasterFont* gpoRasterFont = nullptr;
float gfScaling = 1.0f;
float gfRowSpaceScale = 1.0f;
const char* const RASTER_DEFAULT_FONT = "data/others/debug/rastfnt.tga";

CRasterFont::CRasterFont() : m_poTexture(nullptr), m_aiWidths(), m_iCellWidth(0), m_iCellHeight(0) {}

void CRasterFont::Init(const char* szName) {
    m_poTexture = CTexMgr::poLoad(szName, true);
    // A texture without an image counts as missing too. Clearing the pointer is how RASTER_Init
    // learns of the failure; cell size and widths keep their former values.
    if (!m_poTexture || !m_poTexture->m_poImage) {
        m_poTexture = nullptr;
        warning_expanded(ERR_FILE, __LINE__, "%s font not found", szName ? szName : "(null)");
        return;
    }
    // A 256-pixel-wide image gives cells of 16 pixels; a remainder is dropped.
    m_iCellWidth = static_cast<int>(m_poTexture->m_poImage->uiWidth()) / 16;
    m_iCellHeight = static_cast<int>(m_poTexture->m_poImage->uiHeight()) / 16;

    // The texture manager refuses names that do not fit its table, so this one fits.
    char szWidths[CTexMgr::NAME_SIZE + 8];
    char szBase[CTexMgr::NAME_SIZE];
    std::snprintf(szBase, sizeof szBase, "%s", szName);
    TakeOutExtension(szBase);
    std::snprintf(szWidths, sizeof szWidths, "%s.ini", szBase);
    CINIFile oWidths;
    oWidths.Init(szWidths);
    for (int c = 0; c < 256; ++c) {
        char szKey[12];  // any int
        // Keys are decimal character codes, so the width of "A" is stored under 65.
        std::snprintf(szKey, sizeof szKey, "%d", c);
        const int iWidth = oWidths.bIsInitialized() ? oWidths.iGetInteger(kWidthsSection, szKey, m_iCellWidth)
                                                    : m_iCellWidth;
        // A glyph lies inside its cell: a width outside 0 to the cell width (a damaged file) is
        // brought back to it.
        m_aiWidths[c] = std::min(std::max(iWidth, 0), m_iCellWidth);
    }
}

void RASTER_Init(E3D_CDisplayContext*) {
    gpoRasterFont = &goRasterFont;
    goRasterFont.Init(RASTER_DEFAULT_FONT);
    if (!goRasterFont.m_poTexture) {
        warning_expanded(ERR_FILE, __LINE__, "%s font not found", RASTER_DEFAULT_FONT);
        goRasterFont.Init(RASTER_DEFAULT_FONT);
    }
    gfRowSpaceScale = 1.0f;
}

// Null selects the default font, so after this call the current font is not null.
void RASTER_SetFont(CRasterFont* poFont) { gpoRasterFont = poFont ? poFont : &goRasterFont; }

CRasterFont* RASTER_poGetCurrentRasterFont() { return gpoRasterFont; }

void RASTER_SetScaling(float fScaling) { gfScaling = fScaling; }

// A negative iLength measures up to the terminator; otherwise the terminator still ends the count
// early. Scaling is applied once to the sum, so fractions are cut once: two widths of 5 at scale
// 1.5 give 15, not 7 + 7.
int RASTER_iGetTextLen(const char* szText, int iLength) {
    if (!gpoRasterFont || !szText) return 0;
    long lSum = 0;
    for (int i = 0; (iLength < 0 || i < iLength) && szText[i]; ++i)
        lSum += gpoRasterFont->m_aiWidths[static_cast<unsigned char>(szText[i])];
    return static_cast<int>(gfScaling * static_cast<float>(lSum));
}

int RASTER_iGetCurFontHeight() {
    if (!gpoRasterFont) return 0;
    return static_cast<int>(gfScaling * static_cast<float>(gpoRasterFont->m_iCellHeight));
}
