/*
 * Breaks, measures, shortens and draws text one line at a time. Wrap and PutEllipsis edit the
 * string itself, and ComputeLineWidth then stops at the SOFT_BREAK units that Wrap wrote, so
 * wrapping comes before measuring. TextWrapInfo carries the last separator from one Wrap call to
 * the next, which lets a line made of several ranges break in an earlier one. Font advances are
 * summed as integers and scaled once, with tracking added apart. Range ends are clamped to
 * GetLayoutLength, which keeps 16-bit positions valid.
 */
#include "menu_engine/core/textutil.h"

#include "menu_engine/core/displaystack.h"
#include "menu_engine/states/state.h"
#include "render/display/drawntexts.h"

namespace sorvo {

const ScreenColor TextStyle::ms_defaultShadowColor(0xFFFFFFFFu);
short TextStyle::ms_defaultLeading = 0 + 10;

namespace {

const unsigned short kSpace = 32;
const unsigned short kLineFeed = 10;
const unsigned short kReturn = 13;

// Toward zero, kept within the 16-bit range.
short Truncate(float f) {
    // The negated test also catches NaN, which fails the comparison and so gives -32768. Both
    // limits come before the cast, which is undefined for a float outside the int range.
    if (!(f > -32768.0f)) return -32768;
    if (f > 32767.0f) return 32767;
    return static_cast<short>(static_cast<int>(f));
}

int CharLength(const Font* poFont, const BasicString<unsigned short>& roText, int i) {
    return poFont ? poFont->GetCharLength(roText, i) : 0;
}

int StringLength(const Font* poFont, const char* szText) {
    if (!poFont) return 0;
    BasicString<unsigned short> text;
    for (const char* pc = szText; *pc; ++pc) text.push_back(static_cast<unsigned char>(*pc));
    return poFont->GetStringLength(text);
}

// The end of a range within the units that layout takes.
short ClampEnd(const BasicString<unsigned short>& roText, short sEnd) {
    const short sLength = TextUtil::GetLayoutLength(roText);
    return sEnd < sLength ? sEnd : sLength;
}

}  // namespace

// ---- TextStyle, TextWrapInfo ----

void TextStyle::SetDefaults() {
    m_poFontFamily = nullptr;
    m_ucFlags = 0;
    m_oColor = State::ms_defaultColor;
    m_oShadowColor = ms_defaultShadowColor;
    m_cShadowOffsetX = ms_defaultShadowOffsetX;
    m_cShadowOffsetY = ms_defaultShadowOffsetY;
    m_sTracking = ms_defaultTracking;
    m_fFontHeight = ms_defaultHeight;
}

void TextWrapInfo::SetDefaults() {
    m_sLastSeparator = -1;
    m_sSavedMark = -1;
    m_bLastSeparatorEndsRun = false;
    m_sCurrentMark = 0;
    m_bHasExtraWrapChar = false;
}

void TextWrapInfo::SetLastSeparator(short sPosition, bool bEndsRun) {
    m_sLastSeparator = sPosition;
    m_bLastSeparatorEndsRun = bEndsRun;
    m_sSavedMark = m_sCurrentMark;
}

// ---- TextInfo ----

bool TextInfo::IsSeparator(unsigned short c) {
    return c == 32 || c == 44 || c == 45 || c == 46 || c == 47 || c == 58 || c == 59;
}

float TextInfo::GetFontScale(const Font* poFont, float fHeight) {
    if (!poFont || !poFont->IsScalable() || poFont->GetSize() == 0) return 1.0f;
    return fHeight / static_cast<float>(poFont->GetSize());
}

// Tracking is in thousandths of the font size: 50 at height 20 adds 1 per unit. A font that does
// not scale uses its own size, since the height does not affect it.
float TextInfo::GetTrackingRatio(const Font* poFont, float fHeight, short sTracking) {
    if (!poFont) return 0.0f;
    const float fSize = poFont->IsScalable() ? fHeight : static_cast<float>(poFont->GetSize());
    return fSize * static_cast<float>(sTracking) / 1000.0f;
}

short TextInfo::GetAlignmentXOffset(text::AlignmentX eAlignment, float fLineWidth, unsigned int uiBoxWidth) {
    const int iRoom = static_cast<int>(uiBoxWidth) - static_cast<int>(fLineWidth);
    switch (eAlignment) {
        case text::AlignmentX::CENTER: return static_cast<short>(iRoom / 2);
        case text::AlignmentX::RIGHT: return static_cast<short>(iRoom);
        default: return 0;
    }
}

// ---- TextUtil ----

short TextUtil::GetLayoutLength(const BasicString<unsigned short>& roText) {
    return roText.size() < static_cast<std::size_t>(MAX_LAYOUT_UNITS) ? static_cast<short>(roText.size())
                                                                        : MAX_LAYOUT_UNITS;
}

short TextUtil::GetLinePosX(text::AlignmentX eAlignment, short sLineWidth, short sBoxWidth, short sX) {
    return static_cast<short>(
        sX + TextInfo::GetAlignmentXOffset(eAlignment, sLineWidth, static_cast<unsigned int>(sBoxWidth)));
}

short TextUtil::GetAlignmentOffsetY(text::AlignmentY eAlignment, short sTextHeight, short sBoxHeight) {
    switch (eAlignment) {
        case text::AlignmentY::CENTER: return static_cast<short>((sBoxHeight - sTextHeight) / 2);
        case text::AlignmentY::BOTTOM: return static_cast<short>(sBoxHeight - sTextHeight);
        default: return 0;
    }
}

short TextUtil::ComputeLineHeight(const Font* poFont, short sHeight) {
    return !poFont || poFont->IsScalable() ? sHeight : poFont->GetSize();
}

// SOFT_BREAK units are not counted, and the count starts at 1, so empty text is one line and
// "a\nb\n" is three.
short TextUtil::ComputeLineCount(const BasicString<unsigned short>& roText) {
    const short sLength = GetLayoutLength(roText);
    short sCount = 1;
    for (short i = 0; i < sLength && roText[i] != 0; ++i)
        if (roText[i] == kLineFeed) ++sCount;
    return sCount;
}

short TextUtil::ComputeLineCharCount(const BasicString<unsigned short>& roText, short sStart) {
    const short sLength = GetLayoutLength(roText);
    short sCount = 0;
    for (short i = sStart < 0 ? 0 : sStart; i < sLength && roText[i] >= 32; ++i) ++sCount;
    return sCount;
}

short TextUtil::ComputeTrailingSpaceCount(const BasicString<unsigned short>& roText, short sStart, short sLast) {
    const short sLength = GetLayoutLength(roText);
    short sCount = 0;
    for (short i = sLast < sLength ? sLast : static_cast<short>(sLength - 1); i >= sStart && i >= 0 && roText[i] == kSpace;
         --i)
        ++sCount;
    return sCount;
}

short TextUtil::ComputeSpaceWidth(const BasicString<unsigned short>& roText, int iBoxWidth, int iLineWidth,
                                  short sStart, short sEnd) {
    sEnd = ClampEnd(roText, sEnd);
    if (sStart < 0 || sStart >= sEnd || roText[sStart] == kLineFeed) return 0;
    int iSpaces = 0;
    for (short i = sStart; i < sEnd; ++i)
        if (roText[i] == kSpace) ++iSpaces;
    // Trailing spaces get no share because they are not seen at the line's end. For "a b c " in a
    // box of 100 with width 90, 3 - 1 = 2 inner spaces take 5 each.
    const int iInner = iSpaces - ComputeTrailingSpaceCount(roText, sStart, static_cast<short>(sEnd - 1));
    if (iInner < 1) return 0;
    return Truncate(static_cast<float>(iBoxWidth - iLineWidth) / static_cast<float>(iInner));
}

// rsWidth is read as well as written: the caller passes the width so far, so a line can be
// measured over several ranges. False means the range ended before both the line and the text did;
// true means the line is complete.
bool TextUtil::ComputeLineWidth(const BasicString<unsigned short>& roText, const Font* poFont, float fScale,
                                float fTracking, bool bJustify, short sBoxWidth, short& rsWidth, short& rsCharCount,
                                short& rsSpaceWidth, short sLineStart, short sFrom, short sEnd) {
    sEnd = ClampEnd(roText, sEnd);
    int iAdvances = 0;
    float fTrackings = 0.0f;
    for (short i = sFrom < 0 ? 0 : sFrom; i < sEnd; ++i) {
        const unsigned short c = roText[i];
        if (c == kReturn) continue;
        if (c == kLineFeed || c == SOFT_BREAK) {
            // Trailing spaces leave the width, together with their trackings and the one after the
            // last visible unit. With advances of 10, scale 1 and tracking 2, "ab " sums to 30 +
            // 6, then loses 10 and 4, leaving 22.
            const short t = ComputeTrailingSpaceCount(roText, sLineStart, static_cast<short>(i - 1));
            if (t > 0) iAdvances -= t * StringLength(poFont, " ");
            rsWidth = Truncate(fTrackings + rsWidth + fScale * iAdvances - (t + 1) * fTracking);
            rsCharCount = static_cast<short>(i - sLineStart);
            // Only a wrapped line is stretched; one ended by a line feed leaves rsSpaceWidth
            // alone. The new rsWidth must be known first.
            if (bJustify && c == SOFT_BREAK) rsSpaceWidth = ComputeSpaceWidth(roText, sBoxWidth, rsWidth, sLineStart, i);
            return true;
        }
        iAdvances += CharLength(poFont, roText, i);
        fTrackings += fTracking;
    }
    rsWidth = Truncate(fTrackings + rsWidth + fScale * iAdvances);
    rsCharCount = static_cast<short>(sEnd - sLineStart);
    // With more text to come the last tracking stays, since another unit may follow on this line.
    // At the end of the text it is taken off, and the last line is not stretched.
    if (sEnd != GetLayoutLength(roText)) return false;
    rsWidth = static_cast<short>(rsWidth - Truncate(fTracking));
    rsSpaceWidth = 0;
    return true;
}

// Makes at most one break per call and leaves rsPosition at the start of the next line, or at sEnd
// when the range fits. The result is true when the range was used up, or when the break went back
// to a separator flagged as the end of its range.
bool TextUtil::Wrap(BasicString<unsigned short>& roText, TextWrapInfo& roInfo, const Font* poFont, float fScale,
                    float fTracking, int iMaxWidth, bool bReplaceSpace, short sLineStart, short& rsPosition, short sEnd) {
    if (!bReplaceSpace && roInfo.IsLastSeparatorCommandEnd()) roInfo.SetLastSeparator(roInfo.GetLastSeparator(), false);
    sEnd = ClampEnd(roText, sEnd);
    const short sFirst = rsPosition;
    int iAdvances = 0;
    while (rsPosition < sEnd) {
        const unsigned short c = roText[rsPosition];
        if (c == kLineFeed) {
            ++rsPosition;
            return false;
        }
        if (c == kReturn) {
            ++rsPosition;
            continue;
        }
        iAdvances += CharLength(poFont, roText, rsPosition);
        const float fWidth = fScale * iAdvances + fTracking * (rsPosition - sFirst);
        if (fWidth <= static_cast<float>(iMaxWidth)) {
            if (TextInfo::IsSeparator(c)) roInfo.SetLastSeparator(rsPosition, rsPosition == sEnd - 1);
            ++rsPosition;
            continue;
        }
        // The first unit of a line is taken even when too wide; a break before it would leave the
        // same unit first again, without end.
        if (rsPosition == sLineStart) {
            ++rsPosition;
            continue;
        }
        // The line breaks: the space or separator becomes the break, or a break is inserted.
        bool bResult = false;
        short sBreak = rsPosition;
        bool bInsert = true;
        if (c == kSpace) {
            bInsert = !bReplaceSpace;
            sBreak = bReplaceSpace ? rsPosition : static_cast<short>(rsPosition + 1);
        } else if (roInfo.GetLastSeparator() > sLineStart) {
            // With units 10 wide, a limit of 40 and "ab cd", the d at 4 overflows and the
            // separator at 2 is used. If spaces are replaced, unit 2 becomes the break and the
            // position 3; otherwise a break goes in at 3 and the position becomes 4.
            roInfo.MoveToLastSeparator();
            bResult = roInfo.IsLastSeparatorCommandEnd();
            const short sSeparator = roInfo.GetLastSeparator();
            bInsert = !(roText[sSeparator] == kSpace && bReplaceSpace);
            sBreak = bInsert ? static_cast<short>(sSeparator + 1) : sSeparator;
        }
        if (bInsert) {
            // Insertion lengthens the text by one, so positions after the break that the caller
            // holds move up by one.
            roText.insert(static_cast<std::size_t>(sBreak), 1, SOFT_BREAK);
            roInfo.SetHasExtraWrapChar(true);
        } else {
            roText[sBreak] = SOFT_BREAK;
        }
        rsPosition = static_cast<short>(sBreak + 1);
        return bResult;
    }
    return true;
}

bool TextUtil::PutEllipsis(BasicString<unsigned short>& roText, const Font* poFont, float fScale, float fTracking,
                           int iMaxWidth, short& rsPosition, short sEnd) {
    static const unsigned short s_ausEllipsis[] = {'.', '.', '.', 0};
    const int iEllipsis = Truncate(fScale * StringLength(poFont, "..."));
    float fLimit = static_cast<float>(iMaxWidth - iEllipsis);
    sEnd = ClampEnd(roText, sEnd);
    int iAdvances = 0;
    while (rsPosition < sEnd) {
        iAdvances += CharLength(poFont, roText, rsPosition);
        // The last unit may use the full width, since no dots are needed if it fits: with a width
        // of 100 and dots of 30, earlier units must stay within 70.
        if (static_cast<std::size_t>(rsPosition) + 1 == roText.size()) fLimit = static_cast<float>(iMaxWidth);
        const float fWidth = fScale * iAdvances + fTracking * (rsPosition + 3);
        if (fWidth > fLimit || roText[rsPosition] == kLineFeed) {
            roText.replace(static_cast<std::size_t>(rsPosition), BasicString<unsigned short>::npos, s_ausEllipsis);
            return true;
        }
        ++rsPosition;
    }
    return true;
}

bool TextUtil::IsVisible(const BasicString<unsigned short>& roText, short sY, bool bClipping, bool bAutoSized,
                         short sTop, short sBottom, short sLineHeight, short sPosition, bool& rbMore) {
    if (sPosition >= GetLayoutLength(roText)) {
        rbMore = false;
        return false;
    }
    const DisplayStack* poStack = DisplayStack::S();
    const int iDisplayHeight = poStack ? poStack->GetDisplayHeight() : 0;
    // rbMore tells the caller whether later lines can still show. A line under the lower limit
    // ends the search, as lines go down with falling y; one above the display is hidden, but
    // rbMore stays true.
    if (bClipping && sY < iDisplayHeight - sBottom + sTop) {
        rbMore = false;
        return false;
    }
    rbMore = true;
    return !(bClipping && !bAutoSized && sY > iDisplayHeight - sLineHeight);
}

void TextUtil::DrawLine(const BasicString<unsigned short>& roText, const Font* poFont, const TextStyle& roTextStyle,
                        const Font::Style& roStyle, const Font::Style& roShadowStyle, BlendingMode eMode, bool bFlag,
                        short sX, short sY, short sSpaceWidth, short sStart, short sEnd) {
    sEnd = ClampEnd(roText, sEnd);
    if (!poFont || sStart < 0 || sStart >= sEnd) return;
    const unsigned short* pusLine = roText.c_str() + sStart;
    const int iLength = sEnd - sStart;
    DRAWNTEXT_Begin(pusLine, iLength);
    // The shadow is drawn first so the text lies over it.
    if (roTextStyle.HasShadow())
        poFont->DrawString(pusLine, sX + roTextStyle.GetShadowOffsetX(), sY - roTextStyle.GetShadowOffsetY(),
                           roShadowStyle, eMode, bFlag, static_cast<float>(sSpaceWidth), iLength);
    poFont->DrawString(pusLine, sX, sY, roStyle, eMode, bFlag, static_cast<float>(sSpaceWidth), iLength);
    DRAWNTEXT_End();
}

void TextUtil::ModulateColor(ScreenColor& roColor) {
    DisplayStack* poStack = DisplayStack::S();
    if (!poStack) return;
    // Push and pop enclose the modulation, so the stack's colour is back as it was afterwards.
    poStack->PushColor();
    poStack->ModulateColor(roColor);
    poStack->PopColor();
}

}  // namespace sorvo
