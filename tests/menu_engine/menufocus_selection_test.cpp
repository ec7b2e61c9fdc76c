// Selection on pages: refused reselection, every active controller at once, neighbours skipped
// when unselectable and walks that end, global selections that move together, and default
// elements with the any-controller fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using sorvo::Direction;
using sorvo::Focusable;
using sorvo::InputType;
using sorvo::Page;
using sorvo::Rect2D;
using Lines = std::vector<std::string>;

// All elements get this one box, so the moves expected below come from neighbours the tests insert
// by hand, not from where the elements lie.
const Rect2D<short> kBox(0, 50, 0, 50);
const InputType kAny(InputType::ANY);

TEST(MenuFocusSelection, ReselectingIsRefusedSilently) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    Focusable& b = world.AddElement(page, "B", kBox);
    struct Step {
        const char* what;
        Focusable* element;
        bool result;
        Lines expected;
        Focusable* selected;
    };
    // The rows run in order on one page, so each starts from the selection the row before left.
    // "B" therefore expects A to lose the selection (event 12) before B gains it (event 11), while
    // a refused call must leave no event at all.
    const std::vector<Step> steps = {
        {"A", &a, true, {"A.event 11"}, &a},
        {"A again", &a, false, {}, &a},
        {"B", &b, true, {"A.event 12", "B.event 11"}, &b},
        {"nothing", nullptr, false, {}, &b},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(page.SetSelected(InputType(0), step.element), step.result) << step.what;
        // Taking the trace also empties it, so each row compares only the events of its own step.
        // Without this the lines of "A" would show up again under "A again".
        EXPECT_EQ(world.trace.Take(), step.expected) << step.what;
        EXPECT_EQ(page.GetSelected(InputType(0)), step.selected) << step.what;
    }
    // A is disabled only now, while B holds the selection, so the refusal below is due to the
    // disabling and not to A being selected already.
    a.InternalEnable(false);
    EXPECT_FALSE(page.SetSelected(InputType(0), &a)) << "a disabled element";
    EXPECT_EQ(page.GetSelected(InputType(0)), &b) << "keeps the old selection";
}

TEST(MenuFocusSelection, TheAnyControllerSelectsForEveryActiveController) {
    FocusWorld world;
    world.Activate(1);
    world.Activate(4);
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    Focusable& two = world.AddElement(page, "two", kBox, 2);
    EXPECT_TRUE(page.SetSelected(kAny, &a));
    // Controller 0 is expected to follow although the test activates only 1 and 4: the world
    // starts with it active.
    for (unsigned int c : {0u, 1u, 4u}) EXPECT_EQ(page.GetSelected(InputType(c)), &a) << c;
    EXPECT_EQ(page.GetSelected(InputType(2)), nullptr) << "inactive";
    EXPECT_EQ(page.GetSelected(kAny), &a) << "the first global selection";
    // None of the active controllers 0, 1 and 4 is expected to take this element, so the result
    // tells only that the request was accepted. The check on controller 0 shows that A stays
    // selected.
    EXPECT_TRUE(page.SetSelected(kAny, &two)) << "true even when no controller can select it";
    EXPECT_EQ(page.GetSelected(InputType(0)), &a);
    EXPECT_FALSE(page.SetSelected(InputType(9), &a)) << "no such controller";
}

// A row of elements whose right neighbours are given by index (-1: none), some disabled.
struct Chain : FocusWorld {
    // The FocusWorld base is built before the members, which is why AddPage can already run in the
    // initialiser of page. Both vectors must have the same length, since enabled is read at each
    // index of rights.
    Chain(const std::vector<int>& rights, const std::vector<bool>& enabled) : page(AddPage("P")) {
        // The elements are all made before any is linked, because a neighbour index may point
        // forward: with {1, -1} element 0 needs element 1 to exist.
        for (size_t i = 0; i < rights.size(); ++i)
            elements.push_back(&AddElement(page, std::string(1, static_cast<char>('A' + i)), kBox));
        for (size_t i = 0; i < rights.size(); ++i) {
            if (rights[i] >= 0)
                elements[i]->InsertNeighbor(InputType(0), Direction::RIGHT, elements[static_cast<size_t>(rights[i])]);
            elements[i]->InternalEnable(enabled[i]);
        }
        // Element 0 must be enabled in each row, as a disabled element refuses selection and the
        // move would then have no starting point.
        page.SetSelected(InputType(0), elements[0]);
        trace.Take();
    }
    Page& page;
    std::vector<Focusable*> elements;
};

TEST(MenuFocusSelection, MovesSkipUnselectableNeighboursAndWalksEnd) {
    struct Row {
        const char* what;
        std::vector<int> rights;
        std::vector<bool> enabled;
        int expected;  // index, -1: the move fails
    };
    // In {1, 2, 1} the walk goes A, B, C and back to B, the first neighbour it tried. In {1, 2, 3,
    // 2} it goes A, B, C, D, C, D and so on, never meeting B again, so a walk that watched only
    // for its first neighbour would not end. Both must give up and report failure.
    const std::vector<Row> rows = {
        {"the next one", {1, -1}, {true, true}, 1},
        {"past two disabled ones", {1, 2, 3, -1}, {true, false, false, true}, 3},
        {"no neighbour", {-1, -1}, {true, true}, -1},
        {"a chain ending on disabled ones", {1, 2, -1}, {true, false, false}, -1},
        {"a ring of disabled ones back to the first", {1, 2, 1}, {true, false, false}, -1},
        {"a loop that never passes the first again", {1, 2, 3, 2}, {true, false, false, false}, -1},
    };
    for (const Row& row : rows) {
        Chain world(row.rights, row.enabled);
        const bool moved = world.page.MoveSelection(InputType(0), Direction::RIGHT);
        EXPECT_EQ(moved, row.expected >= 0) << row.what;
        // A failed move must leave the selection where the constructor put it, hence index 0 when
        // the row expects -1.
        EXPECT_EQ(world.page.GetSelected(InputType(0)),
                  world.elements[static_cast<size_t>(row.expected >= 0 ? row.expected : 0)])
            << row.what;
    }
}

TEST(MenuFocusSelection, AnAnyControllerNeighbourServesEveryController) {
    FocusWorld world;
    world.Activate(1);
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    Focusable& b = world.AddElement(page, "B", kBox);
    Focusable& c = world.AddElement(page, "C", kBox);
    // With the mode on, moving controller 0 from A to B would take controller 1 along, as
    // GlobalSelectionsMoveTogether shows, and controller 1's own move would no longer start from
    // A.
    page.SetGlobalSelectionMode(false);  // each controller on its own
    a.InsertNeighbor(kAny, Direction::DOWN, &b);
    // Controller 1 now has two candidates downwards, B through the any-controller entry and C
    // through its own. Its own must win.
    a.InsertNeighbor(InputType(1), Direction::DOWN, &c);
    page.SetSelected(InputType(0), &a);
    page.SetSelected(InputType(1), &a);
    EXPECT_TRUE(page.MoveSelection(InputType(0), Direction::DOWN));
    EXPECT_TRUE(page.MoveSelection(InputType(1), Direction::DOWN));
    EXPECT_EQ(page.GetSelected(InputType(0)), &b) << "the any-controller neighbour";
    EXPECT_EQ(page.GetSelected(InputType(1)), &c) << "its own neighbour";
}

TEST(MenuFocusSelection, GlobalSelectionsMoveTogether) {
    struct Row {
        const char* what;
        bool singleMode;
        bool secondOnTarget;  // controller 1 starts on G2 rather than G1
        Lines expected;
        const char* secondEnds;
    };
    // The trace does not name the controller, so in the first row the same two lines appear twice,
    // once for controller 0 and once for controller 1 following it. The later checks on controller
    // 1 tell which of them moved.
    const std::vector<Row> rows = {
        {"single mode: 1 follows 0", true, false, {"G1.event 12", "G2.event 11", "G1.event 12", "G2.event 11"}, "G2"},
        {"mode off: 1 stays", false, false, {"G1.event 12", "G2.event 11"}, "G1"},
        {"1 already on the target: no path, no notification", true, true, {"G1.event 12", "G2.event 11"}, "G2"},
    };
    for (const Row& row : rows) {
        FocusWorld world;
        world.Activate(1);
        Page& page = world.AddPage("P");
        Focusable& g1 = world.AddElement(page, "G1", kBox);
        Focusable& g2 = world.AddElement(page, "G2", kBox);
        // Set up with the mode off, so that the controllers do not follow each other yet.
        page.SetGlobalSelectionMode(false);
        page.SetSelected(InputType(0), &g1);
        page.SetSelected(InputType(1), row.secondOnTarget ? &g2 : &g1);
        // The mode is set only after both selections are in place, and the trace is emptied after
        // that, so the expected lines hold nothing but the effects of the one SetSelected below.
        page.SetGlobalSelectionMode(row.singleMode);
        world.trace.Take();
        EXPECT_TRUE(page.SetSelected(InputType(0), &g2)) << row.what;
        EXPECT_EQ(world.trace.Take(), row.expected) << row.what;
        EXPECT_EQ(page.GetSelected(InputType(1)), std::string(row.secondEnds) == "G2" ? &g2 : &g1) << row.what;
        // The element keeps its own answer to whether a controller has it selected, and that must
        // agree with the page's record.
        EXPECT_EQ(g1.IsSelected(InputType(1)), std::string(row.secondEnds) == "G1") << row.what;
    }
}

TEST(MenuFocusSelection, AnAnyControllerDefaultServesTheRest) {
    FocusWorld world;
    world.Activate(1);
    world.Activate(2);
    Page& page = world.AddPage("P");
    Focusable& a = world.AddElement(page, "A", kBox);
    Focusable& b = world.AddElement(page, "B", kBox);
    Focusable& c = world.AddElement(page, "C", kBox);
    page.SetGlobalSelectionMode(false);  // each controller on its own
    page.AddDefaultElementTag(kAny, sorvo::Id::Hash("B"));
    page.AddDefaultElementTag(InputType(1), sorvo::Id::Hash("C"));
    page.AddDefaultElementTag(InputType(2), sorvo::Id::Hash("Missing"));
    // One unknown tag makes the whole call return false, yet the other tags still resolve, as the
    // table below relies on. The tags are used up either way, the failed one included.
    EXPECT_FALSE(page.ResolveDefaultElements()) << "a tag that names nothing";
    EXPECT_EQ(page.GetNbDefaultElementTags(), 0);
    struct Row {
        unsigned int controller;
        Focusable* expected;
    };
    // Controller 2 had a tag that failed, so it holds an explicit null and does not fall back to
    // B. Controller 5 had no tag at all and does get the any-controller default.
    for (const Row& row : std::vector<Row>{{0, &b}, {1, &c}, {2, nullptr}, {5, &b}})
        EXPECT_EQ(page.GetDefaultElement(InputType(row.controller)), row.expected) << row.controller;
    sorvo::InputType::Mask mask;
    for (unsigned int k : {0u, 1u, 2u}) mask.Activate(InputType(k));
    // One bit is set for each controller whose selection changed: 1 + 2 + 4 = 0x07 for controllers
    // 0, 1 and 2.
    EXPECT_EQ(page.SelectDefaultElements(mask).GetBits(), 0x07);
    EXPECT_EQ(page.GetSelected(InputType(0)), &b);
    EXPECT_EQ(page.GetSelected(InputType(1)), &c);
    EXPECT_EQ(page.GetSelected(InputType(2)), &a) << "an explicit null: the first compatible element";
    EXPECT_EQ(page.SelectDefaultElements(mask).GetBits(), 0) << "nothing to change: no bit";
}

TEST(MenuFocusSelection, TheFocusableIteratorStopsOnlyOnFocusables) {
    FocusWorld world;
    Page& page = world.AddPage("P");
    // Plain elements stand before, between and after the two focusables, so the iterator has to
    // skip at both ends as well as in the middle, in either direction.
    page.AppendElement(new sorvo::Element);
    Focusable& a = world.AddElement(page, "A", kBox);
    page.AppendElement(new sorvo::Element);
    Focusable& b = world.AddElement(page, "B", kBox);
    page.AppendElement(new sorvo::Element);
    std::vector<Focusable*> forward, backward;
    Page::FocusableIterator it(page);
    for (; !it.EndOfList(); ++it) forward.push_back(*it);
    EXPECT_EQ(it.GetIndex(), -1) << "past the last focusable";
    // The same iterator is used again after running off the end, so ResetOnLast must bring it back
    // from index -1.
    for (it.ResetOnLast(); !it.EndOfList(); --it) backward.push_back(*it);
    EXPECT_EQ(forward, (std::vector<Focusable*>{&a, &b}));
    EXPECT_EQ(backward, (std::vector<Focusable*>{&b, &a}));
    Page& empty = world.AddPage("E");
    empty.AppendElement(new sorvo::Element);
    EXPECT_FALSE(empty.HasFocusableElement());
    EXPECT_TRUE(page.HasFocusableElement());
    // The index counts focusables only. B is the fourth element on the page but focusable number
    // 1.
    EXPECT_EQ(page.GetFocusable(1), &b);
}

}  // namespace
