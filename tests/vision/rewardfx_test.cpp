// The reward effects' set-up from the control points, the level-up burst and the tear-down.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "tests/vision/rewardfx_support.h"

namespace {

using rewardfxtest::RewardFxTest;
using FX = CVirtualScreenFX;

// These tests drive the static state of CVirtualScreenFX and read its lists, counts and handles
// directly. A test first writes the control point or stage files it needs, since Init and InitAt
// build the vines, emitters and stages from them, then runs the effects at a given level for a
// given time. Lists are checked for size and handles for sign before they are used as an index.
// The particle systems are checked beside the effects' own flags, because the two must agree.
class Setup : public RewardFxTest {};

TEST_F(Setup, AMissingControlPointFileGivesNoVinesOrEmittersButTheRest) {
    Init();
    EXPECT_EQ(FX::m_apoVineElements.iGetNbElem(), 0);
    EXPECT_EQ(FX::m_apoLV1ParticleElements.iGetNbElem(), 0);
    EXPECT_EQ(FX::m_apoLV3ParticleElements.iGetNbElem(), 0);
    EXPECT_NE(notices.find("vs_helpers.ini: no vines and no emitters"), std::string::npos) << notices;
    // The glow spline loops for ever.
    ASSERT_GE(FX::m_iAnimatedHelperActor, 0) << notices;
    EXPECT_TRUE(CAnimMgr::bIsPlayingAnimation(FX::m_iAnimatedHelperAnim));
    ASSERT_NE(Played(FX::m_iAnimatedHelperAnim), nullptr);
    EXPECT_EQ(Played(FX::m_iAnimatedHelperAnim)->GetMaxLoops(), static_cast<unsigned int>(-1));
    // The burst exists, switched off.
    ASSERT_GE(FX::m_oStreakChangeGlow.iHandle, 0);
    EXPECT_EQ(CPSysMgr::oPSInsts[FX::m_oStreakChangeGlow.iHandle].iType, 33);
    EXPECT_FALSE(CPSysMgr::oPSInsts[FX::m_oStreakChangeGlow.iHandle].bEnabled);
    // Without a stage file: one stage of 10 s with 10 of every kind but the rings.
    ASSERT_EQ(FX::m_apoLV3StageElements.iGetNbElem(), 1);
    const FX::TStageElement& stage = *FX::m_apoLV3StageElements.poGetAt(0);
    EXPECT_EQ(stage.fTime, 10.0f);
    // The conditional binds looser than the comparison, so this reads as 0 for the rings and 10
    // for the other kinds.
    for (int k = 0; k < FX::NUM_KINDS; ++k) EXPECT_EQ(stage.aiCounts[k], k == FX::KIND_RINGS ? 0 : 10) << k;
    Run(3.0f, 1.0f);  // nothing to light, nothing breaks
}

// Offsets are the point minus the first centre (1, 2, 3), with 15 added to y. The vine at (2, 2,
// 3) becomes (1, 15, 0). The later CenterReference_second must not replace the first centre, or
// every offset here would change.
TEST_F(Setup, PointsAreRaisedAndTakenRelativeToTheCentreAroundTheAnchor) {
    WritePoints({{"Rings_01", 5, 6, 7},
                 {"CenterReference", 1, 2, 3},
                 {"Vine_Leaves_01", 2, 2, 3},
                 {"Doves_left_01", 1, 0, 3},
                 {"Dolphin_right_02", 0, 0, 0},
                 {"CenterReference_second", 100, 100, 100},
                 {"Plain", 0, 0, 0}});
    InitAt(10, 20, 30);
    ASSERT_NE(FX::m_poEffectCenterNode, nullptr);
    EXPECT_EQ(FX::m_poEffectCenterNode->poGetParent(), Root());
    const MTH_CPoint3 root = FX::m_poEffectCenterNode->oGetPosition();
    EXPECT_EQ(root.x, 10.0f);
    EXPECT_EQ(root.y, 20.0f);
    EXPECT_EQ(root.z, 30.0f);
    EXPECT_EQ(FX::m_oCenterPoint.y, 2.0f);  // the first centre, not raised

    // A name with "Vine_" and "Leaves" makes both.
    ASSERT_EQ(FX::m_apoVineElements.iGetNbElem(), 1);
    const FX::TVineFXElement& vine = *FX::m_apoVineElements.poGetAt(0);
    ASSERT_NE(vine.poNode, nullptr);
    EXPECT_STREQ(vine.poNode->szGetName(), "Vine_Leaves_01");
    // A vine hangs under the centre node, so its position stays relative to it and the anchor is
    // not added.
    EXPECT_EQ(vine.poNode->poGetParent(), FX::m_poEffectCenterNode);
    const MTH_CPoint3 r = vine.poNode->oGetPosition();
    EXPECT_FLOAT_EQ(r.x, 1.0f);
    EXPECT_FLOAT_EQ(r.y, 15.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    EXPECT_FLOAT_EQ(vine.poNode->oGetScale().y, 1.55f);
    EXPECT_EQ(FX::m_iTotalNbVines, 1);
    EXPECT_EQ(LitVines(), 0);  // half of one vine is none

    ASSERT_EQ(FX::m_apoLV1ParticleElements.iGetNbElem(), 1);
    const FX::TParticleElement& ring = *FX::m_apoLV1ParticleElements.poGetAt(0);
    EXPECT_EQ(ring.iKind, 4);
    // Emitters hold positions with the anchor included: (5, 6, 7) less the centre is (4, 4, 4),
    // raised to (4, 19, 4), which gives (14, 39, 34).
    EXPECT_FLOAT_EQ(ring.oPos.x, 10.0f + 4.0f);
    EXPECT_FLOAT_EQ(ring.oPos.y, 20.0f + 19.0f);
    EXPECT_FLOAT_EQ(ring.oPos.z, 30.0f + 4.0f);
    EXPECT_EQ(CPSysMgr::oPSInsts[ring.iHandle].iType, 27);
    EXPECT_FALSE(CPSysMgr::oPSInsts[ring.iHandle].bEnabled);

    struct Expected {
        int kind, type;
    };
    // Vine_Leaves_01, Doves_left_01 and Dolphin_right_02. The ring went to the other list and
    // Plain makes nothing.
    const Expected expected[] = {{3, 26}, {0, 29}, {10, 40}};  // in file order
    ASSERT_EQ(FX::m_apoLV3ParticleElements.iGetNbElem(), 3);
    for (int i = 0; i < 3; ++i) {
        const FX::TParticleElement& e = *FX::m_apoLV3ParticleElements.poGetAt(i);
        EXPECT_EQ(e.iKind, expected[i].kind);
        EXPECT_EQ(CPSysMgr::oPSInsts[e.iHandle].iType, expected[i].type);
        EXPECT_FALSE(e.bActive);
    }
    // The ring's kind, 4, stays at 0 here although its emitter exists.
    for (int k = 0; k < FX::NUM_KINDS; ++k) EXPECT_EQ(FX::m_aiNumEmitters[k], k == 0 || k == 3 || k == 10 ? 1 : 0) << k;
}

// Forty vines share 17 models, so models must repeat, while the set of handles shows that no actor
// is shared.
TEST_F(Setup, VinesUseModels01To17EachItsOwnActor) {
    WriteCentreAnd("Vine_", 40);
    Init();
    ASSERT_EQ(FX::m_apoVineElements.iGetNbElem(), 40);
    const std::regex model(".*/swirls_(0[1-9]|1[0-7])\\.xac");
    std::set<int> actors;
    for (int i = 0; i < 40; ++i) {
        const int actor = FX::m_apoVineElements.poGetAt(i)->iActor;
        ASSERT_GE(actor, 0);
        actors.insert(actor);
        EXPECT_TRUE(std::regex_match(CActorMgr::poGetSlot(actor)->m_szPath, model)) << CActorMgr::poGetSlot(actor)->m_szPath;
    }
    EXPECT_EQ(actors.size(), 40u);
    // The vines face away from the centre: +Z turned onto their direction.
    const FX::TVineFXElement& vine = *FX::m_apoVineElements.poGetAt(3);
    MTH_CPoint3 z = vine.poNode->oGetOrientation() * MTH_CPoint3::roZ();
    const MTH_CPoint3 d = vine.poNode->oGetPosition();
    // The node's origin is the centre, so the normalised position, raise included, is the
    // direction to face.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_NEAR(z.x, d.x / length, 1e-4f);
    EXPECT_NEAR(z.y, d.y / length, 1e-4f);
    EXPECT_NEAR(z.z, d.z / length, 1e-4f);
}

TEST_F(Setup, BadNumbersReadAsZeroOrTheDefaults) {
    WritePoints({{"CenterReference", 0, 0, 0}});
    // This text names a point, but its count is not a number and reads as zero, so Rings_0 makes
    // no emitter.
    WriteText(CVirtualScreenFX::HELPERS_PATH,
              "[QVZ2ControlPoints]\nNumControlPoints = two\n[ControlPoint0]\nName = Rings_0\nPosX = lots\n");
    WriteStages("x", {});
    Init();
    EXPECT_EQ(FX::m_apoLV1ParticleElements.iGetNbElem(), 0);
    // A stage file that gives no stage leaves the list empty, unlike a missing file, which gives
    // one default stage. The run below must cope with that.
    EXPECT_EQ(FX::m_apoLV3StageElements.iGetNbElem(), 0);
    Run(2.5f, 1.0f);
}

TEST_F(Setup, ABurstFiresOnlyWhenTheWholeLevelRises) {
    Init();
    const int h = FX::m_oStreakChangeGlow.iHandle;
    struct Case {
        float from, to;
        bool fires;
    };
    for (const Case& c : {Case{1.9f, 2.1f, true}, Case{2.1f, 2.9f, false}, Case{2.1f, 1.9f, false},
                          Case{0.0f, 1.0f, true}, Case{2.9f, 3.0f, true}}) {
        // A burst outlasts the single 0.02 s step, so the one from the case before is put out by
        // hand.
        FX::m_oStreakChangeGlow.bActive = false;
        CPSysMgr::Disable(h);
        // This step can itself be a rise, as from 1.0 to 2.9 in the last case. The order of the
        // cases matters: the two that must not fire reach their start without entering a higher
        // whole level.
        FX::SetCurrentStreakLevel(c.from);
        FX::SetCurrentStreakLevel(c.to);
        FX::Update(0.02f);
        EXPECT_EQ(FX::m_oStreakChangeGlow.bActive, c.fires) << c.from << " -> " << c.to;
        EXPECT_EQ(CPSysMgr::oPSInsts[h].bEnabled, c.fires);
    }
    // It burns 1.2 s.
    Run(3.0f, 1.18f);
    EXPECT_TRUE(FX::m_oStreakChangeGlow.bActive);
    // The level stays at 3.0 from the last case, so no new burst restarts the time.
    Run(3.0f, 0.04f);
    EXPECT_FALSE(FX::m_oStreakChangeGlow.bActive);
    EXPECT_FALSE(CPSysMgr::oPSInsts[h].bEnabled);
}

TEST_F(Setup, ASecondPhaseStartsWithZeroEmitterCounts) {
    WritePoints({{"CenterReference", 0, 0, 0}, {"Stars_1", 1, 0, 0}, {"Stars_2", 2, 0, 0}, {"Rings_1", 0, 0, 1}});
    Init();
    EXPECT_EQ(FX::m_aiNumEmitters[5], 2);
    FX::SetCurrentStreakLevel(2.5f);
    FX::Finish();
    for (int k = 0; k < FX::NUM_KINDS; ++k) EXPECT_EQ(FX::m_aiNumEmitters[k], 0);
    EXPECT_EQ(FX::m_fCurrentStreakLevel, 0.0f);
    EXPECT_EQ(FX::m_poEffectCenterNode, nullptr);
    EXPECT_EQ(FX::m_poSceneGraph, nullptr);
    Init();
    // Counts left over from the first phase would make this 4.
    EXPECT_EQ(FX::m_aiNumEmitters[5], 2);
    EXPECT_EQ(FX::m_apoLV3ParticleElements.iGetNbElem(), 2);
    EXPECT_EQ(FX::m_apoLV1ParticleElements.iGetNbElem(), 1);
    Run(2.5f, 0.1f);
    // The default stage asks for 10 of this kind, but only the two that exist can be lit.
    EXPECT_EQ(Lit(FX::m_apoLV3ParticleElements, 5), 2);
}

}  // namespace
