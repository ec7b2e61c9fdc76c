// The model's timed manual morphs, node queries and facing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "animation/core/kmath.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/manualmorphs.h"
#include "animation/nodequery.h"
#include "tests/support/kinema_fixture.h"

namespace {

using Kinema::PMorphSetup;
using Kinema::PMorphTargetStandard;
typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

// The quaternion takes half the angle, hence 360 and not 180: 90 degrees give h = pi/4 and a sine
// and cosine of about 0.7071. The axis must have length 1, or the result is no pure rotation.
Quat About(const Vec3& axis, float degrees) {
    const float h = degrees * KCore::Math::pi / 360.0f;
    return Quat(axis.x * std::sin(h), axis.y * std::sin(h), axis.z * std::sin(h), std::cos(h));
}

// A small actor with a root at (1, 2, 3) and three children: one turned about z, and two turned by
// 90 degrees either way about x, which are the poles of the angle conversion. The morph setup is
// in place before the instance is made from the actor, and one update fills the transforms that
// the queries read.
class Model : public fctest::KinemaTest {
protected:
    void SetUp() override {
        fctest::KinemaTest::SetUp();
        m_actor.reset(new Kinema::Actor("model"));
        fctest::AddNode(m_actor.get(), "root", -1, Vec3(1, 2, 3));
        fctest::AddNode(m_actor.get(), "turned", 0, Vec3(0, 0, 1), About(Vec3(0, 0, 1), 30));
        fctest::AddNode(m_actor.get(), "up", 0, Vec3(0, 0, 0), About(Vec3(1, 0, 0), 90));
        fctest::AddNode(m_actor.get(), "down", 0, Vec3(0, 0, 0), About(Vec3(1, 0, 0), -90));
        m_actor->SetMorphSetup(0, KCore::Pointer<PMorphSetup>(new PMorphSetup()));
        for (const char* name : {"Blink", "Smile"}) m_actor->GetMorphSetup(0)->AddMorphTarget(new PMorphTargetStandard(name));
        m_instance.reset(new Kinema::ActorInstance(m_actor.get(), Kinema::TransformData::CLONE_ALL));
        m_instance->UpdateTransformations(0.0f, true);
    }
    void TearDown() override {
        // The instance goes first because it refers to the actor.
        m_instance.reset();
        m_actor.reset();
        fctest::KinemaTest::TearDown();
    }
    // Goes from the name to the target's ID in the actor's setup, and from the ID to the weight
    // entry in the instance. The name must exist in the setup, as the result of the search is used
    // unchecked.
    const Kinema::PMorphSetupInstance::MorphTarget& Entry(const char* name) {
        const Kinema::PMorphTarget* target = m_actor->GetMorphSetup(0)->FindMorphTargetByNameNoCase(name);
        Kinema::PMorphSetupInstance& weights = m_instance->GetMorphSetupInstance();
        return weights.GetMorphTarget(weights.FindMorphTargetIndexByID(target->GetID()));
    }

    std::unique_ptr<Kinema::Actor> m_actor;
    std::unique_ptr<Kinema::ActorInstance> m_instance;
    CManualMorphs m_morphs;
};

// ---- Manual morphs ----------------------------------------------------------------------------

TEST_F(Model, AManualMorphMovesLinearlyOverItsTimeThenHoldsTheTarget) {
    ASSERT_EQ(m_morphs.iRegister("blink"), 0);
    EXPECT_TRUE(m_morphs.bSet("BLINK", 1.0f, 1.0f));
    // The first update after bSet still gives the starting weight, and time counts from there. A
    // change over 1 s in steps of 0.25 s therefore takes five updates, not four.
    for (float expected : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        m_morphs.Update(0.25f, m_instance.get());
        EXPECT_FLOAT_EQ(Entry("Blink").mWeight, expected);
        EXPECT_TRUE(Entry("Blink").mIsManual);
    }
    EXPECT_FALSE(m_morphs.roGetEntry(0).bChanging);
    EXPECT_FLOAT_EQ(m_morphs.roGetEntry(0).fWeight, 1.0f);

    // Back down from the weight reached, at once: the next update reaches it.
    EXPECT_TRUE(m_morphs.bSet(0, 0.25f, 0.0f));
    // With a time of 0 there is no first update at the old weight, as there was above.
    m_morphs.Update(0.1f, m_instance.get());
    EXPECT_FLOAT_EQ(Entry("Blink").mWeight, 0.25f);
    EXPECT_FALSE(m_morphs.roGetEntry(0).bChanging);
    // Smile was never registered, so the updates have left its weight alone.
    EXPECT_FLOAT_EQ(Entry("Smile").mWeight, 0.0f);
}

TEST_F(Model, ManualMorphNamesIndicesAndTheTableAreChecked) {
    // The table is still empty, so neither a name the actor has nor index 0 is accepted.
    EXPECT_FALSE(m_morphs.bSet("Blink", 1.0f, 1.0f));
    EXPECT_FALSE(m_morphs.bSet(0, 1.0f, 1.0f));
    EXPECT_EQ(m_morphs.iRegister(nullptr), -1);
    const std::string longName(100, 'n');
    ASSERT_EQ(m_morphs.iRegister(longName.c_str()), 0);
    // A name of 100 characters is registered all the same, cut to its first 63.
    EXPECT_EQ(std::string(m_morphs.roGetEntry(0).szName), longName.substr(0, 63));
    // Registering a name again does not find the earlier entry: each call takes a new one until
    // the table is full. Counting starts at 1 as the long name holds entry 0.
    for (int i = 1; i < CManualMorphs::MAX_MORPHS; ++i) EXPECT_EQ(m_morphs.iRegister("Smile"), i);
    EXPECT_EQ(m_morphs.iRegister("Blink"), -1);
    EXPECT_FALSE(m_morphs.bSet(-1, 1.0f, 1.0f));
    EXPECT_FALSE(m_morphs.bSet(CManualMorphs::MAX_MORPHS, 1.0f, 1.0f));

    // A registered name the actor does not have stops changing at the next update.
    EXPECT_TRUE(m_morphs.bSet(0, 1.0f, 1.0f));
    // Entry 0 holds the cut long name, which matches no morph target of the actor.
    m_morphs.Update(0.25f, m_instance.get());
    EXPECT_FALSE(m_morphs.roGetEntry(0).bChanging);
    // Without an instance nothing is applied either.
    EXPECT_TRUE(m_morphs.bSet(1, 1.0f, 1.0f));
    m_morphs.Update(0.25f, nullptr);
    EXPECT_FALSE(m_morphs.roGetEntry(1).bChanging);
    m_morphs.Reset();
    EXPECT_EQ(m_morphs.iGetCount(), 0);
}

// ---- Node queries -----------------------------------------------------------------------------

TEST_F(Model, NodeMatricesByExactNameLocalOrWorld) {
    MTH_CMat4x4 world, local;
    ASSERT_TRUE(bGetNodeMatrix(m_instance.get(), "turned", false, &world));
    ASSERT_TRUE(bGetNodeMatrix(m_instance.get(), "turned", true, &local));
    // The position is in elements 12 to 14. Locally the node lies at (0, 0, 1); with the unturned
    // root at (1, 2, 3) that gives (1, 2, 4) in the world.
    EXPECT_NEAR(local.m[14], 1.0f, 1e-5f);
    EXPECT_NEAR(world.m[12], 1.0f, 1e-5f);
    EXPECT_NEAR(world.m[13], 2.0f, 1e-5f);
    EXPECT_NEAR(world.m[14], 4.0f, 1e-5f);
    // Unlike the morph names, node names are compared with regard to case.
    EXPECT_FALSE(bGetNodeMatrix(m_instance.get(), "Turned", false, &world));
    EXPECT_FALSE(bGetNodeMatrix(m_instance.get(), "none", false, &world));
    EXPECT_FALSE(bGetNodeMatrix(nullptr, "turned", false, &world));
}

TEST_F(Model, AnglesOfARotationAboutZAndOfTheTwoPoles) {
    MTH_CMat4x4 matrix;
    MTH_CPoint3 position, angles;
    ASSERT_TRUE(bGetNodeMatrix(m_instance.get(), "turned", true, &matrix));
    MatrixToPosAngles(matrix, &position, &angles);
    EXPECT_NEAR(position.z, 1.0f, 1e-5f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-5f);
    EXPECT_NEAR(angles.y, 0.0f, 1e-5f);
    // Only the size of the angle is checked, 30 degrees or about 0.5236, so the test does not fix
    // the direction of turning.
    EXPECT_NEAR(std::fabs(angles.z), 30.0f * KCore::Math::pi / 180.0f, 1e-4f);

    for (const char* pole : {"up", "down"}) {
        ASSERT_TRUE(bGetNodeMatrix(m_instance.get(), pole, true, &matrix));
        ASSERT_NEAR(std::fabs(matrix.m[9]), 1.0f, 1e-5f) << pole;
        // The computed element may miss 1 by a rounding error. It is set to exactly 1 or -1 so
        // that the conversion meets the pole itself and not a value close to it.
        matrix.m[9] = matrix.m[9] > 0.0f ? 1.0f : -1.0f;
        MatrixToPosAngles(matrix, &position, &angles);
        EXPECT_NEAR(std::fabs(angles.x), KCore::Math::pi / 2.0f, 1e-4f) << pole;
        // At a pole the turns about y and z cannot be told apart, so y is given as 0 and z carries
        // the whole remaining turn.
        EXPECT_EQ(angles.y, 0.0f) << pole;
        EXPECT_FLOAT_EQ(angles.z, std::atan2(-matrix.m[4], matrix.m[0])) << pole;
    }
}

// ---- Facing -----------------------------------------------------------------------------------

TEST_F(Model, FacingTurnsAboutZTowardsTheTargetAndRefusesATargetStraightAbove) {
    // dx and dy are the direction to the target in the ground plane at length 1, with the height
    // ignored: (3, 4, -2) has length 5 in the plane and gives 0.6 and 0.8.
    struct Case {
        MTH_CPoint3 target;
        float dx, dy;
    } const cases[] = {{{5, 0, 9}, 1, 0}, {{0, -3, 0}, 0, -1}, {{3, 4, -2}, 0.6f, 0.8f}};
    for (const Case& c : cases) {
        MTH_CMat4x4 m;
        ASSERT_TRUE(bFacingMatrix(MTH_CPoint3(0, 0, 0), c.target, &m));
        // Elements 4 to 6 hold the facing direction and 0 to 2 the side. For (0.6, 0.8) the side
        // is (0.8, -0.6).
        EXPECT_NEAR(m.m[4], c.dx, 1e-6f);
        EXPECT_NEAR(m.m[5], c.dy, 1e-6f);
        EXPECT_EQ(m.m[6], 0.0f);
        EXPECT_NEAR(m.m[0], c.dy, 1e-6f);  // side = d x z
        EXPECT_NEAR(m.m[1], -c.dx, 1e-6f);
        EXPECT_EQ(m.m[10], 1.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        EXPECT_EQ(m.m[12], 0.0f);
    }
    // The target differs in height only, so there is no direction in the plane. The 7 marks the
    // matrix and shows that a refused call leaves it as it was.
    MTH_CMat4x4 kept;
    kept.Identity();
    kept.m[0] = 7.0f;
    EXPECT_FALSE(bFacingMatrix(MTH_CPoint3(1, 2, 3), MTH_CPoint3(1, 2, 10), &kept));
    EXPECT_EQ(kept.m[0], 7.0f);
}

}  // namespace
