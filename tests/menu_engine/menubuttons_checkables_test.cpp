// Check boxes and radio buttons: a checkable toggles before it tells its activation, a disabled
// one does nothing; a radioable only checks and unchecks the rest of its group (the radioables
// its neighbour links reach, not across other elements), also through the "Checked" property; the
// checked looks; a densely linked group is walked once per member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/genericproperty.h"
#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::TestWidget;
using namespace sorvo;
namespace gp = sorvo::genericproperty;
using Lines = std::vector<std::string>;

// CheckWorld puts real check boxes and radios on one page, gives each a TestWidget and lets a test
// change them directly. What a change did is then read from three places: the checked flags, the
// widget's count of state changes, and the trace, which Take() returns and empties. Take()
// therefore has to run before the step under test whenever the set-up may have left lines behind.
struct CheckWorld : FocusWorld {
    CheckWorld() : page(AddPage("P")) {}
    template <class T>
    T& Add(const std::string& name) {
        // Nothing here deletes the element or its widget, so the returned reference is good only
        // while the page holds the element. The name becomes the Id, the prefix of trace lines
        // such as "BOX.event 13" and the key in widgets, so it must be unique within one world.
        T* element = new T;
        auto* widget = new TestWidget(trace, name, Rect2D<short>(0, 10, 0, 10));
        element->SetWidget(widget);
        element->SetId(Id::Hash(name.c_str()));
        trace.Name(element->GetId(), name);
        page.AppendElement(element);
        widgets[name] = widget;
        return *element;
    }
    // Neighbours both ways (a down, b up).
    static void Link(Focusable& a, Focusable& b) {
        // A link counts for whichever controller asks, and InsertNeighbor sets one direction only.
        // Without the second call a walk could go down the group but never back up.
        a.InsertNeighbor(InputType(InputType::ANY), Direction::DOWN, &b);
        b.InsertNeighbor(InputType(InputType::ANY), Direction::UP, &a);
    }
    // The checked flags of the elements, "1" or "0" each.
    static std::string Checked(std::initializer_list<const Checkable*> elements) {
        std::string flags;
        for (const Checkable* e : elements) flags += e->IsChecked() ? "1" : "0";
        return flags;
    }
    Page& page;
};

TEST(MenuButtonsCheckables, ACheckableTogglesThenTellsAndADisabledOneDoesNothing) {
    CheckWorld world;
    Checkable& box = world.Add<Checkable>("BOX");
    // False is no sign of failure: the box has toggled and raised its event, and a disabled box
    // answers false too. The flag, the widget count and the trace tell the two apart.
    EXPECT_FALSE(box.Activate());
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(world.Widget("BOX").stateChanges, 1);
    EXPECT_EQ(world.trace.Take(), Lines{"BOX.event 13"});
    box.Activate();
    EXPECT_FALSE(box.IsChecked());
    world.trace.Take();
    box.InternalEnable(false);
    // Taken after the disabling, so that a notice given for that is not charged to the Activate
    // below.
    const int changes = world.Widget("BOX").stateChanges;
    EXPECT_FALSE(box.Activate());
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(world.Widget("BOX").stateChanges, changes);
    EXPECT_EQ(world.trace.Take(), Lines{});
}

TEST(MenuButtonsCheckables, ARadioOnlyChecksAndUnchecksTheRestOfItsGroup) {
    CheckWorld world;
    Radioable& a = world.Add<Radioable>("A");
    Radioable& b = world.Add<Radioable>("B");
    Radioable& c = world.Add<Radioable>("C");
    // A and C are no direct neighbours: C leads up to B, and B up to A.
    CheckWorld::Link(a, b);
    CheckWorld::Link(b, c);
    a.SetChecked(true);
    world.trace.Take();
    EXPECT_FALSE(a.Activate()) << "a checked radio stays checked";
    EXPECT_EQ(CheckWorld::Checked({&a, &b, &c}), "100");
    EXPECT_EQ(world.trace.Take(), Lines{});
    // Unchecking A raises no event of its own; the trace holds C's activation alone.
    c.Activate();
    EXPECT_EQ(CheckWorld::Checked({&a, &b, &c}), "001") << "reached through B";
    EXPECT_EQ(world.trace.Take(), Lines{"C.event 13"});
    // A is unchecked by now, so an activation that went through would turn "001" into "100".
    a.InternalEnable(false);
    EXPECT_FALSE(a.Activate());
    EXPECT_EQ(CheckWorld::Checked({&a, &b, &c}), "001");
}

TEST(MenuButtonsCheckables, TheCheckedPropertyOfARadio) {
    CheckWorld world;
    Radioable& a = world.Add<Radioable>("A");
    Radioable& b = world.Add<Radioable>("B");
    CheckWorld::Link(a, b);
    b.SetChecked(true);
    // Writing the property does the group work as well: B was checked, so the flags go from "01"
    // to "10".
    EXPECT_EQ(a.SetDirectProperty(DetailedProperty(gp::CHECKED), true), 1u);
    EXPECT_EQ(CheckWorld::Checked({&a, &b}), "10");
    EXPECT_TRUE(a.GetDirectProperty<bool>(DetailedProperty(gp::CHECKED)));
    // Clearing the checked radio picks no replacement; a group may stand with none checked.
    a.SetDirectProperty(DetailedProperty(gp::CHECKED), false);
    EXPECT_EQ(CheckWorld::Checked({&a, &b}), "00") << "none checked";
}

TEST(MenuButtonsCheckables, GroupsJoinedByAnotherElementStayApart) {
    CheckWorld world;
    Radioable& a = world.Add<Radioable>("A");
    Checkable& box = world.Add<Checkable>("BOX");
    Focusable& plain = world.Add<Focusable>("PLAIN");
    Radioable& b = world.Add<Radioable>("B");
    Radioable& c = world.Add<Radioable>("C");
    // The chain is A, BOX, B, PLAIN, C. BOX can be checked but is no radio, and PLAIN can't be
    // checked at all; both end a group.
    CheckWorld::Link(a, box);
    CheckWorld::Link(box, b);
    CheckWorld::Link(b, plain);
    CheckWorld::Link(plain, c);
    a.SetChecked(true);
    box.SetChecked(true);
    c.SetChecked(true);
    // B comes last because it has a foreign element on either side: a walk that crossed BOX would
    // clear A, and one that crossed PLAIN would clear C.
    b.SetChecked(true);
    EXPECT_EQ(CheckWorld::Checked({&a, &box, &b, &c}), "1111");
}

TEST(MenuButtonsCheckables, CheckedLooks) {
    struct Row {
        const char* what;
        bool checked, enabled;
        int pressed, over, selected;  // the controller, -1 for none
        int state;
    };
    // The rows fix the ranking among checked looks: disabled beats pressed, and pressed beats over
    // and selected. Over and selected combine even when they come from different controllers, here
    // 0 and 1.
    const Row rows[] = {
        {"unchecked, over", false, true, -1, 0, -1, focusableState::OVER},
        {"checked", true, true, -1, -1, -1, checkableState::CHKENABLED},
        {"checked and pressed", true, true, 0, 0, 0, checkableState::CHKPRESSED},
        {"checked, disabled", true, false, 0, -1, -1, checkableState::CHKDISABLED},
        {"checked, selected", true, true, -1, -1, 1, checkableState::CHKSELECTED},
        {"checked, over", true, true, -1, 0, -1, checkableState::CHKOVER},
        {"checked, over by one, selected by another", true, true, -1, 0, 1, checkableState::CHKOVER_SELECTED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CheckWorld world;
        Checkable& box = world.Add<Checkable>("BOX");
        box.SetChecked(row.checked);
        if (row.pressed >= 0) box.SetPressed(InputType(row.pressed), true);
        if (row.over >= 0) box.SetOver(InputType(row.over), true);
        if (row.selected >= 0) box.SetSelected(InputType(row.selected), true);
        // Disabling comes last, so that the press is already on the element when the disabled look
        // has to win.
        box.InternalEnable(row.enabled);
        EXPECT_EQ(box.GetStateIndex(), row.state);
    }
}

TEST(MenuButtonsCheckables, ADenselyLinkedGroupIsDoneAtOnce) {
    // Fourteen radios each linked to every other: walking every chain of links would take 13!
    // steps.
    CheckWorld world;
    std::vector<Radioable*> group;
    for (int i = 0; i < 14; ++i) group.push_back(&world.Add<Radioable>("R" + std::to_string(i)));
    for (size_t i = 0; i < group.size(); ++i) {
        unsigned int key = 0;
        for (size_t j = 0; j < group.size(); ++j) {
            if (i == j) continue;
            // Each of the 13 neighbours gets its own pair of controller and direction: key 7 gives
            // controller 1 and direction 2, and the last key, 12, gives controller 2 and direction
            // 2. A shared pair would leave the group less densely linked.
            group[i]->InsertNeighbor(InputType(key / 5), static_cast<Direction::Type>(key % 5), group[j]);
            ++key;
        }
    }
    // The qualified call runs Checkable's own SetChecked and so skips the group work. All fourteen
    // end up checked, which leaves the next call thirteen flags to clear in one walk.
    for (Radioable* r : group) r->Checkable::SetChecked(true);
    group[5]->SetChecked(true);
    for (size_t i = 0; i < group.size(); ++i) EXPECT_EQ(group[i]->IsChecked(), i == 5) << i;
}

}  // namespace
