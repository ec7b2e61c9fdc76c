// Widgets: what an element shows (area instances, list boxes, texts, ...). A widget that scrolls
// with a slider is also an IScrollable: it names the slider element in its package and is given
// the slider once the page's links are resolved.
// A widget publishes the properties of its current state.
// Stand-in until the widgets are built: the area links a widget lists, the current state, the
// scrollable interface and the widgets that implement it, with their slider link as plain fields,
// and the type records and pools of every widget kind.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class Focusable;
class State;

class Widget : public EngineObject {
    SORVO_OBJECT(Widget, EngineObject)
    SORVO_PROPERTIES(Widget)
    SORVO_ACCEPTS
public:
    // Owns its current state.
    ~Widget() override;
    // Stores the state as the current one (the previous one is destroyed) and makes the widget its
    // parent.
    void SetCurrentState(State* poState);
    State* GetCurrentState() const { return m_poCurrentState; }
    // The widget's links to template areas; the base widget has none.
    virtual int GetAreaLinkNb() const { return 0; }
    virtual AreaLink* GetAreaLink(int i) const {
        (void)i;
        return nullptr;
    }

private:
    State* m_poCurrentState = nullptr;
};

class IScrollable {
public:
    virtual ~IScrollable() = default;
    // The Id of the slider element the package names for the widget; invalid when none.
    virtual Id GetSliderLinkTag() const = 0;
    // Attaches the slider (null detaches it).
    virtual void SetSlider(Focusable* poSlider) = 0;
};

// Shows one template area.
class AreaInstance : public Widget {
    SORVO_OBJECT(AreaInstance, Widget)
    SORVO_POOLED(AreaInstance)
    SORVO_ACCEPTS
public:
    int GetAreaLinkNb() const override { return 1; }
    AreaLink* GetAreaLink(int i) const override { return i == 0 ? &m_oLink : nullptr; }

private:
    mutable AreaLink m_oLink;
};

// What the scrolling widgets share in this stand-in: the slider link tag and the slider.
class ScrollableSlider : public IScrollable {
public:
    Id GetSliderLinkTag() const override { return m_oSliderTag; }
    void SetSlider(Focusable* poSlider) override { m_poSlider = poSlider; }
    void SetSliderLinkTag(Id oTag) { m_oSliderTag = oTag; }
    Focusable* GetSlider() const { return m_poSlider; }

private:
    Id m_oSliderTag;
    Focusable* m_poSlider = nullptr;
};

class ListBox : public Widget, public ScrollableSlider {
    SORVO_OBJECT(ListBox, Widget)
    SORVO_POOLED(ListBox)
    SORVO_ACCEPTS
public:
    ListBox() = default;
    // The three construction flags, kept as given.
    ListBox(bool bFlag0, bool bFlag1, bool bFlag2) : m_abFlags{bFlag0, bFlag1, bFlag2} {}
    bool GetConstructionFlag(int i) const { return i >= 0 && i < 3 && m_abFlags[i]; }

private:
    bool m_abFlags[3] = {};
};

class TextBase : public Widget, public ScrollableSlider {
    SORVO_OBJECT(TextBase, Widget)
    SORVO_POOLED(TextBase)
    SORVO_ACCEPTS
};

// The other widget kinds, each with its record and its pool.
#define SORVO_WIDGET_KIND_(Class, Base) \
    class Class : public Base {         \
        SORVO_OBJECT(Class, Base)       \
        SORVO_POOLED(Class)             \
        SORVO_ACCEPTS                   \
    };
SORVO_WIDGET_KIND_(Image, Widget)
SORVO_WIDGET_KIND_(Text, TextBase)
SORVO_WIDGET_KIND_(RectShape, Widget)
SORVO_WIDGET_KIND_(Placeholder, Widget)
SORVO_WIDGET_KIND_(Window, Widget)
SORVO_WIDGET_KIND_(EditBox, TextBase)
SORVO_WIDGET_KIND_(Slider, Widget)
SORVO_WIDGET_KIND_(AutonomousAreaInstance, AreaInstance)
SORVO_WIDGET_KIND_(ButtonInstance, AutonomousAreaInstance)
// A button instance with its own type.
SORVO_WIDGET_KIND_(CheckBoxInstance, ButtonInstance)
// A check box instance with its own type.
SORVO_WIDGET_KIND_(RadioButtonInstance, CheckBoxInstance)
SORVO_WIDGET_KIND_(PageInstance, AreaInstance)
#undef SORVO_WIDGET_KIND_

// The widget as a scrollable, checked against its type: null for a widget of another type.
IScrollable* CastToScrollable(Widget* poWidget);

}  // namespace sorvo
