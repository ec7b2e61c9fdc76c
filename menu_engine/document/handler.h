// Handlers: the hooks through which the game observes or takes over the events of menu objects.
// An area handler is told before and after an area draws, a draw handler before and after an
// element draws, a page handler gets every page event (enter, exit, overlap, tick, keys,
// pointer), an event handler every event of a focusable element. The engine's own behaviour never
// depends on them.
//
// Every On operation answers whether the handler handled the event; the defaults do nothing and
// answer false. The holders (areas, pages, elements, focusables) keep their handlers as counted
// pointers in the order they were added and raise a hook like this:
//   for each handler from the last added to the first:
//       skip it unless it casts to the kind concerned;
//       if its wrapper (PreDraw, Enter, SetFocus, ...) answers true, stop.
// A wrapper answers false at once for a disabled handler, else what the On operation answers.
// Handlers are shared through RefPtr and deleted with their last reference.
#pragma once
#include "menu_engine/core/anonymoustype.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/document/engineobject.h"
#include "menu_engine/document/inputtype.h"

namespace sorvo {

class Area;
class Element;
class Focusable;
class KeyInput;
class MouseInput;
class Page;
class PageInstance;

class Handler : public EngineObject, public RefCounted {
    SORVO_OBJECT(Handler, EngineObject)
    SORVO_HEAP_ALLOCATED
public:
    explicit Handler(bool bEnabled) : m_bEnabled(bEnabled) {}
    // Fixed at construction.
    bool IsEnabled() const { return m_bEnabled; }

private:
    bool m_bEnabled;
};

class AreaHandler : public Handler {
    SORVO_OBJECT(AreaHandler, Handler)
public:
    explicit AreaHandler(bool bEnabled) : Handler(bEnabled) {}
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    virtual bool OnPreDraw(Area&) { return false; }
    virtual bool OnPostDraw(Area&) { return false; }

    bool PreDraw(Area& roArea) { return IsEnabled() && OnPreDraw(roArea); }
    bool PostDraw(Area& roArea) { return IsEnabled() && OnPostDraw(roArea); }
};

class PageHandler : public AreaHandler {
    SORVO_OBJECT(PageHandler, AreaHandler)
public:
    explicit PageHandler(bool bEnabled) : AreaHandler(bEnabled) {}
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    virtual bool OnEnter(Page&) { return false; }
    virtual bool OnExit(Page&) { return false; }
    virtual bool OnOverlapped(Page&, Page& /*roOther*/) { return false; }
    virtual bool OnUnOverlapped(Page&, Page& /*roOther*/) { return false; }
    virtual bool OnTick(Page&, unsigned int /*uiMs*/) { return false; }
    virtual bool OnKeyDown(Page&, const KeyInput&) { return false; }
    virtual bool OnKeyUp(Page&, const KeyInput&) { return false; }
    virtual bool OnMouseDown(Page&, const MouseInput&) { return false; }
    virtual bool OnMouseUp(Page&, const MouseInput&) { return false; }
    virtual bool OnMouseDoubleClick(Page&, const MouseInput&) { return false; }
    virtual bool OnMouseMove(Page&, const MouseInput&) { return false; }
    virtual bool OnMouseEnter(Page&, const MouseInput&) { return false; }
    virtual bool OnMouseLeave(Page&, const MouseInput&) { return false; }

    bool Enter(Page& roPage) { return IsEnabled() && OnEnter(roPage); }
    bool Exit(Page& roPage) { return IsEnabled() && OnExit(roPage); }
    bool Overlapped(Page& roPage, Page& roOther) { return IsEnabled() && OnOverlapped(roPage, roOther); }
    bool UnOverlapped(Page& roPage, Page& roOther) { return IsEnabled() && OnUnOverlapped(roPage, roOther); }
    bool Tick(Page& roPage, unsigned int uiMs) { return IsEnabled() && OnTick(roPage, uiMs); }
    bool KeyDown(Page& roPage, const KeyInput& roKey) { return IsEnabled() && OnKeyDown(roPage, roKey); }
    bool KeyUp(Page& roPage, const KeyInput& roKey) { return IsEnabled() && OnKeyUp(roPage, roKey); }
    bool MouseDown(Page& roPage, const MouseInput& roMouse) { return IsEnabled() && OnMouseDown(roPage, roMouse); }
    bool MouseUp(Page& roPage, const MouseInput& roMouse) { return IsEnabled() && OnMouseUp(roPage, roMouse); }
    bool MouseDoubleClick(Page& roPage, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseDoubleClick(roPage, roMouse);
    }
    bool MouseMove(Page& roPage, const MouseInput& roMouse) { return IsEnabled() && OnMouseMove(roPage, roMouse); }
    bool MouseEnter(Page& roPage, const MouseInput& roMouse) { return IsEnabled() && OnMouseEnter(roPage, roMouse); }
    bool MouseLeave(Page& roPage, const MouseInput& roMouse) { return IsEnabled() && OnMouseLeave(roPage, roMouse); }
};

class DrawHandler : public Handler {
    SORVO_OBJECT(DrawHandler, Handler)
public:
    explicit DrawHandler(bool bEnabled) : Handler(bEnabled) {}
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    virtual bool OnPreDraw(const Element&) { return false; }
    virtual bool OnPostDraw(const Element&) { return false; }

    bool PreDraw(const Element& roElement) { return IsEnabled() && OnPreDraw(roElement); }
    bool PostDraw(const Element& roElement) { return IsEnabled() && OnPostDraw(roElement); }
};

class EventHandler : public Handler {
    SORVO_OBJECT(EventHandler, Handler)
public:
    explicit EventHandler(bool bEnabled) : Handler(bEnabled) {}
    void Accept(Visitor& roVisitor) override;
    void Accept(ConstVisitor& roVisitor) const override;

    virtual bool OnSetFocus(Focusable&) { return false; }
    virtual bool OnKillFocus(Focusable&) { return false; }
    virtual bool OnActivate(Focusable&) { return false; }
    virtual bool OnEscape(Focusable&) { return false; }
    // Entering the target page instance from another (or none) by the top page's selected element
    // (null when it has none); the handler may choose the element to focus.
    virtual bool OnEnterPageInstance(InputType /*controller*/, PageInstance* /*poFrom*/, Focusable* /*poElement*/,
                                     PageInstance& /*roTarget*/, Focusable*& /*rpoNewFocus*/) {
        return false;
    }
    virtual bool OnKeyDown(Focusable&, const KeyInput&) { return false; }
    virtual bool OnKeyUp(Focusable&, const KeyInput&) { return false; }
    virtual bool OnMouseDown(Focusable&, const MouseInput&) { return false; }
    virtual bool OnMouseUp(Focusable&, const MouseInput&) { return false; }
    virtual bool OnMouseDoubleClick(Focusable&, const MouseInput&) { return false; }
    virtual bool OnMouseMove(Focusable&, const MouseInput&) { return false; }
    virtual bool OnMouseEnter(Focusable&, const MouseInput&) { return false; }
    virtual bool OnMouseLeave(Focusable&, const MouseInput&) { return false; }

    bool SetFocus(Focusable& roElement) { return IsEnabled() && OnSetFocus(roElement); }
    bool KillFocus(Focusable& roElement) { return IsEnabled() && OnKillFocus(roElement); }
    bool Activate(Focusable& roElement) { return IsEnabled() && OnActivate(roElement); }
    bool Escape(Focusable& roElement) { return IsEnabled() && OnEscape(roElement); }
    bool EnterPageInstance(InputType controller, PageInstance* poFrom, Focusable* poElement, PageInstance& roTarget,
                           Focusable*& rpoNewFocus) {
        return IsEnabled() && OnEnterPageInstance(controller, poFrom, poElement, roTarget, rpoNewFocus);
    }
    bool KeyDown(Focusable& roElement, const KeyInput& roKey) { return IsEnabled() && OnKeyDown(roElement, roKey); }
    bool KeyUp(Focusable& roElement, const KeyInput& roKey) { return IsEnabled() && OnKeyUp(roElement, roKey); }
    bool MouseDown(Focusable& roElement, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseDown(roElement, roMouse);
    }
    bool MouseUp(Focusable& roElement, const MouseInput& roMouse) { return IsEnabled() && OnMouseUp(roElement, roMouse); }
    bool MouseDoubleClick(Focusable& roElement, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseDoubleClick(roElement, roMouse);
    }
    bool MouseMove(Focusable& roElement, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseMove(roElement, roMouse);
    }
    bool MouseEnter(Focusable& roElement, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseEnter(roElement, roMouse);
    }
    bool MouseLeave(Focusable& roElement, const MouseInput& roMouse) {
        return IsEnabled() && OnMouseLeave(roElement, roMouse);
    }
};

// The text scroller's handlers: type records only; nothing makes one.
class TextScrollerDrawHandler : public DrawHandler {
    SORVO_OBJECT(TextScrollerDrawHandler, DrawHandler)
public:
    using DrawHandler::DrawHandler;
};

class TextScrollerEventHandler : public EventHandler {
    SORVO_OBJECT(TextScrollerEventHandler, EventHandler)
public:
    using EventHandler::EventHandler;
};

class TextScrollerPageHandler : public PageHandler {
    SORVO_OBJECT(TextScrollerPageHandler, PageHandler)
public:
    using PageHandler::PageHandler;
};

}  // namespace sorvo
