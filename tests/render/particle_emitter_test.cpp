// The particle-systems manager: the 512 emitter slots and their cyclic search, one-shot and
// limited emitters, enabling and disabling, visibility, the distance fade of the emission rate,
// and the effect frame's projection factor and matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/effects/particles.h"
#include "render/effects/psysmgr.h"
#include "render/effects/sfxvars.h"
#include "tests/render/render_support.h"
#include "tools/lib/particle_writer.h"

namespace {

// Checks the emitter manager, CPSysMgr, by adding emitters, running frames of 1/60 s and counting
// the particles on each type's live list. The fixture writes a table with two types to a disc
// before CPSysMgr::Init reads it, then puts the camera at the origin looking down -z with a
// projection factor of 1, so expected counts can be worked out by hand. The last tests leave the
// manager aside and check the shared effect-frame globals that SFXBegin and SFXCaptureFrame fill.
MTH_CPoint3 P(float x, float y, float z) { return MTH_CPoint3(x, y, z); }

// Type 1 lives 1 s (100 hundredths), emits 60 a second and fades out at 10 units; type 2 differs
// only in its distance of 0. At a rate of 60 one frame is worth at most one particle.
class EmitterTest : public rendertest::TextureDiscTest {
protected:
    void SetUp() override {
        rendertest::TextureDiscTest::SetUp();
        std::vector<uint8_t> table;
        std::string error;
        ASSERT_TRUE(BuildParticleTable("type 1\nlife = 100\nrate = 60\ndistance = 10\n"
                                       "type 2\nlife = 100\nrate = 60\ndistance = 0\n",
                                       table, error))
            << error;
        Write("data/others/fx/part/newparts.dat", table);
        CPSysMgr::Init();
        oSFXViewMat.Identity();
        // At 90 degrees the x scale is 1, so a point is at the screen's edge where |x| equals -z.
        oSFXProjMat.Frustum(90.0f, 1.0f, 1000.0f, 1.0f);  // w = -z
        fSFXDeltaT = 1.0f / 60.0f;
        fSFXProjFact = fSFXInvProjFact = 1.0f;
    }
    void TearDown() override {
        CPSysMgr::Finish();
        // The type table is global and outlives the manager, so its records are reset for the
        // tests that follow.
        for (_PARTICLETYPE& r : particletype) r = _PARTICLETYPE();
        rendertest::TextureDiscTest::TearDown();
    }
    static int Live(int iType) {
        int n = 0;
        for (const _PARTICLE* p = particletype[iType].poLive; p; p = p->poNext) ++n;
        return n;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) CPSysMgr::Process();
    }
};

TEST_F(EmitterTest, AllSlotsInUseGiveMinusOneAndChangeNothing) {
    MTH_CPoint3 pos = P(0, 0, -1), dir = P(0, 0, 0);
    // On an empty manager the slots are handed out in order from 0, which the next tests rely on
    // when they name slot 0.
    for (int i = 0; i < CPSysMgr::MAX_INSTANCES; ++i) ASSERT_EQ(CPSysMgr::iAddPSys(1, pos, dir), i);
    const int iSearch = CPSysMgr::iCurPSysIns;
    MTH_CPoint3 other = P(5, 5, 5);
    EXPECT_EQ(CPSysMgr::iAddPSys(1, other, dir), -1);
    // A failed search goes through the slots and must leave the search position where it was.
    EXPECT_EQ(CPSysMgr::iCurPSysIns, iSearch);
    for (const TPSysInstance& e : CPSysMgr::oPSInsts) EXPECT_FLOAT_EQ(e.oPos.x, 0.0f);
}

TEST_F(EmitterTest, AFreedSlotIsFoundByTheCyclicSearch) {
    MTH_CPoint3 pos = P(0, 0, -1), dir = P(0, 0, 0);
    // A life of 0.001 s is shorter than a frame, so a single Process frees slot 0 while the other
    // 511 stay taken. The next add has to come round to 0 wherever its search begins.
    ASSERT_EQ(CPSysMgr::iAddSHPSys(1, pos, 0.001f, -1.0f), 0);
    for (int i = 1; i < CPSysMgr::MAX_INSTANCES; ++i) ASSERT_EQ(CPSysMgr::iAddPSys(1, pos, dir), i);
    CPSysMgr::Process();
    EXPECT_EQ(CPSysMgr::oPSInsts[0].iType, -1);
    EXPECT_EQ(CPSysMgr::iAddPSys(1, pos, dir), 0);
}

TEST_F(EmitterTest, NewEmittersAndTheirEmissionDistances) {
    MTH_CPoint3 pos = P(1, 2, 3), dir = P(0, 0, 4);
    const int a = CPSysMgr::iAddPSys(1, pos, dir);
    const TPSysInstance& e = CPSysMgr::oPSInsts[a];
    EXPECT_EQ(e.iType, 1);
    EXPECT_FLOAT_EQ(e.oPrevPos.y, 2.0f);
    EXPECT_FLOAT_EQ(e.oDir.z, 4.0f);
    EXPECT_TRUE(e.bEnabled);
    EXPECT_FALSE(e.bOneShot);
    EXPECT_FLOAT_EQ(e.fLifeTimer, -1.0f);
    // The distance is kept squared: 10 x 10 = 100 from the type, and 5 x 5 = 25 from a caller's
    // own value further down. A negative distance is stored as -1 and stands for the type's.
    EXPECT_FLOAT_EQ(e.fDistance2, 100.0f);
    const int b = CPSysMgr::iAddSHPSys(1, pos, 0.5f, -1.0f);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[b].fDistance2, -1.0f) << "the type's distance";
    EXPECT_TRUE(CPSysMgr::oPSInsts[b].bOneShot);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[b].fLifeTimer, 0.5f);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[b].oDir.z, 0.0f);
    const int c = CPSysMgr::iAddSHPSys(1, pos, 0.5f, 5.0f);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[c].fDistance2, 25.0f);
    // Types out of range are refused by both calls with the same -1 that a full manager gives.
    for (int type : {-1, 350, 100000}) {
        EXPECT_EQ(CPSysMgr::iAddPSys(type, pos, dir), -1) << type;
        EXPECT_EQ(CPSysMgr::iAddSHPSys(type, pos, 1.0f, 1.0f), -1) << type;
    }
}

TEST_F(EmitterTest, AOneShotEmitterEmitsForItsLifeThenFreesItsSlot) {
    MTH_CPoint3 pos = P(0, 0, -1);
    const int i = CPSysMgr::iAddSHPSys(1, pos, 0.5f, -1.0f);
    // 0.5 s is 30 frames. The checks stand at 29 and 31 because the timer is a float counted down
    // by 1/60, and rounding may move the last frame by one.
    Frames(29);
    EXPECT_EQ(CPSysMgr::oPSInsts[i].iType, 1);
    Frames(2);
    EXPECT_EQ(CPSysMgr::oPSInsts[i].iType, -1);
    EXPECT_FALSE(CPSysMgr::oPSInsts[i].bEnabled);
    // About 0.5 s at 60 a second, the rate 0.99 at 1 unit of 10.
    EXPECT_GE(Live(1), 28);
    EXPECT_LE(Live(1), 30);
}

TEST_F(EmitterTest, DisableThenEnableRestartsTheLife) {
    MTH_CPoint3 pos = P(0, 0, -1);
    const int i = CPSysMgr::iAddSHPSys(1, pos, 0.5f, -1.0f);
    // Uses up 20 of the 30 frames. Disable sets the timer back to the full 0.5 s, so the emitter
    // lasts another 30 frames once enabled; with the old timer it would be gone after about 10.
    Frames(20);
    CPSysMgr::Disable(i);
    EXPECT_FALSE(CPSysMgr::oPSInsts[i].bEnabled);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[i].fLifeTimer, 0.5f);
    const int iLive = Live(1);
    Frames(10);
    EXPECT_FLOAT_EQ(CPSysMgr::oPSInsts[i].fLifeTimer, 0.5f) << "a disabled emitter does not age";
    EXPECT_EQ(Live(1), iLive) << "nor emit; its particles live on";
    CPSysMgr::Enable(i);
    Frames(29);
    EXPECT_EQ(CPSysMgr::oPSInsts[i].iType, 1);
    Frames(2);
    EXPECT_EQ(CPSysMgr::oPSInsts[i].iType, -1);
}

TEST_F(EmitterTest, EnableAndDisableIgnoreFreeAndUnknownSlots) {
    // 0 and 511 are real slots that hold no emitter; -1, 512 and -7 lie outside the array and must
    // not be written to.
    for (int i : {-1, 0, 511, 512, -7}) {
        CPSysMgr::Enable(i);
        CPSysMgr::Disable(i);
    }
    for (const TPSysInstance& e : CPSysMgr::oPSInsts) {
        EXPECT_EQ(e.iType, -1);
        EXPECT_FALSE(e.bEnabled);
    }
}

TEST_F(EmitterTest, TheRateFadesToNothingAtTheEmissionDistance) {
    // The rate is scaled by 1 - (distance x inverse factor)^2 / 100. At the root of 50 that is
    // 0.5, so 60 frames give 30 particles, or 29 if rounding holds the last one back. At 20 units
    // with a factor of 0.5 it is 1 - 100 / 100 = 0.
    const struct {
        float z, invFactor;
        int low, high;
    } cases[] = {
        {-10.0f, 1.0f, 0, 0},                 // at the distance: f = 0
        {-std::sqrt(50.0f), 1.0f, 29, 30},    // half the squared distance: half the rate
        {-20.0f, 0.5f, 0, 0},                 // the projection factor halves the distance
        {-std::sqrt(200.0f), 0.5f, 29, 30},
        {-11.0f, 1.0f, 0, 0},                 // beyond
    };
    for (const auto& c : cases) {
        // Clears the emitter and the particles of the case before, so each count starts at 0.
        CPSysMgr::Init();
        fSFXInvProjFact = c.invFactor;
        MTH_CPoint3 pos = P(0, 0, c.z), dir = P(0, 0, 0);
        CPSysMgr::iAddPSys(1, pos, dir);
        Frames(60);
        EXPECT_GE(Live(1), c.low) << c.z;
        EXPECT_LE(Live(1), c.high) << c.z;
    }
    CPSysMgr::Init();
    fSFXInvProjFact = 1.0f;
    MTH_CPoint3 pos = P(0, 0, -0.5f), dir = P(0, 0, 0);
    CPSysMgr::iAddPSys(2, pos, dir);
    Frames(10);
    EXPECT_EQ(Live(2), 0) << "an emission distance of 0";
}

TEST_F(EmitterTest, EmittersBehindTheCameraOrWellOffScreenEmitNothing) {
    // The limits have a margin. Emitters 0.5 and 5 units behind the camera still emit, one at 11
    // does not; to the side, 8 / 3 = 2.67 half-widths passes and 10 / 3 = 3.33 does not.
    const struct {
        float x, z;
        bool emits;
    } cases[] = {{0, 11, false}, {0, 5, true}, {10, -3, false}, {0, 0.5f, true}, {8, -3, true}};
    for (const auto& c : cases) {
        CPSysMgr::Init();
        MTH_CPoint3 pos = P(c.x, 0, c.z);
        // The distance of 100 keeps the fade near 1 (at 11 units 1 - 121 / 10000 = 0.988), so
        // three frames give a particle unless visibility stops it.
        CPSysMgr::iAddSHPSys(1, pos, 10.0f, 100.0f);
        Frames(3);
        int n = 0;
        for (const _PARTICLE* p = particletype[1].poLive; p; p = p->poNext) ++n;
        EXPECT_EQ(n > 0, c.emits) << c.x << " " << c.z;
    }
}

TEST_F(EmitterTest, EmittedParticlesCarryTheDirection) {
    MTH_CPoint3 pos = P(0, 0, -1), dir = P(3, 0, 0);
    CPSysMgr::iAddPSys(1, pos, dir);
    // One frame brings 0.99 of a particle and two bring 1.98: one is made and 0.98 stays for
    // later. fAmount holds the rest in seconds, so it is divided by the rate of 60.
    Frames(1);
    EXPECT_EQ(Live(1), 0) << "0.99 of a particle";
    Frames(1);
    ASSERT_EQ(Live(1), 1);
    EXPECT_FLOAT_EQ(particletype[1].poLive->oVel.x, 3.0f);
    EXPECT_NEAR(CPSysMgr::oPSInsts[0].fAmount, 0.98f / 60.0f, 0.001f) << "what was left";
}

TEST_F(EmitterTest, InitClearsEverySlot) {
    MTH_CPoint3 pos = P(0, 0, -1), dir = P(0, 0, 0);
    CPSysMgr::iAddPSys(1, pos, dir);
    CPSysMgr::iAddPSys(1, pos, dir);
    Frames(2);
    CPSysMgr::Init();
    for (const TPSysInstance& e : CPSysMgr::oPSInsts) EXPECT_EQ(e.iType, -1);
    EXPECT_EQ(CPSysMgr::iCurPSysIns, 0);
    EXPECT_TRUE(CPSysMgr::bContinuity);
    EXPECT_EQ(Live(1), 0);
}

TEST(EffectFrame, ProjectionFactorsFromThePreviousProjection) {
    MTH_CMat4x4 identity;
    identity.Identity();
    MTH_CMat4x4 flat = identity;
    flat.m[10] = 0.0f;  // (0, 100, 100) -> z' = 0
    const struct {
        const char* what;
        const MTH_CMat4x4* m;
        float factor;
    } cases[] = {{"identity: q = 1", &identity, 0.728665f}, {"z' = 0", &flat, 1.0f}};
    for (const auto& c : cases) {
        oSFXProjMat = *c.m;
        // SFXBegin takes the factor from oSFXProjMat as it stands at the call. The inverse is
        // stored beside it, here 1 / 0.728665 = 1.372, and the case z' = 0 gives a plain 1 for
        // both.
        SFXBegin();
        EXPECT_NEAR(fSFXProjFact, c.factor, 1e-4f) << c.what;
        EXPECT_NEAR(fSFXInvProjFact, 1.0f / c.factor, 1e-4f) << c.what;
        SFXEnd();
    }
    // A narrower field of view gives a larger factor.
    oSFXProjMat.Frustum(30.0f, 1.0f, 1000.0f, 1.0f);
    SFXBegin();
    // Saved because the second SFXBegin overwrites the global.
    const float fNarrow = fSFXProjFact;
    oSFXProjMat.Frustum(60.0f, 1.0f, 1000.0f, 1.0f);
    SFXBegin();
    EXPECT_GT(fNarrow, fSFXProjFact);
}

// Adds the rendering context, from which SFXCaptureFrame reads its matrices.
class EffectFrameTest : public rendertest::RenderTest {};

TEST_F(EffectFrameTest, TheCaptureReadsTheContextsMatrices) {
    MTH_CMat4x4 view;
    view.Identity();
    view.m[12] = 4.0f;
    MTH_CMat4x4 proj;
    proj.Frustum(60.0f, 1.0f, 100.0f, 1.0f);
    m_poDC->LoadMatrix(E3D_MM_MODELVIEW, view);
    m_poDC->LoadMatrix(E3D_MM_PROJECTION, proj);
    // Stands in for the last frame's projection. The factor must come from this identity and not
    // from proj, so the capture works it out before it replaces oSFXProjMat.
    oSFXProjMat.Identity();
    // The frame number and time are globals that run on from test to test, so only their increase
    // is checked.
    const int iFrame = iSFXFrame;
    const float fTime = fSFXTime;
    SFXCaptureFrame(0.25f);
    EXPECT_NEAR(fSFXProjFact, 0.728665f, 1e-4f) << "from the projection of the frame before";
    EXPECT_FLOAT_EQ(oSFXViewMat.m[12], 4.0f);
    EXPECT_FLOAT_EQ(oSFXIViewMat.m[12], -4.0f);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(oSFXProjMat.m[i], proj.m[i]) << i;
    // The projection multiplies from the left: a point goes through the view first.
    MTH_CMat4x4 vp = proj * view;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(oSFXVPMat.m[i], vp.m[i]) << i;
    EXPECT_FLOAT_EQ(fSFXDeltaT, 0.25f);
    EXPECT_EQ(iSFXFrame, iFrame + 1);
    EXPECT_FLOAT_EQ(fSFXTime, fTime + 0.25f);
}

}  // namespace
