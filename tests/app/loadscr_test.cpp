// The loading screen: the tip and background choices, the states with and without long reads,
// the loading handler's step, the end only in the running phases' compliance states, what it
// draws (background, tip and shadow, the sprite at 10 frames a second), and missing files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/loadscr.h"
#include "foundation/gameglobals.h"
#include "foundation/memblock.h"
#include "foundation/random.h"
#include "foundation/stream.h"
#include "platform/console.h"
#include "render/scrfx.h"
#include "render/text/rasterfont.h"
#include "render/textmgr.h"
#include "tests/render/render_support.h"
#include "tools/lib/texture_writer.h"

using namespace rendertest;

namespace {

// Checks CLoadScr's random choices on their own and then its states and drawing with a small
// archive built for each test. Start writes the archive, calls InitPersistant and Init, and leaves
// a screen in the asked mode. The tests then drive it by LoadingHandler, as long reads would, or
// by bLoop, as the frame loop would, and read the results from CLoadScr's statics, the text list,
// the filter's alpha and the logged vertices. Those statics outlive a test, so TearDown finishes
// the screen, ends its block and clears the pointers.
constexpr float kFrame = 1.0f / 60.0f;

class LoadScr : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        CGameGlobals::m_oLoadScreenMode = 0;
        // Any state but 8 and 11 would do: in those two the loading handler asks for the screen's
        // end, which a test must bring about itself.
        CTRCChecker::m_eState = 10;
        CScrFXMgr::Stop();
    }
    void TearDown() override {
        // Finish comes first, while block 5 and the persistent objects it may still use exist.
        CLoadScr::Finish();
        CTextMgr::Clear();
        CScrFXMgr::Stop();
        CTRCChecker::m_eState = 0;
        CGameGlobals::m_oLoadScreenMode = 0;
        if (gpoMB[5]) MemBlockEnd(5, nullptr);
        MemBlockSet(kBlock);
        // The tips and the font outlive Finish, so they are deleted here. Their pointers are then
        // cleared so that the next test starts without them.
        delete CLoadScr::m_poTipLst;
        delete CLoadScr::m_poFont;
        CLoadScr::m_poTipLst = nullptr;
        CLoadScr::m_poFont = nullptr;
        CLoadScr::m_poAnimation = nullptr;
        TextureDiscTest::TearDown();
    }
    static std::vector<uint8_t> Texture(int w, int h) {
        Picture p;
        p.Resize(w, h);
        // Fills all four channels, so the picture is a uniform grey with alpha 200.
        std::fill(p.rgba.begin(), p.rgba.end(), 200);
        DmctOptions o;
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(BuildDmct(p, o, bytes, error)) << error;
        return bytes;
    }
    // The persistent part, read from an archive as at start-up (the sprite of 512 x 64 and the
    // tips when asked), then a screen of the mode.
    void Start(int mode, int tips = 10, bool sprite = true) {
        // The readme keeps the archive from being empty when both the tips and the sprite are left
        // out.
        std::vector<PakEntry> files = {{"data/others/readme.txt", {'x'}}};
        // -1 leaves the file out, while 0 would write one holding only its "#" line. That line is
        // not a tip: with one tip, "Tip number 0" is the one chosen.
        if (tips >= 0) {
            std::string text = "# tips\n";
            for (int i = 0; i < tips; ++i) text += "Tip number " + std::to_string(i) + "\n";
            files.push_back({"data/others/loadscr/tips.txt", std::vector<uint8_t>(text.begin(), text.end())});
        }
        // 512 x 64 holds eight pictures of 64 x 64 side by side, the eight frames the sprite test
        // counts.
        if (sprite) files.push_back({"data/others/loadscr/animation.dmct", Texture(512, 64)});
        Archive("data/pak0.pak", files);
        // Reads from the archive just written, so it must follow Archive; the mode must likewise
        // be set before Init, which picks the background by it.
        CLoadScr::InitPersistant();
        MemBlockSet(kBlock);
        CGameGlobals::m_oLoadScreenMode = mode;
        CLoadScr::Init();
    }
    // The screen run on its own until done; the filter's alpha each frame.
    static std::vector<float> RunToEnd(int maxFrames = 1000) {
        std::vector<float> alphas;
        // The alpha is stored only after a frame that returned true, so the closing frame is not
        // in the list.
        while (CLoadScr::bLoop(kFrame) && static_cast<int>(alphas.size()) < maxFrames)
            alphas.push_back(CScreenFilter::m_fAlpha);
        return alphas;
    }
    static std::vector<std::vector<float>> Quads() {
        VertexLog log;
        CLoadScr::Render();
        std::vector<std::vector<float>> quads = log.ScreenRects();
        for (size_t i = 0; i < quads.size(); ++i) {
            // Takes the rectangles and the primitives to run in the same order, one to one. The
            // first vertex's u and v become elements 4 and 5 of each quad.
            const float* uv = log.primitives[i].vertices[0].tex0;
            quads[i].insert(quads[i].end(), {uv[0], uv[1]});
        }
        return quads;
    }
};

bool NearQuad(const std::vector<float>& q, const std::vector<float>& e) {
    // Compares only as many values as are expected, so four numbers check the corners and six the
    // texture position too. q must be at least as long as e.
    for (size_t i = 0; i < e.size(); ++i)
        if (std::abs(q[i] - e[i]) > 1e-3f) return false;
    return true;
}

// ---- Choices -------------------------------------------------------------------------------------------

TEST(LoadScrChoice, TipsZeroToFiveWeighThreeTimesTheOthers) {
    const struct {
        int n;
        std::vector<int> weights;
    } cases[] = {{10, {3, 3, 3, 3, 3, 3, 1, 1, 1, 1}}, {6, {3, 3, 3, 3, 3, 3}}, {7, {3, 3, 3, 3, 3, 3, 1}}};
    for (const auto& c : cases) {
        std::vector<int> weights(c.n, 0);
        // Covers each draw once: n + 12 of them, because the first six tips get two extra draws
        // each. For ten tips that is 6 * 3 + 4 = 22, r from 0 to 21.
        for (int r = 0; r <= c.n + 11; ++r) {
            const int tip = CLoadScr::iTipOfDraw(r);
            ASSERT_GE(tip, 0) << r;
            ASSERT_LT(tip, c.n) << r;
            ++weights[tip];
        }
        EXPECT_EQ(weights, c.weights) << c.n;
    }
    // Draws 0 to 17 belong to the first six tips, so 18 is the first that gives a later one.
    EXPECT_EQ(CLoadScr::iTipOfDraw(18), 6);
}

TEST(LoadScrChoice, OneToFiveTipsAreDrawnUniformlyAndNoneGivesNoTip) {
    // A fixed seed makes the counts below the same on each run.
    FM_giXn_1 = 12345;
    for (int n = 1; n <= 5; ++n) {
        std::vector<int> seen(n, 0);
        for (int i = 0; i < 500; ++i) {
            const int tip = CLoadScr::iChooseTip(n);
            ASSERT_GE(tip, 0);
            ASSERT_LT(tip, n);
            ++seen[tip];
        }
        // Each tip must reach half its even share: for five tips, more than 50 of the 500 draws.
        for (int t = 0; t < n; ++t) EXPECT_GT(seen[t], 500 / n / 2) << n << " tip " << t;
    }
    EXPECT_EQ(CLoadScr::iChooseTip(0), -1);
    for (int i = 0; i < 200; ++i) ASSERT_LT(CLoadScr::iChooseTip(10), 10);
}

TEST(LoadScrChoice, BackgroundsByModeAndLanguage) {
    FM_giXn_1 = 777;
    const struct {
        int mode;
        unsigned language;
        int lowest, highest;
    } cases[] = {{1, 0, 0, 0}, {2, 3, 1, 1}, {4, 0, 2, 6}, {4, 5, 2, 6}, {4, 6, 2, 10}, {4, 8, 2, 10},
                 {0, 0, -1, -1}, {3, 0, -1, -1}, {5, 0, -1, -1}, {-1, 0, -1, -1}};
    for (const auto& c : cases) {
        // Both start outside the possible results, so the first draw replaces them.
        int lowest = 100, highest = -100;
        for (int i = 0; i < 400; ++i) {
            const int b = CLoadScr::iChooseBackground(c.mode, c.language);
            lowest = std::min(lowest, b);
            highest = std::max(highest, b);
        }
        // Only the ends of the range are compared. 400 draws over at most nine backgrounds make it
        // very unlikely that an end is missed, and the seed is fixed.
        EXPECT_EQ(lowest, c.lowest) << c.mode << "/" << c.language;
        EXPECT_EQ(highest, c.highest) << c.mode << "/" << c.language;
    }
}

// ---- States ----------------------------------------------------------------------------------------------

TEST_F(LoadScr, WithoutLongReadsTheScreenStaysBlackThenFadesOneSecond) {
    Start(2);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_STARTED);
    EXPECT_EQ(STRM_File::m_pLoadingHandler, CLoadScr::LoadingHandler);
    EXPECT_TRUE(STRM_File::m_bLHEnabled);
    CLoadScr::Advance();
    const std::vector<float> alphas = RunToEnd();
    // One second is 60 frames of 1/60 s; the frame either way allows for rounding in the summed
    // time.
    EXPECT_GE(alphas.size(), 59u);
    EXPECT_LE(alphas.size(), 61u);
    // The handler never ran, so nothing was faded in and the filter stays fully black through the
    // fade-out.
    for (float a : alphas) EXPECT_EQ(a, 1.0f);
    CLoadScr::Finish();
    EXPECT_EQ(STRM_File::m_pLoadingHandler, nullptr);
    EXPECT_FALSE(STRM_File::m_bLHEnabled);
    EXPECT_EQ(CScreenFilter::m_fAlpha, 0.0f);
    EXPECT_FALSE(CLoadScr::bLoop(kFrame));  // no screen
}

TEST_F(LoadScr, TheHandlerFadesInStepsAtMostATenthAndTheScreenEndsOnlyInTheRunningPhases) {
    Start(2);
    CLoadScr::LoadingHandler(0.5f);
    EXPECT_FLOAT_EQ(CLoadScr::m_fLoadTime, 0.1f);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_FADING_IN);
    // With the first 0.1 this makes 2.7 s of loading time, enough for the fade-in to finish.
    for (int i = 0; i < 26; ++i) CLoadScr::LoadingHandler(0.1f);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_SHOWN);
    EXPECT_EQ(CScreenFilter::m_fAlpha, 0.0f);
    for (int s = 0; s <= 13; ++s) {
        // Set back on each pass, since states 8 and 11 move it on and would spoil the next check.
        CLoadScr::m_iState = CLoadScr::STATE_SHOWN;
        CTRCChecker::m_eState = s;
        CLoadScr::LoadingHandler(kFrame);
        EXPECT_EQ(CLoadScr::m_iState, s == 8 || s == 11 ? CLoadScr::STATE_END_REQUESTED : CLoadScr::STATE_SHOWN) << s;
    }
    // From the shown picture, one second to black.
    CTRCChecker::m_eState = 11;
    const std::vector<float> alphas = RunToEnd();
    ASSERT_GE(alphas.size(), 59u);
    // Index 30 of about 60 frames is halfway through the fade.
    EXPECT_NEAR(alphas[30], 0.5f, 0.03f);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_DONE);
    // Without a screen the handler does nothing.
    CLoadScr::Finish();
    const float fTime = CLoadScr::m_fLoadTime;
    CLoadScr::LoadingHandler(0.1f);
    EXPECT_EQ(CLoadScr::m_fLoadTime, fTime);
}

// ---- Drawing -------------------------------------------------------------------------------------------

TEST_F(LoadScr, AfterAWorkoutABackgroundAndTheTipWithItsShadow) {
    // The background is drawn at random, so all eleven files exist and whichever number comes up
    // can be loaded.
    for (int n = 0; n <= 10; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "en/data/others/LoadScr/background_loading%02d", n);
        Write(std::string(name) + ".dmct", Texture(16, 16));
    }
    Start(4, 1);
    ASSERT_GE(CLoadScr::m_iBackground, 2);
    ASSERT_LE(CLoadScr::m_iBackground, 10);
    ASSERT_NE(CLoadScr::m_poBackground, nullptr) << trace;
    ASSERT_STREQ(CLoadScr::m_szCurrentTip, "Tip number 0");
    // The shadow is entered first and the tip second, two units to the left and one up from it.
    ASSERT_EQ(CTextMgr::m_iNumTexts, 2);
    const TText& shadow = CTextMgr::m_aoTexts[0];
    const TText& tip = CTextMgr::m_aoTexts[1];
    EXPECT_EQ(shadow.x, 270.0f);
    EXPECT_EQ(shadow.y, 94.0f);
    EXPECT_FLOAT_EQ(shadow.colour.b, 137.0f / 255.0f);
    EXPECT_EQ(tip.x, 268.0f);
    EXPECT_EQ(tip.y, 93.0f);
    EXPECT_EQ(tip.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(tip.scale, 0.7f);
    EXPECT_FLOAT_EQ(shadow.scale, 0.7f);
    const auto quads = Quads();
    ASSERT_FALSE(quads.empty());
    EXPECT_TRUE(NearQuad(quads[0], {0.0f, 0.0f, 640.0f, 480.0f})) << quads[0][2];
}

TEST_F(LoadScr, TheSpriteRunsAtTenFramesASecondCentredBesideTheCorner) {
    Start(2);
    CLoadScr::Update(kFrame);  // fading in
    for (int i = 0; i < 40; ++i) {
        // The expected frame follows from the loading time: at 0.85 s, 8 tenths have passed, and 8
        // modulo 8 is frame 0 again. Forty steps of 0.05 s make two and a half rounds.
        const float t = CLoadScr::m_fLoadTime;
        EXPECT_EQ(CLoadScr::m_uiCurrentFrame, static_cast<unsigned>(t / 0.1f) % 8u) << t;
        const auto quads = Quads();
        // The sprite, then the filter over the screen.
        ASSERT_EQ(quads.size(), 2u);
        const float u = static_cast<float>(CLoadScr::m_uiCurrentFrame) / 8.0f;
        // The left and top edges are 570 - 32 and 420 - 32, the others 63 further on. For frame 3,
        // u is 3/8, pixel 192 of the strip.
        EXPECT_TRUE(NearQuad(quads[0], {538.0f, 388.0f, 601.0f, 451.0f, u, 0.0f})) << quads[0][0] << "," << quads[0][1];
        CLoadScr::Update(0.05f);
    }
    // Not once the screen ends.
    CLoadScr::m_iState = CLoadScr::STATE_FADING_OUT;
    EXPECT_EQ(Quads().size(), 1u);
}

TEST_F(LoadScr, MissingFilesLeaveTheirElementsOutAndTheScreenStillEnds) {
    Start(4, -1, false);
    EXPECT_NE(trace.find("TIP List not found \n"), std::string::npos) << trace;
    EXPECT_EQ(CLoadScr::m_poBackground, nullptr);
    EXPECT_EQ(CLoadScr::m_szCurrentTip, nullptr);
    EXPECT_EQ(CTextMgr::m_iNumTexts, 0);
    CLoadScr::LoadingHandler(0.1f);
    EXPECT_EQ(Quads().size(), 1u);  // the filter only
    CLoadScr::Advance();
    // One second of fading is 60 frames; the rest is slack.
    EXPECT_LT(RunToEnd().size(), 70u);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_DONE);
}

}  // namespace
