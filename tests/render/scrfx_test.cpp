// Screen fades: the fade's timing and colours, and the filter's quad (drawn only at an alpha
// above 0, over the whole screen, blended).
#include <gtest/gtest.h>

#include <vector>

#include "render/scrfx.h"
#include "tests/render/render_support.h"

using namespace rendertest;

namespace {

// Runs fades by hand, passing time steps to CScrFXMgr::Update, and reads the colour and alpha that
// arrive in CScreenFilter. The filter's Render then turns them into a quad, which is checked as a
// logged rectangle and as blended pixels. Both classes keep static state that outlives a test, so
// the fixture stops the fade before and after each one and clears the filter's colour at the
// start.
class ScrFx : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        CScrFXMgr::Stop();
        CScreenFilter::SetColor(0);
    }
    void TearDown() override {
        CScrFXMgr::Stop();
        RenderTest::TearDown();
    }
    // The quads the filter sends, each as its pixel rectangle.
    static std::vector<std::vector<float>> Quads() {
        VertexLog log;
        CScreenFilter::Render();
        return log.ScreenRects();
    }
};

TEST_F(ScrFx, AFadeEndsWithItsFinalColourOnceTheStepsReachItsDuration) {
    const struct {
        unsigned from, to;
        float duration;
        std::vector<float> steps;
        bool playing;  // after the steps
        // The bytes are interpolated and cut: after 0.75 of a fade from 0xFF to 0, 255 * 0.25 =
        // 63.75 becomes 0x3F, while the float alpha stays 0.25.
        unsigned colour;
        float alpha;
    } cases[] = {
        {0xFF000000u, 0x80FF0000u, 0.0f, {0.0f}, false, 0x80FF0000u, 128.0f / 255.0f},  // duration 0
        {0xFF000000u, 0x00000000u, 1.0f, {0.5f, 0.5f}, false, 0x00000000u, 0.0f},          // exactly the duration
        {0xFF000000u, 0x00000000u, 1.0f, {0.5f, 0.25f}, true, 0x3F000000u, 0.25f},
        {0xFF000000u, 0x00000000u, 4.0f, {1.0f}, true, 0xBF000000u, 0.75f},
        {0x00FFFFFFu, 0xFFFFFFFFu, 2.0f, {1.0f}, true, 0x7FFFFFFFu, 0.5f},
    };
    for (const auto& c : cases) {
        CScrFXMgr::Fade(c.from, c.to, c.duration);
        // The fade of duration 0 still gets one step, of length 0, because the final colour is set
        // by Update.
        for (float s : c.steps) CScrFXMgr::Update(s);
        EXPECT_EQ(CScrFXMgr::bIsPlaying(), c.playing) << c.duration;
        EXPECT_EQ(CScreenFilter::m_uiColor, c.colour) << std::hex << c.to;
        EXPECT_FLOAT_EQ(CScreenFilter::m_fAlpha, c.alpha) << c.duration;
    }
}

TEST_F(ScrFx, FadeAloneDrawsNothingUntilTheUpdate) {
    CScrFXMgr::Fade(0xFF000000u, 0x00000000u, 4.0f);
    // The fade starts opaque, yet the filter still holds the colour from SetUp.
    EXPECT_TRUE(Quads().empty());
    CScrFXMgr::Update(1.0f);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (std::vector<float>{0.0f, 0.0f, 640.0f, 480.0f}));
}

TEST_F(ScrFx, NoQuadAtAlpha0AndTheQuadBlendsOverThePicture) {
    CScreenFilter::SetColor(0x000000FFu);  // red
    CScreenFilter::SetAlpha(0.0f);
    EXPECT_TRUE(Quads().empty());
    CScreenFilter::SetAlpha(-0.5f);
    EXPECT_TRUE(Quads().empty());

    ClearEfb(GXColor{0, 0, 255, 255});
    // Each channel gets 255 * 0.5 = 127.5, red from the quad and blue from the picture below it,
    // hence about 128 and 127.
    CScreenFilter::SetAlpha(0.5f);
    CScreenFilter::Render();
    // Waits until the drawing has finished; the pixels are read only after that.
    GXDrawDone();
    for (auto xy : {std::pair<int, int>{0, 0}, {320, 240}, {639, 479}}) {
        const std::vector<uint8_t> p = Pixel(xy.first, xy.second);
        EXPECT_TRUE(Near(p, 128, 0, 127, 2)) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    }
    // Render leaves the depth test off, so code that draws after it and needs depth must switch it
    // on.
    EXPECT_FALSE(m_poDC->bIsEnabled(E3D_S_DEPTH_TEST));
}

}  // namespace
