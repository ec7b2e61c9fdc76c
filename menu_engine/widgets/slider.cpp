/*
 * Runs a slider made of four linked areas (header, track, footer and knob) around one float value
 * and an integer range. Keys, presses and drags end in SetValue, which refreshes the end parts and
 * tells the attached scrollables when the rounded value changes; the input handlers then raise the
 * change event on the element. UpdateMetrics places the four rectangles in m_oMetrics, and hit
 * tests and drags read them as last computed, so a layout has to precede pointer input. The slider
 * keeps its own time state for each part and puts it back into the area before advancing or
 * drawing it.
 */
#include "menu_engine/widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/genericproperty.h"
#include "menu_engine/core/specifictype.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/package.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategy.h"

#include "menu_engine/document/focusable.h"
#include "menu_engine/loading/visitor.h"

namespace sorvo {

SORVO_DEFINE_TYPE(Slider, Widget);
SORVO_DEFINE_CENSUS_POOL(Slider);
SORVO_DEFINE_ACCEPT(Slider)

namespace gp = genericproperty;

// The template index of the link properties follows GetAreaLink: 0 header, 1 footer, 2 knob, 3
// track. Changing the order in one place means changing it in the other.
const TypedProperty<Slider> Slider::ms_propertiesArray[] = {
    {gp::NONE},
    {gp::ORIENTATION, 0, &Slider::InternalGetOrientation, &Slider::InternalSetOrientation},
    {gp::ORDER, Property::LOCALIZABLE, &Slider::InternalGetOrder, &Slider::InternalSetOrder},
    {gp::SLIDER_MARGIN, Property::LOCALIZABLE, &Slider::InternalGetMargin, &Slider::InternalSetMargin},
    {gp::RANGE_MIN, 0, &Slider::InternalGetRangeMin, &Slider::InternalSetRangeMin},
    {gp::RANGE_MAX, 0, &Slider::InternalGetRangeMax, &Slider::InternalSetRangeMax},
    {gp::SLIDER_SNAPPING, Property::LOCALIZABLE, &Slider::InternalGetSnapping, &Slider::InternalSetSnapping},
    {gp::CURRENT_VALUE, 0, &Slider::InternalGetValue, &Slider::InternalSetValue},
    {gp::HEADER_OBJECT, 0, &Slider::InternalGetLinkArea<0>, &Slider::InternalSetLinkArea<0>},
    {gp::HEADER_OBJECT_TIMING, 0, &Slider::InternalGetLinkTiming<0>, &Slider::InternalSetLinkTiming<0>},
    {gp::FOOTER_OBJECT, 0, &Slider::InternalGetLinkArea<1>, &Slider::InternalSetLinkArea<1>},
    {gp::FOOTER_OBJECT_TIMING, 0, &Slider::InternalGetLinkTiming<1>, &Slider::InternalSetLinkTiming<1>},
    {gp::KNOB_OBJECT, 0, &Slider::InternalGetLinkArea<2>, &Slider::InternalSetLinkArea<2>},
    {gp::KNOB_OBJECT_TIMING, 0, &Slider::InternalGetLinkTiming<2>, &Slider::InternalSetLinkTiming<2>},
    {gp::TRACK_OBJECT, 0, &Slider::InternalGetLinkArea<3>, &Slider::InternalSetLinkArea<3>},
    {gp::TRACK_OBJECT_TIMING, 0, &Slider::InternalGetLinkTiming<3>, &Slider::InternalSetLinkTiming<3>},
};
// Built from the table above and so defined after it, since statics in one source file are
// initialised in the order of their definitions.
MapPropertySet Slider::ms_propertiesSet(Slider::ms_propertiesArray, SORVO_COUNT_OF(Slider::ms_propertiesArray));

RefPtr<AnonymousType> Slider::InternalGetRangeMin(const AnonymousType&) const { return MakeValue(m_iRangeMin); }

// Passes the other bound unchanged to SetRange, so the current value is pulled into the new range
// at once: with value 5 in 0 to 10, a minimum of 7 moves the value to 7.
void Slider::InternalSetRangeMin(const AnonymousType& value, const AnonymousType&) {
    SetRange(value.GetData<int>(), m_iRangeMax);
}

RefPtr<AnonymousType> Slider::InternalGetRangeMax(const AnonymousType&) const { return MakeValue(m_iRangeMax); }

void Slider::InternalSetRangeMax(const AnonymousType& value, const AnonymousType&) {
    SetRange(m_iRangeMin, value.GetData<int>());
}

// Reads back the rounded value, not the stored one: after 2.6 is set, the property gives 3.0 while
// m_fValue stays 2.6.
RefPtr<AnonymousType> Slider::InternalGetValue(const AnonymousType&) const {
    return MakeValue(static_cast<float>(GetValue()));
}

void Slider::InternalSetValue(const AnonymousType& value, const AnonymousType&) { SetValue(value.GetData<float>()); }

RefPtr<AnonymousType> Slider::InternalGetOrientation(const AnonymousType&) const { return MakeValue(m_eOrientation); }

void Slider::InternalSetOrientation(const AnonymousType& value, const AnonymousType&) {
    SetOrientation(value.GetData<Orientation::Type>());
}

RefPtr<AnonymousType> Slider::InternalGetOrder(const AnonymousType&) const { return MakeValue(m_eOrder); }

void Slider::InternalSetOrder(const AnonymousType& value, const AnonymousType&) {
    SetOrder(value.GetData<Order::Type>());
}

RefPtr<AnonymousType> Slider::InternalGetMargin(const AnonymousType&) const { return MakeValue(m_iMargin); }

void Slider::InternalSetMargin(const AnonymousType& value, const AnonymousType&) { SetMargin(value.GetData<int>()); }

RefPtr<AnonymousType> Slider::InternalGetSnapping(const AnonymousType&) const { return MakeValue(m_bSnapping); }

void Slider::InternalSetSnapping(const AnonymousType& value, const AnonymousType&) {
    SetSnapping(value.GetData<bool>());
}

Slider::Slider() {
    m_oHeaderLink.SetParent(this);
    m_oFooterLink.SetParent(this);
    m_oKnobLink.SetParent(this);
    m_oTrackLink.SetParent(this);
}

// The list is copied and emptied first, so a scrollable that detaches itself during SetSlider
// finds nothing to erase and the loop is not disturbed. A scrollable that has meanwhile been given
// another slider keeps it, which is why its current one is compared with this widget.
Slider::~Slider() {
    const PointerVector<IScrollable*> oScrollables = m_oScrollables;
    m_oScrollables.clear();
    for (IScrollable* poScrollable : oScrollables) {
        const Focusable* poSlider = poScrollable->GetSlider();
        if (poSlider && poSlider->GetWidget() == this) poScrollable->SetSlider(nullptr);
    }
}

// Takes over the settings and the value by direct assignment, so no scrollable is notified and no
// part changes state. Links, pointer targets and the scrollable list are not assigned here. A
// source that is not a slider, or is this one, stops after the base copy.
void Slider::CopyFrom(const EngineObject* poOther) {
    Widget::CopyFrom(poOther);
    const Slider* poSlider = cast<Slider>(poOther);
    if (!poSlider || poSlider == this) return;
    m_iMargin = poSlider->m_iMargin;
    m_eOrder = poSlider->m_eOrder;
    m_bSnapping = poSlider->m_bSnapping;
    m_iRangeMin = poSlider->m_iRangeMin;
    m_iRangeMax = poSlider->m_iRangeMax;
    // Derived again from the copied range rather than taken from the source, whose flag also
    // depends on its own element being enabled.
    m_bActive = m_iRangeMax > m_iRangeMin;
    m_fValue = poSlider->m_fValue;
    m_eOrientation = poSlider->m_eOrientation;
}

// Hands out pointers to the slider's own members, valid as long as the slider lives. An index
// outside 0 to 3 gives null.
AreaLink* Slider::GetAreaLink(int i) const {
    switch (i) {
        case 0: return &m_oHeaderLink;
        case 1: return &m_oFooterLink;
        case 2: return &m_oKnobLink;
        case 3: return &m_oTrackLink;
        default: return nullptr;
    }
}

namespace {

// A float to int, truncating toward zero and saturating at the ends (never undefined).
int Saturated(float f) {
    // NaN is the one value unequal to itself, and it becomes 0. The limit below is the largest
    // float under 2 to the power 31, so whatever passes both range tests fits an int and the cast
    // is defined.
    if (!(f == f)) return 0;
    if (f >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would usually turn it
// negative.
short ToShort(int i) {
    return static_cast<short>(std::max<int>(std::numeric_limits<short>::min(),
                                            std::min<int>(std::numeric_limits<short>::max(), i)));
}

Rect2D<short> BoxOf(const AreaLink& roLink) {
    Rect2D<short> oBox;
    if (const Area* poArea = roLink.GetArea()) poArea->GetBoundingBox(oBox, false);
    return oBox;
}

// Moves a rectangle to a new top left corner and keeps its size, with the edges passed as left,
// right, top, bottom. An edge beyond the short range is clamped by itself, which makes the result
// smaller.
Rect2D<short> PlacedAt(const Rect2D<short>& roRect, int iX, int iY) {
    return Rect2D<short>(ToShort(iX), ToShort(iX + roRect.GetWidth()), ToShort(iY), ToShort(iY + roRect.GetHeight()));
}

// Tests the magnitude, so a negative rotation or a scale below 1 counts as well.
bool IsAboveEpsilon(float f) {
    return f > std::numeric_limits<float>::epsilon() || f < -std::numeric_limits<float>::epsilon();
}

// The callers check for a null element and call this after the value has been set, so the event's
// actions already see the new value. The actions run before the activation.
void RaiseChange(Focusable* poElement, ActionIOState& roPayload, MessageData& roMessage) {
    poElement->ExecuteEventActions(Slider::EVENT_VALUE_CHANGED, &roPayload);
    poElement->Activate();
    roMessage.ScheduleMouseMove();
}

}  // namespace

int Slider::GetValue() const { return Saturated(m_fValue + 0.5f); }

// True when the header end is the maximum, that is for vertical ascending and horizontal
// descending sliders. Header, footer, HOME and END all take their direction from this.
bool Slider::IsUpRunning() const {
    return (m_eOrientation == Orientation::VERTICAL) == (m_eOrder == Order::ASCENDING);
}

// Stores the value without clamping it to the range; stepping and SetRange do that before they
// call. Scrollables hear the rounded value, so going from 2.6 to 2.9 refreshes the end parts where
// needed but notifies nobody.
void Slider::SetValue(float fValue) {
    // A value that is not finite would make every later position and step meaningless.
    if (!std::isfinite(fValue) || fValue == m_fValue) return;
    // Both answers depend on m_fValue, so they have to be taken before it is overwritten.
    const bool bIncrementWas = IsIncrementAllowed(), bDecrementWas = IsDecrementAllowed();
    const int iOld = GetValue();
    m_fValue = fValue;
    UpdateEndStates(bIncrementWas, bDecrementWas);
    const int iNew = GetValue();
    if (iNew == iOld) return;
    // A scrollable may detach itself while it hears the change.
    const PointerVector<IScrollable*> oScrollables = m_oScrollables;
    for (IScrollable* poScrollable : oScrollables) poScrollable->OnSliderPositionChange(iNew);
}

// Refreshes the part at an end unless movement that way was possible before and still is. On a
// horizontal ascending slider from 0 to 10, going from 9 to 10 ends the increment and so updates
// the footer, while the header is left alone because decrementing was and remains possible. The
// arguments must be read before the value or range changes.
void Slider::UpdateEndStates(bool bIncrementWas, bool bDecrementWas) {
    const bool bUp = IsUpRunning();
    if (!(bIncrementWas && IsIncrementAllowed())) {
        if (bUp)
            UpdateHeaderState(true);
        else
            UpdateFooterState(true);
    }
    if (!(bDecrementWas && IsDecrementAllowed())) {
        if (bUp)
            UpdateFooterState(true);
        else
            UpdateHeaderState(true);
    }
}

// Snapping compares the rounded value and free movement the exact one. At 9.6 with a maximum of
// 10, a snapping slider counts as being at its end, while a free one can still take the last 0.4.
bool Slider::IsIncrementAllowed() const {
    return m_bSnapping ? GetValue() < m_iRangeMax : m_fValue < static_cast<float>(m_iRangeMax);
}

bool Slider::IsDecrementAllowed() const {
    return m_bSnapping ? GetValue() > m_iRangeMin : m_fValue > static_cast<float>(m_iRangeMin);
}

void Slider::IncrementValue() { SetValue(std::min(m_fValue + 1.0f, static_cast<float>(m_iRangeMax))); }

void Slider::DecrementValue() { SetValue(std::max(m_fValue - 1.0f, static_cast<float>(m_iRangeMin))); }

// The header steps towards the maximum on an up-running slider and towards the minimum otherwise,
// so it is enabled while that direction has room. The footer is its mirror image.
bool Slider::IsHeaderEnabled() const { return IsUpRunning() ? IsIncrementAllowed() : IsDecrementAllowed(); }

bool Slider::IsFooterEnabled() const { return IsUpRunning() ? IsDecrementAllowed() : IsIncrementAllowed(); }

// The old end answers are read first and the new bounds stored before SetValue runs, because
// SetValue itself compares against the bounds. A range whose maximum is not above its minimum
// makes the slider inactive.
void Slider::SetRange(int iMinimum, int iMaximum) {
    const bool bIncrementWas = IsIncrementAllowed(), bDecrementWas = IsDecrementAllowed();
    m_iRangeMin = iMinimum;
    m_iRangeMax = iMaximum;
    m_bActive = iMaximum > iMinimum;
    if (m_fValue > static_cast<float>(iMaximum))
        SetValue(iMaximum);
    else if (m_fValue < static_cast<float>(iMinimum))
        SetValue(iMinimum);
    // Needed even when the value stays put: widening 0 to 10 into 0 to 20 with the value at 10
    // makes incrementing possible again, and SetValue is not called in that case.
    UpdateEndStates(bIncrementWas, bDecrementWas);
    UpdateKnobState(true);
}

Vector2D<short> Slider::GetPosition() const {
    const PosState* poState = cast<PosState>(GetCurrentState());
    return poState ? poState->GetPosition() : Vector2D<short>();
}

// Lays header, track and footer end to end from the state's position and centres each one across
// the slider on the largest part. With a track 10 high and a knob 20 high, iM is 20 and the track
// sits 5 lower. The knob is placed over the track by value. The results include the state's
// position but not its rotation or scale.
void Slider::UpdateMetrics() const {
    const Rect2D<short> H = BoxOf(m_oHeaderLink), T = BoxOf(m_oTrackLink), F = BoxOf(m_oFooterLink),
                        K = BoxOf(m_oKnobLink);
    const Vector2D<short> P = GetPosition();
    const bool bHorizontal = m_eOrientation == Orientation::HORIZONTAL;
    Rect2D<short> oH, oT, oF;
    int iM;
    if (bHorizontal) {
        iM = std::max({T.GetHeight(), K.GetHeight(), F.GetHeight(), H.GetHeight()});
        oH = PlacedAt(H, P.x, P.y + (iM - H.GetHeight()) / 2);
        oT = PlacedAt(T, oH.right, P.y + (iM - T.GetHeight()) / 2);
        oF = PlacedAt(F, oT.right, P.y + (iM - F.GetHeight()) / 2);
    } else {
        iM = std::max({T.GetWidth(), K.GetWidth(), F.GetWidth(), H.GetWidth()});
        oH = PlacedAt(H, P.x + (iM - H.GetWidth()) / 2, P.y);
        oT = PlacedAt(T, P.x + (iM - T.GetWidth()) / 2, oH.bottom);
        oF = PlacedAt(F, P.x + (iM - F.GetWidth()) / 2, oT.bottom);
    }
    // Distance the knob's near edge can cover: a track of 100, a knob of 20 and a margin of 5
    // leave 70. It is negative when knob and margins are longer than the track. The sum is made in
    // long long so that a large margin cannot overflow, then bounded before it is narrowed.
    const long long llTravel = bHorizontal ? T.GetWidth() - K.GetWidth() - 2LL * m_iMargin
                                           : T.GetHeight() - K.GetHeight() - 2LL * m_iMargin;
    const int iTravel = static_cast<int>(std::max<long long>(-0x10000, std::min<long long>(0x10000, llTravel)));
    // A snapping slider shows its knob at the rounded value, so 2.6 is placed as 3 although
    // m_fValue keeps the fraction.
    float v = m_bSnapping ? static_cast<float>(GetValue()) : m_fValue;
    if (v < 0.0f) v = 0.0f;
    int iOffset = 0;
    // An empty range would divide by zero, so the offset stays 0. The span is taken in long long
    // because the difference of two ints may not fit an int. With travel 70 and a range of 0 to
    // 10, value 2 gives an offset of 14, or 56 when running from the far end.
    if (m_iRangeMax > m_iRangeMin)
        iOffset = Saturated(static_cast<float>(iTravel) * (v - static_cast<float>(m_iRangeMin)) /
                            static_cast<float>(static_cast<long long>(m_iRangeMax) - m_iRangeMin));
    // Horizontal descending and vertical ascending run from the far end.
    const long long llOffset = bHorizontal != (m_eOrder == Order::ASCENDING) ? static_cast<long long>(iTravel) - iOffset
                                                                            : iOffset;
    // Clamped while still wide, so that adding the knob's size in PlacedAt cannot overflow an int.
    const long long llAlong = static_cast<long long>(bHorizontal ? oT.left : oT.top) + m_iMargin + llOffset;
    const int iAlong = static_cast<int>(std::max<long long>(std::numeric_limits<short>::min(),
                                                            std::min<long long>(std::numeric_limits<short>::max(), llAlong)));
    const Rect2D<short> oK = bHorizontal ? PlacedAt(K, iAlong, P.y + (iM - K.GetHeight()) / 2)
                                         : PlacedAt(K, P.x + (iM - K.GetWidth()) / 2, iAlong);
    m_oMetrics.oHeaderRect = oH;
    m_oMetrics.oTrackRect = oT;
    m_oMetrics.oFooterRect = oF;
    m_oMetrics.oKnobRect = oK;
}

// Brings a pointer position into the space of the m_oMetrics rectangles. Those include the state's
// position, so it is added back after the inverse transform; without that, hits would be off by
// the slider's own position.
Vector2D<short> Slider::ToMetricsSpace(const Vector2D<short>& roPoint) const {
    Vector2D<short> q = roPoint;
    if (const State* poState = GetCurrentState()) {
        poState->InverseTransform(&q);
        Vector2D<short> oPos;
        poState->GetPosition(&oPos);
        q.x = ToShort(q.x + oPos.x);
        q.y = ToShort(q.y + oPos.y);
    }
    return q;
}

// The reverse of the knob placement in UpdateMetrics, taking the point as the knob's centre. For a
// track from 100 to 200, a knob of 20 and a margin of 5, e is 15 and the usable length 70; x 150
// in a range of 0 to 10 gives 35 * 10 / 70 = 5. Points nearer to an end than e give that end's
// bound. The result is not rounded.
float Slider::GetValueFromPosition(const Vector2D<short>& roPoint) const {
    const Vector2D<short> q = ToMetricsSpace(roPoint);
    const Rect2D<short>& T = m_oMetrics.oTrackRect;
    const Rect2D<short>& K = m_oMetrics.oKnobRect;
    const float fMin = static_cast<float>(m_iRangeMin), fMax = static_cast<float>(m_iRangeMax);
    const float fSpan = static_cast<float>(static_cast<long long>(m_iRangeMax) - m_iRangeMin);
    const bool bAscending = m_eOrder == Order::ASCENDING;
    if (m_eOrientation == Orientation::HORIZONTAL) {
        const int e = m_iMargin + K.GetWidth() / 2;
        if (q.x < T.left + e) return bAscending ? fMin : fMax;
        if (q.x > T.right - e) return bAscending ? fMax : fMin;
        const int iLength = T.GetWidth() - 2 * e;
        // No travel: the track is exactly the knob and both margins long.
        if (iLength <= 0) return fMin;
        const float r = static_cast<float>(q.x - T.left - e) * fSpan / static_cast<float>(iLength);
        return bAscending ? fMin + r : fMin + (fSpan - r);
    }
    const int e = m_iMargin + K.GetHeight() / 2;
    // The top of a vertical ascending slider is its maximum, so the bounds are the other way round
    // from the horizontal case.
    if (q.y < T.top + e) return bAscending ? fMax : fMin;
    if (q.y > T.bottom - e) return bAscending ? fMin : fMax;
    const int iLength = T.GetHeight() - 2 * e;
    if (iLength <= 0) return fMin;
    const float r = static_cast<float>(q.y - T.top - e) * fSpan / static_cast<float>(iLength);
    return bAscending ? fMin + (fSpan - r) : fMin + r;
}

// The knob lies over the track and has to be tested before it, or a press on the knob would count
// as one on the track. An inactive slider has no targets.
Slider::MouseTarget Slider::FindTargetAtPosition(const Vector2D<short>& roPoint) const {
    if (!m_bActive) return TARGET_NONE;
    const Vector2D<short> q = ToMetricsSpace(roPoint);
    if (m_oMetrics.oHeaderRect.PtInRect(q)) return TARGET_HEADER;
    if (m_oMetrics.oFooterRect.PtInRect(q)) return TARGET_FOOTER;
    if (m_oMetrics.oKnobRect.PtInRect(q)) return TARGET_KNOB;
    if (m_oMetrics.oTrackRect.PtInRect(q)) return TARGET_TRACK;
    return TARGET_NONE;
}

// Distance of the point from the centre of the part it hits, tested in the same order as
// FindTargetAtPosition so both agree on the part. For a knob from 40 to 60 and a point at 47 it is
// -3. OnMouseMove subtracts it, which keeps the grabbed spot under the pointer instead of jumping
// the knob's centre there. No hit gives -1, -1.
Vector2D<short> Slider::GetTargetMouseOffset(const Vector2D<short>& roPoint) const {
    const Vector2D<short> oNone(-1, -1);
    if (!m_bActive) return oNone;
    const Vector2D<short> q = ToMetricsSpace(roPoint);
    const Rect2D<short>* apoRects[] = {&m_oMetrics.oHeaderRect, &m_oMetrics.oFooterRect, &m_oMetrics.oKnobRect,
                                       &m_oMetrics.oTrackRect};
    for (const Rect2D<short>* poRect : apoRects)
        if (poRect->PtInRect(q))
            return Vector2D<short>(ToShort(q.x - (poRect->left + poRect->right) / 2),
                                   ToShort(q.y - (poRect->top + poRect->bottom) / 2));
    return oNone;
}

bool Slider::IsMouseOverTarget(MouseTarget eTarget) const { return m_oTargets.IsAnyOver(eTarget); }

namespace {

// Does nothing for a link whose area is not a button. The button's time state is saved afterwards
// because Draw and PropagateTime set the area from the slider's copy; with a stale copy they would
// put the area back to its earlier time.
void SetPartState(const AreaLink& roLink, AreaTimeState& roTimeState, int iState, bool bExecuteActions) {
    Button* poButton = cast<Button>(roLink.GetArea());
    if (!poButton) return;
    const TimingStrategy* poStrategy = roLink.GetTimingStrategy();
    poButton->SetState(iState, bExecuteActions, poStrategy && poStrategy->StartPlayingOnStateChange());
    roTimeState = poButton->GetTimeState();
}

}  // namespace

// Disabled wins over pressed, and pressed over hovered. A header held down therefore turns
// disabled once the value reaches its end.
void Slider::UpdateHeaderState(bool bExecuteActions) {
    int iState = focusableState::ENABLED;
    if (!IsHeaderEnabled() || !m_bActive)
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_HEADER)
        iState = focusableState::PRESSED;
    else if (IsMouseOverTarget(TARGET_HEADER))
        iState = focusableState::OVER;
    SetPartState(m_oHeaderLink, m_oHeaderTimeState, iState, bExecuteActions);
}

void Slider::UpdateFooterState(bool bExecuteActions) {
    int iState = focusableState::ENABLED;
    if (!IsFooterEnabled() || !m_bActive)
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_FOOTER)
        iState = focusableState::PRESSED;
    else if (IsMouseOverTarget(TARGET_FOOTER))
        iState = focusableState::OVER;
    SetPartState(m_oFooterLink, m_oFooterTimeState, iState, bExecuteActions);
}

// Unlike the other parts, the knob also shows the selection, both at rest and hovered. Pressed and
// disabled look the same whether or not it is selected.
void Slider::UpdateKnobState(bool bExecuteActions) {
    int iState = m_bSelected ? focusableState::SELECTED : focusableState::ENABLED;
    if (!m_bActive)
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_KNOB)
        iState = focusableState::PRESSED;
    else if (IsMouseOverTarget(TARGET_KNOB))
        iState = m_bSelected ? focusableState::OVER_SELECTED : focusableState::OVER;
    SetPartState(m_oKnobLink, m_oKnobTimeState, iState, bExecuteActions);
}

void Slider::UpdateTrackState(bool bExecuteActions) {
    int iState = focusableState::ENABLED;
    if (!m_bActive)
        iState = focusableState::DISABLED;
    else if (m_oTargets.GetDown() == TARGET_TRACK)
        iState = focusableState::PRESSED;
    else if (IsMouseOverTarget(TARGET_TRACK))
        iState = focusableState::OVER;
    SetPartState(m_oTrackLink, m_oTrackTimeState, iState, bExecuteActions);
}

// Callback target of m_oTargets; TARGET_NONE has no part and is ignored.
void Slider::UpdateState(MouseTarget eTarget) {
    switch (eTarget) {
        case TARGET_HEADER: UpdateHeaderState(true); break;
        case TARGET_FOOTER: UpdateFooterState(true); break;
        case TARGET_KNOB: UpdateKnobState(true); break;
        case TARGET_TRACK: UpdateTrackState(true); break;
        default: break;
    }
}

// Sets the starting states without running actions. The first Draw repeats header and footer with
// actions.
void Slider::InitState(Focusable*) {
    UpdateTrackState(false);
    UpdateHeaderState(false);
    UpdateFooterState(false);
    UpdateKnobState(false);
}

void Slider::OnChangeState(Focusable* poElement) {
    if (!poElement) return;
    const bool bSelected = poElement->IsSelected(InputType(InputType::ANY));
    // Being active takes both an enabled element and a range with some length.
    const bool bActive = poElement->IsEnabled() && m_iRangeMax > m_iRangeMin;
    const bool bSelectedChanged = bSelected != m_bSelected;
    m_bSelected = bSelected;
    if (bSelectedChanged) UpdateKnobState(true);
    if (bActive == m_bActive) return;
    m_bActive = bActive;
    UpdateTrackState(true);
    UpdateHeaderState(true);
    UpdateFooterState(true);
    if (!bSelectedChanged) UpdateKnobState(true);
}

// The callback lets m_oTargets name the parts to refresh, so this method need not know which were
// hovered before.
void Slider::SetMouseOverTarget(Focusable* poElement, InputType eController, MouseTarget eTarget) {
    m_oTargets.SetOver(poElement, eController, eTarget, [this](MouseTarget e) { UpdateState(e); });
}

void Slider::SetDownTarget(Focusable* poElement, InputType eController, MouseTarget eTarget, CaptureDevice eDevice) {
    m_oTargets.SetDown(poElement, eController, eTarget, eDevice, [this](MouseTarget e) { UpdateState(e); });
}

// Without a key mapper no key matches, and the slider leaves the keys to others.
bool Slider::IsMatchingKey(ActionCode eCode, const KeyInput& roKey) {
    const KeyMapper* poMapper = KeyMapper::S();
    return poMapper && poMapper->IsMatchingKeySlider(eCode, roKey);
}

// Returns true for the keys the slider handles, even if the value did not move, and false for the
// rest. Changes are judged by the rounded value, so on a free slider a step from 9.6 to 10 raises
// no event.
bool Slider::OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    Widget::OnKeyDown(poElement, roInput, roMessage);
    if (!poElement) return false;
    const int iOld = GetValue();
    const bool bVertical = m_eOrientation == Orientation::VERTICAL;
    const bool bAscending = m_eOrder == Order::ASCENDING;
    // An arrow along the slider steps the value; past an end, or across it, it moves the selection.
    auto Arrow = [&](bool bAlong, bool bTowardMax, Direction::Type eDirection) {
        if (bAlong && bTowardMax && IsIncrementAllowed())
            IncrementValue();
        else if (bAlong && !bTowardMax && IsDecrementAllowed())
            DecrementValue();
        else
            roMessage.SetSelectionDirection(eDirection);
    };
    // UP leads to the maximum on a vertical ascending slider, and RIGHT on a horizontal ascending
    // one; descending order swaps the ends. LEFT and RIGHT on a vertical slider are not along it
    // and so set the selection direction.
    if (IsMatchingKey(UP, roInput))
        Arrow(bVertical, bAscending, Direction::UP);
    else if (IsMatchingKey(DOWN, roInput))
        Arrow(bVertical, !bAscending, Direction::DOWN);
    else if (IsMatchingKey(LEFT, roInput))
        Arrow(!bVertical, !bAscending, Direction::LEFT);
    else if (IsMatchingKey(RIGHT, roInput))
        Arrow(!bVertical, bAscending, Direction::RIGHT);
    else if (IsMatchingKey(HOME, roInput))
        SetValue(IsUpRunning() ? m_iRangeMax : m_iRangeMin);
    else if (IsMatchingKey(END, roInput))
        SetValue(IsUpRunning() ? m_iRangeMin : m_iRangeMax);
    else if (IsMatchingKey(ACTIVATE, roInput) || IsMatchingKey(ESCAPE, roInput)) {
        // The knob is held down by the key until OnKeyUp, which clears the same CAPTURE_KEY
        // target.
        if (poElement->IsCapturePossible(&roInput)) {
            roMessage.SetKeyCapture();
            SetDownTarget(poElement, roInput.GetController(), TARGET_KNOB, CAPTURE_KEY);
        }
    } else {
        return false;
    }
    if (GetValue() != iOld) {
        ActionIOState oPayload;
        // The payload points at the caller's input, so it is good for the length of this call.
        oPayload.m_poKey = &roInput;
        RaiseChange(poElement, oPayload, roMessage);
    }
    return true;
}

bool Slider::OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) {
    Widget::OnKeyUp(poElement, roInput, roMessage);
    if (!poElement) return false;
    const bool bActivate = IsMatchingKey(ACTIVATE, roInput);
    if (!bActivate && !IsMatchingKey(ESCAPE, roInput)) return false;
    // Capture and pressed target are released before the cancel test; otherwise a cancelled key
    // would leave the knob pressed.
    roMessage.ReleaseKeyCapture();
    SetDownTarget(poElement, roInput.GetController(), TARGET_NONE, CAPTURE_KEY);
    if (roMessage.IsCanceling()) return true;
    if (bActivate)
        poElement->Activate();
    else
        poElement->Escape();
    return true;
}

// While one controller holds the pointer capture, further presses are consumed without effect.
// Otherwise header and footer step by one, the knob starts a drag, and the track moves the value
// to the point.
bool Slider::OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseDown(poElement, roInput, roMessage);
    if (!(roInput.GetButtonFlags() & kMainButton)) return false;
    if (m_oTargets.GetPointerCapture().IsController()) return true;
    const InputType eController = roInput.GetController();
    MouseTarget eTarget = GetPointerTarget(eController);
    // Taken before the switch, since the header, footer and track cases change the value.
    const int iOld = GetValue();
    switch (eTarget) {
        case TARGET_HEADER: IsUpRunning() ? IncrementValue() : DecrementValue(); break;
        case TARGET_FOOTER: IsUpRunning() ? DecrementValue() : IncrementValue(); break;
        case TARGET_KNOB: m_oDragOffset = GetTargetMouseOffset(roInput.GetPosition()); break;
        case TARGET_TRACK:
            SetValueFromPosition(roInput.GetPosition());
            // Having brought the knob to the pointer, a press on the track goes on as a knob drag,
            // so the following moves change the value.
            eTarget = TARGET_KNOB;
            break;
        default: break;
    }
    if (GetValue() != iOld && poElement) {
        ActionIOState oPayload;
        oPayload.m_oMouse = roInput;
        RaiseChange(poElement, oPayload, roMessage);
    }
    SetDownTarget(poElement, eController, eTarget, CAPTURE_POINTER);
    return true;
}

// The capturing controller hovers nothing but the part it pressed, so dragging across the header
// does not light it up. Other controllers hover whatever they are over. A knob drag goes on even
// when the pointer has left the knob.
bool Slider::OnMouseMove(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseMove(poElement, roInput, roMessage);
    const InputType eController = roInput.GetController();
    MouseTarget eTarget = FindTargetAtPosition(roInput.GetPosition());
    if (m_oTargets.GetPointerCapture() == eController) {
        if (eTarget != m_oTargets.GetDown()) eTarget = TARGET_NONE;
        if (m_oTargets.GetDown() == TARGET_KNOB) {
            const int iOld = GetValue();
            const Vector2D<short>& p = roInput.GetPosition();
            SetValueFromPosition(Vector2D<short>(ToShort(p.x - m_oDragOffset.x), ToShort(p.y - m_oDragOffset.y)));
            if (GetValue() != iOld && poElement) {
                ActionIOState oPayload;
                oPayload.m_oMouse = roInput;
                RaiseChange(poElement, oPayload, roMessage);
            }
        }
    }
    SetMouseOverTarget(poElement, eController, eTarget);
    return true;
}

bool Slider::OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseUp(poElement, roInput, roMessage);
    if (!(roInput.GetButtonFlags() & kMainButton)) return false;
    const InputType eController = roInput.GetController();
    // Selects when the capturing controller lets go over the part it pressed. It has to come
    // before SetDownTarget, which clears the target and capture compared here.
    if (!roMessage.IsCanceling() && m_oTargets.GetDown() != TARGET_NONE && GetPointerTarget(eController) == m_oTargets.GetDown() &&
        m_oTargets.GetPointerCapture() == eController)
        roMessage.SetSelection();
    SetDownTarget(poElement, eController, TARGET_NONE, CAPTURE_POINTER);
    m_oDragOffset = Vector2D<short>();
    return true;
}

bool Slider::OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) {
    Widget::OnMouseLeave(poElement, roInput, roMessage);
    SetMouseOverTarget(poElement, roInput.GetController(), TARGET_NONE);
    return true;
}

// Gives a point on the knob, centred across it and a quarter of its height above its bottom edge:
// a knob from y 0 to 20 gives y 15. The metrics are computed first because this may be called
// before any drawing.
Vector2D<short> Slider::SuggestMousePosition() const {
    UpdateMetrics();
    const Rect2D<short>& K = m_oMetrics.oKnobRect;
    return Vector2D<short>(ToShort(K.left + K.GetWidth() / 2), ToShort(K.bottom - K.GetHeight() / 4));
}

// Unites the four part rectangles relative to the state's position, before rotation and scale. The
// caller supplies the rectangle, which must not be null, and gets the same pointer back.
Rect2D<short>* Slider::GetAreaBoundingBox(Rect2D<short>* poRect) const {
    UpdateMetrics();
    const Metrics& m = m_oMetrics;
    const Vector2D<short> P = GetPosition();
    const int iLeft = std::min({m.oHeaderRect.left, m.oTrackRect.left, m.oFooterRect.left, m.oKnobRect.left});
    const int iRight = std::max({m.oHeaderRect.right, m.oTrackRect.right, m.oFooterRect.right, m.oKnobRect.right});
    const int iTop = std::min({m.oHeaderRect.top, m.oTrackRect.top, m.oFooterRect.top, m.oKnobRect.top});
    const int iBottom = std::max({m.oHeaderRect.bottom, m.oTrackRect.bottom, m.oFooterRect.bottom, m.oKnobRect.bottom});
    *poRect = Rect2D<short>(ToShort(iLeft - P.x), ToShort(iRight - P.x), ToShort(iTop - P.y), ToShort(iBottom - P.y));
    return poRect;
}

// Loads each part's saved time and playing flag into its area, lets the link's timing strategy
// advance it, and saves the result again. Without the load, the area would go on from whatever
// time it was last set to. Parts lacking an area or a strategy are skipped.
bool Slider::PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
    struct Part {
        const AreaLink* poLink;
        AreaTimeState* poState;
    };
    const Part aParts[] = {{&m_oHeaderLink, &m_oHeaderTimeState},
                           {&m_oTrackLink, &m_oTrackTimeState},
                           {&m_oKnobLink, &m_oKnobTimeState},
                           {&m_oFooterLink, &m_oFooterTimeState}};
    for (const Part& roPart : aParts) {
        Area* poArea = roPart.poLink->GetArea();
        const TimingStrategy* poStrategy = roPart.poLink->GetTimingStrategy();
        if (!poArea || !poStrategy) continue;
        poArea->SetTime(roPart.poState->m_uiTime, false, false);
        poArea->SetPlaying(roPart.poState->m_bPlaying, false);
        poStrategy->PropagateTime(poArea, uiTime, uiElapsed, bExecuteActions);
        *roPart.poState = poArea->GetTimeState();
    }
    return true;
}

// Refreshes the metrics that the pointer methods then read. A fully transparent slider is skipped
// before that, unless the display stack asks for transparent objects too.
void Slider::Draw() {
    const ScaleState* poState = cast<ScaleState>(GetCurrentState());
    DisplayStack* poDisplay = DisplayStack::S();
    if (!poState || !poDisplay) return;
    if (poState->GetColor().GetAlpha() == 0 && !poDisplay->IsTransparentObjectRenderingEnable()) return;
    UpdateMetrics();
    // InitState set these states without actions, so the actions run once here, when the slider is
    // first shown.
    if (m_bFirstDraw) {
        UpdateHeaderState(true);
        UpdateFooterState(true);
        m_bFirstDraw = false;
    }
    const Vector2D<short> P = poState->GetPosition();
    MatrixStack* poMatrix = MatrixStack::S();
    if (poMatrix) {
        poMatrix->Push();
        // The state's position, rotation and scale apply to all parts together. Rotation and scale
        // are left out when they would change nothing.
        poMatrix->Translate(P.x, P.y, 0.0f);
        if (IsAboveEpsilon(poState->GetRotation()))
            poMatrix->Rotate(poState->GetOriginX(), poState->GetOriginY(), 0.0f, poState->GetRotation());
        if (IsAboveEpsilon(poState->GetScaleX() - 1.0f) || IsAboveEpsilon(poState->GetScaleY() - 1.0f))
            poMatrix->Scale(poState->GetScaleX(), poState->GetScaleY(), 1.0f);
    }
    // The pushes of colour and matrix are undone at the end; a return added in between would have
    // to pop both.
    poDisplay->PushColor();
    poDisplay->ModulateColor(poState->GetColor());
    struct Part {
        const AreaLink* poLink;
        const AreaTimeState* poState;
        const Rect2D<short>* poRect;
    };
    // Drawing order: the knob comes last so that it appears above the track.
    const Part aParts[] = {{&m_oHeaderLink, &m_oHeaderTimeState, &m_oMetrics.oHeaderRect},
                           {&m_oFooterLink, &m_oFooterTimeState, &m_oMetrics.oFooterRect},
                           {&m_oTrackLink, &m_oTrackTimeState, &m_oMetrics.oTrackRect},
                           {&m_oKnobLink, &m_oKnobTimeState, &m_oMetrics.oKnobRect}};
    for (const Part& roPart : aParts) {
        Area* poArea = roPart.poLink->GetArea();
        // An inactive slider has no position to show, so its knob is left out.
        if (!poArea || (roPart.poLink == &m_oKnobLink && !m_bActive)) continue;
        poArea->SetTime(roPart.poState->m_uiTime, false, false);
        if (poMatrix) {
            poMatrix->Push();
            // The rectangles already contain the state's position, which the outer matrix has
            // applied, so it is subtracted here to avoid moving the part twice.
            poMatrix->Translate(static_cast<float>(roPart.poRect->left - P.x),
                                static_cast<float>(roPart.poRect->top - P.y), 0.0f);
        }
        // Restored after each part, so a mask mode set while one area draws does not reach the
        // next.
        poDisplay->PushMaskMode();
        poArea->Draw();
        poDisplay->PopMaskMode();
        if (poMatrix) poMatrix->Pop();
    }
    poDisplay->PopColor();
    if (poMatrix) poMatrix->Pop();
}

// Keeps a plain pointer without owning it. A second attach of the same scrollable is ignored, so
// it hears each change once.
void Slider::AttachScrollable(IScrollable* poScrollable) {
    for (IScrollable* poKnown : m_oScrollables)
        if (poKnown == poScrollable) return;
    m_oScrollables.push_back(poScrollable);
}

void Slider::DetachScrollable(IScrollable* poScrollable) {
    for (auto it = m_oScrollables.begin(); it != m_oScrollables.end(); ++it) {
        if (*it != poScrollable) continue;
        // Erasing invalidates the iterator, hence the immediate return; AttachScrollable lets no
        // scrollable in twice, so nothing is left to find.
        m_oScrollables.erase(it);
        return;
    }
}

}  // namespace sorvo
