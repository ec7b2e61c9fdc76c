// Pages and a renderer for the page stack's tests that write every call they get to one journal,
// one line per call: "B.Overlapped(C)", "A.Tick(32)", "A.MouseMove(c0 10,20 f1 n1)",
// "Render.BeginPageRendering 320x240+100,50" (the display stack's size and offset when the page
// begins). A page can be made to handle presses or moves, to hold a focusable element, and to run
// an action (a push or pop of its own) on its first tick. PageWorld holds pages A to F, a stack
// and the engine heap, and runs scenarios of pushes and pops.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/input.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/render.h"
#include "menu_engine/document/page.h"
#include "tests/support/menu_heap.h"

namespace menutest {

class Journal {
public:
    void Add(std::string line) { m_lines.push_back(std::move(line)); }
    // The lines since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::vector<std::string> m_lines;
};

inline std::string Describe(const sorvo::Vector2D<short>& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

inline std::string Describe(const sorvo::MouseInput& input) {
    return "c" + std::to_string(static_cast<unsigned int>(input.GetController())) + " " +
           Describe(input.GetPosition()) + " f" + std::to_string(input.GetButtonFlags());
}

class JournalPage : public sorvo::Page {
public:
    JournalPage(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}

    const std::string& Name() const { return m_name; }
    // The page holds one focusable element more (and frees it).
    void AddFocusable() { AppendElement(new sorvo::Focusable); }

    bool handlesPresses = false;
    bool handlesMoves = false;
    // Run once, on the page's first sub-step.
    std::function<void()> onFirstTick;

    void Enter() override { Log("Enter"); }
    void Exit() override { Log("Exit"); }
    void Overlapped(sorvo::Page& other) override {
        Page::Overlapped(other);
        Log("Overlapped(" + NameOf(other) + ")");
    }
    void UnOverlapped(sorvo::Page& other) override {
        Page::UnOverlapped(other);
        Log("UnOverlapped(" + NameOf(other) + ")");
    }
    bool SetTime(unsigned int time, bool actions, bool forced) override {
        Log("SetTime(" + std::to_string(time) + "," + std::to_string(actions) + "," + std::to_string(forced) + ")");
        return Page::SetTime(time, actions, forced);
    }
    void SetPlaying(bool playing, bool force) override {
        Log("SetPlaying(" + std::to_string(playing) + "," + std::to_string(force) + ")");
        Page::SetPlaying(playing, force);
    }
    bool Tick(unsigned int ms, bool notify) override {
        Log("Tick(" + std::to_string(ms) + (notify ? ",notify)" : ")"));
        if (onFirstTick) {
            std::function<void()> action;
            action.swap(onFirstTick);
            action();
        }
        return Page::Tick(ms, notify);
    }
    void NotifyTick(unsigned int ms) override { Log("NotifyTick(" + std::to_string(ms) + ")"); }
    bool TickMouseCursor(unsigned int ms) override {
        Log("TickMouseCursor(" + std::to_string(ms) + ")");
        return false;
    }
    void Draw() override { Log("Draw"); }
    void DrawMouseCursor(const sorvo::Vector2D<short>& position) override {
        Log("DrawMouseCursor(" + Describe(position) + ")");
    }
    bool MouseDown(const sorvo::MouseInput& input, sorvo::MessageData&) override {
        Log("MouseDown(" + Describe(input) + ")");
        return handlesPresses;
    }
    bool MouseUp(const sorvo::MouseInput& input, sorvo::MessageData&) override {
        Log("MouseUp(" + Describe(input) + ")");
        return handlesPresses;
    }
    bool MouseMove(const sorvo::MouseInput& input, sorvo::MessageData&, bool notify) override {
        Log("MouseMove(" + Describe(input) + " n" + std::to_string(notify) + ")");
        return handlesMoves;
    }
    bool MouseEnter(const sorvo::MouseInput& input, sorvo::MessageData&) override {
        Log("MouseEnter(" + Describe(input) + ")");
        return false;
    }
    bool MouseLeave(const sorvo::MouseInput& input, sorvo::MessageData&) override {
        Log("MouseLeave(" + Describe(input) + ")");
        return false;
    }

private:
    static std::string NameOf(const sorvo::Page& page) {
        const JournalPage* other = dynamic_cast<const JournalPage*>(&page);
        return other ? other->m_name : "?";
    }
    void Log(const std::string& call) { m_journal.Add(m_name + "." + call); }

    std::string m_name;
    Journal& m_journal;
};

// The renderer's page brackets with the display stack's display at the start of each page.
class JournalRender : public sorvo::Render {
public:
    explicit JournalRender(Journal& journal) : m_journal(journal) {}

    void BeginRendering(bool clear) override { m_journal.Add("Render.BeginRendering(" + std::to_string(clear) + ")"); }
    void EndRendering() override { m_journal.Add("Render.EndRendering"); }
    void BeginPageRendering() override {
        const sorvo::DisplayStack* display = sorvo::DisplayStack::S();
        m_journal.Add("Render.BeginPageRendering " + std::to_string(display->GetDisplayWidth()) + "x" +
                      std::to_string(display->GetDisplayHeight()) + "+" + std::to_string(display->GetDisplayOffsetX()) +
                      "," + std::to_string(display->GetDisplayOffsetY()));
    }
    void EndPageRendering() override { m_journal.Add("Render.EndPageRendering"); }

private:
    Journal& m_journal;
};

// One push or pop of a scenario.
struct Op {
    bool push;
    const char* page;  // pushes only
    bool flag;         // push: top-level; pop: group
    int priority;
    bool silent;
};
inline Op Push(const char* page, bool topLevel = false, int priority = 0) {
    return {true, page, topLevel, priority, false};
}
inline Op Pop(bool group = false, int priority = 127, bool silent = false) {
    return {false, nullptr, group, priority, silent};
}

class PageWorld {
public:
    PageWorld(bool restartTime, bool notify) : stack(restartTime, notify) {
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            pages[name] = std::make_unique<JournalPage>(name, journal);
    }
    JournalPage& operator[](const std::string& name) { return *pages.at(name); }
    void Run(const Op& op) {
        if (op.push)
            stack.Push(pages.at(op.page).get(), op.flag, static_cast<signed char>(op.priority));
        else
            stack.Pop(op.flag, static_cast<signed char>(op.priority), op.silent);
    }
    void Run(const std::vector<Op>& ops) {
        for (const Op& op : ops) Run(op);
    }
    // The entries bottom first: name, '*' when top-level, priority ("A*0 B5").
    std::string Entries() const {
        std::string out;
        for (int i = 0; i < stack.GetNbPages(); ++i) {
            const sorvo::PageStack::ManagedPage& entry = stack.GetManagedPage(i);
            out += (out.empty() ? "" : " ") + static_cast<JournalPage*>(entry.poPage)->Name() +
                   (entry.bTopLevel ? "*" : "") + std::to_string(entry.cPriority);
        }
        return out;
    }

    MenuTestHeap heap;
    Journal journal;
    std::map<std::string, std::unique_ptr<JournalPage>> pages;
    sorvo::PageStack stack;
};

}  // namespace menutest
