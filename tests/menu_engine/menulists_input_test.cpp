// List box input: keys move the current item or hand the selection on (wrapping or not, by the
// list's direction), Home and End at their ends are not handled, event 15 follows a move; the
// pointer's targets raise event 16 as they change, a press held on one item and released on
// another activates nothing, the spacing hits nothing; the suggested point and selectability.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/document/area.h"
#include "menu_engine/states/state.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/listbox.h"
#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using namespace sorvo;
using Lines = std::vector<std::string>;

// The fixed underlying type lets these convert to the unsigned codes that the rows and KeyDown
// take. kActivate is the press key.
enum : unsigned int { kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kHome = 36, kEnd = 35, kActivate = 1536 };

// For ASCII only: where char is signed, a byte above 127 would be sign-extended into a different
// unit.
BasicString<unsigned short> Units(const std::string& ascii) {
    BasicString<unsigned short> units;
    for (char c : ascii) units.push_back(static_cast<unsigned short>(c));
    return units;
}

// Page P holding the list element L at (0, 0): places of 100 x 20 spaced 10, five of them.
struct ListPage : FocusWorld {
    // The timing manager and the key mapper are in place before any widget is made. Places repeat
    // every 30 units, 20 of height and 10 of spacing, so item i covers 30i to 30i + 20. Naming the
    // id in the trace is what makes its events read "L.event n".
    ListPage() : page(AddPage("P")) {
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        KeyMapper::SetSingleton(&mapper);
        item.reset(new Area);
        item->SetStaticBox(Rect2D<short>(0, 100, 0, 20));
        element = new Focusable;
        list = new ListBox;
        list->SetCurrentState(new ScaleState);
        list->GetItemLink().SetArea(nullptr, item.get());
        list->SetItemSpacing(10);
        list->SetItemsMax(5);
        element->SetWidget(list);
        element->SetId(Id::Hash("L"));
        trace.Name(element->GetId(), "L");
        page.AppendElement(element);
    }
    // The order matters: the list holds a plain pointer to the item area, so the pages, which own
    // the list, go first. Left to the base class they would be destroyed after this struct's
    // members. The mapper is unset before the member it points to dies.
    ~ListPage() {
        KeyMapper::SetSingleton(nullptr);
        pages.clear();
        item.reset();
        TimingStrategyManager::DeleteSingleton();
    }
    // The items are labelled with their own index, and the first one added to an empty list
    // becomes current without a call to SetCurrentItem.
    void Fill(int count) {
        for (int i = 0; i < count; ++i) list->AddItem(Units(std::to_string(i)), nullptr);
    }
    // The list events (15 and 16) raised since the last call.
    Lines ListEvents() {
        // Taking empties the whole trace, so lines of other kinds are dropped too and cannot be
        // looked at afterwards.
        Lines events;
        for (const std::string& line : trace.Take())
            if (line == "L.event 15" || line == "L.event 16") events.push_back(line);
        return events;
    }
    // Calls the widget directly, without the page's dispatch, so the result and the message are
    // the list's own answer.
    bool KeyDown(unsigned int code, MessageData& message) { return list->OnKeyDown(element, Key(0, code), message); }
    void Move(short x, short y) {
        MessageData message;
        list->OnMouseMove(element, Pointer(0, x, y), message);
    }

    KeyMapperCorvane mapper;
    Page& page;
    std::unique_ptr<Area> item;
    Focusable* element = nullptr;  // owned by the page
    ListBox* list = nullptr;       // owned by the element
};

TEST(MenuListsInput, KeysMoveTheItemOrHandTheSelectionOn) {
    struct Row {
        const char* name;
        bool horizontal, wrap;
        int items, current;
        unsigned int key;
        // Handled and direction are separate answers. Handing the selection on is handled, with a
        // direction set and the item unchanged; an unhandled key leaves the direction at NONE. Up
        // at item 0 of five gives true and UP without wrap, but true, NONE and item 4 with it.
        bool handled;
        int after;
        Direction::Type direction;
        // Event 15 marks the move and not a change of index: a single item with wrap goes from 0
        // to 0 and still raises it.
        Lines events;
    };
    const Row rows[] = {
        {"up at the first without wrap leaves", false, false, 5, 0, kUp, true, 0, Direction::UP, {}},
        {"up at the first with wrap goes to the last", false, true, 5, 0, kUp, true, 4, Direction::NONE, {"L.event 15"}},
        {"down moves on", false, false, 5, 2, kDown, true, 3, Direction::NONE, {"L.event 15"}},
        {"down at the last without wrap leaves", false, false, 5, 4, kDown, true, 4, Direction::DOWN, {}},
        {"left in a vertical list leaves", false, false, 5, 2, kLeft, true, 2, Direction::LEFT, {}},
        {"right in a vertical list leaves", false, false, 5, 2, kRight, true, 2, Direction::RIGHT, {}},
        {"up in a horizontal list leaves", true, false, 5, 2, kUp, true, 2, Direction::UP, {}},
        {"down in a horizontal list leaves", true, false, 5, 2, kDown, true, 2, Direction::DOWN, {}},
        {"right in a horizontal list moves", true, false, 5, 2, kRight, true, 3, Direction::NONE, {"L.event 15"}},
        {"left at the first of a horizontal list is not handled", true, false, 5, 0, kLeft, false, 0, Direction::NONE,
         {}},
        {"Home at the first is not handled", false, false, 5, 0, kHome, false, 0, Direction::NONE, {}},
        {"Home elsewhere goes to the first", false, false, 5, 3, kHome, true, 0, Direction::NONE, {"L.event 15"}},
        {"End at the last is not handled", false, false, 5, 4, kEnd, false, 4, Direction::NONE, {}},
        {"one item with wrap still counts as a move", false, true, 1, 0, kDown, true, 0, Direction::NONE,
         {"L.event 15"}},
        {"an empty list hands the selection on", false, false, 0, -1, kDown, true, -1, Direction::DOWN, {}},
        {"the press key on an empty list is not handled", false, false, 0, -1, kActivate, false, -1,
         Direction::NONE, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new world for each row, since the current item, the trace and the singletons would
        // otherwise carry over. The old one is torn down before the next is built.
        ListPage world;
        world.list->SetHorizontal(r.horizontal);
        world.list->SetWrapAround(r.wrap);
        world.Fill(r.items);
        // An empty list has no current item, shown as -1, so there is nothing to set.
        if (r.current >= 0) world.list->SetCurrentItem(r.current, false, true);
        // Drops what the filling and the setup raised, so the events compared below come from the
        // key alone.
        world.trace.Take();
        MessageData message;
        EXPECT_EQ(world.KeyDown(r.key, message), r.handled);
        EXPECT_EQ(world.list->GetCurrentItem(), r.after);
        EXPECT_EQ(message.GetSelectionDirection(), r.direction);
        EXPECT_EQ(world.ListEvents(), r.events);
    }
}

// The press records the current item as the down target and marks the element pressed for input 0.
// The release must undo both, or the item would stay held.
TEST(MenuListsInput, APressKeyHoldsTheCurrentItemUntilItsRelease) {
    ListPage world;
    world.Fill(3);
    world.list->SetCurrentItem(1, false, true);
    MessageData down;
    EXPECT_TRUE(world.KeyDown(kActivate, down));
    EXPECT_EQ(world.list->GetDownTarget(), 1);
    EXPECT_TRUE(world.element->IsPressed(InputType(0)));
    MessageData up;
    EXPECT_TRUE(world.list->OnKeyUp(world.element, Key(0, kActivate), up));
    EXPECT_EQ(world.list->GetDownTarget(), -1);
    EXPECT_FALSE(world.element->IsPressed(InputType(0)));
}

TEST(MenuListsInput, PointerTargetsRaiseEvent16AsTheyChange) {
    ListPage world;
    world.Fill(5);
    world.trace.Take();
    // Item 2 covers 60 to 80, so 70 and 75 are the same target and the second move raises nothing;
    // 100 falls in item 3, which covers 90 to 110. Leaving is a change too: the target goes back
    // to -1 with one more event.
    world.Move(50, 70);
    EXPECT_EQ(world.list->GetPointerTarget(InputType(0)), 2);
    EXPECT_EQ(world.trace.Take(), Lines{"L.event 16"});
    world.Move(50, 75);
    EXPECT_EQ(world.trace.Take(), Lines{}) << "the same item";
    world.Move(50, 100);
    EXPECT_EQ(world.list->GetPointerTarget(InputType(0)), 3);
    EXPECT_EQ(world.trace.Take(), Lines{"L.event 16"});
    MessageData message;
    world.list->OnMouseLeave(world.element, Pointer(0, 500, 500), message);
    EXPECT_EQ(world.list->GetPointerTarget(InputType(0)), -1);
    EXPECT_EQ(world.trace.Take(), Lines{"L.event 16"});
}

TEST(MenuListsInput, APressDraggedToAnotherItemActivatesNothing) {
    ListPage world;
    world.Fill(5);
    // The move comes before the press, as with a real pointer, so that item 2 is already the
    // target when the button goes down.
    world.Move(50, 70);
    MessageData message;
    world.list->OnMouseDown(world.element, Pointer(0, 50, 70, 1), message);
    EXPECT_EQ(world.list->GetDownTarget(), 2);
    world.trace.Take();
    world.Move(50, 100);
    EXPECT_EQ(world.list->GetPointerTarget(InputType(0)), -1) << "only the pressed item can be over";
    world.list->OnMouseUp(world.element, Pointer(0, 50, 100, 1), message);
    EXPECT_EQ(world.list->GetDownTarget(), -1);
    // Still the item that was current after the filling: neither the pressed item 2 nor item 3
    // under the release was taken.
    EXPECT_EQ(world.list->GetCurrentItem(), 0);
    const Lines events = world.trace.Take();
    // Counted rather than compared whole, because the release may raise other events, such as a
    // target change, which do not matter here.
    EXPECT_EQ(std::count(events.begin(), events.end(), "L.event 15"), 0);
    EXPECT_FALSE(message.HasSelectionChanged());
}

TEST(MenuListsInput, AClickMakesTheItemCurrentAndRaises15) {
    ListPage world;
    world.Fill(5);
    world.Move(50, 100);
    MessageData message;
    world.list->OnMouseDown(world.element, Pointer(0, 50, 100, 1), message);
    // The press is cleared away, so the single event 15 counted below must come from the release.
    world.trace.Take();
    world.list->OnMouseUp(world.element, Pointer(0, 50, 100, 1), message);
    EXPECT_EQ(world.list->GetCurrentItem(), 3);
    const Lines events = world.trace.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "L.event 15"), 1);
    EXPECT_TRUE(message.HasSelectionChanged());
}

TEST(MenuListsInput, TargetsSuggestedPointAndSelectability) {
    ListPage world;
    EXPECT_FALSE(world.list->IsSelectable(InputType(0), world.element)) << "empty";
    world.Fill(5);
    EXPECT_TRUE(world.list->IsSelectable(InputType(0), world.element));
    struct Row {
        short y;
        int item;
    };
    // Both edges of an item belong to it: 20 is still item 0 and 30 already item 1, while 25 lies
    // in the spacing. The last item ends at 140, so 145 hits nothing, and neither does -1.
    const Row rows[] = {{0, 0}, {20, 0}, {25, -1}, {30, 1}, {135, 4}, {140, 4}, {145, -1}, {-1, -1}};
    for (const Row& r : rows)
        EXPECT_EQ(world.list->FindItemAtPosition(Vector2D<short>(50, r.y)), r.item) << "y " << r.y;
    // One past the width of 100, at a height where item 0 would otherwise be hit.
    EXPECT_EQ(world.list->FindItemAtPosition(Vector2D<short>(101, 10)), -1);
    world.list->SetCurrentItem(3, false, true);
    // For item 3, from 90 to 110, the point is halfway across but three quarters along the height:
    // 90 + 15 = 105, not the middle at 100.
    const Vector2D<short> suggested = world.list->SuggestMousePosition();
    EXPECT_EQ(suggested.x, 50);
    EXPECT_EQ(suggested.y, 105);
}

}  // namespace
