#include "menu_engine/widgets/text.h"

#include <cmath>

#include "menu_engine/core/stringserver.h"
#include "menu_engine/document/area.h"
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

namespace {

// Rounded half away from zero, kept to 16 bits (a value that is no number gives 0).
short RoundAway(float f) {
    if (!(f == f)) return 0;
    const float fRounded = f > 0.0f ? f + 0.5f : f - 0.5f;
    if (fRounded >= 32767.0f) return 32767;
    if (fRounded <= -32768.0f) return -32768;
    return static_cast<short>(static_cast<int>(fRounded));
}

// One axis of a fitted box: [rsLow, rsHigh] comes in as (0, old size) and goes out grown to the
// text's size and anchored at the start (0), centre (1) or end (2), moved to the position.
void FitAxis(int iAnchor, int iSize, int iPosition, short& rsLow, short& rsHigh) {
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
    if (pusText) m_oString = pusText;
}

void TextBase::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const TextBase* poText = cast<TextBase>(poOther);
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
    if (bResolve) SetStringResource(m_oReference);
}

void TextBase::SetStringResource(const StringResourceExternalId& roReference) {
    const StringServer* poServer = StringServer::S();
    m_poStringResource = poServer ? poServer->FindStringResource(roReference) : nullptr;
    m_oString.clear();
    SetDrawInfoDirty();
    UpdateBoundingBox(nullptr, true);
}

void TextBase::InvalidateStringResourceExternalId() {
    m_oReference.SetInvalid();
    m_poStringResource = nullptr;
    UpdateBoundingBox(nullptr, true);
}

void TextBase::SetAlignmentX(text::AlignmentX eAlignment) {
    m_eAlignmentX = eAlignment;
    SetDrawInfoDirty();
}

void TextBase::SetAutoSized(bool bOn) {
    SetLayoutFlag(AUTO_SIZE_BIT, bOn);
    UpdateBoundingBox(nullptr, true);
}

void TextBase::SetSlider(Focusable* poSlider) {
    ReplaceSlider(m_poSlider, poSlider);
    if (poSlider) return;
    if (TextBaseState* poState = cast<TextBaseState>(GetCurrentState())) poState->SetRelativeOffsetY(0.0f);
}

void TextBase::UpdateSliderRange() {
    if (Slider* poSlider = m_poSlider ? cast<Slider>(m_poSlider->GetWidget()) : nullptr) poSlider->SetRange(0, 1000);
}

// ---- auto-size ----

void TextBase::ComputeBoundingBox(Rect2D<short>& roBox, const State* poState) const {
    const RectState* poRect = cast<RectState>(poState ? poState : GetCurrentState());
    if (!poRect) return;
    Rect2D<short> oSize(0, 0, 0, 0);
    ComputeSize(&oSize, poRect);
    const Rect2D<short>& roOld = poRect->GetRect();
    roBox.right = roOld.GetWidth();
    roBox.bottom = roOld.GetHeight();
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
    const short sWidth = oNew.GetWidth(), sHeight = oNew.GetHeight();
    const short sOriginX = poRect->GetOriginX(), sOriginY = poRect->GetOriginY();
    float fX = sOriginX, fY = sOriginY;
    if (bKeepOriginRatio) {
        fX = oOld.GetWidth() != 0 ? static_cast<float>(sOriginX) / oOld.GetWidth() * sWidth : 0.0f;
        fY = oOld.GetHeight() != 0 ? static_cast<float>(sOriginY) / oOld.GetHeight() * sHeight : 0.0f;
    }
    // The new box turned about its new pivot draws where the old one turned about the old pivot.
    const float fAngle = poRect->GetRotation() * 0.017453292f;
    const float fPivotX = static_cast<short>(oOld.left + sOriginX), fPivotY = static_cast<short>(oOld.top + sOriginY);
    float fCornerX = oNew.left, fCornerY = oNew.top;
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
    if (!poArea) return;
    const int iKeyframes = poElement->GetNbKeyframe();
    if (poState) {
        FitState(poState, bKeepOriginRatio);
    } else if (iKeyframes == 0) {
        FitState(GetCurrentState(), bKeepOriginRatio);
    } else {
        for (int i = 0; i < iKeyframes; ++i)
            if (const Keyframe* poKeyframe = poElement->GetKeyframe(i)) FitState(poKeyframe->GetState(), bKeepOriginRatio);
    }
    bool bChanged = false;
    poElement->UpdateCurrentFrame(poArea->GetTime(), poArea->GetTimePerFrame(), bChanged);
}

// ---- Text ----

void Text::CopyFrom(const EngineObject* poOther) {
    TextBase::CopyFrom(poOther);
    const Text* poText = cast<Text>(poOther);
    if (!poText || poText == this) return;
    m_poFontFamily = poText->m_poFontFamily;
    m_ucBlendingMode = poText->m_ucBlendingMode;
    m_bAlphaBlendFirst = poText->m_bAlphaBlendFirst;
    m_ucStyle = poText->m_ucStyle;
}

void Text::SetFontFamily(const FontFamily* poFamily) {
    m_poFontFamily = poFamily;
    SetDrawInfoDirty();
    UpdateBoundingBox(nullptr, true);
}

}  // namespace sorvo
