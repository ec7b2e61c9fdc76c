// The camera manager's frame pump on the host camera: the phase's texture and frame buffer, the
// capture toggle, frames handed to the tracker and the scanner, and the upload into the texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/material/mattexunit.h"
#include "render/texture/manager/tex.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/os/os_time.h"
#include "tests/render/render_support.h"
#include "tests/support/camera_rig.h"
#include "vision/camera.h"
#include "vision/scanner.h"
#include "vision/tracker.h"

namespace {

constexpr int kPhaseBlock = 16;
constexpr int kPhaseGroup = 7;
constexpr float kDt = 1.0f / 60.0f;

class CamPump : public rendertest::RenderTest {
protected:
    void SetUp() override {
        rendertest::RenderTest::SetUp();
        OSHostSetFixedStep(true);
        if (gpoMB[kPhaseBlock]) MemBlockEnd(kPhaseBlock, nullptr);
        ASSERT_TRUE(MemBlockInit(kPhaseBlock, 0x300000, nullptr, MEM_POLICY_LIFO, nullptr));
        camrig::Make();
        CAM2D::CheckConnection();
        CTracker::Init();
        gDC->TextureGroup(kPhaseGroup);
        C2DCamMgr::Init(kPhaseBlock, 0);
        {
            // The menu phase's order: the tracker on the camera texture, then the scanner.
            CMemBlockScope oBlock(kPhaseBlock);
            CTracker::Init(C2DCamMgr::m_poCamTex, nullptr, nullptr);
            CScanner::Init();
        }
        MarkOperation();
    }
    void TearDown() override {
        C2DCamMgr::Finish();
        camrig::Reset();
        CTexMgr::Invalidate(-1);
        MemBlockEnd(kPhaseBlock, nullptr);
        MemBlockSet(1);
        OSHostSetFixedStep(false);
        rendertest::RenderTest::TearDown();
    }
    // A game frame of 1/60 s.
    static void Frame(bool bTracker, bool bScanner) {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        C2DCamMgr::Update(kDt, bTracker, bScanner);
    }
    static const unsigned char* Texture() { return C2DCamMgr::m_poCamTex->m_poImage->pucImage(); }
    // The scanner's operation image filled with a mark that no resampled camera picture leaves
    // (its alpha is 0).
    static void MarkOperation() { std::memset(Operation(), 0x55, CScanner::PIXELS * 4); }
    static bool bOperationMarked() { return Operation()[3] == 0x55; }
    static unsigned char* Operation() { return CScanner::m_poOperation->m_poImage->pucImage(); }
};

TEST_F(CamPump, APhaseGetsTheCameraTextureAndAnAlignedFrameBufferInItsBlock) {
    ASSERT_NE(C2DCamMgr::m_poCamMat, nullptr);
    EXPECT_STREQ(C2DCamMgr::m_poCamMat->szGetName(), "(Camera2DConcept1)");
    ASSERT_NE(C2DCamMgr::m_poCamTex, nullptr);
    EXPECT_EQ(C2DCamMgr::m_poCamTex->usWidth(), 320);
    EXPECT_EQ(C2DCamMgr::m_poCamTex->usHeight(), 240);
    EXPECT_EQ(C2DCamMgr::m_poCamTex->uiFormat(), static_cast<unsigned>(TEX_PF_RGBA32));
    ASSERT_NE(C2DCamMgr::m_frame_buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(C2DCamMgr::m_frame_buffer) % 32, 0u);
    EXPECT_EQ(MemGetPointerBlock(C2DCamMgr::m_frame_buffer), kPhaseBlock);
    EXPECT_EQ(MemGetPointerBlock(C2DCamMgr::m_poCamTex), kPhaseBlock);
    EXPECT_NE(MemBlockGet(), kPhaseBlock) << "the current block comes back";
    EXPECT_EQ(gDC->iTextureGroup(), kPhaseGroup) << "the display context's group comes back";
    EXPECT_EQ(staticCam.m_iStartControlValue, 1);
    EXPECT_TRUE(staticCam.m_bInitialised);
    EXPECT_TRUE(C2DCamMgr::m_bCapturing);
}

TEST_F(CamPump, PauseTogglesCaptureAndNothingRunsWhileItIsOff) {
    Frame(true, true);  // opens the camera
    C2DCamMgr::Pause();
    EXPECT_FALSE(C2DCamMgr::m_bCapturing);
    const float fScanner = CScanner::m_fStateTimer;
    const float fTracker = CTracker::m_fScriptTime;
    for (int i = 0; i < 6; ++i) Frame(true, true);
    EXPECT_EQ(CScanner::m_fStateTimer, fScanner);
    EXPECT_EQ(CTracker::m_fScriptTime, fTracker);
    EXPECT_EQ(staticCam.m_uiRingCount, 0u) << "the camera was not polled";
    C2DCamMgr::Pause();
    EXPECT_TRUE(C2DCamMgr::m_bCapturing);
    MarkOperation();
    for (int i = 0; i < 3; ++i) Frame(true, true);
    EXPECT_FALSE(bOperationMarked()) << "the scanner resampled a frame";
    // A phase starts capturing whatever the toggle was.
    C2DCamMgr::Pause();
    C2DCamMgr::Init(kPhaseBlock, 0);
    EXPECT_TRUE(C2DCamMgr::m_bCapturing);
}

TEST_F(CamPump, TrackerAndScannerHearOfAFrameOnlyInTheUpdateThatTookIt) {
    // The tracker keeps its camera time only while an exercise is set; it never reads this one.
    static int s_iExercise = 0;
    CTracker::SetNewExercise(reinterpret_cast<CExercise*>(&s_iExercise));
    int frames = 0, without = 0;
    for (int i = 0; i < 40; ++i) {
        MarkOperation();
        Frame(true, true);
        const bool bTook = C2DCamMgr::m_bNewFrame;
        frames += bTook;
        without += !bTook;
        EXPECT_EQ(CTracker::m_fCameraDeltaT == 0.0f, bTook) << i;
        EXPECT_EQ(bOperationMarked(), !bTook) << i;
        if (bTook) C2DCamMgr::UpdateImage();
    }
    // A camera of 30 pictures a second under a 60 Hz game: every other update.
    EXPECT_GE(frames, 18);
    EXPECT_GE(without, 18);
    EXPECT_NEAR(CScanner::m_fStateTimer, 40 * kDt, 1e-5);
    EXPECT_NEAR(CTracker::m_fScriptTime, 40 * kDt, 1e-5);
    // Only the component asked for runs.
    MarkOperation();
    const float fTracker = CTracker::m_fScriptTime;
    for (int i = 0; i < 4; ++i) Frame(true, false);
    EXPECT_TRUE(bOperationMarked());
    EXPECT_GT(CTracker::m_fScriptTime, fTracker);
}

TEST_F(CamPump, TheDueQueryAskedBeforeAnUpdateForetellsItsFrame) {
    EXPECT_FALSE(C2DCamMgr::bFrameDue()) << "the update only opens the camera";
    Frame(true, false);
    int frames = 0;
    for (int i = 0; i < 40; ++i) {
        OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
        const bool bDue = C2DCamMgr::bFrameDue();
        C2DCamMgr::Update(kDt, true, false);
        EXPECT_EQ(bDue, C2DCamMgr::m_bNewFrame) << i;
        frames += C2DCamMgr::m_bNewFrame;
    }
    EXPECT_GE(frames, 18);
    // A frame waiting in the ring is due whatever the time.
    OSHostAdvanceTime(OS_TIMER_CLOCK / 30);
    staticCam.Update();
    ASSERT_EQ(staticCam.m_uiRingCount, 1u);
    EXPECT_TRUE(C2DCamMgr::bFrameDue());
    C2DCamMgr::Update(kDt, false, false);
    EXPECT_TRUE(C2DCamMgr::m_bNewFrame);
    EXPECT_FALSE(C2DCamMgr::bFrameDue());
    // Paused or in real time, a frame may come before the update.
    C2DCamMgr::Pause();
    EXPECT_TRUE(C2DCamMgr::bFrameDue());
    C2DCamMgr::Pause();
    OSHostSetFixedStep(false);
    EXPECT_TRUE(C2DCamMgr::bFrameDue());
    OSHostSetFixedStep(true);
}

TEST_F(CamPump, AFrameTakenWithNeitherComponentIsUploadedOnce) {
    for (int i = 0; i < 4 && !C2DCamMgr::m_new_frame; ++i) Frame(false, false);
    ASSERT_TRUE(C2DCamMgr::m_new_frame);
    EXPECT_TRUE(bOperationMarked());
    C2DCamMgr::UpdateImage();
    EXPECT_FALSE(C2DCamMgr::m_new_frame);
    EXPECT_EQ(std::memcmp(Texture(), C2DCamMgr::m_frame_buffer, 320 * 240 * 4), 0);
    EXPECT_FALSE(C2DCamMgr::m_poCamTex->m_poImage->bIsValid()) << "the texture is invalidated";
    // No new frame since: the texture keeps its picture.
    std::vector<unsigned char> before(Texture(), Texture() + 320 * 240 * 4);
    std::memset(C2DCamMgr::m_frame_buffer, 0x55, 320 * 240 * 4);
    C2DCamMgr::UpdateImage();
    EXPECT_EQ(std::memcmp(Texture(), before.data(), before.size()), 0);
    // Nor while capturing is off, even with a frame waiting.
    C2DCamMgr::m_new_frame = true;
    C2DCamMgr::Pause();
    C2DCamMgr::UpdateImage();
    EXPECT_EQ(std::memcmp(Texture(), before.data(), before.size()), 0);
    C2DCamMgr::Pause();
}

// Bound, the texture holds the frame, also when its descriptor keeps a copy of the texture's
// own pixels (unaligned pixels), which binding takes again.
TEST_F(CamPump, TheBoundTextureShowsTheUploadedFrame) {
    // A camera texture in a first-fit block, whose pixels lie off the descriptor's alignment.
    CTex* const poPhaseTexture = C2DCamMgr::m_poCamTex;
    constexpr int kListBlock = 18;
    if (gpoMB[kListBlock]) MemBlockEnd(kListBlock, nullptr);
    ASSERT_TRUE(MemBlockInit(kListBlock, 0x100000, nullptr, MEM_POLICY_LIST_FF, nullptr));
    CTex* poTex = nullptr;
    {
        CMemBlockScope oBlock(kListBlock);
        ASSERT_NE(pAlignAlloc(32, 32), nullptr);
        poTex = CTexMgr::poCreate(nullptr, 320, 240, TEX_PF_RGBA32, 1);
        ASSERT_NE(poTex, nullptr);
    }
    ASSERT_NE(poTex->m_poImage->pucImage(), poTex->pucLevel(0)) << "the descriptor works on the pixels in place";
    C2DCamMgr::m_poCamTex = poTex;
    for (int i = 0; i < 4 && !C2DCamMgr::m_new_frame; ++i) Frame(false, false);
    ASSERT_TRUE(C2DCamMgr::m_new_frame);
    const std::vector<unsigned char> frame(C2DCamMgr::m_frame_buffer, C2DCamMgr::m_frame_buffer + 320 * 240 * 4);
    C2DCamMgr::UpdateImage();
    C2DCamMgr::m_poCamTex->MakeCurrent();
    ASSERT_TRUE(C2DCamMgr::m_poCamTex->m_poImage->bIsValid());
    C2DCamMgr::m_poCamTex->UnSwizzle();
    EXPECT_EQ(std::memcmp(Texture(), frame.data(), frame.size()), 0);
    C2DCamMgr::m_poCamTex = poPhaseTexture;
    MemBlockEnd(kListBlock, nullptr);
}

TEST_F(CamPump, TheTrackersAutomaticModeReachesTheCamera) {
    C2DCamMgr::SetAutoMode(false, 2000);
    EXPECT_EQ(staticCam.m_iAutoMode, 0);
    EXPECT_EQ(staticCam.m_uiAutoModeDelay, 2000u);
    C2DCamMgr::SetAutoMode(true, 0);
    EXPECT_EQ(staticCam.m_iAutoMode, 1);
    EXPECT_EQ(staticCam.m_uiAutoModeDelay, 0u);
    // Finish closes the camera; ReInit makes the next update open it again.
    Frame(false, false);
    ASSERT_GT(staticCam.m_iHandle, 0);
    C2DCamMgr::Finish();
    EXPECT_EQ(staticCam.m_iHandle, -1);
    Frame(false, false);
    EXPECT_EQ(staticCam.m_iHandle, -1);
    C2DCamMgr::ReInit();
    Frame(false, false);
    EXPECT_GT(staticCam.m_iHandle, 0);
}

}  // namespace
