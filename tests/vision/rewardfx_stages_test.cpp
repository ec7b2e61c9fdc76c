// The reward rings and the third-level stages.
#include <gtest/gtest.h>

#include "tests/vision/rewardfx_support.h"

namespace {

using rewardfxtest::RewardFxTest;
using rewardfxtest::Stage;
using FX = CVirtualScreenFX;

// Checks how many effects burn for a given streak level: rings at the first level, and timed
// stages of stars, doves and leaves from level 2 up. A test writes its control points, and for
// stages their file too, before Init, because Init builds the element lists from them. Run then
// holds a level while it steps the effects, and Lit counts the active elements. The elements are
// static and keep their times between calls, so successive runs in one test continue from each
// other.
class Rings : public RewardFxTest {};

TEST_F(Rings, TheNumberLitIsTheLevelTimesASeventhOfTheRings) {
    WriteCentreAnd("Rings_", 14);
    Init();
    // 14 / 7 = 2 rings per level. The number lit is the product cut to a whole number: 1.5 * 2 =
    // 3, but 0.4 * 2 = 0.8 gives 0.
    EXPECT_EQ(FX::m_iMaxParticlesAtonce, 2);
    struct Case {
        float level;
        int lit;
    };
    for (const Case& c : {Case{1.5f, 3}, Case{3.0f, 6}, Case{0.4f, 0}, Case{1.0f, 2}}) {
        // Here a Run is a single update, so 200 of them hold the level for 4 s, twice a ring's 2
        // s, and rings left from the level before can run out.
        for (int frame = 0; frame < 200; ++frame) {
            Run(c.level, 0.02f);
            ASSERT_GE(Lit(FX::m_apoLV1ParticleElements), c.lit) << c.level;
            // Rings that ran out are switched off before new ones light: never more than wanted
            // plus those not yet seen out.
            ASSERT_LE(Lit(FX::m_apoLV1ParticleElements), std::max(c.lit, 6)) << c.level;
        }
        // Once a level has held for 2 s, exactly the wanted number burns after each update.
        int running = 0;
        for (int i = 0; i < FX::m_apoLV1ParticleElements.iGetNbElem(); ++i) {
            const FX::TParticleElement& e = *FX::m_apoLV1ParticleElements.poGetAt(i);
            // An active ring whose time is still negative is not counted as burning.
            if (e.bActive && e.fTime >= 0.0f) ++running;
            EXPECT_LT(e.fTime, 2.0f);
        }
        EXPECT_EQ(running, c.lit) << c.level;
    }
}

TEST_F(Rings, FewerThanSevenRingsNeverLight) {
    WriteCentreAnd("Rings_", 6);
    Init();
    // 6 / 7 is 0 in whole numbers, so even level 3 asks for 3 * 0 rings.
    EXPECT_EQ(FX::m_iMaxParticlesAtonce, 0);
    Run(3.0f, 3.0f);
    EXPECT_EQ(Lit(FX::m_apoLV1ParticleElements), 0);
}

class Stages : public RewardFxTest {
protected:
    // Three stars, two doves on the left, one leaves emitter.
    void WriteEmitters() {
        WritePoints({{"CenterReference", 0, 0, 0},
                     {"Stars_1", 1, 0, 0},
                     {"Stars_2", 2, 0, 0},
                     {"Stars_3", 3, 0, 0},
                     {"Doves_left_1", 4, 0, 0},
                     {"Doves_left_2", 5, 0, 0},
                     {"Leaves_1", 6, 0, 0}});
    }
    // Kinds as the tests use them: 0 is doves on the left, 3 leaves, 5 stars; -1 counts all.
    static int LitLV3(int kind = -1) { return Lit(FX::m_apoLV3ParticleElements, kind); }
};

TEST_F(Stages, TwoTenSecondStagesAtLevelTwoAndAHalfForTwentyFiveSeconds) {
    WriteEmitters();
    WriteStages("2", {{"10", {{"Stars", "1"}, {"Doves Left", "0"}, {"Leaves", "0"}}},
                      {"10", {{"Stars", "0"}, {"Doves Left", "2"}, {"Leaves", "1"}}}});
    Init();
    FX::SetCurrentStreakLevel(1.9f);
    FX::Update(0.02f);
    EXPECT_EQ(LitLV3(), 0);
    Run(2.5f, 0.1f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 0);
    EXPECT_EQ(LitLV3(5), 1);
    EXPECT_EQ(LitLV3(), 1);
    // With the 0.1 s before, the time is now 10.1 s, just past the first stage.
    Run(2.5f, 10.0f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 1);
    EXPECT_EQ(LitLV3(5), 0);
    EXPECT_EQ(LitLV3(0), 2);
    EXPECT_EQ(LitLV3(3), 1);
    Run(2.5f, 15.0f);  // the last stage holds
    EXPECT_EQ(FX::m_iCurLV3Stage, 1);
    EXPECT_EQ(LitLV3(), 3);
}

TEST_F(Stages, BelowTwoAllGoOffAtOnceAndAReturnStartsAtStageOne) {
    WriteEmitters();
    WriteStages("2", {{"1", {{"Stars", "2"}}}, {"10", {{"Stars", "3"}}}});
    Init();
    Run(2.2f, 2.0f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 1);
    EXPECT_EQ(LitLV3(5), 3);
    Run(1.99f, 0.02f);
    EXPECT_EQ(LitLV3(), 0);
    // Lit looks at active elements alone, so the particle systems are checked here directly.
    for (int i = 0; i < FX::m_apoLV3ParticleElements.iGetNbElem(); ++i)
        EXPECT_FALSE(CPSysMgr::oPSInsts[FX::m_apoLV3ParticleElements.poGetAt(i)->iHandle].bEnabled);
    Run(2.0f, 0.02f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 0);
    EXPECT_EQ(LitLV3(5), 2);
    // A whole-level change at 2 and above restarts too.
    Run(2.5f, 1.5f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 1);
    Run(3.0f, 0.02f);
    EXPECT_EQ(FX::m_iCurLV3Stage, 0);
}

TEST_F(Stages, AskingMoreThanExistLightsAllOfThatKind) {
    WriteEmitters();
    WriteStages("1", {{"10", {}}});  // 10 of every kind by default
    Init();
    Run(2.0f, 0.1f);
    // Ten are asked for, but the disc has three stars, two doves and one leaves emitter.
    EXPECT_EQ(LitLV3(5), 3);
    EXPECT_EQ(LitLV3(0), 2);
    EXPECT_EQ(LitLV3(3), 1);
}

TEST_F(Stages, ZeroStagesStayDark) {
    WriteEmitters();
    WriteStages("0", {});
    Init();
    EXPECT_EQ(FX::m_apoLV3StageElements.iGetNbElem(), 0);
    // Levels that would light a stage must cope with an empty stage list.
    Run(2.5f, 2.0f);
    Run(3.0f, 1.0f);
    EXPECT_EQ(LitLV3(), 0);
}

}  // namespace
