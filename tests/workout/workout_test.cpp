// Workouts through the workout phase, each played by a tracker script with fixed seeds,
// against golden traces of the workout logic's state changes (tests/workout/golden/road_*: the
// script and its trace); the normal road's run also checks the coach's animations.
#include <gtest/gtest.h>

#include <string>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motionsystem.h"
#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/script.h"

namespace {

struct Road {
    const char* name;
    eWhim whim;
    bool guest;
    int totalWorkouts, totalPhysChal;
    bool equipped;
};

// A guest has no physical challenge and no focus question; a registered player with no
// challenge recorded has the challenge due; one with a challenge done has focus questions.
const Road kRoads[] = {
    {"normal", WHIM_CARDIO, true, 0, 0, false},
    {"yoga", WHIM_YOGA, true, 0, 0, false},
    {"challenge", WHIM_CARDIO, false, 0, 0, false},
    {"pause_resume", WHIM_CARDIO, true, 0, 0, false},
    {"pause_end", WHIM_CARDIO, true, 0, 0, false},
    {"pause_tutorial", WHIM_CARDIO, true, 0, 0, false},
    {"focus_change", WHIM_UPPER_BODY, false, 0, 1, true},
};

WorkoutRunSetup RoadSetup(const Road& road) {
    WorkoutRunSetup s;
    s.script = ReadFileText(std::string(FC_SOURCE_DIR) + "/tests/workout/golden/road_" + road.name + ".script");
    s.whim = road.whim;
    s.guest = road.guest;
    s.totalWorkouts = road.totalWorkouts;
    s.totalPhysChal = road.totalPhysChal;
    s.equipped = road.equipped;
    return s;
}

void ExpectRoadTrace(const Road& road) {
    ExpectGolden(std::string("road_") + road.name + ".txt", WorkoutRun::Trace(RoadSetup(road)));
}

unsigned int CoachInstances() {
    const CAnimatedModel* model = CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler);
    return model && model->poGetActorInstance() ? model->poGetActorInstance()->GetMotionSystem()->GetNumMotionInstances()
                                                : 0u;
}

// One test a road, so that the workouts run side by side.
static_assert(sizeof(kRoads) / sizeof(kRoads[0]) == 7, "a test for every road");
// The normal road's run also shows the coach script's animations played on the coach through the
// animation manager: loaded from the demo disc's archives into the standard and exercise blocks,
// played on the coach's actor, nothing refused, and every entry gone when the phase ends.
TEST(WorkoutRoads, Normal) {
    WorkoutRun run;
    std::string error;
    ASSERT_TRUE(run.Begin(RoadSetup(kRoads[0]), error)) << error;
    EXPECT_EQ(CAnimMgr::m_iStandardMemBlock, 16);
    EXPECT_TRUE(CAnimMgr::m_bInExercises);
    EXPECT_FALSE(CAnimMgr::m_bEnableMorphs);

    // Over the first exercise's first seconds the coach always plays something the script
    // started; the animations loaded by then lie in the exercise blocks.
    long exerciseFrames = -1;  // frames since the first exercise began
    bool bPlayedScript = false;
    const std::string trace = run.TraceToEnd(80000, [&] {
        if (exerciseFrames < 0) {
            if (CGame::m_iState == GS_WORKOUT_EXERCISE) exerciseFrames = 0;
            return;
        }
        if (exerciseFrames >= 60 * 5) return;
        ++exerciseFrames;
        EXPECT_GT(CoachInstances(), 0u) << "frame " << run.frames;
        for (int h : CScript::m_aaiActiveHandlers[SCH_ANIMATION]) bPlayedScript |= CAnimMgr::bIsPlayingAnimation(h);
        if (exerciseFrames < 60 * 5) return;
        int iInExerciseBlock = 0;
        for (int h = 0; h < CAnimMgr::m_iAnimsLoaded; ++h) {
            const CAnimMgr::TAnimRecord* record = CAnimMgr::poGetAnimRecord(h);
            if (!record->bLoaded) continue;
            EXPECT_TRUE(record->iMemBlock == -1 || record->iMemBlock == CGame::EXERCISE_MEM_BLOCK ||
                        record->iMemBlock == CGame::EXERCISE_MEM_BLOCK + 1)
                << record->szName << " in " << record->iMemBlock;
            iInExerciseBlock += record->iMemBlock != -1;
        }
        EXPECT_GT(iInExerciseBlock, 0);
        EXPECT_EQ(CAnimMgr::m_iMotionMemBlock, -1);  // set only while an exercise loads
    });
    ExpectGolden("road_normal.txt", trace);
    EXPECT_EQ(exerciseFrames, 60 * 5);
    EXPECT_TRUE(bPlayedScript);
    EXPECT_EQ(run.debug.find("Invalid animation asked to be played"), std::string::npos);
    EXPECT_EQ(run.debug.find("Cant' load motion"), std::string::npos);
    run.End();
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, 0);
}
TEST(WorkoutRoads, Yoga) { ExpectRoadTrace(kRoads[1]); }
TEST(WorkoutRoads, Challenge) { ExpectRoadTrace(kRoads[2]); }
TEST(WorkoutRoads, PauseResume) { ExpectRoadTrace(kRoads[3]); }
TEST(WorkoutRoads, PauseEnd) { ExpectRoadTrace(kRoads[4]); }
TEST(WorkoutRoads, PauseTutorial) { ExpectRoadTrace(kRoads[5]); }
TEST(WorkoutRoads, FocusChange) { ExpectRoadTrace(kRoads[6]); }

}  // namespace
