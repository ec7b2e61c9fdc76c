// The bone rotation controller on a small skeleton: the base captured on the first update (and
// corrected by the bone position), the game's rotation on the left, the animated position kept,
// clones that capture their own base, a missing bone, and the controller played as a layer of the
// actor instance that owns it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/localpose.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "foundation/error.h"
#include "tests/support/kinema_fixture.h"
#include "vision/bonerotation.h"

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

enum { ROOT, SPINE, ARM, HAND, NUM_NODES };

Quat About(float x, float y, float z, float degrees) {
    const float h = degrees * 3.14159265f / 360.0f;
    return Quat(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h));
}
MTH_Quaternion Mth(const Quat& q) { return MTH_Quaternion(q.x, q.y, q.z, q.w); }

std::string g_notices;

class BoneRotationTest : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        g_notices.clear();
        ERR_SetNoticeSink([](const char* szLine) { g_notices += szLine; });
        mActor.reset(new Kinema::Actor("body"));
        fctest::AddNode(mActor.get(), "root", -1, Vec3(0, 0, 1));
        fctest::AddNode(mActor.get(), "spine", ROOT, Vec3(0, 0, 2));
        fctest::AddNode(mActor.get(), "ARML04", SPINE, Vec3(1, 0, 0));
        fctest::AddNode(mActor.get(), "hand", ARM, Vec3(1, 0, 0));
        mInstance.reset(new Kinema::ActorInstance(mActor.get(), Kinema::TransformData::CLONE_ALL));
        mPoses.reset(new Kinema::LocalPose[2]);
        for (int i = 0; i < 2; ++i) mPoses[i].SetNumTransforms(NUM_NODES, false);
    }
    void TearDown() override {
        mPoses.reset();
        mInstance.reset();
        mActor.reset();
        ERR_SetNoticeSink(nullptr);
        fctest::KinemaTest::TearDown();
    }
    // One update with the arm animated to that rotation and position; the arm's output.
    Kinema::LocalTransform Run(BoneRotationController& c, const Quat& animated, const Vec3& pos = Vec3(1, 0, 0)) {
        mPoses[0][ARM] = Kinema::LocalTransform(pos, animated);
        c.Update(&mPoses[0], &mPoses[1], nullptr);
        return mPoses[1][ARM];
    }
    static Kinema::LocalTransform T(const Quat& q, const Vec3& p = Vec3(1, 0, 0)) { return Kinema::LocalTransform(p, q); }

    std::unique_ptr<Kinema::Actor> mActor;
    std::unique_ptr<Kinema::ActorInstance> mInstance;
    std::unique_ptr<Kinema::LocalPose[]> mPoses;
};

TEST_F(BoneRotationTest, IdentifiesItselfAndFindsItsBoneIgnoringCase) {
    BoneRotationController c(mInstance.get(), "armL04");
    EXPECT_EQ(c.GetType(), 0x54001u);
    EXPECT_STREQ(c.GetTypeString(), "BoneRotationController");
    EXPECT_TRUE(c.bIsValid());
    EXPECT_EQ(c.uiGetNode(), static_cast<unsigned int>(ARM));
    EXPECT_EQ(g_notices, "");
}

TEST_F(BoneRotationTest, TheFirstUpdateCapturesTheBaseThatLaterUpdatesKeep) {
    BoneRotationController c(mInstance.get(), "armL04");
    fctest::ExpectNear(Run(c, About(0, 0, 1, 30)), T(About(0, 0, 1, 30)), 1e-6f, "first");
    // The animation moves on; the output stays on the captured base but follows the position.
    fctest::ExpectNear(Run(c, About(0, 0, 1, 60), Vec3(2, 0, 0)), T(About(0, 0, 1, 30), Vec3(2, 0, 0)), 1e-6f, "later");
    // Other nodes of the output are not written.
    EXPECT_EQ(mPoses[1][HAND].mRotation, Quat());
}

TEST_F(BoneRotationTest, ANewRotationAppliesAtTheNextUpdateOnTheLeftOfTheBase) {
    BoneRotationController c(mInstance.get(), "armL04");
    Run(c, About(0, 0, 1, 30));
    c.m_oRotation = Mth(About(0, 1, 0, 20));
    fctest::ExpectNear(Run(c, About(0, 0, 1, 30)), T(About(0, 1, 0, 20) * About(0, 0, 1, 30)), 1e-6f, "turned");
    c.m_oRotation = Mth(About(0, 1, 0, -45));
    fctest::ExpectNear(Run(c, Quat()), T(About(0, 1, 0, -45) * About(0, 0, 1, 30)), 1e-6f, "turned again");
}

TEST_F(BoneRotationTest, TheBonePositionCorrectsTheCapturedBase) {
    BoneRotationController c(mInstance.get(), "armL04");
    c.SetBonePosition(MTH_CPoint3(1.0f, 0.0f, 0.0f));
    // The base turns x onto y; the correction is that same quarter turn, applied on the right.
    fctest::ExpectNear(Run(c, About(0, 0, 1, 90)), T(About(0, 0, 1, 180)), 1e-5f, "corrected");
}

TEST_F(BoneRotationTest, AClonesCapturesItsOwnBaseWithTheRotationCopied) {
    BoneRotationController c(mInstance.get(), "armL04");
    c.SetBonePosition(MTH_CPoint3(1.0f, 0.0f, 0.0f));
    Run(c, About(0, 0, 1, 90));
    c.m_oRotation = Mth(About(0, 1, 0, 10));
    std::unique_ptr<Kinema::LocalSpaceController> clone(c.Clone(mInstance.get(), true));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), 0x54001u);
    mPoses[0][ARM] = T(About(0, 0, 1, 40));
    clone->Update(&mPoses[0], &mPoses[1], nullptr);
    // No bone position and no earlier base: 40 degrees as animated, the copied rotation on the left.
    fctest::ExpectNear(mPoses[1][ARM], T(About(0, 1, 0, 10) * About(0, 0, 1, 40)), 1e-6f, "clone");
}

TEST_F(BoneRotationTest, AMissingBoneIsReportedAndTheControllerDoesNothing) {
    BoneRotationController c(mInstance.get(), "armL99");
    EXPECT_EQ(g_notices, "SKL File error: Can't find node with name \"armL99\" in skeleton\n");
    EXPECT_FALSE(c.bIsValid());
    for (unsigned int i = 0; i < NUM_NODES; ++i) mPoses[1][i] = T(About(1, 0, 0, 5), Vec3(7, 7, 7));
    Run(c, About(0, 0, 1, 30));
    for (unsigned int i = 0; i < NUM_NODES; ++i) fctest::ExpectNear(mPoses[1][i], T(About(1, 0, 0, 5), Vec3(7, 7, 7)), 0, "kept");
    std::unique_ptr<Kinema::LocalSpaceController> clone(c.Clone(mInstance.get(), true));
    EXPECT_FALSE(static_cast<BoneRotationController*>(clone.get())->bIsValid());

    g_notices.clear();
    BoneRotationController unnamed(mInstance.get(), nullptr);
    EXPECT_EQ(g_notices, "SKL File error: Skeleton is not fully described\n");
    EXPECT_FALSE(unnamed.bIsValid());

    // Played as a layer, it links no node.
    ASSERT_TRUE(mInstance->AddLocalSpaceController(new BoneRotationController(mInstance.get(), "nothing")));
    mInstance->GetLocalSpaceController(0)->Activate(100, 0.0f);
    Kinema::MotionInstance* layer = mInstance->GetLocalSpaceController(0)->GetMotionInstance();
    ASSERT_NE(layer, nullptr);
    for (unsigned int i = 0; i < layer->GetMotionLinks().GetLength(); ++i) EXPECT_NE(layer->GetMotionLinks()[i], 0) << i;
    mInstance->GetMotionSystem()->Update(0.5f, true);
}

TEST_F(BoneRotationTest, OwnedByTheInstanceItDrivesItsBoneAsALayer) {
    auto* c = new BoneRotationController(mInstance.get(), "armL04");
    ASSERT_TRUE(mInstance->AddLocalSpaceController(c));
    EXPECT_FALSE(mInstance->AddLocalSpaceController(c));
    EXPECT_FALSE(mInstance->AddLocalSpaceController(nullptr));
    EXPECT_EQ(mInstance->GetNumLocalSpaceControllers(), 1u);
    c->m_oRotation = Mth(About(0, 1, 0, 30));
    c->Activate(100, 0.3f);
    ASSERT_NE(c->GetMotionInstance(), nullptr);
    EXPECT_EQ(c->GetMotionInstance()->GetMotionLinks()[ARM], 0);
    mInstance->GetMotionSystem()->Update(1.0f, true);
    // The bind pose's arm has no rotation: the output is the game's rotation alone.
    const Kinema::LocalTransform& arm = mInstance->GetTransformData().GetLocalTransforms()[ARM];
    fctest::ExpectNear(arm, T(About(0, 1, 0, 30)), 1e-5f, "driven");
}

}  // namespace
