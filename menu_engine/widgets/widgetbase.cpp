/*
 * Base behaviour the widget kinds inherit: geometry read through the current state, bookkeeping of
 * overridden state properties, property accessors and the slider hand-over of scrollables. Box and
 * hit questions start from GetUntransformedBoundingBox and then go through the state's transform,
 * or its inverse for a point. An override arrives in InteralApplyOverride, becomes bits in
 * m_uiOverrideFlags, and reaches the state as the property mask that Interpolate fills in. The
 * link accessors work only for widgets that override GetAreaLink.
 */
#include "menu_engine/widgets/widgetbase.h"

#include "menu_engine/document/arealink.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/loading/visitor.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"
#include "menu_engine/widgets/slider.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Widget, EngineObject);
SORVO_DEFINE_TYPE(IScrollable, Widget);
SORVO_DEFINE_TYPE(Placeholder, Widget);

SORVO_DEFINE_CENSUS_POOL(Placeholder);

SORVO_DEFINE_ACCEPT(Widget)
SORVO_DEFINE_ACCEPT(Placeholder)

namespace {

// Handed to the property set below as the way from a widget to its state. The cast is unchecked,
// so the object must be a non-null Widget.
EngineObject* CurrentStateOfWidget(const EngineObject* poObject) {
    return static_cast<const Widget*>(poObject)->GetCurrentState();
}

// A result of 0 is read by InteralGetOverride as a property that does not interpolate.
unsigned int OverrideFlagOf(const DetailedProperty& roProperty) {
    return interpolationflags::GetFlagFromProperty(roProperty.GetProperty(), roProperty.GetComponent());
}

}  // namespace

// BOUNDING_BOX has a getter only, so the table offers no way to set it.
const TypedProperty<Widget> Widget::ms_propertiesArray[] = {
    {genericproperty::NONE},
    {genericproperty::INPUT_STATE, 0, &Widget::InternalGetInputState, &Widget::InternalSetInputState},
    {genericproperty::BOUNDING_BOX, 0, &Widget::InternalGetBoundingBox},
};
MapPropertySet Widget::ms_propertiesSet(Widget::ms_propertiesArray, SORVO_COUNT_OF(Widget::ms_propertiesArray),
                                        &CurrentStateOfWidget, &Widget::InteralApplyOverride,
                                        &Widget::InteralGetOverride);

Widget::~Widget() { delete m_poCurrentState; }

// Values go into the existing state object. When the other object is no widget, or either side has
// no state, nothing changes.
void Widget::CopyFrom(const EngineObject* poOther) {
    const Widget* poWidget = cast<Widget>(poOther);
    if (poWidget && m_poCurrentState && poWidget->m_poCurrentState)
        m_poCurrentState->CopyFrom(poWidget->m_poCurrentState);
}

EngineObject* Widget::GetParent() const { return m_poElement; }

void Widget::SetParent(EngineObject* poParent) { m_poElement = cast<Element>(poParent); }

// Takes ownership of the pointer. Passing the current state again has to return early, since
// deleting it would leave the widget holding a destroyed object. Null is accepted and leaves the
// widget without a state.
void Widget::SetCurrentState(State* poState) {
    if (poState == m_poCurrentState) return;
    delete m_poCurrentState;
    m_poCurrentState = poState;
    if (poState) poState->SetParent(this);
}

// The base GetAreaBoundingBox fills in rectangle states only, so the box of a scale state has to
// come from an override of that method.
void Widget::GetUntransformedBoundingBox(Rect2D<short>& roRect) const {
    if (const RectState* poRect = cast<RectState>(m_poCurrentState)) {
        roRect.right = poRect->GetRect().GetWidth();
        roRect.bottom = poRect->GetRect().GetHeight();
    } else if (cast<ScaleState>(m_poCurrentState)) {
        GetAreaBoundingBox(&roRect);
    }
}

Rect2D<short>* Widget::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    if (const RectState* poState = cast<RectState>(m_poCurrentState)) *poRect = poState->GetRect();
    return poRect;
}

// The corners run row by row (top left, top right, bottom left, bottom right), not around the box
// as in widgetdraw::SendQuad. Without a state they stay untransformed.
void Widget::GetBoundingBox(BoundingBox& roBox) const {
    Rect2D<short> oRect;
    GetUntransformedBoundingBox(oRect);
    roBox.m_aoCorners[0] = Vector2D<short>(oRect.left, oRect.top);
    roBox.m_aoCorners[1] = Vector2D<short>(oRect.right, oRect.top);
    roBox.m_aoCorners[2] = Vector2D<short>(oRect.left, oRect.bottom);
    roBox.m_aoCorners[3] = Vector2D<short>(oRect.right, oRect.bottom);
    if (m_poCurrentState)
        for (Vector2D<short>& roCorner : roBox.m_aoCorners) m_poCurrentState->Transform(&roCorner);
}

// The point is brought into the box's space instead of the box into the point's, so a turned box
// still needs just two range checks. With left 0 and right -50, x = -20 fails the first half of
// its check and passes the second.
bool Widget::HitTest(const Vector2D<short>& roPoint) const {
    Rect2D<short> oRect;
    GetUntransformedBoundingBox(oRect);
    Vector2D<short> oLocal = roPoint;
    if (m_poCurrentState) m_poCurrentState->InverseTransform(&oLocal);
    const bool bInX = (oRect.left <= oLocal.x && oLocal.x <= oRect.right) ||
                      (oRect.right <= oLocal.x && oLocal.x <= oRect.left);
    const bool bInY = (oRect.top <= oLocal.y && oLocal.y <= oRect.bottom) ||
                      (oRect.bottom <= oLocal.y && oLocal.y <= oRect.top);
    return bInX && bInY;
}

// The halves and quarters are integer divisions. A box with left 100, width 50, bottom 200 and
// height 40 gives (125, 190).
Vector2D<short> Widget::SuggestMousePosition() const {
    BoundingBox oBox;
    GetBoundingBox(oBox);
    Rect2D<short> oRect;
    oBox.GetRect(oRect);
    return Vector2D<short>(static_cast<short>(oRect.left + oRect.GetWidth() / 2),
                           static_cast<short>(oRect.bottom - oRect.GetHeight() / 4));
}

// A mask the caller had already put in the instruction is overwritten, even when there is no state
// to receive it.
void Widget::Interpolate(State::TInterpolationInstruction* poInstruction) {
    poInstruction->uiPropertyMask = m_uiOverrideFlags;
    if (m_poCurrentState) m_poCurrentState->Interpolate(poInstruction);
}

bool Widget::IsSelectable(InputType, const Focusable*) const { return true; }

bool Widget::OnKeyDown(Focusable*, const KeyInput&, MessageData&) { return false; }
bool Widget::OnKeyUp(Focusable*, const KeyInput&, MessageData&) { return false; }
bool Widget::OnMouseDown(Focusable*, const MouseInput&, MessageData&) { return false; }
bool Widget::OnMouseUp(Focusable*, const MouseInput&, MessageData&) { return false; }
bool Widget::OnMouseDoubleClick(Focusable*, const MouseInput&, MessageData&) { return false; }
bool Widget::OnMouseMove(Focusable*, const MouseInput&, MessageData&) { return false; }
bool Widget::OnMouseEnter(Focusable*, const MouseInput&, MessageData&) { return false; }
bool Widget::OnMouseLeave(Focusable*, const MouseInput&, MessageData&) { return false; }

// Removing and restoring an override both clear the bits; other types leave them alone. A property
// without an interpolation flag yields 0, which changes nothing in either direction.
void Widget::InteralApplyOverride(EngineObject* poObject, const DetailedProperty& roProperty,
                                  StateOverride::Type eType) {
    Widget* poWidget = cast<Widget>(poObject);
    if (!poWidget) return;
    const unsigned int uiFlag = OverrideFlagOf(roProperty);
    if (eType == StateOverride::OVERRIDDEN)
        poWidget->SetOverrideFlags(uiFlag, true);
    else if (eType == StateOverride::OVERRIDE_REMOVED || eType == StateOverride::RESTORED)
        poWidget->SetOverrideFlags(uiFlag, false);
}

// Without the test for 0, a property that has no flag would be reported as NOT_OVERRIDDEN.
StateOverride::Type Widget::InteralGetOverride(const EngineObject* poObject, const DetailedProperty& roProperty) {
    const Widget* poWidget = cast<Widget>(poObject);
    const unsigned int uiFlag = OverrideFlagOf(roProperty);
    if (!poWidget || uiFlag == 0) return StateOverride::NO_INTERPOLATION;
    return (poWidget->m_uiOverrideFlags & uiFlag) != 0 ? StateOverride::OVERRIDDEN : StateOverride::NOT_OVERRIDDEN;
}

RefPtr<AnonymousType> Widget::InternalGetInputState(const AnonymousType&) const { return MakeValue(m_bInputProcessing); }

void Widget::InternalSetInputState(const AnonymousType& value, const AnonymousType&) {
    m_bInputProcessing = value.GetData<bool>();
}

// The published value comes from GetAreaBoundingBox, not from the transformed corners of
// GetBoundingBox.
RefPtr<AnonymousType> Widget::InternalGetBoundingBox(const AnonymousType&) const {
    Rect2D<short> oRect;
    return MakeValue(*GetAreaBoundingBox(&oRect));
}

// GetAreaLink(LINK) is dereferenced unchecked, so a property table may use this only if its widget
// returns a link for that index. The area is stored as EngineObject*, the type InternalSetLinkArea
// reads back.
template <int LINK>
RefPtr<AnonymousType> Widget::InternalGetLinkArea(const AnonymousType&) const {
    return MakeValue(static_cast<EngineObject*>(GetAreaLink(LINK)->GetArea()));
}

// Package and area are set as a pair, the package being the area's parent, or null when that
// parent is no package.
template <int LINK>
void Widget::InternalSetLinkArea(const AnonymousType& value, const AnonymousType&) {
    Area* poArea = cast<Area>(value.GetData<EngineObject*>());
    GetAreaLink(LINK)->SetArea(poArea ? cast<Package>(poArea->GetParent()) : nullptr, poArea);
}

// The timing travels as a type descriptor, not as the strategy object; null means the link has no
// strategy.
template <int LINK>
RefPtr<AnonymousType> Widget::InternalGetLinkTiming(const AnonymousType&) const {
    const TimingStrategy* poStrategy = GetAreaLink(LINK)->GetTimingStrategy();
    return MakeValue(static_cast<const TimingStrategy::ObjectTypeInfo*>(poStrategy ? poStrategy->GetType() : nullptr));
}

template <int LINK>
void Widget::InternalSetLinkTiming(const AnonymousType& value, const AnonymousType&) {
    GetAreaLink(LINK)->SetTimingStrategy(value.GetData<const TimingStrategy::ObjectTypeInfo*>());
}

// The accessor templates are defined in this source file, so other files can link only to the
// instantiations made here. A fifth link would need another line, for LINK 4.
#define SORVO_LINK_ACCESSORS(LINK)                                                                         \
    template RefPtr<AnonymousType> Widget::InternalGetLinkArea<LINK>(const AnonymousType&) const;           \
    template void Widget::InternalSetLinkArea<LINK>(const AnonymousType&, const AnonymousType&);           \
    template RefPtr<AnonymousType> Widget::InternalGetLinkTiming<LINK>(const AnonymousType&) const;         \
    template void Widget::InternalSetLinkTiming<LINK>(const AnonymousType&, const AnonymousType&);
SORVO_LINK_ACCESSORS(0)
SORVO_LINK_ACCESSORS(1)
SORVO_LINK_ACCESSORS(2)
SORVO_LINK_ACCESSORS(3)
#undef SORVO_LINK_ACCESSORS

void IScrollable::ReplaceSlider(Focusable*& rpoSlot, Focusable* poSlider) {
    if (rpoSlot == poSlider) return;
    // The old slider is released while the slot still names it, and the slot is filled before the
    // new one attaches, so code reached from AttachScrollable already finds the new slider there.
    // An element whose widget is no Slider is stored too, but nothing is attached.
    if (rpoSlot)
        if (Slider* poOld = cast<Slider>(rpoSlot->GetWidget())) poOld->DetachScrollable(this);
    rpoSlot = poSlider;
    if (poSlider)
        if (Slider* poNew = cast<Slider>(poSlider->GetWidget())) poNew->AttachScrollable(this);
}

}  // namespace sorvo
