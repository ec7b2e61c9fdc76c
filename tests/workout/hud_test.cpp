// The heads-up display: the time text, the percent, the display cycle (held time, calorie
// steps, cool-down), Show and Hide, the display alpha with the hide fade, and the baked
// picture with its time, percent and icon; missing pictures and font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/material/mattexunit.h"
#include "tests/render/render_support.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_tool.h"
#include "tools/lib/texture_writer.h"
#include "workout/hud3d.h"
#include "workout/workoutcheck.h"

using namespace rendertest;

namespace {

// Steps a CHud3D by hand in frames of 1/60 s and compares its counters, its alpha and the picture
// it bakes with worked values. The tests feed it through the shared CWorkoutCheck::m_oStats
// (calories, performance sum, counted frames) and read back the static display state of CHud3D, so
// the fixture resets the statistics around each test and Init has to come before the first Update.
// The picture tests also put font and icon files on a test disc before Init, call RenderOffscreen
// and count bright pixels in the texels read back.
constexpr float kFrame = 1.0f / 60.0f;

// Seconds are cut, not rounded (59.99 gives 00:59), and a negative time counts as 0. Minutes do
// not roll over into hours: 6000 s is 100 minutes, so the text grows to six characters and its
// terminator.
TEST(HudTime, MinutesAndSecondsWithZeros) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{3599.9f, "59:59"}, {600.0f, "10:00"}, {303.0f, "05:03"}, {59.99f, "00:59"},
                 {0.0f, "00:00"},    {-3.0f, "00:00"},  {6000.0f, "100:00"}};
    for (const auto& c : cases) {
        char text[16];
        CHud3D::FormatTime(c.seconds, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

class Hud : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        CWorkoutCheck::m_oStats.Init();
    }
    // The display finishes while the disc of the base fixture still stands. The raster's font and
    // the statistics are global, so both are put back before the next test; the font may be
    // hud.m_oFont, a member that goes with this fixture.
    void TearDown() override {
        hud.Finish();
        RASTER_SetFont(nullptr);
        CWorkoutCheck::m_oStats.Init();
        TextureDiscTest::TearDown();
    }
    void Run(float seconds) {
        // The added 0.5 rounds to the nearest frame, since the cast cuts: a product such as
        // 30.9999 would otherwise lose a frame. Run(0.5f + kFrame) is thus 31 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) hud.Update(kFrame);
    }
    // The display shown each frame for the seconds, as runs of (display, frames).
    std::vector<std::pair<int, int>> Displays(float seconds) {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            hud.Update(kFrame);
            const int d = CHud3D::m_bWaitToDisplay ? -1 : CHud3D::m_iCurDisplay;
            // A new run opens only when the value changes, so the same display in successive
            // frames stays one run. The -1 of a pause separates two showings of the same display.
            if (runs.empty() || runs.back().first != d) runs.push_back({d, 0});
            ++runs.back().second;
        }
        return runs;
    }
    // Started, shown and held on the time.
    void Start() {
        hud.Init(nullptr);
        hud.Update(kFrame);
        // Two seconds outlast the half-second fade-in. The hold then keeps m_fShowTime at 5.5 of
        // its 6 seconds, the state from which the tests below start.
        Run(2.0f);
    }
    CHud3D hud;
};

TEST_F(Hud, InitLeavesItShownWith900SecondsAndTheRemainingTimeStopsAt0) {
    hud.Init(nullptr);
    EXPECT_FALSE(hud.m_bHidden);
    EXPECT_FLOAT_EQ(hud.fGetRemainingWorkoutTime(), 900.0f);
    EXPECT_FLOAT_EQ(hud.m_fHold, 1.0f);
    hud.SetWorkoutLength(2.0f);
    hud.AdvanceWorkout(1.5f);
    EXPECT_FLOAT_EQ(hud.fGetRemainingWorkoutTime(), 0.5f);
    // 2.5 s have now been advanced in a workout of 2 s; the remaining time stops at 0 instead of
    // going to -0.5.
    hud.AdvanceWorkout(1.0f);
    EXPECT_FLOAT_EQ(hud.fGetRemainingWorkoutTime(), 0.0f);
    char text[16];
    CHud3D::FormatTime(hud.fGetRemainingWorkoutTime(), text, sizeof text);
    EXPECT_STREQ(text, "00:00");
}

// The percent is sum / frames * 100, cut to a whole number: 99.9 over 100 frames gives 99. Zero
// frames give 0 whatever the sum, so nothing is divided by zero, and a negative mean gives 0.
TEST_F(Hud, PercentIsTheMeanPerformanceAndZeroWithoutCountedFrames) {
    CWorkoutStats& s = CWorkoutCheck::m_oStats;
    const struct {
        float sum;
        int frames;
        int percent;
    } cases[] = {{0.0f, 0, 0}, {5.0f, 0, 0}, {57.0f, 100, 57}, {99.9f, 100, 99}, {-3.0f, 10, 0}, {10.0f, 10, 100}};
    for (const auto& c : cases) {
        s.m_fPerformanceSum = c.sum;
        s.m_iFramesCounted = c.frames;
        EXPECT_EQ(CHud3D::iGetPercent(), c.percent) << c.sum << "/" << c.frames;
    }
}

TEST_F(Hud, TheTimeIsHeldBelowACalorieStep) {
    Start();
    CWorkoutCheck::m_oStats.m_fCalories = 4.55f;  // (4.55 + 0.4) / 5 is still step 0
    const std::vector<std::pair<int, int>> runs = Displays(30.0f);
    // One run over all 1800 frames means that neither a pause nor a calorie display came in
    // between. A step is the whole part of (calories + 0.4) / 5, here 4.95 / 5.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, CHud3D::DISPLAY_TIME);
    EXPECT_FLOAT_EQ(CHud3D::m_fShowTime, 5.5f);
    EXPECT_FLOAT_EQ(hud.fGetDisplayAlpha(), 1.0f);
}

TEST_F(Hud, ACalorieStepCutsTheTimeShowsTheCaloriesSixSecondsThenTheTimeAgain) {
    Start();
    CWorkoutCheck::m_oStats.m_fCalories = 4.7f;  // (4.7 + 0.4) / 5: step 1
    // Of the 1200 frames about 30 fade the time out, 1 is a pause, 360 show the calories and 1 is
    // a pause again; the time has the rest and is held once more.
    const std::vector<std::pair<int, int>> runs = Displays(20.0f);
    // -1: the pause of a frame between two displays.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, CHud3D::DISPLAY_TIME);
    EXPECT_NEAR(runs[0].second, 30, 1);  // the half second of fade-out
    EXPECT_EQ(runs[1], (std::pair<int, int>{-1, 1}));
    EXPECT_EQ(runs[2].first, CHud3D::DISPLAY_CALORIES);
    EXPECT_NEAR(runs[2].second, 360, 1);
    EXPECT_EQ(runs[3], (std::pair<int, int>{-1, 1}));
    EXPECT_EQ(runs[4].first, CHud3D::DISPLAY_TIME);
    EXPECT_FLOAT_EQ(hud.m_fHold, 1.0f);
}

TEST_F(Hud, InTheCoolDownTheTimeReturnsAndStays) {
    Start();
    CWorkoutCheck::m_oStats.m_fCalories = 5.0f;
    // Half a second of fade-out and one frame of pause leave the calories on display for about 1.5
    // s, well before their own end, so the cool-down has something to cut short.
    Run(2.0f);
    ASSERT_EQ(CHud3D::m_iCurDisplay, CHud3D::DISPLAY_CALORIES);
    hud.EnterCoolDownMode();
    // The cut leaves exactly the half second of the fade-out, so the calories fade rather than
    // vanish. The 36 frames run next cover those 30 frames and the pause.
    EXPECT_FLOAT_EQ(CHud3D::m_fShowTime, 0.5f);
    Run(0.6f);
    EXPECT_EQ(CHud3D::m_iCurDisplay, CHud3D::DISPLAY_TIME);
    // Each value reaches a new step (10.4 / 5 is 2, 15.4 / 5 is 3, 20.4 / 5 is 4), which outside
    // the cool-down would bring the calories up within a second.
    for (float calories : {10.0f, 15.0f, 20.0f}) {
        CWorkoutCheck::m_oStats.m_fCalories = calories;
        for (const auto& run : Displays(8.0f)) EXPECT_NE(run.first, CHud3D::DISPLAY_CALORIES) << calories;
    }
}

TEST_F(Hud, ShowTwiceOrHideTwiceChangesNothing) {
    Start();
    hud.Show();
    EXPECT_FLOAT_EQ(CHud3D::m_fShowTime, 5.5f);  // no restart of the display
    hud.Hide();
    Run(0.2f);
    hud.Hide();
    // Hide starts the timer at 0.5 s, and 0.2 s have passed. A second Hide that restarted it would
    // read 0.5 here.
    EXPECT_NEAR(hud.m_fHideTimer, 0.3f, 1e-4f);
    hud.Show();
    EXPECT_FALSE(hud.m_bHidden);
    // Showing a hidden display starts it afresh with the full 6 s, fade-in included; the Show
    // after it finds the display shown and leaves the count alone.
    EXPECT_FLOAT_EQ(CHud3D::m_fShowTime, 6.0f);
    hud.Show();
    EXPECT_FLOAT_EQ(CHud3D::m_fShowTime, 6.0f);
}

TEST_F(Hud, DisplayAlphaFadesInHoldsFadesOutAndFollowsTheHideTimer) {
    Start();
    CWorkoutCheck::m_oStats.m_fCalories = 5.0f;
    Run(0.5f + kFrame);  // the time's fade-out, the pause
    ASSERT_EQ(CHud3D::m_iCurDisplay, CHud3D::DISPLAY_CALORIES);
    EXPECT_NEAR(hud.fGetDisplayAlpha(), 0.0f, 1e-4f);
    // A quarter of a second into a fade of half a second gives an alpha of 0.25 / 0.5 = 0.5.
    Run(0.25f);
    EXPECT_NEAR(hud.fGetDisplayAlpha(), 0.5f, 1e-3f);  // fading in
    Run(3.0f);
    EXPECT_FLOAT_EQ(hud.fGetDisplayAlpha(), 1.0f);  // shown
    Run(2.5f);
    EXPECT_NEAR(hud.fGetDisplayAlpha(), 0.5f, 1e-3f);  // fading out, 0.25 s left
    hud.Hide();
    EXPECT_NEAR(hud.fGetDisplayAlpha(), 0.5f, 1e-3f);
    Run(0.25f);
    // Two factors multiply: the display's own fade, which stays at 0.5 while hidden, and the hide
    // timer with 0.25 of its 0.5 s left, so 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(hud.fGetDisplayAlpha(), 0.25f, 1e-3f);
    Run(1.0f);  // the hide timer at -0.75 s
    EXPECT_LT(hud.m_fHideTimer, 0.0f);
    // The timer runs on below zero, but the alpha stops at 0.
    EXPECT_FLOAT_EQ(hud.fGetDisplayAlpha(), 0.0f);
}

// ---- The picture -----------------------------------------------------------------------------------------

class HudPicture : public Hud {
protected:
    // The game's fonts and an orange percent icon.
    void WriteFiles() {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string error;
        ASSERT_TRUE(BuildGameFontFiles(files, error)) << error;
        for (auto& f : files) Write(f.first, f.second);
        Picture p;
        p.Resize(16, 16);
        // The 256 pixels are opaque with red 255 and green 128. Green at 128 keeps the icon out of
        // the counts of White, which wants more than 200 in each channel.
        for (int i = 0; i < 256; ++i) p.rgba[4 * i] = 255, p.rgba[4 * i + 1] = 128, p.rgba[4 * i + 3] = 255;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildDmct(p, DmctOptions(), bytes, error)) << error;
        Write("data/gamedata/HUD/Percent.dmct", bytes);
    }
    std::vector<uint8_t> Baked() {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        std::string error;
        EXPECT_NE(hud.m_poOffscreen, nullptr);
        // gtest's ASSERT macros need a function returning void, so a missing render target gives
        // back an empty vector. Callers assert the size before they index into it.
        if (!hud.m_poOffscreen) return rgba;
        EXPECT_TRUE(ToolTextureTexels(hud.m_poOffscreen->m_poTexture, rgba, w, h, error)) << error;
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        return rgba;
    }
    // Pixels of the rectangle brighter than 200 in every channel.
    static int White(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1) {
        // Right and bottom edges are exclusive. Nothing is clipped, so the rectangle has to lie
        // within the 640 x 480 picture.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &rgba[(y * 640 + x) * 4];
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
};

TEST_F(HudPicture, TimePercentAndIcon) {
    WriteFiles();
    Start();
    ASSERT_NE(hud.m_oFont.m_poTexture, nullptr) << trace;
    hud.SetWorkoutLength(303.0f);
    CWorkoutCheck::m_oStats.m_fPerformanceSum = 57.0f;
    CWorkoutCheck::m_oStats.m_iFramesCounted = 100;
    hud.RenderOffscreen();
    const std::vector<uint8_t> rgba = Baked();
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);

    RASTER_SetFont(&hud.m_oFont);
    RASTER_SetScaling(2.8f);
    // The percent is right-aligned in a field as wide as "000", so w is the right edge of its
    // digits. Measuring needs the font and the scale of 2.8 used for the drawing; both are global
    // and are put back below.
    const int h = RASTER_iGetCurFontHeight(), w = RASTER_iGetTextLen("000", -1);
    const int timeWidth = RASTER_iGetTextLen("05:03", -1), percentWidth = RASTER_iGetTextLen("57", -1);
    RASTER_SetScaling(1.0f);
    RASTER_SetFont(nullptr);

    EXPECT_GT(White(rgba, 0, 64 - h / 2, timeWidth, 64 + h / 2), 200) << "the time";
    EXPECT_EQ(White(rgba, timeWidth + 4, 0, 640, 120), 0) << "nothing right of the time";
    EXPECT_GT(White(rgba, w - percentWidth, 192 - h / 2, w, 192 + h / 2), 100) << "the percent";
    EXPECT_EQ(White(rgba, 0, 192 - h / 2, w - percentWidth - 2, 192 + h / 2), 0) << "right-aligned on 000";
    // A pixel 45 to the right of the number field, on the percent's centre row 192, lies inside
    // the icon.
    const uint8_t* icon = &rgba[(192 * 640 + w + 45) * 4];
    EXPECT_NEAR(icon[0], 255, 3);
    EXPECT_NEAR(icon[1], 128, 3);
    EXPECT_NEAR(icon[2], 0, 3);
    const uint8_t* clear = &rgba[(400 * 640 + 600) * 4];
    EXPECT_EQ(std::vector<uint8_t>(clear, clear + 3), (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(HudPicture, CaloriesUnderTheirLabel) {
    WriteFiles();
    Start();
    CWorkoutCheck::m_oStats.m_fCalories = 5.0f;
    // Two seconds cover the time's fade-out, the pause and the calories' fade-in, so the number is
    // baked at full alpha.
    Run(2.0f);
    ASSERT_EQ(CHud3D::m_iCurDisplay, CHud3D::DISPLAY_CALORIES);
    hud.RenderOffscreen();
    const std::vector<uint8_t> rgba = Baked();
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    RASTER_SetFont(&hud.m_oFont);
    RASTER_SetScaling(1.5f);
    const int small = RASTER_iGetCurFontHeight(), label = RASTER_iGetTextLen("Cal.", -1);
    RASTER_SetScaling(2.8f);
    // The value is padded to four characters, hence the leading space, which counts towards the
    // width.
    const int value = RASTER_iGetTextLen(" 5.0", -1), large = RASTER_iGetCurFontHeight();
    RASTER_SetScaling(1.0f);
    RASTER_SetFont(nullptr);
    EXPECT_GT(White(rgba, 0, 32 - small / 2, label, 32), 20) << "Cal.";
    EXPECT_GT(White(rgba, 0, 12 + small / 2 + large / 4, value, 12 + small / 2 + large), 100) << "the calories";
}

TEST_F(HudPicture, HiddenLongEnoughBakesNoText) {
    WriteFiles();
    Start();
    hud.Hide();
    // The hide timer of 0.5 s has long run out, so the alpha is 0 when the picture is baked.
    Run(2.0f);
    hud.RenderOffscreen();
    const std::vector<uint8_t> rgba = Baked();
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    EXPECT_EQ(White(rgba, 0, 0, 640, 480), 0);
}

TEST_F(HudPicture, WithoutFontOrIconOnlyTheClearedPicture) {
    Start();  // nothing on the disc
    EXPECT_EQ(hud.m_oFont.m_poTexture, nullptr);
    // The log has to exist before the picture is drawn. A single primitive then proves that
    // neither text nor icon sent a quad of its own.
    VertexLog log;
    hud.RenderOffscreen();
    ASSERT_EQ(log.primitives.size(), 1u);  // the clearing quad
    const std::vector<uint8_t> rgba = Baked();
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    EXPECT_EQ(White(rgba, 0, 0, 640, 480), 0);
}

}  // namespace
