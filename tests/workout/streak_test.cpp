// The exercise check: streak levels and their rewards, what a fault costs, the slide of the
// fractional level, the tracker's state 1, the speech permissions and the tutorial offer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sdk/os/alloc_scope.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/support/workout_run.h"
#include "vision/tracker.h"
#include "vision/vscreenfx.h"
#include "workout/errormgr.h"
#include "workout/game.h"
#include "workout/script.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace streak_test {

namespace {

// Checks how the exercise check builds and loses the streak, and when it allows speech and offers
// the tutorial. SetUp plays a workout up to its exercise; from there the tests step mostly
// CWorkoutCheck::Update alone, so the fault flag and the tracker's results stay as a test sets
// them. Update moves the level, its progress time and the fractional level, which
// CErrorMgr::Update passes on to the screen effects. Speech is observed through the script
// statements added after SetUp.
constexpr float kFrame = 1.0f / 60.0f;

// A guest's workout of one long exercise, run into it; then the check alone is stepped, the
// tracker's results and the error feedback's fault set by hand.
class Streak : public ::testing::Test {
protected:
    void SetUp() override {
        WorkoutRunSetup s;
        s.script = "answer feel 1 after 1\n";
        s.workoutFile = WorkoutFileText({{"Jog In Place", 120}});
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
        while (CGame::m_iState != GS_WORKOUT_EXERCISE && run.frames < 60 * 60) run.Frame();
        ASSERT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
        // Init clears what the frames leading up to the exercise have built up, so a test begins
        // at level 0 without progress.
        Step([] {
            CErrorMgr::Init(&CGame::m_oVisualFB);
            CWorkoutCheck::Init();
        });
        // A voice still playing from the start of the workout would make the tutorial offer come
        // without its spoken prompt.
        CQVZSndMgr::StopVoice();
        CErrorMgr::m_bInError = false;
        CTracker::m_eState = 0;
        CTracker::m_fExercisePerformance = 0.8f;
        statements = CScript::m_iNumScriptInst;
    }
    // The streamed message is evaluated just when the expectation fails, so front() is not called
    // on an empty list.
    void TearDown() override { EXPECT_TRUE(run.errors.empty()) << run.errors.front(); }

    // Calls into the workout code go through here, so that the host's game-thread flag is set for
    // the length of f and cleared afterwards.
    template <class F>
    static void Step(F f) {
        OSHostSetGameThread(true);
        f();
        OSHostSetGameThread(false);
    }
    static void Update(float dt = kFrame) {
        Step([dt] { CWorkoutCheck::Update(dt); });
    }
    static void Run(float seconds, float dt = kFrame) {
        for (long i = std::lround(seconds / dt); i > 0; --i) Update(dt);
    }
    // Speech lines appended since the set-up (those starting with the prefix).
    std::vector<std::string> Said(const std::string& prefix = "") const {
        std::vector<std::string> said;
        for (int i = statements; i < CScript::m_iNumScriptInst; ++i) {
            const TScrInst* inst = CScript::poGetInst(i);
            if (inst->m_iChannel == SCH_SPEECH && std::string(inst->m_szResource).compare(0, prefix.size(), prefix) == 0)
                said.push_back(inst->m_szResource);
        }
        return said;
    }
    // Sets the level without its rewards. The fractional level keeps its old value until the next
    // Update.
    static void GoToLevel(int level) {
        CWorkoutCheck::m_iStreakLevel = level;
        CWorkoutCheck::m_fStreakTime = 0.0f;
    }

    WorkoutRun run;
    int statements = 0;
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST_F(Streak, LevelsComeAt5And12And22SecondsEachWithPraiseItsCueAndALine) {
    std::vector<float> levelUps;
    std::vector<std::string> cues;
    float t = 0.0f;
    while (t < 30.0f) {
        const int level = CWorkoutCheck::m_iStreakLevel;
        const int plays = CSndSys::m_iPlayCount;
        Update();
        t += kFrame;
        if (CWorkoutCheck::m_iStreakLevel == level) continue;
        levelUps.push_back(t);
        EXPECT_NE(CSndSys::m_iPlayCount, plays);
        const long id = CSndSys::m_aoLastPlayed[3].lEventID;
        cues.push_back(id == CSndSys::GetEventID("FB_streak_01")   ? "1"
                       : id == CSndSys::GetEventID("FB_streak_02") ? "2"
                       : id == CSndSys::GetEventID("FB_streak_03") ? "3"
                                                                   : "?");
        EXPECT_EQ(CErrorMgr::m_ePositiveMessageState, CErrorMgr::MSG_APPEARING);
        if (t > 2.0f && t < 2.0f + kFrame) {
            EXPECT_NEAR(CWorkoutCheck::m_fStreakLevel, 0.4f, 1e-3f);
        }
    }
    ASSERT_EQ(levelUps.size(), 3u);
    // The levels take 5, 7 and 10 seconds, which add up to 5, 12 and 22. The tolerance grows by a
    // frame each time, because a level-up falls on a whole frame and the next level counts from
    // there.
    EXPECT_NEAR(levelUps[0], 5.0f, 1.5f * kFrame);
    EXPECT_NEAR(levelUps[1], 12.0f, 2.5f * kFrame);
    EXPECT_NEAR(levelUps[2], 22.0f, 3.5f * kFrame);
    EXPECT_EQ(cues, (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 3u);
    for (const std::string& line : said) EXPECT_TRUE(StartsWith(line, "S_ConvError_")) << line;
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 3);
    // About eight seconds after the last level-up the fraction is still exactly 0: at level 3
    // further time adds no progress.
    EXPECT_EQ(CWorkoutCheck::m_fStreakLevel, 3.0f);
}

TEST_F(Streak, TheFractionalLevelIsTheLevelWithItsProgressAndIsHandedToTheRewardEffects) {
    GoToLevel(1);
    Run(3.5f);  // of 7 s
    EXPECT_NEAR(CWorkoutCheck::m_fStreakLevel, 1.5f, 1e-3f);
    Step([] { CErrorMgr::Update(kFrame); });
    EXPECT_EQ(CVirtualScreenFX::m_fCurrentStreakLevel, CWorkoutCheck::m_fStreakLevel);
    // ResetStreak clears the effects' copy of the level as well, without waiting for the next
    // CErrorMgr::Update.
    Step([] { CWorkoutCheck::ResetStreak(); });
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 0);
    EXPECT_EQ(CWorkoutCheck::m_fStreakLevel, 0.0f);
    EXPECT_EQ(CVirtualScreenFX::m_fCurrentStreakLevel, 0.0f);
    EXPECT_FALSE(CVirtualScreenFX::m_bError);
}

TEST_F(Streak, AFaultUnderASecondOnlyRestartsTheProgress) {
    GoToLevel(1);
    Run(3.0f);
    CErrorMgr::m_bInError = true;
    Run(0.9f);
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 1);
    // During a short fault the progress is held: 1 + 3 / 7 = 1.43. It goes back to 0 in the first
    // update after the fault, and that update adds no time, so growth starts again with the
    // second.
    EXPECT_NEAR(CWorkoutCheck::m_fStreakLevel, 1.0f + 3.0f / 7.0f, 1e-3f);
    CErrorMgr::m_bInError = false;
    Update();
    EXPECT_FALSE(CWorkoutCheck::m_bInError);
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 1);
    EXPECT_EQ(CWorkoutCheck::m_fStreakTime, 0.0f);
    Update();
    EXPECT_NEAR(CWorkoutCheck::m_fStreakLevel, 1.0f + kFrame / 7.0f, 1e-4f);
}

TEST_F(Streak, ALongFaultAtLevel3DropsToZeroAndSlidesDownIn075Seconds) {
    GoToLevel(3);
    Update();
    ASSERT_EQ(CWorkoutCheck::m_fStreakLevel, 3.0f);
    CErrorMgr::m_bInError = true;
    float t = 0.0f, droppedAt = -1.0f, slidAt = -1.0f, levelAfterSlide = -1.0f;
    std::vector<float> slide;
    while (t < 2.5f) {
        // The fault passes the one-second limit and drops the level, then ends in the middle of
        // the slide, which runs from about 1.0 to 1.75 s.
        if (t >= 1.5f) CErrorMgr::m_bInError = false;  // a fault of 1.5 s; the slide goes on
        Update();
        t += kFrame;
        if (droppedAt < 0.0f && CWorkoutCheck::m_iStreakLevel == 0) droppedAt = t;
        if (CWorkoutCheck::m_bLosingLevel) slide.push_back(CWorkoutCheck::m_fStreakLevel);
        if (droppedAt >= 0.0f && slidAt < 0.0f && !CWorkoutCheck::m_bLosingLevel) {
            slidAt = t;
            levelAfterSlide = CWorkoutCheck::m_fStreakLevel;
        }
    }
    EXPECT_NEAR(droppedAt, 1.0f, 2.5f * kFrame);
    // Three levels in 0.75 s make 4 levels a second, about 0.067 a frame.
    EXPECT_EQ(CWorkoutCheck::m_fStreakLoseFactor, 4.0f);
    ASSERT_GT(slidAt, 0.0f);
    EXPECT_NEAR(slidAt - droppedAt, 0.75f, 2.5f * kFrame);
    ASSERT_FALSE(slide.empty());
    EXPECT_EQ(slide.front(), 3.0f);  // from the frame of the drop on
    for (size_t i = 1; i < slide.size(); ++i) EXPECT_NEAR(slide[i], slide[i - 1] - 4.0f * kFrame, 1e-4f);
    EXPECT_EQ(levelAfterSlide, 0.0f);
    // The fault cost the streak once; it has ended and the streak grows again from 0.
    EXPECT_FALSE(CWorkoutCheck::m_bInError);
    // 5.1 seconds is more than the 5 that the first level needs, and even with progress made at
    // the end of the loop it stays short of the 12 for the second.
    Run(5.1f);
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 1);
}

TEST_F(Streak, InTrackerState1TheStreakDoesNotGrow) {
    GoToLevel(2);
    CWorkoutCheck::m_fStreakTime = 5.0f;
    CTracker::m_eState = 1;
    // The level lacks 5 of its 10 seconds, so 20 seconds would raise it if time counted in state
    // 1. The fraction stays at 5 / 10.
    Run(20.0f);
    EXPECT_EQ(CWorkoutCheck::m_iStreakLevel, 2);
    EXPECT_EQ(CWorkoutCheck::m_fStreakTime, 5.0f);
    EXPECT_NEAR(CWorkoutCheck::m_fStreakLevel, 2.5f, 1e-5f);
    EXPECT_TRUE(Said().empty());
}

TEST_F(Streak, SpeechIsAllowedFromTheFirstUpdateOfAnExercise) {
    Step([] { CWorkoutCheck::StartExercise(); });
    EXPECT_FALSE(CWorkoutCheck::m_bAllowLaunchingRandomAudios);
    EXPECT_FALSE(CWorkoutCheck::m_bAllowLaunchingEncouragementAudios);
    Update();
    EXPECT_TRUE(CWorkoutCheck::m_bAllowLaunchingRandomAudios);
    EXPECT_TRUE(CWorkoutCheck::m_bAllowLaunchingEncouragementAudios);
}

TEST_F(Streak, TheTutorialIsOfferedAfterStrictlyMoreThanTenSecondsBelowHalfPerformance) {
    constexpr float kQuarter = 0.25f;  // exact steps: 40 of them make exactly 10 s
    CTracker::m_fExercisePerformance = 0.49f;
    Run(10.0f, kQuarter);
    EXPECT_FALSE(CWorkoutCheck::m_bTryToShowTutorialButton);
    // One frame at 0.5 starts the count again.
    CTracker::m_fExercisePerformance = 0.5f;
    Update(kQuarter);
    EXPECT_EQ(CWorkoutCheck::m_fTimeBelowPerformance, 0.0f);
    CTracker::m_fExercisePerformance = 0.49f;
    Run(10.0f, kQuarter);
    EXPECT_FALSE(CWorkoutCheck::m_bTryToShowTutorialButton);
    // This step takes the time to 10.25 s and makes the offer pending; the button follows one
    // update later, which is why two flags are checked.
    Update(kQuarter);
    EXPECT_TRUE(CWorkoutCheck::m_bTryToShowTutorialButton);
    // Shown with its prompt in the next frame.
    EXPECT_FALSE(CWorkoutCheck::m_bShowingTutorialButton);
    Update(kQuarter);
    EXPECT_TRUE(CWorkoutCheck::m_bShowingTutorialButton);
    EXPECT_EQ(CGame::m_oTimeline.m_iTutorialState, 0);
    EXPECT_EQ(Said("S_ConvTutButton_").size(), 1u);
    // A new exercise takes the offer away.
    Step([] { CWorkoutCheck::StartExercise(); });
    EXPECT_FALSE(CWorkoutCheck::m_bTryToShowTutorialButton);
    EXPECT_FALSE(CWorkoutCheck::m_bShowingTutorialButton);
    EXPECT_EQ(CWorkoutCheck::m_fTimeBelowPerformance, 0.0f);
    EXPECT_EQ(CGame::m_oTimeline.m_iTutorialState, 1);
}

TEST_F(Streak, TheOfferWaitsForAFaultToEndAndComesSilentlyWhileTheCoachSpeaks) {
    CTracker::m_fExercisePerformance = 0.2f;
    CErrorMgr::m_bInError = true;
    // The time below half performance runs on during the fault, so the offer is pending after 12 s
    // but held back until the fault ends.
    Run(12.0f, 0.25f);
    EXPECT_TRUE(CWorkoutCheck::m_bTryToShowTutorialButton);
    EXPECT_FALSE(CWorkoutCheck::m_bShowingTutorialButton);
    CErrorMgr::m_bInError = false;
    // The voice has to start before the update that shows the button, since the prompt is left out
    // when a voice is playing at that moment.
    CQVZSndMgr::PlayVoice(CSndSys::GetEventID("ConvMiscMotiv_01"));
    Update(0.25f);
    EXPECT_TRUE(CWorkoutCheck::m_bShowingTutorialButton);
    EXPECT_EQ(CGame::m_oTimeline.m_iTutorialState, 0);
    EXPECT_TRUE(Said("S_ConvTutButton").empty());
    CQVZSndMgr::StopVoice();
    // Once shown, it is not offered again.
    Run(1.0f, 0.25f);
    EXPECT_TRUE(Said("S_ConvTutButton").empty());
}

}  // namespace

}  // namespace streak_test
