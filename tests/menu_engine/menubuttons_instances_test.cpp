// Button instances: the element's state moves the button area to the state's frame and plays to
// (not into) the next state's start; arrow keys ask for a move; the activate and escape keys and
// the pointer press and act on release (not when the page cancels); a release off the element
// schedules a pointer move; the time offset stays 0; a template that is no button area is left
// alone; a radio button's instance shows its twelve looks. The page's own road: over, press,
// release activates.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/keymappercorvane.h"
#include "menu_engine/states/timingstrategymanager.h"
#include "menu_engine/widgets/areainstance.h"
#include "tests/support/menu_focus.h"

namespace {

using menutest::FocusWorld;
using menutest::Key;
using menutest::Pointer;
using namespace sorvo;
using Lines = std::vector<std::string>;

// Key codes that the tests wrap with Key(controller, code) and hand to the instance. The first
// four ask for a move in their direction and press nothing; the last two press the element on the
// way down and raise its event on release. The KeyMapper set by ButtonPage has to be in place
// while they are handled.
enum : unsigned int { kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kActivate = 1536, kEscape = 1537 };

// Page P holding the button element NEXT, whose instance shows a button area of state frames 0 to
// 50 at 100 ms per frame (or a plain area), and the console's key table.
struct ButtonPage : FocusWorld {
    // The order matters: InitState shows the first state at once, so the timing manager, the
    // current state and the linked template have to be there before it. A new page's clock
    // therefore reads "0 stop 1000 playing", not an unset time.
    explicit ButtonPage(bool buttonArea = true) : page(AddPage("P")) {
        TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
        templateArea.reset(buttonArea ? new Button : new Area);
        KeyMapper::SetSingleton(&mapper);
        element = new Focusable;
        instance = new ButtonInstance;
        instance->SetCurrentState(new ScaleState);
        // The link gets a plain pointer; the area stays owned by templateArea and has to outlive
        // the instance.
        instance->GetLink().SetArea(nullptr, templateArea.get());
        element->SetWidget(instance);
        element->SetId(Id::Hash("NEXT"));
        trace.Name(element->GetId(), "NEXT");
        page.AppendElement(element);
        instance->InitState(element);
        // Drops whatever the set-up raised, so that Events() starts with the test's own actions.
        trace.Take();
    }
    // The pages go first, because the instance on them is linked to the template. Left to the
    // language, templateArea, a member of this struct, would be destroyed before pages, which
    // belongs to the base. The key mapper is unset because it is a member too, and the singleton
    // pointer would outlive it.
    ~ButtonPage() {
        KeyMapper::SetSingleton(nullptr);
        pages.clear();
        templateArea.reset();
        TimingStrategyManager::DeleteSingleton();
    }
    // Only for a world made with buttonArea true: for a plain Area the cast gives null, and this
    // would dereference it.
    Button& button() { return *cast<Button>(templateArea.get()); }
    // The instance's time, next stop and playing flag.
    std::string Clock() const {
        return std::to_string(instance->GetTime()) + " stop " + std::to_string(instance->GetNextStop()) +
               (instance->IsPlaying() ? " playing" : " still");
    }
    // The events raised since the last call ("NEXT.event 13").
    Lines Events() { return trace.Take(); }

    KeyMapperCorvane mapper;
    Page& page;
    std::unique_ptr<Area> templateArea;
    // Both are plain pointers to objects reached through the page, so they are not to be used once
    // pages has been cleared.
    Focusable* element = nullptr;
    ButtonInstance* instance = nullptr;
};

TEST(MenuButtonsInstances, AStatePlaysItsStretchAndStopsShortOfTheNext) {
    ButtonPage world;
    EXPECT_EQ(world.Clock(), "0 stop 1000 playing") << "the first state shown without a move";
    world.element->SetOver(InputType(0), true);
    // A state starts at its index times ten frames, and a frame lasts 100 ms: over is state 4, so
    // frame 40 and 4000 ms. The stop is the start of the next state, 5000.
    EXPECT_EQ(world.Clock(), "4000 stop 5000 playing");
    // The template is moved along with the instance; it is the area that holds the frames.
    EXPECT_EQ(world.button().GetTime(), 4000u);
    // Three ticks of 300 lead from 4000 to 4900. The fourth would reach 5200, past the stop, so
    // the time stays at 4900 and only the playing flag drops. Landing on 5000 would show the first
    // frame of the next state.
    const char* const ticks[] = {"4300 stop 5000 playing", "4600 stop 5000 playing", "4900 stop 5000 playing",
                                 "4900 stop 5000 still", "4900 stop 5000 still"};
    for (const char* expected : ticks) {
        world.instance->PropagateTime(0u, 300u, true);
        EXPECT_EQ(world.Clock(), expected);
    }
    // The last state (frame 50): no later start, so no stop.
    world.page.SetSelected(InputType(0), world.element);
    // The hover set above is still on, so selecting gives the combined state and not plain
    // selected.
    ASSERT_EQ(world.element->GetStateIndex(), focusableState::OVER_SELECTED);
    EXPECT_EQ(world.Clock(), "5000 stop 5000 playing");
    // The parent's time never moves it.
    EXPECT_FALSE(world.instance->PropagateTime(200, true, true));
    EXPECT_EQ(world.instance->GetTime(), 5000u);
}

TEST(MenuButtonsInstances, KeysMoveOrPressAndActOnRelease) {
    struct Row {
        const char* what;
        unsigned int code;
        bool cancel;
        bool downHandled;
        Direction::Type direction;  // NONE when no move is asked
        bool pressedBetween;
        Lines events;
    };
    // Arrow rows expect a direction and no press; activate and escape rows expect a press and no
    // direction. The two cancelled rows differ from their plain ones in the events alone, so a
    // cancel still has to let go of the press.
    const Row rows[] = {
        {"up", kUp, false, true, Direction::UP, false, {}},
        {"down", kDown, false, true, Direction::DOWN, false, {}},
        {"left", kLeft, false, true, Direction::LEFT, false, {}},
        {"right", kRight, false, true, Direction::RIGHT, false, {}},
        {"activate", kActivate, false, true, Direction::NONE, true, {"NEXT.event 13"}},
        {"escape", kEscape, false, true, Direction::NONE, true, {"NEXT.event 14"}},
        {"activate cancelled", kActivate, true, true, Direction::NONE, true, {}},
        {"escape cancelled", kEscape, true, true, Direction::NONE, true, {}},
        {"another key", 65, false, false, Direction::NONE, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ButtonPage world;
        MessageData down;
        EXPECT_EQ(world.instance->OnKeyDown(world.element, Key(0, row.code), down), row.downHandled);
        EXPECT_EQ(down.HasSelectionDirectionChanged(), row.direction != Direction::NONE);
        if (row.direction != Direction::NONE) { EXPECT_EQ(down.GetSelectionDirection(), row.direction); }
        // Capture is asked for together with the press, so the two share one expected value. An
        // arrow key gets neither, though it counts as handled.
        EXPECT_EQ(down.GetRequestedKeyCapture(), row.pressedBetween);
        EXPECT_EQ(world.element->IsPressed(InputType(0)), row.pressedBetween);
        // A second MessageData, so that nothing the key down asked for can pass for an answer to
        // the key up.
        MessageData up;
        if (row.cancel) up.SetCancelInProgress();
        world.instance->OnKeyUp(world.element, Key(0, row.code), up);
        EXPECT_FALSE(world.element->IsPressed(InputType(0)));
        EXPECT_EQ(world.Events(), row.events);
    }
}

TEST(MenuButtonsInstances, ARepeatedPressKeyIsSwallowed) {
    ButtonPage world;
    MessageData down;
    // The third argument makes this a repeat. It is answered as handled, yet it neither presses
    // nor asks for capture, unlike the same key without that argument.
    EXPECT_TRUE(world.instance->OnKeyDown(world.element, Key(0, kActivate, 2), down));
    EXPECT_FALSE(down.GetRequestedKeyCapture());
    EXPECT_FALSE(world.element->IsPressed(InputType(0)));
}

TEST(MenuButtonsInstances, PointerReleases) {
    struct Row {
        const char* what;
        bool over, selected, cancel;
        bool selectAsked, moveScheduled;
        Lines events;
    };
    // The pointer stays at 5, 5 in each row, so it is the element's over flag and not the position
    // that decides whether a release activates. A release over an element already selected doesn't
    // ask for the selection again.
    const Row rows[] = {
        {"over, not selected: selected and activated", true, false, false, true, false, {"NEXT.event 13"}},
        {"over and selected: activated", true, true, false, false, false, {"NEXT.event 13"}},
        {"off the element: a pointer move", false, false, false, false, true, {}},
        {"cancelled", true, false, true, false, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ButtonPage world;
        if (row.selected) world.page.SetSelected(InputType(0), world.element);
        if (row.over) world.element->SetOver(InputType(0), true);
        MessageData data;
        EXPECT_TRUE(world.instance->OnMouseDown(world.element, Pointer(0, 5, 5, 1), data));
        EXPECT_TRUE(world.element->IsPressed(InputType(0)));
        // Hovering, selecting and pressing may have raised events; they are dropped so that the
        // row compares the release alone.
        world.Events();
        MessageData release;
        if (row.cancel) release.SetCancelInProgress();
        EXPECT_TRUE(world.instance->OnMouseUp(world.element, Pointer(0, 5, 5, 1), release));
        EXPECT_FALSE(world.element->IsPressed(InputType(0)));
        EXPECT_EQ(release.HasSelectionChanged(), row.selectAsked);
        EXPECT_EQ(release.IsMouseMoveScheduled(), row.moveScheduled);
        EXPECT_EQ(world.Events(), row.events);
    }
}

TEST(MenuButtonsInstances, OnlyTheMainButtonPressesAndTheHoverFollowsEnterAndLeave) {
    ButtonPage world;
    MessageData data;
    // Button 2 is answered as not handled, both down and up, and leaves the element unpressed.
    EXPECT_FALSE(world.instance->OnMouseDown(world.element, Pointer(0, 5, 5, 2), data));
    EXPECT_FALSE(world.instance->OnMouseUp(world.element, Pointer(0, 5, 5, 2), data));
    EXPECT_FALSE(world.element->IsPressed(InputType(0)));
    EXPECT_TRUE(world.instance->OnMouseEnter(world.element, Pointer(0, 5, 5), data));
    EXPECT_EQ(world.element->GetStateIndex(), focusableState::OVER);
    EXPECT_TRUE(world.instance->OnMouseLeave(world.element, Pointer(0, 500, 5), data));
    EXPECT_EQ(world.element->GetStateIndex(), focusableState::ENABLED);
}

TEST(MenuButtonsInstances, TheTimeOffsetStaysZero) {
    ButtonPage world;
    // The setters can be called but leave no mark. Both values are nonzero, so a stored one would
    // show below.
    world.instance->SetTimeOffset(700);
    world.instance->SetIndexOffset(7);
    EXPECT_EQ(world.instance->GetTimeOffset(), 0);
    EXPECT_EQ(world.instance->GetIndexOffset(), 0);
}

TEST(MenuButtonsInstances, ATemplateThatIsNoButtonAreaIgnoresStateChanges) {
    ButtonPage world(false);
    world.element->SetOver(InputType(0), true);
    // The stop stays at 0, where a button area would give 4000 and 5000 for the same hover.
    EXPECT_EQ(world.Clock(), "0 stop 0 playing");
    EXPECT_EQ(world.templateArea->GetTime(), 0u);
    // No expectation follows: the call only has to get through with such a template.
    world.instance->Draw();
}

TEST(MenuButtonsInstances, ACheckBoxShowsItsCheckedStates) {
    FocusWorld world;
    // This test uses a bare FocusWorld, so it creates the timing manager itself and deletes it at
    // the end, after the page and the template are gone.
    TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
    {
        Page& page = world.AddPage("P");
        std::unique_ptr<CheckBox> look(new CheckBox);
        auto* element = new Radioable;
        auto* instance = new RadioButtonInstance;
        instance->SetCurrentState(new ScaleState);
        instance->GetLink().SetArea(nullptr, look.get());
        element->SetWidget(instance);
        page.AppendElement(element);
        instance->InitState(element);
        struct Step {
            const char* what;
            std::function<void()> change;
            unsigned int time, stop;
        };
        // The steps build on each other and must run in this order. A checked look starts 6000 ms
        // after its unchecked one: over goes from 4000 to 10000 when checked, and pressed falls
        // from 7000 to 1000 when unchecked. The hover from the first step stays on, but the press
        // outranks it.
        const Step steps[] = {
            {"over", [&] { element->SetOver(InputType(0), true); }, 4000, 5000},
            {"checked by activation: checked over", [&] { element->Activate(); }, 10000, 11000},
            {"pressed", [&] { element->SetPressed(InputType(0), true); }, 7000, 8000},
            {"unchecked, still pressed", [&] { element->SetChecked(false); }, 1000, 2000},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            EXPECT_EQ(instance->GetTime(), step.time);
            EXPECT_EQ(instance->GetNextStop(), step.stop);
            EXPECT_EQ(look->GetTime(), step.time);
        }
        // Has to come before the block ends, since look is destroyed there and the instance is
        // still linked to it.
        world.pages.clear();
    }
    TimingStrategyManager::DeleteSingleton();
}

TEST(MenuButtonsInstances, ThePagesPointerRoadActivatesTheButton) {
    ButtonPage world;
    MessageData data;
    world.page.MouseMove(Pointer(0, 10, 10), data, true);
    EXPECT_EQ(world.element->GetStateIndex(), focusableState::OVER);
    EXPECT_EQ(world.instance->GetTime(), 4000u);
    world.page.MouseDown(Pointer(0, 10, 10, 1), data);
    EXPECT_EQ(world.element->GetStateIndex(), focusableState::PRESSED);
    // Pressed is state 1, so the clock jumps back from 4000 to 1000 although the pointer is still
    // over the button.
    EXPECT_EQ(world.instance->GetTime(), 1000u);
    // In the tests above a release only notes the wish for a selection in its MessageData. Here
    // the page carries it out, after the activation.
    world.page.MouseUp(Pointer(0, 10, 10, 1), data);
    const Lines events = world.Events();
    // Enter, move, press, release, activate; the selection that the release asks for comes last.
    const Lines expected = {"NEXT.event 9", "NEXT.event 8", "NEXT.event 5", "NEXT.event 6", "NEXT.event 13", "NEXT.event 11"};
    Lines mine;
    // Keeps the lines that start with "NEXT.", so that events of the page itself don't disturb the
    // comparison.
    for (const std::string& line : events)
        if (line.rfind("NEXT.", 0) == 0) mine.push_back(line);
    EXPECT_EQ(mine, expected);
    EXPECT_EQ(world.page.GetSelected(InputType(0)), world.element) << "the release selects it";
}

}  // namespace
