// The menus' screen through a body scan, in 0.1 s steps: the side phase waiting for the profile
// (or 20 s), the room captured once the player stands still, the fades and the front phase begun
// on the far axis; the silhouette following the scan axis and the closing fade; the scanned
// model's appearance. The screen's model is left out: the values handed to its shaders are read
// from the screen's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/vision/vscreen_support.h"
#include "vision/morphscan.h"
#include "vision/movinggroup.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

namespace {

typedef CMVirtualScreen V;

class ScreenScanTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        s_test = this;
        V::ms_pfnPlaySound = [](const char* szName, int iLine) {
            s_test->sounds.push_back(std::string(szName) + (iLine == V::SOUND_LINE ? "" : "?"));
        };
        CVisionHooks::ms_pfnSetSubtitle = [](int a, int b) { s_test->subtitles.emplace_back(a, b); };
        CVisionHooks::ms_pfnBodyScan = [] { return &s_test->scan; };
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        CVisionHooks::ms_oDefaultBody.fBMI = 24.0f;
        CScanner::m_poValidMovingGroup = nullptr;
        CScanner::m_bValidMovingGroup = false;
        CScanner::m_bUpdateTracker = true;
        CScanner::m_fScanZoneWidth = 0.5f;
        CScanner::m_fScanAxis = 0.25f;
        V::Init();
        V::StartMorphScan();
    }
    void TearDown() override {
        V::Finish();
        V::ms_pfnPlaySound = &V::PlaySoundEvent;
        CVisionHooks::ms_pfnSetSubtitle = nullptr;
        CVisionHooks::ms_pfnBodyScan = nullptr;
        CScanner::m_poValidMovingGroup = nullptr;
        CScanner::m_eState = CScanner::STATE_WAITING;
        s_test = nullptr;
        vscreentest::VScreenTest::TearDown();
    }
    // The player standing between 0.2 and 0.3 of the picture's width.
    void InProfile() {
        group.m_oMin = MTH_CPoint2(0.2f, 0.1f);
        group.m_oMax = MTH_CPoint2(0.3f, 0.9f);
        CScanner::m_poValidMovingGroup = &group;
    }
    // Steps until the front phase begins (at most n).
    int StepsToFront(int n) {
        int i = 0;
        while (!V::m_bFrontSilhouette && i < n) V::UpdateForMorphScan(false, 0.1f), ++i;
        return i;
    }

    std::vector<std::string> sounds;
    std::vector<std::pair<int, int>> subtitles;
    CMorphScan scan;
    CMovingGroup group;
    static inline ScreenScanTest* s_test = nullptr;
};

TEST_F(ScreenScanTest, TheSideScanStartsWithTheScannerWatchingAndTheGendersMaterial) {
    EXPECT_EQ(sounds, std::vector<std::string>{"BS_Side_Scan"});
    EXPECT_EQ(subtitles, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_WAITING);
    EXPECT_TRUE(CScanner::m_bIsFemale);
    EXPECT_EQ(CScanner::m_fBMI, 24.0f);
    EXPECT_EQ(V::m_oFrameParam3.x, 1.0f);
    EXPECT_EQ(V::m_oSurfaceParam2.x, 0.0f);
    EXPECT_FALSE(V::m_bFrontSilhouette);
    EXPECT_EQ(V::m_fAlphaBlurSilhouette, 1.0f);
}

TEST_F(ScreenScanTest, APlayerNeverInProfileCountsAsInPositionAfterTwentySeconds) {
    for (int i = 0; i < 199; ++i) V::UpdateForMorphScan(false, 0.1f);
    EXPECT_FALSE(V::m_bPlayerIsInProfilePos) << V::m_fProfileTimeOut;
    // The float clock passes 20 s on the 200th or the 201st step.
    V::UpdateForMorphScan(false, 0.1f);
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_TRUE(V::m_bPlayerIsInProfilePos);
    EXPECT_EQ(subtitles.back(), std::make_pair(2, 4));
    // Past the time-out the room is captured even with someone moving.
    InProfile();
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_FALSE(CScanner::m_bUpdateTracker);
    EXPECT_EQ(sounds.back(), "BS_figure_appears");
}

TEST_F(ScreenScanTest, InProfileTheCaptureWaitsForStillnessThenTheFadesLeadToTheFrontScanOnTheFarAxis) {
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_FALSE(V::m_bPlayerIsInProfilePos);
    group.m_oMin = MTH_CPoint2(0.05f, 0.1f);  // reaching out of the band
    group.m_oMax = MTH_CPoint2(0.3f, 0.9f);
    CScanner::m_poValidMovingGroup = &group;
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_FALSE(V::m_bPlayerIsInProfilePos);
    InProfile();
    V::UpdateForMorphScan(false, 0.1f);
    ASSERT_TRUE(V::m_bPlayerIsInProfilePos);
    EXPECT_EQ(V::m_fProfileTimeOut, 0.0f);
    // Still moving: nothing captured.
    for (int i = 0; i < 5; ++i) V::UpdateForMorphScan(false, 0.1f);
    EXPECT_TRUE(CScanner::m_bUpdateTracker);
    EXPECT_EQ(V::m_fTimerFrontSilhouette, 0.0f);
    EXPECT_EQ(sounds.size(), 1u);
    CScanner::m_poValidMovingGroup = nullptr;
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_FALSE(CScanner::m_bUpdateTracker);
    EXPECT_EQ(sounds.back(), "BS_figure_appears");
    EXPECT_FLOAT_EQ(V::m_fTimerFrontSilhouette, 0.1f);
    V::UpdateForMorphScan(false, 0.1f);
    EXPECT_EQ(sounds.size(), 2u);  // captured once

    // The blue layer at full after a second, the blur gone after two more; then, past the first
    // second in position, blue fades out and the front phase begins.
    const int steps = StepsToFront(100);
    ASSERT_TRUE(V::m_bFrontSilhouette) << steps;
    EXPECT_NE(std::find(subtitles.begin(), subtitles.end(), std::make_pair(0, 0)), subtitles.end());
    EXPECT_EQ(subtitles.back(), std::make_pair(2, 3));
    EXPECT_EQ(sounds.back(), "BS_Side_Scan");
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_POSE);
    EXPECT_FLOAT_EQ(CScanner::m_fScanAxis, 0.75f);
    EXPECT_FLOAT_EQ(scan.m_fLastScanAxis, 0.75f);
    EXPECT_EQ(V::m_fSilhouettePosition, 0.75f);
    EXPECT_EQ(V::m_fAlphaBlurSilhouette, 1.0f);
    EXPECT_EQ(V::m_oSurfaceParam2.z, 0.0f);
}

TEST_F(ScreenScanTest, TheFrontSilhouetteFollowsTheScanAxisAndTheClosingEndsTheScan) {
    V::ContinueMorphScan();
    ASSERT_TRUE(V::m_bFrontSilhouette);
    CScanner::m_fScanAxis = 0.75f;  // target 0.75 - 0.25 = 0.5
    const float expected[] = {0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.5f, 0.5f};
    for (float e : expected) {
        V::UpdateForMorphScan(false, 0.1f);
        EXPECT_NEAR(V::m_fSilhouettePosition, e, 1e-5f);
        EXPECT_EQ(V::m_oFxCustomParam.x, -2.0f * V::m_fSilhouettePosition);
    }
    EXPECT_EQ(V::m_fSilhouettePosition, 0.5f);  // on its target, not past it
    // Blue and the silhouette at full, the blur gone: the silhouette fades.
    for (int i = 0; i < 30; ++i) V::UpdateForMorphScan(false, 0.1f);
    EXPECT_TRUE(V::m_bDecreasingSil);
    EXPECT_EQ(V::m_fAlphaBlueSilhouette, 1.0f);
    EXPECT_EQ(V::m_fAlphaBlurSilhouette, 0.0f);
    EXPECT_EQ(V::m_oSurfaceParam2.z, 1.0f);

    // Complete: the figure appears, the capture stops, blue falls fast to the end.
    sounds.clear();
    ASSERT_TRUE(C2DCamMgr::m_bCapturing);
    V::UpdateForMorphScan(true, 0.1f);
    EXPECT_TRUE(V::m_bIsInPose);
    EXPECT_EQ(sounds, std::vector<std::string>{"BS_figure_appears"});
    EXPECT_FALSE(C2DCamMgr::m_bCapturing);
    EXPECT_EQ(subtitles.back(), std::make_pair(2, 4));
    int steps = 0;
    while (!V::m_bIsFinished && steps < 50) V::UpdateForMorphScan(true, 0.1f), ++steps;
    EXPECT_TRUE(V::m_bIsFinished);
    EXPECT_EQ(steps, 7 + 2) << "the blur over 2/3 s, then blue at 5 a second";
    EXPECT_EQ(V::m_oSurfaceParam2.z, 0.0f);
    const MTH_CPoint4 before = V::m_oPosCustomParam;
    V::UpdateForMorphScan(true, 0.1f);
    EXPECT_EQ(V::m_oPosCustomParam.z, before.z);  // finished: inert
    EXPECT_EQ(sounds.size(), 1u);
    C2DCamMgr::Pause();
}

TEST_F(ScreenScanTest, TheModelAppearsInItsRectangleAndIsSentOnPastAThirdOfASecond) {
    V::m_fFXCounter = 0.0f;
    V::m_oPosCustomParam = MTH_CPoint4(0.5f, 0.5f, 0.5f, 0.5f);
    V::m_oFxCustomParam = MTH_CPoint4(0.25f, 0.0f, 0.75f, 0.0f);
    EXPECT_FALSE(V::UpdateForAppearModel(MTH_CPoint4(0.0f, 0.0f, 0.0f, 0.0f), 0.1f));
    EXPECT_EQ(subtitles.back(), std::make_pair(2, 5));
    EXPECT_EQ(V::m_oFxCustomParam.y, 0.9f);  // the first call's set-up
    EXPECT_EQ(V::m_oFxCustomParam.x, 0.25f);
    EXPECT_EQ(V::m_oFxCustomParam.z, 0.75f);
    EXPECT_EQ(V::m_oPosCustomParam.x, 0.0f);
    EXPECT_FALSE(V::m_bGoingToSS);

    const MTH_CPoint4 rect(64.0f, -240.0f, 640.0f, 96.0f);
    EXPECT_FALSE(V::UpdateForAppearModel(rect, 0.1f));
    EXPECT_FLOAT_EQ(V::m_oPosCustomParam.x, 0.1f);
    EXPECT_FLOAT_EQ(V::m_oPosCustomParam.y, -0.49f);
    EXPECT_FLOAT_EQ(V::m_oPosCustomParam.z, 1.0f);
    EXPECT_FLOAT_EQ(V::m_oPosCustomParam.w, 0.2f);
    EXPECT_FLOAT_EQ(V::m_oFxCustomParam.y, 0.85f);
    EXPECT_EQ(V::m_oFrameParam3.x, 1.0f);
    struct Case {
        float counter, frame;
        bool sent;
    };
    for (const Case& c : {Case{0.3f, 1.0f, false}, Case{0.31f, 1.0f, true}, Case{0.6f, 1.0f, true},
                          Case{0.7f, 0.65f, true}, Case{1.0f, 0.0f, true}}) {
        V::m_fFXCounter = c.counter;
        V::m_bGoingToSS = false;
        EXPECT_EQ(V::UpdateForAppearModel(rect, 0.1f), c.sent) << c.counter;
        EXPECT_EQ(V::m_bGoingToSS, c.sent);
        EXPECT_NEAR(V::m_oFrameParam3.x, c.frame, 1e-5f) << c.counter;
        EXPECT_EQ(V::m_oSurfaceParam2.x, c.counter);
    }
    EXPECT_NEAR(V::m_oFxCustomParam.y, 0.6f, 1e-5f);  // the flash fading at half a second
}

TEST_F(ScreenScanTest, ResetGivesThePlainPictureAndResetsTheSequence) {
    scan.m_uiFailures = 2;
    scan.m_uiAppearPhase = 2;
    scan.m_bScanDone = true;
    scan.m_bSpeechPending = false;
    V::Reset();
    EXPECT_EQ(V::m_oSurfaceParam2.x, 1.0f);
    EXPECT_EQ(V::m_oFxCustomParam.z, 1.0f);
    EXPECT_EQ(scan.m_uiFailures, 0u);
    EXPECT_EQ(scan.m_uiAppearPhase, 0u);
    EXPECT_FALSE(scan.m_bScanDone);
    EXPECT_TRUE(scan.m_bSpeechPending);
    CVisionHooks::ms_pfnBodyScan = nullptr;
    V::Reset();  // without the menus' body scan
}

}  // namespace
