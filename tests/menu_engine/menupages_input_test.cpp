// The page stack's pointer input: presses falling through decorative pages, pages entered and
// left by moving pointers, controllers and their pointers switched on and off, pointers replayed
// over pushed and popped pages, and controller numbers that name no controller.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/package.h"
#include "tests/support/menu_page_journal.h"

namespace {

using menutest::JournalPage;
using menutest::PageWorld;
using menutest::Pop;
using menutest::Push;
using sorvo::InputType;
using sorvo::MouseInput;
using sorvo::Vector2D;
using Lines = std::vector<std::string>;

// The position given for a pointer that is off. It is the lowest value of a short and lies outside
// the boxes below.
const Vector2D<short> kNowhere(-32768, -32768);
// Left, right, top, bottom. The gap between 100 and 200 belongs to neither page, and the edges
// count as inside: a pointer at (100, 100) enters A.
const sorvo::Rect2D<short> kLeft(0, 100, 0, 100), kRight(200, 300, 0, 100);

// The flags show up as f in the journal. Moves made here carry f1, while those that the stack
// makes itself on a push, a pop or a switch carry f0, so the two can be told apart.
MouseInput Pointer(unsigned int controller, short x, short y, unsigned int flags = 1) {
    return MouseInput(InputType(controller), flags, Vector2D<short>(x, y));
}

// C and A top-level, B over them; A on the left, B on the right; controller 0's pointer on.
struct ThreePages : PageWorld {
    ThreePages() : PageWorld(false, true) {
        (*this)["A"].SetStaticBox(kLeft);
        (*this)["B"].SetStaticBox(kRight);
        // A is top-level, so nothing is expected to reach C. C is there to show up in the journal
        // if a walk went on too far.
        Run({Push("C", true), Push("A", true), Push("B")});
        // Controller 0 is active already and only lacks its pointer. Switching it on sends a move
        // to the pages, so the journal is emptied after it.
        stack.EnableControllerPointer(InputType(0), true);
        journal.Take();
    }
};

TEST(MenuPageInput, PressesFallThroughDecorativePagesOnly) {
    struct Row {
        const char* what;
        // Changes B or its package before the press; A stays as it is in every row.
        std::function<void(JournalPage& b, sorvo::Package& package)> setUp;
        bool down;
        Lines calls;
        bool handled;
    };
    // The walk starts at the top page, B, and goes down. It ends at a page that handles the press,
    // that has a focusable element or that is top-level, and the answer is true only in the first
    // case.
    const std::vector<Row> rows = {
        {"a page without focusables that is not top-level passes the press on, down to a top-level page",
         [](JournalPage&, sorvo::Package&) {},
         true,
         {"B.MouseDown(c0 10,20 f1)", "A.MouseDown(c0 10,20 f1)"},
         false},
        {"releases pass the same way",
         [](JournalPage&, sorvo::Package&) {},
         false,
         {"B.MouseUp(c0 10,20 f1)", "A.MouseUp(c0 10,20 f1)"},
         false},
        {"a handled press stops there",
         [](JournalPage& b, sorvo::Package&) { b.handlesPresses = true; },
         true,
         {"B.MouseDown(c0 10,20 f1)"},
         true},
        {"a page with a focusable element keeps the press",
         [](JournalPage& b, sorvo::Package&) { b.AddFocusable(); },
         true,
         {"B.MouseDown(c0 10,20 f1)"},
         false},
        {"an invisible page is passed over",
         [](JournalPage& b, sorvo::Package&) { b.SetVisible(false); },
         true,
         {"A.MouseDown(c0 10,20 f1)"},
         false},
        {"an invisible page with a focusable element still keeps it",
         [](JournalPage& b, sorvo::Package&) {
             // Two rules meet here: being invisible keeps the call from B, and the focusable
             // element still ends the walk. So no page hears of the press, and the answer is
             // false.
             b.SetVisible(false);
             b.AddFocusable();
         },
         true,
         {},
         false},
        {"each page gets the position less its package's display offset",
         [](JournalPage& b, sorvo::Package& package) {
             package.SetDisplayOffset(100, 50);
             package.AppendArea(&b);
         },
         true,
         {"B.MouseDown(c0 -90,-30 f1)", "A.MouseDown(c0 10,20 f1)"},
         false},
    };
    for (const Row& row : rows) {
        ThreePages world;
        sorvo::Package package;  // after the world, whose heap it uses
        row.setUp(world["B"], package);
        const MouseInput press = Pointer(0, 10, 20);
        // The position (10, 20) lies in A's box and outside B's, yet B is asked first: presses go
        // by the order of the stack and not by what is under the pointer.
        EXPECT_EQ(row.down ? world.stack.MouseDown(press) : world.stack.MouseUp(press), row.handled) << row.what;
        EXPECT_EQ(world.journal.Take(), row.calls) << row.what;
        // The stack keeps the position as it came in, even in the row where B is told (10 - 100,
        // 20 - 50) = (-90, -30).
        EXPECT_EQ(world.stack.GetMousePosition(InputType(0)), Vector2D<short>(10, 20)) << row.what;
        package.RemoveArea(&world["B"]);  // the world's page
    }
}

TEST(MenuPageInput, AMovingPointerLeavesAndEntersPagesBeforeTheyMove) {
    ThreePages world;
    struct Step {
        short x, y;
        Lines calls;
        const char* under;  // the page the pointer is in afterwards, or null
    };
    // Each step starts where the one before left the pointer. The old page is left first, and a
    // page is entered just before it gets its own move. Moves go to B and then A wherever the
    // pointer is; only enter and leave depend on the boxes.
    const Step steps[] = {
        {50, 50, {"B.MouseMove(c0 50,50 f1 n1)", "A.MouseEnter(c0 50,50 f1)", "A.MouseMove(c0 50,50 f1 n1)"}, "A"},
        {250,
         50,
         {"A.MouseLeave(c0 250,50 f1)", "B.MouseEnter(c0 250,50 f1)", "B.MouseMove(c0 250,50 f1 n1)",
          "A.MouseMove(c0 250,50 f1 n1)"},
         "B"},
        {260, 60, {"B.MouseMove(c0 260,60 f1 n1)", "A.MouseMove(c0 260,60 f1 n1)"}, "B"},
        {150,
         50,
         {"B.MouseLeave(c0 150,50 f1)", "B.MouseMove(c0 150,50 f1 n1)", "A.MouseMove(c0 150,50 f1 n1)"},
         nullptr},
        {100,
         100,
         {"B.MouseMove(c0 100,100 f1 n1)", "A.MouseEnter(c0 100,100 f1)", "A.MouseMove(c0 100,100 f1 n1)"},
         "A"},
    };
    for (const Step& step : steps) {
        // No page handles moves yet, so the answer is false even when a page was entered or left.
        EXPECT_FALSE(world.stack.MouseMove(Pointer(0, step.x, step.y)));
        EXPECT_EQ(world.journal.Take(), step.calls) << step.x << "," << step.y;
        // Null for the step to (150, 50), which lies in the gap between the boxes.
        EXPECT_EQ(world.stack.GetPageUnderPointer(InputType(0)), step.under ? &world[step.under] : nullptr);
    }
    // With B handling the move, A is no longer told, although the pointer lies inside A's box.
    world["B"].handlesMoves = true;
    EXPECT_TRUE(world.stack.MouseMove(Pointer(0, 50, 50)));
    EXPECT_EQ(world.journal.Take(), Lines{"B.MouseMove(c0 50,50 f1 n1)"}) << "a handled move stops there";
}

TEST(MenuPageInput, APointerSwitchedOnStartsNowhereAndLeavesItsPageWhenSwitchedOff) {
    PageWorld world(false, true);
    world["A"].SetStaticBox(kLeft);
    world.Run(Push("A"));
    world.journal.Take();
    const InputType c0(0);
    // Controller 0 is active here; it is the missing pointer alone that makes the position nowhere
    // and the press unanswered.
    EXPECT_EQ(world.stack.GetMousePosition(c0), kNowhere) << "no pointer yet";
    EXPECT_FALSE(world.stack.MouseDown(Pointer(0, 10, 10))) << "no pointer, no press";

    // The page is told at once, with a move to nowhere, so that it knows of the pointer before the
    // first real move.
    world.stack.EnableControllerPointer(c0, true);
    EXPECT_TRUE(world.stack.IsControllerPointerActive(c0));
    EXPECT_EQ(world.journal.Take(), Lines{"A.MouseMove(c0 -32768,-32768 f0 n1)"});
    EXPECT_EQ(world.stack.GetMousePosition(c0), kNowhere);

    world.stack.MouseMove(Pointer(0, 50, 50));
    EXPECT_EQ(world.stack.GetMousePosition(c0), Vector2D<short>(50, 50));
    world.journal.Take();
    // The page is left at the last real position. Were it not told, it would go on treating the
    // pointer as inside it.
    world.stack.EnableControllerPointer(c0, false);
    EXPECT_EQ(world.journal.Take(), Lines{"A.MouseLeave(c0 50,50 f0)"});
    EXPECT_FALSE(world.stack.IsControllerPointerActive(c0));
    EXPECT_EQ(world.stack.GetMousePosition(c0), kNowhere);
    EXPECT_EQ(world.stack.GetPageUnderPointer(c0), nullptr);

    // The old position (50, 50) must not come back, since the pointer may have been elsewhere in
    // the meantime.
    world.stack.EnableControllerPointer(c0, true);
    EXPECT_EQ(world.journal.Take(), Lines{"A.MouseMove(c0 -32768,-32768 f0 n1)"}) << "back on: nowhere again";
}

TEST(MenuPageInput, TheTickRefreshesTheStoredPointersOfActiveControllers) {
    PageWorld world(false, true);
    world["A"].SetStaticBox(kLeft);
    world.Run(Push("A"));
    for (unsigned int c : {0u, 1u}) {
        world.stack.SetActiveController(InputType(c), true);
        world.stack.EnableControllerPointer(InputType(c), true);
    }
    world.stack.MouseMove(Pointer(0, 50, 50));
    world.stack.MouseMove(Pointer(1, 60, 60));
    world.journal.Take();
    // With 0 ms there is no Tick line, but the stored moves are still sent again, after the other
    // calls. They keep their own flags (f1) and carry n0, where a move as it comes in carries n1.
    world.stack.Tick(0);
    EXPECT_EQ(world.journal.Take(), (Lines{"A.NotifyTick(0)", "A.TickMouseCursor(0)", "A.MouseMove(c0 50,50 f1 n0)",
                                           "A.MouseMove(c1 60,60 f1 n0)"}));

    world.stack.SetActiveController(InputType(1), false);
    EXPECT_FALSE(world.stack.IsControllerActive(InputType(1)));
    // One bit per controller: 1 is bit 0, so only controller 0 is left.
    EXPECT_EQ(world.stack.GetActiveControllers().GetBits(), 1);
    EXPECT_EQ(world.stack.GetMousePosition(InputType(1)), kNowhere);
    EXPECT_FALSE(world.stack.MouseDown(Pointer(1, 60, 60))) << "an inactive controller takes no press";
    // The pointer was not switched off, only the controller. Being active again does not bring
    // back the move stored before.
    world.stack.SetActiveController(InputType(1), true);
    world.stack.Tick(0);
    // The journal was not emptied since the first tick, so this also shows that switching
    // controller 1 off and on told the page nothing.
    EXPECT_EQ(world.journal.Take(), (Lines{"A.NotifyTick(0)", "A.TickMouseCursor(0)", "A.MouseMove(c0 50,50 f1 n0)"}))
        << "switching the controller off dropped its stored move";
}

TEST(MenuPageInput, AnEmptyStackAnswersFalseButKeepsTheMove) {
    PageWorld world(false, true);
    const InputType c0(0);
    world.stack.EnableControllerPointer(c0, true);
    // The answer is false for want of a page, but the move is stored for the next tick.
    EXPECT_FALSE(world.stack.MouseMove(Pointer(0, 40, 40)));
    EXPECT_FALSE(world.stack.MouseDown(Pointer(0, 40, 40)));
    EXPECT_FALSE(world.stack.MouseUp(Pointer(0, 40, 40)));
    EXPECT_FALSE(world.stack.MouseLeave(Pointer(0, 40, 40)));
    EXPECT_FALSE(world.stack.UpdateFocusablesStates(Pointer(0, 40, 40), true));
    // The start move to nowhere needs a page to go to. Without one, the pointer stays at (-1, -1),
    // where switching it on put it.
    EXPECT_EQ(world.stack.GetMousePosition(c0), Vector2D<short>(-1, -1)) << "the position is not taken";

    world["A"].SetStaticBox(kLeft);
    world.Run(Push("A"));
    // Only the tick brings the pointer to (40, 40), inside A's box, and so the enter comes here
    // and not with the push.
    world.stack.Tick(0);
    EXPECT_EQ(world.journal.Take(),
              (Lines{"A.Enter", "A.MouseMove(c0 -1,-1 f0 n1)", "A.NotifyTick(0)", "A.TickMouseCursor(0)",
                     "A.MouseEnter(c0 40,40 f1)", "A.MouseMove(c0 40,40 f1 n0)"}))
        << "the push replays the last position, the tick the stored move";
}

TEST(MenuPageInput, PushedAndPoppedPagesGetTheActivePointers) {
    PageWorld world(false, true);
    world["A"].SetStaticBox(kLeft);
    world["B"].SetStaticBox(kRight);
    world.Run(Push("A"));
    // 0 and 1 active with pointers; 2 active without; 3 with a pointer but not active.
    for (unsigned int c : {1u, 2u}) world.stack.SetActiveController(InputType(c), true);
    // Both conditions are needed: of the four controllers only 0 and 1 are active and have a
    // pointer, so only they may appear in the journal.
    for (unsigned int c : {0u, 1u, 3u}) world.stack.EnableControllerPointer(InputType(c), true);
    world.stack.MouseMove(Pointer(0, 10, 10));
    world.stack.MouseMove(Pointer(1, 20, 20));
    world.journal.Take();

    // Only the new top page gets the pointers. Unlike an ordinary move, the replay is not passed
    // on to A, although B does not handle it.
    world.Run(Push("B"));
    EXPECT_EQ(world.journal.Take(),
              (Lines{"A.Overlapped(B)", "B.Enter", "B.MouseMove(c0 10,10 f0 n1)", "B.MouseMove(c1 20,20 f0 n1)"}));

    // Moves controller 0 into B, while controller 1 stays at (20, 20) outside it, so only one of
    // them has something to leave at the pop.
    world.stack.MouseMove(Pointer(0, 250, 50));
    world.journal.Take();
    world.Run(Pop());
    EXPECT_EQ(world.journal.Take(), (Lines{"B.MouseLeave(c0 0,0 f0)", "B.Exit", "A.UnOverlapped(B)",
                                           "A.MouseMove(c0 250,50 f0 n1)", "A.MouseMove(c1 20,20 f0 n1)"}))
        << "the pointer in the popped page leaves it at (0, 0); the page below gets the pointers";
    // The pointer has left B, and (250, 50) lies to the right of A's box, so it is in no page.
    EXPECT_EQ(world.stack.GetPageUnderPointer(InputType(0)), nullptr);
}

TEST(MenuPageInput, APoppedPageIsForgottenByControllersThatAreOff) {
    PageWorld world(false, true);
    world["A"].SetStaticBox(kLeft);
    world["B"].SetStaticBox(kRight);
    world.Run({Push("A"), Push("B")});
    const InputType c1(1);
    world.stack.SetActiveController(c1, true);
    world.stack.EnableControllerPointer(c1, true);
    world.stack.MouseMove(Pointer(1, 250, 50));
    // Stops the test here if it fails, since what follows means nothing unless the pointer is in
    // B.
    ASSERT_EQ(world.stack.GetPageUnderPointer(c1), &world["B"]);
    // Switched off with the pointer still in B, so the pop has to clear that page for an inactive
    // controller too.
    world.stack.SetActiveController(c1, false);
    world.journal.Take();
    world.Run(Pop());
    EXPECT_EQ(world.journal.Take(), (Lines{"B.Exit", "A.UnOverlapped(B)"})) << "no leave for a controller that is off";
    // A page kept here would outlast its place on the stack, and the next move would send it a
    // MouseLeave.
    EXPECT_EQ(world.stack.GetPageUnderPointer(c1), nullptr) << "but the page is forgotten";
    world.stack.SetActiveController(c1, true);
    // The pointer itself stayed switched on while the controller was off, so the move is taken
    // without enabling it again.
    world.stack.MouseMove(Pointer(1, 50, 50));
    EXPECT_EQ(world.journal.Take(), (Lines{"A.MouseEnter(c1 50,50 f1)", "A.MouseMove(c1 50,50 f1 n1)"}))
        << "the popped page hears nothing more";
}

TEST(MenuPageInput, CodesThatNameNoControllerAreIgnored) {
    // 0x109 is 265, which would become 9 if it were cut to one byte; neither number names a
    // controller.
    for (unsigned int code : {8u, 9u, 255u, 0x109u}) {
        ThreePages world;
        const InputType controller(code);
        // Gives controller 0 a stored move, so that the tick at the end can show that the bad code
        // did not disturb it.
        world.stack.MouseMove(Pointer(0, 50, 50));
        world.journal.Take();
        world.stack.SetActiveController(controller, true);
        world.stack.EnableControllerPointer(controller, true);
        // Still only controller 0: a code out of range must not set a bit.
        EXPECT_EQ(world.stack.GetActiveControllers().GetBits(), 1) << code;
        EXPECT_FALSE(world.stack.IsControllerActive(controller)) << code;
        EXPECT_FALSE(world.stack.IsControllerPointerActive(controller)) << code;
        // A move that no page handles answers false too, so it is the journal below that proves
        // the pages were not told.
        EXPECT_FALSE(world.stack.MouseMove(Pointer(code, 50, 50))) << code;
        EXPECT_FALSE(world.stack.MouseDown(Pointer(code, 50, 50))) << code;
        EXPECT_FALSE(world.stack.MouseUp(Pointer(code, 50, 50))) << code;
        EXPECT_FALSE(world.stack.MouseLeave(Pointer(code, 50, 50))) << code;
        EXPECT_EQ(world.stack.GetMousePosition(controller), kNowhere) << code;
        EXPECT_EQ(world.stack.GetPageUnderPointer(controller), nullptr) << code;
        // Switching off is tried as well, since it has to turn down the code just as switching on
        // does.
        world.stack.SetActiveController(controller, false);
        world.stack.EnableControllerPointer(controller, false);
        world.stack.Tick(0);
        // Covers every call since the journal was emptied. The ticks go up the stack, A before B,
        // while the stored move goes down it, B before A.
        EXPECT_EQ(world.journal.Take(),
                  (Lines{"A.NotifyTick(0)", "B.NotifyTick(0)", "A.TickMouseCursor(0)", "B.TickMouseCursor(0)",
                         "B.MouseMove(c0 50,50 f1 n0)", "A.MouseMove(c0 50,50 f1 n0)"}))
            << code << ": nothing stored, nothing told";
    }
}

}  // namespace
