#include "menu_engine/widgets/slider.h"

#include "menu_engine/document/focusable.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Slider, Widget);
SORVO_DEFINE_CENSUS_POOL(Slider);
SORVO_DEFINE_ACCEPT(Slider)

Slider::Slider() {
    m_oHeaderLink.SetParent(this);
    m_oFooterLink.SetParent(this);
    m_oKnobLink.SetParent(this);
    m_oTrackLink.SetParent(this);
}

Slider::~Slider() {
    const PointerVector<IScrollable*> oScrollables = m_oScrollables;
    m_oScrollables.clear();
    for (IScrollable* poScrollable : oScrollables) {
        const Focusable* poSlider = poScrollable->GetSlider();
        if (poSlider && poSlider->GetWidget() == this) poScrollable->SetSlider(nullptr);
    }
}

void Slider::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const Slider* poSlider = cast<Slider>(poOther);
    if (!poSlider || poSlider == this) return;
    m_iMargin = poSlider->m_iMargin;
    m_eOrder = poSlider->m_eOrder;
    m_bSnapping = poSlider->m_bSnapping;
    m_iRangeMin = poSlider->m_iRangeMin;
    m_iRangeMax = poSlider->m_iRangeMax;
    m_bActive = m_iRangeMax > m_iRangeMin;
    m_fValue = poSlider->m_fValue;
    m_eOrientation = poSlider->m_eOrientation;
}

AreaLink* Slider::GetAreaLink(int i) const {
    switch (i) {
        case 0: return &m_oHeaderLink;
        case 1: return &m_oFooterLink;
        case 2: return &m_oKnobLink;
        case 3: return &m_oTrackLink;
        default: return nullptr;
    }
}

void Slider::SetValue(float fValue) {
    if (fValue == m_fValue) return;
    const int iOld = GetValue();
    m_fValue = fValue;
    const int iNew = GetValue();
    if (iNew == iOld) return;
    // A scrollable may detach itself while it hears the change.
    const PointerVector<IScrollable*> oScrollables = m_oScrollables;
    for (IScrollable* poScrollable : oScrollables) poScrollable->OnSliderPositionChange(iNew);
}

bool Slider::IsIncrementAllowed() const {
    return m_bSnapping ? GetValue() < m_iRangeMax : m_fValue < static_cast<float>(m_iRangeMax);
}

bool Slider::IsDecrementAllowed() const {
    return m_bSnapping ? GetValue() > m_iRangeMin : m_fValue > static_cast<float>(m_iRangeMin);
}

void Slider::SetRange(int iMinimum, int iMaximum) {
    m_iRangeMin = iMinimum;
    m_iRangeMax = iMaximum;
    m_bActive = iMaximum > iMinimum;
    if (m_fValue > static_cast<float>(iMaximum))
        SetValue(iMaximum);
    else if (m_fValue < static_cast<float>(iMinimum))
        SetValue(iMinimum);
}

void Slider::AttachScrollable(IScrollable* poScrollable) {
    for (IScrollable* poKnown : m_oScrollables)
        if (poKnown == poScrollable) return;
    m_oScrollables.push_back(poScrollable);
}

void Slider::DetachScrollable(IScrollable* poScrollable) {
    for (auto it = m_oScrollables.begin(); it != m_oScrollables.end(); ++it) {
        if (*it != poScrollable) continue;
        m_oScrollables.erase(it);
        return;
    }
}

}  // namespace sorvo
