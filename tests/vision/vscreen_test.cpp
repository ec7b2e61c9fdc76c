// The virtual screen: its set-up on the phase's graph, the glow, the burn-in sweep, showing and
// hiding with the camera's pause count, moving away and the workout's end state.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "render/geometry/geomentity.h"
#include "render/material/mattexunit.h"
#include "render/texture/manager/tex.h"
#include "tests/vision/vscreen_support.h"

namespace {

using vscreentest::VScreenTest;

// Drives the virtual screen's static functions on a test disc and checks the state they leave in
// the screen, its effects, the animations and the camera manager. The inherited set-up opens the
// camera and supplies the workout state through s_iState; a test then writes the model and pose
// files if it needs them, calls Init, and steps time by hand with small updates. Files have to be
// written before Init, which loads them. Because all of this state is static, it carries from call
// to call within a test, and the inherited tear-down finishes it before the next.
class Screen : public VScreenTest {
protected:
    // The screen model, its three change poses and its material on the disc.
    void WriteScreenFiles() {
        WriteScreen();
        for (int i = 1; i <= 3; ++i)
            WriteStillMotion("data/gamedata/models/Virtualscreen/VS_anim_0" + std::to_string(i) + ".xsm", 1.0f);
    }
    // Takes an index from 0 to 2 into the change poses, not an animation handle. It hides the base
    // function of the same signature, so the qualified call is needed: without it this would call
    // itself.
    static const Kinema::MotionInstance* Played(int i) { return VScreenTest::Played(CGVirtualScreen::m_aoChangeAnimations[i]); }
};

TEST_F(Screen, StandsUnderTheRootWithTheCameraUnitAndItsChangePoses) {
    WriteScreenFiles();
    CGVirtualScreen::Init();
    ASSERT_NE(CGVirtualScreen::m_poPlayerCamSceneNode, nullptr);
    EXPECT_EQ(CGVirtualScreen::m_poPlayerCamSceneNode->poGetParent(), Root());
    ASSERT_GE(CGVirtualScreen::m_iFloorHandler, 0) << notices;
    EXPECT_EQ(CActorMgr::poGetActorSceneNode(CGVirtualScreen::m_iFloorHandler)->poGetParent(),
              CGVirtualScreen::m_poPlayerCamSceneNode);
    EXPECT_EQ(CGVirtualScreen::m_poPlayerCamTexture, C2DCamMgr::m_poCamMat);
    ASSERT_NE(C2DCamMgr::m_poCamMat, nullptr);
    {
        EXPECT_STREQ(C2DCamMgr::m_poCamMat->szGetName(), "(Camera2DConcept1)");
        ASSERT_NE(CGVirtualScreen::m_poCamTexture, nullptr);
        EXPECT_EQ(CGVirtualScreen::m_poCamTexture->usWidth(), 320);
        EXPECT_EQ(CGVirtualScreen::m_poCamTexture->usHeight(), 240);
        // The camera's picture once the pump took one: the frame's rows, which the texture
        // tiles when bound.
        OSHostSetFixedStep(true);
        // Gives the camera at most ten steps of 1/30 s, a third of a second, and stops at the
        // first new frame, so a camera that delivers nothing fails the assertion below instead of
        // hanging the test.
        for (int i = 0; i < 10 && !C2DCamMgr::m_new_frame; ++i) {
            OSHostAdvanceTime(OS_TIMER_CLOCK / 30);
            C2DCamMgr::Update(1.0f / 30.0f, false, false);
        }
        // Switched back before the assertion, since a failed ASSERT returns from the test at once
        // and would leave the fixed step on for the tests that follow.
        OSHostSetFixedStep(false);
        ASSERT_TRUE(C2DCamMgr::m_new_frame);
        C2DCamMgr::UpdateImage();
        ASSERT_NE(CGVirtualScreen::m_poCamTexture->m_poImage, nullptr);
        const unsigned char* image = CGVirtualScreen::m_poCamTexture->m_poImage->pucImage();
        ASSERT_NE(image, nullptr);
        // Compares the whole picture, 320 * 240 pixels of 4 bytes or 307200 bytes, so a change of
        // row order or pixel layout between buffer and image fails here.
        EXPECT_EQ(std::memcmp(image, C2DCamMgr::m_frame_buffer, 320 * 240 * 4), 0);
        EXPECT_EQ(image[3], 255);
    }
    // The set drops duplicates, so a size of 3 means three different handles. One failed load
    // would still leave three entries, which is why -1 is ruled out separately.
    std::set<int> poses(CGVirtualScreen::m_aoChangeAnimations, CGVirtualScreen::m_aoChangeAnimations + 3);
    EXPECT_EQ(poses.size(), 3u);
    EXPECT_EQ(poses.count(-1), 0u);
    // The reward effects hang from the model's anchor.
    ASSERT_NE(CVirtualScreenFX::m_poEffectCenterNode, nullptr);
    EXPECT_STREQ(CVirtualScreenFX::m_poEffectCenterNode->szGetName(), "VScreen Root");
    EXPECT_EQ(CVirtualScreenFX::m_poSceneGraph, &graph);
    // At the anchor's place in the model: the face at (1, 2, 1), the anchor 0.1 before it, 0.2 up.
    const MTH_CPoint3 anchor = CVirtualScreenFX::m_poEffectCenterNode->oGetPosition();
    EXPECT_FLOAT_EQ(anchor.x, 1.0f);
    EXPECT_FLOAT_EQ(anchor.y, 1.9f);
    EXPECT_FLOAT_EQ(anchor.z, 1.2f);

    // Tear-down calls Finish again after this, so it has to tolerate a screen that is already
    // gone.
    CGVirtualScreen::Finish();
    EXPECT_EQ(CGVirtualScreen::m_poPlayerCamSceneNode, nullptr);
    EXPECT_EQ(CGVirtualScreen::m_poPlayerCamTexture, nullptr);
    EXPECT_EQ(CGVirtualScreen::m_poCamTexture, nullptr);
    EXPECT_EQ(CVirtualScreenFX::m_poEffectCenterNode, nullptr);
}

TEST_F(Screen, AMissingModelLeavesTheScreenOutAndTheWorkoutGoesOn) {
    CGVirtualScreen::Init();
    EXPECT_EQ(CGVirtualScreen::m_iFloorHandler, -1);
    EXPECT_NE(notices.find("VScreen.xac: the actor cannot be loaded"), std::string::npos) << notices;
    // The glow is worked out without the model: ten updates are more than enough to bring it to 1,
    // though there is no actor to receive it.
    CGVirtualScreen::m_iMsgState = 1;
    for (int i = 0; i < 10; ++i) CGVirtualScreen::Update(true, 0.02f);
    CGVirtualScreen::TriggerBurnInSweep();
    CGVirtualScreen::MoveAway();
    CGVirtualScreen::Hide();
    CGVirtualScreen::Show();
    EXPECT_EQ(CGVirtualScreen::m_oMsgCustomParam.w, 1.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Screen, ShowAndSweepAreIgnoredAtTheWorkoutsEndHideAlwaysWorks) {
    WriteScreenFiles();
    CGVirtualScreen::Init();
    SceneNode* node = CGVirtualScreen::m_poPlayerCamSceneNode;
    // Set above zero first, so that the zero after Hide shows that hiding clears the streak.
    CVirtualScreenFX::SetCurrentStreakLevel(2.5f);
    CGVirtualScreen::Hide();
    EXPECT_FALSE(node->bIsVisible());
    EXPECT_EQ(staticCam.m_iDisableCount, 1);
    EXPECT_EQ(CVirtualScreenFX::m_fCurrentStreakLevel, 0.0f);

    s_iState = CGVirtualScreen::WORKOUT_END_STATE;
    CGVirtualScreen::Show();
    EXPECT_FALSE(node->bIsVisible());
    // A refused Show must not resume the camera either, so the one pause from Hide still stands.
    EXPECT_EQ(staticCam.m_iDisableCount, 1);
    CGVirtualScreen::TriggerBurnInSweep();
    EXPECT_FALSE(CGVirtualScreen::m_bBurnInSweeping);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Played(i), nullptr);
    CGVirtualScreen::Hide();
    // Hide counts a pause on each call, even when the screen is already hidden.
    EXPECT_EQ(staticCam.m_iDisableCount, 2);

    s_iState = 13;
    CGVirtualScreen::Show();
    EXPECT_TRUE(node->bIsVisible());
    // A single Show clears both pauses, from 2 to 0, rather than taking off one.
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
    EXPECT_TRUE(camrig::bCapturing());
}

TEST_F(Screen, ThePauseCountStaysUsableAfterShowHideAndTheEnd) {
    CGVirtualScreen::Init();
    CGVirtualScreen::Show();  // the phase's start: no hide before it
    EXPECT_TRUE(camrig::bCapturing());
    CGVirtualScreen::Hide();  // a menu page opens
    EXPECT_FALSE(camrig::bCapturing());
    CGVirtualScreen::Show();  // and closes
    EXPECT_TRUE(camrig::bCapturing());
    // The workout's end: hide, the camera manager finished, one more resume.
    s_iState = CGVirtualScreen::WORKOUT_END_STATE;
    CGVirtualScreen::Hide();
    C2DCamMgr::Finish();
    CAM2D::Enable();
    // The extra resume must not push the count below zero: from -1, a later pause would only reach
    // 0 and the capture would run on.
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
    EXPECT_TRUE(staticCam.m_bClosed);
    // A pause while the camera is closed is not counted.
    CAM2D::Disable();
    EXPECT_EQ(staticCam.m_iDisableCount, 0);
    // The camera of a later phase: a pause (the home menu, a disc error) still stops the capture.
    C2DCamMgr::ReInit();
    CAM2D::Update(0, 0.0f);
    EXPECT_TRUE(camrig::bCapturing());
    CAM2D::Disable();
    EXPECT_FALSE(camrig::bCapturing());
    CAM2D::Enable();
    EXPECT_TRUE(camrig::bCapturing());
}

TEST_F(Screen, TheGlowRisesInTwoFramesChangesColourAndFadesOverFourTenths) {
    CGVirtualScreen::Init();
    MTH_CPoint4& glow = CGVirtualScreen::m_oMsgCustomParam;
    EXPECT_EQ(glow.w, 0.0f);
    CGVirtualScreen::m_iMsgState = 1;
    CGVirtualScreen::UpdateMessages(0.02f);
    EXPECT_FLOAT_EQ(glow.w, 0.51f);
    EXPECT_FLOAT_EQ(glow.x, 0.967f);
    EXPECT_FLOAT_EQ(glow.y, 0.216f);
    EXPECT_FLOAT_EQ(glow.z, 0.463f);
    CGVirtualScreen::UpdateMessages(0.02f);
    // A second step of 0.51 would give 1.02, so exactly 1 shows that the intensity is capped.
    EXPECT_EQ(glow.w, 1.0f);

    // 1 -> 2: the correction colour at once, the intensity kept.
    CGVirtualScreen::m_iMsgState = 2;
    CGVirtualScreen::UpdateMessages(0.02f);
    EXPECT_EQ(glow.w, 1.0f);
    EXPECT_FLOAT_EQ(glow.x, 0.643f);
    EXPECT_FLOAT_EQ(glow.y, 0.831f);
    EXPECT_FLOAT_EQ(glow.z, 0.667f);

    // -> 0: the colour stays while the intensity falls, out after 0.4 s.
    CGVirtualScreen::m_iMsgState = 0;
    // 19 steps are 0.38 s, leaving about 1 - 0.38 / 0.4 = 0.05. Two more steps follow, to 0.42 s,
    // so rounding near 0.4 s cannot decide the result.
    for (int i = 0; i < 19; ++i) CGVirtualScreen::UpdateMessages(0.02f);
    EXPECT_GT(glow.w, 0.0f);
    EXPECT_LT(glow.w, 0.1f);
    EXPECT_FLOAT_EQ(glow.x, 0.643f);
    CGVirtualScreen::UpdateMessages(0.02f);
    CGVirtualScreen::UpdateMessages(0.02f);
    EXPECT_EQ(glow.w, 0.0f);
    EXPECT_FLOAT_EQ(glow.y, 0.831f);
}

TEST_F(Screen, UpdateHandsTheGlowAndParameterTwoToTheModel) {
    WriteScreenFiles();
    CGVirtualScreen::Init();
    const int h = CGVirtualScreen::m_iFloorHandler;
    ASSERT_GE(h, 0);
    // The parameters are read back from the model's geometry, so it has to be in place before
    // Update writes them.
    GiveGeometry(h, CGVirtualScreen::MODEL_PATH, {{"Screen", -1, 0, 0, 0, 1.6f, 1.2f, "vscreen_face"}});
    CGVirtualScreen::m_iMsgState = 1;
    CGVirtualScreen::Update(false, 0.02f);
    const MTH_CPoint4 glow = Parameter(h, SHADER_PARAM_CUSTOM2);
    EXPECT_FLOAT_EQ(glow.x, 0.967f);
    EXPECT_FLOAT_EQ(glow.w, 0.51f);
    // The parameter numbers are offset: CUSTOM1 holds parameter two, while the glow travels in
    // CUSTOM2.
    const MTH_CPoint4 two = Parameter(h, SHADER_PARAM_CUSTOM1);
    EXPECT_EQ(two.x, 1.0f);
    EXPECT_EQ(two.y + two.z + two.w, 0.0f);
}

TEST_F(Screen, ASweepPosesOneOfTheThreeChangePosesAndRunsTwoAndAHalfSeconds) {
    WriteScreenFiles();
    CGVirtualScreen::Init();
    CKNMMgr::m_uiMemBlock = actorstest::kMain;
    CGVirtualScreen::TriggerBurnInSweep();
    EXPECT_TRUE(CGVirtualScreen::m_bBurnInSweeping);
    int posed = 0;
    for (int i = 0; i < 3; ++i) posed += Played(i) != nullptr;
    EXPECT_EQ(posed, 1);
    // The chosen pose is applied as a motion instance but does not count as a playing animation.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(CAnimMgr::bIsPlayingAnimation(CGVirtualScreen::m_aoChangeAnimations[i]));
    // The library's block is given back after the call.
    EXPECT_EQ(CKNMMgr::m_uiMemBlock, static_cast<unsigned int>(actorstest::kMain));
    EXPECT_FALSE(CKNMMgr::m_bUseOsMemory);

    // 125 steps of 0.02 s make 2.5 s, at which the sweep is still on; the next step ends it.
    for (int i = 0; i < 125; ++i) CGVirtualScreen::Update(false, 0.02f);
    EXPECT_TRUE(CGVirtualScreen::m_bBurnInSweeping);
    CGVirtualScreen::Update(false, 0.02f);
    EXPECT_FALSE(CGVirtualScreen::m_bBurnInSweeping);
}

TEST_F(Screen, MoveAwayWithoutAnExitPoseLeavesTheScreenAsItIs) {
    WriteScreenFiles();
    CGVirtualScreen::Init();
    EXPECT_EQ(CGVirtualScreen::m_iAnimExit, -1);
    CGVirtualScreen::MoveAway();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Played(i), nullptr);
    // An exit pose that is loaded is applied.
    CGVirtualScreen::m_iAnimExit = CGVirtualScreen::m_aoChangeAnimations[2];
    CGVirtualScreen::MoveAway();
    EXPECT_NE(Played(2), nullptr);
}

TEST_F(Screen, TheSharedDrawNeverReachesN) {
    std::set<int> seen;
    for (unsigned int x : {0u, 1u, 12345u, 0x1FFFFFFFu, 0x3FFFFFFEu, 0x3FFFFFFFu}) {
        for (int i = 0; i < 200; ++i) {
            // Reseeds before each draw, with starts at both ends of the 30-bit range, where
            // scaling to n is most likely to round up to n itself.
            FM_giXn_1 = x + static_cast<unsigned int>(i);
            const int r = CVirtualScreenFX::iRand(3);
            EXPECT_GE(r, 0);
            EXPECT_LE(r, 2);
            seen.insert(r);
        }
    }
    EXPECT_EQ(seen.size(), 3u);
    for (int i = 0; i < 1000; ++i) {
        const int r = CVirtualScreenFX::iRand(17);
        EXPECT_TRUE(r >= 0 && r <= 16);
    }
    EXPECT_EQ(CVirtualScreenFX::iRand(1), 0);
    // An n of 0 has no valid result, and the draw answers 0.
    EXPECT_EQ(CVirtualScreenFX::iRand(0), 0);
}

}  // namespace
