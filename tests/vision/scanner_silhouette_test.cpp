// The body scanner's silhouette: the spread limit by the room's brightness, the scan zone of
// each axis, the silhouette as it is drawn, the noise clearing in place, the group check, the pose test and the valid group,
// and the pose pattern (loaded in any case and with either slash; missing or damaged: reported
// once, never a valid pose).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "tests/vision/scanner_support.h"

namespace {

using namespace scantest;

class ScannerSilhouette : public ScannerTest {
protected:
    void SetUp() override {
        ScannerTest::SetUp();
        Start();
        ClearSil();
    }
    // Background and operation images set pixel by pixel.
    template <typename F>
    static void Images(F&& f) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) f(x, y, Px(CScanner::m_poOperation, x, y), Px(CScanner::m_poBackground, x, y));
    }
    static void Grey(uint8_t* p, int v) { p[0] = p[1] = p[2] = static_cast<uint8_t>(v), p[3] = 255; }
    // A pattern of the test's own, w x h, opaque where f(x, y).
    template <typename F>
    static void Pattern(int w, int h, F&& f) {
        CTex* t = CTexMgr::poCreate(nullptr, static_cast<unsigned short>(w), static_cast<unsigned short>(h),
                                    TEX_PF_RGBA32, 1);
        ASSERT_NE(t, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->m_poImage->pucImage()[4 * (y * w + x) + 3] = f(x, y) ? 255 : 0;
        CScanner::m_poPattern = t;
    }
    static void Box(int x0, int y0, int x1, int y1) {
        CScanner::m_oSilhoBB_TL = MTH_CPoint3(static_cast<float>(x0) / kW, static_cast<float>(y0) / kH, 0.0f);
        CScanner::m_oSilhoBB_BR = MTH_CPoint3(static_cast<float>(x1) / kW, static_cast<float>(y1) / kH, 0.0f);
    }
    // A hollow frame: a group that fills about half of its box.
    static void Frame(int x0, int y0, int x1, int y1, int border) {
        SilRect(x0, y0, x1, y1);
        SilRect(x0 + border, y0 + border, x1 - border, y1 - border, false);
    }
};

// A figure brighter than a dark room by k on alternate pixels spreads its blocks by
// int(0.33334 x 3 x int(80 k^2 / 81)) (252 for k = 16); darker than a bright room by k, by about
// k^2 / 2 (790 for k = 40, 830 for 41).
TEST_F(ScannerSilhouette, ATexturedFigurePassesWithLessSpreadInADarkRoomThanInABrightOne) {
    struct Case {
        int room, k;
        bool passes;
    };
    const Case cases[] = {
        {20, 16, true},    // limit 200
        {30, 16, true},    // limit 200 up to brightness 30
        {60, 16, false},   // limit 280
        {255, 40, false},  // limit 800
        {255, 41, true},
        {235, 20, false},  // limit 746
        {20, 0, false},    // a figure without texture does not spread its blocks
    };
    for (const Case& c : cases) {
        const int sign = c.room < 128 ? 1 : -1;
        Images([&](int x, int y, uint8_t* op, uint8_t* bg) {
            Grey(bg, c.room);
            Grey(op, c.room + sign * ((x + y) % 2 ? c.k : 0) + (c.k ? 0 : 40));
        });
        CScanner::ComputeSilhouetteCluster(CScanner::m_poSilhouette, CScanner::m_poOperation, CScanner::m_poBackground);
        for (int x : {129, 200, 250}) EXPECT_EQ(bSil(x, 100), c.passes) << "room " << c.room << " k " << c.k;
        EXPECT_FALSE(bSil(100, 100));
    }
}

TEST_F(ScannerSilhouette, TheZoneIsTheScannedHalfForEitherAxisAndNothingOutsideItStays) {
    Images([](int x, int y, uint8_t* op, uint8_t* bg) {
        Grey(bg, 20);
        Grey(op, 20 + ((x + y) % 2 ? 40 : 0));
    });
    for (float axis : {0.75f, 0.25f, 0.75f}) {
        CScanner::m_fScanAxis = axis;
        CScanner::ComputeSilhouetteCluster(CScanner::m_poSilhouette, CScanner::m_poOperation, CScanner::m_poBackground);
        const int x0 = axis > 0.5f ? 128 : 0;
        for (int y : {0, 95, 191})
            for (int x : {0, 127, 128, 255}) EXPECT_EQ(bSil(x, y), x >= x0 && x < x0 + 128) << axis << " " << x << "," << y;
        EXPECT_EQ(SilhouetteCount(), 128 * kH) << axis;
    }
}

// The screen's scan materials draw the silhouette between the scanner's updates: the graphics
// layer reads 4 x 4 tiles (A, R then G, B), which a binding makes of the rows in place. Each
// drawing shows the silhouette the scanner last wrote, and the scanner goes on in rows.
TEST_F(ScannerSilhouette, EachDrawingShowsTheLatestSilhouetteInTilesAndTheScannerStillWorksInRows) {
    Images([](int x, int y, uint8_t* op, uint8_t* bg) {
        Grey(bg, 20);
        Grey(op, 20 + ((x + y) % 2 ? 40 : 0));
    });
    // Byte c (0 A, 1 R, 2 G, 3 B) of pixel (x, y) as the graphics layer reads it.
    auto drawn = [](int x, int y, int c) {
        const uint8_t* tile = CScanner::m_poSilhouette->m_poImage->pucImage() + 64 * ((y / 4) * (kW / 4) + x / 4);
        const int i = (y % 4) * 4 + x % 4;
        return tile[(c < 2 ? 0 : 32) + 2 * i + c % 2];
    };
    for (float axis : {0.75f, 0.25f, 0.75f}) {
        CScanner::m_fScanAxis = axis;
        CScanner::ComputeSilhouetteCluster(CScanner::m_poSilhouette, CScanner::m_poOperation, CScanner::m_poBackground);
        MTH_CPoint3 tl, br;
        CScanner::GetSilhouetteBoundingBox(CScanner::m_poSilhouette, MTH_CPoint3(0.0f, 0.0f, 0.0f),
                                           MTH_CPoint3(1.0f, 1.0f, 0.0f), &tl, &br);
        const int x0 = axis > 0.5f ? 128 : 0;
        EXPECT_FLOAT_EQ(tl.x, x0 / 256.0f) << axis;
        EXPECT_FLOAT_EQ(br.x, (x0 + 127) / 256.0f) << axis;
        CScanner::m_poSilhouette->m_poImage->BindTextureTo(0);  // drawn
        for (int y : {0, 101, 191})
            for (int x : {0, 127, 128, 255}) {
                const uint8_t on = x >= x0 && x < x0 + 128 ? 255 : 0;
                EXPECT_EQ(drawn(x, y, 0), on) << axis << " " << x << "," << y;
                EXPECT_EQ(drawn(x, y, 1), on) << axis << " " << x << "," << y;
                EXPECT_EQ(drawn(x, y, 2), 0) << axis << " " << x << "," << y;
            }
    }
}

TEST_F(ScannerSilhouette, NoiseIsClearedInPlaceSoThatAClearedPixelNoLongerCounts) {
    SilRect(10, 10, 12, 10);   // a row of three: each sees at most two once its left one is gone
    SilRect(50, 50, 52, 52);   // a 3 x 3 square: nine in every window
    SilRect(100, 100, 100, 100);
    CScanner::ClearNoiseTex(CScanner::m_poSilhouette, 1, 3);
    EXPECT_FALSE(bSil(11, 10)) << "its neighbour on the left was cleared before it";
    EXPECT_EQ(SilhouetteCount(), 9);
    // The scanner's own setting, radius 2 and 8: a square of nine stays, a pair goes.
    SilRect(150, 150, 151, 150);
    CScanner::ClearNoiseTex(CScanner::m_poSilhouette, 2, 8);
    EXPECT_EQ(SilhouetteCount(), 9);
}

TEST_F(ScannerSilhouette, OnlyAGroupWiderThan023AndTallerThanHalfThePicturePassesTheRestIsErased) {
    struct Case {
        int w, h;  // pixels between the first and last column and row
        bool passes;
    };
    // 0.23 x 256 = 58.9, 0.5 x 192 = 96.
    const Case cases[] = {{59, 97, true}, {58, 97, false}, {59, 96, false}, {200, 40, false}, {20, 180, false}};
    for (const Case& c : cases) {
        ClearSil();
        SilRect(20, 5, 20 + c.w, 5 + c.h);
        CMovingGroup groups[4];
        ASSERT_EQ(CScanner::iGetMovingGroups(4, groups, 4, CScanner::m_poSilhouette->m_poImage->pucImage()), 1);
        EXPECT_EQ(CScanner::CheckMovingGroup(CScanner::m_poSilhouette->m_poImage->pucImage(), &groups[0]), c.passes)
            << c.w << " x " << c.h;
        EXPECT_EQ(SilhouetteCount(), c.passes ? (c.w + 1) * (c.h + 1) : 0) << c.w << " x " << c.h;
    }
    CMovingGroup none;
    EXPECT_FALSE(CScanner::CheckMovingGroup(nullptr, &none));
}

TEST_F(ScannerSilhouette, SilhouetteGroupsMergeCloserThanFivePixels) {
    SilRect(10, 10, 10, 10);
    SilRect(14, 10, 14, 10);  // 4 apart: merged
    SilRect(40, 10, 40, 10);
    SilRect(45, 10, 45, 10);  // 5 apart: two groups
    CMovingGroup groups[8];
    const int n = CScanner::iGetMovingGroups(4, groups, 8, CScanner::m_poSilhouette->m_poImage->pucImage());
    ASSERT_EQ(n, 3);
    EXPECT_EQ(groups[0].m_oMin.x, 10.0f);
    EXPECT_EQ(groups[0].m_oMax.x, 14.0f) << "corners stay in pixels";
    EXPECT_EQ(groups[0].m_uiImageWidth, 256u);
    EXPECT_EQ(groups[0].m_uiImageHeight, 192u);
}

TEST_F(ScannerSilhouette, ThePoseTestMapsTheBoxOntoTheWholePattern) {
    Pattern(10, 20, [](int x, int) { return x < 5; });  // the left half
    Box(150, 40, 189, 119);
    SilRect(150, 40, 169, 119);  // the box's left half
    float out = -1, empty = -1;
    CScanner::MatchPose(CScanner::m_poSilhouette, CScanner::m_poPattern, &out, &empty, false);
    EXPECT_FLOAT_EQ(out, 0.0f);
    EXPECT_FLOAT_EQ(empty, 0.0f);
    ClearSil();
    SilRect(170, 40, 189, 79);  // the right half's upper half
    SilRect(150, 40, 169, 79);  // and the left half's
    CScanner::MatchPose(CScanner::m_poSilhouette, CScanner::m_poPattern, &out, &empty, false);
    EXPECT_FLOAT_EQ(out, 0.5f);
    EXPECT_FLOAT_EQ(empty, 0.5f);
    // Trimmed: the silhouette outside the pattern goes and the box shrinks to what is left.
    CScanner::MatchPose(CScanner::m_poSilhouette, CScanner::m_poPattern, &out, &empty, true);
    EXPECT_FALSE(bSil(180, 50));
    EXPECT_TRUE(bSil(160, 50));
    EXPECT_FLOAT_EQ(CScanner::m_oSilhoBB_BR.x, 169.0f / kW);
    EXPECT_FLOAT_EQ(CScanner::m_oSilhoBB_BR.y, 79.0f / kH);
    // No silhouette, no pattern: both 1.
    ClearSil();
    CScanner::MatchPose(CScanner::m_poSilhouette, CScanner::m_poPattern, &out, &empty, false);
    EXPECT_FLOAT_EQ(out, 1.0f);
    CScanner::MatchPose(CScanner::m_poSilhouette, nullptr, &out, &empty, false);
    EXPECT_FLOAT_EQ(out, 1.0f);
    EXPECT_FLOAT_EQ(empty, 1.0f);
}

TEST_F(ScannerSilhouette, AFilledBoxNeverPassesHoweverWellItLiesInThePattern) {
    Pattern(8, 8, [](int, int) { return true; });
    SilRect(140, 20, 220, 180);
    CScanner::GetValidMovingGroup(CScanner::m_poSilhouette);
    EXPECT_FALSE(CScanner::m_bValidMovingGroup);
    EXPECT_FLOAT_EQ(CScanner::m_oSilhoBB_TL.x, 140.0f / kW) << "the box keeps the last tested group's corners";
    EXPECT_FLOAT_EQ(CScanner::m_oSilhoBB_BR.y, 180.0f / kH);
}

TEST_F(ScannerSilhouette, ALaterPassingGroupReplacesAnEarlierOneAndTheBoxShrinks) {
    Pattern(8, 8, [](int, int) { return true; });
    Frame(130, 10, 190, 130, 8);   // found first (its top row comes first)
    Frame(196, 20, 255, 140, 8);
    SilRect(10, 10, 20, 20);       // a blob: erased
    CScanner::GetValidMovingGroup(CScanner::m_poSilhouette);
    ASSERT_TRUE(CScanner::m_bValidMovingGroup);
    EXPECT_NEAR(CScanner::m_oSilhoBB_TL.x, 196.0f / kW + 0.0046875f, 1e-6);
    EXPECT_NEAR(CScanner::m_oSilhoBB_TL.y, 20.0f / kH + 0.0046875f, 1e-6);
    EXPECT_NEAR(CScanner::m_oSilhoBB_BR.x, 255.0f / kW - 0.0046875f, 1e-6);
    EXPECT_NEAR(CScanner::m_oSilhoBB_BR.y, 140.0f / kH - 0.0046875f, 1e-6);
    EXPECT_FALSE(bSil(15, 15));
}

TEST_F(ScannerSilhouette, TheBoundingBoxLooksOnlyInsideItsWindow) {
    SilRect(10, 20, 30, 40);
    SilRect(200, 100, 210, 110);
    MTH_CPoint3 tl, br;
    CScanner::GetSilhouetteBoundingBox(CScanner::m_poSilhouette, MTH_CPoint3(0.5f, 0.0f, 0.0f),
                                       MTH_CPoint3(1.0f, 1.0f, 0.0f), &tl, &br);
    EXPECT_FLOAT_EQ(tl.x, 200.0f / kW);
    EXPECT_FLOAT_EQ(tl.y, 100.0f / kH);
    EXPECT_FLOAT_EQ(br.x, 210.0f / kW);
    EXPECT_FLOAT_EQ(br.y, 110.0f / kH);
    CScanner::GetSilhouetteBoundingBox(CScanner::m_poSilhouette, MTH_CPoint3(0.5f, 0.0f, 0.0f),
                                       MTH_CPoint3(1.0f, 0.5f, 0.0f), &tl, &br);
    EXPECT_FLOAT_EQ(tl.x, 1.0f);
    EXPECT_FLOAT_EQ(br.x, 0.0f);
}

// The synthetic player in the scan pose, its room captured empty: its silhouette lies in the
// project's pattern, within the figure's box.
TEST_F(ScannerSilhouette, TheSyntheticPlayerInTheScanPoseIsAValidPose) {
    ASSERT_NE(CScanner::m_poPattern, nullptr) << "loaded from " << CScanner::PATTERN_NAME;
    EXPECT_EQ(CScanner::m_poPattern->m_poImage->uiWidth(), static_cast<unsigned>(ScanPatternPicture().width));
    Paint(CAM_HOST_SCAN, 0.5f);
    CaptureRoom();
    CScanner::SetState(CScanner::STATE_POSE);
    Paint(CAM_HOST_SCAN, 10.0f);
    CScanner::Update(true, kFrame);
    EXPECT_TRUE(CScanner::m_bValidMovingGroup);
    float out = 1, empty = 0;
    CScanner::MatchPose(CScanner::m_poSilhouette, CScanner::m_poPattern, &out, &empty, false);
    EXPECT_LT(out, 0.05f);
    EXPECT_GT(empty, 0.3f);
    // The figure stands about x 0.6 to 0.9 of the picture, head to feet 0.15 to 0.95.
    EXPECT_NEAR(CScanner::m_oSilhoBB_TL.x, 0.58f, 0.03f);
    EXPECT_NEAR(CScanner::m_oSilhoBB_BR.x, 0.91f, 0.03f);
    EXPECT_NEAR(CScanner::m_oSilhoBB_TL.y, 0.155f, 0.02f);
    EXPECT_NEAR(CScanner::m_oSilhoBB_BR.y, 0.945f, 0.02f);
    // Standing aside in profile (the left half) the figure is too narrow to be the pose.
    Paint(CAM_HOST_SCAN, 6.0f);
    CScanner::m_fScanAxis = 0.25f;
    CScanner::Update(true, kFrame);
    EXPECT_FALSE(CScanner::m_bValidMovingGroup);
    EXPECT_EQ(SilhouetteCount(), 0) << "erased";
    CScanner::ComputeSilhouetteCluster(CScanner::m_poSilhouette, CScanner::m_poOperation, CScanner::m_poBackground);
    EXPECT_GT(SilhouetteCount(), 1000) << "the figure is seen";
}

class ScannerPattern : public ScannerTest {
protected:
    void SetUp() override {
        ScannerTest::SetUp();
        ERR_SetNoticeSink(Notice);
        s_notices.clear();
    }
    void TearDown() override {
        ERR_SetNoticeSink(nullptr);
        ScannerTest::TearDown();
    }
    static void Notice(const char* line) { s_notices += line; }
    static inline std::string s_notices;
};

// A pattern that does not load is reported once and no pose is ever valid: the scan times out
// to the default points.
TEST_F(ScannerPattern, AMissingOrDamagedPatternIsReportedOnceAndTheScanEndsWithTheDefaultPoints) {
    std::vector<uint8_t> damaged;
    std::string error;
    ASSERT_TRUE(BuildScanPattern(damaged, error)) << error;
    damaged.resize(40);
    for (const bool missing : {true, false}) {
        s_notices.clear();
        if (!missing) Write(SCAN_PATTERN_PATH, damaged);
        Start(false);
        EXPECT_EQ(CScanner::m_poPattern, nullptr);
        size_t reports = 0;
        for (size_t at = s_notices.find("Body scan"); at != std::string::npos; at = s_notices.find("Body scan", at + 1))
            ++reports;
        EXPECT_EQ(reports, 1u) << s_notices;
        Paint(CAM_HOST_SCAN, 0.5f);
        CaptureRoom();
        CScanner::SetState(CScanner::STATE_POSE);
        Paint(CAM_HOST_SCAN, 10.0f);
        int frames = 0;
        for (; CScanner::m_eState == CScanner::STATE_POSE && frames < 20 * 30; ++frames)
            CScanner::Update(frames == 0, kFrame);
        EXPECT_EQ(CScanner::m_eState, CScanner::STATE_DONE);
        EXPECT_NEAR(frames * kFrame, 15.0f, 1.5f * kFrame);
        EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_HEAD].y, 0.12f);
        EXPECT_FLOAT_EQ(CScanner::m_aoScanPoints[CScanner::SP_FEET].y, 0.925f);
        CScanner::Finish();
    }
}

}  // namespace
