// Widgets: what an element shows (area instances, list boxes, texts, ...). A widget holds the
// element's current state (owned), into which the element interpolates its keyframes; it answers
// bounding-box and hit-test questions in its parent's space through the state's transform, passes
// the element's time and playing flag on to the areas it plays, and takes the input the element
// routes to it. A widget publishes INPUT_STATE and BOUNDING_BOX, and the properties of its current
// state; a state property overridden through the widget keeps its value while keyframes play,
// until it is restored.
// A widget that scrolls with a slider is an IScrollable: it names the slider element in its
// package and is given the slider once the page's links are resolved.
// The widget kinds have a file each (or one per family); widget.h includes them all.
#pragma once
#include "menu_engine/core/geometry.h"
#include "menu_engine/core/id.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/inputtype.h"
#include "menu_engine/states/state.h"

namespace sorvo {

class Focusable;
class KeyInput;
class MouseInput;
class MessageData;

class Widget : public EngineObject {
    SORVO_OBJECT(Widget, EngineObject)
    SORVO_PROPERTIES(Widget)
    SORVO_ACCEPTS
public:
    // Owns its current state.
    ~Widget() override;
    // The other widget's state values into the own state; nothing else.
    void CopyFrom(const EngineObject* poOther) override;
    // The element that holds the widget.
    EngineObject* GetParent() const override;
    void SetParent(EngineObject* poParent) override;

    // Draws the current state; each kind draws its own.
    virtual void Draw() = 0;
    // The box in the widget's own space: (0, width, 0, height) of a rectangle state (left and top
    // as passed), the area box of a scale state; unchanged for another state.
    virtual void GetUntransformedBoundingBox(Rect2D<short>& roRect) const;
    // The four corners of that box in the parent's space.
    virtual void GetBoundingBox(BoundingBox& roBox) const;
    // Edges included, in either order of the edges.
    virtual bool HitTest(const Vector2D<short>& roPoint) const;
    // The rectangle of the current (rectangle) state.
    virtual Rect2D<short>* GetAreaBoundingBox(Rect2D<short>* poRect) const;
    virtual void PropagatePlaying(bool bPlaying, bool bForce) {
        (void)bPlaying;
        (void)bForce;
    }
    virtual bool PropagateTime(unsigned int uiTime, bool bExecuteActions, bool bForced) {
        (void)uiTime;
        (void)bExecuteActions;
        (void)bForced;
        return false;
    }
    virtual bool PropagateTime(unsigned int uiTime, unsigned int uiElapsed, bool bExecuteActions) {
        (void)uiTime;
        (void)uiElapsed;
        (void)bExecuteActions;
        return false;
    }
    // Hands the request, with the widget's override flags as its property mask, to the state.
    virtual void Interpolate(State::TInterpolationInstruction* poInstruction);
    // The widget's links to template areas; the base widget has none.
    virtual int GetAreaLinkNb() const { return 0; }
    virtual AreaLink* GetAreaLink(int i) const {
        (void)i;
        return nullptr;
    }
    // Input hooks: true when handled; the base handles nothing.
    virtual bool OnKeyDown(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage);
    virtual bool OnKeyUp(Focusable* poElement, const KeyInput& roInput, MessageData& roMessage);
    virtual bool OnMouseDown(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual bool OnMouseUp(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual bool OnMouseDoubleClick(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual bool OnMouseMove(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual bool OnMouseEnter(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual bool OnMouseLeave(Focusable* poElement, const MouseInput& roInput, MessageData& roMessage);
    virtual void InitState(Focusable* poElement) { (void)poElement; }
    virtual void OnChangeState(Focusable* poElement) { (void)poElement; }
    // Centred horizontally, a quarter of the height above the bottom of the box.
    virtual Vector2D<short> SuggestMousePosition() const;
    virtual bool IsSelectable(InputType eController, const Focusable* poElement) const;

    // Stores the state as the current one (the previous one is destroyed) and makes the widget its
    // parent.
    void SetCurrentState(State* poState);
    State* GetCurrentState() const { return m_poCurrentState; }
    Element* GetElement() const { return m_poElement; }
    bool IsInputProcessingEnabled() const { return m_bInputProcessing; }
    void EnableInputProcessing(bool bEnable) { m_bInputProcessing = bEnable; }
    // Interpolation-flag bits of the state properties overridden through the widget.
    unsigned int GetOverrideFlags() const { return m_uiOverrideFlags; }
    void SetOverrideFlags(unsigned int uiFlags, bool bSet) {
        m_uiOverrideFlags = bSet ? (m_uiOverrideFlags | uiFlags) : (m_uiOverrideFlags & ~uiFlags);
    }

    // The property set's override bookkeeping for the state's properties.
    static void InteralApplyOverride(EngineObject* poObject, const DetailedProperty& roProperty,
                                     StateOverride::Type eType);
    static StateOverride::Type InteralGetOverride(const EngineObject* poObject, const DetailedProperty& roProperty);

    RefPtr<AnonymousType> InternalGetInputState(const AnonymousType& parameter) const;
    void InternalSetInputState(const AnonymousType& value, const AnonymousType& parameter);
    RefPtr<AnonymousType> InternalGetBoundingBox(const AnonymousType& parameter) const;
    // The LINK-th area link's area (a value that is no area empties the link) and timing strategy,
    // for the property tables of widgets with links (LINK 0 to 3).
    template <int LINK>
    RefPtr<AnonymousType> InternalGetLinkArea(const AnonymousType& parameter) const;
    template <int LINK>
    void InternalSetLinkArea(const AnonymousType& value, const AnonymousType& parameter);
    template <int LINK>
    RefPtr<AnonymousType> InternalGetLinkTiming(const AnonymousType& parameter) const;
    template <int LINK>
    void InternalSetLinkTiming(const AnonymousType& value, const AnonymousType& parameter);

private:
    Element* m_poElement = nullptr;  // not owned
    State* m_poCurrentState = nullptr;
    unsigned int m_uiOverrideFlags = 0;
    bool m_bInputProcessing = true;
};

// Keeps an element's place, state, box and hit test; draws nothing.
class Placeholder : public Widget {
    SORVO_OBJECT(Placeholder, Widget)
    SORVO_POOLED(Placeholder)
    SORVO_ACCEPTS
public:
    void Draw() override {}
};

// A widget that a slider scrolls.
class IScrollable : public Widget {
    SORVO_OBJECT(IScrollable, Widget)
public:
    // The Id of the slider element the package names for the widget; invalid when none.
    virtual Id GetSliderLinkTag() const = 0;
    virtual void SetSliderLinkTag(Id oTag) = 0;
    virtual Focusable* GetSlider() const = 0;
    // Detaches from the previous slider and attaches to the new one (null: none).
    virtual void SetSlider(Focusable* poSlider) = 0;
    // The slider's new integer value.
    virtual void OnSliderPositionChange(int iValue) = 0;
    // Sets the range of the slider.
    virtual void UpdateSliderRange() = 0;

protected:
    // The detach-then-attach step every scrollable's SetSlider takes: nothing when the slider is
    // the one already set.
    void ReplaceSlider(Focusable*& rpoSlot, Focusable* poSlider);
};

// The widget as a scrollable, checked against its type: null for a widget of another type.
inline IScrollable* CastToScrollable(Widget* poWidget) { return cast<IScrollable>(poWidget); }

}  // namespace sorvo
