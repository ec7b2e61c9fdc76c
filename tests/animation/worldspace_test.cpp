// World-space controllers: weight fades and their notifications, skipped faded-out controllers,
// blending a controller's pose back into the instance (all at weight 1, halfway local transforms
// at 0.5), the look-at's interpolation share, Euler limits, degenerate goals, and the coach's
// head held within its limits for a goal behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/core/swingandtwist.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/lookatcontroller.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/worldpose.h"
#include "animation/library/worldspacecontroller.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/coach.h"

namespace worldspace_test {

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::LookAtController;
// Row-vector matrices: a world matrix is the local one times the parent's, and rows 0 to 2 are the
// node's axes in world space.
typedef KCore::TMatrix<float> Matrix;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TVector3<float> Vec3;

// These are the node indices in the order SetUp adds the nodes, so the two lists must change
// together.
enum { ROOT, NECK, HEAD, EYE, NUM_NODES };

// Counts its notifications and updates; its update turns its node to a fixed world rotation.
class CountingController : public Kinema::WorldSpaceController {
public:
    // The mask covers the given node and everything below it, and nodes outside it must keep their
    // own pose. Both the node and the 90 degree turn are fixed for the controller's life.
    CountingController(ActorInstance* instance, unsigned int node) : WorldSpaceController(instance), mNode(node) {
        RecursiveSetNodeMask(node, true);
        mTurn.SetRotationMatrixX(KCore::Math::halfPi);
    }
    unsigned int GetType() const override { return 0x7F; }
    const char* GetTypeString() const override { return "CountingController"; }
    WorldSpaceController* Clone(ActorInstance*) override { return nullptr; }
    void Update(Kinema::WorldPose* pose, float) override {
        ++updates;
        Matrix world = mTurn;
        // The node keeps the position it has in the pose, so only its orientation is replaced. The
        // call below then carries the change on to its children.
        world.SetTranslation(pose->GetMatrices()[mNode].GetTranslation());
        mActorInstance->RecursiveUpdateWorldTM(mNode, &world, pose->GetMatrices());
    }
    void OnFullyActivated() override { ++activated; }
    void OnFullyDeactivated() override { ++deactivated; }

    // Public so that the tests can read them directly. They count calls rather than set flags,
    // because a notification sent twice must show.
    int updates = 0, activated = 0, deactivated = 0;

private:
    unsigned int mNode;
    Matrix mTurn;
};

// With a tolerance of 0 this demands equal elements, which is how the blending test shows that a
// node outside the mask was not touched.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tol, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " element " << i;
}
bool IsFinite(const Matrix& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}
Vec3 Row(const Matrix& m, int r) { return Vec3(m(r, 0), m(r, 1), m(r, 2)); }
// The vector must not have zero length.
Vec3 Unit(const Vec3& v) { return v * (1.0f / v.Length()); }
// Angle between two rotations.
float Angle(const Quat& a, const Quat& b) { return 2.0f * std::acos(std::min(1.0f, std::fabs(a.Dot(b)))); }

// Builds a chain without rotations for each test, so world positions are sums of the offsets: the
// head is at (0, 0, 15) and the eye at (0, -1, 17).
class WorldSpaceTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        mActor.reset(new Actor("small"));
        fctest::AddNode(mActor.get(), "root", -1, Vec3(0, 0, 0));
        fctest::AddNode(mActor.get(), "neck", ROOT, Vec3(0, 0, 10));
        fctest::AddNode(mActor.get(), "head", NECK, Vec3(0, 0, 5));
        fctest::AddNode(mActor.get(), "eye", HEAD, Vec3(0, -1, 2));
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    }
    // The reverse of SetUp: the instance was built on a raw pointer to the actor, so it goes
    // first, and the base fixture is torn down last.
    void TearDown() override {
        mInstance.reset();
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    // Hands a heap controller to the instance and returns it with its own type. The tests do not
    // delete what they add, while controllers that live on the stack are not added.
    template <typename T>
    T* Add(T* controller) {
        EXPECT_TRUE(mInstance->AddWorldSpaceController(controller));
        return controller;
    }
    // Returns a reference into the live pose, which the next Frame changes. A test that needs the
    // earlier value has to copy it, as the tests below do.
    const Matrix& World(unsigned int node) const { return mInstance->GetTransformData().GetWorldMatrices()[node]; }
    void Frame(float dt = 1.0f / 60.0f) { mInstance->UpdateTransformations(dt, true); }

    std::unique_ptr<Actor> mActor;
    std::unique_ptr<ActorInstance> mInstance;
};

// ---- Weights ----------------------------------------------------------------------------------

TEST_F(WorldSpaceTest, WeightSetAtOnceNotifiesOnlyAtEitherEnd) {
    CountingController c(mInstance.get(), HEAD);
    // A time of 0 applies the weight at once. 0.5 is neither end, so both counters must still be
    // 0.
    c.SetWeight(0.5f, 0.0f);
    EXPECT_EQ(c.GetWeight(), 0.5f);
    EXPECT_EQ(c.activated + c.deactivated, 0);
    c.SetWeight(1.0f, 0.0f);
    EXPECT_EQ(c.activated, 1);
    c.SetWeight(0.0f, 0.0f);
    EXPECT_EQ(c.deactivated, 1);
}

TEST_F(WorldSpaceTest, FadeInOverTwoSecondsNotifiesOnce) {
    CountingController c(mInstance.get(), HEAD);
    c.Activate(2.0f);
    EXPECT_TRUE(c.IsFading());
    // Three steps of 0.5 s out of 2 s give 1.5 / 2 = 0.75. The fourth reaches 1 and notifies, and
    // the fifth must neither overshoot nor notify again.
    for (int i = 0; i < 3; ++i) c.UpdateWeight(0.5f);
    EXPECT_FLOAT_EQ(c.GetWeight(), 0.75f);
    EXPECT_EQ(c.activated, 0);
    c.UpdateWeight(0.5f);
    EXPECT_EQ(c.GetWeight(), 1.0f);
    EXPECT_FALSE(c.IsFading());
    c.UpdateWeight(0.5f);
    EXPECT_EQ(c.activated, 1);
    EXPECT_EQ(c.GetWeight(), 1.0f);
}

TEST_F(WorldSpaceTest, FadedOutControllerNotifiesOnceAndIsSkipped) {
    CountingController* c = Add(new CountingController(mInstance.get(), HEAD));
    c->Activate(0.0f);
    Frame();
    EXPECT_EQ(c->updates, 1);
    c->Deactivate(0.1f);
    // The weight moves before the controller is considered: the first frame brings it to 1 - 0.05
    // / 0.1 = 0.5 and updates, and the second brings it to 0 and skips the update. The other eight
    // frames show that the notification is not repeated.
    for (int i = 0; i < 10; ++i) Frame(0.05f);
    EXPECT_EQ(c->deactivated, 1);
    EXPECT_EQ(c->GetWeight(), 0.0f);
    EXPECT_EQ(c->updates, 2);  // once more at weight 0.5, then never
}

// ---- Blending back ----------------------------------------------------------------------------

TEST_F(WorldSpaceTest, WeightOneTakesThePoseAndHalfBlendsTheLocalTransforms) {
    // Copies, taken before the controller is added, since World returns a reference into the pose
    // that the frames below overwrite.
    const Matrix headBefore = World(HEAD), neck = World(NECK);
    CountingController* c = Add(new CountingController(mInstance.get(), HEAD));
    c->SetWeight(1.0f, 0.0f);
    Frame();
    Matrix turned;
    turned.SetRotationMatrixX(KCore::Math::halfPi);
    turned.SetTranslation(headBefore.GetTranslation());
    ExpectMatrixNear(World(HEAD), turned, 1e-5f, "head");
    ExpectMatrixNear(World(NECK), neck, 0.0f, "neck (outside the mask)");
    Matrix eyeLocal;
    eyeLocal.SetTranslation(Vec3(0, -1, 2));
    // The eye has no rotation of its own, so its offset is simply carried round by the turned
    // head.
    ExpectMatrixNear(World(EYE), eyeLocal * turned, 1e-5f, "eye");

    c->SetWeight(0.5f, 0.0f);
    Frame();
    Matrix half;
    // At half weight the blend is made between local transforms: no turn and 90 degrees give 45,
    // and the offset from the neck is (0, 0, 5) on both sides. World matrices follow by
    // multiplying with the neck.
    half.SetRotationMatrixX(KCore::Math::halfPi / 2);
    half.SetTranslation(Vec3(0, 0, 5));
    ExpectMatrixNear(World(HEAD), half * neck, 1e-5f, "head at 0.5");
    ExpectMatrixNear(World(EYE), eyeLocal * half * neck, 1e-5f, "eye at 0.5");
    const Kinema::LocalTransform& local = mInstance->GetTransformData().GetLocalTransforms()[HEAD];
    // A quaternion holds half its angle, so 45 degrees about X is sin and cos of π / 8, with the
    // scalar part last.
    EXPECT_NEAR(Angle(local.mRotation, Quat(std::sin(KCore::Math::pi / 8), 0, 0, std::cos(KCore::Math::pi / 8))),
                0.0f, 1e-3f);

    // Switched off from full weight at once, the head goes back to its own pose.
    c->SetWeight(1.0f, 0.0f);
    Frame();
    c->SetWeight(0.0f, 0.0f);
    Frame();
    ExpectMatrixNear(World(HEAD), headBefore, 1e-5f, "head switched off");
    ExpectMatrixNear(World(EYE), eyeLocal * headBefore, 1e-5f, "eye switched off");
}

// ---- Look-at ----------------------------------------------------------------------------------

TEST_F(WorldSpaceTest, SpeedOneAtSixtyHertzCoversATenthOfTheRemainingAnglePerUpdate) {
    LookAtController* look = Add(new LookAtController(mInstance.get(), HEAD));
    look->SetWeight(1.0f, 0.0f);
    look->SetGoal(Vec3(40, -30, 20));
    // Kept by value before the first update, as the start of the arc that both later rotations are
    // measured on.
    const Quat start = look->GetCurrentRotation();
    Frame();
    const Quat first = look->GetCurrentRotation();
    // At this speed one update reaches the aim, which gives the full angle that the first step at
    // the default speed is compared with.
    look->SetInterpolationSpeed(100.0f);
    Frame();
    const Quat aim = look->GetCurrentRotation();
    const float total = Angle(start, aim);
    // Makes sure that the goal asks for a real turn. With a tiny total, the 1e-3 tolerances below
    // would accept almost any step.
    ASSERT_GT(total, 0.5f);
    EXPECT_NEAR(Angle(start, first), total / 10.0f, 1e-3f);
    // A tenth covered and nine tenths left add up to the whole angle, so the first step lies on
    // the direct arc to the aim and not beside it.
    EXPECT_NEAR(Angle(first, aim), total * 0.9f, 1e-3f);
    // At the aim the head's Z axis points at the goal and its Y axis stays in the plane of Z and
    // the neck's Y.
    const Vec3 z = Unit(Row(World(HEAD), 2)), toGoal = Unit(Vec3(40, -30, 20) - World(HEAD).GetTranslation());
    EXPECT_NEAR(z.Dot(toGoal), 1.0f, 1e-5f);
    EXPECT_NEAR(Row(World(HEAD), 0).Dot(Row(World(NECK), 1)), 0.0f, 1e-5f);
}

TEST_F(WorldSpaceTest, EulerLimitsGiveHalfRangesTwistRangeAndCentredFrame) {
    LookAtController look(mInstance.get(), HEAD);
    EXPECT_EQ(look.GetSwingLimits().x, 1.0f);
    EXPECT_EQ(look.GetTwistLimits().y, 0.0f);
    // The swing limit on X is half its range, (0.6 + 0.2) / 2 = 0.4, and the middle of that range,
    // (0.6 - 0.2) / 2 = 0.2, becomes a turn of the constraint frame about X. Y is symmetric and
    // adds no turn, and Z is taken over as the twist range.
    look.SetEulerConstraints(Vec3(-0.2f, -0.4f, -0.1f), Vec3(0.6f, 0.4f, 0.1f));
    EXPECT_FLOAT_EQ(look.GetSwingLimits().x, 0.4f);
    EXPECT_FLOAT_EQ(look.GetSwingLimits().y, 0.4f);
    EXPECT_FLOAT_EQ(look.GetTwistLimits().x, -0.1f);
    EXPECT_FLOAT_EQ(look.GetTwistLimits().y, 0.1f);
    Matrix x;
    x.SetRotationMatrixX(0.2f);
    ExpectMatrixNear(look.GetConstraintFrame(), x, 1e-7f, "frame");
}

TEST_F(WorldSpaceTest, LimitAttributeAndCloneCarryTheSettings) {
    auto* limits = new Kinema::NodeLimitAttribute();
    limits->mRotationMin = Vec3(-0.2f, -0.4f, -0.1f);
    limits->mRotationMax = Vec3(0.6f, 0.4f, 0.1f);
    // The attribute has to be on the node before the controller is built, because the constructor
    // is what takes the limits from it. The numbers are those of the test above, so 0.4 is
    // expected again.
    mActor->GetNode(HEAD)->AddAttribute(limits);
    LookAtController look(mInstance.get(), HEAD);
    EXPECT_FLOAT_EQ(look.GetSwingLimits().x, 0.4f);
    EXPECT_TRUE(look.GetNodeMask()[HEAD] && look.GetNodeMask()[EYE] && !look.GetNodeMask()[NECK]);
    look.SetGoal(Vec3(1, 2, 3));
    look.SetConstraintType(LookAtController::CONSTRAINT_RECTANGLE);
    // Spread over one second, so the controller is cloned in the middle of a fade and the copy
    // must carry the target weight and the fading state too.
    look.SetWeight(0.25f, 1.0f);
    std::unique_ptr<Kinema::WorldSpaceController> clone(look.Clone(mInstance.get()));
    auto* copy = static_cast<LookAtController*>(clone.get());
    EXPECT_EQ(copy->GetType(), 0x00010001u);
    EXPECT_STREQ(copy->GetTypeString(), "LookAtController");
    EXPECT_TRUE(copy->GetGoal() == Vec3(1, 2, 3));
    EXPECT_EQ(copy->GetConstraintType(), LookAtController::CONSTRAINT_RECTANGLE);
    EXPECT_EQ(copy->GetTargetWeight(), 0.25f);
    EXPECT_TRUE(copy->IsFading());
}

TEST_F(WorldSpaceTest, DegenerateGoalsLeaveTheNodeAsItWas) {
    LookAtController* look = Add(new LookAtController(mInstance.get(), HEAD));
    look->SetWeight(1.0f, 0.0f);
    const Matrix head = World(HEAD), eye = World(EYE);
    const Vec3 at = head.GetTranslation();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first goal is the head's own position and gives no direction. The next two lie along the
    // neck's Y axis, where the plane that fixes the head's Y axis is undefined. The last two are
    // not finite.
    for (const Vec3& goal : {at, at + Vec3(0, 30, 0), at - Vec3(0, 7, 0), Vec3(nan, 0, 0),
                             Vec3(std::numeric_limits<float>::infinity(), 1, 1)}) {
        look->SetGoal(goal);
        // One controller goes through all the goals and keeps its rotation between updates, so a
        // NaN let in by one goal would still show in the frames that follow.
        for (int i = 0; i < 3; ++i) Frame();
        ExpectMatrixNear(World(HEAD), head, 1e-6f, "head");
        ExpectMatrixNear(World(EYE), eye, 1e-6f, "eye");
    }
}

class WorldSpaceCoachTest : public fctest::KinemaTest {};

// Rotation rows only: axes normalised, no translation.
Matrix RotationOf(const Matrix& m) {
    // Gives the decomposition a pure rotation even when a world matrix also carries a scale or a
    // position.
    Matrix r;
    for (int i = 0; i < 3; ++i) {
        const Vec3 axis = Unit(Row(m, i));
        r(i, 0) = axis.x;
        r(i, 1) = axis.y;
        r(i, 2) = axis.z;
    }
    return r;
}

TEST_F(WorldSpaceCoachTest, HeadStaysWithinItsLimitsForAGoalBehindIt) {
    std::unique_ptr<Actor> actor(coach::BuildCoach());
    ASSERT_NE(actor, nullptr);
    std::unique_ptr<ActorInstance> instance(new ActorInstance(actor.get(), Kinema::TransformData::CLONE_ALL));
    const unsigned int head = actor->FindNodeByID(Kinema::GenerateID(coach::kHead))->GetNodeIndex();
    const unsigned int neck = actor->GetNode(head)->GetParentIndex();
    // The coach faces -Y: the goal is behind her and above.
    for (auto type : {LookAtController::CONSTRAINT_ELLIPSE, LookAtController::CONSTRAINT_RECTANGLE,
                      LookAtController::CONSTRAINT_NONE}) {
        SCOPED_TRACE(testing::Message() << "constraint type " << type);
        auto* look = new LookAtController(instance.get(), head);
        look->SetWeight(1.0f, 0.0f);
        look->SetConstraintType(type);
        look->SetGoal(Vec3(60, 400, 260));
        ASSERT_TRUE(instance->AddWorldSpaceController(look));
        // Two seconds of updates. With a tenth of the remaining angle covered each time, 0.9 to
        // the power 120 leaves a few millionths of the turn, so the head has settled.
        for (int i = 0; i < 120; ++i) instance->UpdateTransformations(1.0f / 60.0f, true);
        const Matrix* world = instance->GetTransformData().GetWorldMatrices();
        for (unsigned int n = 0; n < actor->GetNumNodes(); ++n) ASSERT_TRUE(IsFinite(world[n])) << n;
        // The head's turn relative to the neck, in the constraint frame.
        Matrix neckInverse = RotationOf(world[neck]), frameInverse = look->GetConstraintFrame();
        neckInverse.Inverse();
        frameInverse.Inverse();
        // The head's world rotation is its turn in the constraint frame, times that frame, times
        // the neck. Multiplying by the inverses from the right, neck first, leaves the turn that
        // the limits apply to.
        const KCore::SwingAndTwist relative(RotationOf(world[head]) * neckInverse * frameInverse);
        const float a = look->GetSwingLimits().x, b = look->GetSwingLimits().y;
        // The value is 1 on the ellipse, 2 on a corner of the rectangle and 4 at twice the
        // ellipse. That is why the rectangle is allowed 2.1 below and the ellipse 1.05.
        const float outside =
            (relative.mSwing.x / a) * (relative.mSwing.x / a) + (relative.mSwing.y / b) * (relative.mSwing.y / b);
        if (type == LookAtController::CONSTRAINT_NONE) {
            EXPECT_GT(outside, 4.0f);  // the goal is well outside the limits
        } else {
            // Rebuilding a swing is not the decomposition's exact inverse for large swings.
            EXPECT_LT(outside, type == LookAtController::CONSTRAINT_ELLIPSE ? 1.05f : 2.1f);
            EXPECT_LT(std::fabs(relative.mSwing.x), a * 1.03f);
            EXPECT_LT(std::fabs(relative.mSwing.y), b * 1.03f);
            EXPECT_GE(relative.mTwist, look->GetTwistLimits().x - 0.01f);
            EXPECT_LE(relative.mTwist, look->GetTwistLimits().y + 0.01f);
        }
        // The controller stays in the instance, so its weight goes to 0 to leave the head to the
        // controller of the next type.
        look->SetWeight(0.0f, 0.0f);
    }
}

// ---- fctool anim pose --look --------------------------------------------------------------------

// The 16 numbers after each occurrence of "KEY":[ from `from` on.
std::vector<Matrix> Matrices(const std::string& json, const std::string& key, size_t from) {
    std::vector<Matrix> out;
    const std::string marker = "\"" + key + "\":[";
    for (size_t at = json.find(marker, from); at != std::string::npos; at = json.find(marker, at + 1)) {
        const char* p = json.c_str() + at + marker.size();
        Matrix m;
        for (int k = 0; k < 16; ++k) {
            char* end = nullptr;
            m.m[k] = std::strtof(p, &end);
            // strtof stops at the character after the number, and the + 1 steps over it, so
            // exactly one separator is expected after each value.
            p = end + 1;
        }
        out.push_back(m);
    }
    return out;
}

TEST(LookTool, TheHeadsZAxisTurnsToThePoint) {
    const CommandResult result =
        RunCommand(std::string(FC_FCTOOL) + " anim pose --look 100,-300,150 --frames 60 --json");
    ASSERT_EQ(result.status, 0) << result.err;
    // The search for matrices starts here, so any "world" or "parent" entries earlier in the
    // output are not counted.
    const size_t look = result.out.find("\"look\":[");
    ASSERT_NE(look, std::string::npos);
    const std::vector<Matrix> world = Matrices(result.out, "world", look), parent = Matrices(result.out, "parent", look);
    ASSERT_EQ(world.size(), 60u);
    ASSERT_EQ(parent.size(), 60u);
    // Below any possible dot product of unit vectors, so the first update passes the comparison.
    float previous = -2.0f;
    for (size_t i = 0; i < world.size(); ++i) {
        const Vec3 toGoal = Unit(Vec3(100, -300, 150) - world[i].GetTranslation());
        const float along = Unit(Row(world[i], 2)).Dot(toGoal);
        EXPECT_GT(along, previous) << "update " << i;  // turning towards the point all the way
        previous = along;
        // The neck does not move; the head stays on it.
        ExpectMatrixNear(parent[i], parent[0], 1e-4f, "neck");
        EXPECT_NEAR((world[i].GetTranslation() - world[0].GetTranslation()).Length(), 0.0f, 1e-3f);
    }
    // The cosine of about 0.8 degrees: after 60 updates the head has to point at the goal, not
    // just turn towards it.
    EXPECT_GT(previous, 0.9999f);
}

TEST(LookTool, LimitsHoldTheHeadAndBadOptionsAreRefused) {
    const std::string tool = std::string(FC_FCTOOL) + " anim pose ";
    // Both runs have the same goal and number of frames and differ only in --limits, so a
    // difference in the last matrix comes from the limits.
    const CommandResult free = RunCommand(tool + "--look 60,400,260@3 --frames 30 --json");
    const CommandResult held = RunCommand(tool + "--look 60,400,260@3 --limits --frames 30 --json");
    ASSERT_EQ(free.status, 0) << free.err;
    ASSERT_EQ(held.status, 0) << held.err;
    const Matrix a = Matrices(free.out, "world", free.out.find("\"look\":[")).back();
    const Matrix b = Matrices(held.out, "world", held.out.find("\"look\":[")).back();
    const Vec3 toGoal = Unit(Vec3(60, 400, 260) - a.GetTranslation());
    EXPECT_GT(Unit(Row(a, 2)).Dot(toGoal), 0.999f);
    EXPECT_LT(Unit(Row(b, 2)).Dot(toGoal), 0.9f);

    // In order: a missing coordinate, no frame count, no point, zero frames, text after the @,
    // limits alone, and an option without its value. Each must give exit status 2 and a message.
    const char* const bad[] = {"--look 1,2 --frames 3", "--look 1,2,3", "--frames 3", "--look 1,2,3 --frames 0",
                               "--look 1,2,3@x --frames 2", "--limits", "--look 1,2,3 --frames"};
    for (const char* args : bad) {
        const CommandResult result = RunCommand(tool + args);
        EXPECT_EQ(result.status, 2) << args;
        EXPECT_FALSE(result.err.empty()) << args;
    }
}

}  // namespace

}  // namespace worldspace_test
