// The automatic camera: its path slots, the choice of the next slot, the hold between paths, the
// cuts on even bars, the coach focus, and the mode without cutting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "foundation/error.h"
#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "tests/support/game_disc.h"
#include "tools/lib/cam_writer.h"
#include "vision/visionhooks.h"
#include "workout/autocam.h"
#include "workout/scene.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string* g_trace = nullptr;
void RecordTrace(const char* text) { g_trace->append(text); }

// A disc with a one-second workout path and a two-second travel to the screen.
class AutoCamera : public ::testing::Test {
protected:
    void SetUp() override {
        disc.Write("data/common/cameras/workout.cam", Bytes(BuildCamFile(StillCamera(0, -400, 100, 0, 0, 100, 1))));
        disc.Write("data/common/cameras/camera_16_9_C_to_VS.cam",
                   Bytes(BuildCamFile(StillCamera(0, -400, 100, -200, 0, 100, 2))));
        CQVZMusicMgr::m_iBarCount = 0;
        g_trace = &trace;
        ERR_SetDebugSink(RecordTrace);
    }
    void TearDown() override {
        ERR_SetDebugSink(nullptr);
        g_trace = nullptr;
        CQVZMusicMgr::m_iBarCount = 0;
    }
    // Frames of dt until the slot changes (at most seconds); returns the time it took, or -1.
    float UntilCut(float seconds, float dt = 0.05f) {
        const int slot = camera.m_eMode;
        for (float t = dt; t <= seconds; t += dt) {
            camera.Update(dt);
            if (camera.m_eMode != slot) return t;
        }
        return -1.0f;
    }

    TestDisc disc;
    CAutoAnimCamera camera;
    std::string trace;
};

TEST_F(AutoCamera, LoadsItsSlotsAndPlaysTheOneItIsGiven) {
    camera.LoadSequences(0);
    EXPECT_EQ(camera.poGetSlot(0), nullptr);
    for (int slot = 1; slot < CAutoAnimCamera::NUM_SLOTS; ++slot) {
        ASSERT_NE(camera.poGetSlot(slot), nullptr) << slot;
        EXPECT_EQ(camera.poGetSlot(slot)->m_iKind, CCamSequence::KIND_ACAF) << slot;
    }
    EXPECT_FLOAT_EQ(camera.poGetSlot(18)->m_fDuration, 1.0f);
    EXPECT_FLOAT_EQ(camera.poGetSlot(19)->m_fDuration, 2.0f);
    camera.SetAutoCameraMode(19);
    EXPECT_EQ(camera.m_eMode, 19);
    EXPECT_EQ(camera.poGetSequence(), camera.poGetSlot(19));
    EXPECT_EQ(camera.fGetTime(), 0.0f);
    // A second load replaces the paths; the camera lets go of the one it played.
    camera.LoadSequences(1);
    EXPECT_EQ(camera.m_iCutting, 1);
    EXPECT_EQ(camera.poGetSequence(), nullptr);
}

// Without the workout path its slots stay empty and the path is reported once, not once a slot;
// the travel to the screen still loads.
TEST(AutoCameraMissingPath, IsReportedOnceAndItsSlotsStayEmpty) {
    TestDisc disc;
    disc.Write("data/common/cameras/camera_16_9_C_to_VS.cam",
               Bytes(BuildCamFile(StillCamera(0, -400, 100, -200, 0, 100, 2))));
    std::string trace;
    g_trace = &trace;
    ERR_SetDebugSink(RecordTrace);
    CAutoAnimCamera camera;
    camera.LoadSequences(0);
    ERR_SetDebugSink(nullptr);
    g_trace = nullptr;
    int reports = 0;
    for (size_t at = trace.find("Can't open"); at != std::string::npos; at = trace.find("Can't open", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1) << trace;
    EXPECT_NE(trace.find("workout.cam"), std::string::npos) << trace;
    for (int slot = 1; slot < CAutoAnimCamera::NUM_SLOTS - 1; ++slot) {
        ASSERT_NE(camera.poGetSlot(slot), nullptr) << slot;
        EXPECT_EQ(camera.poGetSlot(slot)->m_fDuration, 0.0f) << slot;
    }
    EXPECT_FLOAT_EQ(camera.poGetSlot(CAutoAnimCamera::NUM_SLOTS - 1)->m_fDuration, 2.0f);
}

TEST_F(AutoCamera, ChoicesAvoidTheRecentSlotsAnd8And11) {
    camera.LoadSequences(1);
    std::set<int> chosen;
    for (unsigned int seed = 1; seed <= 400; ++seed) {
        std::srand(seed);
        camera.m_aiRecent[1] = 5;
        camera.m_aiRecent[2] = 7;
        camera.m_iRecentIndex = 0;
        camera.ChooseNonduplicateAutoCamera(2, false);  // recent slots {2, 5, 7}
        chosen.insert(camera.m_eMode);
        EXPECT_EQ(camera.m_iRecentIndex, 1);
    }
    EXPECT_EQ(chosen, (std::set<int>{1, 3, 4, 6, 9, 10}));
    EXPECT_EQ(trace.find("Giving up"), std::string::npos);
}

TEST_F(AutoCamera, RecentSlotsRingOverTheLastThree) {
    camera.LoadSequences(1);
    camera.SetAutoCameraMode(4);
    camera.ChooseNonduplicateAutoCamera(-1, true);  // the current slot, 4, joins the ring
    EXPECT_EQ(camera.m_aiRecent[0], 4);
    for (int i = 0; i < 3; ++i) camera.ChooseNonduplicateAutoCamera(9, true);
    EXPECT_EQ(camera.m_aiRecent[0], 9);
    EXPECT_EQ(camera.m_aiRecent[1], 9);
    EXPECT_EQ(camera.m_aiRecent[2], 9);
    EXPECT_EQ(camera.m_iRecentIndex, 1);
}

TEST_F(AutoCamera, FinishedPathHoldsForACountdownOf8To10Seconds) {
    camera.LoadSequences(1);
    for (unsigned int seed : {1u, 77u, 510511u, 123456789u}) {
        FM_giXn_1 = seed;
        unsigned int copy = seed;
        const unsigned int next = (FM_giAdd + FM_giMult * copy) & 0x3FFFFFFFu;
        const float hold = 8.0f + 2.0f * static_cast<float>(next) / 1073741824.0f;
        camera.SetAutoCameraMode(3);
        camera.SetSmoothInTime(0.0f);
        camera.PlaySequence(camera.poGetSlot(3), false);
        // Frames of 0.25 s: the one-second path ends in the fourth, which draws the countdown.
        float cut = -1.0f;
        for (float t = 0.25f; t < 20.0f && cut < 0.0f; t += 0.25f) {
            camera.Update(0.25f);
            if (camera.m_eMode != 3) cut = t;
        }
        EXPECT_GE(hold, 8.0f);
        EXPECT_LT(hold, 10.0f);
        EXPECT_GE(cut - 1.0f, hold - 0.25f) << seed;
        EXPECT_LE(cut - 1.0f, hold + 0.25f) << seed;
    }
}

TEST_F(AutoCamera, CutsWaitForAnEvenBarUnlessSlot11Plays) {
    camera.LoadSequences(1);
    CQVZMusicMgr::m_iBarCount = 3;
    camera.SetAutoCameraMode(11);
    EXPECT_GT(UntilCut(15.0f), 0.0f);  // slot 11 forces the cut on an odd bar
    EXPECT_NE(camera.m_eMode, 11);

    // Another slot: every countdown ends on an odd bar and is drawn again; an even bar cuts.
    EXPECT_LT(UntilCut(40.0f), 0.0f);
    CQVZMusicMgr::m_iBarCount = 4;
    EXPECT_GT(UntilCut(11.0f), 0.0f);
}

TEST_F(AutoCamera, CoachFocusEasesATenthOfTheWayEachFrame) {
    camera.LoadSequences(1);
    camera.SetAutoCameraMode(1);
    // The stand-in coach stands at the origin: the focus heads for (0, 0, 0).
    camera.m_oCoachFocus = MTH_CPoint3(100.0f, -50.0f, 0.0f);
    camera.Update(0.02f);
    EXPECT_FLOAT_EQ(camera.m_oCoachFocus.x, 90.0f);
    EXPECT_FLOAT_EQ(camera.m_oCoachFocus.y, -45.0f);
    camera.Update(0.02f);
    EXPECT_FLOAT_EQ(camera.m_oCoachFocus.x, 81.0f);
    EXPECT_FLOAT_EQ(camera.m_oWorldTargetOffset.x, 81.0f);
    EXPECT_FLOAT_EQ(camera.m_oCameraTargetOffset.y, -35.0f);
    EXPECT_FLOAT_EQ(camera.m_oCameraShift.y, 80.0f);
}

TEST_F(AutoCamera, WithoutCuttingUpdateIsTheAnimatedCamerasUpdate) {
    camera.LoadSequences(0);
    camera.SetAutoCameraMode(17);
    CAnimCamera plain;
    plain.PlaySequence(camera.poGetSlot(17), false);
    for (int frame = 0; frame < 400; ++frame) {
        camera.Update(0.05f);
        plain.Update(0.05f);
        ASSERT_EQ(camera.fGetTime(), plain.fGetTime()) << frame;
        ASSERT_EQ(camera.m_oEye.y, plain.m_oEye.y) << frame;
        ASSERT_EQ(camera.m_oTarget.z, plain.m_oTarget.z) << frame;
    }
    EXPECT_EQ(camera.m_eMode, 17);  // the finished path stays
    EXPECT_EQ(camera.m_oWorldTargetOffset.x, 0.0f);
}

TEST_F(AutoCamera, SceneManagerModes) {
    CSceneMgr::Init(TEST_WORK_BLOCK, 0);
    // The body-part picker casts its rays through the scene's active camera.
    ASSERT_NE(CVisionHooks::ms_pfnSceneCamera, nullptr);
    EXPECT_EQ(CVisionHooks::ms_pfnSceneCamera(), CSceneMgr::poGetCamera());
    CSceneMgr::InitAutoCameraMode(1);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->m_iCutting, 0);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->m_eMode, 17);
    CSceneMgr::InitAutoCameraMode(0);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->m_iCutting, 1);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->m_eMode, 11);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->poGetSequence(), CSceneMgr::m_poAutoCamera->poGetSlot(11));
    CSceneMgr::Finish();
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->poGetSequence(), nullptr);
    EXPECT_EQ(CSceneMgr::m_poAutoCamera->poGetSlot(11), nullptr);
}

}  // namespace
