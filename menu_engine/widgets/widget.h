// Widgets: what an element shows (area instances, list boxes, texts, ...). A widget that scrolls
// with a slider is also an IScrollable: it names the slider element in its package and is given
// the slider once the page's links are resolved.
// Stand-in until the widgets are built: the area links a widget lists, the scrollable interface
// and the widgets that implement it, with their slider link as plain fields.
#pragma once
#include "menu_engine/core/id.h"
#include "menu_engine/document/area.h"
#include "menu_engine/document/engineobject.h"

namespace sorvo {

class Focusable;

class Widget : public EngineObject {
    SORVO_OBJECT(Widget, EngineObject)
public:
    void Accept(Visitor&) override {}
    void Accept(ConstVisitor&) const override {}
    // The widget's links to template areas; the base widget has none.
    virtual int GetAreaLinkNb() const { return 0; }
    virtual AreaLink* GetAreaLink(int i) const {
        (void)i;
        return nullptr;
    }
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
};

class TextBase : public Widget, public ScrollableSlider {
    SORVO_OBJECT(TextBase, Widget)
};

// The widget as a scrollable, checked against its type: null for a widget of another type.
IScrollable* CastToScrollable(Widget* poWidget);

}  // namespace sorvo
