#include "menu_engine/widgets/text.h"

#include "menu_engine/core/stringserver.h"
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
