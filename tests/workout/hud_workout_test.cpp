// The heads-up display and the timeline in a workout on the demo disc: the panels loaded under
// the scene's root with the render target made (the third panel hidden, the first two swaying,
// the first tinted by the virtual screen's message colour),
// nothing of either during the feel question, both in the first exercise with the panels' in
// motions played once, both through the cool-down with the time left held on the display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animation/actormgr.h"
#include "animation/animmgr.h"
#include "foundation/memblock.h"
#include "render/geometry/geomentity.h"
#include "render/material/mattexunit.h"
#include "render/scene/scenenode.h"
#include "render/texture/manager/texmgr.h"
#include "tests/animation/actors_support.h"
#include "tests/support/workout_run.h"
#include "vision/vscreen.h"
#include "workout/game.h"
#include "workout/hud3d.h"
#include "workout/timeline.h"
#include "workout/workoutmgr.h"

namespace {

using actorstest::PlayedInstance;

void Start(WorkoutRun& run) {
    WorkoutRunSetup s;
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
}

TEST(HudInTheWorkout, ThePanelsHangOnTheSceneAndTheRenderTargetIsMade) {
    WorkoutRun run;
    WorkoutRunDisplay display;
    Start(run);
    const CHud3D& hud = CGame::m_oHud3D;
    for (int i = 0; i < CHud3D::NUM_BACKGROUNDS; ++i) {
        ASSERT_GE(CHud3D::m_aiBackgroundHandlers[i], 0) << i;
        EXPECT_NE(CHud3D::m_apoBackgroundNodes[i], nullptr) << i;
    }
    for (int a : CHud3D::m_aiAnimHandlers) EXPECT_GE(a, 0);
    EXPECT_TRUE(CHud3D::m_apoBackgroundNodes[0]->bIsVisible());
    EXPECT_FALSE(CHud3D::m_apoBackgroundNodes[2]->bIsVisible());

    // The sway of the first two panels, from the display's clock before the frame.
    for (int i = 0; i < 90; ++i) run.Frame();
    const float t = CHud3D::m_fClock;
    run.Frame();
    const MTH_CPoint3 p1 = CHud3D::m_apoBackgroundNodes[0]->oGetPosition();
    const MTH_CPoint3 p2 = CHud3D::m_apoBackgroundNodes[1]->oGetPosition();
    EXPECT_NEAR(p1.x, 3.0f * std::sin(1.5f * t), 0.01f);
    EXPECT_NEAR(p1.y, 0.0f, 1e-6f);
    EXPECT_NEAR(p1.z, 5.0f * std::sin(t), 0.01f);
    EXPECT_NEAR(p2.x, 5.0f * std::sin(0.9f * t), 0.01f);
    EXPECT_NEAR(p2.z, 3.0f * std::sin(1.2f * t), 0.01f);
    EXPECT_GT(t, 1.0f);

    // The render target the first panel's material names, shared under that name.
    ASSERT_NE(hud.m_poOffscreen, nullptr);
    EXPECT_EQ(CTexMgr::poLoad("(HUD)"), hud.m_poOffscreen->m_poTexture);

    // The first panel takes the virtual screen's message colour as it glows, for a fault and for
    // a correction.
    GeomEntity* panel = CActorMgr::poGetActorModel(CHud3D::m_aiBackgroundHandlers[0])->poGetEntity(0);
    ASSERT_NE(panel, nullptr);
    for (int state : {1, 2}) {
        CGVirtualScreen::m_iMsgState = state;
        for (int i = 0; i < 10; ++i) run.Frame();
        const MTH_CPoint4 glow = CGVirtualScreen::m_oMsgCustomParam;
        EXPECT_GT(glow.w, 0.0f) << state;
        const MTH_CPoint4 p = panel->poGetGeomSimpleInstance(0)->oGetShaderParameter(SHADER_PARAM_CUSTOM2);
        EXPECT_EQ(p.x, glow.x) << state;
        EXPECT_EQ(p.y, glow.y) << state;
        EXPECT_EQ(p.z, glow.z) << state;
        EXPECT_EQ(p.w, glow.w) << state;
    }
    run.End();
}

TEST(HudInTheWorkout, NeitherDuringTheFeelQuestionBothInTheFirstExercise) {
    WorkoutRun run;
    Start(run);
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_QUESTION, 600));
    run.Frame();
    EXPECT_TRUE(CGame::m_oHud3D.m_bHidden);
    EXPECT_EQ(CGame::m_oTimeline.m_iFadeState, CTimeline::HIDDEN);
    for (int i = 0; i < CHud3D::NUM_BACKGROUNDS; ++i) {
        EXPECT_EQ(PlayedInstance(CHud3D::m_aiAnimHandlers[2 * i]), nullptr) << "in " << i;
        EXPECT_NE(PlayedInstance(CHud3D::m_aiAnimHandlers[2 * i + 1]), nullptr) << "out " << i;
    }

    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 120));
    for (int i = 0; i < 60; ++i) run.Frame();
    EXPECT_FALSE(CGame::m_oHud3D.m_bHidden);
    for (int i = 0; i < CHud3D::NUM_BACKGROUNDS; ++i) {
        const Kinema::MotionInstance* in = PlayedInstance(CHud3D::m_aiAnimHandlers[2 * i]);
        ASSERT_NE(in, nullptr) << i;
        EXPECT_EQ(in->GetMaxLoops(), 1u) << i;
    }
    const CTimeline& t = CGame::m_oTimeline;
    EXPECT_EQ(t.m_iFadeState, CTimeline::SHOWN);
    ASSERT_GE(t.m_iCurSegment, 0);
    ASSERT_LT(t.m_iCurSegment, t.m_iNumSegments);
    const CExercise* exercise = CWorkoutMgr::poGetCurExercise();
    ASSERT_NE(exercise, nullptr);
    EXPECT_STREQ(t.m_aoSegments[t.m_iCurSegment].szName, exercise->m_szName);
    // Realigned on entry, then scrolled with the segment clock.
    EXPECT_NEAR(t.m_aoSegments[t.m_iCurSegment].fX, 275.0f - 20.0f * t.m_fSegmentTime, 0.01f);
}

// A short workout whose last exercise is a stretch: the display and the timeline stay when the
// cool-down begins and while its stretch runs; the display holds the time left and the timeline
// names the stretch.
TEST(HudInTheWorkout, BothStayThroughTheCoolDownWithTheTimeLeft) {
    WorkoutRun run;
    WorkoutRunSetup s;
    s.workoutFile = WorkoutFileText({{"Step Touch", 20}, {"Slow March", 30}});
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_COOLDOWN, 60 * 120));
    const CHud3D& hud = CGame::m_oHud3D;
    const CTimeline& t = CGame::m_oTimeline;
    for (int i = 0; i < 30; ++i) run.Frame();
    EXPECT_FALSE(hud.m_bHidden) << "the cool-down's introduction";
    EXPECT_EQ(t.m_iFadeState, CTimeline::SHOWN) << "the cool-down's introduction";

    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_EXERCISE, 60 * 60));
    for (int i = 0; i < 60 * 8; ++i) run.Frame();
    EXPECT_TRUE(hud.m_bCoolDownMode);
    EXPECT_FALSE(hud.m_bHidden);
    EXPECT_EQ(CHud3D::m_iCurDisplay, CHud3D::DISPLAY_TIME);
    EXPECT_GT(hud.fGetDisplayAlpha(), 0.99f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::SHOWN);
    ASSERT_GE(t.m_iCurSegment, 0);
    EXPECT_STREQ(t.m_aoSegments[t.m_iCurSegment].szName, "Slow March");
}

}  // namespace
