// What the coach says while an exercise or a rest runs: the countdown beep and the closing lines,
// the warm-up's last line, cues never said twice, the beat pause, the streak line, the rest's
// closing line, silence, one line a frame, and the random choice of a line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "sound/game/sounddata.h"
#include "tests/support/workout_run.h"
#include "workout/game.h"
#include "workout/game_internal.h"
#include "workout/script.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The speech line of an event id; "" for none.
std::string LineOf(long id) {
    for (int i = 0; i < CQVZSoundData::m_iSoundsCount; ++i)
        if (CSndSys::GetEventID(CQVZSoundData::m_aoSounds[i].m_szName) == id) return CQVZSoundData::m_aoSounds[i].m_szName;
    return "";
}

// The line the coach's voice plays; "" when silent.
std::string Voice() {
    return CQVZSndMgr::bIsVoicePlaying() ? LineOf(CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::VOICE_LINE]) : "";
}

float ExerciseLeft() { return CWorkoutMgr::fGetCurExerciseDuration() - CWorkoutMgr::m_fCurTime; }
float RestLeft() { return CWorkoutMgr::fGetCurRestDuration() - CWorkoutMgr::m_fCurTime; }

// One frame of the workout logic alone, with no time passing.
void Step() {
    OSHostSetGameThread(true);
    CGame::Update(0.0f);
    CScript::bUpdate(0.0f);  // what the talk inserted starts now
    OSHostSetGameThread(false);
}

// A guest's workout of the given file, answered at once, run until its first exercise has
// talked through its set-up cue. The tracker stays in its state 1, so that no streak grows: the
// talk's choices are its own, not the rewards of a streak.
class CoachTalk : public ::testing::Test {
protected:
    void Start(const std::vector<WorkoutFileEntry>& entries, eWhim whim = WHIM_CARDIO) {
        WorkoutRunSetup s;
        s.script = "at 0 tracker state=1\nanswer feel 1 after 1\nanswer option 6 after 1\n";
        s.whim = whim;
        s.workoutFile = WorkoutFileText(entries);
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
        RunUntilExercise(0);
    }
    // Runs until the workout's entry of that index has run for 5 s as an exercise.
    void RunUntilExercise(int index) {
        while (!(CGame::m_iState == GS_WORKOUT_EXERCISE && CWorkoutMgr::iGetCurExerciseIdx() == index) &&
               run.frames < 60 * 60 * 5)
            run.Frame();
        for (int i = 0; i < 60 * 5; ++i) run.Frame();
        ASSERT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
        ASSERT_EQ(CWorkoutMgr::iGetCurExerciseIdx(), index);
    }
    void TearDown() override { EXPECT_TRUE(run.errors.empty()) << run.errors.front(); }

    // The line the talk starts with r seconds of the exercise left, the voice silent and the
    // beat pause over; the exercise's clock is put back afterwards.
    std::string Talk(float r, bool clearSaid = true) {
        const float saved = CWorkoutMgr::m_fCurTime;
        CQVZSndMgr::StopVoice();
        CScript::ClearPending(SCH_SPEECH);
        if (clearSaid) CGame::m_bSpeechSaid = false;
        CGame::m_iBeatsToTalkAgain = 0;
        CWorkoutMgr::m_fCurTime = CWorkoutMgr::fGetCurExerciseDuration() - r;
        EXPECT_EQ(ExerciseLeft(), r);
        Step();
        CWorkoutMgr::m_fCurTime = saved;
        return Voice();
    }

    WorkoutRun run;
};

TEST_F(CoachTalk, AStrengthSetClosesOnceInItsLastTwoSecondsAfterTheCountdownBeep) {
    Start({{"Squats", 20}, {"Lunges", 20}});
    const long beep = CSndSys::GetEventID("FB_Countdown");
    ASSERT_NE(beep, -1);
    std::vector<float> beeps, closings;
    std::string before = Voice();
    char beepPlayed[32];  // the front end's debug line of a play of the beep
    std::snprintf(beepPlayed, sizeof beepPlayed, "Event: 0x%x\n", static_cast<unsigned>(beep));
    while (CGame::m_iState == GS_WORKOUT_EXERCISE && CWorkoutMgr::iGetCurExerciseIdx() == 0 && run.frames < 60 * 60) {
        const float left = ExerciseLeft();
        const size_t debugAt = run.debug.size();
        run.Frame();
        if (run.debug.find(beepPlayed, debugAt) != std::string::npos) beeps.push_back(left);
        const std::string now = Voice();
        if (now != before && (now == "ConvAndDone_01" || now == "ConvAndRelax_01")) closings.push_back(left);
        before = now;
    }
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_GT(beeps[0], 2.0f);
    EXPECT_LE(beeps[0], 3.0f);
    EXPECT_EQ(CSndSys::m_aoLastPlayed[3].lWorldObject, -1);
    ASSERT_EQ(closings.size(), 1u);
    EXPECT_LT(closings[0], beeps[0]);
    EXPECT_LE(closings[0], 2.0f + 2 * WorkoutRun::FRAME);
    EXPECT_GE(closings[0], 1.5f);
}

TEST_F(CoachTalk, AStrengthSetClosesFromTwoToOneAndAHalfSecondsLeft) {
    Start({{"Squats", 20}, {"Lunges", 20}});
    const struct {
        float left;
        bool closes;
    } cases[] = {{2.0f, true}, {1.75f, true}, {1.5f, true}, {2.0625f, false}, {1.4375f, false}};
    for (const auto& c : cases) {
        const std::string said = Talk(c.left);
        EXPECT_EQ(said == "ConvAndDone_01" || said == "ConvAndRelax_01", c.closes) << c.left << " " << said;
    }
    // Said once: not again while the state lasts.
    ASSERT_NE(Talk(2.0f), "");
    EXPECT_EQ(Talk(1.875f, /*clearSaid=*/false), "");
}

TEST_F(CoachTalk, TheLastWarmUpBeforeAnotherKindOfExerciseWrapsUp) {
    const struct {
        std::vector<WorkoutFileEntry> workout;
        bool wraps;
    } cases[] = {
        {{{"Jog In Place", 30}, {"Squats", 20}}, true},
        {{{"Jog In Place", 30}, {"Step Touch", 20}}, false},   // another warm-up follows
        {{{"Jog In Place", 30, 1}, {"Squats", 20}}, false},    // a rest follows
        {{{"Jog In Place", 30}}, false},                       // nothing follows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.workout.size() > 1 ? c.workout[1].name : "alone");
        run.End();
        Start(c.workout);
        for (const float left : {4.0f, 4.25f, 4.5f}) EXPECT_EQ(StartsWith(Talk(left), "ConvWarmupWrap_0"), c.wraps) << left;
        for (const float left : {3.9375f, 4.5625f}) EXPECT_FALSE(StartsWith(Talk(left), "ConvWarmupWrap_0")) << left;
    }
}

TEST_F(CoachTalk, NothingNewIsChosenInTheLastThreeSeconds) {
    Start({{"Jog In Place", 40}, {"Squats", 30}});
    // A warm-up exercise says its cues down to 7.5 s left, none from 3 s.
    EXPECT_TRUE(StartsWith(Talk(20.0f), "JogInPlace_"));
    for (const float left : {3.0f, 2.5f, 2.0625f}) EXPECT_EQ(Talk(left), "") << left;
    // The tutorial reminder comes above 6 s only, once.
    CExercise* e = CWorkoutMgr::poGetCurExercise();
    CGame::m_oCurrentProfile.ChangeExerciseHelpStatus(e, true);
    EXPECT_EQ(Talk(6.0f), "");
    EXPECT_TRUE(StartsWith(Talk(6.5f), "ConvTutPost_"));
    EXPECT_EQ(CGame::m_oCurrentProfile.iGetExerciseHelpCount(e), 0);
    EXPECT_EQ(Talk(6.5f), "");
    // A strength exercise motivates above 3 s, not from 3 s.
    RunUntilExercise(1);
    EXPECT_NE(Talk(3.0625f), "");
    for (const float left : {3.0f, 2.5f, 2.0625f}) EXPECT_EQ(Talk(left), "") << left;
}

TEST_F(CoachTalk, NoCueIsSaidTwiceInOneExerciseEvenAcrossAPause) {
    // A warm-up exercise (neither strength nor cardio) flowing out of another one.
    Start({{"Step Touch", 20}, {"Jog In Place", 120}});
    RunUntilExercise(1);
    std::set<std::string> cues;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cues.insert(Talk(20.0f)).second);

    OSHostSetGameThread(true);
    CGame::ChangeToState(GS_WORKOUT_PAUSE);
    OSHostSetGameThread(false);
    RunUntilExercise(1);  // the same exercise goes on
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cues.insert(Talk(20.0f)).second) << *cues.rbegin();
    for (const std::string& cue : cues) EXPECT_TRUE(StartsWith(cue, "JogInPlace_")) << cue;
    EXPECT_EQ(CGame::m_uiFormsPlayed, 0xFu);
    EXPECT_EQ(CGame::m_uiRepsPlayed, 0xFu);

    // With every cue said, an exercise that is neither strength nor cardio stays silent and
    // chooses again in the next frame.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Talk(20.0f), "");
    EXPECT_EQ(CGame::m_iBeatsToTalkAgain, 0);
}

TEST_F(CoachTalk, TheBeatCountStandsStillWhileTheCoachSpeaks) {
    Start({{"Squats", 60}, {"Lunges", 20}});
    const long line = CSndSys::GetEventID("ConvMiscMotiv_01");
    ASSERT_NE(line, -1);
    CScript::ClearPending(SCH_SPEECH);
    CGame::m_iBeatsToTalkAgain = 5;
    int beats = 0;
    for (int i = 0; i < 90; ++i) {
        CQVZSndMgr::StopVoice();
        CQVZSndMgr::PlayVoice(line);  // speaking, and never for long enough to stop
        run.Frame();
        beats += CQVZMusicMgr::bBeatSignal();
    }
    EXPECT_GE(beats, 3);
    EXPECT_EQ(CGame::m_iBeatsToTalkAgain, 5);
    // Silent: one down per beat of the music.
    CQVZSndMgr::StopVoice();
    beats = 0;
    for (int i = 0; i < 84; ++i) {
        run.Frame();
        beats += CQVZMusicMgr::bBeatSignal();
    }
    EXPECT_GE(beats, 2);
    EXPECT_EQ(CGame::m_iBeatsToTalkAgain, 5 - beats);
}

// A strength exercise motivates one time in three before its cues; nothing more is said in that
// frame, so no line replaces another the moment it starts.
TEST_F(CoachTalk, AFrameThatMotivatesSaysNoSecondLine) {
    Start({{"Squats", 120}, {"Lunges", 20}});
    const long first = CSndSys::GetEventID("ConvMiscMotiv_01");
    ASSERT_NE(first, -1);
    int motivations = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        CGame::m_uiFormsPlayed = CGame::m_uiRepsPlayed = 0;
        FM_giXn_1 = seed;
        const size_t from = run.debug.size();
        const std::string said = Talk(20.0f);
        EXPECT_EQ(run.debug.find("Trying to play a new voice", from), std::string::npos) << seed << " " << said;
        motivations += StartsWith(said, "ConvMiscMotiv");
        CQVZSndMgr::StopVoice();
    }
    EXPECT_GT(motivations, 5);
}

TEST_F(CoachTalk, AtTheTopStreakThreeChoicesInFourAreAnErrorLine) {
    Start({{"Jog In Place", 120}, {"Squats", 20}});
    int errors = 0, cues = 0;
    for (const int streak : {3, 2}) {
        for (unsigned seed = 1; seed <= 24; ++seed) {
            CGame::m_uiFormsPlayed = CGame::m_uiRepsPlayed = 0;
            CWorkoutCheck::m_iStreakLevel = streak;
            // The first draw of the choice: k from 0 to 3.
            FM_giXn_1 = seed;
            const int k = game_detail::iRandomOf(0, 3, FM_fRandomUnit());
            FM_giXn_1 = seed;
            const std::string said = Talk(20.0f);
            const bool error = StartsWith(said, "S_ConvError_");
            EXPECT_EQ(error, streak == 3 && k > 0) << seed << " " << said;
            if (!error) {
                EXPECT_TRUE(StartsWith(said, "JogInPlace_")) << said;
            }
            (error ? errors : cues)++;
            CQVZSndMgr::StopVoice();
        }
    }
    EXPECT_GT(errors, 0);
    EXPECT_GT(cues, 24);
    CWorkoutCheck::m_iStreakLevel = 0;
}

TEST_F(CoachTalk, ARestClosesOnceBetweenThreeAndAHalfAndThreePointSixSecondsLeft) {
    Start({{"Squats", 15, 1}, {"Lunges", 15}});
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_REST, 60 * 60));
    std::vector<float> wraps;
    std::string before = Voice();
    while (CGame::m_iState == GS_WORKOUT_REST && run.frames < 60 * 60) {
        const float left = RestLeft();
        run.Frame();
        const std::string now = Voice();
        if (now != before && StartsWith(now, "ConvBreakWrap_")) wraps.push_back(left);
        before = now;
    }
    ASSERT_EQ(wraps.size(), 1u);
    EXPECT_LT(wraps[0], 3.6f + WorkoutRun::FRAME);
    EXPECT_GE(wraps[0], 3.5f);
}

TEST_F(CoachTalk, ARestSaysNothingInYogaNorBeforeAChangeOfFocus) {
    Start({{"Squats", 15, 1}, {"Lunges", 15}});
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_REST, 60 * 60));
    CProfile& p = CGame::m_oCurrentProfile;
    const struct {
        const char* what;
        eWhim whim;
        bool visitor;
        eExAICategory last;  // the category last worked
        float left;
        bool said;
    } cases[] = {
        {"cardio", WHIM_CARDIO, true, EXCAT_CHEST, 3.5625f, true},
        {"from 3.5 s", WHIM_CARDIO, true, EXCAT_CHEST, 3.5f, true},
        {"from 3.6 s", WHIM_CARDIO, true, EXCAT_CHEST, 3.625f, false},
        {"below 3.5 s", WHIM_CARDIO, true, EXCAT_CHEST, 3.4375f, false},
        {"yoga", WHIM_YOGA, true, EXCAT_CHEST, 3.5625f, false},
        {"same focus", WHIM_CARDIO, false, EXCAT_LOWER_BODY, 3.5625f, true},
        {"focus change", WHIM_CARDIO, false, EXCAT_CHEST, 3.5625f, false},
    };
    const float saved = CWorkoutMgr::m_fCurTime;
    for (const auto& c : cases) {
        p.m_eTodayWhim = c.whim;
        p.m_bVisitor = c.visitor ? 1 : 0;
        CWorkoutMgr::m_eLastCategoryWorked = c.last;
        CQVZSndMgr::StopVoice();
        CGame::m_bSpeechSaid = false;
        CWorkoutMgr::m_fCurTime = CWorkoutMgr::fGetCurRestDuration() - c.left;
        Step();
        EXPECT_EQ(StartsWith(Voice(), "ConvBreakWrap_"), c.said) << c.what;
    }
    p.m_eTodayWhim = WHIM_CARDIO;
    p.m_bVisitor = 1;
    CWorkoutMgr::m_fCurTime = saved;
}

TEST(CoachTalkRandom, AWholeNumberFromAToBIncludesBothEnds) {
    const float justBelowOne = std::nextafter(1.0f, 0.0f);
    const struct {
        int a, b;
        float u;
        int expected;
    } cases[] = {
        {16, 21, 0.0f, 16}, {16, 21, justBelowOne, 21}, {1, 4, 0.0f, 1}, {1, 4, justBelowOne, 4},
        {0, 1, 0.5f, 0},    {0, 1, 0.51f, 1},           {1, 30, 0.5f, 15}, {3, 3, justBelowOne, 3},
        // The generator's largest value rounds to 1 in single precision: still b.
        {1, 8, 1.0f, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game_detail::iRandomOf(c.a, c.b, c.u), c.expected) << c.a << ".." << c.b << " at " << c.u;
}

}  // namespace
