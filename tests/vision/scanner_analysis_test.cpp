// The body scanner's analysis: the outline walks on drawn silhouettes and on the synthetic
// player, the dent filling, the missing points, the widths kept within the BMI bounds, the
// default widths, and the walks and divisions that must not run away.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/vision/scanner_support.h"

namespace {

using namespace scantest;
using P3 = MTH_CPoint3;

P3* const sp = CScanner::m_aoScanPoints;

class ScannerAnalysis : public ScannerTest {
protected:
    void SetUp() override {
        ScannerTest::SetUp();
        Start();
        ClearSil();
        CScanner::InitSPs();
    }
    // The box in pixels (first and last columns and rows).
    static void Box(int x0, int y0, int x1, int y1) {
        CScanner::m_oSilhoBB_TL = P3((x0 + 0.5f) / kW, (y0 + 0.5f) / kH, 0.0f);
        CScanner::m_oSilhoBB_BR = P3((x1 + 0.5f) / kW, (y1 + 0.5f) / kH, 0.0f);
        sp[CScanner::SP_HEAD] = P3(0.5f * (x0 + x1) / kW, static_cast<float>(y0) / kH, 0.0f);
        sp[CScanner::SP_FEET] = P3(0.5f * (x0 + x1) / kW, static_cast<float>(y1) / kH, 0.0f);
    }
    // A figure in the box x 90-166, y 20-180 with its arms against the body down to the forearm:
    // the hands (rows 90-125) stand 5 and 6 pixels off the body; bLeftHand false keeps the left arm
    // against the body all the way.
    static void ArmsAgainstTheBody(bool bLeftHand = true) {
        SilRect(118, 20, 138, 39);   // head
        SilRect(105, 40, 151, 110);  // torso
        SilRect(105, 111, 124, 180); // legs
        SilRect(132, 111, 151, 180);
        SilRect(152, 42, 161, 89);   // right upper arm, against the body
        SilRect(157, 90, 166, 125);  // right hand
        if (bLeftHand) {
            SilRect(95, 42, 104, 89);
            SilRect(90, 90, 98, 125);
        } else {
            SilRect(90, 42, 104, 125);
        }
        Box(90, 20, 166, 180);
    }
    static float Width(int left, int right) { return sp[right].x - sp[left].x; }
    static float Length() { return 0.75f * (sp[CScanner::SP_FEET].y - sp[CScanner::SP_HEAD].y); }
};

TEST_F(ScannerAnalysis, ArmsAgainstTheBodyPutTheArmpitAtThirtyPercentWithTheWaistsX) {
    ArmsAgainstTheBody();
    P3 knee, armpit, hand, thigh, hips, waist;
    ASSERT_TRUE(CScanner::bArmpitTriangle(&knee, &armpit, &hand, CScanner::m_poSilhouette, 1, &thigh, &hips, &waist));
    // The gap between hand and body closes at row 90, 44 % down the box: too low for an armpit.
    EXPECT_FLOAT_EQ(armpit.y, 68.0f / kH);  // int(0.3 x 160 + 20 - 1) + 1
    EXPECT_FLOAT_EQ(armpit.x, waist.x);
    EXPECT_FLOAT_EQ(waist.x, 152.0f / kW) << "the body's edge, one pixel out on the right";
    EXPECT_FLOAT_EQ(hand.x, 157.0f / kW);
    EXPECT_FLOAT_EQ(hand.y, 125.0f / kH);
    EXPECT_FLOAT_EQ(knee.y, 139.0f / kH);  // int(20 + 0.74 x 161)
    EXPECT_FLOAT_EQ(thigh.y, knee.y + 0.22f * (armpit.y - knee.y));
    // The left side mirrors it.
    ASSERT_TRUE(CScanner::bArmpitTriangle(&knee, &armpit, &hand, CScanner::m_poSilhouette, -1, &thigh, &hips, &waist));
    EXPECT_FLOAT_EQ(armpit.y, 68.0f / kH);
    EXPECT_FLOAT_EQ(armpit.x, waist.x);
    EXPECT_FLOAT_EQ(waist.x, 105.0f / kW);
    EXPECT_FLOAT_EQ(hand.x, 98.0f / kW);
}

TEST_F(ScannerAnalysis, AFailedWalkKeepsItsSidesResetPoints) {
    ArmsAgainstTheBody(false);
    EXPECT_FALSE(CScanner::bAnalyzeSilhouette(CScanner::m_poSilhouette));
    // The pairs are then set about their middles by the BMI bounds (x only); the rest stays.
    for (int i = CScanner::SP_HAND_L; i <= CScanner::SP_KNEE_L; i += 2) {
        if (i < CScanner::SP_ARMPIT_L || i > CScanner::SP_HIPS_L) { EXPECT_FLOAT_EQ(sp[i].x, 1.0f) << i; }
        EXPECT_FLOAT_EQ(sp[i].y, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(sp[CScanner::SP_HAND_R].x, 157.0f / kW) << "the right side walked";
}

TEST_F(ScannerAnalysis, MissingPointsAreTakenFromTheirNeighboursInOrder) {
    struct Case {
        int missing;
        int from, to;
    };
    const Case cases[] = {{CScanner::SP_WAIST_R, CScanner::SP_ARMPIT_R, CScanner::SP_HIPS_R},
                          {CScanner::SP_WAIST_L, CScanner::SP_ARMPIT_L, CScanner::SP_HIPS_L},
                          {CScanner::SP_HIPS_R, CScanner::SP_WAIST_R, CScanner::SP_THIGH_R},
                          {CScanner::SP_HIPS_L, CScanner::SP_WAIST_L, CScanner::SP_THIGH_L}};
    for (const Case& c : cases) {
        for (int i = CScanner::SP_HAND_L; i <= CScanner::SP_KNEE_R; ++i) sp[i] = P3(0.5f + 0.01f * i, 0.1f * i, 0.0f);
        sp[c.missing].x = 0.0f;
        CScanner::FillMissingPoints();
        EXPECT_FLOAT_EQ(sp[c.missing].x, 0.5f * (sp[c.from].x + sp[c.to].x)) << c.missing;
        EXPECT_FLOAT_EQ(sp[c.missing].y, 0.1f * c.missing) << "x only";
    }
    // Two neighbours missing: nothing to take from.
    sp[CScanner::SP_WAIST_R].x = 0.0f;
    sp[CScanner::SP_HIPS_R].x = -0.004f;
    CScanner::FillMissingPoints();
    EXPECT_FLOAT_EQ(sp[CScanner::SP_WAIST_R].x, 0.0f);
    EXPECT_LT(sp[CScanner::SP_HIPS_R].x, 0.0f);
}

TEST_F(ScannerAnalysis, DentsAreFilledByTheirDepthAgainstTheirWidth) {
    struct Case {
        std::vector<int> profile;
        int start, level;
        std::vector<int> healed;
        int depth, next;
    };
    const Case cases[] = {
        {{10, 10, 7, 7, 10, 10}, 2, 10, {10, 10, 10, 10, 10, 10}, 3, 5},                  // width 1, 3 >= 0.5
        {{10, 9, 9, 9, 9, 9, 9, 10}, 1, 10, {10, 9, 9, 9, 9, 9, 9, 10}, 1, 8},            // 1 / 5 < 0.33: kept
        {{10, 8, 8, 8, 8, 10, 10}, 1, 10, {10, 10, 10, 10, 10, 10, 10}, 2, 6},            // 2 / 3 >= 0.33
        {{10, 12, 10}, 1, 10, {10, 12, 10}, 0, 2},                                        // outside: not a dent
        {{10, 8, 8}, 1, 10, {10, 8, 8}, 0, 3},                                            // open to the end
        {{10, -1, 10}, 1, 10, {10, 10, 10}, 0, 2},                                        // empty takes the level
        {{10, 6, 10, 10}, 1, 10, {10, 6, 10, 10}, 4, 3},                                  // one entry: no width
    };
    for (const Case& c : cases) {
        std::vector<int> p = c.profile;
        int next = -1;
        const int depth = CScanner::iHealBite(p.data(), static_cast<int>(p.size()), 1, c.start, c.level, &next);
        EXPECT_EQ(p, c.healed) << "case starting " << c.start << " of " << c.profile.size();
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(next, c.next);
    }
    // The left side's dents point the other way; a deeper dent inside a shallow wide one is
    // filled first, and the outer one then needs only 0.2.
    std::vector<int> left = {40, 41, 41, 45, 45, 41, 40, 40};
    int next = -1;
    CScanner::iHealBite(left.data(), static_cast<int>(left.size()), -1, 1, 40, &next);
    EXPECT_EQ(left, std::vector<int>({40, 40, 40, 40, 40, 40, 40, 40})) << "1 / 4 >= 0.2";
    EXPECT_EQ(next, 7);
}

TEST_F(ScannerAnalysis, BMIBoundsWidenOrNarrowThePairsAboutTheirMiddles) {
    auto Set = [](float hips, float waist, float armpit) {
        sp[CScanner::SP_HEAD].y = 0.1f;
        sp[CScanner::SP_FEET].y = 0.9f;
        const float length = 0.6f;
        const float widths[3] = {hips, waist, armpit};
        const int pairs[3][2] = {{7, 8}, {5, 6}, {3, 4}};
        for (int i = 0; i < 3; ++i) {
            sp[pairs[i][0]].x = 0.7f - 0.5f * widths[i] * length;
            sp[pairs[i][1]].x = 0.7f + 0.5f * widths[i] * length;
        }
    };
    // BMI 31: minimums only (hips 0.28, waist 0.24, armpit 0.24).
    Set(0.35f, 0.2f, 0.3f);
    CScanner::BMIRectification(31.0f);
    EXPECT_NEAR(Width(7, 8) / Length(), 0.35f, 1e-5) << "never narrowed";
    EXPECT_NEAR(Width(5, 6) / Length(), 0.24f, 1e-5) << "widened";
    EXPECT_NEAR(sp[5].x + sp[6].x, 1.4f, 1e-5) << "about its middle";
    EXPECT_NEAR(Width(3, 4) / Length(), 0.3f, 1e-5);
    // BMI 18: hips 0.175 to 0.2.
    Set(0.25f, 0.125f, 0.155f);
    CScanner::BMIRectification(18.0f);
    EXPECT_NEAR(Width(7, 8) / Length(), 0.2f, 1e-5);
    EXPECT_NEAR(sp[7].x + sp[8].x, 1.4f, 1e-5);
    EXPECT_NEAR(Width(5, 6) / Length(), 0.125f, 1e-5) << "inside its bounds";
    Set(0.18f, 0.125f, 0.155f);
    CScanner::BMIRectification(18.0f);
    EXPECT_NEAR(Width(7, 8) / Length(), 0.18f, 1e-5);
    // -1: no bound.
    Set(0.5f, 0.01f, 0.3f);
    CScanner::RectifyScanPoints(-1, -1, -1, -1, -1, 0.2f);
    EXPECT_NEAR(Width(7, 8) / Length(), 0.5f, 1e-5);
    EXPECT_NEAR(Width(5, 6) / Length(), 0.01f, 1e-5);
    EXPECT_NEAR(Width(3, 4) / Length(), 0.2f, 1e-5);
}

TEST_F(ScannerAnalysis, DefaultWidthsGoBySexAndBMIRow) {
    struct Case {
        bool female;
        float bmi;
        float hips, waist, armpit;
    };
    const Case cases[] = {{true, 18.0f, 0.175f, 0.12f, 0.155f},  {true, 22.0f, 0.21f, 0.135f, 0.18f},
                          {true, 29.9f, 0.24f, 0.18f, 0.2f},     {true, 40.0f, 0.28f, 0.22f, 0.21f},
                          {false, 18.49f, 0.18f, 0.165f, 0.175f}, {false, 18.5f, 0.19f, 0.175f, 0.185f},
                          {false, 27.0f, 0.21f, 0.205f, 0.21f},  {false, 30.0f, 0.265f, 0.275f, 0.26f}};
    for (const Case& c : cases) {
        CScanner::InitSPs();
        CScanner::m_bIsFemale = c.female;
        CScanner::m_fBMI = c.bmi;
        CScanner::SetDefaultPoints();
        EXPECT_NEAR(Width(7, 8) / Length(), c.hips, 1e-5) << c.female << " " << c.bmi;
        EXPECT_NEAR(Width(5, 6) / Length(), c.waist, 1e-5) << c.female << " " << c.bmi;
        EXPECT_NEAR(Width(3, 4) / Length(), c.armpit, 1e-5) << c.female << " " << c.bmi;
        EXPECT_NEAR(sp[3].x + sp[4].x, 1.5f, 1e-5);
        EXPECT_FLOAT_EQ(sp[3].y, 0.40175f);
        EXPECT_FLOAT_EQ(sp[5].y, 0.0f) << "the waist keeps its height";
    }
}

// The synthetic player's scan pose: both sides pass, the head and the feet within 3 pixels of
// the figure's, the outline points in their order down the body.
TEST_F(ScannerAnalysis, TheSyntheticPlayerIsMeasured) {
    Paint(CAM_HOST_SCAN, 0.5f);
    CaptureRoom();
    CScanner::SetState(CScanner::STATE_ANALYSE);
    Paint(CAM_HOST_SCAN, 10.0f);
    CScanner::Update(true, kFrame);
    ASSERT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
    ASSERT_TRUE(CScanner::m_bValidMovingGroup);
    EXPECT_TRUE(CScanner::bAnalyzeSilhouette(CScanner::m_poSilhouette));
    const CAMHostPose pose = CAMHostRoutinePose(CAM_HOST_SCAN, 10.0f);
    const float feetY = 0.5f * (pose.y[CAM_HOST_LEFT_FOOT] + pose.y[CAM_HOST_RIGHT_FOOT]);
    const float unit = (feetY - pose.y[CAM_HOST_HEAD]) / 0.91f;  // body units, as the figure is painted
    const float headTop = pose.y[CAM_HOST_HEAD] - 0.065f * unit, feetBottom = feetY + 0.038f * unit;
    EXPECT_NEAR(sp[CScanner::SP_HEAD].y * kH, headTop * kH, 3.0f);
    EXPECT_NEAR(sp[CScanner::SP_FEET].y * kH, feetBottom * kH, 3.0f);
    EXPECT_NEAR(sp[CScanner::SP_HEAD].x * kW, pose.x[CAM_HOST_HEAD] * kW, 3.0f);
    EXPECT_NEAR(sp[CScanner::SP_FEET].x * kW, pose.x[CAM_HOST_HEAD] * kW, 3.0f);
    for (int side = 0; side < 2; ++side) {
        const int d = side;  // 0 left (odd), 1 right (even)
        EXPECT_LT(sp[CScanner::SP_ARMPIT_L + d].y, sp[CScanner::SP_WAIST_L + d].y);
        EXPECT_LT(sp[CScanner::SP_WAIST_L + d].y, sp[CScanner::SP_HIPS_L + d].y);
        EXPECT_LT(sp[CScanner::SP_HIPS_L + d].y, sp[CScanner::SP_THIGH_L + d].y);
        EXPECT_LT(sp[CScanner::SP_THIGH_L + d].y, sp[CScanner::SP_KNEE_L + d].y);
    }
    // The hands lie outside the body, near the painted hands.
    EXPECT_NEAR(sp[CScanner::SP_HAND_L].x, pose.x[CAM_HOST_LEFT_HAND], 0.03f);
    EXPECT_NEAR(sp[CScanner::SP_HAND_R].x, pose.x[CAM_HOST_RIGHT_HAND], 0.03f);
}

// Walks and divisions that must not run away: an empty knee row stops the knee walk at the box
// and fails both sides (a zero-length body axis follows); head and feet on one row fail the sides
// and skip the rectification.
TEST_F(ScannerAnalysis, EmptyKneeRowsAndFlatBodiesFailInsteadOfRunningAway) {
    ArmsAgainstTheBody();
    SilRect(0, 139, kW - 1, 139, false);  // the knee row
    SilRect(0, 180, kW - 1, 191);         // the floor below the box, everywhere
    EXPECT_FALSE(CScanner::bAnalyzeSilhouette(CScanner::m_poSilhouette));
    EXPECT_FLOAT_EQ(sp[CScanner::SP_KNEE_L].x, 1.0f);
    EXPECT_FLOAT_EQ(sp[CScanner::SP_KNEE_R].x, 0.0f);
    EXPECT_TRUE(std::isfinite(sp[CScanner::SP_HEAD].x));
    EXPECT_FLOAT_EQ(sp[CScanner::SP_HEAD].x, 128.0f / kW) << "no axis to move onto";

    ClearSil();
    ArmsAgainstTheBody();
    sp[CScanner::SP_FEET].y = sp[CScanner::SP_HEAD].y;
    EXPECT_FALSE(CScanner::bAnalyzeSilhouette(CScanner::m_poSilhouette));
    for (int i = 0; i < CScanner::NUM_SCAN_POINTS; ++i) EXPECT_TRUE(std::isfinite(sp[i].x)) << i;
    const float armpits = Width(CScanner::SP_ARMPIT_L, CScanner::SP_ARMPIT_R);
    CScanner::BMIRectificationDefault(22.0f);
    EXPECT_FLOAT_EQ(Width(CScanner::SP_ARMPIT_L, CScanner::SP_ARMPIT_R), armpits) << "skipped";
}

}  // namespace
