// The body model's morph weights from scan points and the default shape, on models that did not
// load (the weights are computed and stored all the same): heights and the uniform scale, widths,
// derived weights, arm ratios, and what reaches the profile.
#include <gtest/gtest.h>

#include <cmath>

#include "vision/bodymodel.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

namespace {

// Places scan points at chosen pixel distances, runs the morph calculation on a model that was
// never initialised, and checks the weights both in the model and in the profile body. The fixture
// gives each test a plain starting scan, and its helpers then move one measure at a time. Scan
// points and profile body are static and outlive a test, so the set-up writes them afresh. With no
// profile hook installed the weights land in the default body; one test installs a hook to see
// them go there instead.
typedef cMeshShapeSelector M;

// Fractions that land on pixel values exactly once scaled and truncated.
float X(int iPixel) { return (static_cast<float>(iPixel) + 0.5f) / 640.0f; }
float Y(int iPixel) { return (static_cast<float>(iPixel) + 0.5f) / 480.0f; }

// The model is a member, so each test gets a new one.
class BodyMorphTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        for (auto& p : CScanner::m_aoScanPoints) p = MTH_CPoint3(0.0f, 0.0f, 0.0f);
        // A height of 400 lies inside the tall range of 358 to 440, so the starting scan has scale
        // 1 and no width correction.
        SetHeight(400);
        for (int w : {3, 5, 7, 9}) SetWidth(w, 80);
        // Comes after the widths because SetArm keeps the shoulder x that SetWidth(3, ...) has
        // just set and places the hand relative to it.
        SetArm(0, 100, 0), SetArm(1, 100, 0);
    }
    // Head at y 0 (read as pixel 5), feet h pixels lower; both at x 320.
    static void SetHeight(int h) {
        CScanner::m_aoScanPoints[0] = MTH_CPoint3(X(320), Y(0), 0.0f);
        CScanner::m_aoScanPoints[13] = MTH_CPoint3(X(320), Y(5 + h), 0.0f);
    }
    // Points a and a + 1 around x 320, w pixels apart (negative: out of order).
    static void SetWidth(int a, int w) {
        CScanner::m_aoScanPoints[a].x = X(320 - w / 2);
        // Derived from the left point, not as 320 + w / 2, so that odd widths stay exact: 67 gives
        // 287 and 354. A width of -80 gives 360 and 280, the first point right of the second.
        CScanner::m_aoScanPoints[a + 1].x = X(320 - w / 2 + w);
    }
    // The arm's vector from the shoulder point (3 or 4) to the hand (1 or 2), in pixels of the
    // 640 scale with y growing upwards.
    static void SetArm(int iArm, int dx, int dy) {
        MTH_CPoint3* p = CScanner::m_aoScanPoints;
        const int iHand = iArm == 0 ? 1 : 2, iShoulder = iArm == 0 ? 3 : 4;
        // An x of zero counts as not yet placed and falls back to pixel 300.
        const float fx = p[iShoulder].x ? p[iShoulder].x : X(300);
        p[iShoulder] = MTH_CPoint3(fx, 0.5f, 0.0f);
        const float sign = iArm == 0 ? -1.0f : 1.0f;  // left hand lies left of its shoulder
        // The sign mirrors the hand, so the same dx gives both arms the same ratio. The half pixel
        // guards against truncation; dy gets it only when positive, so that 0 stays exactly level
        // with the shoulder.
        p[iHand] = MTH_CPoint3(fx + sign * (static_cast<float>(dx) + 0.5f) / 640.0f,
                               0.5f + sign * (static_cast<float>(dy) + 0.5f * (dy > 0)) / 640.0f, 0.0f);
    }
    static float Stored(int k) { return CVisionHooks::ms_oDefaultBody.afMorphs[k]; }

    M model;
};

// The scale is the height over the nearer end of 358 to 440, held between 0.75 and 1.1, and the
// correction is 1 minus the scale. At 200 the quotient 0.56 is raised to 0.75, giving a correction
// of 0.25. Within the range the tall weight takes over: 400 gives (400 - 358) / 82.
TEST_F(BodyMorphTest, HeightsOutsideTheTallRangeScaleTheModelAndCorrectTheWidths) {
    struct Case {
        int h;
        float scale, c, tall;
    } cases[] = {
        {300, 300.0f / 358.0f, 1.0f - 300.0f / 358.0f, 0.0f},
        {200, 0.75f, 0.25f, 0.0f},
        {358, 1.0f, 0.0f, 0.0f},
        {400, 1.0f, 0.0f, 42.0f / 82.0f},
        {440, 1.0f, 0.0f, 1.0f},
        {462, 462.0f / 440.0f, 1.0f - 462.0f / 440.0f, 1.0f},
        {600, 1.1f, -0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        SetHeight(c.h);
        // The cases share one model: 358 expects a scale of 1 straight after 200 left it at 0.75.
        model.Reset();
        model.SetMorphs();
        EXPECT_NEAR(model.m_fScale, c.scale, 1e-5f) << c.h;
        EXPECT_NEAR(model.m_fScaleCorrection, c.c, 1e-5f) << c.h;
        EXPECT_NEAR(model.m_afWeights[M::MORPH_TALL], c.tall, 1e-6f) << c.h;
        EXPECT_EQ(model.m_fTallWeight, model.m_afWeights[M::MORPH_TALL]) << c.h;
    }
    // The last case, 600 / 440 = 1.36, must stop at the upper limit.
    EXPECT_NEAR(model.m_fScale, 1.1f, 1e-6f);
}

TEST_F(BodyMorphTest, ANegativeHeightCountsAsTallestWithoutScaling) {
    // The head is put below the feet, a height of about -200.
    CScanner::m_aoScanPoints[0].y = Y(300);
    CScanner::m_aoScanPoints[13].y = Y(100);
    model.SetMorphs();
    EXPECT_EQ(model.m_afWeights[M::MORPH_TALL], 1.0f);
    EXPECT_EQ(model.m_afWeights[M::MORPH_WEIGHTM_LOW], 1.0f);
    EXPECT_EQ(model.m_fScale, 1.0f);
    EXPECT_EQ(model.m_fScaleCorrection, 0.0f);
}

TEST_F(BodyMorphTest, WidthsClampToTheirRangesAndOutOfOrderPointsGiveNone) {
    struct Case {
        int w;
        float weight;  // "BODY_caderas", range 67-110
    } cases[] = {{30, 0.0f}, {67, 0.0f}, {88, 21.0f / 43.0f}, {110, 1.0f}, {300, 1.0f}, {-80, 0.0f}};
    for (const Case& c : cases) {
        // Points 7 and 8 carry this width. 88 gives (88 - 67) / 43, and -80 must give 0 although
        // its size lies within the range.
        SetWidth(7, c.w);
        model.SetMorphs();
        EXPECT_NEAR(model.m_afWeights[M::MORPH_CADERAS], c.weight, 1e-6f) << c.w;
        EXPECT_EQ(Stored(M::MORPH_CADERAS), model.m_afWeights[M::MORPH_CADERAS]) << c.w;
    }
}

TEST_F(BodyMorphTest, AScanSetsTheTwinOfTallAndLeavesSlimAlone) {
    // Gives slim a value other than zero first, so that a scan which overwrote or cleared it would
    // be noticed.
    model.SetDefaultMorph();
    ASSERT_EQ(model.m_afWeights[M::MORPH_SLIM], 0.5f);
    for (int h : {250, 380, 420, 500}) {
        SetHeight(h);
        model.SetMorphs();
        EXPECT_EQ(model.m_afWeights[M::MORPH_WEIGHTM_LOW], model.m_afWeights[M::MORPH_TALL]) << h;
        EXPECT_EQ(Stored(M::MORPH_WEIGHTM_LOW), Stored(M::MORPH_TALL)) << h;
        EXPECT_EQ(model.m_afWeights[M::MORPH_SLIM], 0.5f) << h;
        EXPECT_EQ(Stored(M::MORPH_SLIM), 0.5f) << h;
    }
}

TEST_F(BodyMorphTest, DerivedWeightsFollowTheMeanWidthPlusTheCorrection) {
    // The height is still 400, so the correction is 0 and the mean alone brings the derived
    // weights to 1.
    for (int w : {3, 5, 7, 9}) SetWidth(w, 200);
    model.SetMorphs();
    for (int k : {M::MORPH_STANDARD, M::MORPH_CABEZA, M::MORPH_CUELLO, M::MORPH_BRAZOS})
        EXPECT_EQ(model.m_afWeights[k], 1.0f) << M::MORPH_NAMES[k];

    // Widths of nothing on a short player: a quarter, quantised to each range's steps.
    for (int w : {3, 5, 7, 9}) SetWidth(w, 0);
    SetHeight(200);
    model.SetMorphs();
    // The numbers below rest on this quarter. It is laid over each range and truncated: for 40-50,
    // 40 + 0.25 * 10 = 42.5 becomes 42, and 2 / 10 is 0.2.
    ASSERT_NEAR(model.m_fScaleCorrection, 0.25f, 1e-6f);
    for (int k : {M::MORPH_TORSO, M::MORPH_CINTURA, M::MORPH_CADERAS, M::MORPH_PIERNAS})
        EXPECT_EQ(model.m_afWeights[k], 0.0f) << M::MORPH_NAMES[k];
    EXPECT_EQ(model.m_afWeights[M::MORPH_STANDARD], 0.25f);      // 15 of 10-30: steps of 0.05
    EXPECT_NEAR(model.m_afWeights[M::MORPH_CABEZA], 0.2f, 1e-6f);  // 42 of 40-50
    EXPECT_EQ(model.m_afWeights[M::MORPH_CUELLO], 0.25f);          // 35 of 30-50
    EXPECT_NEAR(model.m_afWeights[M::MORPH_BRAZOS], 0.2f, 1e-6f);  // 18 of 15-30
}

TEST_F(BodyMorphTest, TheBodyCentreIsTheMeanOfTheFiveMeasuredCentres) {
    for (auto& p : CScanner::m_aoScanPoints) p.x += 100.0f / 640.0f;  // every point 100 to the right
    model.SetMorphs();
    // Every pair in the starting scan is centred on 320, as are head and feet, so the shift moves
    // the mean to 420 whatever the widths are.
    EXPECT_EQ(model.m_iBodyCentreX, 420);
}

// The ratio is the sideways part of the arm over its length, held between 0.4 and 0.97: (60, 80)
// has length 100 and gives 0.6. A hand on the shoulder has length 0 and nothing to divide by, so
// the resting ratio stands in.
TEST_F(BodyMorphTest, ArmRatiosAreClampedAndCoincidingPointsKeepTheRestingRatio) {
    struct Case {
        int dx, dy;
        float ratio;
    } cases[] = {
        {100, 0, 0.97f},              // horizontal
        {-100, 0, 0.4f},              // pointing back
        {0, 0, 0.82467f},             // hand on the shoulder
        {60, 80, 0.6f},               // inside the range
        {10, 200, 0.4f},              // nearly straight down
    };
    for (const Case& c : cases) {
        for (int a = 0; a < 2; ++a) SetArm(a, c.dx, c.dy);
        model.SetMorphs();
        EXPECT_NEAR(model.m_afArmRatios[0], c.ratio, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_NEAR(model.m_afArmRatios[1], c.ratio, 1e-5f) << c.dx << "," << c.dy;
        EXPECT_TRUE(std::isfinite(model.m_afArmRatios[0]));
    }
}

TEST_F(BodyMorphTest, TheDefaultShapeIsStoredForTheProfile) {
    // No expected weight is 0.9, so a morph that the default shape failed to store would show.
    for (int k = 0; k < M::NUM_MORPHS; ++k) CVisionHooks::ms_oDefaultBody.afMorphs[k] = 0.9f;
    model.SetDefaultMorph();
    const float expected[M::NUM_MORPHS] = {1.0f, 0.5f, 0.45f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 0.5f};
    for (int k = 0; k < M::NUM_MORPHS; ++k) {
        EXPECT_EQ(model.m_afWeights[k], expected[k]) << M::MORPH_NAMES[k];
        EXPECT_EQ(Stored(k), expected[k]) << M::MORPH_NAMES[k];
    }
    EXPECT_TRUE(model.m_bDefaultShape);
    EXPECT_EQ(model.m_iBodyCentreX, 320);
    EXPECT_EQ(model.m_afArmRatios[0], M::DEFAULT_ARM_RATIO);
    EXPECT_EQ(model.m_fTallWeight, 0.5f);
}

TEST_F(BodyMorphTest, TheProfileHookChoosesTheModelAndReceivesEveryWeight) {
    // Static because the hook is a plain function pointer and its lambda can capture nothing; both
    // are therefore set again before use.
    static TProfileBody s_body;
    static int s_writes;
    s_body = TProfileBody();
    s_body.iGender = 1;
    s_writes = 0;
    CVisionHooks::ms_pfnProfileBody = [](TProfileBody* poBody, bool bWrite) {
        if (bWrite) {
            ++s_writes;
            // Copies the whole body on each write, so a write must also carry the weights stored
            // before it, or the final comparison fails.
            for (int k = 0; k < TProfileBody::NUM_MORPHS; ++k) s_body.afMorphs[k] = poBody->afMorphs[k];
        } else {
            *poBody = s_body;
        }
    };
    model.SetMorphs();
    // Removed before the checks, so that the counter and the body stay as the scan left them.
    CVisionHooks::ms_pfnProfileBody = nullptr;
    EXPECT_EQ(model.m_iCurrentModel, 1);
    EXPECT_EQ(s_writes, 10);  // every morph but "BODY_slim"
    for (int k = 0; k < M::NUM_MORPHS; ++k) EXPECT_EQ(s_body.afMorphs[k], model.m_afWeights[k]) << k;
    // The starting height of 400 has a tall weight of 42 / 82, so a zero here shows that the
    // weights went to the hook alone.
    EXPECT_EQ(Stored(M::MORPH_TALL), 0.0f);  // the stand-in was not used
}

TEST_F(BodyMorphTest, ResetAndFinishForgetTheScan) {
    // Height 300 and level arms move the scale to 300 / 358 and the ratios to 0.97, away from the
    // values that Finish must restore.
    SetHeight(300);
    for (int a = 0; a < 2; ++a) SetArm(a, 100, 0);
    model.SetMorphs();
    model.m_bMorphsSet = true;
    model.Finish();
    EXPECT_FALSE(model.m_bMorphsSet);
    EXPECT_EQ(model.m_fTallWeight, 0.0f);
    EXPECT_EQ(model.m_iBodyCentreX, 0);
    EXPECT_EQ(model.m_fScale, 1.0f);
    EXPECT_EQ(model.m_afArmRatios[0], M::DEFAULT_ARM_RATIO);
    EXPECT_EQ(model.m_afArmRatios[1], M::DEFAULT_ARM_RATIO);
    EXPECT_EQ(model.m_poRenderTarget, nullptr);
}

}  // namespace
