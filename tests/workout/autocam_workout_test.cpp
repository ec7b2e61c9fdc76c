// The workout phase is seen through its automatic camera: slot 17 of the demo disc moves from the
// wide view into the workout view and holds it there.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/workout_run.h"
#include "workout/autocam.h"
#include "workout/scene.h"

namespace {

TEST(AutoCameraInTheWorkout, EasesIntoTheWorkoutViewAndHoldsIt) {
    WorkoutRun run;
    std::string error;
    ASSERT_TRUE(run.Begin(WorkoutRunSetup(), error)) << error;
    CAutoAnimCamera* camera = CSceneMgr::m_poAutoCamera;
    EXPECT_EQ(camera->m_iCutting, 0);
    EXPECT_EQ(camera->m_eMode, 17);
    ASSERT_NE(camera->poGetSequence(), nullptr);
    EXPECT_EQ(camera->poGetSequence()->m_iKind, CCamSequence::KIND_ACAM);

    float lastY = camera->m_oEye.y;
    EXPECT_FLOAT_EQ(lastY, -700.0f);
    // The path eases in (its start slowed over 2.5 s) and reaches the workout view after 3 s of
    // its own time; the eye only ever comes closer.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        run.Frame();
        EXPECT_GE(camera->m_oEye.y, lastY - 0.001f) << frame;
        lastY = camera->m_oEye.y;
    }
    EXPECT_NEAR(camera->m_oEye.y, -400.0f, 0.01f);
    EXPECT_NEAR(camera->m_oEye.z, 100.0f, 0.01f);
    EXPECT_NEAR(camera->m_oTarget.z, 100.0f, 0.01f);
    EXPECT_NEAR(camera->m_fFov, 60.0f, 0.01f);
    for (int frame = 0; frame < 60; ++frame) run.Frame();
    EXPECT_NEAR(camera->m_oEye.y, -400.0f, 0.01f);
    // The engine camera took the view: it looks along +y from the eye.
    EXPECT_NEAR(camera->roGetCamera().roGetEye().y, -400.0f, 0.01f);
    EXPECT_NEAR(camera->roGetCamera().roGetBackAxis().y, -1.0f, 1e-4f);
}

}  // namespace
