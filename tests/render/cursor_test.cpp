// The pointer cursor: its position from the first remote's pointer, scale and offsets, the fades
// when shown, hidden and still, the debug marker, and the quad it draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/cmdbinder.h"
#include "foundation/peripheral.h"
#include "render/cursor.h"
#include "tests/render/render_support.h"

using namespace rendertest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// CCursor keeps its state in static members, which outlive a test, so SetUp puts those the tests
// rely on back to known values.
class Cursor : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        std::memset(&gaInput[0], 0, sizeof gaInput[0]);
        m_oSprite.Init(32, 16, 9, 1);  // 32 x 16 RGBA, not uploaded
        CCursor::Init();
        // Points at the fixture's own sprite, whose 32 x 16 size the expected offsets and quads
        // are worked out from.
        CCursor::m_poTex = &m_oSprite;
        CCursor::m_bHandleCursorOut = false;
        CCursor::m_fAlpha = 0.0f;
        CCursor::m_bInactivityCheck = false;
        CCursor::m_fInactivityTime = 0.0f;
        gbShowPointer = false;
    }
    void TearDown() override {
        // The sprite dies with the fixture while these static pointers live on, so they are
        // cleared.
        CCursor::m_poTex = CCursor::m_poDefTex = CCursor::m_poOutTex = nullptr;
        gbShowPointer = false;
        // The binder is global too; without this the binding loaded by the toggle test would stay
        // for later ones.
        goCmdBinder.m_aoBindings.Reset();
        TextureDiscTest::TearDown();
    }
    static void Point(float x, float y) {
        // The input is an array of bytes, so the two floats are copied in, x first and y four
        // bytes later.
        std::memcpy(gaInput[0].m_aucDown + IPT_INPUT_POINTER, &x, sizeof x);
        std::memcpy(gaInput[0].m_aucDown + IPT_INPUT_POINTER + 4, &y, sizeof y);
    }
    // Each quad drawn, as its pixel rectangle and its alpha.
    static std::vector<std::vector<float>> Quads() {
        // The log has to exist before Render, as it records only what is drawn during its life.
        VertexLog log;
        CCursor::Render();
        std::vector<std::vector<float>> quads = log.ScreenRects();
        // Rectangle i belongs to primitive i. The alpha of the first vertex becomes the fifth
        // value, after left, top, right and bottom.
        for (size_t i = 0; i < quads.size(); ++i)
            quads[i].push_back(static_cast<float>(log.primitives[i].vertices[0].clr0[3]));
        return quads;
    }
    CTex m_oSprite;
};

void ExpectQuad(const std::vector<float>& quad, const std::vector<float>& expected) {
    ASSERT_EQ(quad.size(), expected.size());
    for (size_t i = 0; i < quad.size(); ++i) EXPECT_NEAR(quad[i], expected[i], 1e-3f) << i;
}

// The pointer runs from -1 to 1 with y upwards: x = 320 + 320 x and y = 240 - 240 y. For (0.5,
// -0.25) this gives (480, 300). Nothing is clamped, so 1.5 gives 800.
TEST_F(Cursor, ThePositionFollowsThePointerOverTheScreen) {
    const struct {
        float x, y, cx, cy;
    } cases[] = {{0.0f, 0.0f, 320.0f, 240.0f}, {1.0f, 1.0f, 640.0f, 0.0f}, {-1.0f, -1.0f, 0.0f, 480.0f},
                 {0.5f, -0.25f, 480.0f, 300.0f}, {1.5f, 0.0f, 800.0f, 240.0f}};
    for (const auto& c : cases) {
        Point(c.x, c.y);
        CCursor::Update(kFrame);
        EXPECT_FLOAT_EQ(CCursor::fGetX(), c.cx) << c.x;
        EXPECT_FLOAT_EQ(CCursor::fGetY(), c.cy) << c.y;
        EXPECT_FLOAT_EQ(CCursor::m_oRealCenter.y, -c.y);
    }
    // With off-screen handling a pointer off the screen (or not seen) leaves the position.
    CCursor::m_bHandleCursorOut = true;
    // The rest of the input is zero, so even a pointer at the centre counts as out here, and x
    // keeps the 800 of the last case.
    Point(0.0f, 0.0f);
    CCursor::Update(kFrame);
    EXPECT_TRUE(CCursor::m_bCursorOut);
    EXPECT_FLOAT_EQ(CCursor::fGetX(), 800.0f);
    // Disabled, it stays too.
    CCursor::m_bHandleCursorOut = false;
    CCursor::Disable();
    CCursor::Update(kFrame);
    EXPECT_FLOAT_EQ(CCursor::fGetX(), 800.0f);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(Cursor, ScaleIsClampedAndOffsetsPlaceThePositionOnTheSprite) {
    // The range is 0 to 2: 3 is cut to 2, -1 raised to 0, and 0.5 passes unchanged.
    for (auto sv : {std::pair<float, float>{3.0f, 2.0f}, {-1.0f, 0.0f}, {0.5f, 0.5f}}) {
        CCursor::Scale(sv.first);
        EXPECT_EQ(CCursor::m_fScale, sv.second);
    }
    CCursor::Scale(2.0f);  // hx = 2 x 0.5 x 32 = 32, hy = 16
    // Kinds 1 to 8 place the position at the centre, a corner or the middle of an edge, and ignore
    // the offsets passed in. Other numbers use those offsets times the scale: 2 x (3, -4) = (6,
    // -8).
    const struct {
        int kind;
        float x, y;
    } cases[] = {{1, 0, 0}, {2, -32, -16}, {3, -32, 0}, {4, 32, 0}, {5, 0, -16}, {6, 0, 16},
                 {7, -32, 16}, {8, 32, 16}, {9, 6, -8}, {0, 6, -8}, {10, 6, -8}};
    for (const auto& c : cases) {
        CCursor::Offset(c.kind, 3.0f, -4.0f);
        EXPECT_EQ(CCursor::m_oOfs.x, c.x) << c.kind;
        EXPECT_EQ(CCursor::m_oOfs.y, c.y) << c.kind;
    }
    // The half-sizes come from the sprite, so without one the offset stays at (6, -8) from the
    // last case.
    CCursor::m_poTex = nullptr;
    CCursor::Offset(1, 0.0f, 0.0f);
    EXPECT_EQ(CCursor::m_oOfs.x, 6.0f);  // no sprite: nothing
}

TEST_F(Cursor, TheSpriteIsDrawnFromTheTipWithItsEdgesOnePixelIn) {
    CCursor::Scale(1.0f);
    CCursor::Offset(2, 0.0f, 0.0f);  // the tip at the top-left corner
    Point(0.0f, 0.0f);
    // Opacity grows by 1 a second from the 0 of SetUp, so half a second gives 0.5, drawn as 127.
    CCursor::Update(0.5f);
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // The far edges are one pixel short of the full 32 x 16: 320 + 31 and 240 + 15.
    ExpectQuad(quads[0], {320.0f, 240.0f, 351.0f, 255.0f, 127.0f});
}

TEST_F(Cursor, AHiddenPointerFadesOutInASecondAndIsNotDrawn) {
    CCursor::m_fAlpha = 1.0f;
    CCursor::Visible(false);
    // 59 frames leave about 1/60 of the opacity, still enough to be drawn.
    for (int i = 0; i < 59; ++i) CCursor::Update(kFrame);
    EXPECT_GT(CCursor::m_fAlpha, 0.0f);
    EXPECT_EQ(Quads().size(), 1u);
    CCursor::Update(kFrame);
    // Sixty steps of 1/60 need not add up to exactly 1, hence the tolerance; the next update
    // clamps the rest to 0, and then nothing is drawn.
    EXPECT_NEAR(CCursor::m_fAlpha, 0.0f, 1e-5f);
    CCursor::Update(kFrame);
    EXPECT_EQ(CCursor::m_fAlpha, 0.0f);
    EXPECT_TRUE(Quads().empty());
    // Shown again, it comes back at 1 a second.
    CCursor::Visible(true);
    for (int i = 0; i < 30; ++i) CCursor::Update(kFrame);
    EXPECT_NEAR(CCursor::m_fAlpha, 0.5f, 1e-4f);
}

TEST_F(Cursor, AStillPointerKeepsItsOpacityFiveSecondsAndFadesByTen) {
    CCursor::InactivityCheck(true);
    CCursor::m_fAlpha = 1.0f;
    Point(0.2f, 0.2f);
    int frame = 0;
    // 300 frames are the first five seconds, in which the opacity must not change at all.
    for (; frame < 300; ++frame) {
        CCursor::Update(kFrame);
        ASSERT_EQ(CCursor::m_fAlpha, 1.0f) << frame;
    }
    // 420 frames are seven seconds, part of the way through the fade.
    for (; frame < 420; ++frame) CCursor::Update(kFrame);
    EXPECT_LT(CCursor::m_fAlpha, 1.0f);
    EXPECT_GT(CCursor::m_fAlpha, 0.0f);
    // One frame more than ten seconds, so rounding in the added frame times cannot leave the count
    // short of its maximum, where it stops.
    for (; frame < 601; ++frame) CCursor::Update(kFrame);
    EXPECT_LT(CCursor::m_fAlpha, 1e-3f);
    EXPECT_EQ(CCursor::m_fInactivityTime, CCursor::m_fMaxInactivityTime);

    // A move of 0.1 pixel or less does not count; more restarts the count.
    Point(0.2f + 0.05f / 320.0f, 0.2f);
    CCursor::Update(kFrame);
    EXPECT_EQ(CCursor::m_fInactivityTime, CCursor::m_fMaxInactivityTime);
    // One unit of the pointer is 320 pixels, so this is a step of about one pixel, over the 0.1
    // limit.
    Point(0.2f + 1.0f / 320.0f, 0.2f);
    CCursor::Update(kFrame);
    EXPECT_EQ(CCursor::m_fInactivityTime, 0.0f);
    for (int i = 0; i < 60; ++i) CCursor::Update(kFrame);
    EXPECT_NEAR(CCursor::m_fAlpha, 1.0f, 0.02f);
}

TEST_F(Cursor, ToggleShowCursorAddsTwoSquaresOnThePosition) {
    const std::string bindings = "bind A ToggleShowCursor\n";
    Write("cmds.bnd", std::vector<uint8_t>(bindings.begin(), bindings.end()));
    goCmdBinder.Init("cmds.bnd", 0);
    const int a = IPT_CommandBinder::iInputOfButton("A");
    // The result is used as an array index below, so a button that was not found has to stop the
    // test.
    ASSERT_GE(a, 0);
    CCursor::Offset(1, 0.0f, 0.0f);
    Point(0.0f, 0.0f);
    gaInput[0].m_aucPressed[a] = 1;
    CCursor::Update(0.5f);
    EXPECT_TRUE(gbShowPointer);
    const auto quads = Quads();
    // The sprite is drawn first and the two marker squares after it, both reaching 3 pixels either
    // way from the position (320, 240).
    ASSERT_EQ(quads.size(), 3u);
    ExpectQuad(quads[1], {317.0f, 237.0f, 323.0f, 243.0f, 255.0f});
    ExpectQuad(quads[2], {317.0f, 237.0f, 323.0f, 243.0f, 127.0f});
    // The pressed flag was never cleared, so this update sees a second press and switches the
    // marker off again.
    CCursor::Update(kFrame);  // pressed again
    EXPECT_FALSE(gbShowPointer);
}

}  // namespace
