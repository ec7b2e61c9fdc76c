// The body-zone arrows: which arrows a kind and the exercise's side show, where they stand by the
// coach's bones (standing and kneeling), their two blinks, and the renderer emptied each frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "render/effects/bbrenderer.h"
#include "render/effects/sfxvars.h"
#include "render/texture/manager/texmgr.h"
#include "foundation/pakfile.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/props.h"
#include "tools/lib/texture_writer.h"
#include "workout/coach.h"
#include "workout/exercise.h"
#include "workout/vfeedbacks.h"
#include "workout/workoutmgr.h"

namespace {

using actorstest::ActorsTest;

// The coach's bones the arrows stand by, at plain positions.
const MTH_CPoint3 kBicepR(-30.0f, 0.0f, 130.0f);
const MTH_CPoint3 kBicepL(30.0f, 0.0f, 130.0f);
// The leg arrows and those of NEGFB_OTHER are placed from this bone, the arm arrows from the
// biceps.
const MTH_CPoint3 kWaist(0.0f, 0.0f, 100.0f);
// The effects' view: everything 500 units in front of the eye and 7 to the left.
const MTH_CPoint3 kView(-7.0f, 0.0f, -500.0f);

// One billboard read back from the renderer, in the space of the effects' view. The corner offset
// is enough to tell both the turn and the mirroring.
struct Arrow {
    MTH_CPoint3 centre;
    float cornerX, cornerY;  // offset of vertex 0 from the centre
    unsigned int alpha;
};

// Runs the arrows against a real actor file loaded as the coach, with a view that only shifts and
// one exercise made current. The tests change that exercise's pose and side, call SetError and
// Update, and read the billboards back.
class ArrowsTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        Picture picture;
        picture.Resize(8, 8);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(BuildDmct(picture, DmctOptions(), bytes, error)) << error;
        // The texture must be on the disc before arrows.Init() below asks for it.
        Write("data/gamedata/feedbacks/textures/Arrow.dmct", bytes);

        // Waist under hips, biceps under the waist, in their parent's space.
        std::vector<props::PropNode> nodes = {
            {"Long_Hips", -1, 0, 0, 90},
            {"Long_Waist", 0, kWaist.x, kWaist.y, kWaist.z - 90},
            {"Long_Bicep_R02", 1, kBicepR.x, kBicepR.y, kBicepR.z - kWaist.z},
            {"Long_Bicep_L02", 1, kBicepL.x, kBicepL.y, kBicepL.z - kWaist.z},
        };
        // Offsets are relative to the parent, so heights add up along the chain: hips 90, waist
        // 100 - 90 = 10, biceps 130 - 100 = 30, which puts the biceps back at 130.
        Kinema::Actor* actor = props::BuildProp("bones", nodes);
        ASSERT_NE(actor, nullptr);
        Write("data/actors/bones/bones.xac", animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes);
        delete actor;
        const int h = CActorMgr::iLoadActor("data/actors/bones/bones.xac", Root(), false);
        ASSERT_GE(h, 0);
        CCoachMgr::SetUp(h);
        CActorMgr::Update(0.0f);

        // The view matrix is a global shared with other effects, so it is saved here and put back
        // in TearDown.
        savedView = oSFXViewMat;
        MTH_CMat4x4 view;
        view.Translate(kView);
        oSFXViewMat = view;

        // The manager holds a plain pointer to a member of this fixture; TearDown clears it before
        // the exercise goes away.
        CWorkoutMgr::m_apoExercises[0] = &exercise;
        CWorkoutMgr::m_iNumExercises = 1;
        CWorkoutMgr::m_iCurExercise = 0;
        CWorkoutMgr::m_bResting = CWorkoutMgr::m_bFinished = false;
        exercise.m_ePose = EXPOSE_STANDING;
        // -1 names no side, so both arrows of a pair are shown unless a test sets another value.
        exercise.m_iAnimFixSide = -1;
        arrows.Init();
        ASSERT_NE(arrows.m_poArrowTex, nullptr);
    }
    void TearDown() override {
        CWorkoutMgr::m_iNumExercises = 0;
        CWorkoutMgr::m_apoExercises[0] = nullptr;
        oSFXViewMat = savedView;
        CCoachMgr::Finish();
        ActorsTest::TearDown();
    }

    // The arrows the last update collected.
    std::vector<Arrow> Drawn() const {
        std::vector<Arrow> out;
        const CBBRenderer* r = arrows.poGetRenderer();
        for (int i = 0; i < r->iGetBillboardCount(); ++i) {
            // Three floats per vertex: p[0] starts vertex 0 and p[6] vertex 2, the opposite
            // corner, so their midpoint is the centre whatever the turn.
            const float* p = r->pfGetPositions(i);
            Arrow a;
            a.centre = MTH_CPoint3((p[0] + p[6]) / 2, (p[1] + p[7]) / 2, p[2]);
            a.cornerX = p[0] - a.centre.x;
            a.cornerY = p[1] - a.centre.y;
            a.alpha = r->puiGetColours(i)[0] >> 24;
            out.push_back(a);
        }
        return out;
    }
    // The arrow at the scene point (a bone plus an offset) turned by the angle, corner (-23, -23)
    // turned, or mirrored (corner (23, -23)).
    static void ExpectArrow(const Arrow& a, const MTH_CPoint3& at, float angle, bool mirrored, const std::string& what) {
        // The view has no rotation, so a scene point moves by kView alone: the right arm's arrow
        // at (-85, 0, 172) is expected at (-92, 0, -328).
        EXPECT_NEAR(a.centre.x, at.x + kView.x, 1e-3f) << what;
        EXPECT_NEAR(a.centre.y, at.y + kView.y, 1e-3f) << what;
        EXPECT_NEAR(a.centre.z, at.z + kView.z, 1e-3f) << what;
        // Mirroring flips x before the turn is applied, so at angle 0 the corner goes from (-23,
        // -23) to (23, -23).
        const float p = mirrored ? 23.0f : -23.0f, q = -23.0f;
        EXPECT_NEAR(a.cornerX, p * std::cos(angle) + q * std::sin(angle), 1e-3f) << what;
        EXPECT_NEAR(a.cornerY, -p * std::sin(angle) + q * std::cos(angle), 1e-3f) << what;
    }
    static MTH_CPoint3 Plus(const MTH_CPoint3& p, float x, float y, float z) {
        return MTH_CPoint3(p.x + x, p.y + y, p.z + z);
    }

    CVFeedbacks arrows;
    CExercise exercise;
    MTH_CMat4x4 savedView;
};

// About 135 degrees: the corner (-23, -23) turns to about (0, 32.5), while the left angle of about
// -45 degrees takes it to (0, -32.5). The two leg arrows therefore point in opposite directions.
constexpr float kRightAngle = 2.35622f;
constexpr float kLeftAngle = -0.785375f;

TEST_F(ArrowsTest, ArmsStandBesideTheBicepsAndTheSideLeavesOneOut) {
    const MTH_CPoint3 right = Plus(kBicepR, -55, 0, 42), left = Plus(kBicepL, 55, 0, 42);
    arrows.SetError(NEGFB_BOTH_ARMS, true);
    arrows.Update(0.05f);
    std::vector<Arrow> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 2u);
    ExpectArrow(drawn[0], right, 0.0f, false, "right arm");
    ExpectArrow(drawn[1], left, 0.0f, true, "left arm, mirrored");
    // Both arrows share the texture and blend mode and so go into a single batch.
    EXPECT_EQ(arrows.poGetRenderer()->iGetBatchIndex(), 1);
    EXPECT_EQ(arrows.poGetRenderer()->roGetBatch(0).poTexture, arrows.m_poArrowTex);
    EXPECT_EQ(arrows.poGetRenderer()->roGetBatch(0).eBlendMode, E3D_BM_ALPHA);

    // The kind and the side are two filters that must both let an arm through. Side 0 keeps only
    // the right arm and side 1 only the left, so NEGFB_LEFT_ARM with side 0 draws nothing; -1 and
    // 2 leave neither out.
    const struct {
        eDefineNegFeedback kind;
        int side;
        std::vector<bool> rightLeft;  // which of the two are drawn
    } cases[] = {
        {NEGFB_LEFT_ARM, -1, {false, true}}, {NEGFB_RIGHT_ARM, -1, {true, false}}, {NEGFB_BOTH_ARMS, 0, {true, false}},
        {NEGFB_BOTH_ARMS, 1, {false, true}}, {NEGFB_LEFT_ARM, 0, {false, false}},  {NEGFB_BOTH_ARMS, 2, {true, true}},
    };
    for (const auto& c : cases) {
        exercise.m_iAnimFixSide = c.side;
        arrows.SetError(c.kind, true);
        arrows.Update(0.05f);
        drawn = Drawn();
        const std::string what = "kind " + std::to_string(c.kind) + " side " + std::to_string(c.side);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(c.rightLeft[0] + c.rightLeft[1])) << what;
        if (c.rightLeft[0]) ExpectArrow(drawn[0], right, 0.0f, false, what);
        // The right arm is drawn first, so the left is the last entry whether one or two arrows
        // are present.
        if (c.rightLeft[1]) ExpectArrow(drawn.back(), left, 0.0f, true, what);
    }
}

TEST_F(ArrowsTest, ARightArmFaultOnTheRightSideDrawsNothingButBlinks) {
    exercise.m_iAnimFixSide = 1;
    arrows.SetError(NEGFB_RIGHT_ARM, true);
    arrows.Update(0.1f);
    EXPECT_EQ(arrows.poGetRenderer()->iGetBillboardCount(), 0);
    // The opacity advances although no billboard was made, so the blink does not depend on what is
    // visible.
    EXPECT_NEAR(arrows.m_fOpacity, 0.426667f, 1e-5f);
    // At 0.426667 per 0.1 s the second update reaches about 0.853 and the third would pass 1; by
    // the fourth the opacity has peaked once and is falling.
    for (int i = 0; i < 3; ++i) arrows.Update(0.1f);
    EXPECT_EQ(arrows.m_iBlinks, 1);
    EXPECT_FALSE(arrows.m_bGrowing);
}

TEST_F(ArrowsTest, LegsFollowTheSide) {
    // The left arrow is given relative to the right one: 90 - 180 = -90 across and -50 - 2.5 =
    // -52.5 down from the waist.
    const MTH_CPoint3 right = Plus(kWaist, 90, 0, -50), left = Plus(right, -180, 0, -2.5f);
    // The sides work the other way round than for the arms: 0 keeps the left leg and 1 the right.
    // Values other than 0 and 1 keep both.
    const struct {
        int side;
        bool right, left;
    } cases[] = {{-1, true, true}, {0, false, true}, {1, true, false}, {3, true, true}};
    for (const auto& c : cases) {
        exercise.m_iAnimFixSide = c.side;
        arrows.SetError(NEGFB_BOTH_LEGS, true);
        arrows.Update(0.05f);
        const std::vector<Arrow> drawn = Drawn();
        const std::string what = "side " + std::to_string(c.side);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(c.right + c.left)) << what;
        if (c.right) ExpectArrow(drawn[0], right, kRightAngle, false, what + " right leg");
        if (c.left) ExpectArrow(drawn.back(), left, kLeftAngle, false, what + " left leg");
    }
    // One leg's kind shows that leg only.
    exercise.m_iAnimFixSide = -1;
    // Setting a kind replaces the one before it, so NEGFB_BOTH_LEGS needs no switching off first.
    arrows.SetError(NEGFB_LEFT_LEG, true);
    arrows.Update(0.05f);
    ASSERT_EQ(Drawn().size(), 1u);
    ExpectArrow(Drawn()[0], left, kLeftAngle, false, "left leg alone");
    arrows.SetError(NEGFB_RIGHT_LEG, true);
    arrows.Update(0.05f);
    ASSERT_EQ(Drawn().size(), 1u);
    ExpectArrow(Drawn()[0], right, kRightAngle, false, "right leg alone");
}

TEST_F(ArrowsTest, PositionsForStandingAndKneelingPoses) {
    // Leg arrows sit 50 below the waist when standing or on the ball, and at waist height when
    // kneeling or sitting. NEGFB_OTHER stays at waist height; kneeling moves its right arrow out
    // from 90 to 150, but the left one goes from -90 to -150 only when side 0 shows it alone. The
    // left arrow is 2.5 lower throughout.
    const struct {
        eExPose pose;
        eDefineNegFeedback kind;
        int side;
        std::vector<MTH_CPoint3> at;  // in drawing order
    } cases[] = {
        {EXPOSE_STANDING, NEGFB_BOTH_LEGS, -1, {Plus(kWaist, 90, 0, -50), Plus(kWaist, -90, 0, -52.5f)}},
        {EXPOSE_KNEELING, NEGFB_BOTH_LEGS, -1, {Plus(kWaist, 90, 0, 0), Plus(kWaist, -90, 0, -2.5f)}},
        {EXPOSE_SITTING, NEGFB_BOTH_LEGS, -1, {Plus(kWaist, 90, 0, 0), Plus(kWaist, -90, 0, -2.5f)}},
        {EXPOSE_BALLSIT, NEGFB_BOTH_LEGS, -1, {Plus(kWaist, 90, 0, -50), Plus(kWaist, -90, 0, -52.5f)}},
        {EXPOSE_STANDING, NEGFB_OTHER, -1, {Plus(kWaist, 90, 0, 0), Plus(kWaist, -90, 0, -2.5f)}},
        {EXPOSE_KNEELING, NEGFB_OTHER, -1, {Plus(kWaist, 150, 0, 0), Plus(kWaist, -90, 0, -2.5f)}},
        {EXPOSE_KNEELING, NEGFB_OTHER, 0, {Plus(kWaist, -150, 0, -2.5f)}},
        {EXPOSE_KNEELING, NEGFB_OTHER, 1, {Plus(kWaist, 150, 0, 0)}},
        {EXPOSE_STANDING, NEGFB_OTHER, 0, {Plus(kWaist, -90, 0, -2.5f)}},
    };
    for (const auto& c : cases) {
        exercise.m_ePose = c.pose;
        exercise.m_iAnimFixSide = c.side;
        arrows.SetError(c.kind, true);
        arrows.Update(0.05f);
        const std::vector<Arrow> drawn = Drawn();
        const std::string what =
            "pose " + std::to_string(c.pose) + " kind " + std::to_string(c.kind) + " side " + std::to_string(c.side);
        ASSERT_EQ(drawn.size(), c.at.size()) << what;
        // The turn follows from the side of the waist the arrow stands on, and none of these
        // arrows is mirrored.
        for (size_t i = 0; i < drawn.size(); ++i)
            ExpectArrow(drawn[i], c.at[i], c.at[i].x > kWaist.x ? kRightAngle : kLeftAngle, false, what);
    }
    // Without a current exercise the coach stands and no side is left out.
    CWorkoutMgr::m_bResting = true;
    // With this exercise in force there would be one arrow at -150; resting must hide both its
    // pose and its side, which gives two arrows with the first at the standing distance of 90.
    exercise.m_ePose = EXPOSE_KNEELING;
    exercise.m_iAnimFixSide = 0;
    arrows.SetError(NEGFB_OTHER, true);
    arrows.Update(0.05f);
    EXPECT_EQ(arrows.m_iSide, -1);
    ASSERT_EQ(Drawn().size(), 2u);
    ExpectArrow(Drawn()[0], Plus(kWaist, 90, 0, 0), kRightAngle, false, "no exercise");
    CWorkoutMgr::m_bResting = false;
}

// Opacity steps of 0.05 s: up to 1 in five, down to 0.1 in five, up again.
TEST_F(ArrowsTest, TwoBlinksThenSteadyAndSwitchingKindsKeepsTheCount) {
    arrows.SetError(NEGFB_BOTH_ARMS, true);
    std::vector<float> opacity;
    // Three climbs and two falls of about five updates each take some 25, so the last of the 30
    // updates show the steady state.
    for (int i = 0; i < 30; ++i) {
        arrows.Update(0.05f);
        opacity.push_back(arrows.m_fOpacity);
        ASSERT_FALSE(Drawn().empty());
        // The alpha is a whole number from 0 to 255, hence the tolerance of one step.
        EXPECT_NEAR(static_cast<float>(Drawn()[0].alpha), 255.0f * arrows.m_fOpacity, 1.0f) << i;
    }
    // Counts each step from exactly 1 to something lower; the exact comparison works because the
    // climb is cut off at 1.
    int turnsDown = 0;
    for (size_t i = 1; i + 1 < opacity.size(); ++i)
        if (opacity[i] == 1.0f && opacity[i + 1] < 1.0f) ++turnsDown;
    EXPECT_EQ(turnsDown, 2);
    EXPECT_EQ(arrows.m_iBlinks, 2);
    // The falls stop exactly at 0.1; only the first sample, on the way up from the start, is
    // allowed to be lower.
    EXPECT_EQ(*std::min_element(opacity.begin(), opacity.end()), opacity[0] < 0.1f ? opacity[0] : 0.1f);
    EXPECT_EQ(opacity.back(), 1.0f);

    // Straight to another kind: no new flash.
    arrows.SetError(NEGFB_BOTH_LEGS, true);
    // The blink count of 2 carries over to the new kind, so the opacity stays at 1.
    for (int i = 0; i < 10; ++i) {
        arrows.Update(0.05f);
        EXPECT_EQ(arrows.m_fOpacity, 1.0f) << i;
    }
    // Switched off and on again: the count restarts and the arrows flash.
    arrows.SetError(NEGFB_BOTH_LEGS, false);
    EXPECT_EQ(arrows.m_iBlinks, 0);
    arrows.SetError(NEGFB_BOTH_LEGS, true);
    arrows.Update(0.05f);
    // The opacity is still 1 from before, so the first update only turns the direction round, and
    // the drop shows in the one after it.
    EXPECT_FALSE(arrows.m_bGrowing);
    arrows.Update(0.05f);
    EXPECT_LT(arrows.m_fOpacity, 1.0f);
}

TEST_F(ArrowsTest, WithoutAFlagTheRendererIsEmptiedAndTheOpacityKept) {
    arrows.SetError(NEGFB_OTHER, true);
    arrows.Update(0.05f);
    ASSERT_EQ(Drawn().size(), 2u);
    // Clearing stops the blink where it is: the update below empties the billboards and batches
    // but must not move this value.
    const float kept = arrows.m_fOpacity;
    arrows.ClearError();
    for (bool on : arrows.m_abActive) EXPECT_FALSE(on);
    arrows.Update(0.05f);
    EXPECT_EQ(arrows.poGetRenderer()->iGetBillboardCount(), 0);
    EXPECT_EQ(arrows.poGetRenderer()->iGetBatchIndex(), 0);
    EXPECT_EQ(arrows.m_fOpacity, kept);
    arrows.Render();  // draws nothing, and does not fail

    // A kind outside 0 to 6 only switches the others off.
    arrows.SetError(NEGFB_OTHER, true);
    // NEGFB_OTHER is set first so that there is a flag to switch off; 9 has no flag of its own,
    // and none may be set for it.
    arrows.SetError(static_cast<eDefineNegFeedback>(9), true);
    for (bool on : arrows.m_abActive) EXPECT_FALSE(on);
}

TEST_F(ArrowsTest, WithoutTheTextureNothingIsDrawnButTheArrowsStillBlink) {
    CVFeedbacks bare;
    // SetUp has already loaded the arrow texture, so the loaded copy, the file entry and the file
    // on the disc all have to go, or Init could still find it.
    CTexMgr::Invalidate(-1);
    CPAKFileMgr::DeleteFile("data/gamedata/feedbacks/textures/Arrow.dmct");
    std::remove((disc / "data/gamedata/feedbacks/textures/Arrow.dmct").c_str());
    Index();
    // Emptied just before Init so that the notice checked below can only come from that call.
    notices.clear();
    bare.Init();
    EXPECT_EQ(bare.m_poArrowTex, nullptr);
    // The notice names the texture as Arrow.tga, although the file on the disc is Arrow.dmct.
    EXPECT_NE(notices.find("Arrow.tga"), std::string::npos) << notices;
    bare.SetError(NEGFB_BOTH_ARMS, true);
    bare.Update(0.1f);
    EXPECT_EQ(bare.poGetRenderer()->iGetBillboardCount(), 0);
    // A missing texture suppresses the billboards only; the blink state moves on as in the case
    // where the side leaves the arrow out.
    EXPECT_GT(bare.m_fOpacity, 0.0f);
}

}  // namespace
