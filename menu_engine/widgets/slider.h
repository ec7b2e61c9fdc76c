// Sliders: a value between a range's ends, shown as a knob on a track between a header and a
// footer (each an area), that scrolls the scrollables attached to it. GetValue rounds the value
// (value + 0.5, truncated); a slider is active when its maximum is above its minimum. Up-running
// (vertical ascending, or horizontal descending): the header raises the value, the footer lowers
// it; down-running the other way round.
#pragma once
#include "menu_engine/document/arealink.h"
#include "menu_engine/widgets/pointertargets.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menu_engine/widgets/widgettypes.h"

namespace sorvo {

class Slider : public Widget {
    SORVO_OBJECT(Slider, Widget)
    SORVO_POOLED(Slider)
    SORVO_PROPERTIES(Slider)
    SORVO_ACCEPTS
public:
    enum MouseTarget : int { TARGET_NONE = 0, TARGET_HEADER = 1, TARGET_FOOTER = 2, TARGET_KNOB = 3, TARGET_TRACK = 4 };
    enum ActionCode : int { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, HOME = 4, END = 5, ACTIVATE = 6, ESCAPE = 7 };
    // Raised on the slider's element when the user changes the value.
    enum : unsigned int { EVENT_VALUE_CHANGED = 15 };
    struct Metrics {
        Rect2D<short> oHeaderRect, oFooterRect, oKnobRect, oTrackRect;
    };

    // Range 0..10, value 0; the four links get the slider as their parent.
    Slider();
    // Every attached scrollable is told it has no slider any more.
    ~Slider() override;
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;
    // The widget's copy, then margin, order, snapping, range, value and orientation; not the
    // links, scrollables or input fields.
    void CopyFrom(const EngineObject* poOther) override;

    int GetAreaLinkNb() const override { return 4; }
    AreaLink* GetAreaLink(int i) const override;
    AreaLink& GetHeaderLink() { return m_oHeaderLink; }
    const AreaLink& GetHeaderLink() const { return m_oHeaderLink; }
    AreaLink& GetFooterLink() { return m_oFooterLink; }
    const AreaLink& GetFooterLink() const { return m_oFooterLink; }
    AreaLink& GetKnobLink() { return m_oKnobLink; }
    const AreaLink& GetKnobLink() const { return m_oKnobLink; }
    AreaLink& GetTrackLink() { return m_oTrackLink; }
    const AreaLink& GetTrackLink() const { return m_oTrackLink; }

    // (int)(value + 0.5): 2.5 gives 3, -0.7 gives 0, -1.6 gives -1; saturated at the int ends.
    int GetValue() const;
    float GetRawValue() const { return m_fValue; }
    // Not clamped (a value that is not finite is ignored); each attached scrollable hears a change
    // of GetValue, in attachment order. Raises no event.
    void SetValue(float fValue);
    void SetValue(int iValue) { SetValue(static_cast<float>(iValue)); }
    bool IsIncrementAllowed() const;
    bool IsDecrementAllowed() const;
    // One step of 1.0 towards the end, stopping at it.
    void IncrementValue();
    void DecrementValue();
    // Up-running: vertical ascending or horizontal descending.
    bool IsUpRunning() const;
    bool IsHeaderEnabled() const;
    bool IsFooterEnabled() const;

    void Draw() override;
    Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const override;
    bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) override;
    bool OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage) override;
    bool OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseMove(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    bool OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage) override;
    void InitState(Focusable* poElement) override;
    void OnChangeState(Focusable* poElement) override;
    // Centred on the knob, a quarter of its height above its bottom edge.
    Vector2D<short> SuggestMousePosition() const override;

    // Lays header, track, footer and knob out around the state's position.
    void UpdateMetrics() const;
    // The value at a point of the element's parent space; the minimum on a track with no travel.
    float GetValueFromPosition(const Vector2D<short>& roPoint) const;
    void SetValueFromPosition(const Vector2D<short>& roPoint) { SetValue(GetValueFromPosition(roPoint)); }
    MouseTarget FindTargetAtPosition(const Vector2D<short>& roPoint) const;
    // The point less the centre of the part under it; (-1, -1) when none or inactive.
    Vector2D<short> GetTargetMouseOffset(const Vector2D<short>& roPoint) const;
    MouseTarget GetDownTarget() const { return m_oTargets.GetDown(); }
    MouseTarget GetPointerTarget(InputType eController) const { return m_oTargets.GetOver(eController); }
    // Stores both ends (active when maximum > minimum) and brings a value outside them to the
    // nearer end.
    void SetRange(int iMinimum, int iMaximum);
    // The keys and the pointer change the value only while active.
    int GetRangeMin() const { return m_iRangeMin; }
    int GetRangeMax() const { return m_iRangeMax; }
    bool IsActive() const { return m_bActive; }
    Orientation::Type GetOrientation() const { return m_eOrientation; }
    void SetOrientation(Orientation::Type eOrientation) { m_eOrientation = eOrientation; }
    Order::Type GetOrder() const { return m_eOrder; }
    void SetOrder(Order::Type eOrder) { m_eOrder = eOrder; }
    int GetMargin() const { return m_iMargin; }
    void SetMargin(int iMargin) { m_iMargin = iMargin; }
    bool IsSnapping() const { return m_bSnapping; }
    void SetSnapping(bool bOn) { m_bSnapping = bOn; }
    const Metrics& GetMetrics() const { return m_oMetrics; }

    // Appends the scrollable unless it is attached already.
    void AttachScrollable(IScrollable* poScrollable);
    // Removes its first entry.
    void DetachScrollable(IScrollable* poScrollable);
    int GetNbScrollable() const { return static_cast<int>(m_oScrollables.size()); }

    // RANGE_MIN and RANGE_MAX write SetRange with the other end kept; CURRENT_VALUE reads the
    // rounded value and writes SetValue (no event).
    RefPtr<AnonymousType> InternalGetRangeMin(const AnonymousType& parameter) const;
    void InternalSetRangeMin(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetRangeMax(const AnonymousType& parameter) const;
    void InternalSetRangeMax(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetValue(const AnonymousType& parameter) const;
    void InternalSetValue(const AnonymousType& value, const AnonymousType& parameter);
    // ORIENTATION, ORDER, SLIDER_MARGIN and SLIDER_SNAPPING are stored as written; the HEADER,
    // FOOTER, KNOB and TRACK objects and timing strategies are the links' (a value that is no
    // area empties the link).
    RefPtr<AnonymousType> InternalGetOrientation(const AnonymousType& parameter) const;
    void InternalSetOrientation(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetOrder(const AnonymousType& parameter) const;
    void InternalSetOrder(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetMargin(const AnonymousType& parameter) const;
    void InternalSetMargin(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetSnapping(const AnonymousType& parameter) const;
    void InternalSetSnapping(const AnonymousType& value, const AnonymousType& parameter);

protected:
    void UpdateHeaderState(bool bExecuteActions);
    void UpdateFooterState(bool bExecuteActions);
    void UpdateKnobState(bool bExecuteActions);
    void UpdateTrackState(bool bExecuteActions);
    void UpdateState(MouseTarget eTarget);
    // The parts that raise and lower the value, when their step became or stopped being allowed.
    void UpdateEndStates(bool bIncrementWas, bool bDecrementWas);
    bool IsMouseOverTarget(MouseTarget eTarget) const;
    void SetMouseOverTarget(Focusable* poElement, InputType eController, MouseTarget eTarget);
    void SetDownTarget(Focusable* poElement, InputType eController, MouseTarget eTarget, CaptureDevice eDevice);
    Vector2D<short> ToMetricsSpace(const Vector2D<short>& roPoint) const;
    Vector2D<short> GetPosition() const;
    static bool IsMatchingKey(ActionCode eCode, const KeyInput& roKey);

private:
    Order::Type m_eOrder = Order::ASCENDING;
    bool m_bSnapping = false;
    int m_iMargin = 0;
    AreaTimeState m_oHeaderTimeState, m_oFooterTimeState, m_oKnobTimeState, m_oTrackTimeState;
    mutable AreaLink m_oHeaderLink, m_oFooterLink, m_oKnobLink, m_oTrackLink;
    PointerVector<IScrollable*> m_oScrollables;  // not owned
    int m_iRangeMin = 0;
    int m_iRangeMax = 10;
    float m_fValue = 0.0f;
    PointerTargets<MouseTarget, TARGET_NONE> m_oTargets;
    Vector2D<short> m_oDragOffset;
    Orientation::Type m_eOrientation = Orientation::HORIZONTAL;
    mutable Metrics m_oMetrics;
    bool m_bSelected = false;
    bool m_bActive = true;
    bool m_bFirstDraw = true;
};

}  // namespace sorvo
