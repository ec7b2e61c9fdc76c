// Page life: covered pages lose hover, captures and focus only to pages with focusables and get
// focus back; removing and disabling elements moves the page's records off them and leaves no
// reference behind; life events and ticks reach actions and handlers; cursor areas; copies keep
// their defaults as tags; input of controllers outside 0 to 7 touches nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/menu_focus.h"

namespace menufocus_life_test {

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using menutest::TestPageHandler;
using sorvo::Direction;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::MessageData;
using sorvo::Page;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

const Rect2D<short> kBox(0, 50, 0, 50);
const InputType kAny(InputType::ANY);

// Page P with A (hovered, pressed and selected by controller 0) and B; a cover page with or
// without a focusable.
struct Busy : FocusWorld {
    explicit Busy(bool coverHasFocusable)
        : page(AddPage("P")),
          cover(AddPage("Q")),
          a(AddElement(page, "A", kBox)),
          b(AddElement(page, "B", Rect2D<short>(100, 150, 0, 50))) {
        if (coverHasFocusable) AddElement(cover, "QA", kBox);
        MessageData data;
        // The steps depend on their order: the press is captured by the element already hovered,
        // so the move has to come before it.
        page.SetSelected(InputType(0), &a);
        page.MouseMove(Pointer(0, 10, 10), data, true);
        page.MouseDown(Pointer(0, 10, 10, 1), data);
        trace.Take();
    }
    const Page::ControllerState& State() const { return *page.GetControllerState(InputType(0)); }
    Page& page;
    Page& cover;
    Focusable& a;
    Focusable& b;
};

TEST(MenuFocusLife, OnlyACoverWithFocusablesTakesHoverCaptureAndFocus) {
    struct Row {
        const char* what;
        bool focusables;
        Lines expected;
    };
    // The second row fixes the order of the losses: first the hover, told at a point outside
    // everything, then the mouse capture as a cancelled release at the last point (10, 10), then
    // the focus. The page's own event 13 comes before all of them.
    const std::vector<Row> rows = {
        {"a decoration", false, {"P.event 13"}},
        {"a page with focusables",
         true,
         {"P.event 13", "A.event 10", "A.MouseLeave -32768,-32768", "P.event 6", "A.event 6",
          "A.MouseUp 10,10 cancelled", "A.event 12"}},
    };
    for (const Row& row : rows) {
        Busy world(row.focusables);
        world.page.Overlapped(world.cover);
        EXPECT_TRUE(world.page.IsOverlapped());
        EXPECT_EQ(world.trace.Take(), row.expected) << row.what;
        EXPECT_EQ(world.State().m_poHover, row.focusables ? nullptr : &world.a) << row.what;
        EXPECT_EQ(world.State().m_poMouseCapture, row.focusables ? nullptr : &world.a) << row.what;
        // The element's flag and the page's record part ways here: the flag is cleared under a
        // page with focusables, while m_poSelected still names A, which is how the focus can later
        // return to it.
        EXPECT_EQ(world.a.IsSelected(InputType(0)), !row.focusables) << row.what;
        EXPECT_EQ(world.State().m_poSelected, &world.a) << row.what << ": the record stays";
    }
}

TEST(MenuFocusLife, FocusComesBackWhenUncoveredOrOnExit) {
    for (bool exit : {false, true}) {
        Busy world(true);
        world.page.Overlapped(world.cover);
        world.trace.Take();
        if (exit)
            world.page.Exit();
        else
            world.page.UnOverlapped(world.cover);
        // The order differs by path: Exit gives the focus back before the page's event 12, while
        // UnOverlapped raises event 14 first and then returns the focus.
        EXPECT_EQ(world.trace.Take(), (Lines{exit ? "A.event 11" : "P.event 14", exit ? "P.event 12" : "A.event 11"}))
            << (exit ? "Exit" : "UnOverlapped");
        EXPECT_TRUE(world.a.IsSelected(InputType(0)));
        EXPECT_EQ(world.page.IsOverlapped(), exit) << "only UnOverlapped clears the mark";
    }
}

TEST(MenuFocusLife, RemovingAnElementLeavesNoReferenceToIt) {
    Busy world(false);
    world.Activate(1);
    Page& page = world.page;
    // C lies exactly where A does, yet B inherits the selection below: the order on the page
    // decides and not the position.
    Focusable& c = world.AddElement(page, "C", kBox);
    // The pointer to A is put in every kind of place checked below: defaults for one controller
    // and for ANY, and neighbours for one controller and for ANY.
    for (unsigned int k : {0u, 1u}) page.InsertDefaultElement(InputType(k), &world.a);
    page.InsertDefaultElement(kAny, &world.a);
    world.b.InsertNeighbor(InputType(0), Direction::RIGHT, &world.a);
    c.InsertNeighbor(kAny, Direction::UP, &world.a);
    world.trace.Take();
    // Asserted, because the test goes on to delete A and must not do so while the page still holds
    // it.
    ASSERT_TRUE(page.RemoveElement(&world.a));
    const Lines lines = world.trace.Take();
    // Only the presence of these lines is checked, so their order among the others is left open.
    for (const char* line : {"A.MouseLeave -32768,-32768", "A.MouseUp 10,10 cancelled", "A.event 12", "B.event 11"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    for (unsigned int k : {0u, 1u, 255u}) EXPECT_EQ(page.GetDefaultElement(InputType(k)), nullptr) << k;
    EXPECT_EQ(world.b.GetNeighbor(InputType(0), Direction::RIGHT), nullptr);
    // Controller 3 has no neighbour of its own, so null shows that the entry under ANY is gone.
    EXPECT_EQ(c.GetNeighbor(InputType(3), Direction::UP), nullptr);
    const Page::ControllerState& state = world.State();
    EXPECT_EQ(state.m_poSelected, &world.b) << "the first compatible element";
    EXPECT_EQ(state.m_poHover, nullptr);
    EXPECT_EQ(state.m_poMouseCapture, nullptr);
    EXPECT_FALSE(page.RemoveElement(&world.a)) << "no longer on the page";
    // RemoveElement takes the element off the page without destroying it, so the caller has to. It
    // comes last because the checks above still use the pointer.
    delete &world.a;
}

TEST(MenuFocusLife, DisablingTheSelectedElementThatIsItsOwnDefaultKeepsTheSelection) {
    Busy world(false);
    // A would be its own replacement as the default, so disabling it finds nothing else to select
    // and the selection stays.
    world.page.InsertDefaultElement(kAny, &world.a);
    world.a.Enable(false);
    EXPECT_EQ(world.page.GetSelected(InputType(0)), &world.a);
    // The disabled state outranks the selected one, which A still has.
    EXPECT_EQ(world.a.GetStateIndex(), sorvo::focusableState::DISABLED);
    EXPECT_EQ(world.State().m_poHover, nullptr) << "the hover went";
    EXPECT_EQ(world.State().m_poMouseCapture, nullptr) << "and the capture";
}

TEST(MenuFocusLife, LifeEventsReachActionsThenHandlers) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    Page& other = world.AddPage("O");
    page.PushAreaHandler(sorvo::RefPtr<sorvo::Handler>(new TestPageHandler(world.trace, "h1")));
    page.PushAreaHandler(sorvo::RefPtr<sorvo::Handler>(new TestPageHandler(world.trace, "h2")));
    page.Enter();
    // Neither page has a focusable, so no hover, capture or focus lines mix with the life events.
    page.Overlapped(other);
    page.UnOverlapped(other);
    page.NotifyTick(16);
    page.Exit();
    // Every call leaves three lines: the page's event, then h2 as the newest handler, then h1.
    // None of the handlers ends the chain here.
    EXPECT_EQ(world.trace.Take(),
              (Lines{"P.event 11", "h2.Enter P", "h1.Enter P", "P.event 13", "h2.Overlapped P", "h1.Overlapped P",
                     "P.event 14", "h2.UnOverlapped P", "h1.UnOverlapped P", "P.event 15", "h2.Tick P", "h1.Tick P",
                     "P.event 12", "h2.Exit P", "h1.Exit P"}));
}

TEST(MenuFocusLife, OnlyTheLastCursorAreaIsTicked) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    EXPECT_FALSE(page.TickMouseCursor(50)) << "no cursor area";
    // Nothing is checked after this call; it only has to return when there is no cursor area to
    // draw.
    page.DrawMouseCursor(sorvo::Vector2D<short>(1, 1));
    sorvo::Area first, last;
    page.AppendCursorArea(&first);
    page.AppendCursorArea(&last);
    page.TickMouseCursor(50);
    // The first area stays at 0 while the last one gets the full 50.
    EXPECT_EQ(first.GetTime(), 0u);
    EXPECT_EQ(last.GetTime(), 50u);
}

TEST(MenuFocusLife, ACopyKeepsItsDefaultsAsTagsOfItsOwnElements) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    world.AddElement(page, "A", kBox);
    Focusable& b = world.AddElement(page, "B", kBox);
    page.InsertDefaultElement(InputType(1), &b);
    // An explicit null is an entry like any other, which is why the copy below counts two tags and
    // not one.
    page.InsertDefaultElement(kAny, nullptr);
    page.SetGlobalSelectionMode(false);
    Page& copy = world.AddPage("copy");
    // Copied before the copy is given its A and B, so the tags can only be matched once
    // ResolveDefaultElements runs.
    copy.CopyFrom(&page);
    EXPECT_FALSE(copy.IsSingleGlobalSelectionMode());
    EXPECT_EQ(copy.GetNbDefaultElementTags(), 2);
    world.AddElement(copy, "A", kBox);
    Focusable& copyB = world.AddElement(copy, "B", kBox);
    copy.ResolveDefaultElements();
    // The tag leads to the copy's own B and not to the B of the source page.
    EXPECT_EQ(copy.GetDefaultElement(InputType(1)), &copyB);
    EXPECT_EQ(copy.GetDefaultElement(InputType(0)), nullptr) << "the explicit null stays null";
}

TEST(MenuFocusLife, InputOfControllersOutsideZeroToSevenTouchesNothing) {
    // 255 is on the list because ANY, though valid for masks and defaults, is no controller that
    // input can come from.
    for (unsigned int code : {8u, 9u, 100u, 255u}) {
        Busy world(false);
        // The handler logs what it hears, so an empty trace also proves that no handler was
        // called.
        world.page.PushAreaHandler(sorvo::RefPtr<sorvo::Handler>(new TestPageHandler(world.trace, "h")));
        MessageData data;
        bool any = world.page.KeyDown(Key(code, 1), data);
        // The |= runs every call whatever the earlier results were; a chain with || would stop at
        // the first true.
        any |= world.page.KeyUp(Key(code, 1), data);
        any |= world.page.MouseDown(Pointer(code, 10, 10, 1), data);
        any |= world.page.MouseUp(Pointer(code, 10, 10, 1), data);
        // The point lies on B, so a move that got through would take the hover off A and fail the
        // check below.
        any |= world.page.MouseMove(Pointer(code, 120, 10), data, true);
        any |= world.page.MouseDoubleClick(Pointer(code, 10, 10), data);
        any |= world.page.MouseEnter(Pointer(code, 10, 10), data);
        any |= world.page.MouseLeave(Pointer(code, 10, 10), data);
        world.page.BroadcastFocusableEnterLeave(sorvo::Vector2D<short>(120, 10), InputType(code), 0);
        world.page.BroadcastCaptureLost(InputType(code), true, true);
        EXPECT_FALSE(any) << code;
        EXPECT_TRUE(world.trace.Take().empty()) << code;
        EXPECT_EQ(world.page.GetControllerState(InputType(code)), nullptr) << code;
        EXPECT_EQ(world.State().m_poHover, &world.a) << code;
        EXPECT_EQ(world.State().m_poMouseCapture, &world.a) << code;
    }
}

TEST(MenuFocusLife, DisablingUnhoversAndEnablingReplaysThePointers) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    page.SetStaticBox(Rect2D<short>(0, 640, 0, 480));
    world.Stack().Push(&page, true, 0);
    world.Stack().EnableControllerPointer(InputType(0), true);
    world.Stack().MouseMove(Pointer(0, 10, 10));
    // Asserted because without a hover to start from, the null after disabling would prove
    // nothing.
    ASSERT_EQ(page.GetHoverElement(InputType(0)), &a);
    a.Enable(false);
    EXPECT_EQ(page.GetHoverElement(InputType(0)), nullptr);
    world.trace.Take();
    // No pointer call follows: Enable itself replays the last position (10, 10) through the page,
    // as a move that enters A.
    a.Enable(true);
    EXPECT_EQ(page.GetHoverElement(InputType(0)), &a) << "the pointer that stands on it";
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 8", "A.event 9", "A.MouseEnter 10,10", "A.event 8", "A.MouseMove 10,10"}));
    // Takes the page off the stack before the world goes out of scope.
    world.Stack().Pop(false, 127, true);
}

}  // namespace

}  // namespace menufocus_life_test
