// Text widgets. TextBase chooses the text (a label on the display stack, else the resolved text
// reference, else the own string), its alignment and four layout switches (wrap, clip, ellipsis,
// auto-size), and scrolls with a slider (range 0 to 1000). Text draws it with a font family, in a
// style (bold, italic, underlined) and a blending mode.
// Auto-size ("Fit Bounding Box To Text"): when the text, its family or the switch changes, the
// box of every keyframe state of the widget's element is resized to the text and anchored by the
// alignments (a left-aligned box keeps its left edge, a centred one its centre), the rotation
// origin kept in proportion and the turned drawing kept in place.
// Published properties: STRING, STRING_RESOURCE, the two alignments, the four switches and
// SLIDER_OBJECT; a Text adds FONTFAMILY_OBJECT, BLENDING_MODE, ALPHA_BLEND_FIRST and the styles.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/displaymodes.h"
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/stringresourceid.h"
#include "menu_engine/widgets/textdrawinfo.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class Font;
class FontFamily;
class State;
class StringResource;
class TextState;
class TextStyle;

class TextBase : public IScrollable {
    SORVO_OBJECT(TextBase, IScrollable)
    SORVO_POOLED(TextBase)
    SORVO_PROPERTIES(TextBase)
    SORVO_ACCEPTS
public:
    // The own string from the zero-terminated text (null: empty); every other field its default.
    explicit TextBase(const unsigned short* pusText = nullptr);
    // Detaches from the slider.
    ~TextBase() override;
    // The widget's copy, then the own string, alignments, switches, slider link tag, slider,
    // string resource and text reference; the draw info is marked not computed.
    void CopyFrom(const EngineObject* poOther) override;

    // The own string; the text reference goes and the box follows the text.
    void SetString(const BasicString<unsigned short>& roText);
    // The resolved reference's text when one is resolved, else the own string.
    const BasicString<unsigned short>& GetStringStr() const;
    const BasicString<unsigned short>& GetOwnString() const { return m_oString; }
    // Stores the reference; resolves it (SetStringResource) only when asked.
    void SetStringResourceExternalId(const StringResourceExternalId& roReference, bool bResolve);
    // The string server's resource of the reference (null when not loaded); the own string is
    // emptied. The stored reference stays.
    virtual void SetStringResource(const StringResourceExternalId& roReference);
    StringResourceExternalId GetStringResourceExternalId() const { return m_oReference; }
    const StringResource* GetStringResource() const { return m_poStringResource; }
    // The reference becomes invalid, the resource null.
    void InvalidateStringResourceExternalId();

    text::AlignmentX GetAlignmentX() const { return m_eAlignmentX; }
    void SetAlignmentX(text::AlignmentX eAlignment);
    text::AlignmentY GetAlignmentY() const { return m_eAlignmentY; }
    void SetAlignmentY(text::AlignmentY eAlignment) { m_eAlignmentY = eAlignment; }
    bool IsWrapping() const { return Flag(WRAP_BIT); }
    void SetWrapping(bool bOn) { SetLayoutFlag(WRAP_BIT, bOn); }
    bool IsClipping() const { return Flag(CLIP_BIT); }
    void SetClipping(bool bOn) { SetLayoutFlag(CLIP_BIT, bOn); }
    bool IsShowingEllipsis() const { return Flag(ELLIPSIS_BIT); }
    void SetShowingEllipsis(bool bOn) { SetLayoutFlag(ELLIPSIS_BIT, bOn); }
    bool IsAutoSized() const { return Flag(AUTO_SIZE_BIT); }
    // Also re-fits the box.
    void SetAutoSized(bool bOn);
    // The switch byte: wrap 0x80, clip 0x40, ellipsis 0x20, auto-size 0x10.
    unsigned char GetFlagBits() const { return m_ucFlags; }
    TextDrawInfo& GetDrawInfo() { return m_oDrawInfo; }
    void SetDrawInfoDirty() { m_oDrawInfo.SetDirty(); }
    // The box of the state (null: the current one) fitted to the text and anchored by the
    // alignments; `roBox` comes in as zeros. Nothing for a state without a rectangle.
    void ComputeBoundingBox(Rect2D<short>& roBox, const State* poState) const;
    // When auto-sized and in an area: fits the given state, else every keyframe state (the current
    // state when the element has none), then re-evaluates the element's frame. With
    // bKeepOriginRatio the rotation origin keeps its place in proportion to the box.
    virtual void UpdateBoundingBox(State* poState, bool bKeepOriginRatio);
    // Turns (x, y) about (cx, cy) by the angle in radians.
    void Rotate(float& rfX, float& rfY, float fAngle, float fCenterX, float fCenterY) const;

    Id GetSliderLinkTag() const override { return m_oSliderTag; }
    void SetSliderLinkTag(Id oTag) override { m_oSliderTag = oTag; }
    Focusable* GetSlider() const override { return m_poSlider; }
    // Attaches; clearing the slider also scrolls the text back to its top.
    void SetSlider(Focusable* poSlider) override;
    void OnSliderPositionChange(int iValue) override { (void)iValue; }
    // The slider's range becomes 0..1000.
    void UpdateSliderRange() override;

    // Draws the text shown (the display stack's label, else GetStringStr()) in the current state's
    // box: unscrolled through DrawWithProcessing, or scrolled by the state's offsets, the slider
    // and the vertical alignment through DrawWithoutProcessing.
    void Draw() override;
    // The extent of the text shown (the label, else GetStringStr()); `poSize` comes in as zeros.
    short ComputeSize(Rect2D<short>* poSize, const State* poState) const;
    // The slider's fraction 0..1 when the text overflows its box (range 0..1000), else 0 (range 0..0).
    float UpdateSlider(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const;

    // Measuring and drawing, done by Text; a bare text base has no font and draws nothing.
    virtual short ComputeSize(const BasicString<unsigned short>& roText, Rect2D<short>* poSize, TextDrawInfo* poInfo,
                              const State* poState) const;
    virtual bool IsTextScrollable(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const;
    virtual bool PreDrawValidate() const { return false; }
    virtual void DrawWithoutProcessing(const BasicString<unsigned short>& roText, short sOffsetY) {
        (void)roText;
        (void)sOffsetY;
    }
    virtual void DrawWithProcessing(const BasicString<unsigned short>& roText) { (void)roText; }
    virtual short ComputeHeight(const BasicString<unsigned short>& roText, const State* poState) const;
    virtual short ProcessText(BasicString<unsigned short>& roText) {
        (void)roText;
        return 0;
    }

    RefPtr<AnonymousType> InternalGetString(const AnonymousType& parameter) const;
    void InternalSetString(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetStringResource(const AnonymousType& parameter) const;
    // A string resource: the reference to it (its table's Id, its own) stored and resolved; any
    // other value: the invalid reference, which empties the own string.
    void InternalSetStringResource(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAlignmentX(const AnonymousType& parameter) const;
    void InternalSetAlignmentX(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAlignmentY(const AnonymousType& parameter) const;
    void InternalSetAlignmentY(const AnonymousType& value, const AnonymousType& parameter);
    template <unsigned char BIT>
    RefPtr<AnonymousType> InternalGetLayoutFlag(const AnonymousType& parameter) const;
    template <unsigned char BIT>
    void InternalSetLayoutFlag(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSlider(const AnonymousType& parameter) const;
    void InternalSetSlider(const AnonymousType& value, const AnonymousType& parameter);

    // The defaults of every text.
    static constexpr bool ms_defaultIsWrapping = false;
    static constexpr bool ms_defaultIsClipping = false;
    static constexpr bool ms_defaultIsShowingEllipsis = false;
    static constexpr bool ms_defaultIsAutoSized = false;
    static constexpr text::AlignmentX ms_defaultAlignmentX = text::AlignmentX::LEFT;
    static constexpr text::AlignmentY ms_defaultAlignmentY = text::AlignmentY::TOP;

private:
    enum : unsigned char { WRAP_BIT = 0x80, CLIP_BIT = 0x40, ELLIPSIS_BIT = 0x20, AUTO_SIZE_BIT = 0x10 };
    // Fits one state's box and origin.
    void FitState(State* poState, bool bKeepOriginRatio);
    bool Flag(unsigned char ucBit) const { return (m_ucFlags & ucBit) != 0; }
    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucFlags = static_cast<unsigned char>(bOn ? (m_ucFlags | ucBit) : (m_ucFlags & ~ucBit));
    }
    void SetLayoutFlag(unsigned char ucBit, bool bOn) {
        SetFlag(ucBit, bOn);
        SetDrawInfoDirty();
    }

    BasicString<unsigned short> m_oString;
    text::AlignmentX m_eAlignmentX = ms_defaultAlignmentX;
    text::AlignmentY m_eAlignmentY = ms_defaultAlignmentY;
    Id m_oSliderTag;
    Focusable* m_poSlider = nullptr;                   // not owned
    const StringResource* m_poStringResource = nullptr;  // not owned
    StringResourceExternalId m_oReference;
    unsigned char m_ucFlags = 0;
    TextDrawInfo m_oDrawInfo;
};

class Text : public TextBase {
    SORVO_OBJECT(Text, TextBase)
    SORVO_POOLED(Text)
    SORVO_PROPERTIES(Text)
    SORVO_ACCEPTS
public:
    Text() = default;
    // The text base's copy, then font family, blending mode, alpha first and the three styles.
    void CopyFrom(const EngineObject* poOther) override;

    const FontFamily* GetFontFamily() const { return m_poFontFamily; }
    // Marks the draw info not computed and re-fits an auto-sized box.
    void SetFontFamily(const FontFamily* poFamily);
    BlendingMode GetBlendingMode() const { return static_cast<BlendingMode>(m_ucBlendingMode); }
    void SetBlendingMode(BlendingMode eMode) { m_ucBlendingMode = static_cast<unsigned char>(eMode); }
    bool IsAlphaBlendFirst() const { return m_bAlphaBlendFirst; }
    void SetAlphaBlendFirst(bool bOn) { m_bAlphaBlendFirst = bOn; }
    bool IsBold() const { return Flag(BOLD_BIT); }
    void SetBold(bool bOn) { SetFlag(BOLD_BIT, bOn); }
    bool IsUnderlined() const { return Flag(UNDERLINED_BIT); }
    void SetUnderlined(bool bOn) { SetFlag(UNDERLINED_BIT, bOn); }
    bool IsItalic() const { return Flag(ITALIC_BIT); }
    void SetItalic(bool bOn) { SetFlag(ITALIC_BIT, bOn); }

    // Of the state (null: the current one); 1.0 and 0.0 without a font.
    float GetFontScale(const State* poState) const;
    float GetTrackingRatio(const State* poState) const;
    // The family's font; null without one.
    const Font* GetFont() const;
    // Where a one-line text starts in the box of the state (null: the current one) under the
    // horizontal alignment; 0 without a font.
    short GetAlignmentOffset(const BasicString<unsigned short>& roLine, const State* poState) const;
    // The family, styles, colour (not modulated), shadow, tracking and height of the state.
    void GetStyle(TextStyle& roStyle, const State* poState) const;

    bool PreDrawValidate() const override { return GetFont() != nullptr; }
    using TextBase::ComputeSize;
    // Width: per line, the advances times the scale plus the tracking ratio per character, a line
    // feed counting in the next line's; height: one leading per line feed plus one.
    short ComputeSize(const BasicString<unsigned short>& roText, Rect2D<short>* poSize, TextDrawInfo* poInfo,
                      const State* poState) const override;
    // True once (line ends + 1) x leading passes the box height.
    bool IsTextScrollable(const BasicString<unsigned short>& roText, TextDrawInfo* poInfo) const override;
    void DrawWithoutProcessing(const BasicString<unsigned short>& roText, short sOffsetY) override;
    void DrawWithProcessing(const BasicString<unsigned short>& roText) override;
    // Line height x lines + (lines - 1) x (leading - trunc(height)).
    short ComputeHeight(const BasicString<unsigned short>& roText, const State* poState) const override;
    // Cuts with an ellipsis (one line pitch) or wraps (lines x pitch) the text in place.
    short ProcessText(BasicString<unsigned short>& roText) override;
    // Breaks the text at the box width; the number of lines (0 for an empty text).
    short WrapText(BasicString<unsigned short>& roText, const Font* poFont, float fScale, float fTracking) const;

    RefPtr<AnonymousType> InternalGetFontFamily(const AnonymousType& parameter) const;
    // Another object than a font family: no family.
    void InternalSetFontFamily(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetBlendingMode(const AnonymousType& parameter) const;
    // A mode outside 0..26 is ignored.
    void InternalSetBlendingMode(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetAlphaBlendFirst(const AnonymousType& parameter) const;
    void InternalSetAlphaBlendFirst(const AnonymousType& value, const AnonymousType& parameter);
    template <unsigned char BIT>
    RefPtr<AnonymousType> InternalGetStyleFlag(const AnonymousType& parameter) const;
    template <unsigned char BIT>
    void InternalSetStyleFlag(const AnonymousType& value, const AnonymousType& parameter);

private:
    enum : unsigned char { BOLD_BIT = 0x80, UNDERLINED_BIT = 0x40, ITALIC_BIT = 0x20 };
    struct Look;
    const TextState* StateOf(const State* poState) const;
    bool MakeLook(Look& roLook) const;
    // Measures (when asked and visible) the line at sStart and draws it at sY when visible; its
    // character count, without the character that ends it.
    short DrawTextLine(const BasicString<unsigned short>& roText, const Look& roLook, bool bMeasure, bool bJustify,
                       bool bVisible, short sStart, short sY) const;
    void DrawText(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const;
    void DrawWithWrapping(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const;
    void DrawWithEllipsis(const BasicString<unsigned short>& roText, const Look& roLook, short sOffsetY) const;

    bool Flag(unsigned char ucBit) const { return (m_ucStyle & ucBit) != 0; }
    void SetFlag(unsigned char ucBit, bool bOn) {
        m_ucStyle = static_cast<unsigned char>(bOn ? (m_ucStyle | ucBit) : (m_ucStyle & ~ucBit));
    }

    const FontFamily* m_poFontFamily = nullptr;  // not owned
    unsigned char m_ucStyle = 0;
    unsigned char m_ucBlendingMode = BLENDING_NORMAL;
    bool m_bAlphaBlendFirst = false;
};

}  // namespace sorvo
