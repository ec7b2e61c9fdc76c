/*
 * Sets up text widgets and keeps their boxes fitted to their text. A change of string, reference,
 * font family or auto-size switch ends in UpdateBoundingBox, which sends each state concerned
 * through FitState; that measures the text, anchors the new box by the alignments and corrects its
 * position for rotation. The text comes from a resolved string resource or from the own string, so
 * the setters of the one empty or drop the other. The property accessors at the end mostly pass
 * through the same setters, so a value written by property has the same side effects as a direct
 * call.
 */
#include "menu_engine/widgets/text.h"

#include <cmath>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/fontfamily.h"
#include "menu_engine/document/page.h"
#include "menu_engine/document/stringtable.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/slider.h"

namespace sorvo {

SORVO_DEFINE_TYPE(TextBase, IScrollable);
SORVO_DEFINE_TYPE(Text, TextBase);
SORVO_DEFINE_CENSUS_POOL(TextBase);
SORVO_DEFINE_CENSUS_POOL(Text);
SORVO_DEFINE_ACCEPT(TextBase)
SORVO_DEFINE_ACCEPT(Text)

namespace gp = genericproperty;

const TypedProperty<TextBase> TextBase::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::STRING, Property::LOCALIZABLE, &TextBase::InternalGetString, &TextBase::InternalSetString},
    {gp::STRING_RESOURCE, 0, &TextBase::InternalGetStringResource, &TextBase::InternalSetStringResource},
    {gp::ALIGNMENT_HORIZONTAL, Property::LOCALIZABLE, &TextBase::InternalGetAlignmentX, &TextBase::InternalSetAlignmentX},
    {gp::ALIGNMENT_VERTICAL, Property::LOCALIZABLE, &TextBase::InternalGetAlignmentY, &TextBase::InternalSetAlignmentY},
    {gp::TEXT_WRAP, 0, &TextBase::InternalGetLayoutFlag<WRAP_BIT>, &TextBase::InternalSetLayoutFlag<WRAP_BIT>},
    {gp::TEXT_CLIP, 0, &TextBase::InternalGetLayoutFlag<CLIP_BIT>, &TextBase::InternalSetLayoutFlag<CLIP_BIT>},
    {gp::TEXT_ELLIPSIS, 0, &TextBase::InternalGetLayoutFlag<ELLIPSIS_BIT>,
     &TextBase::InternalSetLayoutFlag<ELLIPSIS_BIT>},
    {gp::TEXT_FIT_BBOX, 0, &TextBase::InternalGetLayoutFlag<AUTO_SIZE_BIT>,
     &TextBase::InternalSetLayoutFlag<AUTO_SIZE_BIT>},
    {gp::SLIDER_OBJECT, 0, &TextBase::InternalGetSlider, &TextBase::InternalSetSlider},
};
// Defined after the table it reads: objects in one source file are initialised in the order of
// their definition.
MapPropertySet TextBase::ms_propertiesSet(TextBase::ms_propertiesArray, SORVO_COUNT_OF(TextBase::ms_propertiesArray));

const TypedProperty<Text> Text::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::FONTFAMILY_OBJECT, 0, &Text::InternalGetFontFamily, &Text::InternalSetFontFamily},
    {gp::BLENDING_MODE, Property::LOCALIZABLE, &Text::InternalGetBlendingMode, &Text::InternalSetBlendingMode},
    {gp::ALPHA_BLEND_FIRST, Property::LOCALIZABLE, &Text::InternalGetAlphaBlendFirst, &Text::InternalSetAlphaBlendFirst},
    {gp::TEXT_BOLD, 0, &Text::InternalGetStyleFlag<BOLD_BIT>, &Text::InternalSetStyleFlag<BOLD_BIT>},
    {gp::TEXT_UNDERLINE, 0, &Text::InternalGetStyleFlag<UNDERLINED_BIT>, &Text::InternalSetStyleFlag<UNDERLINED_BIT>},
    {gp::TEXT_ITALIC, 0, &Text::InternalGetStyleFlag<ITALIC_BIT>, &Text::InternalSetStyleFlag<ITALIC_BIT>},
};
MapPropertySet Text::ms_propertiesSet(Text::ms_propertiesArray, SORVO_COUNT_OF(Text::ms_propertiesArray));

namespace {

// Rounded half away from zero, kept to 16 bits (a value that is no number gives 0).
short RoundAway(float f) {
    // NaN is the one value unequal to itself. It has to go first, since it would fail both range
    // tests below and reach a cast that is undefined for it.
    if (!(f == f)) return 0;
    // The half moves the value away from zero and the cast then cuts the fraction: 2.5 becomes 3.0
    // and gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
    const float fRounded = f > 0.0f ? f + 0.5f : f - 0.5f;
    // The limits are tested while the value is still a float, because converting one beyond the
    // int range is undefined.
    if (fRounded >= 32767.0f) return 32767;
    if (fRounded <= -32768.0f) return -32768;
    return static_cast<short>(static_cast<int>(fRounded));
}

// One axis of a fitted box: [rsLow, rsHigh] comes in as (0, old size) and goes out grown to the
// text's size and anchored at the start (0), centre (1) or end (2), moved to the position.
void FitAxis(int iAnchor, int iSize, int iPosition, short& rsLow, short& rsHigh) {
    // Negative when the text is smaller than the old box, so the same sums shrink it. From 0..100
    // with a text of 60 the growth is -40: start gives 0..60, centre 20..80, end 40..100.
    const int iGrowth = iSize - (rsHigh - rsLow);
    int iLow = rsLow, iHigh = rsHigh;
    if (iAnchor == 1) {
        const int iHalf = iGrowth / 2;  // truncated: an odd growth leaves a pixel out
        iLow -= iHalf;
        iHigh += iHalf;
    } else if (iAnchor == 2) {
        iLow -= iGrowth;
    } else {
        iHigh += iGrowth;
    }
    rsLow = static_cast<short>(iPosition + iLow);
    rsHigh = static_cast<short>(iPosition + iHigh);
}

}  // namespace

TextBase::TextBase(const unsigned short* pusText) {
    // A null pointer must not reach the string's assignment; the string then stays empty as
    // constructed.
    if (pusText) m_oString = pusText;
}

void TextBase::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const TextBase* poText = cast<TextBase>(poOther);
    // A source that is no text base has still given its widget part above; a copy onto itself
    // stops here.
    if (!poText || poText == this) return;
    m_oString = poText->m_oString;
    m_eAlignmentX = poText->m_eAlignmentX;
    m_eAlignmentY = poText->m_eAlignmentY;
    m_ucFlags = poText->m_ucFlags;
    m_oSliderTag = poText->m_oSliderTag;
    m_poSlider = poText->m_poSlider;
    m_poStringResource = poText->m_poStringResource;
    m_oReference = poText->m_oReference;
    SetDrawInfoDirty();
}

void TextBase::SetString(const BasicString<unsigned short>& roText) {
    m_oString = roText;
    // The reference has to go, because GetStringStr prefers a resolved resource and would hide the
    // new string.
    InvalidateStringResourceExternalId();
    UpdateSliderRange();
    SetDrawInfoDirty();
    UpdateBoundingBox(nullptr, true);
}

const BasicString<unsigned short>& TextBase::GetStringStr() const {
    return m_poStringResource ? m_poStringResource->GetString() : m_oString;
}

void TextBase::SetStringResourceExternalId(const StringResourceExternalId& roReference, bool bResolve) {
    m_oReference = roReference;
    // Without bResolve the earlier resource and own string stay, so GetStringStr goes on returning
    // the earlier text until SetStringResource runs.
    if (bResolve) SetStringResource(m_oReference);
}

void TextBase::SetStringResource(const StringResourceExternalId& roReference) {
    const StringServer* poServer = StringServer::S();
    // With no server or no match the resource is null, and as the own string is cleared next, the
    // text is then empty.
    m_poStringResource = poServer ? poServer->FindStringResource(roReference) : nullptr;
    m_oString.clear();
    SetDrawInfoDirty();
    UpdateBoundingBox(nullptr, true);
}

// The own string is left alone and becomes what GetStringStr returns; after SetStringResource that
// is an empty one.
void TextBase::InvalidateStringResourceExternalId() {
    m_oReference.SetInvalid();
    m_poStringResource = nullptr;
    UpdateBoundingBox(nullptr, true);
}

void TextBase::SetAlignmentX(text::AlignmentX eAlignment) {
    // The box is not re-fitted here: the alignment acts as an anchor from the next fit on.
    m_eAlignmentX = eAlignment;
    SetDrawInfoDirty();
}

void TextBase::SetAutoSized(bool bOn) {
    SetLayoutFlag(AUTO_SIZE_BIT, bOn);
    // Switching off changes no box, since UpdateBoundingBox returns at once when not auto-sized;
    // the last fitted size remains.
    UpdateBoundingBox(nullptr, true);
}

// A slider keeps its scrollables as pointers it does not own, so a text must leave that list
// before it dies.
TextBase::~TextBase() { ReplaceSlider(m_poSlider, nullptr); }

void TextBase::SetSlider(Focusable* poSlider) {
    ReplaceSlider(m_poSlider, poSlider);
    // Changing to another slider keeps the scroll offset; only clearing it goes on to the reset,
    // and only for a current state that is a text state.
    if (poSlider) return;
    if (TextBaseState* poState = cast<TextBaseState>(GetCurrentState())) poState->SetRelativeOffsetY(0.0f);
}

void TextBase::UpdateSliderRange() {
    // The link is an element, not the slider itself, so its widget is checked; with no slider, or
    // another kind of widget, nothing happens. A slider value already within 0..1000 is kept.
    if (Slider* poSlider = m_poSlider ? cast<Slider>(m_poSlider->GetWidget()) : nullptr) poSlider->SetRange(0, 1000);
}

// ---- auto-size ----

void TextBase::ComputeBoundingBox(Rect2D<short>& roBox, const State* poState) const {
    const RectState* poRect = cast<RectState>(poState ? poState : GetCurrentState());
    // The box stays as it came in, so the caller gets its zeros back.
    if (!poRect) return;
    Rect2D<short> oSize(0, 0, 0, 0);
    ComputeSize(&oSize, poRect);
    const Rect2D<short>& roOld = poRect->GetRect();
    // Together with the zeros in left and top this makes the (0, old size) span FitAxis expects. A
    // box at 100..200 with a right-aligned text of 60 comes out as 140..200.
    roBox.right = roOld.GetWidth();
    roBox.bottom = roOld.GetHeight();
    // Any alignment other than centre and right counts as the start, and so keeps the left edge.
    const int iAnchorX = m_eAlignmentX == text::AlignmentX::CENTER  ? 1
                         : m_eAlignmentX == text::AlignmentX::RIGHT ? 2
                                                                    : 0;
    const int iAnchorY = m_eAlignmentY == text::AlignmentY::CENTER  ? 1
                         : m_eAlignmentY == text::AlignmentY::BOTTOM ? 2
                                                                     : 0;
    FitAxis(iAnchorX, oSize.GetWidth(), roOld.left, roBox.left, roBox.right);
    FitAxis(iAnchorY, oSize.GetHeight(), roOld.top, roBox.top, roBox.bottom);
}

void TextBase::Rotate(float& rfX, float& rfY, float fAngle, float fCenterX, float fCenterY) const {
    // Both differences are taken before either coordinate is written; otherwise the new y would be
    // worked out from the already turned x.
    const float fDx = rfX - fCenterX, fDy = rfY - fCenterY;
    const float fCos = std::cos(fAngle), fSin = std::sin(fAngle);
    rfX = fCenterX + fDx * fCos - fDy * fSin;
    rfY = fCenterY + fDx * fSin + fDy * fCos;
}

void TextBase::FitState(State* poState, bool bKeepOriginRatio) {
    RectState* poRect = cast<RectState>(poState);
    if (!poRect) return;
    Rect2D<short> oNew(0, 0, 0, 0);
    ComputeBoundingBox(oNew, poRect);
    const Rect2D<short> oOld = poRect->GetRect();
    // The size is kept apart because the corner moves below, and right and bottom are rebuilt from
    // it.
    const short sWidth = oNew.GetWidth(), sHeight = oNew.GetHeight();
    const short sOriginX = poRect->GetOriginX(), sOriginY = poRect->GetOriginY();
    float fX = sOriginX, fY = sOriginY;
    if (bKeepOriginRatio) {
        // The origin counts from the box's top left corner: 50 in a width of 100 becomes 30 in a
        // width of 60. An old size of zero has no proportion, so the origin goes to 0. Without the
        // ratio the origin keeps its pixel offset.
        fX = oOld.GetWidth() != 0 ? static_cast<float>(sOriginX) / oOld.GetWidth() * sWidth : 0.0f;
        fY = oOld.GetHeight() != 0 ? static_cast<float>(sOriginY) / oOld.GetHeight() * sHeight : 0.0f;
    }
    // The new box turned about its new pivot draws where the old one turned about the old pivot.
    const float fAngle = poRect->GetRotation() * 0.017453292f;
    const float fPivotX = static_cast<short>(oOld.left + sOriginX), fPivotY = static_cast<short>(oOld.top + sOriginY);
    float fCornerX = oNew.left, fCornerY = oNew.top;
    // Corner and new pivot are both taken to where the old rotation draws them; turning the corner
    // back about the moved pivot gives the unrotated box. Example: a 100 x 20 box at (0, 0),
    // origin (50, 10), turned 90 degrees and shrunk to 60 wide, left-aligned. The corner goes to
    // (60, -40), the new pivot (30, 10) to (50, -10), and turning back gives (20, -20). That
    // corner plus the new origin (30, 10) is again (50, -10).
    Rotate(fCornerX, fCornerY, fAngle, fPivotX, fPivotY);
    float fNewPivotX = oNew.left + fX, fNewPivotY = oNew.top + fY;
    Rotate(fNewPivotX, fNewPivotY, fAngle, fPivotX, fPivotY);
    Rotate(fCornerX, fCornerY, -fAngle, fNewPivotX, fNewPivotY);
    oNew.left = RoundAway(fCornerX);
    oNew.top = RoundAway(fCornerY);
    oNew.right = static_cast<short>(oNew.left + sWidth);
    oNew.bottom = static_cast<short>(oNew.top + sHeight);
    poRect->SetOrigin(Vector2D<short>(RoundAway(fX), RoundAway(fY)));
    poRect->SetRect(oNew);
}

void TextBase::UpdateBoundingBox(State* poState, bool bKeepOriginRatio) {
    if (!IsAutoSized()) return;
    Element* poElement = GetElement();
    const Area* poArea = poElement ? cast<Area>(poElement->GetParent()) : nullptr;
    // The area supplies the time for the re-evaluation below, so an element outside one is not
    // fitted at all.
    if (!poArea) return;
    const int iKeyframes = poElement->GetNbKeyframe();
    if (poState) {
        FitState(poState, bKeepOriginRatio);
    } else if (iKeyframes == 0) {
        FitState(GetCurrentState(), bKeepOriginRatio);
    } else {
        // The text is the same in every keyframe but each state has its own rectangle, so each is
        // fitted by itself.
        for (int i = 0; i < iKeyframes; ++i)
            if (const Keyframe* poKeyframe = poElement->GetKeyframe(i)) FitState(poKeyframe->GetState(), bKeepOriginRatio);
    }
    // Evaluated again at the area's present time, so that the current frame follows the boxes just
    // changed. The call needs the flag, but its result is not used here.
    bool bChanged = false;
    poElement->UpdateCurrentFrame(poArea->GetTime(), poArea->GetTimePerFrame(), bChanged);
}

// ---- properties ----

RefPtr<AnonymousType> TextBase::InternalGetString(const AnonymousType&) const { return MakeValue(GetStringStr()); }

void TextBase::InternalSetString(const AnonymousType& value, const AnonymousType&) {
    SetString(value.GetData<BasicString<unsigned short>>());
}

RefPtr<AnonymousType> TextBase::InternalGetStringResource(const AnonymousType&) const {
    const StringServer* poServer = StringServer::S();
    // Looked up afresh from the stored reference, so a reference stored without being resolved can
    // still yield its resource.
    EngineObject* poResource = poServer ? poServer->FindStringResource(m_oReference) : nullptr;
    return MakeValue(poResource);
}

void TextBase::InternalSetStringResource(const AnonymousType& value, const AnonymousType&) {
    SetStringResourceExternalId(StringResource::ReferenceOf(value.GetData<EngineObject*>()), true);
}

RefPtr<AnonymousType> TextBase::InternalGetAlignmentX(const AnonymousType&) const { return MakeValue(m_eAlignmentX); }

void TextBase::InternalSetAlignmentX(const AnonymousType& value, const AnonymousType&) {
    const text::AlignmentX eAlignment = value.GetData<text::AlignmentX>();
    // A number outside the enumeration is ignored and the old alignment stays.
    if (static_cast<int>(eAlignment) >= 0 && eAlignment < text::AlignmentX::COUNT) SetAlignmentX(eAlignment);
}

RefPtr<AnonymousType> TextBase::InternalGetAlignmentY(const AnonymousType&) const { return MakeValue(m_eAlignmentY); }

void TextBase::InternalSetAlignmentY(const AnonymousType& value, const AnonymousType&) {
    const text::AlignmentY eAlignment = value.GetData<text::AlignmentY>();
    if (static_cast<int>(eAlignment) >= 0 && eAlignment < text::AlignmentY::COUNT) SetAlignmentY(eAlignment);
}

template <unsigned char BIT>
RefPtr<AnonymousType> TextBase::InternalGetLayoutFlag(const AnonymousType&) const {
    return MakeValue(Flag(BIT));
}

template <unsigned char BIT>
void TextBase::InternalSetLayoutFlag(const AnonymousType& value, const AnonymousType&) {
    // Auto-size needs its own setter because switching it on must fit the box; the other three
    // switches only mark the draw info.
    if (BIT == AUTO_SIZE_BIT)
        SetAutoSized(value.GetData<bool>());
    else
        SetLayoutFlag(BIT, value.GetData<bool>());
}

RefPtr<AnonymousType> TextBase::InternalGetSlider(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(m_poSlider));
}

void TextBase::InternalSetSlider(const AnonymousType& value, const AnonymousType&) {
    // An object that is no focusable casts to null, which clears the slider and resets the scroll
    // offset.
    SetSlider(cast<Focusable>(value.GetData<EngineObject*>()));
}

RefPtr<AnonymousType> Text::InternalGetFontFamily(const AnonymousType&) const {
    // The family is held as const, while a property value carries a plain object pointer.
    return MakeValue(static_cast<EngineObject*>(const_cast<FontFamily*>(m_poFontFamily)));
}

void Text::InternalSetFontFamily(const AnonymousType& value, const AnonymousType&) {
    SetFontFamily(cast<FontFamily>(value.GetData<EngineObject*>()));
}

RefPtr<AnonymousType> Text::InternalGetBlendingMode(const AnonymousType&) const { return MakeValue(GetBlendingMode()); }

void Text::InternalSetBlendingMode(const AnonymousType& value, const AnonymousType&) {
    const BlendingMode eMode = value.GetData<BlendingMode>();
    // The mode is stored in one unsigned byte, so without this test a -1 would be kept as 255.
    if (static_cast<int>(eMode) >= 0 && static_cast<int>(eMode) < BLENDING_COUNT) SetBlendingMode(eMode);
}

RefPtr<AnonymousType> Text::InternalGetAlphaBlendFirst(const AnonymousType&) const {
    return MakeValue(m_bAlphaBlendFirst);
}

void Text::InternalSetAlphaBlendFirst(const AnonymousType& value, const AnonymousType&) {
    SetAlphaBlendFirst(value.GetData<bool>());
}

// Flag and SetFlag here are Text's own and work on the style byte. Bits 0x80, 0x40 and 0x20
// therefore mean bold, underlined and italic, independent of the layout switches with the same
// values in the base.
template <unsigned char BIT>
RefPtr<AnonymousType> Text::InternalGetStyleFlag(const AnonymousType&) const {
    return MakeValue(Flag(BIT));
}

template <unsigned char BIT>
void Text::InternalSetStyleFlag(const AnonymousType& value, const AnonymousType&) {
    SetFlag(BIT, value.GetData<bool>());
}

// ---- Text ----

void Text::CopyFrom(const EngineObject* poOther) {
    TextBase::CopyFrom(poOther);
    const Text* poText = cast<Text>(poOther);
    // A source that is a text base but no Text has given its base part only; family, blending and
    // styles stay as they were.
    if (!poText || poText == this) return;
    m_poFontFamily = poText->m_poFontFamily;
    m_ucBlendingMode = poText->m_ucBlendingMode;
    m_bAlphaBlendFirst = poText->m_bAlphaBlendFirst;
    m_ucStyle = poText->m_ucStyle;
}

void Text::SetFontFamily(const FontFamily* poFamily) {
    // The family is stored before the fit, because the text is measured with its font.
    m_poFontFamily = poFamily;
    SetDrawInfoDirty();
    UpdateBoundingBox(nullptr, true);
}

}  // namespace sorvo
