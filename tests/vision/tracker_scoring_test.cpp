// The tracker's scoring over delta buffers written by the test: states, performance, immunity,
// faults and their correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "foundation/error.h"
#include "sdk/os/os_time.h"
#include "tests/render/render_support.h"
#include "tests/support/camera_rig.h"

#include "vision/tracker.h"

namespace tracker_scoring_test {

namespace {

constexpr int kW = CTracker::OPERATION_WIDTH;
// One frame at 60 per second. Timing checks below allow 2 * kDt, about 0.033 s, because fUntil
// counts whole frames and float sums may cross a limit a frame early or late.
constexpr float kDt = 1.0f / 60.0f;

// Stands for the workout's exercise: the tracker only hands it back to the hook.
int s_iExercise = 0;
// The address of an int, so nothing may read through it as a CExercise; the hook set in SetUp
// ignores it and hands out s_oFields.
CExercise* const kExercise = reinterpret_cast<CExercise*>(&s_iExercise);
// Fill this before SetNewExercise, since the hook copies it whole into the tracker.
TTrackerExercise s_oFields;

// Fills a rectangle of one delta buffer: 0 is the player's, 1 the coach's. Cells outside it keep
// their values, so a new shape needs a memset first. Nothing is clipped: x + w must stay within
// kW, or the block wraps into the next row.
void Block(int i, int x, int y, int w, int h, unsigned char v = 30) {
    for (int j = y; j < y + h; ++j)
        for (int k = x; k < x + w; ++k) CTracker::m_apucDelta[i][j * kW + k] = v;
}

class TrackerScoring : public ::testing::Test {
protected:
    void SetUp() override {
        CTracker::HostSetScript(nullptr);
        // Captures nothing, because the hook is a plain function pointer; s_oFields can be used
        // since it has static storage.
        CTracker::m_pfExerciseFields = [](const CExercise*, TTrackerExercise& r) { r = s_oFields; };
        s_oFields = TTrackerExercise();
        // Far longer than the tests run, so the closing stretch before an exercise's end cannot
        // hold back a fault unless a test shortens it.
        s_oFields.fDuration = 600.0f;
        s_oFields.iTempo = 4;
        CTracker::Init();
        // The tracker's state is static and outlives the fixture, so state and error are set by
        // hand: each test starts from 0 whatever the last one left.
        CTracker::m_eState = 0;
        CTracker::m_eError = 0;
    }
    void TearDown() override {
        CTracker::m_pfExerciseFields = nullptr;
        CTracker::Init();
    }
    // Starts the exercise and runs out its immunity with nothing moving.
    static void StartWatching() {
        // The order matters: SetNewExercise sets an immunity of at least 2 s, which is then zeroed
        // so that a single update reaches state 2. Blobs are drawn only after this, so that frame
        // sees no test motion.
        CTracker::SetNewExercise(kExercise);
        CTracker::m_fImmuneTime = 0.0f;
        CTracker::Update(false, kDt);
        ASSERT_EQ(CTracker::m_eState, 2);
    }
    // Frames of kDt until the predicate holds; the time it took, or -1 after fLimit seconds.
    template <typename F>
    static float fUntil(F&& bDone, float fLimit = 5.0f) {
        // The predicate is tested after each update, so the shortest answer is one kDt. Tests that
        // expect something not to happen check for a result below 0.
        for (int i = 1; i <= static_cast<int>(fLimit / kDt); ++i) {
            CTracker::Update(false, kDt);
            if (bDone()) return static_cast<float>(i) * kDt;
        }
        return -1.0f;
    }
    // The same blob moving in both buffers.
    static void Match() {
        Block(0, 30, 10, 20, 40);
        Block(1, 30, 10, 20, 40);
    }
};

TEST_F(TrackerScoring, WithoutAnExerciseUpdateChangesNothing) {
    Match();
    CTracker::m_fExercisePerformance = 0.5f;
    // Both values of the first argument are tried, as neither may start timing or scoring while no
    // exercise is set.
    for (int i = 0; i < 30; ++i) CTracker::Update(i % 2 == 0, kDt);
    EXPECT_EQ(CTracker::m_eState, 0);
    EXPECT_EQ(CTracker::m_fExercisePerformance, 0.5f);
    EXPECT_EQ(CTracker::m_fExerciseTime, 0.0f);
    EXPECT_EQ(CTracker::m_fCameraDeltaT, 0.0f);
    EXPECT_EQ(CTracker::m_fImmuneTime, 0.0f);
    EXPECT_EQ(CTracker::m_aiNumMovingGroups[0], 0);
}

TEST_F(TrackerScoring, ImmunityFollowsTempoAndStartBeats) {
    struct Case {
        int iTempo, iStartBeats;
        float fFixStart, fImmunity, fPeriod;
    } const cases[] = {
        {2, 0, 0.0f, 2.0f, 0.9375f},       // at least 2 s
        {3, 0, 0.0f, 2.8125f, 1.40625f},   // 2 periods
        {4, 0, 0.0f, 3.0f, 1.875f},        // at most 3 s
        {8, 16, 0.5f, 11.0f, 3.75f},       // start beats + fix + at most 3 s
        {0, 0, 0.0f, 2.0f, 1.0f},          // tempo 0: period 1
        {-3, 4, 0.0f, 3.875f, 1.0f},       // a negative tempo likewise
    };
    for (const Case& c : cases) {
        s_oFields.iTempo = c.iTempo;
        s_oFields.iStartBeats = c.iStartBeats;
        s_oFields.fAnimFixStart = c.fFixStart;
        CTracker::SetNewExercise(kExercise);
        EXPECT_EQ(CTracker::m_eState, 1) << c.iTempo;
        EXPECT_NEAR(CTracker::m_fImmuneTime, c.fImmunity, 1e-4) << c.iTempo;
        EXPECT_NEAR(CTracker::m_fExercisePeriodTime, c.fPeriod, 1e-4) << c.iTempo;
    }
    // The immunity runs out into state 2.
    s_oFields = TTrackerExercise();
    s_oFields.fDuration = 600.0f;
    CTracker::SetNewExercise(kExercise);
    EXPECT_NEAR(fUntil([] { return CTracker::m_eState == 2; }), 2.0f, 2 * kDt);
}

TEST_F(TrackerScoring, EachExerciseTurnsTheCameraAdjustmentOnThenOff2000msLater) {
    OSHostSetFixedStep(true);
    rendertest::InitMemoryOnce();
    camrig::Open();
    CAM2D::SetAutoMode(0, 0, 0);
    // Counted after the SetAutoMode call above, so only what SetNewExercise queues makes up the
    // difference of 2.
    const s32 iCommands = staticCam.m_iNumCommands;
    CTracker::SetNewExercise(kExercise);
    // On at once (its pair of controls queued), off pending for 2 s.
    EXPECT_EQ(staticCam.m_iNumCommands, iCommands + 2);
    EXPECT_EQ(staticCam.m_iAutoMode, 0);
    EXPECT_EQ(staticCam.m_uiAutoModeDelay, 2000u);
    // The camera rig and the fixed step are global, so both are put back for later tests.
    camrig::Reset();
    OSHostSetFixedStep(false);
}

TEST_F(TrackerScoring, AMatchingPlayerRisesInHalfASecondAndFallsAtTheSameRate) {
    StartWatching();
    Match();
    EXPECT_NEAR(fUntil([] { return CTracker::m_fExercisePerformance >= 1.0f; }), 0.5f, 2 * kDt);
    EXPECT_EQ(CTracker::m_fMisses, 0.0f);
    // The player's outline turns wide while the coach's stays tall.
    std::memset(CTracker::m_apucDelta[0], 0, CTracker::OPERATION_CELLS);
    // 60 x 12 cells against the coach's 20 x 40. Without the memset the old tall blob would remain
    // under the wide one and blur the mismatch.
    Block(0, 10, 20, 60, 12);
    EXPECT_NEAR(fUntil([] { return CTracker::m_fExercisePerformance <= 0.0f; }), 0.5f, 2 * kDt);
    EXPECT_EQ(CTracker::m_fMisses, CTracker::OUTLINE_MISMATCH);
}

TEST_F(TrackerScoring, OnlyTheCoachMovingLowersPerformanceAfterTheFocusLimit) {
    for (const int iFocus : {0, 3, 14, 16, 17, 18}) {
        s_oFields.iFocus = iFocus;
        StartWatching();
        Block(1, 30, 10, 20, 40);
        // Set to full by hand, so the first value below 1 marks the end of the grace time: 1 s for
        // focus 0 and 3, 2 s from 14 up.
        CTracker::m_fExercisePerformance = 1.0f;
        const float fLimit = iFocus >= 14 ? 2.0f : 1.0f;
        const float fFall = fUntil([] { return CTracker::m_fExercisePerformance < 1.0f; });
        EXPECT_NEAR(fFall, fLimit, 2 * kDt) << iFocus;
    }
    // Not in state 1.
    s_oFields.iFocus = 3;
    CTracker::SetNewExercise(kExercise);
    Block(1, 30, 10, 20, 40);
    CTracker::m_fExercisePerformance = 1.0f;
    // Keeps state 1 for the whole 3 s run, which is longer than the longest grace time of 2 s;
    // fUntil must therefore give -1.
    CTracker::m_fImmuneTime = 100.0f;
    EXPECT_LT(fUntil([] { return CTracker::m_fExercisePerformance < 1.0f; }, 3.0f), 0.0f);
}

TEST_F(TrackerScoring, AStillPlayerRaisesNotMovingAfterTheFocusDelay) {
    struct Case {
        int iFocus;
        float fDelay;
    } const cases[] = {{0, 0.4f}, {15, 0.4f}, {3, 1.5f}, {14, 1.5f}};
    for (const Case& c : cases) {
        s_oFields.iFocus = c.iFocus;
        StartWatching();
        Block(1, 30, 10, 20, 40);
        // A fault left from the previous case would end this after one frame, so the loop also
        // shows that a new exercise clears it.
        EXPECT_NEAR(fUntil([] { return CTracker::m_eError != 0; }), c.fDelay, 2 * kDt) << c.iFocus;
        EXPECT_EQ(CTracker::m_eError, 1) << c.iFocus;
        EXPECT_EQ(CTracker::m_eState, 3) << c.iFocus;
    }
}

std::string s_trace;

TEST_F(TrackerScoring, FaultsRaisedAndClearedAreTraced) {
    const TDebugSink pfOld = ERR_GetDebugSink();
    s_trace.clear();
    ERR_SetDebugSink([](const char* sz) { s_trace += sz; });
    StartWatching();
    Block(1, 30, 10, 20, 40);
    fUntil([] { return CTracker::m_eError != 0; });
    // Moves the clock so the clearing line has a known stamp. The fault's own 0.42 s is 25 frames,
    // 0.4167 s.
    CTracker::m_fExerciseTime = 12.5f;
    CTracker::ClearError(-1.0f);
    ERR_SetDebugSink(pfOld);
    EXPECT_NE(s_trace.find("Tracker: fault 1 part 0 at 0.42 s\nTracker: fault cleared at 12.50 s\n"), std::string::npos)
        << s_trace;
    // Starting an exercise with no fault standing must not trace a clearing.
    EXPECT_EQ(s_trace.find("Tracker: fault cleared at 0.00 s"), std::string::npos) << s_trace;
}

TEST_F(TrackerScoring, NoFaultInTheClosingStretch) {
    // 4 end beats (1.875 s) before the end of 10 s: from 8.125 s on state 1 holds.
    s_oFields.fDuration = 10.0f;
    s_oFields.iEndBeats = 4;
    StartWatching();
    // Inside the closing stretch; the 1.5 s that follow end at 9.7 s, still before the exercise
    // runs out but well past the 0.4 s a fault needs.
    CTracker::m_fExerciseTime = 8.2f;
    Block(1, 30, 10, 20, 40);
    EXPECT_LT(fUntil([] { return CTracker::m_eError != 0; }, 1.5f), 0.0f);
    EXPECT_EQ(CTracker::m_eState, 1);
}

TEST_F(TrackerScoring, NoFaultWhilePerformanceIsAboveZero) {
    // A player a quarter of the coach's size, centred as she is: too small for focus 0, yet
    // matching in outline and speed.
    StartWatching();
    // 17 x 25 = 425 cells against 33 x 49 = 1617. Both are centred on column 40 and start at row
    // 6.
    Block(0, 32, 6, 17, 25);
    Block(1, 24, 6, 33, 49);
    EXPECT_LT(fUntil([] { return CTracker::m_eError != 0; }, 2.0f), 0.0f);
    EXPECT_EQ(CTracker::m_fExercisePerformance, 1.0f);
}

TEST_F(TrackerScoring, ACorrectionHeldAtFullPerformanceIsFixedOnlyWhenReady) {
    for (const bool bReady : {false, true}) {
        StartWatching();
        Match();
        CTracker::m_eState = 3;
        CTracker::m_eError = 1;
        CTracker::m_fExercisePerformance = 1.0f;
        CTracker::m_bReadyToFixError = bReady;
        // 55 frames are 0.92 s and the 10 more make 1.08 s, so the hold of about 1 s ends between
        // the two checks.
        for (int i = 0; i < 55; ++i) CTracker::Update(false, kDt);
        EXPECT_FALSE(CTracker::m_bPlayerHasFixedError);
        for (int i = 0; i < 10; ++i) CTracker::Update(false, kDt);
        EXPECT_EQ(CTracker::m_bPlayerHasFixedError, bReady);
    }
}

TEST_F(TrackerScoring, ClearErrorKeepsTheGameImmunityRule) {
    CTracker::SetNewExercise(kExercise);
    CTracker::m_eError = 3;
    CTracker::m_fAccumErrorTime[3] = 0.3f;
    CTracker::m_fImmuneTime = 0.5f;
    CTracker::ClearError(-1.0f);
    // The 0.5 s left is raised to 1 s, and the negative argument is not taken over.
    EXPECT_EQ(CTracker::m_fImmuneTime, 1.0f);
    EXPECT_EQ(CTracker::m_eError, 0);
    EXPECT_EQ(CTracker::m_fAccumErrorTime[3], 0.0f);
    EXPECT_EQ(CTracker::m_eState, 1);
    // With 3 s left the negative time ends the immunity at once.
    CTracker::m_fImmuneTime = 3.0f;
    CTracker::ClearError(-1.0f);
    CTracker::Update(false, kDt);
    EXPECT_EQ(CTracker::m_eState, 2);
}

TEST_F(TrackerScoring, BodyPartFaultsFollowTheZones) {
    struct Case {
        int iOrientation;
        float fSeparation;
        int iError, iPart;
    } const cases[] = {
        {1, 0.5f, 4, 7}, {2, 0.5f, 4, 7}, {0, 0.5f, 3, 7}, {1, 0.0f, 3, 7}, {1, 1.0f, 3, 7}, {3, 0.5f, 4, 9},
    };
    for (const Case& c : cases) {
        s_oFields.iZoneTop = 7;
        s_oFields.iZoneBottom = 9;
        s_oFields.iZoneOrientation = c.iOrientation;
        s_oFields.fZoneSeparation = c.fSeparation;
        CTracker::SetNewExercise(kExercise);
        // Preset to true so the checks below can see SetError drop both.
        CTracker::m_bReadyToFixError = CTracker::m_bPlayerHasFixedError = true;
        CTracker::m_eBadPerformanceBodyPart = 7;
        CTracker::SetError(4);
        EXPECT_EQ(CTracker::m_eError, c.iError) << c.iOrientation << " " << c.fSeparation;
        EXPECT_EQ(CTracker::m_eBadPerformanceBodyPart, c.iPart) << c.iOrientation << " " << c.fSeparation;
        EXPECT_FALSE(CTracker::m_bReadyToFixError);
        EXPECT_FALSE(CTracker::m_bPlayerHasFixedError);
    }
}

TEST_F(TrackerScoring, OddStepsAndSizesNeverDivideByZero) {
    // A first step without time samples nothing.
    CTracker::SetNewExercise(kExercise);
    Match();
    CTracker::Update(true, 0.0f);
    EXPECT_EQ(CTracker::m_fExerciseTime, 0.0f);
    EXPECT_EQ(CTracker::m_afMovingGroupSpeed[0], 0.0f);
    CTracker::Update(true, kDt);
    EXPECT_GE(CTracker::m_iMotionValue, 1);
    EXPECT_TRUE(std::isfinite(CTracker::m_afMovingGroupSpeed[0]));

    // An energy group of height 0 (one row) against a coach that moves: finite results.
    std::memset(CTracker::m_apucDelta, 0, sizeof CTracker::m_apucDelta);
    s_oFields.iFocus = 0;
    StartWatching();
    // One row, so bottom minus top is 0, which would be a zero divisor in any ratio using the
    // height.
    Block(0, 10, 30, 40, 1);
    Block(1, 30, 10, 20, 40);
    for (int i = 0; i < 120; ++i) CTracker::Update(false, kDt);
    EXPECT_TRUE(std::isfinite(CTracker::m_fExerciseEnergy));
    EXPECT_TRUE(std::isfinite(CTracker::m_fMisses));
    EXPECT_EQ(CTracker::m_eError, 1);
    // Odd tracking values take the defaults.
    s_oFields.iBadMisses = 0;
    // NAN fails every ordered comparison, so a test for "below 0 or above 1" alone would let it
    // through.
    s_oFields.fZoneSeparation = NAN;
    CTracker::SetNewExercise(kExercise);
    EXPECT_EQ(CTracker::m_oExercise.iBadMisses, 200);
    EXPECT_EQ(CTracker::m_oExercise.fZoneSeparation, 0.5f);
}

}  // namespace

}  // namespace tracker_scoring_test
