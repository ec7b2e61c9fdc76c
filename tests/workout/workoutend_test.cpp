// The end of a workout: what is stored into the player's profile (history, calendar, workouts per
// focus, physical-challenge results), when it is saved to flash storage, the coach's closing words
// and the results page. Profiles are made in the test; the console's date and the player's
// tracker results are fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "platform/rvl_control.h"
#include "platform/rvl_screen.h"
#include "sdk/gx/gx.h"
#include "sdk/nand/nand.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"
#include "tests/support/nand_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"
#include "workout/dates.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/profile.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace {

const char kGoldenImage[] = "profile_after_5_minutes.sav";

// A registered player, Ann, whose physical challenge is done (none is due) unless set otherwise.
void MakeAnn(CProfile& p) {
    p.SetToDefaults();
    std::snprintf(p.m_szName, sizeof p.m_szName, "%s", "Ann");
    p.m_bVisitor = 0;
    p.m_iTotalPhysChal = 1;
}

// The save data on a fresh flash-storage folder, booted, with the game's save system on it.
class SaveData {
public:
    SaveData() {
        g_pLoadSave = &save;
        save.Init();
        save.BootUp();
    }
    ~SaveData() {
        g_pLoadSave = nullptr;
        NANDHostClearFaults();
    }
    std::vector<std::string> List() {
        std::vector<std::string> names;
        save.GetListOfProfiles(names);
        return names;
    }
    // The profile saved under the name, read into a new record; null when there is none.
    std::unique_ptr<CProfile> Read(const char* name) {
        std::unique_ptr<CProfile> p(new CProfile);
        if (!p->bReadProfile(name)) p.reset();
        return p;
    }

    NandFixture nand;
    LoadSave save;
};

// Game code called from the test as a frame calls it.
template <class F>
void InGame(F f) {
    OSHostSetGameThread(true);
    f();
    OSHostSetGameThread(false);
}

// Ends the workout now, with the workout time and the mean performance given.
void EnterEnd(float workoutSeconds, float meanPerformance, bool fromMenu) {
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
    stats.Init();
    if (meanPerformance >= 0.0f) {
        stats.m_iFramesCounted = 100;
        stats.m_fPerformanceSum = 100.0f * meanPerformance;
    }
    CWorkoutMgr::m_fTime = workoutSeconds;
    CGame::m_bExitFromMenuInGame = fromMenu;
    ClearCoachScript();
    InGame([] { CGame::ChangeToState(GS_WORKOUT_END); });
}

// A run of the profile made by the function, a few frames into its workout.
void Start(WorkoutRun& run, void (*make)(CProfile&), eWhim whim = WHIM_CARDIO, int length = 1) {
    WorkoutRunSetup s;
    s.guest = false;
    s.whim = whim;
    s.length = length;
    s.year = 2026, s.month = 12, s.day = 12;
    s.profile = [make, whim, length](CProfile& p) {
        make(p);
        p.m_eTodayWhim = whim;
        p.m_iWorkoutLength = length;
    };
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
    for (int i = 0; i < 10; ++i) run.Frame();
}

int Today() { return iGetJulianDayOfDate(2026, 12, 12); }

// ---- A workout ended from the pause menu ------------------------------------------------------

// A 15-minute cardio workout ended from the pause menu after the minutes given (the press at
// pressAt seconds of the phase; the workout's own time starts some 15 s later): stored and saved
// once more than a quarter of it was done, else not.
void ExpectEndedFromTheMenu(int pressAt, int minutes, bool stored) {
    WorkoutRun run;
    SaveData data;
    WorkoutRunSetup s;
    s.script = "answer feel 1 after 1\nat " + std::to_string(pressAt) +
               " press ToggleMenuInGame\nanswer option 5 after 2\n";
    s.guest = false;
    s.year = 2026, s.month = 12, s.day = 12;
    s.profile = [](CProfile& p) {
        MakeAnn(p);
        p.m_eTodayWhim = WHIM_CARDIO;
        p.m_iWorkoutLength = 1;
    };
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_END, 60L * 700));
    const CProfile& p = CGame::m_oCurrentProfile;
    EXPECT_EQ(static_cast<int>(CWorkoutMgr::m_fTime / 60.0f), minutes);
    EXPECT_EQ(CMenuInGame::m_ePage, CMenuInGame::FNISH_WO_ENDEARLY);
    EXPECT_EQ(p.m_aiWorkoutsPerFocus[WHIM_CARDIO], 1);
    if (stored) {
        ASSERT_EQ(p.m_iNumWorkouts, 1);
        EXPECT_EQ(p.m_aoHistory[0].m_iLength, 5);
        EXPECT_EQ(p.m_aoHistory[0].m_oDate.m_usYear, 2026);
        EXPECT_EQ(p.m_aoHistory[0].m_oDate.m_usMonth, 12);
        EXPECT_EQ(p.m_aoHistory[0].m_oDate.m_usDay, 12);
        CCalendar calendar = p.m_oCalendar;
        EXPECT_EQ(calendar.m_uiNumValid, 1u);
        EXPECT_EQ(calendar.GetWorkoutDuration(Today()), 1);
        EXPECT_EQ(calendar.GetWorkoutWhim(Today()), WHIM_CARDIO);
        EXPECT_EQ(data.List(), std::vector<std::string>{"Ann"});
        ExpectGolden(kGoldenImage, data.nand.Read("slot_0_0.sav"));
        // The chart went to the menus under an engine-string name made in the menu block.
        sorvo::Variant chart;
        ASSERT_NE(SorvoCorvane::SorvoManager::GetSingleton(), nullptr);
        ASSERT_TRUE(SorvoCorvane::SorvoManager::GetSingleton()->GetUserData("CaloriesChartData", chart, false));
        EXPECT_EQ(chart.GetPointer(), CWorkoutCheck::m_oStats.m_poChartData);
    } else {
        EXPECT_EQ(p.m_iNumWorkouts, 0);
        EXPECT_EQ(p.m_oCalendar.m_uiNumValid, 0u);
        EXPECT_TRUE(data.List().empty());
    }
    EXPECT_TRUE(run.RunToEnd(60L * 30));
}

// After 5 minutes (more than a quarter, less than half) it is stored and saved; after 3 it is
// not. One test each, so that the two runs go side by side.
TEST(WorkoutEnd, AWorkoutEndedFromTheMenuAfterFiveMinutesIsStored) { ExpectEndedFromTheMenu(325, 5, true); }
TEST(WorkoutEnd, AWorkoutEndedFromTheMenuAfterThreeMinutesIsNot) { ExpectEndedFromTheMenu(205, 3, false); }

// The saved image of the 5-minute workout, read by the profile tool.
TEST(WorkoutEnd, TheProfileToolShowsTheWorkoutOfTheSavedImage) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " profile " + FC_SOURCE_DIR +
                                       "/tests/workout/golden/" + kGoldenImage);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("name: \"Ann\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("calendar: 1 entries"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(2026-12-12) length 1 focus 2 special 0 0 0 0 0 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("history: 1 records in use, 1 ever"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2026-12-12"), r.out.rfind("2026-12-12")) << r.out;
}

// ---- The results page and the closing words -----------------------------------------------------

TEST(WorkoutEnd, TheResultsPageAndTheClosingLines) {
    WorkoutRun run;
    Start(run, [](CProfile& p) { p.m_bVisitor = 1; });
    const float kHalf = 0.5f * 15.0f * 60.0f;  // of a 15-minute workout
    const struct {
        const char* what;
        eWhim whim;
        float seconds;
        bool fromMenu;
        float mean;
        int page;
        std::vector<std::string> statements;
    } cases[] = {
        {"yoga completed", WHIM_YOGA, kHalf, false, 0.95f, CMenuInGame::FNISH_WO_YOGA,
         {"start speech ConvYogaWrap_0[456]", "append speech ConvYogaSpaceWrap_0[12]", "wait 3"}},
        {"yoga ended early", WHIM_YOGA, 60.0f, true, 0.95f, CMenuInGame::FNISH_WO_YOGA, {"wait 3"}},
        {"completed, ended from the menu", WHIM_CARDIO, kHalf, true, 0.95f, CMenuInGame::FNISH_WO_CONGRATULATIONS,
         {"start speech ConvCooldownWrap_0[1-4]", "append speech S_ConvIntroScore_02", "wait 3",
          "append speech S_ConvScore90_*"}},
        {"completed", WHIM_CARDIO, 2.0f * kHalf, false, 0.85f, CMenuInGame::RESULTS_PERFORMANCE,
         {"start speech ConvCooldownWrap_0[1-4]", "append speech S_ConvIntroScore_02", "wait 3",
          "append speech S_ConvScore80_*"}},
        {"ended early", WHIM_CARDIO, kHalf - 1.0f, true, 0.75f, CMenuInGame::FNISH_WO_ENDEARLY,
         {"append speech S_ConvIntroScore_02", "wait 3", "append speech S_ConvScore70_*"}},
        {"mean 0.6", WHIM_CARDIO, kHalf - 1.0f, true, 0.6f, CMenuInGame::FNISH_WO_ENDEARLY,
         {"append speech S_ConvIntroScore_02", "wait 3", "append speech S_ConvScore50_*"}},
        {"mean 0.5", WHIM_CARDIO, kHalf - 1.0f, true, 0.5f, CMenuInGame::FNISH_WO_ENDEARLY,
         {"append speech S_ConvIntroScore_02", "wait 3", "append speech S_ConvScore0_*"}},
        {"no measurement", WHIM_CARDIO, kHalf - 1.0f, true, -1.0f, CMenuInGame::FNISH_WO_ENDEARLY,
         {"append speech S_ConvIntroScore_02", "wait 3", "append speech S_ConvScore0_*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGame::m_oCurrentProfile.m_eTodayWhim = c.whim;
        CMenuInGame::m_szNewExerciseWOResults = nullptr;
        EnterEnd(c.seconds, c.mean, c.fromMenu);
        EXPECT_EQ(CMenuInGame::m_ePage, c.page);
        ExpectStatements(QueuedStatements(), c.statements);
        if (c.whim != WHIM_YOGA) {
            EXPECT_STREQ(CMenuInGame::m_szNewExerciseWOResults, "XXX");
        }
    }
}

// ---- The calendar and the visitor ---------------------------------------------------------------

TEST(WorkoutEnd, ASecondWorkoutOnTheSameDayUpdatesTheCalendarEntry) {
    WorkoutRun run;
    SaveData data;
    Start(run, MakeAnn, WHIM_UPPER_BODY, 1);
    CProfile& p = CGame::m_oCurrentProfile;
    EnterEnd(15.0f * 60.0f, 0.8f, false);
    ASSERT_EQ(p.m_oCalendar.m_uiNumValid, 1u);
    EXPECT_EQ(p.m_oCalendar.GetWorkoutDuration(Today()), 1);
    // An earlier day's entry comes first once the calendar is sorted again.
    p.m_oCalendar.AddWorkout(Today() - 3, 4, false);
    p.m_eTodayWhim = WHIM_YOGA;
    p.m_iWorkoutLength = 3;
    EnterEnd(45.0f * 60.0f, 0.8f, false);
    EXPECT_EQ(p.m_oCalendar.m_uiNumValid, 2u);
    EXPECT_EQ(p.m_oCalendar.GetWorkoutDuration(Today()), 3);
    EXPECT_EQ(p.m_oCalendar.GetWorkoutWhim(Today()), WHIM_YOGA);
    EXPECT_EQ(p.m_iNumWorkouts, 2);
    EXPECT_EQ(p.m_aiWorkoutsPerFocus[WHIM_UPPER_BODY], 1);
    EXPECT_EQ(p.m_aiWorkoutsPerFocus[WHIM_YOGA], 1);
    const std::unique_ptr<CProfile> saved = data.Read("Ann");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_iNumWorkouts, 2);
    EXPECT_EQ(saved->m_oCalendar.GetWorkoutDuration(Today()), 3);
}

TEST(WorkoutEnd, AVisitorsWorkoutIsNeverStored) {
    WorkoutRun run;
    SaveData data;
    Start(run, [](CProfile& p) {
        MakeAnn(p);
        p.m_bVisitor = 1;
    });
    const CProfile& p = CGame::m_oCurrentProfile;
    EnterEnd(15.0f * 60.0f, 0.8f, false);
    EXPECT_EQ(p.m_iNumWorkouts, 0);
    EXPECT_EQ(p.m_oCalendar.m_uiNumValid, 0u);
    EXPECT_TRUE(data.List().empty());
    EXPECT_EQ(CMenuInGame::m_ePage, CMenuInGame::RESULTS_PERFORMANCE);
}

// ---- The physical challenge ---------------------------------------------------------------------

TEST(WorkoutEnd, AChallengeEndedFromTheMenuStoresNothingAndTheCoachIsSilent) {
    WorkoutRun run;
    SaveData data;
    Start(run, [](CProfile& p) {
        MakeAnn(p);
        p.m_iTotalPhysChal = 0;
    });
    const CProfile& p = CGame::m_oCurrentProfile;
    ASSERT_TRUE(CGame::bIsPhysicalChallenge(-1));
    const TOnePhysChal before = p.m_aoPhysChal[0];
    EnterEnd(100.0f, 0.8f, true);
    EXPECT_TRUE(CGame::m_bPhysicalChallengeEndedEarly);
    EXPECT_EQ(std::memcmp(&p.m_aoPhysChal[0], &before, sizeof before), 0);
    EXPECT_EQ(p.m_iNumPhysChal, 0);
    EXPECT_EQ(p.m_iNumWorkouts, 0);
    EXPECT_TRUE(QueuedStatements().empty());
    EXPECT_EQ(CGame::m_iSubState, 1);
    EXPECT_TRUE(data.List().empty());
}

// The entry a finished challenge fills: the number in use once more than one workout was ever
// recorded, entry 0 before. Nothing is saved here (the menus complete the entry).
TEST(WorkoutEnd, AFinishedChallengeFillsTheFirstEmptyEntryByItsRule) {
    const struct {
        int totalWorkouts, numPhysChal, entry;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {9, 1, 1}, {18, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalWorkouts << " workouts, " << c.numPhysChal << " challenges");
        WorkoutRun run;
        SaveData data;
        static int s_iWorkouts, s_iChallenges;
        s_iWorkouts = c.totalWorkouts;
        s_iChallenges = c.numPhysChal;
        Start(run, [](CProfile& p) {
            MakeAnn(p);
            p.m_iTotalWorkouts = s_iWorkouts;
            p.m_iNumPhysChal = p.m_iTotalPhysChal = s_iChallenges;
            if (s_iChallenges > 0) p.m_iTotalPhysChal = s_iWorkouts / 9;
        });
        const CProfile& p = CGame::m_oCurrentProfile;
        ASSERT_TRUE(CGame::bIsPhysicalChallenge(-1));
        EnterEnd(CGame::CHALLENGE_LENGTH, 0.8f, false);
        EXPECT_FALSE(CGame::m_bPhysicalChallengeEndedEarly);
        EXPECT_FLOAT_EQ(p.m_aoPhysChal[c.entry].m_fResult, 0.8f);
        EXPECT_EQ(p.m_aoPhysChal[c.entry].m_oDate.m_usDay, 12);
        EXPECT_EQ(p.m_iNumWorkouts, 0);
        EXPECT_TRUE(data.List().empty());
        ExpectStatements(QueuedStatements(), {"start speech ConvPCResA_0[234]", "wait speech", "wait 3"});
    }
}

// The workout after which a challenge is due raises the fake-challenge flag.
TEST(WorkoutEnd, TheFakeChallengeFlagAfterTheWorkoutThatMakesAChallengeDue) {
    const struct {
        int totalWorkouts;
        bool flag;
    } cases[] = {{7, false}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalWorkouts);
        WorkoutRun run;
        SaveData data;
        static int s_iWorkouts;
        s_iWorkouts = c.totalWorkouts;
        Start(run, [](CProfile& p) {
            MakeAnn(p);
            p.m_iTotalWorkouts = s_iWorkouts;
        });
        ASSERT_FALSE(CGame::bIsPhysicalChallenge(-1));
        EnterEnd(15.0f * 60.0f, 0.8f, false);
        EXPECT_EQ(CGame::m_bItIsAFakePhysicalChallenge, c.flag);
    }
}

// ---- Special challenges -------------------------------------------------------------------------

// Each challenge is stored (the yoga one with focus 2) and saved with the player's own goal and
// equipment; ended from the menu it is not; the number is cleared in every case.
TEST(WorkoutEnd, ASpecialChallengeIsStoredWithThePlayersOwnSettings) {
    const struct {
        int challenge;
        bool fromMenu;
        eWhim focus;  // in the calendar
    } cases[] = {{1, false, WHIM_CORE}, {2, false, WHIM_CORE}, {3, false, WHIM_CARDIO},
                 {4, false, WHIM_LOWER_BODY}, {5, false, WHIM_CARDIO}, {3, true, WHIM_NONE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "challenge " << c.challenge << (c.fromMenu ? ", ended from the menu" : ""));
        WorkoutRun run;
        SaveData data;
        static int s_iChallenge;
        s_iChallenge = c.challenge;
        WorkoutRunSetup s;
        s.guest = false;
        s.year = 2026, s.month = 12, s.day = 12;
        s.profile = [](CProfile& p) {
            MakeAnn(p);
            p.m_iLongTermGoal = 4;
            p.m_bStep = p.m_bStabilityBall = p.m_bHandWeights = 1;
            p.m_iSpecialChallenge = s_iChallenge;
        };
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
        CProfile& p = CGame::m_oCurrentProfile;
        ASSERT_EQ(p.m_bStep, 0);  // the challenge's workout goes without equipment
        EnterEnd(CGame::m_oCurrentProfile.m_iWorkoutLength * 15.0f * 60.0f, 0.8f, c.fromMenu);
        EXPECT_EQ(p.m_iSpecialChallenge, 0);
        EXPECT_EQ(p.m_iLongTermGoal, 4);
        EXPECT_EQ(p.m_bStep + p.m_bStabilityBall + p.m_bHandWeights, 3);
        EXPECT_EQ(p.m_oCalendar.GetWorkoutWhim(Today()), c.focus);
        if (c.fromMenu) {
            EXPECT_EQ(p.m_iNumWorkouts, 0);
            EXPECT_TRUE(data.List().empty());
            continue;
        }
        EXPECT_EQ(p.m_iNumWorkouts, 1);
        for (int flag = 0; flag < CCalendar::NUM_SPECIAL_WO; ++flag)
            EXPECT_EQ(p.m_oCalendar.GetSpecialWO(Today(), flag), flag == c.challenge && c.challenge <= 4 ? 1 : 0)
                << flag;
        const std::unique_ptr<CProfile> saved = data.Read("Ann");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->m_iLongTermGoal, 4);
        EXPECT_EQ(saved->m_bStep + saved->m_bStabilityBall + saved->m_bHandWeights, 3);
        EXPECT_EQ(saved->m_iNumWorkouts, 1);
    }
}

// ---- Bad input ----------------------------------------------------------------------------------

// A full flash storage: the save shows its screen and fails; the workout ends on its page, the
// failure is in the trace and the next save writes what stayed in memory.
TEST(WorkoutEnd, AFailedSaveLosesNothingAndTheNextSaveWritesIt) {
    WorkoutRun run;
    SaveData data;
    Start(run, MakeAnn);
    GXHostSetThreads(1);
    RVL_Screen::Init();
    WPADHostReset();
    RVL_Control::HostReset();
    VIHostReset();
    std::vector<WPADScriptEvent> events;
    std::string error;
    ASSERT_TRUE(WPADHostParseScript("at 5 remote 0 press a\nat 9 remote 0 press a\n", "test", events, error))
        << error;
    WPADHostSetScript(events);
    RVL_Control::Init();
    NANDHostFault fault;
    ASSERT_TRUE(NANDHostParseFault("maxblocks@write", fault));
    NANDHostScheduleFault(fault);

    const u32 retraces = VIGetRetraceCount();
    EnterEnd(15.0f * 60.0f, 0.8f, false);
    GXHostSetThreads(0);
    EXPECT_GT(VIGetRetraceCount(), retraces);  // the screen was up until the player pressed A
    const CProfile& p = CGame::m_oCurrentProfile;
    EXPECT_EQ(CMenuInGame::m_ePage, CMenuInGame::RESULTS_PERFORMANCE);
    EXPECT_NE(run.debug.find("The profile Ann could not be saved"), std::string::npos) << run.debug;
    EXPECT_EQ(p.m_iNumWorkouts, 1);
    EXPECT_EQ(p.m_oCalendar.m_uiNumValid, 1u);
    EXPECT_FALSE(data.Read("Ann"));
    NANDHostClearFaults();
    ASSERT_TRUE(CGame::m_oCurrentProfile.bWriteProfile());
    const std::unique_ptr<CProfile> saved = data.Read("Ann");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->m_iNumWorkouts, 1);
    EXPECT_EQ(saved->m_oCalendar.GetWorkoutDuration(Today()), 1);
}

// A full history drops its oldest record.
TEST(WorkoutEnd, AFullHistoryDropsItsOldestRecord) {
    WorkoutRun run;
    SaveData data;
    Start(run, [](CProfile& p) {
        MakeAnn(p);
        p.m_iNumWorkouts = p.m_iTotalWorkouts = PROFILE_MAX_HISTORY;
        p.m_iTotalPhysChal = PROFILE_MAX_HISTORY;
        for (int i = 0; i < PROFILE_MAX_HISTORY; ++i) {
            p.m_aoHistory[i].m_iLength = 1000 + i;
            p.m_aoHistory[i].m_oDate.m_usYear = 2026;  // a record the profile reader takes
            p.m_aoHistory[i].m_oDate.m_usMonth = static_cast<unsigned short>(1 + i % 12);
            p.m_aoHistory[i].m_oDate.m_usDay = static_cast<unsigned short>(1 + i % 28);
        }
    });
    const CProfile& p = CGame::m_oCurrentProfile;
    EnterEnd(15.0f * 60.0f, 0.8f, false);
    EXPECT_EQ(p.m_iNumWorkouts, PROFILE_MAX_HISTORY);
    EXPECT_EQ(p.m_iTotalWorkouts, PROFILE_MAX_HISTORY + 1);
    EXPECT_EQ(p.m_aoHistory[0].m_iLength, 1001);
    EXPECT_EQ(p.m_aoHistory[PROFILE_MAX_HISTORY - 1].m_iLength, 15);
    EXPECT_EQ(data.List(), std::vector<std::string>{"Ann"});
}

}  // namespace
