// Pointer input of pages: presses go to the hovered element, which takes the capture; releases
// end it only with the pressed buttons; during a capture only the capturing element is hovered;
// leaving a page unhovers at (-32768, -32768); the element under a point; the engine's page stack
// drives real pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::Pointer;
using menutest::TestPageHandler;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::MessageData;
using sorvo::Page;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

// Page P with A on the left and B on the right, and a page handler h.
struct TwoElements : FocusWorld {
    TwoElements()
        : page(AddPage("P")),
          a(AddElement(page, "A", Rect2D<short>(0, 50, 0, 50))),
          b(AddElement(page, "B", Rect2D<short>(100, 150, 0, 50))) {
        // The handler logs each pointer event it hears right after the page's own, which shows how
        // far an event got before it reached an element.
        page.PushAreaHandler(sorvo::RefPtr<sorvo::Handler>(new TestPageHandler(trace, "h")));
    }
    bool Move(short x, short y) {
        MessageData data;
        // The last argument lets the page raise its own event 8; with false the move goes to the
        // elements without it.
        return page.MouseMove(Pointer(0, x, y), data, true);
    }
    // The flags are the buttons of the press, which the capture keeps to compare with those of a
    // release.
    bool Down(short x, short y, unsigned int flags = 1) {
        MessageData data;
        return page.MouseDown(Pointer(0, x, y, flags), data);
    }
    bool Up(short x, short y, unsigned int flags = 1) {
        MessageData data;
        return page.MouseUp(Pointer(0, x, y, flags), data);
    }
    Focusable* Capture() const { return page.GetControllerState(InputType(0))->m_poMouseCapture; }
    Focusable* Hover() const { return page.GetControllerState(InputType(0))->m_poHover; }

    Page& page;
    Focusable& a;
    Focusable& b;
};

TEST(MenuFocusPointer, APressGoesToTheHoveredElementOnly) {
    struct Row {
        const char* what;
        bool moveFirst;
        Lines expected;
        bool captured;
    };
    // The point (10, 10) lies on A in both rows. Only the earlier move makes A the hovered
    // element, since a press does not look up what lies under it.
    const std::vector<Row> rows = {
        {"no move before: only the page's event and handlers", false, {"P.event 5", "h.MouseDown P"}, false},
        {"after a move over A: A takes the capture and the press",
         true,
         {"P.event 5", "h.MouseDown P", "A.event 5", "A.MouseDown 10,10"},
         true},
    };
    for (const Row& row : rows) {
        TwoElements world;
        if (row.moveFirst) world.Move(10, 10);
        world.trace.Take();
        // False even when A gets the press, because neither the handler nor A's widget takes it.
        EXPECT_FALSE(world.Down(10, 10)) << row.what;
        EXPECT_EQ(world.trace.Take(), row.expected) << row.what;
        EXPECT_EQ(world.Capture(), row.captured ? &world.a : nullptr) << row.what;
    }
}

TEST(MenuFocusPointer, OnlyAReleaseWithThePressedButtonsEndsTheCapture) {
    TwoElements world;
    world.Move(10, 10);
    world.Down(10, 10, 1);
    world.trace.Take();
    struct Step {
        unsigned int flags;
        Lines expected;
        bool stillCaptured;
    };
    // The capture began with flags 1. Flags 3 contain that button but are not equal to it, so they
    // do not end the capture; only exactly 1 does. After that the same release stops at the page,
    // although the pointer is still on A.
    const std::vector<Step> steps = {
        {2, {"P.event 6", "h.MouseUp P"}, true},
        {3, {"P.event 6", "h.MouseUp P"}, true},
        {1, {"P.event 6", "h.MouseUp P", "A.event 6", "A.MouseUp 10,10"}, false},
        {1, {"P.event 6", "h.MouseUp P"}, false},
    };
    for (const Step& step : steps) {
        world.Up(10, 10, step.flags);
        EXPECT_EQ(world.trace.Take(), step.expected) << "flags " << step.flags;
        EXPECT_EQ(world.Capture(), step.stillCaptured ? &world.a : nullptr) << "flags " << step.flags;
    }
}

TEST(MenuFocusPointer, DuringACaptureOnlyTheCapturingElementIsHovered) {
    TwoElements world;
    world.Move(10, 10);
    world.Down(10, 10);
    world.trace.Take();
    struct Step {
        const char* what;
        short x;
        Lines expected;
        bool hovered;
    };
    // A hears the leave at the real point (120, 10) and goes on getting the moves while the
    // pointer is off it. Coming back to x = 20 raises the enter again before the move.
    const std::vector<Step> steps = {
        {"onto B: A leaves and keeps the moves, B hears nothing",
         120,
         {"P.event 8", "A.event 10", "A.MouseLeave 120,10", "A.event 8", "A.MouseMove 120,10"},
         false},
        {"still on B", 130, {"P.event 8", "A.event 8", "A.MouseMove 130,10"}, false},
        {"back on A: A enters again", 20, {"P.event 8", "A.event 9", "A.MouseEnter 20,10", "A.event 8", "A.MouseMove 20,10"},
         true},
    };
    for (const Step& step : steps) {
        world.Move(step.x, 10);
        EXPECT_EQ(world.trace.Take(), step.expected) << step.what;
        // Over B the hover is null and not B, so for the length of a capture the record is either
        // A or nothing.
        EXPECT_EQ(world.Hover(), step.hovered ? &world.a : nullptr) << step.what;
    }
    world.Move(120, 10);
    // Released away from A, so the capture ends with nothing hovered. B is entered only by the
    // next move, which is why one follows.
    world.Up(120, 10);
    world.trace.Take();
    world.Move(121, 10);
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 8", "B.event 9", "B.MouseEnter 121,10", "B.event 8", "B.MouseMove 121,10"}))
        << "after the release B is hovered";
}

TEST(MenuFocusPointer, LeavingThePageUnhoversAtAPointOutsideEverything) {
    TwoElements world;
    world.Move(10, 10);
    world.trace.Take();
    MessageData data;
    // The pointer itself still reports (10, 10), inside A. The element is told the lowest value of
    // a short on both axes instead, so that the point cannot fall inside its box.
    EXPECT_FALSE(world.page.MouseLeave(Pointer(0, 10, 10), data));
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 10", "h.MouseLeave P", "A.event 10", "A.MouseLeave -32768,-32768"}));
    EXPECT_EQ(world.Hover(), nullptr);
}

TEST(MenuFocusPointer, TheElementUnderAPointIsTheLastSelectableHit) {
    FocusWorld world;
    world.Activate(2);
    Page& page = world.AddPage("P");
    // The boxes of low and high overlap from x = 50 to 100, so x = 60 hits both and x = 40 only
    // low.
    Focusable& low = world.AddElement(page, "low", Rect2D<short>(0, 100, 0, 100));
    Focusable& high = world.AddElement(page, "high", Rect2D<short>(50, 150, 0, 100));
    Focusable& two = world.AddElement(page, "two", Rect2D<short>(0, 30, 0, 30), 2);
    struct Row {
        const char* what;
        short x, y;
        unsigned int controller;
        Focusable* expected;
    };
    // At (10, 10) the element two was added last and would win, but it belongs to controller 2, so
    // for controller 0 the search goes on to low.
    const std::vector<Row> rows = {
        {"where both are: the later one", 60, 10, 0, &high},
        {"only the first", 40, 10, 0, &low},
        {"an element of controller 2 for controller 0: the one below", 10, 10, 0, &low},
        {"the same for controller 2", 10, 10, 2, &two},
        {"nothing there", 200, 10, 0, nullptr},
    };
    for (const Row& row : rows)
        EXPECT_EQ(page.FindElementUnder(sorvo::Vector2D<short>(row.x, row.y), InputType(row.controller)), row.expected)
            << row.what;
    // These changes stay in force and add up: with high disabled the point falls to low, and once
    // low is unselectable as well nothing is left. They follow the table because they would alter
    // its rows.
    high.InternalEnable(false);
    EXPECT_EQ(page.FindElementUnder(sorvo::Vector2D<short>(60, 10), InputType(0)), &low) << "a disabled element is skipped";
    world.Widget("low").selectable = false;
    EXPECT_EQ(page.FindElementUnder(sorvo::Vector2D<short>(60, 10), InputType(0)), nullptr)
        << "an element its widget calls unselectable is skipped";
}

TEST(MenuFocusPointer, ANestedPageWorksInItsBoxsCoordinates) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    world.AddElement(page, "A", Rect2D<short>(100, 150, 50, 80));
    page.SetStaticBox(Rect2D<short>(100, 300, 50, 200));
    sorvo::Vector2D<short> point(10, 10);
    // The point is changed in place by the start of the box: 10 + 100 = 110 and 10 + 50 = 60. That
    // is why it is set back to (10, 10) before the second call.
    page.TransformPosition(point);
    EXPECT_EQ(point.x, 110);
    EXPECT_EQ(point.y, 60);
    MessageData data;
    // The untransformed point would miss A, whose box starts at (100, 50), so the enter proves
    // that the page converts the point before it looks for an element.
    page.MouseMove(Pointer(0, 10, 10), data, false);
    EXPECT_EQ(world.trace.Take(), (Lines{"A.event 9", "A.MouseEnter 110,60", "A.event 8", "A.MouseMove 110,60"}))
        << "a move without its page event, at the element's coordinates";
    page.SetOnStack(true);
    point = sorvo::Vector2D<short>(10, 10);
    page.TransformPosition(point);
    EXPECT_EQ(point.x, 10) << "a page on the stack keeps its coordinates";
}

TEST(MenuFocusPointer, AReleaseInsideAReleaseIsRefused) {
    TwoElements world;
    world.Move(10, 10);
    world.Down(10, 10);
    // Starts as true, so the check below fails unless the nested call really ran and was refused.
    bool inner = true;
    // Captures by reference, as the answer has to write to inner and call back into the same page
    // while that page is still handling the outer release.
    world.Widget("A").answer = [&](const std::string& hook, MessageData&) {
        if (hook.rfind("MouseUp", 0) == 0) {
            // The nested release has the same controller, point and flags as the outer one, so its
            // buttons cannot be the reason for the refusal.
            MessageData data;
            inner = world.page.MouseUp(Pointer(0, 10, 10, 1), data);
        }
        return true;
    };
    world.trace.Take();
    // True because A's answer takes the release; the refused inner call does not spoil the outer
    // result.
    EXPECT_TRUE(world.Up(10, 10));
    EXPECT_FALSE(inner) << "the release within the release";
    const Lines lines = world.trace.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "P.event 6"), 1) << "the inner release raised nothing";
}

TEST(MenuFocusPointer, TheEnginesPageStackDrivesRealPages) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    world.AddElement(page, "A", Rect2D<short>(0, 50, 0, 50));
    page.SetStaticBox(Rect2D<short>(0, 640, 0, 480));
    sorvo::PageStack& stack = world.Stack();
    stack.Push(&page, true, 0);
    // The pointer of controller 0 is switched on before any pointer input goes through the stack.
    stack.EnableControllerPointer(InputType(0), true);
    world.trace.Take();
    EXPECT_FALSE(stack.MouseMove(Pointer(0, 10, 10)));
    // The stack raises the page's enter (9) ahead of its move (8), and the page then does the same
    // for A. Calling the page's MouseMove directly, as the other tests do, gives no page enter.
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 9", "P.event 8", "A.event 9", "A.MouseEnter 10,10", "A.event 8",
                                         "A.MouseMove 10,10"}));
    stack.MouseDown(Pointer(0, 10, 10, 1));
    stack.MouseUp(Pointer(0, 10, 10, 1));
    // The second call finds the page already entered, so the press and the release add no further
    // enter lines.
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 5", "A.event 5", "A.MouseDown 10,10", "P.event 6", "A.event 6",
                                         "A.MouseUp 10,10"}));
    // The pop leaves the hovered element first and raises the page's exit (12) last, so A is told
    // while its page has not yet exited.
    stack.Pop(false, 127, false);
    EXPECT_EQ(world.trace.Take(), (Lines{"A.event 10", "A.MouseLeave -32768,-32768", "P.event 12"}))
        << "popped: the page exits and its hovered element is left";
}

}  // namespace
