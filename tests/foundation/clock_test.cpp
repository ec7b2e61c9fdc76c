#include <gtest/gtest.h>

#include "foundation/deltatime.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

namespace {

// The time base moves only when the test advances it.
class FrameClock : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetFixedStep(true);
        OSHostSetTime(0);
    }
    void TearDown() override { OSHostSetFixedStep(false); }
};

TEST_F(FrameClock, ElapsedTicksAcrossAWrapOfTheTimeBase) {
    struct Case {
        const char* name;
        OSTime start;
        OSTime advance;
    };
    const Case cases[] = {
        {"plain", 1000, 5000},
        {"wraps inside the span", 0xFFFFFFFFll - 1000, 5000},
        {"starts at the last tick", 0xFFFFFFFFll, 1},
        {"starts after several wraps", 3 * 0x100000000ll + 7, 60750000},
        {"nothing passes", 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIME_DeltaTimeNGC clock;
        OSHostSetTime(c.start);
        clock.On();
        EXPECT_EQ(clock.ulGetSystemTime(), static_cast<unsigned long>(static_cast<OSTick>(c.start)));
        OSHostAdvanceTime(c.advance);
        clock.Off();
        EXPECT_EQ(clock.m_uiElapsed, static_cast<unsigned int>(c.advance));
        EXPECT_EQ(clock.fGetElapsedTime(), static_cast<float>(c.advance) / static_cast<float>(OS_BUS_CLOCK / 4));
    }
}

// The main loop's pattern: Off then On once per pass; time between an Off and the next On
// (a home-menu visit) is not counted.
TEST_F(FrameClock, TotalsOnlyTheMeasuredSpansUntilReset) {
    TIME_DeltaTimeNGC clock;
    EXPECT_EQ(clock.m_uiStart, 0u);
    EXPECT_EQ(clock.m_uiElapsed, 0u);
    EXPECT_EQ(clock.m_uiTotal, 0u);
    clock.On();
    OSHostAdvanceTime(100);
    clock.Off();
    OSHostAdvanceTime(1000000);  // held by the menu
    clock.On();
    OSHostAdvanceTime(200);
    clock.Off();
    EXPECT_EQ(clock.m_uiElapsed, 200u);
    EXPECT_EQ(clock.m_uiTotal, 300u);
    EXPECT_EQ(clock.fGetTotalTime(), 300.0f / 60750000.0f);
    clock.Reset();
    EXPECT_EQ(clock.m_uiStart, 0u);
    EXPECT_EQ(clock.m_uiElapsed, 0u);
    EXPECT_EQ(clock.fGetTotalTime(), 0.0f);
}

// With a fixed step, one retrace per pass makes every frame exactly 1/60 s.
TEST_F(FrameClock, FixedStepFramesAreExactlyOneSixtieth) {
    ASSERT_EQ(VIHostGetRefreshRate(), 60u);
    goDeltaT.Reset();
    goDeltaT.On();
    for (int frame = 0; frame < 120; ++frame) {
        OSHostAdvanceTime(VIHostTicksPerRetrace());
        goDeltaT.Off();
        const float dt = goDeltaT.fGetElapsedTime();
        goDeltaT.On();
        ASSERT_EQ(dt, 1.0f / 60.0f) << frame;
    }
    EXPECT_FLOAT_EQ(goDeltaT.fGetTotalTime(), 2.0f);
}

}  // namespace
