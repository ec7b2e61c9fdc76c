// Handlers: a holder asks its handlers from the last added to the first, skips disabled ones and
// those of another kind, and stops at the first that handles the event; the base classes handle
// nothing; every handler class carries its registered record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/input.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/document/handler.h"
#include "menu_engine/document/page.h"
#include "menu_engine/states/state.h"
#include "menu_engine/widgets/widget.h"
#include "tests/support/menu_heap.h"

namespace {

using namespace sorvo;

// The names of the handlers asked, in the order of asking. It is shared by every recording
// handler, so it has to be emptied before each walk whose order is checked.
std::vector<std::string> g_asked;

// A page handler that records being asked and answers as it was told.
class RecordingPageHandler : public PageHandler {
public:
    // The name is kept as a bare pointer, so it must outlive the handler; the tests pass string
    // literals. The enabled flag goes to the base class, which is why the hooks below never look
    // at it.
    RecordingPageHandler(const char* name, bool enabled, bool answer)
        : PageHandler(enabled), m_name(name), m_answer(answer) {}
    // The holder calls Enter, not this hook. A disabled handler must be stopped before the hook,
    // since Ask would record it.
    bool OnEnter(Page&) override { return Ask(); }
    bool OnTick(Page&, unsigned int) override { return Ask(); }

private:
    // Records before answering, so a handler that declines the event shows up in the list as well.
    bool Ask() {
        g_asked.push_back(m_name);
        return m_answer;
    }
    const char* m_name;
    bool m_answer;
};

// A draw handler on the same holder: of another kind for page events.
class RecordingDrawHandler : public DrawHandler {
public:
    RecordingDrawHandler() : DrawHandler(true) {}
    // Answers true and leaves a name no row expects, so a draw handler reached by a page event
    // would spoil both the result and the list.
    bool OnPreDraw(const Element&) override {
        g_asked.push_back("draw");
        return true;
    }
};

// A holder as pages keep their handlers: counted pointers in the order they were added.
class HandlerHolder {
public:
    // The counted pointer takes the new handler over. The tests keep no reference of their own, so
    // the handler lives as long as its holder.
    void Add(Handler* handler) { m_handlers.push_back(RefPtr<Handler>(handler)); }
    // Walks from the back. The cast gives null for a handler of another kind, and a disabled page
    // handler answers false from Enter; both cases just move on to the one added before. An empty
    // holder returns false.
    bool RaiseEnter(Page& page) const {
        for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it) {
            PageHandler* handler = cast<PageHandler>(it->GetPtr());
            if (handler && handler->Enter(page)) return true;
        }
        return false;
    }

private:
    std::vector<RefPtr<Handler>> m_handlers;
};

class MenuHandlers : public ::testing::Test {
protected:
    // The baseline is taken after Initialize because the registry keeps blocks for as long as it
    // is up. Taken earlier, it would make every later comparison fail by those blocks.
    MenuHandlers() {
        objecttypemanager::Initialize();
        g_asked.clear();
        baseline = heap.LiveBlocks();
    }
    // The body runs before the members are destroyed, so the registry gives back its blocks while
    // the test heap is still there.
    ~MenuHandlers() override { objecttypemanager::UnInitialize(); }
    MenuTestHeap heap;
    size_t baseline = 0;  // the registry's name map
};

TEST_F(MenuHandlers, TheLastAddedIsAskedFirstAndTheFirstTrueStopsTheWalk) {
    // Inside this test the name hides the engine's Handler; these are just the constructor
    // arguments of a RecordingPageHandler.
    struct Handler {
        const char* name;
        bool enabled;
        bool answer;
    };
    struct Row {
        std::vector<Handler> added;  // in the order added
        bool handled;
        std::vector<std::string> asked;
    };
    // The asked lists run opposite to the added ones. In the second row "second" is asked first
    // and declines, then "first" answers true. In the first row "second" answers true and "first"
    // is never reached.
    const Row rows[] = {
        {{{"first", true, false}, {"second", true, true}}, true, {"second"}},
        {{{"first", true, true}, {"second", true, false}}, true, {"second", "first"}},
        {{{"first", true, false}, {"second", true, false}}, false, {"second", "first"}},
        // Disabled handlers are never called, wherever they stand.
        {{{"first", true, false}, {"second", false, true}}, false, {"first"}},
        {{{"first", false, true}, {"second", true, false}}, false, {"second"}},
        {{{"first", false, true}, {"middle", true, false}, {"last", false, true}}, false, {"middle"}},
        {{}, false, {}},
    };
    for (const Row& row : rows) {
        {
            // The holder lives in an inner block so that its handlers are released before the live
            // blocks are counted after it.
            HandlerHolder holder;
            // One draw handler is added before the page handlers and one after, so the walk meets
            // one at each end and has to pass over both. The row with no page handlers still has
            // these two.
            holder.Add(new RecordingDrawHandler);
            for (const Handler& h : row.added) holder.Add(new RecordingPageHandler(h.name, h.enabled, h.answer));
            holder.Add(new RecordingDrawHandler);
            // Emptied for each row, or the names from the row before would lead the list.
            g_asked.clear();
            Page page;
            EXPECT_EQ(holder.RaiseEnter(page), row.handled);
            EXPECT_EQ(g_asked, row.asked);
        }
        EXPECT_EQ(heap.LiveBlocks(), baseline) << "the handlers went with their last reference";
    }
}

// The handlers are all built enabled, so a false here comes from the default hook itself and not
// from a handler that was switched off.
TEST_F(MenuHandlers, TheBaseClassesHandleNothing) {
    Page page, other;
    Focusable focusable;
    PageInstance target;
    Element element;
    Area area;
    const KeyInput key;
    const MouseInput mouse;
    AreaHandler areaHandler(true);
    PageHandler pageHandler(true);
    DrawHandler drawHandler(true);
    EventHandler eventHandler(true);
    Focusable* newFocus = &focusable;
    // The calls happen while the array is filled, one after the other in the order written. The
    // index printed as "hook" on a failure is therefore the position of the call in this list.
    const bool answers[] = {
        areaHandler.PreDraw(area), areaHandler.PostDraw(area),
        pageHandler.PreDraw(page), pageHandler.PostDraw(page),
        pageHandler.Enter(page), pageHandler.Exit(page),
        pageHandler.Overlapped(page, other), pageHandler.UnOverlapped(page, other),
        pageHandler.Tick(page, 16), pageHandler.KeyDown(page, key), pageHandler.KeyUp(page, key),
        pageHandler.MouseDown(page, mouse), pageHandler.MouseUp(page, mouse),
        pageHandler.MouseDoubleClick(page, mouse), pageHandler.MouseMove(page, mouse),
        pageHandler.MouseEnter(page, mouse), pageHandler.MouseLeave(page, mouse),
        drawHandler.PreDraw(element), drawHandler.PostDraw(element),
        eventHandler.SetFocus(focusable), eventHandler.KillFocus(focusable),
        eventHandler.Activate(focusable), eventHandler.Escape(focusable),
        eventHandler.EnterPageInstance(InputType(0), nullptr, &focusable, target, newFocus),
        eventHandler.KeyDown(focusable, key), eventHandler.KeyUp(focusable, key),
        eventHandler.MouseDown(focusable, mouse), eventHandler.MouseUp(focusable, mouse),
        eventHandler.MouseDoubleClick(focusable, mouse), eventHandler.MouseMove(focusable, mouse),
        eventHandler.MouseEnter(focusable, mouse), eventHandler.MouseLeave(focusable, mouse),
    };
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i) EXPECT_FALSE(answers[i]) << "hook " << i;
    // EnterPageInstance is handed the focus pointer to change if it wishes; the base version must
    // leave it as it was.
    EXPECT_EQ(newFocus, &focusable);
    EXPECT_TRUE(areaHandler.IsEnabled());
    EXPECT_FALSE(EventHandler(false).IsEnabled());
}

TEST_F(MenuHandlers, EveryHandlerClassHasItsRecordUnderItsBase) {
    struct Row {
        const BaseObject::ObjectTypeInfo* type;
        const char* name;
        const char* base;
    };
    // Each base is the direct parent only: PageHandler stands under AreaHandler, not straight
    // under Handler. A new handler class needs a row of its own here.
    const Row rows[] = {
        {Handler::Type, "Handler", "EngineObject"},
        {AreaHandler::Type, "AreaHandler", "Handler"},
        {PageHandler::Type, "PageHandler", "AreaHandler"},
        {DrawHandler::Type, "DrawHandler", "Handler"},
        {EventHandler::Type, "EventHandler", "Handler"},
        {TextScrollerDrawHandler::Type, "TextScrollerDrawHandler", "DrawHandler"},
        {TextScrollerEventHandler::Type, "TextScrollerEventHandler", "EventHandler"},
        {TextScrollerPageHandler::Type, "TextScrollerPageHandler", "PageHandler"},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.type->GetName(), row.name);
        // An assertion, because the next line reads parent 0 and must not do so for a record
        // without one.
        ASSERT_EQ(row.type->GetParentCount(), 1) << row.name;
        EXPECT_STREQ(row.type->GetParent(0)->GetName(), row.base) << row.name;
        // Looks the class up by the hash of its name; 0 is the answer for an id the registry does
        // not know.
        EXPECT_NE(objecttypemanager::GetTypeIdFromId(Id::Hash(row.name)), 0) << row.name << " is registered";
    }
    PageHandler handler(true);
    EXPECT_EQ(cast<AreaHandler>(&handler), &handler);
    // The pointer is first widened to Handler so that the cast has to decide from the object's own
    // type. PageHandler and DrawHandler are on separate branches under Handler, so the answer is
    // null.
    EXPECT_EQ(cast<DrawHandler>(static_cast<Handler*>(&handler)), nullptr);
}

// The offset starts at 0 and is signed: a negative value has to come back unchanged.
TEST_F(MenuHandlers, ATextStateKeepsItsAbsoluteOffset) {
    TextState state;
    EXPECT_EQ(state.GetAbsoluteOffsetY(), 0);
    state.SetAbsoluteOffsetY(-120);
    EXPECT_EQ(state.GetAbsoluteOffsetY(), -120);
}

}  // namespace
