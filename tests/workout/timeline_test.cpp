// The timeline: filling the strip (limits, first placement, widths, names), the segment clock
// (advance only strictly past the duration, the surplus carried, finished segments dropped),
// realignment on the cursor, fades, the song panel, the tutorial button, the approach, and the
// picture: a golden three-segment timeline with probes, nothing while hidden, no current name
// past the last segment, missing pictures left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "render/text/rasterfont.h"
#include "tests/render/render_support.h"
#include "tests/support/golden.h"
#include "tools/lib/font_writer.h"
#include "tools/lib/texture_writer.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/timeline.h"

using namespace rendertest;

namespace {

// Builds an exercise from the three fields these tests vary: name, duration and equipment. The
// name is cut to the size of the array in the exercise, and the equipment defaults to none.
CExercise MakeExercise(const char* name, float seconds, int equipment = EXEQUIP_NONE) {
    CExercise e;
    std::snprintf(e.m_szName, sizeof e.m_szName, "%s", name);
    e.m_fDuration = seconds;
    e.m_iEquipment = equipment;
    return e;
}

// ---- Filling and the clock (no drawing) ------------------------------------------------------------------

class TimelineStrip : public TextureDiscTest {
protected:
    // The dictionaries are static pointers shared by all timelines, so they are cleared before
    // each test. Segments then get their fallback names unless a test sets the dictionaries
    // itself. The base set-up runs first because Init looks for pictures on the disc.
    void SetUp() override {
        TextureDiscTest::SetUp();
        CTimeline::ms_poDictionary = CTimeline::ms_poExerDictionary = nullptr;
        t.Init(nullptr);  // an empty disc: every picture missing
    }
    CTimeline t;
    CExercise ex30 = MakeExercise("Jog", 30.0f);
    CExercise ex10 = MakeExercise("Squat", 10.0f, EXEQUIP_WEIGHTS);
};

// A refused call returns false and changes nothing: the count stays 0 and the current index stays
// -1, which is its value while the strip is empty. Rest lengths of zero or less and a null
// exercise are refused.
TEST_F(TimelineStrip, RefusesA21stSegmentAndEmptyRests) {
    EXPECT_FALSE(t.bAddRest(0));
    EXPECT_FALSE(t.bAddRest(-2));
    EXPECT_FALSE(t.bAddExercise(nullptr));
    EXPECT_EQ(t.m_iNumSegments, 0);
    EXPECT_EQ(t.m_iCurSegment, -1);
    // Even slots take an exercise and odd ones a rest, so the limit is reached with both kinds and
    // then tried again with both.
    for (int i = 0; i < CTimeline::MAX_SEGMENTS; ++i) ASSERT_TRUE(i % 2 ? t.bAddRest(1) : t.bAddExercise(&ex10));
    TTimelineSegment before[CTimeline::MAX_SEGMENTS];
    // The whole array is copied as bytes so that the comparison below also catches a refused
    // segment written over an existing slot, which the count alone would not show.
    std::memcpy(before, t.m_aoSegments, sizeof before);
    EXPECT_FALSE(t.bAddExercise(&ex30));
    EXPECT_FALSE(t.bAddRest(1));
    EXPECT_EQ(t.m_iNumSegments, CTimeline::MAX_SEGMENTS);
    EXPECT_EQ(std::memcmp(before, t.m_aoSegments, sizeof before), 0);
}

// Two scales run through these tests: a segment is 20 pixels wide for each second, and a rest
// lasts 15 s for each unit passed to bAddRest. A following segment starts where the one before it
// ends.
TEST_F(TimelineStrip, FirstSegmentPlacesItselfAndTheOthersFollow) {
    ASSERT_TRUE(t.bAddExercise(&ex30));
    EXPECT_EQ(t.m_iCurSegment, 0);
    EXPECT_FLOAT_EQ(t.m_aoSegments[0].fX, 120.0f);
    EXPECT_FLOAT_EQ(t.m_aoSegments[0].fWidth, 600.0f);  // 30 s
    // Two units of 15 s give 30 s, so the rest is 600 pixels wide like the exercise, and it starts
    // at 120 + 600 = 720.
    ASSERT_TRUE(t.bAddRest(2));
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fDuration, 30.0f);
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fWidth, 600.0f);
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, 720.0f);
    // With no dictionary set, a rest takes the built-in word. The test with dictionaries gets
    // sentence 60 instead.
    EXPECT_STREQ(t.m_aoSegments[1].szName, "Rest");
    EXPECT_EQ(t.m_aoSegments[1].iEquipment, 0);

    // Realigning puts the current segment's left edge on the cursor at x 275. The rest moves by
    // the same 155 pixels, from 720 to 875, so the two still touch. With the second argument false
    // no fade starts and the strip stays hidden.
    t.ReinitExercise(false, false);
    EXPECT_FLOAT_EQ(t.m_aoSegments[0].fX, 275.0f);
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, 875.0f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::HIDDEN);

    // A rest added to an empty strip starts on the cursor at once, while an exercise starts at 120
    // until it is realigned.
    CTimeline rest;
    rest.Init(nullptr);
    ASSERT_TRUE(rest.bAddRest(1));
    EXPECT_FLOAT_EQ(rest.m_aoSegments[0].fX, 275.0f);
}

TEST_F(TimelineStrip, NamesComeFromTheDictionariesByDatabaseIndex) {
    // The first word of each line is a key and the rest is the sentence. The run of spaces in the
    // second line is there to show that it comes out as a single space. There are sentences 0 and
    // 1 but no 2, so the third database entry has nothing to find.
    const std::string exerciseNames = "N0 Zero Name\nN1 Second   exercise\n";
    std::string words;
    // Builds sentences 0 to 60. The last one is "Pause", the text a rest is expected to take, so
    // the list has to reach that index.
    for (int i = 0; i < 61; ++i) words += "W" + std::to_string(i) + (i == 60 ? " Pause\n" : " word\n");
    Write("names.dic", std::vector<uint8_t>(exerciseNames.begin(), exerciseNames.end()));
    Write("dict.dic", std::vector<uint8_t>(words.begin(), words.end()));
    DIC_NewDictionary names, sentences;
    ASSERT_TRUE(names.bExec("names.dic"));
    ASSERT_TRUE(sentences.bExec("dict.dic"));

    CExercise db[3] = {MakeExercise("First", 10), MakeExercise("Second", 10), MakeExercise("Third", 10)};
    // The database is a static pointer and count. Both are saved here and put back after the
    // segments are added, because the local array ends with this test.
    CExercise* const savedDb = CExerciseDB::m_poExercises;
    const int savedCount = CExerciseDB::m_iNumExercises;
    CExerciseDB::m_poExercises = db;
    CExerciseDB::m_iNumExercises = 3;
    CTimeline::ms_poExerDictionary = &names;
    CTimeline::ms_poDictionary = &sentences;
    // This exercise lies outside the database array, so it has no index to look up and must keep
    // its own name.
    CExercise outside = MakeExercise("Outside", 10);
    ASSERT_TRUE(t.bAddExercise(&db[1]));
    ASSERT_TRUE(t.bAddExercise(&db[2]));  // no sentence 2: its own name
    ASSERT_TRUE(t.bAddExercise(&outside));
    ASSERT_TRUE(t.bAddRest(1));
    // The globals can be restored before the checks because each segment holds its name as text of
    // its own and no longer needs the dictionaries.
    CExerciseDB::m_poExercises = savedDb;
    CExerciseDB::m_iNumExercises = savedCount;
    CTimeline::ms_poDictionary = CTimeline::ms_poExerDictionary = nullptr;

    EXPECT_STREQ(t.m_aoSegments[0].szName, "Second exercise");
    EXPECT_STREQ(t.m_aoSegments[1].szName, "Third");
    EXPECT_STREQ(t.m_aoSegments[2].szName, "Outside");
    EXPECT_STREQ(t.m_aoSegments[3].szName, "Pause");
}

// Time and position move together at 20 pixels a second. A segment ends when its time is greater
// than its duration, not when it is equal, and what is left over starts the next segment's clock.
TEST_F(TimelineStrip, AdvancesOnlyStrictlyPastTheDurationAndCarriesTheSurplus) {
    t.bAddExercise(&ex10);
    t.bAddRest(1);
    t.bAddExercise(&ex30);
    t.ReinitExercise(false, false);
    t.AdvanceHud(4.0f);
    // 4 s and 6 s add up to exactly the 10 s duration, so there is no change and no splash yet.
    // The strip has moved 200 pixels: the first segment from 275 to 75, and the second onto the
    // cursor at 275.
    t.AdvanceHud(6.0f);  // exactly 10 s: still the first
    EXPECT_EQ(t.m_iCurSegment, 0);
    EXPECT_FALSE(t.m_bSplash);
    EXPECT_FLOAT_EQ(t.m_aoSegments[0].fX, 75.0f);  // 200 px scrolled
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, 275.0f);
    EXPECT_NEAR(t.m_fScrollU, 0.75f, 1e-6f);

    // Zeroed by hand so that the 1.0 read below must come from the change of segment.
    t.m_fSplashTime = 0.0f;
    // 10.5 s is past the 10 s duration: the rest becomes current with 0.5 s already on its clock,
    // and the splash starts with its full second.
    t.AdvanceHud(0.5f);
    EXPECT_EQ(t.m_iCurSegment, 1);
    EXPECT_NEAR(t.m_fSegmentTime, 0.5f, 1e-5f);
    EXPECT_TRUE(t.m_bSplash);
    EXPECT_FLOAT_EQ(t.m_fSplashTime, 1.0f);
    EXPECT_EQ(t.m_iNumSegments, 3);  // one finished segment stays

    // One finished segment is kept in front of the current one. When the rest ends too, the first
    // segment is dropped and the others move down a slot, so the current index stays 1 although a
    // new segment is current.
    t.AdvanceHud(15.0f);  // 15.5 s into the rest of 15 s: the next one; the first leaves
    EXPECT_EQ(t.m_iNumSegments, 2);
    EXPECT_EQ(t.m_iCurSegment, 1);
    EXPECT_NEAR(t.m_fSegmentTime, 0.5f, 1e-5f);
    EXPECT_STREQ(t.m_aoSegments[0].szName, "Rest");
    EXPECT_STREQ(t.m_aoSegments[1].szName, "Jog");
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, t.m_aoSegments[0].fX + t.m_aoSegments[0].fWidth);
}

// After the last segment ends, the current index equals the count, so it points at no filled slot.
// Further steps must cope with that: they remove the finished segment and then go on with an empty
// strip.
TEST_F(TimelineStrip, PastTheLastSegmentEachStepDropsOneAndSplashes) {
    t.bAddExercise(&ex10);
    t.bAddExercise(&ex10);
    t.AdvanceHud(10.5f);
    // The clock stood at 0.5 s, so this makes 10.5 s of 10 s. The second segment ends, the first
    // is dropped, and index 1 now equals the count of 1.
    t.AdvanceHud(10.0f);
    EXPECT_EQ(t.m_iCurSegment, 1);
    EXPECT_EQ(t.m_iNumSegments, 1);  // the last one finished, one past it
    // The first pass takes the count from 1 to 0 and the second must leave it at 0 instead of
    // going negative. The splash flag is cleared in each pass so that it has to be set anew.
    for (int expected : {0, 0}) {
        t.m_bSplash = false;
        t.AdvanceHud(0.01f);
        EXPECT_EQ(t.m_iNumSegments, expected);
        EXPECT_TRUE(t.m_bSplash);
        EXPECT_LE(t.m_iCurSegment, CTimeline::MAX_SEGMENTS);
    }
    t.Update(0.1f);
    t.ReinitExercise(true, true);  // nothing to align on
    EXPECT_EQ(t.m_iNumSegments, 0);
}

// The first argument of ReinitExercise asks for the next segment and the second for a fade-in.
// When there is no next segment the index stays, but the position and the clock are still reset.
TEST_F(TimelineStrip, NextOnTheLastSegmentOnlyRealigns) {
    t.bAddExercise(&ex10);
    t.bAddExercise(&ex30);
    t.ReinitExercise(true, true);
    EXPECT_EQ(t.m_iCurSegment, 1);
    // The new current segment goes to the cursor, and the finished one keeps its place in front of
    // it: 275 less its 200 pixels is 75.
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, 275.0f);
    EXPECT_FLOAT_EQ(t.m_aoSegments[0].fX, 75.0f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::FADE_IN);
    // Moves the strip 60 pixels and the clock to 3 s, so that the call below has both to undo.
    t.AdvanceHud(3.0f);
    t.ReinitExercise(true, false);
    EXPECT_EQ(t.m_iCurSegment, 1);
    EXPECT_FLOAT_EQ(t.m_aoSegments[1].fX, 275.0f);
    EXPECT_FLOAT_EQ(t.m_fSegmentTime, 0.0f);
}

// The approach is the distance from the cursor to the next segment over 125 pixels, held at 1 from
// x 400 on. At x 350 it is (350 - 275) / 125 = 0.6, and at the cursor it is 0.
TEST_F(TimelineStrip, ApproachFollowsTheNextSegmentAndIsOneOnTheLast) {
    t.bAddExercise(&ex10);
    t.bAddExercise(&ex10);
    t.ReinitExercise(false, true);
    const struct {
        float advance;
        float approach;
    } steps[] = {{0.0f, 1.0f}, {3.75f, 1.0f}, {2.5f, 0.6f}, {3.75f, 0.0f}};  // next at 475, 400, 350, 275
    for (const auto& s : steps) {
        t.AdvanceHud(s.advance);
        // AdvanceHud moves the segments and Update works out the approach from their positions. A
        // step of zero refreshes it without running any fade.
        t.Update(0.0f);
        EXPECT_NEAR(t.m_fApproach, s.approach, 1e-5f) << s.advance;
    }
    // The clock was at exactly 10 s, so this small step makes the last segment current. No segment
    // is left to approach, and the value goes back to 1.
    t.AdvanceHud(0.1f);  // the last segment is current
    t.Update(0.0f);
    EXPECT_FLOAT_EQ(t.m_fApproach, 1.0f);
}

// The alpha changes by 2 a second and is held between 0 and 1. The steps of 0.3 s and 0.6 s
// overshoot on purpose, to show the clamp and the change of state at each end. Once hidden, Update
// leaves the panel, approach, splash and button as they were.
TEST_F(TimelineStrip, FadesTakeHalfASecondAndHiddenFreezesEverything) {
    t.bAddExercise(&ex10);
    t.bAddExercise(&ex10);
    t.ReinitExercise(false, true);
    t.Update(0.25f);
    EXPECT_FLOAT_EQ(t.m_fAlpha, 0.5f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::FADE_IN);
    t.Update(0.3f);
    EXPECT_FLOAT_EQ(t.m_fAlpha, 1.0f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::SHOWN);
    t.m_iFadeState = CTimeline::FADE_OUT;
    t.Update(0.6f);
    EXPECT_FLOAT_EQ(t.m_fAlpha, 0.0f);
    EXPECT_EQ(t.m_iFadeState, CTimeline::HIDDEN);

    t.ShowMusicTrack("Song", 7.0f);
    t.TutorialButtonActive(true, false);
    t.AdvanceHud(6.0f);  // next segment at 355: the approach would move; the splash is off
    // The splash is set by hand with half a second left. If Update ran it while hidden, the 0.2 s
    // step would bring it down to 0.3.
    t.m_bSplash = true;
    t.m_fSplashTime = 0.5f;
    t.Update(0.2f);
    EXPECT_EQ(t.m_iMusicState, CTimeline::MUSIC_SLIDE_IN);
    EXPECT_FLOAT_EQ(t.m_fMusicX, CTimeline::MUSIC_PARKED_X);
    EXPECT_FLOAT_EQ(t.m_fApproach, 1.0f);
    EXPECT_FLOAT_EQ(t.m_fSplashTime, 0.5f);
    EXPECT_FLOAT_EQ(t.m_fTutorialAlpha, 0.0f);
    EXPECT_EQ(t.m_iTutorialState, CTimeline::FADE_IN);
}

// The splash value is the time left of its one second: 0.25 s after the change it is 0.75. The
// next step of 0.8 s passes the end, so the value is held at 0 and the flag is cleared.
TEST_F(TimelineStrip, SplashRunsOneSecond) {
    t.bAddExercise(&ex10);
    t.bAddExercise(&ex10);
    // The state is set directly because Update does nothing to the splash while the strip is
    // hidden, and this test needs neither the fade nor the realignment.
    t.m_iFadeState = CTimeline::SHOWN;
    t.Update(0.1f);
    EXPECT_FLOAT_EQ(t.m_fSplash, 0.0f);  // none before the first change
    t.AdvanceHud(10.5f);
    t.Update(0.25f);
    EXPECT_FLOAT_EQ(t.m_fSplash, 0.75f);
    t.Update(0.8f);
    EXPECT_FALSE(t.m_bSplash);
    EXPECT_FLOAT_EQ(t.m_fSplash, 0.0f);
}

// The panel moves 300 pixels a second between -288 and 0. Half a second in gives -288 + 150 =
// -138, and the next half would overshoot, so it is held at 0. On the way out, -300 is held at
// -288 in the same way.
TEST_F(TimelineStrip, SongPanelSlidesInHoldsAndSlidesOut) {
    t.m_iFadeState = CTimeline::SHOWN;
    t.ShowMusicTrack("A song whose name is much longer than the panel allows", 7.0f);
    EXPECT_EQ(std::strlen(t.m_szMusicTrack), 39u);
    // A change of state and the movement that follows it take separate steps. The 0.2 s step ends
    // the 7 s hold but leaves x at 0, and the panel first moves in the step after it.
    const struct {
        float dt;
        int state;
        float x;
    } steps[] = {{0.5f, CTimeline::MUSIC_SLIDE_IN, -138.0f}, {0.5f, CTimeline::MUSIC_HOLD, 0.0f},
                 {6.9f, CTimeline::MUSIC_HOLD, 0.0f},       {0.2f, CTimeline::MUSIC_SLIDE_OUT, 0.0f},
                 {0.5f, CTimeline::MUSIC_SLIDE_OUT, -150.0f}, {0.5f, CTimeline::MUSIC_PARKED, -288.0f}};
    for (const auto& s : steps) {
        t.Update(s.dt);
        EXPECT_EQ(t.m_iMusicState, s.state);
        EXPECT_NEAR(t.m_fMusicX, s.x, 1e-3f);
    }
    // A new song while the panel holds keeps it in for the new time.
    t.ShowMusicTrack("One", 7.0f);
    // A full second is enough for the 288 pixels, so the panel is holding when the next song
    // arrives.
    t.Update(1.0f);
    // A null name is accepted and stored as empty text. The hold time is replaced by the new 2 s,
    // not added to what was left.
    t.ShowMusicTrack(nullptr, 2.0f);
    EXPECT_EQ(t.m_iMusicState, CTimeline::MUSIC_HOLD);
    EXPECT_STREQ(t.m_szMusicTrack, "");
    EXPECT_FLOAT_EQ(t.m_fMusicTime, 2.0f);
}

// The first argument shows or hides the button and the second skips the fade. The alpha changes by
// 2 a second, as it does for the strip: 0.1 s of fading out takes it from 1 to 0.8.
TEST_F(TimelineStrip, TutorialButtonFadesAndHidesAtOnce) {
    t.m_iFadeState = CTimeline::SHOWN;
    t.TutorialButtonActive(true, false);
    t.Update(0.25f);
    EXPECT_FLOAT_EQ(t.m_fTutorialAlpha, 0.5f);
    t.Update(0.25f);
    EXPECT_EQ(t.m_iTutorialState, CTimeline::SHOWN);
    t.TutorialButtonActive(false, false);
    t.Update(0.1f);
    EXPECT_EQ(t.m_iTutorialState, CTimeline::FADE_OUT);
    EXPECT_FLOAT_EQ(t.m_fTutorialAlpha, 0.8f);
    t.TutorialButtonActive(false, true);
    EXPECT_EQ(t.m_iTutorialState, CTimeline::HIDDEN);
    EXPECT_FLOAT_EQ(t.m_fTutorialAlpha, 0.0f);
}

// ---- The picture -----------------------------------------------------------------------------------------

constexpr uint8_t kBox[3] = {40, 80, 120};
// The test colours differ clearly from each other and from black, so a probe that hits the wrong
// picture fails well outside its tolerance.
constexpr uint8_t kArrow[3] = {250, 200, 0};

// Draws the timeline into the emulated frame buffer and reads the pixels back. Pictures are
// written to a test disc by WritePictures, which must come before ThreeSegments because Init loads
// them there.
class TimelinePicture : public TextureDiscTest {
protected:
    void SetUp() override {
        TextureDiscTest::SetUp();
        CTimeline::ms_poDictionary = CTimeline::ms_poExerDictionary = nullptr;
        PixelSpace();
        ClearEfb(GXColor{0, 0, 0, 255});
    }
    // The static font pointer refers to a member of this fixture, so it has to be cleared before
    // the fixture is destroyed.
    void TearDown() override {
        CTimeline::ms_poNameFont = nullptr;
        RASTER_SetFont(nullptr);
        TextureDiscTest::TearDown();
    }
    // A plain picture; with clearBottom its lower half is transparent.
    void Texture(const std::string& name, int w, int h, const uint8_t* rgb, bool clearBottom = false) {
        Picture p;
        p.Resize(w, h);
        // The index runs row by row, so i / w is the row. With clearBottom, rows from h / 2 on get
        // alpha 0 and keep their colour.
        for (int i = 0; i < w * h; ++i) {
            p.rgba[4 * i] = rgb[0], p.rgba[4 * i + 1] = rgb[1], p.rgba[4 * i + 2] = rgb[2];
            p.rgba[4 * i + 3] = clearBottom && i / w >= h / 2 ? 0 : 255;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildDmct(p, DmctOptions(), bytes, error)) << error;
        Write("data/gamedata/timeline/" + name + ".dmct", bytes);
    }
    // Plain pictures: white strip layers (the segment colours show as they are), a dark blue name
    // box open in its lower half (y 420 on), yellow arrows, a green tutorial button; equipment icons in red; the names' font.
    void WritePictures() {
        const uint8_t white[3] = {255, 255, 255}, red[3] = {220, 0, 0}, green[3] = {0, 160, 0};
        for (const char* n : {"1", "2", "3"}) Texture(n, 16, 16, white);
        Texture("namebox", 16, 16, kBox, true);
        Texture("arrow", 16, 16, kArrow);
        Texture("tutorial", 104, 36, green);  // 80 x 30 on the screen
        for (const char* n : {"Equip_weights", "Equip_step", "Equip_ball", "Equip_step_weights", "Equip_ball_weights"})
            Texture(n, 8, 8, red);
        // The font's texture and its widths file share one path apart from the ending, since Init
        // is given the path without it and finds both.
        RasterFontOptions o;
        RasterFont font;
        std::string error;
        ASSERT_TRUE(BuildRasterFont(o, font, error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BuildRasterFontTexture(font, true, bytes, error)) << error;
        Write("fonts/names.dmct", bytes);
        const std::string ini = RasterFontWidthsIni(font);
        Write("fonts/names.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
        m_oFont.Init("fonts/names");
        // Checked here so that a font which failed to load is reported with the trace, not later
        // as missing ink.
        ASSERT_NE(m_oFont.m_poTexture, nullptr) << trace;
        CTimeline::ms_poNameFont = &m_oFont;
    }
    // A weights exercise of 10 s, a rest and another of 30 s, realigned on the cursor, shown,
    // the tutorial button in, 7 s along (the first segment reaches under the left box).
    void ThreeSegments() {
        // After realignment the first segment is at 275. Advancing 7 s moves everything 140 pixels
        // left: the first segment spans 135 to 335, the rest 335 to 635, and the third starts at
        // 635, near the right edge of the screen.
        t.Init(nullptr);
        ASSERT_TRUE(t.bAddExercise(&ex1));
        ASSERT_TRUE(t.bAddRest(1));
        ASSERT_TRUE(t.bAddExercise(&ex2));
        t.ReinitExercise(false, true);
        t.TutorialButtonActive(true, false);
        // One second is more than the half second both fades need, so the strip and the button are
        // at full alpha.
        t.Update(1.0f);
        t.AdvanceHud(7.0f);
        // A zero step recomputes the approach for the new positions: (335 - 275) / 125 = 0.48.
        t.Update(0.0f);
    }
    static std::vector<uint8_t> Frame() {
        std::vector<uint8_t> rgba(640 * 480 * 4);
        GXHostReadEfb(0, 0, 640, 480, rgba.data(), nullptr);
        return rgba;
    }
    // Pixels of the rectangle that are not near the background colour.
    static int Ink(int x0, int y0, int x1, int y1, const uint8_t* bg) {
        // The right and bottom edges are left out of the count. A pixel counts when one of its
        // colour channels differs by more than 12, which ignores small blending differences.
        const std::vector<uint8_t> f = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &f[(y * 640 + x) * 4];
                if (std::abs(p[0] - bg[0]) > 12 || std::abs(p[1] - bg[1]) > 12 || std::abs(p[2] - bg[2]) > 12) ++n;
            }
        return n;
    }
    // Pixels of the rectangle with a red over 150: white names at full alpha, where no strip is.
    static int Bright(int x0, int y0, int x1, int y1) {
        const std::vector<uint8_t> f = Frame();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += f[(y * 640 + x) * 4] > 150;
        return n;
    }
    // Three layers of the colours and alphas over black.
    static std::vector<int> Layers(const unsigned (&rgb)[3][3], const float (&alpha)[3]) {
        // Blends back to front, each layer covering what lies below it by its alpha. The current
        // segment's red goes 126.1, 137.4, 159.4 and is cut to 159.
        float c[3] = {0, 0, 0};
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < 3; ++k) c[k] = c[k] * (1.0f - alpha[l]) + rgb[l][k] * alpha[l];
        return {static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2])};
    }

    CTimeline t;
    CExercise ex1 = MakeExercise("Arm Circles", 10.0f, EXEQUIP_WEIGHTS);
    CExercise ex2 = MakeExercise("Jog", 30.0f);
    CRasterFont m_oFont;
};

// Each row is the red, green and blue of one strip layer, back to front. The alphas below follow
// the same order.
constexpr unsigned kCurrent[3][3] = {{191, 227, 247}, {143, 221, 254}, {176, 214, 238}};
constexpr unsigned kOther[3][3] = {{86, 68, 159}, {143, 122, 191}, {129, 111, 181}};
constexpr float kCurrentAlpha[3] = {0.66f, 0.67f, 0.57f};
constexpr float kOtherAlpha[3] = {0.62f, 0.57f, 0.67f};

TEST_F(TimelinePicture, ThreeSegmentsOverAClearedFrame) {
    WritePictures();
    ThreeSegments();
    // The weights icon probe depends on this value: its red of 220 drawn at 0.48 over black gives
    // 105.
    ASSERT_NEAR(t.m_fApproach, 0.48f, 1e-4f);  // the rest at 335
    t.Render();

    const std::vector<int> current = Layers(kCurrent, kCurrentAlpha), other = Layers(kOther, kOtherAlpha);
    // The points are chosen around the edges worked out in ThreeSegments: 300 and 400 lie on
    // either side of the border at 335, and 318 and 320 on either side of the end of a stripe
    // slice. That slice mixes the rest's colours with the current segment's alphas.
    const struct {
        const char* what;
        int x, y;
        std::vector<int> rgb;
    } probes[] = {
        {"current segment", 300, 418, current},
        {"rest segment", 400, 418, other},
        {"stripe slice of the rest's colours", 318, 410, Layers(kOther, kCurrentAlpha)},
        {"stripe slice of its own", 320, 410, current},
        {"current segment under the open box", 200, 430, current},
        {"current segment left of x 150", 145, 430, {0, 0, 0}},
        {"name box", 100, 390, {kBox[0], kBox[1], kBox[2]}},
        {"top arrow", 268, 393, {kArrow[0], kArrow[1], kArrow[2]}},
        {"bottom arrow", 268, 446, {kArrow[0], kArrow[1], kArrow[2]}},
        {"below the strip", 400, 446, {0, 0, 0}},
        {"left of the name box", 30, 450, {0, 0, 0}},
        {"weights icon at the approach's alpha", 31, 413, {105, 0, 0}},
        {"tutorial button", 185, 375, {0, 160, 0}},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(Near(Pixel(p.x, p.y), p.rgb[0], p.rgb[1], p.rgb[2], 3))
            << p.what << ": " << int(Pixel(p.x, p.y)[0]) << " " << int(Pixel(p.x, p.y)[1]) << " "
            << int(Pixel(p.x, p.y)[2]);
    // The names and the current one's icon ink the box.
    EXPECT_GT(Ink(62, 392, 255, 420, kBox), 40);
    EXPECT_TRUE(FrameMatchesGolden(Frame(), 640, 480, std::string(FC_SOURCE_DIR) + "/tests/workout/golden/timeline.png",
                                   std::string(FC_BINARY_DIR) + "/timeline.png"));
}

TEST_F(TimelinePicture, TheSongPanelSlidesInWithTheName) {
    WritePictures();
    const uint8_t panel[3] = {230, 230, 230};
    Texture("music_hud", 16, 16, panel);
    ThreeSegments();
    // Called after ThreeSegments, whose one-second update would otherwise have brought the panel
    // all the way in already.
    t.ShowMusicTrack("A Song", 7.0f);
    t.Update(0.5f);  // half-way in: x -138
    t.Render();
    EXPECT_TRUE(Near(Pixel(100, 120), 230, 230, 230, 2));
    EXPECT_TRUE(Near(Pixel(160, 120), 0, 0, 0, 2));
    // Without clearing, pixels from the half-way picture would remain and could pass for the
    // second one.
    ClearEfb(GXColor{0, 0, 0, 255});
    t.Update(0.5f);  // in
    t.Render();
    EXPECT_TRUE(Near(Pixel(280, 100), 230, 230, 230, 2));
    EXPECT_TRUE(Near(Pixel(5, 150), 230, 230, 230, 2));
    // The name in dark blue from x 87, y 112.
    const std::vector<uint8_t> f = Frame();
    // Counts pixels with a low blue value. The panel's blue is 230, so values under 150 can only
    // come from the name.
    int dark = 0;
    for (int y = 112; y < 130; ++y)
        for (int x = 87; x < 160; ++x) dark += f[(y * 640 + x) * 4 + 2] < 150;
    EXPECT_GT(dark, 20);
    // The area to the left of the name must show plain panel, so the name does not start too
    // early.
    for (int y = 95; y < 150; ++y)
        for (int x = 5; x < 85; ++x) ASSERT_GT(f[(y * 640 + x) * 4 + 2], 200) << x << " " << y;
}

TEST_F(TimelinePicture, NothingWhileHidden) {
    WritePictures();
    ThreeSegments();
    // Set directly, with pictures, font and segments all in place, so the hidden state is the sole
    // reason for drawing nothing. The log starts after the set-up and records just the render.
    t.m_iFadeState = CTimeline::HIDDEN;
    VertexLog log;
    t.Render();
    EXPECT_TRUE(log.primitives.empty());
}

// The slot past the last filled one may hold an old segment; it is not drawn as the current one.
TEST_F(TimelinePicture, NoCurrentNameOrIconPastTheLastSegment) {
    WritePictures();
    ThreeSegments();
    // 40 s is longer than any of the three segments, so three calls are enough to run past the
    // end. The loop stops once the index reaches the count.
    for (int i = 0; i < 3 && t.m_iCurSegment < t.m_iNumSegments; ++i) t.AdvanceHud(40.0f);
    ASSERT_EQ(t.m_iNumSegments, 1);
    ASSERT_EQ(t.m_iCurSegment, 1);
    // Index 1 is now beyond the last filled slot. Giving it a name and equipment means that
    // drawing it by mistake would leave visible pixels.
    std::snprintf(t.m_aoSegments[1].szName, TTimelineSegment::NAME_SIZE, "Stale");
    t.m_aoSegments[1].iEquipment = EXEQUIP_WEIGHTS;
    t.TutorialButtonActive(false, true);
    t.Update(1.5f);  // the splash over
    t.Render();
    EXPECT_EQ(Bright(46, 384, 255, 457), 0) << "no name";
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_EQ(Ink(0, 384, 44, 457, black), 0) << "no icon";
}

// The mask is drawn even when no picture or font could be loaded. Its two rectangles have alpha 0,
// so they are in the vertex log but leave the frame black.
TEST_F(TimelinePicture, MissingPicturesAndFontLeaveOnlyTheDepthMask) {
    ThreeSegments();  // nothing on the disc
    VertexLog log;
    t.Render();
    ASSERT_EQ(log.primitives.size(), 2u);
    const std::vector<std::vector<float>> rects = log.ScreenRects();
    // Left, top, right and bottom of each rectangle. The first spans the strip's height. The
    // second ends at x 150, the same edge at which the strip stops in the golden test: black at
    // 145, visible at 200.
    const float expected[2][4] = {{0.0f, 390.0f, 1280.0f, 460.0f}, {0.0f, 383.0f, 150.0f, 457.0f}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(rects[r][k], expected[r][k], 1e-3f) << r << " " << k;
    for (const GXHostVertex& v : log.Vertices()) EXPECT_EQ(v.clr0[3], 0);
    EXPECT_EQ(Ink(0, 0, 640, 480, std::vector<uint8_t>{0, 0, 0}.data()), 0);
}

}  // namespace
