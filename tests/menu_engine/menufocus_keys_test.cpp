// Key input of pages: keys go to the selection; a key capture keeps other keys of its controller
// from every element; a release of another key reaches only the selection's notifications;
// repeating keys never capture; element replies move or set the selection, or hand a move the
// page cannot make to its caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using sorvo::Direction;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::KeyInput;
using sorvo::MessageData;
using sorvo::Page;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

// Page P with A selected for controller 0 and B below it; A captures key 1 on its press and
// releases it on its release.
struct Selected : FocusWorld {
    // Members are built in the order of their declaration after the base, so the page exists
    // before a and b are added to it. Moving the declaration of page below them would break this.
    Selected()
        : page(AddPage("P")),
          a(AddElement(page, "A", Rect2D<short>(0, 50, 0, 50))),
          b(AddElement(page, "B", Rect2D<short>(0, 50, 100, 150))) {
        page.SetSelected(InputType(0), &a);
        // The release is matched by its beginning, because a cancelled one arrives as "KeyUp 1
        // cancelled" and must let go of the capture too. Without that, A would stay captured after
        // a cancel.
        Widget("A").answer = [](const std::string& hook, MessageData& reply) {
            if (hook == "KeyDown 1") reply.SetKeyCapture();
            if (hook.rfind("KeyUp 1", 0) == 0) reply.ReleaseKeyCapture();
            return true;
        };
        trace.Take();
    }
    bool Down(unsigned int code, unsigned int repeat = 1) {
        // A new MessageData for each call keeps the replies to one key from reaching the next.
        MessageData data;
        return page.KeyDown(Key(0, code, repeat), data);
    }
    bool Up(unsigned int code) {
        MessageData data;
        return page.KeyUp(Key(0, code), data);
    }
    // Dereferenced without a check because controller 0 has a state; for codes outside 0 to 7
    // GetControllerState returns null.
    Focusable* Capture() const { return page.GetControllerState(InputType(0))->m_poKeyCapture; }

    Page& page;
    Focusable& a;
    Focusable& b;
};

TEST(MenuFocusKeys, AKeyCaptureKeepsOtherKeysFromEveryElement) {
    Selected world;
    struct Step {
        const char* what;
        bool down;
        unsigned int code;
        Lines expected;
        bool captured;
    };
    // The capture belongs to key 1. Key 2 going down then stops after the page's event, and its
    // release raises A's event 4 but no "A.KeyUp 2" and leaves the capture alone. Once key 1 is
    // up, key 2 reaches A's widget, which asks for no capture, so none is set.
    const std::vector<Step> steps = {
        {"key 1 down: A takes the capture", true, 1, {"P.event 3", "A.event 3", "A.KeyDown 1"}, true},
        {"key 2 down: nothing past the page", true, 2, {"P.event 3"}, true},
        {"key 2 up: only A's notifications", false, 2, {"P.event 4", "A.event 4"}, true},
        {"key 1 up: A releases", false, 1, {"P.event 4", "A.event 4", "A.KeyUp 1"}, false},
        {"key 2 down again reaches A", true, 2, {"P.event 3", "A.event 3", "A.KeyDown 2"}, false},
    };
    for (const Step& step : steps) {
        if (step.down)
            world.Down(step.code);
        else
            world.Up(step.code);
        EXPECT_EQ(world.trace.Take(), step.expected) << step.what;
        EXPECT_EQ(world.Capture(), step.captured ? &world.a : nullptr) << step.what;
    }
}

TEST(MenuFocusKeys, ARepeatingKeyNeverStartsACapture) {
    Selected world;
    struct Row {
        const char* what;
        // Null stands for a capture by the pointer, which has no repeat count to check.
        const KeyInput* key;
        bool possible;
    };
    // The last argument is the repeat count, 1 for a first press. The keys are named variables
    // because the rows keep pointers to them.
    const KeyInput first = Key(0, 1, 1), repeat = Key(0, 1, 2), often = Key(0, 1, 40);
    const std::vector<Row> rows = {
        {"a first press", &first, true},
        {"a repeat", &repeat, false},
        {"a long-held key", &often, false},
        {"the pointer", nullptr, true},
    };
    for (const Row& row : rows) {
        // Page and element must give the same answer; nothing is captured yet, so the repeat count
        // alone decides.
        EXPECT_EQ(world.page.IsCapturePossible(&world.a, row.key), row.possible) << row.what;
        EXPECT_EQ(world.a.IsCapturePossible(row.key), row.possible) << row.what;
    }
    // A's answer to key 1 takes the capture, so the checks below run with A held by controller 0.
    world.Down(1);
    EXPECT_FALSE(world.page.IsCapturePossible(&world.a, &first)) << "an element already captured";
    EXPECT_TRUE(world.page.IsCapturePossible(&world.b, &first)) << "another element";
    // The result is a controller code and not a flag: 0 is the controller that holds A, and 8,
    // outside 0 to 7, means that none holds B.
    EXPECT_EQ(static_cast<unsigned int>(world.page.IsElementKeyCaptured(&world.a)), 0u);
    EXPECT_EQ(static_cast<unsigned int>(world.page.IsElementKeyCaptured(&world.b)), 8u);
}

TEST(MenuFocusKeys, KeysAreTheSameByCodeOrForCodeZeroByCharacter) {
    struct Row {
        unsigned int codeA;
        unsigned short charA;
        unsigned int codeB;
        unsigned short charB;
        bool same;
    };
    // With code 5 on both sides the characters 'a' and 'b' do not matter; with code 0 on both
    // sides they decide.
    const std::vector<Row> rows = {
        {5, 0, 5, 0, true}, {5, 'a', 5, 'b', true}, {5, 0, 6, 0, false}, {0, 'a', 0, 'a', true}, {0, 'a', 0, 'b', false},
    };
    // The two keys come from controllers 0 and 1, so equal keys match across controllers.
    for (const Row& row : rows)
        EXPECT_EQ(Page::IsSameKey(KeyInput(InputType(0), row.codeA, row.charA), KeyInput(InputType(1), row.codeB, row.charB)),
                  row.same)
            << row.codeA << "/" << row.charA << " against " << row.codeB << "/" << row.charB;
}

TEST(MenuFocusKeys, AMoveRequestThePageCannotMakeGoesToTheCaller) {
    struct Row {
        const char* what;
        bool neighbour;
        bool handedOut;
    };
    const std::vector<Row> rows = {
        {"B below A: the selection moves", true, false},
        {"no neighbour: the caller gets the direction", false, true},
    };
    for (const Row& row : rows) {
        // Built anew for each row, because a successful move would leave B selected for the next
        // one.
        Selected world;
        // The neighbour comes from this call and not from the boxes: in the second row B still
        // lies below A, yet the selection stays on A. Stored under ANY, it serves controller 0 as
        // well.
        if (row.neighbour) world.a.InsertNeighbor(InputType(InputType::ANY), Direction::DOWN, &world.b);
        // Replaces the answer set up by the fixture, so no capture gets in the way of the move.
        world.Widget("A").answer = [](const std::string&, MessageData& reply) {
            reply.SetSelectionDirection(Direction::DOWN);
            return true;
        };
        MessageData out;
        // True in both rows, since A's widget took the key whether or not the move could be made.
        EXPECT_TRUE(world.page.KeyDown(Key(0, 40), out)) << row.what;
        EXPECT_EQ(world.page.GetSelected(InputType(0)), row.neighbour ? &world.b : &world.a) << row.what;
        EXPECT_EQ(out.HasSelectionDirectionChanged(), row.handedOut) << row.what;
        if (row.handedOut) { EXPECT_EQ(out.GetSelectionDirection(), Direction::DOWN) << row.what; }
    }
}

TEST(MenuFocusKeys, AnElementAskingForTheSelectionGetsIt) {
    Selected world;
    MessageData data;
    // The press goes to the hovered element, so the pointer must first be moved onto B, whose box
    // spans 100 to 150 in y.
    world.page.MouseMove(Pointer(0, 10, 120), data, true);
    world.Widget("B").answer = [](const std::string& hook, MessageData& reply) {
        if (hook.rfind("MouseDown", 0) == 0) reply.SetSelection();
        return true;
    };
    world.trace.Take();
    EXPECT_TRUE(world.page.MouseDown(Pointer(0, 10, 120, 1), data));
    EXPECT_EQ(world.page.GetSelected(InputType(0)), &world.b);
    // B's widget hears the press before the selection moves, and A loses the focus (12) before B
    // gains it (11).
    EXPECT_EQ(world.trace.Take(), (Lines{"P.event 5", "B.event 5", "B.MouseDown 10,120", "A.event 12", "B.event 11"}));
}

TEST(MenuFocusKeys, CancellingAKeyCaptureSendsACancelledRelease) {
    Selected world;
    world.Down(1);
    world.Widget("B").answer = [](const std::string& hook, MessageData& reply) {
        // The reply comes from B and answers a pointer press, yet it ends the key capture that A
        // holds for controller 0.
        if (hook.rfind("MouseDown", 0) == 0) reply.CancelKeyCapture(InputType(0));
        return true;
    };
    MessageData data;
    world.page.MouseMove(Pointer(0, 10, 120), data, true);
    world.trace.Take();
    world.page.MouseDown(Pointer(0, 10, 120, 1), data);
    const Lines lines = world.trace.Take();
    // Searched for instead of comparing the whole trace, since the press on B logs lines of its
    // own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "A.KeyUp 1 cancelled"), lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(world.Capture(), nullptr) << "A let go on the cancelled release";
}

}  // namespace
