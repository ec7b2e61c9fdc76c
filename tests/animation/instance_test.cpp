// Actor instances: construction (enabled nodes, inverse bind matrices, shared materials, morph
// weights, dependencies), the per-frame update (placement, changed nodes only, disabled nodes,
// bounds), the world-matrix recursion, attachments and the coach posed against an independent reference.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/attachment.h"
#include "animation/library/material.h"
#include "animation/library/motionsystem.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/node.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "tests/support/kinema_fixture.h"
#include "tests/support/maths_ref.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/coach.h"

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::Attachment;
using Kinema::LocalTransform;
using fctest::AddNode;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;
typedef KCore::TMatrix<float> Matrix;

// Nodes of the small actor.
enum { ROOT, SPINE, ARM, HAND, FINGER, LODONLY, HELPER, NUM_NODES };

// The quaternion holds the sine and cosine of half the angle, so dividing by 360 instead of 180
// turns degrees straight into half-angle radians. For 90 degrees h is pi/4, which gives (0, 0,
// 0.7071, 0.7071).
Quat AboutZ(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(0, 0, std::sin(h), std::cos(h));
}
Quat AboutX(float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(std::sin(h), 0, 0, std::cos(h));
}

// root (0, 0, 1) turned a quarter about Z -> spine 2 up -> arm (1, 0, 0) turned a quarter about X
// -> hand (0, 1, 0) -> finger (in the group "fingers", off by default); "lodonly" (skeletal LOD
// bits 2) and "helper" (left out of bounds) under the root. Two materials, a morph setup of three
// targets, a dependency on `other`.
Actor* BuildActor(Actor* other = nullptr) {
    // The caller owns the returned actor; the fixture and the tests put it in a unique_ptr at
    // once.
    Actor* actor = new Actor("small");
    // The order of these calls must match the enum above, because its values serve both as parent
    // indices here and as node indices in the tests. Inserting a node in the middle shifts every
    // later index.
    AddNode(actor, "root", -1, Vec3(0, 0, 1), AboutZ(90));
    AddNode(actor, "spine", ROOT, Vec3(0, 0, 2));
    AddNode(actor, "arm", SPINE, Vec3(1, 0, 0), AboutX(90));
    AddNode(actor, "hand", ARM, Vec3(0, 1, 0));
    AddNode(actor, "finger", HAND, Vec3(0.5f, 0, 0));
    AddNode(actor, "lodonly", ROOT, Vec3(0, 3, 0));
    AddNode(actor, "helper", ROOT, Vec3(0, -3, 0));
    // The value 2 has bit 0 clear and bit 1 set, so a new instance leaves this node out of its
    // enabled list.
    actor->GetNode(LODONLY)->SetSkeletalLODLevelBits(2);
    actor->GetNode(HELPER)->SetIncludeInBoundsCalc(false);
    // The group has room for one node and is disabled by default, which keeps the finger out of a
    // new instance's enabled list although the node itself is an ordinary one.
    auto* group = new Kinema::NodeGroup("fingers", 1, false);
    group->SetNode(0, FINGER);
    actor->AddNodeGroup(group);
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(new Kinema::StandardMaterial("skin")));
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(new Kinema::StandardMaterial("cloth")));
    actor->SetMorphSetup(0, KCore::Pointer<Kinema::PMorphSetup>(new Kinema::PMorphSetup()));
    for (const char* name : {"blink", "smile", "jaw"})
        actor->GetMorphSetup(0)->AddMorphTarget(new Kinema::PMorphTargetStandard(name));
    if (other) actor->AddDependency({other, 1});
    return actor;
}

// Compares bit for bit, so even 0.0 and -0.0 count as different. The tests use it where a matrix
// must be copied or left untouched, and ExpectNear where the two sides come from different
// arithmetic.
bool Same(const Matrix& a, const Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

void ExpectNear(const Matrix& a, const Matrix& b, float tol, const char* what) {
    // These are non-fatal checks, so one bad matrix reports all of its wrong elements and not just
    // the first.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], tol) << what << " element " << k;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Returns a copy, so a list taken before a later DisableNode call can still be compared with the
// list after it.
std::vector<unsigned short> EnabledNodes(const ActorInstance& instance) {
    return std::vector<unsigned short>(instance.GetEnabledNodes(), instance.GetEnabledNodes() + instance.GetNumEnabledNodes());
}

// Takes a snapshot of n matrices. The update writes into the instance's arrays in place, so a kept
// pointer would show the new values and a before-and-after check would compare an array with
// itself.
std::vector<Matrix> Copy(const Matrix* matrices, unsigned int n) { return std::vector<Matrix>(matrices, matrices + n); }

// A motion holding one node at a transform (a sub-motion of pose values only).
Kinema::SkeletalMotion* HoldMotion(const char* node, const LocalTransform& t) {
    // The motion has no keys, only the pose position and rotation of one sub-motion. The
    // sub-motion is tied to its node by name, so the string must match a name given in BuildActor.
    // The caller owns the motion.
    auto* motion = new Kinema::SkeletalMotion("hold");
    auto* sub = new Kinema::SkeletalSubMotion(node);
    sub->SetPosePos(t.mPosition);
    sub->SetPoseRot(t.mRotation);
    motion->AddSubMotion(sub);
    return motion;
}

// Plays a motion on the instance at full weight at once.
void PlayAtOnce(ActorInstance& instance, Kinema::Motion* motion) {
    Kinema::PlayBackInfo info;
    // Without a blend-in there is no ramp from the old pose, so the next update can already show
    // the motion's full effect.
    info.mBlendInTime = 0.0f;
    instance.GetMotionSystem()->PlayMotion(motion, &info);
}

// Instances made inside a test body are destroyed when the body ends, before TearDown runs, so
// they never outlive mActor.
class InstanceTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        // The base class comes first because the actor is built on the library it brings up, and
        // Manager() reads gKinema.
        fctest::KinemaTest::SetUp();
        // A fixed seed makes whatever is drawn from std::rand during a test repeat from run to
        // run.
        std::srand(5);
        mActor.reset(BuildActor());
    }
    void TearDown() override {
        // The actor has to go while the library is still up, so it is released before the base
        // class tears down. Left to the unique_ptr's own destructor, it would be freed after that.
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    Kinema::ActorManager* Manager() const { return Kinema::gKinema->GetActorManager(); }
    // By default the instance gets its own transform arrays, so a test can write to them without
    // changing mActor. Passing 0 shares the actor's arrays instead. The caller owns the result.
    ActorInstance* NewInstance(unsigned int flags = Kinema::TransformData::CLONE_ALL) {
        return new ActorInstance(mActor.get(), flags);
    }

    std::unique_ptr<Actor> mActor;
};

// ---- Construction ----------------------------------------------------------------------------------

TEST_F(InstanceTest, ConstructionEnablesTheNodesAndInvertsTheBindPose) {
    std::unique_ptr<ActorInstance> instance(NewInstance());
    // Without the group's finger and the node whose skeletal LOD bit 0 is clear.
    EXPECT_EQ(EnabledNodes(*instance), (std::vector<unsigned short>{ROOT, SPINE, ARM, HAND, HELPER}));
    // The expected matrices come from the actor's own bind pose, worked out separately from the
    // arrays the instance filled during construction.
    KCore::Array<Matrix> local, world;
    mActor->CalcBindPoseLocalMatrices(local);
    mActor->CalcWorldMatrices(local, world);
    Kinema::TransformData& data = instance->GetTransformData();
    for (unsigned short node : EnabledNodes(*instance)) {
        ExpectNear(data.GetWorldMatrices()[node], world[node], 1e-6f, "bind-pose world");
        Matrix inverse = world[node];
        inverse.Inverse();
        ExpectNear(data.GetInvBindMatrices()[node], inverse, 1e-5f, "inverse bind");
        // A default-constructed Matrix is the identity, so this checks the inverse by its defining
        // property and not only against another call of Inverse().
        ExpectNear(data.GetInvBindMatrices()[node] * world[node], Matrix(), 1e-5f, "inverse bind x bind");
    }
    // 6 is binary 110. Bit 0 is the change flag, and it must be clear for all nodes, including the
    // two that are not enabled.
    for (unsigned int i = 0; i < NUM_NODES; ++i) EXPECT_EQ(data.GetFlags()[i], 6u) << i;  // change bit cleared
    EXPECT_EQ(instance->GetFlags(), 0x0D);
    EXPECT_EQ(instance->GetBoundsUpdateFrequency(), 0.1f);
    EXPECT_EQ(instance->GetBoundsNodeStep(), 1u);
    EXPECT_EQ(instance->GetMotionLODMaxError(), -1.0f);
    EXPECT_EQ(instance->GetMotionLODErrorScale(), 0.8f);
    ASSERT_NE(instance->GetMotionSystem(), nullptr);
    EXPECT_STREQ(instance->GetMotionSystem()->GetTypeString(), "MotionLayerSystem");
    EXPECT_GE(fctest::KCoreCounter::Get().LiveInCategory(402), 3);
}

TEST_F(InstanceTest, ConstructionSharesMaterialsSizesMorphWeightsAndRecordsDependencies) {
    // Declared before the actor that depends on it, so it is destroyed after that actor and the
    // dependency pointer stays valid throughout.
    std::unique_ptr<Actor> other(new Actor("other"));
    std::unique_ptr<Actor> actor(BuildActor(other.get()));
    std::unique_ptr<ActorInstance> instance(new ActorInstance(actor.get(), 0));
    ASSERT_EQ(instance->GetNumMaterialLists(), 1u);
    ASSERT_EQ(instance->GetNumMaterials(0), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_EQ(instance->GetMaterial(0, i).GetPointer(), actor->GetMaterial(0, i).GetPointer());
        // One reference is the actor's and one the instance's, which shows that the material is
        // shared and not cloned. The last check of this test sees the count fall back to 1 once
        // the instance is gone.
        EXPECT_EQ(actor->GetMaterial(0, i).GetRefCount(), 2);
    }
    Kinema::PMorphSetupInstance& weights = instance->GetMorphSetupInstance();
    ASSERT_EQ(weights.GetNumMorphTargets(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        // Weights are matched to targets by ID and in the same order as the actor's setup; they
        // start at zero and under automatic control.
        EXPECT_EQ(weights.GetMorphTarget(i).mID, actor->GetMorphSetup(0)->GetMorphTarget(i)->GetID());
        EXPECT_EQ(weights.GetMorphTarget(i).mWeight, 0.0f);
        EXPECT_FALSE(weights.GetMorphTarget(i).mIsManual);
    }
    ASSERT_EQ(instance->GetNumDependencies(), 2u);
    // The instance lists its own actor first and then the actor's dependencies, hence two entries
    // for one AddDependency call. The extra parentheses keep the comma inside the braces from
    // splitting the macro's arguments.
    EXPECT_TRUE((instance->GetDependency(0) == Actor::Dependency{actor.get(), 2}));
    EXPECT_TRUE((instance->GetDependency(1) == Actor::Dependency{other.get(), 1}));
    // Flags 0: the pose lives in the actor's arrays.
    EXPECT_EQ(instance->GetTransformData().GetWorldMatrices(), actor->GetTransformData().GetWorldMatrices());
    EXPECT_EQ(instance->GetTransformData().GetOwnership(), 0u);
    instance.reset();
    EXPECT_EQ(actor->GetMaterial(0, 0).GetRefCount(), 1);
}

TEST_F(InstanceTest, TheLODLevelIsHeldBelowTheActorsLevelCount) {
    std::unique_ptr<ActorInstance> instance(NewInstance());
    // The actor has a single level here, so the only valid index is 0 and a request for 3 is held
    // there.
    instance->SetLODLevel(3);
    EXPECT_EQ(instance->GetLODLevel(), 0u);
    mActor->AddLODModel(BuildActor(), true);
    instance->SetLODLevel(1);
    EXPECT_EQ(instance->GetLODLevel(), 1u);
    // The largest unsigned value catches a clamp that adds one before comparing: the sum would
    // wrap to 0 and pass as a small level. With two levels the result must be 1.
    instance->SetLODLevel(0xFFFFFFFFu);
    EXPECT_EQ(instance->GetLODLevel(), 1u);
    instance->UpdateTransformations(0.1f, true);  // the morph setup of the level is looked up safely
}

// ---- The update ------------------------------------------------------------------------------------

TEST_F(InstanceTest, UpdatingWithoutMatricesChangesNoMatrix) {
    // Declared before the instance so that it is destroyed after it; the instance's motion system
    // is still playing this motion when the test ends.
    std::unique_ptr<Kinema::SkeletalMotion> turnArm(HoldMotion("arm", LocalTransform(Vec3(2, 0, 0), AboutZ(30))));
    std::unique_ptr<ActorInstance> instance(NewInstance());
    // A full update first, so that the snapshots below hold settled matrices and bounds, and any
    // later difference comes from the second update.
    instance->UpdateTransformations(0.5f, true);
    Kinema::TransformData& data = instance->GetTransformData();
    const std::vector<Matrix> local = Copy(data.GetLocalMatrices(), NUM_NODES);
    const std::vector<Matrix> world = Copy(data.GetWorldMatrices(), NUM_NODES);
    const Vec3 boundsMin = instance->GetBoundsMin(), boundsMax = instance->GetBoundsMax();
    instance->SetLocalPos(Vec3(5, 0, 0));
    PlayAtOnce(*instance, turnArm.get());
    // Both a new position and a playing motion are pending here. With false as the second
    // argument, local and world matrices, the placement matrix and the bounds must all stay as
    // they were.
    instance->UpdateTransformations(0.5f, false);
    for (unsigned int i = 0; i < NUM_NODES; ++i) {
        EXPECT_TRUE(Same(data.GetLocalMatrices()[i], local[i])) << i;
        EXPECT_TRUE(Same(data.GetWorldMatrices()[i], world[i])) << i;
    }
    // Still the identity: the first update ran before SetLocalPos, and the second did not rebuild
    // the placement.
    EXPECT_TRUE(Same(instance->GetWorldMatrix(), Matrix()));
    EXPECT_TRUE(instance->GetBoundsMin() == boundsMin && instance->GetBoundsMax() == boundsMax);
    instance->UpdateTransformations(0.5f, true);
    EXPECT_FALSE(Same(data.GetLocalMatrices()[ARM], local[ARM]));
    // Elements 12 to 14 hold the translation. The root has x = 0 in its own transform, so its
    // world x is just the 5 of the placement that the earlier update left pending.
    EXPECT_NEAR(data.GetWorldMatrices()[ROOT].m[12], 5.0f, 1e-6f);
}

TEST_F(InstanceTest, ScaleTwoAQuarterTurnAboutZAndAMoveMapXToOneTwoZero) {
    std::unique_ptr<ActorInstance> instance(NewInstance());
    // The order of the setters does not matter; the matrix scales, then turns, then moves. The
    // point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0) and finally (1, 2, 0). Moving before
    // turning would give another point.
    instance->SetLocalScale(Vec3(2, 2, 2));
    instance->SetLocalRot(AboutZ(90));
    instance->SetLocalPos(Vec3(1, 0, 0));
    instance->UpdateTransformations(0.0f, true);
    ExpectNear(instance->GetLocalMatrix().Mul(Vec3(1, 0, 0)), Vec3(1, 2, 0), 1e-6f, "local matrix");
    EXPECT_TRUE(Same(instance->GetWorldMatrix(), instance->GetLocalMatrix()));  // no parent
    Kinema::TransformData& data = instance->GetTransformData();
    // Matrices act on row vectors, so the child's local matrix stands on the left and the parent's
    // world matrix on the right. The root takes the instance's placement as its parent.
    ExpectNear(data.GetWorldMatrices()[ROOT], data.GetLocalMatrices()[ROOT] * instance->GetWorldMatrix(), 1e-6f, "root");
    ExpectNear(data.GetWorldMatrices()[HAND], data.GetLocalMatrices()[HAND] * data.GetWorldMatrices()[ARM], 1e-6f, "hand");
    // The root at (0, 0, 1) lands at (1, 0, 2); the spine two up from it, scaled: (1, 0, 6).
    ExpectNear(data.GetWorldMatrices()[ROOT].GetTranslation(), Vec3(1, 0, 2), 1e-5f, "root position");
    ExpectNear(data.GetWorldMatrices()[SPINE].GetTranslation(), Vec3(1, 0, 6), 1e-5f, "spine position");
}

TEST_F(InstanceTest, OnlyNodesWithTheChangeFlagRebuildTheirLocalMatrix) {
    // The motion holds the same transform that is set on the hand below, so the expected matrix is
    // the same whichever of the two the update takes it from.
    std::unique_ptr<Kinema::SkeletalMotion> turnHand(HoldMotion("hand", LocalTransform(Vec3(0, 4, 0), AboutZ(45))));
    std::unique_ptr<ActorInstance> instance(NewInstance());
    Kinema::TransformData& data = instance->GetTransformData();
    // A local matrix no change flag asks to rebuild stays as it is.
    Matrix stale;
    stale.SetTranslationMatrix(Vec3(0, 0, 9));
    // Written straight into the array, past SetLocalTransform, so the spine's change flag stays
    // clear. Its transform says z = 2; a z of 9 after the update shows that the matrix was not
    // rebuilt.
    data.GetLocalMatrices()[SPINE] = stale;
    data.SetLocalTransform(HAND, LocalTransform(Vec3(0, 4, 0), AboutZ(45)));
    // SetLocalTransform raises bit 0, and that bit is what makes the update rebuild the matrix.
    // The loop at the end checks that the update clears it again.
    EXPECT_EQ(data.GetFlags()[HAND] & 1u, 1u);
    PlayAtOnce(*instance, turnHand.get());
    instance->UpdateTransformations(0.0f, true);
    EXPECT_TRUE(Same(data.GetLocalMatrices()[SPINE], stale));
    Matrix hand;
    hand.SetRotationTranslationMatrix(AboutZ(45), Vec3(0, 4, 0));
    EXPECT_TRUE(Same(data.GetLocalMatrices()[HAND], hand));
    for (unsigned int i = 0; i < NUM_NODES; ++i) EXPECT_EQ(data.GetFlags()[i] & 1u, 0u) << i;
}

TEST_F(InstanceTest, ADisabledNodeKeepsItsMatrices) {
    std::unique_ptr<ActorInstance> instance(NewInstance());
    instance->DisableNode(HAND);
    // Taken after the first DisableNode, so the two calls below are checked to be harmless repeats
    // that leave the list's content and order alone.
    const std::vector<unsigned short> enabled = EnabledNodes(*instance);
    instance->DisableNode(HAND);     // no longer in the list
    instance->DisableNode(FINGER);   // never was
    EXPECT_EQ(EnabledNodes(*instance), enabled);
    Kinema::TransformData& data = instance->GetTransformData();
    const std::vector<Matrix> local = Copy(data.GetLocalMatrices(), NUM_NODES);
    const std::vector<Matrix> world = Copy(data.GetWorldMatrices(), NUM_NODES);
    // Setting a transform on a disabled node is allowed, but the update goes through enabled nodes
    // only, so neither the new transform nor the moved placement reaches the node's matrices.
    data.SetLocalTransform(HAND, LocalTransform(Vec3(7, 7, 7), Quat()));
    data.SetLocalTransform(FINGER, LocalTransform(Vec3(7, 7, 7), Quat()));
    instance->SetLocalPos(Vec3(0, 10, 0));
    instance->UpdateTransformations(0.0f, true);
    for (unsigned int node : {HAND, FINGER}) {
        EXPECT_TRUE(Same(data.GetLocalMatrices()[node], local[node])) << node;
        EXPECT_TRUE(Same(data.GetWorldMatrices()[node], world[node])) << node;
    }
    // The arm is still enabled and follows the placement, which proves the update really ran and
    // the checks above did not pass for lack of work.
    EXPECT_FALSE(Same(data.GetWorldMatrices()[ARM], world[ARM]));
}

TEST_F(InstanceTest, BoundsHoldEveryStepthIncludableNodePosition) {
    // The step counts positions in the enabled list (root, spine, arm, hand, helper), not node
    // indices. A node that is stepped on but excluded from bounds adds nothing and is not replaced
    // by its neighbour.
    struct Case {
        unsigned int step;
        std::vector<unsigned int> nodes;  // whose positions make the box
    } cases[] = {
        {1, {ROOT, SPINE, ARM, HAND}},  // the helper is left out of bounds
        {2, {ROOT, ARM}},               // list positions 0, 2, 4: root, arm, helper
        {3, {ROOT, HAND}},              // positions 0, 3
        {0, {ROOT, SPINE, ARM, HAND}},  // 0 counts as 1
    };
    for (const Case& c : cases) {
        std::unique_ptr<ActorInstance> instance(NewInstance());
        instance->SetBoundsNodeStep(c.step);
        // The time passed equals the default interval of 0.1, which is enough for a refresh.
        instance->UpdateTransformations(0.1f, true);
        const Matrix* world = instance->GetTransformData().GetWorldMatrices();
        // An inside-out box: any position is below FLT_MAX and above -FLT_MAX, so the first node
        // sets both corners without a special case.
        Vec3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (unsigned int node : c.nodes) {
            const Vec3 p = world[node].GetTranslation();
            lo = Vec3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = Vec3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
        // Exact comparison is possible because each box value is picked from the node positions
        // and not computed. The passed time must be back at zero after a refresh.
        EXPECT_TRUE(instance->GetBoundsMin() == lo) << "step " << c.step;
        EXPECT_TRUE(instance->GetBoundsMax() == hi) << "step " << c.step;
        EXPECT_EQ(instance->GetBoundsUpdatePassedTime(), 0.0f);
    }
}

TEST_F(InstanceTest, BoundsStayEmptyWithoutIncludableNodesAndWaitForTheirInterval) {
    // The setting sits on the shared actor's nodes, not on the instance. Turning the root back on
    // further down therefore affects the instance that already exists.
    for (unsigned int i = 0; i < NUM_NODES; ++i) mActor->GetNode(i)->SetIncludeInBoundsCalc(false);
    std::unique_ptr<ActorInstance> instance(NewInstance());
    // 0.2 s is past the interval, so the bounds are refreshed, find no node to include and stay
    // inside out. Code that reads the bounds has to expect such a box, with its minimum above its
    // maximum.
    instance->UpdateTransformations(0.2f, true);
    EXPECT_TRUE(instance->GetBoundsMin() == Vec3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_TRUE(instance->GetBoundsMax() == Vec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));

    mActor->GetNode(ROOT)->SetIncludeInBoundsCalc(true);
    instance->UpdateTransformations(0.04f, true);  // 0.04 s of 0.1 s: no refresh yet
    EXPECT_TRUE(instance->GetBoundsMin() == Vec3(FLT_MAX, FLT_MAX, FLT_MAX));
    instance->SetBoundsMode(1);  // only mode 0 refreshes
    instance->UpdateTransformations(0.5f, true);
    EXPECT_TRUE(instance->GetBoundsMin() == Vec3(FLT_MAX, FLT_MAX, FLT_MAX));
    instance->SetBoundsMode(0);
    // With the 0.04 s from before, 0.07 s makes 0.11 s, past the 0.1 s interval even if the half
    // second spent in mode 1 does not count.
    instance->UpdateTransformations(0.07f, true);
    ExpectNear(instance->GetBoundsMin(), Vec3(0, 0, 1), 0.0f, "root only");
    ExpectNear(instance->GetBoundsMax(), Vec3(0, 0, 1), 0.0f, "root only");
}

TEST_F(InstanceTest, ANewWorldMatrixReachesTheSubtreeAndSetsTheLocalMatrix) {
    std::unique_ptr<ActorInstance> instance(NewInstance());
    Kinema::TransformData& data = instance->GetTransformData();
    Matrix newWorld;
    newWorld.SetRotationTranslationMatrix(AboutX(30), Vec3(3, 4, 5));
    // The caller gives a world matrix and the local one is derived from it by taking out the
    // parent's world matrix. The check multiplies the two back together, with a wider tolerance
    // than the checks below it.
    instance->RecursiveUpdateWorldTM(ARM, &newWorld);
    EXPECT_TRUE(Same(data.GetWorldMatrices()[ARM], newWorld));
    ExpectNear(data.GetLocalMatrices()[ARM] * data.GetWorldMatrices()[SPINE], newWorld, 1e-5f, "arm local");
    ExpectNear(data.GetWorldMatrices()[HAND], data.GetLocalMatrices()[HAND] * newWorld, 1e-6f, "hand");
    // The finger is not in the enabled list, yet it must follow: this recursion goes down the node
    // hierarchy and does not ask which nodes are enabled.
    ExpectNear(data.GetWorldMatrices()[FINGER], data.GetLocalMatrices()[FINGER] * data.GetWorldMatrices()[HAND], 1e-6f,
               "finger");

    // Into another array, a root taking the matrix as its local matrix too.
    std::vector<Matrix> pose = Copy(data.GetWorldMatrices(), NUM_NODES);
    // With an array as third argument, world matrices go there and the instance's own stay as they
    // are. The root's local matrix is still written to the instance, so the call is not free of
    // side effects. The array needs an entry for each node index.
    instance->RecursiveUpdateWorldTM(ROOT, &newWorld, pose.data());
    EXPECT_TRUE(Same(data.GetLocalMatrices()[ROOT], newWorld));
    ExpectNear(pose[SPINE], data.GetLocalMatrices()[SPINE] * newWorld, 1e-6f, "spine in the array");
    EXPECT_FALSE(Same(data.GetWorldMatrices()[SPINE], pose[SPINE]));
}

// ---- Attachments ------------------------------------------------------------------------------------

TEST_F(InstanceTest, AnAttachedInstanceFollowsItsParentsNodeUntilDetached) {
    std::unique_ptr<ActorInstance> parent(NewInstance());
    std::unique_ptr<ActorInstance> child(NewInstance());
    ASSERT_EQ(Manager()->GetNumRootActorInstances(), 2u);
    // Once accepted, the attachment belongs to the parent, so it is passed as a bare new and not
    // kept in a unique_ptr. The child leaves the manager's list of roots, which drops from 2 to 1.
    ASSERT_TRUE(parent->AddAttachment(new Attachment(child.get(), HAND)));
    EXPECT_EQ(child->GetAttachedTo(), parent.get());
    EXPECT_EQ(child->GetNumAttachmentRefs(), 1u);
    EXPECT_EQ(Manager()->GetNumRootActorInstances(), 1u);
    EXPECT_EQ(child->FindAttachmentRoot(), parent.get());

    parent->SetLocalPos(Vec3(0, 0, 10));
    // The parent has to be updated before the child, because the child takes its parent matrix
    // from the hand's current world matrix. The other way round it would follow the hand's earlier
    // place.
    parent->UpdateTransformations(0.0f, true);
    child->UpdateTransformations(0.0f, true);
    const Matrix& hand = parent->GetTransformData().GetWorldMatrices()[HAND];
    EXPECT_TRUE(Same(child->GetParentMatrix(), hand));
    ExpectNear(child->GetWorldMatrix(), child->GetLocalMatrix() * hand, 1e-6f, "child world");

    parent->RemoveAttachment(0, true);
    EXPECT_EQ(parent->GetNumAttachments(), 0u);
    // Detaching resets the parent matrix to the identity at once, without waiting for an update,
    // and puts the child at the end of the root list, hence index 1 below.
    EXPECT_TRUE(Same(child->GetParentMatrix(), Matrix()));
    EXPECT_EQ(child->GetAttachedTo(), nullptr);
    EXPECT_EQ(child->GetSelfAttachment(), nullptr);
    EXPECT_EQ(child->GetNumAttachmentRefs(), 0u);
    ASSERT_EQ(Manager()->GetNumRootActorInstances(), 2u);
    EXPECT_EQ(Manager()->GetRootActorInstance(1), child.get());
    parent->RemoveAttachment(0, true);  // no attachment left: nothing
}

TEST_F(InstanceTest, AttachmentsAreRefusedWhereTheyWouldLoopOrMissANode) {
    std::unique_ptr<ActorInstance> a(NewInstance());
    std::unique_ptr<ActorInstance> b(NewInstance());
    // A refused attachment stays with the caller, so those expected to fail are held in
    // unique_ptrs, while the accepted one is handed over. Being declared after the instances, they
    // are also destroyed before them.
    std::unique_ptr<Attachment> self(new Attachment(a.get(), 0));
    // NUM_NODES is one past the last valid node index, the smallest index that must be refused.
    std::unique_ptr<Attachment> badNode(new Attachment(b.get(), NUM_NODES));
    EXPECT_FALSE(a->AddAttachment(self.get()));
    EXPECT_FALSE(a->AddAttachment(badNode.get()));
    ASSERT_TRUE(a->AddAttachment(new Attachment(b.get(), 0)));
    // b already hangs from a, so putting a under b would close a circle in which neither could be
    // updated first.
    std::unique_ptr<Attachment> loop(new Attachment(a.get(), 0));
    // An instance can have one parent attachment at a time, so a second one is refused even though
    // it names a different node.
    std::unique_ptr<Attachment> twice(new Attachment(b.get(), 1));
    EXPECT_FALSE(b->AddAttachment(loop.get()));
    EXPECT_FALSE(a->AddAttachment(twice.get()));
    EXPECT_EQ(a->GetNumAttachments(), 1u);
}

TEST_F(InstanceTest, DestroyingEitherEndOfAnAttachmentDetachesTheOther) {
    std::unique_ptr<ActorInstance> parent(NewInstance());
    std::unique_ptr<ActorInstance> child(NewInstance());
    ASSERT_TRUE(parent->AddAttachment(new Attachment(child.get(), ARM)));
    parent->UpdateTransformations(0.0f, true);
    // The child outlives its parent here and must not keep a pointer to it or to the destroyed
    // record. It becomes a root again, and the update that follows must work without a parent.
    parent.reset();  // the record goes with the parent
    EXPECT_EQ(child->GetAttachedTo(), nullptr);
    EXPECT_EQ(child->GetSelfAttachment(), nullptr);
    EXPECT_TRUE(Same(child->GetParentMatrix(), Matrix()));
    ASSERT_EQ(Manager()->GetNumRootActorInstances(), 1u);
    child->UpdateTransformations(0.1f, true);

    parent.reset(NewInstance());
    ASSERT_TRUE(parent->AddAttachment(new Attachment(child.get(), ARM)));
    // Now the child goes first. The parent must drop the record before its next update, or it
    // would reach a destroyed instance.
    child.reset();  // the parent loses the record, which is destroyed
    EXPECT_EQ(parent->GetNumAttachments(), 0u);
    EXPECT_EQ(Manager()->GetNumActorInstances(), 1u);
    parent->UpdateTransformations(0.1f, true);
}

TEST_F(InstanceTest, ANodeByNodeAttachmentCopiesTheParentsNodeMatrices) {
    std::unique_ptr<ActorInstance> parent(NewInstance());
    std::unique_ptr<ActorInstance> child(NewInstance());
    Attachment* attachment = new Attachment(child.get(), 0);
    // One entry for each node of the child. Only the hand's entry gets a parent node; the others
    // keep their default and copy nothing.
    ASSERT_TRUE(attachment->SetNumEntries(NUM_NODES));
    attachment->GetEntry(HAND).mParentNode = SPINE;
    ASSERT_TRUE(parent->AddAttachment(attachment));
    parent->SetLocalPos(Vec3(0, 0, 10));
    parent->UpdateTransformations(0.0f, true);
    child->UpdateTransformations(0.0f, true);
    const Kinema::TransformData& from = parent->GetTransformData();
    Kinema::TransformData& to = child->GetTransformData();
    // Unlike an attachment to a single node, the parent matrix here is the parent's whole
    // placement and not a node's world matrix.
    EXPECT_TRUE(Same(child->GetParentMatrix(), parent->GetWorldMatrix()));
    // Both matrices are copied as they are, so the child's hand sits exactly on the parent's spine
    // and not where the child's own arm would put it.
    EXPECT_TRUE(Same(to.GetWorldMatrices()[HAND], from.GetWorldMatrices()[SPINE]));
    EXPECT_TRUE(Same(to.GetLocalMatrices()[HAND], from.GetLocalMatrices()[SPINE]));
    // The other nodes follow the parent's placement through the parent matrix.
    ExpectNear(to.GetWorldMatrices()[ARM], from.GetWorldMatrices()[ARM], 1e-5f, "arm");
}

// ---- The coach against the reference ---------------------------------------------------------------------

TEST_F(InstanceTest, TheCoachsWorldMatricesAreTheProductsOfItsLocalTransforms) {
    std::unique_ptr<Actor> coachActor(coach::BuildCoach());
    ASSERT_NE(coachActor, nullptr);
    // With flags 0 the bending below writes into the actor's own arrays; that is harmless because
    // the actor belongs to this test alone.
    std::unique_ptr<ActorInstance> instance(new ActorInstance(coachActor.get(), 0));
    Kinema::TransformData& data = instance->GetTransformData();
    // Bend a few joints, then place the coach.
    const unsigned int n = coachActor->GetNumNodes();
    // Bends every fifth node by an amount that varies with its index. For i = 5 the factor is
    // (0.2, 0.2, -0.05, 1) before normalizing. The product is normalized because the factor is not
    // of unit length.
    for (unsigned int i = 0; i < n; i += 5) {
        LocalTransform t = data.GetLocalTransforms()[i];
        t.mRotation = (t.mRotation * Quat(0.1f * (i % 3), 0.2f, -0.05f * (i % 4), 1.0f)).Normalize();
        data.SetLocalTransform(i, t);
    }
    const Quat placement = Quat(0.1f, -0.3f, 0.5f, 0.8f).Normalize();
    instance->SetLocalRot(placement);
    // The scale is the same on all axes because the reference takes a single scale factor.
    instance->SetLocalScale(Vec3(1.5f, 1.5f, 1.5f));
    instance->SetLocalPos(Vec3(10, -20, 5));
    instance->UpdateTransformations(0.0f, true);

    // Column-vector transforms: world = placement * parent world * local.
    typedef mref::Vec3<float> RefVec;
    typedef mref::Quat<float> RefQuat;
    const mref::Mat4<float> root = mref::Affine(RefVec{{{10}, {-20}, {5}}},
                                                RefQuat{placement.x, placement.y, placement.z, placement.w}, 1.5f);
    std::vector<mref::Mat4<float>> world(n);
    for (unsigned int i = 0; i < n; ++i) {
        const LocalTransform& t = data.GetLocalTransforms()[i];
        const mref::Mat4<float> local = mref::Affine(RefVec{{{t.mPosition.x}, {t.mPosition.y}, {t.mPosition.z}}},
                                                     RefQuat{t.mRotation.x, t.mRotation.y, t.mRotation.z, t.mRotation.w});
        const unsigned int parent = coachActor->GetNode(i)->GetParentIndex();
        // Reads world[parent] while the array is still being filled, so a parent must come before
        // its children in node order. Nodes without a parent start from the placement.
        world[i] = mref::Mul(parent == Kinema::Node::kNone ? root : world[parent], local);
        const Matrix& ours = data.GetWorldMatrices()[i];
        // The indices are swapped because the library uses row vectors and the reference column
        // vectors, so one matrix is the transpose of the other. The translation is therefore row 3
        // on one side and column 3 on the other.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours(c, r), world[i](r, c), 1e-4f) << i << " " << r << c;
        // Positions get a looser tolerance than the axes, since they are much larger numbers and
        // rounding adds up along the chain of parents.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(ours(3, r), world[i](r, 3), 2e-3f) << i << " " << r;
    }
}

// ---- fctool anim pose ------------------------------------------------------------------------------

// Every node's world matrix in the tool's JSON, in node order.
std::vector<std::vector<double>> WorldMatrices(const std::string& json) {
    std::vector<std::vector<double>> matrices;
    // The search is plain text and not a JSON parser: it needs the key with no space before the
    // bracket, followed by 16 numbers in one flat list.
    const std::string key = "\"world\":[";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
        const char* p = json.c_str() + at + key.size();
        std::vector<double> m;
        for (int k = 0; k < 16; ++k) {
            char* end = nullptr;
            m.push_back(std::strtod(p, &end));
            p = end + 1;  // past the comma or the bracket
        }
        matrices.push_back(m);
    }
    return matrices;
}

TEST(PoseTool, TurningTheCoachAQuarterTurnsEveryNode) {
    const std::string tool = std::string(FC_FCTOOL) + " anim pose --json";
    const CommandResult still = RunCommand(tool);
    const CommandResult turned = RunCommand(tool + " --rotate-z 90 --move 0,0,10");
    ASSERT_EQ(still.status, 0) << still.err;
    ASSERT_EQ(turned.status, 0) << turned.err;
    for (const char* fragment : {"{\"nodes\":[", "{\"index\":0,\"name\":\"Long_Hips\",\"parent\":-1,",
                              "\"bind\":{\"rot\":[0,0,0,1],\"pos\":[0,0,96]},\"local\":{\"rot\":[0,0,0,1],\"pos\":[0,0,96]}",
                              "\"name\":\"Long_Waist\",\"parent\":0,"})
        EXPECT_NE(still.out.find(fragment), std::string::npos) << fragment;
    const std::vector<std::vector<double>> a = WorldMatrices(still.out), b = WorldMatrices(turned.out);
    // Both counts are fatal checks because the loop runs over a and uses the same index in b.
    ASSERT_EQ(a.size(), 64u);
    ASSERT_EQ(b.size(), 64u);
    for (size_t i = 0; i < a.size(); ++i) {
        // (x, y, z) -> (-y, x, z + 10), for the position and for each axis row.
        for (int row = 0; row < 4; ++row) {
            // Rows 0 to 2 are the node's axes and row 3 is its position. All four are turned, but
            // only the position is moved: the hips at (0, 0, 96) end at (0, 0, 106), while their z
            // axis stays (0, 0, 1).
            const double* r = &a[i][4 * row];
            const double* t = &b[i][4 * row];
            EXPECT_NEAR(t[0], -r[1], 1e-4) << i << " row " << row;
            EXPECT_NEAR(t[1], r[0], 1e-4) << i << " row " << row;
            EXPECT_NEAR(t[2], r[2] + (row == 3 ? 10.0 : 0.0), 1e-4) << i << " row " << row;
        }
    }
    // Scaling acts on the world matrix only. The hips keep their local position of 96, while the
    // world row shows 2 on the diagonal and 2 * 96 = 192 as height.
    const CommandResult text = RunCommand(std::string(FC_FCTOOL) + " anim pose --scale 2");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(" 0 Long_Hips          parent -1  local rot (0, 0, 0, 1) pos (0, 0, 96)"), std::string::npos);
    EXPECT_NE(text.out.find("   world [2 0 0 0 | 0 2 0 0 | 0 0 2 0 | 0 0 192 1]"), std::string::npos) << text.out.substr(0, 300);
}

// The cases cover text that is no number, a value too large for a float, too few and too many
// components, trailing characters and a missing value. Each must end with status 2, name the
// option on the error stream and print nothing on the output, so a script never reads half a
// result.
TEST(PoseTool, AMalformedNumberNamesItsOption) {
    struct Case {
        const char* args;
        const char* option;
    } cases[] = {
        {"--scale abc", "--scale"},   {"--rotate-z 1e99", "--rotate-z"}, {"--move 1,2", "--move"},
        {"--move 1,2,3,4", "--move"}, {"--scale 2x", "--scale"},         {"--rotate-z", "--rotate-z"},
    };
    for (const Case& c : cases) {
        const CommandResult result = RunCommand(std::string(FC_FCTOOL) + " anim pose " + c.args);
        EXPECT_EQ(result.status, 2) << c.args;
        EXPECT_NE(result.err.find(c.option), std::string::npos) << c.args << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << c.args;
    }
}

}  // namespace
