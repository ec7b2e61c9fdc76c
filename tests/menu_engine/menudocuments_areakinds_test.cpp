// Button, check-box and cursor areas: the state frames and their times, the next state start, the
// move to a state (playing only when it moves), copies, and the cursor's hot spot.
#include <gtest/gtest.h>

#include "menu_engine/document/area.h"
#include "tests/support/menu_props.h"

namespace {

using namespace sorvo;

using AreaKinds = menutest::PropertyTest;

TEST_F(AreaKinds, NewButtonsAndCheckBoxesStartEachStateTenFramesAfterTheLast) {
    Button button;
    button.SetTimePerFrame(20);
    EXPECT_EQ(button.GetNbStates(), 6);
    EXPECT_EQ(button.GetFrameIndex(3), 30);
    EXPECT_EQ(button.GetTimeOfState(3), 600u);
    CheckBox check;
    EXPECT_EQ(check.GetNbStates(), 12);
    EXPECT_EQ(check.GetFrameIndex(11), 110);
    // A state past the last reads 0 and writes nothing.
    check.SetFrameIndex(12, 7);
    EXPECT_EQ(check.GetFrameIndex(12), 0);
    EXPECT_EQ(button.GetFrameIndex(6), 0);
}

TEST_F(AreaKinds, TheNextTimingStopIsTheFirstStateStartAfterTheTime) {
    Button button;
    button.SetTimePerFrame(10);
    struct Case {
        unsigned int uiTime, uiStop;
    } cases[] = {{0, 100}, {99, 100}, {100, 200}, {450, 500}, {500, 500}, {900, 900}};
    for (const Case& c : cases) EXPECT_EQ(button.GetNextTimingStop(c.uiTime), c.uiStop) << c.uiTime;
}

TEST_F(AreaKinds, SettingAStateMovesTheTimeAndPlaysOnlyWhenItMoved) {
    Button button;
    button.SetTimePerFrame(10);
    button.SetPlaying(false, true);
    button.SetState(2, false, true);
    EXPECT_EQ(button.GetTime(), 200u);
    EXPECT_TRUE(button.IsPlaying());
    button.SetPlaying(false, true);
    button.SetState(2, false, true);
    EXPECT_EQ(button.GetTime(), 200u);
    EXPECT_FALSE(button.IsPlaying()) << "already at the state: the time is only set again";
}

TEST_F(AreaKinds, CopiesTakeTheFramesAndTheHotSpot) {
    CheckBox check;
    check.SetFrameIndex(9, 77);
    CheckBox copy;
    copy.CopyFrom(&check);
    EXPECT_EQ(copy.GetFrameIndex(9), 77);
    Cursor cursor;
    cursor.SetHotSpot(Vector2D<short>(5, 7));
    EXPECT_EQ(cursor.GetHotSpot().x, 5);
    EXPECT_EQ(cursor.GetHotSpot().y, 7);
    EXPECT_EQ(cursor.GetCursorProperties().m_oPosition.x, -5) << "drawn at the negated hot spot";
    Cursor other;
    other.CopyFrom(&cursor);
    EXPECT_EQ(other.GetHotSpot().y, 7);
}

}  // namespace
