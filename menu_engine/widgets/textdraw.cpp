// Measuring and drawing texts: the text shown, its scrolled and unscrolled draws, line by line
// through the text layout and the font, shadow first.
#include <cmath>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/font.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/textutil.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/text.h"
#include "menu_engine/widgets/widgetdraw.h"

namespace sorvo {

namespace {

// Draws and measures widget texts. TextBase::Draw sets up the transform, picks the string and
// works out the vertical scroll, then hands over to Text, which prepares the string and draws it
// line by line. Text::MakeLook gathers font, metrics, colours and box from the current state into
// a Look that is passed down to the line drawing, so one draw works from one set of values.
// Wrapping and ellipsis change a copy, so the widget's own string stays as it was. Offsets count
// downwards from the box's top, while line positions count upwards from the display's bottom.
bool IsNonZero(float f) { return f < -widgetdraw::kfEpsilon || f > widgetdraw::kfEpsilon; }

// Cuts towards zero, so 12.9 gives 12 and -1.5 gives -1. Going through int first keeps a value
// outside the short range from being converted straight from float to short, which C++ leaves
// undefined.
short Trunc(float f) { return static_cast<short>(static_cast<int>(f)); }

}  // namespace

// ---- TextBase ----

void TextBase::Draw() {
    if (!PreDrawValidate()) return;
    const TextBaseState* poState = cast<TextBaseState>(GetCurrentState());
    if (!poState) return;
    const Rect2D<short>& roBox = poState->GetRect();
    const bool bTranslate = IsNonZero(roBox.left) || IsNonZero(roBox.top);
    const bool bRotate = widgetdraw::IsTurned(poState->GetRotation());
    MatrixStack* poMatrix = MatrixStack::S();
    Render* poRender = Render::S();
    // Remembered so that the end of the draw undoes exactly what was done here. A box at 0, 0
    // without rotation needs no matrix, and without a matrix stack the text is drawn
    // untransformed.
    const bool bPushed = (bTranslate || bRotate) && poMatrix;
    if (bPushed) {
        poMatrix->Push();
        if (bTranslate) poMatrix->Translate(roBox.left, roBox.top, 0.0f);
        if (bRotate) poMatrix->Rotate(poState->GetOriginX(), poState->GetOriginY(), 0.0f, poState->GetRotation());
        if (poRender) poRender->SetTransformMatrix();
    }

    // A label from the display stack takes precedence over the widget's own string. When there is
    // none, poInfo is set back to the widget's own record, so string and record belong together.
    TextDrawInfo* poInfo = &m_oDrawInfo;
    const BasicString<unsigned short>* poText = nullptr;
    if (const DisplayStack* poDisplay = DisplayStack::S()) poText = poDisplay->GetLabel(poInfo);
    if (!poText) {
        poText = &GetStringStr();
        poInfo = &m_oDrawInfo;
    }
    // An auto-sized text is neither wrapped nor cut, whatever its other flags say;
    // DrawWithProcessing tests in the same order.
    const bool bProcessed = !IsAutoSized() && (IsWrapping() || IsShowingEllipsis());
    TextDrawInfo oFresh;
    // A processed text gets a local record whose values start at -1, so nothing stored through
    // poInfo in this draw reaches the record of the unprocessed string.
    if (bProcessed) poInfo = &oFresh;

    const float fRelative = poState->GetRelativeOffsetY();
    // Without a slider, a relative offset or an alignment other than TOP, the total height is not
    // needed. DrawWithProcessing can then wrap or cut while drawing and apply the absolute offset
    // by itself.
    if (!m_poSlider && m_eAlignmentY == text::AlignmentY::TOP && !IsNonZero(fRelative)) {
        DrawWithProcessing(*poText);
    } else {
        float r = fRelative;
        float a = static_cast<float>(poState->GetAbsoluteOffsetY());
        BasicString<unsigned short> oCopy;
        const BasicString<unsigned short>* poShown = poText;
        short sHeight = 0;
        // The height has to be known before the first line is placed, so wrapping or cutting is
        // done up front on a copy. That copy is what gets drawn below, without being processed
        // again.
        if (bProcessed) {
            oCopy = *poText;
            sHeight = ProcessText(oCopy);
            poShown = &oCopy;
        } else {
            sHeight = ComputeHeight(*poText, nullptr);
        }
        const short sBoxHeight = roBox.GetHeight();
        const float s = UpdateSlider(*poText, poInfo);
        // A slider away from zero replaces the state's absolute offset: a becomes -r times the box
        // height, so a + r * height scrolls by r times the part that overflows. With height 300,
        // box 100, no relative offset and a slider at 500 of 1000, r is 0.5, a is -50 and the
        // scroll is -50 + 150 = 100. At 1000 it is 200, which brings the end of the text to the
        // end of the box.
        if (IsNonZero(s)) {
            r += s;
            a = r * -static_cast<float>(sBoxHeight);
        }
        // The scroll is subtracted because the offset counts downwards: scrolling further moves
        // the text up.
        const short sY = static_cast<short>(TextUtil::GetAlignmentOffsetY(m_eAlignmentY, sHeight, sBoxHeight) -
                                            static_cast<int>(a + r * static_cast<float>(sHeight)));
        DrawWithoutProcessing(*poShown, sY);
    }

    // Undone under the same flag as the push, so the matrix stack leaves this method as deep as it
    // came in.
    if (bPushed) {
        if (poRender) poRender->ResetTransformMatrix();
        poMatrix->Pop();
    }
}

short TextBase::ComputeSize(Rect2D<short>* poSize, const State* poState) const {
    TextDrawInfo* poInfo = nullptr;
    const DisplayStack* poDisplay = DisplayStack::S();
    // Measures the same string that Draw would show, the label before the widget's own text,
    // through the overload that Text overrides. The const_cast below is there because this method
    // is const while the overload takes a writable record.
    if (const BasicString<unsigned short>* poLabel = poDisplay ? poDisplay->GetLabel(poInfo) : nullptr)
        return ComputeSize(*poLabel, poSize, poInfo, poState);
    return ComputeSize(GetStringStr(), poSize, const_cast<TextDrawInfo*>(&m_oDrawInfo), poState);
}

// Returns the slider's position as a fraction, 250 giving 0.25, and 0 when there is no slider.
// Although const, it changes the slider: a text that fits gets the range 0 to 0, one that does not
// gets 0 to 1000.
float TextBase::UpdateSlider(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const {
    Slider* poSlider = m_poSlider ? cast<Slider>(m_poSlider->GetWidget()) : nullptr;
    if (!poSlider) return 0.0f;
    if (!IsTextScrollable(roText, poInfo)) {
        poSlider->SetRange(0, 0);
        return 0.0f;
    }
    poSlider->SetRange(0, 1000);
    return static_cast<float>(poSlider->GetValue()) / 1000.0f;
}

short TextBase::ComputeSize(const BasicString<unsigned short>& roText, Rect2D<short>* poSize, TextDrawInfo* poInfo,
                            const State* poState) const {
    (void)roText, (void)poInfo, (void)poState;
    // The base has nothing to measure, so it collapses the rectangle onto its left top corner and
    // reports height 0.
    if (poSize) poSize->right = poSize->left, poSize->bottom = poSize->top;
    return 0;
}

bool TextBase::IsTextScrollable(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const {
    (void)roText, (void)poInfo;
    // With this base answer UpdateSlider gives the slider an empty range and Draw adds no slider
    // scroll.
    return false;
}

short TextBase::ComputeHeight(const BasicString<unsigned short>& roText, const State* poState) const {
    (void)roText, (void)poState;
    return 0;
}

// ---- Text ----

// What one draw takes from the current state: font, metrics, box and the three styles.
struct Text::Look {
    // Both pointers are borrowed from the widget and valid to use only after MakeLook has returned
    // true.
    const TextState* state = nullptr;
    const Font* font = nullptr;
    float scale = 1.0f, tracking = 0.0f;
    // pitch is the distance from one line to the next, while lineHeight is the height of a single
    // line. top and bottom are the box's edges, handed to the visibility test.
    short lineHeight = 0, pitch = 0, boxWidth = 0, top = 0, bottom = 0;
    TextStyle style;
    Font::Style text{1.0f, ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f};
    Font::Style shadow{1.0f, ScreenColor(0xFFFFFFFFu), false, false, false, 0.0f};
};

// Null without a font family, so callers that use the font directly test it first.
const Font* Text::GetFont() const { return m_poFontFamily ? m_poFontFamily->GetFont() : nullptr; }

// A null argument means the current state. The result is null when that state is not a TextState,
// which callers have to expect.
const TextState* Text::StateOf(const State* poState) const {
    return cast<TextState>(poState ? poState : GetCurrentState());
}

float Text::GetFontScale(const State* poState) const {
    const TextState* poText = StateOf(poState);
    // Without a text state the default height is used, so a scale can still be computed.
    return TextInfo::GetFontScale(GetFont(), poText ? poText->GetHeight() : TextStyle::ms_defaultHeight);
}

float Text::GetTrackingRatio(const State* poState) const {
    const TextState* poText = StateOf(poState);
    if (!poText) return 0.0f;
    return TextInfo::GetTrackingRatio(GetFont(), poText->GetHeight(), poText->GetTracking());
}

short Text::GetAlignmentOffset(const BasicString<unsigned short>& roLine, const State* poState) const {
    const Font* poFont = GetFont();
    const TextState* poText = StateOf(poState);
    if (!poFont || !poText) return 0;
    // The width is the scaled advances plus tracking between characters, one gap fewer than
    // characters. Five characters with a length of 100, scale 0.5 and tracking 2 give 50 + 8 = 58.
    // The size is cast to int before 1 is subtracted, which keeps the arithmetic signed for an
    // empty line.
    const float fWidth = static_cast<float>(poFont->GetStringLength(roLine)) * GetFontScale(poText) +
                         static_cast<float>(static_cast<int>(roLine.size()) - 1) * GetTrackingRatio(poText);
    return TextInfo::GetAlignmentXOffset(GetAlignmentX(), fWidth,
                                         static_cast<unsigned int>(poText->GetRect().GetWidth()));
}

void Text::GetStyle(TextStyle& roStyle, const State* poState) const {
    roStyle.SetFontFamily(const_cast<FontFamily*>(m_poFontFamily));
    roStyle.SetBold(IsBold());
    roStyle.SetUnderlined(IsUnderlined());
    roStyle.SetItalic(IsItalic());
    const TextState* poText = StateOf(poState);
    // Without a text state, family and flags are already set, while colours, shadow offsets,
    // tracking and height keep what the caller's style held.
    if (!poText) return;
    roStyle.SetColor(poText->GetColor());
    roStyle.SetShadowColor(poText->GetShadowColor());
    roStyle.SetShadowOffsetX(poText->GetShadowOffsetX());
    roStyle.SetShadowOffsetY(poText->GetShadowOffsetY());
    roStyle.SetTracking(poText->GetTracking());
    roStyle.SetFontHeight(poText->GetHeight());
}

bool Text::MakeLook(Look& roLook) const {
    roLook.font = GetFont();
    roLook.state = StateOf(nullptr);
    // A false result leaves the Look only partly filled. Callers then draw nothing or report
    // height 0.
    if (!roLook.font || !roLook.state) return false;
    const TextState& roState = *roLook.state;
    roLook.scale = GetFontScale(&roState);
    roLook.tracking = GetTrackingRatio(&roState);
    const short sHeight = Trunc(roState.GetHeight());
    roLook.lineHeight = TextUtil::ComputeLineHeight(roLook.font, sHeight);
    // Leading replaces the nominal text height inside the font's line height. Line height 24,
    // leading 22 and height 20 give a pitch of 26.
    roLook.pitch = static_cast<short>(roLook.lineHeight + roState.GetLeading() - sHeight);
    const Rect2D<short>& roBox = roState.GetRect();
    roLook.boxWidth = roBox.GetWidth();
    roLook.top = roBox.top;
    roLook.bottom = roBox.bottom;
    ScreenColor oColor = roState.GetColor();
    // Modulates local copies, so the state's colours stay unchanged and the modulation does not
    // build up from draw to draw. The style filled by GetStyle below takes the colours as the
    // state holds them.
    TextUtil::ModulateColor(oColor);
    ScreenColor oShadow = roState.GetShadowColor();
    if (roState.HasShadow()) TextUtil::ModulateColor(oShadow);
    roLook.text = Font::Style(roLook.scale, oColor, IsBold(), IsItalic(), IsUnderlined(), roLook.tracking);
    roLook.shadow = Font::Style(roLook.scale, oShadow, IsBold(), IsItalic(), IsUnderlined(), roLook.tracking);
    GetStyle(roLook.style, &roState);
    return true;
}

short Text::ComputeSize(const BasicString<unsigned short>& roText, Rect2D<short>* poSize, TextDrawInfo* poInfo,
                        const State* poState) const {
    (void)poInfo;
    // The caller must set left, top and right beforehand. right is only raised to fit the widest
    // line, so its incoming value acts as a minimum, while bottom is overwritten.
    if (!poSize) return 0;
    const Font* poFont = GetFont();
    const TextState* poText = StateOf(poState);
    if (!poFont || !poText) {
        poSize->right = poSize->left;
        poSize->bottom = poSize->top;
        return 0;
    }
    const float fScale = GetFontScale(poText), fTracking = GetTrackingRatio(poText);
    const short sLength = TextUtil::GetLayoutLength(roText);
    int iLines = 1, iAdvances = 0, iCount = 0;
    // Ends a line: turns its advances and character count into a width and widens the rectangle if
    // needed. Advances of 22 over two characters, at scale 1 and tracking 1, give 24.
    auto closeLine = [&] {
        const short sWidth = Trunc(static_cast<float>(iAdvances) * fScale + static_cast<float>(iCount) * fTracking);
        if (poSize->left + sWidth > poSize->right) poSize->right = static_cast<short>(poSize->left + sWidth);
    };
    for (short i = 0; i < sLength; ++i) {
        if (roText[i] == 10) {
            closeLine();
            ++iLines;
            iAdvances = 0;
            iCount = 1;  // the line feed counts in the line it opens
        } else {
            iAdvances += poFont->GetCharLength(roText, i);
            ++iCount;
        }
    }
    // The last line has no line feed to close it. An empty text also gets here, as one line of
    // width 0.
    closeLine();
    // Each line counts one leading, so two lines with leading 20 make 40. ComputeHeight instead
    // works from the font's line height.
    const short sHeight = static_cast<short>(iLines * poText->GetLeading());
    poSize->bottom = static_cast<short>(poSize->top + sHeight);
    return sHeight;
}

bool Text::IsTextScrollable(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const {
    (void)poInfo;
    const TextState* poText = StateOf(nullptr);
    if (!poText) return false;
    const int iBoxHeight = poText->GetRect().GetHeight();
    const short sLength = TextUtil::GetLayoutLength(roText);
    int iTotal = 0;
    // Runs one step past the last character, where c becomes 0 and closes the final line. Each
    // code below 0x20 closes a line here, and a 0 also ends the text.
    for (int i = 0; i <= sLength; ++i) {
        const unsigned short c = i < sLength ? roText[i] : 0;
        if (c >= 0x20) continue;
        iTotal += poText->GetLeading();
        // A text exactly as high as the box still fits. With leading 20 and a box of 50, two lines
        // make 40 and fit, while the third makes 60 and returns early.
        if (iTotal > iBoxHeight) return true;
        if (c == 0) return false;
    }
    return false;
}

short Text::ComputeHeight(const BasicString<unsigned short>& roText, const State* poState) const {
    const TextState* poText = StateOf(poState);
    if (!poText) return 0;
    const short sLines = TextUtil::ComputeLineCount(roText);
    const short sHeight = Trunc(poText->GetHeight());
    const Font* poFont = GetFont();
    const short sLineHeight = poFont ? TextUtil::ComputeLineHeight(poFont, sHeight) : 0;
    // Equals one line height plus a pitch for each further line. Three lines with line height 24,
    // leading 22 and height 20 give 72 + 2 * 2 = 76, the same as 24 + 2 * 26.
    return static_cast<short>(sLineHeight * sLines + (sLines - 1) * (poText->GetLeading() - sHeight));
}

short Text::WrapText(BasicString<unsigned short>& roText, const Font* poFont, float fScale, float fTracking) const {
    const TextState* poText = StateOf(nullptr);
    const int iBoxWidth = poText ? poText->GetRect().GetWidth() : 0;
    TextWrapInfo oInfo;
    short sPosition = 0, sLines = 0;
    // Each pass wraps one line and moves sPosition on. The layout length is asked for again each
    // time because Wrap works on the string itself and may change it.
    while (sPosition < TextUtil::GetLayoutLength(roText)) {
        const short sBefore = sPosition;
        TextUtil::Wrap(roText, oInfo, poFont, fScale, fTracking, iBoxWidth, true, sPosition, sPosition,
                       TextUtil::GetLayoutLength(roText));
        ++sLines;
        // Stops when Wrap made no progress, since the loop would otherwise never end. The line has
        // been counted by then.
        if (sPosition <= sBefore) break;
    }
    return sLines;
}

// Changes the string it is given, so Draw passes a copy. Returns the height that Draw aligns and
// scrolls by, with a full pitch for each line: three wrapped lines of pitch 26 give 78.
short Text::ProcessText(BasicString<unsigned short>& roText) {
    Look oLook;
    if (!MakeLook(oLook)) return 0;
    if (IsShowingEllipsis()) {
        short sPosition = 0;
        TextUtil::PutEllipsis(roText, oLook.font, oLook.scale, oLook.tracking, oLook.boxWidth, sPosition,
                              TextUtil::GetLayoutLength(roText));
        return oLook.pitch;
    }
    return static_cast<short>(WrapText(roText, oLook.font, oLook.scale, oLook.tracking) * oLook.pitch);
}

void Text::DrawWithoutProcessing(const BasicString<unsigned short>& roText, short sOffsetY) {
    Look oLook;
    // The string is taken as already broken into lines, and sOffsetY as already holding alignment
    // and scroll.
    if (MakeLook(oLook)) DrawText(roText, oLook, sOffsetY);
}

void Text::DrawWithProcessing(const BasicString<unsigned short>& roText) {
    Look oLook;
    if (!MakeLook(oLook)) return;
    // Negated because a positive absolute offset scrolls the text up, as in the general path of
    // Draw.
    const short sOffsetY = static_cast<short>(-oLook.state->GetAbsoluteOffsetY());
    if (IsAutoSized())
        DrawText(roText, oLook, sOffsetY);
    else if (IsWrapping())
        DrawWithWrapping(roText, oLook, sOffsetY);
    else if (IsShowingEllipsis())
        DrawWithEllipsis(roText, oLook, sOffsetY);
    else
        DrawText(roText, oLook, sOffsetY);
}

namespace {

// The display-space y (upwards from the bottom) of a line whose top lies `sTop` below the box's top.
short LineY(short sLineHeight, short sTop) {
    // With a display height of 1080, a line height of 24 and a top of 10 the line lies at 1046.
    // Without a display stack the height counts as 0.
    const DisplayStack* poDisplay = DisplayStack::S();
    return static_cast<short>((poDisplay ? poDisplay->GetDisplayHeight() : 0) - sLineHeight - sTop);
}

}  // namespace

short Text::DrawTextLine(const BasicString<unsigned short>& roText, const Look& roLook, bool bMeasure, bool bJustify,
                         bool bVisible, short sStart, short sY) const {
    short sWidth = 0, sCount = 0, sSpace = 0;
    // Measuring is skipped for a line that is not drawn, but its character count is still needed:
    // the callers step to the next line with it.
    if (bMeasure && bVisible)
        TextUtil::ComputeLineWidth(roText, roLook.font, roLook.scale, roLook.tracking, bJustify, roLook.boxWidth, sWidth,
                                   sCount, sSpace, sStart, sStart, TextUtil::GetLayoutLength(roText));
    else
        sCount = TextUtil::ComputeLineCharCount(roText, sStart);
    if (bVisible) {
        const text::AlignmentX eAlignment = GetAlignmentX();
        const short sX = TextUtil::GetLinePosX(eAlignment, sWidth, roLook.boxWidth, 0);
        TextUtil::DrawLine(roText, roLook.font, roLook.style, roLook.text, roLook.shadow, GetBlendingMode(),
                           IsAlphaBlendFirst(), sX, sY, sSpace, sStart, static_cast<short>(sStart + sCount));
    }
    // The count leaves out the break that ends the line, so callers add 1 to reach the next line.
    return sCount;
}

void Text::DrawText(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const {
    const text::AlignmentX eAlignment = GetAlignmentX();
    // An auto-sized JUSTIFY text is neither measured nor justified: it is drawn as LEFT.
    const bool bMeasure = eAlignment == text::AlignmentX::RIGHT || eAlignment == text::AlignmentX::CENTER ||
                          (eAlignment == text::AlignmentX::JUSTIFY && !IsAutoSized());
    const bool bJustify = eAlignment == text::AlignmentX::JUSTIFY && bMeasure;
    short sStart = 0;
    short sY = LineY(roLook.lineHeight, sOffsetY);
    bool bMore = false;
    // Answers two questions: the return value says whether this line is drawn, bMore whether the
    // loop goes on. A line can be skipped while later ones still follow.
    bool bVisible = TextUtil::IsVisible(roText, sY, IsClipping(), IsAutoSized(), roLook.top, roLook.bottom,
                                        roLook.lineHeight, sStart, bMore);
    while (bMore) {
        const short sCount = DrawTextLine(roText, roLook, bMeasure, bJustify, bVisible, sStart, sY);
        // The extra 1 steps over the line break: a line of 5 characters from 0 is followed by one
        // starting at 6. sY falls by the pitch because y counts upwards.
        sStart = static_cast<short>(sStart + sCount + 1);
        sY = static_cast<short>(sY - roLook.pitch);
        bVisible = TextUtil::IsVisible(roText, sY, IsClipping(), IsAutoSized(), roLook.top, roLook.bottom,
                                       roLook.lineHeight, sStart, bMore);
    }
}

void Text::DrawWithWrapping(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const {
    // Wrap works on the string in place, so the breaks go into a copy that lasts for this draw.
    BasicString<unsigned short> oCopy = roText;
    const text::AlignmentX eAlignment = GetAlignmentX();
    const bool bMeasure = eAlignment != text::AlignmentX::LEFT;
    const bool bJustify = eAlignment == text::AlignmentX::JUSTIFY;
    TextWrapInfo oInfo;
    short sWrap = 0, sStart = 0;
    short sY = LineY(roLook.lineHeight, sOffsetY);
    bool bMore = false;
    bool bVisible = TextUtil::IsVisible(oCopy, sY, IsClipping(), IsAutoSized(), roLook.top, roLook.bottom,
                                        roLook.lineHeight, sStart, bMore);
    while (bMore) {
        // Wraps just ahead of the line about to be drawn, as DrawTextLine finds the line's end
        // from the breaks in the copy. Once bMore turns false, the rest of the text is not wrapped
        // at all.
        TextUtil::Wrap(oCopy, oInfo, roLook.font, roLook.scale, roLook.tracking, roLook.boxWidth, true, sWrap, sWrap,
                       TextUtil::GetLayoutLength(oCopy));
        const short sCount = DrawTextLine(oCopy, roLook, bMeasure, bJustify, bVisible, sStart, sY);
        sStart = static_cast<short>(sStart + sCount + 1);
        // Keeps wrapping from falling behind drawing: the next Wrap must not start inside a line
        // already passed.
        if (sWrap < sStart) sWrap = sStart;
        sY = static_cast<short>(sY - roLook.pitch);
        bVisible = TextUtil::IsVisible(oCopy, sY, IsClipping(), IsAutoSized(), roLook.top, roLook.bottom,
                                       roLook.lineHeight, sStart, bMore);
    }
}

void Text::DrawWithEllipsis(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const {
    BasicString<unsigned short> oCopy = roText;
    const short sY = LineY(roLook.lineHeight, sOffsetY);
    bool bMore = false;
    // Tested before the cut, so a line outside the visible area costs no ellipsis work. There is
    // just one line, so bMore is not looked at.
    if (!TextUtil::IsVisible(oCopy, sY, IsClipping(), IsAutoSized(), roLook.top, roLook.bottom, roLook.lineHeight, 0,
                             bMore))
        return;
    short sPosition = 0;
    TextUtil::PutEllipsis(oCopy, roLook.font, roLook.scale, roLook.tracking, roLook.boxWidth, sPosition,
                          TextUtil::GetLayoutLength(oCopy));
    // Taken again after PutEllipsis, since the cut can change the length.
    const short sLength = TextUtil::GetLayoutLength(oCopy);
    const text::AlignmentX eAlignment = GetAlignmentX();
    short sWidth = 0, sCount = 0, sSpace = 0;
    // The width is needed only to place the line. JUSTIFY is measured too, but with justification
    // off, and DrawLine gets 0 as extra space.
    if (eAlignment != text::AlignmentX::LEFT)
        TextUtil::ComputeLineWidth(oCopy, roLook.font, roLook.scale, roLook.tracking, false, roLook.boxWidth, sWidth,
                                   sCount, sSpace, 0, 0, sLength);
    const short sX = TextUtil::GetLinePosX(eAlignment, sWidth, roLook.boxWidth, 0);
    TextUtil::DrawLine(oCopy, roLook.font, roLook.style, roLook.text, roLook.shadow, GetBlendingMode(),
                       IsAlphaBlendFirst(), sX, sY, 0, 0, sLength);
}

}  // namespace sorvo
