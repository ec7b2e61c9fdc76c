// Focusable elements: focus notifications once per change, actions before handlers (newest
// first), elements of one controller, the state index, masks that controllers 8 to 254 never
// touch, and focusables in an area that is not a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using menutest::TestEventHandler;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::MessageData;
using sorvo::Page;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

// Both x bounds come before both y bounds, so the box spans 0 to 50 on each axis and holds the
// point (10, 10) used below.
const Rect2D<short> kBox(0, 50, 0, 50);

// One element runs through all steps, so each step starts from the focus the one before it left,
// and their order matters.
TEST(MenuFocusElements, FocusChangesNotifyOncePerChange) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    struct Step {
        const char* what;
        bool set;
        bool result;
        Lines expected;
    };
    // The result stays false even when the focus does change: it reports whether an action or
    // handler took the event, and this element has none that does.
    const std::vector<Step> steps = {
        {"focus", true, false, {"A.event 11"}},
        {"focus again: nothing", true, false, {}},
        {"kill", false, false, {"A.event 12"}},
        {"kill again: nothing", false, false, {}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.set ? a.SetFocus(InputType(0)) : a.KillFocus(InputType(0)), step.result) << step.what;
        // Take hands out the lines logged since the last Take and empties the trace, so a repeated
        // call shows up as an empty list.
        EXPECT_EQ(world.trace.Take(), step.expected) << step.what;
    }
    // Four calls give two changes: the first focus and the first kill.
    EXPECT_EQ(world.Widget("A").stateChanges, 2) << "the widget hears each change of the mask";
}

TEST(MenuFocusElements, ActionsThenHandlersNewestFirstUpToTheFirstThatTakesIt) {
    struct Row {
        const char* what;
        std::string takenBy;
        // Applies to h1 alone, the handler pushed first and therefore asked last.
        bool enabledFirst;
        Lines expected;
        bool result;
    };
    // In the last row h1 is set to take the event but is disabled, so it is never asked and the
    // result is false. When h2 takes it, h1 is not reached and leaves no line.
    const std::vector<Row> rows = {
        {"none takes it", "", true, {"A.event 11", "h2.SetFocus A", "h1.SetFocus A"}, false},
        {"the newest takes it", "h2", true, {"A.event 11", "h2.SetFocus A"}, true},
        {"the oldest takes it", "h1", true, {"A.event 11", "h2.SetFocus A", "h1.SetFocus A"}, true},
        {"a disabled handler is skipped", "h1", false, {"A.event 11", "h2.SetFocus A"}, false},
    };
    for (const Row& row : rows) {
        FocusWorld world;
        Page& page = world.AddPage("P");
        Focusable& a = world.AddElement(page, "A", kBox);
        auto* h1 = new TestEventHandler(world.trace, "h1", row.enabledFirst);
        auto* h2 = new TestEventHandler(world.trace, "h2");
        (row.takenBy == "h1" ? h1 : h2)->take = row.takenBy.empty() ? "" : "SetFocus";
        // The push order decides the call order: h1 goes in first, so h2 is the newest and is
        // asked before it.
        a.PushEventHandler(sorvo::RefPtr<sorvo::EventHandler>(h1));
        a.PushEventHandler(sorvo::RefPtr<sorvo::EventHandler>(h2));
        EXPECT_EQ(a.SetFocus(InputType(0)), row.result) << row.what;
        EXPECT_EQ(world.trace.Take(), row.expected) << row.what;
    }
}

TEST(MenuFocusElements, AnElementOfControllerTwoIgnoresControllerZero) {
    FocusWorld world;
    world.Activate(2);
    Page& page = world.AddPage("P");
    // The last argument binds the element to controller 2. Elements added without it answer to
    // controller 0 in the other tests.
    Focusable& e = world.AddElement(page, "E", kBox, 2);
    struct Row {
        unsigned int controller;
        Lines keyLines;
        bool selected;
        Focusable* hovered;
    };
    // Controller 0 goes first, while nothing is selected or hovered, so its refusals are checked
    // against a clean page and cannot be hidden by what controller 2 sets.
    const std::vector<Row> rows = {
        {0, {"E.event 3"}, false, nullptr},
        {2, {"E.event 3", "E.KeyDown 7"}, true, &e},
    };
    for (const Row& row : rows) {
        const InputType controller(row.controller);
        MessageData data;
        // The key is sent to the element directly, not through the page. Event 3 is raised before
        // the controller is compared, so controller 0 still leaves that line but never reaches the
        // widget.
        EXPECT_FALSE(e.KeyDown(Key(row.controller, 7), data));
        EXPECT_EQ(world.trace.Take(), row.keyLines) << "controller " << row.controller << ": notified, widget only for 2";
        EXPECT_EQ(page.SetSelected(controller, &e), row.selected) << "controller " << row.controller;
        page.MouseMove(Pointer(row.controller, 10, 10), data, false);
        EXPECT_EQ(page.GetHoverElement(controller), row.hovered) << "controller " << row.controller;
        // Drops the lines of the selection and the move, so that the next row compares key lines
        // only.
        world.trace.Take();
    }
}

TEST(MenuFocusElements, TheStateIndexPutsDisabledFirst) {
    struct Row {
        bool enabled, pressed, selected, over;
        int index;
    };
    // Disabled gives 2 whatever else is set; otherwise pressed gives 1, selected and over together
    // 5, selected alone 3, over alone 4, and none of them 0. With all four flags true the pressed
    // state wins, hence 1.
    const std::vector<Row> rows = {
        {true, false, false, false, 0},  {true, true, true, true, 1},    {false, true, true, true, 2},
        {false, false, false, false, 2}, {true, false, true, false, 3},  {true, false, false, true, 4},
        {true, false, true, true, 5},
    };
    for (const Row& row : rows) {
        FocusWorld world;
        Focusable& e = world.AddElement(world.AddPage("P"), "E", kBox);
        // Three different controllers set the three states, so the index must ask whether any
        // controller holds a state, not look at one controller.
        e.SetPressed(InputType(3), row.pressed);
        e.SetSelected(InputType(1), row.selected);
        e.SetOver(InputType(0), row.over);
        e.InternalEnable(row.enabled);
        EXPECT_EQ(e.GetStateIndex(), row.index)
            << row.enabled << row.pressed << row.selected << row.over;
    }
}

TEST(MenuFocusElements, ControllersEightTo254NeverTouchTheMasks) {
    FocusWorld world;
    Focusable& e = world.AddElement(world.AddPage("P"), "E", kBox);
    // 8 and 9 lie just past the last controller with a bit, 31 and 32 on both sides of the width
    // of a 32-bit shift, and 254 just below ANY. Shifting a 32-bit value by 32 or more is
    // undefined in C++, so such codes must be turned away before a bit is formed.
    for (unsigned int code : {8u, 9u, 31u, 32u, 100u, 254u}) {
        const InputType controller(code);
        e.SetPressed(controller, true);
        e.SetSelected(controller, true);
        e.SetOver(controller, true);
        // Asking with ANY is true as soon as one bit is set, so one query per mask covers all
        // eight controllers.
        EXPECT_FALSE(e.IsPressed(InputType(InputType::ANY)) || e.IsSelected(InputType(InputType::ANY)) ||
                     e.IsOver(InputType(InputType::ANY)))
            << code;
        e.SetFocus(controller);
        EXPECT_FALSE(e.IsSelected(InputType(InputType::ANY))) << code;
    }
    EXPECT_EQ(world.Widget("E").stateChanges, 0);
    // With the mask full, the loop below tests reading: a code without a bit must answer false
    // even now.
    e.SetPressed(InputType(InputType::ANY), true);
    for (unsigned int code : {8u, 31u, 254u}) EXPECT_FALSE(e.IsPressed(InputType(code))) << code << " with every bit set";
    EXPECT_EQ(e.GetPressedControllersCount(), 8u);
}

TEST(MenuFocusElements, TheAnyControllerWritesTheWholeMask) {
    FocusWorld world;
    Focusable& e = world.AddElement(world.AddPage("P"), "E", kBox);
    struct Step {
        unsigned int controller;
        bool value;
        bool any;
        unsigned int count;
        // A running total for the widget, not the number of changes in this step.
        int changes;
    };
    // The steps build on each other: one bit, then all 8, then 7 once controller 3 is cleared,
    // then 0. A write that leaves the mask as it was, such as the second 255, does not raise the
    // total.
    const std::vector<Step> steps = {
        {0, true, true, 1, 1},
        {255, true, true, 8, 2},
        {255, true, true, 8, 2},
        {3, false, true, 7, 3},
        {255, false, false, 0, 4},  // a partial mask is cleared too
        {255, false, false, 0, 4},
    };
    for (const Step& step : steps) {
        e.SetOver(InputType(step.controller), step.value);
        EXPECT_EQ(e.IsOver(InputType(InputType::ANY)), step.any) << step.controller << step.value;
        EXPECT_EQ(e.GetOverControllersCount(), step.count) << step.controller << step.value;
        EXPECT_EQ(world.Widget("E").stateChanges, step.changes) << step.controller << step.value;
    }
}

TEST(MenuFocusElements, ActivateAndEscapeNeedAnEnabledElement) {
    FocusWorld world;
    Focusable& e = world.AddElement(world.AddPage("P"), "E", kBox);
    e.Activate();
    e.Escape();
    EXPECT_EQ(world.trace.Take(), (Lines{"E.event 13", "E.event 14"}));
    // From here both calls must return false and raise no event at all, so the check comes before
    // the notification.
    e.InternalEnable(false);
    EXPECT_FALSE(e.Activate());
    EXPECT_FALSE(e.Escape());
    EXPECT_TRUE(world.trace.Take().empty());
}

TEST(MenuFocusElements, AFocusableOutsideAPageDoesNothingThatNeedsOne) {
    FocusWorld world;
    // Declared after the world, so it is destroyed first, while the world is still alive.
    std::unique_ptr<sorvo::Area> area(new sorvo::Area);
    Focusable& e = world.AddElement(*area, "E", kBox);
    EXPECT_EQ(e.GetPage(), nullptr);
    e.SetDefault(InputType(0), true);
    // The default is not kept when there is no page, so the element cannot report itself as one.
    EXPECT_FALSE(e.IsDefault(InputType(0)));
    EXPECT_FALSE(e.IsCapturePossible(nullptr)) << "never captured";
    e.Enable(false);
    EXPECT_FALSE(e.IsEnabled()) << "the flag alone";
    e.Enable(true);
    // SetFocus returns false when nothing takes the event, so the second operand then has to show
    // that the focus was set.
    EXPECT_TRUE(e.SetFocus(InputType(0)) || e.IsSelected(InputType(0)));
    // Starts as true so that the check below proves the call wrote to it.
    bool unchanged = true;
    sorvo::PageUtil::SelectionPath path;
    path.m_oController = InputType(0);
    EXPECT_TRUE(e.RecursivelyFillSelection(path, 1, sorvo::Direction::NONE, unchanged));
    EXPECT_FALSE(unchanged);
    // Has no expectation of its own: the call only has to return without a page to work on.
    e.ResolveNeighbors();
}

TEST(MenuFocusElements, TheSelectedPropertySelectsTheElementOnItsPage) {
    FocusWorld world;
    world.Activate(1);
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    const sorvo::RefPtr<sorvo::AnonymousType> one = sorvo::MakeValue(InputType(1));
    // The first argument is the value and the second the key. The key names controller 1, and the
    // value false still selects.
    a.InternalSetSelected(*sorvo::MakeValue(false), *one);
    EXPECT_EQ(page.GetSelected(InputType(1)), &a) << "whatever the value";
    EXPECT_TRUE(a.InternalGetSelected(*one)->GetData<bool>());
    // Controller 8 has no bit in the mask, so a missing key reads as not selected.
    EXPECT_FALSE(a.InternalGetSelected(sorvo::VoidType)->GetData<bool>()) << "no key: controller 8";
    EXPECT_FALSE(a.InternalGetSelected(*sorvo::MakeValue(InputType(0)))->GetData<bool>());
    // The pointer is cast so that the boxed value has the type that GetData asks for at the end of
    // the test.
    page.InternalSetDefaultElement(*sorvo::MakeValue(static_cast<sorvo::EngineObject*>(&a)), *sorvo::MakeValue(InputType(InputType::ANY)));
    // Controller 6 has no default of its own and gets the one stored under ANY.
    EXPECT_EQ(page.GetDefaultElement(InputType(6)), &a);
    EXPECT_EQ(page.InternalGetDefaultElement(*one)->GetData<sorvo::EngineObject*>(), &a);
}

}  // namespace
