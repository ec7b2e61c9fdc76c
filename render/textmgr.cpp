/*
 * Wraps short texts into a fixed array as they are added and draws them all in one raster batch.
 * bAddText fills the first free slot and counts it only once it is complete, and Render walks the
 * counted slots. Both set the raster module's global scale and leave it at 1. The wrap fits only
 * if the same font is current when adding and when drawing.
 */
#include "render/textmgr.h"

#include "render/text/rasterfont.h"

TText CTextMgr::m_aoTexts[CTextMgr::MAX_TEXTS];
int CTextMgr::m_iNumTexts = 0;

bool CTextMgr::bAddText(const char* szText, float fX, float fY, E3D_Color oColour, float fScale) {
    if (m_iNumTexts >= MAX_TEXTS) return false;
    TText& t = m_aoTexts[m_iNumTexts];
    constexpr int kLast = static_cast<int>(sizeof t.text) - 1;
    RASTER_SetScaling(fScale);

    int iLines = 1, iWidest = 0;
    int iOut = 0, iLineStart = 0, iWord = 0;
    auto EndLine = [&](int iEnd) {  // the line ends before iEnd; the next starts after it
        // The copy has no terminator yet, so the exact length is passed; it is 0 for an empty line
        // and never negative, which would mean the whole text.
        const int iWidth = RASTER_iGetTextLen(t.text + iLineStart, iEnd - iLineStart);
        if (iWidth > iWidest) iWidest = iWidth;
        ++iLines;
        iLineStart = iEnd + 1;
    };
    for (const char* p = szText ? szText : ""; *p && iOut < kLast; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\n') {
            iWord = 0;
            t.text[iOut] = c;
            if (c == '\n') EndLine(iOut);
            ++iOut;
            continue;
        }
        ++iWord;
        t.text[iOut] = c;
        if (RASTER_iGetTextLen(t.text + iLineStart, iOut + 1 - iLineStart) >= WRAP_WIDTH) {
            // iWord counts the current character too, so this is the byte before the word: in "ab
            // cd" at d, 4 - 2 = 2, the space. A result below iLineStart means the word began the
            // line.
            const int iSeparator = iOut - iWord;
            if (iSeparator >= iLineStart) {
                // Before the word, at the separator that precedes it.
                t.text[iSeparator] = '\n';
                EndLine(iSeparator);
            } else if (iOut > iLineStart && iOut < kLast - 1) {
                // The word alone fills the line: broken before this character.
                t.text[iOut] = '\n';
                EndLine(iOut);
                ++iOut;
                t.text[iOut] = c;
                iWord = 1;
            }
        }
        ++iOut;
    }
    t.text[iOut] = '\0';
    const int iWidth = RASTER_iGetTextLen(t.text + iLineStart, iOut - iLineStart);
    if (iWidth > iWidest) iWidest = iWidth;

    t.x = fX;
    t.y = fY;
    t.colour = oColour;
    t.scale = fScale;
    t.lines = iLines;
    t.width = iWidest;
    ++m_iNumTexts;
    RASTER_SetScaling(1.0f);
    return true;
}

void CTextMgr::Render() {
    if (m_iNumTexts == 0) return;
    RASTER_Begin();
    for (int i = 0; i < m_iNumTexts; ++i) {
        const TText& t = m_aoTexts[i];
        RASTER_SetScaling(t.scale);
        RASTER_TextXY(t.x, t.y, t.text, t.colour, false, true);
    }
    RASTER_End();
    RASTER_SetScaling(1.0f);
}
