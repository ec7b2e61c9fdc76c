// Page-focusables: an outer page "TOP", "PI", "BOTTOM" (neighbours down and up) whose "PI" shows
// an inner page "IN_A", "IN_B", "IN_C" (neighbours down and up). Their looks combine the inner
// elements, the selection enters by a direction in the order of choice, comes back to a kept
// inner selection, leaves with the outer page's covering and returns with its uncovering, and
// input reaches the inner elements through the instance's transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/pageinstance.h"
#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using sorvo::Direction;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::Page;
using sorvo::PageFocusable;
using sorvo::PageInstance;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

// Neighbours and default focuses are stored for any controller while the selection moves for
// controller 0, so each move also tests that the lookup falls back to the entries for any.
const InputType kAny(InputType::ANY);
const InputType kZero(0);

// An entry action that chooses one element.
class Choose : public sorvo::Action {
public:
    // Holds a plain pointer and does not own the element. It may belong to any page; one test
    // passes an element of the wrong page on purpose.
    explicit Choose(Focusable* element) : m_element(element) {}
    bool OnEnterPageInstance(const PageInstance*, const Focusable*, const PageInstance*,
                             Focusable*& result) override {
        // Claims the choice without looking at where the selection comes from. Whether the element
        // belongs to the inner page is left to the caller.
        result = m_element;
        return true;
    }

private:
    Focusable* m_element;
};

// A handler that writes what it is asked and may choose.
class EntryHandler : public sorvo::EventHandler {
public:
    // The choice and the answer are separate, so a handler can decline, with a null choice and
    // false, and still leave its line in the trace.
    EntryHandler(menutest::Trace& trace, std::string name, Focusable* choice, bool answer)
        : EventHandler(true), m_trace(trace), m_name(std::move(name)), m_choice(choice), m_answer(answer) {}
    bool OnEnterPageInstance(InputType, PageInstance*, Focusable* from, PageInstance&, Focusable*& chosen) override {
        // Written before the choice is made, so the trace shows who was asked even when the choice
        // is not taken.
        m_trace.Add(m_name + ".Enter from " + m_trace.NameOf(from));
        // A null choice leaves the caller's value as it was.
        if (m_choice) chosen = m_choice;
        return m_answer;
    }

private:
    // A reference into the Nest, so the handler must not be used after its Nest is gone.
    menutest::Trace& m_trace;
    std::string m_name;
    Focusable* m_choice;
    bool m_answer;
};

// Builds both pages ready to be moved in: TOP is selected for controller 0, the inner page has no
// selection, and the trace is empty.
struct Nest : FocusWorld {
    Nest() : outer(AddPage("OUTER")), inner(AddPage("INNER")) {
        top = &AddElement(outer, "TOP", Rect2D<short>(0, 100, 0, 30));
        // Made by hand because its widget must be a real PageInstance. That is why it also needs
        // its Id and its trace name set here.
        holder = new PageFocusable;
        instance = new PageInstance;
        holder->SetWidget(instance);
        holder->SetId(sorvo::Id::Hash("PI"));
        trace.Name(holder->GetId(), "PI");
        // The link gets the page directly and no package is involved. Together with the parent
        // element set below, the two pages are tied both ways: inward through the instance and
        // outward through the parent.
        instance->GetLink().SetArea(nullptr, &inner);
        outer.AppendElement(holder);
        inner.SetParentElement(holder);
        bottom = &AddElement(outer, "BOTTOM", Rect2D<short>(0, 100, 200, 230));
        Chain({top, holder, bottom});
        const char* names[3] = {"IN_A", "IN_B", "IN_C"};
        // The inner elements lie 40 apart and are 30 high: IN_A covers 0 to 30, IN_B 40 to 70 and
        // IN_C 80 to 110. The pointer test relies on these places.
        for (int i = 0; i < 3; ++i)
            in[i] = &AddElement(inner, names[i], Rect2D<short>(0, 100, static_cast<short>(40 * i), static_cast<short>(40 * i + 30)));
        Chain({in[0], in[1], in[2]});
        outer.SetSelected(kZero, top);
        // Drops the events of the setup, so each test sees just its own.
        trace.Take();
    }
    // Links each element with the next in both directions. The ends are left open, so a move down
    // from the last finds no neighbour; that is what lets a move leave the inner page.
    static void Chain(const std::vector<Focusable*>& column) {
        for (size_t i = 0; i + 1 < column.size(); ++i) {
            column[i]->InsertNeighbor(kAny, Direction::DOWN, column[i + 1]);
            column[i + 1]->InsertNeighbor(kAny, Direction::UP, column[i]);
        }
    }
    // Gives "TOP", or "PI > IN_B" when the selection is on the instance. The inner page's record
    // is left out while the outer selection is elsewhere, even if it still holds one.
    std::string Selection() const {
        std::string text = trace.NameOf(outer.GetSelected(kZero));
        if (outer.GetSelected(kZero) == holder) text += " > " + trace.NameOf(inner.GetSelected(kZero));
        return text;
    }
    Page& outer;
    Page& inner;
    Focusable* top;
    PageFocusable* holder;
    PageInstance* instance;
    Focusable* bottom;
    Focusable* in[3];
};

TEST(MenuNestingFocus, PagesMadeInCodeToShowOneAnotherInACircleHoldNothingAndStillRun) {
    Nest nest;
    sorvo::DisplayStack::CreateSingleton(new sorvo::DisplayStack);
    sorvo::TimingStrategyManager::CreateSingleton(new sorvo::TimingStrategyManager);
    // The inner page shows the outer one back: OUTER > PI > INNER > BACK > OUTER.
    PageFocusable* back = new PageFocusable;
    PageInstance* backInstance = new PageInstance;
    back->SetWidget(backInstance);
    backInstance->GetLink().SetArea(nullptr, &nest.outer);
    nest.inner.AppendElement(back);
    for (PageInstance* instance : {nest.instance, backInstance}) {
        // Both instances get a state and a strategy, so neither half of the circle differs from
        // the other when the pages are drawn and ticked below.
        instance->SetCurrentState(new sorvo::ScaleState);
        instance->GetLink().SetTimingStrategy(sorvo::SyncTimingStrategy::Type);
    }
    nest.outer.SetDynamicSize();
    nest.inner.SetDynamicSize();

    // Both links do have an area, yet neither instance reports a page. Treating the circle as
    // empty is what keeps questions such as IsEnabled from going round without end.
    EXPECT_EQ(nest.holder->GetContainedPage(), nullptr);
    EXPECT_EQ(back->GetContainedPage(), nullptr);
    EXPECT_FALSE(nest.holder->IsEnabled()) << "nothing of its own to select";
    // The neighbour below TOP is PI. As it counts as disabled, the move goes on to BOTTOM.
    EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN));
    EXPECT_EQ(nest.Selection(), "BOTTOM");
    // Drawing, time and boxes go round the circle once at most.
    nest.outer.SetPlaying(true, true);
    nest.outer.Tick(16, false);
    nest.outer.SetTime(500, true, true);
    nest.outer.Draw();
    Rect2D<short> box;
    nest.instance->GetAreaBoundingBox(&box);
    EXPECT_EQ(box, Rect2D<short>()) << "test widgets have no box; the circle is cut where it closes";
    sorvo::TimingStrategyManager::DeleteSingleton();
    sorvo::DisplayStack::DeleteSingleton();
}

TEST(MenuNestingFocus, WithoutAnEnabledInnerElementItLooksDisabledAndMovesSkipIt) {
    Nest nest;
    // The holder is not touched. Its disabled state must follow from the inner elements alone.
    for (Focusable* element : nest.in) element->InternalEnable(false);
    EXPECT_FALSE(nest.holder->IsEnabled());
    EXPECT_EQ(nest.holder->GetStateIndex(), sorvo::focusableState::DISABLED);
    EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN));
    EXPECT_EQ(nest.Selection(), "BOTTOM");
    // One enabled element is enough, and the holder's state changes without a call on the holder.
    nest.in[2]->InternalEnable(true);
    EXPECT_EQ(nest.holder->GetStateIndex(), sorvo::focusableState::ENABLED);
    // Going up comes from BOTTOM. IN_C is entered because the other two are disabled, not because
    // it is the nearest.
    EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::UP));
    EXPECT_EQ(nest.Selection(), "PI > IN_C") << "the only usable one";
}

TEST(MenuNestingFocus, EnteringByADirectionFollowsTheOrderOfChoice) {
    struct Row {
        const char* what;
        int focusDown;  // the instance's default focus for (any, down): index, -1 none
        // The inner page's default element by index, or -1 for none; disabled below is read the
        // same way.
        int defaultElement;
        int disabled;
        Direction::Type direction;
        const char* expected;
    };
    // The order is the default focus for the direction, the default element, then the first usable
    // one. In the fourth row IN_B is the focus but disabled, so the default IN_C is taken. In the
    // fifth IN_A is focus and disabled, which leads to IN_B. In the last the move is up, so the
    // focus for down is passed over and IN_A is chosen.
    const std::vector<Row> rows = {
        {"the default focus for down", 1, 2, -1, Direction::DOWN, "PI > IN_B"},
        {"no default focus: the default element", -1, 2, -1, Direction::DOWN, "PI > IN_C"},
        {"neither: the first usable", -1, -1, -1, Direction::DOWN, "PI > IN_A"},
        {"a disabled default focus: the default element", 1, 2, 1, Direction::DOWN, "PI > IN_C"},
        {"all disabled but the last: the first usable", 0, 1, 0, Direction::DOWN, "PI > IN_B"},
        {"up: the focus for down does not count", 1, -1, -1, Direction::UP, "PI > IN_A"},
    };
    for (const Row& row : rows) {
        Nest nest;
        if (row.focusDown >= 0) nest.instance->InsertDefaultFocus(kAny, Direction::DOWN, nest.in[row.focusDown]);
        if (row.defaultElement >= 0) nest.inner.SetDefaultElement(kAny, nest.in[row.defaultElement], true);
        if (row.disabled >= 0) nest.in[row.disabled]->InternalEnable(false);
        // A move up must start below the instance, while the other rows keep the TOP selected by
        // Nest.
        if (row.direction == Direction::UP) nest.outer.SetSelected(kZero, nest.bottom);
        EXPECT_TRUE(nest.outer.MoveSelection(kZero, row.direction)) << row.what;
        EXPECT_EQ(nest.Selection(), row.expected) << row.what;
        EXPECT_TRUE(nest.holder->IsSelected(kZero)) << row.what;
        EXPECT_EQ(nest.holder->GetStateIndex(), sorvo::focusableState::SELECTED) << row.what;
    }
}

TEST(MenuNestingFocus, EntryActionsAndHandlersChooseFirstAddedFirstWithinThePage) {
    struct Row {
        const char* what;
        int action;          // the entry action's choice: index, -1 none, 3 an element of the outer page
        int firstHandler;    // the first added handler's choice (answers true when it chooses)
        int secondHandler;
        const char* expected;
        Lines asked;
    };
    // In the first row h1 would choose IN_A, but the action's IN_C wins and h1 is not even asked.
    // A choice from the outer page is passed over and the next in line is asked, although the
    // action or handler answered true. When no valid choice is left, the default focus IN_B
    // remains.
    const std::vector<Row> rows = {
        {"the action", 2, 0, -1, "PI > IN_C", {"PI.event 15"}},
        {"the first added handler", -1, 2, 0, "PI > IN_C", {"PI.event 15", "h1.Enter from TOP"}},
        {"no choice: the default focus", -1, -1, -1, "PI > IN_B",
         {"PI.event 15", "h1.Enter from TOP", "h2.Enter from TOP"}},
        {"an action's element of another page: the handlers next", 3, -1, 1, "PI > IN_B",
         {"PI.event 15", "h1.Enter from TOP", "h2.Enter from TOP"}},
        {"a handler's element of another page: the next handler", -1, 3, 0, "PI > IN_A",
         {"PI.event 15", "h1.Enter from TOP", "h2.Enter from TOP"}},
        {"of another page everywhere: the default focus", 3, 3, 3, "PI > IN_B",
         {"PI.event 15", "h1.Enter from TOP", "h2.Enter from TOP"}},
    };
    for (const Row& row : rows) {
        Nest nest;
        nest.instance->InsertDefaultFocus(kAny, Direction::DOWN, nest.in[1]);
        // Index 3 stands for BOTTOM, which is on the outer page and so is never a valid choice for
        // entering the inner one.
        auto pick = [&](int index) -> Focusable* {
            return index < 0 ? nullptr : index == 3 ? nest.bottom : nest.in[index];
        };
        auto* executer = new sorvo::ActionExecuterPageInstance;
        executer->Init();
        nest.holder->SetActionExecuter(executer);
        if (row.action >= 0) {
            auto* action = new Choose(pick(row.action));
            executer->InsertAction(action, nullptr, -1);
            // 15 is the event the holder raises on entry, seen as "PI.event 15" in the expected
            // lines. An action tied to another number would not be asked.
            executer->AssociateActionToEvent(15, action);
        }
        // Pushed before h2, which makes it the first one asked. It answers true exactly when it
        // has a choice.
        nest.holder->PushEventHandler(
            sorvo::RefPtr<sorvo::EventHandler>(new EntryHandler(nest.trace, "h1", pick(row.firstHandler), row.firstHandler >= 0)));
        nest.holder->PushEventHandler(
            sorvo::RefPtr<sorvo::EventHandler>(new EntryHandler(nest.trace, "h2", pick(row.secondHandler), row.secondHandler >= 0)));
        EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN)) << row.what;
        EXPECT_EQ(nest.Selection(), row.expected) << row.what;
        Lines asked = nest.trace.Take();
        // Removes the other events numbered 1 or 10 to 19, such as "TOP.event 12", and keeps event
        // 15 and the handlers' lines. That leaves the order of asking to compare.
        asked.erase(std::remove_if(asked.begin(), asked.end(),
                                   [](const std::string& line) { return line.find(".event 1") != std::string::npos &&
                                                                        line.find(".event 15") == std::string::npos; }),
                    asked.end());
        EXPECT_EQ(asked, row.asked) << row.what;
        // BOTTOM is offered as a choice in some rows and must not become the outer page's
        // selection.
        EXPECT_NE(nest.outer.GetSelected(kZero), nest.bottom) << row.what;
    }
}

TEST(MenuNestingFocus, HandlersAreToldOfNoTopSelectionByANullElement) {
    Nest nest;
    nest.holder->PushEventHandler(sorvo::RefPtr<sorvo::EventHandler>(new EntryHandler(nest.trace, "h1", nest.in[2], true)));
    Focusable* chosen = nullptr;
    // Called directly, as a move through the page always starts from a selected element here. The
    // trace writes the null element as "-".
    EXPECT_TRUE(nest.holder->NotifyEnterPageInstance(kZero, nullptr, nullptr, chosen));
    EXPECT_EQ(chosen, nest.in[2]);
    EXPECT_EQ(nest.trace.Take(), (Lines{"PI.event 15", "h1.Enter from -"}));
}

TEST(MenuNestingFocus, ComingBackTakesTheKeptInnerSelectionWithoutAsking) {
    Nest nest;
    nest.holder->PushEventHandler(sorvo::RefPtr<sorvo::EventHandler>(new EntryHandler(nest.trace, "h1", nest.in[0], true)));
    nest.instance->InsertDefaultFocus(kAny, Direction::DOWN, nest.in[1]);
    // Three different answers are prepared: the kept IN_C, the handler's IN_A and the default
    // focus IN_B. The result therefore tells which of them was used.
    EXPECT_TRUE(nest.inner.SetSelected(kZero, nest.in[2]));
    nest.trace.Take();
    EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN));
    EXPECT_EQ(nest.Selection(), "PI > IN_C");
    // Neither event 15 nor a line from h1 appears, so the kept selection was taken before anyone
    // was asked.
    EXPECT_EQ(nest.trace.Take(), (Lines{"TOP.event 12", "PI.event 11"}));
    // Inside, then out through the bottom and back by the path the inner page keeps no more.
    EXPECT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN));
    EXPECT_EQ(nest.Selection(), "BOTTOM");
    EXPECT_EQ(nest.inner.InternalGetSelection(kZero), nullptr) << "leaving clears the inner selection";
}

TEST(MenuNestingFocus, KeysMoveInsideThenHandTheDirectionOut) {
    Nest nest;
    nest.instance->InsertDefaultFocus(kAny, Direction::DOWN, nest.in[1]);
    for (Focusable* element : {nest.top, nest.bottom, nest.in[0], nest.in[1], nest.in[2]}) {
        // Each of the five elements answers key 40 with a move down and declines the rest. The
        // instance has no answer of its own, so the key must reach an inner element once the
        // selection is inside.
        nest.Widget(nest.trace.NameOf(element)).answer = [](const std::string& hook, sorvo::MessageData& reply) {
            if (hook != "KeyDown 40") return false;
            reply.SetSelectionDirection(Direction::DOWN);
            return true;
        };
    }
    // The first key enters at the default focus IN_B and the second moves on to IN_C. IN_C has no
    // neighbour below, so the third direction is handed to the outer page, which moves from PI to
    // BOTTOM.
    const std::vector<std::string> expected = {"PI > IN_B", "PI > IN_C", "BOTTOM"};
    for (const std::string& step : expected) {
        sorvo::MessageData out;
        EXPECT_TRUE(nest.outer.KeyDown(menutest::Key(0, 40), out));
        EXPECT_EQ(nest.Selection(), step);
    }
}

TEST(MenuNestingFocus, CoveringTakesTheFocusOfTheChainAndUncoveringGivesItBack) {
    Nest nest;
    nest.instance->InsertDefaultFocus(kAny, Direction::DOWN, nest.in[1]);
    ASSERT_TRUE(nest.outer.MoveSelection(kZero, Direction::DOWN));
    Page& cover = nest.AddPage("COVER");
    nest.AddElement(cover, "C", Rect2D<short>(0, 10, 0, 10));
    nest.trace.Take();
    struct Step {
        const char* what;
        bool covered;
        Lines events;
    };
    // In both directions the outer page's own event comes first, then the inner element's and the
    // holder's last. The lists are compared whole, so the order counts.
    const std::vector<Step> steps = {
        {"covered", true, {"OUTER.event 13", "IN_B.event 12", "PI.event 12"}},
        {"uncovered", false, {"OUTER.event 14", "IN_B.event 11", "PI.event 11"}},
    };
    for (const Step& step : steps) {
        if (step.covered)
            nest.outer.Overlapped(cover);
        else
            nest.outer.UnOverlapped(cover);
        EXPECT_EQ(nest.trace.Take(), step.events) << step.what;
        // IsSelected follows the covering, while the records checked below stay in both steps.
        // Uncovering can restore the selection because those records are kept.
        EXPECT_EQ(nest.holder->IsSelected(kZero), !step.covered) << step.what;
        EXPECT_EQ(nest.in[1]->IsSelected(kZero), !step.covered) << step.what;
        EXPECT_EQ(nest.outer.InternalGetSelection(kZero), nest.holder) << step.what;
        EXPECT_EQ(nest.inner.InternalGetSelection(kZero), nest.in[1]) << step.what << ": the inner record stays";
    }
}

TEST(MenuNestingFocus, ThePointerReachesInnerElementsThroughTheInstanceTransform) {
    Nest nest;
    auto* state = new sorvo::ScaleState;
    state->SetPosition(sorvo::Vector2D<short>(100, 50));
    state->SetScaleX(2.0f);
    state->SetScaleY(2.0f);
    nest.instance->SetCurrentState(state);
    // The instance's position is taken off first and the scale divided out after: (300 - 100) / 2
    // = 100 and (150 - 50) / 2 = 50.
    sorvo::MouseInput input = menutest::Pointer(0, 300, 150);
    nest.holder->TransformInput(input);
    EXPECT_EQ(menutest::Position(input), "100,50");
    sorvo::MessageData data;
    // The pointer is given in the outer page's coordinates, and the holder converts it by itself.
    // A height of 50 lies within IN_B's 40 to 70.
    nest.holder->MouseMove(menutest::Pointer(0, 120, 150), data);  // inner (10, 50): IN_B
    const Lines lines = nest.trace.Take();
    // The lines are searched for and not compared whole, so other events of the same move do not
    // matter.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IN_B.event 9"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "IN_B.MouseEnter 10,50"), lines.end());
    EXPECT_EQ(nest.inner.GetHoverElement(kZero), nest.in[1]);
}

}  // namespace
