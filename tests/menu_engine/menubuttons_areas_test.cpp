// Button, check-box and cursor areas: the state frames and times of new areas, a state move that
// does not move, the next stop past the last state, the cursor drawn at its negated hot spot, and
// the frame-index and hot-spot properties (a key that names no state reads the invalid int and
// writes nothing).
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "menu_engine/core/genericproperty.h"
#include "tests/support/menu_timeline.h"

namespace menutest {
namespace {

using namespace sorvo;
namespace gp = sorvo::genericproperty;

// Without the merge of the base classes' properties (its first run is for the whole program): each
// area kind publishes its own.
class MenuButtonsAreas : public PropertyTest {};

TEST_F(MenuButtonsAreas, NewAreasStartStateITenIFramesIn) {
    Button button;
    CheckBox check;
    struct Case {
        Button* area;
        int state, frame;
    } cases[] = {{&button, 0, 0}, {&button, 3, 30}, {&button, 5, 50}, {&check, 3, 30}, {&check, 6, 60}, {&check, 11, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area->GetNbStates() * 100 + c.state);
        EXPECT_EQ(c.area->GetFrameIndex(c.state), c.frame);
        EXPECT_EQ(c.area->GetTimeOfState(c.state), static_cast<unsigned int>(c.frame) * c.area->GetTimePerFrame());
    }
    button.SetTimePerFrame(40);
    EXPECT_EQ(button.GetTimeOfState(3), 1200u);
}

TEST_F(MenuButtonsAreas, ASetStateThatDoesNotMoveDoesNotPlay) {
    Button button;
    button.SetPlaying(false, true);
    button.SetTime(3000, false, true);
    button.SetState(3, true, true);
    EXPECT_FALSE(button.IsPlaying());
    EXPECT_EQ(button.GetTime(), 3000u);
    button.SetState(4, true, true);
    EXPECT_TRUE(button.IsPlaying());
    EXPECT_EQ(button.GetTime(), 4000u);
}

TEST_F(MenuButtonsAreas, NoStopPastTheLastStatesStart) {
    Button button;
    CheckBox check;
    struct Case {
        Button* area;
        unsigned int time, stop;
    } cases[] = {{&button, 5000, 5000}, {&button, 5100, 5100}, {&button, 4999, 5000},
                 {&check, 11000, 11000}, {&check, 5000, 6000}};
    for (const Case& c : cases) EXPECT_EQ(c.area->GetNextTimingStop(c.time), c.stop) << c.time;
}

TEST_F(MenuButtonsAreas, TheCursorDrawsAtItsNegatedHotSpot) {
    TimelineLog log;
    RecordingMatrixStack matrices(log);
    MatrixStack::SetSingleton(&matrices);
    Cursor cursor;
    cursor.SetHotSpot(Vector2D<short>(5, 7));
    cursor.Draw();
    MatrixStack::SetSingleton(nullptr);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "push");
    EXPECT_EQ(log[1], "translate -5 -7");
    EXPECT_EQ(log.back(), "pop");
    EXPECT_EQ(cursor.GetDirectProperty<Vector2D<short>>(DetailedProperty(gp::HOTSPOT)).x, 5);
    cursor.SetDirectProperty(DetailedProperty(gp::HOTSPOT), Vector2D<short>(-2, 3));
    EXPECT_EQ(cursor.GetCursorProperties().m_oPosition.x, 2);
    EXPECT_EQ(cursor.GetCursorProperties().m_oPosition.y, -3);
}

TEST_F(MenuButtonsAreas, FrameIndexProperties) {
    const SpecificType<focusableState::Index> over(focusableState::OVER);
    const SpecificType<focusableState::Index> pastButton(focusableState::COUNT);
    const SpecificType<checkableState::Index> checkedOver(checkableState::CHKOVER);
    const SpecificType<checkableState::Index> pastCheck(checkableState::COUNT);
    const SpecificType<int> notAKey(4);
    struct Case {
        const char* what;
        gp::Type property;
        const AnonymousType* key;
        int read;       // before the write of 77
        int readAfter;  // after it
        int state;      // the entry written, -1 for none
    } cases[] = {
        {"button over", gp::FOCUSABLE_FRAME_INDEX, &over, 40, 77, 4},
        {"checked over", gp::CHECKABLE_FRAME_INDEX, &checkedOver, 100, 77, 10},
        {"no key: enabled", gp::FOCUSABLE_FRAME_INDEX, nullptr, 0, 77, 0},
        {"button past the last", gp::FOCUSABLE_FRAME_INDEX, &pastButton, INT_MIN, INT_MIN, -1},
        {"check past the last", gp::CHECKABLE_FRAME_INDEX, &pastCheck, INT_MIN, INT_MIN, -1},
        {"key of another type", gp::FOCUSABLE_FRAME_INDEX, &notAKey, INT_MIN, INT_MIN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Button> owned(c.property == gp::CHECKABLE_FRAME_INDEX ? new CheckBox : new Button);
        Button& area = *owned;
        const DetailedProperty property = c.key ? DetailedProperty(c.property, gp::COMPONENT_ALL, *c.key)
                                                : DetailedProperty(c.property);
        EXPECT_EQ(area.GetDirectProperty<int>(property), c.read);
        EXPECT_EQ(area.SetDirectProperty(property, 77), 1u);
        EXPECT_EQ(area.GetDirectProperty<int>(property), c.readAfter);
        for (int i = 0; i < area.GetNbStates(); ++i)
            EXPECT_EQ(area.GetFrameIndex(i), i == c.state ? 77 : 10 * i) << i;
    }
}

}  // namespace
}  // namespace menutest
