// The repositioning layer pass: the instance moves by the repositioning node's travel and the node
// stays at its bind position; blends of layers, additive layers, loops across an update (one or
// two), paused layers, the position bit of the mask, the instance's scale and the rotations above.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionlayersystem.h"
#include "animation/library/repositioninglayerpass.h"
#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"

namespace reposition_test {

namespace {

using Kinema::Actor;
using Kinema::ActorInstance;
using Kinema::MotionInstance;
using Kinema::PlayBackInfo;
using Kinema::SkeletalMotion;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// The values are node indices, so they must keep the order of the AddNode calls in SetUp: root
// gets 0, hips 1, leg 2.
enum { ROOT, HIPS, LEG };
const Vec3 kHipsBind(0, 0, 10);

// The hips walk along x at `speed` units a second for `length` seconds, from x = 0.
SkeletalMotion* Walk(float speed, float length = 4.0f) {
    auto* motion = new SkeletalMotion("walk");
    auto* sub = new Kinema::SkeletalSubMotion("hips");
    Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
    track->SetNumKeys(2);
    track->SetKey(0, 0.0f, Vec3(0, 0, 10));
    track->SetKey(1, length, Vec3(speed * length, 0, 10));
    // Linear interpolation makes x equal to speed times time between the two keys, which the
    // expected distances below count on: at 2 units a second, 0.5 s gives x = 1.
    track->SetInterpolator(new Kinema::LinearInterpolator<Vec3, Vec3>());
    track->Init();
    // The same height as kHipsBind, so the walk differs from the bind position along x alone.
    sub->SetPosePos(Vec3(0, 0, 10));
    motion->AddSubMotion(sub);
    motion->UpdateMaxTime();
    return motion;
}

// Each test gets a chain of root, hips and leg with the hips as repositioning node. Play stacks
// motions on the instance, Moved steps the time and measures, and Restart clears the layers while
// keeping the actor.
class RepositionTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        mActor.reset(new Actor("walker"));
        fctest::AddNode(mActor.get(), "root", -1, Vec3());
        fctest::AddNode(mActor.get(), "hips", ROOT, kHipsBind);
        fctest::AddNode(mActor.get(), "leg", HIPS, Vec3(1, 0, -5));
        mActor->SetRepositioningNodeIndex(HIPS);
        Restart();
    }
    // A new instance without motions.
    void Restart() {
        // The instance goes before the motions, because its layers may still be playing them.
        mInstance.reset();
        mMotions.clear();
        mInstance.reset(new ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
    }
    void TearDown() override {
        mInstance.reset();
        mMotions.clear();
        mActor.reset();
        fctest::KinemaTest::TearDown();
    }
    // Takes ownership of the motion through mMotions, which keeps it alive until Restart or
    // TearDown. An additive layer is always mixed too, whatever mix says.
    MotionInstance* Play(SkeletalMotion* motion, float weight = 1.0f, bool mix = false, bool additive = false) {
        mMotions.emplace_back(motion);
        PlayBackInfo info;
        // Without a blend-in the layer has its full target weight from the first update, so the
        // expected distances need no ramp.
        info.mBlendInTime = 0.0f;
        info.mTargetWeight = weight;
        info.mMix = mix || additive;
        info.mBlendMode = additive ? PlayBackInfo::BLEND_ADDITIVE : PlayBackInfo::BLEND_OVERWRITE;
        // The motion is already in the list, so the first gets priority 1 and the second 2: a
        // later Play lands on top of the earlier ones.
        info.mPriorityLevel = static_cast<unsigned int>(mMotions.size());
        return mInstance->GetMotionSystem()->PlayMotion(motion, &info);
    }
    // How far the instance moves in one update of dt.
    Vec3 Moved(float dt) {
        // The position is an absolute sum of all updates so far, hence the difference.
        const Vec3 before = mInstance->GetLocalPos();
        mInstance->UpdateTransformations(dt, true);
        return mInstance->GetLocalPos() - before;
    }
    const Vec3& HipsPos() const { return mInstance->GetTransformData().GetLocalTransforms()[HIPS].mPosition; }

    std::unique_ptr<Actor> mActor;
    std::vector<std::unique_ptr<SkeletalMotion>> mMotions;
    std::unique_ptr<ActorInstance> mInstance;
};

void ExpectVec(const Vec3& v, const Vec3& want, const char* what) {
    EXPECT_NEAR(v.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, want.z, 1e-4f) << what;
}

TEST_F(RepositionTest, TheInstanceMovesByTheNodesTravelAndTheNodeStaysAtItsBindPosition) {
    Play(Walk(2.0f));
    mInstance->UpdateTransformations(0.5f, true);  // x = 1
    ExpectVec(Moved(1.0f), Vec3(2, 0, 0), "x from 1 to 3");
    ExpectVec(HipsPos(), kHipsBind, "hips");
    // The root sits at the origin, so the hips' world x is the instance's whole travel: 1 from the
    // first update plus 2 from the second.
    ExpectVec(mInstance->GetTransformData().GetWorldMatrices()[HIPS].GetTranslation(), Vec3(3, 0, 10), "hips in world");
    const Kinema::RepositioningLayerPass* pass =
        static_cast<Kinema::MotionLayerSystem*>(mInstance->GetMotionSystem())->GetRepositioningLayerPass();
    // The pass lists the nodes above the repositioning node and not the node itself, which leaves
    // the root alone here.
    ASSERT_EQ(pass->GetAncestors().GetLength(), 1u);
    EXPECT_EQ(pass->GetAncestors()[0], static_cast<unsigned int>(ROOT));
}

TEST_F(RepositionTest, LayersBlendByWeightAndAdditiveLayersAdd) {
    // Expected travel in one second: an overwriting layer at 0.5 gives 4 * 0.5 + 2 * 0.5 = 3, an
    // additive one 4 + 2 * 0.5 = 5, and an overwriting one at full weight hides the lower layer
    // and leaves 2.
    struct Case {
        float topWeight;
        bool additive;
        float want;
    } cases[] = {{0.5f, false, 3.0f}, {0.5f, true, 5.0f}, {1.0f, false, 2.0f}};
    for (const Case& c : cases) {
        Restart();
        Play(Walk(4.0f));                                  // below: +4 a second at weight 1
        Play(Walk(2.0f), c.topWeight, true, c.additive);  // on top: +2 a second
        ExpectVec(Moved(1.0f), Vec3(c.want, 0, 0), c.additive ? "additive" : "blend");
    }
}

TEST_F(RepositionTest, LoopsWithinAnUpdateAreBridgedOnce) {
    // From 1.8 s these steps reach 2.2 s and 4.2 s, both 0.2 s into a pass of the 2 s motion,
    // where x is 0.4. The same 0.8 is expected for both, so a second loop must not add another 4.
    const float step[] = {0.4f, 2.4f};  // one loop, two loops
    for (float dt : step) {
        Restart();
        Play(Walk(2.0f, 2.0f));  // x from 0 at 0 s to 4 at 2 s, looping
        ExpectVec(Moved(1.8f), Vec3(3.6f, 0, 0), "to 1.8 s");
        ExpectVec(Moved(dt), Vec3(0.8f, 0, 0), "across the loop: (4 - 3.6) + (0.4 - 0)");
    }
}

TEST_F(RepositionTest, PausedTopLayerStopsTheInstance) {
    Play(Walk(4.0f));
    // At weight 1 the top layer hides the walk below entirely, so pausing it must yield no travel,
    // not the lower layer's 4.
    MotionInstance* top = Play(Walk(2.0f), 1.0f, true);
    top->Pause();
    ExpectVec(Moved(1.0f), Vec3(0, 0, 0), "paused on top");
}

TEST_F(RepositionTest, OnlyThePositionBitMovesTheInstance) {
    mActor->SetRepositioningMask(Actor::REPOSITION_ROTATION);
    Play(Walk(2.0f));
    ExpectVec(Moved(1.0f), Vec3(0, 0, 0), "mask 0x2");
    // Without the position bit the travel stays in the pose: the hips reach x = 2 instead of being
    // put back to the bind position.
    ExpectVec(HipsPos(), Vec3(2, 0, 10), "the hips keep their animated position");
    mActor->SetRepositioningMask(0);
    ExpectVec(Moved(1.0f), Vec3(0, 0, 0), "mask 0");
}

TEST_F(RepositionTest, ScaleAndTheRotationsAboveTurnTheMovement) {
    // The hips travel 2 in local units, and the instance's scale doubles that to 4.
    mInstance->SetLocalScale(Vec3(2, 2, 2));
    Play(Walk(2.0f));
    ExpectVec(Moved(1.0f), Vec3(4, 0, 0), "scaled by 2");

    // The instance turned a quarter about Z, and the root a quarter about Y in its bind pose.
    const float h = std::sqrt(0.5f);
    mInstance->SetLocalScale(Vec3(1, 1, 1));
    // h is both the sine and the cosine of 45 degrees, half the quarter turn, as a quaternion
    // needs. The turn carries +X to +Y.
    mInstance->SetLocalRot(Quat(0, 0, h, h));
    ExpectVec(Moved(1.0f), Vec3(0, 2, 0), "turned about Z");
    // This edits the instance's bind transform, so the travel has to pass through the rotation of
    // a node above the hips. A quarter turn about Y carries +X to -Z.
    mInstance->GetTransformData().GetOrgTransforms()[ROOT].mRotation = Quat(0, h, 0, h);
    // Back to no rotation, so the root's turn is measured alone.
    mInstance->SetLocalRot(Quat());
    ExpectVec(Moved(1.0f), Vec3(0, 0, -2), "root turned about Y");
}

TEST_F(RepositionTest, NoRepositioningNodeOrNoLinkLeavesTheInstanceAlone) {
    mActor->SetRepositioningNodeIndex(LEG);  // no motion drives the leg
    Play(Walk(2.0f));
    ExpectVec(Moved(1.0f), Vec3(0, 0, 0), "unlinked node");
    mActor->SetRepositioningNodeIndex(Actor::kNone);
    ExpectVec(Moved(1.0f), Vec3(0, 0, 0), "no node");
    mActor->SetRepositioningNodeIndex(HIPS);
    // The walk went on for two seconds meanwhile. Only this update's travel, x from 4 to 6, may
    // count; the earlier 4 must not arrive as a jump.
    ExpectVec(Moved(1.0f), Vec3(2, 0, 0), "the hips again");
}

}  // namespace

}  // namespace reposition_test
