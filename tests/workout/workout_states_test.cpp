// The workout logic's frame rules and transitions that the golden roads do not pin one by one:
// frame times, the introduction's minimum time, the synchronisation wait, the toggles, the
// physical challenge, the remote watch and the phase's own frame-time rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/event_handlers.h"
#include "foundation/memblock.h"
#include "foundation/memblock_block.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "platform/console_events.h"
#include "sdk/os/os.h"
#include "sound/game/musicmgr.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/support/workout_run.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/hud3d.h"
#include "workout/profile.h"
#include "workout/scene.h"
#include "workout/script.h"
#include "workout/workoutcheck.h"

namespace {

// Starts a guest's workout played by the script.
void Start(WorkoutRun& run, const std::string& script, bool guest = true) {
    WorkoutRunSetup s;
    s.script = script;
    s.guest = guest;
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
}

bool TraceHas(const WorkoutRun& run, const std::string& change) {
    for (const std::string& line : run.lines)
        if (line.find(change) != std::string::npos) return true;
    return false;
}

TEST(WorkoutFrame, ATimeBelowZeroOrNotANumberCountsNothing) {
    WorkoutRun run;
    Start(run, "");
    for (int i = 0; i < 30; ++i) run.Frame();
    const float fBefore = CGame::m_fTime;
    ASSERT_GT(fBefore, 0.0f);
    for (float dt : {-0.5f, -1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        CGame::Update(dt);
        EXPECT_EQ(CGame::m_fTime, fBefore) << dt;
    }
    // Through the phase too: a negative frame time reaches the workout logic as 0.
    run.Frame(-0.25f);
    EXPECT_EQ(CGame::m_fTime, fBefore);
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_INTRO);
}

TEST(WorkoutFrame, ThePhaseClampsItsFrameTimeToOneSecondAfterItsFirstFrame) {
    WorkoutRun run;
    Start(run, "");
    run.Frame(0.5f);  // the phase's first frame counts 0
    EXPECT_EQ(CGame::m_fTime, 0.0f);
    const struct {
        float dt, counted;
    } cases[] = {{0.25f, 0.25f}, {2.5f, 1.0f}, {1.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        const float fBefore = CGame::m_fTime;
        run.Frame(c.dt);
        EXPECT_FLOAT_EQ(CGame::m_fTime - fBefore, c.counted) << c.dt;
    }
}

TEST(WorkoutPhase, MakesItsNineBlocksAndEndsThem) {
    const struct {
        int block;
        unsigned int size;
        const char* name;
    } blocks[] = {
        {26, 0x200000, "LOOP_FAST_MEMORY_BLOCK"},     {16, 0x2700000, "LOOP_GLOBAL_MEMORY_BLOCK"},
        {17, 0x300000, "LOOP_SORVO_MEMORY_BLOCK"},    {19, 0x100000, "LOOP_SOUND_MEMORY_BLOCK"},
        {25, 0x100000, "LOOP_KNM_MEMORY_BLOCK"},      {20, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK0"},
        {21, 0x100000, "LOOP_MUSIC_MEMORY_BLOCK1"},   {22, 2202009, "LOOP_EXER_MEMORY_BLOCK0"},
        {23, 2202009, "LOOP_EXER_MEMORY_BLOCK1"},
    };
    WorkoutRun run;
    Start(run, "");
    for (const auto& b : blocks) {
        ASSERT_NE(gpoMB[b.block], nullptr) << b.name;
        EXPECT_GE(gpoMB[b.block]->uiSize(), b.size) << b.name;
        EXPECT_LT(gpoMB[b.block]->uiSize(), b.size + 64) << b.name;
        EXPECT_STREQ(MemBlockName(b.block), b.name);
    }
    // The workout's data live in the general block.
    EXPECT_EQ(MemBlockGet(), 16);
    run.End();
    for (const auto& b : blocks) EXPECT_EQ(gpoMB[b.block], nullptr) << b.name;
    EXPECT_EQ(MemBlockGet(), 1);
}

TEST(WorkoutIntro, LeavesOnlyOnceMoreThanFourSecondsHavePassed) {
    WorkoutRun run;
    Start(run, "");
    // The introduction's statements end at once: only the time holds the state.
    float fLastInIntro = 0.0f;
    while (CGame::m_iState == GS_WORKOUT_INTRO && run.frames < 600) {
        fLastInIntro = CGame::m_fTime;
        run.Frame();
    }
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_QUESTION);
    EXPECT_LE(fLastInIntro, CGame::INTRO_MIN_TIME);
    EXPECT_GT(CGame::m_fTime, CGame::INTRO_MIN_TIME);
    EXPECT_LE(CGame::m_fTime, CGame::INTRO_MIN_TIME + 1.5f * WorkoutRun::FRAME);
}

TEST(WorkoutIntro, APhysicalChallengeSkipsTheQuestion) {
    WorkoutRun run;
    Start(run, "", /*guest=*/false);
    ASSERT_TRUE(CGame::bIsPhysicalChallenge(-1));
    EXPECT_FLOAT_EQ(CGame::m_oHud3D.fGetRemainingWorkoutTime(), CGame::CHALLENGE_LENGTH);
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_SYNCHRO, 600));
    EXPECT_TRUE(TraceHas(run, "GS_WORKOUT_INTRO -> GS_WORKOUT_SYNCHRO"));
    EXPECT_FALSE(TraceHas(run, "GS_WORKOUT_QUESTION"));
    EXPECT_EQ(CMenuInGame::m_iPagesShown, 0);
}

// Enters the synchronisation wait with the music a number of bars away from its point.
void EnterSynchroWithBarsLeft(WorkoutRun& run, int iBars) {
    Start(run, "");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_SYNCHRO, 2000));
    CQVZMusicMgr::StartMusic("");
    CQVZMusicMgr::m_iCurBeat = 0;  // the start of a bar
    CQVZMusicMgr::m_iBarCount = CQVZMusicMgr::SYNCHRO_BARS - iBars;
    CQVZMusicMgr::m_iBarsToSynchro = iBars;
    CQVZSndMgr::StopVoice();
}

TEST(WorkoutSynchro, WithOneOrTwoBarsLeftWaitsSilentlyForThePoint) {
    for (int iBars : {1, 2}) {
        SCOPED_TRACE(iBars);
        WorkoutRun run;
        EnterSynchroWithBarsLeft(run, iBars);
        const float fEntered = CGame::m_fTime;
        while (CGame::m_iState == GS_WORKOUT_SYNCHRO && run.frames < 5000) {
            run.Frame();
            if (CGame::m_iState != GS_WORKOUT_SYNCHRO) break;
            EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
            EXPECT_FALSE(CGame::m_bSpeechSaid);
            EXPECT_GT(CQVZMusicMgr::m_iBarsToSynchro, 0);
        }
        EXPECT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE_EQUIPMENT);
        EXPECT_EQ(CQVZMusicMgr::m_iBarsToSynchro, 0);
        // A bar lasts 4 beats at 128 beats per minute.
        const float fBar = 4.0f * 60.0f / 128.0f;
        EXPECT_NEAR(CGame::m_fTime - fEntered, iBars * fBar, 2.0f * WorkoutRun::FRAME);
    }
}

TEST(WorkoutSynchro, WithThreeBarsOrMoreLeftTheCoachFindsTheBeatOnce) {
    WorkoutRun run;
    EnterSynchroWithBarsLeft(run, 5);
    run.Frame();
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_SYNCHRO);
    EXPECT_TRUE(CGame::m_bSpeechSaid);
    EXPECT_TRUE(CQVZSndMgr::bIsVoicePlaying());
    EXPECT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE_EQUIPMENT, 60 * 10));
}

TEST(WorkoutToggles, TheTutorialWinsOverThePauseInOneFrame) {
    WorkoutRun run;
    // Both buttons in one frame of the first exercise (15 s to 30 s).
    Start(run, "at 20 press ToggleTutorial\nat 20 press ToggleMenuInGame\nanswer option 0 after 60\n");
    ASSERT_TRUE(run.RunUntilState(GS_TUTORIAL, 60 * 25));
    EXPECT_EQ(CMenuInGame::m_ePage, CMenuInGame::TUTORIAL);
    for (int i = 0; i < 120; ++i) run.Frame();
    EXPECT_EQ(CGame::m_iState, GS_TUTORIAL);
    EXPECT_FALSE(TraceHas(run, "GS_WORKOUT_PAUSE"));
}

TEST(WorkoutToggles, ThePauseButtonDoesNothingWhileTheFreeCameraIsOn) {
    WorkoutRun run;
    Start(run, "at 20 press ToggleMenuInGame\n");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 20));
    CSceneMgr::m_bFreeCam = true;
    for (int i = 0; i < 60 * 6; ++i) run.Frame();
    CSceneMgr::m_bFreeCam = false;
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
    EXPECT_FALSE(TraceHas(run, "GS_WORKOUT_PAUSE"));
}

// A page entering or leaving takes the in-workout menu host's input: the pause button waits.
TEST(WorkoutToggles, ThePauseButtonDoesNothingWhileTheMenuHostTakesNoInput) {
    WorkoutRun run;
    Start(run, "at 20 press ToggleMenuInGame\n");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 20));
    SorvoCorvane::SorvoManager* host = SorvoCorvane::SorvoManager::GetSingleton();
    ASSERT_NE(host, nullptr);
    host->EnableInput(false);
    for (int i = 0; i < 60 * 6; ++i) run.Frame();
    host->EnableInput(true);
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE);
    EXPECT_FALSE(TraceHas(run, "GS_WORKOUT_PAUSE"));
}

// Seconds of workout time until the number of communication screens changes (at most limit).
float SecondsUntilAnotherScreen(WorkoutRun& run, float limit) {
    const int iShown = g_iCommunicationInterruptedShown;
    const float fStart = CGame::m_fTime;
    while (g_iCommunicationInterruptedShown == iShown && CGame::m_fTime - fStart < limit) run.Frame();
    return CGame::m_fTime - fStart;
}

TEST(WorkoutRemoteWatch, ALostRemoteShowsTheScreenAtOnceThenEveryThirtySeconds) {
    WorkoutRun run;
    // A pause that lasts: its only answer comes after 200 s.
    Start(run, "at 20 press ToggleMenuInGame\nanswer option 0 after 200\n");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_PAUSE, 60 * 25));
    run.Frame();  // the remote is there: the watch starts afresh
    ControllerConnectCallback(0, -1, 0);
    EXPECT_LE(SecondsUntilAnotherScreen(run, 1.0f), WorkoutRun::FRAME * 1.5f);
    const float fAgain = SecondsUntilAnotherScreen(run, 40.0f);
    EXPECT_GT(fAgain, 30.0f);
    EXPECT_LT(fAgain, 30.0f + 2.0f * WorkoutRun::FRAME);
    EXPECT_GT(SecondsUntilAnotherScreen(run, 40.0f), 30.0f);
    // Back, then lost again: at once.
    ControllerConnectCallback(0, 0, 0);
    run.Frame();
    ControllerConnectCallback(0, -1, 0);
    EXPECT_LE(SecondsUntilAnotherScreen(run, 1.0f), WorkoutRun::FRAME * 1.5f);
    ControllerConnectCallback(0, 0, 0);
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_PAUSE);
}

TEST(WorkoutQuestion, NoReplyIsTakenWhileTheCoachSpeaks) {
    WorkoutRun run;
    Start(run, "");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_QUESTION, 600));
    // The coach asks; the question's page shows once the coach has finished.
    int askingFrames = 0;
    while (CMenuInGame::m_eQState != 1 && run.frames < 3000) {
        askingFrames += CQVZSndMgr::bIsVoicePlaying();
        run.Frame();
    }
    ASSERT_EQ(CMenuInGame::m_eQState, 1);
    EXPECT_GT(askingFrames, 0);
    ASSERT_EQ(CGame::m_iSubState, 0);
    // The coach speaks again, and the player answers while he does: the reply waits for him.
    CGame::m_oCurrentProfile.m_iStartFeelAnswer = 0;
    CQVZSndMgr::PlayVoice(CSndSys::GetEventID("ConvMiscMotiv_01"));
    ASSERT_TRUE(CQVZSndMgr::bIsVoicePlaying());
    CMenuInGame::m_iFeelQuestionResult = 2;
    const long line = CQVZSndMgr::m_S32LineEventRequest[CQVZSndMgr::VOICE_LINE];
    int lineFrames = 0;
    while (CQVZSndMgr::bIsVoicePlaying() && CQVZSndMgr::m_S32LineEventRequest[CQVZSndMgr::VOICE_LINE] == line &&
           lineFrames < 600) {
        ASSERT_EQ(CGame::m_iSubState, 0) << "frame " << lineFrames;
        ASSERT_EQ(CGame::m_oCurrentProfile.m_iStartFeelAnswer, 0);
        run.Frame();
        ++lineFrames;
    }
    EXPECT_GT(lineFrames, 30);  // as long as the line is spoken
    // Taken as soon as he is silent (and answered by the reply's speech).
    for (int i = 0; i < 5 && CGame::m_iSubState == 0; ++i) run.Frame();
    EXPECT_EQ(CGame::m_iSubState, 1);
    EXPECT_EQ(CGame::m_oCurrentProfile.m_iStartFeelAnswer, 2);
    // The answer's speech and waits pass before the synchronisation.
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_SYNCHRO, 60 * 20));
    EXPECT_FALSE(CQVZSndMgr::bIsVoicePlaying());
}

// ---- The coach's statements of the states ---------------------------------------------------------

// Answers of the two questions, and what the coach says then (a table: inputs -> statements).
TEST(WorkoutStatements, TheQuestionsRepliesRemindersAndWarmUpIntroduction) {
    WorkoutRun run;
    Start(run, "");
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_QUESTION, 600));
    const std::vector<std::string> kWarmUp = {"start speech ConvWarmupIntro*", "wait speech", "wait 1"};
    const std::vector<std::string> kReminder = {"start speech ConvRmndWO*", "wait speech", "wait 1"};
    const std::vector<std::string> kHeart = {"start speech ConvHRM*", "wait speech", "wait 1"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const struct {
        const char* what;
        int answer;  // of the start-of-workout question
        bool yoga, step, heart;
        std::vector<std::string> statements;
    } startCases[] = {
        {"easy", 0, false, false, false, join({{"start speech ConvFeelQ1ResC*", "wait speech", "wait 1.5"}, kWarmUp})},
        {"fine", 1, false, false, false, join({{"start speech ConvFeelQ1ResB*", "wait speech", "wait 1.5"}, kWarmUp})},
        {"hard", 2, false, false, false, join({{"start speech ConvFeelQ1ResA*", "wait speech", "wait 1.5"}, kWarmUp})},
        {"step owned", 1, false, true, false,
         join({{"start speech ConvFeelQ1ResB*", "wait speech", "wait 1.5"}, kReminder, kWarmUp})},
        {"heart monitor owned", 0, false, false, true,
         join({{"start speech ConvFeelQ1ResC*", "wait speech", "wait 1.5"}, kReminder, kHeart, kWarmUp})},
        {"yoga, everything owned", 2, true, true, true, {"start speech ConvFeelQ1ResA*", "wait speech", "wait 1.5"}},
    };
    CProfile& p = CGame::m_oCurrentProfile;
    const eWhim whimBefore = p.m_eTodayWhim;
    for (const auto& c : startCases) {
        SCOPED_TRACE(c.what);
        ClearCoachScript();
        p.m_eTodayWhim = c.yoga ? WHIM_YOGA : WHIM_CARDIO;
        p.m_bStep = c.step;
        p.m_bHeartMonitor = c.heart;
        CGame::m_iSubState = 0;
        CGame::m_iFeelQuestionType = 0;
        CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
        CMenuInGame::m_iFeelQuestionResult = c.answer;
        run.Frame();
        EXPECT_EQ(CGame::m_iSubState, 1);
        EXPECT_EQ(p.m_iStartFeelAnswer, c.answer);
        ExpectStatements(QueuedStatements(), c.statements);
    }
    p.m_eTodayWhim = whimBefore;
    p.m_bStep = p.m_bHeartMonitor = 0;

    // The focus-change question is answered from the performance in the current area, after the
    // idle refill of the pause.
    const std::vector<std::string> kRefill = {"start animation ExerIdles/*", "append animation ExerIdles/*"};
    const std::vector<std::string> kTransition = {"wait speech", "wait 1", "start speech ConvTrans*", "wait speech",
                                                  "wait 1"};
    const struct {
        float performance;  // -1: no area worked
        const char* reply;
    } changeCases[] = {{0.95f, "ConvFeelQ2ResA*"}, {0.9f, "ConvFeelQ2ResB*"}, {0.51f, "ConvFeelQ2ResB*"},
                       {0.5f, "ConvFeelQ2ResC*"}, {0.1f, "ConvFeelQ2ResC*"},  {-1.0f, "ConvFeelQ2ResC*"}};
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
    for (const auto& c : changeCases) {
        SCOPED_TRACE(c.performance);
        ClearCoachScript();
        CGame::m_iSubState = 0;
        CGame::m_iFeelQuestionType = 1;
        CGame::m_fFocusChangeQuestionTime = 0.0f;
        g_fFQIdleTimer = 0.0f;
        stats.m_iCurrentArea = c.performance < 0.0f ? -1 : 1;
        stats.m_aiAreaFrames[1] = 4;
        stats.m_afAreaSums[1] = 4.0f * c.performance;
        run.Frame();
        EXPECT_EQ(CGame::m_iSubState, 1);
        ExpectStatements(QueuedStatements(), join({kRefill, {std::string("start speech ") + c.reply}, kTransition}));
    }
    // Until the wait is over, the refill only.
    ClearCoachScript();
    CGame::m_iSubState = 0;
    CGame::m_fFocusChangeQuestionTime = 0.5f;
    g_fFQIdleTimer = 0.0f;
    run.Frame();
    EXPECT_EQ(CGame::m_iSubState, 0);
    ExpectStatements(QueuedStatements(), kRefill);
}

// The synchronisation wait filled with an idle and the "find the beat" line, once.
TEST(WorkoutStatements, TheSynchronisationIdleAndTheBeatLine) {
    const struct {
        int bars;
        bool said;
        int pose;
        std::vector<std::string> statements;
    } cases[] = {
        {5, false, EXPOSE_STANDING,
         {"start animation ExerIdles/*", "append animation ExerIdles/IdleStandCount_Rep", "start speech ConvFindBeat*"}},
        {3, false, EXPOSE_STANDING,
         {"start animation ExerIdles/*", "append animation ExerIdles/IdleStandCount_Rep", "start speech ConvFindBeat*"}},
        {4, false, EXPOSE_KNEELING,
         {"start animation ExerIdles/*", "append animation ExerIdles/IdleKneelBreath", "start speech ConvFindBeat*"}},
        {3, true, EXPOSE_STANDING, {}},
        {2, false, EXPOSE_STANDING, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, said " << c.said);
        WorkoutRun run;
        EnterSynchroWithBarsLeft(run, c.bars);
        ClearCoachScript();
        CGame::m_bSpeechSaid = c.said;
        CGame::m_eCurrentPose = c.pose;
        run.Frame();
        ExpectStatements(QueuedStatements(), c.statements);
        EXPECT_TRUE(CGame::m_bSpeechSaid || c.bars < 3);
    }
}

}  // namespace
