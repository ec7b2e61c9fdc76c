// The coach's look-at controller: the constraint sets, bones added once by exact name, the
// post-rotations chosen by the sets, fades over 0.3 s, and the head following a target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "animation/animatedmodel.h"
#include "animation/core/swingandtwist.h"
#include "animation/library/actorinstance.h"
#include "animation/library/lookatcontroller.h"
#include "animation/library/transformdata.h"
#include "animation/lookatctrl.h"
#include "animation/nodequery.h"
#include "tests/animation/actors_support.h"
#include "tools/lib/anim/coach.h"

namespace {

using actorstest::ActorsTest;
using Constraints = CLookAtController::LookAtEulerConstraints;

// Angles are in radians. Both spine sets centre their first axis on -1.5707964 (-pi/2) with 0.3 to
// each side: -1.8707964 to -1.2707964.
TEST(LookAtSets, HaveTheirValues) {
    const struct {
        const Constraints& set;
        float min[3], max[3];
    } cases[] = {
        {CLookAtController::EC_R_EYE, {-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}},
        {CLookAtController::EC_L_EYE, {-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 0.0f}},
        {CLookAtController::EC_HEAD, {-0.2094395f, -1.0471976f, 0.0f}, {1.7278760f, 1.4279967f, 0.0f}},
        {CLookAtController::EC_SPINE_UP, {-1.8707964f, -0.1f, 0.0f}, {-1.2707964f, 0.1f, 0.0f}},
        {CLookAtController::EC_SPINE_DN, {-1.8707964f, 0.0f, 0.0f}, {-1.2707964f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(c.set.m_afMin[i], c.min[i], 1e-6f) << i;
            EXPECT_NEAR(c.set.m_afMax[i], c.max[i], 1e-6f) << i;
        }
}

// Fixture with the coach's model and a look-at controller bound to it, without any bone added yet.
class CoachLook : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        ASSERT_TRUE(model.bSetUpActor(Coach(), "data/actors/coach/coach.xac", Root()));
        model.Update(0.0f);
        look.Init(&model);
    }
    void TearDown() override {
        // The library controllers go with the model's instance, so the look-at controller finishes
        // while that instance still exists.
        look.Finish();
        model.Reset();
        ActorsTest::TearDown();
    }
    Kinema::ActorInstance* Instance() { return model.poGetActorInstance(); }
    // Null for a slot that does not exist. The pointer is good only as long as the model's
    // instance, which takes its controllers with it.
    Kinema::LookAtController* Controller(int slot) {
        const CLookAtController::LookAtSlot* s = look.poGetSlot(slot);
        return s ? s->m_poController : nullptr;
    }
    void Run(float seconds) {
        // Rounds to whole frames, since a product a little below a whole number would lose one
        // when cut: 0.15 s gives 9 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0f)); i < n; ++i) model.Update(1.0f / 60.0f);
    }

    CAnimatedModel model;
    CLookAtController look;
};

TEST_F(CoachLook, ABoneIsAddedOnceAndFoundByItsExactName) {
    // A refused bone must leave nothing behind, which the controller count of 0 shows.
    EXPECT_FALSE(look.AffectBone("long_head", CLookAtController::EC_HEAD, 0.3f, 1.0f));  // nodes: exact name
    EXPECT_EQ(Instance()->GetNumWorldSpaceControllers(), 0u);
    ASSERT_TRUE(look.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
    EXPECT_FALSE(look.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
    EXPECT_FALSE(look.AffectBone("LONG_HEAD", CLookAtController::EC_HEAD, 0.3f, 1.0f));  // slots: any case
    EXPECT_FALSE(look.AffectBone("no such bone", CLookAtController::EC_HEAD, 0.3f, 1.0f));
    EXPECT_FALSE(look.AffectBone(std::string(200, 'x').c_str(), CLookAtController::EC_HEAD, 0.3f, 1.0f));
    EXPECT_EQ(Instance()->GetNumWorldSpaceControllers(), 1u);
    ASSERT_EQ(look.iGetNbSlots(), 1);
    EXPECT_STREQ(look.poGetSlot(0)->m_szName, coach::kHead);
    EXPECT_EQ(Instance()->GetWorldSpaceController(0), Controller(0));

    // Speed, a fade to the weight over 1.5 s, the limits and the ellipse constraint.
    Kinema::LookAtController* head = Controller(0);
    EXPECT_EQ(head->GetInterpolationSpeed(), 0.3f);
    EXPECT_EQ(head->GetTargetWeight(), 1.0f);
    EXPECT_FLOAT_EQ(head->GetWeightSpeed(), 1.0f / 1.5f);
    EXPECT_EQ(head->GetConstraintType(), Kinema::LookAtController::CONSTRAINT_ELLIPSE);
    const Constraints& c = CLookAtController::EC_HEAD;
    // The limit is half the width of the range, measured from its centre. For the head's x the
    // centre is (-0.2094395 + 1.7278760) / 2 = 0.7592183, and 1.7278760 less that leaves
    // 0.9686578; y comes to 1.2375972 in the same way.
    EXPECT_FLOAT_EQ(head->GetSwingLimits().x, c.m_afMax[0] - 0.5f * (c.m_afMin[0] + c.m_afMax[0]));
    EXPECT_FLOAT_EQ(head->GetSwingLimits().y, c.m_afMax[1] - 0.5f * (c.m_afMin[1] + c.m_afMax[1]));

    // Never given a model by Init, so it has no instance to add a bone to and must refuse.
    CLookAtController unbound;
    EXPECT_FALSE(unbound.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
}

// Row-major 3x3 part of a matrix.
void ExpectRotation(const KCore::TMatrix<float>& m, const float (&rows)[3][3], const char* what) {
    // The matrix has four elements to a row, so element (r, c) is at r * 4 + c. The fourth column
    // and the translation row are not compared.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r * 4 + c], rows[r][c], 2e-6f) << what << " " << r << "," << c;
}

TEST_F(CoachLook, PostRotationsFollowTheSetTheConstraintsEqual) {
    // 1.025 quarter turns, or 92.25 degrees.
    const double up = 1.025 * 1.5707963267948966;
    const float spineUp[3][3] = {{1, 0, 0}, {0, float(std::cos(up)), float(std::sin(up))},
                                 {0, float(-std::sin(up)), float(std::cos(up))}};
    // The same pattern as spineUp at exactly a quarter turn, where the cosine is 0 and the sine is
    // 1.
    const float spineDown[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    // X(-pi/2), then rows 0 and 2 turned by a.
    auto mixed = [](double a, float (&rows)[3][3]) {
        // X(-pi/2) has the rows (1,0,0), (0,0,-1) and (0,1,0). Row 0 becomes cos a times the first
        // less sin a times the last, row 2 becomes sin a times the first plus cos a times the
        // last, and row 1 stays. With a = 0 the matrix is X(-pi/2) again.
        const float r[3][3] = {{float(std::cos(a)), float(-std::sin(a)), 0}, {0, 0, -1},
                               {float(std::sin(a)), float(std::cos(a)), 0}};
        std::memcpy(rows, r, sizeof r);
    };
    float eye[3][3], head[3][3];
    // A tenth of a quarter turn, 9 degrees, for both eyes. The head takes -0.2 radians.
    mixed(1.5707963267948966 / 10.0, eye);
    mixed(-0.2, head);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Constraints other = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    const struct {
        const char* bone;
        const Constraints& set;
        const float (&rows)[3][3];
    } cases[] = {
        {coach::kSpine2, CLookAtController::EC_SPINE_UP, spineUp},
        {coach::kSpine1, CLookAtController::EC_SPINE_DN, spineDown},
        {coach::kRightEye, CLookAtController::EC_R_EYE, eye},
        {coach::kLeftEye, CLookAtController::EC_L_EYE, eye},
        {coach::kHead, CLookAtController::EC_HEAD, head},
        {coach::kNeck, other, identity},  // no set: the library's identity stays
    };
    int slot = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(look.AffectBone(c.bone, c.set, 1.0f, 1.0f)) << c.bone;
        // Slots are numbered in the order the bones are added, so the counter follows the table
        // and ends on the slot that the jaw gets below.
        ExpectRotation(Controller(slot++)->GetPostRotation(), c.rows, c.bone);
    }
    // A set differing in one value only is none of them.
    Constraints almost = CLookAtController::EC_HEAD;
    // This value is 0 in the head's set, where a float can hold 1e-7 as a difference. The sets are
    // compared exactly, so even that is enough to lose the head's post-rotation.
    almost.m_afMax[2] = 1e-7f;
    ASSERT_TRUE(look.AffectBone(coach::kJaw, almost, 1.0f, 1.0f));
    ExpectRotation(Controller(slot)->GetPostRotation(), identity, "almost the head");
}

TEST_F(CoachLook, DeactivatingDuringAnActivationTurnsBackFromWhereTheFadeWas) {
    ASSERT_TRUE(look.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
    // The two bones differ in interpolation speed, 0.3 and 2.0, yet must show the same weights
    // throughout: that speed has no part in the fades.
    ASSERT_TRUE(look.AffectBone(coach::kRightEye, CLookAtController::EC_R_EYE, 2.0f, 1.0f));
    look.Deactivate();
    // Longer than the 0.3 s fade, so both weights start the test at exactly 0.
    Run(0.5f);
    for (int s : {0, 1}) EXPECT_EQ(Controller(s)->GetWeight(), 0.0f);
    look.Activate();
    // Half of the 0.3 s fade, so the weight stands at 0.5.
    Run(0.15f);
    for (int s : {0, 1}) EXPECT_NEAR(Controller(s)->GetWeight(), 0.5f, 1e-4f);
    look.Deactivate();
    // The fade down starts at the present weight and still takes the full 0.3 s: 0.5 / 0.3, about
    // 1.67 a second. After 0.15 s the weight is 0.25, and after 0.3 s it is 0.
    for (int s : {0, 1}) EXPECT_NEAR(Controller(s)->GetWeightSpeed(), -0.5f / 0.3f, 1e-3f);
    Run(0.15f);
    for (int s : {0, 1}) EXPECT_NEAR(Controller(s)->GetWeight(), 0.25f, 1e-4f);
    Run(0.15f);
    for (int s : {0, 1}) EXPECT_EQ(Controller(s)->GetWeight(), 0.0f);
}

// The rotation part of a matrix with its rows made unit length.
KCore::TMatrix<float> Rotation(const KCore::TMatrix<float>& m) {
    // Dividing each row by its length takes out the scale, so that transposing the result inverts
    // it. No row may have length zero. The translation is not copied.
    KCore::TMatrix<float> r;
    for (int row = 0; row < 3; ++row) {
        const float* v = &m.m[row * 4];
        const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int c = 0; c < 3; ++c) r.m[row * 4 + c] = v[c] / n;
    }
    return r;
}

KCore::TMatrix<float> Transposed(const KCore::TMatrix<float>& m) {
    // For a pure rotation this is the inverse. Only the 3x3 part is transposed, and a translation
    // would be lost.
    KCore::TMatrix<float> t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r * 4 + c] = m.m[c * 4 + r];
    return t;
}

// Adds the head to the look-at controller and measures how it turns: where it faces, its swing
// within the limits and its twist.
class CoachHead : public CoachLook {
protected:
    void SetUp() override {
        CoachLook::SetUp();
        ASSERT_TRUE(look.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
        look.Activate();
        head = iFindNode(Instance()->GetActor(), coach::kHead);
        neck = iFindNode(Instance()->GetActor(), coach::kNeck);
        const KCore::TMatrix<float>& m = World(head);
        // Elements 12 to 14 are the translation row. The position is taken once, before any target
        // is set, and the tests place their targets relative to it.
        at = KCore::TVector3<float>(m.m[12], m.m[13], m.m[14]);
    }
    const KCore::TMatrix<float>& World(int node) { return Instance()->GetTransformData().GetWorldMatrices()[node]; }
    // Cosine between the head's forward axis (-Y) and the way to the target.
    float Facing(const KCore::TVector3<float>& target) {
        // With row vectors, row 1 of the rotation is where the Y axis points, so its negative is
        // the forward axis. The result is 1 when facing the target, 0 at a right angle and
        // negative when turned away.
        const KCore::TMatrix<float> r = Rotation(World(head));
        KCore::TVector3<float> d(target.x - at.x, target.y - at.y, target.z - at.z);
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return -(r.m[4] * d.x + r.m[5] * d.y + r.m[6] * d.z) / n;
    }
    // The head's swing and twist about the centre of its limits, relative to the neck, with the
    // post-rotation taken off: world = post x swing x frame x neck.
    KCore::SwingAndTwist Swing() {
        Kinema::LookAtController* c = Controller(0);
        // Solves the formula above for the swing: the inverse of the post-rotation goes on the
        // left, then the inverses of neck and frame on the right, neck first because it stands
        // outermost. The rotations are free of scale, so the transposes serve as inverses.
        const KCore::TMatrix<float> local = Transposed(c->GetPostRotation()) * Rotation(World(head)) *
                                            Transposed(Rotation(World(neck))) * Transposed(c->GetConstraintFrame());
        return KCore::SwingAndTwist(local);
    }
    // Where the swing lies against the limit ellipse (1 on it).
    float Reach() {
        const KCore::SwingAndTwist s = Swing();
        const KCore::TVector2<float>& l = Controller(0)->GetSwingLimits();
        // Each swing component is measured against its own limit. Half the x limit with no y swing
        // gives 0.5, and a value above 1 lies outside the ellipse.
        return std::sqrt((s.mSwing.x / l.x) * (s.mSwing.x / l.x) + (s.mSwing.y / l.y) * (s.mSwing.y / l.y));
    }
    int head = -1, neck = -1;
    KCore::TVector3<float> at;
};

TEST_F(CoachHead, TurnsTowardsATargetToTheSideWithinItsLimits) {
    // Ahead of the coach (-Y) and to her left (+X), at eye height.
    const KCore::TVector3<float> target(at.x + 80.0f, at.y - 100.0f, at.z);
    // About 39 degrees to the side: a head facing straight ahead would start near 100 / 128 =
    // 0.78. The 0.99 asked for below leaves about 8 degrees.
    const float before = Facing(target);
    look.SetTargetPoint(target);
    // Far longer than the 0.3 s fade, to give the head time to settle at its interpolation speed.
    Run(5.0f);
    EXPECT_GT(Facing(target), 0.99f) << before;
    EXPECT_LT(Reach(), 1.0f);
    EXPECT_NEAR(Swing().mTwist, 0.0f, 1e-3f);
}

TEST_F(CoachHead, StopsAtItsLimitsForATargetBehind) {
    // 135 degrees from straight ahead, more than the limits let the head turn.
    const KCore::TVector3<float> target(at.x + 100.0f, at.y + 100.0f, at.z);
    const float before = Facing(target);
    look.SetTargetPoint(target);
    Run(5.0f);
    EXPECT_GT(Facing(target), before + 0.3f);
    // The upper bound shows that the head was held back. Without limits it would come to face the
    // target.
    EXPECT_LT(Facing(target), 0.9f);
    // On the ellipse, within what the swing's matrix form and its decomposition differ by at
    // this angle.
    EXPECT_NEAR(Reach(), 1.0f, 0.05f);
    EXPECT_NEAR(Swing().mTwist, 0.0f, 1e-3f);
}

TEST_F(CoachLook, ControllersGoneWithTheInstanceAreLeftAlone) {
    ASSERT_TRUE(look.AffectBone(coach::kHead, CLookAtController::EC_HEAD, 0.3f, 1.0f));
    model.Reset();  // destroys the instance and its controllers
    // The slots still exist here, but their controllers are gone, so these calls must not reach
    // through the stored pointers. TearDown then finishes and resets a second time, which must do
    // no harm either.
    look.Activate();
    look.Deactivate();
    look.SetTargetPoint(KCore::TVector3<float>(1.0f, 2.0f, 3.0f));
    look.Finish();
    EXPECT_EQ(look.iGetNbSlots(), 0);
}

}  // namespace
