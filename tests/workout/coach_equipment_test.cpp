// The coach and its equipment in a workout: two step exercises in a row take the step away and
// bring it back one second into the wait, turned for the second exercise, with nothing said; the
// props are hidden until they are faded in; the coach is hidden once the workout has ended.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/actormgr.h"
#include "render/scene/scenenode.h"
#include "tests/support/workout_run.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/scene.h"
#include "workout/workoutmgr.h"

namespace {

SceneNode* Step() { return CActorMgr::poGetActorSceneNode(g_iStepHandler); }
int StepFade() { return CActorMgr::poGetSlot(g_iStepHandler)->m_iFadeState; }

class CoachEquipment : public ::testing::Test {
protected:
    void Start(const std::vector<WorkoutFileEntry>& entries) {
        WorkoutRunSetup s;
        s.script = "at 0 tracker state=1\nanswer feel 1 after 1\nanswer option 6 after 1\n";
        s.workoutFile = WorkoutFileText(entries);
        std::string error;
        ASSERT_TRUE(run.Begin(s, error)) << error;
    }
    // Frames until the state and entry index hold after a frame; false after a simulated hour.
    bool RunUntil(int state, int index) {
        while (!(CGame::m_iState == state && CWorkoutMgr::iGetCurExerciseIdx() == index))
            if (run.frames > 60 * 60 * 60 || !run.Frame()) return false;
        return true;
    }
    void TearDown() override { EXPECT_TRUE(run.errors.empty()) << run.errors.front(); }

    WorkoutRun run;
};

TEST_F(CoachEquipment, TwoStepExercisesInARowBringTheStepBackTurnedAndSayNothing) {
    // Step directions: "L" (0), then "BL" (2).
    Start({{"Fast Step Ups", 20}, {"Basic Step", 20}});
    // The coach of the day stands at the origin, the props hidden until they come.
    ASSERT_GE(CCoachMgr::m_iActorHandler, 0);
    EXPECT_EQ(CCoachMgr::m_poCamPtr, &CSceneMgr::m_poAutoCamera->roGetCamera());
    ASSERT_NE(Step(), nullptr);
    EXPECT_FALSE(Step()->bIsVisible());
    for (int h : {g_iBallHandler, g_iWeightHandler1, g_iWeightHandler2})
        EXPECT_FALSE(CActorMgr::poGetActorSceneNode(h)->bIsVisible()) << h;

    ASSERT_TRUE(RunUntil(GS_WORKOUT_EXERCISE, 0));
    EXPECT_EQ(g_bStepActive, 1);
    EXPECT_TRUE(Step()->bIsVisible());
    MTH_Quaternion q = Step()->oGetOrientation();
    EXPECT_NEAR(q.z, 0.7071068f, 1e-5f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-5f);

    ClearCoachScript();
    ASSERT_TRUE(RunUntil(GS_WORKOUT_EXERCISE_EQUIPMENT, 1));
    EXPECT_EQ(StepFade(), CActorMgr::FADE_OUT);
    EXPECT_TRUE(CGame::m_bFadeInStepAfterFadeOutStep);
    EXPECT_GT(CGame::m_fEquipmentWaitTimer, 9.9f);
    for (const std::string& statement : QueuedStatements())
        EXPECT_EQ(statement.find("Equip"), std::string::npos) << statement;

    // Out, then back one second into the wait, turned for the new exercise.
    while (CGame::m_bFadeInStepAfterFadeOutStep && CGame::m_iState == GS_WORKOUT_EXERCISE_EQUIPMENT) {
        EXPECT_NEAR(Step()->oGetOrientation().z, 0.7071068f, 1e-5f);
        ASSERT_TRUE(run.Frame());
    }
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_EXERCISE_EQUIPMENT);
    EXPECT_LT(CGame::m_fEquipmentWaitTimer, 9.0f);
    EXPECT_GT(CGame::m_fEquipmentWaitTimer, 9.0f - 2.5f / 60.0f);
    EXPECT_EQ(StepFade(), CActorMgr::FADE_IN);
    EXPECT_TRUE(Step()->bIsVisible());
    q = Step()->oGetOrientation();
    EXPECT_NEAR(q.z, 0.0f, 1e-6f);
    EXPECT_NEAR(q.w, 1.0f, 1e-6f);
    EXPECT_EQ(g_bStepActive, 1);
}

TEST_F(CoachEquipment, TheEndOfTheWorkoutHidesTheCoach) {
    Start({{"Jog In Place", 20}});
    ASSERT_NE(CCoachMgr::m_poSceneNode, nullptr);
    EXPECT_EQ(CGame::m_poCoachSceneNode, CCoachMgr::m_poSceneNode);
    ASSERT_TRUE(RunUntil(GS_WORKOUT_EXERCISE, 0));
    EXPECT_TRUE(CCoachMgr::m_poSceneNode->bIsVisible());
    const MTH_CPoint3 head = CCoachMgr::oGetBonePos("Long_Head");
    EXPECT_NEAR(head.x, 0.0f, 20.0f);
    EXPECT_GT(head.z, 120.0f);
    while (CGame::m_iState != GS_WORKOUT_END) ASSERT_TRUE(run.Frame());
    EXPECT_FALSE(CCoachMgr::m_poSceneNode->bIsVisible());
}

}  // namespace
