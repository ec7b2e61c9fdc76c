// Pages built in code for the focus tests: a bare engine whose page stack says which controllers
// are active, focusable elements with a test widget (a hit box, scripted answers), and one trace
// of what reaches them: "A.event 9" for every action event raised on a named caller (bound or
// not), "A.KeyDown 4" for a widget hook, "h1.MouseEnter A" for a handler, one line each.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menu_engine/core/engine.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/widgetbase.h"
#include "tests/support/menu_heap.h"

namespace menutest {

// One trace is shared by the widgets, handlers and world of a test, so its lines keep the order of
// the calls across them all. Names are kept by id value, because a call brings only the object and
// not the text its id was hashed from.
class Trace {
public:
    void Add(std::string line) { m_lines.push_back(std::move(line)); }
    // The lines since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        // The swap leaves the member empty, so a second call straight after returns nothing. A
        // test can take and drop the lines of its set-up, then check only what one input caused.
        lines.swap(m_lines);
        return lines;
    }
    // Naming an id again replaces its earlier name.
    void Name(sorvo::Id id, const std::string& name) { m_names[id.GetValue()] = name; }
    // Gives "-" for a null object and "?" for one whose id was never named, so a line is still
    // written for either.
    std::string NameOf(const sorvo::NamedObject* object) const {
        if (!object) return "-";
        const auto it = m_names.find(object->GetId().GetValue());
        return it == m_names.end() ? "?" : it->second;
    }

private:
    std::vector<std::string> m_lines;
    std::map<unsigned int, std::string> m_names;
};

inline std::string Position(const sorvo::MouseInput& input) {
    return std::to_string(input.GetPosition().x) + "," + std::to_string(input.GetPosition().y);
}

// A widget with a fixed hit box that writes its hooks to the trace. An answer function decides
// what a hook returns and fills the reply record; without one every hook answers false.
class TestWidget : public sorvo::Widget {
public:
    // The hook text comes with its arguments but without the widget's name: "KeyDown 4" or
    // "MouseMove 10,20", not the bare "KeyDown". An answer function has to compare against that
    // whole text or its start.
    typedef std::function<bool(const std::string& hook, sorvo::MessageData& reply)> Answer;

    TestWidget(Trace& trace, std::string name, const sorvo::Rect2D<short>& box)
        : m_trace(trace), m_name(std::move(name)), m_box(box) {}

    bool HitTest(const sorvo::Vector2D<short>& p) const override {
        // All four edges count as inside: a box from 0 to 10 is hit at both 0 and 10, so two boxes
        // sharing an edge are both hit on it.
        return m_box.left <= p.x && p.x <= m_box.right && m_box.top <= p.y && p.y <= m_box.bottom;
    }
    void Draw() override {}
    bool IsSelectable(sorvo::InputType, const sorvo::Focusable*) const override { return selectable; }
    void OnChangeState(sorvo::Focusable*) override { ++stateChanges; }
    bool OnKeyDown(sorvo::Focusable*, const sorvo::KeyInput& key, sorvo::MessageData& reply) override {
        return Hook("KeyDown " + std::to_string(key.GetKeyCode()), reply);
    }
    bool OnKeyUp(sorvo::Focusable*, const sorvo::KeyInput& key, sorvo::MessageData& reply) override {
        // The suffix is built before Hook runs, so it shows the reply as the caller passed it in,
        // not what the answer function makes of it.
        return Hook("KeyUp " + std::to_string(key.GetKeyCode()) + (reply.IsCanceling() ? " cancelled" : ""), reply);
    }
    bool OnMouseDown(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseDown " + Position(m), reply);
    }
    bool OnMouseUp(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseUp " + Position(m) + (reply.IsCanceling() ? " cancelled" : ""), reply);
    }
    bool OnMouseDoubleClick(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseDoubleClick " + Position(m), reply);
    }
    bool OnMouseMove(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseMove " + Position(m), reply);
    }
    bool OnMouseEnter(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseEnter " + Position(m), reply);
    }
    bool OnMouseLeave(sorvo::Focusable*, const sorvo::MouseInput& m, sorvo::MessageData& reply) override {
        return Hook("MouseLeave " + Position(m), reply);
    }

    bool selectable = true;
    int stateChanges = 0;
    Answer answer;

private:
    bool Hook(const std::string& what, sorvo::MessageData& reply) {
        // The line goes in before the answer runs, so whatever the answer function sets off is
        // traced after the hook that caused it.
        m_trace.Add(m_name + "." + what);
        return answer && answer(what, reply);
    }

    // Held by reference, so the trace has to outlive the widget.
    Trace& m_trace;
    std::string m_name;
    sorvo::Rect2D<short> m_box;
};

// Writes the hooks it gets; answers true when named in `take`.
class TestEventHandler : public sorvo::EventHandler {
public:
    TestEventHandler(Trace& trace, std::string name, bool enabled = true)
        : EventHandler(enabled), m_trace(trace), m_name(std::move(name)) {}
    bool OnSetFocus(sorvo::Focusable& e) override { return Log("SetFocus", e); }
    bool OnKillFocus(sorvo::Focusable& e) override { return Log("KillFocus", e); }
    bool OnActivate(sorvo::Focusable& e) override { return Log("Activate", e); }
    bool OnMouseEnter(sorvo::Focusable& e, const sorvo::MouseInput&) override { return Log("MouseEnter", e); }
    bool OnKeyDown(sorvo::Focusable& e, const sorvo::KeyInput&) override { return Log("KeyDown", e); }
    // Compared whole with the bare hook name: "KeyDown" makes OnKeyDown answer true and the other
    // hooks false. Unlike a widget's answer, it sees no key code or position.
    std::string take;

private:
    bool Log(const std::string& hook, sorvo::Focusable& e) {
        m_trace.Add(m_name + "." + hook + " " + m_trace.NameOf(&e));
        return take == hook;
    }
    Trace& m_trace;
    std::string m_name;
};

// Writes page hooks as handler, hook and page, such as "h1.Enter A", and answers false to each.
// The second page of an overlap and the input's details are left out of the line.
class TestPageHandler : public sorvo::PageHandler {
public:
    TestPageHandler(Trace& trace, std::string name) : PageHandler(true), m_trace(trace), m_name(std::move(name)) {}
    bool OnEnter(sorvo::Page& p) override { return Log("Enter", p); }
    bool OnExit(sorvo::Page& p) override { return Log("Exit", p); }
    bool OnOverlapped(sorvo::Page& p, sorvo::Page&) override { return Log("Overlapped", p); }
    bool OnUnOverlapped(sorvo::Page& p, sorvo::Page&) override { return Log("UnOverlapped", p); }
    bool OnTick(sorvo::Page& p, unsigned int) override { return Log("Tick", p); }
    bool OnKeyDown(sorvo::Page& p, const sorvo::KeyInput&) override { return Log("KeyDown", p); }
    bool OnMouseDown(sorvo::Page& p, const sorvo::MouseInput&) override { return Log("MouseDown", p); }
    bool OnMouseUp(sorvo::Page& p, const sorvo::MouseInput&) override { return Log("MouseUp", p); }
    bool OnMouseLeave(sorvo::Page& p, const sorvo::MouseInput&) override { return Log("MouseLeave", p); }

private:
    bool Log(const std::string& hook, sorvo::Page& p) {
        m_trace.Add(m_name + "." + hook + " " + m_trace.NameOf(&p));
        return false;
    }
    Trace& m_trace;
    std::string m_name;
};

// A bare engine (its page stack only: controller 0 active), the trace of every action event,
// and pages and elements made by name. Pages live as long as the world.
class FocusWorld {
public:
    // The heap member has already installed its hooks when this body runs, so the engine is made
    // under them. The trace pointer is set before the observer that reads it.
    FocusWorld() {
        sorvo::Engine::SetSingleton(new sorvo::Engine);
        s_trace = &trace;
        sorvo::ActionCaller::SetEventObserver(&Observe);
    }
    ~FocusWorld() {
        // The observer goes first, so events raised while the pages are torn down are not traced.
        // The pages are cleared by hand because as members they would otherwise outlive the engine
        // deleted here.
        sorvo::ActionCaller::SetEventObserver(nullptr);
        s_trace = nullptr;
        pages.clear();
        sorvo::Engine::DeleteSingleton();
    }
    // The static trace pointer refers to a member of this very object, which a copy would not take
    // over.
    FocusWorld(const FocusWorld&) = delete;
    FocusWorld& operator=(const FocusWorld&) = delete;

    // Looked up through the singleton at each call, so it follows an engine put in place of the
    // first one, as HostWorld does.
    sorvo::PageStack& Stack() { return sorvo::Engine::S()->GetPageStack(); }
    void Activate(unsigned int controller, bool active = true) { Stack().SetActiveController(sorvo::InputType(controller), active); }

    sorvo::Page& AddPage(const std::string& name) {
        // The vector holds pointers, so page references handed out earlier stay valid when it
        // grows.
        pages.push_back(std::make_unique<sorvo::Page>());
        sorvo::Page& page = *pages.back();
        Name(page, name);
        return page;
    }
    // A focusable of the page with a test widget over the box.
    sorvo::Focusable& AddElement(sorvo::Area& area, const std::string& name, const sorvo::Rect2D<short>& box,
                                 unsigned int controller = sorvo::InputType::ANY) {
        sorvo::Focusable* element = new sorvo::Focusable;
        TestWidget* widget = new TestWidget(trace, name, box);
        element->SetWidget(widget);
        element->SetInputController(sorvo::InputType(controller));
        Name(*element, name);
        area.AppendElement(element);
        // The map only borrows the widget for lookup by name. Adding a second element under the
        // same name makes Widget return the later one, and both elements share an id.
        widgets[name] = widget;
        return *element;
    }
    // A name that AddElement never got throws std::out_of_range.
    TestWidget& Widget(const std::string& name) { return *widgets.at(name); }

    // Declared first so that it is built before the other members and destroyed after them; its
    // hooks are in place for their whole life.
    MenuTestHeap heap;
    Trace trace;
    std::vector<std::unique_ptr<sorvo::Page>> pages;
    std::map<std::string, TestWidget*> widgets;

private:
    void Name(sorvo::NamedObject& object, const std::string& name) {
        // The id and the trace's entry are set together, which is what lets event 9 on element "A"
        // come out as "A.event 9".
        object.SetId(sorvo::Id::Hash(name.c_str()));
        trace.Name(object.GetId(), name);
    }
    // A caller without a name is traced too, as "?.event 9".
    static void Observe(const sorvo::ActionCaller& caller, unsigned int event) {
        if (s_trace) s_trace->Add(s_trace->NameOf(&caller) + ".event " + std::to_string(event));
    }
    // The observer is a plain function without a context argument, so it reaches the trace through
    // this static. That allows one world at a time.
    static inline Trace* s_trace = nullptr;
};

// Only builds the input record; the test passes it on itself. With x 10 and y 20 a widget's line
// ends in "10,20".
inline sorvo::MouseInput Pointer(unsigned int controller, short x, short y, unsigned int flags = 0) {
    return sorvo::MouseInput(sorvo::InputType(controller), flags, sorvo::Vector2D<short>(x, y));
}

// Key(0, 4) is code 4 from controller 0 with a repeat of 1, which a widget traces as "KeyDown 4";
// the repeat does not show in the line.
inline sorvo::KeyInput Key(unsigned int controller, unsigned int code, unsigned int repeat = 1) {
    return sorvo::KeyInput(sorvo::InputType(controller), code, 0, repeat);
}

}  // namespace menutest
