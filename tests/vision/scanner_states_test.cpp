// The body scanner's states on frames of the synthetic player: 1.5 s of held pose to the analysis
// and done, 15 s without to the default points, the state clock, the scan axis, what entering a
// state does, motion watched before the background is captured, and a camera that stops.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vision/scanner_support.h"

namespace {

using namespace scantest;

constexpr float kGameFrame = 1.0f / 60.0f;

class ScannerStates : public ScannerTest {
protected:
    void SetUp() override {
        ScannerTest::SetUp();
        Start();
    }
    // Game frames of 1/60 s, a camera picture every other one (painted by the routine at the
    // routine's time when given), until the state changes or the time is up; the seconds run.
    float Run(float seconds, const CAMHostRoutine* routine, float& routineTime) {
        const int start = CScanner::m_eState;
        float t = 0.0f;
        for (int i = 0; CScanner::m_eState == start && t < seconds; ++i) {
            const bool newFrame = i % 2 == 0;
            if (newFrame && routine) Paint(*routine, routineTime);
            CScanner::Update(newFrame, kGameFrame);
            t += kGameFrame;
            routineTime += kGameFrame;
        }
        return t;
    }
};

TEST_F(ScannerStates, HeldPoseForOneAndAHalfSecondsIsAnalysedAndTheScanIsDone) {
    const CAMHostRoutine scan = CAM_HOST_SCAN;
    Paint(scan, 0.5f);
    CaptureRoom();
    CScanner::SetState(CScanner::STATE_POSE);
    float routine = 9.0f;  // the pose is held from here
    const float looking = Run(5.0f, &scan, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_ANALYSE);
    EXPECT_NEAR(looking, CScanner::POSE_HOLD, 0.1f);
    EXPECT_EQ(CScanner::m_fStateTimer, 0.0f);
    Run(1.0f, &scan, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    const MTH_CPoint3* p = CScanner::m_aoScanPoints;
    EXPECT_LT(p[CScanner::SP_HAND_L].x, p[CScanner::SP_ARMPIT_L].x);
    EXPECT_GT(p[CScanner::SP_HAND_R].x, p[CScanner::SP_ARMPIT_R].x);
    // Done stays done; its clock runs.
    Run(0.5f, &scan, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    EXPECT_NEAR(CScanner::m_fStateTimer, 0.5f, 0.02f);
}

TEST_F(ScannerStates, FifteenSecondsWithoutThePoseGiveTheDefaultPoints) {
    const CAMHostRoutine absent = CAM_HOST_ABSENT;
    Paint(absent, 0.5f);
    CaptureRoom();
    CScanner::m_bIsFemale = false;
    CScanner::m_fBMI = 26.0f;
    CScanner::SetState(CScanner::STATE_POSE);
    float routine = 1.0f;
    const float looking = Run(20.0f, nullptr, routine);  // the empty room's picture stays
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    EXPECT_NEAR(looking, CScanner::POSE_TIMEOUT, 0.05f);
    const MTH_CPoint3* p = CScanner::m_aoScanPoints;
    EXPECT_FLOAT_EQ(p[CScanner::SP_HEAD].x, 0.75f);
    EXPECT_FLOAT_EQ(p[CScanner::SP_HEAD].y, 0.12f);
    EXPECT_FLOAT_EQ(p[CScanner::SP_FEET].y, 0.925f);
    EXPECT_FLOAT_EQ(p[CScanner::SP_HAND_L].x, 0.55f);
    EXPECT_FLOAT_EQ(p[CScanner::SP_HAND_R].x, 0.95f);
    EXPECT_FLOAT_EQ(p[CScanner::SP_ARMPIT_L].y, 0.40175f);
    // A man of BMI 26: hips 0.21, waist 0.205, armpit 0.21 of L = 0.75 x 0.805, about x 0.75.
    const float length = 0.75f * (0.925f - 0.12f);
    EXPECT_NEAR(p[CScanner::SP_HIPS_R].x - p[CScanner::SP_HIPS_L].x, 0.21f * length, 1e-5);
    EXPECT_NEAR(p[CScanner::SP_WAIST_R].x - p[CScanner::SP_WAIST_L].x, 0.205f * length, 1e-5);
    EXPECT_NEAR(p[CScanner::SP_ARMPIT_R].x - p[CScanner::SP_ARMPIT_L].x, 0.21f * length, 1e-5);
    EXPECT_NEAR(p[CScanner::SP_WAIST_L].x + p[CScanner::SP_WAIST_R].x, 1.5f, 1e-5);
    // The pose search time goes on across scans until the timers are reset.
    CScanner::SetState(CScanner::STATE_POSE);
    Run(0.1f, &absent, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    CScanner::ResetTimers();
    CScanner::SetState(CScanner::STATE_POSE);
    Run(1.0f, &absent, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_POSE);
}

TEST_F(ScannerStates, ACameraThatStopsSendingFramesEndsTheScanByTheTimeout) {
    CaptureRoom();
    CScanner::SetState(CScanner::STATE_POSE);
    int frames = 0;
    for (; frames < 20 * 60 && CScanner::m_eState == CScanner::STATE_POSE; ++frames) CScanner::Update(false, kGameFrame);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    EXPECT_NEAR(frames * kGameFrame, CScanner::POSE_TIMEOUT, 0.05f);
}

TEST_F(ScannerStates, TheStateClockAndTheScanAxis) {
    CScanner::SetState(CScanner::STATE_WAITING);
    float routine = 0.0f;
    Run(0.45f, nullptr, routine);
    EXPECT_EQ(CScanner::fIsFinished(), 0.0f) << "in a state's first half second";
    Run(0.35f, nullptr, routine);
    EXPECT_NEAR(CScanner::fIsFinished(), 0.3f, 0.02f);
    CScanner::SetState(CScanner::STATE_DONE);
    EXPECT_EQ(CScanner::fIsFinished(), 0.0f);

    EXPECT_FLOAT_EQ(CScanner::m_fScanAxis, 0.75f);
    CScanner::ChangeScanAxis();
    EXPECT_FLOAT_EQ(CScanner::m_fScanAxis, 0.25f);
    CScanner::ChangeScanAxis();
    EXPECT_FLOAT_EQ(CScanner::m_fScanAxis, 0.75f);
    EXPECT_FLOAT_EQ(CScanner::m_fLastScanAxis, 0.0f);
}

TEST_F(ScannerStates, EnteringTwoResetsThePointsAndEnteringOneClearsTheBackground) {
    Paint(CAM_HOST_ABSENT, 0.0f);
    CaptureRoom();
    EXPECT_EQ(Px(CScanner::m_poBackground, 10, 10)[3], 255);
    CScanner::m_aoScanPoints[CScanner::SP_HEAD] = MTH_CPoint3(0.5f, 0.5f, 0.0f);
    CScanner::m_aoScanPoints[CScanner::SP_HIPS_L] = MTH_CPoint3(0.5f, 0.5f, 0.0f);
    CScanner::m_aoScanPoints[CScanner::SP_HIPS_R] = MTH_CPoint3(0.5f, 0.5f, 0.0f);
    CScanner::SetState(CScanner::STATE_POSE);
    EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_HEAD].x, 0.0f);
    EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_HEAD].y, 1.0f);
    EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_HIPS_L].x, 1.0f);
    EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_HIPS_R].x, 0.0f);
    EXPECT_EQ(Px(CScanner::m_poBackground, 10, 10)[3], 255) << "entering 2 keeps the background";
    CScanner::SetState(CScanner::STATE_WAITING);
    const uint8_t* bg = Px(CScanner::m_poBackground, 0, 0);
    EXPECT_TRUE(std::all_of(bg, bg + 4 * CScanner::PIXELS, [](uint8_t v) { return v == 0; }));
}

// Before the background is captured the scanner watches motion through the tracker: the player
// walking in makes a moving group, the empty room none once the first pictures have aged.
TEST_F(ScannerStates, BeforeTheCaptureMotionIsWatchedThroughTheTracker) {
    const CAMHostRoutine scan = CAM_HOST_SCAN;
    float routine = 0.0f;
    Run(1.5f, &scan, routine);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_WAITING);
    EXPECT_EQ(CScanner::m_poValidMovingGroup, nullptr) << "the empty room";
    routine = 2.5f;
    Run(0.5f, &scan, routine);
    ASSERT_NE(CScanner::m_poValidMovingGroup, nullptr) << "walking in";
    EXPECT_LT(CScanner::m_poValidMovingGroup->m_oMin.x, 0.4f);
    // The state 2 search waits for the capture: no silhouette meanwhile.
    CScanner::SetState(CScanner::STATE_POSE);
    routine = 10.0f;
    Run(0.5f, &scan, routine);
    EXPECT_EQ(SilhouetteCount(), 0);
    EXPECT_FALSE(CScanner::m_bValidMovingGroup);
}

}  // namespace
