// The coach script's animations played on the coach through the animation manager in a whole
// workout phase: loaded from the demo disc's archives into the standard and exercise blocks,
// played on the coach's actor, nothing refused, and every entry gone when the phase ends.
#include <gtest/gtest.h>

#include <string>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motionsystem.h"
#include "tests/support/workout_run.h"
#include "workout/coach.h"
#include "workout/game.h"
#include "workout/script.h"

namespace {

unsigned int CoachInstances() {
    const CAnimatedModel* model = CActorMgr::poGetActorModel(CCoachMgr::m_iActorHandler);
    return model && model->poGetActorInstance() ? model->poGetActorInstance()->GetMotionSystem()->GetNumMotionInstances()
                                                : 0u;
}

TEST(WorkoutAnimations, TheCoachPlaysTheScriptsAnimationsFromTheDisc) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    EXPECT_EQ(CAnimMgr::m_iStandardMemBlock, 16);
    EXPECT_TRUE(CAnimMgr::m_bInExercises);
    EXPECT_FALSE(CAnimMgr::m_bEnableMorphs);
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 30));

    // Over the exercise's first seconds the coach always plays something the script started.
    bool bPlayedScript = false;
    for (int i = 0; i < 60 * 5; ++i) {
        run.Frame();
        EXPECT_GT(CoachInstances(), 0u) << "frame " << run.frames;
        for (int h : CScript::m_aaiActiveHandlers[SCH_ANIMATION]) bPlayedScript |= CAnimMgr::bIsPlayingAnimation(h);
    }
    EXPECT_TRUE(bPlayedScript);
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

    ASSERT_TRUE(run.RunToEnd(60 * 60 * 20));
    EXPECT_EQ(run.debug.find("Invalid animation asked to be played"), std::string::npos);
    EXPECT_EQ(run.debug.find("Cant' load motion"), std::string::npos);
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    run.End();
    EXPECT_EQ(CAnimMgr::m_iAnimsLoaded, 0);
}

}  // namespace
