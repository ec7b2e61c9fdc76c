// The engine's timers on the console's time base, in the host's fixed-step time.
#include <gtest/gtest.h>

#include "sdk/os/os_time.h"
#include "sound/engine/data/sndmem.h"
#include "sound/engine/data/sndtimer.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

// Holds the host's clock in fixed-step mode for each test, so that time moves by the amounts given
// to Seconds and the expected readings can be exact. The tests create timers, advance the clock
// and read them back through their handles. The former mode is put back afterwards, as it is a
// setting of the host that outlives the test.
class SndTimers : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        // The mode must be read before it is switched on, or TearDown would restore the wrong one.
        m_bWasFixed = OSHostIsFixedStep();
        OSHostSetFixedStep(true);
    }
    void TearDown() override {
        OSHostSetFixedStep(m_bWasFixed);
        SndFoundationTest::TearDown();
    }
    // Turns seconds into ticks of the time base. The cast drops a fraction of a tick.
    static void Seconds(double s) { OSHostAdvanceTime(static_cast<OSTime>(s * OS_TIMER_CLOCK)); }
    bool m_bWasFixed = false;
};

TEST_F(SndTimers, PausedSpansAreLeftOutAndPausingOrResumingTwiceChangesNothing) {
    SND_fn_vInitTimer();
    const SND_tdhTimer t = SND_fn_hCreateTimer();
    ASSERT_NE(t, 0u);
    ASSERT_NE(t, SND_C_INVALID_TIMER);
    // Each step: time passes, then an operation, then what the timer reads.
    enum Op { NONE, PAUSE, RESUME, RESET };
    // The timer runs to 1.0 and is paused. Two more seconds and a second pause leave it there.
    // After the resume a second passes, and the repeated resume must not lose it, so it reads 2.0,
    // then 2.5. The reset starts it again from 0.
    const struct {
        double seconds;
        Op op;
        float reads;
    } steps[] = {
        {1.0, NONE, 1.0f},   {0.0, PAUSE, 1.0f},  {1.0, PAUSE, 1.0f}, {1.0, NONE, 1.0f},
        {0.0, RESUME, 1.0f}, {1.0, RESUME, 2.0f}, {0.5, NONE, 2.5f},  {0.0, RESET, 0.0f},
        {0.25, NONE, 0.25f},
    };
    for (const auto& s : steps) {
        // Time passes before the operation, so a row with a pause reads the time up to that pause.
        Seconds(s.seconds);
        if (s.op == PAUSE) SND_fn_vPauseTimer(t);
        if (s.op == RESUME) SND_fn_vResumeTimer(t);
        if (s.op == RESET) SND_fn_vResetTimer(t);
        SND_fn_vSynchroTimer();
        EXPECT_FLOAT_EQ(SND_fn_fGetCurrentTime(t), s.reads) << s.op << " after " << s.seconds;
        // The same time in 16.16 fixed point: 2.5 seconds read as 163840.
        EXPECT_EQ(SND_fn_rGetCurrentTime(t), static_cast<SndReal>(s.reads * 65536.0f));
    }
    SND_fn_vDestroyTimer(t);
    SND_fn_vDesinitTimer();
}

// Tries zero, the invalid handle, one already destroyed and two made-up values. Each operation
// must return quietly.
TEST_F(SndTimers, InvalidHandlesAreIgnoredAndReadZero) {
    const SND_tdhTimer destroyed = SND_fn_hCreateTimer();
    SND_fn_vDestroyTimer(destroyed);
    for (const SND_tdhTimer t : {SND_tdhTimer(0), SND_C_INVALID_TIMER, destroyed, SND_tdhTimer(0xFFFFFFFF), SND_tdhTimer(123456)}) {
        SND_fn_vPauseTimer(t);
        SND_fn_vResumeTimer(t);
        SND_fn_vResetTimer(t);
        // A second passes so that a handle wrongly taken for a running timer would show something
        // other than 0.
        Seconds(1.0);
        EXPECT_EQ(SND_fn_fGetCurrentTime(t), 0.0f) << t;
        EXPECT_EQ(SND_fn_rGetCurrentTime(t), 0) << t;
        SND_fn_vDestroyTimer(t);
    }
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    EXPECT_EQ(SND_fn_hCreateTimer(), SND_C_INVALID_TIMER) << "an exhausted heap";
}

// Handles are not reused at once: even if the new timer took the old one's place, the stale handle
// must not reach it.
TEST_F(SndTimers, ADestroyedTimersHandleNamesNotTheTimerMadeAfter) {
    const SND_tdhTimer old = SND_fn_hCreateTimer();
    SND_fn_vDestroyTimer(old);
    const SND_tdhTimer now = SND_fn_hCreateTimer();
    ASSERT_NE(now, SND_C_INVALID_TIMER);
    ASSERT_NE(now, old);
    Seconds(1.0);
    SND_fn_vPauseTimer(old);
    SND_fn_vResetTimer(old);
    EXPECT_EQ(SND_fn_fGetCurrentTime(old), 0.0f);
    SND_fn_vDestroyTimer(old);
    // One message each for the pause, the reset, the reading and the second destroy made with the
    // old handle.
    EXPECT_EQ(Count(Take(), "names no live timer"), 4);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(SND_fn_fGetCurrentTime(now), 2.0f) << "neither paused, reset nor destroyed";
    SND_fn_vDestroyTimer(now);
}

TEST_F(SndTimers, TimersCountMicrosecondsOfTheTimeBase) {
    const uint64_t before = SND_fn_ullGetTimeMicroseconds();
    // 8 / 486 stands for 60.75 ticks in a microsecond. Multiplying first keeps the integer
    // division from losing more than the last fraction.
    EXPECT_EQ(before, static_cast<uint64_t>(OSGetTime()) * 8 / 486);
    Seconds(2.0);
    EXPECT_EQ(SND_fn_ullGetTimeMicroseconds() - before, 2000000u);
    // Many timers at once, each its own.
    SND_tdhTimer timers[40];
    for (int i = 0; i < 40; ++i) {
        timers[i] = SND_fn_hCreateTimer();
        Seconds(0.5);
    }
    // Timer i was made after i half seconds of the 20 in all, so the first reads 20.0 and the last
    // 0.5.
    for (int i = 0; i < 40; ++i) EXPECT_FLOAT_EQ(SND_fn_fGetCurrentTime(timers[i]), 0.5f * (40 - i)) << i;
    for (SND_tdhTimer t : timers) SND_fn_vDestroyTimer(t);
}

}  // namespace
