// The reward vines: how many are lit, their growth and withering, their shader parameter by level.
#include <gtest/gtest.h>

#include "tests/vision/rewardfx_support.h"

namespace {

using rewardfxtest::RewardFxTest;
using FX = CVirtualScreenFX;

class Vines : public RewardFxTest {
protected:
    // n vines, each given geometry so that its parameter can be read.
    void InitVines(int n) {
        WriteCentreAnd("Vine_", n);
        Init();
        ASSERT_EQ(FX::m_apoVineElements.iGetNbElem(), n);
        for (int i = 0; i < n; ++i)
            GiveGeometry(Vine(i).iActor, "swirl.xac", {{"swirl", -1, 0, 0, 0, 1.0f, 1.0f, "swirl"}});
    }
    static FX::TVineFXElement& Vine(int i) { return *FX::m_apoVineElements.poGetAt(i); }
    static float Param(int i) { return Parameter(Vine(i).iActor, SHADER_PARAM_CUSTOM1).x; }
    static int FirstLit() {
        for (int i = 0; i < FX::m_apoVineElements.iGetNbElem(); ++i)
            if (Vine(i).bSelected) return i;
        return -1;
    }
};

TEST_F(Vines, HalfAreLitAtATimeAndOneVineIsNeverLit) {
    InitVines(7);
    EXPECT_EQ(FX::m_iTotalNbVines, 7);
    EXPECT_EQ(FX::m_iMaxReqVines, 3);
    EXPECT_EQ(LitVines(), 3);
    for (int i = 0; i < 7; ++i) {
        if (!Vine(i).bSelected) continue;
        EXPECT_TRUE(Vine(i).bGrowing);
        EXPECT_GE(Vine(i).fSpeed, 1.5f);
        EXPECT_LE(Vine(i).fSpeed, 2.49f + 1e-5f);
    }
    // Vines retire and others take their turn: three stay lit.
    for (int step = 0; step < 600; ++step) {
        Run(2.0f, 0.05f, 0.05f);
        ASSERT_EQ(LitVines(), 3) << step;
    }
}

TEST_F(Vines, OneVineIsNeverLitAndNoVinesDoNothing) {
    InitVines(1);
    EXPECT_EQ(FX::m_iMaxReqVines, 0);
    Run(3.0f, 5.0f);
    EXPECT_EQ(LitVines(), 0);
    EXPECT_FLOAT_EQ(Param(0), -0.2f);
}

TEST_F(Vines, TheParameterFollowsGrowthAndLevel) {
    InitVines(2);
    const int lit = FirstLit();
    ASSERT_GE(lit, 0);
    const int unlit = 1 - lit;
    Run(2.0f, 0.5f);
    const float growth = Vine(lit).fGrowth;
    ASSERT_GT(growth, 0.0f);
    ASSERT_TRUE(Vine(lit).bGrowing);
    struct Case {
        float level, factor;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{1.0f, 0.0f}, Case{1.5f, 0.5f}, Case{2.0f, 1.0f}, Case{3.0f, 1.0f}}) {
        FX::SetCurrentStreakLevel(c.level);
        FX::UpdateVineElements(0.0f);
        EXPECT_FLOAT_EQ(Param(lit), growth * c.factor - 0.2f) << c.level;
        EXPECT_FLOAT_EQ(Param(unlit), -0.2f) << c.level;
    }
}

TEST_F(Vines, GrowthEndsAtExactlyOneThenZero) {
    InitVines(2);
    const int lit = FirstLit();
    FX::SetCurrentStreakLevel(2.0f);
    const float speed = Vine(lit).fSpeed;
    FX::UpdateVineElements(10.0f);
    EXPECT_EQ(Vine(lit).fGrowth, 1.0f);
    EXPECT_FALSE(Vine(lit).bGrowing);
    EXPECT_TRUE(Vine(lit).bSelected);
    EXPECT_FLOAT_EQ(Param(lit), 0.8f);
    // Withering at 0.2 a second per unit of speed.
    FX::UpdateVineElements(1.0f);
    EXPECT_FLOAT_EQ(Vine(lit).fGrowth, 1.0f - 0.2f * speed);
    FX::UpdateVineElements(10.0f);
    // Released at exactly 0; a vine is lit again at once (maybe the same one).
    EXPECT_EQ(LitVines(), 1);
    const int next = FirstLit();
    if (next != lit) {
        EXPECT_EQ(Vine(lit).fGrowth, 0.0f);
        EXPECT_FALSE(Vine(lit).bGrowing);
    }
    EXPECT_EQ(Vine(next).fGrowth, 0.0f);
    EXPECT_TRUE(Vine(next).bGrowing);
}

}  // namespace
