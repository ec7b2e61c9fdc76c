// The workout phase runs the particle manager: started with the phase from the demo disc's table
// and textures, its effect frame captured and its emitters processed every frame, finished
// with the phase.
#include <gtest/gtest.h>

#include <string>

#include "render/effects/bbrenderer.h"
#include "render/effects/particles.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "tests/support/workout_run.h"

namespace {

TEST(ParticleWorkout, ThePhaseStartsRunsAndEndsTheParticleManager) {
    WorkoutRun run;
    WorkoutRunSetup s;
    std::string error;
    ASSERT_TRUE(run.Begin(s, error)) << error;
    ASSERT_NE(poPSysRenderer, nullptr);
    EXPECT_EQ(particletype[43].iLife, 110) << "the demo disc's praise burst";
    for (int i = 0; i < PARTICLE_TEXTURE_COUNT; ++i) EXPECT_NE(particletex[i], nullptr) << szTexFilenames[i];
    // The only emitters at the start are the virtual screen's decorations, all switched off.
    for (const TPSysInstance& e : CPSysMgr::oPSInsts) {
        if (e.iType == -1) continue;
        EXPECT_TRUE((e.iType >= 26 && e.iType <= 33) || (e.iType >= 37 && e.iType <= 40)) << e.iType;
        EXPECT_FALSE(e.bEnabled) << e.iType;
    }

    MTH_CPoint3 oAhead(0.0f, 0.0f, -50.0f);
    const int iSlot = CPSysMgr::iAddSHPSys(43, oAhead, 0.5f, -1.0f);
    ASSERT_GE(iSlot, 0);
    const int iFrame = iSFXFrame;
    for (int i = 0; i < 10; ++i) run.Frame();
    EXPECT_EQ(iSFXFrame, iFrame + 10);
    EXPECT_NE(particletype[43].poLive, nullptr);
    for (int i = 0; i < 30; ++i) run.Frame();
    EXPECT_EQ(CPSysMgr::oPSInsts[iSlot].iType, -1) << "the one-shot emitter is gone";
    run.End();
    EXPECT_EQ(poPSysRenderer, nullptr);
    EXPECT_EQ(particletype[43].poLive, nullptr);
}

}  // namespace
