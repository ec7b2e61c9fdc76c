// Ripples: a ripple's growth and fade over its duration, the records the start takes, and the
// billboards each type's batcher collects and draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/effects/bbrenderer.h"
#include "render/effects/sfxvars.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"
#include "workout/ripples.h"

namespace {

using rendertest::TextureDiscTest;
using rendertest::VertexLog;

// Drives the static ripple manager, and one ripple record on its own, checking the records as well
// as the vertices sent for drawing. Since the manager's pool, batchers and texture outlive a test,
// TearDown calls Finish so that the next test finds an empty pool. A test that needs billboards
// writes the texture, calls Init and starts ripples; Update then ages the records and collects
// billboards, and Render draws them. The global view matrix is set to identity and put back
// afterwards, because type 1 billboards pass through it.
class Ripples : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        savedView = oSFXViewMat;
        oSFXViewMat.Identity();
    }
    void TearDown() override {
        CFORippleMgr::Finish();
        oSFXViewMat = savedView;
        TextureDiscTest::TearDown();
    }
    // Must run before Init, which loads the texture. The picture's content does not matter here,
    // only that a valid file is found. A failed ASSERT_TRUE leaves just this helper, not the test
    // that called it.
    void WriteTexture() {
        Picture picture;
        picture.Resize(8, 8);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildDmct(picture, DmctOptions(), bytes, error)) << error;
        Write("data/gamedata/feedbacks/textures/ripple0.dmct", bytes);
    }
    // Duration 1 second, no alpha bias, colour (1, 0.5, 0.25) and full size 2, which the numbers
    // in the tests build on: after 0.5 s the size is 2 x sin 45 degrees = 1.41421. The result is
    // the record's index, or -1 when the start is refused.
    static int Start(int type, const MTH_CPoint3& pos = MTH_CPoint3(0.0f, 0.0f, 0.0f)) {
        return CFORippleMgr::iStart(type, 1.0f, 0.0f, 1.0f, 0.5f, 0.25f, 2.0f, pos);
    }
    // Types count from 1 and batchers from 0, so type 2 is found at Batcher(1). The pointer is
    // followed unchecked, so call this only between Init and Finish.
    static const CBBRenderer& Batcher(int i) { return *CFORippleMgr::m_poBBR[i]; }

    MTH_CMat4x4 savedView;
};

TEST_F(Ripples, GrowsAlongTheQuarterSineAndFadesOutThenEnds) {
    CFORipple r;
    r.m_bActive = true;
    r.m_fDuration = 1.0f;
    r.m_fMaxSize = 2.0f;
    r.m_fAlphaBias = 0.5f;
    const struct {
        float dt, size, opacity;
        bool active;
    } steps[] = {
        {0.0f, 0.0f, 1.5f, true},                                  // half of 2.5 + 0.5
        {0.5f, 1.41421f, 1.5f * (1.0f - 0.707107f), true},         // sin 45 degrees
        {0.25f, 2.0f * 0.92388f, 1.5f * (1.0f - 0.92388f), true},  // sin 67.5 degrees
        {0.25f, 2.0f, 0.0f, false},
    };
    for (const auto& s : steps) {
        // The steps add up to times 0, 0.5, 0.75 and 1. The size is the full size times the sine,
        // and the opacity is its peak of 1.5 times one minus that same sine.
        r.Update(s.dt);
        EXPECT_NEAR(r.m_fSize, s.size, 2e-3f) << r.m_fTime;
        EXPECT_NEAR(r.m_fOpacity, s.opacity, 2e-3f) << r.m_fTime;
        EXPECT_EQ(r.m_bActive, s.active) << r.m_fTime;
    }
    // Exact comparison works because 0.5 + 0.25 + 0.25 has no rounding error in a float.
    EXPECT_EQ(r.m_fProgress, 1.0f);
    EXPECT_EQ(r.m_fTime, 1.0f);
}

TEST_F(Ripples, AFrameLongerThanTheRippleEndsItAtItsFullSize) {
    WriteTexture();
    CFORippleMgr::Init(nullptr);
    const int i = Start(2);
    ASSERT_GE(i, 0);
    // The time has to stop at the duration. Unclamped, a frame of 1.5 s would give sin 135 degrees
    // and shrink the ripple back to 1.41.
    CFORippleMgr::Update(5.0f);
    const CFORipple& r = CFORippleMgr::m_oRipplePool[i];
    EXPECT_FALSE(r.m_bActive);
    EXPECT_EQ(r.m_fTime, 1.0f);
    EXPECT_FLOAT_EQ(r.m_fSize, 2.0f);
    EXPECT_EQ(r.m_fOpacity, 0.0f);
    // Ended in this update: nothing is batched for it.
    EXPECT_EQ(Batcher(1).iGetBatchIndex(), 0);
}

TEST_F(Ripples, TheStartTakesTheFirstFreeRecordAndRefusesBadRipples) {
    EXPECT_EQ(Start(0), -1);
    EXPECT_EQ(Start(4), -1);
    EXPECT_EQ(CFORippleMgr::iStart(1, 0.0f, 0.0f, 1, 1, 1, 2.0f, MTH_CPoint3(0, 0, 0)), -1);
    // NaN compares false with everything, so a check written as "duration <= 0" would let it
    // through.
    EXPECT_EQ(CFORippleMgr::iStart(1, std::nanf(""), 0.0f, 1, 1, 1, 2.0f, MTH_CPoint3(0, 0, 0)), -1);
    // Getting index 0 first also shows that the four refused calls above took no record.
    for (int i = 0; i < CFORippleMgr::POOL_SIZE; ++i) ASSERT_EQ(Start(1 + i % 3), i);
    EXPECT_EQ(Start(1), -1);
    CFORippleMgr::m_oRipplePool[5].m_bActive = false;
    EXPECT_EQ(Start(3, MTH_CPoint3(1.0f, 2.0f, 3.0f)), 5);
    const CFORipple& r = CFORippleMgr::m_oRipplePool[5];
    EXPECT_EQ(r.m_iType, 3);
    EXPECT_EQ(r.m_fSize, 0.0f);
    EXPECT_EQ(r.m_fOpacity, 0.0f);
    EXPECT_EQ(r.m_fTime, 0.0f);
    EXPECT_EQ(r.m_oPos.z, 3.0f);
}

TEST_F(Ripples, WithoutAnActiveRippleNoBatchIsBegunAndNothingIsDrawn) {
    WriteTexture();
    CFORippleMgr::Init(nullptr);
    ASSERT_NE(CFORippleMgr::m_oRippleTexs, nullptr);
    EXPECT_EQ(CFORippleMgr::m_oRippleTexs->m_eMinFilter, E3D_MINF_LINEAR);
    VertexLog log;
    // Several frames, so that a batch left over from one frame would show up in the next.
    for (int frame = 0; frame < 3; ++frame) {
        CFORippleMgr::Update(1.0f / 60.0f);
        for (int i = 0; i < CFORippleMgr::NUM_TYPES; ++i) {
            EXPECT_EQ(Batcher(i).iGetBatchIndex(), 0) << i;
            EXPECT_EQ(Batcher(i).iGetBillboardCount(), 0) << i;
        }
        CFORippleMgr::Render();
    }
    EXPECT_TRUE(log.primitives.empty());
}

TEST_F(Ripples, EachTypeGoesToItsBatcherTypeOneInViewSpaceAndTypeThreeIsNotDrawn) {
    WriteTexture();
    CFORippleMgr::Init(nullptr);
    MTH_CMat4x4 view;
    view.Translate(MTH_CPoint3(0.0f, 0.0f, -100.0f));
    oSFXViewMat = view;
    Start(1, MTH_CPoint3(10.0f, 0.0f, 0.0f));
    Start(2, MTH_CPoint3(20.0f, 0.0f, 0.0f));
    Start(2, MTH_CPoint3(30.0f, 0.0f, 0.0f));
    CFORippleMgr::Update(0.5f);
    const int expected[] = {1, 2, 0};
    for (int i = 0; i < CFORippleMgr::NUM_TYPES; ++i) EXPECT_EQ(Batcher(i).iGetBillboardCount(), expected[i]) << i;
    EXPECT_EQ(Batcher(0).roGetBatch(0).poTexture, CFORippleMgr::m_oRippleTexs);
    EXPECT_EQ(Batcher(0).roGetBatch(0).eBlendMode, E3D_BM_ALPHA);
    // A square of 50 x the size about the centre; type 1 moved by the view, type 2 as given.
    auto centre = [](const CBBRenderer& b, int i, int axis) {
        const float* p = b.pfGetPositions(i);
        return (p[axis] + p[3 + axis] + p[6 + axis] + p[9 + axis]) / 4.0f;
    };
    // Type 1 started at z 0 and the view moves it by -100, so its corners are already in view
    // space when batched.
    EXPECT_NEAR(centre(Batcher(0), 0, 2), -100.0f, 1e-3f);
    EXPECT_NEAR(centre(Batcher(1), 1, 0), 30.0f, 1e-3f);
    EXPECT_NEAR(centre(Batcher(1), 1, 2), 0.0f, 1e-3f);
    const float* p = Batcher(1).pfGetPositions(0);
    float xMin = p[0], xMax = p[0];
    for (int k = 1; k < 4; ++k) xMin = std::fmin(xMin, p[3 * k]), xMax = std::fmax(xMax, p[3 * k]);
    // The half side is 50 x 1.41421, which makes the full width about 141.4.
    EXPECT_NEAR(xMax - xMin, 2.0f * 50.0f * 1.41421f, 0.5f);
    // Opacity 1.25 x (1 - sin 45 degrees) in the colour's alpha byte.
    const unsigned int alpha = Batcher(1).puiGetColours(0)[0] >> 24;
    // 1.25 x 0.2929 = 0.366, and 0.366 x 255 is about 93; the tolerance of 2 covers rounding.
    EXPECT_NEAR(static_cast<int>(alpha), 94, 2);

    VertexLog log;
    CFORippleMgr::Render();
    size_t drawn = 0;
    for (const auto& prim : log.primitives) drawn += prim.vertices.size();
    // Types 1 and 2, four corners each; type 3 stays batched only.
    EXPECT_EQ(drawn, 3u * 4u);
    Start(3);
    CFORippleMgr::Update(0.1f);
    EXPECT_EQ(Batcher(2).iGetBillboardCount(), 1);
}

TEST_F(Ripples, AMissingTextureIsReportedAndNothingIsBatched) {
    std::string notices;
    static std::string* s_notices;
    s_notices = &notices;
    // The sink takes a lambda without captures, so the local string is reached through a static
    // pointer. The sink is removed right after Init, before the string goes out of scope.
    ERR_SetNoticeSink([](const char* szLine) { *s_notices += szLine; });
    CFORippleMgr::Init(nullptr);
    ERR_SetNoticeSink(nullptr);
    EXPECT_EQ(CFORippleMgr::m_oRippleTexs, nullptr);
    EXPECT_NE(notices.find("ripple0.tga"), std::string::npos) << notices;
    Start(2);
    CFORippleMgr::Update(0.1f);
    EXPECT_EQ(Batcher(1).iGetBatchIndex(), 0);
    // A ripple keeps running without its texture; only its billboard is left out.
    EXPECT_TRUE(CFORippleMgr::m_oRipplePool[0].m_bActive);
}

TEST_F(Ripples, FinishLetsTheBatchersGoAndEndsEveryRipple) {
    WriteTexture();
    CFORippleMgr::Init(nullptr);
    Start(1);
    // TearDown calls Finish once more, so a second call in a row has to be harmless.
    CFORippleMgr::Finish();
    for (CBBRenderer* b : CFORippleMgr::m_poBBR) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(CFORippleMgr::m_oRippleTexs, nullptr);
    EXPECT_FALSE(CFORippleMgr::m_oRipplePool[0].m_bActive);
    // Update and Render run harmlessly without batchers.
    CFORippleMgr::Update(0.1f);
    CFORippleMgr::Render();
}

}  // namespace
