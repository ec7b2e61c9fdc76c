// The body-scan sequence in 0.1 s steps: failures counted per scan-axis change in the screen's
// front phase, the end of the scan (three failures and the default shape, or the scanner done,
// once), the appear phase with the ribbon video (a short movie on the test disc, or none), the
// coach's cue once per scan, and a second scan with and without a reset. The body models are
// left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/movie/movie.h"
#include "sdk/os/os_time.h"
#include "tests/vision/vscreen_support.h"
#include "tools/lib/movie_writer.h"
#include "vision/camera.h"
#include "vision/morphscan.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

namespace {

constexpr int kMovieBlock = 6;
const OSTime kTenth = OS_TIMER_CLOCK / 10;

class SequenceTest : public vscreentest::VScreenTest {
protected:
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        OSHostSetFixedStep(true);
        if (gpoMB[kMovieBlock]) MemBlockEnd(kMovieBlock, nullptr);
        MEMSys_ForceSuperBlock(0);
        ASSERT_TRUE(MemBlockInit(kMovieBlock, 0x80000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        MEMSys_ForceSuperBlock(-1);
        MemBlockSet(kBlock);
        CMovie::SetMemoryBlock(kMovieBlock);
        s_sounds = &sounds;
        CMorphScan::ms_pfnPlaySound = [](const char* szName, int iLine) {
            s_sounds->push_back(std::string(szName) + (iLine == CMorphScan::SOUND_LINE ? "" : "?"));
        };
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        CScanner::m_fScanAxis = 0.75f;
        CScanner::m_fScanZoneWidth = 0.5f;
        scan.Init();
        scan.StartMorphScan(true);
        CMVirtualScreen::m_bFrontSilhouette = true;
        CMVirtualScreen::m_bGoingToSS = false;
        CMVirtualScreen::m_fFXCounter = 0.0f;
    }
    void TearDown() override {
        scan.Finish();
        CMovie::Finish();
        VidSetMemory(nullptr, nullptr);
        MemBlockEnd(kMovieBlock, nullptr);
        CMorphScan::ms_pfnPlaySound = &CMorphScan::PlaySoundEvent;
        CMVirtualScreen::m_bFrontSilhouette = false;
        CMVirtualScreen::m_bGoingToSS = false;
        CScanner::m_eState = CScanner::STATE_WAITING;
        if (!C2DCamMgr::m_bCapturing) C2DCamMgr::Pause();
        s_sounds = nullptr;
        vscreentest::VScreenTest::TearDown();
    }
    // The ribbon: 12 frames of 64 x 48 at 10 a second.
    void WriteRibbon() {
        MovieOptions o;
        o.frames = 12;
        o.width = 64;
        o.height = 48;
        o.fps = 10;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildMovie(o, bytes, error)) << error;
        Write(std::string(CMorphScan::VIDEO) + ".VID", bytes);
    }
    bool AppearStep() {
        OSHostAdvanceTime(kTenth);
        return scan.UpdateForAppearModel(0.1f);
    }
    // Appear steps until the video is over (at most n).
    int StepsToVideoEnd(int n) {
        int i = 0;
        while (scan.m_uiAppearPhase != 2 && i < n) AppearStep(), ++i;
        return i;
    }

    CMorphScan scan;
    std::vector<std::string> sounds;
    static inline std::vector<std::string>* s_sounds = nullptr;
};

TEST_F(SequenceTest, ThreeAxisChangesEndTheScanWithTheDefaultShapeTheThirdPlayingOnlyTheFailure) {
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_POSE);
    EXPECT_EQ(scan.m_fLastScanAxis, 0.75f);
    EXPECT_EQ(scan.Update(0.1f), -1);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(scan.m_uiFailures, 0u);
    CScanner::m_fScanAxis = 0.7505f;  // within the tolerance
    scan.Update(0.1f);
    EXPECT_EQ(scan.m_uiFailures, 0u);
    for (int n = 1; n <= 3; ++n) {
        CMVirtualScreen::m_bDecreasingSil = true;
        CMVirtualScreen::m_fAlphaSilhouette = 0.5f;
        CScanner::m_fScanAxis = n % 2 ? 0.25f : 0.75f;
        EXPECT_EQ(scan.Update(0.1f), -1);
        EXPECT_EQ(scan.m_uiFailures, static_cast<unsigned int>(n));
        EXPECT_FALSE(CMVirtualScreen::m_bDecreasingSil);
        EXPECT_EQ(CMVirtualScreen::m_fAlphaSilhouette, 0.0f);
    }
    EXPECT_EQ(sounds, (std::vector<std::string>{"BS_failed", "BS_figure_moving", "BS_failed", "BS_figure_moving",
                                                "BS_failed"}));
    EXPECT_TRUE(scan.m_bScanDone);
    EXPECT_TRUE(scan.m_bDefaultShape);
    EXPECT_TRUE(scan.m_bMorphsSet);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    EXPECT_FALSE(C2DCamMgr::m_bCapturing);
    // Done: a further change still counts and sounds, nothing else.
    CScanner::m_fScanAxis = 0.75f;
    scan.Update(0.1f);
    EXPECT_EQ(scan.m_uiFailures, 4u);
    EXPECT_EQ(sounds.back(), "BS_figure_moving");
    EXPECT_FALSE(C2DCamMgr::m_bCapturing);
}

TEST_F(SequenceTest, AFinishedScannerEndsTheScanOnceAndNothingCountsOutsideTheFrontPhase) {
    CMVirtualScreen::m_bFrontSilhouette = false;
    CScanner::m_fScanAxis = 0.25f;
    CScanner::m_eState = CScanner::STATE_WAITING;
    scan.Update(0.1f);
    EXPECT_EQ(scan.m_uiFailures, 0u);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_WAITING);  // not put back either
    CMVirtualScreen::m_bFrontSilhouette = true;
    CScanner::m_fScanAxis = 0.75f;
    scan.Update(0.1f);
    EXPECT_EQ(CScanner::m_eState, CScanner::STATE_POSE);
    CScanner::m_eState = CScanner::STATE_DONE;
    scan.Update(0.1f);
    EXPECT_TRUE(scan.m_bScanDone);
    EXPECT_FALSE(scan.m_bDefaultShape);
    EXPECT_FALSE(C2DCamMgr::m_bCapturing);
    scan.Update(0.1f);
    EXPECT_FALSE(C2DCamMgr::m_bCapturing) << "the capture toggled once";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SequenceTest, TheAppearPhaseWaitsForTheRectanglePlaysTheRibbonAndCuesTheCoachOnce) {
    WriteRibbon();
    EXPECT_FALSE(AppearStep());
    EXPECT_EQ(scan.m_uiAppearPhase, 0u);
    EXPECT_EQ(CMovie::ghVid, nullptr);
    scan.m_bAppearRectReady = true;
    EXPECT_FALSE(AppearStep());
    EXPECT_EQ(scan.m_uiAppearPhase, 1u);
    ASSERT_TRUE(CMovie::m_bPlaying) << notices;
    EXPECT_EQ(sounds, std::vector<std::string>{"BS_End_Sequence"});
    int cues = 0;
    for (int i = 0; i < 9; ++i) {
        AppearStep();
        cues += scan.bLaunchSpeech();
    }
    EXPECT_EQ(cues, 1);
    EXPECT_NEAR(CMVirtualScreen::m_fFXCounter, 0.9f, 1e-4f);
    EXPECT_TRUE(scan.m_bPlatformStarted);
    EXPECT_LT(StepsToVideoEnd(40), 40);
    EXPECT_EQ(sounds.back(), "Stop_BS_End_Sequence");
    EXPECT_EQ(CMVirtualScreen::m_fFXCounter, 1.0f);
    EXPECT_FALSE(scan.bLaunchSpeech());
    // Phase 2: the model's arrival (here: it is not sent on, so not yet).
    EXPECT_FALSE(AppearStep());

    // A second scan without Reset: the cue again, the appear step answers the arrival at once.
    scan.StartMorphScan(true);
    EXPECT_TRUE(scan.bLaunchSpeech());
    scan.m_bAppearRectReady = true;
    CMVirtualScreen::m_bGoingToSS = true;
    scan.m_fTallWeight = 1.0f;
    scan.m_afModelPos[0] = cMeshShapeSelector::TRAVEL_X;
    scan.m_afModelPos[1] = cMeshShapeSelector::TRAVEL_Y;
    scan.m_afModelPos[2] = scan.fTravelHeight();
    scan.m_fTurnAngle = 360.0f;
    sounds.clear();
    EXPECT_TRUE(AppearStep());
    EXPECT_EQ(scan.m_uiAppearPhase, 2u);
    EXPECT_TRUE(sounds.empty()) << "no video again";
}

// A scan after a reset (a later challenge's) cues the coach only once its own video has passed
// the cue: not from the last scan's video time while its picture is still being found.
TEST_F(SequenceTest, AfterAResetTheCueWaitsForTheNewVideo) {
    WriteRibbon();
    scan.m_bAppearRectReady = true;
    EXPECT_LT(StepsToVideoEnd(40), 40);
    ASSERT_GT(scan.m_fVideoTime, 0.8f);
    EXPECT_TRUE(scan.bLaunchSpeech());
    scan.Reset();
    scan.StartMorphScan(true);
    EXPECT_EQ(scan.m_fVideoTime, 0.0f);
    EXPECT_FALSE(scan.m_bAppearRectReady);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(AppearStep());
        EXPECT_FALSE(scan.bLaunchSpeech()) << "no video yet, step " << i;
    }
    EXPECT_EQ(scan.m_uiAppearPhase, 0u);
    scan.m_bAppearRectReady = true;
    sounds.clear();
    float cuedAt = -1.0f;
    for (int i = 0; i < 20 && cuedAt < 0.0f; ++i) {
        const bool playing = scan.m_uiAppearPhase == 1;
        AppearStep();
        if (scan.bLaunchSpeech()) cuedAt = playing ? scan.m_fVideoTime : 0.0f;
    }
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "BS_End_Sequence") << "the video played again";
    EXPECT_GT(cuedAt, 0.8f) << "cued past 0.8 s of the new video";
    EXPECT_LT(cuedAt, 1.0f) << "as soon as it passed";
}

// In the page's order, the sequence's appear step and then the screen's: the screen still starts
// its effect (the counter at 0 in the first step), and the model is revealed and sent on in the
// next.
TEST_F(SequenceTest, AMissingVideoIsReportedAndTheAppearPhaseStillEnds) {
    scan.m_bAppearRectReady = true;
    const MTH_CPoint4 rect(100.0f, -400.0f, 800.0f, 80.0f);
    AppearStep();
    EXPECT_NE(notices.find("couldn't open the video data/Menus/models/MorphScan/ribbon"), std::string::npos) << notices;
    EXPECT_EQ(CMVirtualScreen::m_fFXCounter, 0.0f);
    EXPECT_FALSE(CMVirtualScreen::UpdateForAppearModel(rect, 0.1f));
    EXPECT_FLOAT_EQ(CMVirtualScreen::m_oFxCustomParam.y, 0.85f) << "the flash started";
    EXPECT_TRUE(scan.m_bPlatformStarted);
    EXPECT_TRUE(scan.bLaunchSpeech());
    EXPECT_EQ(StepsToVideoEnd(3), 1);
    EXPECT_EQ(CMVirtualScreen::m_fFXCounter, 1.0f);
    EXPECT_TRUE(CMVirtualScreen::UpdateForAppearModel(rect, 0.1f));
    EXPECT_TRUE(CMVirtualScreen::m_bGoingToSS);
    EXPECT_EQ(sounds, (std::vector<std::string>{"BS_End_Sequence", "Stop_BS_End_Sequence"}));
}

}  // namespace
