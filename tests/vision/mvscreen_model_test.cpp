// The body model's presentation beside the menus' screen: travel, turn, flashes and arrival;
// the outline search and the appear rectangle; hiding, and the arms relaxing on the body-part
// pages. The models are left out (an empty disc): the steps work on the model's own state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/random.h"
#include "render/material/mattexunit.h"
#include "tests/vision/vscreen_support.h"
#include "vision/bodymodel.h"
#include "vision/mvscreen.h"
#include "vision/scanner.h"
#include "vision/visionhooks.h"

namespace {

// Steps one cMeshShapeSelector by hand-set fields and time steps and compares the state it leaves
// with worked values. ShowAll places the model and takes its weights, StartFrameAnimation derives
// the approach rates that Update then travels by, Render turns a silhouette into the appear
// rectangle once the morphs are set, and HideAll readies the model for another showing. These
// steps also read static state of the screen, the scanner and the body hooks, which outlives a
// test, so the fixture sets it before each one.
typedef cMeshShapeSelector M;

class ModelShowTest : public vscreentest::VScreenTest {
protected:
    // The base fixture comes up before Init. With the profile hook null, the body comes from
    // ms_oDefaultBody, which a test can fill. The waiting scanner keeps Update from applying a
    // scan, and m_bGoingToSS must be true or Update does not move the model.
    void SetUp() override {
        vscreentest::VScreenTest::SetUp();
        CVisionHooks::ms_pfnProfileBody = nullptr;
        CVisionHooks::ms_oDefaultBody = TProfileBody();
        CScanner::m_eState = CScanner::STATE_WAITING;
        model.Init();
        CMVirtualScreen::m_bGoingToSS = true;
    }
    // The flag is static and would leak into later tests. Finish runs while the base fixture is
    // still up, the reverse of SetUp.
    void TearDown() override {
        CMVirtualScreen::m_bGoingToSS = false;
        model.Finish();
        vscreentest::VScreenTest::TearDown();
    }
    void Place(float x, float y, float z) {
        model.m_afModelPos[0] = x;
        model.m_afModelPos[1] = y;
        model.m_afModelPos[2] = z;
    }
    M model;
};

// Each axis steps by rate * 50 * seconds, and z gets 10 more per call whatever the time. The turn
// runs at 200 degrees a second.
TEST_F(ModelShowTest, ZTravelsTenMoreEachStepAndAloneWhenTimeStandsStill) {
    model.m_fTallWeight = 1.0f;  // travel height 104.62
    for (int i = 0; i < 3; ++i) model.m_afApproachRates[i] = 1.0f;
    Place(100.0f, 40.0f, 50.0f);
    EXPECT_FALSE(model.Update(0.0f));
    EXPECT_EQ(model.m_afModelPos[0], 100.0f);
    EXPECT_EQ(model.m_afModelPos[1], 40.0f);
    EXPECT_EQ(model.m_afModelPos[2], 60.0f);
    EXPECT_EQ(model.m_fTurnAngle, 0.0f);
    // In 0.1 s at rate 1 an axis moves 5: x goes 100 to 105 and y 40 to 45. z goes 60 to 75, 5 for
    // the time and 10 for the step. The turn is 0.1 * 200 = 20.
    EXPECT_FALSE(model.Update(0.1f));
    EXPECT_FLOAT_EQ(model.m_afModelPos[0], 105.0f);
    EXPECT_FLOAT_EQ(model.m_afModelPos[1], 45.0f);
    EXPECT_FLOAT_EQ(model.m_afModelPos[2], 75.0f);
    EXPECT_FLOAT_EQ(model.m_fTurnAngle, 20.0f);
    // From above, without passing the target.
    Place(123.0f, 57.0f, 110.0f);
    // Every axis starts less than its step beyond the target, z at 110 against 104.62, so each
    // must land exactly on it; hence the exact comparisons.
    model.Update(0.1f);
    EXPECT_EQ(model.m_afModelPos[0], M::TRAVEL_X);
    EXPECT_EQ(model.m_afModelPos[1], M::TRAVEL_Y);
    EXPECT_EQ(model.m_afModelPos[2], model.fTravelHeight());
    // Nothing travels while the screen does not send the model.
    CMVirtualScreen::m_bGoingToSS = false;
    Place(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(model.Update(1.0f));
    EXPECT_EQ(model.m_afModelPos[2], 0.0f);
}

// Update returns true only when x, y and z are on target and the turn has reached 360 in the same
// step. Each failing case spoils just one of these.
TEST_F(ModelShowTest, ArrivalNeedsEveryAxisAndAWholeTurn) {
    model.m_fTallWeight = 0.5f;
    const float zT = model.fTravelHeight();
    struct Case {
        float x, y, z, angle;
        bool arrived;
    };
    for (const Case& c : {Case{M::TRAVEL_X, M::TRAVEL_Y, zT, 359.0f, true}, Case{M::TRAVEL_X, M::TRAVEL_Y, zT, 300.0f, false},
                          Case{M::TRAVEL_X - 1.0f, M::TRAVEL_Y, zT, 360.0f, false},
                          Case{M::TRAVEL_X, M::TRAVEL_Y + 1.0f, zT, 360.0f, false}, Case{M::TRAVEL_X, M::TRAVEL_Y, zT - 30.0f, 360.0f, false}}) {
        // Zero rates hold x and y where they are placed, so an offset of 1 stays. z still gains
        // its 10 a step, which is why its case starts 30 short: it ends 20 short. In the angle
        // cases 0.01 s adds 2 degrees: 359 passes 360 and is held there, 300 only gets to 302.
        for (int i = 0; i < 3; ++i) model.m_afApproachRates[i] = 0.0f;
        Place(c.x, c.y, c.z);
        model.m_fTurnAngle = c.angle;
        model.m_fSpotlightFade = 0.0f;
        EXPECT_EQ(model.Update(0.01f), c.arrived) << c.x << " " << c.y << " " << c.z << " " << c.angle;
        if (c.arrived) {
            EXPECT_EQ(model.m_fTurnAngle, 360.0f);
            // Arrival completes the fade at once, though 0.01 s could not, and clears the flashes
            // started on the way.
            EXPECT_EQ(model.m_fSpotlightFade, 1.0f);
            for (int p = 0; p < M::NUM_PARTS; ++p) EXPECT_EQ(model.m_aiFlashCounters[p], 0);
        }
    }
}

// The test replays the generator beside the model. Zero time keeps the turn at 0, so the model
// cannot arrive and clear the counters midway.
TEST_F(ModelShowTest, FourFlashesAStepFromTheSharedGeneratorAndADrawnPartKeepsItsCounter) {
    FM_giXn_1 = 1234;
    unsigned int state = 1234;
    int expected[M::NUM_PARTS] = {};
    for (int step = 0; step < 6; ++step) {
        for (int i = 0; i < 4; ++i) {
            // The state keeps 30 bits, so dividing by 2^30 and scaling by 8 gives a part from 0 to
            // 7.
            state = (FM_giMult * state + FM_giAdd) & 0x3FFFFFFFu;
            const int p = static_cast<int>(8.0 * state / 1073741824.0);
            if (expected[p] == 0) expected[p] = 3;
        }
        // Counting down follows the draws in the same step, so a part started at 3 already reads 2
        // after Update, then 1, then 0.
        for (int& c : expected)
            if (c > 0) --c;
        model.Update(0.0f);
        for (int p = 0; p < M::NUM_PARTS; ++p) EXPECT_EQ(model.m_aiFlashCounters[p], expected[p]) << step << " " << p;
    }
    // Equal states after six steps mean exactly 24 draws were taken; one more or fewer would shift
    // every later user of the shared generator.
    EXPECT_EQ(FM_giXn_1, state);
    // A part drawn while its counter runs is not restarted.
    FM_giXn_1 = 1234;
    for (int p = 0; p < M::NUM_PARTS; ++p) model.m_aiFlashCounters[p] = 2;
    model.Update(0.0f);
    for (int p = 0; p < M::NUM_PARTS; ++p) EXPECT_EQ(model.m_aiFlashCounters[p], 1) << p;
}

// m_bMorphsSet latches while the scanner stays in STATE_DONE and drops once it leaves, so the next
// finished scan is applied again.
TEST_F(ModelShowTest, TheScanIsAppliedOncePerFinishedScan) {
    CMVirtualScreen::m_bGoingToSS = false;
    CScanner::m_eState = CScanner::STATE_DONE;
    model.Update(0.1f);
    EXPECT_TRUE(model.m_bMorphsSet);
    model.m_fScale = 0.5f;  // what SetMorphs would overwrite
    model.Update(0.1f);
    EXPECT_EQ(model.m_fScale, 0.5f);
    CScanner::m_eState = CScanner::STATE_ANALYSE;
    model.Update(0.1f);
    EXPECT_FALSE(model.m_bMorphsSet);
    CScanner::m_eState = CScanner::STATE_WAITING;
}

TEST_F(ModelShowTest, TheSpotlightFadesInAtHalfASecondOnceThePlatformShows) {
    CMVirtualScreen::m_bGoingToSS = false;
    model.Update(1.0f);
    EXPECT_EQ(model.m_fSpotlightFade, 0.0f);
    model.m_bPlatformShown = true;
    model.Update(1.0f);
    EXPECT_EQ(model.m_fSpotlightFade, 0.5f);
    // 0.5 + 1.5 * 0.5 would be 1.25; the fade is held at 1.
    model.Update(1.5f);
    EXPECT_EQ(model.m_fSpotlightFade, 1.0f);
    model.m_fTurnAngle = 100.0f;
    model.HideAll();
    EXPECT_FALSE(model.m_bPlatformShown);
    EXPECT_EQ(model.m_fTurnAngle, 0.0f);
}

// Only the first of a pixel's four bytes is set here. Bottom and right lie past the last pixel
// found, so an empty image gives 0 and 1 rather than an empty range.
TEST_F(ModelShowTest, TheOutlineSearch) {
    std::vector<unsigned char> image(640 * 480 * 4, 0);
    int t, b, l, r;
    M::FindOutline(image.data(), &t, &b, &l, &r);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 1);
    // A body from row 100 to 399, columns 200 to 299, a hand at row 250 out to column 350.
    for (int y = 100; y < 400; ++y)
        for (int x = 200; x < 300; ++x) image[(y * 640 + x) * 4] = 255;
    for (int x = 300; x < 351; ++x) image[(250 * 640 + x) * 4] = 255;
    // Rows 100 to 399 give 100 and 400. The right edge comes out at 301, not 351: a hand one row
    // high does not widen the outline to its full length.
    M::FindOutline(image.data(), &t, &b, &l, &r);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(b, 400);
    EXPECT_EQ(l, 200);
    EXPECT_EQ(r, 301);
    // Touching row 0: the next row with a silhouette pixel is the top.
    image[(0 * 640 + 10) * 4] = 1;
    M::FindOutline(image.data(), &t, &b, &l, &r);
    EXPECT_EQ(t, 100);
}

// Render builds the rectangle only when the morphs are set and m_bAppearRectReady is false, then
// raises that flag. Clearing it forces a new one.
TEST_F(ModelShowTest, TheAppearRectangleOncePerScanAndTheDefaultShapeOnTheLastAxis) {
    ASSERT_NE(model.m_poRenderTarget, nullptr);
    ASSERT_NE(model.m_poRenderTarget->m_pucImage, nullptr);
    unsigned char* image = model.m_poRenderTarget->m_pucImage;
    std::memset(image, 0, 640 * 480 * 4);
    for (int y = 100; y < 400; ++y)
        for (int x = 200; x < 300; ++x) image[(y * 640 + x) * 4] = 255;
    // Point 13 at 0.5 of the height is the 240 in the lift below. The last scan axis matters only
    // for the default shape, where 0.25 * 640 gives the centre 160.
    CScanner::m_aoScanPoints[13].y = 0.5f;
    CScanner::m_fLastScanAxis = 0.25f;
    model.m_iBodyCentreX = 330;
    // Not before the scan's weights are applied.
    model.Render();
    EXPECT_FALSE(model.m_bAppearRectReady);
    model.m_bMorphsSet = true;
    model.Render();
    ASSERT_TRUE(model.m_bAppearRectReady);
    // mid = 200 + 50; lift = 480 - 240 - 5 = 235.
    EXPECT_FLOAT_EQ(model.m_afAppearRect[0], 330.0f - 250.0f - 60.0f);
    EXPECT_FLOAT_EQ(model.m_afAppearRect[1], -(400.0f + 235.0f));
    EXPECT_FLOAT_EQ(model.m_afAppearRect[2], 1.05f * (330.0f + 640.0f - 250.0f - 60.0f));
    EXPECT_FLOAT_EQ(model.m_afAppearRect[3], 1.05f * (480.0f - 400.0f - 235.0f));
    // A recomputed rectangle would start at 0 - 250 - 60 = -310, so the old 20 shows that nothing
    // was rebuilt.
    model.m_iBodyCentreX = 0;
    model.Render();
    EXPECT_FLOAT_EQ(model.m_afAppearRect[0], 20.0f);  // kept until the next scan

    model.m_bAppearRectReady = false;
    model.m_bDefaultShape = true;
    model.Render();
    EXPECT_EQ(model.m_iBodyCentreX, 160);
    EXPECT_FLOAT_EQ(model.m_afAppearRect[0], 160.0f - 250.0f - 60.0f);
    // The default shape has no lift: the outline's bottom, 400, is used as it is, leaving 480 -
    // 400 = 80 for the last value.
    EXPECT_FLOAT_EQ(model.m_afAppearRect[1], -400.0f);
    EXPECT_FLOAT_EQ(model.m_afAppearRect[3], 1.05f * 80.0f);
}

TEST_F(ModelShowTest, FixModelRelaxesTheArmsTowardAQuarterTurn) {
    model.m_afArmRatios[0] = 0.9f;
    model.m_afArmRatios[1] = 0.7f;
    model.m_fTallWeight = 1.0f;
    model.FixModel(0.1f);
    EXPECT_FLOAT_EQ(model.m_afArmRatios[0], 0.88f);
    EXPECT_FLOAT_EQ(model.m_afArmRatios[1], 0.72f);
    EXPECT_FLOAT_EQ(model.m_afModelPos[2], 92.02f + 2.6f + 10.0f);  // no scene camera: no offset
    model.FixModel(10.0f);
    EXPECT_EQ(model.m_afArmRatios[0], 0.7854f);
    EXPECT_EQ(model.m_afArmRatios[1], 0.7854f);
}

// ShowAll guards on m_bPlatformShown, not on having been called, so it places the model anew on
// each call until that flag is set.
TEST_F(ModelShowTest, ShowAllRepeatsUntilThePlatformShowsAndHideAllReArmsIt) {
    const float weights[M::NUM_MORPHS] = {0.5f, 1.5f, -0.5f, NAN, 0.25f, 0.0f, 1.0f, 0.75f, INFINITY, -INFINITY, 0.5f};
    std::copy(weights, weights + M::NUM_MORPHS, CVisionHooks::ms_oDefaultBody.afMorphs);
    CVisionHooks::ms_oDefaultBody.iGender = 1;
    model.ShowAll();
    EXPECT_EQ(model.m_iCurrentModel, 1);
    // Weights are held to 0..1: 1.5 and infinity become 1, while -0.5, minus infinity and NaN
    // become 0.
    const float applied[M::NUM_MORPHS] = {0.5f, 1.0f, 0.0f, 0.0f, 0.25f, 0.0f, 1.0f, 0.75f, 1.0f, 0.0f, 0.5f};
    for (int k = 0; k < M::NUM_MORPHS; ++k) EXPECT_EQ(model.m_afWeights[k], applied[k]) << k;
    EXPECT_EQ(model.m_fTallWeight, 0.5f);
    // Half the tall weight lowers the model by 11.5, giving 93.12 against 104.62 at full weight.
    EXPECT_FLOAT_EQ(model.m_afModelPos[2], 92.02f + 2.6f - 11.5f + 10.0f);
    // Not shown yet: the next call does it all again.
    model.m_afModelPos[0] = 0.0f;
    model.ShowAll();
    EXPECT_EQ(model.m_afModelPos[0], M::TRAVEL_X);
    // Shown: nothing until HideAll.
    model.m_bPlatformShown = true;
    model.m_afModelPos[0] = 0.0f;
    model.ShowAll();
    EXPECT_EQ(model.m_afModelPos[0], 0.0f);
    model.HideAll();
    model.ShowAll();
    EXPECT_EQ(model.m_afModelPos[0], M::TRAVEL_X);
}

// A rate is the distance to the target divided by 50, without its sign. As Update moves rate * 50
// a second, each axis covers its distance in about one second, however far it starts.
TEST_F(ModelShowTest, TheFirstAppearStepSetsTheApproachRatesFromWhereTheModelStands) {
    model.m_fTallWeight = 1.0f;  // rate height 94.62
    Place(21.55f, 155.72f, 44.62f);
    model.StartFrameAnimation();
    EXPECT_TRUE(model.m_bPlatformStarted);
    EXPECT_FLOAT_EQ(model.m_afApproachRates[0], 2.0f);
    EXPECT_FLOAT_EQ(model.m_afApproachRates[1], 2.0f);
    // (94.62 - 44.62) / 50 = 1. The rate height leaves out the last 10 of the travel height,
    // 104.62.
    EXPECT_FLOAT_EQ(model.m_afApproachRates[2], 1.0f);
    // Later steps keep them; without a platform animation playing the platform never shows.
    Place(0.0f, 0.0f, 0.0f);
    model.StartFrameAnimation();
    EXPECT_FLOAT_EQ(model.m_afApproachRates[0], 2.0f);
    EXPECT_FALSE(model.m_bPlatformShown);
}

}  // namespace
