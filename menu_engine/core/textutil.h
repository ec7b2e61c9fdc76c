// Text layout for the text widget: line widths, word wrap, the ellipsis of a single line that does
// not fit, justification, alignment, line counts and heights, line visibility and drawing a line
// (with its shadow) through the font.
//
// Texts are UTF-16 units. Unit 10 is the hard line break of the source text, unit 1 the soft one
// the wrapper writes, unit 13 is neither measured nor drawn. Positions and widths are signed
// 16-bit pixels and units: a text is laid out up to its first 32,767 units, the rest is ignored.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/screencolor.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class FontFamily;

// How one text is drawn.
class TextStyle {
public:
    static const ScreenColor ms_defaultShadowColor;
    static constexpr signed char ms_defaultShadowOffsetX = 0;
    static constexpr signed char ms_defaultShadowOffsetY = 0;
    static constexpr short ms_defaultTracking = 0;
    static constexpr float ms_defaultHeight = 10.0f;
    // The preset line spacing default (0) plus 10; the default leading of text states.
    static short ms_defaultLeading;

    TextStyle() { SetDefaults(); }
    void SetDefaults();

    FontFamily* GetFontFamily() const { return m_poFontFamily; }
    void SetFontFamily(FontFamily* poFamily) { m_poFontFamily = poFamily; }
    bool IsBold() const { return (m_ucFlags & BOLD) != 0; }
    bool IsUnderlined() const { return (m_ucFlags & UNDERLINED) != 0; }
    bool IsItalic() const { return (m_ucFlags & ITALIC) != 0; }
    void SetBold(bool b) { SetFlag(BOLD, b); }
    void SetUnderlined(bool b) { SetFlag(UNDERLINED, b); }
    void SetItalic(bool b) { SetFlag(ITALIC, b); }
    const ScreenColor& GetColor() const { return m_oColor; }
    void SetColor(const ScreenColor& color) { m_oColor = color; }
    const ScreenColor& GetShadowColor() const { return m_oShadowColor; }
    void SetShadowColor(const ScreenColor& color) { m_oShadowColor = color; }
    signed char GetShadowOffsetX() const { return m_cShadowOffsetX; }
    signed char GetShadowOffsetY() const { return m_cShadowOffsetY; }
    void SetShadowOffsetX(signed char c) { m_cShadowOffsetX = c; }
    void SetShadowOffsetY(signed char c) { m_cShadowOffsetY = c; }
    // Thousandths of the font size added after each character.
    short GetTracking() const { return m_sTracking; }
    void SetTracking(short s) { m_sTracking = s; }
    float GetFontHeight() const { return m_fFontHeight; }
    void SetFontHeight(float f) { m_fFontHeight = f; }
    bool HasShadow() const { return m_cShadowOffsetX != 0 || m_cShadowOffsetY != 0; }

private:
    enum : unsigned char { BOLD = 0x80, UNDERLINED = 0x40, ITALIC = 0x20 };
    void SetFlag(unsigned char ucFlag, bool b) {
        m_ucFlags = static_cast<unsigned char>(b ? m_ucFlags | ucFlag : m_ucFlags & ~ucFlag);
    }

    FontFamily* m_poFontFamily;
    unsigned char m_ucFlags;
    ScreenColor m_oColor;
    ScreenColor m_oShadowColor;
    signed char m_cShadowOffsetX;
    signed char m_cShadowOffsetY;
    short m_sTracking;
    float m_fFontHeight;
};

// What one wrap call hands the next over one text.
class TextWrapInfo {
public:
    TextWrapInfo() { SetDefaults(); }
    void SetDefaults();
    // Records the separator and copies the current mark into the saved one.
    void SetLastSeparator(short sPosition, bool bEndsRun);
    short GetLastSeparator() const { return m_sLastSeparator; }
    bool IsLastSeparatorCommandEnd() const { return m_bLastSeparatorEndsRun; }
    // The current mark back to the saved one.
    void MoveToLastSeparator() { m_sCurrentMark = m_sSavedMark; }
    void SetHasExtraWrapChar(bool b) { m_bHasExtraWrapChar = b; }
    bool HasExtraWrapChar() const { return m_bHasExtraWrapChar; }
    short GetCurrentMark() const { return m_sCurrentMark; }
    void SetCurrentMark(short s) { m_sCurrentMark = s; }

private:
    short m_sLastSeparator;
    short m_sSavedMark;
    bool m_bLastSeparatorEndsRun;
    short m_sCurrentMark;
    bool m_bHasExtraWrapChar;
};

class TextInfo {
public:
    // Space , - . / : and ;
    static bool IsSeparator(unsigned short c);
    // height / the font's size for a scalable font; 1.0 otherwise.
    static float GetFontScale(const Font* poFont, float fHeight);
    // The extra advance per character in pixels (0.0 without a font).
    static float GetTrackingRatio(const Font* poFont, float fHeight, short sTracking);
    // 0 for LEFT and JUSTIFY, half the room left (toward zero) for CENTER, the room for RIGHT.
    static short GetAlignmentXOffset(text::AlignmentX eAlignment, float fLineWidth, unsigned int uiBoxWidth);
};

class TextUtil {
public:
    static constexpr short MAX_LAYOUT_UNITS = 32767;
    static constexpr unsigned short SOFT_BREAK = 1;

    // The units of the text that layout takes: its length, at most 32,767.
    static short GetLayoutLength(const BasicString<unsigned short>& roText);

    static short GetLinePosX(text::AlignmentX eAlignment, short sLineWidth, short sBoxWidth, short sX);
    static short GetAlignmentOffsetY(text::AlignmentY eAlignment, short sTextHeight, short sBoxHeight);
    static short ComputeLineHeight(const Font* poFont, short sHeight);
    // 1 for an empty text, else 1 + the line feeds before the first 0 unit.
    static short ComputeLineCount(const BasicString<unsigned short>& roText);
    // The units from the start before the first unit below 32.
    static short ComputeLineCharCount(const BasicString<unsigned short>& roText, short sStart);
    // The spaces counted backwards from the last position down to the start.
    static short ComputeTrailingSpaceCount(const BasicString<unsigned short>& roText, short sStart, short sLast);
    // The extra width per space that justifies the line [start, end) in the box.
    static short ComputeSpaceWidth(const BasicString<unsigned short>& roText, int iBoxWidth, int iLineWidth,
                                   short sStart, short sEnd);
    // Adds the width of [from, end) to `width`, up to the first line break (true), the text's end
    // (true, one tracking less) or the end of the range (false). At a soft break of a justified
    // line the space width becomes the justification's; at the text's end it becomes 0.
    static bool ComputeLineWidth(const BasicString<unsigned short>& roText, const Font* poFont, float fScale,
                                 float fTracking, bool bJustify, short sBoxWidth, short& rsWidth, short& rsCharCount,
                                 short& rsSpaceWidth, short sLineStart, short sFrom, short sEnd);
    // One line of word wrap from the position: true when the rest fits; false at a hard break or
    // where a soft break was written (the position is then the next line's first unit).
    static bool Wrap(BasicString<unsigned short>& roText, TextWrapInfo& roInfo, const Font* poFont, float fScale,
                     float fTracking, int iMaxWidth, bool bReplaceSpace, short sLineStart, short& rsPosition, short sEnd);
    // Cuts a single line that does not fit and ends it with "..."; always true.
    static bool PutEllipsis(BasicString<unsigned short>& roText, const Font* poFont, float fScale, float fTracking,
                            int iMaxWidth, short& rsPosition, short sEnd);
    // Whether the line at y (measured upwards from the display's bottom) is drawn, and in `more`
    // whether lines below it may be.
    static bool IsVisible(const BasicString<unsigned short>& roText, short sY, bool bClipping, bool bAutoSized,
                          short sTop, short sBottom, short sLineHeight, short sPosition, bool& rbMore);
    // Draws [start, end) at (x, y): the shadow first when the style has one, then the text.
    static void DrawLine(const BasicString<unsigned short>& roText, const Font* poFont, const TextStyle& roTextStyle,
                         const Font::Style& roStyle, const Font::Style& roShadowStyle, BlendingMode eMode, bool bFlag,
                         short sX, short sY, short sSpaceWidth, short sStart, short sEnd);
    // Leaves the colour and the display stack as they were: the stack's modulation reaches text
    // once, when the font draws.
    static void ModulateColor(ScreenColor& roColor);
};

}  // namespace sorvo
